// A statement run many times with many bound values: the multi-row upserts and updates of
// the totals and the multi-row inserts of bill lines. Binding through QSqlQuery costs a
// formatted placeholder name and a hash lookup for every value, more than the database's
// own work on these statements; on the file database this binds straight into SQLite, with
// the values converted exactly as Qt's SQLite driver converts them, so what is stored is the
// same. On the server database it runs through the connection's prepared query.
#pragma once

#include <QByteArray>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <memory>

struct sqlite3_stmt;
namespace mv {
class Connection;
}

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
    // Runs the statement with the values added since the last run; throws mv::DbError.
    void exec();
    // Adds the values and runs.
    void exec(const QVariantList &values);

private:
    void checkBind(int result);
    [[noreturn]] void failNative();
    mv::Connection &m_conn;
    QString m_sql;
    sqlite3_stmt *m_stmt = nullptr;
    int m_next = 0;
    QByteArray m_text;
    // The server's way.
    QSqlQuery m_query;
    QVariantList m_values;
};
