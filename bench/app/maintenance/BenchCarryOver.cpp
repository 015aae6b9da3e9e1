// The carry-over of a period with many in-store lines, their daily totals by material and by
// batch and the period totals built from them, against the floor it is held to: one plain
// INSERT … SELECT and DELETE of the same rows (the lines and daily totals dated after the
// carry date) in one transaction. The carry-back likewise, against one plain INSERT … SELECT
// of the rows it appends. Each run is timed once and reports the seconds and the ratio.
//
//   build/bench/bench_carry_over [--lines=N]        (default 1,000,000 lines)
//   MORVANE_PG_DSN="host=127.0.0.1 port=5432 user=postgres" build/bench/bench_carry_over
#include "../../BenchSizes.h"
#include "BenchProgramDatabase.h"
#include "BenchFloor.h"
#include "dmd_DataModule.h"
#include "fun_CarryOver.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QElapsedTimer>
#include <cstdio>
#include <benchmark/benchmark.h>

namespace {

long g_lines = 1000000;
const QString kOld = QStringLiteral("202401");
const QString kNext = QStringLiteral("202402");
const QString kCarryDate = QStringLiteral("20240131");

QString t(const QString &period, const char *suffix)
{
    return mv::periodTable(period, QString::fromLatin1(suffix));
}

// The lines, made by the database: dates over January and the first ten days of February
// (about a quarter after the carry date), 1,000 materials in three store rooms, two batches.
void seed(mv::Connection &c)
{
    const bool jet = c.kind() == mv::DbKind::Sqlite;
    const QString two = jet ? QStringLiteral("substr('0'||(%1),-2)") : QStringLiteral("lpad((%1)::text,2,'0')");
    const QString day = QStringLiteral("case when i%40<31 then '202401'||") + two.arg(QStringLiteral("i%40+1"))
                        + QStringLiteral(" else '202402'||") + two.arg(QStringLiteral("i%40-30")) + QStringLiteral(" end");
    const QString cols = day + QStringLiteral(",'D1','M'||(i%1000),'S1',")
                         + (jet ? QStringLiteral("substr('0000000'||(i/5),-8)") : QStringLiteral("lpad((i/5)::text,8,'0')"))
                         + QStringLiteral(",i%5,'0'||(i%3),'A','P'||(i%2),1+i%7,2.5,(1+i%7)*2.5");
    const QString insert = QStringLiteral("insert into ") + t(kOld, "_clrk")
                           + QStringLiteral("(f_rkrq,f_bmbm,f_clbm,f_gysbm,f_djh,f_dnxh,f_ckbm,f_cwbm,f_pc,f_sl,f_dj,f_je) ");
    mv::Transaction tx(c);
    if (jet)
        c.run(insert + QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) select ") + cols
                  + QStringLiteral(" from n"),
              {qlonglong(g_lines)});
    else
        c.run(insert + QStringLiteral("select ") + cols + QStringLiteral(" from generate_series(0, cast(? as integer)-1) as n(i)"),
              {qlonglong(g_lines)});
    c.run(QStringLiteral("insert into ") + t(kOld, "_clrhj")
          + QStringLiteral("(f_rq,f_ckbm,f_cwbm,f_clbm,f_rksl,f_rkje) "
                           "select f_rkrq,f_ckbm,f_cwbm,f_clbm,sum(f_sl),sum(f_je) from ")
          + t(kOld, "_clrk") + QStringLiteral(" group by f_rkrq,f_ckbm,f_cwbm,f_clbm"));
    c.run(QStringLiteral("insert into ") + t(kOld, "_clrpc")
          + QStringLiteral("(f_rq,f_ckbm,f_cwbm,f_clbm,f_pc,f_rksl,f_rkje) "
                           "select f_rkrq,f_ckbm,f_cwbm,f_clbm,f_pc,sum(f_sl),sum(f_je) from ")
          + t(kOld, "_clrk") + QStringLiteral(" group by f_rkrq,f_ckbm,f_cwbm,f_clbm,f_pc"));
    c.run(QStringLiteral("insert into ") + t(kOld, "_clyhj")
          + QStringLiteral("(f_ckbm,f_cwbm,f_clbm,f_rksl,f_rkje) "
                           "select f_ckbm,f_cwbm,f_clbm,sum(f_rksl),sum(f_rkje) from ")
          + t(kOld, "_clrhj") + QStringLiteral(" group by f_ckbm,f_cwbm,f_clbm"));
    c.run(QStringLiteral("insert into ") + t(kOld, "_clypc")
          + QStringLiteral("(f_ckbm,f_cwbm,f_clbm,f_pc,f_rksl,f_rkje) "
                           "select f_ckbm,f_cwbm,f_clbm,f_pc,sum(f_rksl),sum(f_rkje) from ")
          + t(kOld, "_clrpc") + QStringLiteral(" group by f_ckbm,f_cwbm,f_clbm,f_pc"));
    tx.commit();
    if (!jet)
        c.run(QStringLiteral("analyze"));
}

const char *const kMovedTables[][2] = {{"_clrk", "f_rkrq"}, {"_clrhj", "f_rq"}, {"_clrpc", "f_rq"}};

double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

void carry(benchmark::State &state, mv::DbKind kind)
{
    BenchProgramDatabase db(kind, state, kOld, QStringLiteral("bench_carry"));
    if (!db.ok())
        return;
    mv::Connection &c = DM->g_conn;
    const bool jet = kind == mv::DbKind::Sqlite;
    seed(c);
    CreatePeriodTables(kNext, c);
    for (auto _ : state) {
        // The floor: the same rows moved by hand, there and back, each way in one
        // transaction through the SQLite C API or libpq (the carry date is the benchmark's
        // own constant, written into the statements).
        QStringList overSql, backSql, vacuum;
        for (const auto &m : kMovedTables) {
            const QString after = QStringLiteral(" where ") + QString::fromLatin1(m[1]) + QStringLiteral(">'") + kCarryDate
                                  + QLatin1Char('\'');
            overSql.append(QStringLiteral("insert into ") + t(kNext, m[0]) + QStringLiteral(" select * from ") + t(kOld, m[0]) + after);
            overSql.append(QStringLiteral("delete from ") + t(kOld, m[0]) + after);
            backSql.append(QStringLiteral("insert into ") + t(kOld, m[0]) + QStringLiteral(" select * from ") + t(kNext, m[0]));
            if (!jet)
                vacuum << QStringLiteral("vacuum ") + t(kOld, m[0]) << QStringLiteral("vacuum ") + t(kNext, m[0]);
        }
        // Both sides run on tables in the same state: the next period's emptied, the space
        // of the moved rows already in the file (the program finds it so after the floor; a
        // first move into a file that must grow takes the file system's time, more than
        // twice that of the statements) and, on the server, nothing dead left behind.
        const auto clearNext = [&] {
            for (const auto &m : kMovedTables)
                c.run(QStringLiteral("delete from ") + t(kNext, m[0]));
            for (const QString &v : vacuum)
                c.run(v);
        };
        {
            // Untimed, once: the lines moved there and back.
            mv::Transaction tx(c);
            for (const QString &s : overSql + backSql)
                c.run(s);
            tx.commit();
        }
        clearNext();
        const benchfloor::Target target = benchfloor::targetOf(c);
        QString error;
        const double plainOver = benchfloor::runStatements(target, overSql, &error, vacuum);
        const double plainBack = plainOver < 0 ? -1 : benchfloor::runStatements(target, backSql, &error, vacuum);
        if (plainOver < 0 || plainBack < 0) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        clearNext();
        QElapsedTimer timer;
        timer.start();
        const TCarryResult over = CarryOverPeriod(MainConnection(), kOld, kNext, kCarryDate);
        const double carryOver = seconds(timer);
        if (!over.ok) {
            state.SkipWithError(over.error.toStdString().c_str());
            return;
        }
        timer.restart();
        const TCarryResult back = CarryBackPeriod(MainConnection(), kNext, kOld);
        const double carryBack = seconds(timer);
        if (!back.ok) {
            state.SkipWithError(back.error.toStdString().c_str());
            return;
        }
        state.SetIterationTime(carryOver + carryBack);
        state.counters["lines"] = double(g_lines);
        state.counters["over_s"] = carryOver;
        state.counters["over_plain_s"] = plainOver;
        state.counters["over_ratio"] = carryOver / plainOver;
        state.counters["back_s"] = carryBack;
        state.counters["back_plain_s"] = plainBack;
        state.counters["back_ratio"] = carryBack / plainBack;
        const char *kindName = kind == mv::DbKind::Sqlite ? "SQLite" : "PostgreSQL";
        std::printf("%s carry-over of %ld lines: %.2f s against the floor (INSERT ... SELECT and DELETE through the C API) %.2f s: "
                    "ratio %.2f (goal at most 3)\n",
                    kindName, long(g_lines), carryOver, plainOver, carryOver / plainOver);
        std::printf("%s carry-back of %ld lines: %.2f s against the floor (INSERT ... SELECT through the C API) %.2f s: ratio %.2f "
                    "(goal at most 3)\n",
                    kindName, long(g_lines), carryBack, plainBack, carryBack / plainBack);
        std::fflush(stdout);
    }
}

void BM_Carry_Sqlite(benchmark::State &state)
{
    carry(state, mv::DbKind::Sqlite);
}
void BM_Carry_Postgres(benchmark::State &state)
{
    carry(state, mv::DbKind::Postgres);
}
BENCHMARK(BM_Carry_Sqlite)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_Carry_Postgres)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    g_lines = benchCount(argc, argv, "lines", g_lines);
    return RunProgramBenchmarks(argc, argv);
}
