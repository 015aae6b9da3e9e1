// The database layer: the program's connections over QtSql.
//
// Two kinds of database: the embedded one (SQLite file) and the server one (PostgreSQL).
// The kind is a value, so one build can work with both; the program's own kind comes from
// the build. Values enter SQL only as bound parameters; table names built from a period
// code go through periodTable(), which refuses anything but six digits.
#pragma once

#include <QByteArrayView>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QMap>
#include <QStringList>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <vector>

#include "DbKind.h"
#include "TextCase.h"

class QSqlError;

namespace mv {

class WriteTurns;
class StatementCache;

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
    Other,          // a fault of the statement or the program: the step's own message
    Constraint,     // a key or unique index refused the row
    Busy,           // the file database stayed locked by another program past the wait
    DiskFull,       // no room left on the disk (or the file's size limit)
    ReadOnly,       // the file (or the database) cannot be written
    ConnectionLost, // the connection to the server is gone
    Conflict,       // the server ended the transaction as a deadlock or serialization failure
};

// A failed statement. what() and message() hold the database's own words only, so whatever a
// caller shows of them never carries the statement; the statement stays with the error for
// the log (logText()).
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message, DbFailure failure = DbFailure::Other, const QString &sql = QString());
    QString message() const { return m_message; }
    // The statement that failed; empty when no statement was run.
    QString sql() const { return m_sql; }
    // The database's words with the statement: for the log, never for the user.
    QString logText() const;
    DbFailure failure() const { return m_failure; }
    // What the user reads of this failure (see failureMessage()); empty when only the step
    // that failed can say something useful.
    QString userMessage() const;

private:
    QString m_message;
    QString m_sql;
    DbFailure m_failure;
};

// The user's words for a failure the layer recognises; empty for Other and Constraint,
// whose meaning only the caller knows.
QString failureMessage(DbFailure failure);
// What the user reads of a failure whose own words are not meant for the screen (a driver's,
// a library's English): a database failure's kind where the layer knows it, otherwise that the
// action did not complete. The original words go to the log.
QString plainFailureText(const std::exception &error);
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

    // The file database. Programs (and connections) writing it take their turns: a
    // transaction begins when the writers that asked before it have ended, waiting at most
    // writeWait() for them (then it fails as Busy), and a statement waits up to ten seconds
    // for a lock held by a program outside the queue.
    bool openFile(const QString &path, QString *error = nullptr);
    // The server database. When the server has ended the session (a restart, a session ended
    // by its administrator), a transaction's start or a statement outside a transaction opens
    // it again, once and quietly, with the same settings, before anything of it is sent: the
    // DbError (ConnectionLost) comes only when that fails. Nothing sent before is sent again;
    // what lived in the old session (temporary tables, prepared statements) is gone.
    bool openServer(const ServerParams &params, QString *error = nullptr);
    void close();
    // True from a successful open until close(), also while a lost server connection waits to
    // be opened again.
    bool isOpen() const;

    // How long a transaction on the file database waits for the writers ahead of it.
    std::chrono::milliseconds writeWait() const { return m_writeWait; }
    void setWriteWait(std::chrono::milliseconds wait) { m_writeWait = wait; }

    DbKind kind() const { return m_kind; }
    // How the database puts texts in upper case where it compares codes (compareKey()): the
    // file database's; the server database's as read when the connection was opened (before an
    // open, the file database's). Fixed while the connection stands on its database, and a
    // value any thread may keep.
    TextCase textCase() const { return m_textCase; }
    // True where a transaction takes the write lock at its start (the file database: no
    // other connection writes until it ends); on the server other sessions write meanwhile.
    bool transactionsWriteAlone() const { return m_kind == DbKind::Sqlite; }
    QString name() const { return m_name; }
    QSqlDatabase db() const;

    // Runs one statement with positional bound values ("?"); throws DbError on failure.
    void run(const QString &sql, const QVariantList &values = {});
    // Runs a statement whose failure is expected and harmless (dropping what may not exist,
    // adding a column that may be there): false when it failed, with the database's words and
    // the statement (for the log) in *error. Inside a transaction it runs under a savepoint, so a failure never spoils the
    // transaction on the server database.
    bool execIgnoringErrors(const QString &sql, const QVariantList &values = {}, QString *error = nullptr);

    // A statement prepared once for many executions (bulk inserts); run it with
    // execPrepared(). Throws DbError.
    QSqlQuery prepared(const QString &sql);
    // Binds the values (as run() does) and executes; throws DbError on failure.
    void execPrepared(QSqlQuery &query, const QVariantList &values);
    // For statements run straight through the database library inside a transaction:
    // before one, throws what execPrepared() throws once the server has ended the
    // transaction; after a failed one, throws its DbError as the connection's own
    // statements do (a transaction the server ended is rolled back at once).
    void checkNotAbandoned() const;
    [[noreturn]] void failStatement(const QSqlError &error, const QString &sql);
    // While a thread takes the rows of a read series in hand (TReadAhead), the connection runs
    // nothing else: its statements, and the end of its transaction, wait until that is done.
    void holdForReadAhead(std::shared_future<void> taking) { m_readAhead = std::move(taking); }

    // Prepared and executed query, positioned before the first row. Throws DbError.
    QSqlQuery query(const QString &sql, const QVariantList &values = {});
    // The rows of a short read that every save makes (a lock, a catalogue lookup), each value
    // as text (empty for null): inside a transaction in one round trip straight from the
    // database library, where the driver's prepared statement takes three (prepare, execute,
    // let go); outside one through query(), which opens a lost session again first. Throws
    // DbError as query() does.
    QList<QStringList> textRows(const QString &sql, const QVariantList &values = {});
    // A long read of many rows, each taken once in order: on the file database forward only
    // (no copy kept by the driver); on the server the rows come whole in the client library's
    // compact form, since its driver would fetch forward-only rows one round trip each.
    // Positioned before the first row. Throws DbError.
    QSqlQuery longRead(const QString &sql, const QVariantList &values = {});
    // First column of the first row; an invalid QVariant when there is no row. Throws DbError.
    QVariant scalar(const QString &sql, const QVariantList &values = {});

    bool inTransaction() const { return m_txDepth > 0; }
    // A fresh savepoint name of the connection ("mv_sp_1", ...).
    QString nextSavepoint(const char *prefix);

    // True when a table or a view of that name is there, compared without regard to case;
    // false for a name that is not plain (a letter or "_", then letters, digits and "_") and
    // while the connection is closed (never opened, or by close()). Throws DbError when the
    // catalogue cannot be read, ConnectionLost for a server connection that is gone.
    bool tableExists(const QString &table);
    // The table's columns in their order; none where tableExists() says false, and throws
    // where it throws.
    QStringList columnNames(const QString &table);
    // The most characters each of the table's columns holds, in the order given: the declared
    // width of a character column on the server, which truncates nothing but trailing blanks to
    // it; -1 where there is none (other types, a column not found, the file database).
    QList<int> textColumnWidths(const QString &table, const QStringList &columns);

    // Named operations whose SQL differs between the kinds; callers say what they want done
    // and the layer writes it for the kind of the connection.

    // The tables and views of the database, ordered by their lower-cased names; on the file
    // database without its virtual tables and the tables those keep their data in.
    QStringList tableNames();
    // The primary-key columns (in key order) of each of the tables, by lower-cased table name;
    // a table without a primary key has no entry.
    QMap<QString, QStringList> primaryKeys(const QStringList &tables);
    // The names under which the other connections to the same server database introduced
    // themselves (connectionApplicationName()), oldest first; none on the file database.
    QStringList otherSessionNames();
    // After rows went into a table with their own values in its identity columns: moves the
    // server's sequences past them, so the next row the program adds gets a free number. The
    // file database numbers from the rows themselves and needs nothing.
    void moveIdentitiesPastRows(const QString &table);
    // Locks the keys (other desktops' locks of the same keys wait) until the transaction
    // ends; taken in ascending order, so two desktops never wait for each other in a circle. On the file
    // database the transaction's write lock keeps every other desktop out already.
    void lockKeys(QList<qint64> keys);
    // Brings the planner's figures of a table up to date after it was filled in one go (the
    // server plans by them; the file database is left as it is).
    void updateStatistics(const QString &table);
    // The server's clock as "yyyy-MM-dd hh:mm:ss", the one clock every desktop of a shared
    // database agrees on; empty on the file database, which has no clock of its own.
    QString serverNowText();
    // Drops the temporary table of this connection of that name, if there is one; a table
    // of the same name in the database itself is never the one dropped.
    void dropTempTable(const QString &name);

    // A function of a number and a whole number, name(value, whole), that the file database's
    // statements may call: function(value, whole), null for a null value. Defined on the session
    // the first time it is asked for there; the server has functions of its own and is left as it
    // is. Throws DbError where it cannot be defined.
    void defineNumberFunction(const char *name, double (*function)(double value, int whole));

    // The bulk statements kept prepared on this session for the next user of the same text
    // (BulkStatement.cpp); made on first use, gone when the session is closed or opened again.
    std::shared_ptr<StatementCache> &keptStatements() { return m_kept; }

private:
    friend class Transaction;
    // On the file database a transaction waits for its turn among the writers, then begins
    // IMMEDIATE: it takes the write lock first, so that a second program writing makes it
    // wait instead of failing at its first write after a read. Throws DbError.
    void beginTransaction();
    void commit(); // throws DbError; a failed commit has rolled everything back
    void rollback();
    QSqlQuery prepare(const QString &sql, const QVariantList &values);
    // The connection a statement runs on: outside a transaction a lost server connection is
    // opened again first (for a statement other than a transaction's start, not again within
    // moments of a try that failed). Throws DbError when there is none.
    QSqlDatabase statementDb(bool unitStart = false);
    bool serverSessionGone() const;
    // Whether the catalogue questions ask the database: not for a connection that is closed.
    bool catalogueAsked() const;
    bool reopenServer(QString *error);
    bool openServerDatabase(QString *error);
    void endTurn();
    // Lets the kept statements go with the session (BulkStatement.cpp).
    void dropKeptStatements();
    [[noreturn]] void fail(const QSqlError &error, const QString &sql);
    [[noreturn]] void failNotOpen() const;
    QString m_name;
    DbKind m_kind = DbKind::Sqlite;
    TextCase m_textCase = TextCase::ofFile();
    int m_txDepth = 0;
    int m_savepoint = 0;
    // The server connection's settings, kept to open it again; set while it is open (or lost).
    std::unique_ptr<ServerParams> m_server;
    bool m_lost = false;                                  // the server connection is gone and not yet opened again
    std::chrono::steady_clock::time_point m_reopenFailed; // the last try to open it again that failed
    bool m_abandoned = false;                             // the server ended the transaction; it is rolled back already
    mutable std::shared_future<void> m_readAhead;         // rows a thread still takes in for a read of the connection's
    void settleReadAhead() const;
    std::unique_ptr<WriteTurns> m_turns;
    std::chrono::milliseconds m_writeWait{30000};
    std::shared_ptr<StatementCache> m_kept;
    std::vector<QByteArray> m_numberFunctions; // defined on the file database's session
};

// The one way to begin and end a transaction. Commits when commit() is called, rolls back
// otherwise (early return, exception). Guards nest: a guard made while a transaction is open
// on the connection joins it under a savepoint, so that a service called from another
// service's transaction needs no path of its own; the inner guard's commit keeps its work for
// the outer transaction to commit, its rollback takes back its own work only.
class Transaction {
public:
    explicit Transaction(Connection &conn); // throws DbError when it cannot begin
    // The outermost unit of work of a service a window calls: a transaction that an earlier
    // failure left open on the connection is rolled back first, then a new one begins.
    static Transaction afresh(Connection &conn);
    ~Transaction();
    void commit(); // throws DbError when the commit fails
    void rollback();
    bool joined() const { return !m_savepoint.isEmpty(); }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    struct Afresh {};
    Transaction(Connection &conn, Afresh);
    Connection &m_conn;
    QString m_savepoint; // the inner guard's savepoint; empty for the outermost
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
// The key a code compares by outside the database, as textKey() compares it inside: of the
// text's stored form (storedText(): what a bound value is stored and compared as), trailing
// blanks dropped, each code point in upper case as the database's upper() makes it. Give the
// connection's case (Connection::textCase()).
QString compareKey(const QString &text, const TextCase &textCase);
// The expression in the order texts take on both kinds alike: by their characters' codes
// (bill numbers and dates order so, "10" before "9"). Use it in comparisons, min() and max().
QString textOrder(const QString &expression, DbKind kind);
// A NUL in the typed text matches nothing.
QString likePattern(const QString &typed, LikeMode mode);

// The first length characters of a text expression.
QString textHead(const QString &expression, int length, DbKind kind);

// Days as the database counts them, for sums and differences of dates. dayOfText() reads a
// date kept as "yyyyMMdd" text, boundDay() a bound value "yyyy-MM-dd"; dayText() writes a day
// value plus a number of days back as "yyyy-MM-dd"; daysBetween() is a whole number of days.
QString dayOfText(const QString &column, DbKind kind);
QString boundDay(DbKind kind);
QString dayText(const QString &dayValue, const QString &days, DbKind kind);
QString daysBetween(const QString &laterDay, const QString &earlierDay, DbKind kind);

// What an index for "begins with" lookups of a text column is made on, ignoring case: the
// server needs the pattern operators to serve LIKE from an index, the file database a
// case-free collation.
QString prefixIndexKey(const QString &column, DbKind kind);

// An expression read as a floating-point number: the server's sums of a float column may
// otherwise come as another type; the file database gives the number as it is.
QString floatValue(const QString &expression, DbKind kind);
// Where a row stands in its table, as a column of a select ("alias.rowid", "alias.ctid"); with
// no alias, the same column empty (for the rows of a sum).
QString rowPlace(const QString &alias, DbKind kind);

// The column types of a table made at run time from saved columns.
QString floatTypeName(DbKind kind);
QString blobTypeName(DbKind kind);

// The name of a temporary table (made with "create temp table") that cannot be mistaken for
// a table of that name in the database itself.
QString tempTable(const QString &name, DbKind kind);

// The live rows of one bill in a table of bill rows: its number compared as textEquals()
// compares (one bound value) and not marked deleted. alias, when given, qualifies the columns.
QString liveBillRows(const QString &alias = QString());
// Whether the table holds live rows of the bill of that number.
bool liveBillExists(Connection &conn, const QString &table, const QString &number);

// A stamp of what a select gives: a digest of every value of every row, the same whatever
// order the rows come in, empty when there is no row. A window keeps the stamp of a stored
// record as it loaded it and a change hands it back; under the record's lock the change reads
// it again and, when the two differ, another desktop has deleted, confirmed or changed the
// record in between.
QByteArray rowsStamp(Connection &conn, const QString &sql, const QVariantList &values = {});
// The same stamp gathered from a select that is read for something else as well: each row is
// added as the query stands on it; result() equals rowsStamp of a select giving those rows
// with those columns in that order (a table's own columns in their order: "select *").
// One value as the database library gave it, without a variant: type is the QMetaType id
// of the variant QSqlQuery::value gives for it (QMetaType::UnknownType for null), with the
// whole number (Int, LongLong, Bool), the double (Double) or the text's UTF-8 bytes (QString,
// QByteArray) as read; the bytes belong to whoever read them.
struct NativeValue {
    int type = 0;
    long long integer = 0;
    double real = 0;
    QByteArrayView bytes;
};
// The variant of a native value, as QSqlQuery::value gives it.
QVariant variantOf(const NativeValue &value);
// A text value of plain ASCII, at most size characters, widened into buffer as a view without
// a QString made; false for any other value (the caller spells it as it reads texts).
bool asciiView(const NativeValue &value, char16_t *buffer, qsizetype size, QStringView &view);

class RowsStamp {
public:
    void add(const QSqlQuery &row);
    // A row's values as the query gave them (QSqlQuery::value of each column in order).
    void add(const QVariantList &values);
    // A row's own part of the stamp, for a caller that keeps rows it read and later stamps
    // them beside others without adding their values again.
    static QByteArray rowPart(const QVariantList &values);
    // The same of a row read straight from the database library: the part of the variants
    // variantOf() makes of the values, without making them.
    static QByteArray rowPart(const NativeValue *values, qsizetype count);
    void addPart(const QByteArray &part) { m_rows.append(part); }
    QByteArray result() const;

private:
    QList<QByteArray> m_rows;
};
// rowsStamp read straight from the database library, as a save reads the rows it compares:
// the same stamp, without a variant made of every value. Inside a transaction.
QByteArray nativeRowsStamp(Connection &conn, const QString &sql, const QVariantList &values = {});
// The stamp of a bill's live rows in a table of bill rows (liveBillRows()).
QByteArray liveBillStamp(Connection &conn, const QString &table, const QString &number);

// Keeps the memory a save frees for the next save, rather than handing it back to the system
// at once: a save of a long bill builds megabytes of rows and keys, and memory the system
// hands out afresh costs a fault on every page first written, on a virtual machine about as
// much as the work done in it. The C library returns a freed block of 128 KB or more at once
// and trims the free top of its heap past 128 KB; from here on both wait until 32 MB. Called
// first thing by a program's main block.
void keepFreedMemory();

// Bound values: a null QString binds as an empty text, as the program has no null texts;
// bind QVariant() for SQL NULL.
QVariant bindable(const QVariant &value);

} // namespace mv
