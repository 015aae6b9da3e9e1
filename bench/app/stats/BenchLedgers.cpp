// The material ledger against a plain ordered read of its lines, and the stock chart of a
// year, over N lines (--sizes=N; 100,000 unless given) spread over twelve periods.
#include "BenchProgramDatabase.h"
#include "BenchSizes.h"

#include "fun_ChartData.h"
#include "fun_GoodsLedger.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <QSqlQuery>

namespace {

std::vector<long> g_sizes;

QString periodOf(int month) { return QStringLiteral("2023%1").arg(month, 2, 10, QLatin1Char('0')); }

// Twelve periods with N lines: in-store and out-store bills alternately, and as many daily
// stock totals.
void fill(long n)
{
    mv::Connection &c = DM->g_conn;
    mv::Transaction tx(c);
    c.run(QStringLiteral("delete from tbxtjzq"));
    for (int m = 1; m <= 12; ++m) {
        const QString p = periodOf(m);
        if (m > 1)
            CreatePeriodTables(p, c);
        c.run(QStringLiteral("insert into tbxtjzq(f_jzq,f_qsrq,f_jsrq) values(?,?,?)"), {p, p + QStringLiteral("01"), p + QStringLiteral("28")});
        c.run(QStringLiteral("insert into ") + mv::periodTable(p, QStringLiteral("clyhj")) + QStringLiteral("(f_ckbm,f_cwbm,f_clbm,f_qcsl,f_qcje) values('01','A','0001',100,1000)"));
    }
    QList<QSqlQuery> in, out, daily;
    for (int m = 1; m <= 12; ++m) {
        const QString p = periodOf(m);
        in.append(c.prepared(QStringLiteral("insert into ") + mv::periodTable(p, QStringLiteral("clrk"))
                             + QStringLiteral("(f_rkrq,f_bmbm,f_clbm,f_gysbm,f_djh,f_dnxh,f_ckbm,f_cwbm,f_bzsl,f_je,f_scbz) values(?,'01',?,'S1',?,?,'01','A',2,20,'0')")));
        out.append(c.prepared(QStringLiteral("insert into ") + mv::periodTable(p, QStringLiteral("clck"))
                              + QStringLiteral("(f_ckrq,f_bmbm,f_clbm,f_cklxbm,f_djh,f_dnxh,f_ckbm,f_cwbm,f_bzsl,f_dj,f_cb,f_scbz) values(?,'01',?,0,?,?,'01','A',1,9,9,'0')")));
        daily.append(c.prepared(QStringLiteral("insert into ") + mv::periodTable(p, QStringLiteral("clrhj"))
                                + QStringLiteral("(f_rq,f_ckbm,f_cwbm,f_clbm,f_rksl,f_rkje) values(?,'01','A',?,2,20)")));
    }
    for (long i = 0; i < n; ++i) {
        const int m = int(i % 12);
        const QString date = periodOf(m + 1) + QStringLiteral("%1").arg(1 + int(i / 12 % 28), 2, 10, QLatin1Char('0'));
        const QString material = QStringLiteral("%1").arg(i % 1000, 4, 10, QLatin1Char('0'));
        const QString bill = QStringLiteral("%1").arg(i / 24, 8, 10, QLatin1Char('0'));
        c.execPrepared((i / 12) % 2 ? out[m] : in[m], {date, material, bill, int(i)});
        c.execPrepared(daily[m], {date, material + QStringLiteral("-%1").arg(i)});
    }
    tx.commit();
}

void ledger(benchmark::State &state, mv::DbKind kind)
{
    BenchProgramDatabase db(kind, state, QStringLiteral("202301"), QStringLiteral("bledger"));
    if (!db.ok())
        return;
    fill(state.range(0));
    stats::TGoodsLedgerConditions c;
    c.materialCodes = {QString()};
    c.allDetails = true;
    for (int m = 1; m <= 12; ++m)
        c.periods.append(periodOf(m));
    resetPeakResident();
    const long long before = peakResidentBytes();
    for (auto _ : state) {
        QString current;
        QElapsedTimer clock;
        clock.start();
        // The lines go straight from the statement into the grid's rows.
        const stats::TLedgerGrid grid = stats::BuildGoodsLedgerGrid(DM->g_conn, c, current, [](const QString &) { return true; }, QStringLiteral("2023"), false);
        state.counters["build_fill_ms"] = double(clock.elapsed());
        benchmark::DoNotOptimize(grid.cells.size());
        state.counters["rows"] = double(grid.cells.size());
        // What the rows and the grid held at their most, a shown line at a time.
        state.counters["bytes_per_row"] = double(peakResidentBytes() - before) / double(std::max<qsizetype>(1, grid.cells.size()));
    }
}

void orderedSelect(benchmark::State &state, mv::DbKind kind)
{
    BenchProgramDatabase db(kind, state, QStringLiteral("202301"), QStringLiteral("bselect"));
    if (!db.ok())
        return;
    fill(state.range(0));
    for (auto _ : state) {
        long rows = 0;
        for (int m = 1; m <= 12; ++m) {
            const QString p = periodOf(m);
            QSqlQuery q = DM->g_conn.query(QStringLiteral("select f_rkrq as f_rq, f_djh, 1 as f_flag, f_bzsl, f_je from ") + mv::periodTable(p, QStringLiteral("clrk"))
                                           + QStringLiteral(" where f_scbz = '0' union all select f_ckrq, f_djh, 2, f_bzsl, f_cb from ")
                                           + mv::periodTable(p, QStringLiteral("clck")) + QStringLiteral(" where f_scbz = '0' order by 1, 3"));
            while (q.next())
                ++rows;
        }
        state.counters["rows"] = double(rows);
    }
}

void chart(benchmark::State &state, mv::DbKind kind)
{
    BenchProgramDatabase db(kind, state, QStringLiteral("202301"), QStringLiteral("bchart"));
    if (!db.ok())
        return;
    fill(state.range(0));
    stats::TChartConditions c;
    c.year = 2023;
    c.series = {0, 1};
    for (auto _ : state) {
        const stats::TChartData d = stats::BuildChartData(DM->g_conn, stats::TChartKind::Stock, c, QStringLiteral("202301"), QStringLiteral("tempbench"));
        benchmark::DoNotOptimize(d.fileText.size());
    }
}

void BM_LedgerAllDetailsSqlite(benchmark::State &s) { ledger(s, mv::DbKind::Jet); }
void BM_OrderedSelectSqlite(benchmark::State &s) { orderedSelect(s, mv::DbKind::Jet); }
void BM_StockChartYearSqlite(benchmark::State &s) { chart(s, mv::DbKind::Jet); }
void BM_LedgerAllDetailsPostgres(benchmark::State &s) { ledger(s, mv::DbKind::SqlServer); }
void BM_OrderedSelectPostgres(benchmark::State &s) { orderedSelect(s, mv::DbKind::SqlServer); }
void BM_StockChartYearPostgres(benchmark::State &s) { chart(s, mv::DbKind::SqlServer); }

} // namespace

int main(int argc, char **argv)
{
    g_sizes = benchSizes(argc, argv, {100000});
    return RunProgramBenchmarks(argc, argv, [] {
        const std::pair<const char *, void (*)(benchmark::State &)> benches[] = {
            {"BM_LedgerAllDetailsSqlite", BM_LedgerAllDetailsSqlite},     {"BM_OrderedSelectSqlite", BM_OrderedSelectSqlite},
            {"BM_StockChartYearSqlite", BM_StockChartYearSqlite},         {"BM_LedgerAllDetailsPostgres", BM_LedgerAllDetailsPostgres},
            {"BM_OrderedSelectPostgres", BM_OrderedSelectPostgres},       {"BM_StockChartYearPostgres", BM_StockChartYearPostgres}};
        for (const auto &[name, fn] : benches) {
            auto *b = benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->Iterations(1);
            for (long n : g_sizes)
                b->Arg(n);
        }
    }, [](const BenchSeconds &seconds) {
        for (const char *kind : {"Sqlite", "Postgres"}) {
            for (long n : g_sizes) {
                char ledgerName[80], selectName[80];
                std::snprintf(ledgerName, sizeof ledgerName, "BM_LedgerAllDetails%s/%ld", kind, n);
                std::snprintf(selectName, sizeof selectName, "BM_OrderedSelect%s/%ld", kind, n);
                const auto ledger = seconds.find(ledgerName);
                const auto select = seconds.find(selectName);
                if (ledger == seconds.end() || select == seconds.end())
                    continue;
                std::printf("%s %ld lines: ledger %.2f s against one ordered SELECT %.2f s: ratio %.1f (goal at most %d)\n",
                            kind, n, ledger->second, select->second, ledger->second / select->second,
                            std::strcmp(kind, "Sqlite") == 0 ? 3 : 5);
            }
        }
    });
}
