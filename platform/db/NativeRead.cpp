#include "NativeRead.h"

#include "Database.h"
#include "NativeHandles.h"
#include "TextForm.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QVarLengthArray>
#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <numeric>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <string>
#include <vector>

// The server's marks numbered in order.
QByteArray mvnative::numberedMarks(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    int mark = 0;
    QChar quote;
    for (QChar ch : sql) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
        } else if (ch == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++mark);
            continue;
        }
        out += ch;
    }
    return out.toUtf8();
}

struct TNativeRead::Source {
    mv::Connection &conn;
    QList<Statement> statements;
    int taken = 0;    // statements whose rows are in hand or read
    int reading = -1; // the statement whose rows are being read
    int base = 0;     // the statement statement() counts from
    QString sql;      // the statement whose rows are being read, for the log
    // The file database.
    sqlite3 *db = nullptr;
    sqlite3_stmt *stmt = nullptr;
    bool done = false;
    // The server.
    PGconn *pg = nullptr;
    bool sent = false; // a statement sent whose results are not yet taken
    PGresult *result = nullptr;
    int row = -1, rows = 0;
    // Taken ahead on a thread of their own (TReadAhead), which stops at the first failure: the
    // results of the statements after the one being read, in order, each handed over as it
    // comes (under the lock, while that thread runs); the server's words where one could not be
    // sent. What else that thread changes (sent, taken) is the reader's again once it has ended.
    std::deque<PGresult *> held;
    QString sendFailure;
    std::mutex handing;
    std::condition_variable handed;
    bool aheadRunning = false;
    std::shared_future<void> ahead;

    Source(mv::Connection &c, const QList<Statement> &s) : conn(c), statements(s) {}
    ~Source()
    {
        if (ahead.valid())
            ahead.wait();
        if (stmt)
            sqlite3_finalize(stmt);
        if (result)
            PQclear(result);
        for (PGresult *r : held)
            PQclear(r);
        // A statement still running on the server is waited for, so that the connection is
        // free again for the next; cancelling it would spoil an open transaction.
        if (sent)
            while (PGresult *r = PQgetResult(pg))
                PQclear(r);
    }

    [[noreturn]] void fail(const QString &text, const QString &code)
    {
        const QSqlError error(QString(), text, QSqlError::StatementError, code);
        // The statement stays with the log's text, out of what the user may read.
        throw mv::DbError(text, mv::classifyError(error, conn.kind()), sql);
    }

    [[noreturn]] void failSqlite() { fail(QString::fromUtf8(sqlite3_errmsg(db)), QString::number(sqlite3_extended_errcode(db))); }

    // The conversions of Qt's SQLite driver: texts as UTF-16, whole numbers as integers,
    // doubles as doubles, a null text as an empty one (as the connection binds it).
    void bindSqlite(int at, const QVariant &v)
    {
        int rc = SQLITE_OK;
        if (v.metaType().id() == QMetaType::QString || v.metaType().id() == QMetaType::QByteArray) {
            const QString text = mv::storedText(v.toString());
            const void *chars = text.isNull() ? static_cast<const void *>(u"") : static_cast<const void *>(text.utf16());
            rc = sqlite3_bind_text16(stmt, at, chars, int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
        } else if (v.isNull()) {
            rc = sqlite3_bind_null(stmt, at);
        } else if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float) {
            rc = sqlite3_bind_double(stmt, at, v.toDouble());
        } else if (v.metaType().id() == QMetaType::Int || v.metaType().id() == QMetaType::LongLong || v.metaType().id() == QMetaType::UInt
                   || v.metaType().id() == QMetaType::Bool) {
            rc = sqlite3_bind_int64(stmt, at, v.toLongLong());
        } else {
            const QString text = mv::storedText(v.toString());
            rc = sqlite3_bind_text16(stmt, at, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            failSqlite();
    }

    // The file database's next statement prepared and bound; false when none is left.
    bool prepareSqlite()
    {
        if (taken == statements.size())
            return false;
        if (stmt) {
            sqlite3_finalize(stmt);
            stmt = nullptr;
        }
        reading = taken;
        const Statement &s = statements[taken++];
        sql = s.sql;
        done = false;
        if (sqlite3_prepare16_v2(db, s.sql.utf16(), int(s.sql.size() * sizeof(QChar)), &stmt, nullptr) != SQLITE_OK)
            failSqlite();
        for (int i = 0; i < s.values.size(); ++i)
            bindSqlite(i + 1, s.values[i]);
        return true;
    }

    // The statement after the last taken, sent to the server without waiting for it: false,
    // with the server's words in sendFailure, where it could not be. The database library's
    // calls alone, so that a thread taking rows ahead may send it.
    bool sendStatement()
    {
        const Statement &s = statements[taken];
        std::vector<QByteArray> texts;
        std::vector<const char *> params;
        texts.reserve(std::size_t(s.values.size()));
        for (const QVariant &v : s.values) {
            if (v.isNull() && v.metaType().id() != QMetaType::QString) {
                texts.emplace_back();
                params.push_back(nullptr);
                continue;
            }
            texts.push_back(v.metaType().id() == QMetaType::Double ? QByteArray::number(v.toDouble(), 'g', 17)
                                                                   : mv::storedText(v.toString()).toUtf8());
            params.push_back(texts.back().constData());
        }
        // A read of the connection's own left unfinished (a forward-only query of Qt's driver
        // takes its rows one at a time) still holds the connection: its rest is let go, as
        // libpq's own synchronous calls do before they send.
        while (PGresult *left = PQgetResult(pg))
            PQclear(left);
        const QByteArray text = mvnative::numberedMarks(s.sql);
        if (!PQsendQueryParams(pg, text.constData(), int(params.size()), nullptr, params.data(), nullptr, nullptr, 0)) {
            sendFailure = QString::fromUtf8(PQerrorMessage(pg)).trimmed();
            return false;
        }
        sent = true;
        return true;
    }

    [[noreturn]] void failSend()
    {
        sql = statements[taken].sql;
        conn.failStatement(QSqlError(QString(), sendFailure, QSqlError::StatementError, QString()), sql);
    }

    void sendServer()
    {
        conn.checkNotAbandoned();
        if (!sendStatement())
            failSend();
    }

    // The results of the statement sent, the first kept.
    PGresult *collect()
    {
        PGresult *first = nullptr;
        while (PGresult *r = PQgetResult(pg)) {
            if (first)
                PQclear(r);
            else
                first = r;
        }
        sent = false;
        ++taken;
        return first;
    }

    // On the thread taking rows ahead: every statement's results in hand, each sent as the
    // one before is in, until one fails.
    void takeAhead()
    {
        while (sent) {
            PGresult *r = collect();
            const bool failed = PQresultStatus(r) != PGRES_TUPLES_OK;
            {
                const std::lock_guard<std::mutex> lock(handing);
                held.push_back(r);
            }
            handed.notify_one();
            if (failed || (taken < statements.size() && !sendStatement()))
                break;
        }
        {
            const std::lock_guard<std::mutex> lock(handing);
            aheadRunning = false;
        }
        handed.notify_one();
    }

    // The next result taken ahead, waiting for it while the thread taking them runs; null when
    // none is left of them.
    PGresult *nextHeld()
    {
        std::unique_lock<std::mutex> lock(handing);
        handed.wait(lock, [this] { return !held.empty() || !aheadRunning; });
        if (held.empty())
            return nullptr;
        PGresult *r = held.front();
        held.pop_front();
        return r;
    }

    // The rows of the next statement in hand (taken ahead, or of the statement sent); the one
    // after it sent on. False when none is left.
    bool takeServer()
    {
        if (result) {
            PQclear(result);
            result = nullptr;
        }
        PGresult *first = nextHeld();
        if (!first) {
            if (!sent) {
                if (!sendFailure.isEmpty())
                    failSend();
                return false;
            }
            first = collect();
        }
        sql = statements[++reading].sql;
        result = first;
        if (PQresultStatus(result) != PGRES_TUPLES_OK) {
            // The server's words alone: its full message quotes the statement's line after them.
            const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
            const char *primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
            // As the connection's own statements fail: a transaction the server ended is rolled
            // back at once, a lost session is known as lost.
            const QSqlError error(QString(), primary ? QString::fromUtf8(primary) : QString::fromUtf8(PQerrorMessage(pg)).trimmed(),
                                  QSqlError::StatementError, QString::fromLatin1(state ? state : ""));
            PQclear(result);
            result = nullptr;
            conn.failStatement(error, sql);
        }
        rows = PQntuples(result);
        row = -1;
        // Where rows are taken ahead, that thread has sent every statement it could.
        if (!ahead.valid() && !sent && taken < statements.size())
            sendServer();
        return true;
    }
};

TNativeRead::TNativeRead(mv::Connection &conn, const QString &sql, const QVariantList &values)
    : TNativeRead(conn, QList<Statement>{{sql, values}})
{
}

TNativeRead::TNativeRead(mv::Connection &conn, const QList<Statement> &statements) : m_source(std::make_unique<Source>(conn, statements))
{
    Source &s = *m_source;
    if (!statements.isEmpty())
        s.sql = statements[0].sql;
    if (!conn.isOpen())
        s.fail(QStringLiteral("数据库未连接"), QString());
    if (conn.kind() == mv::DbKind::Sqlite) {
        s.db = mvnative::driverHandle<sqlite3>(conn, {"sqlite3*"});
        if (!s.db)
            s.fail(QStringLiteral("数据库未连接"), QString());
        s.prepareSqlite();
        return;
    }
    s.pg = mvnative::driverHandle<PGconn>(conn, {"PGconn*", "pg_conn*"});
    if (!s.pg)
        s.fail(QStringLiteral("数据库未连接"), QString());
    if (statements.isEmpty())
        return;
    s.sendServer();
    s.takeServer();
}

TNativeRead::~TNativeRead() = default;

bool TNativeRead::next()
{
    Source &s = *m_source;
    for (;;) {
        if (nextInStatement())
            return true;
        // The next statement's rows, where there is one.
        if (s.db ? !s.stmt || !s.prepareSqlite() : !s.result || !s.takeServer())
            return false;
    }
}

bool TNativeRead::nextInStatement()
{
    Source &s = *m_source;
    if (s.db) {
        // A statement stepped past its end would start again.
        if (!s.stmt || s.done)
            return false;
        const int rc = sqlite3_step(s.stmt);
        if (rc == SQLITE_ROW)
            return true;
        s.done = true;
        if (rc != SQLITE_DONE)
            s.failSqlite();
        return false;
    }
    if (!s.result)
        return false;
    if (s.row < s.rows)
        ++s.row;
    return s.row < s.rows;
}

int TNativeRead::statement() const
{
    return m_source->reading - m_source->base;
}

bool TNativeRead::rowsInHand() const
{
    const Source &s = *m_source;
    return s.pg && !s.sent && s.taken == s.statements.size();
}

QString TNativeRead::text(int column) const
{
    const Source &s = *m_source;
    if (s.stmt) {
        // The file holds UTF-8: read as it is, without SQLite's conversion a character at a time.
        const unsigned char *v = sqlite3_column_text(s.stmt, column);
        return v ? mv::storedBytesText(QByteArrayView(reinterpret_cast<const char *>(v), sqlite3_column_bytes(s.stmt, column))) : QString();
    }
    if (PQgetisnull(s.result, s.row, column))
        return QString();
    return QString::fromUtf8(PQgetvalue(s.result, s.row, column), PQgetlength(s.result, s.row, column));
}

double TNativeRead::real(int column) const
{
    const Source &s = *m_source;
    if (s.stmt)
        return sqlite3_column_double(s.stmt, column);
    if (PQgetisnull(s.result, s.row, column))
        return 0;
    const char *v = PQgetvalue(s.result, s.row, column);
    const int n = PQgetlength(s.result, s.row, column);
    double value = 0;
    const auto [end, error] = std::from_chars(v, v + n, value);
    if (error == std::errc() && end == v + n)
        return value;
    // "Infinity", "NaN" and the like, as the C library reads them.
    return std::strtod(v, nullptr);
}

long long TNativeRead::integer(int column) const
{
    const Source &s = *m_source;
    if (s.stmt)
        return sqlite3_column_int64(s.stmt, column);
    if (PQgetisnull(s.result, s.row, column))
        return 0;
    return std::strtoll(PQgetvalue(s.result, s.row, column), nullptr, 10);
}

bool TNativeRead::isNull(int column) const
{
    const Source &s = *m_source;
    if (s.stmt)
        return sqlite3_column_type(s.stmt, column) == SQLITE_NULL;
    return PQgetisnull(s.result, s.row, column) != 0;
}

namespace {

// A value of the file database's current row. The column's value is taken once and asked
// its type and contents directly: each sqlite3_column_* call finds the column and checks the
// statement over again, which on a bill of thousands of lines cost more than stepping through
// its rows. The statement's connection runs nothing else meanwhile (see the header), so the
// value the library lends stays as it is until the next step.
mv::NativeValue sqliteNative(TNativeRead::Source &s, int column)
{
    mv::NativeValue v;
    sqlite3_value *value = sqlite3_column_value(s.stmt, column);
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL: break;
    case SQLITE_INTEGER:
        v.type = QMetaType::LongLong;
        v.integer = sqlite3_value_int64(value);
        break;
    case SQLITE_FLOAT:
        v.type = QMetaType::Double;
        v.real = sqlite3_value_double(value);
        break;
    case SQLITE_BLOB: {
        v.type = QMetaType::QByteArray;
        const void *bytes = sqlite3_value_blob(value);
        v.bytes = QByteArrayView(static_cast<const char *>(bytes), bytes ? sqlite3_value_bytes(value) : 0);
        break;
    }
    default: {
        // The file holds UTF-8: taken as it is, without SQLite's conversion a character at a time.
        v.type = QMetaType::QString;
        const unsigned char *text = sqlite3_value_text(value);
        // Only a failed allocation leaves a text without its characters (an empty one has "").
        if (!text)
            s.fail(QStringLiteral("内存不足"), QString::number(SQLITE_NOMEM));
        v.bytes = QByteArrayView(reinterpret_cast<const char *>(text), sqlite3_value_bytes(value));
        break;
    }
    }
    return v;
}

} // namespace

mv::NativeValue TNativeRead::native(int column) const
{
    Source &s = *m_source;
    if (s.stmt)
        return sqliteNative(s, column);
    mv::NativeValue v;
    if (PQgetisnull(s.result, s.row, column))
        return v;
    // By the column's type, as the server's driver reads it.
    switch (PQftype(s.result, column)) {
    case 16: // bool
        v.type = QMetaType::Bool;
        v.integer = PQgetvalue(s.result, s.row, column)[0] == 't';
        break;
    case 20: // int8
        v.type = QMetaType::LongLong;
        v.integer = integer(column);
        break;
    case 21: // int2
    case 23: // int4
        v.type = QMetaType::Int;
        v.integer = int(integer(column));
        break;
    case 700:  // float4
    case 701:  // float8
    case 1700: // numeric
        v.type = QMetaType::Double;
        v.real = real(column);
        break;
    default:
        v.type = QMetaType::QString;
        v.bytes = QByteArrayView(PQgetvalue(s.result, s.row, column), PQgetlength(s.result, s.row, column));
        break;
    }
    return v;
}

QVariant TNativeRead::value(int column) const
{
    return mv::variantOf(native(column));
}

int TNativeRead::columns() const
{
    const Source &s = *m_source;
    if (s.db)
        return s.stmt ? sqlite3_column_count(s.stmt) : 0;
    return s.result ? PQnfields(s.result) : 0;
}

QByteArray TNativeRead::stampPart(int width) const
{
    QVarLengthArray<mv::NativeValue, 64> values(std::max(width, 0));
    for (int c = 0; c < width; ++c)
        values[c] = native(c);
    return mv::RowsStamp::rowPart(values.data(), values.size());
}

long long TNativeRead::place(int column) const
{
    const Source &s = *m_source;
    // The file database's row number is a whole number as it stands.
    if (s.stmt || isNull(column))
        return integer(column);
    // "(page,line)", as the server writes a row's place.
    const char *v = PQgetvalue(s.result, s.row, column);
    const char *end = v + PQgetlength(s.result, s.row, column);
    unsigned long long page = 0, line = 0;
    if (v < end && *v == '(')
        ++v;
    v = std::from_chars(v, end, page).ptr;
    if (v < end && *v == ',')
        ++v;
    std::from_chars(v, end, line);
    return static_cast<long long>(page << 16 | (line & 0xffff));
}

TReadAhead::TReadAhead(mv::Connection &conn, std::unique_ptr<TNativeRead> read) : m_read(std::move(read))
{
    TNativeRead::Source &s = *m_read->m_source;
    // The file database runs a statement only as its rows are read: nothing to take ahead.
    if (!s.pg || !s.sent)
        return;
    s.aheadRunning = true;
    s.ahead = std::async(std::launch::async, [&s] { s.takeAhead(); }).share();
    conn.holdForReadAhead(s.ahead);
}

TReadAhead::~TReadAhead() = default;

QList<TNativeRead::Statement> TReadAhead::statements() const
{
    if (!m_read)
        return {};
    const TNativeRead::Source &s = *m_read->m_source;
    return s.statements.mid(s.reading + 1);
}

bool TReadAhead::same(const QList<TNativeRead::Statement> &statements) const
{
    const QList<TNativeRead::Statement> ahead = this->statements();
    bool same = !ahead.isEmpty() && ahead.size() == statements.size();
    for (qsizetype i = 0; same && i < ahead.size(); ++i)
        same = ahead[i].sql == statements[i].sql && ahead[i].values == statements[i].values;
    return same;
}

bool TReadAhead::takenWhole(const QList<TNativeRead::Statement> &statements) const
{
    if (!m_read || !same(statements))
        return false;
    TNativeRead::Source &s = *m_read->m_source;
    if (!s.ahead.valid())
        return false;
    s.ahead.wait();
    // The thread taking them has ended: what it changed is in hand here.
    const std::lock_guard<std::mutex> lock(s.handing);
    if (!s.sendFailure.isEmpty() || s.taken != s.statements.size() || s.held.size() != size_t(s.statements.size() - s.reading - 1))
        return false;
    return std::all_of(s.held.cbegin(), s.held.cend(), [](const PGresult *r) { return PQresultStatus(r) == PGRES_TUPLES_OK; });
}

std::unique_ptr<TNativeRead> TReadAhead::take(const QList<TNativeRead::Statement> &statements)
{
    if (!same(statements)) {
        m_read.reset();
        return nullptr;
    }
    TNativeRead::Source &s = *m_read->m_source;
    // Past the rows of the statement it stood at the end of.
    s.row = s.rows;
    s.base = s.reading + 1;
    return std::move(m_read);
}

TNativeRows::Cell TNativeRows::keep(const mv::NativeValue &v)
{
    Cell cell{};
    cell.type = v.type;
    if (v.type == QMetaType::QString || v.type == QMetaType::QByteArray) {
        cell.offset = qsizetype(m_texts.size());
        cell.size = int(v.bytes.size());
        m_texts.insert(m_texts.end(), v.bytes.data(), v.bytes.data() + v.bytes.size());
    } else if (v.type == QMetaType::Double) {
        cell.real = v.real;
    } else {
        cell.integer = v.integer;
    }
    return cell;
}

void TNativeRows::reserve(qsizetype rows)
{
    m_expected = std::max<qsizetype>(rows, 0);
    m_cells.reserve(std::size_t(m_expected) * std::size_t(m_width));
}

void TNativeRows::append(const TNativeRead &read)
{
    TNativeRead::Source &s = *read.m_source;
    // Rows the server gave are all in hand, and known in number: room for them at once.
    if (m_cells.empty() && m_expected == 0 && s.result)
        reserve(s.rows - s.row);
    for (int c = 0; c < m_width; ++c)
        m_cells.push_back(keep(s.stmt ? sqliteNative(s, c) : read.native(c)));
    // The texts' room from the first row's, for the rows the caller expects.
    if (m_expected > 1 && m_cells.size() == std::size_t(m_width))
        m_texts.reserve(m_texts.size() * std::size_t(m_expected) * 5 / 4);
}

bool TNativeRows::sortByWholeNumber(int column)
{
    const qsizetype n = size();
    bool sorted = true;
    for (qsizetype r = 0; r < n; ++r) {
        const Cell &c = cell(r, column);
        if (c.type != QMetaType::Int && c.type != QMetaType::LongLong)
            return false;
        sorted = sorted && (r == 0 || cell(r - 1, column).integer <= c.integer);
    }
    if (sorted)
        return true;
    std::vector<qsizetype> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return cell(a, column).integer < cell(b, column).integer; });
    std::vector<Cell> cells;
    cells.reserve(m_cells.size());
    for (qsizetype r : order)
        cells.insert(cells.end(), m_cells.begin() + r * m_width, m_cells.begin() + (r + 1) * m_width);
    m_cells = std::move(cells);
    return true;
}

mv::NativeValue TNativeRows::at(qsizetype row, int column) const
{
    const Cell &c = cell(row, column);
    mv::NativeValue v;
    v.type = c.type;
    if (c.type == QMetaType::QString || c.type == QMetaType::QByteArray)
        v.bytes = QByteArrayView(m_texts.data() + c.offset, c.size);
    else if (c.type == QMetaType::Double)
        v.real = c.real;
    else if (c.type != QMetaType::UnknownType)
        v.integer = c.integer;
    return v;
}

QString TNativeRows::text(qsizetype row, int column) const
{
    const Cell &c = cell(row, column);
    if (c.type == QMetaType::UnknownType)
        return QString();
    if (c.type == QMetaType::QString)
        return mv::storedBytesText(QByteArrayView(m_texts.data() + c.offset, c.size));
    return value(row, column).toString();
}

double TNativeRows::real(qsizetype row, int column) const
{
    const Cell &c = cell(row, column);
    switch (c.type) {
    case QMetaType::UnknownType: return 0;
    case QMetaType::Double: return c.real;
    case QMetaType::Int:
    case QMetaType::LongLong: return double(c.integer);
    default: return value(row, column).toDouble();
    }
}

QByteArray TNativeRows::stampPart(qsizetype row) const
{
    QVarLengthArray<mv::NativeValue, 64> values(m_width);
    for (int c = 0; c < m_width; ++c)
        values[c] = at(row, c);
    return mv::RowsStamp::rowPart(values.data(), values.size());
}
