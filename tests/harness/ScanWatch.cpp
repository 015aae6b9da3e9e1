#include "ScanWatch.h"

#include "NativeHandles.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <sqlite3.h>

namespace mvtest {

ScanWatch::ScanWatch(mv::Connection &conn, const QString &table) : m_conn(conn), m_table(table)
{
    if (conn.kind() == mv::DbKind::Jet) {
        m_db = mvnative::driverHandle<sqlite3>(conn, {"sqlite3*"});
        sqlite3_trace_v2(m_db, SQLITE_TRACE_PROFILE, &ScanWatch::profiled, this);
    } else {
        conn.run(QStringLiteral("set local enable_seqscan = off"));
        m_before = looked();
    }
}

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

} // namespace mvtest
