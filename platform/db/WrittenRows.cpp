#include "WrittenRows.h"

#include "Database.h"
#include "PlainName.h"
#include "TextForm.h"

#include <QSqlQuery>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>

namespace mv {

namespace {

bool truth(const QString &text)
{
    return text == QLatin1String("t") || text == QLatin1String("true");
}

// Where the catalogue says its table's columns are, their types and what fills them, and
// whether the rows and the settings let a plan stand: the server's whole answer in one round
// trip. Of the settings: the server writes and reads UTF-8, so a text is stored and sent back
// as its bytes; and it sends a double as digits that give the same double back (the shortest
// such, the default since version 12, or seventeen of them).
const char *const kServerShape =
    "select a.attname, a.atttypid::int, a.atttypmod, a.atthasdef or a.attidentity <> '', "
    "c.relkind = 'r' and not c.relhasrules "
    "and not exists (select 1 from pg_trigger t where t.tgrelid = c.oid and not t.tgisinternal), "
    "getdatabaseencoding() = 'UTF8' and pg_client_encoding() = 'UTF8' "
    "and (current_setting('extra_float_digits')::int >= 3 or (current_setting('server_version_num')::int >= 120000 "
    "and current_setting('extra_float_digits')::int > 0)) "
    "from pg_class c join pg_attribute a on a.attrelid = c.oid "
    "where c.relnamespace = to_regnamespace(current_schema()) and c.relname = lower(?) and a.attnum > 0 and not a.attisdropped "
    "order by a.attnum";

} // namespace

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

// A column of the server by its type, as a read gives its values back (TNativeRead::native);
// nothing for a type that may store a value otherwise than sent (numeric rounds it, a single
// float cuts it, a fixed-width text pads it) or is read as something else.
std::optional<WrittenRows::Column> WrittenRows::serverColumn(int typeOid, int typeModifier)
{
    switch (typeOid) {
    case 25: return Column{Affinity::Text, 0, -1}; // text
    case 1043:                                     // varchar(n): n is the modifier less the four bytes of a length
        return Column{Affinity::Text, 0, typeModifier >= 4 ? qsizetype(typeModifier - 4) : -1};
    case 701: return Column{Affinity::Real, 0, -1};                     // float8
    case 20: return Column{Affinity::Integer, QMetaType::LongLong, -1}; // int8
    case 21:                                                            // int2
    case 23: return Column{Affinity::Integer, QMetaType::Int, -1};      // int4
    default: return std::nullopt;
    }
}

// Whether the value, bound as the bulk statements and the server's stream bind it, is stored
// and read back as it is.
bool WrittenRows::storedAsBound(const QVariant &value, const Column &column, bool file)
{
    switch (value.metaType().id()) {
    case QMetaType::QString: {
        if (column.affinity != Affinity::Text)
            return false;
        const QString &text = *static_cast<const QString *>(value.constData());
        if (file) {
            // A character beyond the first plane goes as UTF-16, which the file database
            // converts itself.
            for (QChar c : text)
                if (c.isSurrogate())
                    return false;
            return true;
        }
        // The server cuts blanks beyond the column's length (and refuses other characters). A
        // text has no more characters than units, and its stored form no more than it.
        return column.length < 0 || text.size() <= column.length || storedLength(text) <= column.length;
    }
    case QMetaType::Double: return column.affinity == Affinity::Real;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt: return column.affinity == Affinity::Real || column.affinity == Affinity::Integer;
    default: return value.isNull() && value.metaType().id() != QMetaType::QByteArray;
    }
}

bool WrittenRows::placeFileColumns(Connection &conn, const QString &table, const QStringList &columns, std::vector<bool> &bound)
{
    if (conn.scalar(QStringLiteral("select count(*) from sqlite_master where type='trigger' and tbl_name=?"), {table}).toInt() > 0)
        return false;
    QSqlQuery q = conn.query(QStringLiteral("select name, type, dflt_value, pk from pragma_table_info(?)"), {table});
    while (q.next()) {
        const int at = int(columns.indexOf(q.value(0).toString(), Qt::CaseInsensitive));
        m_source.push_back(at);
        if (at >= 0) {
            if (bound[std::size_t(at)])
                return false;
            bound[std::size_t(at)] = true;
            m_columns[std::size_t(at)] = Column{affinityOf(q.value(1).toString()), QMetaType::LongLong, -1};
        } else if (!q.value(2).isNull() || q.value(3).toInt() > 0) {
            // Left to its default, or (a key of its own) to the row's number.
            return false;
        }
    }
    return true;
}

bool WrittenRows::placeServerColumns(Connection &conn, const QString &table, const QStringList &columns, std::vector<bool> &bound)
{
    const QList<QStringList> shape = conn.textRows(QString::fromLatin1(kServerShape), {table});
    if (shape.isEmpty() || !truth(shape.constFirst().at(4)) || !truth(shape.constFirst().at(5)))
        return false;
    for (const QStringList &c : shape) {
        const int at = int(columns.indexOf(c.at(0), Qt::CaseInsensitive));
        m_source.push_back(at);
        if (at >= 0) {
            const std::optional<Column> column = serverColumn(c.at(1).toInt(), c.at(2).toInt());
            if (bound[std::size_t(at)] || !column)
                return false;
            bound[std::size_t(at)] = true;
            m_columns[std::size_t(at)] = *column;
        } else if (truth(c.at(3))) {
            // Left to its default, its identity or its generated value.
            return false;
        }
    }
    return true;
}

std::optional<WrittenRows> WrittenRows::plan(Connection &conn, const QString &table, const QStringList &columns,
                                             const QList<QVariantList> &rows)
{
    if (!isPlainName(table))
        return std::nullopt;
    const bool file = conn.kind() == DbKind::Sqlite;
    WrittenRows plan;
    plan.m_file = file;
    plan.m_columns.assign(std::size_t(columns.size()), Column{});
    std::vector<bool> bound(std::size_t(columns.size()), false);
    if (!(file ? plan.placeFileColumns(conn, table, columns, bound) : plan.placeServerColumns(conn, table, columns, bound)))
        return std::nullopt;
    if (plan.m_source.empty() || std::find(bound.begin(), bound.end(), false) != bound.end())
        return std::nullopt;
    for (const QVariantList &row : rows) {
        if (row.size() != columns.size())
            return std::nullopt;
        for (qsizetype c = 0; c < row.size(); ++c)
            if (!storedAsBound(row[c], plan.m_columns[std::size_t(c)], file))
                return std::nullopt;
    }
    plan.m_rows = rows;
    return plan;
}

QByteArray WrittenRows::rowPart(qsizetype row) const
{
    const QVariantList &values = m_rows[row];
    const qsizetype width = qsizetype(m_source.size());
    QVarLengthArray<NativeValue, 64> stored(width);
    // The texts' bytes, alive until the part is made: most are codes and dates of plain ASCII,
    // which stand in one buffer at the places given (where the buffer has them all), the others
    // each in its own.
    QVarLengthArray<char, 1024> ascii;
    QVarLengthArray<qsizetype, 64> asciiAt(width), asciiSize(width);
    QVarLengthArray<QByteArray, 64> texts(width);
    for (qsizetype c = 0; c < width; ++c) {
        NativeValue &v = stored[c];
        asciiAt[c] = -1;
        if (m_source[std::size_t(c)] < 0)
            continue;
        const QVariant &value = values[m_source[std::size_t(c)]];
        const Column &column = m_columns[std::size_t(m_source[std::size_t(c)])];
        switch (value.metaType().id()) {
        case QMetaType::QString: {
            // As the bulk statement stores it: a null text as an empty one.
            const QString &text = *static_cast<const QString *>(value.constData());
            v.type = QMetaType::QString;
            const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());
            const qsizetype n = text.size();
            if (std::all_of(units, units + n, [](char16_t u) { return u != 0 && u < 0x80; })) {
                asciiAt[c] = ascii.size();
                asciiSize[c] = n;
                for (qsizetype i = 0; i < n; ++i)
                    ascii.append(char(units[i]));
            } else {
                texts[c] = isStoredForm(text) ? text.toUtf8() : storedText(text).toUtf8();
                v.bytes = QByteArrayView(texts[c]);
            }
            break;
        }
        case QMetaType::Double: {
            const double d = value.toDouble();
            // The file database stores not a number as null; the server keeps it. Neither keeps
            // a negative zero (the server is sent a zero as "0").
            if (std::isnan(d) && m_file)
                break;
            v.type = QMetaType::Double;
            v.real = d == 0 ? 0.0 : d;
            break;
        }
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
            if (column.affinity == Affinity::Real) {
                v.type = QMetaType::Double;
                v.real = double(value.toLongLong());
            } else {
                v.type = column.integerType;
                v.integer = value.toLongLong();
            }
            break;
        default: break; // null
        }
    }
    for (qsizetype c = 0; c < width; ++c)
        if (asciiAt[c] >= 0)
            stored[c].bytes = QByteArrayView(ascii.constData() + asciiAt[c], asciiSize[c]);
    return RowsStamp::rowPart(stored.data(), stored.size());
}

} // namespace mv
