/*
 * Builds and runs the set-based statements that update, fill, copy and move rows of whole tables.
 * The statements are assembled from table and column names as text, while values are bound, so
 * names must come from the program itself. The update helpers share one work table per connection,
 * whose contents last only until the next fill or drop.
 */
#include "fun_WorkTable.h"

#include "TableShape.h"

#include <QSqlQuery>
#include <QSqlRecord>

const QString g_sWorkTable = QStringLiteral("Temptable");

void DropWorkTable(mv::Connection &conn)
{
    mv::runStep(conn, QStringLiteral("drop table if exists ") + mv::tempTable(g_sWorkTable, conn.kind()));
}

void FillWorkTable(mv::Connection &conn, const QString &select, const QVariantList &values)
{
    DropWorkTable(conn);
    mv::runStep(conn, QStringLiteral("create temp table ") + g_sWorkTable + QStringLiteral(" as ") + select, values);
}

// With table T, alias a, work alias w, key k and assignment x := y over source S this gives
// "update T as a set x = w.y from S as w where a.k = w.k". Keys and assignments must both be
// non-empty, or the statement is malformed.
QString UpdateFromStatement(const TUpdateFrom &update, const QString &source)
{
    QStringList sets;
    // The assigned column stays without its alias, because PostgreSQL does not accept one on the
    // left side of SET.
    for (const auto &a : update.assignments)
        sets.append(a.first + QStringLiteral(" = ") + update.workAlias + QLatin1Char('.') + a.second);
    QStringList joins;
    for (const QString &k : update.keys)
        joins.append(update.alias + QLatin1Char('.') + k + QStringLiteral(" = ") + update.workAlias + QLatin1Char('.') + k);
    return QStringLiteral("update ") + update.table + QStringLiteral(" as ") + update.alias + QStringLiteral(" set ")
           + sets.join(QStringLiteral(", ")) + QStringLiteral(" from ") + source + QStringLiteral(" as ") + update.workAlias
           + QStringLiteral(" where ") + joins.join(QStringLiteral(" and "));
}

void UpdateFromWorkTable(mv::Connection &conn, const TUpdateFrom &update)
{
    mv::runStep(conn, UpdateFromStatement(update, g_sWorkTable));
}

void UpdateFromSelect(mv::Connection &conn, const TUpdateFrom &update, const QString &select, const QVariantList &values)
{
    // Here the values are bound while the work table is filled, so the update that follows has
    // none. In the other form the select sits inside the update and the values go with it.
    if (conn.kind() == mv::DbKind::Sqlite) {
        FillWorkTable(conn, select, values);
        UpdateFromWorkTable(conn, update);
        return;
    }
    mv::runStep(conn, UpdateFromStatement(update, QLatin1Char('(') + select + QLatin1Char(')')), values);
}

void InsertMissingKeys(mv::Connection &conn, const QString &table, const QString &source, const QStringList &keys,
                       const QList<QPair<QString, QString>> &columns)
{
    QStringList names, values, match;
    for (const auto &c : columns) {
        names.append(c.first);
        values.append(c.second);
    }
    // The lookup sees the table as it was before the statement, so a key that source holds twice
    // is inserted twice; source should hold each key once.
    for (const QString &k : keys)
        match.append(QStringLiteral("p.") + k + QStringLiteral("=c.") + k);
    mv::runStep(conn, QStringLiteral(" insert into ") + table + QLatin1Char('(') + names.join(QLatin1Char(','))
                          + QStringLiteral(") select ") + values.join(QLatin1Char(',')) + QStringLiteral(" from ") + source
                          + QStringLiteral(" c where Not Exists (select 1 from ") + table + QStringLiteral(" p where ")
                          + match.join(QStringLiteral(" and ")) + QLatin1Char(')'));
}

namespace {

// The columns of a table as a query over it reports them, in their order; one cheap query
// on either kind (the server's catalogue views are slow to ask table by table).
QStringList columnsOf(mv::Connection &conn, const QString &table)
{
    QStringList names;
    const QSqlRecord rec = conn.query(QStringLiteral("select * from ") + table + QStringLiteral(" where 1=0")).record();
    for (int i = 0; i < rec.count(); ++i)
        names.append(rec.fieldName(i));
    return names;
}

} // namespace

QStringList SharedColumns(mv::Connection &conn, const QString &target, const QString &source)
{
    const QStringList targetColumns = columnsOf(conn, target);
    QStringList sourceColumns = columnsOf(conn, source);
    // Only the source names are lowered for good; the result keeps the target's spelling, so F_Bm
    // against f_bm yields F_Bm.
    for (QString &c : sourceColumns)
        c = c.toLower();
    QStringList shared;
    for (const QString &c : targetColumns)
        if (sourceColumns.contains(c.toLower()))
            shared.append(c);
    if (shared.isEmpty())
        throw mv::DbError(QStringLiteral("表%1或表%2不存在").arg(target, source));
    return shared;
}

void CopyTableRows(mv::Connection &conn, const QString &source, const QString &target, const QString &condition, const QVariantList &values)
{
    // The same text serves as insert list and select list, which is what pairs the columns by
    // name.
    const QString columns = SharedColumns(conn, target, source).join(QLatin1Char(','));
    QString sql = QStringLiteral(" insert into ") + target + QStringLiteral("(") + columns + QStringLiteral(") select ") + columns
                  + QStringLiteral(" from ") + source;
    if (!condition.isEmpty())
        sql += QStringLiteral(" where ") + condition;
    mv::runStep(conn, sql, values);
}

// The condition is required here, as the delete always writes its "where". The copy comes first,
// because the delete removes the rows it reads. No transaction is opened here, so the caller's
// must hold the two together.
void MoveTableRows(mv::Connection &conn, const QString &source, const QString &target, const QString &condition, const QVariantList &values)
{
    CopyTableRows(conn, source, target, condition, values);
    mv::runStep(conn, QStringLiteral(" delete from ") + source + QStringLiteral(" where ") + condition, values);
}
