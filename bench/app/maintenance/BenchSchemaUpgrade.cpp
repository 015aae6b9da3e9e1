// The schema upgrade from the oldest release of a database of 24 periods (--periods=N) whose in-store
// lines carry no tax amounts, against the floor it is held to: one plain UPDATE of the same
// lines' tax amounts (one statement per period table, in one transaction). The upgrade
// computes those amounts period by period among its other steps (tables made, keys and
// remarks changed, rights rebuilt). The floor runs through the SQLite C API or libpq. Each of
// --runs=N (five) runs takes the database back to the oldest release and upgrades it again,
// beside its floor; the medians and the ratio's least and most close on one line.
//
//   build/bench/bench_schema_upgrade [--lines=N] [--runs=N] [--periods=N]   (default 200,000 lines, 24 periods)
//   MORVANE_PG_DSN="host=127.0.0.1 port=5432 user=postgres" build/bench/bench_schema_upgrade
#include "SchemaTakeBack.h"
#include "../../BenchSizes.h"
#include "BenchProgramDatabase.h"
#include "BenchFloor.h"
#include "dmd_DataModule.h"
#include "fun_SQLPublic.h"
#include "fun_SchemaUpgrade.h"
#include "var_GlobeUnit.h"

#include <QElapsedTimer>
#include <algorithm>
#include <vector>
#include <cstdio>
#include <benchmark/benchmark.h>

namespace {

long g_lines = 200000;
int g_runs = 5;
int g_periods = 24; // --periods=N

QStringList periods()
{
    QStringList list;
    for (int i = 0; i < g_periods; ++i)
        list.append(QStringLiteral("%1%2").arg(2023 + i / 12).arg(i % 12 + 1, 2, 10, QLatin1Char('0')));
    return list;
}

// The periods and their lines, made by the database: the lines shared evenly.
void seed(mv::Connection &c, const QStringList &list)
{
    const bool jet = c.kind() == mv::DbKind::Sqlite;
    const long perPeriod = g_lines / g_periods;
    mv::Transaction tx(c);
    for (int i = 0; i < list.size(); ++i) {
        const QString &p = list[i];
        if (i > 0) {
            CreatePeriodTables(p, c);
            c.run(QStringLiteral("insert into tbxtjzq(f_jzq,f_qsrq,f_jsrq,f_bz) values(?,?,?,'')"),
                  {p, p + QStringLiteral("01"), p + QStringLiteral("28")});
        }
        const QString cols = QStringLiteral("'") + p + QStringLiteral("15','D1','M'||(i%1000),'S1',")
                             + (jet ? QStringLiteral("substr('0000000'||(i/5),-8)") : QStringLiteral("lpad((i/5)::text,8,'0')"))
                             + QStringLiteral(",i%5,'01','A','',1+i%7,2.5,(1+i%7)*2.5+0.01*(i%100),13+i%5");
        const QString insert = QStringLiteral("insert into ") + mv::periodTable(p, QStringLiteral("_clrk"))
                               + QStringLiteral("(f_rkrq,f_bmbm,f_clbm,f_gysbm,f_djh,f_dnxh,f_ckbm,f_cwbm,f_pc,f_sl,f_dj,f_je,f_clsl) ");
        if (jet)
            c.run(insert + QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) select ") + cols
                      + QStringLiteral(" from n"),
                  {qlonglong(perPeriod)});
        else
            c.run(insert + QStringLiteral("select ") + cols + QStringLiteral(" from generate_series(0, cast(? as integer)-1) as n(i)"),
                  {qlonglong(perPeriod)});
    }
    tx.commit();
    if (!jet)
        c.run(QStringLiteral("analyze"));
}

double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

void upgrade(benchmark::State &state, mv::DbKind kind)
{
    BenchProgramDatabase db(kind, state, QStringLiteral("202301"), QStringLiteral("bench_upgrade"));
    if (!db.ok())
        return;
    mv::Connection &c = DM->g_conn;
    const QStringList list = periods();
    seed(c, list);
    std::vector<double> runs, floors;
    for (auto _ : state) {
        for (int at = 0; at < g_runs; ++at) {
            // The floor: every line's tax amount written by one plain statement per period,
            // in one transaction, through the SQLite C API or libpq.
            QStringList updates;
            for (const QString &p : list)
                updates.append(QStringLiteral("update ") + mv::periodTable(p, QStringLiteral("_clrk"))
                               + QStringLiteral(" set f_sj=f_je*f_clsl/100"));
            QString error;
            const double plain = benchfloor::runStatements(benchfloor::targetOf(c), updates, &error);
            if (plain < 0) {
                state.SkipWithError(error.toStdString().c_str());
                return;
            }
            TakeBackToRelease(c, list, QStringLiteral("8.1.0"));
            if (kind == mv::DbKind::Postgres)
                c.run(QStringLiteral("analyze"));
            QElapsedTimer timer;
            timer.start();
            const TSchemaUpgradeResult r = RunSchemaUpgrade(c, QStringLiteral("8.1.0"));
            const double run = seconds(timer);
            if (!r.ok) {
                state.SkipWithError(r.error.toStdString().c_str());
                return;
            }
            const qlonglong untaxed = c.scalar(QStringLiteral("select count(*) from ")
                                               + mv::periodTable(list.last(), QStringLiteral("_clrk"))
                                               + QStringLiteral(" where f_sj is null or f_sj=0"))
                                          .toLongLong();
            state.counters["untaxed_left"] = double(untaxed);
            runs.push_back(run);
            floors.push_back(plain);
            // What the program's start does next (the columns every period has whatever the
            // release), so that the next run takes back a database as a start leaves it.
            UpgradeSchema(c);
            std::printf("%s %ld lines, run %d: upgrade %.2f s, floor %.2f s, ratio %.2f\n",
                        kind == mv::DbKind::Sqlite ? "SQLite" : "PostgreSQL", g_lines, at + 1, run, plain, run / plain);
        }
        state.SetIterationTime(benchfloor::median(runs));
    }
    std::vector<double> ratios;
    for (std::size_t i = 0; i < runs.size(); ++i)
        ratios.push_back(runs[i] / floors[i]);
    const auto [least, most] = std::minmax_element(ratios.begin(), ratios.end());
    state.counters["lines"] = double(g_lines);
    state.counters["upgrade_s"] = benchfloor::median(runs);
    state.counters["plain_update_s"] = benchfloor::median(floors);
    state.counters["ratio"] = benchfloor::median(ratios);
    std::printf("%s %ld lines: upgrade of %d periods %.2f s against the floor (one UPDATE per period through the C API) %.2f s, "
                "medians of %d: ratio %.2f (%.2f-%.2f) (goal at most 5)\n",
                kind == mv::DbKind::Sqlite ? "SQLite" : "PostgreSQL", g_lines, g_periods, benchfloor::median(runs),
                benchfloor::median(floors), g_runs, benchfloor::median(ratios), *least, *most);
    std::fflush(stdout);
}

void BM_Upgrade_Sqlite(benchmark::State &state)
{
    upgrade(state, mv::DbKind::Sqlite);
}
void BM_Upgrade_Postgres(benchmark::State &state)
{
    upgrade(state, mv::DbKind::Postgres);
}
BENCHMARK(BM_Upgrade_Sqlite)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_Upgrade_Postgres)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    g_lines = benchCount(argc, argv, "lines", g_lines);
    g_runs = int(std::max(1L, benchCount(argc, argv, "runs", g_runs)));
    g_periods = int(std::max(1L, benchCount(argc, argv, "periods", g_periods)));
    return RunProgramBenchmarks(argc, argv);
}
