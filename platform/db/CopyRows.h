// Many rows into one table of the server database by COPY: the server reads them as one
// stream instead of parsing and planning a statement for every hundred rows, which took twice
// as long as the rows' own writing. Each value goes as the text the bulk statements send for
// it (TBulkStatement), so the server's input functions store the same bytes: texts as UTF-8
// up to a first NUL (the statements send C strings), doubles to the last bit, a null text as
// an empty one, SQL NULL as null. Only on the server database inside a transaction (the
// stream cannot be opened again halfway); elsewhere callers keep their statements.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

struct pg_conn;
namespace mv {
class Connection;
}

class TCopyRows {
public:
    // True where rows can go this way: the server database, inside a transaction.
    static bool available(mv::Connection &conn);
    // Opens the stream into table's columns (names of the program's own, never a user's);
    // throws mv::DbError.
    TCopyRows(mv::Connection &conn, const QString &table, const QStringList &columns);
    // A stream not finished is cancelled, so the transaction fails rather than keeps part of it.
    ~TCopyRows();
    TCopyRows(const TCopyRows &) = delete;
    TCopyRows &operator=(const TCopyRows &) = delete;

    // The next value of the row, in the order of the columns.
    void add(const QVariant &value);
    void add(const QString &value);
    void add(double value);
    void add(int value);
    void endRow();
    // Sends what is left and ends the stream; throws mv::DbError as a statement of the
    // connection fails (a key refused is Constraint, a session gone ConnectionLost).
    void finish();

private:
    void addNull();
    void addEscaped(const char *bytes, qsizetype size);
    void separate();
    void send();
    [[noreturn]] void failSend();
    mv::Connection &m_conn;
    pg_conn *m_pg = nullptr;
    QString m_sql;
    QByteArray m_buffer;
    bool m_rowStarted = false;
    bool m_open = false;
};
