// The page renderer: a range of pages onto the printer or a preview picture, each page in
// tables of Rows rows, Forms tables to a page, with heads and foots, ruled lines, column
// heads, data cells and merged cells.
#include "clsPrintCore.h"

#include <algorithm>
#include <cmath>

namespace lantra {

namespace {

const QString kMarkCurrent = QStringLiteral("<当前页号>");
const QString kMarkTotal = QStringLiteral("<总页号>");
const QColor kMergeFill(255, 255, 254);

} // namespace

// Only the first occurrence of each mark is replaced. A text without marks comes back unchanged,
// so callers can pass every line through here.
QString PageMarksFilled(QString text, int page, int pages)
{
    const qsizetype markAt = text.indexOf(kMarkCurrent);
    if (markAt >= 0)
        text.replace(markAt, kMarkCurrent.size(), QString::number(page));
    const qsizetype totalAt = text.indexOf(kMarkTotal);
    if (totalAt >= 0)
        text.replace(totalAt, kMarkTotal.size(), QString::number(pages));
    return text;
}

// What the drawing steps of one table read.
struct TableContext {
    DrawTarget *target = nullptr;
    bool printer = false;
    double zoom = 1;
    double k = kTwipsPerMm;
    double W = 0, H = 0; // paper in mm, in the orientation of the print
    // Left and right edge of the ruled area in twips, before zoom. R is worked out again for each
    // page, because a column page may be narrower than the printable width.
    qint32 L = 0, R = 0;
    // All in twips before zoom: T is the height given to one table, h the height of a head row, d
    // that of a data row, and G the gap between two strips in salary mode.
    double T = 0, h = 0, d = 0, G = 0;
    double tableTop = 0;
    // Set by drawHorizontalLines. Foots, vertical lines and the merge fill read it, so they have
    // to come after that call.
    double tableBottom = 0;
    qint16 colPage = 1;
    qint16 rowPage = 1;
    // Columns printed on this page, from left to right. The dWidth of an entry holds the x of the
    // column's right edge in twips, not its width.
    QList<clsColWidth> band;
    int firstCol = -1, lastCol = -1; // -1: the column page has no column of its own
    qint16 firstRow = 0, lastRow = 0, gFirst = 0, gLast = 0;
    // Rows that get ruled, which can be more than the rows that hold entries when bSpRow is set.
    int rowsDrawn = 0;
    qint16 curTable = 0, totalTables = 0;
    int fixedRows = 0;
    int table = 1;
    double hPen = 1, vPen = 1; // pens of the ordinary lines, device pixels
};

// The target's present font and colour are handed to ParseFontSpec as its starting values, so what
// was set before the call can matter. The colour travels as one number with red in the low byte,
// then green, then blue: pure blue is 255 << 16 = 16711680. Zoom is applied to the size only when
// the font is set.
void clsPrintCore::applyFont(DrawTarget &target, const QString &spec, double zoom) const
{
    FontAttr attr = target.fontAttr();
    qint32 colour = qint32(target.foreColor().red() | (target.foreColor().green() << 8) | (target.foreColor().blue() << 16));
    ParseFontSpec(attr, colour, spec);
    target.setFont(attr, attr.size * zoom);
    target.setForeColor(ColourFromValue(colour));
}

// Row heights, pens and paper size are worked out once for the run. The band, the right edge and
// the tables are worked out again for each page. The caller learns of a cancel or an engine error
// from the outcome.
DrawOutcome clsPrintCore::RenderPages(DrawTarget &target, qint16 fromPage, qint16 toPage, double zoom, const PageProgress &progress)
{
    DrawOutcome outcome;
    const bool toPrinter = target.isPrinter();
    target.beginDrawing();
    try {
        if (toPrinter)
            target.openDocument();
        else
            target.clearSurface();
        target.setDrawStyle(0);

        TableContext ctx;
        ctx.target = &target;
        ctx.printer = toPrinter;
        ctx.zoom = zoom;
        const double k = kTwipsPerMm;
        const qint16 orientation = Orientation();
        ctx.W = PaperWidthByOrientation(m_prj.dPara1, m_prj.dPara2, orientation);
        ctx.H = PaperHeightByOrientation(m_prj.dPara1, m_prj.dPara2, orientation);
        ctx.fixedRows = fixedRows();
        const int rows = m_prj.iRows;
        const int forms = m_prj.iForms;
        if (forms == 0 || rows == 0)
            raiseDivisionByZero();
        const double usable = ctx.H * k - m_prj.dFormTop * k - m_prj.dFormBottom * k;
        // The gaps between tables come off before the division. With Forms 2, 14000 usable twips
        // and a gap of 1000, each table gets (14000 - 1000) / 2 = 6500.
        ctx.T = (usable - m_prj.dFormDist * k * (forms - 1)) / forms;
        ctx.G = m_prj.dSalaryHeight * k;
        // A fixed height applies to head rows only, and the data rows share what is left. With T
        // 6500, one head row of 500 and 10 rows, d is (6500 - 500) / 10 = 600. In salary mode
        // every row brings its own head, so rows * h and the gaps between strips are taken off
        // instead.
        if (std::fabs(m_prj.dFixHeight) > 5e-7) {
            ctx.h = m_prj.dFixHeight * k;
            ctx.d = m_salaryWay ? (ctx.T - rows * ctx.h - (rows - 1) * ctx.G) / rows : (ctx.T - ctx.fixedRows * ctx.h) / rows;
        } else if (m_salaryWay) {
            // Each strip is one head row and one data row of equal height. With T 5400, 5 rows and
            // G 100, that is (5400 - 400) / 10 = 500.
            ctx.d = ctx.h = (ctx.T - (rows - 1) * ctx.G) / (2.0 * rows);
        } else {
            ctx.d = ctx.h = ctx.T / (ctx.fixedRows + rows);
        }
        m_headRowHeight = ctx.h;
        m_dataRowHeight = ctx.d;
        target.setForeColor(Qt::black);

        ctx.L = RoundL(m_prj.dFormLeft * k);
        const qint32 printableRight = RoundL(ctx.W * k - m_prj.dFormRight * k);
        ctx.R = printableRight;
        // A preview keeps the pens at 1. On a printer the pen grows with its resolution: a screen
        // pixel 12.5 printer pixels wide gives 6.25, rounded to 6.
        if (ctx.printer) {
            // Half a screen pixel's worth of printer pixels, rounded by the printer.
            ctx.hPen = std::nearbyint(float((DrawTarget::kScreenTwipsPerPixel / target.twipsPerPixelY()) / 2));
            ctx.vPen = std::nearbyint(float((DrawTarget::kScreenTwipsPerPixel / target.twipsPerPixelX()) / 2));
            // A printer coarser than the screen still draws its lines.
            ctx.hPen = qMax(1.0, ctx.hPen);
            ctx.vPen = qMax(1.0, ctx.vPen);
        }

        // Filter 1 prints odd pages and filter 2 even ones; other values print the whole range.
        // The start moves up to the first page that fits, so pages 2 to 7 with filter 1 give 3, 5
        // and 7.
        const int filter = Library().iPageFilter;
        int page = fromPage;
        int step = 1;
        if (filter == 1 || filter == 2) {
            step = 2;
            if ((filter == 1 && page % 2 == 0) || (filter == 2 && page % 2 != 0))
                ++page;
        }
        const int colPages = m_colPageCount;
        if (colPages <= 0)
            raiseDivisionByZero();
        for (; page <= toPage; page += step) {
            // The callback is asked before a page is begun, so a cancel leaves no half-drawn page.
            // The flag is a member and is not cleared here, so one that is already set stops the
            // run at its first page.
            if (progress && !progress(page, toPage))
                m_cancel = true;
            if (m_cancel) {
                outcome.cancelled = true;
                break;
            }
            if (toPrinter)
                target.printSpace();

            // Column pages run fastest: all column pages of one set of rows come before the next
            // rows. With 3 column pages, page 5 is column page 2 of row page 2.
            ctx.colPage = qint16((page - 1) % colPages + 1);
            ctx.rowPage = qint16((page - 1) / colPages + 1);
            ctx.band.clear();
            ctx.firstCol = ctx.lastCol = -1;
            double x = m_prj.dFormLeft * k;
            // Columns with iInPage -1 repeat on every column page; others appear only on their
            // own. x keeps adding up, so each band entry stores a right edge: widths of 300 and
            // 500 twips from a margin of 1000 give 1300 and 1800.
            for (int i = 0; i < m_colAttrs.size(); ++i) {
                const clsColAttr &a = m_colAttrs[i];
                if (a.iInPage == -1 || a.iInPage == ctx.colPage) {
                    x += a.dColWidth * k;
                    ctx.band.append(clsColWidth{qint16(i), x});
                }
            }
            // A column page narrower than the printable width ends its table at its last
            // column: lines and heads stop there.
            ctx.R = printableRight;
            if (!ctx.band.isEmpty()) {
                const qint32 tableRight = std::max(ctx.L, RoundL(ctx.band.last().dWidth));
                if (tableRight < printableRight - 2) // not a twip lost in the sums
                    ctx.R = tableRight;
            }
            // Finds the first unbroken run of grid columns belonging to this column page. Repeated
            // columns are not part of it, and both ends stay -1 if there is no such column.
            // drawMerges clips to this run.
            for (int i = 0; i < m_colAttrs.size(); ++i) {
                if (m_colAttrs[i].iInPage == ctx.colPage) {
                    ctx.firstCol = i;
                    ctx.lastCol = i;
                    while (ctx.lastCol + 1 < m_colAttrs.size() && m_colAttrs[ctx.lastCol + 1].iInPage == ctx.colPage)
                        ++ctx.lastCol;
                    break;
                }
            }

            const int tables = CountPageTables(qint16(page));
            for (int t = 1; t <= tables; ++t) {
                ctx.table = t;
                // firstRow and gFirst must be set before drawTable, which derives the last row and
                // the table numbers from them. Pages that differ only in their column page get the
                // same rows.
                ctx.firstRow = GetPageFirstRow(qint16(page), qint16(t), ctx.gFirst);
                drawTable(ctx);
            }
            ctx.band.clear();
            if (toPrinter)
                target.newPage();
        }
    } catch (const EngineError &e) {
        // endDrawing closes the beginDrawing above on this path too. The error's number and text
        // are returned rather than thrown on.
        target.endDrawing();
        outcome.errNumber = e.number();
        outcome.errDescription = e.description();
        return outcome;
    }
    target.endDrawing();
    return outcome;
}

// The order of steps matters. The ruling of horizontal lines fixes tableBottom, which foots and
// vertical lines need, and merges come last because their fill has to cover lines already drawn.
void clsPrintCore::drawTable(TableContext &ctx)
{
    const double k = ctx.k;
    const int t = ctx.table;
    ctx.lastRow = GetTableLastRow(ctx.firstRow, ctx.gFirst, ctx.gLast);
    const int rows = m_prj.iRows;
    // With blank rows starting new tables, numbering restarts in each group. Otherwise it runs
    // through the whole list: row page 2 with Forms 3 begins at table 4, and 25 entries at 10 rows
    // make 3 tables.
    if (m_spaceRowIsNewPage) {
        GetGroupPageNumbers(ctx.firstRow, ctx.curTable, ctx.totalTables);
    } else {
        ctx.curTable = qint16((ctx.rowPage - 1) * m_prj.iForms + t);
        const int entries = int(m_rowList.size()) - ctx.fixedRows;
        ctx.totalTables = qint16(entries / rows + (entries % rows != 0 ? 1 : 0));
    }
    ctx.tableTop = (t - 1) * ctx.T + m_prj.dFormTop * k + (t - 1) * m_prj.dFormDist * k;

    drawHeadsFoots(ctx, true);

    int drawn = 0;
    for (int i = ctx.firstRow; i <= m_rowList.size() && drawn < rows; ++i) {
        if (m_spaceRowIsNewPage && m_rowList[i - 1].isEmpty())
            break;
        ++drawn;
    }
    // With bSpRow a short table is ruled to its full number of rows, the last ones empty;
    // otherwise the lines stop after the last entry.
    ctx.rowsDrawn = m_prj.bSpRow ? rows : drawn;

    drawHorizontalLines(ctx);
    drawHeadsFoots(ctx, false);
    // A foot's font may have left another colour on the target, and applyFont starts from the
    // current one. Cell fonts therefore begin from black.
    ctx.target->setForeColor(Qt::black);
    drawVerticalLines(ctx);
    // Salary strips carry their own heads and take no part in merging, so the two layouts share
    // only the lines and the heads and foots.
    if (!m_salaryWay) {
        if (!m_prj.bPkg)
            drawColumnHeads(ctx);
        drawDataCells(ctx);
        drawMerges(ctx);
    } else {
        drawStripCells(ctx);
    }
}

// Heads are placed upwards from tableTop and foots downwards from tableBottom, so foots can be
// drawn only once the horizontal lines are done. With bPkg set, only lines that are themselves
// marked bPkg are printed.
void clsPrintCore::drawHeadsFoots(TableContext &ctx, bool heads)
{
    const double k = ctx.k;
    DrawTarget &target = *ctx.target;
    for (const clsHeadFoot &line : heads ? m_heads : m_foots) {
        if (!line.bVisible || (m_prj.bPkg && !line.bPkg))
            continue;
        applyFont(target, line.sFont, ctx.zoom);

        RectL rect;
        qint32 y1 = 0;
        if (heads) {
            y1 = RoundL(ctx.tableTop - line.dBottomDist * k);
            rect.bottom = RoundL(ctx.tableTop);
        } else {
            rect.top = RoundL(ctx.tableBottom + line.dBottomDist * k);
            rect.bottom = RoundL(ctx.H * k);
        }
        rect.left = ctx.L;
        rect.right = ctx.R;
        // dLRDist moves the left edge for alignment 0 and the right edge for alignment 2. Other
        // lines use the full width of the table.
        if (line.iAlign == 0)
            rect.left = RoundL(ctx.L + line.dLRDist * k);
        else if (line.iAlign == 2)
            rect.right = RoundL(ctx.R - line.dLRDist * k);

        QString text = line.sContent;
        // The column is read from the three characters after the prefix, so "kvt012" means column
        // 12. Shorter texts are printed as they stand.
        if (text.size() >= 6 && text.startsWith(QLatin1String("kvt"))) {
            // A variable line: the cell of the head grid in the named column, on the row of
            // the table's first data row.
            if (!m_headDataSource)
                throw EngineError(91, QStringLiteral("没有设置表头数据表格"));
            const double n = LeadingNumber(text.mid(3, 3));
            text = m_headDataSource->TextMatrix(ctx.gFirst, int(std::trunc(n)));
        }

        // A line with the current-page mark prints on every table. Without it, a head prints only
        // on table 1 and a foot only on the last one, unless bPageHead or bPageFoot is set. The
        // test follows the variable lookup, so a mark that comes from a grid cell counts as well.
        if (!text.contains(kMarkCurrent)) {
            if (heads && !m_prj.bPageHead && ctx.curTable != 1)
                continue;
            if (!heads && !m_prj.bPageFoot && ctx.curTable != ctx.totalTables)
                continue;
        }
        // Every column page of a table is a sheet of its own, counted in the order they
        // print, so the numbers agree with the pages the preview and the print dialog count
        // ("第2／4页", not "第1.2／2页").
        const int colPages = std::max<int>(1, m_colPageCount);
        // With 2 column pages and 2 tables in total, table 2 on column page 1 is (2 - 1) * 2 + 1 =
        // 3 of 4.
        text = PageMarksFilled(text, (ctx.curTable - 1) * colPages + ctx.colPage, ctx.totalTables * colPages);

        if (heads) {
            // The text stands on its line, as high as it is at full size: measured on the
            // zoomed surface, brought back to the page's own scale.
            const double height = target.textHeight(text) / ctx.zoom;
            rect.top = RoundL(y1 - height);
        }
        DrawCellText(target, text, rect, line.iAlign * 3, ctx.zoom);
    }
}

// Rules the table from top to bottom and records the y of the last line as tableBottom. That
// happens even with bPkg, where nothing is ruled, because foots still hang from it.
void clsPrintCore::drawHorizontalLines(TableContext &ctx)
{
    const int last = m_salaryWay ? 3 * ctx.rowsDrawn - 1 : ctx.fixedRows + ctx.rowsDrawn;
    const double z = ctx.zoom;
    DrawTarget &target = *ctx.target;
    const double outer = ctx.printer ? 3 * ctx.hPen : 2 * ctx.hPen;
    for (int j = 0; j <= last; ++j) {
        double y;
        if (m_salaryWay) {
            y = ctx.tableTop + ((j + 2) / 3) * ctx.h + ((j + 1) / 3) * ctx.d + (j / 3) * ctx.G;
        } else if (j <= ctx.fixedRows) {
            y = ctx.tableTop + j * ctx.h;
        } else {
            y = ctx.tableTop + ctx.fixedRows * ctx.h + (j - ctx.fixedRows) * ctx.d;
        }
        const qint32 yr = RoundL(y);
        if (j == last)
            ctx.tableBottom = yr;
        if (m_prj.bPkg)
            continue;
        target.setDrawWidth(j == 0 || j == last ? outer : ctx.hPen);
        target.line(ctx.L * z, yr * z, ctx.R * z, yr * z, Qt::black);
    }
    // Salary mode with no rows gives last = -1 and the loop never runs, so the bottom is set to
    // the top here.
    if (last < 0)
        ctx.tableBottom = RoundL(ctx.tableTop);
}

void clsPrintCore::drawVerticalLines(TableContext &ctx)
{
    if (m_prj.bPkg)
        return;
    const double z = ctx.zoom;
    DrawTarget &target = *ctx.target;
    const int n = int(ctx.band.size());
    const double outer = ctx.printer ? 3 * ctx.vPen : 2 * ctx.vPen;
    // Strips with a gap between them do not form one closed frame, so their outer sides get the
    // ordinary pen.
    const bool thickOuter = !(m_salaryWay && ctx.G > 5e-7);
    for (int i = 0; i <= n; ++i) {
        const qint32 x = i == 0 ? ctx.L : RoundL(ctx.band[i - 1].dWidth);
        target.setDrawWidth(thickOuter && (i == 0 || i == n) ? outer : ctx.vPen);
        if (!m_salaryWay) {
            target.line(x * z, RoundL(ctx.tableTop) * z, x * z, RoundL(ctx.tableBottom) * z, Qt::black);
        } else {
            // Each strip gets its own segment of height h + d, which leaves the gap between strips
            // open.
            for (int s = 0; s < ctx.rowsDrawn; ++s) {
                const qint32 top = RoundL((ctx.d + ctx.h + ctx.G) * s + ctx.tableTop);
                target.line(x * z, top * z, x * z, RoundL(top + ctx.h + ctx.d) * z, Qt::black);
            }
        }
    }
}

namespace {

// printed counts band columns from 1. A cell starts at the right edge of the column before it, so
// neighbours share an edge. The result is in unzoomed twips; DrawCellText is given the zoom
// separately.
RectL cellRect(const TableContext &ctx, int printed, qint32 top, qint32 bottom)
{
    RectL r;
    r.left = printed == 1 ? ctx.L : RoundL(ctx.band[printed - 2].dWidth);
    r.right = RoundL(ctx.band[printed - 1].dWidth);
    r.top = top;
    r.bottom = bottom;
    return r;
}

} // namespace

void clsPrintCore::drawColumnHeads(TableContext &ctx)
{
    DrawTarget &target = *ctx.target;
    const FlexGrid &g = grid();
    applyFont(target, m_prj.sColHeadFont, ctx.zoom);
    for (int r = 0; r < ctx.fixedRows; ++r) {
        const qint32 top = RoundL(ctx.tableTop + r * ctx.h);
        const qint32 bottom = RoundL(top + ctx.h);
        for (int i = 1; i <= ctx.band.size(); ++i) {
            const int col = ctx.band[i - 1].iCol;
            // Merged cells are left out because drawMerges writes their text later, across the
            // whole area.
            if (IsInGridMerge(r, col))
                continue;
            DrawCellText(target, g.TextMatrix(r, col), cellRect(ctx, i, top, bottom), m_colAttrs[col].iHeadColAlign, ctx.zoom);
        }
    }
}

void clsPrintCore::drawDataCells(TableContext &ctx)
{
    DrawTarget &target = *ctx.target;
    const FlexGrid &g = grid();
    // A brought-forward line takes up a row on paper but none in the grid, while gFirst already
    // names the grid row of the entry after it. If gFirst is 19, the second printed row has rel 0
    // and shows grid row 19.
    const int shift = entry(ctx.firstRow) == kCarryFromPrevious ? 1 : 0;
    const int lastRel = ctx.gLast - ctx.gFirst;
    applyFont(target, m_prj.sDataFont, ctx.zoom);
    for (int i = ctx.firstRow; i <= ctx.lastRow; ++i) {
        const qint32 top = RoundL(ctx.tableTop + ctx.fixedRows * ctx.h + (i - ctx.firstRow) * ctx.d);
        const qint32 bottom = RoundL(top + ctx.d);
        const QString &e = entry(i);
        const bool carry = e == kCarryToNext || e == kCarryFromPrevious;
        for (int c = 1; c <= ctx.band.size(); ++c) {
            const int col = ctx.band[c - 1].iCol;
            QString text;
            if (carry) {
                // A carry line shows its label in the iPreNextCol column only; its other cells
                // stay empty.
                if (col == m_prj.iPreNextCol)
                    text = e == kCarryFromPrevious ? QStringLiteral("承前页") : QStringLiteral("过次页");
            } else {
                const int rel = i - ctx.firstRow - shift;
                const int row = ctx.gFirst + rel;
                // The two merge tests count differently: the first takes grid rows and columns,
                // the second the row within the table and the position within the band, both from
                // 0.
                if (!IsInGridMerge(row, col) && !IsInPageMerge(rel, c - 1, lastRel))
                    text = FormatCellNumber(g.TextMatrix(row, col));
            }
            if (text.isEmpty())
                continue;
            const bool label = text == QStringLiteral("承前页") || text == QStringLiteral("过次页");
            DrawCellText(target, text, cellRect(ctx, c, top, bottom), label ? 4 : m_colAttrs[col].iColAlign, ctx.zoom);
        }
    }
}

// Prints each entry as a strip: the titles from grid row 0 above, the data row below. Fonts are
// switched twice per strip because heads and data have their own.
void clsPrintCore::drawStripCells(TableContext &ctx)
{
    DrawTarget &target = *ctx.target;
    const FlexGrid &g = grid();
    for (int i = ctx.firstRow; i <= ctx.lastRow; ++i) {
        const qint32 top = RoundL(ctx.tableTop + (i - ctx.firstRow) * (ctx.d + ctx.h + ctx.G));
        const qint32 middle = RoundL(top + ctx.h);
        const qint32 bottom = RoundL(middle + ctx.d);
        applyFont(target, m_prj.sColHeadFont, ctx.zoom);
        for (int c = 1; c <= ctx.band.size(); ++c) {
            const int col = ctx.band[c - 1].iCol;
            DrawCellText(target, g.TextMatrix(0, col), cellRect(ctx, c, top, middle), m_colAttrs[col].iHeadColAlign, ctx.zoom);
        }
        applyFont(target, m_prj.sDataFont, ctx.zoom);
        for (int c = 1; c <= ctx.band.size(); ++c) {
            const int col = ctx.band[c - 1].iCol;
            DrawCellText(target, FormatCellNumber(g.TextMatrix(ctx.gFirst + i - ctx.firstRow, col)), cellRect(ctx, c, middle, bottom),
                         m_colAttrs[col].iColAlign, ctx.zoom);
        }
    }
}

// The bounds are inclusive, LY to RY for rows and LX to RX for columns, so a rectangle with equal
// bounds covers one cell.
bool clsPrintCore::IsInGridMerge(int row, int col) const
{
    for (const clsMeger &m : m_megers)
        if (m.LY <= row && row <= m.RY && m.LX <= col && col <= m.RX)
            return true;
    return false;
}

// rel is the row within the table, p the position within the band and c the last row of the table.
// Negative rows count back from the end: with c = 9, -1 is row 9 and -2 is row 8, so one rectangle
// can follow tables of different length.
bool clsPrintCore::IsInPageMerge(int rel, int p, int c) const
{
    for (const clsMeger &m : m_pageMegers) {
        const int ly = m.LY < 0 ? m.LY + c + 1 : m.LY;
        const int ry = m.RY < 0 ? m.RY + c + 1 : m.RY;
        if (ly <= rel && rel <= ry && m.LX <= p && p <= m.RX)
            return true;
    }
    return false;
}

namespace {

constexpr double kNoEdge = 1e99;

// Looks up a grid column's right edge in the band; kNoEdge means the column is not on this page.
double columnRightEdge(const TableContext &ctx, int gridCol)
{
    for (const clsColWidth &c : ctx.band)
        if (c.iCol == gridCol)
            return c.dWidth;
    return kNoEdge;
}

} // namespace

// Scales the rectangle to the zoomed surface, then shrinks it so that the fill does not wipe out
// the lines around the merged area. Sides on the table's outer frame are recognised within 5
// units, since rounding can shift them, and are mostly inset further because that line is thicker.
void clsPrintCore::InsetMergeFill(TableContext &ctx, RectL &rect) const
{
    const double z = ctx.zoom;
    const double k = ctx.k;
    ScaleRect(rect, rect, z);
    const bool p = ctx.printer;
    const bool leftBorder = std::fabs(rect.left - m_prj.dFormLeft * k * z) < 5;
    const bool rightBorder = std::fabs(rect.right - ctx.R * z) < 5;
    const bool topBorder = std::fabs(rect.top - ctx.tableTop * z) < 5;
    const bool bottomBorder = std::fabs(rect.bottom - ctx.tableBottom * z) < 5;
    if (p)
        rect.left += leftBorder ? 9 : 3;
    if (rightBorder)
        rect.right -= 15;
    else if (p)
        rect.right -= 3;
    if (p)
        rect.top += topBorder ? 9 : 6;
    if (bottomBorder)
        rect.bottom -= 15;
    else if (p)
        rect.bottom -= 6;
}

void clsPrintCore::drawMergePiece(TableContext &ctx, const RectL &rect, const QString &font, const QString &text, qint32 align)
{
    DrawTarget &target = *ctx.target;
    RectL textRect;
    // A factor of 1 keeps the text rectangle unzoomed, as DrawCellText applies the zoom itself.
    // The fill rectangle is already zoomed by InsetMergeFill.
    ScaleRect(textRect, rect, 1);
    RectL fill = rect;
    InsetMergeFill(ctx, fill);
    // Covers the lines inside the merged area with a borderless near-white box.
    target.setDrawStyle(5);
    target.filledBox(fill.left, fill.top, fill.right, fill.bottom, kMergeFill);
    target.setDrawStyle(0);
    applyFont(target, font, ctx.zoom);
    DrawCellText(target, text, textRect, align, ctx.zoom);
}

// Draws merged areas over the finished table, cut to the rows and columns visible here. Rectangles
// in m_megers are in grid coordinates and may cross tables; those in m_pageMegers are relative to
// the table and repeat on each one.
void clsPrintCore::drawMerges(TableContext &ctx)
{
    const FlexGrid &g = grid();
    const double h = ctx.h;
    const double d = ctx.d;
    const int fixedCols = m_prj.iFixCols;
    const int shift = entry(ctx.firstRow) == kCarryFromPrevious ? 1 : 0;
    const bool ownCols = ctx.firstCol >= 0;

    auto bandEdge = [&](int item) { // right edge of band item (1-based)
        if (item < 1 || item > ctx.band.size())
            raiseSubscript();
        return RoundL(ctx.band[item - 1].dWidth);
    };
    auto colAlign = [&](int col, bool head) -> qint32 {
        if (col < 0 || col >= m_colAttrs.size())
            raiseSubscript();
        return head ? m_colAttrs[col].iHeadColAlign : m_colAttrs[col].iColAlign;
    };
    // The first own column starts where the fixed columns end. The grid column before it may be on
    // another column page: with one fixed column and firstCol 5, column 4 is not in the band and
    // has no edge to look up.
    auto pageLeft = [&](int lx) -> qint32 {
        if (lx == 0)
            return ctx.L;
        if (lx == ctx.firstCol)
            return fixedCols > 0 ? bandEdge(fixedCols) : ctx.L;
        return RoundL(columnRightEdge(ctx, lx - 1));
    };

    // Pieces of one AddMeger rectangle in rows top..bottom: the fixed columns and the
    // columns of this column page, each with the text of its own top-left cell.
    auto gridPieces = [&](const clsMeger &m, int textRow, qint32 top, qint32 bottom, const QString &font, bool head) {
        if (m.LX < fixedCols) {
            const int lx = m.LX;
            const int rx = qMin<int>(m.RX, fixedCols - 1);
            RectL r{lx > 0 ? bandEdge(lx) : ctx.L, top, bandEdge(rx + 1), bottom};
            QString text = g.TextMatrix(textRow, lx);
            drawMergePiece(ctx, r, font, head ? text : FormatCellNumber(text), colAlign(lx, head));
        }
        // A merge of columns 2 to 8 on a page showing 5 to 9 becomes a piece from 5 to 8 with the
        // text of column 5.
        if (ownCols && m.RX >= ctx.firstCol && m.LX <= ctx.lastCol) {
            const int lx = qMax<int>(m.LX, ctx.firstCol);
            const int rx = qMin<int>(m.RX, ctx.lastCol);
            RectL r{pageLeft(lx), top, RoundL(columnRightEdge(ctx, rx)), bottom};
            QString text = g.TextMatrix(textRow, lx);
            drawMergePiece(ctx, r, font, head ? text : FormatCellNumber(text), colAlign(lx, head));
        }
    };

    for (const clsMeger &m : m_megers) {
        if (!m_prj.bPkg && m.LY < ctx.fixedRows) {
            const int ry = qMin<int>(m.RY, ctx.fixedRows - 1);
            const qint32 top = RoundL(m.LY * h + ctx.tableTop);
            const qint32 bottom = RoundL((ry + 1) * h + ctx.tableTop);
            gridPieces(m, m.LY, top, bottom, m_prj.sColHeadFont, true);
        }
        // Rows are cut to the table: a merge of rows 8 to 14 in a table showing 10 to 19 covers
        // its first five rows and takes its text from row 10. shift moves it down one row below a
        // brought-forward line.
        if (m.LY <= ctx.gLast && m.RY >= ctx.gFirst) {
            const int ly = qMax<int>(m.LY, ctx.gFirst);
            const int ry = qMin<int>(m.RY, ctx.gLast);
            const double base = ctx.tableTop + ctx.fixedRows * h;
            const qint32 top = RoundL(base + (ly - ctx.gFirst + shift) * d);
            const qint32 bottom = RoundL(base + (ry - ctx.gFirst + shift + 1) * d);
            gridPieces(m, ly, top, bottom, m_prj.sDataFont, false);
        }
    }

    const int c = ctx.gLast - ctx.gFirst;
    for (const clsMeger &m : m_pageMegers) {
        // Negative rows count from the table's end, and the result is held within 0 to c. With c =
        // 9, -1 gives 9, -20 gives 0 and 15 gives 9.
        auto resolve = [c](int row) {
            int r = row < 0 ? row + c + 1 : row;
            if (r < 0)
                r = 0;
            if (r > c)
                r = c;
            return r;
        };
        const int ly = resolve(m.LY);
        const int ry = resolve(m.RY);
        const double base = ctx.tableTop + ctx.fixedRows * h;
        const qint32 top = RoundL(base + (ly + shift) * d);
        const qint32 bottom = RoundL(base + (ry + shift + 1) * d);
        const int textRow = ctx.gFirst + ly;
        if (m.LX < fixedCols) {
            const int lx = m.LX;
            const int rx = qMin<int>(m.RX, fixedCols - 1);
            RectL r{lx > 0 ? bandEdge(lx) : ctx.L, top, bandEdge(rx + 1), bottom};
            drawMergePiece(ctx, r, m_prj.sDataFont, FormatCellNumber(g.TextMatrix(textRow, lx)), colAlign(lx, false));
        }
        if (ownCols && m.RX >= fixedCols) {
            const int lx = qMax<int>(m.LX, fixedCols);
            // Columns are positions in the band here, and position fixedCols stands for firstCol.
            // With one fixed column and own columns 5 to 8, the last position is 1 + 8 - 5 = 4,
            // and position 3 is grid column 7.
            const int rx = qMin<int>(m.RX, ctx.lastCol - ctx.firstCol + fixedCols);
            // A rectangle that starts beyond this page's columns has nothing to cover here.
            if (lx > rx)
                continue;
            auto gridCol = [&](int pos) { return ctx.firstCol + pos - fixedCols; };
            qint32 left;
            if (lx == 0)
                left = ctx.L;
            else if (lx == fixedCols)
                left = fixedCols > 0 ? bandEdge(fixedCols) : ctx.L;
            else
                left = RoundL(columnRightEdge(ctx, gridCol(lx - 1)));
            RectL r{left, top, RoundL(columnRightEdge(ctx, gridCol(rx))), bottom};
            drawMergePiece(ctx, r, m_prj.sDataFont, FormatCellNumber(g.TextMatrix(textRow, gridCol(lx))), colAlign(gridCol(lx), false));
        }
    }
}

namespace {

// Whole number grouped by threes with ",", at least one digit ("###,###,...,##0").
QString formatGrouped(const QString &numberText)
{
    QString t = numberText.trimmed();
    // Separators already in the text would make the conversion to a number fail.
    t.remove(',');
    if (t.isEmpty())
        return QString(QLatin1String(""));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        return numberText;
    const bool negative = t.startsWith('-');
    // The sign is dropped here and put back at the end, so the grouping below sees digits only.
    const double whole = std::round(std::fabs(v));
    QString digits = QString::number(whole, 'f', 0);
    // Working from the right keeps the positions still to come valid: 1234567 becomes 1234,567 and
    // then 1,234,567.
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(i, ',');
    // A negative part keeps its sign even where it rounds to zero (-0.5 stays -0.5).
    if (negative && (whole != 0 || t.startsWith(QLatin1String("-0")) || t == QLatin1String("-")))
        digits.prepend('-');
    return digits;
}

} // namespace

// Text that is not a number passes through unchanged. Without bZero, a value closer to zero than
// 5e-7 prints as an empty cell.
QString clsPrintCore::FormatCellNumber(const QString &text) const
{
    if (!IsNumericText(text))
        return text;
    if (!m_prj.bZero && std::fabs(LeadingNumber(text)) < 5e-7)
        return QString(QLatin1String(""));
    // Only the part before the point is grouped and the decimals are copied as written, so
    // 1234567.890 gives 1,234,567.890 with its last zero kept.
    if (m_prj.bThousand) {
        const int dot = text.indexOf('.');
        if (dot < 0)
            return formatGrouped(text);
        return formatGrouped(text.left(dot)) + '.' + text.mid(dot + 1);
    }
    return text;
}

} // namespace lantra
