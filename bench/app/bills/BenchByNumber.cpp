// Finding one bill by its number in tables of 100,000 rows (--rows=N) of other bills, the number compared
// as the program compares codes (case aside, trailing blanks ignored): the in-store bill's
// date-range check, the provisional row's number check (tbzgmx), the received marks of a
// purchase order's lines, the goods in transit of an invoice (tbztmx) and a stored invoice's
// lines. Each is run five times beside its floor in the same run, one plain SELECT of the
// same rows by the number as stored through the SQLite C API or libpq, timed on its second run
// on its connection (the first looks at the schema), and prints on one line
// its median, the floor's median and their ratio.
//
//   build/bench/bench_by_number                                   (SQLite file in a temporary folder)
//   MORVANE_PG_DSN="host=127.0.0.1 port=5432 user=postgres" build/bench/bench_by_number
//   build/bench/bench_by_number --rows=2000                       (smaller)
#include "BenchProgramDatabase.h"

#include "BenchFloor.h"
#include "BenchSizes.h"

#include "Database.h"
#include "fun_BillBrowse.h"
#include "fun_InStore.h"
#include "fun_PurchaseBills.h"
#include "fun_PurchasePosting.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

const QString kPeriod = QStringLiteral("202301");
int g_rows = 100000; // --rows=N, at least two bills' lines
constexpr int kLinesPerBill = 20;
constexpr int kRuns = 5;
// The bill looked for, in the middle of the rows: stored as the program writes its numbers, and
// typed otherwise.
QString storedNumber()
{
    return QStringLiteral("Q%1").arg(1000000 + g_rows / kLinesPerBill / 2);
}
QString typedNumber()
{
    return storedNumber().toLower() + QLatin1Char(' ');
}

// Fills the tables with bills of twenty lines each, 5,000 of them at the default size (tbzgmx
// and tbztmx one row a number), every one but the bill's on another number.
void fillTables()
{
    mv::Connection &c = DM->g_conn;
    const QString rows = QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i<%1) ").arg(g_rows - 1);
    const QString billNumber = QStringLiteral("'Q' || cast(1000000 + i/%1 as varchar)").arg(kLinesPerBill);
    const QString ownNumber = QStringLiteral("'Q' || cast(1000000 + i as varchar)");
    c.run(rows + QStringLiteral("insert into ") + mv::periodTable(kPeriod, QStringLiteral("_clrk"))
          + QStringLiteral("(f_djh,f_dnxh,f_rkrq,f_ckbm,f_cwbm,f_clbm,f_pc,f_sl,f_bzsl,f_dj,f_je,f_bmbm,f_gysbm,f_zdrbm,f_scbz) select ")
          + billNumber + QStringLiteral(",i,'20230110','01','','001','',1,1,1,1,'01','S1','ADMIN','0' from n"));
    c.run(rows + QStringLiteral("insert into ") + mv::periodTable(kPeriod, QStringLiteral("_cgddmx"))
          + QStringLiteral("(f_djh,f_dnxh,f_gysbm,f_ddrq,f_dhrq,f_ckbm,f_bmbm,f_clbm,f_rklxbm,f_cwbm,f_sl,f_bzsl,f_dj,f_je,f_rkbz,f_bz,"
                           "f_scbz) select ")
          + billNumber + QStringLiteral(",i,'S1','20230105','20230110','01','01','001','1','',1,1,1,1,0,'','0' from n"));
    c.run(rows + QStringLiteral("insert into ") + mv::periodTable(kPeriod, QStringLiteral("_jhfp"))
          + QStringLiteral("(f_djh,f_dnxh,f_gysbm,f_djrq,f_ckbm,f_bmbm,f_clbm,f_jxsj,f_stdsl,f_bz,f_scbz) select ") + billNumber
          + QStringLiteral(",i,'S1','20230110','01','01','001',0,0,'','0' from n"));
    for (const char *t : {"tbzgmx", "tbztmx"})
        c.run(rows + QStringLiteral("insert into ") + QLatin1String(t)
              + QStringLiteral("(f_djh,f_gysbm,f_djrq,f_zdrbm,f_bmbm,f_gjje,f_jxsj,f_bz) select ") + ownNumber
              + QStringLiteral(",'S1','20230110','ADMIN','01',1,0,'' from n"));
    for (const QString &t : {mv::periodTable(kPeriod, QStringLiteral("_clrk")), mv::periodTable(kPeriod, QStringLiteral("_cgddmx")),
                             mv::periodTable(kPeriod, QStringLiteral("_jhfp")), QStringLiteral("tbzgmx"), QStringLiteral("tbztmx")})
        c.updateStatistics(t);
}

struct ByNumber {
    const char *title;
    // The program's step, in a transaction taken back after it; false when it did not find the bill.
    std::function<bool(mv::Connection &)> step;
    // The floor: the same rows by the number as stored.
    QString floor;
};

std::vector<ByNumber> cases()
{
    const QString clrk = mv::periodTable(kPeriod, QStringLiteral("_clrk"));
    const QString cgddmx = mv::periodTable(kPeriod, QStringLiteral("_cgddmx"));
    const QString jhfp = mv::periodTable(kPeriod, QStringLiteral("_jhfp"));
    const QString by = QStringLiteral(" where f_djh='") + storedNumber() + QLatin1Char('\'');
    auto lines = [](const QString &number) {
        TInStoreRecords l;
        TInStoreRecord *r = l.Add();
        r->f_djh = number;
        r->f_ddh = number;
        return l;
    };
    return {
        {"the in-store bill's date range",
         [](mv::Connection &) {
             return BillInDateRange(MainConnection(), {QStringLiteral("_clrk"), QStringLiteral("f_rkrq")}, kPeriod, typedNumber(),
                                    QStringLiteral("20230101"), QStringLiteral("20230131"));
         },
         QStringLiteral("select f_rkrq from ") + clrk + by + QStringLiteral(" order by f_scbz,f_dnxh")},
        {"the provisional row's number", [](mv::Connection &conn) { return ValuationNumberTaken(conn, typedNumber()); },
         QStringLiteral("select count(*) from tbzgmx") + by},
        {"an order's lines marked received", [lines](mv::Connection &conn) { return MarkIndentLinesReceived(conn, lines(typedNumber())); },
         QStringLiteral("select f_rkbz from ") + cgddmx + by},
        {"an invoice's goods in transit", [lines](mv::Connection &conn) { return !AddInTransitEntry(conn, lines(typedNumber())); },
         QStringLiteral("select count(*) from tbztmx") + by},
        {"a stored invoice's lines",
         [](mv::Connection &conn) {
             return ReadStoredInvoice(conn, kPeriod, typedNumber(), QStringLiteral("0")).GetCount() == kLinesPerBill;
         },
         QStringLiteral("select * from ") + jhfp + by + QStringLiteral(" and f_scbz='0' order by f_dnxh")},
    };
}

void runCase(benchmark::State &state, mv::DbKind kind, int which)
{
    BenchProgramDatabase db(kind, state, kPeriod, QStringLiteral("bench_by_number"));
    if (!db.ok())
        return;
    fillTables();
    const ByNumber c = cases()[size_t(which)];
    std::vector<double> caseMs, floorMs;
    for (auto _ : state) {
        for (int run = 0; run < kRuns; ++run) {
            QString error;
            const benchfloor::ReadResult raw = benchfloor::selectAllWarm(benchfloor::targetOf(DM->g_conn), c.floor, &error);
            if (raw.seconds < 0)
                std::fprintf(stderr, "the floor failed: %s\n", qPrintable(error));
            floorMs.push_back(raw.seconds * 1000);
            mv::Transaction tx(DM->g_conn);
            QElapsedTimer clock;
            clock.start();
            const bool found = c.step(DM->g_conn);
            caseMs.push_back(clock.nsecsElapsed() / 1e6);
            if (!found) {
                state.SkipWithError("the bill was not found");
                return;
            }
        }
        state.SetIterationTime(benchfloor::median(caseMs) / 1000);
    }
    // In milliseconds: both take well under one.
    const double ms = benchfloor::median(caseMs), floor = benchfloor::median(floorMs);
    std::printf("%s (%s) beside %d rows: %.3f ms against the floor (one plain SELECT by the number as stored, its second run) %.3f ms: "
                "ratio %.2f\n",
                c.title, kind == mv::DbKind::Sqlite ? "SQLite" : "PostgreSQL", g_rows, ms, floor, floor > 0 ? ms / floor : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    g_rows = int(std::max(2L * kLinesPerBill, benchCount(argc, argv, "rows", g_rows)));
    for (const auto &[kindName, kind] : {std::pair{"Sqlite", mv::DbKind::Sqlite}, std::pair{"Postgres", mv::DbKind::Postgres}})
        for (int i = 0; i < int(cases().size()); ++i) {
            const std::string name = std::string("BM_ByNumber") + std::to_string(i) + kindName;
            benchmark::RegisterBenchmark(name.c_str(), runCase, kind, i)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
        }
    return RunProgramBenchmarks(argc, argv);
}
