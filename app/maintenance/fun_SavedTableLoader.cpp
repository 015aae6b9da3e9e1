#include "fun_SavedTableLoader.h"

#include "fun_BackupArchive.h"

#include <QSqlQuery>

namespace {

// Rows inserted with their own keys leave a server identity sequence behind them; the next
// row the program adds would clash with a restored one.
void moveIdentitiesPastKeys(const QString &table, mv::Connection &conn)
{
    if (conn.kind() != mv::DbKind::SqlServer)
        return;
    QSqlQuery q = conn.query(QStringLiteral("select column_name from information_schema.columns "
                                            "where table_schema = current_schema() and table_name = ? "
                                            "and is_identity = 'YES'"),
                             {table});
    QStringList columns;
    while (q.next())
        columns.append(q.value(0).toString());
    for (const QString &column : columns) {
        conn.run(QStringLiteral("select setval(pg_get_serial_sequence(?, ?), coalesce(max(") + column
                     + QStringLiteral("), 0) + 1, false) from ") + table,
                 {table, column});
    }
}

} // namespace

QString LiveTableName(const QString &table, mv::Connection &conn)
{
    if (!IsPlainTableName(table))
        return QString();
    for (const QString &name : GetTableNames(conn)) {
        if (name.compare(table, Qt::CaseInsensitive) == 0)
            return name;
    }
    return QString();
}

void RestoreTableRows(const QString &table, const mv::TableData &saved, mv::Connection &conn)
{
    const QString live = LiveTableName(table, conn);
    if (live.isEmpty())
        throw mv::DbError(QStringLiteral("表“%1”不存在").arg(table));
    if (saved.columns.size() > conn.columnNames(live).size())
        throw mv::DbError(QStringLiteral("表“%1”的列比备份数据的少").arg(live));
    mv::replaceTableRows(conn, live, saved);
    moveIdentitiesPastKeys(live, conn);
}

void RestoreSavedTable(const QString &table, const QString &memberFile, mv::Connection &conn)
{
    mv::TableData data;
    QString error;
    if (memberFile.isEmpty())
        throw mv::DbError(QStringLiteral("备份数据中没有表“%1”").arg(table));
    if (!mv::readTableFile(memberFile, data, &error))
        throw mv::DbError(error);
    RestoreTableRows(table, data, conn);
}
