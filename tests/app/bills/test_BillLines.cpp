// The line arithmetic of the entry windows, without a window: each cell rule as a table of
// cases over a small sheet, units, totals, the tax switch and the row commands.
#include "fun_BillLines.h"
#include "var_GlobeUnit.h"

#include <gtest/gtest.h>

namespace {

// Runs TInStoreLineRules over a small in-memory sheet and a record list and checks what each edit
// leaves in both. Sheet row n belongs to record n - 1, since row 0 is the title. Most tests seed
// one line through setUpLine, call a rule, then compare cell texts exactly and record values as
// doubles. The rules object works on the sheet and the records it was constructed with, so both
// must outlive it. Number formatting depends on global decimal settings, which are fixed before
// each test and reset after it.
class BillLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected texts, such as "10.00" and "1.70", hold only with two decimals, so a change
        // here means changing the tables below.
        g_iQtyDecimals = 2;
        g_iPriceDecimals = 2;
        g_iAmountDecimals = 2;
        g_iTaxPriceDecimals = 2;
    }
    // The settings are globals that outlive the fixture, so without the reset a later test in the
    // same program would start with these values.
    void TearDown() override { ResetGlobalSettings(); }
};

// One line in row 1 with the cells and line values of a case.
struct Given {
    // The cases fill this struct by position, so a field added or moved here shifts the values of
    // every case that reaches that far.
    QString quantity, price, amount;
    // The tax rate in percent: an amount of 10 at 17 gives a tax of 1.70.
    double clsl = 17;
    double sl = 0, bzsl = 0, dj = 0, je = 0, sj = 0, hsje = 0;
    // The 1-based index of the unit the quantity is typed in. With 2, the quantity is multiplied
    // by dwbl2 to count it in the first unit, so 3 typed at a ratio of 10 gives f_sl 3 and f_bzsl
    // 30.
    int dwxh = 1;
    double dwbl2 = 0;
    // When set, the typed price and amount contain the tax. An amount of 117 at 17 percent is then
    // stored as 100 in f_je and 17 in f_sj, while the cell keeps 117.00.
    bool taxInclusive = false;
    // Decides what a negative amount does to a positive quantity. With it, -100 on 4 turns the
    // quantity to -4 and works the price out as 25. Without it, quantity 4 and price 3.00 stay and
    // only the amounts and f_hsdj turn negative.
    bool negativePrice = false;
};

// Filled by position like Given: five cell texts, nine record values, then the totals mask. An
// empty QString expects an empty cell, which differs from the "*" that skips the check.
struct Expect {
    QString quantity, price, amount, taxRate, tax; // "*": not checked
    // A zero in hsdj or hsje means not checked, unlike the other values here, where zero is
    // compared like any number.
    double sl, bzsl, dj, hsdj, je, sj, hsje, clsl, zhjj;
    // The mask ApplyCellEdit must return, naming the totals the edit touches. Zero is expected
    // when no total needs work, as after a lone minus or a price typed before any quantity.
    int totals;
};

// The lists must be empty on entry: the record is appended and has to land at index 0 to match row
// 1. f_hsdj, f_zhjj and f_jldw are not filled here, so a test that needs them sets them itself.
void setUpLine(TBillTextSheet &sheet, TInStoreRecords &lines, const Given &g)
{
    TInStoreRecord *l = lines.Add();
    l->f_jldw1 = QStringLiteral("个");
    l->f_jldw2 = QStringLiteral("箱");
    l->f_dwbl2 = g.dwbl2;
    l->f_dwxh = g.dwxh;
    l->f_clsl = g.clsl;
    l->f_sl = g.sl;
    l->f_bzsl = g.bzsl;
    l->f_dj = g.dj;
    l->f_je = g.je;
    l->f_sj = g.sj;
    l->f_hsje = g.hsje;
    sheet.SetCell(icQuantity, 1, g.quantity);
    sheet.SetCell(icPrice, 1, g.price);
    sheet.SetCell(icAmount, 1, g.amount);
}

TEST_F(BillLines, EachCellRuleWritesItsCellsAndTheLine)
{
    // The mask for edits of price, amount, rate and tax that change money. Only the quantity edits
    // expect tpAllTotals; an amount edit expects this mask even where it turns the sign of the
    // quantity.
    const int money = tpAmount | tpTax | tpGrand;
    const struct Case {
        const char *name;
        Given given;
        int column;
        QString text;
        Expect expect;
    } cases[] = {
        {"quantity times price",
         {QString(), QStringLiteral("2.00"), QString()},
         icQuantity,
         QStringLiteral("5"),
         {QStringLiteral("5.00"), QStringLiteral("2.00"), QStringLiteral("10.00"), QStringLiteral("*"), QStringLiteral("1.70"), 5, 5, 0,
          2.34, 10, 1.7, 11.7, 17, 0, tpAllTotals}},
        {"negative quantity",
         {QString(), QStringLiteral("2.00"), QString()},
         icQuantity,
         QStringLiteral("-5"),
         {QStringLiteral("-5.00"), QStringLiteral("2.00"), QStringLiteral("-10.00"), QStringLiteral("*"), QStringLiteral("-1.70"), -5, -5,
          0, 2.34, -10, -1.7, -11.7, 17, 0, tpAllTotals}},
        {"a lone minus changes nothing",
         {QStringLiteral("3.00"), QStringLiteral("2.00"), QStringLiteral("6.00"), 17, 3, 3, 2, 6},
         icQuantity,
         QStringLiteral("-"),
         {QStringLiteral("3.00"), QStringLiteral("2.00"), QStringLiteral("6.00"), QStringLiteral("*"), QStringLiteral("*"), 3, 3, 2, 0, 6,
          0, 0, 17, 0, 0}},
        {"second unit counts ten",
         {QString(), QStringLiteral("20.00"), QString(), 17, 0, 0, 0, 0, 0, 0, 2, 10},
         icQuantity,
         QStringLiteral("3"),
         {QStringLiteral("3.00"), QStringLiteral("20.00"), QStringLiteral("60.00"), QStringLiteral("*"), QStringLiteral("10.20"), 3, 30, 0,
          23.4, 60, 10.2, 70.2, 17, 0, tpAllTotals}},
        {"price times quantity",
         {QStringLiteral("4.00"), QString(), QString(), 17, 4, 4},
         icPrice,
         QStringLiteral("2.5"),
         {QStringLiteral("4.00"), QStringLiteral("2.50"), QStringLiteral("10.00"), QStringLiteral("*"), QStringLiteral("1.70"), 4, 4, 2.5,
          2.93, 10, 1.7, 11.7, 17, 2.5, money}}, // 11.70 / 4 is 2.925: a half, rounded up
        {"price before quantity reaches the line",
         {QString(), QString(), QString()},
         icPrice,
         QStringLiteral("3"),
         {QString(), QStringLiteral("3.00"), QString(), QStringLiteral("*"), QStringLiteral("*"), 0, 0, 3, 0, 0, 0, 0, 17, 0, 0}},
        {"negative amount, negative prices treated",
         {QStringLiteral("4"), QString(), QString(), 17, 4, 4, 0, 0, 0, 0, 1, 0, false, true},
         icAmount,
         QStringLiteral("-100"),
         {QStringLiteral("-4"), QStringLiteral("25.00"), QStringLiteral("-100.00"), QStringLiteral("*"), QStringLiteral("-17.00"), -4, -4,
          25, 29.25, -100, -17, -117, 17, 25, money}},
        {"negative amount, negative prices not treated",
         {QStringLiteral("4"), QStringLiteral("3.00"), QString(), 17, 4, 4, 3},
         icAmount,
         QStringLiteral("-100"),
         {QStringLiteral("4"), QStringLiteral("3.00"), QStringLiteral("-100.00"), QStringLiteral("*"), QStringLiteral("-17.00"), 4, 4, 3,
          -29.25, -100, -17, -117, 17, 3, money}},
        {"positive amount on a negative quantity",
         {QStringLiteral("-4"), QString(), QString(), 17, -4, -4},
         icAmount,
         QStringLiteral("100"),
         {QStringLiteral("4.00"), QStringLiteral("25.00"), QStringLiteral("100.00"), QStringLiteral("*"), QStringLiteral("17.00"), 4, 4, 25,
          29.25, 100, 17, 117, 17, 25, money}},
        {"amount with tax",
         {QStringLiteral("1.00"), QString(), QString(), 17, 1, 1, 0, 0, 0, 0, 1, 0, true},
         icAmount,
         QStringLiteral("117"),
         {QStringLiteral("1.00"), QStringLiteral("117.00"), QStringLiteral("117.00"), QStringLiteral("*"), QStringLiteral("17.00"), 1, 1,
          100, 117, 100, 17, 117, 17, 100, money}},
        {"price with tax",
         {QStringLiteral("10.00"), QString(), QString(), 17, 10, 10, 0, 0, 0, 0, 1, 0, true},
         icPrice,
         QStringLiteral("11.7"),
         {QStringLiteral("10.00"), QStringLiteral("11.70"), QStringLiteral("117.00"), QStringLiteral("*"), QStringLiteral("17.00"), 10, 10,
          10, 11.7, 100, 17, 117, 17, 10, money}},
        {"tax rate",
         {QStringLiteral("1.00"), QStringLiteral("100.00"), QStringLiteral("100.00"), 17, 1, 1, 100, 100, 17, 117},
         icTaxRate,
         QStringLiteral("13"),
         {QStringLiteral("1.00"), QStringLiteral("100.00"), QStringLiteral("100.00"), QStringLiteral("13"), QStringLiteral("13.00"), 1, 1,
          100, 113, 100, 13, 113, 13, 100, money}},
        {"tax gives the rate",
         {QStringLiteral("1.00"), QStringLiteral("100.00"), QStringLiteral("100.00"), 17, 1, 1, 100, 100, 17, 117},
         icTax,
         QStringLiteral("10"),
         {QStringLiteral("1.00"), QStringLiteral("100.00"), QStringLiteral("100.00"), QStringLiteral("10"), QStringLiteral("10.00"), 1, 1,
          100, 110, 100, 10, 110, 10, 100, money}},
        {"tax on no amount keeps rate and amount",
         {QStringLiteral("1.00"), QString(), QString(), 17, 1, 1},
         icTax,
         QStringLiteral("5"),
         {QStringLiteral("1.00"), QString(), QString(), QStringLiteral("*"), QStringLiteral("5.00"), 1, 1, 0, 0, 0, 5, 0, 17, 0, 0}},
        {"tax rounded as amounts are",
         {QStringLiteral("1.00"), QStringLiteral("100.00"), QStringLiteral("100.00"), 17, 1, 1, 100, 100, 17, 117},
         icTax,
         QStringLiteral("1.005"),
         {QStringLiteral("1.00"), QStringLiteral("100.00"), QStringLiteral("100.00"), QStringLiteral("1"), QStringLiteral("1.01"), 1, 1,
          100, 101.01, 100, 1.01, 101.01, 1, 100, money}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Sheet and records are made anew for each case, so no case sees what an earlier one
        // wrote.
        TBillTextSheet sheet(icColumnCount, kBillGridRows);
        TInStoreRecords lines;
        setUpLine(sheet, lines, c.given);
        TInStoreLineRules rules(sheet, lines);
        // The field is set directly because SetTaxInclusive also rewrites the price and amount
        // cells, which would replace the seeded texts.
        rules.TaxInclusive = c.given.taxInclusive;
        rules.NegativePrice = c.given.negativePrice;
        const int totals = rules.ApplyCellEdit(1, c.column, c.text);
        const Expect &e = c.expect;
        // This array and the columns array below are read by the same index, so their order must
        // match.
        const QString cells[] = {e.quantity, e.price, e.amount, e.taxRate, e.tax};
        const int columns[] = {icQuantity, icPrice, icAmount, icTaxRate, icTax};
        for (int i = 0; i < 5; ++i)
            if (cells[i] != QLatin1String("*")) {
                // The comparison is by text, so formatting counts too: a rate is expected as "13"
                // without decimals, while a tax is expected as "13.00".
                EXPECT_EQ(sheet.Cell(columns[i], 1), cells[i]) << "column " << columns[i];
            }
        const TInStoreRecord &l = *lines.GetItem(0);
        // These comparisons allow a few units in the last place, since products such as 10 times
        // 17 percent need not be exact in binary.
        EXPECT_DOUBLE_EQ(l.f_sl, e.sl);
        EXPECT_DOUBLE_EQ(l.f_bzsl, e.bzsl);
        EXPECT_DOUBLE_EQ(l.f_dj, e.dj);
        if (e.hsdj != 0) {
            EXPECT_DOUBLE_EQ(l.f_hsdj, e.hsdj);
        }
        EXPECT_DOUBLE_EQ(l.f_je, e.je);
        EXPECT_DOUBLE_EQ(l.f_sj, e.sj);
        if (e.hsje != 0) {
            EXPECT_DOUBLE_EQ(l.f_hsje, e.hsje);
        }
        EXPECT_DOUBLE_EQ(l.f_clsl, e.clsl);
        EXPECT_DOUBLE_EQ(l.f_zhjj, e.zhjj);
        EXPECT_EQ(totals, e.totals);
    }
}

TEST_F(BillLines, SpaceStepsThroughTheUnitsTheMaterialHas)
{
    // The step goes 1, 2, 3 and back to 1, passing over a unit whose name is empty: with only a
    // third unit, 1 goes to 3. Index 0 stays 0.
    const struct {
        const char *unit2, *unit3;
        int from, to;
    } cases[] = {{"", "", 1, 1},     {"箱", "", 1, 2},   {"箱", "", 2, 1},   {"", "件", 1, 3},  {"", "件", 3, 1},
                 {"箱", "件", 1, 2}, {"箱", "件", 2, 3}, {"箱", "件", 3, 1}, {"箱", "件", 0, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(NextUnitIndex(c.from, QString::fromUtf8(c.unit2), QString::fromUtf8(c.unit3)), c.to) << c.unit2 << c.unit3 << c.from;

    // On a line the unit, its name and the cell change together; the quantity cell then counts
    // in the new unit.
    TBillTextSheet sheet(icColumnCount, kBillGridRows);
    TInStoreRecords lines;
    // Quantity 2 in the first unit, with 12 of them to the second; the last two numbers are dwxh
    // and dwbl2.
    setUpLine(sheet, lines, {QStringLiteral("2.00"), QStringLiteral("1.00"), QString(), 17, 2, 2, 1, 0, 0, 0, 1, 12});
    TInStoreLineRules rules(sheet, lines);
    EXPECT_TRUE(rules.CycleUnit(1));
    EXPECT_EQ(sheet.Cell(icUnit, 1), QStringLiteral("箱"));
    EXPECT_EQ(lines.GetItem(0)->f_jldw, QStringLiteral("箱"));
    rules.ApplyCellEdit(1, icUnit, sheet.Cell(icUnit, 1));
    // The quantity cell still reads 2, now in the second unit, so the count in the first unit is 2
    // times 12.
    EXPECT_DOUBLE_EQ(lines.GetItem(0)->f_bzsl, 24);
    // Row 2 has no record, so there is no unit to change and the call reports false.
    EXPECT_FALSE(rules.CycleUnit(2));
    // A line without a unit index (a purchase-order line of old) keeps its unit.
    lines.GetItem(0)->f_dwxh = 0;
    EXPECT_FALSE(rules.CycleUnit(1));
    // The index is found by comparing the name with the unit names of the line, so it is 2 even
    // though f_dwxh is 0. A name the line does not have gives 0.
    EXPECT_EQ(UnitIndexOf(*lines.GetItem(0), QStringLiteral("箱")), 2);
    EXPECT_EQ(UnitIndexOf(*lines.GetItem(0), QStringLiteral("吨")), 0);
}

TEST_F(BillLines, TotalsAddTheCellsAndWriteTheGrandTotalInCapitals)
{
    TBillTextSheet sheet(icColumnCount, kBillGridRows);
    TInStoreRecords lines;
    TInStoreLineRules rules(sheet, lines);
    // No records are added in this test: the totals come from the cell texts alone. The third row
    // is empty and must add nothing.
    const QString rows[][3] = {{QStringLiteral("1.00"), QStringLiteral("10.00"), QStringLiteral("1.70")},
                               {QStringLiteral("2.50"), QStringLiteral("20.00"), QStringLiteral("3.40")},
                               {QString(), QString(), QString()}};
    for (int r = 0; r < 3; ++r) {
        sheet.SetCell(icQuantity, r + 1, rows[r][0]);
        sheet.SetCell(icAmount, r + 1, rows[r][1]);
        sheet.SetCell(icTax, r + 1, rows[r][2]);
    }
    TBillTotals t = rules.Totals();
    EXPECT_EQ(t.quantity, QStringLiteral("3.50"));
    EXPECT_EQ(t.amount, QStringLiteral("30.00"));
    EXPECT_EQ(t.tax, QStringLiteral("5.10"));
    // Amount and tax together: 30.00 + 5.10.
    EXPECT_EQ(t.grand, QStringLiteral("35.10"));
    EXPECT_EQ(t.grandInWords, QStringLiteral("叁拾伍圆壹角"));
    // Typed with tax, the amounts hold the tax already.
    rules.TaxInclusive = true;
    t = rules.Totals();
    EXPECT_EQ(t.grand, QStringLiteral("30.00"));
    // A whole sum closes with 整, while the sum above that ends in 角 does not.
    EXPECT_EQ(t.grandInWords, QStringLiteral("叁拾圆整"));
}

TEST_F(BillLines, TheTaxSwitchShowsEachLinesPricesOfTheMode)
{
    TBillTextSheet sheet(icColumnCount, kBillGridRows);
    TInStoreRecords lines;
    setUpLine(sheet, lines, {QStringLiteral("10.00"), QStringLiteral("10.00"), QStringLiteral("100.00"), 17, 10, 10, 10, 100, 17, 117});
    // setUpLine leaves this field alone, so the price with tax is given here: 117 / 10.
    lines.GetItem(0)->f_hsdj = 11.7;
    TInStoreLineRules rules(sheet, lines);
    rules.SetTaxInclusive(true);
    EXPECT_EQ(sheet.Cell(icPrice, 1), QStringLiteral("11.70"));
    EXPECT_EQ(sheet.Cell(icAmount, 1), QStringLiteral("117.00"));
    // Switching back must bring the first texts back exactly, so the line keeps its values without
    // tax while the others are shown.
    rules.SetTaxInclusive(false);
    EXPECT_EQ(sheet.Cell(icPrice, 1), QStringLiteral("10.00"));
    EXPECT_EQ(sheet.Cell(icAmount, 1), QStringLiteral("100.00"));
}

TEST_F(BillLines, RowsKeepSevenUntilTheSeventhLineAndTheScrollBarTakesItsWidth)
{
    // The arguments are the old row count, the new row count and the bar's width. Going from 7
    // rows to 8 takes the width away, and returning to 7 gives it back; a change that stays above
    // 7, such as 8 to 9, gives 0.
    EXPECT_EQ(ScrollBarAllowance(7, 8, 16), -16);
    EXPECT_EQ(ScrollBarAllowance(8, 7, 16), 16);
    EXPECT_EQ(ScrollBarAllowance(8, 9, 16), 0);
    EXPECT_EQ(ScrollBarAllowance(9, 7, 16), 16);
    EXPECT_EQ(ScrollBarAllowance(7, 7, 16), 0);
    // The count is the lines plus the title row, but at least seven: six lines still fit in 7, and
    // seven need 8.
    EXPECT_EQ(GridRowsForLines(0), 7);
    EXPECT_EQ(GridRowsForLines(6), 7);
    EXPECT_EQ(GridRowsForLines(7), 8);

    TBillTextSheet sheet(icColumnCount, kBillGridRows);
    TInStoreRecords lines;
    TInStoreLineRules rules(sheet, lines);
    for (int i = 0; i < 5; ++i) {
        lines.Add()->f_clmc = QString::number(i);
        sheet.SetCell(icMaterial, i + 1, QString::number(i));
    }
    // Inserting with five lines keeps seven rows; the new empty line stands at the row.
    rules.InsertRow(2);
    EXPECT_EQ(sheet.RowCount(), 7);
    // Asserted rather than expected, because the checks below index into the records.
    ASSERT_EQ(lines.GetCount(), 6);
    EXPECT_TRUE(lines.GetItem(1)->f_clmc.isEmpty());
    // Record "1" stood at index 1 on row 2; the insertion moves it to index 2 and row 3, and
    // records and cells must move together.
    EXPECT_EQ(lines.GetItem(2)->f_clmc, QStringLiteral("1"));
    EXPECT_EQ(sheet.Cell(icMaterial, 3), QStringLiteral("1"));
    // The seventh line makes the grid grow.
    rules.InsertRow(1);
    EXPECT_EQ(sheet.RowCount(), 8);
    EXPECT_EQ(lines.GetCount(), 7);
    // Deleting back to six lines brings it back to seven rows.
    rules.DeleteRow(1);
    EXPECT_EQ(sheet.RowCount(), 7);
    EXPECT_EQ(lines.GetCount(), 6);
    rules.DeleteRow(2);
    EXPECT_EQ(sheet.RowCount(), 7);
    EXPECT_EQ(lines.GetCount(), 5);
    // The two deletions removed the two empty lines inserted above, so the names run from "0"
    // again and "1" is back on row 2.
    EXPECT_EQ(sheet.Cell(icMaterial, 2), QStringLiteral("1"));
    // A row past the lines goes without a line; the title row never.
    rules.DeleteRow(6);
    EXPECT_EQ(lines.GetCount(), 5);
    EXPECT_EQ(sheet.RowCount(), 7);
    rules.DeleteRow(0);
    rules.InsertRow(0);
    EXPECT_EQ(lines.GetCount(), 5);
}

} // namespace
