#include "WrittenRows.h"

#include "Database.h"
#include "PlainName.h"
#include "TextForm.h"

#include <QSqlQuery>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>

namespace mv {

// The file database's rule for a column's affinity from the type it was declared with.
WrittenRows::Affinity WrittenRows::affinityOf(const QString &declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT")))
        return Affinity::Integer;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return Affinity::Text;
    if (t.isEmpty() || t.contains(QLatin1String("BLOB")))
        return Affinity::Other;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
        return Affinity::Real;
    return Affinity::Other;
}

// Whether the value, bound as TBulkStatement binds it, is stored and read back as it is.
bool WrittenRows::storedAsBound(const QVariant &value, Affinity affinity)
{
    switch (value.metaType().id()) {
    case QMetaType::QString: {
        if (affinity != Affinity::Text)
            return false;
        // A character beyond the first plane goes as UTF-16, which the file database
        // converts itself.
        const QString &text = *static_cast<const QString *>(value.constData());
        for (QChar c : text)
            if (c.isSurrogate())
                return false;
        return true;
    }
    case QMetaType::Double: return affinity == Affinity::Real;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt: return affinity == Affinity::Real || affinity == Affinity::Integer;
    default: return value.isNull() && value.metaType().id() != QMetaType::QByteArray;
    }
}

std::optional<WrittenRows> WrittenRows::plan(Connection &conn, const QString &table, const QStringList &columns,
                                             const QList<QVariantList> &rows)
{
    if (conn.kind() != DbKind::Jet || !isPlainName(table))
        return std::nullopt;
    if (conn.scalar(QStringLiteral("select count(*) from sqlite_master where type='trigger' and tbl_name=?"), {table}).toInt() > 0)
        return std::nullopt;
    WrittenRows plan;
    plan.m_affinities.assign(std::size_t(columns.size()), Affinity::Other);
    std::vector<bool> bound(std::size_t(columns.size()), false);
    QSqlQuery q = conn.query(QStringLiteral("select name, type, dflt_value, pk from pragma_table_info(?)"), {table});
    while (q.next()) {
        const int at = int(columns.indexOf(q.value(0).toString(), Qt::CaseInsensitive));
        plan.m_source.push_back(at);
        if (at >= 0) {
            if (bound[std::size_t(at)])
                return std::nullopt;
            bound[std::size_t(at)] = true;
            plan.m_affinities[std::size_t(at)] = affinityOf(q.value(1).toString());
        } else if (!q.value(2).isNull() || q.value(3).toInt() > 0) {
            // Left to its default, or (a key of its own) to the row's number.
            return std::nullopt;
        }
    }
    if (plan.m_source.empty() || std::find(bound.begin(), bound.end(), false) != bound.end())
        return std::nullopt;
    for (const QVariantList &row : rows) {
        if (row.size() != columns.size())
            return std::nullopt;
        for (qsizetype c = 0; c < row.size(); ++c)
            if (!storedAsBound(row[c], plan.m_affinities[std::size_t(c)]))
                return std::nullopt;
    }
    plan.m_rows = rows;
    return plan;
}

QByteArray WrittenRows::rowPart(qsizetype row) const
{
    const QVariantList &values = m_rows[row];
    QVarLengthArray<NativeValue, 64> stored(qsizetype(m_source.size()));
    // The texts' bytes, alive until the part is made.
    QVarLengthArray<QByteArray, 64> texts(qsizetype(m_source.size()));
    for (std::size_t c = 0; c < m_source.size(); ++c) {
        NativeValue &v = stored[qsizetype(c)];
        if (m_source[c] < 0)
            continue;
        const QVariant &value = values[m_source[c]];
        const Affinity affinity = m_affinities[std::size_t(m_source[c])];
        switch (value.metaType().id()) {
        case QMetaType::QString: {
            // As the bulk statement stores it: a null text as an empty one.
            const QString &text = *static_cast<const QString *>(value.constData());
            texts[qsizetype(c)] = isStoredForm(text) ? text.toUtf8() : storedText(text).toUtf8();
            v.type = QMetaType::QString;
            v.bytes = QByteArrayView(texts[qsizetype(c)]);
            break;
        }
        case QMetaType::Double: {
            const double d = value.toDouble();
            // Not a number is stored as null; a floating column keeps no negative zero.
            if (std::isnan(d))
                break;
            v.type = QMetaType::Double;
            v.real = d == 0 ? 0.0 : d;
            break;
        }
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
            if (affinity == Affinity::Real) {
                v.type = QMetaType::Double;
                v.real = double(value.toLongLong());
            } else {
                v.type = QMetaType::LongLong;
                v.integer = value.toLongLong();
            }
            break;
        default: break; // null
        }
    }
    return RowsStamp::rowPart(stored.data(), stored.size());
}

} // namespace mv
