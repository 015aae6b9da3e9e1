/*
 * Times bare database work on SQLite through its C interface and on PostgreSQL through libpq,
 * giving floors that other timings can be compared with. A Target says which of the two to open,
 * and Rows carries the values in both directions. The timed inserts, reads and statement runs open
 * a connection of their own, usually do the work once beforehand, and then start the clock. A
 * change of a stored bill is first described in a ChangeWork by setBillChange, addTotalsChange and
 * addTotalsExamined; runChange times it in one of three ways, and changeFloorRuns repeats that,
 * checks the rows left behind and adds up the fastest steps through changeFloor.
 */
#include "BenchFloor.h"

#include "Database.h"

#include <QSqlDatabase>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <libpq-fe.h>
#include <limits>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <unordered_map>
#include <zlib.h>

namespace benchfloor {

namespace {

using Clock = std::chrono::steady_clock;

// Where the values read go, so that reading them is not optimised away.
volatile double g_sink = 0;

// The clock is the steady one, so an adjustment of the system time during a run cannot distort a
// figure.
double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A caller that does not want the message may pass null, which is why the code here reports
// through this helper instead of writing to the pointer.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// ---- SQLite ----------------------------------------------------------------------------

struct SqliteCloser {
    // The v2 form of closing puts the real close off until outstanding statements are finalised,
    // so a statement that outlives its connection's pointer does not make the close fail.
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using SqlitePtr = std::unique_ptr<sqlite3, SqliteCloser>;

struct StatementCloser {
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementCloser>;

// Opened for reading and writing but without the flag to create, so a wrong file name is an error
// and not a new empty database.
SqlitePtr openSqlite(const Target &target, QString *error)
{
    sqlite3 *db = nullptr;
    // SQLite may hand back a connection even when opening fails. It carries the message, so the
    // text is copied first and the connection closed afterwards.
    if (sqlite3_open_v2(target.file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        setError(error, QString::fromUtf8(db ? sqlite3_errmsg(db) : "cannot open"));
        sqlite3_close_v2(db);
        return {};
    }
    // A lock held by another connection is waited for, up to 10 seconds, before a statement fails
    // as busy.
    sqlite3_busy_timeout(db, 10000);
    // The program's connection keeps up to 4,096 dirty pages for the commit (it sets the same
    // when it opens); a floor spilling pages to the file mid-transaction is slower than it need
    // be.
    sqlite3_exec(db, "pragma cache_spill=4096", nullptr, nullptr, nullptr);
    return SqlitePtr(db);
}

// SQLite allocates the message and the caller has to release it with sqlite3_free. With no message
// the fixed word is reported, and freeing null does nothing.
bool sqliteExec(sqlite3 *db, const std::string &sql, QString *error)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    setError(error, QString::fromUtf8(message ? message : "failed"));
    sqlite3_free(message);
    return false;
}

StatementPtr sqlitePrepare(sqlite3 *db, const std::string &sql, QString *error)
{
    sqlite3_stmt *s = nullptr;
    // The persistent flag tells SQLite that the statement will be kept and reused. No tail pointer
    // is asked for, so a single statement is expected in sql; text after the first would be
    // ignored.
    if (sqlite3_prepare_v3(db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
        setError(error, QString::fromUtf8(sqlite3_errmsg(db)));
        return {};
    }
    return StatementPtr(s);
}

// Writes one insert with a group of question marks per row. Two columns and three rows give
// "insert into t(a,b) values(?,?),(?,?),(?,?)"; the values must then be bound row after row in the
// order of columns.
std::string insertSql(const QString &table, const QStringList &columns, std::size_t rowsPerStatement)
{
    std::string row = "(";
    for (int i = 0; i < columns.size(); ++i)
        row += i ? ",?" : "?";
    row += ")";
    std::string sql = "insert into " + table.toStdString() + "(" + columns.join(QLatin1Char(',')).toStdString() + ") values";
    for (std::size_t r = 0; r < rowsPerStatement; ++r) {
        if (r)
            sql += ',';
        sql += row;
    }
    return sql;
}

// Binds the values of columns [from, to) of a row after parameter at.
bool bindValues(sqlite3_stmt *s, int &at, const Rows &rows, std::size_t row, int from, int to)
{
    // The counter is raised before the bind because SQLite numbers parameters from 1. It belongs
    // to the caller and keeps running, so with two columns the second row fills parameters 3 and
    // 4.
    for (int c = from; c < to; ++c) {
        const Value &v = rows.at(row, c);
        int rc = SQLITE_OK;
        ++at;
        switch (v.kind) {
        case Value::Null: rc = sqlite3_bind_null(s, at); break;
        case Value::Integer: rc = sqlite3_bind_int64(s, at, v.integer); break;
        case Value::Real: rc = sqlite3_bind_double(s, at, v.real); break;
        // SQLITE_STATIC makes SQLite use the text where it lies, without a copy. The Rows must
        // therefore stay alive and unchanged until the statement has been stepped.
        case Value::Text: rc = sqlite3_bind_text(s, at, v.text.data(), int(v.text.size()), SQLITE_STATIC); break;
        }
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

bool bindRow(sqlite3_stmt *s, int &at, const Rows &rows, std::size_t row)
{
    return bindValues(s, at, rows, row, 0, rows.width());
}

// Inserts one table's rows inside whatever transaction the caller has open. The statements in
// before run even when there are no rows to insert.
bool sqliteInsertOne(sqlite3 *db, const TableInsert &t, QString *error)
{
    for (const QString &statement : t.before)
        if (!sqliteExec(db, statement.toStdString(), error))
            return false;
    const Rows &rows = t.rows;
    if (rows.count() == 0)
        return true;
    // A new limit of -1 leaves the limit as it is and just returns it.
    const int limit = sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, -1);
    // As many rows as the parameters allow, but at most 500 and at least 1. With 10 columns and a
    // limit of 999 that is 99 rows; with a limit of 32766 the cap of 500 applies.
    const std::size_t perStatement = std::max<std::size_t>(1, std::min<std::size_t>(500, std::size_t(limit / std::max(1, rows.width()))));
    // The integer division rounds down to full batches: 1234 rows at 500 a statement give 1000
    // here, and the other 234 go through a second statement below.
    const std::size_t whole = rows.count() / perStatement * perStatement;
    auto runBatch = [&](sqlite3_stmt *s, std::size_t from, std::size_t count) {
        int at = 0;
        for (std::size_t r = from; r < from + count; ++r)
            if (!bindRow(s, at, rows, r))
                return false;
        const bool ok = sqlite3_step(s) == SQLITE_DONE;
        // A stepped statement must be reset before new values can be bound to it. The old bindings
        // need no clearing, since the next batch has the same number of parameters and overwrites
        // them.
        sqlite3_reset(s);
        return ok;
    };
    if (whole > 0) {
        StatementPtr s = sqlitePrepare(db, insertSql(t.table, t.columns, perStatement), error);
        if (!s)
            return false;
        for (std::size_t from = 0; from < whole; from += perStatement)
            if (!runBatch(s.get(), from, perStatement)) {
                setError(error, QString::fromUtf8(sqlite3_errmsg(db)));
                return false;
            }
    }
    // The leftover rows need a statement of their own, because the number of value groups is fixed
    // in the SQL text.
    if (whole < rows.count()) {
        StatementPtr s = sqlitePrepare(db, insertSql(t.table, t.columns, rows.count() - whole), error);
        if (!s || !runBatch(s.get(), whole, rows.count() - whole)) {
            setError(error, QString::fromUtf8(sqlite3_errmsg(db)));
            return false;
        }
    }
    return true;
}

// Runs the whole insert twice on one connection, the first time undone. The statements in before
// lie inside the transaction, so the rollback takes them back too and the timed run meets the same
// tables. A failure returns -1; closing the connection then drops the open transaction.
double sqliteInsert(const Target &target, const std::vector<TableInsert> &tables, QString *error)
{
    SqlitePtr db = openSqlite(target, error);
    if (!db)
        return -1;
    // Warm: the same work once, rolled back, so that the timed run finds the schema read and
    // the pages cached as the program's long-open connection does.
    if (!sqliteExec(db.get(), "begin", error))
        return -1;
    for (const TableInsert &t : tables)
        if (!sqliteInsertOne(db.get(), t, error))
            return -1;
    if (!sqliteExec(db.get(), "rollback", error))
        return -1;
    const auto start = Clock::now();
    if (!sqliteExec(db.get(), "begin", error))
        return -1;
    for (const TableInsert &t : tables)
        if (!sqliteInsertOne(db.get(), t, error))
            return -1;
    // The commit is inside the measured time, so the cost of getting the changes into the file is
    // counted.
    if (!sqliteExec(db.get(), "commit", error))
        return -1;
    return secondsSince(start);
}

// ---- PostgreSQL ------------------------------------------------------------------------

struct PgCloser {
    void operator()(PGconn *c) const { PQfinish(c); }
};
using PgPtr = std::unique_ptr<PGconn, PgCloser>;

// PQclear releases the result with its values, so a pointer from PQgetvalue is good for as long as
// the owning ResultPtr lives.
struct ResultCloser {
    void operator()(PGresult *r) const { PQclear(r); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultCloser>;

PgPtr openPg(const Target &target, QString *error)
{
    PgPtr c(PQconnectdb(target.conninfo.c_str()));
    // libpq returns a connection object even when connecting fails, and the reason is read from
    // it; null means that not even the object could be allocated.
    if (!c || PQstatus(c.get()) != CONNECTION_OK) {
        setError(error, QString::fromUtf8(c ? PQerrorMessage(c.get()) : "cannot connect"));
        return {};
    }
    return c;
}

bool pgExec(PGconn *c, const std::string &sql, QString *error)
{
    // PQexec accepts several statements in one text and returns the last result, or the failing
    // one. runChange uses this to send two settings at once. If there is no result at all,
    // PQresultStatus reports a fatal error, so null needs no test.
    ResultPtr r(PQexec(c, sql.c_str()));
    const ExecStatusType status = PQresultStatus(r.get());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return true;
    setError(error, QString::fromUtf8(PQerrorMessage(c)));
    return false;
}

// One value in COPY's text form.
void appendCopyValue(std::string &out, const Value &v)
{
    // 32 characters are enough: a 64-bit integer takes at most 20 and the shortest exact form of a
    // double at most 24. That form reads back as the same double, so nothing is rounded on the
    // way.
    char number[32];
    switch (v.kind) {
    // Backslash followed by N stands for null in this format. Since a backslash within a text is
    // doubled below, a text that happens to contain those two characters is not mistaken for a
    // null.
    case Value::Null: out += "\\N"; return;
    case Value::Integer: out.append(number, std::to_chars(number, number + sizeof number, v.integer).ptr); return;
    case Value::Real: out.append(number, std::to_chars(number, number + sizeof number, v.real).ptr); return;
    case Value::Text:
        for (char ch : v.text) {
            // Tab separates the columns and newline ends the row, so both must be escaped within a
            // value, as must the backslash that does the escaping.
            switch (ch) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += ch;
            }
        }
        return;
    }
}

// Loads one table through COPY, which spares a statement per row. The connection goes into copy
// mode, takes the text in pieces and has to be brought out of it again before it accepts another
// command.
bool pgInsertOne(PGconn *c, const TableInsert &t, QString *error)
{
    for (const QString &statement : t.before)
        if (!pgExec(c, statement.toStdString(), error))
            return false;
    const Rows &rows = t.rows;
    if (rows.count() == 0)
        return true;
    {
        ResultPtr r(
            PQexec(c, ("copy " + t.table.toStdString() + "(" + t.columns.join(QLatin1Char(',')).toStdString() + ") from stdin").c_str()));
        if (PQresultStatus(r.get()) != PGRES_COPY_IN) {
            setError(error, QString::fromUtf8(PQerrorMessage(c)));
            return false;
        }
    }
    // Rows are gathered and sent in pieces of about 64 KB. The reserve is twice that, so a piece
    // that runs a little over the mark does not make the buffer reallocate.
    std::string buffer;
    buffer.reserve(1 << 17);
    for (std::size_t r = 0; r < rows.count(); ++r) {
        for (int col = 0; col < rows.width(); ++col) {
            if (col)
                buffer += '\t';
            appendCopyValue(buffer, rows.at(r, col));
        }
        buffer += '\n';
        // The second condition sends the last, usually smaller, piece; without it the rows
        // gathered since the previous send would be lost.
        if (buffer.size() >= (1 << 16) || r + 1 == rows.count()) {
            if (PQputCopyData(c, buffer.data(), int(buffer.size())) != 1) {
                setError(error, QString::fromUtf8(PQerrorMessage(c)));
                return false;
            }
            buffer.clear();
        }
    }
    // Null as the message ends the data normally; a text here would make the server abandon the
    // copy.
    if (PQputCopyEnd(c, nullptr) != 1) {
        setError(error, QString::fromUtf8(PQerrorMessage(c)));
        return false;
    }
    bool copied = true;
    // The server's verdict on the data comes after the end mark, so a bad value shows up here and
    // not while sending. Results are fetched until null because libpq stays busy with the copy
    // until then.
    while (PGresult *r = PQgetResult(c)) {
        copied = copied && PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
    }
    if (!copied)
        setError(error, QString::fromUtf8(PQerrorMessage(c)));
    return copied;
}

// The counterpart of sqliteInsert with the same order: everything once and rolled back, then the
// clock, then begin to commit. Connecting and the first pass lie outside the figure, and a failure
// at either gives -1.
double pgInsert(const Target &target, const std::vector<TableInsert> &tables, QString *error)
{
    PgPtr c = openPg(target, error);
    if (!c)
        return -1;
    // Warm: the same work once, rolled back (the session's catalogue caches filled, the
    // table's pages in the server's buffers), as the program's connection has it.
    if (!pgExec(c.get(), "begin", error))
        return -1;
    for (const TableInsert &t : tables)
        if (!pgInsertOne(c.get(), t, error))
            return -1;
    if (!pgExec(c.get(), "rollback", error))
        return -1;
    const auto start = Clock::now();
    if (!pgExec(c.get(), "begin", error))
        return -1;
    for (const TableInsert &t : tables)
        if (!pgInsertOne(c.get(), t, error))
            return -1;
    if (!pgExec(c.get(), "commit", error))
        return -1;
    return secondsSince(start);
}

} // namespace

// A SQLite connection is reduced to its file name, a PostgreSQL one to a connection string. The
// benchmark thus opens the same database but not through Qt, whose driver would add its own cost.
Target targetOf(const mv::Connection &conn)
{
    Target t;
    const QSqlDatabase db = conn.db();
    if (conn.kind() == mv::DbKind::Sqlite) {
        t.file = db.databaseName().toStdString();
        return t;
    }
    t.server = true;
    // libpq takes the last of a repeated key, so the benchmark's database wins over the one
    // the variable may name.
    t.conninfo = qgetenv("MORVANE_PG_DSN").toStdString() + " dbname=" + db.databaseName().toStdString();
    return t;
}

// The first row fixes the width for the whole set. With a width of 3, a later row of 2 values gets
// a null at the end and a row of 4 loses its last value, so the flat list of values stays
// divisible into rows.
void Rows::add(const QVariantList &row)
{
    if (m_width == 0)
        m_width = int(row.size());
    for (int c = 0; c < m_width; ++c) {
        const QVariant v = c < row.size() ? row[c] : QVariant();
        Value out;
        if (v.isNull()) {
            out.kind = Value::Null;
        } else {
            // A bool is kept as the integer 0 or 1. Types not named here, such as strings, go in
            // as the text QVariant makes of them.
            switch (v.metaType().id()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
            case QMetaType::Bool:
                out.kind = Value::Integer;
                out.integer = v.toLongLong();
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                out.kind = Value::Real;
                out.real = v.toDouble();
                break;
            default: out.kind = Value::Text; out.text = v.toString().toStdString();
            }
        }
        m_values.push_back(std::move(out));
    }
}

// The one-table form: it wraps its arguments in a TableInsert and shares the timing with
// insertTables.
double insertRows(const Target &target, const QString &table, const QStringList &columns, const Rows &rows, QString *error,
                  const QStringList &before)
{
    return insertTables(target, {TableInsert{table, columns, rows, before}}, error);
}

// The tables are written in the order given and in a single transaction, so a table that others
// refer to should come before them. The result is in seconds, or -1 with the reason in error.
double insertTables(const Target &target, const std::vector<TableInsert> &tables, QString *error)
{
    return target.server ? pgInsert(target, tables, error) : sqliteInsert(target, tables, error);
}
namespace {

// Steps a prepared statement to its end, every value of every row fetched (with bytes, every
// value's text appended to them), counting rows and values into out; false with *error set
// when the statement failed.
bool sqliteFetchAll(sqlite3 *db, sqlite3_stmt *s, ReadResult &out, QByteArray *bytes, QString *error)
{
    // The column count is asked for once, since it is fixed by the prepared statement and does not
    // depend on the row.
    const int width = sqlite3_column_count(s);
    double sum = 0;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        ++out.rows;
        for (int col = 0; col < width; ++col) {
            ++out.values;
            if (bytes) {
                // The text is fetched before its length: for a number, sqlite3_column_text makes
                // the text first, and sqlite3_column_bytes then measures it. A null value adds
                // nothing to bytes.
                const unsigned char *v = sqlite3_column_text(s, col);
                bytes->append(reinterpret_cast<const char *>(v), sqlite3_column_bytes(s, col));
                continue;
            }
            // Each value is read in its stored type, so no conversion is timed. Adding it to sum
            // gives the read a result that is used.
            switch (sqlite3_column_type(s, col)) {
            case SQLITE_INTEGER: sum += double(sqlite3_column_int64(s, col)); break;
            case SQLITE_FLOAT: sum += sqlite3_column_double(s, col); break;
            case SQLITE_NULL: break;
            default: sum += sqlite3_column_bytes(s, col) + (sqlite3_column_text(s, col) ? 0 : 1);
            }
        }
    }
    g_sink = g_sink + sum;
    // The loop ends on the first code that is not a row. Anything but SQLITE_DONE means the read
    // broke off part way, with the rows seen so far already counted in out.
    if (rc != SQLITE_DONE) {
        setError(error, QString::fromUtf8(sqlite3_errmsg(db)));
        return false;
    }
    return true;
}

// Runs one select and times it from sending or preparing to the last value. The seconds are filled
// in on success alone, so they tell a finished read from a failed one, while the counts may
// already hold part of a broken SQLite read.
ReadResult selectRows(const Target &target, const QString &sql, QByteArray *bytes, QString *error, bool warm)
{
    ReadResult out;
    const std::string text = sql.toStdString();
    if (target.server) {
        PgPtr c = openPg(target, error);
        if (!c)
            return out;
        // The temporary owner frees the warming result at the end of this statement, before the
        // clock starts. Its outcome is not looked at, because the timed run sends the same text
        // and reports an error itself.
        if (warm)
            ResultPtr(PQexec(c.get(), text.c_str()));
        const auto start = Clock::now();
        ResultPtr r(PQexec(c.get(), text.c_str()));
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
            setError(error, QString::fromUtf8(PQerrorMessage(c.get())));
            return out;
        }
        const int rows = PQntuples(r.get()), width = PQnfields(r.get());
        long long length = 0;
        for (int i = 0; i < rows; ++i)
            for (int col = 0; col < width; ++col) {
                // Both the pointer and the length are fetched, since a value may not be cut off at
                // a zero byte. The bytes are in the server's text form, as PQexec asks for no
                // other.
                const char *v = PQgetvalue(r.get(), i, col);
                const int n = PQgetlength(r.get(), i, col);
                length += n;
                if (bytes)
                    bytes->append(v, n);
            }
        out.rows = rows;
        out.values = (long long)rows * width;
        g_sink = g_sink + double(length);
        out.seconds = secondsSince(start);
        return out;
    }
    SqlitePtr db = openSqlite(target, error);
    if (!db)
        return out;
    // The warming statement lives in the if alone and is finalised before the clock starts, so the
    // timed run prepares its own and includes that cost.
    if (warm)
        if (StatementPtr first = sqlitePrepare(db.get(), text, error))
            while (sqlite3_step(first.get()) == SQLITE_ROW) {
            }
    const auto start = Clock::now();
    StatementPtr s = sqlitePrepare(db.get(), text, error);
    if (!s)
        return out;
    if (!sqliteFetchAll(db.get(), s.get(), out, bytes, error))
        return out;
    out.seconds = secondsSince(start);
    return out;
}

} // namespace

// The timed run also copies the text of the values into bytes when it is given, and that copying
// is part of the seconds.
ReadResult selectAll(const Target &target, const QString &sql, QByteArray *bytes, QString *error)
{
    return selectRows(target, sql, bytes, error, true);
}

// Passes no byte array, so the values are fetched but not collected and the figure holds the
// reading alone.
ReadResult selectAllWarm(const Target &target, const QString &sql, QString *error)
{
    return selectRows(target, sql, nullptr, error, true);
}

namespace {

// One query's rows through libpq, every value fetched; seconds, -1 on failure.
double pgQueryRead(PGconn *c, const std::string &sql, ReadResult &counts, QString *error)
{
    // The clock covers sending, the server's work, the transfer and the walk over the values,
    // because PQexec returns once the whole result has arrived.
    const auto start = Clock::now();
    ResultPtr r(PQexec(c, sql.c_str()));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
        setError(error, QString::fromUtf8(PQerrorMessage(c)));
        return -1;
    }
    const int rows = PQntuples(r.get()), width = PQnfields(r.get());
    // The first character of each value is looked at as well as its length. This works for null
    // and empty values too: libpq returns a pointer to an empty string for them.
    long long length = 0;
    for (int i = 0; i < rows; ++i)
        for (int col = 0; col < width; ++col)
            length += PQgetlength(r.get(), i, col) + (PQgetvalue(r.get(), i, col)[0] ? 0 : 1);
    g_sink = g_sink + double(length);
    // Assigned and not added, so calling twice with the same counts, as selectTables does, does
    // not count the rows double.
    counts.rows = rows;
    counts.values = (long long)rows * width;
    return secondsSince(start);
}

// The same rows as COPY (…) TO STDOUT in its text form, every byte taken; seconds, -1.
double pgCopyRead(PGconn *c, const std::string &sql, QString *error)
{
    const auto start = Clock::now();
    {
        // The select is put in parentheses within the copy command, so it must come without a
        // closing semicolon.
        ResultPtr r(PQexec(c, ("copy (" + sql + ") to stdout").c_str()));
        if (PQresultStatus(r.get()) != PGRES_COPY_OUT) {
            setError(error, QString::fromUtf8(PQerrorMessage(c)));
            return -1;
        }
    }
    long long length = 0;
    char *buffer = nullptr;
    int n;
    // A positive number is the length of one piece of data, in a buffer that libpq allocated and
    // the caller frees. In this waiting mode -1 means the data has ended and -2 that there was an
    // error, which the test after the loop separates.
    while ((n = PQgetCopyData(c, &buffer, 0)) > 0) {
        length += n;
        PQfreemem(buffer);
    }
    bool ok = n == -1;
    // The final status follows the data and must be collected to learn whether the copy succeeded,
    // and to free the connection for the next query.
    while (PGresult *r = PQgetResult(c)) {
        ok = ok && PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
    }
    if (!ok) {
        setError(error, QString::fromUtf8(PQerrorMessage(c)));
        return -1;
    }
    g_sink = g_sink + double(length);
    return secondsSince(start);
}

} // namespace

// Reads several selects over one connection and adds up their times. One failure ends the whole
// read without setting the seconds, though the counts of the selects already finished stay in the
// result.
ReadResult selectTables(const Target &target, const QStringList &sqls, QString *error)
{
    ReadResult out;
    double seconds = 0;
    if (target.server) {
        PgPtr c = openPg(target, error);
        if (!c)
            return out;
        for (const QString &sql : sqls) {
            const std::string text = sql.toStdString();
            ReadResult counts;
            // This first read is the warm-up, and its time is used just to notice a failure. The
            // two reads after it then compete on equal terms.
            if (pgQueryRead(c.get(), text, counts, error) < 0)
                return out;
            const double query = pgQueryRead(c.get(), text, counts, error);
            const double copy = pgCopyRead(c.get(), text, error);
            if (query < 0 || copy < 0)
                return out;
            // The faster of the two ways counts, select by select: 0.30 s as a query and 0.20 s as
            // a copy add 0.20 s.
            seconds += std::min(query, copy);
            out.rows += counts.rows;
            out.values += counts.values;
        }
        out.seconds = seconds;
        return out;
    }
    SqlitePtr db = openSqlite(target, error);
    if (!db)
        return out;
    for (const QString &sql : sqls) {
        const std::string text = sql.toStdString();
        // The first pass warms the cache and the second is counted. Both prepare the statement
        // anew, so preparing is part of the counted time.
        for (int pass = 0; pass < 2; ++pass) {
            const auto start = Clock::now();
            StatementPtr st = sqlitePrepare(db.get(), text, error);
            ReadResult counts;
            if (!st || !sqliteFetchAll(db.get(), st.get(), counts, nullptr, error))
                return out;
            if (pass == 1) {
                seconds += secondsSince(start);
                out.rows += counts.rows;
                out.values += counts.values;
            }
        }
    }
    out.seconds = seconds;
    return out;
}

// Reads a result into Rows and reports the seconds this took, storing included. The column names
// are replaced, but the values are appended to rows, so the caller should pass an empty one.
double readRows(const Target &target, const QString &sql, Rows &rows, QStringList &columns, QString *error)
{
    const std::string text = sql.toStdString();
    columns.clear();
    if (target.server) {
        PgPtr c = openPg(target, error);
        if (!c)
            return -1;
        const auto start = Clock::now();
        ResultPtr r(PQexec(c.get(), text.c_str()));
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
            setError(error, QString::fromUtf8(PQerrorMessage(c.get())));
            return -1;
        }
        const int count = PQntuples(r.get()), width = PQnfields(r.get());
        for (int col = 0; col < width; ++col)
            columns.append(QString::fromUtf8(PQfname(r.get(), col)));
        for (int i = 0; i < count; ++i)
            for (int col = 0; col < width; ++col) {
                Value v;
                // PQgetvalue gives an empty string for null as well as for an empty text, so null
                // has to be asked for separately. Non-null values from the server are stored as
                // Text, whatever the column's type, whereas the SQLite branch below keeps integers
                // and reals as such.
                if (!PQgetisnull(r.get(), i, col)) {
                    v.kind = Value::Text;
                    v.text.assign(PQgetvalue(r.get(), i, col), std::size_t(PQgetlength(r.get(), i, col)));
                }
                // Values arrive one at a time, row by row; the width passed along tells Rows where
                // a row ends.
                rows.addValue(std::move(v), width);
            }
        return secondsSince(start);
    }
    SqlitePtr db = openSqlite(target, error);
    if (!db)
        return -1;
    const auto start = Clock::now();
    StatementPtr s = sqlitePrepare(db.get(), text, error);
    if (!s)
        return -1;
    const int width = sqlite3_column_count(s.get());
    for (int col = 0; col < width; ++col)
        columns.append(QString::fromUtf8(sqlite3_column_name(s.get(), col)));
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW)
        for (int col = 0; col < width; ++col) {
            Value v;
            switch (sqlite3_column_type(s.get(), col)) {
            case SQLITE_INTEGER:
                v.kind = Value::Integer;
                v.integer = sqlite3_column_int64(s.get(), col);
                break;
            case SQLITE_FLOAT:
                v.kind = Value::Real;
                v.real = sqlite3_column_double(s.get(), col);
                break;
            case SQLITE_NULL: break;
            default:
                v.kind = Value::Text;
                v.text.assign(reinterpret_cast<const char *>(sqlite3_column_text(s.get(), col)),
                              std::size_t(sqlite3_column_bytes(s.get(), col)));
            }
            rows.addValue(std::move(v), width);
        }
    if (rc != SQLITE_DONE) {
        setError(error, QString::fromUtf8(sqlite3_errmsg(db.get())));
        return -1;
    }
    return secondsSince(start);
}

// Times a list of statements as one transaction. The same lambda does both passes, told by its
// argument whether to end in a rollback or a commit, so the two cannot drift apart.
double runStatements(const Target &target, const QStringList &statements, QString *error, const QStringList &afterWarm)
{
    // Warm: the statements run once and rolled back before the timed run, on the same
    // connection.
    if (target.server) {
        PgPtr c = openPg(target, error);
        if (!c)
            return -1;
        auto run = [&](const char *end) {
            if (!pgExec(c.get(), "begin", error))
                return false;
            for (const QString &s : statements)
                if (!pgExec(c.get(), s.toStdString(), error))
                    return false;
            return pgExec(c.get(), end, error);
        };
        if (!run("rollback"))
            return -1;
        // These statements run between the two passes, outside a transaction and before the clock.
        // They take effect for good, and the timed run starts from the state they leave.
        for (const QString &s : afterWarm)
            if (!pgExec(c.get(), s.toStdString(), error))
                return -1;
        const auto start = Clock::now();
        if (!run("commit"))
            return -1;
        return secondsSince(start);
    }
    SqlitePtr db = openSqlite(target, error);
    if (!db)
        return -1;
    // Statements over many rows: with the page cache the program takes for its own rebuilds
    // (256 MB), the fastest plain way; with the default 2 MB, a move of 225,000 lines reads
    // the same index pages again and again, no faster than the program's own.
    if (!sqliteExec(db.get(), "pragma cache_size=-262144", error))
        return -1;
    // The commit belongs to the timed pass, as on the server. When a statement fails the lambda
    // returns with the transaction still open, and closing the connection discards it.
    auto run = [&](const char *end) {
        if (!sqliteExec(db.get(), "begin", error))
            return false;
        for (const QString &s : statements)
            if (!sqliteExec(db.get(), s.toStdString(), error))
                return false;
        return sqliteExec(db.get(), end, error);
    };
    if (!run("rollback"))
        return -1;
    for (const QString &s : afterWarm)
        if (!sqliteExec(db.get(), s.toStdString(), error))
            return -1;
    const auto start = Clock::now();
    if (!run("commit"))
        return -1;
    return secondsSince(start);
}

// ---- A change of a stored bill ---------------------------------------------------------

namespace {

// Gives a value the text that is sent to the server or used in a key. Null comes out as an empty
// text, so code that must tell the two apart checks the kind itself, as runPg, execPg and keyText
// do.
std::string valueText(const Value &v)
{
    char number[32];
    switch (v.kind) {
    case Value::Integer: return std::string(number, std::to_chars(number, number + sizeof number, v.integer).ptr);
    case Value::Real: return std::string(number, std::to_chars(number, number + sizeof number, v.real).ptr);
    case Value::Text: return v.text;
    case Value::Null: break;
    }
    return {};
}

// Where the rows of a step lie in their table, learnt from reads that give each row's place
// (the file's rowid, the server's ctid) beside its key: the key's text as the driver gives
// it names the row's index in the step. A read whose first column is that index (ordinal)
// builds the names; the others fill in the places.
struct Places {
    // Names of the key columns. keyColumns looks them up in the result of a read, so they must
    // match its column names apart from case.
    QStringList keys;
    // True while learnKeys runs and false afterwards: it decides whether takePlace treats the
    // first column as the row's index or as its place.
    bool ordinal = false;
    std::unordered_map<std::string, std::size_t> indexOf;
    // rowids serves the file and tids the server; the list that does not apply stays empty. Both
    // are indexed by the row's number in the step and not by the order in which rows are read.
    std::vector<long long> rowids;
    std::vector<std::string> tids;
};

// Marks a row whose place has not been read yet. In tids the empty string does the same job.
constexpr long long kNoRowid = std::numeric_limits<long long>::min();

// Where the key's columns stand in a read's columns (the first column of each name after
// the place or the index).
template <typename NameOf>
std::vector<int> keyColumns(const QStringList &keys, int width, NameOf nameOf)
{
    // The search starts at column 1 because column 0 holds the place or index. Case is ignored
    // since the server returns unquoted names in lower case. A key that is not found is left out,
    // making the result shorter than keys.
    std::vector<int> at;
    for (const QString &key : keys)
        for (int c = 1; c < width; ++c)
            if (key.compare(QString::fromUtf8(nameOf(c)), Qt::CaseInsensitive) == 0) {
                at.push_back(c);
                break;
            }
    return at;
}

// One connection of either kind, each statement prepared once and reused.
class ChangeDb {
public:
    // A failed open leaves the pointer empty and the reason in error, and the caller must ask ok()
    // before using the object. The error pointer is kept for later failures, so it has to outlive
    // the object.
    ChangeDb(const Target &target, QString *error) : m_server(target.server), m_error(error)
    {
        if (m_server)
            m_pg = openPg(target, error);
        else
            m_lite = openSqlite(target, error);
    }
    bool ok() const { return m_server ? bool(m_pg) : bool(m_lite); }
    // Returns false so that a check can set its message and fail in one expression, as the end of
    // learnKeys does.
    bool fail(const QString &text)
    {
        setError(m_error, text);
        return false;
    }
    bool server() const { return m_server; }
    bool exec(const std::string &sql) { return m_server ? pgExec(m_pg.get(), sql, m_error) : sqliteExec(m_lite.get(), sql, m_error); }
    bool insert(const TableInsert &t) { return m_server ? pgInsertOne(m_pg.get(), t, m_error) : sqliteInsertOne(m_lite.get(), t, m_error); }
    // Asks the SQLite connection, so it may be called for a file target alone; the callers test
    // server() first.
    std::size_t maxParameters() const { return std::size_t(sqlite3_limit(m_lite.get(), SQLITE_LIMIT_VARIABLE_NUMBER, -1)); }

    // The server's types of a table's columns, so that each parameter says what it is (the
    // values go as text, real numbers in their shortest exact form). Read before any clock.
    bool loadTypes(const QString &table)
    {
        // A table already loaded is not asked for again, so the calls for several steps on one
        // table cost one query. The names are lower-cased to match the way the server folds
        // unquoted names.
        if (!m_server || m_types.count(table.toLower()))
            return true;
        const std::string name = table.toLower().toStdString();
        const char *values[] = {name.c_str()};
        // The cast to regclass makes an unknown table an error instead of an empty list. The
        // conditions leave out system columns and dropped ones, which still have entries in the
        // catalogue.
        ResultPtr r(PQexecParams(m_pg.get(),
                                 "select attname, format_type(atttypid, atttypmod) from pg_attribute where attrelid = $1::regclass "
                                 "and attnum > 0 and not attisdropped",
                                 1, nullptr, values, nullptr, nullptr, 0));
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
            setError(m_error, QString::fromUtf8(PQerrorMessage(m_pg.get())));
            return false;
        }
        // The entry is created after the query has succeeded, so a failure does not leave an empty
        // one that a later call would take for loaded.
        auto &types = m_types[table.toLower()];
        for (int i = 0; i < PQntuples(r.get()); ++i)
            types[QString::fromUtf8(PQgetvalue(r.get(), i, 0)).toLower()] = PQgetvalue(r.get(), i, 1);
        return true;
    }

    // Parameter n for a value of table.column: "?n" in the file, "$n::type" on the server.
    std::string parameter(int n, const QString &table, const QString &column) const
    {
        if (!m_server)
            return "?" + std::to_string(n);
        // at() throws when the table has not been through loadTypes or has no such column, so the
        // types must be loaded before SQL is built. The third parameter for a column of type
        // bigint reads "$3::bigint".
        return "$" + std::to_string(n) + "::" + m_types.at(table.toLower()).at(column.toLower());
    }

    // Runs sql with the values of rows [from, from + count) bound one after another, every
    // value it returns fetched.
    // places, when given, takes each row's place (or index) by its key. On the server, asArrays
    // sends each column's values as one array even for one row.
    bool run(const std::string &sql, const Rows &rows, std::size_t from, std::size_t count, Places *places = nullptr, bool asArrays = false)
    {
        return m_server ? runPg(sql, rows, from, count, places, asArrays) : runLite(sql, rows, from, count, places);
    }

    // The file's rows of k updated in the columns after its keys by their rowids, one
    // prepared statement a row, in rowid order.
    bool updateByRowid(const std::string &sql, const KeyedRows &k, const std::vector<long long> &rowids)
    {
        // The reference is to the slot in the map, so a statement prepared here is found there on
        // the next call with the same text. If preparing fails the slot stays empty and the next
        // call tries again.
        StatementPtr &s = m_statements[sql];
        if (!s) {
            s = sqlitePrepare(m_lite.get(), sql, m_error);
            if (!s)
                return false;
        }
        // Sorts positions and leaves the rows where they are: rowids 50, 10, 30 give the order 1,
        // 2, 0. The table is then walked in one direction instead of jumping between its pages.
        std::vector<std::size_t> order(rowids.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [&rowids](std::size_t a, std::size_t b) { return rowids[a] < rowids[b]; });
        const int keyWidth = int(k.keys.size()), width = k.rows.width();
        for (std::size_t r : order) {
            // The changed columns take parameters 1 to n and the rowid n + 1, which is the
            // numbering updateByPlace writes into the SQL. The key values at the front of the row
            // are skipped.
            int at = 0;
            if (!bindValues(s.get(), at, k.rows, r, keyWidth, width) || sqlite3_bind_int64(s.get(), at + 1, rowids[r]) != SQLITE_OK
                || sqlite3_step(s.get()) != SQLITE_DONE) {
                setError(m_error, QString::fromUtf8(sqlite3_errmsg(m_lite.get())));
                sqlite3_reset(s.get());
                return false;
            }
            sqlite3_reset(s.get());
        }
        return true;
    }

private:
    bool runLite(const std::string &sql, const Rows &rows, std::size_t from, std::size_t count, Places *places)
    {
        // Statements are kept by their SQL text, so the same text with other values skips the
        // preparing. This is what makes one-row updates in a loop cheap.
        StatementPtr &s = m_statements[sql];
        if (!s) {
            s = sqlitePrepare(m_lite.get(), sql, m_error);
            if (!s)
                return false;
        }
        int at = 0;
        for (std::size_t r = from; r < from + count; ++r)
            if (!bindRow(s.get(), at, rows, r)) {
                setError(m_error, QString::fromUtf8(sqlite3_errmsg(m_lite.get())));
                return false;
            }
        const int width = sqlite3_column_count(s.get());
        std::vector<int> keyAt;
        // The names are the same for all rows of a read, so the key's positions are found once
        // before stepping.
        if (places)
            keyAt = keyColumns(places->keys, width, [&s](int c) { return sqlite3_column_name(s.get(), c); });
        double sum = 0;
        int rc;
        std::string key;
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
            // The values are read in their own types before the key is built below. Asking for a
            // number as text may convert it in place, and the type SQLite reports after that is
            // undefined.
            for (int col = 0; col < width; ++col)
                switch (sqlite3_column_type(s.get(), col)) {
                case SQLITE_INTEGER: sum += double(sqlite3_column_int64(s.get(), col)); break;
                case SQLITE_FLOAT: sum += sqlite3_column_double(s.get(), col); break;
                case SQLITE_NULL: break;
                default: sum += sqlite3_column_bytes(s.get(), col) + (sqlite3_column_text(s.get(), col) ? 0 : 1);
                }
            if (!places)
                continue;
            key.clear();
            for (int c : keyAt) {
                const unsigned char *text = sqlite3_column_text(s.get(), c);
                if (text)
                    key.append(reinterpret_cast<const char *>(text), std::size_t(sqlite3_column_bytes(s.get(), c)));
                // An end mark follows each column, so "ab","c" and "a","bc" give different keys,
                // and the mark itself tells null from an empty text: "a" and null become a, 02,
                // 01. execPg uses the same marks for its keys.
                key += text ? '\x02' : '\x01';
            }
            // Without a tid the number is used: the rowid in a normal read, or the index while the
            // keys are being learnt.
            takePlace(*places, key, sqlite3_column_int64(s.get(), 0), {});
        }
        g_sink = g_sink + sum;
        // The reset comes before the result is judged, so the statement is ready for reuse after a
        // failure too. The code from the last step is held in rc.
        sqlite3_reset(s.get());
        if (rc != SQLITE_DONE) {
            setError(m_error, QString::fromUtf8(sqlite3_errmsg(m_lite.get())));
            return false;
        }
        return true;
    }

    // On the server a statement over many rows takes each column's values as one array.
    bool runPg(const std::string &sql, const Rows &rows, std::size_t from, std::size_t count, Places *places, bool asArrays)
    {
        // A single row goes as plain values, matching the one-row SQL that keyedSql writes. SQL
        // built around unnest or any needs arrays even for one row, and asArrays says so.
        if (count == 1 && !asArrays)
            return execPg(sql, rows, from, count, places);
        // Turns rows into columns: three rows of two values become two parameters of three
        // elements. The number of parameters thus depends on the width alone, and one prepared
        // text fits different numbers of rows.
        std::vector<std::string> arrays(std::size_t(rows.width()));
        for (int c = 0; c < rows.width(); ++c) {
            std::string &a = arrays[std::size_t(c)];
            a = "{";
            for (std::size_t r = from; r < from + count; ++r) {
                if (r > from)
                    a += ',';
                const Value &v = rows.at(r, c);
                if (v.kind == Value::Null) {
                    a += "NULL";
                    continue;
                }
                // Elements are quoted throughout, so commas, braces, empty texts and the word NULL
                // inside a value stay data; a bare NULL is the null element. Quotes and
                // backslashes get a backslash: a"b is written as "a\"b".
                a += '"';
                for (char ch : valueText(v)) {
                    if (ch == '"' || ch == '\\')
                        a += '\\';
                    a += ch;
                }
                a += '"';
            }
            a += '}';
        }
        Rows one;
        for (std::string &a : arrays) {
            Value v;
            v.kind = Value::Text;
            v.text = std::move(a);
            one.addValue(std::move(v), rows.width());
        }
        return execPg(sql, one, 0, 1, places);
    }

    bool execPg(const std::string &sql, const Rows &rows, std::size_t from, std::size_t count, Places *places)
    {
        std::string &name = m_names[sql];
        if (name.empty()) {
            // The lookup above has already made the entry, so the first statement becomes change1
            // and the second change2. The SQL carries a cast on its parameters, so no types are
            // passed when preparing.
            name = "change" + std::to_string(m_names.size());
            ResultPtr r(PQprepare(m_pg.get(), name.c_str(), sql.c_str(), 0, nullptr));
            if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
                setError(m_error, QString::fromUtf8(PQerrorMessage(m_pg.get())));
                // Without removing the entry, a second call would find the name and try to run a
                // statement the server does not have.
                m_names.erase(sql);
                return false;
            }
        }
        std::vector<std::string> texts;
        std::vector<const char *> values;
        texts.reserve(count * std::size_t(rows.width()));
        for (std::size_t r = from; r < from + count; ++r)
            for (int c = 0; c < rows.width(); ++c)
                texts.push_back(valueText(rows.at(r, c)));
        // The pointers are taken in a second pass, once texts is complete, because they point into
        // its strings. Null is passed as a null pointer, which is how libpq tells it from an empty
        // text.
        std::size_t i = 0;
        for (std::size_t r = from; r < from + count; ++r)
            for (int c = 0; c < rows.width(); ++c, ++i)
                values.push_back(rows.at(r, c).kind == Value::Null ? nullptr : texts[i].c_str());
        ResultPtr r(PQexecPrepared(m_pg.get(), name.c_str(), int(values.size()), values.data(), nullptr, nullptr, 0));
        const ExecStatusType status = PQresultStatus(r.get());
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            setError(m_error, QString::fromUtf8(PQerrorMessage(m_pg.get())));
            return false;
        }
        long long length = 0;
        // A delete or update returns no rows, so the loops below are skipped for it.
        const int n = PQntuples(r.get()), width = PQnfields(r.get());
        for (int row = 0; row < n; ++row)
            for (int col = 0; col < width; ++col)
                length += PQgetlength(r.get(), row, col) + (PQgetvalue(r.get(), row, col)[0] != 0);
        g_sink = g_sink + double(length);
        if (!places)
            return true;
        const std::vector<int> keyAt = keyColumns(places->keys, width, [&r](int c) { return PQfname(r.get(), c); });
        std::string key;
        for (int row = 0; row < n; ++row) {
            key.clear();
            for (int c : keyAt) {
                const bool null = PQgetisnull(r.get(), row, c);
                if (!null)
                    key.append(PQgetvalue(r.get(), row, c), std::size_t(PQgetlength(r.get(), row, c)));
                key += null ? '\x01' : '\x02';
            }
            const char *first = PQgetvalue(r.get(), row, 0);
            // The first column is a ctid such as (0,5) in normal reads and is passed on as text.
            // While the keys are learnt it is the row's index and is turned into a number.
            takePlace(*places, key, places->ordinal ? std::strtoll(first, nullptr, 10) : 0, first);
        }
        return true;
    }

    // A row read with its key: its index named by the key, or its place kept at that index.
    static void takePlace(Places &places, const std::string &key, long long number, const char *tid)
    {
        if (places.ordinal) {
            // emplace keeps the first index for a key, so two rows with one key leave the map
            // smaller than the step. learnKeys notices this by the size.
            places.indexOf.emplace(key, std::size_t(number));
            return;
        }
        const auto found = places.indexOf.find(key);
        // A scope read returns rows that the step does not change. Their keys are unknown here and
        // they are passed over.
        if (found == places.indexOf.end())
            return;
        if (tid)
            places.tids[found->second] = tid;
        else
            places.rowids[found->second] = number;
    }

    bool m_server;
    QString *m_error;
    SqlitePtr m_lite;
    PgPtr m_pg;
    // Declared after m_lite and so destroyed before it: the statements are finalised while their
    // connection is still open.
    std::unordered_map<std::string, StatementPtr> m_statements;
    std::map<std::string, std::string> m_names;
    // Lower-cased table name, then lower-cased column name, to the server's type. It stays empty
    // for a file target, where parameters need no type.
    std::map<QString, std::map<QString, std::string>> m_types;
};

// What a statement does to rows found by key.
enum class KeyedStep { Read, Delete, Update };

// The statement of a step over count rows of k: one row by its key, or many through a list
// of values (on the server the arrays of each column unnested) joined to the table on the
// key, which its key index answers.
// A read with places gives each row's place first.
std::string keyedSql(const ChangeDb &db, const KeyedRows &k, KeyedStep step, std::size_t count, bool withPlace = false)
{
    const std::string place = db.server() ? "ctid" : "rowid";
    const std::string table = k.table.toStdString();
    const bool withColumns = step == KeyedStep::Update;
    // Parameters are numbered keys first and then changed columns, because that is the order of
    // the values in k.rows. With keys a, b and column c, the update reads "set c=?3 where a=?1 and
    // b=?2".
    if (count == 1) {
        int n = 0;
        std::string key;
        for (const QString &c : k.keys)
            key += (key.empty() ? "" : " and ") + c.toStdString() + "=" + db.parameter(++n, k.table, c);
        std::string set;
        for (const QString &c : k.columns)
            if (withColumns)
                set += (set.empty() ? "" : ",") + c.toStdString() + "=" + db.parameter(++n, k.table, c);
        switch (step) {
        case KeyedStep::Read: return "select " + (withPlace ? place + ", " : std::string()) + "* from " + table + " where " + key;
        case KeyedStep::Delete: return "delete from " + table + " where " + key;
        case KeyedStep::Update: return "update " + table + " set " + set + " where " + key;
        }
    }
    std::string values;
    int n = 0;
    // The text does not depend on count here: there is one array per column however many rows it
    // holds.
    if (db.server()) {
        // unnest($1::type[], ...) as v(column1, ...): the same names as a list of values.
        std::string names;
        const auto add = [&](const QString &column) {
            if (n)
                values += ",";
            values += db.parameter(++n, k.table, column) + "[]";
            names += (names.empty() ? "" : ",") + ("column" + std::to_string(n));
        };
        for (const QString &c : k.keys)
            add(c);
        if (withColumns)
            for (const QString &c : k.columns)
                add(c);
        values = "unnest(" + values + ") as v(" + names + ")";
    }
    // Two rows with two keys give "(?1,?2),(?3,?4)". The numbering runs on across the rows in the
    // order in which bindRow fills them.
    for (std::size_t r = 0; !db.server() && r < count; ++r) {
        values += r ? ",(" : "(";
        for (int c = 0; c < k.keys.size(); ++c) {
            if (c)
                values += ',';
            values += db.parameter(++n, k.table, k.keys[c]);
        }
        if (withColumns)
            for (const QString &c : k.columns)
                values += "," + db.parameter(++n, k.table, c);
        values += ")";
    }
    // SQLite itself calls the columns of a values list column1, column2 and so on, and the
    // server's branch gives unnest the same names, so one join condition serves both.
    std::string match;
    for (int c = 0; c < k.keys.size(); ++c)
        match += (c ? " and " : "") + table + "." + k.keys[c].toStdString() + "=v.column" + std::to_string(c + 1);
    if (!db.server())
        values = "(values " + values + ") as v";
    switch (step) {
    case KeyedStep::Read:
        return "select " + (withPlace ? table + "." + place + ", " : std::string()) + table + ".* from " + values + " join " + table
               + " on " + match;
    // SQLite has no delete with a join, so there is no text for many rows in a file. runKeyed
    // keeps to one row a statement there and does not come here.
    case KeyedStep::Delete: return db.server() ? "delete from " + table + " using " + values + " where " + match : std::string();
    // The new values stand after the keys in v: with two keys, the first changed column is
    // v.column3.
    case KeyedStep::Update: {
        std::string set;
        for (int c = 0; c < k.columns.size(); ++c)
            set += (c ? "," : "") + k.columns[c].toStdString() + "=v.column" + std::to_string(k.keys.size() + c + 1);
        return "update " + table + " set " + set + " from " + values + " where " + match;
    }
    }
    return {};
}

// The rows of a step: on the server one statement; in the file a read in as few statements
// as the parameters allow (one, for every case the benchmarks time), deletes and updates one
// row a prepared statement.
bool runKeyed(ChangeDb &db, const KeyedRows &k, KeyedStep step, Places *places = nullptr)
{
    const std::size_t total = k.rows.count();
    if (total == 0)
        return true;
    const std::size_t width = std::size_t(std::max(1, k.rows.width()));
    // A file statement can hold only so many parameters: with a limit of 32766 and three values a
    // row, up to 10922 rows go into one read.
    std::size_t per = db.server() ? total : std::max<std::size_t>(1, db.maxParameters() / width);
    if (step != KeyedStep::Read && !db.server())
        per = 1;
    // The statement of a whole batch is written once, not each time it runs.
    const std::string whole = keyedSql(db, k, step, std::min(per, total), places != nullptr);
    // The last batch may be smaller and then gets a text of its own. With a total of 25 and 10 a
    // batch, the last run has 5 rows.
    for (std::size_t from = 0; from < total; from += per) {
        const std::size_t count = std::min(per, total - from);
        if (!db.run(count == std::min(per, total) ? whole : keyedSql(db, k, step, count, places != nullptr), k.rows, from, count, places))
            return false;
    }
    return true;
}

// ---- The rows of a step by their places ----

// The places of a step's rows (k: their keys first), to be learnt: before any clock, each
// row's key as the driver gives it back, read through a list of (index, key) joined to the
// table; the places themselves come with the step's timed reads.
bool learnKeys(ChangeDb &db, const KeyedRows &k, Places &places)
{
    // Starts afresh with ordinal set, so that the reads below fill indexOf. The places are sized
    // to the step and marked as not read.
    places = Places{k.keys, true, {}, {}, {}};
    const std::size_t total = k.rows.count(), keyWidth = std::size_t(k.keys.size());
    if (db.server())
        places.tids.assign(total, std::string());
    else
        places.rowids.assign(total, kNoRowid);
    if (total == 0)
        return true;
    Rows listed;
    // Puts the row's index before its key values, so that the database can hand the index back
    // beside the key as it is stored. A step's own value may look different: 5 sent to a column
    // with two decimals comes back as "5.00".
    for (std::size_t r = 0; r < total; ++r) {
        Value index;
        index.kind = Value::Integer;
        index.integer = (long long)r;
        listed.addValue(index, int(keyWidth + 1));
        for (std::size_t c = 0; c < keyWidth; ++c)
            listed.addValue(k.rows.at(r, int(c)), int(keyWidth + 1));
    }
    const std::string table = k.table.toStdString();
    // The index is v.column1, so key c is compared with column c + 2. Selecting the key from the
    // table and not from v is what gives it the driver's form.
    const auto sql = [&](std::size_t count) {
        std::string keys, match, values;
        for (std::size_t c = 0; c < keyWidth; ++c) {
            keys += "," + table + "." + k.keys[qsizetype(c)].toStdString();
            match += (c ? " and " : "") + table + "." + k.keys[qsizetype(c)].toStdString() + "=v.column" + std::to_string(c + 2);
        }
        if (db.server()) {
            std::string names = "column1";
            values = "$1::bigint[]";
            for (std::size_t c = 0; c < keyWidth; ++c) {
                values += "," + db.parameter(int(c + 2), k.table, k.keys[qsizetype(c)]) + "[]";
                names += ",column" + std::to_string(c + 2);
            }
            values = "unnest(" + values + ") as v(" + names + ")";
        } else {
            for (std::size_t r = 0; r < count; ++r) {
                values += r ? ",(?" : "(?";
                for (std::size_t c = 0; c < keyWidth; ++c)
                    values += ",?";
                values += ")";
            }
            values = "(values " + values + ") as v";
        }
        return "select v.column1" + keys + " from " + values + " join " + table + " on " + match;
    };
    // The index takes one parameter more in each row, hence the key's width plus one.
    const std::size_t per = db.server() ? total : std::max<std::size_t>(1, db.maxParameters() / (keyWidth + 1));
    for (std::size_t from = 0; from < total; from += per) {
        const std::size_t count = std::min(per, total - from);
        if (!db.run(sql(count), listed, from, count, &places, true))
            return false;
    }
    // From here on reads deliver places. The keys in indexOf stay, and takePlace uses them to find
    // the row a place belongs to.
    places.ordinal = false;
    // A row missing from the table gives no entry, and two rows with the same key share one; both
    // make the map smaller than the step. With 10 rows and 9 entries the change is refused before
    // the clock starts.
    return places.indexOf.size() == total || db.fail(QStringLiteral("not every row %1 alters is there, each once").arg(k.table));
}

// The values of the key's first column among the rows, each once: the whole of the table the
// rows lie in (a store room's rows, say), which a read by that column alone gives.
Rows scopeOf(const KeyedRows &k)
{
    // Rows whose first key values are A, A and B give a scope of A and B, in the order of their
    // first appearance.
    Rows scope;
    std::map<std::string, bool> seen;
    for (std::size_t r = 0; r < k.rows.count(); ++r)
        if (seen.emplace(valueText(k.rows.at(r, 0)), true).second)
            scope.addValue(k.rows.at(r, 0), 1);
    return scope;
}

// The read of every row whose key's first column is one of scope's values, with places.
std::string scopeSql(const ChangeDb &db, const KeyedRows &k, std::size_t count)
{
    const std::string table = k.table.toStdString(), first = k.keys.front().toStdString();
    // The list is passed as one array, so runPg must be told to send an array even for a single
    // value; readScope does that.
    if (db.server())
        return "select ctid, * from " + table + " where " + first + " = any(" + db.parameter(1, k.table, k.keys.front()) + "[])";
    std::string list;
    for (std::size_t r = 0; r < count; ++r)
        list += r ? ",?" : "?";
    return "select rowid, * from " + table + " where " + first + " in (" + list + ")";
}

// Every row of the scope of k's rows read with its places, in as few statements as the
// parameters allow.
bool readScope(ChangeDb &db, const KeyedRows &k, const Rows &scope, Places *places)
{
    const std::size_t total = scope.count();
    // The lower bound of 1 keeps the step of the loop above zero. An empty scope runs no statement
    // and counts as success.
    const std::size_t per = db.server() ? std::max<std::size_t>(1, total) : std::max<std::size_t>(1, db.maxParameters());
    for (std::size_t from = 0; from < total; from += per) {
        const std::size_t count = std::min(per, total - from);
        if (!db.run(scopeSql(db, k, count), scope, from, count, places, true))
            return false;
    }
    return true;
}

// Whether every row of the step has its place.
bool placed(const Places &places)
{
    // The list that does not belong to the target is empty and so passes its half of the test.
    return std::find(places.rowids.begin(), places.rowids.end(), kNoRowid) == places.rowids.end()
           && std::find(places.tids.begin(), places.tids.end(), std::string()) == places.tids.end();
}

// The rows of k (keys, then the columns that change) updated by their places: in the file one
// prepared one-row statement by rowid, in rowid order; on the server one statement over the
// unnested places and values, joined on ctid.
bool updateByPlace(ChangeDb &db, const KeyedRows &k, const Places &places)
{
    // Relies on places read in the same transaction: on the server an update gives a row a new
    // ctid, so places from before an earlier change would miss it.
    const std::size_t total = k.rows.count();
    if (total == 0)
        return true;
    const std::string table = k.table.toStdString();
    const int keyWidth = int(k.keys.size());
    if (!db.server()) {
        // Parameters 1 to n are the new values and n + 1 is the rowid, in step with the binding in
        // updateByRowid.
        std::string set;
        for (int c = 0; c < k.columns.size(); ++c)
            set += (c ? "," : "") + k.columns[c].toStdString() + "=?" + std::to_string(c + 1);
        return db.updateByRowid("update " + table + " set " + set + " where rowid=?" + std::to_string(k.columns.size() + 1), k,
                                places.rowids);
    }
    // Parameter 1 is the array of places, so changed column c is parameter c + 2 but keeps the
    // name column c + 1 in v.
    std::string set, values = "$1::tid[]", names = "p";
    for (int c = 0; c < k.columns.size(); ++c) {
        set += (c ? "," : "") + k.columns[c].toStdString() + "=v.column" + std::to_string(c + 1);
        values += "," + db.parameter(c + 2, k.table, k.columns[c]) + "[]";
        names += ",column" + std::to_string(c + 1);
    }
    // Builds rows of place and new values, leaving out the keys, which the join on ctid does not
    // need.
    Rows rows;
    const int width = 1 + int(k.columns.size());
    for (std::size_t r = 0; r < total; ++r) {
        Value tid;
        tid.kind = Value::Text;
        tid.text = places.tids[r];
        rows.addValue(std::move(tid), width);
        for (int c = 0; c < k.columns.size(); ++c)
            rows.addValue(k.rows.at(r, keyWidth + c), width);
    }
    return db.run("update " + table + " set " + set + " from unnest(" + values + ") as v(" + names + ") where " + table + ".ctid=v.p", rows,
                  0, total, nullptr, true);
}

// The key's values of the rows (their first columns), as rows of their own.
KeyedRows keysOf(const KeyedRows &k)
{
    // The copy has no changed columns, so its rows are exactly as wide as the key. Reads and
    // deletes need this, since a row's values are bound without exception.
    KeyedRows out{k.table, k.keys, {}, {}};
    for (std::size_t r = 0; r < k.rows.count(); ++r)
        for (int c = 0; c < k.keys.size(); ++c)
            out.rows.addValue(k.rows.at(r, c), int(k.keys.size()));
    return out;
}

bool sameValue(const Value &a, const Value &b)
{
    // Values of different kinds differ even when they mean the same number: the integer 1 is not
    // the real 1.0. Both sides of a comparison should therefore come from the same kind of source.
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case Value::Null: return true;
    case Value::Integer: return a.integer == b.integer;
    // Reals are compared bit by bit. A difference in the last digit counts, 0.0 and -0.0 differ,
    // and a NaN equals one with the same bits.
    case Value::Real: return std::memcmp(&a.real, &b.real, sizeof a.real) == 0;
    case Value::Text: return a.text == b.text;
    }
    return false;
}

// Joins the key's values into one text with an end mark after each. Kinds do not matter here, so
// an integer 5 finds the text "5" that the server returned.
std::string keyText(const Rows &rows, std::size_t row, const std::vector<int> &at)
{
    std::string key;
    for (int c : at) {
        const Value &v = rows.at(row, c);
        key += v.kind == Value::Null ? std::string("\x01") : valueText(v);
        key += '\x02';
    }
    return key;
}

} // namespace

// Works out which rows of a bill must be deleted, inserted or updated to turn stored into fresh.
// Rows are compared by position, so both sets must be in line order and have the given columns.
// line must be among those columns, because its position is used to take the line number from a
// stored row.
void setBillChange(ChangeWork &work, const QString &table, const QStringList &columns, const Rows &stored, const Rows &fresh,
                   const KeyedRows &bill, const QString &line)
{
    work.billNew = TableInsert{table, columns, {}, {}};
    work.billRead = work.billGone = KeyedRows{table, bill.keys, {}, {}};
    work.billChanged = KeyedRows{table, bill.keys + QStringList{line}, {}, {}};
    const int lineAt = int(columns.indexOf(line));
    const int width = int(columns.size());
    // A new bill has nothing to read, delete or update; its rows are inserted as they are.
    if (stored.count() == 0) {
        work.billNew.rows = fresh;
        return;
    }
    work.billRead.rows = bill.rows;
    // The rows in the same place that differ, and the columns in which any of them does.
    std::vector<std::size_t> changed;
    std::vector<bool> differs(std::size_t(width), false);
    for (std::size_t r = 0; r < std::max(stored.count(), fresh.count()); ++r) {
        // A row present on one side alone counts as changed. With 3 stored and 4 fresh rows that
        // differ in the second, the changed positions are 1 and 3.
        bool any = r >= stored.count() || r >= fresh.count();
        // The columns are compared while both sides have the row. A row without a partner marks no
        // column as different, as it can be deleted or inserted but not updated.
        for (int c = 0; r < stored.count() && r < fresh.count() && c < width; ++c)
            if (!sameValue(stored.at(r, c), fresh.at(r, c)))
                any = differs[std::size_t(c)] = true;
        if (any)
            changed.push_back(r);
    }
    if (changed.empty())
        return;
    // When no row stays the same, the bill can be deleted by its own key in one go; otherwise the
    // line number joins the key so that the unchanged rows survive.
    const bool every = changed.size() == std::max(stored.count(), fresh.count());
    for (int c = 0; c < width; ++c)
        if (differs[std::size_t(c)])
            work.billChanged.columns.append(columns[c]);
    const int keyWidth = int(bill.keys.size());
    if (every) {
        work.billGone.rows = bill.rows;
    } else {
        work.billGone.keys.append(line);
    }
    for (std::size_t r : changed) {
        // Rows past the end of stored exist in fresh alone, so there is nothing of them to delete.
        // Fresh rows past the end of stored still go into the insert below.
        if (!every && r < stored.count()) {
            for (int c = 0; c < keyWidth; ++c)
                work.billGone.rows.addValue(bill.rows.at(0, c), keyWidth + 1);
            work.billGone.rows.addValue(stored.at(r, lineAt), keyWidth + 1);
        }
        if (r < fresh.count())
            for (int c = 0; c < width; ++c)
                work.billNew.rows.addValue(fresh.at(r, c), width);
    }
    // In place only where the rows stay as many and in their places.
    if (stored.count() != fresh.count())
        return;
    // A row holds the bill's key, the line number and then the columns that differ in some row. A
    // row that differs in one of these still carries the others, since all rows share one
    // statement.
    const int changedWidth = keyWidth + 1 + int(work.billChanged.columns.size());
    for (std::size_t r : changed) {
        for (int c = 0; c < keyWidth; ++c)
            work.billChanged.rows.addValue(bill.rows.at(0, c), changedWidth);
        work.billChanged.rows.addValue(stored.at(r, lineAt), changedWidth);
        for (int c = 0; c < width; ++c)
            if (differs[std::size_t(c)])
                work.billChanged.rows.addValue(fresh.at(r, c), changedWidth);
    }
}

// Prepares one totals table for the ways runChange offers. changed holds the key values and then
// the new figures, in the order of keys and columns. The lists in work are extended after the
// checks have passed, so a false return leaves them as they were.
bool addTotalsChange(ChangeWork &work, const Target &target, const QString &table, const QStringList &keys, const QStringList &columns,
                     const Rows &changed, QString *error)
{
    Rows now;
    QStringList names;
    if (readRows(target, QStringLiteral("select * from ") + table, now, names, error) < 0)
        return false;
    // Names are compared without regard to case, because the server returns them in lower case. -1
    // marks a name the table lacks, and the count below turns that into an error.
    const auto columnOf = [&names](const QString &name) {
        for (int c = 0; c < names.size(); ++c)
            if (names[c].compare(name, Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    };
    std::vector<int> keyAt, columnAt;
    for (const QString &k : keys)
        keyAt.push_back(columnOf(k));
    for (const QString &c : columns)
        columnAt.push_back(columnOf(c));
    if (std::count(keyAt.begin(), keyAt.end(), -1) || std::count(columnAt.begin(), columnAt.end(), -1)) {
        setError(error, QStringLiteral("%1 has not the columns named").arg(table));
        return false;
    }
    // Finds a table row by its key text, so that a changed row costs one lookup and not a walk
    // through the table.
    std::map<std::string, std::size_t> rowOf;
    for (std::size_t r = 0; r < now.count(); ++r)
        rowOf[keyText(now, r, keyAt)] = r;
    std::vector<int> changedKeyAt;
    for (int c = 0; c < keys.size(); ++c)
        changedKeyAt.push_back(c);
    // Whole rows: the keys first, then every other column as it stands, the changed ones at
    // their final figures.
    QStringList wholeColumns;
    std::vector<int> rest;
    // The key columns are left out here because they have been put in front; each column then
    // appears once in the insert.
    for (int c = 0; c < names.size(); ++c)
        if (std::find(keyAt.begin(), keyAt.end(), c) == keyAt.end()) {
            wholeColumns.append(names[c]);
            rest.push_back(c);
        }
    Rows whole;
    const int wholeWidth = int(names.size());
    for (std::size_t r = 0; r < changed.count(); ++r) {
        const auto found = rowOf.find(keyText(changed, r, changedKeyAt));
        // A changed row must already exist, because its unchanged columns are copied from the
        // table. New totals rows cannot be described this way.
        if (found == rowOf.end()) {
            setError(error, QStringLiteral("a changed row of %1 is not there").arg(table));
            return false;
        }
        for (int c = 0; c < keys.size(); ++c)
            whole.addValue(now.at(found->second, keyAt[std::size_t(c)]), wholeWidth);
        for (int c : rest) {
            const auto at = std::find(columnAt.begin(), columnAt.end(), c);
            // A changed column takes its figure from changed, where it stands after the keys: with
            // two keys, the second changed column is number 3. The other columns keep what the
            // table holds.
            whole.addValue(at == columnAt.end() ? now.at(found->second, c) : changed.at(r, int(keys.size() + (at - columnAt.begin()))),
                           wholeWidth);
        }
    }
    // The four pushes below belong together. runChange uses one index for reading, deleting,
    // inserting and updating, so the lists must stay equally long and in the same order.
    KeyedRows update{table, keys, columns, changed};
    work.totalsRead.push_back(keysOf(update));
    work.totalsGone.push_back(keysOf(update));
    work.totalsWhole.push_back(TableInsert{table, keys + wholeColumns, std::move(whole), {}});
    work.totalsChanged.push_back(std::move(update));
    return true;
}

// Adds rows that the change reads but leaves alone. An empty set is dropped, so no statement is
// built for it.
void addTotalsExamined(ChangeWork &work, const QString &table, const QStringList &keys, const Rows &keyRows)
{
    if (keyRows.count() > 0)
        work.totalsExamined.push_back(KeyedRows{table, keys, {}, keyRows});
}

// Carries out the change once on a connection of its own and commits it, so the caller must
// restore the tables before the next run. A return before the last lines leaves the times as they
// were created; callers take a negative fixed as failure.
ChangeTimes runChange(const Target &target, const ChangeWork &work, ChangeWay way, QString *error, bool scopeFirst)
{
    ChangeTimes times;
    ChangeDb db(target, error);
    if (!db.ok())
        return times;
    // The types are needed to build SQL on the server, and loading them costs a query each, so it
    // happens before the clock starts.
    for (const QString &table : QStringList{work.billRead.table, work.billNew.table})
        if (!table.isEmpty() && !db.loadTypes(table))
            return times;
    for (const std::vector<KeyedRows> *step : {&work.totalsRead, &work.totalsExamined})
        for (const KeyedRows &k : *step)
            if (!db.loadTypes(k.table))
                return times;
    // A totals table's rows read both by their keys and as the whole scope their keys' first
    // column names, with their places when given, timed apart (seconds: by key, by scope).
    const auto readBothWays = [&](const KeyedRows &k, const Rows &scope, Places *places, double *seconds) {
        for (int order = 0; order < 2; ++order) {
            // With scopeFirst the scope read comes in the first round, otherwise in the second.
            // The later one profits from pages the earlier one has brought in, which is why the
            // order can be swapped.
            const bool byScope = (order == 0) == scopeFirst;
            const auto start = Clock::now();
            if (!(byScope ? readScope(db, k, scope, places) : runKeyed(db, k, KeyedStep::Read, places)))
                return false;
            seconds[byScope ? 1 : 0] = secondsSince(start);
        }
        return true;
    };
    // The rows read whose figures stay, both ways: slower receives the slower ways' seconds.
    std::vector<Rows> examinedScopes;
    for (const KeyedRows &k : work.totalsExamined)
        examinedScopes.push_back(scopeOf(k));
    const auto readExamined = [&](double *slower) {
        for (std::size_t t = 0; t < work.totalsExamined.size(); ++t) {
            double seconds[2];
            if (!readBothWays(work.totalsExamined[t], examinedScopes[t], nullptr, seconds))
                return false;
            // Both reads run on the clock although the change needs just one. The slower one's
            // time is collected here and taken off at the end.
            if (slower)
                *slower += std::max(seconds[0], seconds[1]);
        }
        return true;
    };
    const bool byPlace = way == ChangeWay::ByPlace;
    // An update in place needs billChanged, which setBillChange leaves empty for a new bill or
    // when the number of lines changes. The bill is then deleted and inserted even in the other
    // two ways.
    const bool billInPlace = way != ChangeWay::Rewrite && work.billChanged.rows.count() > 0;
    Places billPlaces;
    std::vector<Places> totalsPlaces(work.totalsRead.size());
    std::vector<Rows> scopes;
    for (const KeyedRows &k : work.totalsRead)
        scopes.push_back(scopeOf(k));
    // Null when the bill is not updated by place; the reads then return no place and are spared
    // the work of storing it.
    Places *billPlacesRead = byPlace && billInPlace ? &billPlaces : nullptr;
    // Each totals table read with its places both ways, timed apart: by its keys, and every
    // row of the scope its keys' first column names.
    const auto readTotals = [&](std::size_t t, double *byKey, double *byScope) {
        double seconds[2];
        if (!readBothWays(work.totalsRead[t], scopes[t], &totalsPlaces[t], seconds))
            return false;
        *byKey = seconds[0];
        *byScope = seconds[1];
        return true;
    };
    // The reads once before the clock: a fresh connection's first look at the tables is not
    // the change's work, as a program's connection has long had it. Here too what the places'
    // keys look like as the driver gives them back.
    if (!db.exec("begin") || (byPlace && !learnKeys(db, keysOf(work.billChanged), billPlaces))
        || !runKeyed(db, work.billRead, KeyedStep::Read, billPlacesRead) || !readExamined(nullptr))
        return times;
    // The first round learns the keys, which must come before a read with places, because
    // takePlace can file a place only under a known key.
    for (std::size_t t = 0; t < work.totalsRead.size(); ++t) {
        double ignored[2];
        if (byPlace ? !learnKeys(db, work.totalsRead[t], totalsPlaces[t]) || !readTotals(t, &ignored[0], &ignored[1])
                    : !runKeyed(db, work.totalsRead[t], KeyedStep::Read))
            return times;
    }
    if (!db.exec("rollback"))
        return times;
    double slowerReads = 0;
    const auto start = Clock::now();
    if (!db.exec("begin") || !runKeyed(db, work.billRead, KeyedStep::Read, billPlacesRead) || !readExamined(&slowerReads))
        return times;
    for (std::size_t t = 0; t < work.totalsRead.size(); ++t) {
        double byKey = 0, byScope = 0;
        if (byPlace ? !readTotals(t, &byKey, &byScope) : !runKeyed(db, work.totalsRead[t], KeyedStep::Read))
            return times;
        // If a table takes 0.4 ms by key and 0.9 ms by scope, 0.9 ms is taken off later and 0.4 ms
        // remains. In the other ways both figures are 0 and nothing is added.
        slowerReads += std::min(byKey, byScope) < 0 ? 0 : std::max(byKey, byScope);
        if (byPlace)
            ++(byScope < byKey ? times.scopeReads : times.keyReads);
    }
    // Checked before the first write, because a row without a place would not be updated and the
    // change would be incomplete.
    if (byPlace && (!placed(billPlaces) || !std::all_of(totalsPlaces.begin(), totalsPlaces.end(), placed))) {
        setError(error, QStringLiteral("a row the change alters was not read with its place"));
        return times;
    }
    // Up to here the time counts as fixed; the two marks that follow separate the bill from the
    // totals.
    const auto bill = Clock::now();
    if (billInPlace) {
        if (!(byPlace ? updateByPlace(db, work.billChanged, billPlaces) : runKeyed(db, work.billChanged, KeyedStep::Update)))
            return times;
    } else if (!runKeyed(db, work.billGone, KeyedStep::Delete) || !db.insert(work.billNew)) {
        return times;
    }
    const auto totals = Clock::now();
    // The server's planner, which reckons on the number of places it is given, would rather
    // hash them and scan the whole table than fetch each row where it lies, which is slower
    // for the totals: held to the latter.
    if (byPlace && db.server() && !db.exec("set local enable_hashjoin=off; set local enable_mergejoin=off"))
        return times;
    for (std::size_t t = 0; t < work.totalsChanged.size(); ++t) {
        switch (way) {
        case ChangeWay::ByPlace:
            if (!updateByPlace(db, work.totalsChanged[t], totalsPlaces[t]))
                return times;
            break;
        case ChangeWay::InPlace:
            if (!runKeyed(db, work.totalsChanged[t], KeyedStep::Update))
                return times;
            break;
        case ChangeWay::Rewrite:
            if (!runKeyed(db, work.totalsGone[t], KeyedStep::Delete) || !db.insert(work.totalsWhole[t]))
                return times;
            break;
        }
    }
    // Taken before the commit, so the commit falls into the fixed part together with begin and the
    // reads.
    const auto end = Clock::now();
    if (!db.exec("commit"))
        return times;
    times.bill = std::chrono::duration<double>(totals - bill).count();
    times.totals = std::chrono::duration<double>(end - totals).count();
    // What remains of the whole after the bill, the totals and the slower reads. The clock is read
    // after the commit, so 10 ms in all with 2 for the bill, 3 for the totals and 1 of slower
    // reads leaves 4.
    times.fixed = secondsSince(start) - times.bill - times.totals - slowerReads;
    return times;
}

// Takes the best time of each step, even from different ways. Fixed 3, 2, 2.5 with bill 1, 4, 2
// and totals 5, 6, 3 gives 2 + 1 + 3 = 6, and won becomes 1, 0, 2. A single failed way makes the
// whole result -1.
double changeFloor(const std::vector<ChangeTimes> &ways, int *won)
{
    double fixed = -1, bill = -1, totals = -1;
    for (std::size_t w = 0; w < ways.size(); ++w) {
        const ChangeTimes &t = ways[w];
        if (t.fixed < 0)
            return -1;
        const auto take = [&](double &best, double value, int step) {
            // A negative best means that no value has been taken yet. On a tie the earlier way
            // stays the winner, as the comparison is strict.
            if (best < 0 || value < best) {
                best = value;
                if (won)
                    won[step] = int(w);
            }
        };
        take(fixed, t.fixed, 0);
        take(bill, t.bill, 1);
        take(totals, t.totals, 2);
    }
    return fixed + bill + totals;
}

std::string describeChange(const ChangeWork &work)
{
    // Keeps the wording right for one row, since the counts are put into running text.
    const auto rows = [](std::size_t n) { return std::to_string(n) + (n == 1 ? " row" : " rows"); };
    std::size_t totalsRows = 0;
    for (const KeyedRows &k : work.totalsChanged)
        totalsRows += k.rows.count();
    std::string out = work.billRead.rows.count() ? "the stored bill read by its number; " : "";
    if (work.billNew.rows.count())
        out += rows(work.billNew.rows.count()) + " of the bill " + (work.billChanged.rows.count() ? "rewritten" : "inserted") + "; ";
    out += rows(totalsRows) + " of " + std::to_string(work.totalsChanged.size()) + " totals tables read and rewritten; ";
    std::size_t examined = 0;
    for (const KeyedRows &k : work.totalsExamined)
        examined += k.rows.count();
    if (examined)
        out += rows(examined) + " more the lines reach read, whose figures stay; ";
    return out + "each rewrite the fastest of delete and insert, update by key, or update by row place read with the rows; one transaction";
}

// The bill's rows come first, then the totals tables in the order given. The sort orders matter:
// sameRows compares by position, so two images of the same data must list their rows alike.
QStringList savedSelects(const QString &billTable, const QString &number, const QString &order,
                         const std::vector<std::pair<QString, QStringList>> &totals)
{
    QStringList sql{QStringLiteral("select * from ") + billTable + QStringLiteral(" where f_djh='") + number + QStringLiteral("' order by ")
                    + order};
    for (const auto &[table, keys] : totals)
        sql.append(QStringLiteral("select * from ") + table + QStringLiteral(" order by ") + keys.join(QLatin1Char(',')));
    return sql;
}

// One Rows per select, in the same order. A failed read gives an empty vector, which
// changeFloorRuns takes as an error.
std::vector<Rows> readImage(const Target &target, const QStringList &selects, QString *error)
{
    std::vector<Rows> image(std::size_t(selects.size()));
    for (qsizetype i = 0; i < selects.size(); ++i) {
        QStringList columns;
        if (readRows(target, selects[i], image[std::size_t(i)], columns, error) < 0)
            return {};
    }
    return image;
}

std::vector<double> changeFloorRuns(const Target &target, const ChangeWork &work, int runs, const std::function<void()> &restore,
                                    const QStringList &selects, const std::vector<Rows> &saved, QString *error, std::string *won)
{
    // The order is used by number further down: 0 is Rewrite, 1 InPlace and 2 ByPlace. The names
    // in the summary follow it too.
    constexpr ChangeWay kWays[] = {ChangeWay::Rewrite, ChangeWay::InPlace, ChangeWay::ByPlace};
    constexpr int kWayCount = int(std::size(kWays));
    std::vector<double> ms;
    int wins[3][kWayCount] = {};
    int keyReads = 0, scopeReads = 0;
    for (int run = 0; run < runs; ++run) {
        std::vector<ChangeTimes> ways(kWayCount);
        for (int w = 0; w < kWayCount; ++w) {
            // Each way commits its change, so the tables are put back before the next one starts;
            // otherwise it would update rows that already have their new values.
            restore();
            ChangeTimes &t = ways[std::size_t(w)];
            // The two reads of the places take turns at going first.
            t = runChange(target, work, kWays[w], error, run % 2 == 1);
            if (t.fixed < 0)
                return {};
            // The rows are compared in the first run alone, since later runs repeat the same work.
            // The check reads the tables after runChange has returned and so costs no measured
            // time.
            if (run > 0)
                continue;
            const std::vector<Rows> image = readImage(target, selects, error);
            if (image.empty() || image.size() != saved.size())
                return {};
            for (std::size_t i = 0; i < image.size(); ++i) {
                QString where;
                if (!sameRows(image[i], saved[i], &where)) {
                    setError(error,
                             QStringLiteral("the floor's change left other rows than the save (%1: %2)").arg(selects[qsizetype(i)], where));
                    return {};
                }
            }
        }
        int step[3] = {};
        ms.push_back(changeFloor(ways, step) * 1000);
        for (int s = 0; s < 3; ++s)
            ++wins[s][step[s]];
        // The ways of reading the totals are counted when the read with places was the fastest, as
        // the other two ways do not choose between key and scope.
        if (step[0] == 2) {
            keyReads += ways[2].keyReads;
            scopeReads += ways[2].scopeReads;
        }
    }
    if (won) {
        // The first two ways read alike: their reads count as one.
        wins[0][0] += wins[0][1];
        wins[0][1] = 0;
        static const char *const steps[] = {"reads", "bill", "totals"};
        static const char *const names[] = {"delete and insert", "by key", "by row place"};
        static const char *const readNames[] = {"by key", "", "with row places"};
        std::string out;
        // Five runs may give "reads by key 2, with row places 3; bill by key 5; totals by row
        // place 5". Ways that did not win a step are left out.
        for (int s = 0; s < 3; ++s) {
            out += std::string(s ? "; " : "") + steps[s];
            bool first = true;
            for (int w = 0; w < kWayCount; ++w)
                if (wins[s][w]) {
                    out += std::string(first ? " " : ", ") + (s == 0 ? readNames[w] : names[w]) + " " + std::to_string(wins[s][w]);
                    first = false;
                }
        }
        if (keyReads + scopeReads)
            out += " (totals tables read by key " + std::to_string(keyReads) + ", by the key's first column " + std::to_string(scopeReads)
                   + ")";
        *won = out;
    }
    return ms;
}

// Stops at the first difference and describes it in where, with row and column counted from 0. The
// widths are compared when there are rows, because an empty set may have no width yet.
bool sameRows(const Rows &a, const Rows &b, QString *where)
{
    if (a.count() != b.count() || (a.count() && a.width() != b.width())) {
        setError(where, QStringLiteral("%1 rows against %2").arg(a.count()).arg(b.count()));
        return false;
    }
    for (std::size_t r = 0; r < a.count(); ++r)
        for (int c = 0; c < a.width(); ++c)
            if (!sameValue(a.at(r, c), b.at(r, c))) {
                setError(where, QStringLiteral("row %1 column %2: %3 against %4")
                                    .arg(r)
                                    .arg(c)
                                    .arg(QString::fromStdString(valueText(a.at(r, c))), QString::fromStdString(valueText(b.at(r, c)))));
                return false;
            }
    return true;
}

// Times a cold start: the clock runs from before the connection is opened, and nothing is warmed.
double openAndRun(const Target &target, const QString &sql, QString *error)
{
    const std::string text = sql.toStdString();
    const auto start = Clock::now();
    if (target.server) {
        PgPtr c = openPg(target, error);
        if (!c || !pgExec(c.get(), text, error))
            return -1;
        return secondsSince(start);
    }
    SqlitePtr db = openSqlite(target, error);
    if (!db)
        return -1;
    StatementPtr s = sqlitePrepare(db.get(), text, error);
    if (!s)
        return -1;
    while (sqlite3_step(s.get()) == SQLITE_ROW) {
    }
    // The statement goes before the connection, because an open statement would put off the real
    // close. In a file target the closing is therefore part of the time.
    s.reset();
    db.reset();
    return secondsSince(start);
}

double deflateLevel1(const QByteArray &bytes, long long *packedSize)
{
    const auto start = Clock::now();
    // compressBound gives the largest size the packed data can have, so the buffer is big enough.
    // compress2 then replaces size with the length it really used. The allocation is inside the
    // measured time.
    uLongf size = compressBound(uLong(bytes.size()));
    std::vector<Bytef> packed(size);
    compress2(packed.data(), &size, reinterpret_cast<const Bytef *>(bytes.constData()), uLong(bytes.size()), 1);
    const double seconds = secondsSince(start);
    if (packedSize)
        *packedSize = (long long)size;
    return seconds;
}

// Takes its own copy, so sorting does not disturb the caller's order. With an even number it
// returns the upper of the two middle figures: 4, 1, 3, 2 gives 3.
double median(std::vector<double> figures)
{
    if (figures.empty())
        return 0;
    std::sort(figures.begin(), figures.end());
    return figures[figures.size() / 2];
}

// A floor of 0 or less means there is nothing to divide by, and the line says so instead of giving
// a ratio. A goal of 0 or less is left out. 0.6 s against 0.4 s prints a ratio of 1.50.
void printRatio(const char *what, double seconds, const char *floorWhat, double floorSeconds, double goal)
{
    if (floorSeconds <= 0) {
        std::printf("%s: %.3f s; the floor (%s) did not run\n", what, seconds, floorWhat);
    } else if (goal > 0) {
        std::printf("%s: %.3f s against the floor (%s) %.3f s: ratio %.2f (goal at most %.1f)\n", what, seconds, floorWhat, floorSeconds,
                    seconds / floorSeconds, goal);
    } else {
        std::printf("%s: %.3f s against the floor (%s) %.3f s: ratio %.2f\n", what, seconds, floorWhat, floorSeconds,
                    seconds / floorSeconds);
    }
    // Flushed line by line, so the results appear at once even when the output goes to a file or a
    // pipe.
    std::fflush(stdout);
}

} // namespace benchfloor
