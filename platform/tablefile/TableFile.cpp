#include "TableFile.h"

#include "Database.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <zlib.h>

// Table file format, version 1. All numbers little-endian.
//
//   magic      6 bytes  "MVTBL1"
//   columns    u32      column count (at most 4096)
//   per column u8 type (1 text, 2 integer, 3 float, 4 blob, 5 boolean),
//              u32 name length, name in UTF-8
//   rows       u64      row count
//   per row, per column one value:
//              u8 tag (0 null, 1 text, 2 integer, 3 float, 4 blob, 5 boolean), then
//              text, blob: u32 length + bytes (text in UTF-8)
//              integer:    i64
//              float:      IEEE 754 double, 8 bytes (kept bit for bit)
//              boolean:    u8 0 or 1
//   trailer    u32      CRC-32 (the zip polynomial) of every byte before it
//
// A file whose magic, lengths, counts, tags or checksum do not add up is refused whole.

namespace mv {

namespace {

const char kMagic[6] = {'M', 'V', 'T', 'B', 'L', '1'};
constexpr quint32 kMaxColumns = 4096;

enum Tag : quint8 { TagNull = 0, TagText = 1, TagInt = 2, TagFloat = 3, TagBlob = 4, TagBool = 5 };

// The zip polynomial, as zlib computes it, over as many pieces as the bytes come in.
quint32 crc32Of(const char *data, qsizetype size, quint32 crc = 0)
{
    uLong c = crc;
    while (size > 0) {
        const uInt piece = uInt(std::min<qsizetype>(size, qsizetype(1) << 30));
        c = ::crc32(c, reinterpret_cast<const Bytef *>(data), piece);
        data += piece;
        size -= piece;
    }
    return quint32(c);
}

class Writer {
public:
    explicit Writer(QByteArray &out) : buf(out) {}
    QByteArray &buf;
    void u8(quint8 v) { buf.append(char(v)); }
    void u32(quint32 v) { little(v, 4); }
    void u64(quint64 v) { little(v, 8); }
    void bytes(const QByteArray &b)
    {
        u32(quint32(b.size()));
        buf.append(b);
    }
    // A text as UTF-8. Codes, dates and numbers are plain ASCII, whose UTF-8 is the
    // characters themselves: those are copied across without a converted copy of their own.
    void text(const QString &s)
    {
        const qsizetype n = s.size();
        const char16_t *from = reinterpret_cast<const char16_t *>(s.constData());
        char16_t any = 0;
        for (qsizetype i = 0; i < n; ++i)
            any |= from[i];
        if (any >= 0x80) {
            bytes(s.toUtf8());
            return;
        }
        u32(quint32(n));
        const qsizetype at = buf.size();
        buf.resize(at + n);
        char *to = buf.data() + at;
        for (qsizetype i = 0; i < n; ++i)
            to[i] = char(from[i]);
    }

private:
    void little(quint64 v, int n)
    {
        char b[8];
        for (int i = 0; i < n; ++i)
            b[i] = char((v >> (8 * i)) & 0xFF);
        buf.append(b, n);
    }
};

class Reader {
public:
    Reader(const QByteArray &b, qsizetype end) : m_b(b), m_end(end) {}
    bool u8(quint8 &v)
    {
        if (!need(1))
            return false;
        v = quint8(m_b[m_pos++]);
        return true;
    }
    bool u32(quint32 &v)
    {
        if (!need(4))
            return false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= quint32(quint8(m_b[m_pos + i])) << (8 * i);
        m_pos += 4;
        return true;
    }
    bool u64(quint64 &v)
    {
        if (!need(8))
            return false;
        v = 0;
        for (int i = 0; i < 8; ++i)
            v |= quint64(quint8(m_b[m_pos + i])) << (8 * i);
        m_pos += 8;
        return true;
    }
    bool bytes(QByteArray &out)
    {
        quint32 n;
        if (!u32(n) || !need(qsizetype(n)))
            return false;
        out = m_b.mid(m_pos, qsizetype(n));
        m_pos += qsizetype(n);
        return true;
    }
    qsizetype remaining() const { return m_end - m_pos; }
    qsizetype pos() const { return m_pos; }
    bool atEnd() const { return m_pos == m_end; }

private:
    bool need(qsizetype n) const { return n >= 0 && m_end - m_pos >= n; }
    const QByteArray &m_b;
    qsizetype m_end;
    qsizetype m_pos = sizeof(kMagic);
};

void writeValue(Writer &w, const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        w.u8(TagNull);
        return;
    }
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        w.u8(TagInt);
        w.u64(quint64(v.toLongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float: {
        w.u8(TagFloat);
        double d = v.toDouble();
        quint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        w.u64(bits);
        return;
    }
    case QMetaType::QByteArray:
        w.u8(TagBlob);
        w.bytes(v.toByteArray());
        return;
    case QMetaType::Bool:
        w.u8(TagBool);
        w.u8(v.toBool() ? 1 : 0);
        return;
    case QMetaType::QString:
        w.u8(TagText);
        w.text(*static_cast<const QString *>(v.constData()));
        return;
    default:
        w.u8(TagText);
        w.bytes(v.toString().toUtf8());
        return;
    }
}

quint64 le64(const char *p)
{
    quint64 v = 0;
    for (int i = 0; i < 8; ++i)
        v |= quint64(quint8(p[i])) << (8 * i);
    return v;
}

quint32 le32(const char *p)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v |= quint32(quint8(p[i])) << (8 * i);
    return v;
}

// The position after the value coded at pos, or -1 when it is no whole value.
qsizetype skipValue(const char *b, qsizetype pos, qsizetype end)
{
    if (pos >= end)
        return -1;
    const quint8 tag = quint8(b[pos++]);
    switch (tag) {
    case TagNull: return pos;
    case TagInt:
    case TagFloat: return end - pos >= 8 ? pos + 8 : -1;
    case TagBool: return pos < end && quint8(b[pos]) <= 1 ? pos + 1 : -1;
    case TagText:
    case TagBlob: {
        if (end - pos < 4)
            return -1;
        const qsizetype n = qsizetype(le32(b + pos));
        pos += 4;
        return end - pos >= n ? pos + n : -1;
    }
    default: return -1;
    }
}

// Decodes the value at pos, which skipValue has passed, and moves pos after it.
QVariant decodeValue(const char *b, qsizetype &pos)
{
    const quint8 tag = quint8(b[pos++]);
    switch (tag) {
    case TagInt: {
        const qint64 v = qint64(le64(b + pos));
        pos += 8;
        return v;
    }
    case TagFloat: {
        const quint64 bits = le64(b + pos);
        pos += 8;
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    case TagBool: return bool(b[pos++]);
    case TagText:
    case TagBlob: {
        const qsizetype n = qsizetype(le32(b + pos));
        pos += 4;
        const char *at = b + pos;
        pos += n;
        if (tag == TagText)
            return QString::fromUtf8(at, n);
        return QByteArray(at, n);
    }
    default: return QVariant();
    }
}

int columnIndexIn(const QList<TableColumn> &columns, const QString &name)
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// A file that could not be written: the user's words for why, the system's to the log.
bool failWrite(QString *error, FileFault *fault, const QString &message, const QString &path, const QFileDevice &f)
{
    FileFault found = fileFaultOf(f);
    if (found == FileFault::None)
        found = FileFault::Other;
    if (fault)
        *fault = found;
    qWarning().noquote() << "table file" << path << "not written:" << f.errorString();
    return fail(error, message.arg(path, fileFaultWords(found)));
}

// A file that could not be opened for reading; the system's words go to the log.
QString cannotOpen(const QString &path, const QFile &f)
{
    qWarning().noquote() << "table file" << path << "not opened:" << f.errorString();
    return f.exists() ? QStringLiteral("无法读取文件“%1”").arg(path) : QStringLiteral("文件“%1”不存在").arg(path);
}

const QString kCannotWrite = QStringLiteral("无法写入文件“%1”：%2");
const QString kWriteFailed = QStringLiteral("写入文件“%1”失败：%2");

bool writeFile(const QByteArray &content, const QString &path, QString *error, FileFault *fault)
{
    // A member file of the same name is replaced; until the new one is complete the old
    // one stays.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return failWrite(error, fault, kCannotWrite, path, f);
    // Flushed before the commit, which lets a failure of its last flush pass.
    if (f.write(content) != content.size() || !f.flush() || !f.commit())
        return failWrite(error, fault, kWriteFailed, path, f);
    return true;
}

QByteArray encode(const TableData &data);

} // namespace

ColumnType columnTypeOf(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong: return ColumnType::Integer;
    case QMetaType::Double:
    case QMetaType::Float: return ColumnType::Float;
    case QMetaType::QByteArray: return ColumnType::Blob;
    case QMetaType::Bool: return ColumnType::Bool;
    default: return ColumnType::Text;
    }
}

struct TableRowsAccess {
    static QByteArray &bytes(TableRows &r) { return r.m_bytes; }
    static const QByteArray &bytes(const TableRows &r) { return r.m_bytes; }
    static QList<qint64> &index(TableRows &r) { return r.m_index; }
    static void setShape(TableRows &r, qsizetype count, int width)
    {
        r.m_count = count;
        r.m_width = count > 0 ? width : -1;
    }
    static constexpr qsizetype stride() { return TableRows::kStride; }
};

namespace {

// Magic, columns and row count: every field of a fixed width but the names, so a header
// written before the rows are known can be written again in the same bytes after them.
void writeHeader(Writer &w, const QList<TableColumn> &columns, quint64 rows)
{
    w.buf.append(kMagic, sizeof(kMagic));
    w.u32(quint32(columns.size()));
    for (const TableColumn &c : columns) {
        w.u8(quint8(c.type));
        w.bytes(c.name.toUtf8());
    }
    w.u64(rows);
}

QByteArray encode(const TableData &data)
{
    QByteArray buf;
    Writer w(buf);
    writeHeader(w, data.columns, quint64(data.rows.size()));
    // The rows are kept coded as the file codes them: they go out as they are, unless
    // they hold another number of values than the columns.
    if (data.rows.isEmpty() || data.rows.width() == data.columns.size()) {
        w.buf.append(TableRowsAccess::bytes(data.rows));
    } else {
        for (const QVariantList &row : data.rows)
            for (int i = 0; i < data.columns.size(); ++i)
                writeValue(w, i < row.size() ? row[i] : QVariant());
    }
    w.u32(crc32Of(w.buf.constData(), w.buf.size()));
    return buf;
}

} // namespace

TableRows::TableRows(std::initializer_list<QVariantList> rows)
{
    for (const QVariantList &row : rows)
        append(row);
}

TableRows::TableRows(const QList<QVariantList> &rows)
{
    for (const QVariantList &row : rows)
        append(row);
}

void TableRows::clear()
{
    m_bytes.clear();
    m_index.clear();
    m_count = 0;
    m_width = -1;
}

void TableRows::append(const QVariantList &row)
{
    if (m_width < 0)
        m_width = int(row.size());
    if (m_count % kStride == 0)
        m_index.append(m_bytes.size());
    Writer w(m_bytes);
    for (int i = 0; i < m_width; ++i)
        writeValue(w, i < row.size() ? row[i] : QVariant());
    ++m_count;
}

qsizetype TableRows::skipRow(qsizetype offset) const
{
    for (int c = 0; c < m_width; ++c)
        offset = skipValue(m_bytes.constData(), offset, m_bytes.size());
    return offset;
}

qsizetype TableRows::offsetOf(qsizetype index) const
{
    qsizetype offset = qsizetype(m_index[index / kStride]);
    for (qsizetype i = index - index % kStride; i < index; ++i)
        offset = skipRow(offset);
    return offset;
}

QVariantList TableRows::decodeRow(qsizetype offset) const
{
    QVariantList row;
    row.reserve(m_width);
    for (int c = 0; c < m_width; ++c)
        row.append(decodeValue(m_bytes.constData(), offset));
    return row;
}

QVariantList TableRows::at(qsizetype index) const
{
    Q_ASSERT(index >= 0 && index < m_count);
    return decodeRow(offsetOf(index));
}

qsizetype TableRows::memoryBytes() const
{
    return m_bytes.capacity() + m_index.capacity() * qsizetype(sizeof(qint64)) + qsizetype(sizeof(*this));
}

bool TableRows::operator==(const TableRows &other) const
{
    if (m_count != other.m_count)
        return false;
    for (auto a = begin(), b = other.begin(); a != end(); ++a, ++b)
        if (*a != *b)
            return false;
    return true;
}

TableRows::const_iterator TableRows::begin() const
{
    const_iterator it;
    it.m_rows = this;
    return it;
}

TableRows::const_iterator TableRows::end() const
{
    const_iterator it;
    it.m_rows = this;
    it.m_index = m_count;
    return it;
}

QVariantList TableRows::const_iterator::operator*() const
{
    return m_rows->decodeRow(m_offset);
}

TableRows::const_iterator &TableRows::const_iterator::operator++()
{
    m_offset = m_rows->skipRow(m_offset);
    ++m_index;
    return *this;
}

int TableData::columnIndex(const QString &name) const
{
    return columnIndexIn(columns, name);
}

// A window on the rows of a table file: the bytes from one position on, read a piece at a
// time and never past the checksum.
struct TableFileReader::Piece {
    static constexpr qint64 kSize = 1 << 20;
    QFile file;
    qint64 end = 0;  // where the checksum starts
    qint64 next = 0; // where the next read starts
    QByteArray bytes;
    qsizetype pos = 0;
    quint32 crc = 0; // of every byte read so far, when counting
    bool counting = false;

    bool seek(qint64 at)
    {
        bytes.clear();
        pos = 0;
        next = at;
        return file.seek(at);
    }
    // Stands at the rows again, counting the checksum from the file's first byte, so that
    // the rows read are checked again as they come: the file may have changed since it was
    // opened.
    bool seekRows(qint64 rowsStart)
    {
        counting = false;
        if (!seek(0) || !need(qsizetype(rowsStart)))
            return false;
        crc = crc32Of(bytes.constData(), qsizetype(rowsStart));
        counting = true;
        return seek(rowsStart);
    }
    // At least n bytes from pos in bytes; false when the file has fewer left.
    bool need(qsizetype n)
    {
        while (bytes.size() - pos < n) {
            if (next >= end)
                return false;
            bytes.remove(0, pos);
            pos = 0;
            const qsizetype have = bytes.size();
            const qint64 want = std::min(end - next, std::max<qint64>(kSize, n - have));
            bytes.resize(have + qsizetype(want));
            const qint64 got = file.read(bytes.data() + have, want);
            if (got <= 0) {
                bytes.resize(have);
                return false;
            }
            bytes.resize(have + qsizetype(got));
            if (counting)
                crc = crc32Of(bytes.constData() + have, got, crc);
            next += got;
        }
        return true;
    }
    // The end of the next row of width values from pos, or -1 when it is no whole row.
    qsizetype rowEnd(int width)
    {
        for (qsizetype want = 64;;) {
            qsizetype at = pos;
            for (int c = 0; c < width && at >= 0; ++c)
                at = skipValue(bytes.constData(), at, bytes.size());
            if (at >= 0)
                return at;
            if (next >= end)
                return -1;
            // Part of the row is still in the file: read on, twice as far each time, never
            // past the end of the rows. A file cut short since it was checked gives no more
            // bytes: the row is no whole row.
            const qsizetype have = bytes.size() - pos;
            want = std::min<qint64>(std::max<qsizetype>(want * 2, have + 1), have + (end - next));
            if (!need(want))
                return -1;
        }
    }
    bool u8(quint8 &v)
    {
        if (!need(1))
            return false;
        v = quint8(bytes[pos++]);
        return true;
    }
    bool u32(quint32 &v)
    {
        if (!need(4))
            return false;
        v = le32(bytes.constData() + pos);
        pos += 4;
        return true;
    }
    bool u64(quint64 &v)
    {
        if (!need(8))
            return false;
        v = le64(bytes.constData() + pos);
        pos += 8;
        return true;
    }
};

TableFileReader::TableFileReader() = default;
TableFileReader::~TableFileReader() = default;

bool TableFileReader::fail(const QString &message, QString *error)
{
    m_error = message;
    if (error)
        *error = message;
    return false;
}

bool TableFileReader::open(const QString &path, QString *error)
{
    m_path = path;
    m_columns.clear();
    m_rows = m_read = 0;
    m_error.clear();
    m_piece = std::make_unique<Piece>();
    Piece &p = *m_piece;
    p.file.setFileName(path);
    if (!p.file.open(QIODevice::ReadOnly))
        return fail(cannotOpen(path, p.file), error);
    const QString damaged = QStringLiteral("文件“%1”已损坏或不是数据表文件").arg(path);
    const qint64 size = p.file.size();
    if (size < qint64(sizeof(kMagic)) + 4)
        return fail(damaged, error);
    char trailer[4];
    if (!p.file.seek(size - 4) || p.file.read(trailer, 4) != 4)
        return fail(damaged, error);
    p.end = size - 4;
    p.counting = true;
    if (!p.seek(0) || !p.need(qsizetype(sizeof(kMagic))) || std::memcmp(p.bytes.constData(), kMagic, sizeof(kMagic)) != 0)
        return fail(damaged, error);
    p.pos = sizeof(kMagic);
    quint32 ncols = 0;
    if (!p.u32(ncols) || ncols > kMaxColumns)
        return fail(damaged, error);
    for (quint32 i = 0; i < ncols; ++i) {
        quint8 type;
        quint32 length;
        if (!p.u8(type) || type < 1 || type > 5 || !p.u32(length) || !p.need(qsizetype(length)))
            return fail(damaged, error);
        m_columns.append(TableColumn{QString::fromUtf8(p.bytes.constData() + p.pos, qsizetype(length)), ColumnType(type)});
        p.pos += qsizetype(length);
    }
    quint64 nrows = 0;
    if (!p.u64(nrows) || (ncols == 0 && nrows > 0))
        return fail(damaged, error);
    m_rowsStart = p.next - (p.bytes.size() - p.pos);
    // Each value takes at least one byte, so the count can be checked before anything is read.
    if (ncols > 0 && nrows > quint64(p.end - m_rowsStart) / ncols)
        return fail(damaged, error);
    // Every value is checked where it lies, and the checksum over every byte, before the
    // first row is handed out.
    for (quint64 n = 0; n < nrows; ++n) {
        const qsizetype at = p.rowEnd(int(ncols));
        if (at < 0)
            return fail(damaged, error);
        p.pos = at;
    }
    if (p.pos != p.bytes.size() || p.next != p.end || p.crc != le32(trailer))
        return fail(damaged, error);
    m_rows = qint64(nrows);
    m_trailer = le32(trailer);
    if (!rewind())
        return fail(m_error, error);
    return true;
}

int TableFileReader::columnIndex(const QString &name) const
{
    return columnIndexIn(m_columns, name);
}

bool TableFileReader::rewind()
{
    m_read = 0;
    if (!m_piece || !m_piece->seekRows(m_rowsStart))
        return fail(QStringLiteral("无法读取文件“%1”").arg(m_path));
    return true;
}

bool TableFileReader::next(QVariantList &row)
{
    row.clear();
    if (!m_piece || m_read >= m_rows)
        return false;
    Piece &p = *m_piece;
    const int width = int(m_columns.size());
    const QString damaged = QStringLiteral("文件“%1”已损坏或不是数据表文件").arg(m_path);
    const qsizetype at = p.rowEnd(width);
    if (at < 0)
        return fail(damaged);
    // The last row ends the rows and its bytes complete the checksum: a file changed since
    // it was checked never hands out its last row.
    if (m_read + 1 == m_rows && (at != p.bytes.size() || p.next != p.end || p.crc != m_trailer))
        return fail(damaged);
    row.reserve(width);
    for (int c = 0; c < width; ++c)
        row.append(decodeValue(p.bytes.constData(), p.pos));
    if (m_textForm)
        for (QVariant &v : row)
            if (v.metaType().id() == QMetaType::QString)
                v = m_textForm(*static_cast<const QString *>(v.constData()));
    ++m_read;
    return true;
}

// The rows go to the file as they come, a piece at a time, so a table of any size is saved
// in the memory of one piece; the header, whose column types the first values settle, is
// written again over its first copy at the end, and the checksum joins the two parts.
bool saveTableFile(QSqlQuery &query, const QString &path, QString *error, FileFault *fault)
{
    QList<TableColumn> columns;
    const QSqlRecord rec = query.record();
    const int width = rec.count();
    if (width > int(kMaxColumns))
        return fail(error, QStringLiteral("列数过多"));
    for (int i = 0; i < width; ++i)
        columns.append(TableColumn{rec.fieldName(i), columnTypeOf(rec.field(i).metaType())});

    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return failWrite(error, fault, kCannotWrite, path, f);
    QByteArray header;
    Writer headerWriter(header);
    writeHeader(headerWriter, columns, 0);
    if (f.write(header) != header.size())
        return failWrite(error, fault, kWriteFailed, path, f);

    constexpr qsizetype kPiece = 1 << 20;
    QByteArray piece;
    piece.reserve(kPiece + 4096);
    Writer w(piece);
    quint32 rowsCrc = 0;
    qint64 rowsLength = 0;
    auto flush = [&] {
        rowsCrc = crc32Of(piece.constData(), piece.size(), rowsCrc);
        rowsLength += piece.size();
        const bool ok = f.write(piece) == piece.size();
        piece.resize(0);
        return ok;
    };
    // The file database types its values, not its columns, and the driver only knows a few
    // declared type names: where it says text, the first value tells the truth.
    QList<bool> settled(width, false);
    quint64 rows = 0;
    while (query.next()) {
        for (int i = 0; i < width; ++i) {
            // Both drivers give a null as a null value of the column's type.
            const QVariant v = query.value(i);
            if (v.isNull()) {
                w.u8(TagNull);
                continue;
            }
            if (!settled[i]) {
                settled[i] = true;
                if (columns[i].type == ColumnType::Text)
                    columns[i].type = columnTypeOf(v.metaType());
            }
            writeValue(w, v);
        }
        ++rows;
        if (piece.size() >= kPiece && !flush())
            return failWrite(error, fault, kWriteFailed, path, f);
    }
    // A read that stops on an error must not pass for the end of the table; it is the
    // database's failure, said as the layer says it, its words with the statement for the log.
    if (const QSqlError read = query.lastError(); read.isValid()) {
        const DbKind kind = query.driver() && query.driver()->dbmsType() == QSqlDriver::PostgreSQL ? DbKind::Postgres : DbKind::Sqlite;
        throw DbError(read.text(), classifyError(read, kind), query.lastQuery());
    }
    if (!flush())
        return failWrite(error, fault, kWriteFailed, path, f);

    header.resize(0);
    writeHeader(headerWriter, columns, rows);
    const uLong crc = crc32_combine(crc32Of(header.constData(), header.size()), rowsCrc, z_off_t(rowsLength));
    QByteArray trailer;
    Writer(trailer).u32(quint32(crc));
    if (!f.seek(0) || f.write(header) != header.size() || !f.seek(header.size() + rowsLength) || f.write(trailer) != trailer.size()
        || !f.flush() || !f.commit())
        return failWrite(error, fault, kWriteFailed, path, f);
    return true;
}

bool saveTableFile(const TableData &data, const QString &path, QString *error, FileFault *fault)
{
    if (data.columns.size() > qsizetype(kMaxColumns))
        return fail(error, QStringLiteral("列数过多"));
    return writeFile(encode(data), path, error, fault);
}

bool saveTable(Connection &conn, const QString &table, const QString &path, QString *error, FileFault *fault)
{
    if (!conn.tableExists(table))
        return fail(error, QStringLiteral("表“%1”不存在").arg(table));
    // Forward only: the rows are read once, in order, and none is kept by the driver.
    const QString sql = QStringLiteral("select * from ") + table;
    QSqlQuery q = conn.prepared(sql);
    conn.execPrepared(q, {});
    return saveTableFile(q, path, error, fault);
}

bool readTableFile(const QString &path, TableData &data, QString *error)
{
    data = TableData();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(error, cannotOpen(path, f));
    QByteArray b = f.readAll();
    f.close();
    const QString damaged = QStringLiteral("文件“%1”已损坏或不是数据表文件").arg(path);
    if (b.size() < qsizetype(sizeof(kMagic)) + 4 || std::memcmp(b.constData(), kMagic, sizeof(kMagic)) != 0)
        return fail(error, damaged);
    const qsizetype body = b.size() - 4;
    quint32 stored = 0;
    for (int i = 0; i < 4; ++i)
        stored |= quint32(quint8(b[body + i])) << (8 * i);
    if (stored != crc32Of(b.constData(), body))
        return fail(error, damaged);

    TableData out;
    qsizetype rowsStart = 0;
    quint32 ncols = 0;
    quint64 nrows = 0;
    {
        Reader r(b, body);
        if (!r.u32(ncols) || ncols > kMaxColumns)
            return fail(error, damaged);
        for (quint32 i = 0; i < ncols; ++i) {
            quint8 type;
            QByteArray name;
            if (!r.u8(type) || type < 1 || type > 5 || !r.bytes(name))
                return fail(error, damaged);
            out.columns.append(TableColumn{QString::fromUtf8(name), ColumnType(type)});
        }
        // Each value takes at least one byte, so the count can be checked before anything grows.
        if (!r.u64(nrows) || (ncols > 0 && nrows > quint64(r.remaining()) / ncols) || (ncols == 0 && nrows > 0))
            return fail(error, damaged);
        rowsStart = r.pos();
    }
    // Every value is checked where it lies; the rows then stay in the file's coding.
    QList<qint64> &index = TableRowsAccess::index(out.rows);
    const qsizetype stride = TableRowsAccess::stride();
    index.reserve(qsizetype(nrows / quint64(stride)) + 1);
    qsizetype pos = rowsStart;
    for (quint64 n = 0; n < nrows; ++n) {
        if (qsizetype(n) % stride == 0)
            index.append(pos - rowsStart);
        for (quint32 c = 0; c < ncols; ++c) {
            pos = skipValue(b.constData(), pos, body);
            if (pos < 0)
                return fail(error, damaged);
        }
    }
    if (pos != body)
        return fail(error, damaged);
    // The file's bytes become the rows' store in place: no second copy of the file.
    b.truncate(body);
    b.remove(0, rowsStart);
    TableRowsAccess::bytes(out.rows) = std::move(b);
    TableRowsAccess::setShape(out.rows, qsizetype(nrows), int(ncols));
    data = std::move(out);
    return true;
}

namespace {

// Inserts the rows that next() gives into the table, columns matched by name: what both
// kinds of rows (read whole or from a reader) share.
bool insertRows(Connection &conn, const QString &table, const std::function<int(const QString &)> &columnIndex,
                const std::function<bool(QVariantList &)> &next, const std::function<QString()> &readError, QString *error)
{
    // A catalogue that cannot be read (a lost connection) throws; no columns means no table.
    const QStringList tableColumns = conn.columnNames(table);
    if (tableColumns.isEmpty())
        return fail(error, QStringLiteral("表“%1”不存在").arg(table));
    QStringList names;
    QList<int> from;
    for (const QString &col : tableColumns) {
        int at = columnIndex(col);
        if (at >= 0) {
            names.append(col);
            from.append(at);
        }
    }
    if (names.isEmpty())
        return fail(error, QStringLiteral("文件中没有表“%1”的列").arg(table));
    QStringList marks;
    for (int i = 0; i < names.size(); ++i)
        marks.append(QStringLiteral("?"));
    const QString sql = QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(','), marks.join(','));
    const bool own = !conn.inTransaction();
    try {
        std::optional<Transaction> tx;
        if (own)
            tx.emplace(conn);
        QSqlQuery q = conn.prepared(sql);
        QVariantList row, values;
        while (next(row)) {
            values.clear();
            for (int at : from)
                values.append(at < row.size() ? row[at] : QVariant());
            conn.execPrepared(q, values);
        }
        // A file that stops reading halfway must not pass for a complete one.
        const QString failed = readError();
        if (!failed.isEmpty())
            return fail(error, failed);
        if (tx)
            tx->commit();
    } catch (const DbError &e) {
        // In the caller's transaction the failure is the caller's to name and, after a
        // conflict with another desktop, to run again.
        if (!own)
            throw;
        // The user reads the failure's kind where the layer knows it; the database's words
        // go to the log.
        qWarning().noquote() << "rows of" << table << "not inserted:" << e.logText();
        const QString kind = failureMessage(e.failure());
        return fail(error, kind.isEmpty() ? QStringLiteral("表“%1”的数据没有写入（详细原因已记入日志）").arg(table) : kind);
    }
    return true;
}

} // namespace

bool insertTableRows(Connection &conn, const QString &table, const TableData &data, QString *error)
{
    auto it = data.rows.begin();
    const auto end = data.rows.end();
    return insertRows(
        conn, table, [&data](const QString &name) { return data.columnIndex(name); },
        [&it, &end](QVariantList &row) {
            if (it == end)
                return false;
            row = *it;
            ++it;
            return true;
        },
        [] { return QString(); }, error);
}

bool insertTableRows(Connection &conn, const QString &table, TableFileReader &reader, QString *error)
{
    return insertRows(
        conn, table, [&reader](const QString &name) { return reader.columnIndex(name); },
        [&reader](QVariantList &row) { return reader.next(row); }, [&reader] { return reader.error(); }, error);
}

} // namespace mv
