// The lines of a bill that together take a store room's whole stock take its whole value, and a
// line costed at the rounded average cost never takes more than the value left, for every kind
// that takes stock (requisition, move, loss): lines costed by the line arithmetic
// beside the bill's other lines, typed in unit 1 or in a unit of two standard units, saved new,
// then called up for change and typed again in another order, and saved. Judged from the stored
// rows, the totals and their recount, on both database kinds.
#include "BillTestSupport.h"

#include "ServiceHarness.h"
#include "fun_BillLines.h"
#include "fun_BillSave.h"
#include "fun_StockBillData.h"
#include "fun_StockLine.h"
#include "fun_StockQuery.h"
#include "fun_indecrease.h"
#include "fun_move.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <cmath>
#include <string>
#include <vector>

using billtest::BillDbTest;

namespace {

struct WholeRow {
    std::string name;
    TStockLineCalcKind kind;
    int unit; // of every line: 1, or 2 of two standard units
    double stockQuantity, stockAmount;
    // The standard quantities the lines take, in the order typed; on a profit-and-loss bill a
    // negative one is a surplus of that much.
    std::vector<double> lines;
    // The change of the called-up bill: the last line gives this much (standard) to the first,
    // the last typed first, so that the first line is the one that ends up taking the rest.
    double shift;
};

// The stocks the lines were found to take other than whole: 1.0 worth 0.15 in 0.1, 0.2 and
// 0.7; 3 worth 1.00 in three of 1; 473 worth 5,180,000.00 in 401 and 72.
struct WholeExample {
    const char *name;
    double quantity, amount;
    std::vector<double> lines;
    double shift;
};

std::vector<WholeRow> wholeRows()
{
    const WholeExample examples[] = {
        {"1_worth_0_15_in_0_1_0_2_0_7", 1, 0.15, {0.1, 0.2, 0.7}, 0.1},
        {"3_worth_1_in_three_of_1", 3, 1, {1, 1, 1}, 0.5},
        {"473_worth_5180000_in_401_72", 473, 5180000, {401, 72}, 1},
    };
    const std::pair<const char *, TStockLineCalcKind> kinds[] = {{"requisition", slOutStore}, {"move", slMove}, {"loss", slProfitLoss}};
    std::vector<WholeRow> rows;
    for (const auto &[kindName, kind] : kinds)
        for (const WholeExample &e : examples)
            for (int unit : {1, 2})
                rows.push_back({std::string(kindName) + "_" + e.name + "_unit_" + std::to_string(unit), kind, unit, e.quantity, e.amount,
                                e.lines, e.shift});
    // A surplus on the bill gives stock that the losses beside it then take whole.
    rows.push_back({"loss_beside_a_surplus_of_10", slProfitLoss, 1, 473, 5180000, {401, -10, 82}, 1});
    return rows;
}

const std::vector<WholeRow> kWholeRows = wholeRows();

const QString kWholeNumber = QStringLiteral("W1");

class WholeStockLines : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        g_bNegativeStock = false;
        // 002 comes in boxes of two as well.
        main().run(QStringLiteral("update tb202301_clda set f_jldw2='箱',f_dwbl2=2 where f_clbm='002'"));
    }

    // The calculator on the stock of store room 01, costing each line beside the bill's lines.
    template <class TRecords>
    static void costBeside(TStockLineCalc &calc, TRecords &lines)
    {
        calc.Store = QStringLiteral("01");
        calc.BillDate = QStringLiteral("20230110");
        calc.BillLines = [&lines] { return StockLineRefs(lines); };
    }

    // A standard quantity typed into a line's quantity cell, in the line's unit.
    static void typeQuantity(TStockLineCalc &calc, const TStockLineRef &l, double standard)
    {
        TStockLineCells cells = StockLineCells(calc.Kind, l);
        const QString text = FormatDecimal(DecimalKind::Quantity, std::fabs(standard) / UnitRatio(*l.line));
        ASSERT_TRUE(calc.ApplyQuantity(l, cells, text));
    }

    // What the bill's live lines took of the stock's value, and the stock they leave: none, and
    // none of its value; a move brought all of it to store room 02.
    void expectWholeTaken(const WholeRow &row, const QString &when)
    {
        SCOPED_TRACE(when.toStdString());
        const QString taken = row.kind == slOutStore ? QStringLiteral("select sum(f_cb) from tb202301_clck")
                              : row.kind == slMove   ? QStringLiteral("select sum(f_je) from tb202301_clyk")
                                                     : QStringLiteral("select -sum(f_je) from tb202301_clsy");
        EXPECT_NEAR(value(taken + QStringLiteral(" where f_djh=? and f_scbz='0'"), {kWholeNumber}).toDouble(), row.stockAmount, 1e-6);
        EXPECT_NEAR(GetStockQuantity(MainConnection(), false, QStringLiteral("01"), QStringLiteral("002"), {}), 0, 1e-9);
        EXPECT_NEAR(GetStockAmount(MainConnection(), false, QStringLiteral("01"), QStringLiteral("002"), {}), 0, 1e-9);
        if (row.kind == slMove) {
            EXPECT_NEAR(GetStockQuantity(MainConnection(), false, QStringLiteral("02"), QStringLiteral("002"), {}), row.stockQuantity,
                        1e-9);
            EXPECT_NEAR(GetStockAmount(MainConnection(), false, QStringLiteral("02"), QStringLiteral("002"), {}), row.stockAmount, 1e-6);
        }
        expectOnHandMatchesRecount(when);
    }

    template <class TRecord, class TRecords>
    void newThenCalledUp(const WholeRow &row, const TRecord &blank,
                         TServiceResult (*save)(mv::Connection &, const TRecords &, const TBillEditState &), const QString &suffix)
    {
        TStockLineCalc calc(row.kind, MainConnection());
        TRecords lines;
        costBeside(calc, lines);
        for (double standard : row.lines) {
            TRecord &l = *lines.Add();
            l = blank;
            l.f_jldw1 = QStringLiteral("个");
            l.f_jldw2 = QStringLiteral("箱");
            l.f_dwbl2 = 2;
            l.f_dwxh = row.unit;
            l.f_jldw = UnitOfIndex(l, row.unit);
            const TStockLineRef ref = StockLineRef(l);
            if (ref.direction)
                *ref.direction = standard < 0 ? g_sSurplusText : g_sLossText;
            typeQuantity(calc, ref, standard);
            ASSERT_FALSE(HasFatalFailure());
        }
        TBillEditState edit;
        edit.negativeCostAnswered = true;
        const TServiceResult saved = save(MainConnection(), lines, edit);
        ASSERT_TRUE(saved.ok()) << saved.message.toStdString();
        expectWholeTaken(row, QStringLiteral("new"));

        // Called up: what the bill took is credited back; the last line gives to the first.
        TRecords loaded;
        QByteArray stamp;
        ASSERT_TRUE(LoadBillForChange(MainConnection(), kWholeNumber, loaded, &stamp));
        ASSERT_EQ(loaded.GetCount(), int(row.lines.size()));
        TStockLineCalc change(row.kind, MainConnection());
        costBeside(change, loaded);
        change.CreditStoredBill(MainConnection(), suffix, kWholeNumber);
        typeQuantity(change, StockLineRef(*loaded.GetItem(loaded.GetCount() - 1)), row.lines.back() - row.shift);
        typeQuantity(change, StockLineRef(*loaded.GetItem(0)), row.lines.front() + row.shift);
        ASSERT_FALSE(HasFatalFailure());
        TBillEditState changed(true, kWholeNumber, stamp);
        changed.negativeCostAnswered = true;
        const TServiceResult resaved = save(MainConnection(), loaded, changed);
        ASSERT_TRUE(resaved.ok()) << resaved.message.toStdString();
        expectWholeTaken(row, QStringLiteral("called up"));
    }
};

TEST_P(WholeStockLines, TakeTheWholeValueNewAndCalledUp)
{
    const WholeRow &row = mvtest::currentRow(kWholeRows);
    stockOf(row.stockQuantity, row.stockAmount);
    ASSERT_FALSE(HasFatalFailure());
    const char *date = "20230110";
    switch (row.kind) {
    case slOutStore:
        newThenCalledUp(row, outLine(kWholeNumber, date, "01", "", "002", "", 0, 0), SaveOutStoreBill, QStringLiteral("_clck"));
        break;
    case slMove:
        newThenCalledUp(row, moveLine(kWholeNumber, date, "01", "", "02", "", "002", "", 0, 0), SaveMoveBill, QStringLiteral("_clyk"));
        break;
    case slProfitLoss:
        newThenCalledUp(row, plLine(kWholeNumber, date, "01", "", "002", "", 0, 0), SaveProfitLossBill, QStringLiteral("_clsy"));
        break;
    }
}

MORVANE_DB_ROWS(WholeStockLines, kWholeRows);

// A line that takes part of a stock at its rounded average cost may come to more than the
// stock is worth: 2.99 of 3 worth 0.02 at 0.01 a unit is 0.03, which would leave 0.01 worth
// -0.01. Such a line takes the value left instead, and the bill saves, leaving the rest at
// none, for every kind that takes stock.
struct CapRow {
    const char *name;
    TStockLineCalcKind kind;
};
const CapRow kCapRows[] = {{"requisition", slOutStore}, {"move", slMove}, {"loss", slProfitLoss}};

class CostCap : public WholeStockLines {
protected:
    template <class TRecord, class TRecords>
    void takeMostOfTheStock(TStockLineCalcKind kind, const TRecord &blank,
                            TServiceResult (*save)(mv::Connection &, const TRecords &, const TBillEditState &), const QString &suffix,
                            const char *amountColumn)
    {
        TStockLineCalc calc(kind, MainConnection());
        TRecords lines;
        costBeside(calc, lines);
        TRecord &l = *lines.Add();
        l = blank;
        l.f_jldw = l.f_jldw1 = QStringLiteral("个");
        const TStockLineRef ref = StockLineRef(l);
        if (ref.direction)
            *ref.direction = g_sLossText;
        typeQuantity(calc, ref, 2.99);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(StockLineCells(kind, ref).amount, QStringLiteral("0.02"));
        TBillEditState edit;
        edit.negativeCostAnswered = true;
        const TServiceResult saved = save(MainConnection(), lines, edit);
        ASSERT_TRUE(saved.ok()) << saved.message.toStdString();
        EXPECT_NEAR(std::fabs(value(QStringLiteral("select ") + QLatin1String(amountColumn) + QStringLiteral(" from tb202301") + suffix
                                        + QStringLiteral(" where f_djh=?"),
                                    {kWholeNumber})
                                  .toDouble()),
                    0.02, 1e-9);
        EXPECT_NEAR(GetStockQuantity(MainConnection(), false, QStringLiteral("01"), QStringLiteral("002"), {}), 0.01, 1e-9);
        EXPECT_NEAR(GetStockAmount(MainConnection(), false, QStringLiteral("01"), QStringLiteral("002"), {}), 0, 1e-9);
        expectOnHandMatchesRecount(QStringLiteral("capped"));
    }
};

TEST_P(CostCap, ALineWhoseRoundedCostWouldOvershootTakesTheValueLeft)
{
    const CapRow &row = mvtest::currentRow(kCapRows);
    stockOf(3, 0.02);
    ASSERT_FALSE(HasFatalFailure());
    const char *date = "20230110";
    switch (row.kind) {
    case slOutStore:
        takeMostOfTheStock(row.kind, outLine(kWholeNumber, date, "01", "", "002", "", 0, 0), SaveOutStoreBill, QStringLiteral("_clck"),
                           "f_cb");
        break;
    case slMove:
        takeMostOfTheStock(row.kind, moveLine(kWholeNumber, date, "01", "", "02", "", "002", "", 0, 0), SaveMoveBill,
                           QStringLiteral("_clyk"), "f_je");
        break;
    case slProfitLoss:
        takeMostOfTheStock(row.kind, plLine(kWholeNumber, date, "01", "", "002", "", 0, 0), SaveProfitLossBill, QStringLiteral("_clsy"),
                           "f_je");
        break;
    }
}

MORVANE_DB_ROWS(CostCap, kCapRows);

} // namespace
