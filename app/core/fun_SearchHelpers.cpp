/*
 * Turns codes, dates and operator settings into search conditions, captions and short answers from
 * the database. The query routines share one path: openOn binds the values and opens a data set on
 * the caller's connection, the routine reads what it needs into plain strings or numbers, then
 * closes it. Archive and type tables are named through the global current period, so an answer
 * depends on the period set at the time of the call, while the period list itself is one table.
 * The store room tests and the work table name read the operator's globals instead. Nothing is
 * kept between calls.
 */
#include "fun_SearchHelpers.h"

#include "Database.h"
#include "Registry.h"
#include "cls_DataSet.h"
#include "fun_PublicUnit.h"
#include "var_GlobeUnit.h"

#include <QCoreApplication>
#include <QDate>
#include <memory>

namespace {

// A data set on the connection, open on the statement; the caller reads it.
std::unique_ptr<TDataSet> openOn(mv::Connection &conn, const QString &sql, const QVariantList &values = {})
{
    // The caller owns the data set, so an exception while opening or reading still destroys it. It
    // works through a pointer to conn, which must outlive it.
    auto ads = std::make_unique<TDataSet>(&conn);
    ads->open(sql, values);
    return ads;
}

// The result is joined into the SQL text, because a table name cannot be bound as a value.
// Suffixes are therefore literals of this code, never typed text.
QString periodTable(const char *suffix)
{
    return mv::periodTable(g_sCurPeriod, QLatin1String(suffix));
}

} // namespace

// Counts UTF-16 units, not characters: a unit above 0x7F adds 2, so "ab商" gives 4 and a character
// outside the first plane, stored as two units, gives 4 as well.
int DoubleByteLength(const QString &text)
{
    int n = 0;
    for (QChar c : text)
        n += c.unicode() > 0x7F ? 2 : 1;
    return n;
}

// "01,,02," gives "01" and "02". Blanks around an item are kept and become part of the code.
QStringList CodeListItems(const QString &list)
{
    QStringList items;
    for (const QString &item : list.split(QLatin1Char(',')))
        if (!item.isEmpty())
            items << item;
    return items;
}

QString ProgramRegistryKey(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (p.startsWith(QLatin1Char('\\')))
        p.remove(0, 1);
    // The root loses its leading backslashes just as the path did, so the two compare alike
    // whether or not either was written with one.
    QString root = mv::Registry::rootPath();
    while (root.startsWith(QLatin1Char('\\')))
        root.remove(0, 1);
    // Registry key names ignore case, so the comparison does too. A path that does not begin with
    // the root comes back whole, apart from the changed slashes and trimmed start.
    if (p.startsWith(root, Qt::CaseInsensitive))
        p = p.mid(root.size());
    return p;
}

// ---------------------------------------------------------------------------------------------
// Periods and dates

QString ListPeriodsInDateRange(mv::Connection &conn, const QString &BeginDate, const QString &EndDate)
{
    // A period whose start lies in the range, whose end lies in it, or that holds it whole.
    const auto ads = openOn(conn,
                            QStringLiteral(" Select * from tbxtjzq  where (f_qsrq>=? and   f_qsrq<=?) or    (f_jsrq>=? and   f_jsrq<=?)"
                                           " or    (f_qsrq<=? and   f_jsrq>=?) order by f_jzq"),
                            {BeginDate, EndDate, BeginDate, EndDate, BeginDate, EndDate});
    QStringList periods;
    for (ads->first(); !ads->eof(); ads->next())
        periods << ads->text(QStringLiteral("f_jzq"));
    ads->close();
    return periods.join(QLatin1Char(';'));
}

QString ListPeriodsInDateRangeToo(mv::Connection &conn, const QString &BeginDate, const QString &EndDate)
{
    return ListPeriodsInDateRange(conn, BeginDate, EndDate);
}

void ListPeriodsBetween(mv::Connection &conn, QStringList &List, const QString &First, const QString &Last)
{
    // Cleared before the query, so a failing query leaves the list empty and not with the periods
    // of an earlier call.
    List.clear();
    const auto ads = openOn(conn, QStringLiteral(" select f_jzq from tbxtjzq  where f_jzq >= ? and f_jzq <= ? order by f_jzq"),
                            {First, Last});
    for (ads->first(); !ads->eof(); ads->next())
        List << ads->text(0);
    ads->close();
}

QString ReadPeriodStartDate(mv::Connection &conn, const QString &Period)
{
    const auto ads = openOn(conn, QStringLiteral(" select f_qsrq from tbxtjzq  where f_jzq = ?"), {Period});
    const QString date = ads->isEmpty() ? QString(QLatin1String("")) : ads->text(0);
    ads->close();
    return date;
}

// The subquery yields one row with the smallest period code, and the join picks that period's
// start date. Earliest thus means lowest code, not lowest date. With no periods the minimum is
// null, the join matches nothing and the text is empty.
QString ReadFirstPeriodStartDate(mv::Connection &conn)
{
    const auto ads = openOn(
        conn,
        QStringLiteral(" select f_qsrq from tbxtjzq,(select Min(f_jzq) as Fjzq from tbxtjzq) as MinJzq  where tbxtjzq.f_jzq=Minjzq.Fjzq"));
    const QString result = ads->isEmpty() ? QString(QLatin1String("")) : FormatYMDText(ads->text(0), QStringLiteral("."));
    ads->close();
    return result;
}

bool IsPeriodRangeKnown(mv::Connection &conn, const QString &First, const QString &Last)
{
    // An aggregate without grouping returns one row even from an empty table, so no test for rows
    // is needed; its nulls are caught by the validity test below.
    const auto ads = openOn(conn, QStringLiteral(" select min(f_jzq), max(f_jzq) from tbxtjzq "));
    const QVariant low = ads->value(0);
    const QVariant high = ads->value(1);
    ads->close();
    if (!low.isValid() || !high.isValid())
        return false;
    // Text comparison of the two ends only: a gap between the known periods, or First after Last,
    // is not noticed.
    return low.toString() <= First && high.toString() >= Last;
}

QString GetTodayText(mv::Connection &conn)
{
    return GetCurrentDateTime(conn).date().toString(QStringLiteral("yyyy.MM.dd"));
}

QString NormalizeDateText(const QString &Text, const QString &Separator)
{
    return StripDateSeparators(Text, Separator);
}

// ---------------------------------------------------------------------------------------------
// Conditions and captions

QString PadConditionText(const QString &First, const QString &Second)
{
    // For "商品", of width 4, this gives 71 blanks. A negative count must not reach the QString
    // constructor, hence the test on the next line.
    const int blanks = 75 - DoubleByteLength(First);
    return (blanks > 0 ? QString(blanks, QLatin1Char(' ')) : QString()) + Second;
}

QString GetCodeFilterCaption(mv::Connection &conn, const QString &Prefix, int Kind)
{
    static const char *const kWords[] = {"商品", "部门", "客户", "供应商", "仓库"};
    struct Archive {
        const char *suffix;
        const char *code;
        const char *name;
        bool byLevel;
    };
    // Kind indexes this table and kWords alike, so both must keep the same order and length, and
    // the range check below must match them. byLevel puts f_jb first in the sort; the store room
    // entry sorts by code alone.
    static const Archive kArchives[] = {
        {"_clda", "f_clbm", "f_clmc", true},    {"_bmda", "f_bmbm", "f_bmmc", true},  {"_khda", "f_bm", "f_mc", true},
        {"_gysda", "f_gysbm", "f_gysmc", true}, {"_ckda", "f_ckbm", "f_ckmc", false},
    };
    if (Kind < 0 || Kind > 4)
        return QString(QLatin1String(""));
    if (Prefix.isEmpty())
        return QStringLiteral("所有") + QString::fromUtf8(kWords[Kind]);
    const Archive &a = kArchives[Kind];
    const QString code = QLatin1String(a.code);
    const auto ads = openOn(conn,
                            QStringLiteral(" select ") + code + QLatin1Char(',') + QLatin1String(a.name) + QStringLiteral(" from ")
                                + periodTable(a.suffix) + QStringLiteral("  where ") + mv::textLike(code) + QStringLiteral(" order by ")
                                + (a.byLevel ? QStringLiteral("f_jb,") : QString()) + code,
                            {mv::likePattern(Prefix, mv::LikeMode::Prefix)});
    const QString caption = ads->text(0) + QLatin1Char(' ') + ads->text(1);
    ads->close();
    return caption;
}

QString BuildCodeCondition(const QString &CodeList, const QString &Alias, const QString &Column, QVariantList &Values, mv::DbKind kind)
{
    return BuildCodeConditionNoAlias(CodeList, Alias + QLatin1Char('.') + Column, Values, kind);
}

// For "01,0205|0207" the condition is " and ( R like ? or (left(R,4) between ? and ?))" on a
// server, with "01%", "0205" and "0207" appended. Values may already hold earlier values, so
// conditions must be joined in the order they were built. The list needs at least one non-empty
// item, or nothing stands between the parentheses.
QString BuildCodeConditionNoAlias(const QString &CodeList, const QString &Column, QVariantList &Values, mv::DbKind kind)
{
    QString sql = QStringLiteral(" and ( ");
    bool first = true;
    for (const QString &item : CodeListItems(CodeList)) {
        QString term;
        const int bar = int(item.indexOf(QLatin1Char('|')));
        if (bar < 0) {
            // What the user typed matches as it stands: "%" and "_" in a code are no wildcards.
            const QString pattern = mv::likePattern(item, mv::LikeMode::Prefix);
            // A prefix pattern is the item plus "%", one character longer. Any further length
            // comes from escaping: "A_1" becomes "A\_1%", 5 characters instead of 4, and only then
            // is the escape clause added.
            term = Column + QStringLiteral(" like ?");
            Values << pattern;
            if (pattern.size() != item.size() + 1)
                term += QStringLiteral(" escape '\\'");
        } else {
            const QString low = item.left(bar);
            const QString high = item.mid(bar + 1);
            // Only the head of the column, as long as the upper bound, is compared. For "01|03"
            // the code "0305" is read as "03" and falls inside, while compared whole it would sort
            // after "03" and be lost.
            term = mv::textHead(Column, int(high.size()), kind) + QStringLiteral(" between ? and ?");
            Values << low << high;
        }
        // A first range keeps its own parentheses; every later term is " or (term)".
        if (!first)
            sql += QStringLiteral(" or (") + term + QLatin1Char(')');
        else if (bar >= 0)
            sql += QLatin1Char('(') + term + QLatin1Char(')');
        else
            sql += term;
        first = false;
    }
    return sql + QLatin1Char(')');
}

// With Switch off the answer is true whatever the code. With it on, and "01" as the operator's
// store, "0102" gives false and "02" gives true; an operator without a store gets false.
bool UseOperatorStoreFilter(bool Switch, const QString &StoreCode)
{
    if (!Switch)
        return true;
    return !(g_sOperatorStore.isEmpty() || StoreCode.startsWith(g_sOperatorStore));
}

// An operator without a store is allowed everywhere. One bound to "01" is allowed "0102" only with
// Switch on; with it off, no code passes.
bool IsStoreRoomAllowed(bool Switch, const QString &StoreCode)
{
    if (g_sOperatorStore.isEmpty())
        return true;
    return Switch && StoreCode.startsWith(g_sOperatorStore);
}

bool IsLeafMaterial(mv::Connection &conn, const QString &Code)
{
    if (Code.isEmpty())
        return false;
    const auto ads = openOn(conn,
                            QStringLiteral(" select f_mj from ") + periodTable("_clda") + QStringLiteral("  where ")
                                + mv::textEquals(QStringLiteral("f_clbm")),
                            {Code});
    const bool leaf = !ads->isEmpty() && ads->value(0).toInt() == 1;
    ads->close();
    return leaf;
}

// A code sorts before its own extensions, so an exact match is the row tested when it exists;
// otherwise the first longer code decides.
bool IsLeafSupplier(mv::Connection &conn, const QString &Code)
{
    if (Code.isEmpty())
        return false;
    const auto ads = openOn(conn,
                            QStringLiteral(" select f_mj from ") + periodTable("_gysda") + QStringLiteral("  where ")
                                + mv::textLike(QStringLiteral("f_gysbm")) + QStringLiteral(" order by f_gysbm"),
                            {mv::likePattern(Code, mv::LikeMode::Prefix)});
    const bool leaf = !ads->isEmpty() && ads->value(0).toInt() == 1;
    ads->close();
    return leaf;
}

namespace {

QString typeNames(mv::Connection &conn, const char *suffix, const char *nameColumn, const char *codeColumn)
{
    const auto ads = openOn(conn, QStringLiteral(" Select * from  ") + periodTable(suffix) + QStringLiteral(" order by ")
                                      + QLatin1String(codeColumn));
    QString names;
    for (ads->first(); !ads->eof(); ads->next())
        names += ads->text(QLatin1String(nameColumn)) + QLatin1Char(';');
    ads->close();
    return names;
}

// The name must match as a whole, so an entry from typeNames has to be passed without its ";". A
// stored code that is no number reads as 0, not as -1.
int typeCode(mv::Connection &conn, const char *suffix, const char *nameColumn, const char *codeColumn, const QString &name)
{
    const auto ads = openOn(conn,
                            QStringLiteral(" Select * from  ") + periodTable(suffix) + QStringLiteral(" where ")
                                + mv::textEquals(QLatin1String(nameColumn)),
                            {name});
    const int code = ads->isEmpty() ? -1 : ads->value(QLatin1String(codeColumn)).toInt();
    ads->close();
    return code;
}

} // namespace

QString GetInTypeNames(mv::Connection &conn)
{
    return typeNames(conn, "_rklxda", "f_rklxmc", "f_rklxbm");
}

int GetInTypeCode(mv::Connection &conn, const QString &Name)
{
    return typeCode(conn, "_rklxda", "f_rklxmc", "f_rklxbm", Name);
}

QString GetOutTypeNames(mv::Connection &conn)
{
    return typeNames(conn, "_cklxda", "f_cklxmc", "f_cklxbm");
}

int GetOutTypeCode(mv::Connection &conn, const QString &Name)
{
    return typeCode(conn, "_cklxda", "f_cklxmc", "f_cklxbm", Name);
}

// Builds the name only and creates no table. Two calls by one operator within the same second
// return the same name, so keep the result instead of calling again.
QString MakeTempTableName(mv::Connection &conn)
{
    return QStringLiteral("temp") + g_sOperatorCode + GetCurrentDateTime(conn).toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString GetWaitAnimationPath()
{
    // Qt needs the application object to exist before it can give this directory.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/avi/quarn.avi");
}
