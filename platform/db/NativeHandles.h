// What the native reads and the bulk statements share to go straight to the database
// libraries under Qt's drivers: the driver's own handle and the server's numbered marks.
#pragma once

#include "Database.h"

#include <QByteArray>
#include <QSqlDriver>
#include <QString>
#include <initializer_list>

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

} // namespace mvnative
