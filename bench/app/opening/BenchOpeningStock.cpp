// Saving an opening stock bill of 5,000 and 10,000 lines (its rows, and the opening pairs of
// the period totals by material and by batch, in one transaction), saving a
// second bill of the same materials (their totals rows already there: the update path),
// changing a bill in every line and in one line (the old lines taken back out first), saving
// a bill and changing one line of it in a table that holds forty other bills already and, as
// the floor these are held against, inserting the same rows through the SQLite C API or libpq
// in one transaction; and finding the highest bill number in that full table, against reading
// the greatest number in the table's order. After every timed save the opening pairs are checked, to the last bit,
// against taking the old lines back and posting the new ones line by line (each pair the save
// touched then at its decimals, as the ledger writes it). One run covers
// both database kinds; times are by the clock, each case run five times, and at the end each
// case prints on one line its median with the least and most, the floor's median, their
// ratio and the peak resident size of the process. A new bill's save prints a second line:
// against the same rows through the C API (the bill's rows and the totals rows the save left,
// one transaction). Each save over the first bill's totals
// prints a second line: against the same work through the C API (the stored bill read by its
// number, the totals rows it touches read by key, its changed rows and every totals row it
// alters rewritten, by key, the faster of delete and insert or update in place, one
// transaction), timed after the save's own runs and checked once to leave the same rows.
//
//   build/bench/bench_opening_stock [--sizes=5000,10000]  (SQLite file in a temporary folder)
//   MORVANE_PG_DSN="host=127.0.0.1 port=5432 user=postgres" build/bench/bench_opening_stock
#include "BenchProgramDatabase.h"
#include "BenchFloor.h"
#include "dmd_ArchivesDataModule.h"
#include "dmd_DataModule.h"
#include "fun_SQLPublic.h"
#include "fun_StockGoodsInit.h"
#include "fun_TotalsDecimals.h"
#include "var_GlobeUnit.h"
#include "../../BenchSizes.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const QString kPeriod = QStringLiteral("202401");

// n lines of one store room, each its own material in one of ten positions and, in batch
// mode, one of three batches. The amounts have cents that no binary fraction holds, so that
// figures added in another order than line by line come out different.
QList<TOpeningStockLine> billLines(double quantity, int n)
{
    QList<TOpeningStockLine> lines;
    lines.reserve(n);
    for (int i = 0; i < n; ++i) {
        TOpeningStockLine l;
        l.openingDate = QStringLiteral("20240101");
        l.store = QStringLiteral("0001");
        l.position = QStringLiteral("A-%1").arg(i % 10, 2, 10, QLatin1Char('0'));
        l.material = QStringLiteral("%1").arg(i + 1, 9, 10, QLatin1Char('0'));
        l.unit = QStringLiteral("个");
        l.batch = QStringLiteral("P%1").arg(i % 3);
        l.quantity = QString::number(quantity, 'f', 2);
        l.price = QStringLiteral("12.3700");
        l.amount = QString::number(quantity * 12.37, 'f', 2);
        l.inDate = QStringLiteral("20231201");
        l.productionDate = QStringLiteral("20231101");
        l.shelfLife = QStringLiteral("180");
        l.maker = QStringLiteral("ADMIN");
        lines.append(l);
    }
    return lines;
}

// Each case's runs, by kind, case and size, for the lines printed at the end.
std::map<std::string, std::vector<double>> g_runsMs;
// What the same work through the C API does, by case.
std::map<std::string, std::string> g_sameWorkWhat;
// ... and which of its ways was the fastest each step.
std::map<std::string, std::string> g_sameWorkWon;

void record(mv::DbKind kind, const char *name, int n, std::vector<double> ms)
{
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    g_runsMs[std::string(kind == mv::DbKind::Sqlite ? "Sqlite" : "Postgres") + name + "/" + std::to_string(n)] = ms;
}

void clearOpening()
{
    for (const char *suffix : {"_clkccsh", "_clyhj", "_clypc"})
        DM->g_conn.run(QStringLiteral("delete from ") + mv::periodTable(kPeriod, QString::fromLatin1(suffix)));
}

// The bills a case saves and the totals; the other bills of a full table stay.
void clearSavedBills()
{
    DM->g_conn.run(QStringLiteral("delete from ") + mv::periodTable(kPeriod, QStringLiteral("_clkccsh"))
                   + QStringLiteral(" where f_djh in ('00000001','00000002')"));
    for (const char *suffix : {"_clyhj", "_clypc"})
        DM->g_conn.run(QStringLiteral("delete from ") + mv::periodTable(kPeriod, QString::fromLatin1(suffix)));
}

const QStringList &lineColumns()
{
    static const QStringList columns = QStringLiteral("f_djh,f_dnxh,f_cshrq,f_ckbm,f_cwbm,f_clbm,f_jldw,f_pc,f_bzsl,f_sl,f_dj,f_je,"
                                                      "f_rkrq,f_scrq,f_bzq,f_zdrbm,f_scbz")
                                           .split(QLatin1Char(','));
    return columns;
}

// The rows of the bill as the floor writes them: each figure at its decimals, as the save
// stores it.
benchfloor::Rows floorRows(const QString &number, const QList<TOpeningStockLine> &lines)
{
    benchfloor::Rows rows;
    int n = 0;
    for (const TOpeningStockLine &l : lines) {
        const double quantity = OpeningFigure(l.quantity, "数量", DecimalKind::Quantity);
        rows.add({number, ++n, l.openingDate, l.store, l.position, l.material, l.unit, l.batch, quantity, quantity,
                  OpeningFigure(l.price, "单价", DecimalKind::Price), OpeningFigure(l.amount, "金额", DecimalKind::Amount), l.inDate,
                  l.productionDate, 180, l.maker, QStringLiteral("0")});
    }
    return rows;
}

// A table that holds many other bills already, as after a year of entering opening stock:
// kOtherBills bills of the case's size (their rows only, no totals), so that whatever reads
// every row of the table to find a bill's number shows.
constexpr int kOtherBills = 40;

bool fillOtherBills(benchmark::State &state, int n)
{
    const QList<TOpeningStockLine> lines = billLines(3, n);
    for (int b = 0; b < kOtherBills; ++b) {
        QString error;
        if (benchfloor::insertRows(benchfloor::targetOf(DM->g_conn), mv::periodTable(kPeriod, QStringLiteral("_clkccsh")), lineColumns(),
                                   floorRows(QStringLiteral("1%1").arg(b, 7, 10, QLatin1Char('0')), lines), &error)
            < 0) {
            state.SkipWithError(error.toStdString().c_str());
            return false;
        }
    }
    return true;
}

// The opening pairs of every totals row: quantity and amount by table and key.
using Totals = std::map<QString, std::pair<double, double>>;

Totals readTotals()
{
    Totals rows;
    for (const char *suffix : {"_clyhj", "_clypc"}) {
        const bool batch = suffix[4] == 'p';
        QSqlQuery q = DM->g_conn.query(QStringLiteral("select f_ckbm,f_cwbm,f_clbm,")
                                       + (batch ? QStringLiteral("f_pc") : QStringLiteral("''")) + QStringLiteral(",f_qcsl,f_qcje from ")
                                       + mv::periodTable(kPeriod, QString::fromLatin1(suffix)));
        while (q.next())
            rows[QString::fromLatin1(suffix)
                 + QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}.join(
                     QLatin1Char('|'))] = {q.value(4).toDouble(), q.value(5).toDouble()};
    }
    return rows;
}

// The opening pairs that the totals before give with the old lines taken back (a take-back
// leaves a missing row missing) and the new ones posted, line by line, each addition in that
// order; then every pair the save touched at its decimals, as the ledger writes a totals row.
Totals lineByLine(Totals expected, const QList<TOpeningStockLine> *old, const QList<TOpeningStockLine> &lines)
{
    std::set<QString> touched;
    const auto apply = [&](const TOpeningStockLine &l, int sign) {
        // Opening stock reaches the batch totals in either mode, keyed by the line's own batch.
        const QStringList keys{QStringLiteral("_clyhj") + QStringList{l.store, l.position, l.material, QString()}.join(QLatin1Char('|')),
                               QStringLiteral("_clypc") + QStringList{l.store, l.position, l.material, l.batch}.join(QLatin1Char('|'))};
        for (const QString &key : keys) {
            auto it = expected.find(key);
            if (it == expected.end()) {
                if (sign < 0)
                    continue;
                it = expected.emplace(key, std::pair{0.0, 0.0}).first;
            }
            const double quantity = l.quantity.toDouble(), amount = l.amount.toDouble();
            it->second.first = it->second.first + (sign < 0 ? -quantity : quantity);
            it->second.second = it->second.second + (sign < 0 ? -amount : amount);
            touched.insert(key);
        }
    };
    if (old)
        for (const TOpeningStockLine &l : *old)
            apply(l, -1);
    for (const TOpeningStockLine &l : lines)
        apply(l, 1);
    for (const QString &key : touched) {
        auto &[quantity, amount] = expected[key];
        quantity = RoundToPlaces(quantity, DecimalsOf(TotalsColumnKind(u"f_qcsl")));
        amount = RoundToPlaces(amount, DecimalsOf(TotalsColumnKind(u"f_qcje")));
    }
    return expected;
}

bool samePair(const std::pair<double, double> &a, const std::pair<double, double> &b)
{
    return std::memcmp(&a.first, &b.first, sizeof(double)) == 0 && std::memcmp(&a.second, &b.second, sizeof(double)) == 0;
}

// Whether the opening pairs are those of posting line by line.
bool sameAsLineByLine(const Totals &before, const QList<TOpeningStockLine> *old, const QList<TOpeningStockLine> &lines)
{
    const Totals expected = lineByLine(before, old, lines);
    const Totals now = readTotals();
    if (now.size() != expected.size())
        return false;
    for (const auto &[key, figures] : expected) {
        const auto it = now.find(key);
        if (it == now.end() || !samePair(it->second, figures))
            return false;
    }
    return true;
}

// The same rows as a new bill's save writes, through the SQLite C API or libpq, from the same
// empty totals: the bill's rows and the rows the save left in both totals tables (the columns
// it writes, the others at their defaults), in one transaction, five times after the save's
// own runs. False with the state told where it failed.
bool sameRows(benchmark::State &state, mv::DbKind kind, const char *name, int n, const QList<TOpeningStockLine> &lines)
{
    const benchfloor::Target target = benchfloor::targetOf(DM->g_conn);
    QString error;
    std::vector<benchfloor::TableInsert> tables{
        {mv::periodTable(kPeriod, QStringLiteral("_clkccsh")), lineColumns(), floorRows(QStringLiteral("00000001"), lines), {}}};
    for (const auto &[suffix, columns] : {std::pair{"_clyhj", "f_ckbm,f_cwbm,f_clbm,f_qcsl,f_qcje"},
                                          std::pair{"_clypc", "f_ckbm,f_cwbm,f_clbm,f_pc,f_qcsl,f_qcje,f_rkrq,f_scrq,f_bzq"}}) {
        benchfloor::TableInsert t{mv::periodTable(kPeriod, QString::fromLatin1(suffix)), {}, {}, {}};
        if (benchfloor::readRows(target, QStringLiteral("select ") + QLatin1String(columns) + QStringLiteral(" from ") + t.table, t.rows,
                                 t.columns, &error)
            < 0) {
            state.SkipWithError(error.toStdString().c_str());
            return false;
        }
        tables.push_back(std::move(t));
    }
    std::vector<double> ms;
    for (int run = 0; run < 5; ++run) {
        clearSavedBills();
        const double s = benchfloor::insertTables(target, tables, &error);
        if (s < 0) {
            state.SkipWithError(error.toStdString().c_str());
            return false;
        }
        ms.push_back(s * 1000);
    }
    record(kind, (std::string(name) + "SameRows").c_str(), n, ms);
    return true;
}

void saveBill(benchmark::State &state, mv::DbKind kind, bool batch, bool amongOthers)
{
    const int n = int(state.range(0));
    BenchProgramDatabase db(kind, state, kPeriod, QStringLiteral("bench_opening"), FreePOSDM);
    if (!db.ok() || (amongOthers && !fillOtherBills(state, n)))
        return;
    const QList<TOpeningStockLine> lines = billLines(4, n);
    std::vector<double> ms;
    for (auto _ : state) {
        clearSavedBills();
        QElapsedTimer clock;
        clock.start();
        const TServiceResult r = SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("00000001"), lines, batch);
        if (!r.ok()) {
            state.SkipWithError(r.message.toStdString().c_str());
            return;
        }
        ms.push_back(clock.nsecsElapsed() / 1e6);
        state.SetIterationTime(ms.back() / 1000);
        if (!sameAsLineByLine({}, nullptr, lines)) {
            state.SkipWithError("the totals differ from line-by-line posting");
            return;
        }
    }
    const char *name = amongOthers ? "SaveBillBatchAmongOtherBills" : batch ? "SaveBillBatch" : "SaveBillPlain";
    record(kind, name, n, ms);
    state.SetItemsProcessed(state.iterations() * n);
    if (!amongOthers)
        sameRows(state, kind, name, n, lines);
}

// The totals tables of a bill with their keys, and the opening pair it posts.
struct OpeningTotals {
    const char *suffix;
    QStringList keys;
};
const QList<OpeningTotals> &openingTotals()
{
    static const QList<OpeningTotals> t = {
        {"_clyhj", {QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm"), QStringLiteral("f_clbm")}},
        {"_clypc", {QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm"), QStringLiteral("f_clbm"), QStringLiteral("f_pc")}},
    };
    return t;
}

// The statements that read what a save leaves of the bill numbered number and of the totals.
QStringList savedSelects(const QString &number)
{
    std::vector<std::pair<QString, QStringList>> totals;
    for (const OpeningTotals &t : openingTotals())
        totals.emplace_back(mv::periodTable(kPeriod, QString::fromLatin1(t.suffix)), t.keys);
    return benchfloor::savedSelects(mv::periodTable(kPeriod, QStringLiteral("_clkccsh")), number, QStringLiteral("f_dnxh"), totals);
}

// The floor of the same work as a save of lines numbered number over the totals before (old:
// the stored lines it changes), worked out from the tables as they stand before it.
bool openingChange(benchfloor::ChangeWork &work, const QString &number, const QList<TOpeningStockLine> *old,
                   const QList<TOpeningStockLine> &lines, const Totals &before, QString *error)
{
    const benchfloor::Target target = benchfloor::targetOf(DM->g_conn);
    const QString table = mv::periodTable(kPeriod, QStringLiteral("_clkccsh"));
    benchfloor::KeyedRows bill{table, {QStringLiteral("f_djh")}, {}, {}};
    bill.rows.add({number});
    benchfloor::setBillChange(work, table, lineColumns(), old ? floorRows(number, *old) : benchfloor::Rows{}, floorRows(number, lines),
                              bill, QStringLiteral("f_dnxh"));
    const Totals after = lineByLine(before, old, lines);
    // Every totals row the stored and new lines reach: which of them change is known only
    // from their figures, so the same work reads them all.
    const Totals reached = lineByLine(old ? lineByLine({}, nullptr, *old) : Totals{}, nullptr, lines);
    for (const OpeningTotals &t : openingTotals()) {
        benchfloor::Rows changed, examined;
        const QString suffix = QString::fromLatin1(t.suffix);
        for (const auto &[key, figures] : after) {
            if (!key.startsWith(suffix))
                continue;
            QVariantList row;
            for (const QString &k : key.mid(suffix.size()).split(QLatin1Char('|')).mid(0, t.keys.size()))
                row.append(k);
            if (const auto was = before.find(key); was != before.end() && samePair(was->second, figures)) {
                if (reached.count(key))
                    examined.add(row);
                continue;
            }
            row << figures.first << figures.second;
            changed.add(row);
        }
        if (!benchfloor::addTotalsChange(work, target, mv::periodTable(kPeriod, suffix), t.keys,
                                         {QStringLiteral("f_qcsl"), QStringLiteral("f_qcje")}, changed, error))
            return false;
        benchfloor::addTotalsExamined(work, mv::periodTable(kPeriod, suffix), t.keys, examined);
    }
    return true;
}

// The same work as the case's save through the C API, both ways, five times after the
// program's runs (so that those start from the state they always did), each from the state
// before the save that restore makes; the first run of each way has the tables it leaves
// checked against those the program's save left. False with the state told where it failed.
bool sameWork(benchmark::State &state, mv::DbKind kind, const char *name, int n, const QString &number, const QList<TOpeningStockLine> *old,
              const QList<TOpeningStockLine> &lines, const std::function<void()> &restore)
{
    QString error;
    const benchfloor::Target target = benchfloor::targetOf(DM->g_conn);
    const std::vector<benchfloor::Rows> program = benchfloor::readImage(target, savedSelects(number), &error);
    benchfloor::ChangeWork work;
    restore();
    std::vector<double> ms;
    std::string won;
    if (program.empty() || !openingChange(work, number, old, lines, readTotals(), &error)
        || (ms = benchfloor::changeFloorRuns(target, work, 5, restore, savedSelects(number), program, &error, &won)).empty()) {
        state.SkipWithError(error.toStdString().c_str());
        return false;
    }
    record(kind, (std::string(name) + "SameWork").c_str(), n, ms);
    g_sameWorkWhat[std::string(kind == mv::DbKind::Sqlite ? "Sqlite" : "Postgres") + name + "/" + std::to_string(n)] =
        benchfloor::describeChange(work);
    g_sameWorkWon[std::string(kind == mv::DbKind::Sqlite ? "Sqlite" : "Postgres") + name + "/" + std::to_string(n)] = won;
    return true;
}

// A second save over the totals of a first bill of the same materials, every totals row it
// posts to already there: as a new bill (the update path), or as the first bill changed (its
// old lines taken back out first) in every line or, as a user mends an opening bill, in the
// quantity and amount of one line in the middle.
enum class Second { NewBill, ChangeEveryLine, ChangeOneLine };

void saveOverFirstBill(benchmark::State &state, mv::DbKind kind, bool batch, Second second, bool amongOthers)
{
    const int n = int(state.range(0));
    BenchProgramDatabase db(kind, state, kPeriod, QStringLiteral("bench_opening"), FreePOSDM);
    if (!db.ok() || (amongOthers && !fillOtherBills(state, n)))
        return;
    const QList<TOpeningStockLine> first = billLines(4, n);
    QList<TOpeningStockLine> lines = billLines(6, n);
    if (second == Second::ChangeOneLine) {
        lines = first;
        lines[n / 2] = billLines(6, n)[n / 2];
    }
    const bool change = second != Second::NewBill;
    const QString number = change ? QStringLiteral("00000001") : QStringLiteral("00000002");
    const auto restore = [&] {
        clearSavedBills();
        SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("00000001"), first, batch);
    };
    std::vector<double> ms;
    for (auto _ : state) {
        restore();
        const TOpeningLoadedBill old{QStringLiteral("00000001"),
                                     change ? OpeningStockStamp(MainConnection(), kPeriod, QStringLiteral("00000001")) : QByteArray()};
        const Totals before = readTotals();
        QElapsedTimer clock;
        clock.start();
        const TServiceResult r = SaveOpeningStock(MainConnection(), kPeriod, number, lines, batch, change ? &old : nullptr);
        if (!r.ok()) {
            state.SkipWithError(r.message.toStdString().c_str());
            return;
        }
        ms.push_back(clock.nsecsElapsed() / 1e6);
        state.SetIterationTime(ms.back() / 1000);
        if (!sameAsLineByLine(before, change ? &first : nullptr, lines)) {
            state.SkipWithError("the totals differ from line-by-line posting");
            return;
        }
    }
    const char *name = second == Second::NewBill           ? "SaveBillOntoExistingTotalsBatch"
                       : second == Second::ChangeEveryLine ? "ChangeBillBatch"
                       : amongOthers                       ? "ChangeOneLineBatchAmongOtherBills"
                                                           : "ChangeOneLineBatch";
    record(kind, name, n, ms);
    state.SetItemsProcessed(state.iterations() * n);
    if (batch)
        sameWork(state, kind, name, n, number, change ? &first : nullptr, lines, restore);
}

// The number a new bill is proposed after an import, in a table of forty bills: the highest
// number (the longest counting as the highest), against reading the greatest number in the
// table's own order, one plain SELECT through the C API or libpq that its key answers.
void highestNumber(benchmark::State &state, mv::DbKind kind)
{
    const int n = int(state.range(0));
    BenchProgramDatabase db(kind, state, kPeriod, QStringLiteral("bench_opening"), FreePOSDM);
    if (!db.ok() || !fillOtherBills(state, n))
        return;
    const QString table = mv::periodTable(kPeriod, QStringLiteral("_clkccsh"));
    const QString expected = QStringLiteral("1%1").arg(kOtherBills - 1, 7, 10, QLatin1Char('0'));
    std::vector<double> ms, floorMs;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const QString highest = HighestOpeningBillNumber(MainConnection(), kPeriod);
        ms.push_back(clock.nsecsElapsed() / 1e6);
        state.SetIterationTime(ms.back() / 1000);
        if (highest != expected) {
            state.SkipWithError("not the highest number");
            return;
        }
        QString error;
        const benchfloor::ReadResult floor = benchfloor::selectAll(benchfloor::targetOf(DM->g_conn),
                                                                   QStringLiteral("select max(f_djh) from ") + table, nullptr, &error);
        if (floor.seconds < 0) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        floorMs.push_back(floor.seconds * 1000);
    }
    record(kind, "HighestNumberAmongOtherBills", n, ms);
    record(kind, "HighestNumberFloor", n, floorMs);
}

// The floor: the bill's rows alone through the SQLite C API (a prepared multi-row INSERT) or
// libpq (COPY), in one transaction.
void insertRaw(benchmark::State &state, mv::DbKind kind)
{
    const int count = int(state.range(0));
    BenchProgramDatabase db(kind, state, kPeriod, QStringLiteral("bench_opening"), FreePOSDM);
    if (!db.ok())
        return;
    const benchfloor::Rows rows = floorRows(QStringLiteral("00000001"), billLines(4, count));
    std::vector<double> ms;
    for (auto _ : state) {
        clearOpening();
        QString error;
        const double s = benchfloor::insertRows(benchfloor::targetOf(DM->g_conn), mv::periodTable(kPeriod, QStringLiteral("_clkccsh")),
                                                lineColumns(), rows, &error);
        if (s < 0) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        ms.push_back(s * 1000);
        state.SetIterationTime(s);
    }
    record(kind, "InsertRaw", count, ms);
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<long> sizes = benchSizes(argc, argv, {5000, 10000});
    for (const auto &[kindName, kind] : {std::pair{"Sqlite", mv::DbKind::Sqlite}, std::pair{"Postgres", mv::DbKind::Postgres}}) {
        const std::string k = kindName;
        benchmark::internal::Benchmark *benches[] = {
            benchmark::RegisterBenchmark(("BM_InsertRaw" + k).c_str(), insertRaw, kind),
            benchmark::RegisterBenchmark(("BM_SaveBillPlain" + k).c_str(), saveBill, kind, false, false),
            benchmark::RegisterBenchmark(("BM_SaveBillBatch" + k).c_str(), saveBill, kind, true, false),
            benchmark::RegisterBenchmark(("BM_SaveBillOntoExistingTotalsBatch" + k).c_str(), saveOverFirstBill, kind, true, Second::NewBill,
                                         false),
            benchmark::RegisterBenchmark(("BM_ChangeBillBatch" + k).c_str(), saveOverFirstBill, kind, true, Second::ChangeEveryLine, false),
            benchmark::RegisterBenchmark(("BM_ChangeOneLineBatch" + k).c_str(), saveOverFirstBill, kind, true, Second::ChangeOneLine,
                                         false),
            benchmark::RegisterBenchmark(("BM_SaveBillBatchAmongOtherBills" + k).c_str(), saveBill, kind, true, true),
            benchmark::RegisterBenchmark(("BM_ChangeOneLineBatchAmongOtherBills" + k).c_str(), saveOverFirstBill, kind, true,
                                         Second::ChangeOneLine, true),
            benchmark::RegisterBenchmark(("BM_HighestNumberAmongOtherBills" + k).c_str(), highestNumber, kind),
        };
        for (benchmark::internal::Benchmark *b : benches) {
            for (long n : sizes)
                b->Arg(n);
            b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
        }
    }
    // Each case on one line: its median, the raw insert's median of the same size and kind,
    // their ratio, and the most the process held resident.
    return RunProgramBenchmarks(argc, argv, {}, [&sizes](const BenchSeconds &) {
        const double peak = double(peakResidentBytes()) / (1024.0 * 1024.0);
        for (const char *kind : {"Sqlite", "Postgres"})
            for (long n : sizes) {
                auto runs = [&](const char *name) {
                    const auto it = g_runsMs.find(std::string(kind) + name + "/" + std::to_string(n));
                    return it == g_runsMs.end() ? std::vector<double>{} : it->second;
                };
                const std::vector<double> highest = runs("HighestNumberAmongOtherBills"), read = runs("HighestNumberFloor");
                if (!highest.empty() && !read.empty())
                    std::printf("%s HighestNumberAmongOtherBills %d bills of %ld lines: %.2f ms (%.2f-%.2f) against the floor (the "
                                "greatest number in the table's order, one plain SELECT) %.2f ms, medians of %zu: ratio %.2f\n",
                                kind, kOtherBills, n, benchfloor::median(highest), highest.front(), highest.back(),
                                benchfloor::median(read), highest.size(), benchfloor::median(highest) / benchfloor::median(read));
                const double floor = benchfloor::median(runs("InsertRaw"));
                if (floor <= 0)
                    continue;
                for (const char *name : {"SaveBillPlain", "SaveBillBatch", "SaveBillOntoExistingTotalsBatch", "ChangeBillBatch",
                                         "ChangeOneLineBatch", "SaveBillBatchAmongOtherBills", "ChangeOneLineBatchAmongOtherBills"})
                    if (const std::vector<double> ms = runs(name); !ms.empty()) {
                        // The bill's rows are a part of what a save writes: its goal stands against the
                        // same rows, the bill's and the totals rows, below.
                        std::printf("%s %s %ld lines: %.0f ms (%.0f-%.0f) against the bill's rows alone through the C API (multi-row, "
                                    "one transaction) %.0f ms, medians of %zu: ratio %.2f; peak resident %.0f MB\n",
                                    kind, name, n, benchfloor::median(ms), ms.front(), ms.back(), floor, ms.size(),
                                    benchfloor::median(ms) / floor, peak);
                        const std::string key = std::string(kind) + name + "/" + std::to_string(n);
                        if (const std::vector<double> same = runs((std::string(name) + "SameRows").c_str()); !same.empty())
                            std::printf("%s %s %ld lines: %.1f ms (%.1f-%.1f) against the same rows through the C API (the bill's "
                                        "and both totals tables' rows the save writes, one transaction) %.1f ms, medians of %zu: "
                                        "ratio %.2f (goal at most 3)\n",
                                        kind, name, n, benchfloor::median(ms), ms.front(), ms.back(), benchfloor::median(same), same.size(),
                                        benchfloor::median(ms) / benchfloor::median(same));
                        if (const std::vector<double> same = runs((std::string(name) + "SameWork").c_str()); !ms.empty() && !same.empty()) {
                            // A change of every line, and of one line, against its same work.
                            const std::string named = name;
                            const std::string goal = named == "ChangeBillBatch"             ? " (goal at most 1.5)"
                                                     : named.rfind("ChangeOneLine", 0) == 0 ? " (goal at most 2)"
                                                                                            : "";
                            std::printf("%s %s %ld lines: %.1f ms (%.1f-%.1f) against the same work through the C API (%s) %.1f ms, "
                                        "medians of %zu: ratio %.2f%s\n",
                                        kind, name, n, benchfloor::median(ms), ms.front(), ms.back(), g_sameWorkWhat[key].c_str(),
                                        benchfloor::median(same), same.size(), benchfloor::median(ms) / benchfloor::median(same),
                                        goal.c_str());
                            // Apart from the ratio's line, whose words stay the same from run to run.
                            std::printf("%s %s %ld lines: the same work's fastest way each step, in %zu runs: %s\n", kind, name, n,
                                        same.size(), g_sameWorkWon[key].c_str());
                        }
                    }
            }
    });
}
