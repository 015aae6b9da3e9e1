// The ledgers, the payables statistics, the tick-off and the chart data agree with the
// stored data, on both database kinds: after a random run of stock bills and seeded
// invoices and payments over three periods, each ledger's balance after every date and kind
// and its totals equal a recount from the period's opening and the live lines; the payables
// statistics close at opening + purchases - payments; the tick-off takes sums as shown and
// deletes both sides or none; the chart file is written exactly, with every point.
#include "BillTestSupport.h"
#include "DesktopSupport.h"

#include "Gbk.h"
#include "Golden.h"
#include "SmallDisk.h"

#include "AdvGrids.h"
#include "MDIStatForm.h"
#include "fun_WindowOpeners.h"
#include "MsgBox.h"
#include "frm_GoodsDetailAccount.h"
#include "frm_HalfwayAndTempEstimateTickoff.h"
#include "frm_PayableDetailAccount.h"
#include "frm_PayableStat.h"
#include "frm_StatCharts.h"
#include "frm_TreeHelpUnit.h"
#include "fun_BillBrowse.h"
#include "fun_CarryOver.h"
#include "fun_ChartData.h"
#include "fun_GoodsLedger.h"
#include "fun_InStore.h"
#include "fun_PayableLedger.h"
#include "fun_PayableStat.h"
#include "fun_SearchPublic.h"
#include "fun_StockGoodsInit.h"
#include "fun_Tickoff.h"
#include "fun_indecrease.h"
#include "fun_move.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QSqlQuery>
#include <cmath>

using billtest::BillDbTest;
using namespace stats;

namespace {

// The two lists run in step: index p in day(), liveMoves() and randomRun() stands for one period
// and its last day. The first six characters of an end date equal the period's code, which day()
// and the daily rows below use to build dates.
const QStringList kPeriods = {QStringLiteral("202301"), QStringLiteral("202302"), QStringLiteral("202303")};
const QStringList kEnds = {QStringLiteral("20230131"), QStringLiteral("20230228"), QStringLiteral("20230331")};

// The cells of a ledger grid whose texts do not fit their columns (2 pixels in from either
// edge), as "column,row:text".
QStringList cutCells(TAdvStringGrid &grid)
{
    // An empty result means that every text fits, which is what the window tests compare with. A
    // text 56 pixels wide needs a column of at least 60, and exactly 60 passes. The fixed heading
    // rows are not measured.
    QStringList cut;
    for (int c = 0; c < grid.ColCount(); ++c) {
        // A hidden column shows no text, so its width, whatever it is, must not count as a cut
        // cell.
        if (!grid.Columns()->GetColumn(c)->Visible())
            continue;
        const QFontMetrics metrics(grid.Columns()->GetColumn(c)->Font());
        for (int r = grid.FixedRows(); r < grid.RowCount(); ++r)
            if (metrics.horizontalAdvance(grid.Cells(c, r)) + 4 > grid.ColWidths(c))
                cut << QStringLiteral("%1,%2:%3").arg(c).arg(r).arg(grid.Cells(c, r));
    }
    return cut;
}

// Fixture of the ledger and statistics tests. SetUp() prepares archives and opening stock,
// randomRun() fills three periods through the program's own save, delete and carry-over calls, and
// goodsLedgerGrid() and liveMoves() give the two sides of the comparison: the ledger under test
// and a recount straight from the stored lines.
class Ledgers : public BillDbTest {
protected:
    // The seed is fixed and each test gets its own fixture object, so a test draws the same
    // sequence on every run. One draw added, removed or moved shifts the ones after it, and with
    // them the text that MaterialLedgerGridTextIsPinned compares with its stored file.
    QRandomGenerator rng{4242};
    // Number of the next random bill, shared by all four kinds and all periods so that no bill
    // number comes twice. It moves on before the save, so a refused bill uses up its number too.
    int next = 1;

    void SetUp() override
    {
        BillDbTest::SetUp();
        // An ASSERT that fails inside the base's SetUp() only returns from that function, so both
        // outcomes are asked for here. Without this the statements below would run against a
        // database that was not prepared.
        if (HasFatalFailure() || IsSkipped())
            return;
        // These globals are set before the first bill is saved, so that no test inherits values
        // another one left. The random bills also take goods out of store room 02, which gets no
        // opening stock, so a run can bring a stock below nought.
        g_bNegativeStock = true;
        g_sOperatorStore.clear();
        g_bCostWithTax = false;
        // The random dates begin with the 1st of the month and the opening stock is dated
        // 20230101, so the first period has to start no later than that day.
        main().run(QStringLiteral("update tbxtjzq set f_qsrq = '20230101' where f_jzq = '202301'"));
        // Gives material 001 a rate of 13, so the cases with tax differ from the plain ones: an
        // amount of 100.00 becomes 113.00 in both the ledger and the recount.
        main().run(QStringLiteral("update tb202301_clda set f_clsl = 13 where f_clbm = '001'"));
        // Code 00 is a prefix of 001, 002 and 003, which makes it the class that the "class" cases
        // ask for; the recount finds its materials with startsWith("00").
        main().run(
            QStringLiteral("insert into tb202301_clda(f_clbm,f_clmc,f_cltm,f_jldw1,f_jb,f_mj,f_zhjj) values('00','零类','','个',1,0,0)"));
        // T is a class with two suppliers below it. The random run buys from T01, and the
        // statistics tests use T02 as well, so a query for T has to gather its children's rows.
        main().run(QStringLiteral(
            "insert into tb202301_gysda(f_gysbm,f_gysmc,f_jb,f_mj) values('T','丙类',1,0),('T01','丙一',2,1),('T02','丙二',2,1)"));
        // Forty of each material in store room 01 on the first day.
        QList<TOpeningStockLine> opening;
        // The list's size before the append gives line numbers 1, 2 and 3. The amount is not
        // quantity times price (40 times 10 is 400, while 400.25 is stored), so a ledger that
        // worked out the opening value from the price would miss the recount by 0.25 for each
        // material.
        for (const char *m : {"001", "002", "003"})
            opening.append({.billNo = {},
                            .lineNo = int(opening.size()) + 1,
                            .openingDate = QStringLiteral("20230101"),
                            .store = QStringLiteral("01"),
                            .position = QStringLiteral("A"),
                            .material = QString::fromLatin1(m),
                            .unit = {},
                            .batch = QStringLiteral("P1"),
                            .quantity = QStringLiteral("40"),
                            .standardQuantity = {},
                            .price = QStringLiteral("10"),
                            .amount = QStringLiteral("400.25"),
                            .inDate = QStringLiteral("20230101"),
                            .productionDate = {},
                            .shelfLife = {},
                            .maker = QStringLiteral("ADMIN")});
        // All three lines are saved in one call as one document. A failure here is fatal, because
        // the recounts of the tests start from these openings.
        ASSERT_EQ(SaveOpeningStock(MainConnection(), billtest::kPeriod, QStringLiteral("Q1"), opening, true).status, TServiceResult::Done);
    }

    // Draws one entry, each equally likely, at the cost of one number from rng. The list must not
    // be empty, since the drawn index is used unchecked.
    template <typename T>
    T pick(const QList<T> &from)
    {
        return from[int(rng.bounded(int(from.size())))];
    }
    // Days run from 1 to 28, so the date exists in every period, February included. For p = 1 and
    // a drawn 6 the result is "202302" plus "07". The padding matters because dates are compared
    // as texts.
    QString day(int p) { return kEnds[p].left(6) + QString::number(1 + int(rng.bounded(28))).rightJustified(2, QLatin1Char('0')); }
    // An amount in whole cents from 0.00 to 50.00: a draw of 1234.56 is rounded to 1235 and gives
    // 12.35. Zero can come out, so callers must cope with lines without a value.
    double money() { return std::round(rng.bounded(5000.0)) / 100; }

    // One bill of a random kind with one or two lines.
    TServiceResult saveBill(int kind, int p, const QString &number)
    {
        // Kind 0 is an in-store bill, 1 an out-store bill, 2 a move and anything else a profit or
        // loss bill. randomRun() looks up the kind to delete with the same number, so its kinds
        // array must keep this order.
        const QStringList stores = {QStringLiteral("01"), QStringLiteral("02")},
                          materials = {QStringLiteral("001"), QStringLiteral("002"), QStringLiteral("003")};
        // Drawn once for the whole bill, so both lines of a two-line bill carry one date.
        const QString date = day(p);
        const int lines = 1 + int(rng.bounded(2));
        if (kind == 0) {
            TInStoreRecords r;
            for (int i = 0; i < lines; ++i)
                *r.Add() = inLine(number, date, pick(stores), QStringLiteral("A"), pick(materials), QStringLiteral("P1"),
                                  1 + rng.bounded(5), money(), QStringLiteral("01"),
                                  pick(QList<QString>{QStringLiteral("S1"), QStringLiteral("T01")}));
            return SaveInStoreBill(MainConnection(), r, false, {}, false);
        }
        if (kind == 1) {
            ToutStoreRecords r;
            for (int i = 0; i < lines; ++i)
                *r.Add() = outLine(number, date, pick(stores), QStringLiteral("A"), pick(materials), QStringLiteral("P1"),
                                   1 + rng.bounded(5), money());
            return SaveOutStoreBill(MainConnection(), r, {});
        }
        if (kind == 2) {
            // Moves go in one direction, from room 01 to room 02, both at position A. The ledger
            // spans the store rooms, so a move adds an in and an out of the same size and leaves
            // the balance as it was.
            TmoveStoreRecords r;
            for (int i = 0; i < lines; ++i)
                *r.Add() = moveLine(number, date, QStringLiteral("01"), QStringLiteral("A"), QStringLiteral("02"), QStringLiteral("A"),
                                    pick(materials), QStringLiteral("P1"), 1 + rng.bounded(5), money());
            return SaveMoveBill(MainConnection(), r, {});
        }
        TsyStoreRecords r;
        for (int i = 0; i < lines; ++i) {
            // One sign for quantity and amount together, so that a line is wholly a gain or wholly
            // a loss. liveMoves() tells the two apart by sign and would count a line of mixed
            // signs on both sides.
            const double sign = rng.bounded(2) ? 1 : -1;
            *r.Add() = plLine(number, date, pick(stores), QStringLiteral("A"), pick(materials), QStringLiteral("P1"),
                              sign * (1 + rng.bounded(5)), sign * money());
        }
        return SaveProfitLossBill(MainConnection(), r, {});
    }

    // Stock bills (some deleted again), invoices and payments in each period, carried over.
    void randomRun(int billsPerPeriod)
    {
        // Indexed by the same number that saveBill() takes, so that a bill is deleted as the kind
        // it was saved as.
        const TBillKind kinds[4] = {bkInStore, bkOutStore, bkMove, bkProfitLoss};
        for (int p = 0; p < 3; ++p) {
            for (int i = 0; i < billsPerPeriod; ++i) {
                const int kind = int(rng.bounded(4));
                const QString number = QString::number(next++).rightJustified(8, QLatin1Char('0'));
                const TServiceResult saved = saveBill(kind, p, number);
                // A random cost may leave a stock a value against its quantity: such a bill
                // (or delete) is refused and writes nothing.
                if (billtest::RefusedForValue(saved))
                    continue;
                ASSERT_TRUE(saved.ok()) << saved.message.toStdString();
                // About one saved bill in five is deleted again. The ledgers must leave it out,
                // and the recount does so by reading lines with f_scbz='0'.
                if (rng.bounded(5) == 0) {
                    const TServiceResult removed = DeleteBrowsedBill(MainConnection(), kinds[kind], g_sCurPeriod, number, g_sOperatorCode);
                    ASSERT_TRUE(removed.ok() || billtest::RefusedForValue(removed)) << removed.message.toStdString();
                }
            }
            // Six invoices and six payments per period, numbered F0 to F5, F10 to F15 and F20 to
            // F25 (payments with K), so the numbers of different periods do not meet. An invoice
            // and the payment beside it share one supplier.
            for (int i = 0; i < 6; ++i) {
                const QString supplier = pick(QList<QString>{QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("T01")});
                // About one pair in six gets mark 1 on both its invoice and its payment. Neither
                // may appear in a ledger, and the recounts filter on mark 0.
                const QString scbz = rng.bounded(6) == 0 ? QStringLiteral("1") : QStringLiteral("0");
                main().run(QStringLiteral(
                               "insert into tb%1_jhfp(f_djh,f_dnxh,f_gysbm,f_djrq,f_ckbm,f_bmbm,f_clbm,f_je,f_jxsj,f_stdsl,f_bz,f_scbz) "
                               "values(?,1,?,?,'01','01','001',?,?,1,'',?)")
                               .arg(kPeriods[p]),
                           {QStringLiteral("F%1").arg(i + 10 * p), supplier, day(p), money(), money() / 10, scbz});
                main().run(
                    QStringLiteral("insert into tb%1_fkmx(f_djh,f_djrq,f_gysbm,f_fkfs,f_fkje,f_scbz) values(?,?,?,?,?,?)").arg(kPeriods[p]),
                    {QStringLiteral("K%1").arg(i + 10 * p), day(p), supplier, int(rng.bounded(3)), money(), scbz});
            }
            // Replaces the openings of S1 and T01 that the carry-over of the round before left, so
            // an opening here need not equal the previous closing. That is why the payables check
            // starts anew from each period's stored opening. S1 gets rows for two departments,
            // which a supplier's ledger has to add up.
            main().run(QStringLiteral("delete from tb%1_yfyhj where f_gysbm in ('S1','T01')").arg(kPeriods[p]));
            main().run(
                QStringLiteral(
                    "insert into tb%1_yfyhj(f_bmbm,f_gysbm,f_qcswje,f_qcjsje) values('01','S1',?,?),('02','S1',?,?),('01','T01',?,?)")
                    .arg(kPeriods[p]),
                {money(), money(), money(), money(), money(), money()});
            // The carry-over comes after the period's bills, invoices and openings are in place
            // and before the next round, which writes to the next period's tables. The last period
            // has no successor in kPeriods and stays open.
            if (p < 2) {
                const TCarryResult r = CarryOverPeriod(MainConnection(), kPeriods[p], kPeriods[p + 1], kEnds[p]);
                ASSERT_TRUE(r.ok) << r.error.toStdString();
            }
        }
    }

    // The material ledger's lines and its grid of the conditions: the grid filled from the
    // lines read first equals the one the window reads straight into its rows.
    TLedgerGrid goodsLedgerGrid(const QStringList &codes, bool allDetails, bool costWithTax, QString &current, bool negativePrice,
                                QList<TGoodsLedgerLine> *read = nullptr)
    {
        // Builds the ledger twice, once by collecting the lines and filling a grid from them, once
        // directly, and expects equal cells and keys. The callers therefore check both ways while
        // looking at one grid. The collected lines are handed back when read is given.
        TGoodsLedgerConditions c;
        c.materialCodes = codes;
        c.periods = kPeriods;
        c.allDetails = allDetails;
        c.costWithTax = costWithTax;
        auto isLeaf = [](const QString &code) { return IsLeafMaterial(MainConnection(), code); };
        QList<TGoodsLedgerLine> lines;
        // Both calls take the current code by reference and may change it. The copy lets both
        // start from the same value, and afterwards they must have ended on the same one.
        QString first = current;
        ReadGoodsLedgerLines(main(), c, first, isLeaf, [&lines](const TGoodsLedgerLine &l) { lines.append(l); });
        const TLedgerGrid g = BuildGoodsLedgerGrid(main(), c, current, isLeaf, QStringLiteral("2023"), negativePrice);
        const TLedgerGrid filled = FillGoodsLedgerGrid(lines, QStringLiteral("2023"), negativePrice);
        EXPECT_EQ(first, current);
        EXPECT_EQ(filled.cells, g.cells);
        EXPECT_EQ(filled.keys, g.keys);
        if (read)
            *read = lines;
        return g;
    }

    // One recounted movement of the material ledger.
    struct Move {
        // One row of a stock table can give no Move, one or two. Dates are texts of eight digits,
        // so comparing them as texts puts them in order of time.
        QString date;
        // Runs from 1 to 6: receipt, issue, gain, loss, move in, move out. The number is also the
        // order within one day, so a balance after date and kind takes in the day's lines up to
        // that number.
        int kind;
        // Quantity and amount coming in, then the same going out. Each Move fills one side and
        // leaves the other at zero, so in minus out is its effect on the balance.
        double inQ, inA, outQ, outA;
    };
    // Recounts one period straight from the four stock tables and shares no code with the ledger.
    // The material function picks the codes, withTax raises amounts by the material's rate, and
    // quantities are not touched by tax. The result is in table order, not sorted by date.
    QList<Move> liveMoves(const QString &p, const std::function<bool(const QString &)> &material, bool withTax)
    {
        QList<Move> all;
        // The factor comes from the archive of the same period, since each period keeps its own
        // rate: 13 gives 1.13. Without tax it is 1, so the calls below can multiply in either
        // case.
        auto tax = [&](const QString &m) {
            return withTax ? 1 + main().scalar(QStringLiteral("select f_clsl from tb%1_clda where f_clbm=?").arg(p), {m}).toDouble() / 100
                           : 1.0;
        };
        // Puts the period into the table name and passes on the rows of chosen materials. The
        // filter looks at column 0, so each statement handed in has to select f_clbm first.
        auto rows = [&](const QString &sql, const std::function<void(QSqlQuery &)> &take) {
            QSqlQuery q = main().query(sql.arg(p));
            while (q.next())
                if (material(q.value(0).toString()))
                    take(q);
        };
        rows(QStringLiteral("select f_clbm,f_rkrq,f_bzsl,f_je from tb%1_clrk where f_scbz='0'"), [&](QSqlQuery &q) {
            all.append({q.value(1).toString(), 1, q.value(2).toDouble(), q.value(3).toDouble() * tax(q.value(0).toString()), 0, 0});
        });
        // An issue counts with its cost, f_cb, not with its price times quantity.
        rows(QStringLiteral("select f_clbm,f_ckrq,f_bzsl,f_cb from tb%1_clck where f_scbz='0'"), [&](QSqlQuery &q) {
            all.append({q.value(1).toString(), 2, 0, 0, q.value(2).toDouble(), q.value(3).toDouble() * tax(q.value(0).toString())});
        });
        // Signs are read from f_sl and f_je, while the quantity itself is f_bzsl. Losses are
        // stored negative and turned round here: -3 pieces worth -12.50 become 3 and 12.50 going
        // out. A line with both at zero gives no movement.
        rows(QStringLiteral("select f_clbm,f_syrq,f_bzsl,f_je,f_sl from tb%1_clsy where f_scbz='0'"), [&](QSqlQuery &q) {
            const double t = tax(q.value(0).toString());
            if (q.value(4).toDouble() > 0 || q.value(3).toDouble() > 0)
                all.append({q.value(1).toString(), 3, q.value(2).toDouble(), q.value(3).toDouble() * t, 0, 0});
            if (q.value(4).toDouble() < 0 || q.value(3).toDouble() < 0)
                all.append({q.value(1).toString(), 4, 0, 0, -q.value(2).toDouble(), -q.value(3).toDouble() * t});
        });
        // A move is stored as one row but stands in the ledger as two lines, kind 5 in and kind 6
        // out. After kind 5 the balance is higher by the moved amount, and after kind 6 it is
        // back.
        rows(QStringLiteral("select f_clbm,f_ykrq,f_bzsl,f_je from tb%1_clyk where f_scbz='0'"), [&](QSqlQuery &q) {
            const double t = tax(q.value(0).toString());
            all.append({q.value(1).toString(), 5, q.value(2).toDouble(), q.value(3).toDouble() * t, 0, 0});
            all.append({q.value(1).toString(), 6, 0, 0, q.value(2).toDouble(), q.value(3).toDouble() * t});
        });
        return all;
    }
};

// A case of the material ledger.
struct GoodsCase {
    // Names the case in failure messages and in the trace, since all cases run within one test.
    const char *name;
    // What the ledger is asked for. An empty code stands for all materials, which is not the same
    // as an empty list.
    QStringList codes;
    bool allDetails, costWithTax;
    // Says for the recount which materials the codes above stand for. It is written separately
    // from the codes, so a new case has to keep the two in agreement.
    std::function<bool(const QString &)> matches;
};

// Runs the material ledger for seven choices of materials and the payables ledger for six choices
// of supplier and basis over the same random data. For each period it takes the stored opening,
// adds the live lines and compares rows, balances, keys and totals.
TEST_P(Ledgers, MaterialAndPayablesLedgersAgreeWithARecount)
{
    randomRun(8);
    // A failed ASSERT inside randomRun() ends only that helper. Without this check the comparisons
    // would go on with periods half filled or not carried over.
    if (HasFatalFailure())
        return;
    auto isLeaf = [](const QString &code) { return IsLeafMaterial(MainConnection(), code); };
    auto any = [](const QString &) { return true; };
    // The cases cover one leaf, a class, a list of codes, and all materials with and without
    // details. The class, list and all-material cases read more than one material, where lines or
    // openings could be dropped or counted twice.
    const QList<GoodsCase> cases = {
        {"leaf", {QStringLiteral("001")}, false, false, [](const QString &m) { return m == QLatin1String("001"); }},
        {"class", {QStringLiteral("00")}, false, false, [](const QString &m) { return m.startsWith(QLatin1String("00")); }},
        {"several",
         {QStringLiteral("001"), QStringLiteral("003")},
         false,
         false,
         [](const QString &m) { return m == QLatin1String("001") || m == QLatin1String("003"); }},
        {"all details", {QString()}, true, false, any},
        {"all by day", {QString()}, false, false, any},
        {"leaf with tax", {QStringLiteral("001")}, false, true, [](const QString &m) { return m == QLatin1String("001"); }},
        {"class with tax", {QStringLiteral("00")}, false, true, [](const QString &m) { return m.startsWith(QLatin1String("00")); }},
    };
    // The asked range runs to December, but only the three periods made by the run may come back.
    // The rest of the test relies on that list being equal to kPeriods.
    const QStringList periods = ListLedgerPeriods(main(), QStringLiteral("202301"), QStringLiteral("202312"));
    ASSERT_EQ(periods, kPeriods);
    // One case a call, so that a case stopped by a failed assertion leaves the others to run.
    auto checkGoodsCase = [&](const GoodsCase &gc) {
        QString current;
        QList<TGoodsLedgerLine> lines;
        const TLedgerGrid g = goodsLedgerGrid(gc.codes, gc.allDetails, gc.costWithTax, current, false, &lines);
        EXPECT_FALSE(main().inTransaction());
        // The grid has one row for each line and a totals row at the end, so g.cells[r] and
        // lines[r] describe the same row for every r below lines.size().
        ASSERT_EQ(g.cells.size(), lines.size() + 1) << gc.name;
        double totalIn = 0, totalOut = 0, balance = 0;
        int r = 0;
        for (const QString &p : kPeriods) {
            // The period's opening, then every date and kind.
            double open[2] = {0, 0};
            QSqlQuery q = main().query(
                QStringLiteral("select y.f_clbm, y.f_qcsl, y.f_qcje, d.f_clsl from tb%1_clyhj y left join tb%1_clda d on d.f_clbm=y.f_clbm")
                    .arg(p));
            while (q.next())
                if (gc.matches(q.value(0).toString())) {
                    open[0] += q.value(1).toDouble();
                    // With tax an opening is raised by the rate just as the movements are: 400.25
                    // at a rate of 13 counts as 452.2825.
                    open[1] += q.value(2).toDouble() * (gc.costWithTax ? 1 + q.value(3).toDouble() / 100 : 1);
                }
            // Every period begins with an opening line of kind 0, even when nothing moved in it.
            // The count of a period's rows below relies on this to find where the next one starts.
            ASSERT_EQ(lines[r].kind, 0) << gc.name << " " << p.toStdString();
            EXPECT_EQ(g.cells[r][2], QStringLiteral("第") + p + QStringLiteral("期"));
            // The two dots separate empty parts: an opening row names its period but no bill, so
            // it cannot be followed to one.
            EXPECT_EQ(g.keys[r], p + QStringLiteral(".."));
            // Column 10 holds the balance in pieces and column 12 its value. The value may be
            // shown rounded to cents, at most 0.005 off, hence the limit of 0.006; quantities are
            // held to 1e-6.
            EXPECT_NEAR(g.cells[r][10].toDouble(), open[0], 1e-6) << gc.name;
            EXPECT_NEAR(g.cells[r][12].toDouble(), open[1], 0.006) << gc.name;
            QList<Move> moves = liveMoves(p, gc.matches, gc.costWithTax);
            // True for the cases "class" and "all by day". There the ledger merges a day's lines
            // of one kind into one row; a leaf, a list of codes, all details and the cases with
            // tax keep a row for each stored line.
            const bool daily = !gc.costWithTax && !gc.allDetails && !(gc.codes.size() == 1 && gc.codes[0] == QLatin1String("001"))
                               && gc.codes.size() == 1;
            // Counts the movements of each date and kind. Two receipts and one issue on a day give
            // the groups 2 and 1, so a merged ledger must show two rows and a detailed one three.
            QMap<QString, int> groups; // "date|kind" -> lines
            for (const Move &m : moves)
                ++groups[m.date + QLatin1Char('|') + QString::number(m.kind)];
            int expectedRows = 0;
            for (auto it = groups.begin(); it != groups.end(); ++it)
                expectedRows += daily ? 1 : it.value();
            ++r;
            int periodRows = 0;
            // Runs up to the next opening line or the end of the list. The bound is tested first,
            // because the last period has no opening after it.
            while (r + periodRows < lines.size() && lines[r + periodRows].kind != 0)
                ++periodRows;
            // Several materials: every chosen code lists its own lines.
            EXPECT_EQ(periodRows, expectedRows) << gc.name << " " << p.toStdString();
            for (int i = r; i < r + periodRows; ++i) {
                const QString date = lines[i].date;
                const int kind = lines[i].kind;
                // Of several lines with the same date and kind, just the last is compared, since
                // by then all of them are in the balance whatever their order.
                if (i + 1 < r + periodRows && lines[i + 1].date == date && lines[i + 1].kind == kind)
                    continue; // the order within a date and kind is the database's
                // Recomputed from the opening for each row rather than carried along, so an error
                // in one row does not spread. For a row of the 10th and kind 2 it takes all
                // earlier days and, of the 10th, kinds 1 and 2.
                double b[2] = {open[0], open[1]};
                for (const Move &m : moves)
                    if (m.date < date || (m.date == date && m.kind <= kind)) {
                        b[0] += m.inQ - m.outQ;
                        b[1] += m.inA - m.outA;
                    }
                EXPECT_NEAR(g.cells[i][10].toDouble(), b[0], 1e-6) << gc.name << " " << date.toStdString() << " " << kind;
                EXPECT_NEAR(g.cells[i][12].toDouble(), b[1], 0.006) << gc.name << " " << date.toStdString() << " " << kind;
                const TLedgerBillKey key = SplitLedgerKey(g.keys[i]);
                // A detailed row names the bill it came from. A merged row may stand for several
                // bills, so its key has to stay incomplete.
                EXPECT_EQ(key.complete(), !daily) << gc.name;
                if (key.complete()) {
                    EXPECT_EQ(key.period, p);
                    EXPECT_EQ(key.caption, GoodsLedgerQueryCaption(kind));
                }
            }
            for (const Move &m : moves) {
                totalIn += m.inA;
                totalOut += m.outA;
                balance = open[1];
            }
            // The balance starts again from each period's own opening, so what remains after the
            // loop is the closing of the last period. The ins and outs, on the other hand, add up
            // over all three.
            balance = open[1];
            for (const Move &m : moves)
                balance += m.inA - m.outA;
            // Moves to the next period's opening line, or past the last line after the third
            // period.
            r += periodRows;
        }
        const QStringList &total = g.cells.last();
        EXPECT_EQ(total[2], QStringLiteral("总发生额"));
        // A key of two dots alone: the totals row belongs to no period and no bill.
        EXPECT_EQ(g.keys.last(), QStringLiteral(".."));
        // The limit grows with the number of lines, because a total added up from rounded rows can
        // be off by up to half a cent for each of them. The closing balance in column 12 is held
        // to a single 0.006.
        EXPECT_NEAR(total[6].toDouble(), totalIn, 0.006 * lines.size()) << gc.name;
        EXPECT_NEAR(total[9].toDouble(), totalOut, 0.006 * lines.size()) << gc.name;
        EXPECT_NEAR(total[12].toDouble(), balance, 0.006) << gc.name;
        // With a list of codes the reading goes through them one after the other and has to finish
        // with the last one as the current code.
        if (gc.codes.size() > 1) {
            EXPECT_EQ(current, gc.codes.last());
        }
    };
    for (const GoodsCase &gc : cases) {
        SCOPED_TRACE(gc.name);
        checkGoodsCase(gc);
    }

    // The payables ledger per supplier and per class on both bases.
    auto supplierLeaf = [](const QString &code) { return IsLeafSupplier(MainConnection(), code); };
    // Checks one basis with one supplier prefix. Basis 0 takes goods received and basis 1 takes
    // invoices; payments are the same for both. S1 is a single supplier, T a class, and the empty
    // text stands for all.
    auto checkPayables = [&](int basis, const QString &supplier) {
        {
            TPayableLedgerConditions c;
            c.periods = periods;
            c.basis = basis;
            c.supplierCode = supplier;
            const TStatRows rows = BuildPayableLedgerRows(main(), c, MakeWorkBase(g_sOperatorCode, QStringLiteral("20230101000000")),
                                                          supplierLeaf);
            EXPECT_FALSE(main().inTransaction());
            const TLedgerGrid g = FillPayableLedgerGrid(rows, QStringLiteral("2023"));
            const std::string at = "basis " + std::to_string(basis) + " " + supplier.toStdString();
            ASSERT_EQ(g.cells.size(), rows.rows.size() + 1) << at;
            double last = 0, in = 0, out = 0;
            int r = 0;
            for (const QString &p : kPeriods) {
                // Flag 0 marks the opening row of a period. The inner loop below stops at the next
                // one.
                ASSERT_EQ(rows.value(r, "f_flag").toInt(), 0) << at;
                // The prefix covers a class together with its children: "T%" finds T01, "S1%"
                // finds S1, and an empty supplier turns into "%" and takes everybody.
                const QString like = supplier + QLatin1Char('%');
                // Each basis has its own opening column, f_qcjsje for invoices and f_qcswje for
                // goods. The sum runs over all departments, and coalesce gives 0 when the supplier
                // has no opening row.
                double balance = main()
                                     .scalar(QStringLiteral("select coalesce(sum(%2),0) from tb%1_yfyhj where f_gysbm like ?")
                                                 .arg(p, basis ? QStringLiteral("f_qcjsje") : QStringLiteral("f_qcswje")),
                                             {like})
                                     .toDouble();
                EXPECT_NEAR(g.cells[r][6].toDouble(), balance, 0.006) << at;
                // Purchases include tax on either basis: amount plus f_jxsj from the invoices, or
                // amount plus f_sj from the in-store lines. f_jxsj may be null and then counts as
                // 0, since otherwise the whole line would drop out of the sum.
                const double bought =
                    main()
                        .scalar(
                            basis
                                ? QStringLiteral(
                                      "select coalesce(sum(f_je+coalesce(f_jxsj,0)),0) from tb%1_jhfp where f_scbz='0' and f_gysbm like ?")
                                      .arg(p)
                                : QStringLiteral("select coalesce(sum(f_je+f_sj),0) from tb%1_clrk where f_scbz='0' and f_gysbm like ?")
                                      .arg(p),
                            {like})
                        .toDouble();
                const double paid =
                    main()
                        .scalar(QStringLiteral("select coalesce(sum(f_fkje),0) from tb%1_fkmx where f_scbz='0' and f_gysbm like ?").arg(p),
                                {like})
                        .toDouble();
                ++r;
                // Adds up the rows' own increases and payments. Each shown balance is compared
                // with it on the way, and at the end of the period it must reach opening plus
                // purchases less payments as read from the tables.
                double running = balance;
                while (r < rows.rows.size() && rows.value(r, "f_flag").toInt() != 0) {
                    running += rows.number(r, "f_zjje") - rows.number(r, "f_jsje");
                    EXPECT_NEAR(g.cells[r][6].toDouble(), running, 0.006) << at;
                    // A row shows a bill number when a single supplier is asked for, except on
                    // rows with flag 3. For a class or for all suppliers the number has to stay
                    // empty.
                    EXPECT_EQ(rows.text(r, "f_djh").isEmpty(), supplier != QLatin1String("S1") || rows.value(r, "f_flag").toInt() == 3)
                        << at;
                    ++r;
                }
                // This compares numbers that have not been through the grid, so the narrow limit
                // of 1e-6 applies instead of the one for shown amounts.
                EXPECT_NEAR(running, balance + bought - paid, 1e-6) << at << " " << p.toStdString();
                last = running;
                in += bought;
                out += paid;
            }
            EXPECT_EQ(g.cells.last()[2], QStringLiteral("总发生额"));
            EXPECT_NEAR(g.cells.last()[4].toDouble(), in, 0.006) << at;
            EXPECT_NEAR(g.cells.last()[5].toDouble(), out, 0.006) << at;
            EXPECT_NEAR(g.cells.last()[6].toDouble(), last, 0.006) << at;
        }
    };
    // Two bases with one supplier, one class and all suppliers: six ledgers over the same data.
    for (int basis = 0; basis < 2; ++basis)
        for (const QString &supplier : {QStringLiteral("S1"), QStringLiteral("T"), QString()})
            checkPayables(basis, supplier);

    // A range that holds no period empties both ledgers without reading a first period.
    TGoodsLedgerConditions none;
    QString current;
    // With no period there is not even a totals row: the cells are empty, not a single row of
    // zeros.
    EXPECT_TRUE(BuildGoodsLedgerGrid(main(), none, current, isLeaf, QString(), false).cells.isEmpty());
    EXPECT_TRUE(FillGoodsLedgerGrid({}, QString(), false).cells.isEmpty());
    EXPECT_TRUE(BuildPayableLedgerRows(main(), {}, MakeWorkBase(QStringLiteral("A"), QStringLiteral("2")), supplierLeaf).rows.isEmpty());
}

// The material ledger's grid, every cell and drill-down key, of each kind of run, as the
// file database showed it when the rows went through a work table first; lines of one date
// and kind stand in the order they were saved, on both kinds (the server used to give them in
// an order of its own).
TEST_P(Ledgers, MaterialLedgerGridTextIsPinned)
{
    // The same seed and the same count of bills as in the recount test, so the pinned text belongs
    // to data of a kind that the recount covers. Changing either means a new stored text.
    randomRun(8);
    if (HasFatalFailure())
        return;
    struct Case {
        const char *name;
        QStringList codes;
        bool allDetails, costWithTax, negativePrice;
    };
    // The same choices of materials as in the recount test, with negativePrice switched on for one
    // detailed and one taxed case so that the stored text covers both settings.
    const Case cases[] = {
        {"leaf", {QStringLiteral("001")}, false, false, false},
        {"class", {QStringLiteral("00")}, false, false, false},
        {"several", {QStringLiteral("001"), QStringLiteral("003")}, false, false, false},
        {"all details", {QString()}, true, false, true},
        {"all by day", {QString()}, false, false, false},
        {"leaf with tax", {QStringLiteral("001")}, false, true, false},
        {"class with tax", {QStringLiteral("00")}, false, true, true},
    };
    // All cases go into one text, each under a heading with its name and the current code the run
    // ended on, so a single stored file pins titles, cells and keys.
    QString text;
    for (const Case &gc : cases) {
        QString current;
        const TLedgerGrid g = goodsLedgerGrid(gc.codes, gc.allDetails, gc.costWithTax, current, gc.negativePrice);
        text += QStringLiteral("== %1 (%2)\n").arg(QLatin1String(gc.name), current);
        text += g.titles.join(QLatin1Char('|')) + QLatin1Char('\n');
        // Cells are joined with bars and the row's key follows after " @ ", so a changed key shows
        // up in the comparison even where the visible cells are the same.
        for (int r = 0; r < g.cells.size(); ++r)
            text += g.cells[r].join(QLatin1Char('|')) + QStringLiteral(" @ ") + g.keys[r] + QLatin1Char('\n');
    }
    EXPECT_TRUE(mvtest::matchesGolden(QStringLiteral("stats/material_ledger.txt"), text));

    // A line dated in the next period (periods that overlap) still stands among that period's
    // lines: the ledger then orders all periods' lines together.
    main().run(QStringLiteral("insert into tb202301_clrk(f_rkrq,f_bmbm,f_clbm,f_gysbm,f_djh,f_dnxh,f_ckbm,f_cwbm,f_bzsl,f_je,f_scbz) "
                              "values('20230215','01','001','S1','LATE',1,'01','A',1,5,'0')"));
    QString current;
    QList<TGoodsLedgerLine> lines;
    // The inserted line sits in the tables of 202301 but is dated 20230215. Read period by period
    // it would come before the opening of February, so the order by date and kind would break at
    // that place.
    goodsLedgerGrid({QStringLiteral("001")}, false, false, current, false, &lines);
    const auto late = std::find_if(lines.cbegin(), lines.cend(),
                                   [](const TGoodsLedgerLine &l) { return l.number == QLatin1String("LATE"); });
    // Proves that the line is in the ledger at all; the order check below would also pass if it
    // had been left out.
    ASSERT_NE(late, lines.cend());
    // Neighbours are compared as pairs, first by date and then by kind. Equal pairs are allowed,
    // since several lines may share both.
    for (qsizetype i = 1; i < lines.size(); ++i)
        EXPECT_LE(std::pair(lines[i - 1].date, lines[i - 1].kind), std::pair(lines[i].date, lines[i].kind)) << i;
}

// Lines of one date and kind stand in the order they were stored, not in an order of their
// bill numbers or remarks (Chinese, upper and lower case, which comparisons of texts order
// apart), a line changed after the others where the database stores it again; with the
// periods' dates apart (read period by period) and overlapping (read together).
TEST_P(Ledgers, LinesOfOneDateAndKindStandInTheirStoredOrder)
{
    // No random stock bills, so on the two dates used below the ledger holds just the lines that
    // this test stores.
    randomRun(0);
    if (HasFatalFailure())
        return;
    // Latin letters in both cases and Chinese characters are mixed so that comparing by code,
    // without regard to case or by locale each gives an order different from the one in which they
    // are inserted.
    const QStringList numbers = {QStringLiteral("b2"),  QStringLiteral("甲3"), QStringLiteral("B1"), QStringLiteral("a9"),
                                 QStringLiteral("乙1"), QStringLiteral("A0"),  QStringLiteral("Zz"), QStringLiteral("丙")};
    // The order-by expression for the place of a row in its table, which depends on the kind of
    // database. The alias t has to match the one in the statement of stored().
    const QString place = mv::rowPlace(QStringLiteral("t"), kind());
    struct Table {
        const char *suffix, *date;
        int kind;
    };
    // The kind is the ledger's number for lines of that table, used to pick the matching lines out
    // of the ledger.
    const Table tables[] = {{"clrk", "f_rkrq", 1}, {"clck", "f_ckrq", 2}};
    // Stores each number once as a receipt and once as an issue on the same date. The remark
    // belongs to the number three places further on ("b2" gets the remark of "a9"), so sorting by
    // remark would give yet another order.
    auto store = [&](const QString &period, const QString &date, const QString &prefix) {
        for (int i = 0; i < numbers.size(); ++i) {
            const QString number = prefix + numbers[i], remark = QStringLiteral("备注") + numbers[(i + 3) % numbers.size()];
            main().run(
                QStringLiteral("insert into tb%1_clrk(f_rkrq,f_bmbm,f_clbm,f_gysbm,f_djh,f_dnxh,f_ckbm,f_cwbm,f_bzsl,f_je,f_scbz,f_bz) "
                               "values(?,'01','001','S1',?,1,'01','A',1,10,'0',?)")
                    .arg(period),
                {date, number, remark});
            main().run(QStringLiteral(
                           "insert into tb%1_clck(f_ckrq,f_bmbm,f_clbm,f_cklxbm,f_djh,f_dnxh,f_ckbm,f_cwbm,f_bzsl,f_dj,f_cb,f_scbz,f_bz) "
                           "values(?,'01','001',0,?,1,'01','A',1,9,9,'0',?)")
                           .arg(period),
                       {date, number, remark});
        }
        // B1 is changed after all the others are in. On a database that stores a changed row anew
        // it moves to the end, so the expected order is read back from the table and not taken
        // from the list of numbers.
        for (const Table &t : tables)
            main().run(QStringLiteral("update tb%1_%2 set f_bzsl = 2 where f_djh = ?").arg(period, QLatin1String(t.suffix)),
                       {prefix + QStringLiteral("B1")});
    };
    // The bill numbers of a date and kind as the tables store them, period by period.
    auto stored = [&](const QString &date, const Table &t) {
        // Goes through the periods in order and through each table by place, so for a date found
        // in two periods the lines of the earlier one come first.
        QStringList out;
        for (const QString &p : kPeriods) {
            QSqlQuery q = main().query(QStringLiteral("select t.f_djh from tb%1_%2 t where t.%3 = ? and t.f_scbz = '0' order by ")
                                               .arg(p, QLatin1String(t.suffix), QLatin1String(t.date))
                                           + place,
                                       {date});
            while (q.next())
                out.append(q.value(0).toString());
        }
        return out;
    };
    struct Step {
        const char *name;
        QString period, date, prefix;
    };
    // The steps build on each other and nothing is removed between them. The third puts lines of
    // 20230220 into the first period as well, so the periods overlap from then on; its prefix L
    // keeps the numbers different from those of the second step.
    const Step steps[] = {
        {"first period", QStringLiteral("202301"), QStringLiteral("20230120"), QString()},
        {"second period", QStringLiteral("202302"), QStringLiteral("20230220"), QString()},
        {"a line of the first period dated in the second", QStringLiteral("202301"), QStringLiteral("20230220"), QStringLiteral("L")},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        store(step.period, step.date, step.prefix);
        QString current;
        QList<TGoodsLedgerLine> lines;
        // All details over all materials, because merged rows would carry no single bill number to
        // compare.
        goodsLedgerGrid({QString()}, true, false, current, false, &lines);
        // Both dates are checked after every step, so a later step cannot disturb an earlier date
        // unnoticed. After the first step 20230220 has no lines yet, and both lists are then
        // empty.
        for (const QString &date : {QStringLiteral("20230120"), QStringLiteral("20230220")})
            for (const Table &t : tables) {
                QStringList shown;
                for (const TGoodsLedgerLine &l : lines)
                    if (l.date == date && l.kind == t.kind)
                        shown.append(l.number);
                const QStringList expected = stored(date, t);
                EXPECT_EQ(shown, expected) << date.toStdString() << " " << t.suffix;
                // The plus sign turns each lambda into a plain function pointer, which gives the
                // three the one type that the list needs. If the stored order happened to be
                // sorted in one of these ways, a ledger that sorts by text would pass as well.
                for (auto order : {+[](const QString &a, const QString &b) { return a.compare(b, Qt::CaseSensitive) < 0; },
                                   +[](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; },
                                   +[](const QString &a, const QString &b) { return a.localeAwareCompare(b) < 0; }})
                    EXPECT_TRUE(expected.isEmpty() || !std::is_sorted(expected.cbegin(), expected.cend(), order))
                        << "the stored order is no order of texts";
            }
    }
}

// The periods are read apart only where every line of each period stands after every line
// and the start of the periods before it; a line with an empty date or a date of another form
// keeps them together.
TEST_P(Ledgers, PeriodsAreApartOnlyWhereTheirLinesDoNotOverlap)
{
    randomRun(0); // three periods, each with its opening only
    if (HasFatalFailure())
        return;
    struct Line {
        // Index into kPeriods, not a period code.
        int period;
        const char *table, *dateColumn, *date;
    };
    // The columns a line of each table needs beside its date, with their values.
    const QHash<QString, QPair<QString, QString>> rest = {
        {QStringLiteral("clrk"), {QStringLiteral("f_bmbm,f_gysbm,f_ckbm,f_cwbm,f_bzsl,f_je"), QStringLiteral("'01','S1','01','A',1,1")}},
        {QStringLiteral("clck"),
         {QStringLiteral("f_bmbm,f_cklxbm,f_ckbm,f_cwbm,f_bzsl,f_dj,f_cb"), QStringLiteral("'01',0,'01','A',1,1,1")}},
        {QStringLiteral("clsy"), {QStringLiteral("f_sylx,f_ckbm,f_cwbm,f_bzsl,f_je"), QStringLiteral("0,'01','A',1,1")}},
        {QStringLiteral("clyk"), {QStringLiteral("f_yrck,f_ycck,f_yrcw,f_yccw,f_bzsl,f_je"), QStringLiteral("'01','02','A','A',1,1")}}};
    struct Case {
        const char *name;
        QList<Line> lines;
        bool apart;
    };
    // A date before the period's own start still counts as apart when it lies after the lines of
    // the period before (20230131 after 20230110). An equal date on both sides, 20230301 twice,
    // does not, because the order of such lines could not be told period by period.
    const Case cases[] = {
        {"the fixture's lines", {}, true},
        {"each kind in its own period",
         {{0, "clrk", "f_rkrq", "20230110"},
          {1, "clck", "f_ckrq", "20230215"},
          {1, "clsy", "f_syrq", "20230201"},
          {2, "clyk", "f_ykrq", "20230320"}},
         true},
        {"before its own start, after the period before", {{0, "clrk", "f_rkrq", "20230110"}, {1, "clck", "f_ckrq", "20230131"}}, true},
        {"an in-store line dated in the next period", {{0, "clrk", "f_rkrq", "20230215"}}, false},
        {"a move dated before the last line of the period before",
         {{1, "clck", "f_ckrq", "20230215"}, {2, "clyk", "f_ykrq", "20230210"}},
         false},
        {"a loss dated on the next period's start", {{1, "clsy", "f_syrq", "20230301"}, {2, "clrk", "f_rkrq", "20230301"}}, false},
        {"an empty date", {{1, "clsy", "f_syrq", "20230210"}, {1, "clsy", "f_syrq", ""}}, false},
        {"an empty date in the last period", {{2, "clyk", "f_ykrq", ""}}, false},
        {"a date of another form", {{0, "clck", "f_ckrq", "2023013X"}}, false},
    };
    // Read once, as the cases change stock lines and not the periods' start dates.
    const QStringList starts = LedgerPeriodStartDates(main(), kPeriods);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int n = 0;
        // The first call of arg fills the first five places, the two after it the line number and
        // the remaining values. For the first line of the second case this gives an insert into
        // tb202301_clrk with the date '20230110' and line number 1.
        for (const Line &l : c.lines)
            main().run(QStringLiteral("insert into tb%1_%2(%3,f_clbm,f_djh,f_dnxh,%4) values(%5,'001','VX',%6,%7)")
                           .arg(kPeriods[l.period], QLatin1String(l.table), QLatin1String(l.dateColumn),
                                rest.value(QLatin1String(l.table)).first, QStringLiteral("'%1'").arg(QLatin1String(l.date)))
                           .arg(++n)
                           .arg(rest.value(QLatin1String(l.table)).second));
        EXPECT_EQ(GoodsLedgerPeriodsApart(main(), kPeriods, starts), c.apart);
        // The lines of a case are found again by their number VX and removed from all tables, so
        // that the next case begins with the fixture's lines alone.
        for (const QString &p : kPeriods)
            for (const char *t : {"clrk", "clck", "clsy", "clyk"})
                main().run(QStringLiteral("delete from tb%1_%2 where f_djh = 'VX'").arg(p, QLatin1String(t)));
    }
    // A period without a start date of eight digits keeps them together.
    EXPECT_FALSE(GoodsLedgerPeriodsApart(main(), kPeriods, {starts[0], QString(), starts[2]}));
}

// Compares opening, purchases, payments and closing of each result row with sums taken straight
// from the period openings and daily payables, for three date ranges, both bases and both kinds of
// result.
TEST_P(Ledgers, PayablesStatisticsCloseAtOpeningPlusPurchasesLessPayments)
{
    // Daily payables of three periods for two departments and three suppliers.
    for (int p = 0; p < 3; ++p) {
        if (p > 0) {
            // The carry-over has to come before the writes to the same period below, which need
            // its tables. The opening and daily rows it may have left are deleted next, so the
            // numbers of this test stand alone.
            ASSERT_TRUE(CarryOverPeriod(MainConnection(), kPeriods[p - 1], kPeriods[p], kEnds[p - 1]).ok);
        }
        main().run(QStringLiteral("delete from tb%1_yfyhj").arg(kPeriods[p]));
        main().run(QStringLiteral("delete from tb%1_yfrhj").arg(kPeriods[p]));
        for (const char *d : {"01", "02"})
            for (const char *s : {"S1", "T01", "T02"}) {
                // Two departments with the same opening of 100 each must give 200 for the
                // supplier. A query that dropped equal rows would come out at 100.
                main().run(QStringLiteral("insert into tb%1_yfyhj(f_bmbm,f_gysbm,f_qcswje,f_qcjsje) values(?,?,?,?)").arg(kPeriods[p]),
                           {QString::fromLatin1(d), QString::fromLatin1(s), 100.0, 100.0}); // equal openings of two departments
                // The days are 05, 14 and 23. For a range starting on 20230110 the 5th of January
                // goes into the opening, and for one ending on 20230320 the 23rd of March is left
                // out, so both ends of a range have something to cut.
                for (int k = 0; k < 3; ++k)
                    main().run(QStringLiteral("insert into tb%1_yfrhj(f_rq,f_bmbm,f_gysbm,f_brrkje,f_brfpje,f_brfk) values(?,?,?,?,?,?)")
                                   .arg(kPeriods[p]),
                               {kEnds[p].left(6) + QStringLiteral("%1").arg(5 + 9 * k, 2, 10, QLatin1Char('0')), QString::fromLatin1(d),
                                QString::fromLatin1(s), money(), money(), money()});
            }
    }
    struct Range {
        const char *b, *e;
    };
    // The first range touches all three periods, the second lies within one month, and the third
    // lies in a year without periods.
    for (const Range &range : {Range{"20230110", "20230320"}, Range{"20230215", "20230228"}, Range{"20240101", "20240131"}}) {
        const QString b = QString::fromLatin1(range.b), e = QString::fromLatin1(range.e);
        const QStringList periods = PeriodsInRange(MainConnection(), b, e);
        // When no period falls into the range the opening is taken from the current period. The
        // purchase and payment loops then have nothing to add, so the closing has to equal the
        // opening.
        const QString first = periods.isEmpty() ? g_sCurPeriod : periods[0];
        auto check = [&](int basis, int kind) {
            {
                TPayableStatConditions c;
                c.beginDate = b;
                c.endDate = e;
                c.basis = basis;
                c.resultKind = kind;
                const TStatRows rows = SearchPayableStat(main(), c, g_sCurPeriod,
                                                         MakeWorkBase(g_sOperatorCode, QStringLiteral("20230101000000")));
                EXPECT_FALSE(main().inTransaction());
                const std::string at = (b + QLatin1Char(' ')).toStdString() + std::to_string(basis) + std::to_string(kind);
                // Result kind 0 gives a row for each of the three suppliers and kind 1 a row for
                // each class, of which there are two here.
                ASSERT_EQ(rows.rows.size(), kind == 0 ? 3 : 2) << at;
                for (int i = 0; i < rows.rows.size(); ++i) {
                    // The row's code serves as a prefix below, so the same sums work for a
                    // supplier and for a class with its children.
                    const QString code = rows.text(i, "f_gysbm");
                    const QString g = basis ? QStringLiteral("f_brfpje") : QStringLiteral("f_brrkje");
                    double open = main()
                                      .scalar(QStringLiteral("select sum(%2) from tb%1_yfyhj where f_gysbm like ?")
                                                  .arg(first, basis ? QStringLiteral("f_qcjsje") : QStringLiteral("f_qcswje")),
                                              {code + QLatin1Char('%')})
                                      .toDouble();
                    // The stored opening belongs to the start of the first period. What was bought
                    // and paid in that period before the range begins has to be added to reach the
                    // opening of the range.
                    open += main()
                                .scalar(
                                    QStringLiteral("select coalesce(sum(%2 - f_brfk),0) from tb%1_yfrhj where f_rq < ? and f_gysbm like ?")
                                        .arg(first, g),
                                    {b, code + QLatin1Char('%')})
                                .toDouble();
                    double bought = 0, paid = 0;
                    // Rows are limited by date and also taken period by period, since every period
                    // has its own daily table.
                    for (const QString &p : periods) {
                        bought += main()
                                      .scalar(
                                          QStringLiteral(
                                              "select coalesce(sum(%2),0) from tb%1_yfrhj where f_rq >= ? and f_rq <= ? and f_gysbm like ?")
                                              .arg(p, g),
                                          {b, e, code + QLatin1Char('%')})
                                      .toDouble();
                        paid +=
                            main()
                                .scalar(
                                    QStringLiteral(
                                        "select coalesce(sum(f_brfk),0) from tb%1_yfrhj where f_rq >= ? and f_rq <= ? and f_gysbm like ?")
                                        .arg(p),
                                    {b, e, code + QLatin1Char('%')})
                                .toDouble();
                    }
                    EXPECT_NEAR(rows.number(i, "f_qcyf"), open, 1e-6) << at << code.toStdString();
                    EXPECT_NEAR(rows.number(i, "f_bqgj"), bought, 1e-6) << at << code.toStdString();
                    EXPECT_NEAR(rows.number(i, "f_bqfk"), paid, 1e-6) << at << code.toStdString();
                    EXPECT_NEAR(rows.number(i, "f_qmyf"), open + bought - paid, 1e-6) << at << code.toStdString();
                }
            }
        };
        for (int basis = 0; basis < 2; ++basis)
            for (int kind = 0; kind < 2; ++kind)
                check(basis, kind);
    }
    // A class code with children: one row per class one level below; a typed quote matches nothing.
    TPayableStatConditions c;
    c.beginDate = QStringLiteral("20230101");
    c.endDate = QStringLiteral("20230331");
    c.resultKind = 1;
    c.supplier = {true, QStringLiteral("T")};
    TStatRows rows = SearchPayableStat(main(), c, g_sCurPeriod, MakeWorkBase(g_sOperatorCode, QStringLiteral("1")));
    ASSERT_EQ(rows.rows.size(), 2);
    EXPECT_EQ(rows.text(0, "f_gysbm"), QStringLiteral("T01"));
    // The text must reach the database as a value. Put into the statement as it stands, its second
    // half would be true for every row and the result would not be empty.
    c.supplier = {true, QStringLiteral("T' or '1'='1")};
    EXPECT_TRUE(SearchPayableStat(main(), c, g_sCurPeriod, MakeWorkBase(g_sOperatorCode, QStringLiteral("2"))).rows.isEmpty());
}

// Works with fixed amounts small enough to follow by hand and asks for department 01 alone.
// Department 02 has its own openings, purchases and payments, which would show in the balances if
// the department were left out of any part of the query.
TEST_P(Ledgers, APayablesLedgerOfOneDepartmentRunsOnFromPeriodToPeriod)
{
    // The second period has to exist before its openings are deleted and written below.
    ASSERT_TRUE(CarryOverPeriod(MainConnection(), kPeriods[0], kPeriods[1], kEnds[0]).ok);
    // Department 01 and 02 buy from S1 and pay it; each period's opening per department is
    // the previous closing of that department.
    for (const QString &p : {kPeriods[0], kPeriods[1]})
        main().run(QStringLiteral("delete from tb%1_yfyhj").arg(p));
    main().run(
        QStringLiteral("insert into tb202301_yfyhj(f_bmbm,f_gysbm,f_qcswje,f_qcjsje) values('01','S1',100,80),('02','S1',1000,900)"));
    main().run(
        QStringLiteral("insert into tb202302_yfyhj(f_bmbm,f_gysbm,f_qcswje,f_qcjsje) values('01','S1',145,114),('02','S1',1230,1020)"));
    // Stores a purchase twice, as an in-store line with a tenth of the amount as tax and as an
    // invoice at four fifths of it. The two bases therefore give different balances: an amount of
    // 50 counts 55 by goods and 40 + 4 = 44 by settlement.
    auto bought = [&](const QString &p, const char *number, const char *date, const char *dept, double amount) {
        main().run(QStringLiteral("insert into tb%1_clrk(f_djh,f_dnxh,f_rkrq,f_ckbm,f_cwbm,f_clbm,f_bmbm,f_gysbm,f_je,f_sj,f_scbz) "
                                  "values(?,1,?,'01','A','001',?,'S1',?,?,'0')")
                       .arg(p),
                   {QString::fromLatin1(number), QString::fromLatin1(date), QString::fromLatin1(dept), amount, amount / 10});
        main().run(QStringLiteral("insert into tb%1_jhfp(f_djh,f_dnxh,f_gysbm,f_djrq,f_ckbm,f_bmbm,f_clbm,f_je,f_jxsj,f_stdsl,f_bz,f_scbz) "
                                  "values(?,1,'S1',?,'01',?,'001',?,?,1,'','0')")
                       .arg(p),
                   {QString::fromLatin1(number), QString::fromLatin1(date), QString::fromLatin1(dept), amount * 0.8, amount * 0.08});
    };
    auto paid = [&](const QString &p, const char *number, const char *date, const char *dept, int method, double amount) {
        main().run(
            QStringLiteral("insert into tb%1_fkmx(f_djh,f_djrq,f_fkbm,f_gysbm,f_fkfs,f_fkje,f_scbz) values(?,?,?,'S1',?,?,'0')").arg(p),
            {QString::fromLatin1(number), QString::fromLatin1(date), QString::fromLatin1(dept), method, amount});
    };
    bought(kPeriods[0], "R1", "20230110", "01", 50);
    bought(kPeriods[0], "R2", "20230112", "02", 300);
    paid(kPeriods[0], "K1", "20230115", "01", 1, 10);
    paid(kPeriods[0], "K2", "20230116", "02", 0, 100);
    bought(kPeriods[1], "R3", "20230205", "01", 20);
    paid(kPeriods[1], "K3", "20230206", "02", 1, 50);

    // For department 01 by goods: 100 opening, plus 55 is 155, less a payment of 10 is 145. The
    // second period opens at 145 and adds 22 to reach 167, which the totals row repeats. By
    // settlement the steps are 80, 124, 114, then 114 and 131.60.
    struct Case {
        const char *name;
        int basis;
        const char *supplier;
        QStringList balances; // after every row, the totals row last
    } cases[] = {
        {"supplier by goods", 0, "S1", {"100.00", "155.00", "145.00", "145.00", "167.00", "167.00"}},
        {"all by goods", 0, "", {"100.00", "155.00", "145.00", "145.00", "167.00", "167.00"}},
        {"supplier by settlement", 1, "S1", {"80.00", "124.00", "114.00", "114.00", "131.60", "131.60"}},
    };
    // The balances are compared as texts, so the number of decimals has to be fixed before the
    // grid is filled.
    g_iAmountDecimals = 2;
    for (const Case &k : cases) {
        TPayableLedgerConditions c;
        c.periods = {kPeriods[0], kPeriods[1]};
        c.basis = k.basis;
        c.supplierCode = QString::fromLatin1(k.supplier);
        c.departmentCode = QStringLiteral("01");
        const TStatRows rows = BuildPayableLedgerRows(main(), c, MakeWorkBase(g_sOperatorCode, QStringLiteral("5")),
                                                      [](const QString &code) { return IsLeafSupplier(MainConnection(), code); });
        const TLedgerGrid g = FillPayableLedgerGrid(rows, QStringLiteral("2023"));
        QStringList balances;
        for (const QStringList &row : g.cells)
            balances << row[6];
        EXPECT_EQ(balances, k.balances) << k.name;
    }
}

// A pair of department and supplier may have no row in the first period of the range, or no
// opening row at all. The test places such pairs in the second and third periods and expects their
// purchases and payments in full with an opening of 0.
TEST_P(Ledgers, PayablesStatisticsCountPairsFirstUsedInALaterPeriod)
{
    // All three periods are made first. Their openings and daily rows are then cleared, so that a
    // pair has an opening row just where this test writes one.
    for (int p = 1; p < 3; ++p)
        ASSERT_TRUE(CarryOverPeriod(MainConnection(), kPeriods[p - 1], kPeriods[p], kEnds[p - 1]).ok);
    for (const QString &p : kPeriods) {
        main().run(QStringLiteral("delete from tb%1_yfyhj").arg(p));
        main().run(QStringLiteral("delete from tb%1_yfrhj").arg(p));
    }
    // Takes the amounts in the order goods, invoices, payments, and hides the fixture's day()
    // within this test.
    auto day = [&](int p, const char *d, const char *dept, const char *supplier, double bought, double invoiced, double paid) {
        main().run(
            QStringLiteral("insert into tb%1_yfrhj(f_rq,f_bmbm,f_gysbm,f_brrkje,f_brfpje,f_brfk) values(?,?,?,?,?,?)").arg(kPeriods[p]),
            {kPeriods[p] + QString::fromLatin1(d), QString::fromLatin1(dept), QString::fromLatin1(supplier), bought, invoiced, paid});
    };
    // S1 of department 01 from the first period on; department 02 buys from S1 and T02 only
    // from the second period (with period rows there), S2 only in the third, whose period
    // row is missing.
    main().run(QStringLiteral("insert into tb202301_yfyhj(f_bmbm,f_gysbm,f_qcswje,f_qcjsje) values('01','S1',100,90)"));
    // The 5th lies before the range that starts on the 10th, so it goes into the opening of S1:
    // 100 + 7 - 1 = 106 by goods and 90 + 6 - 1 = 95 by invoices.
    day(0, "05", "01", "S1", 7, 6, 1);
    day(0, "20", "01", "S1", 10, 9, 2);
    main().run(QStringLiteral("insert into tb202302_yfyhj(f_bmbm,f_gysbm,f_qcswje,f_qcjsje) values('02','S1',0,0),('02','T02',0,0)"));
    day(1, "03", "02", "S1", 20, 18, 5);
    day(1, "04", "02", "T02", 30, 28, 4);
    day(2, "10", "01", "S2", 40, 38, 3);
    day(2, "25", "01", "S2", 50, 48, 6); // after the range

    // The two-element arrays are indexed by basis, goods first and invoices second. The payment is
    // the same for both. S1, for example, buys 10 + 20 = 30 by goods and 9 + 18 = 27 by invoices
    // and pays 2 + 5 = 7.
    struct Expect {
        const char *code;
        double opening[2], bought[2], paid;
    };
    struct Case {
        const char *name;
        int kind;
        QList<Expect> rows;
    } cases[] = {
        {"per supplier", 0, {{"S1", {106, 95}, {30, 27}, 7}, {"S2", {0, 0}, {40, 38}, 3}, {"T02", {0, 0}, {30, 28}, 4}}},
        {"per class", 1, {{"S", {106, 95}, {70, 65}, 10}, {"T", {0, 0}, {30, 28}, 4}}},
    };
    // Class S and the level of its two suppliers are set in the archive of the current period, the
    // one handed to the search. The result per class then has S with 30 + 40 = 70 by goods beside
    // T.
    main().run(QStringLiteral("insert into tb%1_gysda(f_gysbm,f_gysmc,f_jb,f_mj) values('S','甲类',1,0)").arg(g_sCurPeriod));
    main().run(QStringLiteral("update tb%1_gysda set f_jb = 2 where f_gysbm in ('S1','S2')").arg(g_sCurPeriod));
    auto checkCase = [&](const Case &k, int basis) {
        {
            TPayableStatConditions c;
            c.beginDate = QStringLiteral("20230110");
            c.endDate = QStringLiteral("20230320");
            c.basis = basis;
            c.resultKind = k.kind;
            const TStatRows rows = SearchPayableStat(main(), c, g_sCurPeriod, MakeWorkBase(g_sOperatorCode, QStringLiteral("3")));
            const std::string at = std::string(k.name) + " basis " + std::to_string(basis);
            ASSERT_EQ(rows.rows.size(), k.rows.size()) << at;
            for (int i = 0; i < rows.rows.size(); ++i) {
                const Expect &e = k.rows[i];
                EXPECT_EQ(rows.text(i, "f_gysbm"), QString::fromLatin1(e.code)) << at;
                EXPECT_NEAR(rows.number(i, "f_qcyf"), e.opening[basis], 1e-9) << at << e.code;
                EXPECT_NEAR(rows.number(i, "f_bqgj"), e.bought[basis], 1e-9) << at << e.code;
                EXPECT_NEAR(rows.number(i, "f_bqfk"), e.paid, 1e-9) << at << e.code;
                EXPECT_NEAR(rows.number(i, "f_qmyf"), e.opening[basis] + e.bought[basis] - e.paid, 1e-9) << at << e.code;
            }
        }
    };
    for (const Case &k : cases)
        for (int basis = 0; basis < 2; ++basis)
            checkCase(k, basis);
    // The department filter narrows the pairs of every period too.
    TPayableStatConditions c;
    c.beginDate = QStringLiteral("20230110");
    c.endDate = QStringLiteral("20230320");
    c.department = {true, QStringLiteral("02")};
    const TStatRows rows = SearchPayableStat(main(), c, g_sCurPeriod, MakeWorkBase(g_sOperatorCode, QStringLiteral("4")));
    ASSERT_EQ(rows.rows.size(), 2);
    // Of S1 just department 02's purchase of 20 less 5 paid remains, without the opening of
    // department 01. T02 closes at 30 - 4 = 26.
    EXPECT_NEAR(rows.number(0, "f_qmyf"), 15, 1e-9);
    EXPECT_NEAR(rows.number(1, "f_qmyf"), 26, 1e-9);
}

// Works below the window: loading the two lists, comparing the ticked sums and deleting. The cases
// of the sums need no database rows; the deletes are checked by counting what is left in both
// tables.
TEST_P(Ledgers, TickoffTakesSumsAsShownAndDeletesBothOrNone)
{
    g_iAmountDecimals = 2;
    // The same four documents go into both tables, the first being the invoice list and the second
    // the in-store bills. The doubled quote stores the number C'1, which a statement pasted
    // together from texts would stumble over.
    for (const char *t : {"tbztmx", "tbzgmx"})
        main().run(QStringLiteral("insert into %1(f_djh,f_gysbm,f_djrq,f_bmbm,f_gjje,f_jxsj,f_bz) "
                                  "values('A1','S1','20230102','01',0.1,0,''),('A2','S1','20230101','01',0.2,0,''),"
                                  "('B1','S2','20230103','02',5,0,''),('C''1','S1','20230104','0101',1,0,'')")
                       .arg(QString::fromLatin1(t)));
    const QList<TTickoffDocument> invoices = LoadTickoffDocuments(main(), true, QStringLiteral("01"), QStringLiteral("S1"));
    ASSERT_EQ(invoices.size(), 3); // the department prefix also takes 0101
    // The list is ordered by date and not by number: A2 is dated a day before A1.
    EXPECT_EQ(invoices[0].number, QStringLiteral("A2"));
    EXPECT_EQ(invoices[0].amount, QStringLiteral("0.20"));
    EXPECT_TRUE(LoadTickoffDocuments(main(), true, QStringLiteral("01"), QStringLiteral("S' or '1'='1")).isEmpty());

    struct Case {
        QStringList in, bills;
        TTickoffCheck check;
        const char *message;
    };
    // Amounts are given as the texts shown in the lists. 0.10 and 0.20 must agree with 0.30,
    // although 0.1 + 0.2 is not exactly 0.3 in binary numbers. In the last case 3.00 against 2.99
    // has to be found different by one cent.
    const QList<Case> cases = {
        {{}, {QStringLiteral("1.00")}, TTickoffCheck::NothingTicked, "请选定要勾兑的进货发票和入库单"},
        {{QStringLiteral("0.10"), QStringLiteral("0.20")},
         {QStringLiteral("0.30")},
         TTickoffCheck::SumsAgree,
         "进货发票金额与入库单金额一致，您确定要勾兑吗？"},
        {{QStringLiteral("0.10")},
         {QStringLiteral("0.30")},
         TTickoffCheck::SumsDiffer,
         "选定的进货发票金额与入库单金额不一致，\r相差0.2元！"},
        {{QStringLiteral("1.00"), QStringLiteral("2.00")},
         {QStringLiteral("1.50"), QStringLiteral("1.49")},
         TTickoffCheck::SumsDiffer,
         "选定的进货发票金额与入库单金额不一致，\r相差0.01元！"},
    };
    for (const Case &k : cases) {
        const TTickoffVerdict v = CheckTickedSums(k.in, k.bills, 2);
        EXPECT_EQ(v.check, k.check);
        EXPECT_EQ(v.message, QString::fromUtf8(k.message));
    }

    // Both tables lose the ticked rows, a number with a quote included.
    auto listed = [&](bool invoiceList, const QStringList &numbers) {
        // Loads the list afresh and picks by number, because the delete takes whole documents as
        // they were loaded and not bare numbers.
        QList<TTickoffDocument> picked;
        for (const TTickoffDocument &d : LoadTickoffDocuments(main(), invoiceList, QString(), QString()))
            if (numbers.contains(d.number))
                picked.append(d);
        return picked;
    };
    ASSERT_TRUE(DeleteTickedDocuments(main(), billtest::kPeriod, listed(true, {QStringLiteral("A1"), QStringLiteral("C'1")}),
                                      listed(false, {QStringLiteral("A2")}))
                    .ok());
    // Each table held four rows: two invoices and one bill were ticked, which leaves two and
    // three.
    EXPECT_EQ(main().scalar(QStringLiteral("select count(*) from tbztmx")).toInt(), 2);
    EXPECT_EQ(main().scalar(QStringLiteral("select count(*) from tbzgmx")).toInt(), 3);
    // A failing second delete keeps the first side too, and says so in plain words.
    const QList<TTickoffDocument> invoice = listed(true, {QStringLiteral("A2")});
    // Both documents have to be loaded before the table is dropped, as they could not be read
    // afterwards.
    const QList<TTickoffDocument> bill = listed(false, {QStringLiteral("B1")});
    main().run(QStringLiteral("drop table tbzgmx"));
    const TServiceResult failed = DeleteTickedDocuments(main(), billtest::kPeriod, invoice, bill);
    EXPECT_EQ(failed.status, TServiceResult::Failed);
    EXPECT_EQ(failed.message, QStringLiteral("勾兑出错"));
    // Still two invoices, so the ticked A2 is there and the first delete did not outlive the
    // second one's failure.
    EXPECT_EQ(main().scalar(QStringLiteral("select count(*) from tbztmx")).toInt(), 2);
    EXPECT_FALSE(main().inTransaction());
}

// Compares the whole text of the chart file, byte for byte, with one built by hand for a month by
// days and a year by months, then checks the two refusals and the payables chart.
TEST_P(Ledgers, ChartFileHasEveryPointInDayAndMonthMode)
{
    // Clears the daily stock rows, so that the four inserted below are the sole source of the
    // points.
    main().run(QStringLiteral("delete from tb202301_clrhj"));
    main().run(QStringLiteral("insert into tb202301_clrhj(f_rq,f_ckbm,f_cwbm,f_clbm,f_rksl,f_rkje,f_yrsl,f_yrje,f_qtsrsl) values"
                              "('20230103','01','A','001',2,20.5,0,0,0),('20230103','02','A','002',3,30,7,70,0),"
                              "('20230117','01','A','001',1.25,0,0,0,4),('20230109','0101','','003',9,90,0,0,0)"));
    TChartConditions c;
    c.year = 2023;
    c.month = 1;
    // Numbers of the chosen series in the stock chart's list. The chosen ones are numbered anew in
    // the file, from 1 to 3.
    c.series = {0, 8, 14}; // 入库数量, 移入数量, 其它收入数量
    // Store and position are matched by their beginnings. Store 0101 would pass the first filter,
    // but its row has an empty position and so stays out of the daily chart.
    c.store = {true, QStringLiteral("0")};
    c.position = {true, QStringLiteral("A")};
    TChartData d = BuildChartData(main(), TChartKind::Stock, c, g_sCurPeriod, MakeWorkBase(g_sOperatorCode, QStringLiteral("3")));
    EXPECT_FALSE(main().inTransaction());
    ASSERT_TRUE(d.refusal.isEmpty()) << d.refusal.toStdString();
    // The file begins with the number of points and the number of series, then the point labels,
    // then the series names with their count in front, each on a line of its own.
    QString expected = QStringLiteral("31\r\n3\r\n");
    for (int p = 1; p <= 31; ++p)
        expected += QString::number(p).rightJustified(2, QLatin1Char('0')) + QStringLiteral("日|");
    expected += QStringLiteral("\r\n3|入库数量|移入数量|其它收入数量|\r\n");
    // Days that have a value; the others are 0. On the 3rd the two store rooms add up to 2 + 3 = 5
    // received and 0 + 7 = 7 moved in.
    const QMap<int, QStringList> values = {{3, {QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("0")}},
                                           {17, {QStringLiteral("1.25"), QStringLiteral("0"), QStringLiteral("4")}}};
    // One line per value as point, series, value, with all days of a series before the next
    // series: the 3rd of the first series is "3|1|5".
    for (int s = 0; s < 3; ++s)
        for (int p = 1; p <= 31; ++p)
            expected += QStringLiteral("%1|%2|%3\r\n").arg(p).arg(s + 1).arg(values.contains(p) ? values[p][s] : QStringLiteral("0"));
    // Compared as GBK bytes, since the labels and series names are Chinese and the file holds them
    // in that encoding.
    EXPECT_EQ(d.fileText, mv::toGbk(expected));
    // An empty text means that the file was written; otherwise the text says why not.
    ASSERT_TRUE(WriteChartDataFile(d.fileText).isEmpty());
    QFile f(GetChartDataFileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), d.fileText);

    // Month mode: 12 points, January only.
    c.month = 0;
    c.series = {1};
    c.store = {};
    c.position = {};
    d = BuildChartData(main(), TChartKind::Stock, c, g_sCurPeriod, MakeWorkBase(g_sOperatorCode, QStringLiteral("4")));
    QString month = QStringLiteral(
        "12\r\n1\r\n01月|02月|03月|04月|05月|06月|07月|08月|09月|10月|11月|12月|\r\n1|入库金额|\r\n1|1|140.5\r\n");
    for (int p = 2; p <= 12; ++p)
        month += QStringLiteral("%1|1|0\r\n").arg(p);
    EXPECT_EQ(d.fileText, mv::toGbk(month));

    // Refusals: no period in the year, nothing in the month.
    c.year = 2031;
    EXPECT_EQ(BuildChartData(main(), TChartKind::Stock, c, g_sCurPeriod, MakeWorkBase(g_sOperatorCode, QStringLiteral("5"))).refusal,
              QStringLiteral("你选择所在的年内没有任何期的数据！"));
    c.year = 2023;
    c.month = 2;
    EXPECT_EQ(BuildChartData(main(), TChartKind::Stock, c, g_sCurPeriod, MakeWorkBase(g_sOperatorCode, QStringLiteral("6"))).refusal,
              QStringLiteral("没有任何数据,不能图象输出！"));

    // The payables chart: February of a year without a leap day has 28 points.
    main().run(QStringLiteral("insert into tb202301_yfrhj(f_rq,f_bmbm,f_gysbm,f_brrkje,f_brfk,f_brfpje) "
                              "values('20230201','01','S1',10,2,0),('20230201','02','S2',5,0,1)"));
    // The month is still February from the refusal before. The two rows are dated there although
    // they lie in the January period's table, and the supplier filter S takes both S1 and S2.
    c.series = {0, 1};
    c.supplier = {true, QStringLiteral("S")};
    d = BuildChartData(main(), TChartKind::Payable, c, g_sCurPeriod, MakeWorkBase(g_sOperatorCode, QStringLiteral("7")));
    ASSERT_TRUE(d.refusal.isEmpty());
    const QStringList lines = mv::fromGbk(d.fileText).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines[0], QStringLiteral("28"));
    EXPECT_EQ(lines[3], QStringLiteral("2|本日入库金额|本日付款|"));
    EXPECT_EQ(lines[4], QStringLiteral("1|1|15"));
    // The first four lines are the head, so the second series starts 28 lines after the first one,
    // at index 32. Its first day is 2 + 0 = 2.
    EXPECT_EQ(lines[4 + 28], QStringLiteral("1|2|2"));
    // Four head lines, 28 points for each of two series, and the empty piece that split() leaves
    // after the last line break.
    EXPECT_EQ(lines.size(), 4 + 2 * 28 + 1);
}

// Opens the ledger windows through their condition dialogs with scripted answers, steps between
// materials, follows rows to their bills and checks how a choice in the tree is turned into code
// and name.
TEST_P(Ledgers, LedgerWindowsRunFromTheirDialogsStepAndOpenBills)
{
    // One receipt and one issue in the first period, so that the ledger has a row of each kind to
    // open.
    ASSERT_TRUE(saveBill(0, 0, QStringLiteral("00000001")).ok());
    ASSERT_TRUE(saveBill(1, 0, QStringLiteral("00000002")).ok());
    QStringList messages;
    // The dialog chooses material 002 (found through 定位) when it is shown.
    std::function<void(QDialog *)> onDialog;
    // Modal windows are handed to onDialog and then accepted, while message texts are collected
    // and answered with OK. onDialog is captured by reference, so giving it a new function later
    // changes what this answerer does.
    mv::setDialogAnswerer([&](const mv::DialogRequest &r) {
        mv::DialogReply reply;
        if (r.kind == mv::DialogKind::Modal) {
            if (onDialog)
                onDialog(r.dialog);
            reply.code = QDialog::Accepted;
            return reply;
        }
        messages << r.text;
        reply.code = mv::IDOK;
        return reply;
    });
    onDialog = [&](QDialog *d) {
        // The lookup is opened from within the condition dialog and comes through the same
        // answerer, so this function is entered a second time while the first call is still
        // waiting in btnLookupClick().
        if (auto *lookup = dynamic_cast<TfrmArchiveLookup *>(d)) {
            lookup->checks[1]->setChecked(true);
            lookup->edits[1]->setText(QStringLiteral("%")); // a typed "%" finds nothing
            return;
        }
        auto *dialog = dynamic_cast<TfrmGoodsDetailAccountCondition *>(d);
        ASSERT_NE(dialog, nullptr);
        dialog->btnLookupClick();
        EXPECT_TRUE(dialog->FoundCodes.isEmpty());
        // The hits are set by hand, standing on the first. The button for the next hit has to move
        // to 002 and leave that as the one selected entry.
        dialog->FoundCodes = {QStringLiteral("001"), QStringLiteral("002")};
        dialog->FoundIndex = 0;
        dialog->btnNextClick();
        ASSERT_EQ(dialog->SelectedTexts().size(), 1);
        EXPECT_TRUE(dialog->SelectedTexts().first().startsWith(QStringLiteral("002 ")));
    };
    ShowStatCondition<TfrmGoodsDetailAccount>(1);
    // A guarded pointer, which becomes null if the window is destroyed, so a stale address is not
    // used by the checks below.
    QPointer<TfrmGoodsDetailAccount> w = TfrmGoodsDetailAccount::Instance();
    ASSERT_TRUE(w) << messages.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(w->MaterialCodes, QStringList{QStringLiteral("002")});
    EXPECT_EQ(w->Periods, QStringList{QStringLiteral("202301")});
    EXPECT_EQ(w->asg->Cells(2, 1), QStringLiteral("第202301期"));
    EXPECT_EQ(cutCells(*w->asg), QStringList{});
    EXPECT_EQ(w->lblGoodsbm->text(), QStringLiteral("002"));

    // 后户 steps to 003, 前户 back; before the first material it says so.
    w->BtnNextGoodClick();
    EXPECT_EQ(w->MaterialCodes, QStringList{QStringLiteral("003")});
    // 00 is the class above the first material, so there is nothing before it to step back to.
    w->MaterialCodes = {QStringLiteral("00")};
    messages.clear();
    w->BtnPreGoodClick();
    EXPECT_EQ(messages, QStringList{QStringLiteral("已经是第一户了")});

    // A bill row opens its bill through the opener; opening and totals rows do nothing.
    QStringList opened;
    const TLedgerBillOpener saved = LedgerBillOpener();
    LedgerBillOpener() = [&](const QString &caption, const QString &period, const QString &number) { opened << caption + period + number; };
    w->MaterialCodes = {QStringLiteral("001")};
    w->Run();
    // Goes through every row under the heading, openings and totals included. Those have no
    // complete key, so they must add nothing to the list.
    for (int r = 1; r < w->asg->RowCount(); ++r)
        w->OpenLedgerRowBill(r);
    LedgerBillOpener() = saved;
    QStringList expected;
    // The expected calls are worked out from what the grid shows: column 3 tells receipts from
    // issues and column 2 holds the bill number.
    for (int r = 1; r < w->asg->RowCount(); ++r)
        if (w->asg->Cells(3, r).startsWith(QStringLiteral("入库")))
            expected << QStringLiteral("入库单查询202301") + w->asg->Cells(2, r);
        else if (w->asg->Cells(3, r).startsWith(QStringLiteral("出库")))
            expected << QStringLiteral("领料单查询202301") + w->asg->Cells(2, r);
    EXPECT_EQ(opened, expected);
    // Enter in the dialog's fields answers 确定, not 定位 beside the list.
    {
        TfrmGoodsDetailAccountCondition shown;
        shown.show();
        EXPECT_TRUE(shown.btnOk->isDefault());
        EXPECT_FALSE(shown.btnLookup->isDefault());
    }
    // The root chosen alone stands for all materials.
    {
        // A new condition dialog has its root selected, and taking that over gives one empty code,
        // the sign for all materials.
        TfrmGoodsDetailAccountCondition all;
        w->TakeConditions(all);
        EXPECT_EQ(w->MaterialCodes, QStringList{QString()});
        // A name with spaces is taken whole, not cut at its first space.
        all.tnt->clearSelection();
        // The entry's text is code and name in one. The cut comes at the first space, so "009" is
        // the code and everything after it, with spaces, quote and percent sign, is the name. The
        // tree owns the new entry.
        auto *spaced = new QTreeWidgetItem(all.tnt->topLevelItem(0), QStringList{QStringLiteral("009 O'螺丝 M8 100%")});
        spaced->setSelected(true);
        w->TakeConditions(all);
        EXPECT_EQ(w->MaterialCodes, QStringList{QStringLiteral("009")});
        EXPECT_EQ(w->MaterialNames, QStringList{QStringLiteral("O'螺丝 M8 100%")});
    }
    w->close();

    // The payables ledger of all suppliers by settlement.
    onDialog = [&](QDialog *d) {
        auto *dialog = dynamic_cast<TfrmPayableDetailAccountCondition *>(d);
        ASSERT_NE(dialog, nullptr);
        dialog->rbnInvoice->setChecked(true);
    };
    ShowStatCondition<TfrmPayableDetailAccount>(1);
    QPointer<TfrmPayableDetailAccount> p = TfrmPayableDetailAccount::Instance();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Basis, 1);
    EXPECT_TRUE(p->SupplierCode.isEmpty());
    EXPECT_EQ(p->lblSupplierName->text(), QStringLiteral("所有供应商"));
    // The receipt saved above has no invoice, so by settlement nothing moves: row 1 is the
    // period's opening and row 2 already the totals.
    EXPECT_EQ(p->asg->Cells(2, 2), QStringLiteral("总发生额"));
    EXPECT_EQ(cutCells(*p->asg), QStringList{});
    {
        TfrmPayableDetailAccountCondition spaced;
        spaced.tnt->clearSelection();
        (new QTreeWidgetItem(spaced.tnt->topLevelItem(0), QStringList{QStringLiteral("S9 O'Brien 五金 100%_特价")}))->setSelected(true);
        p->TakeConditions(spaced);
        EXPECT_EQ(p->SupplierCode, QStringLiteral("S9"));
        EXPECT_EQ(p->SupplierName, QStringLiteral("O'Brien 五金 100%_特价"));
    }
    p->close();
    // The answerer refers to variables of this test and has to be taken out before they go.
    mv::setDialogAnswerer({});
}

// Presses the button of the payables chart through each of its refusals and then once with valid
// choices. The chart display is replaced by a counter, which must stay at 0 until a file has been
// written.
TEST_P(Ledgers, ChartWindowsShowTheChartOnlyAfterAWrittenFile)
{
    main().run(
        QStringLiteral("insert into tb202301_yfrhj(f_rq,f_bmbm,f_gysbm,f_brrkje,f_brfk,f_brfpje) values('20230105','01','S1',10,2,0)"));
    int shown = 0;
    const std::function<void()> saved = ChartDisplayer();
    ChartDisplayer() = [&] { ++shown; };
    QStringList messages;
    mv::setDialogAnswerer([&](const mv::DialogRequest &r) {
        messages << r.text;
        return mv::DialogReply{mv::IDOK, {}};
    });
    TfrmPayAbleStatChart chart;
    chart.btnOkClick(); // no mode
    // Each step below repairs the fault of the step before and leaves the next one in place, so
    // each press of the button brings exactly one new message.
    chart.cbx_Month->setChecked(true);
    chart.SpinEdit2->setValue(1);
    for (QCheckBox *b : std::as_const(chart.SeriesBoxes))
        b->setChecked(false);
    chart.btnOkClick(); // no series
    chart.SeriesBoxes[0]->setChecked(true);
    chart.cbx_Year->setChecked(true);
    chart.SpinEdit1->setValue(2031);
    chart.btnOkClick(); // no period in the year
    chart.SpinEdit1->setValue(2023);
    chart.SpinEdit2->setValue(2);
    // Puts something into the file first; otherwise an empty file after the refusal would prove
    // nothing.
    ASSERT_TRUE(stats::WriteChartDataFile("1\r\n").isEmpty());
    chart.btnOkClick(); // nothing in February: the last chart's file is emptied
    {
        QFile emptied(stats::GetChartDataFileName());
        ASSERT_TRUE(emptied.open(QIODevice::ReadOnly));
        EXPECT_TRUE(emptied.readAll().isEmpty());
    }
    EXPECT_EQ(messages, (QStringList{QStringLiteral("请选择统计方式"), QStringLiteral("统计项目没有选择！"),
                                     QStringLiteral("你选择所在的年内没有任何期的数据！"), QStringLiteral("没有任何数据,不能图象输出！")}));
    EXPECT_EQ(shown, 0);
    chart.SpinEdit2->setValue(1);
    chart.btnOkClick();
    EXPECT_EQ(shown, 1);
    // Still the four messages of the refusals: the successful run says nothing.
    EXPECT_EQ(messages.size(), 4);
    QFile f(stats::GetChartDataFileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Day 5 of the first series with its value of 10, from the single row inserted at the start.
    EXPECT_TRUE(f.readAll().contains("5|1|10\r\n"));
    ChartDisplayer() = saved;
    mv::setDialogAnswerer({});
    EXPECT_FALSE(main().inTransaction());
}

// Takes the payables statistics window through a good search and a failing one, then the tick-off
// window through its three answers, from nothing ticked to both lists emptied.
TEST_P(Ledgers, PayablesStatisticsAndTickoffWindows)
{
    // Different openings for the two bases, 100 by goods and 80 by settlement, so the numbers
    // below tell which one the window used.
    main().run(QStringLiteral("insert into tb202301_yfyhj(f_bmbm,f_gysbm,f_qcswje,f_qcjsje) values('02','S2',100,80)"));
    main().run(QStringLiteral("insert into tb202301_yfrhj(f_rq,f_bmbm,f_gysbm,f_brrkje,f_brfpje,f_brfk) "
                              "values('20230103','02','S2',10,20,5),('20230120','02','S2',1,2,3)"));
    QStringList messages;
    // The one modal window expected here is the condition dialog. It is given a range that starts
    // after the first daily row, so that row has to be added to the opening, and the settlement
    // basis.
    mv::setDialogAnswerer([&](const mv::DialogRequest &r) {
        if (r.kind == mv::DialogKind::Modal) {
            auto *d = dynamic_cast<TfrmPayableStatCondition *>(r.dialog);
            d->SetDates(QStringLiteral("20230110"), QStringLiteral("20230131"));
            d->rbnAccount->setChecked(true);
            return mv::DialogReply{QDialog::Accepted, {}};
        }
        messages << r.text;
        return mv::DialogReply{mv::IDOK, {}};
    });
    ShowStatCondition<TfrmPayableStat>(1);
    QPointer<TfrmPayableStat> w = TfrmPayableStat::Instance();
    ASSERT_TRUE(w);
    ASSERT_EQ(w->rst.rows().size(), 1) << messages.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(w->rst.rows()[0][0].toString(), QStringLiteral("S2"));
    // Column 2 is the opening: 80 plus the invoice of 20 less the payment of 5 from the 3rd is 95.
    // Column 5 is the closing: 95 + 2 - 3 = 94.
    EXPECT_NEAR(w->rst.rows()[0][2].toDouble(), 80 + 20 - 5, 1e-9);
    EXPECT_NEAR(w->rst.rows()[0][5].toDouble(), 80 + 20 - 5 + 2 - 3, 1e-9);
    EXPECT_EQ(w->lblStatMethod->text(), QStringLiteral("按结算统计"));
    // A period's daily payables that cannot be copied: the window says so and keeps its rows.
    main().run(QStringLiteral("drop table tb202301_yfrhj"));
    messages.clear();
    w->btnSearch->click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("初始化数据失败")});
    // The row of the good search is still held after the failed one.
    EXPECT_EQ(w->rst.rows().size(), 1);
    EXPECT_FALSE(main().inTransaction());
    w->close();

    // Tick-off: one invoice against two bills whose sums agree as shown.
    main().run(
        QStringLiteral("insert into tbztmx(f_djh,f_gysbm,f_djrq,f_bmbm,f_gjje,f_jxsj,f_bz) values('F1','S1','20230102','01',0.3,0,'')"));
    main().run(QStringLiteral("insert into tbzgmx(f_djh,f_gysbm,f_djrq,f_bmbm,f_gjje,f_jxsj,f_bz) "
                              "values('R1','S1','20230101','01',0.1,0,''),('R2','S1','20230103','01',0.2,0,'')"));
    g_iAmountDecimals = 2;
    messages.clear();
    // Built after the rows are stored and the decimals are set, because the lists are read when
    // the window is made.
    TfrmHalfwayAndTempEstimateTickoff t;
    EXPECT_EQ(t.cbbBm->currentText(), QStringLiteral("01 生产部"));
    ASSERT_EQ(t.fpgrid->topLevelItemCount(), 1);
    ASSERT_EQ(t.rkdGrid->topLevelItemCount(), 2);
    // Dates and bill numbers are shown whole, not cut to "2023…".
    for (int column : {1, 2}) {
        // The width is noted first, since fitting the column to its contents changes it. The
        // original must have been at least as wide as the contents need.
        const int shown = t.rkdGrid->columnWidth(column);
        t.rkdGrid->resizeColumnToContents(column);
        EXPECT_GE(shown, t.rkdGrid->columnWidth(column)) << column;
    }
    // Three presses: with nothing ticked, with 0.30 against 0.10, and with 0.30 against 0.10 +
    // 0.20. Only the last asks for confirmation, and OK then deletes all three documents.
    t.btnTickoffClick();
    t.fpgrid->setCurrentItem(t.fpgrid->topLevelItem(0));
    // A double click ticks the current invoice, which is why the current item is set before.
    t.fpgridDblClick(t.fpgrid);
    t.rkdGrid->topLevelItem(0)->setCheckState(0, Qt::Checked);
    t.btnTickoffClick();
    t.rkdGrid->topLevelItem(1)->setCheckState(0, Qt::Checked);
    t.btnTickoffClick();
    EXPECT_EQ(messages, (QStringList{QStringLiteral("请选定要勾兑的进货发票和入库单"),
                                     QStringLiteral("选定的进货发票金额与入库单金额不一致，\r相差0.2元！"),
                                     QStringLiteral("进货发票金额与入库单金额一致，您确定要勾兑吗？")}));
    EXPECT_EQ(t.fpgrid->topLevelItemCount(), 0);
    EXPECT_EQ(t.rkdGrid->topLevelItemCount(), 0);
    EXPECT_EQ(main().scalar(QStringLiteral("select count(*) from tbzgmx")).toInt(), 0);
    mv::setDialogAnswerer({});
}

// The tick-off is a work window of a fixed size: Enter presses 勾兑 and Esc 取消 from the lists.
TEST_P(Ledgers, TickoffWindowTakesEnterAndEsc)
{
    main().run(
        QStringLiteral("insert into tbztmx(f_djh,f_gysbm,f_djrq,f_bmbm,f_gjje,f_jxsj,f_bz) values('F1','S1','20230102','01',0.3,0,'')"));
    main().run(
        QStringLiteral("insert into tbzgmx(f_djh,f_gysbm,f_djrq,f_bmbm,f_gjje,f_jxsj,f_bz) values('R1','S1','20230101','01',0.3,0,'')"));
    g_iAmountDecimals = 2;
    TfrmHalfwayAndTempEstimateTickoff t;
    t.show();
    // Lets the events of showing the window be handled before its size is read.
    QCoreApplication::processEvents();
    // A fixed size, so the work area gives it a minimise button only, large enough for what
    // it holds.
    EXPECT_EQ(t.minimumSize(), t.maximumSize());
    // Equal only when the window is at least as wide and as high as its smallest sensible size; a
    // shortfall in either direction would enlarge the left side.
    EXPECT_EQ(t.size().expandedTo(t.minimumSizeHint()), t.size());
    ASSERT_EQ(t.fpgrid->topLevelItemCount(), 1);
    ASSERT_EQ(t.rkdGrid->topLevelItemCount(), 1);
    t.fpgrid->topLevelItem(0)->setCheckState(0, Qt::Checked);
    t.rkdGrid->topLevelItem(0)->setCheckState(0, Qt::Checked);
    // Sends the key straight to the list, so the test covers what happens when the focus is there
    // and not on a button.
    const auto press = [](QWidget *target, int key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    };
    t.fpgrid->setFocus();
    press(t.fpgrid, Qt::Key_Escape);
    EXPECT_EQ(t.fpgrid->topLevelItem(0)->checkState(0), Qt::Unchecked) << "Esc is 取消";
    EXPECT_EQ(t.rkdGrid->topLevelItem(0)->checkState(0), Qt::Unchecked);

    // Esc has cleared both ticks, so they are set again before Enter is tried.
    t.fpgrid->topLevelItem(0)->setCheckState(0, Qt::Checked);
    t.rkdGrid->topLevelItem(0)->setCheckState(0, Qt::Checked);
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    press(t.rkdGrid, Qt::Key_Return);
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("进货发票金额与入库单金额一致，您确定要勾兑吗？")});
    EXPECT_EQ(t.fpgrid->topLevelItemCount(), 0) << "Enter is 勾兑";
    EXPECT_EQ(main().scalar(QStringLiteral("select count(*) from tbzgmx")).toInt(), 0);
}

// Another desktop changes or deletes a ticked invoice or in-store bill after the lists were
// loaded: the tick-off is refused as stale work, nothing is deleted, and the lists show what
// is stored now. Untouched documents tick off.
TEST_P(Ledgers, ATickoffOfDocumentsChangedSinceTheyWereShownIsRefused)
{
    g_iAmountDecimals = 2;
    struct Case {
        const char *name;
        // Runs on a second connection while the window still holds the documents as it loaded
        // them. A changed remark leaves the sums equal, so that case shows that the amount is not
        // all that is compared.
        const char *meanwhile; // what another desktop does, or nullptr
    };
    const Case cases[] = {
        {"invoice_changed", "update tbztmx set f_gjje=0.4 where f_djh='F1'"},
        {"invoice_remark_changed", "update tbztmx set f_bz='x' where f_djh='F1'"},
        {"invoice_deleted", "delete from tbztmx where f_djh='F1'"},
        {"bill_changed", "update tbzgmx set f_gjje=0.4 where f_djh='R1'"},
        {"untouched", nullptr},
    };
    for (const Case &c : cases) {
        // The window of the case before may have deleted one side, both or nothing, so both tables
        // are emptied and filled again.
        main().run(QStringLiteral("delete from tbztmx"));
        main().run(QStringLiteral("delete from tbzgmx"));
        main().run(QStringLiteral(
            "insert into tbztmx(f_djh,f_gysbm,f_djrq,f_bmbm,f_gjje,f_jxsj,f_bz) values('F1','S1','20230102','01',0.3,0,'')"));
        main().run(QStringLiteral(
            "insert into tbzgmx(f_djh,f_gysbm,f_djrq,f_bmbm,f_gjje,f_jxsj,f_bz) values('R1','S1','20230101','01',0.3,0,'')"));
        TfrmHalfwayAndTempEstimateTickoff t;
        ASSERT_EQ(t.fpgrid->topLevelItemCount(), 1);
        ASSERT_EQ(t.rkdGrid->topLevelItemCount(), 1);
        t.fpgrid->topLevelItem(0)->setCheckState(0, Qt::Checked);
        t.rkdGrid->topLevelItem(0)->setCheckState(0, Qt::Checked);
        if (c.meanwhile)
            openSecond(QStringLiteral("other"))->run(QString::fromLatin1(c.meanwhile));
        // Counted after the other desktop's change: 0 when it deleted the invoice, otherwise 1.
        // The refused tick-off must leave exactly this number.
        const int invoices = main().scalar(QStringLiteral("select count(*) from tbztmx")).toInt();
        mvtest::DialogScript script;
        // The first OK confirms the tick-off; the ones after it answer whatever else appears, here
        // the message about stale records.
        script.answer(mv::IDOK).always(mv::IDOK);
        t.btnTickoffClick();
        if (c.meanwhile) {
            EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("进货发票金额与入库单金额一致，您确定要勾兑吗？"), StaleRecordMessage()}))
                << c.name;
            EXPECT_EQ(main().scalar(QStringLiteral("select count(*) from tbztmx")).toInt(), invoices) << c.name;
            EXPECT_EQ(main().scalar(QStringLiteral("select count(*) from tbzgmx")).toInt(), 1) << c.name;
            EXPECT_EQ(t.fpgrid->topLevelItemCount(), invoices) << c.name << ": the lists show what is stored now";
        } else {
            EXPECT_EQ(script.texts(), QStringList{QStringLiteral("进货发票金额与入库单金额一致，您确定要勾兑吗？")});
            EXPECT_EQ(main().scalar(QStringLiteral("select count(*) from tbztmx")).toInt(), 0);
            EXPECT_EQ(main().scalar(QStringLiteral("select count(*) from tbzgmx")).toInt(), 0);
        }
        EXPECT_FALSE(main().inTransaction());
    }
}

// Another desktop is saving a change of a ticked invoice (its row of goods in transit taken
// back and written anew) when the tick-off runs: the tick-off waits for the invoice's lock,
// then finds the invoice changed and refuses; neither side is half ticked off.
TEST_P(Ledgers, ATickoffWaitsForAnInvoiceBeingSavedAndThenRefuses)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "desktops at once: the server database";
    main().run(
        QStringLiteral("insert into tbztmx(f_djh,f_gysbm,f_djrq,f_bmbm,f_gjje,f_jxsj,f_bz) values('F1','S1','20230102','01',0.3,0,'')"));
    main().run(
        QStringLiteral("insert into tbzgmx(f_djh,f_gysbm,f_djrq,f_bmbm,f_gjje,f_jxsj,f_bz) values('R1','S1','20230101','01',0.3,0,'')"));
    // Loaded before the other desktop starts, so these copies still carry the amount of 0.3.
    const QList<TTickoffDocument> invoices = LoadTickoffDocuments(main(), true, QString(), QString());
    const QList<TTickoffDocument> bills = LoadTickoffDocuments(main(), false, QString(), QString());
    ASSERT_EQ(invoices.size(), 1);
    ASSERT_EQ(bills.size(), 1);
    // The server process behind this test's own connection, which the other desktop is told about.
    const int self = main().scalar(QStringLiteral("select pg_backend_pid()")).toInt();
    // The other desktop locks the invoice first and then writes it anew with 0.4.
    // DeleteTickedDocuments() has to wait for that lock; reading before it was free would still
    // find 0.3 and take the documents for unchanged.
    apptest::HoldingDesktop other(databaseName(), self, [](mv::Connection &conn) {
        LockBill(conn, billtest::kPeriod, QStringLiteral("_jhfp"), QStringLiteral("F1"));
        conn.run(QStringLiteral("delete from tbztmx where f_djh='F1'"));
        conn.run(QStringLiteral(
            "insert into tbztmx(f_djh,f_gysbm,f_djrq,f_bmbm,f_gjje,f_jxsj,f_bz) values('F1','S1','20230102','01',0.4,0,'')"));
    });
    const TServiceResult r = DeleteTickedDocuments(main(), billtest::kPeriod, invoices, bills);
    // Ends the other desktop's part and brings back its error, if it had one, before the outcome
    // is judged.
    const QString otherError = other.finish();
    EXPECT_TRUE(otherError.isEmpty()) << otherError.toStdString();
    // Refused and not Failed: the database worked, but the documents were no longer those shown.
    EXPECT_EQ(r.status, TServiceResult::Refused);
    EXPECT_EQ(r.message, StaleRecordMessage());
    // The amount is the one the other desktop wrote, so its change came through whole, and the
    // bill on the other side is still there.
    EXPECT_DOUBLE_EQ(main().scalar(QStringLiteral("select f_gjje from tbztmx where f_djh='F1'")).toDouble(), 0.4);
    EXPECT_EQ(main().scalar(QStringLiteral("select count(*) from tbzgmx")).toInt(), 1);
    EXPECT_FALSE(main().inTransaction());
}

// The chart data file on a full disk: not told as written, and the last chart's file stays as
// it was, so no chart is ever drawn from an empty or cut file.
class ChartDataFile : public mvtest::WorkspaceTest {};

TEST_F(ChartDataFile, AFileThatCannotBeWrittenLeavesTheLastOneAsItWas)
{
    const QString folder = QDir::tempPath();
    // Puts a disk without free space in the place of the temporary folder, holding a short chart
    // file from before.
    mvtest::SmallDisk disk(folder, false, {{QStringLiteral("cyc.txt"), "1\r\n"}});
    if (!disk.skipReason.isEmpty())
        GTEST_SKIP() << disk.skipReason.toStdString();
    EXPECT_EQ(WriteChartDataFile("31\r\n1\r\n"),
              QStringLiteral("无法写入文件“%1”：文件夹“%2”磁盘空间不足").arg(GetChartDataFileName(), folder));
    // Apart from the disk's own filler, the old chart file has to be the sole file left, hidden
    // ones included, so a half-written file under another name would be noticed.
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    left.removeAll(QStringLiteral("filler"));
    EXPECT_EQ(left, QStringList{QStringLiteral("cyc.txt")});
    QFile last(GetChartDataFileName());
    ASSERT_TRUE(last.open(QIODevice::ReadOnly));
    EXPECT_EQ(last.readAll(), QByteArray("1\r\n"));
}

// The payables chart opened as its menu command opens it, January 2023 asked for by keys, with
// the series choice or the chart data file on a full disk: the window says what was not saved
// and why, and no chart is drawn.
class ChartWindowOnAFullDisk : public Ledgers {
protected:
    // Runs the chart once; the messages shown after the window itself.
    QStringList runChart(QStringList *captions)
    {
        // One purchase in January, so the chart has data and nothing but the full disk can stop
        // it.
        main().run(
            QStringLiteral("insert into tb202301_yfrhj(f_rq,f_bmbm,f_gysbm,f_brrkje,f_brfk,f_brfpje) values('20230105','01','S1',10,2,0)"));
        int shown = 0;
        const std::function<void()> saved = ChartDisplayer();
        ChartDisplayer() = [&] { ++shown; };
        // Fills the table of window openers that the menu command is looked up in;
        // ClearWindowOpeners() empties it again after the run.
        RegisterStatWindows();
        // The program's database is open: the command checks it as a user's start left it.
        g_sDBName = databaseName();
        mvtest::DialogScript script;
        // The first window to come up must be the chart itself, and this function works it with
        // keys. The message about the full disk comes while it is still open and gets the OK set
        // after this.
        script.answerWith([&](const mv::DialogRequest &r) {
            auto *chart = dynamic_cast<TfrmStatChart *>(r.dialog);
            EXPECT_TRUE(chart) << r.text.toStdString() << " " << r.caption.toStdString();
            // The cast failing means that another window came first, often a message. It is closed
            // as rejected, so that the test ends with a failure and not with a null pointer.
            if (!chart)
                return mv::DialogReply{QDialog::Rejected, {}};
            // Selects the old number with Ctrl+A first, so the typed text replaces it instead of
            // being added to it.
            const auto retype = [](QSpinBox *box, const QString &text) {
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(box, text);
            };
            QTest::keyClick(chart->cbx_Year, Qt::Key_Space);
            retype(chart->SpinEdit1, QStringLiteral("2023"));
            QTest::keyClick(chart->cbx_Month, Qt::Key_Space);
            retype(chart->SpinEdit2, QStringLiteral("1"));
            // A space toggles the box, so it is pressed only when the box is not ticked yet; the
            // choice of series may have been ticked from the start.
            if (!chart->SeriesBoxes[0]->isChecked())
                QTest::keyClick(chart->SeriesBoxes[0], Qt::Key_Space);
            // After the failed run the window is still there, and the second key closes it. Its
            // own result is passed on as the answer.
            QTest::keyClick(chart->btnOk, Qt::Key_Space);
            QTest::keyClick(chart->btnCancel, Qt::Key_Space);
            return mv::DialogReply{chart->result(), {}};
        });
        script.answer(mv::IDOK);
        FindWindowOpener(QStringLiteral("OpenPayableChartForm"))(QString());
        // The display and the openers are put back before the checks, so a failed check leaves
        // nothing of this run behind.
        ChartDisplayer() = saved;
        ClearWindowOpeners();
        EXPECT_EQ(shown, 0) << "no chart is drawn";
        EXPECT_FALSE(script.texts().isEmpty()) << "the window was not opened";
        *captions = script.captions().mid(1);
        // The first entry belongs to the chart window itself, so it is dropped here just as in the
        // captions.
        return script.texts().mid(1);
    }
};

TEST_P(ChartWindowOnAFullDisk, TheSeriesChoiceNotSavedIsSaid)
{
    mvtest::FullSettingsDisk disk(path(QStringLiteral("disk")));
    if (!disk.skipReason.isEmpty())
        GTEST_SKIP() << disk.skipReason.toStdString();
    QStringList captions;
    EXPECT_EQ(runChart(&captions), QStringList{QStringLiteral("统计项目没有保存：") + disk.failureText()});
    EXPECT_EQ(captions, QStringList{QStringLiteral("错误")});
    // What the settings disk holds now equals what it held before, so the failed save did not
    // damage the earlier choice.
    EXPECT_EQ(disk.now(), disk.earlier);
}

TEST_P(ChartWindowOnAFullDisk, TheChartFileNotWrittenIsSaidAndTheLastOneStays)
{
    // Here the disk for the chart data is the full one and the settings are not touched, so the
    // message has to speak of the file and not of the series choice.
    mvtest::SmallDisk disk(QDir::tempPath(), false, {{QStringLiteral("cyc.txt"), "1\r\n"}});
    if (!disk.skipReason.isEmpty())
        GTEST_SKIP() << disk.skipReason.toStdString();
    QStringList captions;
    EXPECT_EQ(runChart(&captions),
              QStringList{QStringLiteral("无法写入文件“%1”：文件夹“%2”磁盘空间不足").arg(GetChartDataFileName(), QDir::tempPath())});
    EXPECT_EQ(captions, QStringList{QStringLiteral("错误")});
    QFile last(GetChartDataFileName());
    ASSERT_TRUE(last.open(QIODevice::ReadOnly));
    EXPECT_EQ(last.readAll(), QByteArray("1\r\n"));
}

} // namespace

// Sets the suite up for its database kinds; a TEST_P without this would not be run. ChartDataFile
// uses TEST_F and needs none.
MORVANE_DB_SUITE(Ledgers);
// The derived fixture is a suite of its own and has to be set up separately. It takes over the
// helpers of Ledgers but not its tests.
MORVANE_DB_SUITE(ChartWindowOnAFullDisk);
