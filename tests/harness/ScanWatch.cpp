/*
 * Counts the rows of one table that a connection reads under a watch, and uses this to check that
 * a lookup by bill number goes through an index. SQLite reports each finished statement to a
 * callback that adds up its full-scan steps; PostgreSQL is asked for its own row counts at the
 * start and again in count(). The two figures differ in kind, so the check sets a separate limit
 * for each.
 */
#include "ScanWatch.h"

#include "NativeHandles.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>

namespace mvtest {

ScanWatch::ScanWatch(mv::Connection &conn, const QString &table) : m_conn(conn), m_table(table)
{
    if (conn.kind() == mv::DbKind::Sqlite) {
        m_db = mvnative::driverHandle<sqlite3>(conn, {"sqlite3*"});
        sqlite3_trace_v2(m_db, SQLITE_TRACE_PROFILE, &ScanWatch::profiled, this);
    } else {
        // SET LOCAL and the counts read by looked() belong to the current transaction, so the
        // watch needs one open. With sequential scans discouraged, even a small table is read
        // whole only where no index serves.
        conn.run(QStringLiteral("set local enable_seqscan = off"));
        // Planned as a statement kept prepared is after a few runs: for any values bound, so a
        // partial index serves only a condition whose text implies the index's own.
        conn.run(QStringLiteral("set local plan_cache_mode = force_generic_plan"));
        m_before = looked();
    }
}

// The trace holds a pointer to this object, so it must be removed before the object goes.
ScanWatch::~ScanWatch()
{
    if (m_db)
        sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
}

long long ScanWatch::count()
{
    return m_db ? m_steps : looked() - m_before;
}

long long ScanWatch::looked()
{
    // idx_tup_fetch is null for a table without indexes; the name is lowered because PostgreSQL
    // folds unquoted names.
    QSqlQuery q = m_conn.query(
        QStringLiteral("select seq_tup_read + coalesce(idx_tup_fetch, 0) from pg_stat_xact_user_tables where relname = ?"),
        {m_table.toLower()});
    return q.next() ? q.value(0).toLongLong() : 0;
}

int ScanWatch::profiled(unsigned, void *self, void *statement, void *)
{
    auto *w = static_cast<ScanWatch *>(self);
    auto *st = static_cast<sqlite3_stmt *>(statement);
    const QString sql = QString::fromUtf8(sqlite3_sql(st));
    // Words before the table's name, so "tbzgmx" is not counted for "tbzgmxmx".
    if (sql.contains(QRegularExpression(QStringLiteral("\\b") + QRegularExpression::escape(w->m_table) + QStringLiteral("\\b"),
                                        QRegularExpression::CaseInsensitiveOption)))
        w->m_steps += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0);
    return 0;
}

QStringList lookAlikeBillNumbers()
{
    QStringList numbers{QStringLiteral("aB1 "), QStringLiteral("aB12"), QStringLiteral(" aB1"), QStringLiteral("aB1x")};
    for (int i = 0; i < 300; ++i)
        numbers << QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0'));
    return numbers;
}

void expectReadThroughIndex(mv::Connection &conn, const ByNumberRead &read)
{
    const struct {
        const char *typed;
        const char *outcome;
    } typed[] = {{"AB1", read.found}, {"ab1   ", read.found}, {"aB1", read.found}, {"AB1Y", read.missing}, {"AB", read.missing}};
    for (const auto &t : typed) {
        SCOPED_TRACE(t.typed);
        mv::Transaction tx(conn);
        // Built in place, because SQLite's trace keeps the watch's address.
        std::optional<ScanWatch> watch(std::in_place, conn, QString::fromLatin1(read.table));
        QString outcome = read.read(conn, QString::fromLatin1(t.typed));
        // The bill's few rows and those written, never the table's hundreds.
        const long long scanned = watch->count();
        watch.reset();
        if (read.after)
            outcome = conn.scalar(QString::fromLatin1(read.after)).toString();
        EXPECT_EQ(outcome, QString::fromLatin1(t.outcome));
        // PostgreSQL's figure includes rows fetched through an index, so a few are allowed there;
        // SQLite's counts full-scan steps alone.
        if (conn.kind() == mv::DbKind::Sqlite)
            EXPECT_EQ(scanned, 0);
        else
            EXPECT_LT(scanned, 30);
    }
}

} // namespace mvtest
