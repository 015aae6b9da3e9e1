/*
 * Holds the rules for hierarchical archive codes and small database helpers for the archive
 * windows. A scheme of digits, read from tbsysmsg, becomes a list of cumulative code lengths, and
 * the level, parent, segment and next-code functions all work from that list or from a segment
 * length. RebuildCodeLevels applies the same lengths to a whole table in SQL. Table and column
 * names pass through plainName before they enter the text of the rebuild and existence statements,
 * while codes are bound as values.
 */
#include "fun_ArchivesShareFunction.h"

#include "Database.h"
#include "cls_DataSet.h"
#include "fun_PublicUnit.h"

#include <QRegularExpression>

QString ArchivePeriod;
bool CodeOverwriteConfirmed = false;
// A second name for the same variable, not a copy: a change through either name is seen through
// both. The same holds for the flag below.
QString &g_sArchivePeriod = ArchivePeriod;
bool &g_bSaveConfirmed = CodeOverwriteConfirmed;

namespace {

// Table and column names reach SQL as text; only plain names of our own may.
QString plainName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // Throwing here stops the caller before a statement is put together with the name.
    if (!plain.match(name).hasMatch())
        throw mv::DbError(QStringLiteral("名称“%1”无效").arg(name));
    return name;
}

// Whether a row of the table holds the code in the column.
bool codeExists(mv::Connection &conn, const QString &table, const QString &column, const QString &code)
{
    TDataSet q(&conn);
    // Callers pass the column without its "f_" prefix; the prefix is added here.
    const QString col = QStringLiteral("f_") + plainName(column);
    q.open(QStringLiteral("select ") + col + QStringLiteral(" from ") + plainName(table) + QStringLiteral(" where ") + mv::textEquals(col),
           {code});
    return !q.isEmpty();
}

} // namespace

QString CodeCompareKey(const QString &code, const mv::TextCase &textCase)
{
    return mv::compareKey(code, textCase);
}

// ---------------------------------------------------------------------------------------
// Code-level rules

QList<int> CodeLevelLengths(const QString &scheme, bool *valid)
{
    // The lengths are running totals: scheme "223" gives 2, 4 and 7. An empty scheme is valid and
    // gives no levels; any character other than 0 to 9 makes the whole scheme invalid.
    QList<int> lengths;
    int sum = 0;
    for (QChar c : scheme) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            if (valid)
                *valid = false;
            return {};
        }
        sum += c.unicode() - '0';
        lengths.append(sum);
    }
    if (valid)
        *valid = true;
    return lengths;
}

int CodeLevelOf(const QString &code, const QList<int> &levelLengths)
{
    // With lengths 2, 4 and 7 a code of four characters is level 2, and one of three characters
    // fits no level and gives 0.
    for (int i = 0; i < levelLengths.size(); ++i)
        if (levelLengths[i] == code.size())
            return i + 1;
    return 0;
}

QString ParentCodeOf(const QString &code, int level, const QList<int> &levelLengths)
{
    // Level 1 has no parent, and a level outside the scheme has none either; both give an empty
    // string.
    if (level < 2 || level > levelLengths.size())
        return QString();
    // Levels count from 1 and the list from 0, so the parent's length is at level - 2: for
    // "0102003" at level 3 with lengths 2, 4 and 7 it is 4, giving "0102".
    return code.left(levelLengths[level - 2]);
}

int SegmentLength(int level, const QList<int> &levelLengths)
{
    if (level < 1 || level > levelLengths.size())
        return 0;
    // The part a level adds to its parent's code: with lengths 2, 4 and 7, level 3 adds 7 - 4 = 3
    // characters.
    return levelLengths[level - 1] - (level > 1 ? levelLengths[level - 2] : 0);
}

bool IsLastCodeLevel(int level, const QList<int> &levelLengths)
{
    return level >= levelLengths.size();
}

QString NextCodeAfter(const QString &parent, const QString &maxCode, int segmentLength)
{
    if (segmentLength <= 0)
        return QString();
    // The first child takes segment 1, padded with zeros: parent "01" and length 2 give "0101".
    if (maxCode.isEmpty())
        return parent + QString(segmentLength - 1, QLatin1Char('0')) + QLatin1Char('1');
    // Only the last segment is counted up; the front of the new code comes from parent, not from
    // maxCode.
    const QString segment = maxCode.right(segmentLength);
    for (QChar c : segment)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QString();
    bool ok = false;
    const qulonglong value = segment.toULongLong(&ok);
    if (!ok)
        return QString();
    const QString next = QString::number(value + 1);
    // The segment is used up: after "99" comes 100, which does not fit two places, so the caller
    // gets an empty string instead of a longer code.
    if (next.size() > segmentLength)
        return QString();
    // The zeros lost in the conversion are put back: parent "01" and maxCode "0108" give 9, then
    // "09", then "0109".
    return parent + next.rightJustified(segmentLength, QLatin1Char('0'));
}

QString ReadCodeLevelScheme(mv::Connection &conn, const QString &paramName)
{
    TDataSet q(&conn);
    q.open(QStringLiteral("select f_csz from tbsysmsg where ") + mv::textEquals(QStringLiteral("f_csmc")), {paramName});
    return q.text(0).trimmed();
}

// ---------------------------------------------------------------------------------------
// Routines of the archive windows

QString GetDelimitedField(const QString &text, QChar separator, int n)
{
    if (n < 1)
        return QString();
    int separators = 0;
    int start = 0;
    int end = int(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != separator)
            continue;
        ++separators;
        // Field n lies between separators n - 1 and n. For "a,b,c" and n = 2 the first comma sets
        // start to 2, the second sets end to 3, and the result is "b".
        if (separators == n - 1)
            start = i + 1;
        if (separators == n) {
            end = i;
            break;
        }
    }
    if (separators < n - 1)
        return QString();
    // Text without any separator counts as having no fields, so even field 1 comes back empty.
    if (start == 0 && end == text.size())
        return QString();
    return text.mid(start, end - start);
}

void CloseQuery(TDataSet *query)
{
    if (!query || !query->active())
        return;
    if (!query->isEmpty())
        query->first();
    query->close();
}

void CloseTable(TDataSet *table)
{
    CloseQuery(table);
}

void ExecArchiveSql(mv::Connection &conn, const QString &sql, const QVariantList &values)
{
    conn.run(sql, values);
}

void RebuildCodeLevels(mv::Connection &conn, const QString &table, const QString &paramName, const QString &column)
{
    // Names and scheme are checked before the first write, so a bad one throws with the table
    // unchanged.
    const QString t = plainName(table);
    const QString c = QStringLiteral("f_") + plainName(column);
    const QString scheme = ReadCodeLevelScheme(conn, paramName);
    bool valid = false;
    const QList<int> lengths = CodeLevelLengths(scheme, &valid);
    if (!valid)
        throw mv::DbError(QStringLiteral("编码级别定义“%1”不是数字").arg(scheme));
    // The same key form is used for the codes here and for the parent prefixes stored below, so
    // that the two compare alike.
    const QString key = mv::textKey(c);
    // The codes that have a row of the next level under them go into a keyed work table, and
    // the leaf flags are set by probing it: each statement reads the table once and looks
    // each code up by key, so the rebuild stays linear in the rows whatever the planner
    // believes about a table that a bulk import has just filled.
    const QString parents = QStringLiteral("mv_level_parents");
    // Clears a work table left on this connection by an earlier rebuild that stopped halfway.
    conn.run(QStringLiteral("drop table if exists ") + parents);
    conn.run(QStringLiteral("create temporary table ") + parents + QStringLiteral(" (k varchar(255) primary key)"));
    // The code column needs no table name: the work table has only k, so the column belongs to the
    // row being updated.
    const QString isParent = QStringLiteral("exists (select 1 from ") + parents + QStringLiteral(" p where p.k=") + key + QLatin1Char(')');
    for (int level = 1; level <= lengths.size(); ++level) {
        const QString len = QString::number(lengths[level - 1]);
        const QString fits = QStringLiteral(" where length(") + c + QStringLiteral(")=") + len;
        // The null test is needed because a comparison with null is never true. Rows already right
        // are not rewritten, and codes whose length fits no level keep their old flags.
        conn.run(QStringLiteral("update ") + t + QStringLiteral(" set f_jb=") + QString::number(level) + fits
                 + QStringLiteral(" and (f_jb is null or f_jb<>") + QString::number(level) + QStringLiteral(")"));
        // The parents as the next level's rows stand now.
        conn.run(QStringLiteral("delete from ") + parents);
        // Cuts each next-level code to this level's length: with lengths 2 and 4, "0101" and
        // "0102" both yield "01", and distinct keeps the primary key from being violated.
        conn.run(QStringLiteral("insert into ") + parents + QStringLiteral(" (k) select distinct ")
                 + mv::textKey(QStringLiteral("substr(x.") + c + QStringLiteral(",1,") + len + QLatin1Char(')')) + QStringLiteral(" from ")
                 + t + QStringLiteral(" x where x.f_jb=") + QString::number(level + 1) + QStringLiteral(" and x.") + c
                 + QStringLiteral(" is not null"));
        conn.updateStatistics(parents);
        // Codes found in the work table have children and get 0; the statement after this one
        // gives 1 to the rest of the level, the leaves.
        conn.run(QStringLiteral("update ") + t + QStringLiteral(" set f_mj=0") + fits
                 + QStringLiteral(" and (f_mj is null or f_mj<>0) and ") + isParent);
        conn.run(QStringLiteral("update ") + t + QStringLiteral(" set f_mj=1") + fits
                 + QStringLiteral(" and (f_mj is null or f_mj<>1) and not ") + isParent);
    }
    conn.run(QStringLiteral("drop table ") + parents);
}

bool ArchiveCodeExists(mv::Connection &conn, const QString &table, const QString &column, const QString &code)
{
    return codeExists(conn, table, column, code);
}

QString CodeInUseMessage(const QString &label, const QString &code, int mode)
{
    // Mode 0 words the refusal for a deletion, any other mode for a change.
    return label + code + (mode == 0 ? QStringLiteral("已经发生业务，不能删除！") : QStringLiteral("已经发生业务，不能修改！"));
}

void GetArchivePeriodStartDate(mv::Connection &conn, const QString &period, QString &startDate)
{
    TDataSet ads(&conn);
    ads.open(QStringLiteral(" Select f_qsrq from tbxtjzq where ") + mv::textEquals(QStringLiteral("f_jzq")), {period});
    // A period without a row clears startDate, so the caller never keeps an older value.
    startDate = ads.isEmpty() ? QString() : ads.text(0);
}

QString GetArchivePeriodStartDate(mv::Connection &conn, const QString &period)
{
    QString startDate;
    GetArchivePeriodStartDate(conn, period, startDate);
    return startDate;
}
