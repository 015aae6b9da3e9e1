// Replacing a table's rows by those of a table file, columns matched by name.
#include "Database.h"
#include "TableFile.h"

#include <QSqlField>
#include <QSqlRecord>

namespace mv {

QVariant fillForNull(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::QString: return QString(QLatin1String(""));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong: return qint64(0);
    case QMetaType::Double:
    case QMetaType::Float: return 0.0;
    default: return QVariant();
    }
}

void replaceTableRows(Connection &conn, const QString &table, const TableData &data)
{
    const QSqlRecord record = conn.db().record(table);
    // The driver gives no columns for a table that is not there, and as well for any table of
    // a connection that is gone: the catalogue tells which (and throws for a lost connection).
    if (record.isEmpty() && !conn.tableExists(table))
        throw DbError(QStringLiteral("表“%1”不存在").arg(table));
    if (record.isEmpty())
        throw DbError(QStringLiteral("no columns read of ") + table, DbFailure::Other, QStringLiteral("select * from ") + table);
    QStringList names;
    QStringList marks;
    QList<int> from;
    QVariantList fills;
    for (int i = 0; i < record.count(); ++i) {
        const QString column = record.fieldName(i);
        const int at = data.columnIndex(column);
        if (at < 0) {
            if (i < data.columns.size())
                throw DbError(QStringLiteral("表“%1”的数据中没有列“%2”").arg(table, column));
            continue;
        }
        names.append(column);
        marks.append(QStringLiteral("?"));
        from.append(at);
        fills.append(fillForNull(record.field(i).metaType()));
    }
    conn.run(QStringLiteral("delete from ") + table);
    if (data.rows.isEmpty() || names.isEmpty())
        return;
    QSqlQuery insert = conn.prepared(QStringLiteral("insert into ") + table + QStringLiteral(" (") + names.join(QLatin1Char(','))
                                     + QStringLiteral(") values (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'));
    QVariantList values;
    for (const QVariantList &row : data.rows) {
        values.clear();
        for (int i = 0; i < from.size(); ++i) {
            const QVariant v = from[i] < row.size() ? row[from[i]] : QVariant();
            values.append(v.isValid() && !v.isNull() ? v : fills[i]);
        }
        conn.execPrepared(insert, values);
    }
    insert.finish();
}

} // namespace mv
