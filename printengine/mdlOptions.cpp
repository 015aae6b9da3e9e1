/*
 * Converts the engine's settings into the texts and ticks of a dialog and back, without touching a
 * control. LoadTableSettings fills a TableSettings, ValidateSettings checks it, and
 * ApplyTableSettings writes it to the engine, so the check has to come before the write. Columns
 * make a similar round trip through ColumnGridRows and StoreColumnGrid, and head and foot lines
 * through ShowLineContent and StoredLineContent. Both trips depend on fixed marker texts that the
 * reading side compares literally. The paper functions search a list and return an index, or -1
 * when nothing fits.
 */
#include "mdlOptions.h"

#include "FlexGrid.h"
#include "clsPrintCore.h"
#include "mdlMain.h"
#include "mdlPrint.h"
#include "mdlPrintOther.h"

#include <QPageSize>
#include <cmath>
#include <limits>

namespace lantra {

// ---- Numbers in boxes -------------------------------------------------------------------

double BoxNumber(const QString &text)
{
    return LeadingNumber(text);
}

double BoxWholeNumber(const QString &text)
{
    // nearbyint rounds a half to the even neighbour in the default rounding mode.
    return std::nearbyint(LeadingNumber(text));
}

QString MmText(double mm)
{
    QString s = QString::number(mm, 'f', 1);
    // A small negative such as -0.04 is formatted as "-0.0"; the sign is dropped so that it shows
    // as a plain zero.
    if (s == QLatin1String("-0.0"))
        s = QStringLiteral("0.0");
    return s;
}

namespace {

// The range test comes before the cast, because converting a double beyond 16 bits is undefined.
// "40000" therefore returns the value given as outside, which for the engine's counts is the
// current setting.
qint16 whole16(const QString &text, qint16 outside)
{
    const double v = BoxWholeNumber(text);
    if (v < std::numeric_limits<qint16>::min() || v > std::numeric_limits<qint16>::max())
        return outside;
    return qint16(v);
}

bool within(double v, double lo, double hi)
{
    return v >= lo && v <= hi;
}

} // namespace

// ---- The table tab -------------------------------------------------------------------------

TableSettings LoadTableSettings(const clsPrintCore &engine)
{
    TableSettings s;
    s.rows = QString::number(engine.Rows());
    s.spRow = engine.SpRow();
    s.fixHeight = MmText(engine.FixHeight());
    // A height below this threshold counts as zero and leaves the box unticked; ApplyTableSettings
    // then writes 0 whatever the text says.
    s.fixHeightTicked = std::fabs(engine.FixHeight()) >= 0.0000005;
    s.forms = QString::number(engine.Forms());
    s.formDist = MmText(engine.FormDist());
    s.fixCols = QString::number(engine.FixCols());
    s.salaryEnabled = engine.SalaryWay();
    s.salaryHeight = engine.SalaryWay() ? MmText(engine.SalaryHeight()) : QString();
    s.pageHead = engine.PageHead();
    s.pageFoot = engine.PageFoot();
    s.preNext = engine.PreNext();
    // The engine counts columns from 0 and the box from 1: engine column 2 is shown as "3", and
    // ApplyTableSettings takes the 1 off again.
    s.preNextCol = engine.PreNext() ? QString::number(int(engine.PreNextCol()) + 1) : QString();
    s.zero = engine.Zero();
    s.thousand = engine.Thousand();
    s.formTop = MmText(engine.FormTop());
    s.formBottom = MmText(engine.FormBottom());
    s.formLeft = MmText(engine.FormLeft());
    s.formRight = MmText(engine.FormRight());
    s.colHeadFont = engine.ColHeadFont();
    s.dataFont = engine.DataFont();
    s.pkg = engine.Pkg();
    s.defPrj = engine.GetDefPrj();
    s.rowsEnabled = engine.ChangeRows();
    s.preNextEnabled = engine.ChangePreNext();
    return s;
}

QString ValidateSettings(const TableSettings &s, int columnCount)
{
    // The range is tested after rounding, with a half going to the even neighbour: "0.5" becomes 0
    // and is refused, while "500.5" becomes 500 and passes.
    if (!within(BoxWholeNumber(s.rows), 1, 500))
        return QStringLiteral("行数必须在1~500之间");
    if (!within(BoxWholeNumber(s.forms), 1, 100))
        return QStringLiteral("每页表数必须在1~100之间");
    if (!within(BoxNumber(s.fixHeight), -0.0000005, 1000))
        return QStringLiteral("标题行行高必须在0~1000之间");
    // At least one column has to stay unfixed: with 5 columns the box accepts 0 to 4.
    if (!within(BoxWholeNumber(s.fixCols), 0, columnCount - 1))
        return QStringLiteral("固定列数错误！");
    if (s.preNext && !within(BoxWholeNumber(s.preNextCol), 1, columnCount))
        return QStringLiteral("承上页、转下页所在列错误！");
    return QString();
}

void ApplyTableSettings(clsPrintCore &engine, const TableSettings &s)
{
    engine.setRows(whole16(s.rows, engine.Rows()));
    engine.setSpRow(s.spRow);
    engine.setFixHeight(s.fixHeightTicked ? BoxNumber(s.fixHeight) : 0.0);
    engine.setForms(whole16(s.forms, engine.Forms()));
    engine.setFormDist(BoxNumber(s.formDist));
    engine.setFixCols(whole16(s.fixCols, engine.FixCols()));
    engine.setColHeadFont(s.colHeadFont);
    engine.setPageHead(s.pageHead);
    engine.setPageFoot(s.pageFoot);
    engine.setPreNext(s.preNext);
    // A cleared box may hold anything; a column beyond the 16-bit range is no column.
    const double column = BoxWholeNumber(s.preNextCol) - 1;
    // An empty box reads as 0, so it gives -1 here, the same value as the fallback.
    engine.setPreNextCol(within(column, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()) ? qint16(column)
                                                                                                                : qint16(-1));
    engine.setZero(s.zero);
    engine.setThousand(s.thousand);
    engine.setFormTop(BoxNumber(s.formTop));
    engine.setFormBottom(BoxNumber(s.formBottom));
    engine.setFormLeft(BoxNumber(s.formLeft));
    engine.setFormRight(BoxNumber(s.formRight));
    engine.setDataFont(s.dataFont);
    engine.SetDefPrj(s.defPrj);
    engine.setPkg(s.pkg);
    engine.setSalaryHeight(BoxNumber(s.salaryHeight));
}

// ---- Head and foot lines -------------------------------------------------------------------

namespace {

// Strips the space character alone, unlike QString::trimmed: a tab at either end stays and counts
// towards the length that IsVariableLine tests.
QString trimSpaces(const QString &text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && text[from] == ' ')
        ++from;
    while (to > from && text[to - 1] == ' ')
        --to;
    return text.mid(from, to - from);
}

QString variableMarker(bool head)
{
    // Both markers are four characters long. StoredLineContent relies on this when it expects 7
    // characters in all and takes the number from position 4.
    return head ? QStringLiteral("变动页头") : QStringLiteral("变动页尾");
}

} // namespace

bool IsVariableLine(const QString &content)
{
    const QString t = trimSpaces(content);
    // " KVT012 " passes, while "kvt12" fails on its length.
    return t.size() == 6 && t.left(3).compare(QLatin1String("kvt"), Qt::CaseInsensitive) == 0 && IsNumericText(t.mid(3));
}

LineContentView ShowLineContent(const clsHeadFoot &line, bool head)
{
    // A variable line is read-only whatever bReplaceContent says: "kvt012" in a head shows as
    // "变动页头012".
    if (IsVariableLine(line.sContent))
        return {variableMarker(head) + trimSpaces(line.sContent).mid(3), true};
    return {line.sContent, !line.bReplaceContent};
}

QString StoredLineContent(const QString &boxText, bool head)
{
    // The marker has to belong to the same kind of line: "变动页尾012" handed in for a head is stored
    // as it stands.
    if (boxText.size() == 7 && boxText.startsWith(variableMarker(head)) && IsNumericText(boxText.mid(4)))
        return QStringLiteral("kvt") + boxText.mid(4);
    return boxText;
}

QStringList LineAlignNames()
{
    return {QStringLiteral("0.左对齐"), QStringLiteral("1.居中"), QStringLiteral("2.右对齐")};
}

void CopyHeadFootList(const HeadFootList &source, HeadFootList &dest)
{
    // The copy is built aside and moved in at the end, so passing one list as both source and dest
    // does not empty it before it is read.
    HeadFootList copy;
    for (const clsHeadFoot &line : source) {
        clsHeadFoot c;
        CopyHeadFoot(c, line);
        copy.append(c);
    }
    dest = std::move(copy);
}

// ---- The column grid -----------------------------------------------------------------------

const QString kFixedColumnText = QStringLiteral("固定列");
// StoreColumnGrid compares the cell with this text exactly, both inner spaces included.
const QString kPageBreakText = QStringLiteral("分  页");

QStringList AlignNames()
{
    // Each name's position has to equal the number it begins with: ColumnGridRows and
    // NextAlignName pick by position, while AlignCodeOf reads the number back from the text.
    return {QStringLiteral("0.左上对齐"), QStringLiteral("1.左中对齐"), QStringLiteral("2.左下对齐"), QStringLiteral("3.中上对齐"),
            QStringLiteral("4.中中对齐"), QStringLiteral("5.中下对齐"), QStringLiteral("6.右上对齐"), QStringLiteral("7.右中对齐"),
            QStringLiteral("8.右下对齐"), QStringLiteral("9.默认")};
}

qint16 AlignCodeOf(const QString &cell)
{
    // "7.右中对齐" gives 7; an empty cell gives 0.
    return whole16(cell, 0);
}

QString NextAlignName(const QString &cell)
{
    // The second remainder keeps the index within 0 to 9 for a negative code too: -5 gives -4,
    // then 6. After 9 comes 0.
    const int next = ((AlignCodeOf(cell) + 1) % 10 + 10) % 10;
    return AlignNames().at(next);
}

QList<ColumnRow> ColumnGridRows(const ColAttrList &columns, int engineColumns, const FlexGrid *grid, double fixCols)
{
    const QStringList names = AlignNames();
    QList<ColumnRow> rows;
    // Captions come from the last fixed row, the one directly above the data, or from row 0 when
    // no row is fixed.
    const int titleRow = grid && grid->FixedRows() > 0 ? grid->FixedRows() - 1 : 0;
    for (int i = 1; i <= engineColumns; ++i) {
        // value() yields a default entry past the end, so a list shorter than engineColumns still
        // gives a full set of rows.
        const clsColAttr entry = columns.value(i - 1);
        ColumnRow r;
        r.number = QString::number(i);
        if (grid && i - 1 < grid->Cols() && titleRow < grid->Rows())
            r.caption = grid->TextMatrix(titleRow, i - 1);
        r.width = MmText(entry.dColWidth);
        r.colAlign = names.value(entry.iColAlign);
        r.headAlign = names.value(entry.iHeadColAlign);
        // A break is marked where the page differs from that of the column before, unless that one
        // is fixed (-1). With fixCols 2 and pages -1, -1, 1, 1, 2, the first two cells read as
        // fixed, the next two stay empty and the fifth shows the break.
        if (i <= fixCols)
            r.page = kFixedColumnText;
        else if (i > 1 && i - 2 < columns.size() && entry.iInPage != columns[i - 2].iInPage && columns[i - 2].iInPage != -1)
            r.page = kPageBreakText;
        rows.append(r);
    }
    return rows;
}

bool PageBreakToggles(int row, double fixCols)
{
    // The first unfixed column opens page 1 by itself, so with 2 fixed columns breaks can be set
    // from row 4 on.
    return row > fixCols + 1;
}

ColAttrList StoreColumnGrid(const QList<ColumnRow> &rows)
{
    ColAttrList list;
    qint16 page = 1;
    for (const ColumnRow &r : rows) {
        clsColAttr a;
        a.dColWidth = BoxNumber(r.width);
        a.iColAlign = AlignCodeOf(r.colAlign);
        a.iHeadColAlign = AlignCodeOf(r.headAlign);
        if (r.page == kFixedColumnText) {
            a.iInPage = -1;
        } else {
            // The page goes up before it is assigned, so the marked column is the first of the new
            // page: fixed, empty, break, empty gives -1, 1, 2, 2.
            if (r.page == kPageBreakText)
                ++page;
            a.iInPage = page;
        }
        list.append(a);
    }
    return list;
}

// ---- Paper ----------------------------------------------------------------------------------

namespace {

bool near(const clsPaperAttr &p, double width, double height, double tolerance)
{
    // A hair of slack, so that 1.05 mm read from a box counts as within 1.05 mm.
    const double t = tolerance + 1e-9;
    // Width is compared with width and height with height, so 297 by 210 does not match a paper
    // listed as 210 by 297.
    return std::fabs(p.dPaperWidth - width) <= t && std::fabs(p.dPaperHeight - height) <= t;
}

int firstUserDefined(const PaperList &papers)
{
    for (int i = 0; i < papers.size(); ++i)
        if (papers[i].iPaperSize == 256)
            return i;
    return -1;
}

} // namespace

int SelectCurrentPaper(const PaperList &papers, qint16 code, double width, double height)
{
    for (int i = 0; i < papers.size(); ++i) {
        if (papers[i].iPaperSize != code)
            continue;
        // A named paper of nearly the same size wins over the user-defined entry, wherever it
        // stands in the list: 209.5 by 297.5 selects a listed 210 by 297.
        if (code == 256) {
            for (int j = 0; j < papers.size(); ++j)
                if (papers[j].iPaperSize != 256 && near(papers[j], width, height, kWidthTolerance))
                    return j;
        }
        return i;
    }
    return firstUserDefined(papers);
}

int MatchTypedPaper(const PaperList &papers, double width, double height, double tolerance)
{
    for (int i = 0; i < papers.size(); ++i)
        if (papers[i].iPaperSize != 256 && near(papers[i], width, height, tolerance))
            return i;
    return firstUserDefined(papers);
}

void ApplyPaper(clsPrintCore &engine, qint16 code, double width, double height, bool portrait)
{
    engine.setPaperSize(code);
    engine.setPaperWidth(width);
    engine.setPaperHeight(height);
    engine.setOrientation(portrait ? 1 : 2);
}

void TakePrinterPaper(clsPrintCore &engine)
{
    engine.TakePrinterPaper();
}

// ---- Font specs -----------------------------------------------------------------------------

QString MakeFontSpec(bool bold, bool italic, const QString &name, double size, bool strikethrough, bool underline, qint32 colour)
{
    auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    // The closing comma is needed, since ParseFontSpec reads a field only up to its comma and
    // would otherwise skip the colour. A comma inside the name would shift the fields after it.
    return flag(bold) + ',' + flag(italic) + ',' + name + ',' + QString::number(size, 'g', 15) + ',' + flag(strikethrough) + ','
           + flag(underline) + ',' + QString::number(colour) + ',';
}

double FontSpecSize(const QString &spec)
{
    const QStringList fields = spec.trimmed().split(',');
    // The size is the fourth field, read only when a comma closes it.
    if (fields.size() < 5)
        return 9;
    bool ok = false;
    const double size = fields[3].trimmed().toDouble(&ok);
    // A size that is zero, negative or unreadable gives 9. The fraction survives here, whereas
    // ParseFontSpec cuts 10.5 down to 10.
    return ok && size > 0 ? size : 9;
}

} // namespace lantra
