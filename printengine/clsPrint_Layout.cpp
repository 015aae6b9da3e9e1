// The start sequence behind StartPreview and StartPrint, without their windows, and the
// layout routines the windows call again whenever the user picks another scheme or changes
// settings.
#include "clsPrintCore.h"

#include "DrawTarget.h"
#include "mdlMain.h"
#include "mdlPrint.h"

#include <QFontMetricsF>
#include <QImage>

#include <algorithm>
#include <limits>
#include <utility>

namespace lantra {

namespace {

void checkCount(qsizetype n)
{
    if (n > std::numeric_limits<qint16>::max())
        raiseOverflow();
}

// The widest text of each column in twips: the data rows in the data font and the lowest
// head row in the head font (the head rows above it hold titles that span columns). A cell
// keeps an inset of 15 twips on either side, and a little more keeps a value off its lines.
QList<double> widestTexts(const FlexGrid &g, const QString &headSpec, const QString &dataSpec)
{
    // Measured on a device of 1440 dots per inch, a pixel is a twip.
    QImage device(1, 1, QImage::Format_Mono);
    device.setDotsPerMeterX(qRound(1440 / 0.0254));
    device.setDotsPerMeterY(qRound(1440 / 0.0254));
    auto metricsOf = [&](const QString &spec) {
        FontAttr attr;
        qint32 colour = 0;
        ParseFontSpec(attr, colour, spec);
        return QFontMetricsF(makeFont(attr, attr.size), &device);
    };
    const QFontMetricsF head = metricsOf(headSpec);
    const QFontMetricsF data = metricsOf(dataSpec);
    QList<double> widest(g.Cols(), 0.0);
    const int fixedRowCount = g.FixedRows();
    for (int c = 0; c < g.Cols(); ++c) {
        if (g.ColWidth(c) <= 0)
            continue; // a hidden column stays hidden
        double w = 0;
        if (fixedRowCount > 0)
            w = head.horizontalAdvance(g.TextMatrix(fixedRowCount - 1, c));
        for (int r = fixedRowCount; r < g.Rows(); ++r) {
            const QString text = g.TextMatrix(r, c);
            if (!text.isEmpty())
                w = std::max(w, data.horizontalAdvance(text));
        }
        widest[c] = w > 0 ? w + 60 : 0;
    }
    return widest;
}

// The widths the columns print at on the printable width: every column by one factor, so
// that the fullest column page (the fixed columns and its own) fills the width. A page with
// fewer columns keeps their widths and ends short of the margin: stretching a last column
// over a whole page would make one figure as wide as the rest together. With one column page
// this is the plain proportional fit. Empty when no column has a width.
QList<double> fittedWidths(const ColAttrList &attrs, int pages, double width)
{
    double fixedSum = 0;
    double total = 0;
    for (const clsColAttr &a : attrs) {
        total += a.dColWidth;
        if (a.iInPage == -1)
            fixedSum += a.dColWidth;
    }
    double fullest = 0;
    for (int g = 1; g <= pages; ++g) {
        double own = 0;
        for (const clsColAttr &a : attrs)
            if (a.iInPage == g)
                own += a.dColWidth;
        if (own > 0)
            fullest = std::max(fullest, fixedSum + own);
    }
    if (fullest <= 0)
        fullest = total;
    QList<double> out;
    if (fullest <= 0)
        return out;
    const double factor = width / fullest;
    for (const clsColAttr &a : attrs)
        out.append(a.dColWidth * factor);
    return out;
}

// A column of figures: right-aligned, or aligned by its contents and holding numbers only
// (a code such as 001 is no figure). Codes, names, units and dates identify a row.
bool isFigureColumn(const FlexGrid &g, int col, qint16 align)
{
    if (align >= 6 && align <= 8)
        return true;
    if (align != 9)
        return false;
    bool any = false;
    for (int r = g.FixedRows(); r < g.Rows(); ++r) {
        const QString text = g.TextMatrix(r, col).trimmed();
        if (text.isEmpty())
            continue;
        if (!IsNumericText(text) || (text.size() > 1 && text.startsWith('0') && text.at(1).isDigit()))
            return false;
        any = true;
    }
    return any;
}

// Columns whose values would not fit the page at their widths are given the width of their
// widest value and spread over further column pages in their order, each page as full as
// the printable width allows. Values then print whole instead of breaking over two lines.
// Where the caller fixed no columns, the leading columns that identify a row (store room,
// material: everything before the first column of figures) repeat on every column page, as
// long as they leave at least half the width to the others; a figure on a later page is
// otherwise not to be told apart from its neighbours'. Returns the number of column pages.
int spreadColumnsOverPages(ColAttrList &attrs, const QList<double> &widestTwips, qint16 &fixed, const FlexGrid &g, double width)
{
    const int n = int(attrs.size());
    if (fixed < 0 || fixed >= n || width <= 0)
        return 1;
    QList<double> need(n, 0.0);
    double all = 0;
    for (int i = 0; i < n; ++i) {
        need[i] = std::max(attrs[i].dColWidth, widestTwips.value(i) / kTwipsPerMm);
        if (attrs[i].dColWidth > 0)
            attrs[i].dColWidth = need[i];
        else
            need[i] = 0;
        all += need[i];
    }
    if (all <= width)
        return 1;

    if (fixed == 0) {
        int run = 0;
        while (run < n && (need[run] == 0 || !isFigureColumn(g, run, attrs[run].iColAlign)))
            ++run;
        auto widthOf = [&](int count) {
            double w = 0;
            for (int i = 0; i < count; ++i)
                w += need[i];
            return w;
        };
        while (run > 0 && (widthOf(run) > width / 2 || widthOf(n) - widthOf(run) <= 0))
            --run;
        fixed = qint16(run);
        for (int i = 0; i < run; ++i)
            attrs[i].iInPage = -1;
    }

    double room = width;
    for (int i = 0; i < fixed; ++i)
        room -= need[i];
    int pages = 1;
    double used = 0;
    for (int i = fixed; i < n; ++i) {
        // A column wider than a page takes a page of its own at the page's width.
        const double w = std::min(need[i], room);
        if (used > 0 && used + w > room) {
            ++pages;
            used = 0;
        }
        used += w;
        attrs[i].iInPage = qint16(pages);
    }
    return pages;
}

} // namespace

void clsPrintCore::PrepareOutput(qint16 mode)
{
    // An object serves one print or preview: a second start would add the grid's columns
    // and the backups once more.
    if (m_started)
        throw EngineError(errState, QStringLiteral("一个打印对象只能开始一次打印或预览"));
    m_started = true;
    m_startMode = mode;
    m_schemeDbError = false;

    const FlexGrid &g = grid();
    checkCount(g.Rows());
    checkCount(g.Cols());
    for (int c = 0; c < g.Cols(); ++c)
        AddColAttr(g.ColWidth(c) / kTwipsPerMm, qint16(g.ColAlignment(c)), 4, c < m_prj.iFixCols ? qint16(-1) : qint16(1));
    // Squeezing every column onto one page width would break codes and names over two
    // lines; columns that do not fit go on to further column pages instead.
    spreadColumnsOverPages(m_colAttrs, widestTexts(g, m_prj.sColHeadFont, m_prj.sDataFont), m_prj.iFixCols, g, PrintableWidth());
    m_colPageCount = CountColPages(m_colAttrs);

    FitColumnsToWidth(CurrentPrinterPaper().width / kTwipsPerMm - (m_prj.dFormRight + m_prj.dFormLeft));
    BackupSettings();

    if (!m_mr) {
        if (!LoadScheme(-1, &m_schemeDbError)) {
            LoadScheme(-2, nullptr);
            m_mr = true;
        }
    }
    m_colPageCount = CountColPages(m_colAttrs);
    BuildRowList();
}

bool clsPrintCore::TakeSchemeDatabaseError()
{
    return std::exchange(m_schemeDbError, false);
}

double clsPrintCore::PrintableWidth() const
{
    return PaperWidthByOrientation(m_prj.dPara1, m_prj.dPara2, Orientation()) - (m_prj.dFormRight + m_prj.dFormLeft);
}

qint16 clsPrintCore::CountTotalPages() const
{
    const int total = int(m_colPageCount) * int(CountRowPages());
    checkCount(total);
    return qint16(total);
}

int clsPrintCore::LayOut()
{
    PrepareOutput(1);
    FitColumnsToWidth(PrintableWidth());
    return CountTotalPages();
}

void clsPrintCore::AddColAttr(double width, qint16 align, qint16 headAlign, qint16 page)
{
    clsColAttr a;
    a.dColWidth = width;
    a.iColAlign = align;
    a.iHeadColAlign = headAlign;
    a.iInPage = page;
    m_colAttrs.append(a);
}

void clsPrintCore::FitColumnsToWidth(double width)
{
    const int n = int(m_colAttrs.size());
    const int fixed = m_prj.iFixCols;
    if (fixed < 0 || fixed > n)
        raiseSubscript();
    // Fixed columns only: no column page has a column of its own to print.
    if (n > 0 && fixed == n)
        raiseDivisionByZero();
    const QList<double> widths = fittedWidths(m_colAttrs, m_colPageCount, width);
    if (widths.isEmpty())
        raiseDivisionByZero();
    for (int i = 0; i < n; ++i)
        m_colAttrs[i].dColWidth = widths[i];
}

qint16 clsPrintCore::CountColPages(const ColAttrList &list) const
{
    int count = 0;
    int previous = -1;
    for (const clsColAttr &a : list) {
        if (a.iInPage != previous) {
            ++count;
            previous = a.iInPage;
        }
    }
    return qint16(count);
}

void clsPrintCore::BuildRowList()
{
    m_rowList.clear();
    const FlexGrid &g = grid();
    const int rows = g.Rows();
    checkCount(rows);
    const int col = m_colOfSpace;
    if (!m_prj.bPreNext) {
        for (int r = 0; r < rows; ++r)
            m_rowList.append(g.TextMatrix(r, col));
        return;
    }
    const int fixedRowCount = g.FixedRows();
    for (int r = 0; r < fixedRowCount; ++r)
        m_rowList.append(g.TextMatrix(r, col));
    const int perTable = m_prj.iRows;
    int lines = 0;
    for (int r = fixedRowCount; r < rows; ++r) {
        const QString text = g.TextMatrix(r, col);
        m_rowList.append(text);
        ++lines;
        if (r != rows - 1) {
            bool nextEmpty = false;
            if (m_spaceRowIsNewPage) {
                if (text.isEmpty())
                    --lines;
                if (g.TextMatrix(r + 1, col).isEmpty()) {
                    lines = perTable;
                    nextEmpty = true;
                }
            }
            if (!nextEmpty && lines == perTable - 1 && r != rows - 2) {
                // The last line of this table carries to the next one, whose first line
                // brings it forward.
                m_rowList.append(kCarryToNext);
                m_rowList.append(kCarryFromPrevious);
                lines = 1;
            }
        }
        if (lines == perTable)
            lines = 0;
    }
    checkCount(m_rowList.size());
}

qint16 clsPrintCore::CountRowPages() const
{
    const int perTable = m_prj.iRows;
    const int forms = m_prj.iForms;
    if (perTable == 0 || forms == 0)
        raiseDivisionByZero();
    const int fixedRowCount = fixedRows();
    int c = 0;
    for (int k = fixedRowCount + 1; k <= m_rowList.size(); ++k) {
        if (m_spaceRowIsNewPage && m_rowList[k - 1].isEmpty())
            c += (perTable - c % perTable) % perTable;
        else
            ++c;
    }
    const int tables = c / perTable + (c % perTable != 0 ? 1 : 0);
    const int pages = tables / forms + (tables % forms != 0 ? 1 : 0);
    return qint16(pages);
}

void clsPrintCore::BackupSettings()
{
    for (const clsHeadFoot &h : m_heads) {
        clsHeadFoot copy;
        CopyHeadFoot(copy, h);
        m_backupHeads.append(copy);
    }
    for (const clsHeadFoot &f : m_foots) {
        clsHeadFoot copy;
        CopyHeadFoot(copy, f);
        m_backupFoots.append(copy);
    }
    for (const clsColAttr &a : m_colAttrs) {
        clsColAttr copy;
        CopyColAttr(copy, a);
        m_backupColAttrs.append(copy);
    }
    if (!m_backupPrj)
        m_backupPrj = std::make_unique<clsPrj>();
    CopyPrj(*m_backupPrj, m_prj);
}

} // namespace lantra
