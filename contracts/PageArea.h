// The page area of the template and contract windows: a grey background holding the text as
// one page, exactly as wide as the page's printable width, centred, with a horizontal scroll
// bar that pans a page wider than the area between its two edges.
#pragma once

#include "DorvellGlobal.h"
#include "PageSettings.h"

#include <QWidget>

class QScrollBar;
class QTextEdit;

namespace dorvell {

class DORVELL_EXPORT PageArea : public QWidget {
    Q_OBJECT
public:
    // The text control is the caller's; the area takes it as its child.
    PageArea(QTextEdit *text, QWidget *parent = nullptr);

    QTextEdit *text() const { return m_text; }
    QScrollBar *HSC;

    // Lays the text out on the page's printable width and arranges the area.
    void setPage(const PageSettings &page);
    const PageSettings &page() const { return m_page; }
    // The text's height, the scroll bar's place and range; the page at the bar's minimum.
    void ArrangeControls();
    // Puts the scroll bar at its minimum: the page's left edge 60 twips inside the area.
    void ScrollToStart();
    // The width of the text's lines in pixels.
    int lineWidth() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeText();
    QTextEdit *m_text;
    PageSettings m_page;
};

} // namespace dorvell
