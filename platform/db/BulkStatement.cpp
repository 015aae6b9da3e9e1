#include "BulkStatement.h"

#include "Database.h"
#include "NativeHandles.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <charconv>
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
        out.append(static_cast<const QString *>(value.constData())->toUtf8());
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
    if (conn.kind() != mv::DbKind::Jet)
        return nullptr;
    return mvnative::driverHandle<sqlite3>(conn, {"sqlite3*"});
}

PGconn *serverHandle(mv::Connection &conn)
{
    if (conn.kind() == mv::DbKind::Jet || !conn.inTransaction())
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
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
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
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        m_next = 0;
    }
    // Classified as the connection classifies the driver's errors (busy, disk full, a key).
    const QSqlError error(QString(), text, QSqlError::StatementError, QString::number(code));
    throw mv::DbError(text + QStringLiteral(" [") + m_sql + QLatin1Char(']'), mv::classifyError(error, m_conn.kind()));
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
    m_texts.push_back(value);
    m_nulls.push_back(false);
}

void TBulkStatement::add(const QString &value)
{
    if (m_pg) {
        addText(value.toUtf8());
        return;
    }
    if (!m_stmt) {
        m_values.append(value.isNull() ? QString(QLatin1String("")) : value);
        return;
    }
    // The file holds UTF-8: a text given as UTF-16 is converted by SQLite a character at a
    // time, so the common texts go in as UTF-8 already. A text with a surrogate (a character
    // beyond the first plane, or half of one) goes as UTF-16 for SQLite to convert as it
    // always has.
    const qsizetype n = value.size();
    const char16_t *from = reinterpret_cast<const char16_t *>(value.constData());
    bool ascii = true;
    for (qsizetype i = 0; i < n; ++i) {
        if (from[i] >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        m_text.resize(n);
        for (qsizetype i = 0; i < n; ++i)
            m_text[i] = char(from[i]);
        checkBind(sqlite3_bind_text(m_stmt, ++m_next, n ? m_text.constData() : "", int(n), SQLITE_TRANSIENT));
        return;
    }
    for (qsizetype i = 0; i < n; ++i) {
        if (QChar::isSurrogate(from[i])) {
            checkBind(sqlite3_bind_text16(m_stmt, ++m_next, from, int(n * sizeof(QChar)), SQLITE_TRANSIENT));
            return;
        }
    }
    const QByteArray utf8 = value.toUtf8();
    checkBind(sqlite3_bind_text(m_stmt, ++m_next, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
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
        m_texts.push_back(text);
        m_nulls.push_back(null);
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
        addText(value.text());
        return;
    }
    add(QString::fromUtf8(value.text()));
}

void TServerArray::separate()
{
    if (!m_elements.isEmpty())
        m_elements.append(',');
}

// Quoted, so that blanks, commas, braces and the word NULL stay what they are; a quote and a
// backslash escaped.
void TServerArray::add(const QString &value)
{
    separate();
    m_elements.append('"');
    const QByteArray utf8 = value.toUtf8();
    for (const char c : utf8) {
        if (c == 0)
            break;
        if (c == '"' || c == '\\')
            m_elements.append('\\');
        m_elements.append(c);
    }
    m_elements.append('"');
}

void TServerArray::add(double value)
{
    separate();
    mvnative::appendServerDouble(m_elements, value);
}

void TServerArray::add(int value)
{
    separate();
    mvnative::appendServerInt(m_elements, value);
}

QByteArray TServerArray::text() const
{
    return '{' + m_elements + '}';
}

void TBulkStatement::execServer(QList<QStringList> *rows)
{
    std::vector<QByteArray> texts;
    std::vector<bool> nulls;
    texts.swap(m_texts);
    nulls.swap(m_nulls);
    m_conn.checkNotAbandoned();
    std::vector<const char *> params(texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        params[i] = nulls[i] ? nullptr : texts[i].constData();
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
        result = PQexecPrepared(m_pg, m_serverName.constData(), int(params.size()), params.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        if (rows) {
            const int count = PQntuples(result), width = PQnfields(result);
            for (int r = 0; r < count; ++r) {
                QStringList row;
                for (int c = 0; c < width; ++c)
                    row.append(PQgetisnull(result, r, c) ? QString()
                                                         : QString::fromUtf8(PQgetvalue(result, r, c), PQgetlength(result, r, c)));
                rows->append(row);
            }
        }
        PQclear(result);
        return;
    }
    const QSqlError error = mvnative::serverError(m_pg, result); // taken before the result goes
    PQclear(result);
    m_conn.failStatement(error, m_sql);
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
    sqlite3_reset(m_stmt);
    m_next = 0;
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
            row.append(v ? QString::fromUtf8(reinterpret_cast<const char *>(v), sqlite3_column_bytes(m_stmt, c)) : QString());
        }
        rows.append(row);
    }
    if (result != SQLITE_DONE)
        failNative();
    sqlite3_reset(m_stmt);
    m_next = 0;
    return rows;
}
