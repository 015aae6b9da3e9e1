// A statement run many times with many bound values: the multi-row upserts and updates of
// the totals and the multi-row inserts of bill lines. Binding through QSqlQuery costs a
// formatted placeholder name and a hash lookup for every value, more than the database's
// own work on these statements; on the file database this binds straight into SQLite, with
// the values converted exactly as Qt's SQLite driver converts them, so what is stored is the
// same. On the server database, inside a transaction, it goes straight to the client library
// with its values as text (numbers to the last bit; an array of many rows' values in the
// server's binary form); Qt's driver would write every value into the statement's text as a
// literal first. Outside a transaction it runs through the
// connection's prepared query, which opens a lost session again.
//
// On the file database preparing a statement of a hundred rows' marks costs about as much as
// running it, and a save runs the same few texts every time: a statement let go is kept
// prepared on its connection (mv::Connection::keptStatements()) and handed to the next
// TBulkStatement of the same text. One in use is never handed out twice: a second user of the
// text gets a statement of its own.
#pragma once

#include <QByteArray>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <vector>

struct sqlite3_stmt;
struct pg_conn;
namespace mv {
class Connection;
class StatementCache;
} // namespace mv

// One array parameter of a server statement (for "?::text[]", "?::float8[]", "?::integer[]",
// "?::tid[]", "?::xid[]"), so that one statement takes the values of many rows; every element
// of one array is of one kind. The server gets what it would read from the text a statement
// sends for each value as a parameter of its own (a text up to a first NUL, a double to the
// last bit, a negative zero as 0), sent as the server holds it: reading a double's seventeen
// digits back costs the server more than the update they go to.
class TServerArray {
public:
    void add(const QString &value);
    void add(double value);
    void add(int value);
    // A row's place as the connection reads it (its page above the lowest 16 bits, its line in
    // them), for "?::tid[]".
    void addPlace(qint64 place);
    // The number of the transaction that made a row's version, for "?::xid[]".
    void addVersion(qint64 version);
    // "{...}", the array's text.
    QByteArray text() const;
    // The array in the server's binary form.
    QByteArray binary() const;

private:
    void element(quint32 type, const char *bytes, int size);
    quint32 m_type = 0; // the elements' type, as the server numbers types
    int m_count = 0;
    QByteArray m_elements; // each element's length (4 bytes, most significant first), then its bytes
};

class TBulkStatement {
public:
    // Prepares the statement (positional "?" placeholders); throws mv::DbError.
    TBulkStatement(mv::Connection &conn, const QString &sql);
    ~TBulkStatement();
    TBulkStatement(const TBulkStatement &) = delete;
    TBulkStatement &operator=(const TBulkStatement &) = delete;

    // The next placeholder's value, in order.
    void add(const QString &value);
    void add(double value);
    void add(int value);
    void add(const QVariant &value);
    void add(const TServerArray &value);
    // Runs the statement with the values added since the last run; throws mv::DbError.
    void exec();
    // Adds the values and runs.
    void exec(const QVariantList &values);
    // Adds the values, runs a statement that gives rows back ("returning ...") and returns
    // them, each value as text (empty for null).
    QList<QStringList> execRows(const QVariantList &values);
    // Runs a statement without values (unless empty), this statement with the values added and
    // another statement without values (unless empty), and returns this statement's rows. On the
    // server inside a transaction the three go in one round trip, none of them kept prepared; a
    // statement after one that fails is not run. The statement after runs even where this one
    // gives no rows: a setting the one before makes for this statement alone can be put back.
    QList<QStringList> execRowsBetween(const QString &before, const QString &after);

    // The most statements a file database connection keeps for reuse; the one unused longest
    // goes first.
    static constexpr int kKeptStatements = 40;

private:
    void checkBind(int result);
    [[noreturn]] void failNative();
    mv::Connection &m_conn;
    QString m_sql;
    // Where the statement goes back when let go: gone once the session it was made on is.
    std::weak_ptr<mv::StatementCache> m_cache;
    quint64 m_generation = 0; // the cache's generation the statement belongs to
    sqlite3_stmt *m_stmt = nullptr;
    int m_next = 0;
    // The texts bound since the statement last ran, kept until it has, so that SQLite reads
    // them where they stand: a copy of its own costs an allocation a value and its release,
    // more than the rest of the statement's work on a row. Ascii texts are written into
    // chunks kept for the next run; others stay in the bytes their conversion made.
    char *textRoom(std::size_t size);
    std::vector<std::unique_ptr<char[]>> m_chunks;
    std::vector<std::size_t> m_chunkSizes;
    std::size_t m_chunk = 0, m_chunkUsed = 0;
    std::vector<QByteArray> m_boundTexts;
    // After a run or a failure: the bindings let go before the texts they point at.
    void releaseBindings();
    void addText(const QByteArray &value);
    void execServer(QList<QStringList> *rows = nullptr);
    // The server's way: the client library's connection inside a transaction, else the
    // connection's prepared query.
    pg_conn *m_pg = nullptr;
    QByteArray m_serverSql;
    QByteArray m_serverName; // the server's prepared statement, made at the first run
    std::vector<QByteArray> m_texts;
    std::vector<bool> m_nulls;
    std::vector<int> m_formats; // 1 for a value in the server's binary form
    void addServer(const QByteArray &value, bool null, int format);
    QSqlQuery m_query;
    QVariantList m_values;
};
