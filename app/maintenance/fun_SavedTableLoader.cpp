#include "fun_SavedTableLoader.h"

#include "fun_BackupArchive.h"

#include <QSqlField>
#include <QSqlRecord>

namespace {

QVariant fillForNull(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::QString:
        return QString(QLatin1String(""));
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Long: case QMetaType::ULong:
        return qint64(0);
    case QMetaType::Double: case QMetaType::Float:
        return 0.0;
    default:
        return QVariant();
    }
}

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
    const QSqlRecord record = conn.db().record(live);
    if (record.isEmpty())
        throw mv::DbError(QStringLiteral("表“%1”不存在").arg(table));
    if (saved.columns.size() > record.count())
        throw mv::DbError(QStringLiteral("表“%1”的列比备份数据的少").arg(live));
    QStringList names;
    QStringList marks;
    QList<int> from;
    QVariantList fills;
    for (int i = 0; i < record.count(); ++i) {
        const QString column = record.fieldName(i);
        const int at = saved.columnIndex(column);
        if (at < 0) {
            if (i < saved.columns.size())
                throw mv::DbError(QStringLiteral("备份数据的表“%1”中没有列“%2”").arg(live, column));
            continue;
        }
        names.append(column);
        marks.append(QStringLiteral("?"));
        from.append(at);
        fills.append(fillForNull(record.field(i).metaType()));
    }
    conn.run(QStringLiteral("delete from ") + live);
    if (saved.rows.isEmpty() || names.isEmpty())
        return;
    QSqlQuery insert = conn.prepared(QStringLiteral("insert into ") + live + QStringLiteral(" (")
                                     + names.join(QLatin1Char(',')) + QStringLiteral(") values (")
                                     + marks.join(QLatin1Char(',')) + QLatin1Char(')'));
    QVariantList values;
    for (const QVariantList &row : saved.rows) {
        values.clear();
        for (int i = 0; i < from.size(); ++i) {
            const QVariant v = from[i] < row.size() ? row[from[i]] : QVariant();
            values.append(v.isValid() && !v.isNull() ? v : fills[i]);
        }
        conn.execPrepared(insert, values);
    }
    insert.finish();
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
