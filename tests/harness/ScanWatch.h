// Whether the statements on a table found their rows through an index: on the file database
// the steps of full scans in the statements that name the table (SQLite's count of a
// statement), on the server the rows its scans looked at, plain or through an index, in this
// transaction, with plain scans turned off (so only a read no index serves looks at every
// row, small tables being read whole otherwise). On the server it must be made inside a
// transaction, which it must not outlive.
#pragma once

#include "Database.h"

#include <QString>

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

} // namespace mvtest
