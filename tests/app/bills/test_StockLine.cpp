// Costing of the lines that take stock (out-store, move, profit and loss), without a
// database: the stock figures are given per case.
#include "Database.h"
#include "cls_indecrease.h"
#include "cls_move.h"
#include "cls_output.h"
#include "fun_StockLine.h"
#include "var_GlobeUnit.h"

#include <gtest/gtest.h>

namespace {

// Drives the stock line calculator through typed quantities, prices, amounts and unit changes, and
// checks both the cell texts and the stored line. Stock figures come from callbacks set on the
// calculator, so no query is needed. The calculator takes its settings from globals, so the
// fixture resets them around every test and fixes four kinds of decimals at two. One table runs
// whole inside a single test, another gives a test per row, and the remaining tests follow one
// line through several steps. In all of them the line must hold its material, unit and direction
// before a quantity is applied.
class StockLineCosting : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes first so that it cannot undo the decimals set below it. The expected
        // texts, such as "14.63", hold only at these decimals.
        ResetGlobalSettings();
        g_iQtyDecimals = 2;
        g_iPriceDecimals = 2;
        g_iAmountDecimals = 2;
        g_iTaxPriceDecimals = 2;
    }
    // The settings are process-wide, so without this a flag set by one test would reach tests of
    // other fixtures run later.
    void TearDown() override { ResetGlobalSettings(); }
};

// What is typed after the quantity. With aUnitThenQuantity the quantity is still typed first, at
// unit 1; then the line moves to its next unit and is costed again.
enum Action { aQuantity, aPrice, aAmount, aUnitThenQuantity };

// Rows fill this by position, so a field added or moved here must be added or moved in every row
// of kCases. The cells are what the user sees, while the last four numbers are what the record
// stores: they differ in sign for a loss, and in tax where cost is shown with tax.
struct Case {
    const char *name;
    TStockLineCalcKind kind;
    // The case names call zeroStockBalance YXJY and negativePrice FDJCL.
    bool costWithTax, zeroStockBalance, negativePrice;
    // For aUnitThenQuantity this is the unit the line ends in, not the one it starts in.
    int unit; // line unit index; unit 2 holds 12 standard units
    // The rate is in percent. The last price serves only when nothing is on hand: with stock {0,
    // 0, 0} and 12.5 here, the line is priced 12.50, while with stock {10, 100, 10} the 7 given
    // here is passed over for 10.
    double rate, lastPrice;
    // Quantity on hand, its value, and the cost of one standard unit. The cost is given on its own
    // and need not equal value divided by quantity: {24, 240.5, 10.02} carries a rounded one.
    TStockFigures stock;
    const char *direction; // profit and loss: "溢余" or "损耗"
    const char *quantity;  // typed first
    Action then;
    // Left empty, and not read, for aQuantity and aUnitThenQuantity.
    const char *text; // typed after the quantity (price or amount)
    // cells afterwards
    const char *cellQuantity, *cellPrice, *cellAmount;
    // the line afterwards
    double sl, bzsl, dj, amount;
};

// Taking the whole quantity takes the whole value, so rounding leaves nothing behind: 24 of {24,
// 240.5, 10.02} in unit 2 is priced 10.02 * 12 = 120.24, and 2 * 120.24 would be 240.48, but the
// line gets 240.50. A typed amount on the whole stock depends on the kind. An out-store line keeps
// 50 with or without YXJY; a loss keeps 31 under YXJY and falls back to 30.01 without it; the move
// row falls back to 21.01 even under YXJY. The price still follows the typed amount, as in 31 / 3
// = 10.33.
const Case kCases[] = {
    {"average cost on hand",
     slOutStore,
     false,
     false,
     false,
     1,
     0,
     7,
     {10, 100, 10},
     "",
     "3",
     aQuantity,
     "",
     "3.00",
     "10.00",
     "30.00",
     3,
     3,
     10,
     30},
    {"last price when nothing on hand",
     slOutStore,
     false,
     false,
     false,
     1,
     0,
     12.5,
     {0, 0, 0},
     "",
     "2",
     aQuantity,
     "",
     "2.00",
     "12.50",
     "25.00",
     2,
     2,
     12.5,
     25},
    {"shown with tax, stored without",
     slOutStore,
     true,
     false,
     false,
     1,
     17,
     12.5,
     {0, 0, 0},
     "",
     "2",
     aQuantity,
     "",
     "2.00",
     "14.63",
     "29.26",
     2,
     2,
     12.5,
     25.01},
    {"the whole quantity takes the whole amount",
     slOutStore,
     false,
     false,
     false,
     1,
     0,
     0,
     {3, 30.01, 10},
     "",
     "3",
     aQuantity,
     "",
     "3.00",
     "10.00",
     "30.01",
     3,
     3,
     10,
     30.01},
    {"the whole amount leaves also under cost with tax",
     slOutStore,
     true,
     false,
     false,
     1,
     17,
     0,
     {3, 30, 10},
     "",
     "3",
     aQuantity,
     "",
     "3.00",
     "11.70",
     "35.10",
     3,
     3,
     10,
     30},
    {"unit 2 is priced per its own unit",
     slOutStore,
     false,
     false,
     false,
     2,
     0,
     0,
     {30, 300, 10},
     "",
     "1",
     aQuantity,
     "",
     "1.00",
     "120.00",
     "120.00",
     1,
     12,
     120,
     120},
    {"unit 2 taking the whole stock",
     slOutStore,
     false,
     false,
     false,
     2,
     0,
     0,
     {24, 240.5, 10.02},
     "",
     "2",
     aQuantity,
     "",
     "2.00",
     "120.24",
     "240.50",
     2,
     24,
     120.24,
     240.5},
    {"a typed amount on the whole stock stands as typed",
     slOutStore,
     false,
     false,
     false,
     1,
     0,
     0,
     {3, 30.01, 10},
     "",
     "3",
     aAmount,
     "50",
     "3.00",
     "16.67",
     "50.00",
     3,
     3,
     16.67,
     50},
    {"under YXJY the typed amount stands",
     slOutStore,
     false,
     true,
     false,
     1,
     0,
     0,
     {3, 30.01, 10},
     "",
     "3",
     aAmount,
     "50",
     "3.00",
     "16.67",
     "50.00",
     3,
     3,
     16.67,
     50},
    {"a negative amount makes a negative quantity with FDJCL",
     slOutStore,
     false,
     false,
     true,
     1,
     0,
     0,
     {100, 1000, 10},
     "",
     "5",
     aAmount,
     "-50",
     "-5.00",
     "10.00",
     "-50.00",
     -5,
     -5,
     10,
     -50},
    {"without FDJCL the price stays",
     slOutStore,
     false,
     false,
     false,
     1,
     0,
     0,
     {100, 1000, 10},
     "",
     "5",
     aAmount,
     "-50",
     "5.00",
     "10.00",
     "-50.00",
     5,
     5,
     10,
     -50},
    {"a positive amount on a negative quantity",
     slOutStore,
     false,
     false,
     false,
     1,
     0,
     0,
     {100, 1000, 8},
     "",
     "-5",
     aAmount,
     "50",
     "5.00",
     "10.00",
     "50.00",
     5,
     5,
     10,
     50},
    {"a typed price gives the amount",
     slOutStore,
     false,
     false,
     false,
     1,
     0,
     0,
     {100, 1000, 8},
     "",
     "4",
     aPrice,
     "2.5",
     "4.00",
     "2.50",
     "10.00",
     4,
     4,
     2.5,
     10},
    {"a move quantity never turns negative",
     slMove,
     false,
     false,
     true,
     1,
     0,
     0,
     {100, 1000, 10},
     "",
     "5",
     aAmount,
     "-50",
     "5.00",
     "10.00",
     "-50.00",
     5,
     5,
     10,
     -50},
    {"a move costs from its source",
     slMove,
     false,
     false,
     false,
     1,
     0,
     0,
     {8, 84, 10.5},
     "",
     "2",
     aQuantity,
     "",
     "2.00",
     "10.50",
     "21.00",
     2,
     2,
     10.5,
     21},
    {"a move of the whole stock",
     slMove,
     false,
     true,
     false,
     1,
     0,
     0,
     {2, 21.01, 10.5},
     "",
     "2",
     aAmount,
     "25",
     "2.00",
     "12.50",
     "21.01",
     2,
     2,
     12.5,
     21.01},
    {"a loss is stored negative",
     slProfitLoss,
     false,
     false,
     false,
     1,
     0,
     0,
     {10, 100, 10},
     "损耗",
     "3",
     aQuantity,
     "",
     "3.00",
     "10.00",
     "30.00",
     -3,
     -3,
     10,
     -30},
    {"a surplus is stored positive",
     slProfitLoss,
     false,
     false,
     false,
     1,
     0,
     0,
     {10, 100, 10},
     "溢余",
     "3",
     aQuantity,
     "",
     "3.00",
     "10.00",
     "30.00",
     3,
     3,
     10,
     30},
    {"a loss of the whole stock",
     slProfitLoss,
     false,
     false,
     false,
     1,
     0,
     0,
     {3, 30.01, 10},
     "损耗",
     "3",
     aQuantity,
     "",
     "3.00",
     "10.00",
     "30.01",
     -3,
     -3,
     10,
     -30.01},
    {"a loss in unit 2 with tax",
     slProfitLoss,
     true,
     false,
     false,
     2,
     10,
     0,
     {100, 1000, 10},
     "损耗",
     "1",
     aQuantity,
     "",
     "1.00",
     "132.00",
     "132.00",
     -1,
     -12,
     120,
     -120},
    {"under YXJY a loss keeps its amount",
     slProfitLoss,
     false,
     true,
     false,
     1,
     0,
     0,
     {3, 30.01, 10},
     "损耗",
     "3",
     aAmount,
     "31",
     "3.00",
     "10.33",
     "31.00",
     -3,
     -3,
     10.33,
     -31},
    {"without YXJY a loss of the whole stock keeps the stock amount",
     slProfitLoss,
     false,
     false,
     false,
     1,
     0,
     0,
     {3, 30.01, 10},
     "损耗",
     "3",
     aAmount,
     "31",
     "3.00",
     "10.33",
     "30.01",
     -3,
     -3,
     10.33,
     -30.01},
    // What a line takes is signed: a return beside stock on hand, or a surplus, takes nothing of
    // it; a loss of a stock costed below zero takes a value below zero, all of it with the whole.
    {"a return of the quantity on hand is costed, not the stock's value",
     slOutStore,
     false,
     false,
     false,
     1,
     0,
     0,
     {5, 50, 10},
     "",
     "-5",
     aQuantity,
     "",
     "-5.00",
     "10.00",
     "-50.00",
     -5,
     -5,
     10,
     -50},
    {"a surplus of the quantity on hand is costed, not the stock's value",
     slProfitLoss,
     false,
     false,
     false,
     1,
     0,
     0,
     {3, 30.01, 10},
     "溢余",
     "3",
     aQuantity,
     "",
     "3.00",
     "10.00",
     "30.00",
     3,
     3,
     10,
     30},
    {"a loss of a stock costed below zero",
     slProfitLoss,
     false,
     false,
     false,
     1,
     0,
     0,
     {4, -1, -0.25},
     "损耗",
     "2",
     aQuantity,
     "",
     "2.00",
     "-0.25",
     "-0.50",
     -2,
     -2,
     -0.25,
     0.5},
    {"a loss of the whole of a stock costed below zero",
     slProfitLoss,
     false,
     false,
     false,
     1,
     0,
     0,
     {4, -1, -0.25},
     "损耗",
     "4",
     aQuantity,
     "",
     "4.00",
     "-0.25",
     "-1.00",
     -4,
     -4,
     -0.25,
     1},
    // A cost rounded up would take more than the value left: a move or a loss takes what is left,
    // as a requisition does.
    {"a move whose rounded cost exceeds the value left takes what is left",
     slMove,
     false,
     false,
     false,
     1,
     0,
     0,
     {10, 0.05, 0.01},
     "",
     "6",
     aQuantity,
     "",
     "6.00",
     "0.01",
     "0.05",
     6,
     6,
     0.01,
     0.05},
    {"a loss whose rounded cost exceeds the value left takes what is left",
     slProfitLoss,
     false,
     false,
     false,
     1,
     0,
     0,
     {10, 0.05, 0.01},
     "损耗",
     "6",
     aQuantity,
     "",
     "6.00",
     "0.01",
     "0.05",
     -6,
     -6,
     0.01,
     -0.05},
    {"a changed unit costs the line again",
     slOutStore,
     false,
     false,
     false,
     2,
     0,
     0,
     {100, 1000, 10},
     "",
     "2",
     aUnitThenQuantity,
     "",
     "2.00",
     "120.00",
     "240.00",
     2,
     24,
     120,
     240},
};

// The three record types have no common amount field (f_cb for out-store, f_je for the others), so
// the line is worked on through StockLineRef and only shared fields are read from the record. The
// ASSERT macros return from this function alone, so a row that fails early does not stop the rows
// after it.
template <class TRecord>
void runCase(const Case &c, TRecord &record)
{
    // All three flags are set for every row, because SetUp runs once for the whole table and a
    // flag left from the row before would otherwise carry over.
    g_bCostWithTax = c.costWithTax;
    g_bZeroStockBalance = c.zeroStockBalance;
    g_bNegativePrice = c.negativePrice;
    // The figures come from Source: the calculator reads nothing of its connection here.
    mv::Connection none(QStringLiteral("stock_line_case"));
    TStockLineCalc calc(c.kind, none);
    calc.Store = QStringLiteral("01");
    // Captures the row by reference, which holds because kCases outlives the calculator. Store,
    // material and batch are ignored: a row has one set of figures.
    calc.Source = [&c](const QString &, const QString &, const QString &) { return c.stock; };
    record.f_clbm = QStringLiteral("001");
    record.f_clmc = QStringLiteral("材料");
    record.f_jldw1 = QStringLiteral("个");
    record.f_jldw2 = QStringLiteral("箱");
    record.f_dwbl2 = 12;
    record.f_clsl = c.rate;
    record.f_zhjj = c.lastPrice;
    // A row that changes its unit starts at unit 1, so that NextLineUnit brings it to unit 2.
    record.f_dwxh = c.then == aUnitThenQuantity ? 1 : c.unit;
    // The reference points into the record, so what the calculator writes through it is what the
    // checks below read from the record.
    TStockLineRef l = StockLineRef(record);
    // The pointer is null for a kind without a direction. It has to be filled before the quantity
    // is applied, since the stored sign comes from it: 3 typed under "损耗" is stored as -3.
    if (l.direction)
        *l.direction = QString::fromUtf8(c.direction);
    TStockLineCells cells;
    // The later actions build on this quantity. An amount of 50 typed after 3 gives the price 50 /
    // 3 = 16.67.
    ASSERT_TRUE(calc.ApplyQuantity(l, cells, QString::fromUtf8(c.quantity)));
    switch (c.then) {
    case aPrice: ASSERT_TRUE(calc.ApplyPrice(l, cells, QString::fromUtf8(c.text))); break;
    // Where the signs of amount and quantity disagree, the quantity may turn. An amount of 50 on
    // -5 makes it 5. An amount of -50 on 5 makes it -5 only with FDJCL on an out-store line;
    // otherwise the quantity and the price of 10 stay beside the amount of -50.
    case aAmount: ASSERT_TRUE(calc.ApplyAmount(l, cells, QString::fromUtf8(c.text))); break;
    case aUnitThenQuantity:
        // NextLineUnit only moves the line to the unit; ApplyUnit costs it. The 2 typed at unit 1
        // then counts as 2 * 12 = 24 standard units at 10 * 12 = 120 each, 240 in all.
        ASSERT_TRUE(NextLineUnit(*l.line));
        ASSERT_TRUE(calc.ApplyUnit(l, cells));
        break;
    case aQuantity: break;
    }
    EXPECT_EQ(cells.quantity, QString::fromUtf8(c.cellQuantity));
    EXPECT_EQ(cells.price, QString::fromUtf8(c.cellPrice));
    // The amount cell is worked out from the rounded price cell. At 17 percent 12.5 becomes
    // 14.625, shown as 14.63, and 2 * 14.63 = 29.26.
    EXPECT_EQ(cells.amount, QString::fromUtf8(c.cellAmount));
    EXPECT_DOUBLE_EQ(record.f_sl, c.sl);
    EXPECT_DOUBLE_EQ(record.f_bzsl, c.bzsl);
    EXPECT_DOUBLE_EQ(record.f_dj, c.dj);
    // Stored without tax, and taken back from the cell where cost is shown with tax: 29.26 / 1.17
    // rounds to 25.01, not to 2 * 12.5 = 25. When the whole stock goes, the stock's own 30 is
    // stored instead.
    EXPECT_DOUBLE_EQ(*l.amount, c.amount);
}

TEST_F(StockLineCosting, PricesSignsAndAmountsOfEachKind)
{
    for (const Case &c : kCases) {
        // All rows share one test, so this name is what tells which row failed.
        SCOPED_TRACE(c.name);
        // The record type has to match the calculator's kind. The last branch takes every kind not
        // named before it, so a new kind needs a branch of its own.
        if (c.kind == slOutStore) {
            ToutStoreRecord r;
            runCase(c, r);
        } else if (c.kind == slMove) {
            TmoveStoreRecord r;
            runCase(c, r);
        } else {
            TsyStoreRecord r;
            runCase(c, r);
        }
    }
}

// The signed fields and the tax fields of a loss part ways: the quantity and f_je carry the minus,
// while f_sj, f_hsje and f_hsdj stay positive.
TEST_F(StockLineCosting, TaxIsDerivedFromTheStoredAmountAndProfitAndLossKeepsMagnitudes)
{
    TsyStoreRecord r;
    r.f_clbm = QStringLiteral("001");
    r.f_clsl = 13;
    // Set before the quantity, or the line would not be costed as a loss.
    r.f_syfx = g_sLossText;
    mv::Connection none(QStringLiteral("stock_line_case"));
    TStockLineCalc calc(slProfitLoss, none);
    calc.Store = QStringLiteral("01");
    calc.Source = [](const QString &, const QString &, const QString &) { return TStockFigures{50, 500, 10}; };
    TStockLineCells cells;
    ASSERT_TRUE(calc.ApplyQuantity(StockLineRef(r), cells, QStringLiteral("2")));
    EXPECT_DOUBLE_EQ(r.f_je, -20);
    // 13 percent of the magnitude 20 is 2.6; with it the total is 22.6, and over the quantity of 2
    // the price with tax is 11.3.
    EXPECT_DOUBLE_EQ(r.f_sj, 2.6);
    EXPECT_DOUBLE_EQ(r.f_hsje, 22.6);
    EXPECT_DOUBLE_EQ(r.f_hsdj, 11.3);
    // Space turns it into a surplus and back; the cells stay magnitudes.
    calc.ToggleDirection(StockLineRef(r), cells);
    EXPECT_EQ(r.f_syfx, g_sSurplusText);
    EXPECT_DOUBLE_EQ(r.f_sl, 2);
    EXPECT_DOUBLE_EQ(r.f_bzsl, 2);
    EXPECT_DOUBLE_EQ(r.f_je, 20);
    calc.ToggleDirection(StockLineRef(r), cells);
    EXPECT_DOUBLE_EQ(r.f_sl, -2);
    EXPECT_DOUBLE_EQ(r.f_je, -20);
    // Cells built anew from a stored loss of -20 drop the sign too, so a line called up looks as
    // it did when typed.
    EXPECT_EQ(StockLineCells(slProfitLoss, StockLineRef(r)).amount, QStringLiteral("20.00"));
}

TEST_F(StockLineCosting, TextsOnTheWayToANumberStopTheRuleAndTheHintShowsTheLineUnit)
{
    ToutStoreRecord r;
    r.f_clbm = QStringLiteral("001");
    r.f_jldw1 = QStringLiteral("个");
    r.f_jldw2 = QStringLiteral("箱");
    r.f_jldw = r.f_jldw2;
    r.f_dwbl2 = 12;
    r.f_dwxh = 2;
    mv::Connection none(QStringLiteral("stock_line_case"));
    TStockLineCalc calc(slOutStore, none);
    calc.Store = QStringLiteral("01");
    calc.Source = [](const QString &, const QString &, const QString &) { return TStockFigures{36, 360, 10}; };
    TStockLineCells cells;
    // A lone minus is not yet a number: the call returns false and the line keeps its quantity of
    // 0, so a caller must not take the cells as costed.
    EXPECT_FALSE(calc.ApplyQuantity(StockLineRef(r), cells, QStringLiteral("-")));
    EXPECT_DOUBLE_EQ(r.f_bzsl, 0);
    ASSERT_TRUE(calc.ApplyQuantity(StockLineRef(r), cells, QStringLiteral("2")));
    // Stock is shown in the line's unit, 36 / 12 = 3.00箱, but the entered quantity in the standard
    // unit, 2 * 12 = 24.00个.
    EXPECT_EQ(calc.StockHint(StockLineRef(r)), QStringLiteral("提示：库存数量为：3.00箱\r当前录入的标准数量为：24.00个"));
    EXPECT_TRUE(calc.EnterCheckPasses(StockLineRef(r)));
    ASSERT_TRUE(calc.ApplyQuantity(StockLineRef(r), cells, QStringLiteral("4")));
    // The check compares standard units: 4 * 12 = 48 exceeds the 36 on hand, where the 24 before
    // did not.
    EXPECT_FALSE(calc.EnterCheckPasses(StockLineRef(r)));
    EXPECT_EQ(calc.EnterRefusal(), QStringLiteral("该商品的当前库存数量低于出库数量，不能出库！"));
    // With negative stock allowed the same 48 passes, without the quantity being typed again.
    g_bNegativeStock = true;
    EXPECT_TRUE(calc.EnterCheckPasses(StockLineRef(r)));
    // Space in the unit cell: 2 -> 1 when there is no unit 3; a material with one unit stays.
    EXPECT_TRUE(NextLineUnit(r));
    EXPECT_EQ(r.f_jldw, QStringLiteral("个"));
    r.f_jldw2.clear();
    EXPECT_FALSE(NextLineUnit(r));
}

// With store positions in use a line takes from its position: the hint shows what the
// position holds and Enter refuses more than that (a move's from the bill's source position);
// the cost is the store room's. Store room 01 holds 10 worth 100, all of it at A1.
TEST_F(StockLineCosting, WithPositionsTheHintAndEnterCountTheLinePositionAndTheCostTheStoreRoom)
{
    g_bUsePosition = true;
    g_bNegativeStock = false;
    mv::Connection none(QStringLiteral("stock_line_case"));
    // The second argument is the position. Only A1 holds stock; any other position answers 0,
    // which is a valid figure and not a failure.
    const auto position = [](const QString &, const QString &at, const QString &, const QString &) {
        return at == QLatin1String("A1") ? 10.0 : 0.0;
    };
    TStockLineCalc calc(slOutStore, none);
    calc.Store = QStringLiteral("01");
    calc.Source = [](const QString &, const QString &, const QString &) { return TStockFigures{10, 100, 10}; };
    calc.PositionSource = position;
    ToutStoreRecord r;
    r.f_clbm = QStringLiteral("001");
    r.f_jldw = r.f_jldw1 = QStringLiteral("个");
    r.f_cwbm = QStringLiteral("B1");
    TStockLineCells cells;
    ASSERT_TRUE(calc.ApplyQuantity(StockLineRef(r), cells, QStringLiteral("5")));
    // B1 holds nothing, yet the line costs 5 * 10, because the price comes from Source, which
    // answers for the store room.
    EXPECT_EQ(cells.amount, QStringLiteral("50.00"));
    EXPECT_EQ(calc.StockHint(StockLineRef(r)), QStringLiteral("提示：库存数量为：0.00个\r当前录入的标准数量为：5.00个"));
    // Refused although the store room holds 10: what counts here is the 0 at B1.
    EXPECT_FALSE(calc.EnterCheckPasses(StockLineRef(r)));
    r.f_cwbm = QStringLiteral("A1");
    ASSERT_TRUE(calc.ApplyQuantity(StockLineRef(r), cells, QStringLiteral("5")));
    EXPECT_EQ(calc.StockHint(StockLineRef(r)), QStringLiteral("提示：库存数量为：10.00个\r当前录入的标准数量为：5.00个"));
    EXPECT_TRUE(calc.EnterCheckPasses(StockLineRef(r)));

    TStockLineCalc move(slMove, none);
    move.Store = QStringLiteral("01");
    move.Source = calc.Source;
    move.PositionSource = position;
    // A move's source position belongs to the calculator and not to the line, so changing it
    // affects whichever line is costed next.
    move.Position = QStringLiteral("B1");
    TmoveStoreRecord m;
    m.f_clbm = QStringLiteral("001");
    m.f_jldw = m.f_jldw1 = QStringLiteral("个");
    ASSERT_TRUE(move.ApplyQuantity(StockLineRef(m), cells, QStringLiteral("5")));
    EXPECT_FALSE(move.EnterCheckPasses(StockLineRef(m)));
    move.Position = QStringLiteral("A1");
    ASSERT_TRUE(move.ApplyQuantity(StockLineRef(m), cells, QStringLiteral("5")));
    EXPECT_TRUE(move.EnterCheckPasses(StockLineRef(m)));
    EXPECT_DOUBLE_EQ(m.f_je, 50);
    g_bUsePosition = false;
}

// Where out-store prices may be typed, a price the user gave the line stays when its quantity
// changes and the amount follows it; a new line's price, and every price without that setting,
// is the cost read with the quantity. Stock of 001: 1000 at 0.145 (unit 2 holds 12), of 002:
// 10 at 3, of 001 batch P2: 10 at 0.2.
enum TPriceStart { psNew, psPriceTyped, psAmountTyped, psCalledUp };
// What changes on the line between the price being given and the new quantity. A change of
// material, unit or batch ends the hold of a given price.
enum TPriceChange { pcNone, pcMaterial, pcUnit, pcBatch };

struct TKeptPriceCase {
    const char *name;
    bool editPrices;
    TPriceStart start;
    double quantity;   // the line's quantity before
    const char *given; // the price or amount typed, or the price stored with the called-up line
    TPriceChange change;
    const char *newQuantity;
    const char *price, *amount; // the cells afterwards
    double dj;                  // the line's price afterwards
};

// A kept price multiplies the new quantity: an amount of 1 on 2 gives 0.5, and 4 then costs 2.00.
// A price not kept is the cost again: 0.145 * 12 = 1.74 for unit 2, so 2 cost 3.48, and 120 at
// 0.145 make 17.40.
const TKeptPriceCase kKeptPriceCases[] = {
    {"new_line_follows_the_cost", true, psNew, 3, "", pcNone, "2", "0.1450", "0.29", 0.145},
    {"typed_price_stays", true, psPriceTyped, 1, "0.29", pcNone, "2", "0.2900", "0.58", 0.29},
    {"typed_price_follows_the_cost_without_price_editing", false, psPriceTyped, 1, "0.29", pcNone, "2", "0.1450", "0.29", 0.145},
    {"price_of_a_typed_amount_stays", true, psAmountTyped, 2, "1", pcNone, "4", "0.5000", "2.00", 0.5},
    {"called_up_price_stays", true, psCalledUp, 5, "2.675", pcNone, "20", "2.6750", "53.50", 2.675},
    {"called_up_stored_price_stays", true, psCalledUp, 100, "2.5", pcNone, "120", "2.5000", "300.00", 2.5},
    {"called_up_follows_the_cost_without_price_editing", false, psCalledUp, 100, "2.5", pcNone, "120", "0.1450", "17.40", 0.145},
    {"another_material_is_costed_afresh", true, psPriceTyped, 1, "0.29", pcMaterial, "2", "3.0000", "6.00", 3},
    {"another_unit_is_costed_afresh", true, psPriceTyped, 1, "0.29", pcUnit, "2", "1.7400", "3.48", 1.74},
    {"another_batch_is_costed_afresh", true, psCalledUp, 5, "2.675", pcBatch, "2", "0.2000", "0.40", 0.2},
};

// Takes its settings from StockLineCosting and its row from the parameter. Each row is a test of
// its own, so the settings are reset between rows, unlike in the kCases loop.
class KeptPrices : public StockLineCosting, public ::testing::WithParamInterface<TKeptPriceCase> {};

TEST_P(KeptPrices, ANewQuantityKeepsThePriceTheUserGave)
{
    const TKeptPriceCase &c = GetParam();
    // At two decimals the cost of 0.145 could not be shown or kept exactly. Amounts stay at two.
    g_iPriceDecimals = 4;
    g_bEditOutPrice = c.editPrices;
    ToutStoreRecord r;
    r.f_clbm = QStringLiteral("001");
    r.f_clmc = QStringLiteral("材料");
    r.f_jldw = r.f_jldw1 = QStringLiteral("个");
    r.f_jldw2 = QStringLiteral("箱");
    r.f_dwbl2 = 12;
    mv::Connection none(QStringLiteral("stock_line_case"));
    TStockLineCalc calc(slOutStore, none);
    calc.Store = QStringLiteral("01");
    calc.Source = [](const QString &, const QString &material, const QString &batch) {
        if (material == QLatin1String("002"))
            return TStockFigures{10, 30, 3};
        // Any batch other than an empty one gets the figures of P2.
        return batch.isEmpty() ? TStockFigures{1000, 145, 0.145} : TStockFigures{10, 2, 0.2};
    };
    // Taken once and used throughout: it refers to r, so a material, unit or batch changed below
    // is seen by the next ApplyQuantity.
    const TStockLineRef l = StockLineRef(r);
    TStockLineCells cells;
    const QString quantity = QString::number(c.quantity);
    const QString given = QString::fromLatin1(c.given);
    switch (c.start) {
    case psNew: ASSERT_TRUE(calc.ApplyQuantity(l, cells, quantity)); break;
    case psPriceTyped:
        ASSERT_TRUE(calc.ApplyQuantity(l, cells, quantity));
        ASSERT_TRUE(calc.ApplyPrice(l, cells, given));
        break;
    case psAmountTyped:
        ASSERT_TRUE(calc.ApplyQuantity(l, cells, quantity));
        ASSERT_TRUE(calc.ApplyAmount(l, cells, given));
        break;
    case psCalledUp:
        // As the loader gives a stored line, and the window shows it.
        r.f_sl = r.f_bzsl = c.quantity;
        r.f_dj = given.toDouble();
        r.f_cb = RoundTo(r.f_dj * c.quantity, DecimalKind::Amount);
        // Records what the price was given for, and so comes after the material and unit are set.
        // This mark lets a stored price count as the user's own; once the line no longer matches
        // it, the price is read afresh.
        r.priceKeptFor = KeptPriceKey(r);
        cells = StockLineCells(slOutStore, l);
        break;
    }
    switch (c.change) {
    case pcMaterial: r.f_clbm = QStringLiteral("002"); break;
    // ApplyUnit is left out on purpose here: the quantity applied below must itself notice that
    // the unit is another one.
    case pcUnit: ASSERT_TRUE(NextLineUnit(r)); break;
    case pcBatch: r.f_pc = QStringLiteral("P2"); break;
    case pcNone: break;
    }
    ASSERT_TRUE(calc.ApplyQuantity(l, cells, QString::fromLatin1(c.newQuantity)));
    EXPECT_EQ(cells.price, QString::fromLatin1(c.price));
    EXPECT_EQ(cells.amount, QString::fromLatin1(c.amount));
    EXPECT_DOUBLE_EQ(r.f_dj, c.dj);
    EXPECT_DOUBLE_EQ(r.f_cb, QString::fromLatin1(c.amount).toDouble());
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores, unlike the free texts in kCases.
INSTANTIATE_TEST_SUITE_P(Rows, KeptPrices, ::testing::ValuesIn(kKeptPriceCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(StockLineCosting, AKeptPriceIsStillJudgedByWhatItLeavesOfTheStock)
{
    // 10 worth 10 on hand; the called-up line's 2 over all 10 would leave no stock worth -10.
    g_bEditOutPrice = true;
    ToutStoreRecord r;
    r.f_clbm = QStringLiteral("001");
    r.f_clmc = QStringLiteral("材料");
    r.f_sl = r.f_bzsl = 4;
    r.f_dj = 2;
    r.f_cb = 8;
    // Without this mark the price would follow the cost of 1, the amount would be 10, and there
    // would be nothing to refuse.
    r.priceKeptFor = KeptPriceKey(r);
    mv::Connection none(QStringLiteral("stock_line_case"));
    TStockLineCalc calc(slOutStore, none);
    calc.Store = QStringLiteral("01");
    calc.Source = [](const QString &, const QString &, const QString &) { return TStockFigures{10, 10, 1}; };
    TStockLineCells cells = StockLineCells(slOutStore, StockLineRef(r));
    ASSERT_TRUE(calc.ApplyQuantity(StockLineRef(r), cells, QStringLiteral("10")));
    EXPECT_EQ(cells.price, QStringLiteral("2.00"));
    // The kept price wins over the rule that the whole quantity takes the whole value: 10 * 2 = 20
    // is stored although the stock is worth 10. ApplyQuantity still succeeds, so a caller has to
    // ask ValueRefusal before it accepts the line.
    EXPECT_DOUBLE_EQ(r.f_cb, 20);
    EXPECT_EQ(calc.ValueRefusal(StockLineRef(r)),
              QStringLiteral("材料“材料”的库存数量为10、金额为10，出库后库存数量将为0、金额将为-10，请重新输入单价或金额！"));
}

} // namespace
