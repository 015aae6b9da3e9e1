// The material ledger against its floor, one plain ordered SELECT of its lines through the
// SQLite C API or libpq (five of each in turn, medians and the ratio on one line), and the
// stock chart of a year, over N lines (--sizes=N; 100,000 unless given) in twelve periods;
// --runs=N for another number of runs than five.
#include "BenchProgramDatabase.h"
#include "BenchSizes.h"
#include "BenchFloor.h"

#include "fun_ChartData.h"
#include "fun_GoodsLedger.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <QSqlQuery>

namespace {

// Fills the twelve periods of 2023 and measures two reports over them. The ledger benchmark
// alternates a plain ordered read with the ledger build, kRuns times within one iteration, and
// reports the ledger's median as manual time; the chart benchmark leaves the timing to the
// library. main must set g_sizes and kRuns before the benchmarks are registered and run, as both
// are read from there. periodOf names the periods for the filling, the floor's statement and the
// ledger's conditions, so all three cover the same tables.
std::vector<long> g_sizes;

// Takes months 1 to 12 and pads to two digits: 3 gives 202303.
QString periodOf(int month)
{
    return QStringLiteral("2023%1").arg(month, 2, 10, QLatin1Char('0'));
}

// Twelve periods with N lines: in-store and out-store bills alternately, and as many daily
// stock totals.
void fill(long n)
{
    mv::Connection &c = DM->g_conn;
    mv::Transaction tx(c);
    c.run(QStringLiteral("delete from tbxtjzq"));
    for (int m = 1; m <= 12; ++m) {
        const QString p = periodOf(m);
        // The first period is the one the database was opened with, so only the later eleven are
        // created here.
        if (m > 1)
            CreatePeriodTables(p, c);
        c.run(QStringLiteral("insert into tbxtjzq(f_jzq,f_qsrq,f_jsrq) values(?,?,?)"),
              {p, p + QStringLiteral("01"), p + QStringLiteral("28")});
        c.run(QStringLiteral("insert into ") + mv::periodTable(p, QStringLiteral("clyhj"))
              + QStringLiteral("(f_ckbm,f_cwbm,f_clbm,f_qcsl,f_qcje) values('01','A','0001',100,1000)"));
    }
    // One prepared statement per period and table, index 0 being January. They are prepared in a
    // second loop, once all the tables they name exist, and stay open because consecutive lines go
    // to different periods.
    QList<QSqlQuery> in, out, daily;
    for (int m = 1; m <= 12; ++m) {
        const QString p = periodOf(m);
        in.append(c.prepared(QStringLiteral("insert into ") + mv::periodTable(p, QStringLiteral("clrk"))
                             + QStringLiteral("(f_rkrq,f_bmbm,f_clbm,f_gysbm,f_djh,f_dnxh,f_ckbm,f_cwbm,f_bzsl,f_je,f_scbz) "
                                              "values(?,'01',?,'S1',?,?,'01','A',2,20,'0')")));
        out.append(c.prepared(QStringLiteral("insert into ") + mv::periodTable(p, QStringLiteral("clck"))
                              + QStringLiteral("(f_ckrq,f_bmbm,f_clbm,f_cklxbm,f_djh,f_dnxh,f_ckbm,f_cwbm,f_bzsl,f_dj,f_cb,f_scbz) "
                                               "values(?,'01',?,0,?,?,'01','A',1,9,9,'0')")));
        daily.append(c.prepared(QStringLiteral("insert into ") + mv::periodTable(p, QStringLiteral("clrhj"))
                                + QStringLiteral("(f_rq,f_ckbm,f_cwbm,f_clbm,f_rksl,f_rkje) values(?,'01','A',?,2,20)")));
    }
    // Lines go round the periods, so twelve in a row share a day number and a direction. For i =
    // 30: m = 6, date 20230703, material 0030, bill 00000001, and 30 / 12 = 2 is even, so it is an
    // in-store line. Odd days thus hold in-store lines and even days out-store lines.
    for (long i = 0; i < n; ++i) {
        const int m = int(i % 12);
        const QString date = periodOf(m + 1) + QStringLiteral("%1").arg(1 + int(i / 12 % 28), 2, 10, QLatin1Char('0'));
        const QString material = QStringLiteral("%1").arg(i % 1000, 4, 10, QLatin1Char('0'));
        const QString bill = QStringLiteral("%1").arg(i / 24, 8, 10, QLatin1Char('0'));
        // The running i serves as line number, so bill and line number together stay unique
        // although a bill number covers 24 lines.
        c.execPrepared((i / 12) % 2 ? out[m] : in[m], {date, material, bill, int(i)});
        c.execPrepared(daily[m], {date, material + QStringLiteral("-%1").arg(i)});
    }
    tx.commit();
}

// The floor: the same lines of the year read by one plain ordered SELECT through the SQLite
// C API or libpq, every value fetched.
QString orderedSelectSql()
{
    QStringList parts;
    for (int m = 1; m <= 12; ++m) {
        const QString p = periodOf(m);
        parts.append(QStringLiteral("select f_rkrq as f_rq, f_djh, 1 as f_flag, f_bz, f_bzsl, f_je from ")
                     + mv::periodTable(p, QStringLiteral("clrk")) + QStringLiteral(" where f_scbz = '0'"));
        parts.append(QStringLiteral("select f_ckrq, f_djh, 2, f_bz, f_bzsl, f_cb from ") + mv::periodTable(p, QStringLiteral("clck"))
                     + QStringLiteral(" where f_scbz = '0'"));
    }
    // The ordinals refer to the union's columns: date first, then the flag, which puts in-store
    // lines (1) before out-store lines (2) of the same day. Both kinds of select must therefore
    // keep the same column order.
    return parts.join(QStringLiteral(" union all ")) + QStringLiteral(" order by 1, 3");
}

// Has to be at least 1, since the medians and the least and most values below need a measurement;
// main enforces that.
int kRuns = 5;

// The ledger and its floor, each run five times in turn on one database.
void ledger(benchmark::State &state, mv::DbKind kind)
{
    BenchProgramDatabase db(kind, state, QStringLiteral("202301"), QStringLiteral("bledger"));
    if (!db.ok())
        return;
    const long n = state.range(0);
    fill(n);
    stats::TGoodsLedgerConditions c;
    c.materialCodes = {QString()};
    c.allDetails = true;
    for (int m = 1; m <= 12; ++m)
        c.periods.append(periodOf(m));
    const benchfloor::Target target = benchfloor::targetOf(DM->g_conn);
    std::vector<double> ledgerSeconds, floorSeconds;
    resetPeakResident();
    const long long before = peakResidentBytes();
    for (auto _ : state) {
        // Floor and ledger take turns, so a slow spell of the machine tends to fall on both and
        // not on one side of the ratio.
        for (int run = 0; run < kRuns; ++run) {
            QString error;
            const benchfloor::ReadResult r = benchfloor::selectAll(target, orderedSelectSql(), nullptr, &error);
            // A negative time marks a failed read; the benchmark is then skipped with the error
            // text instead of entering it into the medians.
            if (r.seconds < 0) {
                state.SkipWithError(error.toStdString().c_str());
                return;
            }
            floorSeconds.push_back(r.seconds);
            QString current;
            QElapsedTimer clock;
            clock.start();
            // The lines go straight from the statement into the grid's rows.
            const stats::TLedgerGrid grid = stats::BuildGoodsLedgerGrid(
                DM->g_conn, c, current, [](const QString &) { return true; }, QStringLiteral("2023"), false);
            ledgerSeconds.push_back(clock.nsecsElapsed() / 1e9);
            // Uses the result, so the compiler cannot discard the build being measured.
            benchmark::DoNotOptimize(grid.cells.size());
            state.counters["rows"] = double(grid.cells.size());
            // What the rows and the grid held at their most, a shown line at a time.
            state.counters["bytes_per_row"] = double(peakResidentBytes() - before) / double(std::max<qsizetype>(1, grid.cells.size()));
        }
        // The library sees one median ledger time, not the sum of the runs, and neither the
        // filling nor the floor's reads count in it.
        state.SetIterationTime(benchfloor::median(ledgerSeconds));
    }
    // These are iterators into ledgerSeconds, so the vector must not change before they are
    // printed.
    const auto [least, most] = std::minmax_element(ledgerSeconds.begin(), ledgerSeconds.end());
    std::printf("%s %ld lines: ledger %.3f s (%.3f-%.3f) against the floor (one ordered SELECT through the C API) %.3f s, medians of %d: "
                "ratio %.2f (goal at most 2)\n",
                kind == mv::DbKind::Sqlite ? "Sqlite" : "Postgres", n, benchfloor::median(ledgerSeconds), *least, *most,
                benchfloor::median(floorSeconds), kRuns, benchfloor::median(ledgerSeconds) / benchfloor::median(floorSeconds));
    std::fflush(stdout);
}

void chart(benchmark::State &state, mv::DbKind kind)
{
    BenchProgramDatabase db(kind, state, QStringLiteral("202301"), QStringLiteral("bchart"));
    if (!db.ok())
        return;
    // Done before the loop, so the library's clock does not include the filling.
    fill(state.range(0));
    stats::TChartConditions c;
    c.year = 2023;
    c.series = {0, 1};
    for (auto _ : state) {
        const stats::TChartData d = stats::BuildChartData(DM->g_conn, stats::TChartKind::Stock, c, QStringLiteral("202301"),
                                                          QStringLiteral("tempbench"));
        benchmark::DoNotOptimize(d.fileText.size());
    }
}

// These wrappers give each pairing of report and database kind its own plain function, which main
// can keep in a table and compare by address.
void BM_LedgerAllDetailsSqlite(benchmark::State &s)
{
    ledger(s, mv::DbKind::Sqlite);
}
void BM_StockChartYearSqlite(benchmark::State &s)
{
    chart(s, mv::DbKind::Sqlite);
}
void BM_LedgerAllDetailsPostgres(benchmark::State &s)
{
    ledger(s, mv::DbKind::Postgres);
}
void BM_StockChartYearPostgres(benchmark::State &s)
{
    chart(s, mv::DbKind::Postgres);
}

} // namespace

int main(int argc, char **argv)
{
    g_sizes = benchSizes(argc, argv, {100000});
    // A count below 1 is raised to 1, so --runs=0 still measures once; without the option the
    // default stays.
    kRuns = int(std::max(1L, benchCount(argc, argv, "runs", kRuns)));
    return RunProgramBenchmarks(argc, argv, [] {
        const std::pair<const char *, void (*)(benchmark::State &)> benches[] = {
            {"BM_LedgerAllDetailsSqlite", BM_LedgerAllDetailsSqlite},
            {"BM_StockChartYearSqlite", BM_StockChartYearSqlite},
            {"BM_LedgerAllDetailsPostgres", BM_LedgerAllDetailsPostgres},
            {"BM_StockChartYearPostgres", BM_StockChartYearPostgres}};
        for (const auto &[name, fn] : benches) {
            auto *b = benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->Iterations(1);
            // Only the ledger functions call SetIterationTime. With manual time on the chart
            // benchmarks, no time would be recorded for them.
            if (fn == BM_LedgerAllDetailsSqlite || fn == BM_LedgerAllDetailsPostgres)
                b->UseManualTime();
            for (long n : g_sizes)
                b->Arg(n);
        }
    });
}
