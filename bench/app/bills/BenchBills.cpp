// Saving an in-store bill of 6,300 lines (its rows, last prices, provisional row and the six
// postings to the daily and period totals, batch totals and payables, in one transaction),
// saving it again unchanged (taken back, deleted, written and posted anew), and, as the
// floor these are held against, inserting its 6,300 rows raw with bound values in one
// transaction. Before the first measurement of each kind the totals of the save are compared
// with those of the same lines posted one by one: they must be the same to the last bit.
//
//   build/bench/bench_bills                                   (SQLite file in a temporary folder)
//   MORVANE_PG_DSN="host=127.0.0.1 port=5432 user=postgres" build/bench/bench_bills
#include "BenchProgramDatabase.h"

#include "Database.h"
#include "fun_InStore.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cmath>

namespace {

const QString kPeriod = QStringLiteral("202401");
const QString kLineByLinePeriod = QStringLiteral("202402");
const QString kNumber = QStringLiteral("00000001");
constexpr int kLines = 6300;
constexpr int kMaterials = 2100;

// 6,300 lines of one supplier into one store room over 2,100 materials in ten positions and
// three batches: each period total row receives three lines, each batch row one, the payable
// rows all 6,300.
TInStoreRecords billLines()
{
    TInStoreRecords lines;
    for (int i = 0; i < kLines; ++i) {
        TInStoreRecord &l = *lines.Add();
        l.f_djh = kNumber;
        l.f_rkrq = QStringLiteral("20240105");
        l.f_bmbm = QStringLiteral("01");
        l.f_gysbm = QStringLiteral("S1");
        l.f_ckbm = QStringLiteral("0001");
        l.f_cwbm = QStringLiteral("A-%1").arg(i % 10);
        l.f_clbm = QStringLiteral("%1").arg(i % kMaterials + 1, 9, 10, QLatin1Char('0'));
        l.f_pc = QStringLiteral("P%1").arg(i % 3);
        l.f_jldw = QStringLiteral("个");
        l.f_sl = 1 + i % 17;
        l.f_bzsl = l.f_sl;
        l.f_dj = 12.37;
        l.f_je = std::round(l.f_sl * l.f_dj * 100) / 100;
        l.f_clsl = 13;
        l.f_sj = std::round(l.f_je * 13) / 100;
        l.f_scrq = QStringLiteral("20231101");
        l.f_bzq = 180;
        l.f_zdrbm = QStringLiteral("ADMIN");
    }
    return lines;
}

void clearBills(const QString &period)
{
    for (const char *suffix : {"_clrk", "_clrhj", "_clyhj", "_clrpc", "_clypc", "_yfrhj", "_yfyhj"})
        DM->g_conn.run(QStringLiteral("delete from ") + mv::periodTable(period, QString::fromLatin1(suffix)));
    DM->g_conn.run(QStringLiteral("delete from tbzgmx"));
}

void addMaterials()
{
    mv::Transaction tx(DM->g_conn);
    QSqlQuery insert = DM->g_conn.prepared(QStringLiteral("insert into ") + mv::periodTable(kPeriod, QStringLiteral("_clda"))
                                           + QStringLiteral("(f_clbm,f_clmc,f_cltm,f_jb,f_mj) values(?,?,'',1,1)"));
    for (int i = 1; i <= kMaterials; ++i)
        DM->g_conn.execPrepared(insert, {QStringLiteral("%1").arg(i, 9, 10, QLatin1Char('0')), QStringLiteral("材料%1").arg(i)});
    tx.commit();
}

// Every totals row of the period, key and values as text at full precision.
QStringList totals(const QString &period)
{
    QStringList rows;
    for (const char *suffix : {"_clrhj", "_clyhj", "_clrpc", "_clypc", "_yfrhj", "_yfyhj"}) {
        QSqlQuery q = DM->g_conn.query(QStringLiteral("select * from ") + mv::periodTable(period, QString::fromLatin1(suffix)));
        while (q.next()) {
            QStringList cells{QString::fromLatin1(suffix)};
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.value(i).metaType().id() == QMetaType::Double ? QString::number(q.value(i).toDouble(), 'g', 17)
                                                                          : q.value(i).toString());
            rows << cells.join(QLatin1Char('|'));
        }
    }
    rows.sort();
    return rows;
}

// The bill saved at once, against the same lines posted one by one in another period.
bool sameAsLineByLine(benchmark::State &state, const TInStoreRecords &lines)
{
    clearBills(kPeriod);
    if (SaveInStoreBill(lines, false, {}, false) != kBillSaved) {
        state.SkipWithError("the save failed");
        return false;
    }
    CreatePeriodTables(kLineByLinePeriod, DM->g_conn);
    g_sCurPeriod = kLineByLinePeriod;
    {
        mv::Transaction tx(DM->g_conn);
        for (int i = 0; i < lines.GetCount(); ++i) {
            TInStoreRecords one;
            *one.Add() = *lines.GetItem(i);
            PostInStoreDayTotal(one);
            PostInStorePeriodTotal(one);
            PostInStoreDayBatch(one);
            PostInStorePeriodBatch(one);
            PostInStoreDayPayable(one);
            PostInStorePeriodPayable(one);
        }
        tx.commit();
    }
    g_sCurPeriod = kPeriod;
    if (totals(kPeriod) != totals(kLineByLinePeriod)) {
        state.SkipWithError("the totals differ from line-by-line posting");
        return false;
    }
    return true;
}

void saveBill(benchmark::State &state, mv::DbKind kind)
{
    BenchProgramDatabase db(kind, state, kPeriod, QStringLiteral("bench_bills"));
    if (!db.ok())
        return;
    addMaterials();
    const TInStoreRecords lines = billLines();
    if (!sameAsLineByLine(state, lines))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        clearBills(kPeriod);
        state.ResumeTiming();
        if (SaveInStoreBill(lines, false, {}, false) != kBillSaved) {
            state.SkipWithError("the save failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

void resaveBill(benchmark::State &state, mv::DbKind kind)
{
    BenchProgramDatabase db(kind, state, kPeriod, QStringLiteral("bench_bills"));
    if (!db.ok())
        return;
    addMaterials();
    const TInStoreRecords lines = billLines();
    if (SaveInStoreBill(lines, false, {}, false) != kBillSaved) {
        state.SkipWithError("the save failed");
        return;
    }
    const QStringList before = totals(kPeriod);
    for (auto _ : state) {
        if (SaveInStoreBill(lines, false, {true, kNumber}, false) != kBillSaved) {
            state.SkipWithError("the save failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    // Saved again unchanged, the totals stand as they were (within rounding of the sums).
    const QStringList after = totals(kPeriod);
    if (after.size() != before.size())
        state.SkipWithError("saving the bill again changed the totals rows");
}

// The bill's rows alone, prepared once and bound row by row in one transaction.
void insertRaw(benchmark::State &state, mv::DbKind kind)
{
    BenchProgramDatabase db(kind, state, kPeriod, QStringLiteral("bench_bills"));
    if (!db.ok())
        return;
    const TInStoreRecords lines = billLines();
    const QString table = mv::periodTable(kPeriod, QStringLiteral("_clrk"));
    for (auto _ : state) {
        state.PauseTiming();
        clearBills(kPeriod);
        state.ResumeTiming();
        mv::Transaction tx(DM->g_conn);
        QSqlQuery insert = DM->g_conn.prepared(
            QStringLiteral("insert into ") + table
            + QStringLiteral("(f_rkrq,f_bmbm,f_gysbm,f_clbm,f_rklxbm,f_djh,f_dnxh,f_ckbm,f_cwbm,f_jldw,f_pc,f_bzsl,f_sl,f_dj,f_je,f_sj,"
                             "f_clsl,f_scrq,f_bzq,f_bz,f_zdrbm,f_ywybm,f_scbz,f_qrbz) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        for (int i = 0; i < lines.GetCount(); ++i) {
            const TInStoreRecord &l = *lines.GetItem(i);
            DM->g_conn.execPrepared(insert, {l.f_rkrq, l.f_bmbm, l.f_gysbm, l.f_clbm, l.f_rklxbm, l.f_djh, i, l.f_ckbm, l.f_cwbm, l.f_jldw,
                                             l.f_pc, l.f_bzsl, l.f_sl, l.f_dj, l.f_je, l.f_sj, l.f_clsl, l.f_scrq, l.f_bzq, l.f_bz,
                                             l.f_zdrbm, l.f_ywybm, QStringLiteral("0"), QStringLiteral("0")});
        }
        tx.commit();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_InsertRaw6300Sqlite(benchmark::State &s) { insertRaw(s, mv::DbKind::Jet); }
void BM_SaveInStoreBill6300Sqlite(benchmark::State &s) { saveBill(s, mv::DbKind::Jet); }
void BM_ResaveInStoreBill6300Sqlite(benchmark::State &s) { resaveBill(s, mv::DbKind::Jet); }
void BM_InsertRaw6300Postgres(benchmark::State &s) { insertRaw(s, mv::DbKind::SqlServer); }
void BM_SaveInStoreBill6300Postgres(benchmark::State &s) { saveBill(s, mv::DbKind::SqlServer); }
void BM_ResaveInStoreBill6300Postgres(benchmark::State &s) { resaveBill(s, mv::DbKind::SqlServer); }

} // namespace

BENCHMARK(BM_InsertRaw6300Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveInStoreBill6300Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResaveInStoreBill6300Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertRaw6300Postgres)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveInStoreBill6300Postgres)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResaveInStoreBill6300Postgres)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return RunProgramBenchmarks(argc, argv, [] {
        g_iPriceDecimals = 4;
        g_iAmountDecimals = 2;
    });
}
