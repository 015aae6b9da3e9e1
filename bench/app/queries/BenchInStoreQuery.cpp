// The in-store detail query and its supplier summary, and the purchase-invoice detail query,
// over N lines spread across 12 periods, from building the one statement to a filled grid,
// on both database kinds; N and 2N show whether the time grows linearly.
// Sizes: --sizes=N,2N (lines in all; default 100000,200000).
#include "BenchProgramDatabase.h"
#include "../../BenchSizes.h"

#include <algorithm>

#include "DBGridEh.h"
#include "fun_DetailQueries.h"
#include "fun_SearchPublic.h"

#include <QApplication>

namespace {

// Loads twelve periods of rows, then times listing the periods, building the statement, opening it
// in a data set and showing it in a grid. A negative preset stands for the purchase-invoice query;
// fill and runQuery must agree on it, because fill loads either invoices or in-store lines, not
// both. Both functions work on DM->g_conn, so the database object has to exist before either
// touches it. main sets g_sizes before registration, since registerAll turns each size into one
// argument of each benchmark.
std::vector<long> g_sizes;

// Twelve periods of 2024 with their archives and lines/12 in-store lines (or purchase-invoice
// lines) each.
void fill(long lines, bool invoices)
{
    mv::Connection &c = DM->g_conn;
    mv::Transaction tx(c);
    c.run(QStringLiteral("delete from tbxtjzq"));
    // Integer division drops the remainder: 100000 lines give 8333 a period, 99996 in all, while
    // the lines counter still reports 100000.
    const long perPeriod = lines / 12;
    for (int m = 1; m <= 12; ++m) {
        const QString period = QStringLiteral("2024%1").arg(m, 2, 10, QLatin1Char('0'));
        // The current period's tables must exist already, as the inserts below use them without
        // creating them.
        if (period != g_sCurPeriod)
            CreatePeriodTables(period, c);
        c.run(QStringLiteral("insert into tbxtjzq(f_jzq,f_qsrq,f_jsrq) values(?,?,?)"),
              {period, period + QStringLiteral("01"), period + QStringLiteral("28")});
        // Codes M000 to M049 and S000 to S049 are the ones i % 50 and (i / 7) % 50 yield below, so
        // each line has its material and supplier in its own period's archive.
        for (int i = 0; i < 50; ++i) {
            c.run(QStringLiteral("insert into ") + mv::periodTable(period, QStringLiteral("_clda"))
                      + QStringLiteral("(f_clbm,f_clmc,f_clsl,f_jldw1,f_jb,f_mj,f_cltm) values(?,?,13,'个',1,1,'')"),
                  {QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("材料%1").arg(i)});
            c.run(QStringLiteral("insert into ") + mv::periodTable(period, QStringLiteral("_gysda"))
                      + QStringLiteral("(f_gysbm,f_gysmc,f_jb) values(?,?,1)"),
                  {QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("供应商%1").arg(i)});
        }
        // Both statements take the same five values in the same order (bill, line number, date,
        // material, supplier), which lets one loop fill either table. A change to one placeholder
        // list must be made to the other.
        QSqlQuery insert = c.prepared(
            invoices ? QStringLiteral("insert into ") + mv::periodTable(period, QStringLiteral("_jhfp"))
                           + QStringLiteral("(f_djh,f_dnxh,f_djrq,f_clbm,f_gysbm,f_ckbm,f_bmbm,f_sl,f_bzsl,f_dj,f_je,f_jxsj,"
                                            "f_bz,f_scbz,f_stdsl) values(?,?,?,?,?,'01','',2,2,3,6,0.78,'','0',2)")
                     : QStringLiteral("insert into ") + mv::periodTable(period, QStringLiteral("_clrk"))
                           + QStringLiteral("(f_djh,f_dnxh,f_rkrq,f_clbm,f_gysbm,f_ckbm,f_cwbm,f_sl,f_bzsl,f_dj,f_je,f_clsl,f_sj,"
                                            "f_bz,f_scbz,f_bmbm,f_rklxbm) values(?,?,?,?,?,'01','',2,2,3,6,13,0.78,'','0','',0)"));
        for (long i = 0; i < perPeriod; ++i)
            c.execPrepared(insert, {QStringLiteral("R%1").arg(i / 10, 8, 10, QLatin1Char('0')), int(i % 10),
                                    period + QStringLiteral("%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                                    QStringLiteral("M%1").arg(i % 50, 3, 10, QLatin1Char('0')),
                                    QStringLiteral("S%1").arg((i / 7) % 50, 3, 10, QLatin1Char('0'))});
    }
    tx.commit();
}

// preset -1: the purchase-invoice query.
void runQuery(benchmark::State &state, mv::DbKind kind, int preset)
{
    BenchProgramDatabase db(kind, state, QStringLiteral("202401"), QStringLiteral("bench_instore_query"));
    if (!db.ok())
        return;
    const long lines = state.range(0);
    fill(lines, preset < 0);
    query::TQueryConditions conds;
    conds.beginDate = QStringLiteral("20240101");
    conds.endDate = QStringLiteral("20241231");
    conds.categoryCode = QStringLiteral("0");
    // Declared before the grid, so it is destroyed after it and the grid never points at a data
    // set that is gone.
    TDataSet data(&DM->g_conn);
    TDBGridEh grid;
    grid.SetDataSet(&data);
    long rows = 0;
    resetPeakResident();
    // Read after fill, so both memory counters give the growth from the loaded database onward.
    const long long before = peakResidentBytes();
    for (auto _ : state) {
        // The period list and the statement text are made anew in each iteration, so their cost is
        // part of the measured time.
        const QStringList periods = ListPeriodsInDateRange(DM->g_conn, conds.beginDate, conds.endDate).split(QLatin1Char(';'));
        const query::TQueryStatement st = query::BuildQueryStatement(
            preset < 0 ? query::BuyInvoiceQueryDef() : query::InStoreQueryDef(preset), periods, conds, DM->g_conn.kind());
        data.close();
        data.open(st.sql, st.values);
        grid.DataChanged();
        rows = grid.RecordCount();
    }
    state.counters["rows"] = double(rows);
    state.counters["lines"] = double(lines);
    // What the statement and the filled grid held at their most, a shown line at a time.
    state.counters["bytes_per_row"] = double(peakResidentBytes() - before) / double(std::max(1L, rows));
    state.counters["peak_mb"] = double(peakResidentBytes() - before) / (1024.0 * 1024.0);
}

void registerAll()
{
    for (const auto &[name, kind] : {std::pair{"sqlite", mv::DbKind::Sqlite}, std::pair{"postgres", mv::DbKind::Postgres}})
        for (const auto &[shape, preset] :
             {std::pair{"InStoreQuery/detail", int(query::psNone)}, std::pair{"InStoreQuery/supplier", int(query::psSupplier)},
              std::pair{"BuyInvoiceQuery/detail", -1}}) {
            // The lambda copies kind and preset because it runs after these loops have ended.
            // Names come out as InStoreQuery/detail/sqlite, with the size appended by the library.
            auto *b = benchmark::RegisterBenchmark((std::string(shape) + "/" + name).c_str(),
                                                   [kind, preset](benchmark::State &s) { runQuery(s, kind, preset); });
            for (long n : g_sizes)
                b->Arg(n);
            // A fixed count keeps the library from choosing its own number of repetitions.
            b->Unit(benchmark::kMillisecond)->Iterations(3);
        }
}

} // namespace

int main(int argc, char **argv)
{
    g_sizes = benchSizes(argc, argv, {100000, 200000});
    return RunProgramBenchmarks<QApplication>(argc, argv, registerAll);
}
