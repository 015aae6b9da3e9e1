/*
 * Holds the data side of bill layouts: font text, table geometry, paper sizes, and the loading and
 * saving of bill kinds and their numbered projects. A layout is read whole by loadLayout(),
 * changed in memory, and written back whole by saveLayout(), which replaces the stored rows under
 * the same kind and project number. Positions are absolute page coordinates, so the table helpers
 * move the column edges together with the table's rectangle. Queries are kept in narrow scopes so
 * that one has ended before the next starts, and changes to the database run inside a transaction.
 * The code also keeps the mark for the current project on one project of a kind as projects are
 * saved, switched and deleted.
 */
#include "SorrelLayout.h"

#include "Database.h"

#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <functional>

namespace sorrel {

// The base class gets the text as UTF-8 for what(), while m_message keeps the QString, so no
// conversion back is needed to show it.
SorrelError::SorrelError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

// ---------------------------------------------------------------------------------------
// Fonts

FontSpec FontSpec::parse(const QString &text)
{
    // The fields are bold, italic, name, size, strikeout, underline and colour, separated by
    // commas. One that is missing or unreadable leaves the default of a fresh FontSpec, so a short
    // or damaged text still gives a usable font. "1,0,Arial,12,0,0,255," is bold Arial at 12
    // points with colour 255; the last comma only adds an empty eighth field, which is not read.
    FontSpec spec;
    const QStringList f = text.split(QLatin1Char(','));
    auto flag = [&](int i, bool &out) {
        if (i < f.size()) {
            bool ok = false;
            const int v = f[i].trimmed().toInt(&ok);
            // Any number other than 0 switches the flag on, so "-1" counts as true. Text that is
            // no number leaves the default.
            if (ok)
                out = v != 0;
        }
    };
    flag(0, spec.bold);
    flag(1, spec.italic);
    if (f.size() > 2 && !f[2].trimmed().isEmpty())
        spec.name = f[2].trimmed();
    if (f.size() > 3) {
        bool ok = false;
        const double v = f[3].trimmed().toDouble(&ok);
        // A size outside 1 to 200 points is ignored, not clamped: "500" keeps the default size.
        if (ok && v >= 1 && v <= 200)
            spec.size = v;
    }
    flag(4, spec.strikeOut);
    flag(5, spec.underline);
    if (f.size() > 6) {
        bool ok = false;
        const qlonglong v = f[6].trimmed().toLongLong(&ok);
        if (ok && v >= 0 && v <= 0xFFFFFF)
            spec.color = quint32(v);
    }
    return spec;
}

// Writes the fields in the order parse() reads them, closing comma included. The size gets four
// significant digits, so 10.5 stays "10.5" and 12 is written as "12".
QString FontSpec::toString() const
{
    return QStringLiteral("%1,%2,%3,%4,%5,%6,%7,")
        .arg(bold ? 1 : 0)
        .arg(italic ? 1 : 0)
        .arg(name)
        .arg(QString::number(size, 'g', 4))
        .arg(strikeOut ? 1 : 0)
        .arg(underline ? 1 : 0)
        .arg(color);
}

// A QFont carries no colour, so whoever draws with it has to take that from qcolor().
QFont FontSpec::font() const
{
    QFont f(name);
    f.setPointSizeF(size);
    f.setBold(bold);
    f.setItalic(italic);
    f.setStrikeOut(strikeOut);
    f.setUnderline(underline);
    return f;
}

QColor colorFromWindows(quint32 color)
{
    // Windows keeps red in the lowest byte and blue in the third, the reverse of the usual RGB
    // number. 255 (0x0000FF) is therefore pure red, and 0xFF0000 is pure blue.
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

QColor FontSpec::qcolor() const
{
    return colorFromWindows(color);
}

FontSpec FontSpec::fromFont(const QFont &font, quint32 color)
{
    FontSpec spec;
    spec.bold = font.bold();
    spec.italic = font.italic();
    spec.name = font.family();
    // pointSizeF() is -1 for a font whose size was set in pixels; 10 points is used then.
    spec.size = font.pointSizeF() > 0 ? font.pointSizeF() : 10;
    spec.strikeOut = font.strikeOut();
    spec.underline = font.underline();
    spec.color = color;
    return spec;
}

// ---------------------------------------------------------------------------------------
// Geometry of the line table

QList<double> BillLayout::columnWidths() const
{
    QList<double> widths;
    for (int i = 0; i < columns.size(); ++i)
        widths.append(columnWidth(i));
    return widths;
}

double BillLayout::columnWidth(int i) const
{
    if (i < 0 || i >= columns.size())
        return 0;
    // The nearest left edge to the right of this column closes it; columns stored out of
    // order still get sensible widths.
    const double left = columns[i].left;
    // Starts at the table's right edge and moves left to the closest column edge beyond this one.
    // With lefts 10, 40, 25 and a right edge of 60, column 0 is 15 wide, column 1 is 20 and column
    // 2 is 15. A column that starts beyond the right edge gets 0 from the max below.
    double right = tableRect.right();
    for (int k = 0; k < columns.size(); ++k)
        if (k != i && columns[k].left > left && columns[k].left < right)
            right = columns[k].left;
    return std::max(0.0, right - left);
}

// Lays the columns side by side from the table's left edge, in list order, and lets the right edge
// follow. With left 10 and widths 20 and 30, the columns start at 10 and 30 and the table ends at
// 60. A missing or negative width counts as 0, and surplus widths are ignored.
void BillLayout::setColumnWidths(const QList<double> &widths)
{
    double x = tableRect.left();
    for (int i = 0; i < columns.size(); ++i) {
        columns[i].left = x;
        x += i < widths.size() ? std::max(0.0, widths[i]) : 0.0;
    }
    tableRect.setRight(x);
}

void BillLayout::moveTable(double dx, double dy)
{
    tableRect.translate(dx, dy);
    // Column edges are page positions, not offsets into the table, so they have to shift by the
    // same dx or the widths would change.
    for (LayoutColumn &c : columns)
        c.left += dx;
}

// Stretches the columns in proportion to the new width. If the table goes from left 10, width 100
// to left 20, width 150, a column at 60 lands at 20 + 50 * 1.5 = 95. A table that had no width
// gives no ratio, so the columns are only shifted.
void BillLayout::setTableRect(const QRectF &rect)
{
    const QRectF old = tableRect;
    const double scale = old.width() > 0 ? rect.width() / old.width() : 1.0;
    for (LayoutColumn &c : columns)
        c.left = rect.left() + (c.left - old.left()) * scale;
    tableRect = rect;
}

// Sizes are upright, in millimetres, and B5 is the JIS size. An unlisted code returns an invalid
// QSizeF, which paperSize() takes as the sign to use the layout's own measures.
QSizeF standardPaperSize(int paperCode)
{
    switch (paperCode) {
    case PaperLetter: return QSizeF(215.9, 279.4);
    case PaperA3: return QSizeF(297, 420);
    case PaperA4: return QSizeF(210, 297);
    case PaperA5: return QSizeF(148, 210);
    case PaperB5: return QSizeF(182, 257);
    default: return QSizeF();
    }
}

QSizeF paperSize(const BillLayout &layout)
{
    QSizeF s = standardPaperSize(layout.paperSize);
    // A custom paper uses its width and height as entered, at least 10 mm each, and ignores the
    // orientation. Only standard sizes are turned: A4 landscape gives 297 x 210.
    if (!s.isValid())
        return QSizeF(std::max(10.0, layout.width), std::max(10.0, layout.height));
    if (layout.orientation == Landscape)
        s.transpose();
    return s;
}

// ---------------------------------------------------------------------------------------
// Database

namespace {

QStringList loadItems(mv::Connection &conn, const QString &table, const QString &source)
{
    // Item numbers index the grids; a gap in the numbering leaves an empty name.
    QStringList items;
    // A table name cannot be bound as a value, so it is put into the text; fillItems() passes
    // fixed names only. The source name is bound.
    QSqlQuery q = conn.query(
        QStringLiteral("select DataNo, DataName from %1 where %2 order by DataNo").arg(table, mv::textEquals(QStringLiteral("SourceName"))),
        {source});
    while (q.next()) {
        const int no = q.value(0).toInt();
        // The list grows up to the highest number, so the limit keeps one stray row from creating
        // a huge list. Rows numbered 1 and 3 give four entries, with 0 and 2 empty.
        if (no < 0 || no > 9999)
            continue;
        while (items.size() <= no)
            items.append(QString());
        items[no] = q.value(1).toString();
    }
    return items;
}

BillKind kindFromRow(const QSqlQuery &q)
{
    // Expects InvKind, InvName and SourceName in that order. The trimmed source name is the key
    // for loadItems(); the item lists stay empty until fillItems() runs.
    BillKind k;
    k.invKind = q.value(0).toString().trimmed();
    k.invName = q.value(1).toString().trimmed();
    k.sourceName = q.value(2).toString().trimmed();
    return k;
}

// Runs queries of its own, so the query that delivered the kind must have ended before this is
// called.
void fillItems(mv::Connection &conn, BillKind &k)
{
    k.headItems = loadItems(conn, QStringLiteral("tbPrnCellData"), k.sourceName);
    k.lineItems = loadItems(conn, QStringLiteral("tbPrnFormData"), k.sourceName);
}

// Reads four neighbouring columns, left, top, right and bottom, starting at first. Corners stored
// the wrong way round are swapped: (50,20)-(10,30) becomes (10,20)-(50,30), so width and height
// are not negative.
QRectF rectOf(const QSqlQuery &q, int first)
{
    return QRectF(QPointF(q.value(first).toDouble(), q.value(first + 1).toDouble()),
                  QPointF(q.value(first + 2).toDouble(), q.value(first + 3).toDouble()))
        .normalized();
}

} // namespace

QList<BillKind> loadKinds(mv::Connection &conn)
{
    QList<BillKind> kinds;
    {
        QSqlQuery q = conn.query(QStringLiteral("select InvKind, InvName, SourceName from tbPrnInv order by InvKind"));
        while (q.next())
            kinds.append(kindFromRow(q));
    }
    // The items are loaded only after the block above has destroyed its query. Filling them inside
    // that loop would start new queries while rows were still being read.
    for (BillKind &k : kinds)
        fillItems(conn, k);
    return kinds;
}

std::optional<BillKind> findKind(mv::Connection &conn, const QString &title)
{
    std::optional<BillKind> k;
    {
        QSqlQuery q = conn.query(QStringLiteral("select InvKind, InvName, SourceName from tbPrnInv where %1 "
                                                "order by InvKind")
                                     .arg(mv::textEquals(QStringLiteral("InvName"))),
                                 {title});
        // Reads on to the last row although only the first is kept, so the query has nothing
        // pending when fillItems() starts. If several kinds share the name, the lowest InvKind
        // wins.
        while (q.next())
            if (!k)
                k = kindFromRow(q);
    }
    if (k)
        fillItems(conn, *k);
    return k;
}

QList<ProjectInfo> loadProjects(mv::Connection &conn, const QString &invKind)
{
    QList<ProjectInfo> list;
    QSqlQuery q = conn.query(QStringLiteral("select PrjNo, PrjName, CurPrj from tbPrnProject where InvKind = ? order by PrjNo"), {invKind});
    while (q.next())
        list.append(ProjectInfo{q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt() == 1});
    return list;
}

std::optional<BillLayout> loadLayout(mv::Connection &conn, const QString &invKind, int prjNo)
{
    // Each query is done with before the next one runs: the server driver reads rows as
    // they come, and a query still open when another starts loses its rows.
    const QVariantList key{invKind, prjNo};
    BillLayout L;
    L.invKind = invKind;
    L.prjNo = prjNo;
    {
        QSqlQuery q = conn.query(QStringLiteral("select CurPrj, PrjName, InvWidth, InvHeight, InvPaperSize, "
                                                "InvOrientation, InvTop, InvLeft, InvPkg from tbPrnProject "
                                                "where InvKind = ? and PrjNo = ?"),
                                 key);
        // No project row means no layout, and the four tables of parts are not read at all.
        if (!q.next())
            return std::nullopt;
        L.current = q.value(0).toInt() == 1;
        L.prjName = q.value(1).toString();
        L.width = q.value(2).toDouble();
        L.height = q.value(3).toDouble();
        L.paperSize = q.value(4).toInt();
        L.orientation = q.value(5).toInt() == Landscape ? Landscape : Portrait;
        L.top = q.value(6).toDouble();
        L.left = q.value(7).toDouble();
        L.pkg = q.value(8).toInt() != 0;
        // The key should match one row; reading on to the end finishes the query before the next
        // one.
        while (q.next()) {
        }
    }
    {
        // The order by restores the list order, since saveLayout() stores each item's list index
        // as its number. Labels, lines and columns are read back the same way.
        QSqlQuery q = conn.query(QStringLiteral("select DataNo, CellLTX, CellLTY, CellRBX, CellRBY, CellAlign, CellPkg, "
                                                "CellFont from tbPrnCell where InvKind = ? and PrjNo = ? order by CellNo"),
                                 key);
        while (q.next()) {
            LayoutCell c;
            c.dataNo = q.value(0).toInt();
            c.rect = rectOf(q, 1);
            c.align = q.value(5).toInt();
            c.pkg = q.value(6).toInt() != 0;
            c.font = q.value(7).toString();
            L.cells.append(c);
        }
    }
    {
        QSqlQuery q = conn.query(QStringLiteral("select LabelText, LabelLTX, LabelLTY, LabelRBX, LabelRBY, LabelAlign, "
                                                "LabelPkg, LabelFont from tbPrnLabel where InvKind = ? and PrjNo = ? "
                                                "order by LabelNo"),
                                 key);
        while (q.next()) {
            LayoutLabel l;
            l.text = q.value(0).toString();
            l.rect = rectOf(q, 1);
            l.align = q.value(5).toInt();
            l.pkg = q.value(6).toInt() != 0;
            l.font = q.value(7).toString();
            L.labels.append(l);
        }
    }
    {
        QSqlQuery q = conn.query(QStringLiteral("select BeginX, BeginY, EndX, EndY, LineWidth, LineColor, LinePkg "
                                                "from tbPrnLine where InvKind = ? and PrjNo = ? order by PrnLineNo"),
                                 key);
        while (q.next()) {
            LayoutLine l;
            l.begin = QPointF(q.value(0).toDouble(), q.value(1).toDouble());
            l.end = QPointF(q.value(2).toDouble(), q.value(3).toDouble());
            // Out-of-range numbers are pulled into bounds here: a width of -3 becomes 0 and 250
            // becomes 100. The colour keeps only its low 24 bits.
            l.width = std::clamp(q.value(4).toInt(), 0, 100);
            l.color = quint32(q.value(5).toLongLong()) & 0xFFFFFF;
            l.pkg = q.value(6).toInt() != 0;
            L.lines.append(l);
        }
    }
    {
        QSqlQuery q = conn.query(QStringLiteral("select DataNo, FormLTX, FormLTY, FormRBX, FormRBY, FormRows, ColLeft, "
                                                "ColAlign, ColPkg, ColFont from tbPrnFormCol where InvKind = ? and "
                                                "PrjNo = ? order by ColNo"),
                                 key);
        // The table has no row of its own. Without any column rows, tableRect and tableRows keep
        // the values a new BillLayout starts with.
        bool first = true;
        while (q.next()) {
            if (first) {
                // Every column row repeats the table's rectangle and rows; the first one holds.
                L.tableRect = rectOf(q, 1);
                L.tableRows = std::clamp(q.value(5).toInt(), 0, 500);
                first = false;
            }
            LayoutColumn c;
            c.dataNo = q.value(0).toInt();
            c.left = q.value(6).toDouble();
            c.align = q.value(7).toInt();
            c.pkg = q.value(8).toInt() != 0;
            c.font = q.value(9).toString();
            L.columns.append(c);
        }
    }
    return L;
}

std::optional<BillLayout> loadCurrentLayout(mv::Connection &conn, const QString &invKind)
{
    // Sorts the current project first and the rest by number. With projects 1, 2 and 3, number 3
    // is chosen if it is marked current, and number 1 if none is.
    const QVariant no = conn.scalar(QStringLiteral("select PrjNo from tbPrnProject where InvKind = ? "
                                                   "order by case when CurPrj = 1 then 0 else 1 end, PrjNo"),
                                    {invKind});
    if (!no.isValid())
        return std::nullopt;
    return loadLayout(conn, invKind, no.toInt());
}

namespace {

// Removes the parts before the project row, the order that a foreign key from parts to project
// would require. Does not open a transaction; the callers do that.
void deleteRows(mv::Connection &conn, const QString &invKind, int prjNo, bool project)
{
    static const char *tables[] = {"tbPrnCell", "tbPrnFormCol", "tbPrnLine", "tbPrnLabel"};
    for (const char *t : tables)
        conn.run(QStringLiteral("delete from %1 where InvKind = ? and PrjNo = ?").arg(QLatin1String(t)), {invKind, prjNo});
    if (project)
        conn.run(QStringLiteral("delete from tbPrnProject where InvKind = ? and PrjNo = ?"), {invKind, prjNo});
}

// Runs fn in one transaction, joining the caller's when one is open.
template <typename Fn>
void inTransaction(mv::Connection &conn, Fn fn)
{
    mv::Transaction tx(conn);
    fn();
    // An exception from fn skips this line, so a half-finished change is not committed.
    tx.commit();
}

} // namespace

void saveLayout(mv::Connection &conn, const BillLayout &L)
{
    // One prepared insert per table, each done with before the next is prepared.
    auto insertAll = [&conn](const QString &sql, qsizetype count, const std::function<QVariantList(int)> &row) {
        // The query is local to the lambda and ends with it, before the next table's insert is
        // prepared. An empty list prepares the statement but inserts nothing.
        QSqlQuery q = conn.prepared(sql);
        for (int i = 0; i < count; ++i)
            conn.execPrepared(q, row(i));
    };
    inTransaction(conn, [&] {
        // Saving replaces the whole project instead of comparing old and new rows, so removed
        // items vanish without extra work. It must share the transaction with the inserts, or a
        // failure halfway would lose the stored layout.
        deleteRows(conn, L.invKind, L.prjNo, true);
        // The values must follow the column list exactly, as they are bound by position. The name
        // is cut to 60 characters here, and label texts and fonts to 255 further down.
        conn.run(QStringLiteral("insert into tbPrnProject (InvKind, PrjNo, CurPrj, PrjName, InvWidth, InvHeight, "
                                "InvPaperSize, InvOrientation, InvTop, InvLeft, InvPkg) values (?,?,?,?,?,?,?,?,?,?,?)"),
                 {L.invKind, L.prjNo, L.current ? 1 : 0, L.prjName.left(60), L.width, L.height, L.paperSize, L.orientation, L.top, L.left,
                  L.pkg ? 1 : 0});
        // Making this project current takes the mark from the kind's other projects. Saving one
        // that is not current leaves their marks alone.
        if (L.current)
            conn.run(QStringLiteral("update tbPrnProject set CurPrj = 0 where InvKind = ? and PrjNo <> ?"), {L.invKind, L.prjNo});
        // The list index i becomes CellNo, starting at 0, so the numbers have no gaps after a
        // save, whatever was deleted in between.
        insertAll(QStringLiteral("insert into tbPrnCell (InvKind, PrjNo, CellNo, DataNo, CellLTX, CellLTY, CellRBX, "
                                 "CellRBY, CellAlign, CellPkg, CellFont) values (?,?,?,?,?,?,?,?,?,?,?)"),
                  L.cells.size(), [&](int i) -> QVariantList {
                      const LayoutCell &c = L.cells[i];
                      return {L.invKind,      L.prjNo,         i,       c.dataNo,      c.rect.left(),   c.rect.top(),
                              c.rect.right(), c.rect.bottom(), c.align, c.pkg ? 1 : 0, c.font.left(255)};
                  });
        insertAll(QStringLiteral("insert into tbPrnLabel (InvKind, PrjNo, LabelNo, LabelText, LabelLTX, LabelLTY, "
                                 "LabelRBX, LabelRBY, LabelAlign, LabelPkg, LabelFont) values (?,?,?,?,?,?,?,?,?,?,?)"),
                  L.labels.size(), [&](int i) -> QVariantList {
                      const LayoutLabel &l = L.labels[i];
                      return {L.invKind,      L.prjNo,         i,       l.text.left(255), l.rect.left(),   l.rect.top(),
                              l.rect.right(), l.rect.bottom(), l.align, l.pkg ? 1 : 0,    l.font.left(255)};
                  });
        insertAll(QStringLiteral("insert into tbPrnLine (InvKind, PrjNo, PrnLineNo, BeginX, BeginY, EndX, EndY, "
                                 "LineWidth, LineColor, LinePkg) values (?,?,?,?,?,?,?,?,?,?)"),
                  L.lines.size(), [&](int i) -> QVariantList {
                      const LayoutLine &l = L.lines[i];
                      return {L.invKind, L.prjNo,   i,       l.begin.x(),     l.begin.y(),
                              l.end.x(), l.end.y(), l.width, qint64(l.color), l.pkg ? 1 : 0};
                  });
        // Each column row carries the same table rectangle and row count; loadLayout() takes them
        // from the first row, so all rows must agree.
        insertAll(QStringLiteral("insert into tbPrnFormCol (InvKind, PrjNo, ColNo, DataNo, FormLTX, FormLTY, FormRBX, "
                                 "FormRBY, FormRows, ColLeft, ColAlign, ColPkg, ColFont) "
                                 "values (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                  L.columns.size(), [&](int i) -> QVariantList {
                      const LayoutColumn &c = L.columns[i];
                      return {L.invKind,
                              L.prjNo,
                              i,
                              c.dataNo,
                              L.tableRect.left(),
                              L.tableRect.top(),
                              L.tableRect.right(),
                              L.tableRect.bottom(),
                              L.tableRows,
                              c.left,
                              c.align,
                              c.pkg ? 1 : 0,
                              c.font.left(255)};
                  });
    });
}

void deleteProject(mv::Connection &conn, const QString &invKind, int prjNo)
{
    inTransaction(conn, [&] {
        deleteRows(conn, invKind, prjNo, true);
        // A kind keeps a current project while it has any.
        const QVariant current = conn.scalar(QStringLiteral("select count(*) from tbPrnProject where InvKind = ? and CurPrj = 1"),
                                             {invKind});
        // Runs after the delete, so it sees only the projects that are left. If 1 was current
        // among 1, 2 and 3 and is deleted, 2 takes over; deleting one that was not current changes
        // no mark.
        if (current.toInt() == 0) {
            const QVariant first = conn.scalar(QStringLiteral("select min(PrjNo) from tbPrnProject where InvKind = ?"), {invKind});
            // min() over no rows yields one null value, not an empty result, so isNull() is what
            // detects that the last project is gone.
            if (first.isValid() && !first.isNull())
                conn.run(QStringLiteral("update tbPrnProject set CurPrj = 1 where InvKind = ? and PrjNo = ?"), {invKind, first.toInt()});
        }
    });
}

void setCurrentProject(mv::Connection &conn, const QString &invKind, int prjNo)
{
    inTransaction(conn, [&] {
        // A single update sets the new mark and clears the old one. prjNo must be an existing
        // project, as every other one gets 0. It is bound first because its placeholder comes
        // first in the statement.
        conn.run(QStringLiteral("update tbPrnProject set CurPrj = case when PrjNo = ? then 1 else 0 end "
                                "where InvKind = ?"),
                 {prjNo, invKind});
    });
}

int nextProjectNo(mv::Connection &conn, const QString &invKind)
{
    // Takes the highest number plus one and does not fill gaps: 1, 2 and 5 give 6. A kind without
    // projects starts at 1. The number is not reserved, and stays free until a project is saved
    // under it.
    const QVariant v = conn.scalar(QStringLiteral("select max(PrjNo) from tbPrnProject where InvKind = ?"), {invKind});
    return v.isValid() && !v.isNull() ? v.toInt() + 1 : 1;
}

} // namespace sorrel
