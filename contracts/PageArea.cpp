#include "PageArea.h"

#include "Rtf.h"
#include "mdlContract.h"

#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>

namespace dorvell {

PageArea::PageArea(QTextEdit *text, QWidget *parent) : QWidget(parent), m_text(text)
{
    mv::installChineseFontAliases();
    setObjectName(QStringLiteral("PICBack"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(p);
    m_text->setParent(this);
    m_text->setLineWrapMode(QTextEdit::FixedPixelWidth);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    HSC = new QScrollBar(Qt::Horizontal, this);
    HSC->setObjectName(QStringLiteral("HSC"));
    connect(HSC, &QScrollBar::valueChanged, this, [this] { placeText(); });
    setPage(m_page);
}

int PageArea::lineWidth() const
{
    return TwipsToPixels(qMax(0, m_page.printableWidth()));
}

void PageArea::setPage(const PageSettings &page)
{
    m_page = page;
    // The formatting rectangle is the text's lines plus the document margin on each side:
    // the lines are exactly the printable width, and the control is that much wider.
    const int lines = qMax(1, lineWidth());
    m_text->setLineWrapColumnOrWidth(lines);
    const int margin = int(m_text->document()->documentMargin());
    m_text->setFixedWidth(lines + 2 * margin + 2 * m_text->frameWidth() + m_text->verticalScrollBar()->sizeHint().width());
    ArrangeControls();
}

void PageArea::ArrangeControls()
{
    const int areaW = width();
    const int areaH = height();
    const int printable = TwipsToPixels(qMax(0, m_page.printableHeight()), false);
    const int top = int(m_text->document()->documentMargin()) + m_text->frameWidth();
    int h = qMin(areaH - TwipsToPixels(300, false), printable + top) - TwipsToPixels(240, false);
    m_text->setFixedHeight(qMax(20, h));
    const int d = (areaW - m_text->width()) / 2;
    HSC->setGeometry(0, areaH - HSC->sizeHint().height() - TwipsToPixels(60, false), areaW, HSC->sizeHint().height());
    const QSignalBlocker block(HSC);
    // At the minimum the page's left edge stands 60 twips inside the area, at the maximum its
    // right edge; the bar shows only when the page is at least as wide as the area.
    // The bar runs from the page's left edge 60 twips inside the area (its minimum, the
    // thumb on the left) to its right edge 60 twips inside; the text stands at d - value.
    const int inside = TwipsToPixels(60);
    HSC->setRange(qMin(d - inside, inside - d), qMax(d - inside, inside - d));
    HSC->setVisible(m_text->width() >= areaW);
    m_text->move(m_text->x(), qMax(0, (areaH - m_text->height()) / 2 - TwipsToPixels(120, false)));
    placeText();
}

void PageArea::placeText()
{
    const int d = (width() - m_text->width()) / 2;
    m_text->move(!HSC->isHidden() ? d - HSC->value() : d, m_text->y());
}

void PageArea::ScrollToStart()
{
    HSC->setValue(HSC->minimum());
    placeText();
}

void PageArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ArrangeControls();
}

} // namespace dorvell
