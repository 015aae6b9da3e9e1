// Saving an opening stock bill of 5,000 lines (its rows, and the opening pairs of the period
// totals by material and, in batch mode, by batch, in one transaction), changing it (the
// old lines taken back out first) and, as the floor these are held against, inserting the
// same 5,000 rows raw with bound values in one transaction. One run covers both database
// kinds.
//
//   build/bench/bench_opening_stock                      (SQLite file in a temporary folder)
//   MORVANE_PG_DSN="host=127.0.0.1 port=5432 user=postgres" build/bench/bench_opening_stock
#include "BenchProgramDatabase.h"
#include "dmd_ArchivesDataModule.h"
#include "dmd_DataModule.h"
#include "fun_SQLPublic.h"
#include "fun_StockGoodsInit.h"
#include "var_GlobeUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const QString kPeriod = QStringLiteral("202401");
constexpr int kLines = 5000;

// A fresh database of the kind with its tables on DM->g_conn; dropped again at the end.
class FreshDatabase : public BenchProgramDatabase {
public:
    FreshDatabase(mv::DbKind kind, benchmark::State &state)
        : BenchProgramDatabase(kind, state, kPeriod, QStringLiteral("bench_opening"), [] { FreePOSDM(); })
    {
    }
};

// 5,000 lines of one store room, each its own material in one of ten positions and, in
// batch mode, one of three batches.
QList<TOpeningStockLine> billLines(double quantity)
{
    QList<TOpeningStockLine> lines;
    lines.reserve(kLines);
    for (int i = 0; i < kLines; ++i) {
        TOpeningStockLine l;
        l.openingDate = QStringLiteral("20240101");
        l.store = QStringLiteral("0001");
        l.position = QStringLiteral("A-%1").arg(i % 10, 2, 10, QLatin1Char('0'));
        l.material = QStringLiteral("%1").arg(i + 1, 9, 10, QLatin1Char('0'));
        l.unit = QStringLiteral("个");
        l.batch = QStringLiteral("P%1").arg(i % 3);
        l.quantity = QString::number(quantity, 'f', 2);
        l.price = QStringLiteral("12.5000");
        l.amount = QString::number(quantity * 12.5, 'f', 2);
        l.inDate = QStringLiteral("20231201");
        l.productionDate = QStringLiteral("20231101");
        l.shelfLife = QStringLiteral("180");
        l.maker = QStringLiteral("ADMIN");
        lines.append(l);
    }
    return lines;
}

void clearOpening()
{
    for (const char *suffix : {"_clkccsh", "_clyhj", "_clypc"})
        DM->g_conn.run(QStringLiteral("delete from ") + mv::periodTable(kPeriod, QString::fromLatin1(suffix)));
}

void saveBill(benchmark::State &state, mv::DbKind kind, bool batch)
{
    FreshDatabase db(kind, state);
    if (!db.ok())
        return;
    const QList<TOpeningStockLine> lines = billLines(4);
    for (auto _ : state) {
        state.PauseTiming();
        clearOpening();
        state.ResumeTiming();
        QString error;
        if (SaveOpeningStock(kPeriod, QStringLiteral("00000001"), lines, batch, nullptr, &error) != osrSaved) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

void changeBill(benchmark::State &state, mv::DbKind kind, bool batch)
{
    FreshDatabase db(kind, state);
    if (!db.ok())
        return;
    const QList<TOpeningStockLine> first = billLines(4);
    const QList<TOpeningStockLine> second = billLines(6);
    for (auto _ : state) {
        state.PauseTiming();
        clearOpening();
        SaveOpeningStock(kPeriod, QStringLiteral("00000001"), first, batch);
        const QList<TOpeningStoredLine> old = LoadOpeningStoredLines(kPeriod, QStringLiteral("00000001"));
        state.ResumeTiming();
        QString error;
        if (SaveOpeningStock(kPeriod, QStringLiteral("00000001"), second, batch, &old, &error) != osrSaved) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

// The bill's rows alone, prepared once and bound row by row in one transaction.
void insertRaw(benchmark::State &state, mv::DbKind kind)
{
    FreshDatabase db(kind, state);
    if (!db.ok())
        return;
    const QList<TOpeningStockLine> lines = billLines(4);
    const QString table = mv::periodTable(kPeriod, QStringLiteral("_clkccsh"));
    for (auto _ : state) {
        state.PauseTiming();
        clearOpening();
        state.ResumeTiming();
        mv::Transaction tx(DM->g_conn);
        QSqlQuery insert = DM->g_conn.prepared(
            QStringLiteral("Insert into ") + table
            + QStringLiteral("(f_djh,f_dnxh,f_cshrq,f_ckbm,f_cwbm,f_clbm,f_jldw,f_pc,f_bzsl,f_sl,f_dj,f_je,f_rkrq,f_scrq,f_bzq,"
                             "f_zdrbm,f_scbz) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,'0')"));
        int n = 0;
        for (const TOpeningStockLine &l : lines)
            DM->g_conn.execPrepared(insert, {QStringLiteral("00000001"), ++n, l.openingDate, l.store, l.position, l.material, l.unit,
                                             l.batch, 4.0, 4.0, 12.5, 50.0, l.inDate, l.productionDate, 180, l.maker});
        tx.commit();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_InsertRaw5000Sqlite(benchmark::State &s) { insertRaw(s, mv::DbKind::Jet); }
void BM_SaveBill5000PlainSqlite(benchmark::State &s) { saveBill(s, mv::DbKind::Jet, false); }
void BM_SaveBill5000BatchSqlite(benchmark::State &s) { saveBill(s, mv::DbKind::Jet, true); }
void BM_ChangeBill5000BatchSqlite(benchmark::State &s) { changeBill(s, mv::DbKind::Jet, true); }
void BM_InsertRaw5000Postgres(benchmark::State &s) { insertRaw(s, mv::DbKind::SqlServer); }
void BM_SaveBill5000PlainPostgres(benchmark::State &s) { saveBill(s, mv::DbKind::SqlServer, false); }
void BM_SaveBill5000BatchPostgres(benchmark::State &s) { saveBill(s, mv::DbKind::SqlServer, true); }
void BM_ChangeBill5000BatchPostgres(benchmark::State &s) { changeBill(s, mv::DbKind::SqlServer, true); }

} // namespace

BENCHMARK(BM_InsertRaw5000Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveBill5000PlainSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveBill5000BatchSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeBill5000BatchSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertRaw5000Postgres)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveBill5000PlainPostgres)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveBill5000BatchPostgres)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeBill5000BatchPostgres)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return RunProgramBenchmarks(argc, argv);
}
