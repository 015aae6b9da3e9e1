// The navigation picture: a drawing of the business flow with buttons that send numbered
// commands, read from a small text file ("QuarnCL.qrn") of boxes, buttons and arrows on a
// canvas. The picture is stretched to fill the control exactly; a button whose command is
// not available is drawn grey and does not react.
#pragma once

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

class TNavigationMovie : public QWidget {
    Q_OBJECT
public:
    struct Button {
        int command = 0;
        QRect rect; // on the canvas
        QString caption;
    };
    struct Group {
        QRect rect;
        QColor colour;
        QString caption;
    };
    struct Arrow {
        QPoint from;
        QPoint to;
    };
    struct Text {
        QRect rect;
        int pixelSize = 14;
        QString text;
        bool title = false;
    };

    explicit TNavigationMovie(QWidget *parent = nullptr);
    ~TNavigationMovie() override;

    // Reads the picture; false (and an empty picture) when the file is missing or is not a
    // navigation picture.
    bool LoadMovie(const QString &path);
    bool IsLoaded() const { return m_loaded; }

    // Which commands may be sent; all when none is set.
    void SetCommandAvailable(std::function<bool(int command)> available);
    bool CommandAvailable(int command) const;

    QList<int> Commands() const;
    // The button of that command on the control (after stretching); empty when none.
    QRect ButtonRect(int command) const;
    // The command of the button under the point of the control; 0 when none.
    int CommandAt(const QPoint &point) const;
    QString Caption(int command) const;

signals:
    // What a button of the movie sends: the command number as text and an empty argument.
    void FSCommand(const QString &command, const QString &args);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QRectF toControl(const QRect &canvasRect) const;
    QPointF toControl(const QPoint &canvasPoint) const;
    qreal textScale() const;
    void clear();

    bool m_loaded = false;
    QSize m_canvas{1000, 600};
    QColor m_background{0xee, 0xf3, 0xf9};
    QList<Group> m_groups;
    QList<Button> m_buttons;
    QList<Arrow> m_arrows;
    QList<Text> m_texts;
    std::function<bool(int)> m_available;
    int m_hover = 0;
    int m_pressed = 0;
};
