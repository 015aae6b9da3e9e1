#include "BenchFloor.h"

#include "Database.h"

#include <QSqlDatabase>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>
#include <sqlite3.h>
#include <zlib.h>

namespace benchfloor {

namespace {

using Clock = std::chrono::steady_clock;

// Where the values read go, so that reading them is not optimised away.
volatile double g_sink = 0;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// ---- SQLite ----------------------------------------------------------------------------

struct SqliteCloser {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using SqlitePtr = std::unique_ptr<sqlite3, SqliteCloser>;

struct StatementCloser {
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementCloser>;

SqlitePtr openSqlite(const Target &target, QString *error)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(target.file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        setError(error, QString::fromUtf8(db ? sqlite3_errmsg(db) : "cannot open"));
        sqlite3_close_v2(db);
        return {};
    }
    sqlite3_busy_timeout(db, 10000);
    return SqlitePtr(db);
}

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
    if (sqlite3_prepare_v3(db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
        setError(error, QString::fromUtf8(sqlite3_errmsg(db)));
        return {};
    }
    return StatementPtr(s);
}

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

bool bindRow(sqlite3_stmt *s, int &at, const Rows &rows, std::size_t row)
{
    for (int c = 0; c < rows.width(); ++c) {
        const Value &v = rows.at(row, c);
        int rc = SQLITE_OK;
        ++at;
        switch (v.kind) {
        case Value::Null: rc = sqlite3_bind_null(s, at); break;
        case Value::Integer: rc = sqlite3_bind_int64(s, at, v.integer); break;
        case Value::Real: rc = sqlite3_bind_double(s, at, v.real); break;
        case Value::Text: rc = sqlite3_bind_text(s, at, v.text.data(), int(v.text.size()), SQLITE_STATIC); break;
        }
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

bool sqliteInsertOne(sqlite3 *db, const TableInsert &t, QString *error)
{
    for (const QString &statement : t.before)
        if (!sqliteExec(db, statement.toStdString(), error))
            return false;
    const Rows &rows = t.rows;
    if (rows.count() == 0)
        return true;
    const int limit = sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, -1);
    const std::size_t perStatement = std::max<std::size_t>(1, std::min<std::size_t>(500, std::size_t(limit / std::max(1, rows.width()))));
    const std::size_t whole = rows.count() / perStatement * perStatement;
    auto runBatch = [&](sqlite3_stmt *s, std::size_t from, std::size_t count) {
        int at = 0;
        for (std::size_t r = from; r < from + count; ++r)
            if (!bindRow(s, at, rows, r))
                return false;
        const bool ok = sqlite3_step(s) == SQLITE_DONE;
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
    if (whole < rows.count()) {
        StatementPtr s = sqlitePrepare(db, insertSql(t.table, t.columns, rows.count() - whole), error);
        if (!s || !runBatch(s.get(), whole, rows.count() - whole)) {
            setError(error, QString::fromUtf8(sqlite3_errmsg(db)));
            return false;
        }
    }
    return true;
}

double sqliteInsert(const Target &target, const std::vector<TableInsert> &tables, QString *error)
{
    SqlitePtr db = openSqlite(target, error);
    if (!db)
        return -1;
    const auto start = Clock::now();
    if (!sqliteExec(db.get(), "begin", error))
        return -1;
    for (const TableInsert &t : tables)
        if (!sqliteInsertOne(db.get(), t, error))
            return -1;
    if (!sqliteExec(db.get(), "commit", error))
        return -1;
    return secondsSince(start);
}

// ---- PostgreSQL ------------------------------------------------------------------------

struct PgCloser {
    void operator()(PGconn *c) const { PQfinish(c); }
};
using PgPtr = std::unique_ptr<PGconn, PgCloser>;

struct ResultCloser {
    void operator()(PGresult *r) const { PQclear(r); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultCloser>;

PgPtr openPg(const Target &target, QString *error)
{
    PgPtr c(PQconnectdb(target.conninfo.c_str()));
    if (!c || PQstatus(c.get()) != CONNECTION_OK) {
        setError(error, QString::fromUtf8(c ? PQerrorMessage(c.get()) : "cannot connect"));
        return {};
    }
    return c;
}

bool pgExec(PGconn *c, const std::string &sql, QString *error)
{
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
    char number[32];
    switch (v.kind) {
    case Value::Null: out += "\\N"; return;
    case Value::Integer: out.append(number, std::to_chars(number, number + sizeof number, v.integer).ptr); return;
    case Value::Real: out.append(number, std::to_chars(number, number + sizeof number, v.real).ptr); return;
    case Value::Text:
        for (char ch : v.text) {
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
    std::string buffer;
    buffer.reserve(1 << 17);
    for (std::size_t r = 0; r < rows.count(); ++r) {
        for (int col = 0; col < rows.width(); ++col) {
            if (col)
                buffer += '\t';
            appendCopyValue(buffer, rows.at(r, col));
        }
        buffer += '\n';
        if (buffer.size() >= (1 << 16) || r + 1 == rows.count()) {
            if (PQputCopyData(c, buffer.data(), int(buffer.size())) != 1) {
                setError(error, QString::fromUtf8(PQerrorMessage(c)));
                return false;
            }
            buffer.clear();
        }
    }
    if (PQputCopyEnd(c, nullptr) != 1) {
        setError(error, QString::fromUtf8(PQerrorMessage(c)));
        return false;
    }
    bool copied = true;
    while (PGresult *r = PQgetResult(c)) {
        copied = copied && PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
    }
    if (!copied)
        setError(error, QString::fromUtf8(PQerrorMessage(c)));
    return copied;
}

double pgInsert(const Target &target, const std::vector<TableInsert> &tables, QString *error)
{
    PgPtr c = openPg(target, error);
    if (!c)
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

Target targetOf(const mv::Connection &conn)
{
    Target t;
    const QSqlDatabase db = conn.db();
    if (conn.kind() == mv::DbKind::Jet) {
        t.file = db.databaseName().toStdString();
        return t;
    }
    t.server = true;
    // libpq takes the last of a repeated key, so the benchmark's database wins over the one
    // the variable may name.
    t.conninfo = qgetenv("MORVANE_PG_DSN").toStdString() + " dbname=" + db.databaseName().toStdString();
    return t;
}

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

double insertRows(const Target &target, const QString &table, const QStringList &columns, const Rows &rows, QString *error,
                  const QStringList &before)
{
    return insertTables(target, {TableInsert{table, columns, rows, before}}, error);
}

double insertTables(const Target &target, const std::vector<TableInsert> &tables, QString *error)
{
    return target.server ? pgInsert(target, tables, error) : sqliteInsert(target, tables, error);
}
namespace {

ReadResult selectRows(const Target &target, const QString &sql, QByteArray *bytes, QString *error, bool warm)
{
    ReadResult out;
    const std::string text = sql.toStdString();
    if (target.server) {
        PgPtr c = openPg(target, error);
        if (!c)
            return out;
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
    if (warm)
        if (StatementPtr first = sqlitePrepare(db.get(), text, error))
            while (sqlite3_step(first.get()) == SQLITE_ROW) {
            }
    const auto start = Clock::now();
    StatementPtr s = sqlitePrepare(db.get(), text, error);
    if (!s)
        return out;
    const int width = sqlite3_column_count(s.get());
    double sum = 0;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        ++out.rows;
        for (int col = 0; col < width; ++col) {
            ++out.values;
            if (bytes) {
                const unsigned char *v = sqlite3_column_text(s.get(), col);
                bytes->append(reinterpret_cast<const char *>(v), sqlite3_column_bytes(s.get(), col));
                continue;
            }
            switch (sqlite3_column_type(s.get(), col)) {
            case SQLITE_INTEGER: sum += double(sqlite3_column_int64(s.get(), col)); break;
            case SQLITE_FLOAT: sum += sqlite3_column_double(s.get(), col); break;
            case SQLITE_NULL: break;
            default: sum += sqlite3_column_bytes(s.get(), col) + (sqlite3_column_text(s.get(), col) ? 0 : 1);
            }
        }
    }
    if (rc != SQLITE_DONE) {
        setError(error, QString::fromUtf8(sqlite3_errmsg(db.get())));
        return out;
    }
    out.seconds = secondsSince(start);
    g_sink = g_sink + sum;
    return out;
}

} // namespace

ReadResult selectAll(const Target &target, const QString &sql, QByteArray *bytes, QString *error)
{
    return selectRows(target, sql, bytes, error, false);
}

ReadResult selectAllWarm(const Target &target, const QString &sql, QString *error)
{
    return selectRows(target, sql, nullptr, error, true);
}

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
                if (!PQgetisnull(r.get(), i, col)) {
                    v.kind = Value::Text;
                    v.text.assign(PQgetvalue(r.get(), i, col), std::size_t(PQgetlength(r.get(), i, col)));
                }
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

double runStatements(const Target &target, const QStringList &statements, QString *error)
{
    if (target.server) {
        PgPtr c = openPg(target, error);
        if (!c)
            return -1;
        const auto start = Clock::now();
        if (!pgExec(c.get(), "begin", error))
            return -1;
        for (const QString &s : statements)
            if (!pgExec(c.get(), s.toStdString(), error))
                return -1;
        if (!pgExec(c.get(), "commit", error))
            return -1;
        return secondsSince(start);
    }
    SqlitePtr db = openSqlite(target, error);
    if (!db)
        return -1;
    const auto start = Clock::now();
    if (!sqliteExec(db.get(), "begin", error))
        return -1;
    for (const QString &s : statements)
        if (!sqliteExec(db.get(), s.toStdString(), error))
            return -1;
    if (!sqliteExec(db.get(), "commit", error))
        return -1;
    return secondsSince(start);
}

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
    s.reset();
    db.reset();
    return secondsSince(start);
}

double deflateLevel1(const QByteArray &bytes, long long *packedSize)
{
    const auto start = Clock::now();
    uLongf size = compressBound(uLong(bytes.size()));
    std::vector<Bytef> packed(size);
    compress2(packed.data(), &size, reinterpret_cast<const Bytef *>(bytes.constData()), uLong(bytes.size()), 1);
    const double seconds = secondsSince(start);
    if (packedSize)
        *packedSize = (long long)size;
    return seconds;
}

double median(std::vector<double> figures)
{
    if (figures.empty())
        return 0;
    std::sort(figures.begin(), figures.end());
    return figures[figures.size() / 2];
}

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
    std::fflush(stdout);
}

} // namespace benchfloor
