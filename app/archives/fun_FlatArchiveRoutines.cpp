/*
 * Answers small questions about the period's tables with one query each, keeping nothing between
 * calls. Two private helpers carry the shared work: one tests for a store room and position in a
 * given table, the other lists a name column in code order. The public routines mostly choose the
 * table suffix and columns for them.
 */
#include "fun_FlatArchiveRoutines.h"

#include "Database.h"
#include "cls_DataSet.h"
#include "fun_ArchivesShareFunction.h"

bool TypeNumberStored(mv::Connection &conn, const QString &table, const QString &column, const QString &code)
{
    bool ok = false;
    // Blanks around the number and leading zeros do not matter: " 007 " looks for 7, while "12a"
    // returns false before any query runs.
    const int number = code.trimmed().toInt(&ok);
    if (!ok)
        return false;
    TDataSet qSet(&conn);
    TDataSet *q = &qSet;
    // Table and column become part of the SQL text, so they must be plain names; only the number
    // is bound.
    q->open(QStringLiteral("select ") + column + QStringLiteral(" from ") + table + QStringLiteral(" where ") + column
                + QStringLiteral("=?"),
            {number});
    const bool found = !q->isEmpty();
    CloseQuery(q);
    return found;
}

QString CodeByName(mv::Connection &conn, const QString &table, const QString &codeColumn, const QString &nameColumn, const QString &name)
{
    TDataSet qSet(&conn);
    TDataSet *q = &qSet;
    // With 003 and 001 under one name, the order puts 001 on the first row, the one read below. An
    // empty result passes silently: the material man's save stores it as the department code.
    q->open(QStringLiteral("select ") + codeColumn + QStringLiteral(" from ") + table + QStringLiteral(" where ")
                + mv::textEquals(nameColumn) + QStringLiteral(" order by ") + codeColumn,
            {name});
    const QString code = q->isEmpty() ? QString() : q->text(0);
    CloseQuery(q);
    return code;
}

namespace {

// Whether a row of the table holds the position of the store room.
bool positionRow(mv::Connection &conn, const QString &table, const QString &storeCode, const QString &position)
{
    TDataSet q(&conn);
    // Both columns must match, so position A1 of room 01 is not taken for A1 of room 02. The
    // selected value is never read; only whether a row came back counts.
    q.open(QStringLiteral("select f_ckbm from ") + table + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("f_ckbm"))
               + QStringLiteral(" and ") + mv::textEquals(QStringLiteral("f_cwbm")),
           {storeCode, position});
    return !q.isEmpty();
}

} // namespace

bool PositionHasBusiness(mv::Connection &conn, const QString &period, const QString &storeCode, const QString &position)
{
    // The second table is read only when the first has no such row.
    for (const char *suffix : {"_clyhj", "_clypc"})
        if (positionRow(conn, mv::periodTable(period, QString::fromLatin1(suffix)), storeCode, position))
            return true;
    return false;
}

bool PositionStored(mv::Connection &conn, const QString &period, const QString &storeCode, const QString &position)
{
    // The same test as for business, but on the position archive, so a hit here means the position
    // exists, not that it is used.
    return positionRow(conn, mv::periodTable(period, QStringLiteral("_cwda")), storeCode, position);
}

namespace {

// The name column comes before the code column; swapped, the call would still compile and list
// codes sorted by name.
QStringList namesOf(mv::Connection &conn, const QString &table, const QString &nameColumn, const QString &codeColumn)
{
    TDataSet qSet(&conn);
    TDataSet *q = &qSet;
    q->open(QStringLiteral("select ") + nameColumn + QStringLiteral(" from ") + table + QStringLiteral(" order by ") + codeColumn);
    QStringList names;
    // Names shared by several rows are kept once per row, so the list stays in step with the code
    // order.
    for (q->first(); !q->eof(); q->next())
        names.append(q->text(0));
    CloseQuery(q);
    return names;
}

} // namespace

QStringList StoreRoomNames(mv::Connection &conn, const QString &period)
{
    return namesOf(conn, mv::periodTable(period, QStringLiteral("_ckda")), QStringLiteral("f_ckmc"), QStringLiteral("f_ckbm"));
}

QList<std::pair<QString, QString>> StoreRoomChoices(mv::Connection &conn, const QString &period)
{
    TDataSet q(&conn);
    q.open(QStringLiteral("select f_ckbm,f_ckmc from ") + mv::periodTable(period, QStringLiteral("_ckda"))
           + QStringLiteral(" order by f_ckbm"));
    QList<std::pair<QString, QString>> rooms;
    for (q.first(); !q.eof(); q.next())
        rooms.append({q.text(0), q.text(1)});
    return rooms;
}

QStringList DepartmentNames(mv::Connection &conn, const QString &period)
{
    // No level is filtered out, so parent departments are listed too, with 001 ahead of 001001
    // below it.
    return namesOf(conn, mv::periodTable(period, QStringLiteral("_bmda")), QStringLiteral("f_bmmc"), QStringLiteral("f_bmbm"));
}
