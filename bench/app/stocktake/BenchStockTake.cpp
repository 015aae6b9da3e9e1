// Stock-taking at size, on both database kinds:
//
// BM_SnapshotCheck: the book-stock snapshot and the check of one store room with N keys
// (materials at one position), each with an opening row, two daily rows and a count line;
// per-key time at N and 2N shows whether both grow linearly.
//
// BM_Repost: re-posting a period whose bill lines are split over the four kinds, every box
// ticked, against the floor it is held to, from the same totals (two pairs of every daily row
// off): the fastest of correcting what differs (each table's grouped sums, read from the lines
// table by table or all from one reading of them, the rows that differ updated, the keys
// missing inserted) and a rebuild of the four totals tables (emptied
// and filled by one grouped INSERT … SELECT each), each warm in one transaction; re-posting
// gives the totals the rebuild gives (checked, and reported as totals_equal). Lines at N and 2N.
//
//   build/bench/bench_stocktake [--keys=N] [--lines=N]   (defaults 100,000 keys, 1,000,000 lines)
//   MORVANE_PG_DSN="host=127.0.0.1 port=5432 user=postgres" build/bench/bench_stocktake
#include "../../BenchSizes.h"
#include "BenchProgramDatabase.h"
#include "BenchFloor.h"
#include "dmd_DataModule.h"
#include "fun_AfreshAccount.h"
#include "fun_CheckInventory.h"
#include "fun_StockSnapshot.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

long g_keys = 100000;
long g_lines = 1000000;
const QString kPeriod = QStringLiteral("202401");

QString t(const char *suffix)
{
    return mv::periodTable(kPeriod, QString::fromLatin1(suffix));
}

double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// "select <cols> from" n rows numbered i = 0 … n-1, made by the database.
QString numbered(mv::Connection &c, const QString &cols)
{
    if (c.kind() == mv::DbKind::Sqlite)
        return QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) select ") + cols
               + QStringLiteral(" from n");
    return QStringLiteral("select ") + cols + QStringLiteral(" from generate_series(0, cast(? as integer)-1) as n(i)");
}

QString padded(mv::Connection &c, const QString &expr, int width)
{
    return c.kind() == mv::DbKind::Sqlite ? QStringLiteral("substr('%1'||(%2),-%3)").arg(QString(width, '0'), expr).arg(width)
                                          : QStringLiteral("lpad((%1)::text,%2,'0')").arg(expr).arg(width);
}

void snapshotCheck(benchmark::State &state, mv::DbKind kind)
{
    BenchProgramDatabase db(kind, state, kPeriod, QStringLiteral("bench_stocktake"));
    if (!db.ok())
        return;
    mv::Connection &c = DM->g_conn;
    const long keys = state.range(0);
    const QString material = QStringLiteral("'M'||") + padded(c, QStringLiteral("i"), 7);
    {
        mv::Transaction tx(c);
        c.run(QStringLiteral("update tbxtjzq set f_qsrq='20240101'"));
        c.run(QStringLiteral("insert into ") + t("_clyhj") + QStringLiteral("(f_ckbm,f_cwbm,f_clbm,f_qcsl,f_qcje) ")
                  + numbered(c, QStringLiteral("'01','',") + material + QStringLiteral(",10+i%5,100+i%50")),
              {qlonglong(keys)});
        for (const char *day : {"20240105", "20240112"})
            c.run(QStringLiteral("insert into ") + t("_clrhj") + QStringLiteral("(f_rq,f_ckbm,f_cwbm,f_clbm,f_rksl,f_rkje,f_cksl,f_ckje) ")
                      + numbered(c, QStringLiteral("'") + day + QStringLiteral("','01','',") + material + QStringLiteral(",3,30,1+i%2,10")),
                  {qlonglong(keys)});
        c.run(QStringLiteral("insert into ") + t("_clpd")
                  + QStringLiteral("(f_lrrq,f_pdrq,f_clbm,f_pc,f_djh,f_dnxh,f_ckbm,f_cwbm,f_sl,f_dj,f_je,f_jzbz,f_scbz) ")
                  + numbered(c, QStringLiteral("'20240120','20240120',") + material + QStringLiteral(",'',")
                                    + padded(c, QStringLiteral("i/50"), 8) + QStringLiteral(",i%50+1,'01','',14,10,140,0,'0'")),
              {qlonglong(keys)});
        tx.commit();
    }
    if (kind == mv::DbKind::Postgres)
        c.run(QStringLiteral("analyze"));
    g_bBatch = false;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const TServiceResult snap = TakeBookSnapshot(
            MainConnection(), {QStringLiteral("20240120"), QStringLiteral("01"), QString(), QStringLiteral("ADMIN"), false});
        const double snapshot = seconds(timer);
        timer.restart();
        const bool checked = RebuildDifferences(MainConnection(), true, QStringLiteral("20240120"), QString(), QStringLiteral("01")).ok();
        const double check = seconds(timer);
        if (!snap.ok() || !checked) {
            state.SkipWithError("snapshot or check failed");
            return;
        }
        state.SetIterationTime(snapshot + check);
        state.counters["keys"] = double(keys);
        state.counters["snapshot_s"] = snapshot;
        state.counters["check_s"] = check;
        state.counters["us_per_key"] = (snapshot + check) * 1e6 / double(keys);
        state.counters["rows"] = c.scalar(QStringLiteral("select count(*) from ") + t("_pdsy")).toDouble();
    }
}

// Lines of the four kinds in equal parts: 30 days, 1,000 materials, three store rooms, two
// batches; profit-and-loss lines alternate surplus and loss.
void seedBills(mv::Connection &c, long lines)
{
    const long part = lines / 4;
    const QString day = QStringLiteral("'202401'||") + padded(c, QStringLiteral("i%30+1"), 2);
    const QString number = padded(c, QStringLiteral("i/5"), 8);
    const QString common = QStringLiteral("'M'||(i%1000),") + number + QStringLiteral(",i%5");
    mv::Transaction tx(c);
    c.run(QStringLiteral("insert into ") + t("_clrk")
              + QStringLiteral("(f_rkrq,f_bmbm,f_gysbm,f_clbm,f_djh,f_dnxh,f_ckbm,f_cwbm,f_pc,f_sl,f_bzsl,f_dj,f_je) ")
              + numbered(c, day + QStringLiteral(",'D1','S1',") + common
                                + QStringLiteral(",'0'||(i%3),'A','P'||(i%2),1+i%7,1+i%7,2.5,(1+i%7)*2.5")),
          {qlonglong(part)});
    c.run(
        QStringLiteral("insert into ") + t("_clck")
            + QStringLiteral("(f_ckrq,f_bmbm,f_cklxbm,f_clbm,f_djh,f_dnxh,f_ckbm,f_cwbm,f_pc,f_sl,f_bzsl,f_dj,f_cb) ")
            + numbered(c, day + QStringLiteral(",'D1',0,") + common + QStringLiteral(",'0'||(i%3),'A','P'||(i%2),1+i%3,1+i%3,2,(1+i%3)*2")),
        {qlonglong(part)});
    c.run(QStringLiteral("insert into ") + t("_clyk")
              + QStringLiteral("(f_ykrq,f_clbm,f_djh,f_dnxh,f_ycck,f_yccw,f_yrck,f_yrcw,f_pc,f_sl,f_bzsl,f_dj,f_je) ")
              + numbered(c, day + QStringLiteral(",") + common + QStringLiteral(",'0'||(i%3),'A','0'||((i+1)%3),'A','P'||(i%2),1,1,2,2")),
          {qlonglong(part)});
    c.run(QStringLiteral("insert into ") + t("_clsy")
              + QStringLiteral("(f_syrq,f_sylx,f_clbm,f_djh,f_dnxh,f_ckbm,f_cwbm,f_pc,f_sl,f_bzsl,f_dj,f_je) ")
              + numbered(c, day + QStringLiteral(",0,") + common
                                + QStringLiteral(
                                    ",'0'||(i%3),'A','P'||(i%2),case when i%2=0 then 1 else -1 end,case when i%2=0 then 1 else -1 end,2,"
                                    "case when i%2=0 then 2 else -2 end")),
          {qlonglong(part)});
    tx.commit();
    if (c.kind() == mv::DbKind::Postgres)
        c.run(QStringLiteral("analyze"));
}

// The signed movements of the bill lines of every kind, one row a line (and two a move).
QString movements()
{
    return QStringLiteral(
               "select f_rkrq as f_rq,f_ckbm,f_cwbm,f_clbm,f_pc,f_bzsl as rksl,f_je as rkje,0 as cksl,0 as ckje,0 as yrsl,0 as yrje,"
               "0 as ycsl,0 as ycje,0 as sysl,0 as syje,0 as shsl,0 as shje from %1 where f_scbz='0' and (f_qrbz<>'1' or f_qrbz is null) "
               "union all select f_ckrq,f_ckbm,f_cwbm,f_clbm,f_pc,0,0,f_bzsl,f_cb,0,0,0,0,0,0,0,0 from %2 where f_scbz='0' "
               "union all select f_ykrq,f_yrck,f_yrcw,f_clbm,f_pc,0,0,0,0,f_bzsl,f_je,0,0,0,0,0,0 from %3 where f_scbz='0' "
               "union all select f_ykrq,f_ycck,f_yccw,f_clbm,f_pc,0,0,0,0,0,0,f_bzsl,f_je,0,0,0,0 from %3 where f_scbz='0' "
               "union all select f_syrq,f_ckbm,f_cwbm,f_clbm,f_pc,0,0,0,0,0,0,0,0,"
               "case when f_sl>0 then f_bzsl else 0 end,case when f_sl>0 then f_je else 0 end,"
               "case when f_sl<0 then -f_bzsl else 0 end,case when f_sl<0 then -f_je else 0 end from %4 where f_scbz='0'")
        .arg(t("_clrk"), t("_clck"), t("_clyk"), t("_clsy"));
}

const char *const kPairs[] = {"rksl", "rkje", "cksl", "ckje", "yrsl", "yrje", "ycsl", "ycje", "sysl", "syje", "shsl", "shje"};

const struct {
    const char *suffix;
    const char *keys;
} kTotals[] = {{"_clrhj", "f_rq,f_ckbm,f_cwbm,f_clbm"},
               {"_clrpc", "f_rq,f_ckbm,f_cwbm,f_clbm,f_pc"},
               {"_clyhj", "f_ckbm,f_cwbm,f_clbm"},
               {"_clypc", "f_ckbm,f_cwbm,f_clbm,f_pc"}};

// The sums of every pair, as prefix and the pair's name, of the columns named source and it.
QString sumsOf(const QString &prefix = QString(), const QString &source = QString())
{
    QStringList sums;
    for (const char *p : kPairs)
        sums << QStringLiteral("sum(%3%1) as %2%1").arg(QLatin1String(p), prefix, source);
    return sums.join(QLatin1Char(','));
}

double runFloor(mv::Connection &c, const QStringList &statements)
{
    QString error;
    // On the server with the working memory re-posting takes for its transaction: with the
    // default 4 MB the floor's sums of 200,000 lines left memory for a sort on disk and took
    // longer than re-posting itself.
    QStringList run = statements;
    if (c.kind() == mv::DbKind::Postgres)
        run.prepend(QStringLiteral("set local work_mem = '64MB'"));
    const double s = benchfloor::runStatements(benchfloor::targetOf(c), run, &error);
    if (s < 0)
        std::fprintf(stderr, "the floor failed: %s\n", qPrintable(error));
    return s;
}

// One way of the floor: the four totals tables emptied and filled again by one grouped
// INSERT … SELECT each over the union of all kinds' signed movements, in one transaction
// through the SQLite C API or libpq. Its seconds; -1 when it failed.
double aggregateRebuild(mv::Connection &c)
{
    QStringList columns;
    for (const char *p : kPairs)
        columns << QStringLiteral("f_") + QLatin1String(p);
    QStringList statements;
    for (const auto &target : kTotals) {
        const QString keys = QLatin1String(target.keys);
        statements.append(QStringLiteral("delete from ") + t(target.suffix));
        statements.append(QStringLiteral("insert into ") + t(target.suffix) + QLatin1Char('(') + keys + QLatin1Char(',')
                          + columns.join(QLatin1Char(',')) + QStringLiteral(") select ") + keys + QLatin1Char(',') + sumsOf()
                          + QStringLiteral(" from (") + movements() + QStringLiteral(") m group by ") + keys);
    }
    return runFloor(c, statements);
}

// The other way, doing no more than re-posting does where the totals are mostly right: each
// table's grouped sums made once, then only the totals rows whose figures differ written
// (updated in place), and the keys missing inserted. The sums either each read from the
// lines, or (once) the lines read one time into the sums by the finest key, the batch's
// daily one, and every table's sums taken from those. Its seconds; -1 when it failed.
double aggregateCorrect(mv::Connection &c, bool once)
{
    QStringList statements;
    int n = 0;
    const QString finest = QStringLiteral("mv_floor_finest");
    if (once)
        statements.append(QStringLiteral("create temp table ") + finest + QStringLiteral(" as select f_rq,f_ckbm,f_cwbm,f_clbm,f_pc,")
                          + sumsOf(QStringLiteral("s_")) + QStringLiteral(" from (") + movements()
                          + QStringLiteral(") m group by f_rq,f_ckbm,f_cwbm,f_clbm,f_pc"));
    for (const auto &target : kTotals) {
        const QString table = t(target.suffix);
        const QStringList keys = QString::fromLatin1(target.keys).split(QLatin1Char(','));
        const QString sums = QStringLiteral("mv_floor_sums%1").arg(++n);
        statements.append(QStringLiteral("create temp table ") + sums + QStringLiteral(" as select ") + keys.join(QLatin1Char(','))
                          + QLatin1Char(',')
                          + (once ? sumsOf(QStringLiteral("s_"), QStringLiteral("s_")) + QStringLiteral(" from ") + finest
                                  : sumsOf(QStringLiteral("s_")) + QStringLiteral(" from (") + movements() + QStringLiteral(") m"))
                          + QStringLiteral(" group by ") + keys.join(QLatin1Char(',')));
        QStringList set, differs, match;
        for (const char *p : kPairs) {
            set << QStringLiteral("f_%1=s.s_%1").arg(QLatin1String(p));
            differs << QStringLiteral("%2.f_%1<>s.s_%1").arg(QLatin1String(p), table);
        }
        for (const QString &k : keys)
            match << QStringLiteral("%2.%1=s.%1").arg(k, table);
        statements.append(QStringLiteral("update ") + table + QStringLiteral(" set ") + set.join(QLatin1Char(','))
                          + QStringLiteral(" from ") + sums + QStringLiteral(" s where ") + match.join(QStringLiteral(" and "))
                          + QStringLiteral(" and (") + differs.join(QStringLiteral(" or ")) + QLatin1Char(')'));
        QStringList columns, values, there;
        for (const char *p : kPairs) {
            columns << QStringLiteral("f_") + QLatin1String(p);
            values << QStringLiteral("s.s_") + QLatin1String(p);
        }
        for (const QString &k : keys)
            there << QStringLiteral("x.%1=s.%1").arg(k);
        statements.append(QStringLiteral("insert into ") + table + QLatin1Char('(') + keys.join(QLatin1Char(',')) + QLatin1Char(',')
                          + columns.join(QLatin1Char(',')) + QStringLiteral(") select s.") + keys.join(QStringLiteral(",s."))
                          + QLatin1Char(',') + values.join(QLatin1Char(',')) + QStringLiteral(" from ") + sums
                          + QStringLiteral(" s where not exists (select 1 from ") + table + QStringLiteral(" x where ")
                          + there.join(QStringLiteral(" and ")) + QLatin1Char(')'));
        statements.append(QStringLiteral("drop table ") + sums);
    }
    if (once)
        statements.append(QStringLiteral("drop table ") + finest);
    return runFloor(c, statements);
}

// Re-posting starts from totals it has to correct: two pairs of every daily row off.
void putTotalsOff(mv::Connection &c)
{
    c.run(QStringLiteral("update ") + t("_clrhj") + QStringLiteral(" set f_rksl=f_rksl+1,f_shje=f_shje+1"));
}

// The sums of every pair of the four tables, to compare two rebuilds.
QList<double> totalsOf(mv::Connection &c)
{
    QList<double> out;
    for (const char *suffix : {"_clrhj", "_clrpc", "_clyhj", "_clypc"}) {
        QSqlQuery q = c.query(
            QStringLiteral("select count(*),sum(f_rksl),sum(f_rkje),sum(f_cksl),sum(f_ckje),sum(f_yrsl),sum(f_yrje),sum(f_ycsl),"
                           "sum(f_ycje),sum(f_sysl),sum(f_syje),sum(f_shsl),sum(f_shje) from ")
            + t(suffix));
        q.next();
        for (int i = 0; i < 13; ++i)
            out << q.value(i).toDouble();
    }
    return out;
}

void repost(benchmark::State &state, mv::DbKind kind)
{
    BenchProgramDatabase db(kind, state, kPeriod, QStringLiteral("bench_repost"));
    if (!db.ok())
        return;
    mv::Connection &c = DM->g_conn;
    const long lines = state.range(0);
    seedBills(c, lines);
    // The totals as the bills make them, before the first run.
    if (aggregateRebuild(c) < 0) {
        state.SkipWithError("the floor failed");
        return;
    }
    for (auto _ : state) {
        // The floor from the state re-posting starts from, each of its ways, the faster
        // counted; both leave the totals right.
        putTotalsOff(c);
        const double correctingEach = aggregateCorrect(c, false);
        putTotalsOff(c);
        const double correctingOnce = aggregateCorrect(c, true);
        putTotalsOff(c);
        const double rebuilding = aggregateRebuild(c);
        if (correctingEach < 0 || correctingOnce < 0 || rebuilding < 0) {
            state.SkipWithError("the floor failed");
            return;
        }
        const double floor = std::min({correctingEach, correctingOnce, rebuilding});
        QElapsedTimer timer;
        const QList<double> expected = totalsOf(c);
        putTotalsOff(c);
        timer.start();
        const TServiceResult r = RebuildPeriodTotals(c, kPeriod, rkAll);
        const double run = seconds(timer);
        if (!r.ok()) {
            state.SkipWithError("re-posting failed");
            return;
        }
        const QList<double> got = totalsOf(c);
        bool equal = got.size() == expected.size();
        for (int i = 0; equal && i < got.size(); ++i)
            equal = std::fabs(got[i] - expected[i]) <= 1e-6 * std::max(1.0, std::fabs(expected[i]));
        state.SetIterationTime(run);
        state.counters["lines"] = double(lines);
        state.counters["repost_s"] = run;
        state.counters["aggregate_s"] = floor;
        state.counters["ratio"] = run / floor;
        state.counters["us_per_line"] = run * 1e6 / double(lines);
        state.counters["totals_equal"] = equal ? 1 : 0;
        std::printf("%s re-posting %ld lines: %.2f s against the floor (the fastest of correcting what differs, each table's "
                    "sums from the lines %.2f s or all from one reading %.2f s, and rebuilding %.2f s, through the C API) %.2f s: "
                    "ratio %.2f (goal at most 3); totals %s\n",
                    kind == mv::DbKind::Sqlite ? "SQLite" : "PostgreSQL", lines, run, correctingEach, correctingOnce, rebuilding, floor,
                    run / floor, equal ? "equal" : "DIFFERENT");
        std::fflush(stdout);
    }
}

void BM_SnapshotCheck_Sqlite(benchmark::State &state)
{
    snapshotCheck(state, mv::DbKind::Sqlite);
}
void BM_SnapshotCheck_Postgres(benchmark::State &state)
{
    snapshotCheck(state, mv::DbKind::Postgres);
}
void BM_Repost_Sqlite(benchmark::State &state)
{
    repost(state, mv::DbKind::Sqlite);
}
void BM_Repost_Postgres(benchmark::State &state)
{
    repost(state, mv::DbKind::Postgres);
}

} // namespace

int main(int argc, char **argv)
{
    g_keys = benchCount(argc, argv, "keys", g_keys);
    g_lines = benchCount(argc, argv, "lines", g_lines);
    for (auto *bm : {benchmark::RegisterBenchmark("BM_SnapshotCheck_Sqlite", BM_SnapshotCheck_Sqlite),
                     benchmark::RegisterBenchmark("BM_SnapshotCheck_Postgres", BM_SnapshotCheck_Postgres)})
        bm->Arg(g_keys)->Arg(2 * g_keys)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
    for (auto *bm : {benchmark::RegisterBenchmark("BM_Repost_Sqlite", BM_Repost_Sqlite),
                     benchmark::RegisterBenchmark("BM_Repost_Postgres", BM_Repost_Postgres)})
        bm->Arg(g_lines / 2)->Arg(g_lines)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
    return RunProgramBenchmarks(argc, argv);
}
