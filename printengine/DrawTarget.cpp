#include "DrawTarget.h"

#include <QFontMetricsF>
#include <QPen>

namespace lantra {

QStringList fontFamiliesFor(const QString &faceName)
{
    const QString face = faceName.trimmed();
    QStringList families;
    if (!face.isEmpty())
        families << face;
    // Faces the machine lacks (宋体, 黑体, ...) fall back to WenQuanYi Zen Hei first: its
    // characters keep their own code points in a PDF, so printed text can be searched and
    // copied; the Noto faces map some characters to radicals of the same shape there.
    families << QStringLiteral("WenQuanYi Zen Hei") << QStringLiteral("Noto Serif CJK SC") << QStringLiteral("Noto Sans CJK SC");
    families.removeDuplicates();
    return families;
}

QFont makeFont(const FontAttr &attr, double pointSize)
{
    QFont f;
    f.setFamilies(fontFamiliesFor(attr.name));
    f.setPointSizeF(pointSize > 0.05 ? pointSize : 0.05);
    f.setBold(attr.bold);
    f.setItalic(attr.italic);
    f.setUnderline(attr.underline);
    f.setStrikeOut(attr.strikethrough);
    f.setKerning(false);
    return f;
}

void DrawTarget::setFont(const FontAttr &attr, double pointSize)
{
    m_fontAttr = attr;
    m_fontSize = pointSize;
    m_font = makeFont(attr, pointSize);
    m_metrics.reset();
}

const QFontMetricsF &DrawTarget::metrics()
{
    if (!m_metrics)
        m_metrics.emplace(m_font, device());
    return *m_metrics;
}

namespace {

const int kMeasureFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic;

} // namespace

double DrawTarget::textWidth(const QString &text)
{
    const QFontMetricsF &fm = metrics();
    double px;
    if (text.contains('&')) {
        // A mnemonic marker takes no room of its own.
        px = fm.boundingRect(QRectF(0, 0, 1e7, 1e7), kMeasureFlags, text).width();
    } else if (text.contains('\n')) {
        px = 0;
        for (const QString &line : text.split('\n'))
            px = qMax(px, fm.horizontalAdvance(line));
    } else {
        px = fm.horizontalAdvance(text);
    }
    return px * twipsPerPixelX();
}

double DrawTarget::textHeight(const QString &text)
{
    // As the text is laid out when drawn: line after line, the leading between them.
    const QFontMetricsF &fm = metrics();
    const qsizetype lines = text.count('\n') + 1;
    return (lines * fm.height() + (lines - 1) * fm.leading()) * twipsPerPixelY();
}

void DrawTarget::line(double x1, double y1, double x2, double y2, const QColor &color)
{
    if (m_drawStyle == 5)
        return;
    QPainter &p = painter();
    QPen pen(color, m_drawWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    p.setPen(pen);
    p.drawLine(QPointF(x1 / twipsPerPixelX(), y1 / twipsPerPixelY()), QPointF(x2 / twipsPerPixelX(), y2 / twipsPerPixelY()));
}

void DrawTarget::filledBox(double x1, double y1, double x2, double y2, const QColor &color)
{
    QPainter &p = painter();
    const QRectF r(QPointF(x1 / twipsPerPixelX(), y1 / twipsPerPixelY()), QPointF(x2 / twipsPerPixelX(), y2 / twipsPerPixelY()));
    p.fillRect(r.normalized(), color);
    if (m_drawStyle != 5) {
        p.setPen(QPen(m_foreColor, m_drawWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.normalized());
    }
}

void DrawTarget::drawTextPixels(const QRect &rect, int horizontalFlag, const QString &text)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    QPainter &p = painter();
    p.setFont(m_font);
    p.setPen(m_foreColor);
    p.drawText(rect, horizontalFlag | Qt::AlignTop | Qt::TextShowMnemonic, text);
}

PictureTarget::PictureTarget() = default;

PictureTarget::~PictureTarget()
{
    if (m_painter.isActive())
        m_painter.end();
}

void PictureTarget::setSizeTwips(double width, double height)
{
    if (m_painter.isActive())
        m_painter.end();
    m_widthTwips = width;
    m_heightTwips = height;
    const int w = qMax(1, int(std::lround(width / kScreenTwipsPerPixel)));
    const int h = qMax(1, int(std::lround(height / kScreenTwipsPerPixel)));
    m_image = QImage(w, h, QImage::Format_RGB32);
    // 96 dots per inch, so a point size means on the picture what it means on the screen.
    m_image.setDotsPerMeterX(3780);
    m_image.setDotsPerMeterY(3780);
    m_image.fill(Qt::white);
}

void PictureTarget::clear()
{
    if (!m_image.isNull())
        m_image.fill(Qt::white);
}

QPainter &PictureTarget::painter()
{
    if (!m_painter.isActive() && !m_image.isNull())
        m_painter.begin(&m_image);
    return m_painter;
}

void PictureTarget::beginDrawing()
{
    painter();
}

void PictureTarget::endDrawing()
{
    if (m_painter.isActive())
        m_painter.end();
}

} // namespace lantra
