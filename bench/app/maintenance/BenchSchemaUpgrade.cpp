// The schema upgrade from the oldest release of a database of 24 periods whose in-store
// lines carry no tax amounts, against the floor it is held to: one plain UPDATE of the same
// lines' tax amounts (one statement per period table, in one transaction). The upgrade
// computes those amounts period by period among its other steps (tables made, keys and
// remarks changed, rights rebuilt). Each run is timed once and reports seconds and ratio.
//
//   build/bench/bench_schema_upgrade [--lines=N]        (default 200,000 lines)
//   MORVANE_PG_DSN="host=127.0.0.1 port=5432 user=postgres" build/bench/bench_schema_upgrade
#include "SchemaTakeBack.h"
#include "../../BenchSizes.h"
#include "BenchProgramDatabase.h"
#include "dmd_DataModule.h"
#include "fun_SQLPublic.h"
#include "fun_SchemaUpgrade.h"
#include "var_GlobeUnit.h"

#include <QElapsedTimer>
#include <cstdio>
#include <benchmark/benchmark.h>

namespace {

long g_lines = 200000;
constexpr int kPeriods = 24;

QStringList periods()
{
    QStringList list;
    for (int i = 0; i < kPeriods; ++i)
        list.append(QStringLiteral("%1%2").arg(2023 + i / 12).arg(i % 12 + 1, 2, 10, QLatin1Char('0')));
    return list;
}

// The periods and their lines, made by the database: the lines shared evenly.
void seed(mv::Connection &c, const QStringList &list)
{
    const bool jet = c.kind() == mv::DbKind::Jet;
    const long perPeriod = g_lines / kPeriods;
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
            c.run(insert + QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) select ")
                      + cols + QStringLiteral(" from n"),
                  {qlonglong(perPeriod)});
        else
            c.run(insert + QStringLiteral("select ") + cols
                      + QStringLiteral(" from generate_series(0, cast(? as integer)-1) as n(i)"),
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
    for (auto _ : state) {
        // The floor: every line's tax amount written by one plain statement per period.
        QElapsedTimer timer;
        timer.start();
        {
            mv::Transaction tx(c);
            for (const QString &p : list)
                c.run(QStringLiteral("update ") + mv::periodTable(p, QStringLiteral("_clrk"))
                      + QStringLiteral(" set f_sj=f_je*f_clsl/100"));
            tx.commit();
        }
        const double plain = seconds(timer);

        TakeBackToRelease(c, list, QStringLiteral("8.1.0"));
        if (kind == mv::DbKind::SqlServer)
            c.run(QStringLiteral("analyze"));
        timer.restart();
        const TSchemaUpgradeResult r = RunSchemaUpgrade(c, QStringLiteral("8.1.0"));
        const double run = seconds(timer);
        if (!r.ok) {
            state.SkipWithError(r.error.toStdString().c_str());
            return;
        }
        const qlonglong untaxed = c.scalar(QStringLiteral("select count(*) from ")
                                           + mv::periodTable(list.last(), QStringLiteral("_clrk"))
                                           + QStringLiteral(" where f_sj is null or f_sj=0")).toLongLong();
        state.SetIterationTime(run);
        state.counters["lines"] = double(g_lines);
        state.counters["periods"] = kPeriods;
        state.counters["upgrade_s"] = run;
        state.counters["plain_update_s"] = plain;
        state.counters["ratio"] = run / plain;
        state.counters["untaxed_left"] = double(untaxed);
        std::printf("%s %ld lines: upgrade of 24 periods %.2f s against one UPDATE per period %.2f s: ratio %.1f "
                    "(goal at most 5)\n",
                    kind == mv::DbKind::Jet ? "SQLite" : "PostgreSQL", g_lines, run, plain, run / plain);
    }
}

void BM_Upgrade_Sqlite(benchmark::State &state) { upgrade(state, mv::DbKind::Jet); }
void BM_Upgrade_Postgres(benchmark::State &state) { upgrade(state, mv::DbKind::SqlServer); }
BENCHMARK(BM_Upgrade_Sqlite)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_Upgrade_Postgres)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    g_lines = benchCount(argc, argv, "lines", g_lines);
    return RunProgramBenchmarks(argc, argv);
}
