/*
 * Reads a result once into a compact typed store and moves a cursor over it. TDataSet::open and
 * assign both close the set, fill a new TRowStore row by row, call finish and only then take the
 * store over, so an exception on the way leaves the set inactive. Inside the store, beginRow finds
 * the place for a row and put encodes each value as a type and eight bytes; value turns them back
 * into a QVariant.
 */
#include "cls_DataSet.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <cstring>

namespace {

// How a kept value was typed.
enum TCellType : quint8 { ctNull, ctInt, ctLongLong, ctDouble, ctText, ctBool, ctUInt, ctULongLong, ctOther };

} // namespace

// kChunkRows rows of types and values: the store grows a chunk at a time, never moving what
// it holds.
struct TRowStore::Chunk {
    // The arrays start uninitialised. Appending a row writes all its cells, with nulls where
    // values are lacking, and value() refuses rows beyond the count.
    explicit Chunk(qsizetype cells) : types(new quint8[std::size_t(cells)]), bits(new quint64[std::size_t(cells)]) {}
    std::unique_ptr<quint8[]> types;
    std::unique_ptr<quint64[]> bits;
};

TRowStore::TRowStore(const QStringList &fields) : m_fields(fields), m_textIndex(fields.size()) {}

TRowStore::~TRowStore()
{
    for (Chunk *c : std::as_const(m_chunks))
        delete c;
}

// The cell is counted from the start of the last chunk, so only rows in the newest chunk can be
// written.
void TRowStore::put(qsizetype cell, const QVariant &v)
{
    Chunk &chunk = *m_chunks.last();
    quint8 &type = chunk.types[std::size_t(cell)];
    quint64 &bits = chunk.bits[std::size_t(cell)];
    bits = 0;
    if (!v.isValid()) {
        type = ctNull;
        return;
    }
    // A null of a type is kept as it came.
    switch (v.isNull() ? QMetaType::UnknownType : v.typeId()) {
    case QMetaType::Int:
        type = ctInt;
        // Widening through qint64 keeps the sign: -1 fills all 64 bits, and the casts in value()
        // bring back -1.
        bits = quint64(qint64(v.toInt()));
        return;
    case QMetaType::LongLong:
        type = ctLongLong;
        bits = quint64(v.toLongLong());
        return;
    case QMetaType::UInt:
        type = ctUInt;
        bits = quint64(v.toUInt());
        return;
    case QMetaType::ULongLong:
        type = ctULongLong;
        bits = v.toULongLong();
        return;
    case QMetaType::Bool:
        type = ctBool;
        bits = v.toBool() ? 1 : 0;
        return;
    case QMetaType::Double: {
        type = ctDouble;
        const double d = v.toDouble();
        // Copies the bytes instead of converting the number, since a cast to an integer would turn
        // 2.5 into 2.
        std::memcpy(&bits, &d, sizeof d);
        return;
    }
    case QMetaType::QString: {
        type = ctText;
        const QString &text = *static_cast<const QString *>(v.constData());
        // Cells lie row after row, so the remainder is the column: with 5 fields, cell 13 is
        // column 3 of the chunk's row 2.
        const int column = int(cell % m_fields.size());
        QHash<QString, quint32> &index = m_textIndex[column];
        auto it = index.constFind(text);
        // A text new to this column is added to m_texts and its position becomes the cell's bits;
        // a repeat reuses that position. The list is shared by the columns but the hashes are not,
        // so a text found in two columns gets two entries.
        if (it == index.cend()) {
            it = index.insert(text, quint32(m_texts.size()));
            m_texts.append(text);
        }
        bits = it.value();
        return;
    }
    default:
        type = ctOther;
        // The value goes whole into m_others and the cell holds its position there.
        bits = quint64(m_others.size());
        m_others.append(v);
        return;
    }
}

qsizetype TRowStore::beginRow()
{
    // Rows 0 to 1023 share the first chunk; row 1024 leaves no remainder and opens the second.
    if (m_rows % kChunkRows == 0)
        m_chunks.append(new Chunk(qsizetype(kChunkRows) * fieldCount()));
    // The old count gives the place, then the count goes up: with 5 fields, row 1025 starts at
    // cell 5 of its chunk.
    return qsizetype(m_rows++ % kChunkRows) * fieldCount();
}

void TRowStore::append(const QVariantList &values)
{
    const qsizetype first = beginRow();
    for (int i = 0; i < fieldCount(); ++i)
        put(first + i, i < values.size() ? values[i] : QVariant());
}

void TRowStore::appendFrom(const QSqlQuery &query)
{
    const qsizetype first = beginRow();
    // Nulls from the driver are passed on as invalid values, so they take a ctNull cell and no
    // entry in m_others.
    for (int i = 0; i < fieldCount(); ++i)
        put(first + i, query.isNull(i) ? QVariant() : query.value(i));
}

void TRowStore::finish()
{
    // The hashes serve only to find repeated texts. Once they are gone put() has none to look in,
    // so no row may be appended after this.
    m_textIndex.clear();
    m_textIndex.squeeze();
    m_texts.squeeze();
    m_others.squeeze();
}

QVariant TRowStore::value(int row, int column) const
{
    const int width = fieldCount();
    if (row < 0 || row >= m_rows || column < 0 || column >= width)
        return QVariant();
    const Chunk &chunk = *m_chunks[row / kChunkRows];
    // With 5 fields, row 1030 and column 2 lead to chunk 1 and cell 6 * 5 + 2 = 32.
    const std::size_t cell = std::size_t(row % kChunkRows) * std::size_t(width) + std::size_t(column);
    const quint64 bits = chunk.bits[cell];
    switch (chunk.types[cell]) {
    case ctInt: return QVariant(int(qint64(bits)));
    case ctLongLong: return QVariant(qlonglong(bits));
    case ctUInt: return QVariant(uint(bits));
    case ctULongLong: return QVariant(qulonglong(bits));
    case ctBool: return QVariant(bits != 0);
    case ctDouble: {
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return QVariant(d);
    }
    case ctText: return QVariant(m_texts[qsizetype(bits)]);
    case ctOther: return m_others[qsizetype(bits)];
    default: return QVariant();
    }
}

QVariantList TRowStore::row(int row) const
{
    QVariantList values;
    values.reserve(fieldCount());
    for (int i = 0; i < fieldCount(); ++i)
        values.append(value(row, i));
    return values;
}

TDataSet::TDataSet(mv::Connection *conn) : m_conn(conn) {}

void TDataSet::open(const QString &sql, const QVariantList &values)
{
    // Closing comes first, so a failure below does not leave the former rows readable.
    close();
    if (!m_conn)
        throw mv::DbError(QStringLiteral("数据集没有连接"));
    m_sql = sql;
    // Forward only: the driver hands each row over once and keeps none; the store is the
    // one copy of the rows.
    QSqlQuery q = m_conn->prepared(sql);
    m_conn->execPrepared(q, values);
    // The names come from the statement's record, not from a row, so a result without rows still
    // has its fields.
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        m_fields.append(rec.fieldName(i));
    auto store = std::make_shared<TRowStore>(m_fields);
    while (q.next())
        store->appendFrom(q);
    store->finish();
    m_store = std::move(store);
    m_row = 0;
    m_active = true;
}

void TDataSet::assign(const QStringList &fields, const QList<QVariantList> &rows, const QString &sql)
{
    close();
    m_sql = sql;
    m_fields = fields;
    auto store = std::make_shared<TRowStore>(fields);
    for (const QVariantList &row : rows)
        store->append(row);
    store->finish();
    m_store = std::move(store);
    m_row = 0;
    m_active = true;
}

QList<QVariantList> TDataSet::rows() const
{
    QList<QVariantList> all;
    all.reserve(recordCount());
    for (int r = 0; r < recordCount(); ++r)
        all.append(m_store->row(r));
    return all;
}

void TDataSet::close()
{
    m_fields.clear();
    // Gives up this set's share only; a holder of store() goes on reading the old rows. The
    // statement text is kept as well.
    m_store.reset();
    m_row = 0;
    m_active = false;
}

int TDataSet::fieldIndex(const QString &name) const
{
    // Where two columns have the same name the first is found; the other can be read by its index.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant TDataSet::value(const QString &field) const
{
    const int at = fieldIndex(field);
    // The name is checked before the row, so an unknown name throws on an empty result too, and
    // any name does on a closed set.
    if (at < 0)
        throw mv::DbError(QStringLiteral("数据集中没有字段“%1”").arg(field));
    return value(at);
}

QVariant TDataSet::value(int index) const
{
    // The row test matters at the end of the data, where m_row equals recordCount() and a read
    // gives an invalid value.
    if (!m_store || m_row < 0 || m_row >= recordCount() || index < 0 || index >= m_fields.size())
        return QVariant();
    return m_store->value(m_row, index);
}

QString TDataSet::text(const QString &field) const
{
    const QVariant v = value(field);
    return v.isValid() ? v.toString() : QString(QLatin1String(""));
}

QString TDataSet::text(int index) const
{
    const QVariant v = value(index);
    return v.isValid() ? v.toString() : QString(QLatin1String(""));
}

QStringList GetTableNames(mv::Connection &conn)
{
    return conn.tableNames();
}
