// The in, out and stock statistics over a year of daily totals (12 periods) against one plain
// grouped sum of the same rows, timed in the same run and given as a ratio, at N and 2N
// daily rows, on both database kinds. Sizes: --sizes=1000000,2000000 (the default).
#include "BenchProgramDatabase.h"
#include "BenchFloor.h"
#include "BenchSizes.h"

#include "fun_StockStat.h"

#include <chrono>
#include <cstdio>

namespace {

std::vector<long> g_sizes;

QString period(int month)
{
    return QStringLiteral("2025%1").arg(month, 2, 10, QLatin1Char('0'));
}

// rows daily-total rows spread over the 12 periods: per period rows/12 rows, 28 days of each
// key; one period-total row per key.
void fillYear(mv::Connection &conn, long rows)
{
    const long perPeriod = rows / 12;
    mv::Transaction t(conn);
    conn.run(QStringLiteral("delete from tbxtjzq"));
    for (int m = 1; m <= 12; ++m) {
        const QString p = period(m);
        if (m > 1)
            CreatePeriodTables(p, conn);
        conn.run(QStringLiteral("insert into tbxtjzq(f_jzq,f_qsrq,f_jsrq) values(?,?,?)"),
                 {p, p + QStringLiteral("01"), m == 12 ? QStringLiteral("99999999") : p + QStringLiteral("28")});
        conn.run(QStringLiteral("insert into ") + mv::periodTable(p, QStringLiteral("_clrhj"))
                     + QStringLiteral(
                         " (f_rq,f_ckbm,f_cwbm,f_clbm,f_rksl,f_rkje,f_cksl,f_ckje,f_yrsl,f_yrje,f_ycsl,f_ycje,f_sysl,f_syje,f_shsl,f_shje,"
                         "f_qtsrsl,f_qtsrje,f_qtzcsl,f_qtzcje)"
                         " with recursive n(i) as (select 0 union all select i + 1 from n where i < ?)"
                         " select ? || (case when i % 28 < 9 then '0' else '' end) || cast(i % 28 + 1 as varchar(2)),"
                         " cast(i / 28 % 10 as varchar(12)), '', cast(i / 280 as varchar(20)),"
                         " 3, 30, 1, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 from n"),
                 {qlonglong(perPeriod - 1), p});
        conn.run(QStringLiteral("insert into ") + mv::periodTable(p, QStringLiteral("_clyhj"))
                 + QStringLiteral(" (f_ckbm,f_cwbm,f_clbm,f_qcsl,f_qcje) select distinct f_ckbm,f_cwbm,f_clbm,10,100 from ")
                 + mv::periodTable(p, QStringLiteral("_clrhj")));
    }
    t.commit();
}

// The floor's two plain statements for the same sums: every daily row of the year grouped at
// once, or each period's rows grouped first and those sums grouped again (as the statistics
// do).
QString plainSum(bool perPeriod)
{
    QStringList sums, inner;
    for (const QString &c : stats::MovementColumns()) {
        sums << QStringLiteral("sum(%1)").arg(c);
        inner << QStringLiteral("sum(%1) as %1").arg(c);
    }
    QStringList parts;
    for (int m = 1; m <= 12; ++m) {
        const QString table = mv::periodTable(period(m), QStringLiteral("_clrhj"));
        parts << (perPeriod ? QStringLiteral("select f_ckbm,f_cwbm,f_clbm,") + inner.join(QLatin1Char(',')) + QStringLiteral(" from ")
                                  + table + QStringLiteral(" group by f_ckbm,f_cwbm,f_clbm")
                            : QStringLiteral("select * from ") + table);
    }
    return QStringLiteral("select f_ckbm,f_cwbm,f_clbm,") + sums.join(QLatin1Char(',')) + QStringLiteral(" from (")
           + parts.join(QStringLiteral(" union all ")) + QStringLiteral(") d group by f_ckbm,f_cwbm,f_clbm");
}

void BM_InOutStockYear(benchmark::State &state, mv::DbKind kind)
{
    const long rows = state.range(0);
    BenchProgramDatabase db(kind, state, period(1), QStringLiteral("benchstats"));
    if (!db.ok())
        return;
    fillYear(DM->g_conn, rows);
    // The server's statistics of the new rows, as a database in use has them: without them
    // the plain grouped sum was planned as a sort of every row and came out slower than the
    // program (2.5 s against 2.1 s at 2,000,000 rows; 1.0 s with them).
    if (kind == mv::DbKind::Postgres)
        DM->g_conn.run(QStringLiteral("analyze"));
    stats::TStockRangeConditions c;
    c.beginDate = QStringLiteral("20250101");
    c.endDate = QStringLiteral("20251231");
    double search = 0, plain = 0;
    long keys = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const stats::TStatRows r = stats::SearchStockRange(DM->g_conn, c, stats::TStockGrain::Material, period(12),
                                                           stats::NewWorkBase(DM->g_conn));
        const auto t1 = std::chrono::steady_clock::now();
        // The floor: the grouped sum through the SQLite C API or libpq, warm, every value
        // fetched, the fastest of its ways. On the server each way also runs without parallel
        // workers: on the two cores the server has here, workers sorting their shares of the
        // rows took three times as long as one process hashing them all.
        QString error;
        const benchfloor::Target target = benchfloor::targetOf(DM->g_conn);
        QStringList ways = {plainSum(false), plainSum(true)};
        if (kind == mv::DbKind::Postgres)
            for (const QString &way : QStringList(ways))
                ways.append(QStringLiteral("set max_parallel_workers_per_gather = 0; ") + way);
        benchfloor::ReadResult p;
        for (const QString &way : ways) {
            const benchfloor::ReadResult r = benchfloor::selectAll(target, way, nullptr, &error);
            if (r.seconds < 0) {
                state.SkipWithError(error.toStdString().c_str());
                return;
            }
            if (p.seconds < 0 || r.seconds < p.seconds)
                p = r;
        }
        search += std::chrono::duration<double, std::milli>(t1 - t0).count();
        plain += p.seconds * 1000;
        keys = long(r.rows.size());
    }
    std::printf("%s %ld daily rows: statistics %.0f ms against the floor (one grouped sum through the C API) %.0f ms: ratio %.2f "
                "(goal at most 3)\n",
                kind == mv::DbKind::Sqlite ? "SQLite" : "PostgreSQL", rows, search / double(state.iterations()),
                plain / double(state.iterations()), plain > 0 ? search / plain : 0.0);
    std::fflush(stdout);
    state.counters["search_ms"] = search / double(state.iterations());
    state.counters["plain_ms"] = plain / double(state.iterations());
    state.counters["ratio"] = plain > 0 ? search / plain : 0;
    state.counters["keys"] = double(keys);
}

} // namespace

int main(int argc, char **argv)
{
    g_sizes = benchSizes(argc, argv, {1000000, 2000000});
    return RunProgramBenchmarks(argc, argv, [] {
        g_sOperatorCode = QStringLiteral("ADMIN");
        for (long n : g_sizes) {
            benchmark::RegisterBenchmark("InOutStockYear/Sqlite", BM_InOutStockYear, mv::DbKind::Sqlite)
                ->Arg(n)
                ->Iterations(2)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark("InOutStockYear/Postgres", BM_InOutStockYear, mv::DbKind::Postgres)
                ->Arg(n)
                ->Iterations(2)
                ->Unit(benchmark::kMillisecond);
        }
    });
}
