// Whether the statements on a table found their rows through an index: on the file database
// the steps of full scans in the statements that name the table (SQLite's count of a
// statement), on the server the rows its scans looked at, plain or through an index, in this
// transaction, with plain scans turned off (so only a read no index serves looks at every
// row, small tables being read whole otherwise) and the plans made for any values bound. On
// the server it must be made inside a transaction, which it must not outlive.
#pragma once

#include "Database.h"

#include <QString>
#include <QStringList>
#include <functional>

struct sqlite3;

namespace mvtest {

class ScanWatch {
public:
    ScanWatch(mv::Connection &conn, const QString &table);
    ~ScanWatch();
    ScanWatch(const ScanWatch &) = delete;
    ScanWatch &operator=(const ScanWatch &) = delete;
    // File database: the full-scan steps; server: rows looked at.
    long long count();

private:
    long long looked();
    static int profiled(unsigned, void *self, void *statement, void *);
    mv::Connection &m_conn;
    QString m_table;
    sqlite3 *m_db = nullptr;
    long long m_steps = 0;
    long long m_before = 0;
};

// A read (or write) of one bill by the number typed, on the table it reads, and what it says:
// for the stored bill (found) and for a number stored nowhere (missing). For a write it says
// nothing and the count the statement after gives, once the table is no longer watched, is
// what it says.
struct ByNumberRead {
    const char *name;
    const char *table;
    std::function<QString(mv::Connection &, const QString &typed)> read;
    const char *found;
    const char *missing;
    const char *after = nullptr;
};

// The numbers a by-number test stores: its bill "aB1 " first, then numbers that only look
// like it, then three hundred others.
QStringList lookAlikeBillNumbers();

// Runs the read for the bill's number typed in other spellings ("AB1", "ab1   ", "aB1") and for
// numbers that are not it, each in a transaction of its own that is taken back: it must say
// what it says of the bill or of a missing one, and find its rows through an index (no full
// scan of the table on the file database, a few rows looked at on the server).
void expectReadThroughIndex(mv::Connection &conn, const ByNumberRead &read);

} // namespace mvtest
