// A page picture of the preview window: shows what the renderer drew into its image and
// reports presses and clicks in twips of the picture.
#pragma once

#include "DrawTarget.h"
#include "LantraGlobal.h"

#include <QWidget>

namespace lantra {

class LANTRA_EXPORT PagePicture : public QWidget {
    Q_OBJECT
public:
    explicit PagePicture(QWidget *parent = nullptr);
    PictureTarget &target() { return m_target; }
    // Size in twips; the image is made anew (and so cleared) only when the size changes.
    void setSizeTwips(double width, double height);
    double widthTwips() const { return m_target.widthTwips(); }
    double heightTwips() const { return m_target.heightTwips(); }
    const QImage &image() const { return m_target.image(); }
    void clear();

signals:
    void pressed(double xTwips, double yTwips);
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    PictureTarget m_target;
    bool m_down = false;
};

} // namespace lantra
