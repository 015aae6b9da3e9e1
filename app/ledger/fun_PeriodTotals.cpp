/*
 * Rebuilds and carries period totals with set-based SQL instead of posting line by line. Constant
 * descriptions of the tables (keys, column pairs, closing formulas) drive generic loops that build
 * each statement, so a changed column is changed in those lists and not in the loops. The entry
 * points at the end wrap that work in WriteTotalsInTransaction. Order matters between them:
 * AddMissingPeriodTotals has to run before RebuildMonthlyTotals, which only updates rows that
 * exist, and CarryOpeningBalances reads the old period's stored movements, so those must be up to
 * date first.
 */
#include "fun_PeriodTotals.h"

#include "TableShape.h"
#include "fun_TotalsDecimals.h"
#include "fun_TotalsTransaction.h"
#include "fun_WorkTable.h"

#include <QList>
#include <QPair>
#include <QStringList>

namespace {

using Columns = QList<QPair<QString, QString>>;

// One period-total table with the daily table it is summed from.
struct TotalsTable {
    QString periodSuffix;
    QString dailySuffix;
    QString dailyAlias; // alias of the summed rows
    // Used for the select list, the group by and the match against the period table, so the names
    // must be the same in the daily and the period table.
    QStringList keys;
    Columns movements; // period column, daily column
    // The alias a sum gets in the select and the name the assignment reads it back by; both sides
    // must ask here or the update names a missing column. For payables {f_rkje, f_brrkje} gives
    // f_brrkje, for receivables {f_bqkpje, f_rkpje} gives f_bqkpje.
    QString sumName(const QPair<QString, QString> &m) const
    {
        // The payables sums keep the daily names, the others the names they set.
        return periodSuffix == QLatin1String("_yfyhj") ? m.second : m.first;
    }
};

// Pairs each name with itself, for the stock tables, whose daily and period columns are called the
// same.
Columns sameNames(const QStringList &names)
{
    Columns c;
    for (const QString &n : names)
        c.append({n, n});
    return c;
}

const QStringList kStockPairs = {QStringLiteral("f_rksl"), QStringLiteral("f_rkje"), QStringLiteral("f_sysl"), QStringLiteral("f_syje"),
                                 QStringLiteral("f_shsl"), QStringLiteral("f_shje"), QStringLiteral("f_cksl"), QStringLiteral("f_ckje"),
                                 QStringLiteral("f_yrsl"), QStringLiteral("f_yrje"), QStringLiteral("f_ycsl"), QStringLiteral("f_ycje")};
// Kept apart because the batch totals do not have them: _clyhj sums these four as well, _clypc
// does not, and the closing formulas of the two tables differ in the same way.
const QStringList kOtherPairs = {QStringLiteral("f_qtsrsl"), QStringLiteral("f_qtsrje"), QStringLiteral("f_qtzcsl"),
                                 QStringLiteral("f_qtzcje")};

const QList<TotalsTable> &totalsTables()
{
    static const QList<TotalsTable> tables = {
        {QStringLiteral("_clyhj"),
         QStringLiteral("_clrhj"),
         QStringLiteral("rhj"),
         {QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm"), QStringLiteral("f_clbm")},
         sameNames(kStockPairs + kOtherPairs)},
        {QStringLiteral("_clypc"),
         QStringLiteral("_clrpc"),
         QStringLiteral("rhj"),
         {QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm"), QStringLiteral("f_clbm"), QStringLiteral("f_pc")},
         sameNames(kStockPairs)},
        {QStringLiteral("_yfyhj"),
         QStringLiteral("_yfrhj"),
         QStringLiteral("tmp"),
         {QStringLiteral("f_bmbm"), QStringLiteral("f_gysbm")},
         {{QStringLiteral("f_rkje"), QStringLiteral("f_brrkje")},
          {QStringLiteral("f_jhfpje"), QStringLiteral("f_brfpje")},
          {QStringLiteral("f_fkje"), QStringLiteral("f_brfk")}}},
        {QStringLiteral("_ysyhj"),
         QStringLiteral("_ysrhj"),
         QStringLiteral("tmp"),
         {QStringLiteral("f_bmbm"), QStringLiteral("f_khbm")},
         {{QStringLiteral("f_bqswxsje"), QStringLiteral("f_rswxsje")},
          {QStringLiteral("f_bqkpje"), QStringLiteral("f_rkpje")},
          {QStringLiteral("f_skje"), QStringLiteral("f_rskje")}}},
    };
    return tables;
}

// Closing balances of the old period, by the opening columns they become.
struct OpeningCarry {
    QString suffix;
    QString newAlias;
    // Names the work rows selected from the old table, not the old table itself.
    QString oldAlias;
    QStringList keys;
    Columns formulas; // opening column, closing expression over the old row
};

// The formulas are opening plus receipts less issues, in the old row's own columns. With f_qcsl
// 10, f_rksl 5, f_cksl 3 and the rest 0, the new f_qcsl is 12. Payables and receivables carry two
// balances, one by goods and one by invoices, both reduced by the same payments: f_qcswje 100,
// f_rkje 50 and f_fkje 30 give 120, while f_qcjsje 100 and f_jhfpje 40 give 110. A new movement
// column has to be entered here as well as in totalsTables().
const QList<OpeningCarry> &openingCarries()
{
    static const QList<OpeningCarry> carries = {
        {QStringLiteral("_clyhj"),
         QStringLiteral("yhj"),
         QStringLiteral("old"),
         {QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm"), QStringLiteral("f_clbm")},
         {{QStringLiteral("f_qcsl"), QStringLiteral("f_qcsl+f_rksl+f_yrsl+f_sysl+f_qtsrsl-f_qtzcsl-f_cksl-f_ycsl-f_shsl")},
          {QStringLiteral("f_qcje"), QStringLiteral("f_qcje+f_rkje+f_yrje+f_syje+f_qtsrje-f_qtzcje-f_ckje-f_ycje-f_shje")}}},
        {QStringLiteral("_clypc"),
         QStringLiteral("yhj"),
         QStringLiteral("old"),
         {QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm"), QStringLiteral("f_clbm"), QStringLiteral("f_pc")},
         {{QStringLiteral("f_qcsl"), QStringLiteral("f_qcsl+f_rksl+f_yrsl+f_sysl-f_cksl-f_ycsl-f_shsl")},
          {QStringLiteral("f_qcje"), QStringLiteral("f_qcje+f_rkje+f_yrje+f_syje-f_ckje-f_ycje-f_shje")}}},
        {QStringLiteral("_yfyhj"),
         QStringLiteral("yhj"),
         QStringLiteral("tmp"),
         {QStringLiteral("f_bmbm"), QStringLiteral("f_gysbm")},
         {{QStringLiteral("f_qcswje"), QStringLiteral("f_qcswje+f_rkje-f_fkje")},
          {QStringLiteral("f_qcjsje"), QStringLiteral("f_qcjsje+f_jhfpje-f_fkje")}}},
        {QStringLiteral("_ysyhj"),
         QStringLiteral("yhj"),
         QStringLiteral("tmp"),
         {QStringLiteral("f_bmbm"), QStringLiteral("f_khbm")},
         {{QStringLiteral("f_qcswje"), QStringLiteral("f_qcswje+f_bqswxsje-f_skje")},
          {QStringLiteral("f_qcjsje"), QStringLiteral("f_qcjsje+f_bqkpje-f_skje")}}},
    };
    return carries;
}

// Works in two passes, zero and then sum. A period row with daily f_rksl of 5 and 7 ends at 12,
// and one whose daily rows are all gone ends at 0.
void rebuildFromDaily(const QString &period, mv::Connection &conn)
{
    const QList<TotalsTable> &tables = totalsTables();
    // The sums below reach only keys that still have daily rows; without this pass the other rows
    // would keep their former movements.
    for (const TotalsTable &t : tables) {
        QStringList zeros;
        for (const auto &m : t.movements)
            zeros.append(m.first + QStringLiteral("=0"));
        mv::runStep(conn, QStringLiteral(" update ") + mv::periodTable(period, t.periodSuffix) + QStringLiteral(" set ")
                              + zeros.join(QLatin1Char(',')));
    }
    for (const TotalsTable &t : tables) {
        QStringList sums;
        TUpdateFrom update;
        update.table = mv::periodTable(period, t.periodSuffix);
        update.alias = QStringLiteral("yhj");
        update.workAlias = t.dailyAlias;
        update.keys = t.keys;
        for (const auto &m : t.movements) {
            // The rounding goes by the kind of the period column, the one being written, not by
            // the daily column that is summed.
            sums.append(RoundedTotal(conn, QStringLiteral("sum(") + m.second + QLatin1Char(')'), TotalsColumnKind(m.first))
                        + QStringLiteral(" as ") + t.sumName(m));
            update.assignments.append({m.first, t.sumName(m)});
        }
        const QString keys = t.keys.join(QLatin1Char(','));
        // Grouping by the whole key leaves one work row for each period row to match.
        UpdateFromSelect(conn, update,
                         QStringLiteral("select ") + keys + QLatin1Char(',') + sums.join(QLatin1Char(',')) + QStringLiteral(" from ")
                             + mv::periodTable(period, t.dailySuffix) + QStringLiteral(" group by ") + keys);
    }
}

// Works out the closing balances from the old period's table and writes them as openings of the
// new one; the old period is only read.
void carryOpenings(const QString &oldPeriod, const QString &newPeriod, mv::Connection &conn)
{
    for (const OpeningCarry &c : openingCarries()) {
        TUpdateFrom update;
        update.table = mv::periodTable(newPeriod, c.suffix);
        update.alias = c.newAlias;
        update.workAlias = c.oldAlias;
        update.keys = c.keys;
        QStringList closing;
        for (const auto &f : c.formulas) {
            // The closing value already bears the opening column's name, which is why the
            // assignment below pairs that name with itself.
            closing.append(RoundedTotal(conn, f.second, TotalsColumnKind(f.first)) + QStringLiteral(" as ") + f.first);
            update.assignments.append({f.first, f.first});
        }
        // Nothing is grouped here, so this relies on the old period table holding one row for each
        // key.
        UpdateFromSelect(conn, update,
                         QStringLiteral("select ") + c.keys.join(QLatin1Char(',')) + QLatin1Char(',') + closing.join(QLatin1Char(','))
                             + QStringLiteral(" from ") + mv::periodTable(oldPeriod, c.suffix));
    }
}

// The period tables the carry-back adds keys to, where the previous period lacks them.
struct KeyedTotals {
    const char *suffix;
    QStringList keys;
    QStringList kept;   // columns taken from the current row
    QStringList zeroed; // columns that start at 0
};

// The stock tables keep the openings and start each movement at 0. The payable and receivable
// tables zero nothing: their movements come over from the current row and stand until
// RebuildMonthlyTotals zeroes and sums them again.
const QList<KeyedTotals> &keyedTotals()
{
    static const QList<KeyedTotals> tables = {
        {"_clyhj",
         {"f_ckbm", "f_cwbm", "f_clbm"},
         {"f_qcsl", "f_qcje"},
         {"f_rksl", "f_rkje", "f_cksl", "f_ckje", "f_ycsl", "f_ycje", "f_yrsl", "f_yrje", "f_qtzcsl", "f_qtzcje", "f_qtsrsl", "f_qtsrje",
          "f_sysl", "f_syje", "f_shsl", "f_shje"}},
        {"_clypc",
         {"f_ckbm", "f_cwbm", "f_clbm", "f_pc"},
         {"f_qcsl", "f_qcje", "f_scrq", "f_bzq"},
         {"f_rksl", "f_rkje", "f_cksl", "f_ckje", "f_ycsl", "f_ycje", "f_yrsl", "f_yrje", "f_sysl", "f_syje", "f_shsl", "f_shje"}},
        {"_yfyhj", {"f_bmbm", "f_gysbm"}, {"f_qcswje", "f_qcjsje", "f_rkje", "f_jhfpje", "f_fkje"}, {}},
        {"_ysyhj", {"f_bmbm", "f_khbm"}, {"f_qcswje", "f_qcjsje", "f_bqswxsje", "f_bqkpje", "f_skje"}, {}},
    };
    return tables;
}

// Adds the current rows whose key the previous period lacks, with the current openings.
void addMissingKeys(mv::Connection &conn, const QString &current, const QString &previous, const KeyedTotals &t)
{
    // Each pair is the column to fill and the SQL expression that fills it; the prefix c. stands
    // for the current period's row.
    QList<QPair<QString, QString>> columns;
    for (const QString &k : t.keys + t.kept)
        columns.append({k, QStringLiteral("c.") + k});
    for (const QString &k : t.zeroed)
        columns.append({k, QStringLiteral("0")});
    // The batch table has a further column, f_rkrq, that neither list names. It gets a quoted '0',
    // a text, unlike the plain 0 of the movement columns.
    if (QLatin1String(t.suffix) == QLatin1String("_clypc"))
        columns.append({QStringLiteral("f_rkrq"), QStringLiteral("'0'")});
    InsertMissingKeys(conn, mv::periodTable(previous, QString::fromLatin1(t.suffix)),
                      mv::periodTable(current, QString::fromLatin1(t.suffix)), t.keys, columns);
}

// The period table that goes with a daily one (each follows its daily table in TTotalsTable).
TTotalsTable periodOfDaily(TTotalsTable daily)
{
    // Adding 1 holds only while each period table directly follows its daily one in the enum, as
    // ttPeriod follows ttDay. Other tables throw, or the step would land on a table of another
    // kind.
    switch (daily) {
    case ttDay:
    case ttDayBatch:
    case ttDayPayable:
    case ttDayReceivable: return TTotalsTable(daily + 1);
    default: throw mv::DbError(QStringLiteral("不是日合计表"));
    }
}

} // namespace

// Zeroing and summing belong in one transaction: committed apart, a failure between them would
// leave the movements at 0.
void RebuildMonthlyTotals(const QString &period, mv::Connection &conn)
{
    WriteTotalsInTransaction(conn, [&] { rebuildFromDaily(period, conn); });
}

void CarryOpeningBalances(const QString &oldPeriod, const QString &newPeriod, mv::Connection &conn)
{
    WriteTotalsInTransaction(conn, [&] { carryOpenings(oldPeriod, newPeriod, conn); });
}

void CarryTotalsForward(mv::Connection &conn, TTotalsTable daily, const QString &oldPeriod, const QString &newPeriod,
                        const QString &carryDate)
{
    // Looked up before the transaction is entered, so a wrong table throws before anything is
    // written.
    const TTotalsTable period = periodOfDaily(daily);
    WriteTotalsInTransaction(conn, [&] {
        // The comparison is strict: rows dated on the carry date itself stay in the old period.
        MoveTableRows(conn, TotalsTableName(oldPeriod, daily), TotalsTableName(newPeriod, daily), QStringLiteral("f_rq>?"), {carryDate});
        // Copied and not moved, since the old period keeps its totals. The copies still hold the
        // old openings and movements, which CarryOpeningBalances and RebuildMonthlyTotals then
        // replace.
        CopyTableRows(conn, TotalsTableName(oldPeriod, period), TotalsTableName(newPeriod, period));
    });
}

void AppendDailyTotalsBack(mv::Connection &conn, TTotalsTable daily, const QString &current, const QString &previous)
{
    // Called only for its check, which throws for a table that is not a daily one; the result is
    // not needed.
    periodOfDaily(daily);
    WriteTotalsInTransaction(conn, [&] { CopyTableRows(conn, TotalsTableName(current, daily), TotalsTableName(previous, daily)); });
}

// A second run adds nothing, because the keys are then present in the previous period.
void AddMissingPeriodTotals(mv::Connection &conn, const QString &current, const QString &previous)
{
    WriteTotalsInTransaction(conn, [&] {
        for (const KeyedTotals &t : keyedTotals())
            addMissingKeys(conn, current, previous, t);
    });
}
