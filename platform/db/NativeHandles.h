// What the native reads and the bulk statements share to go straight to the database
// libraries under Qt's drivers: the driver's own handle and the server's numbered marks.
#pragma once

#include "Database.h"

#include <QByteArray>
#include <QSqlDriver>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <initializer_list>

struct pg_conn;
struct pg_result;

namespace mvnative {

// The driver's own handle, by the names its type goes by (the server's connection type is a
// typedef of a struct, and Qt names it by either).
template <class Handle>
Handle *driverHandle(mv::Connection &conn, std::initializer_list<const char *> typeNames)
{
    const QVariant h = conn.db().driver()->handle();
    if (!h.isValid())
        return nullptr;
    for (const char *name : typeNames)
        if (qstrcmp(h.typeName(), name) == 0)
            return *static_cast<Handle *const *>(h.constData());
    return nullptr;
}

// A statement's "?" marks as the server numbers them ($1, $2, ...); marks inside quoted
// texts or names are left alone.
QByteArray numberedMarks(const QString &sql);

// What the server stores from a value sent as text, as the connection's own binding stores it
// (a null text is an empty one): appends the text to out and returns true, or returns false
// for SQL NULL. A double goes with seventeen significant digits, which give back its bits;
// a negative zero as "0", as Qt's driver sends it.
bool appendServerText(QByteArray &out, const QVariant &value);
void appendServerDouble(QByteArray &out, double value);
void appendServerInt(QByteArray &out, qint64 value);

// A failed statement or stream of the server as the connection classifies it: the server's
// words alone (its full message quotes the statement) with its SQLSTATE; a broken connection
// has only the client library's words.
QSqlError serverError(pg_conn *pg, const pg_result *result);

} // namespace mvnative
