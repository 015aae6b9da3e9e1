// The database layer: the program's connections over QtSql.
//
// Two kinds of database: the embedded one (SQLite file) and the server one (PostgreSQL).
// The kind is a value, so one build can work with both; the program's own kind comes from
// the build. Values enter SQL only as bound parameters; table names built from a period
// code go through periodTable(), which refuses anything but six digits.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <stdexcept>

class QSqlError;

namespace mv {

// Numbers as the program stores them: 0 the file database, 1 the server database.
enum class DbKind { Jet = 0, SqlServer = 1 };

// The kind this program was built for.
DbKind buildDatabaseKind();

struct ServerParams {
    QString host = QStringLiteral("127.0.0.1");
    int port = 5432;
    QString user;
    QString password;
    QString database;
    // Seconds to wait for a server that accepts the connection but does not answer (or
    // whose packets go nowhere); the client library's connect_timeout.
    int connectTimeout = 5;
    // Parses "host=... port=... user=... password=... dbname=..." (libpq's key=value form).
    static ServerParams fromDsn(const QString &dsn);
};

// The name under which a server connection introduces itself (application_name): this
// computer's host name, as far as the server keeps it (ASCII, 63 characters).
QString connectionApplicationName();

// What went wrong in a failed statement, as far as it matters to the user or to a retry.
enum class DbFailure {
    Other,            // a fault of the statement or the program: the step's own message
    Constraint,       // a key or unique index refused the row
    Busy,             // the file database stayed locked by another program past the wait
    DiskFull,         // no room left on the disk (or the file's size limit)
    ReadOnly,         // the file (or the database) cannot be written
    ConnectionLost,   // the connection to the server is gone
    Conflict,         // the server ended the transaction as a deadlock or serialization failure
};

class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message, DbFailure failure = DbFailure::Other);
    // The database's own words with the statement: for the log, never for the user.
    QString message() const { return m_message; }
    DbFailure failure() const { return m_failure; }
    // What the user reads of this failure (see failureMessage()); empty when only the step
    // that failed can say something useful.
    QString userMessage() const;
private:
    QString m_message;
    DbFailure m_failure;
};

// The user's words for a failure the layer recognises; empty for Other and Constraint,
// whose meaning only the caller knows.
QString failureMessage(DbFailure failure);
// Sorts a driver's error into the failures above: by the file database's result code or the
// server's SQLSTATE, and for a server connection that is gone, by the driver's words.
DbFailure classifyError(const QSqlError &error, DbKind kind);

// Runs attempt, which begins and ends its own transaction, again while the server ends it as
// a deadlock or serialization failure (another desktop posting the same keys), at most
// attempts times in all; the last such failure is thrown on.
void retryOnConflict(const std::function<void()> &attempt, int attempts = 5);

class Connection {
public:
    // name: the QtSql connection name; unique per connection in the process.
    explicit Connection(const QString &name);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool openFile(const QString &path, QString *error = nullptr);          // SQLite
    bool openServer(const ServerParams &params, QString *error = nullptr); // PostgreSQL
    void close();
    bool isOpen() const;

    DbKind kind() const { return m_kind; }
    QString name() const { return m_name; }
    QSqlDatabase db() const;
    QString lastError() const { return m_lastError; }
    DbFailure lastFailure() const { return m_lastFailure; }

    // Runs one statement with positional bound values ("?"). Returns false on error and
    // keeps the message in lastError().
    bool exec(const QString &sql, const QVariantList &values = {});
    // The same, throwing DbError on failure.
    void run(const QString &sql, const QVariantList &values = {});
    // Runs a statement whose failure is expected and harmless (dropping what may not exist,
    // adding a column that may be there). Inside a transaction it runs under a savepoint,
    // so a failure never spoils the transaction on the server database.
    bool execIgnoringErrors(const QString &sql, const QVariantList &values = {});

    // A statement prepared once for many executions (bulk inserts); run it with
    // execPrepared(). Throws DbError.
    QSqlQuery prepared(const QString &sql);
    // Binds the values (as exec() does) and executes; throws DbError on failure.
    void execPrepared(QSqlQuery &query, const QVariantList &values);

    // Prepared and executed query, positioned before the first row. Throws DbError.
    QSqlQuery query(const QString &sql, const QVariantList &values = {});
    // First column of the first row; an invalid QVariant when there is no row. Throws DbError.
    QVariant scalar(const QString &sql, const QVariantList &values = {});

    bool inTransaction() const { return m_txDepth > 0; }
    // On the file database a transaction begins IMMEDIATE: it takes the write lock first, so
    // that a second program writing makes it wait (the busy timeout) instead of failing at
    // its first write after a read.
    bool beginTransaction();
    bool commit();
    bool rollback();
    // A fresh savepoint name of the connection ("mv_sp_1", ...).
    QString nextSavepoint(const char *prefix);

    bool tableExists(const QString &table) const;
    QStringList columnNames(const QString &table) const;

private:
    QSqlQuery prepare(const QString &sql, const QVariantList &values, bool *ok);
    void fail(const QSqlError &error, const QString &sql);
    void failNotOpen();
    [[noreturn]] void throwLast() const;
    QString m_name;
    DbKind m_kind = DbKind::Jet;
    QString m_lastError;
    DbFailure m_lastFailure = DbFailure::Other;
    int m_txDepth = 0;
    int m_savepoint = 0;
};

// The one way to begin and end a transaction. Commits when commit() is called, rolls back
// otherwise (early return, exception). Guards nest: a guard made while a transaction is open
// on the connection joins it under a savepoint, so that a service called from another
// service's transaction needs no path of its own; the inner guard's commit keeps its work for
// the outer transaction to commit, its rollback takes back its own work only.
class Transaction {
public:
    explicit Transaction(Connection &conn);   // throws DbError when it cannot begin
    // The outermost unit of work of a service a window calls: a transaction that an earlier
    // failure left open on the connection is rolled back first, then a new one begins.
    static Transaction afresh(Connection &conn);
    ~Transaction();
    void commit();                            // throws DbError when the commit fails
    void rollback();
    bool joined() const { return !m_savepoint.isEmpty(); }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
private:
    struct Afresh {};
    Transaction(Connection &conn, Afresh);
    Connection &m_conn;
    QString m_savepoint;   // the inner guard's savepoint; empty for the outermost
    bool m_done = false;
};

// True for six digits: a four-digit year and a two-digit period number.
bool isPeriodCode(const QString &period);
// "tb" + period + "_" + suffix; throws DbError when the period is not six digits or the
// suffix is not a plain name.
QString periodTable(const QString &period, const QString &suffix);

// Codes, names and captions compare as the original databases did: without regard to case
// and ignoring trailing blanks. textKey() wraps a column or parameter in the expression that
// gives that comparison on both kinds; textEquals() writes "key(column) = key(?)".
QString textKey(const QString &expression);
QString textEquals(const QString &column, const QString &placeholder = QStringLiteral("?"));
// "key(column) LIKE key(?) ESCAPE '\'": bind a pattern made by likePattern(), so what a
// user typed matches literally, "%" and "_" included.
QString textLike(const QString &column, const QString &placeholder = QStringLiteral("?"));
// The same for a pattern made by likePattern(..., LikeMode::Prefix), written so that an
// index serves it: on the file database "column LIKE ? ESCAPE '\'" (its LIKE ignores ASCII
// case as upper() does there, and only a bare column lets its NOCASE index answer), on the
// server textLike() (its pattern index on upper(column) answers).
QString textPrefixLike(const QString &column, DbKind kind);
enum class LikeMode { Prefix, Contains, Exact };
// The key a code compares by outside the database, as textKey() compares it inside: trailing
// blanks dropped, upper case (the file database upper-cases ASCII letters only).
QString compareKey(const QString &text, DbKind kind);
// The expression in the order texts take on both kinds alike: by their characters' codes
// (bill numbers and dates order so, "10" before "9"). Use it in comparisons, min() and max().
QString textOrder(const QString &expression, DbKind kind);
QString likePattern(const QString &typed, LikeMode mode);

// Bound values: a null QString binds as an empty text, as the program has no null texts;
// bind QVariant() for SQL NULL.
QVariant bindable(const QVariant &value);

} // namespace mv
