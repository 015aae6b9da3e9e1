// The line arithmetic of purchase orders and invoices in both price modes, as tables of
// cases: what the cells show and what the line holds after one change of a cell.
#include "cls_PurchaseLineCalc.h"
#include "ServiceHarness.h"
#include "fun_PublicUnit.h"
#include "var_GlobeUnit.h"

#include <gtest/gtest.h>

namespace {

// The constructor writes the global decimal settings, and nothing puts them back, so a setting
// outlives the test that made it. Every test in this file therefore builds a Decimals first,
// before any figure is rounded. Only the decimals of the tax-inclusive price vary, from the
// default of 2 to 4 in the tax rate test.
struct Decimals {
    Decimals(int taxPrice = 2)
    {
        g_iQtyDecimals = 2;
        g_iPriceDecimals = 2;
        g_iAmountDecimals = 2;
        g_iTaxPriceDecimals = taxPrice;
    }
};

// One row of a table. The rows are filled by position, so a field added or moved here shifts each
// value behind it in every row. The cells are texts as the grid shows them, while the line holds
// numbers, and both are given because they can differ on purpose.
struct LineCase {
    const char *what;
    int mode;
    bool negativePrice;
    TLineCells before;
    double quantity; // the line's Q before
    int unit;        // chosen unit (ratio 2 = 12)
    int column;
    const char *editor;
    // The value Recalc or RecalcOrder has to return. False does not mean that nothing was written:
    // the zero quantity row in mode 1 expects false although its quantity and amount cells become
    // 0.00.
    bool refreshed;
    TLineCells after;
    // Expected numbers of the line in the order f_sl, f_bzsl, f_dj, f_je, f_sj, f_hsdj, f_hsje,
    // f_clsl. With quantity 3 in unit 2, for example, q is 3 and b is 36.
    double q, b, p, a, t, pt, at, r;
};

// The checks are EXPECT, so one wrong row reports all its differences and the loop goes on to the
// next row. The texts must match exactly, decimals included, while the doubles may differ by the
// few last bits that EXPECT_DOUBLE_EQ allows.
void expectLine(const LineCase &c, const TInStoreRecord &l, const TLineCells &cells)
{
    EXPECT_EQ(cells.quantity, c.after.quantity) << c.what;
    EXPECT_EQ(cells.price, c.after.price) << c.what;
    EXPECT_EQ(cells.amount, c.after.amount) << c.what;
    EXPECT_EQ(cells.rate, c.after.rate) << c.what;
    EXPECT_EQ(cells.tax, c.after.tax) << c.what;
    EXPECT_DOUBLE_EQ(l.f_sl, c.q) << c.what;
    EXPECT_DOUBLE_EQ(l.f_bzsl, c.b) << c.what;
    EXPECT_DOUBLE_EQ(l.f_dj, c.p) << c.what;
    EXPECT_DOUBLE_EQ(l.f_je, c.a) << c.what;
    EXPECT_DOUBLE_EQ(l.f_sj, c.t) << c.what;
    EXPECT_DOUBLE_EQ(l.f_hsdj, c.pt) << c.what;
    EXPECT_DOUBLE_EQ(l.f_hsje, c.at) << c.what;
    EXPECT_DOUBLE_EQ(l.f_clsl, c.r) << c.what;
}

TInStoreRecord lineFor(const LineCase &c, const TLineCells &cells)
{
    TInStoreRecord l;
    l.f_jldw1 = QStringLiteral("个");
    l.f_jldw2 = QStringLiteral("箱");
    l.f_dwbl2 = 12;
    l.f_dwxh = c.unit;
    l.f_sl = c.quantity;
    // The base quantity must agree with the chosen unit from the start: 10 of unit 2 is 120, 10 of
    // unit 1 stays 10.
    l.f_bzsl = c.unit == 2 ? c.quantity * 12 : c.quantity;
    l.f_clsl = cells.rate.toDouble();
    // Only the pair of price and amount that the mode shows is filled. The other pair starts at 0,
    // so a figure expected there must have been worked out by the call under test.
    l.f_dj = c.mode == 0 ? cells.price.toDouble() : 0;
    l.f_je = c.mode == 0 ? cells.amount.toDouble() : 0;
    l.f_hsdj = c.mode == 1 ? cells.price.toDouble() : 0;
    l.f_hsje = c.mode == 1 ? cells.amount.toDouble() : 0;
    return l;
}

// In the first row the typed 11.70 gives 10 * 11.70 = 117 with tax, then 117 / 1.17 = 100 without,
// a tax of 17 and a price of 10. The rows with -50 show the two ways of taking a negative amount:
// either the quantity turns to -10 and the price is 5, or the quantity stays and the line's price
// becomes -5 while its cell still reads 7.00. A typed tax of 16.6 on 100 is rounded to a rate of
// 17.
TEST(PurchaseLineCalc, InvoiceLinesFollowTheChangedCellInBothPriceModes)
{
    Decimals d;
    const LineCase cases[] = {
        {"mode 1: R 17, Q 10, price with tax 11.70",
         1,
         false,
         {"10.00", "", "", "17", ""},
         10,
         1,
         ivcPrice,
         "11.70",
         true,
         {"10.00", "11.70", "117.00", "17", "17.00"},
         10,
         10,
         10,
         100,
         17,
         11.7,
         117,
         17},
        {"mode 0: quantity after a price",
         0,
         false,
         {"", "5.00", "", "13", ""},
         0,
         1,
         ivcQuantity,
         "4",
         true,
         {"4.00", "5.00", "20.00", "13", "2.60"},
         4,
         4,
         5,
         20,
         2.6,
         5.65,
         22.6,
         13},
        {"mode 0: quantity of unit 2 gives the base quantity",
         0,
         false,
         {"", "", "", "13", ""},
         0,
         2,
         ivcQuantity,
         "3",
         true,
         {"3.00", "", "", "13", ""},
         3,
         36,
         0,
         0,
         0,
         0,
         0,
         13},
        {"mode 0: -50 with FDJCL flips the quantity and its base",
         0,
         true,
         {"10.00", "7.00", "70.00", "0", ""},
         10,
         2,
         ivcAmount,
         "-50",
         true,
         {"-10.00", "5.00", "-50.00", "0", "0.00"},
         -10,
         -120,
         5,
         -50,
         0,
         5,
         -50,
         0},
        {"mode 0: -50 without FDJCL keeps the price cell",
         0,
         false,
         {"10.00", "7.00", "70.00", "0", ""},
         10,
         1,
         ivcAmount,
         "-50",
         true,
         {"10.00", "7.00", "-50.00", "0", "0.00"},
         10,
         10,
         -5,
         -50,
         0,
         0,
         -50,
         0},
        {"mode 1: a negative amount always flips",
         1,
         false,
         {"10.00", "", "", "17", ""},
         10,
         1,
         ivcAmount,
         "-58.5",
         true,
         {"-10.00", "5.85", "-58.50", "17", "-8.50"},
         -10,
         -10,
         5,
         -50,
         -8.5,
         5.85,
         -58.5,
         17},
        {"a typed tax sets a whole-percent rate",
         0,
         false,
         {"1.00", "100.00", "100.00", "13", "13.00"},
         1,
         1,
         ivcTax,
         "16.6",
         true,
         {"1.00", "100.00", "100.00", "17", "16.60"},
         1,
         1,
         100,
         100,
         16.6,
         0,
         0,
         17},
        {"a tax without a rate clears the rate cell",
         0,
         false,
         {"1.00", "100.00", "100.00", "", ""},
         1,
         1,
         ivcTax,
         "5",
         true,
         {"1.00", "100.00", "100.00", "", ""},
         1,
         1,
         100,
         100,
         0,
         0,
         0,
         0},
        {"a lone minus changes nothing",
         0,
         false,
         {"1.00", "2.00", "2.00", "", ""},
         1,
         1,
         ivcQuantity,
         "-",
         false,
         {"1.00", "2.00", "2.00", "", ""},
         1,
         1,
         2,
         2,
         0,
         0,
         0,
         0},
        {"text that is no number changes nothing",
         0,
         false,
         {"1.00", "2.00", "2.00", "", ""},
         1,
         1,
         ivcQuantity,
         "1a",
         false,
         {"1.00", "2.00", "2.00", "", ""},
         1,
         1,
         2,
         2,
         0,
         0,
         0,
         0},
        {"mode 1: a zero quantity ends the routine after the amount",
         1,
         false,
         {"", "11.70", "", "17", ""},
         0,
         1,
         ivcQuantity,
         "0",
         false,
         {"0.00", "11.70", "0.00", "17", ""},
         0,
         0,
         0,
         0,
         0,
         11.7,
         0,
         17},
    };
    for (const LineCase &c : cases) {
        // The call changes both cells and line, so each row works on copies and the table stays as
        // written.
        TLineCells cells = c.before;
        TInStoreRecord l = lineFor(c, cells);
        EXPECT_EQ(TPurchaseLineCalc(c.mode, c.negativePrice).Recalc(c.column, QString::fromUtf8(c.editor), l, cells), c.refreshed)
            << c.what;
        expectLine(c, l, cells);
    }
}

// The mode decides which amount stays fixed when the rate changes: the one with tax in mode 1, the
// one without in mode 0. The other side is then worked out again from it.
TEST(PurchaseLineCalc, ATaxRateChangeRoundsAmountsAndPricesWithTheirOwnDecimals)
{
    // Four decimals for the tax-inclusive price against two for everything else, so that a figure
    // rounded with the wrong setting shows up.
    Decimals d(4);
    TLineCells cells{"10.00", "11.7000", "117.00", "17", "17.00"};
    TInStoreRecord l;
    l.f_sl = 10;
    l.f_hsje = 117;
    l.f_je = 100;
    ASSERT_TRUE(TPurchaseLineCalc(1, false).RecalcAfterTaxRate(QStringLiteral("13"), l, cells));
    EXPECT_EQ(cells.amount, QStringLiteral("117.00"));
    // 117 / 1.13 is 103.5398, rounded to 103.54. The price comes to 10.354 and is kept as 10.35,
    // and the tax is the rest, 117 - 103.54 = 13.46.
    EXPECT_DOUBLE_EQ(l.f_je, 103.54);
    EXPECT_DOUBLE_EQ(l.f_dj, 10.35);
    EXPECT_EQ(cells.tax, QStringLiteral("13.46"));
    cells = {"10.00", "10.00", "100.00", "17", "17.00"};
    // A fresh line, so that no figure of the mode 1 part can pass for a result of mode 0.
    l = TInStoreRecord();
    l.f_sl = 10;
    l.f_je = 100;
    ASSERT_TRUE(TPurchaseLineCalc(0, false).RecalcAfterTaxRate(QStringLiteral("13.333"), l, cells));
    EXPECT_EQ(cells.rate, QStringLiteral("13.333"));
    EXPECT_DOUBLE_EQ(l.f_hsje, 113.33);
    // The price is taken from the rounded amount, 113.33 / 10 = 11.333. Working it from the price
    // instead, 10 * 1.13333, would give 11.3333 at four decimals.
    EXPECT_DOUBLE_EQ(l.f_hsdj, 11.333);
}

// Orders leave the rate, the tax and both tax-inclusive figures empty or 0. A negative amount
// flips the quantity here although the calculator is built with false: -50 over 5 gives -5 at a
// price of 10, and those two cells are written without padded decimals. A typed price is rounded
// before it is multiplied, so 1.256 becomes 1.26 and 4 * 1.26 gives 5.04, not 5.02.
TEST(PurchaseLineCalc, OrderLinesWorkWithoutTax)
{
    Decimals d;
    const LineCase cases[] = {
        {"amount -50 over quantity 5",
         0,
         false,
         {"5.00", "", "", "", ""},
         5,
         2,
         ivcAmount,
         "-50",
         true,
         {"-5", "10", "-50.00", "", ""},
         -5,
         -60,
         10,
         -50,
         0,
         0,
         0,
         0},
        {"quantity after a price",
         0,
         false,
         {"", "2.50", "", "", ""},
         0,
         1,
         ivcQuantity,
         "3",
         true,
         {"3.00", "2.50", "7.50", "", ""},
         3,
         3,
         2.5,
         7.5,
         0,
         0,
         0,
         0},
        {"quantity 0 under an amount clears the price",
         0,
         false,
         {"", "", "10.00", "", ""},
         0,
         1,
         ivcQuantity,
         "0",
         true,
         {"0.00", "", "10.00", "", ""},
         0,
         0,
         0,
         10,
         0,
         0,
         0,
         0},
        {"price times quantity",
         0,
         false,
         {"4.00", "", "", "", ""},
         4,
         1,
         ivcPrice,
         "1.256",
         true,
         {"4.00", "1.26", "5.04", "", ""},
         4,
         4,
         1.26,
         5.04,
         0,
         0,
         0,
         0},
    };
    for (const LineCase &c : cases) {
        TLineCells cells = c.before;
        TInStoreRecord l = lineFor(c, cells);
        EXPECT_EQ(TPurchaseLineCalc(0, false).RecalcOrder(c.column, QString::fromUtf8(c.editor), l, cells), c.refreshed) << c.what;
        expectLine(c, l, cells);
    }
}

// The line carries both pairs of figures at once, so changing the mode only selects which pair the
// cells show. No tax is worked out again, and switching back and forth cannot build up rounding
// errors.
TEST(PurchaseLineCalc, PriceModeRewritesCellsButNeverTheLine)
{
    Decimals d;
    TInStoreRecord l;
    l.f_dj = 10;
    l.f_je = 100;
    l.f_hsdj = 11.7;
    l.f_hsje = 117;
    TLineCells cells;
    TPurchaseLineCalc calc(0, false);
    calc.PriceCells(l, cells);
    EXPECT_EQ(cells.price, QStringLiteral("10.00"));
    EXPECT_EQ(cells.amount, QStringLiteral("100.00"));
    calc.setPriceMode(1);
    calc.PriceCells(l, cells);
    EXPECT_EQ(cells.price, QStringLiteral("11.70"));
    EXPECT_EQ(cells.amount, QStringLiteral("117.00"));
    EXPECT_DOUBLE_EQ(l.f_dj, 10);
    EXPECT_DOUBLE_EQ(l.f_je, 100);
}

// CheckAndFill answers with the column of the cell that stops the save, or with -1 once the line
// is complete. On the way it fills whichever of price and amount is missing.
TEST(PurchaseLineCalc, ChecksBeforeSavingAndFillsByThePriceMode)
{
    Decimals d;
    struct Case {
        const char *what;
        int mode;
        const char *name;
        const char *unit;
        TLineCells cells;
        int column;
        const char *message;
    };
    // Each row breaks one rule. An empty quantity and a quantity of 0.00 have messages of their
    // own, and a cell holding just a blank counts as empty, as the last row shows with its amount.
    const Case refusals[] = {
        {"no name", 0, "", "个", {"1", "1", "1", "", ""}, ivcName, "材料名称不能为空"},
        {"no unit", 0, "钢", "", {"1", "1", "1", "", ""}, ivcUnit, "计量单位不能为空"},
        {"no quantity", 0, "钢", "个", {"", "1", "1", "", ""}, ivcQuantity, "数量不能为空"},
        {"zero quantity", 0, "钢", "个", {"0.00", "1", "1", "", ""}, ivcQuantity, "数量不能为0"},
        {"no price or amount", 1, "钢", "个", {"2", "", " ", "", ""}, ivcPrice, "单价不能为空"},
    };
    for (const Case &c : refusals) {
        TInStoreRecord l;
        TLineCells cells = c.cells;
        QString message;
        EXPECT_EQ(TPurchaseLineCalc(c.mode, false).CheckAndFill(QString::fromUtf8(c.name), QString::fromUtf8(c.unit), l, cells, &message),
                  c.column)
            << c.what;
        EXPECT_EQ(message, QString::fromUtf8(c.message)) << c.what;
    }

    // With tax: the cell takes the tax-inclusive price, the line stays without tax.
    TInStoreRecord l;
    l.f_sl = 10;
    TLineCells cells{"10.00", "", "117.00", "17", ""};
    QString message;
    ASSERT_EQ(TPurchaseLineCalc(1, false).CheckAndFill(QStringLiteral("钢"), QStringLiteral("个"), l, cells, &message), -1);
    // 117 / 10 gives the price cell 11.70, and taking 17 percent out leaves 100 as the amount, 10
    // as the price and 17 as the tax of the line.
    EXPECT_EQ(cells.price, QStringLiteral("11.70"));
    EXPECT_DOUBLE_EQ(l.f_dj, 10);
    EXPECT_DOUBLE_EQ(l.f_je, 100);
    EXPECT_DOUBLE_EQ(l.f_sj, 17);
    EXPECT_EQ(cells.tax, QStringLiteral("17.00"));
    cells = {"4.00", "11.70", "", "17", ""};
    ASSERT_EQ(TPurchaseLineCalc(1, false).CheckAndFill(QStringLiteral("钢"), QStringLiteral("个"), l, cells, &message), -1);
    // The test leaves the line's quantity as the first check left it, so 46.80 = 4 * 11.70 shows
    // that the quantity of the cell counts. Without tax that is 46.80 / 1.17 = 40.
    EXPECT_EQ(cells.amount, QStringLiteral("46.80"));
    EXPECT_DOUBLE_EQ(l.f_je, 40);
    // Without tax: price times quantity.
    cells = {"4.00", "2.50", "", "17", ""};
    ASSERT_EQ(TPurchaseLineCalc(0, false).CheckAndFill(QStringLiteral("钢"), QStringLiteral("个"), l, cells, &message), -1);
    EXPECT_EQ(cells.amount, QStringLiteral("10.00"));
    EXPECT_DOUBLE_EQ(l.f_je, 10);
}

// The amounts add up to 100 - 10 = 90 and the taxes to 17 - 1.70 = 15.30. Mode 0 shows amounts
// without tax, so its total is 105.30. In mode 1 the amounts already contain the tax, and adding
// it would count it twice. The empty third row adds nothing.
TEST(PurchaseLineCalc, TotalsAddTheCellsAndTheTaxInModeZeroOnly)
{
    Decimals d;
    const QList<TLineCells> rows{{"10.00", "10.00", "100.00", "17", "17.00"}, {"2", "5", "-10", "17", "-1.70"}, {}};
    const TInvoiceTotals zero = InvoiceTotalsOf(rows, 0);
    EXPECT_EQ(zero.quantity, QStringLiteral("12.00"));
    EXPECT_EQ(zero.amount, QStringLiteral("90.00"));
    EXPECT_EQ(zero.tax, QStringLiteral("15.30"));
    EXPECT_EQ(zero.total, QStringLiteral("105.30"));
    EXPECT_EQ(zero.upper, AmountToChineseUpper(105.3));
    EXPECT_EQ(InvoiceTotalsOf(rows, 1).total, QStringLiteral("90.00"));
}

// A new quantity keeps the figure of price and amount the user gave and works the other out:
// a typed price is never worked back from the amount rounded from it, nor a typed amount from
// the price rounded from it.
struct GivenFigureRow {
    const char *name;
    bool order; // RecalcOrder, else the invoice's mode 0
    TLineCells before;
    double quantity, price, amount; // the line before
    // True when the user typed the amount, so the price gives way: 10 / 6 = 1.67. False when the
    // price was typed, so the amount gives way: 6 * 3.33 = 19.98.
    bool amountGiven;
    const char *quantityTyped;
    TLineCells after;
    double p, a;
};
// In the first row 0.005 is rounded to 0.01, and 0.01 * 2.50 to 0.03. Working the price back from
// that amount would turn the typed 2.50 into 3.00, which is the drift these rows guard against.
const GivenFigureRow kGivenFigureRows[] = {
    {"invoice_typed_price_under_a_small_quantity",
     false,
     {"3.00", "2.50", "7.50", "", ""},
     3,
     2.5,
     7.5,
     false,
     "0.005",
     {"0.01", "2.50", "0.03", "", "0.00"},
     2.5,
     0.03},
    {"invoice_typed_amount_under_a_new_quantity",
     false,
     {"3.00", "3.33", "10.00", "", ""},
     3,
     3.33,
     10,
     true,
     "6",
     {"6.00", "1.67", "10.00", "", "0.00"},
     1.67,
     10},
    {"order_typed_amount_under_a_new_quantity",
     true,
     {"3.00", "3.33", "10.00", "", ""},
     3,
     3.33,
     10,
     true,
     "6",
     {"6.00", "1.67", "10.00", "", ""},
     1.67,
     10},
    {"order_typed_price_under_a_new_quantity",
     true,
     {"3.00", "3.33", "10.00", "", ""},
     3,
     3.33,
     10,
     false,
     "6",
     {"6.00", "3.33", "19.98", "", ""},
     3.33,
     19.98},
};

// The fixture adds nothing of its own; it only ties the row type to TEST_P.
class GivenFigure : public ::testing::TestWithParam<GivenFigureRow> {};

TEST_P(GivenFigure, StaysWhenTheQuantityChanges)
{
    Decimals d;
    const GivenFigureRow &row = GetParam();
    TLineCells cells = row.before;
    TInStoreRecord l;
    l.f_dwxh = 1;
    l.f_sl = row.quantity;
    l.f_dj = row.price;
    l.f_je = row.amount;
    const TPurchaseLineCalc calc(0, false);
    const QString typed = QString::fromUtf8(row.quantityTyped);
    // The last argument says which figure was given. Order and invoice share the same steps here
    // and differ in the tax cell: with an empty rate the invoice writes 0.00 and the order leaves
    // it blank.
    EXPECT_TRUE(row.order ? calc.RecalcOrder(ivcQuantity, typed, l, cells, row.amountGiven)
                          : calc.Recalc(ivcQuantity, typed, l, cells, row.amountGiven));
    EXPECT_EQ(cells.quantity, row.after.quantity);
    EXPECT_EQ(cells.price, row.after.price);
    EXPECT_EQ(cells.amount, row.after.amount);
    EXPECT_EQ(cells.tax, row.after.tax);
    EXPECT_DOUBLE_EQ(l.f_dj, row.p);
    EXPECT_DOUBLE_EQ(l.f_je, row.a);
}

INSTANTIATE_TEST_SUITE_P(Rows, GivenFigure, ::testing::ValuesIn(kGivenFigureRows), mvtest::RowName());

} // namespace
