/*
 * Replaces stored stock totals by received ones: one prepared delete runs for each received row,
 * then all the rows are inserted together, in a single transaction. The order of mergedKey is
 * shared by the where clause, the column positions and the bound values, so the three must be
 * built from the same list.
 */
#include "fun_ReceivedTotals.h"

#include "Database.h"
#include "TableFile.h"
#include "fun_TotalsTransaction.h"

#include <QSqlQuery>

namespace {

// The columns a received row replaces the stored rows of, in the order the delete binds them.
QStringList mergedKey(TTotalsTable table)
{
    QStringList key = {QStringLiteral("f_ckbm"), QStringLiteral("f_clbm"), QStringLiteral("f_cwbm")};
    switch (table) {
    case ttDay: key.prepend(QStringLiteral("f_rq")); break;
    case ttPeriod: break;
    case ttDayBatch:
        key.prepend(QStringLiteral("f_rq"));
        key.append(QStringLiteral("f_pc"));
        break;
    case ttPeriodBatch: key.append(QStringLiteral("f_pc")); break;
    default: throw mv::DbError(QStringLiteral("不是库存合计表"));
    }
    return key;
}

} // namespace

void MergeReceivedTotals(mv::Connection &conn, TTotalsTable table, const QString &period, const mv::TableData &rows)
{
    const QStringList key = mergedKey(table);
    const QString name = TotalsTableName(period, table);
    WriteTotalsInTransaction(conn, [&] {
        QStringList where;
        QList<int> keyAt;
        for (const QString &k : key) {
            where.append(k + QStringLiteral(" = ?"));
            // An empty set may come without columns, so they are not looked up; nothing is then
            // deleted.
            if (rows.rows.isEmpty())
                continue;
            const int at = rows.columnIndex(k);
            if (at < 0)
                throw mv::DbError(QStringLiteral("接收的数据中没有列“%1”").arg(k));
            keyAt.append(at);
        }
        QSqlQuery del = conn.prepared(QStringLiteral("delete from ") + name + QStringLiteral(" where ")
                                      + where.join(QStringLiteral(" and ")));
        QVariantList values;
        // All deletes come before the insert: taken row by row, a second received row of the same
        // key would delete the first.
        for (const QVariantList &row : rows.rows) {
            values.clear();
            for (int at : std::as_const(keyAt))
                values.append(row.value(at));
            conn.execPrepared(del, values);
        }
        // Releases the delete statement before the connection is used for the insert.
        del.finish();
        QString error;
        if (!mv::insertTableRows(conn, name, rows, &error))
            throw mv::DbError(error);
    });
}
