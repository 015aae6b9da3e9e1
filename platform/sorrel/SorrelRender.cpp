#include "SorrelRender.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QPrinter>
#include <algorithm>
#include <cmath>

namespace sorrel {

int BillJob::pageCount() const
{
    if (!layout.hasTable())
        return 1;
    const int per = layout.rowsPerPage();
    // Rounds up: with 10 rows a page, 21 lines give (21 + 9) / 10 = 3 pages. No lines give 0,
    // which is raised to 1 so that an empty bill still prints its head.
    return std::max(1, (lines.rowCount() + per - 1) / per);
}

QString BillJob::headValue(int dataNo, int page) const
{
    // The head grid keeps its values in column 0, one item to a row, so the item number is the
    // row. A value found there wins over the computed page number and page count.
    const QString value = head.cell(0, dataNo);
    if (!value.isEmpty())
        return value;
    const QString item = kind.headItem(dataNo);
    // Pages count from 0 inside the program and from 1 on paper.
    if (item == QStringLiteral("页号"))
        return QString::number(page + 1);
    if (item == QStringLiteral("总页数"))
        return QString::number(pageCount());
    return value;
}

namespace {

// Gives the horizontal flag only; the caller adds the vertical one. An unknown alignment value
// falls back to left.
int qtAlign(int align)
{
    switch (align) {
    case AlignCenter: return Qt::AlignHCenter;
    case AlignRight: return Qt::AlignRight;
    default: return Qt::AlignLeft;
    }
}

// Digits with signs, decimal points, separators or a percent sign: an amount, a price, a
// quantity, a rate.
bool isFigure(const QString &text)
{
    // The whole text has to match: "-1,234.50", "12%" and ".5" are figures, "12kg" and "A100" are
    // not and may be wrapped or cut like other text.
    static const QRegularExpression figure(QStringLiteral("^\\s*[-+]?[0-9][0-9,]*(\\.[0-9]*)?%?\\s*$|^\\s*[-+]?\\.[0-9]+\\s*$"));
    return figure.match(text).hasMatch();
}

// Turns paper millimetres into device pixels for one page. It holds the painter by reference, so
// it must not outlive it, and line and frame leave their pen set on the painter.
class Page {
public:
    Page(QPainter &p, double dpmm, QPointF origin) : m_p(p), m_dpmm(dpmm), m_origin(origin) {}

    QRectF map(const QRectF &mm) const
    {
        // The offset is added before scaling, and moves the corner but not the size: with 10
        // pixels to the millimetre and an offset of 2, a left edge of 10 lands at (10 + 2) * 10 =
        // 120.
        return QRectF((mm.left() + m_origin.x()) * m_dpmm, (mm.top() + m_origin.y()) * m_dpmm, mm.width() * m_dpmm, mm.height() * m_dpmm);
    }
    QPointF map(const QPointF &mm) const { return QPointF((mm.x() + m_origin.x()) * m_dpmm, (mm.y() + m_origin.y()) * m_dpmm); }
    double mm(double v) const { return v * m_dpmm; }

    // One line of text in the box; a text too wide wraps when the box has room for more
    // lines, else shrinks a little; what still does not fit is cut at the box's edge.
    void text(const QRectF &mmRect, const QString &text, int align, const FontSpec &spec, double padMm, const QColor &color = QColor())
    {
        if (text.isEmpty() || mmRect.width() <= 0 || mmRect.height() <= 0)
            return;
        const QRectF box = map(mmRect);
        const QRectF inner = box.adjusted(mm(padMm), 0, -mm(padMm), 0);
        if (inner.width() <= 0)
            return;
        QFont font = spec.font();
        int flags = qtAlign(align) | Qt::AlignVCenter;
        // Measured for the painter's own device, so that the width is in the same pixels as the
        // box.
        QFontMetricsF fm(font, m_p.device());
        const double wide = fm.horizontalAdvance(text);
        if (wide > inner.width()) {
            if (isFigure(text)) {
                // A figure is neither broken over lines nor cut: its font shrinks until the
                // figure stands whole on its line.
                double size = spec.size * inner.width() / wide;
                font.setPointSizeF(size);
                // Width does not follow point size exactly, so the first estimate may still be too
                // wide and is cut by 5 percent at a time. The loop ends once the size is 1 point
                // or less, whatever the width.
                while (size > 1 && QFontMetricsF(font, m_p.device()).horizontalAdvance(text) > inner.width()) {
                    size *= 0.95;
                    font.setPointSizeF(size);
                }
            } else if (inner.height() >= 2 * fm.height()) {
                flags |= Qt::TextWordWrap;
                // Wrapped text starts at the top: centred text taller than its box would lose its
                // first line as well as its last.
                flags = (flags & ~Qt::AlignVCenter) | Qt::AlignTop;
            } else {
                // Text 125 wide in a space of 100 is drawn at 0.8 of its size. At 200 wide the
                // factor 0.5 is raised to 0.6 to stay readable, and the rest is cut off.
                const double factor = std::max(0.6, inner.width() / wide);
                font.setPointSizeF(spec.size * factor);
            }
        }
        m_p.save();
        // The clip is the full box, not the padded one, so overlong text may run into the padding
        // before it is cut. The save and restore around it keep the clip from affecting later
        // items.
        m_p.setClipRect(box);
        m_p.setFont(font);
        m_p.setPen(color.isValid() ? color : spec.qcolor());
        m_p.drawText(inner, flags, text);
        m_p.restore();
    }

    void line(const QPointF &a, const QPointF &b, double widthMm, const QColor &color, Qt::PenStyle style = Qt::SolidLine)
    {
        // At least one pixel wide, so thin rules survive at low resolution: 0.12 mm at 4 pixels to
        // the millimetre would be 0.48. The square cap runs half a width past each end, which
        // closes corners where lines meet.
        QPen pen(color, std::max(mm(widthMm), 1.0), style, Qt::SquareCap);
        m_p.setPen(pen);
        m_p.drawLine(map(a), map(b));
    }

    void frame(const QRectF &mmRect, double widthMm, const QColor &color, Qt::PenStyle style = Qt::SolidLine)
    {
        QPen pen(color, std::max(mm(widthMm), 1.0), style);
        m_p.setPen(pen);
        // Without this a brush left on the painter would fill the frame and cover what lies
        // beneath.
        m_p.setBrush(Qt::NoBrush);
        m_p.drawRect(map(mmRect));
    }

private:
    QPainter &m_p;
    double m_dpmm;
    QPointF m_origin;
};

const QColor kDesignInk(90, 90, 200);

} // namespace

// Later items are painted over earlier ones: lines, table, labels, then cells. The painter's state
// is saved and restored, so it can be called for page after page on one painter.
void renderPage(QPainter &painter, double dpmm, const BillJob &job, int page, const RenderOptions &options)
{
    const BillLayout &L = job.layout;
    const bool design = options.design;
    // Design mode overrides the package flag, so that items left out on pre-printed forms can
    // still be seen and edited.
    const bool preprinted = L.pkg && !design;
    const QPointF origin = options.offsets ? QPointF(L.left, L.top) : QPointF();
    Page pg(painter, dpmm, origin);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    for (const LayoutLine &l : L.lines) {
        if (preprinted && !l.pkg)
            continue;
        pg.line(l.begin, l.end, std::max(1, l.width) * 0.1, colorFromWindows(l.color));
    }

    if (L.hasTable()) {
        const QRectF t = L.tableRect;
        const int rows = L.rowsPerPage();
        const double rh = L.rowHeight();
        const QColor ink(Qt::black);
        if (!preprinted) {
            pg.frame(t, 0.3, ink);
            // The table has rows + 1 equal bands, the title being the first. Rule r is the top of
            // line row r - 1, so rule 1, under the title, is the heavier one; the frame closes the
            // last row.
            for (int r = 1; r <= rows; ++r)
                pg.line(QPointF(t.left(), t.top() + r * rh), QPointF(t.right(), t.top() + r * rh), r == 1 ? 0.25 : 0.12, ink);
        }
        for (int i = 0; i < L.columns.size(); ++i) {
            const LayoutColumn &c = L.columns[i];
            if (preprinted && !c.pkg)
                continue;
            const double w = L.columnWidth(i);
            if (w <= 0)
                continue;
            const FontSpec spec = FontSpec::parse(c.font);
            if (!preprinted) {
                // A column starting at the table's left edge needs no rule, as the frame is
                // already there; 0.01 mm absorbs rounding.
                if (c.left > t.left() + 0.01)
                    pg.line(QPointF(c.left, t.top()), QPointF(c.left, t.bottom()), 0.12, ink);
                FontSpec headSpec = spec;
                headSpec.bold = true;
                pg.text(QRectF(c.left, t.top(), w, rh), job.kind.lineItem(c.dataNo), AlignCenter, headSpec, 0.5);
            }
            if (design)
                continue;
            for (int r = 0; r < rows; ++r) {
                const int line = page * rows + r;
                if (line >= job.lines.rowCount())
                    break;
                pg.text(QRectF(c.left, t.top() + (r + 1) * rh, w, rh), job.lines.cell(c.dataNo, line), c.align, spec, 0.8);
            }
        }
    }

    for (const LayoutLabel &l : L.labels) {
        if (preprinted && !l.pkg)
            continue;
        pg.text(l.rect, l.text, l.align, FontSpec::parse(l.font), 0);
        if (design)
            pg.frame(l.rect, 0.1, QColor(200, 200, 200), Qt::DotLine);
    }

    for (const LayoutCell &c : L.cells) {
        if (preprinted && !c.pkg)
            continue;
        if (design) {
            pg.frame(c.rect, 0.15, kDesignInk, Qt::DashLine);
            pg.text(c.rect, QStringLiteral("〈%1〉").arg(job.kind.headItem(c.dataNo)), c.align, FontSpec::parse(c.font), 0.5, kDesignInk);
        } else {
            pg.text(c.rect, job.headValue(c.dataNo, page), c.align, FontSpec::parse(c.font), 0.5);
        }
    }
    painter.restore();
}

QImage renderPageImage(const BillJob &job, int page, double dpmm, const RenderOptions &options)
{
    const QSizeF paper = paperSize(job.layout);
    // Rounded up so that a part pixel at the right or bottom edge is kept, and never below 1,
    // because an image of zero size cannot be painted on.
    QImage image(std::max(1, int(std::ceil(paper.width() * dpmm))), std::max(1, int(std::ceil(paper.height() * dpmm))),
                 QImage::Format_RGB32);
    // The picture's resolution makes point sizes come out right on it.
    image.setDotsPerMeterX(int(std::lround(dpmm * 1000)));
    image.setDotsPerMeterY(int(std::lround(dpmm * 1000)));
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
    QPainter p(&image);
    renderPage(p, dpmm, job, page, options);
    return image;
}

bool printJob(const BillJob &job, QPrinter &printer, int copies, QString *error)
{
    const BillLayout &L = job.layout;
    QSizeF paper = paperSize(L);
    QPageSize size;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    switch (L.paperSize) {
    case PaperLetter: size = QPageSize(QPageSize::Letter); break;
    case PaperA3: size = QPageSize(QPageSize::A3); break;
    case PaperA4: size = QPageSize(QPageSize::A4); break;
    case PaperA5: size = QPageSize(QPageSize::A5); break;
    case PaperB5: size = QPageSize(QPageSize::B5); break;
    default:
        // Paper of the bill's own size, described upright as printers expect it.
        if (paper.width() > paper.height()) {
            // A bill 240 wide and 140 high becomes 140 by 240 paper in landscape, which lies the
            // same way as the layout.
            paper.transpose();
            orientation = QPageLayout::Landscape;
        }
        size = QPageSize(paper, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
        break;
    }
    if (standardPaperSize(L.paperSize).isValid())
        orientation = L.orientation == Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    // Puts the painter's origin at the paper's corner instead of the printable area's, which the
    // layout's measurements rely on. The page setup has to be complete before the painter begins.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(size, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    // The copies are made by the loop below; passing the count on as well would multiply them.
    printer.setCopyCount(1);
    printer.setDocName(job.title);

    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = printer.outputFormat() == QPrinter::PdfFormat ? QStringLiteral("无法写入文件“%1”").arg(printer.outputFileName())
                                                                   : QStringLiteral("无法使用打印机“%1”").arg(printer.printerName());
        return false;
    }
    const double dpmm = printer.resolution() / 25.4;
    const int pages = job.pageCount();
    bool first = true;
    for (int copy = 0; copy < std::max(1, copies); ++copy) {
        for (int page = 0; page < pages; ++page) {
            // Beginning the painter opens the first page, so a new one is asked for before each
            // page but that: 3 copies of 2 pages take 5 calls. Copies come out collated, 1 2 1 2.
            if (!first && !printer.newPage()) {
                painter.end();
                if (error)
                    *error = QStringLiteral("打印时出错");
                return false;
            }
            first = false;
            renderPage(painter, dpmm, job, page);
        }
    }
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("打印时出错");
        return false;
    }
    return true;
}

void ensureFontSubstitutes()
{
    static bool done = false;
    // Without a GUI application the font database cannot be used. The flag then stays unset, so a
    // later call can still do the work.
    if (done || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    done = true;
    // WenQuanYi comes before the Noto CJK faces: text printed to PDF in the Noto faces
    // reads back wrong (radicals in place of characters, digits after letters lost), so a
    // PDF bill could not be searched or copied from.
    const QString wqy = QStringLiteral("WenQuanYi Zen Hei");
    const QString serif = QStringLiteral("Noto Serif CJK SC");
    const QString sans = QStringLiteral("Noto Sans CJK SC");
    const QStringList families = QFontDatabase::families();
    struct Sub {
        const char *name;
        QStringList alternatives;
    };
    const Sub subs[] = {
        {"宋体", {QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN"), wqy, serif, sans}},
        {"新宋体", {QStringLiteral("NSimSun"), QStringLiteral("SimSun"), wqy, serif, sans}},
        {"仿宋", {QStringLiteral("FangSong"), QStringLiteral("SimSun"), wqy, serif, sans}},
        {"楷体", {QStringLiteral("KaiTi"), QStringLiteral("AR PL UKai CN"), wqy, serif, sans}},
        {"黑体", {QStringLiteral("SimHei"), wqy, sans, serif}},
    };
    for (const Sub &s : subs) {
        const QString name = QString::fromUtf8(s.name);
        // An installed font keeps its own face; only missing names get the list, which Qt tries in
        // order.
        if (!families.contains(name))
            QFont::insertSubstitutions(name, s.alternatives);
    }
}

} // namespace sorrel
