// Saving an in-store bill of 6,300 lines (its rows, last prices, provisional row and the six
// postings to the daily and period totals, batch totals and payables, in one transaction),
// saving it again unchanged, saving it with one line changed and with every line changed,
// each held against its floor: inserting its 6,300 rows through the SQLite C API (a prepared
// multi-row INSERT) or libpq (COPY) in one transaction. Each case is run five times beside five
// floors in the same run and
// prints on one line its median, the floor's median, their ratio and the peak resident size
// of the process. After every timed save the totals are compared with what posting the lines
// one by one leaves (the stored lines taken back one by one, then the new ones posted, each
// addition in that order, and every figure the save touched then at its decimals, as the
// ledger writes a totals row), computed in memory from the totals before the save: they must
// be the same to the last bit. Saved again, with one line changed and with every line changed,
// each prints a second line against the same work through the C API: the stored bill read
// by its number, the totals rows the change touches read by key, its changed rows and every
// totals row it alters rewritten by key (the faster of delete and insert or update in
// place), in one transaction, timed after the case's runs and checked once to leave the
// rows the program's save left.
//
// Beside them a bill of twenty lines saved, and saved with every line changed, in a period whose
// daily totals already hold thirty days of other bills' rows, against inserting its rows raw:
// what a save reads of the totals stored before it, not its own rows, is what that shows.
// And the same bill saved, saved with every line changed, and deleted, beside 100,000 lines of
// other bills in its bill table: every step that finds the bill by its number must go through
// an index, not read the table.
//
//   build/bench/bench_bills                                   (SQLite file in a temporary folder)
//   build/bench/bench_bills --lines=90 --runs=1 --period-materials=10 --other-bills=10   (smaller)
//   MORVANE_PG_DSN="host=127.0.0.1 port=5432 user=postgres" build/bench/bench_bills
#include "BenchProgramDatabase.h"

#include "BenchFloor.h"

#include "Database.h"
#include "fun_BillBrowse.h"
#include "fun_InStore.h"
#include "fun_TotalsDecimals.h"

#include "../../BenchSizes.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <set>
#include <vector>

namespace {

const QString kPeriod = QStringLiteral("202401");
const QString kNumber = QStringLiteral("00000001");
// The big bill's lines (--lines=N, a multiple of 90 so that each material's three lines share
// their position and batch) and its materials, a third of them.
int g_lines = 6300;
int g_materials = 2100;

// The bill's lines (6,300 by default) of one supplier into one store room over a third as many
// materials (2,100) in ten positions and three batches: a material's three lines share its position and batch, so each period and
// each batch total row receives three lines; the payable rows all of them.
TInStoreRecords billLines(int count = g_lines)
{
    TInStoreRecords lines;
    for (int i = 0; i < count; ++i) {
        TInStoreRecord &l = *lines.Add();
        l.f_djh = kNumber;
        l.f_rkrq = QStringLiteral("20240105");
        l.f_bmbm = QStringLiteral("01");
        l.f_gysbm = QStringLiteral("S1");
        l.f_ckbm = QStringLiteral("0001");
        l.f_cwbm = QStringLiteral("A-%1").arg(i % 10);
        l.f_clbm = QStringLiteral("%1").arg(i % g_materials + 1, 9, 10, QLatin1Char('0'));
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
    for (int i = 1; i <= g_materials; ++i)
        DM->g_conn.execPrepared(insert, {QStringLiteral("%1").arg(i, 9, 10, QLatin1Char('0')), QStringLiteral("材料%1").arg(i)});
    tx.commit();
}

// The totals tables with their key columns.
struct TotalsTable {
    const char *suffix;
    QStringList keys;
};
const QList<TotalsTable> &totalsTables()
{
    static const QList<TotalsTable> t = {
        {"_clrhj", {QStringLiteral("f_rq"), QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm"), QStringLiteral("f_clbm")}},
        {"_clyhj", {QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm"), QStringLiteral("f_clbm")}},
        {"_clrpc",
         {QStringLiteral("f_rq"), QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm"), QStringLiteral("f_clbm"), QStringLiteral("f_pc")}},
        {"_clypc", {QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm"), QStringLiteral("f_clbm"), QStringLiteral("f_pc")}},
        {"_yfrhj", {QStringLiteral("f_rq"), QStringLiteral("f_bmbm"), QStringLiteral("f_gysbm")}},
        {"_yfyhj", {QStringLiteral("f_bmbm"), QStringLiteral("f_gysbm")}},
    };
    return t;
}

// Every totals row of the period: its figures by column, under its table and key.
using Totals = std::map<QString, std::map<QString, double>>;

// where, when given, keeps to some rows of each table (by its suffix).
Totals readTotals(const std::function<QString(const char *)> &where = {})
{
    Totals rows;
    for (const TotalsTable &t : totalsTables()) {
        QSqlQuery q = DM->g_conn.query(QStringLiteral("select * from ") + mv::periodTable(kPeriod, QString::fromLatin1(t.suffix))
                                       + (where ? QStringLiteral(" where ") + where(t.suffix) : QString()));
        while (q.next()) {
            const QSqlRecord r = q.record();
            QString key = QString::fromLatin1(t.suffix);
            for (const QString &k : t.keys)
                key += QLatin1Char('|') + q.value(k).toString();
            auto &row = rows[key];
            for (int i = 0; i < r.count(); ++i)
                if (q.value(i).metaType().id() == QMetaType::Double)
                    row[r.fieldName(i).toLower()] = q.value(i).toDouble();
        }
    }
    return rows;
}

// The figures of a save's rows that its postings touch, by row key and column.
using Touched = std::set<std::pair<QString, QString>>;

// What posting (sign 1) or taking back (sign -1) one line does to the totals: an addition to
// the rows of its keys (a posting creates a missing row, a take-back leaves it missing).
void applyLine(Totals &totals, Touched &touched, const TInStoreRecord &l, int sign)
{
    const QString rk = l.f_rkrq, ck = l.f_ckbm, cw = l.f_cwbm, cl = l.f_clbm, pc = l.f_pc;
    const QList<QPair<QString, QList<QPair<QString, double>>>> keys = {
        {QStringLiteral("_clrhj|") + QStringList{rk, ck, cw, cl}.join(QLatin1Char('|')), {{"f_rksl", l.f_bzsl}, {"f_rkje", l.f_je}}},
        {QStringLiteral("_clyhj|") + QStringList{ck, cw, cl}.join(QLatin1Char('|')), {{"f_rksl", l.f_bzsl}, {"f_rkje", l.f_je}}},
        {QStringLiteral("_clrpc|") + QStringList{rk, ck, cw, cl, pc}.join(QLatin1Char('|')), {{"f_rksl", l.f_bzsl}, {"f_rkje", l.f_je}}},
        {QStringLiteral("_clypc|") + QStringList{ck, cw, cl, pc}.join(QLatin1Char('|')), {{"f_rksl", l.f_bzsl}, {"f_rkje", l.f_je}}},
        {QStringLiteral("_yfrhj|") + QStringList{rk, l.f_bmbm, l.f_gysbm}.join(QLatin1Char('|')), {{"f_brrkje", l.f_je + l.f_sj}}},
        {QStringLiteral("_yfyhj|") + QStringList{l.f_bmbm, l.f_gysbm}.join(QLatin1Char('|')), {{"f_rkje", l.f_je + l.f_sj}}},
    };
    for (const auto &[key, values] : keys) {
        auto it = totals.find(key);
        if (it == totals.end()) {
            if (sign < 0)
                continue;
            it = totals.emplace(key, std::map<QString, double>{}).first;
        }
        for (const auto &[column, value] : values) {
            double &v = it->second[column];
            v = v + (sign < 0 ? -value : value);
            touched.emplace(key, column);
        }
    }
}

// The totals the save must leave: the old lines taken back and the new ones posted, line by
// line, from the totals before it, each addition in that order; then every figure the save
// touched at its column's decimals, as the ledger writes a totals row.
Totals lineByLine(const Totals &before, const TInStoreRecords *old, const TInStoreRecords &lines)
{
    Totals expected = before;
    Touched touched;
    if (old)
        for (int i = 0; i < old->GetCount(); ++i)
            applyLine(expected, touched, *old->GetItem(i), -1);
    for (int i = 0; i < lines.GetCount(); ++i)
        applyLine(expected, touched, *lines.GetItem(i), 1);
    for (const auto &[key, column] : touched) {
        double &v = expected[key][column];
        v = RoundToPlaces(v, DecimalsOf(TotalsColumnKind(column)));
    }
    return expected;
}

bool sameFigure(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameAsLineByLine(const Totals &before, const TInStoreRecords *old, const TInStoreRecords &lines,
                      const std::function<QString(const char *)> &where = {})
{
    const Totals expected = lineByLine(before, old, lines);
    const Totals now = readTotals(where);
    if (now.size() != expected.size())
        return false;
    for (const auto &[key, columns] : expected) {
        auto row = now.find(key);
        if (row == now.end())
            return false;
        for (const auto &[column, value] : columns) {
            auto v = row->second.find(column);
            if (!sameFigure(v == row->second.end() ? 0.0 : v->second, value))
                return false;
        }
    }
    return true;
}

// The floor: the bill's rows alone, through the SQLite C API or libpq, in one transaction.
const QStringList &lineColumns()
{
    static const QStringList c = QStringLiteral("f_rkrq,f_bmbm,f_gysbm,f_clbm,f_rklxbm,f_djh,f_dnxh,f_ckbm,f_cwbm,f_jldw,f_pc,f_bzsl,f_sl,"
                                                "f_dj,f_je,f_sj,f_clsl,f_scrq,f_bzq,f_bz,f_zdrbm,f_ywybm,f_scbz,f_qrbz")
                                     .split(QLatin1Char(','));
    return c;
}

benchfloor::Rows rawRows(const TInStoreRecords &lines)
{
    benchfloor::Rows rows;
    for (int i = 0; i < lines.GetCount(); ++i) {
        const TInStoreRecord &l = *lines.GetItem(i);
        rows.add({l.f_rkrq,
                  l.f_bmbm,
                  l.f_gysbm,
                  l.f_clbm,
                  l.f_rklxbm,
                  l.f_djh,
                  i,
                  l.f_ckbm,
                  l.f_cwbm,
                  l.f_jldw,
                  l.f_pc,
                  l.f_bzsl,
                  l.f_sl,
                  l.f_dj,
                  l.f_je,
                  l.f_sj,
                  l.f_clsl,
                  l.f_scrq,
                  l.f_bzq,
                  l.f_bz,
                  l.f_zdrbm,
                  l.f_ywybm,
                  QStringLiteral("0"),
                  QStringLiteral("0")});
    }
    return rows;
}

double insertRawMs(const benchfloor::Rows &rows)
{
    QString error;
    const double s = benchfloor::insertRows(benchfloor::targetOf(DM->g_conn), mv::periodTable(kPeriod, QStringLiteral("_clrk")),
                                            lineColumns(), rows, &error);
    if (s < 0)
        std::fprintf(stderr, "the floor failed: %s\n", qPrintable(error));
    return s * 1000;
}

enum class Case { Save, SaveAgain, ChangeOneLine, ChangeEveryLine };

const char *caseName(Case c)
{
    switch (c) {
    case Case::Save: return "save";
    case Case::SaveAgain: return "save again unchanged";
    case Case::ChangeOneLine: return "change one line";
    case Case::ChangeEveryLine: return "change every line";
    }
    return "";
}

// The case as its benchmark is named.
const char *caseTitle(Case c)
{
    switch (c) {
    case Case::Save: return "Save";
    case Case::SaveAgain: return "SaveAgainUnchanged";
    case Case::ChangeOneLine: return "ChangeOneLine";
    case Case::ChangeEveryLine: return "ChangeEveryLine";
    }
    return "";
}

// The lines the case saves over the stored bill.
TInStoreRecords changedLines(Case c, int count = g_lines)
{
    TInStoreRecords lines = billLines(count);
    if (c == Case::ChangeOneLine) {
        TInStoreRecord &l = *lines.GetItem(count / 2);
        l.f_sl += 1;
        l.f_bzsl = l.f_sl;
        l.f_je = std::round(l.f_sl * l.f_dj * 100) / 100;
        l.f_sj = std::round(l.f_je * 13) / 100;
    } else if (c == Case::ChangeEveryLine) {
        for (int i = 0; i < lines.GetCount(); ++i) {
            TInStoreRecord &l = *lines.GetItem(i);
            l.f_dj = 12.41;
            l.f_je = std::round(l.f_sl * l.f_dj * 100) / 100;
            l.f_sj = std::round(l.f_je * 13) / 100;
        }
    }
    return lines;
}

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int g_runs = 5; // --runs=N
// SQLite and PostgreSQL: save, again unchanged, one line changed, every line changed.
constexpr double kGoal[2][4] = {{2.5, 1.5, 1.5, 3.5}, {3.0, 1.5, 1.5, 3.5}};

// The case run g_runs times, each beside its floor (the bill's rows raw): over the stored bill
// for a change, the timed save, its totals checked against line-by-line posting (where keeps
// the check to some rows). clear takes away what a run leaves. False where a save failed or
// its totals differ; the state tells which.
bool timeSaves(benchmark::State &state, Case c, const TInStoreRecords &stored, const TInStoreRecords &lines,
               const std::function<void()> &clear, const std::function<QString(const char *)> &where, std::vector<double> &caseMs,
               std::vector<double> &rawMs)
{
    const benchfloor::Rows raw = rawRows(stored);
    for (auto _ : state) {
        for (int run = 0; run < g_runs; ++run) {
            clear();
            rawMs.push_back(insertRawMs(raw));
            clear();
            QElapsedTimer clock;
            if (c != Case::Save && !SaveInStoreBill(MainConnection(), stored, false, {}, false).ok()) {
                state.SkipWithError("the first save failed");
                return false;
            }
            const Totals before = readTotals(where);
            clock.start();
            const bool saved = c == Case::Save ? SaveInStoreBill(MainConnection(), lines, false, {}, false).ok()
                                               : SaveInStoreBill(MainConnection(), lines, false, {true, kNumber}, false).ok();
            caseMs.push_back(clock.nsecsElapsed() / 1e6);
            if (!saved) {
                state.SkipWithError("the save failed");
                return false;
            }
            if (!sameAsLineByLine(before, c == Case::Save ? nullptr : &stored, lines, where)) {
                state.SkipWithError("the totals differ from line-by-line posting");
                return false;
            }
        }
        state.SetIterationTime(medianOf(caseMs) / 1000);
    }
    return true;
}

// The statements that read what a save leaves of the bill and the totals.
QStringList savedSelects()
{
    std::vector<std::pair<QString, QStringList>> totals;
    for (const TotalsTable &t : totalsTables())
        totals.emplace_back(mv::periodTable(kPeriod, QString::fromLatin1(t.suffix)), t.keys);
    return benchfloor::savedSelects(mv::periodTable(kPeriod, QStringLiteral("_clrk")), kNumber, QStringLiteral("f_dnxh,f_scbz"), totals);
}

// The floor of the same work as saving lines over the stored bill: its live rows read by
// number, the rows that differ rewritten or updated in place, and every totals row whose
// figures posting line by line alters, from the tables as they stand before the save.
bool billChange(benchfloor::ChangeWork &work, const TInStoreRecords &stored, const TInStoreRecords &lines, QString *error)
{
    const benchfloor::Target target = benchfloor::targetOf(DM->g_conn);
    const QString table = mv::periodTable(kPeriod, QStringLiteral("_clrk"));
    benchfloor::KeyedRows bill{table, {QStringLiteral("f_djh"), QStringLiteral("f_scbz")}, {}, {}};
    bill.rows.add({kNumber, QStringLiteral("0")});
    benchfloor::setBillChange(work, table, lineColumns(), rawRows(stored), rawRows(lines), bill, QStringLiteral("f_dnxh"));
    const Totals before = readTotals();
    const Totals after = lineByLine(before, &stored, lines);
    // Every totals row the stored and new lines reach: which of them change is known only
    // from their figures, so the same work reads them all.
    const Totals reached = lineByLine(lineByLine({}, nullptr, stored), nullptr, lines);
    for (const TotalsTable &t : totalsTables()) {
        const QString prefix = QString::fromLatin1(t.suffix) + QLatin1Char('|');
        // The rows that change and the columns in which any of them does; the rows the lines
        // reach whose figures stay.
        std::vector<const Totals::value_type *> changed, stay;
        QStringList columns;
        for (const auto &entry : after) {
            if (!entry.first.startsWith(prefix))
                continue;
            const auto was = before.find(entry.first);
            bool differs = false;
            for (const auto &[column, value] : entry.second) {
                const bool same = was != before.end() && was->second.count(column) && sameFigure(was->second.at(column), value);
                if (!same && !columns.contains(column))
                    columns.append(column);
                differs = differs || !same;
            }
            if (differs)
                changed.push_back(&entry);
            else if (reached.count(entry.first))
                stay.push_back(&entry);
        }
        const auto keyOf = [&prefix](const Totals::value_type *entry) {
            QVariantList key;
            for (const QString &k : entry->first.mid(prefix.size()).split(QLatin1Char('|')))
                key.append(k);
            return key;
        };
        benchfloor::Rows rows, examined;
        for (const Totals::value_type *entry : changed) {
            QVariantList row = keyOf(entry);
            for (const QString &column : columns)
                row.append(entry->second.count(column) ? entry->second.at(column) : 0.0);
            rows.add(row);
        }
        for (const Totals::value_type *entry : stay)
            examined.add(keyOf(entry));
        const QString table = mv::periodTable(kPeriod, QString::fromLatin1(t.suffix));
        if (!benchfloor::addTotalsChange(work, target, table, t.keys, columns, rows, error))
            return false;
        benchfloor::addTotalsExamined(work, table, t.keys, examined);
    }
    return true;
}

// The same work through the C API, five times after the program's runs (so that those start
// from the state they always did), each way from the stored bill saved again; checked once
// to leave what the program's save left. Its line goes under the case's.
void sameWork(benchmark::State &state, mv::DbKind kind, Case c, const TInStoreRecords &stored, const TInStoreRecords &lines,
              const std::vector<double> &caseMs)
{
    QString error;
    const benchfloor::Target target = benchfloor::targetOf(DM->g_conn);
    const std::vector<benchfloor::Rows> program = benchfloor::readImage(target, savedSelects(), &error);
    const auto restore = [&stored] {
        clearBills(kPeriod);
        SaveInStoreBill(MainConnection(), stored, false, {}, false);
    };
    benchfloor::ChangeWork work;
    restore();
    std::vector<double> floorMs;
    std::string won;
    if (program.empty() || !billChange(work, stored, lines, &error)
        || (floorMs = benchfloor::changeFloorRuns(target, work, g_runs, restore, savedSelects(), program, &error, &won)).empty()) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    const double median = medianOf(caseMs), floor = medianOf(floorMs);
    state.counters["same_work_ratio"] = median / floor;
    const auto [least, most] = std::minmax_element(caseMs.begin(), caseMs.end());
    std::printf("%s %s %d lines: %.1f ms (%.1f-%.1f) against the same work through the C API (%s) %.1f ms, medians of %d: ratio %.2f\n",
                kind == mv::DbKind::Sqlite ? "SQLite" : "PostgreSQL", caseTitle(c), g_lines, median, *least, *most,
                benchfloor::describeChange(work).c_str(), floor, g_runs, median / floor);
    // Apart from the ratio's line, whose words stay the same from run to run.
    std::printf("%s %s %d lines: the same work's fastest way each step, in %d runs: %s\n",
                kind == mv::DbKind::Sqlite ? "SQLite" : "PostgreSQL", caseTitle(c), g_lines, g_runs, won.c_str());
    std::fflush(stdout);
}

void runCase(benchmark::State &state, mv::DbKind kind, Case c)
{
    BenchProgramDatabase db(kind, state, kPeriod, QStringLiteral("bench_bills"));
    if (!db.ok())
        return;
    addMaterials();
    std::vector<double> caseMs, rawMs;
    if (!timeSaves(
            state, c, billLines(), changedLines(c), [] { clearBills(kPeriod); }, {}, caseMs, rawMs))
        return;
    const double median = medianOf(caseMs), floor = medianOf(rawMs);
    state.counters["ratio"] = median / floor;
    state.counters["floor_ms"] = floor;
    state.counters["peak_mb"] = double(peakResidentBytes()) / (1024.0 * 1024.0);
    const auto [least, most] = std::minmax_element(caseMs.begin(), caseMs.end());
    std::printf("%s %s, %d lines: %.0f ms (%.0f-%.0f) against the floor (its rows through the C API, multi-row, one "
                "transaction) %.0f ms, medians of %d: ratio %.2f (goal at most %.1f); peak resident %.0f MB\n",
                kind == mv::DbKind::Sqlite ? "SQLite" : "PostgreSQL", caseName(c), g_lines, median, *least, *most, floor, g_runs,
                median / floor, kGoal[kind == mv::DbKind::Sqlite ? 0 : 1][int(c)], double(peakResidentBytes()) / (1024.0 * 1024.0));
    std::fflush(stdout);
    if (c != Case::Save)
        sameWork(state, kind, c, billLines(), changedLines(c), caseMs);
}

// A bill of a few lines in a period well under way: the daily totals already hold thirty days
// of three store rooms' rows (3,000 materials each: 270,000 rows in the daily and in the daily
// batch totals) and thirty days of 1,000 suppliers' payables, written straight through the C
// API before any clock starts. The bill goes to one of those days and store rooms; its save,
// and its save with every line changed, against inserting its rows raw. Only its own totals
// rows are taken away between runs (its materials and supplier are none of the others').
constexpr int kFewLines = 20;
constexpr int kFullDays = 30;
constexpr int kFullStores = 3;
int g_fullMaterials = 3000; // --period-materials=N
constexpr int kFullSuppliers = 1000;

// The other bills' materials and suppliers begin with "Q", the bill's with none.
const char kOthers[] = "Q";

void fillPeriod()
{
    std::vector<benchfloor::TableInsert> tables;
    tables.reserve(6); // the rows are filled through references to them
    auto table = [&](const char *suffix, const QString &columns) -> benchfloor::Rows & {
        tables.push_back({mv::periodTable(kPeriod, QString::fromLatin1(suffix)), columns.split(QLatin1Char(',')), {}, {}});
        return tables.back().rows;
    };
    benchfloor::Rows &day = table("_clrhj", QStringLiteral("f_rq,f_ckbm,f_cwbm,f_clbm,f_rksl,f_rkje,f_cksl,f_ckje"));
    benchfloor::Rows &dayBatch = table("_clrpc", QStringLiteral("f_rq,f_ckbm,f_cwbm,f_clbm,f_pc,f_rksl,f_rkje,f_cksl,f_ckje"));
    benchfloor::Rows &dayPayable = table("_yfrhj", QStringLiteral("f_rq,f_bmbm,f_gysbm,f_brrkje,f_brfpje,f_brfk"));
    benchfloor::Rows &period = table("_clyhj", QStringLiteral("f_ckbm,f_cwbm,f_clbm,f_rksl,f_rkje"));
    benchfloor::Rows &periodBatch = table("_clypc", QStringLiteral("f_ckbm,f_cwbm,f_clbm,f_pc,f_rksl,f_rkje,f_rkrq,f_scrq,f_bzq"));
    benchfloor::Rows &periodPayable = table("_yfyhj", QStringLiteral("f_bmbm,f_gysbm,f_rkje"));
    auto material = [](int m) { return QString::fromLatin1(kOthers) + QStringLiteral("%1").arg(m, 8, 10, QLatin1Char('0')); };
    auto store = [](int s) { return QStringLiteral("%1").arg(s, 4, 10, QLatin1Char('0')); };
    auto position = [](int m) { return QStringLiteral("A-%1").arg(m % 10); };
    auto supplier = [](int g) { return QString::fromLatin1(kOthers) + QStringLiteral("%1").arg(g, 5, 10, QLatin1Char('0')); };
    // Day after day, as the rows came.
    for (int d = 1; d <= kFullDays; ++d) {
        const QString date = QStringLiteral("202401%1").arg(d, 2, 10, QLatin1Char('0'));
        for (int s = 1; s <= kFullStores; ++s)
            for (int m = 1; m <= g_fullMaterials; ++m) {
                day.add({date, store(s), position(m), material(m), double(m), 0.5 * m, 1.0, 0.25});
                dayBatch.add({date, store(s), position(m), material(m), QStringLiteral("P0"), double(m), 0.5 * m, 1.0, 0.25});
            }
        for (int g = 1; g <= kFullSuppliers; ++g)
            dayPayable.add({date, QStringLiteral("01"), supplier(g), 1.5 * g, 0.0, 0.0});
    }
    for (int s = 1; s <= kFullStores; ++s)
        for (int m = 1; m <= g_fullMaterials; ++m) {
            period.add({store(s), position(m), material(m), 30.0 * m, 12.5 * m});
            periodBatch.add({store(s), position(m), material(m), QStringLiteral("P0"), 30.0 * m, 12.5 * m, QStringLiteral("20240101"),
                             QStringLiteral("20231101"), 180});
        }
    for (int g = 1; g <= kFullSuppliers; ++g)
        periodPayable.add({QStringLiteral("01"), supplier(g), 100.0 * g});
    QString error;
    if (benchfloor::insertTables(benchfloor::targetOf(DM->g_conn), tables, &error) < 0)
        std::fprintf(stderr, "filling the period failed: %s\n", qPrintable(error));
    // As the server's own statistics would have them by now.
    for (const benchfloor::TableInsert &t : tables)
        DM->g_conn.updateStatistics(t.table);
}

// The bill's own rows of each totals table.
QString billRows(const char *suffix)
{
    const bool partner = std::strncmp(suffix, "_yf", 3) == 0;
    return (partner ? QStringLiteral("f_gysbm") : QStringLiteral("f_clbm")) + QStringLiteral(" not like '") + QString::fromLatin1(kOthers)
           + QStringLiteral("%'");
}

void clearFewLineBill()
{
    DM->g_conn.run(QStringLiteral("delete from ") + mv::periodTable(kPeriod, QStringLiteral("_clrk")));
    for (const TotalsTable &t : totalsTables())
        DM->g_conn.run(QStringLiteral("delete from ") + mv::periodTable(kPeriod, QString::fromLatin1(t.suffix)) + QStringLiteral(" where ")
                       + billRows(t.suffix));
    DM->g_conn.run(QStringLiteral("delete from tbzgmx"));
}

// The line a case of a few lines prints: what was timed (after the kind), its median and
// spread against the floor's median (floor says what the floor did), and their ratio.
void reportFewLines(benchmark::State &state, mv::DbKind kind, const QString &what, const char *floor, const std::vector<double> &caseMs,
                    const std::vector<double> &rawMs)
{
    const double median = medianOf(caseMs), floorMs = medianOf(rawMs);
    state.counters["ratio"] = median / floorMs;
    state.counters["floor_ms"] = floorMs;
    const auto [least, most] = std::minmax_element(caseMs.begin(), caseMs.end());
    std::printf("%s %s: %.1f ms (%.1f-%.1f) against the floor (%s) %.2f ms, medians of %d: ratio %.1f\n",
                kind == mv::DbKind::Sqlite ? "SQLite" : "PostgreSQL", qPrintable(what), median, *least, *most, floor, floorMs, g_runs,
                median / floorMs);
    std::fflush(stdout);
}

// The few-line bill's save or change timed in a period that fill makes, clear taking it away
// between runs (where keeps the totals' check to its rows); what tells, after the case's name,
// what the period holds.
void runFewLinesIn(benchmark::State &state, mv::DbKind kind, Case c, const std::function<void()> &fill, const std::function<void()> &clear,
                   const std::function<QString(const char *)> &where, const QString &what, const char *floor)
{
    BenchProgramDatabase db(kind, state, kPeriod, QStringLiteral("bench_bills"));
    if (!db.ok())
        return;
    addMaterials();
    fill();
    std::vector<double> caseMs, rawMs;
    if (!timeSaves(state, c, billLines(kFewLines), changedLines(c, kFewLines), clear, where, caseMs, rawMs))
        return;
    reportFewLines(state, kind, QString::fromLatin1(caseName(c)) + QStringLiteral(", %1 lines ").arg(kFewLines) + what, floor, caseMs,
                   rawMs);
}

void runFewLines(benchmark::State &state, mv::DbKind kind, Case c)
{
    runFewLinesIn(
        state, kind, c, fillPeriod, clearFewLineBill, billRows,
        QStringLiteral("in a period of %1 days x %2 store rooms x %3 materials").arg(kFullDays).arg(kFullStores).arg(g_fullMaterials),
        "its rows through the C API, multi-row, one transaction");
}

// A bill of a few lines in a period whose bill table already holds 100,000 lines of 5,000
// other bills (numbers beginning with "Q", the period's totals left out: only the bill table
// is what this shows). Every save reads, checks, deletes and stamps its own bill by its number
// compared without regard to case or trailing blanks; a read that found those rows by reading
// the whole table would take its length each time. The save, and the save with every line
// changed, against inserting the bill's rows raw into that same table.
int g_busyBills = 5000; // --other-bills=N
constexpr int kBusyLinesPerBill = 20;

void fillBillTable()
{
    TInStoreRecords others = billLines(g_busyBills * kBusyLinesPerBill);
    for (int i = 0; i < others.GetCount(); ++i)
        others.GetItem(i)->f_djh = QString::fromLatin1(kOthers)
                                   + QStringLiteral("%1").arg(i / kBusyLinesPerBill + 1, 7, 10, QLatin1Char('0'));
    QString error;
    const QString table = mv::periodTable(kPeriod, QStringLiteral("_clrk"));
    if (benchfloor::insertRows(benchfloor::targetOf(DM->g_conn), table, lineColumns(), rawRows(others), &error) < 0)
        std::fprintf(stderr, "filling the bill table failed: %s\n", qPrintable(error));
    DM->g_conn.updateStatistics(table);
}

// The bill's own rows and totals go; the other bills stay.
void clearBusyBill()
{
    DM->g_conn.run(QStringLiteral("delete from ") + mv::periodTable(kPeriod, QStringLiteral("_clrk"))
                   + QStringLiteral(" where f_djh not like '") + QString::fromLatin1(kOthers) + QStringLiteral("%'"));
    for (const TotalsTable &t : totalsTables())
        DM->g_conn.run(QStringLiteral("delete from ") + mv::periodTable(kPeriod, QString::fromLatin1(t.suffix)));
    DM->g_conn.run(QStringLiteral("delete from tbzgmx"));
}

QString besideOthers()
{
    return QStringLiteral("beside %1 lines of other bills").arg(g_busyBills * kBusyLinesPerBill);
}

void runBusyTable(benchmark::State &state, mv::DbKind kind, Case c)
{
    runFewLinesIn(state, kind, c, fillBillTable, clearBusyBill, {}, besideOthers(),
                  "its rows through the C API, multi-row, one transaction, into that table");
}

// The browse windows' delete of that bill in the same busy table (its totals taken back, the
// number's earlier deleted copy dropped, its rows marked deleted), against the same two
// statements through the C API on the table's raw key.
void runBusyDelete(benchmark::State &state, mv::DbKind kind)
{
    BenchProgramDatabase db(kind, state, kPeriod, QStringLiteral("bench_bills"));
    if (!db.ok())
        return;
    addMaterials();
    fillBillTable();
    const QString table = mv::periodTable(kPeriod, QStringLiteral("_clrk"));
    const QStringList raw = {
        QStringLiteral("delete from ") + table + QStringLiteral(" where f_djh='") + kNumber + QStringLiteral("' and f_scbz='1'"),
        QStringLiteral("update ") + table + QStringLiteral(" set f_scbz='1' where f_djh='") + kNumber + QStringLiteral("' and f_scbz='0'")};
    std::vector<double> caseMs, rawMs;
    for (auto _ : state) {
        for (int run = 0; run < g_runs; ++run) {
            for (bool timed : {false, true}) {
                clearBusyBill();
                if (!SaveInStoreBill(MainConnection(), billLines(kFewLines), false, {}, false).ok()) {
                    state.SkipWithError("the save failed");
                    return;
                }
                if (!timed) {
                    QString error;
                    const double s = benchfloor::runStatements(benchfloor::targetOf(DM->g_conn), raw, &error);
                    if (s < 0)
                        std::fprintf(stderr, "the floor failed: %s\n", qPrintable(error));
                    rawMs.push_back(s * 1000);
                    continue;
                }
                QElapsedTimer clock;
                clock.start();
                const bool deleted = DeleteBrowsedBill(MainConnection(), bkInStore, kPeriod, kNumber, QStringLiteral("ADMIN")).ok();
                caseMs.push_back(clock.nsecsElapsed() / 1e6);
                if (!deleted) {
                    state.SkipWithError("the delete failed");
                    return;
                }
            }
        }
        state.SetIterationTime(medianOf(caseMs) / 1000);
    }
    reportFewLines(state, kind, QStringLiteral("delete, %1 lines ").arg(kFewLines) + besideOthers(),
                   "its two statements through the C API on the raw key, one transaction", caseMs, rawMs);
}

} // namespace

int main(int argc, char **argv)
{
    g_lines = int(std::max(90L, (benchCount(argc, argv, "lines", g_lines) + 89) / 90 * 90));
    g_materials = g_lines / 3;
    g_runs = int(std::max(1L, benchCount(argc, argv, "runs", g_runs)));
    g_fullMaterials = int(std::max(1L, benchCount(argc, argv, "period-materials", g_fullMaterials)));
    g_busyBills = int(std::max(1L, benchCount(argc, argv, "other-bills", g_busyBills)));
    for (const auto &[kindName, kind] : {std::pair{"Sqlite", mv::DbKind::Sqlite}, std::pair{"Postgres", mv::DbKind::Postgres}})
        for (Case c : {Case::Save, Case::SaveAgain, Case::ChangeOneLine, Case::ChangeEveryLine}) {
            const std::string name = "BM_InStoreBill" + std::to_string(g_lines) + caseTitle(c) + kindName;
            benchmark::RegisterBenchmark(name.c_str(), runCase, kind, c)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
        }
    for (const auto &[kindName, kind] : {std::pair{"Sqlite", mv::DbKind::Sqlite}, std::pair{"Postgres", mv::DbKind::Postgres}})
        for (const auto &[caseTitle, c] : {std::pair{"Save", Case::Save}, std::pair{"ChangeEveryLine", Case::ChangeEveryLine}}) {
            const std::string name = std::string("BM_InStoreBill20InAFullPeriod") + caseTitle + kindName;
            benchmark::RegisterBenchmark(name.c_str(), runFewLines, kind, c)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
        }
    for (const auto &[kindName, kind] : {std::pair{"Sqlite", mv::DbKind::Sqlite}, std::pair{"Postgres", mv::DbKind::Postgres}})
        for (const auto &[caseTitle, c] : {std::pair{"Save", Case::Save}, std::pair{"ChangeEveryLine", Case::ChangeEveryLine}}) {
            const std::string name = std::string("BM_InStoreBill20InABusyBillTable") + caseTitle + kindName;
            benchmark::RegisterBenchmark(name.c_str(), runBusyTable, kind, c)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    for (const auto &[kindName, kind] : {std::pair{"Sqlite", mv::DbKind::Sqlite}, std::pair{"Postgres", mv::DbKind::Postgres}}) {
        const std::string name = std::string("BM_InStoreBill20InABusyBillTableDelete") + kindName;
        benchmark::RegisterBenchmark(name.c_str(), runBusyDelete, kind)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    }
    return RunProgramBenchmarks(argc, argv, [] {
        g_iPriceDecimals = 4;
        g_iAmountDecimals = 2;
    });
}
