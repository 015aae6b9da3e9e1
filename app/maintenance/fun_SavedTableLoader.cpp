/*
 * Replaces the rows of a live table with those of a saved table file. RestoreSavedTable reads the
 * whole file before RestoreTableRows touches the table, so an unreadable file changes nothing. The
 * restore functions run this inside their unit of work, which covers a failure part way.
 */
#include "fun_SavedTableLoader.h"

#include "fun_BackupArchive.h"
#include "fun_SQLPublic.h"

#include <QSqlQuery>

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
    // Fewer saved columns than live ones are accepted, more are not: 12 into 14 passes, 14 into 12
    // throws before any row is replaced.
    if (saved.columns.size() > conn.columnNames(live).size())
        throw mv::DbError(QStringLiteral("表“%1”的列比备份数据的少").arg(live));
    TNameIndexPause nameIndex(conn, live, saved.rows.size());
    mv::replaceTableRows(conn, live, saved);
    nameIndex.resume();
    // Rows inserted with their own keys: the next row the program adds must not clash with
    // a restored one.
    conn.moveIdentitiesPastRows(live);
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
