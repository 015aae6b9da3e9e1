// Storing the engine's current settings as a named print scheme of its report, and removing
// a stored scheme. Both work on the library's connection and four scheme tables, each in
// one transaction, and report what the user is to be told instead of showing it.
#pragma once

#include "LantraGlobal.h"
#include "clsValues.h"

#include <QString>

namespace lantra {

class clsPrintCore;

// The scheme number of a name within the engine's report: -2 for "默认值", -1 when no
// scheme has that name. Raises mv::DbError or EngineError when the lookup fails.
LANTRACORE_EXPORT qint16 SchemeIdByName(const clsPrintCore &engine, const QString &name);

// The longest scheme name the scheme table holds.
constexpr int kMaxSchemeNameLength = 100;

struct SchemeOutcome {
    bool ok = false;
    qint16 id = 0;             // the scheme written or removed
    bool isNew = false;        // a save that made a new scheme
    bool lookupFailed = false; // the name could not be looked up ("数据库错误" first)
    bool gone = false;         // delete: no scheme of that name (any more)
    QString detail;            // the database's own words, for the log of a failure
};

// Writes the engine's settings, head and foot lines and the given columns (widths before
// fitting) under the name: a new name gets the next number of the report, an existing one
// keeps its number and has all its rows replaced. With the engine's default flag set, the
// scheme becomes the report's only default. All or nothing.
LANTRACORE_EXPORT SchemeOutcome StoreScheme(clsPrintCore &engine, const ColAttrList &columns, const QString &name);

// Removes the named scheme of the engine's report from the four tables. All or nothing.
LANTRACORE_EXPORT SchemeOutcome RemoveScheme(const clsPrintCore &engine, const QString &name);

} // namespace lantra
