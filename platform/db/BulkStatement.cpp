#include "BulkStatement.h"

#include "Database.h"
#include "NativeHandles.h"
#include "TextForm.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <libpq-fe.h>
#include <list>
#include <optional>
#include <sqlite3.h>

void mvnative::appendServerDouble(QByteArray &out, double value)
{
    // Qt's driver sends a negative zero as "0": the server then stores a positive one.
    if (value == 0) {
        out.append('0');
        return;
    }
    char text[32];
    out.append(text, std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17).ptr - text);
}

void mvnative::appendServerInt(QByteArray &out, qint64 value)
{
    char text[24];
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr - text);
}

bool mvnative::appendServerText(QByteArray &out, const QVariant &value)
{
    const int type = value.metaType().id();
    if (type == QMetaType::QString) {
        out.append(mv::storedText(*static_cast<const QString *>(value.constData())).toUtf8());
        return true;
    }
    if (value.isNull())
        return false;
    switch (type) {
    case QMetaType::Double:
    case QMetaType::Float: appendServerDouble(out, value.toDouble()); break;
    case QMetaType::Int:
    case QMetaType::LongLong: appendServerInt(out, value.toLongLong()); break;
    case QMetaType::Bool: out.append(value.toBool() ? "true" : "false"); break;
    case QMetaType::QByteArray: out.append("\\x").append(value.toByteArray().toHex()); break;
    default: out.append(value.toString().toUtf8());
    }
    return true;
}

QSqlError mvnative::serverError(PGconn *pg, const PGresult *result)
{
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char *primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QString text = primary ? QString::fromUtf8(primary) : QString::fromUtf8(PQerrorMessage(pg)).trimmed();
    const bool broken = PQstatus(pg) == CONNECTION_BAD;
    return QSqlError(broken ? text : QString(), broken ? QString() : text, broken ? QSqlError::ConnectionError : QSqlError::StatementError,
                     QString::fromLatin1(state ? state : ""));
}

namespace {

sqlite3 *sqliteHandle(mv::Connection &conn)
{
    if (conn.kind() != mv::DbKind::Sqlite)
        return nullptr;
    return mvnative::driverHandle<sqlite3>(conn, {"sqlite3*"});
}

PGconn *serverHandle(mv::Connection &conn)
{
    if (conn.kind() == mv::DbKind::Sqlite || !conn.inTransaction())
        return nullptr;
    return mvnative::driverHandle<PGconn>(conn, {"PGconn*", "pg_conn*"});
}

// Releases a server statement on the session it was made on, where the session can take it;
// inside a transaction the server has ended it would be refused, and it goes with the session.
void releaseServerStatement(PGconn *pg, const QByteArray &name)
{
    if (!pg || PQstatus(pg) != CONNECTION_OK)
        return;
    const PGTransactionStatusType state = PQtransactionStatus(pg);
    if (state == PQTRANS_IDLE || state == PQTRANS_INTRANS)
        PQclear(PQexec(pg, ("DEALLOCATE " + name).constData()));
}

} // namespace

// The file database statements of one session let go by their users, reset with their
// values cleared; on the server, which session the statements in use were made on.
class mv::StatementCache {
public:
    struct Kept {
        QString sql;
        sqlite3_stmt *stmt = nullptr;
    };
    StatementCache() = default;
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;
    ~StatementCache()
    {
        for (Kept &kept : m_idle)
            sqlite3_finalize(kept.stmt);
    }

    std::optional<Kept> take(const QString &sql, sqlite3 *db)
    {
        for (auto it = m_idle.begin(); it != m_idle.end(); ++it) {
            if (it->sql.size() != sql.size() || it->sql != sql || sqlite3_db_handle(it->stmt) != db)
                continue;
            Kept kept = std::move(*it);
            m_idle.erase(it);
            return kept;
        }
        return std::nullopt;
    }
    void keep(Kept kept)
    {
        m_idle.push_front(std::move(kept));
        while (m_idle.size() > size_t(TBulkStatement::kKeptStatements)) {
            sqlite3_finalize(m_idle.back().stmt);
            m_idle.pop_back();
        }
    }
    // Lets every kept statement go: the ones in use then are finalized by their users
    // instead of coming back.
    void releaseAll()
    {
        for (Kept &kept : m_idle)
            sqlite3_finalize(kept.stmt);
        m_idle.clear();
        ++generation;
    }

    PGconn *pg = nullptr;   // the server session the statements in use were made on
    quint64 generation = 0; // grows whenever the kept statements are let go

private:
    std::list<Kept> m_idle; // the one let go last first
};

void mv::Connection::dropKeptStatements()
{
    m_kept.reset();
}

namespace {

std::shared_ptr<mv::StatementCache> keptStatements(mv::Connection &conn)
{
    std::shared_ptr<mv::StatementCache> &cache = conn.keptStatements();
    if (!cache)
        cache = std::make_shared<mv::StatementCache>();
    return cache;
}

} // namespace

TBulkStatement::TBulkStatement(mv::Connection &conn, const QString &sql) : m_conn(conn), m_sql(sql)
{
    if (sqlite3 *db = sqliteHandle(conn)) {
        const std::shared_ptr<mv::StatementCache> cache = keptStatements(conn);
        m_cache = cache;
        m_generation = cache->generation;
        if (std::optional<mv::StatementCache::Kept> kept = cache->take(sql, db)) {
            m_stmt = kept->stmt;
            return;
        }
        if (sqlite3_prepare16_v2(db, sql.utf16(), int(sql.size() * sizeof(QChar)), &m_stmt, nullptr) != SQLITE_OK)
            failNative();
        return;
    }
    if ((m_pg = serverHandle(conn))) {
        // Not kept on the server: a statement prepared once and run in many saves gets the
        // plan the server made for it when its tables were small, and the totals' updates
        // then take twice as long; its statements are made afresh in each save. The cache
        // only tells the session apart, since a new one may get the old handle's address.
        const std::shared_ptr<mv::StatementCache> cache = keptStatements(conn);
        if (cache->pg != m_pg) {
            // Names kept for another session would not be there on this one, and that
            // session's handle is not to be touched.
            if (cache->pg)
                cache->releaseAll();
            cache->pg = m_pg;
        }
        m_cache = cache;
        m_generation = cache->generation;
        m_serverSql = mvnative::numberedMarks(sql);
        return;
    }
    m_query = conn.prepared(sql);
}

TBulkStatement::~TBulkStatement()
{
    const std::shared_ptr<mv::StatementCache> cache = m_cache.lock();
    const bool current = cache && cache->generation == m_generation;
    if (m_stmt) {
        if (!current) {
            sqlite3_finalize(m_stmt);
            return;
        }
        releaseBindings();
        cache->keep({m_sql, m_stmt});
        return;
    }
    if (m_serverName.isEmpty())
        return;
    // Released where the session is still the one it was made on: once the connection has
    // closed or opened its session again, the cache it came from is gone, and so is the name.
    if (cache && cache->pg == m_pg)
        releaseServerStatement(m_pg, m_serverName);
}

void TBulkStatement::failNative()
{
    sqlite3 *db = m_stmt ? sqlite3_db_handle(m_stmt) : sqliteHandle(m_conn);
    const int code = db ? sqlite3_extended_errcode(db) : SQLITE_ERROR;
    const QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("数据库未连接");
    if (m_stmt)
        releaseBindings();
    // Classified as the connection classifies the driver's errors (busy, disk full, a key).
    const QSqlError error(QString(), text, QSqlError::StatementError, QString::number(code));
    // The statement stays with the log's text, out of what the user may read.
    throw mv::DbError(text, mv::classifyError(error, m_conn.kind()), m_sql);
}

void TBulkStatement::checkBind(int result)
{
    if (result != SQLITE_OK)
        failNative();
}

// The conversions of Qt's SQLite driver: text as UTF-16, whole numbers as integers, doubles
// as doubles; a null text is bound as an empty one, as the connection binds it.
void TBulkStatement::addText(const QByteArray &value)
{
    addServer(value, false, 0);
}

void TBulkStatement::addServer(const QByteArray &value, bool null, int format)
{
    m_texts.push_back(value);
    m_nulls.push_back(null);
    m_formats.push_back(format);
}

void TBulkStatement::add(const QString &value)
{
    const qsizetype n = value.size();
    const char16_t *from = reinterpret_cast<const char16_t *>(value.constData());
    if (m_stmt) {
        // The file holds UTF-8: a text given as UTF-16 is converted by SQLite a character at a
        // time, so the common texts go in as UTF-8 already. Plain ASCII without a NUL is stored
        // as it stands, and goes without a further look.
        qsizetype ascii = 0;
        while (ascii < n && char16_t(from[ascii] - 1) < 0x7f)
            ++ascii;
        if (ascii == n) {
            if (n == 0) {
                checkBind(sqlite3_bind_text(m_stmt, ++m_next, "", 0, SQLITE_STATIC));
                return;
            }
            char *to = textRoom(std::size_t(n));
            for (qsizetype i = 0; i < n; ++i)
                to[i] = char(from[i]);
            checkBind(sqlite3_bind_text(m_stmt, ++m_next, to, int(n), SQLITE_STATIC));
            return;
        }
    }
    // The text the connection's own statements store of it.
    if (!mv::isStoredForm(value)) {
        add(mv::storedText(value));
        return;
    }
    if (m_pg) {
        addText(value.toUtf8());
        return;
    }
    if (!m_stmt) {
        m_values.append(value.isNull() ? QString(QLatin1String("")) : value);
        return;
    }
    // A text with a character beyond the first plane goes as UTF-16 for SQLite to convert as
    // it always has.
    for (qsizetype i = 0; i < n; ++i) {
        if (QChar::isSurrogate(from[i])) {
            checkBind(sqlite3_bind_text16(m_stmt, ++m_next, from, int(n * sizeof(QChar)), SQLITE_TRANSIENT));
            return;
        }
    }
    m_boundTexts.push_back(value.toUtf8());
    const QByteArray &utf8 = m_boundTexts.back();
    checkBind(sqlite3_bind_text(m_stmt, ++m_next, utf8.constData(), int(utf8.size()), SQLITE_STATIC));
}

char *TBulkStatement::textRoom(std::size_t size)
{
    constexpr std::size_t kChunk = 64 * 1024;
    if (m_chunk < m_chunks.size() && m_chunkUsed + size > m_chunkSizes[m_chunk]) {
        ++m_chunk;
        m_chunkUsed = 0;
    }
    if (m_chunk == m_chunks.size() || m_chunkSizes[m_chunk] < size) {
        const std::size_t chunk = std::max(kChunk, size);
        // A chunk too small for a long text is replaced; the texts in it are of an earlier run.
        if (m_chunk == m_chunks.size()) {
            m_chunks.push_back(std::make_unique<char[]>(chunk));
            m_chunkSizes.push_back(chunk);
        } else {
            m_chunks[m_chunk] = std::make_unique<char[]>(chunk);
            m_chunkSizes[m_chunk] = chunk;
        }
    }
    char *room = m_chunks[m_chunk].get() + m_chunkUsed;
    m_chunkUsed += size;
    return room;
}

void TBulkStatement::releaseBindings()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_next = 0;
    m_chunk = 0;
    m_chunkUsed = 0;
    m_boundTexts.clear();
}

void TBulkStatement::add(double value)
{
    if (m_pg) {
        QByteArray text;
        mvnative::appendServerDouble(text, value);
        addText(text);
        return;
    }
    if (!m_stmt) {
        m_values.append(value);
        return;
    }
    checkBind(sqlite3_bind_double(m_stmt, ++m_next, value));
}

void TBulkStatement::add(int value)
{
    if (m_pg) {
        QByteArray text;
        mvnative::appendServerInt(text, value);
        addText(text);
        return;
    }
    if (!m_stmt) {
        m_values.append(value);
        return;
    }
    checkBind(sqlite3_bind_int(m_stmt, ++m_next, value));
}

void TBulkStatement::add(const QVariant &value)
{
    if (m_pg) {
        QByteArray text;
        const bool null = !mvnative::appendServerText(text, value);
        addServer(text, null, 0);
        return;
    }
    if (!m_stmt) {
        m_values.append(value);
        return;
    }
    switch (value.metaType().id()) {
    case QMetaType::QString: add(*static_cast<const QString *>(value.constData())); return;
    case QMetaType::Double: add(value.toDouble()); return;
    case QMetaType::Int:
    case QMetaType::Bool: add(value.toInt()); return;
    default: break;
    }
    if (value.isNull()) {
        checkBind(sqlite3_bind_null(m_stmt, ++m_next));
    } else if (value.metaType().id() == QMetaType::UInt || value.metaType().id() == QMetaType::LongLong) {
        checkBind(sqlite3_bind_int64(m_stmt, ++m_next, value.toLongLong()));
    } else if (value.metaType().id() == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        checkBind(sqlite3_bind_blob(m_stmt, ++m_next, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT));
    } else {
        add(value.toString());
    }
}

void TBulkStatement::add(const TServerArray &value)
{
    if (m_pg) {
        addServer(value.binary(), false, 1);
        return;
    }
    add(QString::fromUtf8(value.text()));
}

namespace {

// The server's numbers of the element types an array takes.
constexpr quint32 kTextType = 25, kIntType = 23, kDoubleType = 701, kPlaceType = 27, kVersionType = 28;

void appendBig(QByteArray &out, quint64 value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char(value >> (8 * i)));
}

quint64 readBig(const char *from, int bytes)
{
    quint64 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | uchar(from[i]);
    return value;
}

} // namespace

void TServerArray::element(quint32 type, const char *bytes, int size)
{
    m_type = type;
    ++m_count;
    appendBig(m_elements, quint32(size), 4);
    m_elements.append(bytes, size);
}

void TServerArray::add(const QString &value)
{
    // Cut at a first NUL, as a text sent on its own is (the stored form has none).
    QByteArray utf8 = mv::storedText(value).toUtf8();
    const qsizetype nul = utf8.indexOf('\0');
    if (nul >= 0)
        utf8.truncate(nul);
    element(kTextType, utf8.constData(), int(utf8.size()));
}

void TServerArray::add(double value)
{
    // The value the server reads from the text a double is sent as: a negative zero goes as
    // "0", a not-a-number as "nan" or "-nan", which the server reads as its one quiet one.
    quint64 bits;
    if (value == 0)
        bits = 0;
    else if (std::isnan(value))
        bits = std::signbit(value) ? 0xfff8000000000000ull : 0x7ff8000000000000ull;
    else
        std::memcpy(&bits, &value, sizeof bits);
    char bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = char(bits >> (8 * (7 - i)));
    element(kDoubleType, bytes, 8);
}

void TServerArray::add(int value)
{
    QByteArray bytes;
    appendBig(bytes, quint32(value), 4);
    element(kIntType, bytes.constData(), 4);
}

void TServerArray::addPlace(qint64 place)
{
    QByteArray bytes;
    appendBig(bytes, quint64(place >> 16), 4);
    appendBig(bytes, quint64(place & 0xffff), 2);
    element(kPlaceType, bytes.constData(), 6);
}

void TServerArray::addVersion(qint64 version)
{
    QByteArray bytes;
    appendBig(bytes, quint64(version), 4);
    element(kVersionType, bytes.constData(), 4);
}

QByteArray TServerArray::binary() const
{
    // One dimension numbered from 1, no nulls.
    QByteArray out;
    out.reserve(20 + m_elements.size());
    appendBig(out, 1, 4);
    appendBig(out, 0, 4);
    appendBig(out, m_type ? m_type : kTextType, 4);
    appendBig(out, quint32(m_count), 4);
    appendBig(out, 1, 4);
    return out + m_elements;
}

// Texts quoted, so that blanks, commas, braces and the word NULL stay what they are; a quote
// and a backslash escaped.
QByteArray TServerArray::text() const
{
    QByteArray out("{");
    const char *at = m_elements.constData();
    for (int i = 0; i < m_count; ++i) {
        if (i)
            out.append(',');
        const int size = int(readBig(at, 4));
        const char *bytes = at + 4;
        at = bytes + size;
        switch (m_type) {
        case kDoubleType: {
            const quint64 bits = readBig(bytes, 8);
            double value;
            std::memcpy(&value, &bits, sizeof value);
            mvnative::appendServerDouble(out, value);
            break;
        }
        case kIntType: mvnative::appendServerInt(out, qint32(quint32(readBig(bytes, 4)))); break;
        case kVersionType: mvnative::appendServerInt(out, qint64(readBig(bytes, 4))); break;
        case kPlaceType:
            out.append("\"(");
            mvnative::appendServerInt(out, qint64(readBig(bytes, 4)));
            out.append(',');
            mvnative::appendServerInt(out, qint64(readBig(bytes + 4, 2)));
            out.append(")\"");
            break;
        default:
            out.append('"');
            for (int c = 0; c < size; ++c) {
                if (bytes[c] == '"' || bytes[c] == '\\')
                    out.append('\\');
                out.append(bytes[c]);
            }
            out.append('"');
        }
    }
    out.append('}');
    return out;
}

namespace {

// The values of a run as the client library takes them; they hold the texts they point to.
struct ServerValues {
    std::vector<QByteArray> texts;
    std::vector<const char *> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    int count() const { return int(values.size()); }
};

// The values added since the last run, taken away for this one.
ServerValues takeValues(std::vector<QByteArray> &texts, std::vector<bool> &nulls, std::vector<int> &formats)
{
    ServerValues v;
    v.texts.swap(texts);
    v.formats.swap(formats);
    for (size_t i = 0; i < v.texts.size(); ++i) {
        v.values.push_back(nulls[i] ? nullptr : v.texts[i].constData());
        v.lengths.push_back(int(v.texts[i].size()));
    }
    nulls.clear();
    return v;
}

void takeRows(PGresult *result, QList<QStringList> *rows)
{
    if (!rows)
        return;
    const int count = PQntuples(result), width = PQnfields(result);
    for (int r = 0; r < count; ++r) {
        QStringList row;
        for (int c = 0; c < width; ++c)
            row.append(PQgetisnull(result, r, c) ? QString() : QString::fromUtf8(PQgetvalue(result, r, c), PQgetlength(result, r, c)));
        rows->append(row);
    }
}

bool succeeded(const PGresult *result)
{
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

} // namespace

void TBulkStatement::execServer(QList<QStringList> *rows)
{
    const ServerValues v = takeValues(m_texts, m_nulls, m_formats);
    m_conn.checkNotAbandoned();
    PGresult *result = nullptr;
    if (m_serverName.isEmpty()) {
        // Made once and run many times: the server reads a statement of many rows' marks
        // more slowly than it runs it.
        static QAtomicInt statements;
        const QByteArray name = "mv_bulk_" + QByteArray::number(statements.fetchAndAddRelaxed(1) + 1);
        result = PQprepare(m_pg, name.constData(), m_serverSql.constData(), 0, nullptr);
        if (PQresultStatus(result) == PGRES_COMMAND_OK) {
            m_serverName = name;
            PQclear(result);
            result = nullptr;
        }
    }
    if (!result)
        result = PQexecPrepared(m_pg, m_serverName.constData(), v.count(), v.values.data(), v.lengths.data(), v.formats.data(), 0);
    if (succeeded(result)) {
        takeRows(result, rows);
        PQclear(result);
        return;
    }
    const QSqlError error = mvnative::serverError(m_pg, result); // taken before the result goes
    PQclear(result);
    m_conn.failStatement(error, m_sql);
}

QList<QStringList> TBulkStatement::execRowsBetween(const QString &before, const QString &after)
{
    QList<QStringList> rows;
    if (!m_pg) {
        if (!before.isEmpty())
            m_conn.run(before);
        rows = execRows({});
        if (!after.isEmpty())
            m_conn.run(after);
        return rows;
    }
    const ServerValues v = takeValues(m_texts, m_nulls, m_formats);
    m_conn.checkNotAbandoned();
    struct Run {
        QByteArray sql;
        QString shown; // as a failure names it
        const ServerValues *values;
    };
    std::vector<Run> runs;
    if (!before.isEmpty())
        runs.push_back({before.toUtf8(), before, nullptr});
    const size_t self = runs.size();
    runs.push_back({m_serverSql, m_sql, &v});
    if (!after.isEmpty())
        runs.push_back({after.toUtf8(), after, nullptr});
    auto send = [&](const Run &r) {
        const ServerValues *values = r.values;
        return PQsendQueryParams(m_pg, r.sql.constData(), values ? values->count() : 0, nullptr, values ? values->values.data() : nullptr,
                                 values ? values->lengths.data() : nullptr, values ? values->formats.data() : nullptr, 0)
               == 1;
    };
    std::optional<QSqlError> failure;
    QString failed;
    auto fail = [&](const PGresult *result, const Run &r) {
        if (!failure) {
            failure = mvnative::serverError(m_pg, result);
            failed = r.shown;
        }
    };
#ifdef LIBPQ_HAS_PIPELINING
    if (PQenterPipelineMode(m_pg) == 1) {
        // Each run's results end with a null; the synchronisation ends them all. A run after
        // one that failed comes back as not run.
        size_t sent = 0;
        while (sent < runs.size() && send(runs[sent]))
            ++sent;
        if (sent < runs.size())
            fail(nullptr, runs[sent]);
        if (PQpipelineSync(m_pg) == 1) {
            for (size_t i = 0; i < sent; ++i) {
                bool any = false;
                while (PGresult *result = PQgetResult(m_pg)) {
                    any = true;
                    if (PQresultStatus(result) == PGRES_FATAL_ERROR)
                        fail(result, runs[i]);
                    else if (i == self && succeeded(result))
                        takeRows(result, &rows);
                    PQclear(result);
                }
                if (!any && PQstatus(m_pg) == CONNECTION_BAD)
                    break;
            }
            // Up to the synchronisation, where the session still answers.
            bool synced = false;
            for (int nulls = 0; !synced && nulls <= int(runs.size()) && PQstatus(m_pg) != CONNECTION_BAD;) {
                PGresult *result = PQgetResult(m_pg);
                if (!result) {
                    ++nulls;
                    continue;
                }
                synced = PQresultStatus(result) == PGRES_PIPELINE_SYNC;
                if (PQresultStatus(result) == PGRES_FATAL_ERROR)
                    fail(result, runs[self]);
                PQclear(result);
            }
            if (!synced)
                fail(nullptr, runs[self]);
        } else {
            fail(nullptr, runs[self]);
        }
        PQexitPipelineMode(m_pg);
        if (failure) {
            rows.clear();
            m_conn.failStatement(*failure, failed);
        }
        return rows;
    }
#endif
    // One round trip each.
    for (const Run &r : runs) {
        PGresult *result = send(r) ? PQgetResult(m_pg) : nullptr;
        const bool ok = result && succeeded(result);
        if (ok && &r == &runs[self])
            takeRows(result, &rows);
        if (!ok)
            fail(result, r);
        PQclear(result);
        while (PGresult *rest = PQgetResult(m_pg))
            PQclear(rest);
        if (failure)
            m_conn.failStatement(*failure, failed);
    }
    return rows;
}

void TBulkStatement::exec()
{
    if (m_pg) {
        execServer();
        return;
    }
    if (!m_stmt) {
        QVariantList values;
        values.swap(m_values);
        m_conn.execPrepared(m_query, values);
        return;
    }
    const int result = sqlite3_step(m_stmt);
    if (result != SQLITE_DONE && result != SQLITE_ROW)
        failNative();
    releaseBindings();
}

void TBulkStatement::exec(const QVariantList &values)
{
    for (const QVariant &v : values)
        add(v);
    exec();
}

QList<QStringList> TBulkStatement::execRows(const QVariantList &values)
{
    for (const QVariant &v : values)
        add(v);
    QList<QStringList> rows;
    if (m_pg) {
        execServer(&rows);
        return rows;
    }
    if (!m_stmt) {
        QVariantList bound;
        bound.swap(m_values);
        m_conn.execPrepared(m_query, bound);
        while (m_query.next()) {
            QStringList row;
            for (int c = 0; c < m_query.record().count(); ++c)
                row.append(m_query.value(c).toString());
            rows.append(row);
        }
        return rows;
    }
    int result;
    while ((result = sqlite3_step(m_stmt)) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < sqlite3_column_count(m_stmt); ++c) {
            const unsigned char *v = sqlite3_column_text(m_stmt, c);
            row.append(v ? mv::storedBytesText(QByteArrayView(reinterpret_cast<const char *>(v), sqlite3_column_bytes(m_stmt, c)))
                         : QString());
        }
        rows.append(row);
    }
    if (result != SQLITE_DONE)
        failNative();
    releaseBindings();
    return rows;
}
