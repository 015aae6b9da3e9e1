// The bill objects hold their lines and step through stored bills; the grid routines of the
// bill windows.
#include "BillTestSupport.h"

#include "AdvGrids.h"
#include "cls_BillObjects.h"
#include "fun_BillGrid.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

using billtest::BillDbTest;
using billtest::kPeriod;

namespace {

// Checks the record list of a bill object, two grid routines, and the search for stored bills. The
// first two parts need no database: they change a list or a grid in memory and read it back. The
// last saves a bill through SaveOutStoreBill and looks for it through objects of two bill kinds.
TEST(BillObjects, InsertingAtTheFrontPutsANewEmptyLineFirst)
{
    TInStoreClass bill;
    for (const char *m : {"001", "002", "003"})
        bill.Records.Add()->f_clbm = QString::fromLatin1(m);
    TInStoreRecord *added = bill.Records.Insert(0);
    ASSERT_EQ(bill.Records.GetCount(), 4);
    EXPECT_EQ(bill.Records.GetItem(0), added);
    EXPECT_TRUE(added->f_clbm.isEmpty());
    EXPECT_EQ(added->f_bzsl, 0.0);
    EXPECT_EQ(bill.Records.GetItem(1)->f_clbm, QStringLiteral("001"));
}

TEST(BillGrid, HidingAColumnGivesItsWidthToTheTwoTakers)
{
    TAdvStringGrid grid(nullptr);
    for (int c = 0; c < 4; ++c)
        grid.Columns()->Add();
    grid.SetRowCount(3);
    for (int width : {64, 63}) {
        for (int c = 0; c < 4; ++c)
            grid.SetColWidths(c, width);
        HideGridColumn(&grid, 1, 2, 3);
        // The takers share the hidden width plus one, the odd unit going to the second: 64 gives
        // 32 and 33, 63 gives 32 and 32.
        EXPECT_EQ(grid.ColWidths(2) - width, 32) << width;
        EXPECT_EQ(grid.ColWidths(3) - width, width == 64 ? 33 : 32) << width;
        EXPECT_FALSE(grid.Columns()->GetColumn(1)->Visible());
    }
    grid.SetCells(0, 2, QStringLiteral("last"));
    EXPECT_TRUE(InsertGridRow(2, &grid));
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.Cells(0, 3), QStringLiteral("last"));
    // The old content of row 2 has moved down to row 3, leaving the inserted row empty.
    EXPECT_EQ(grid.Cells(0, 2), QString());
}

class BillObjectsDb : public BillDbTest {};

TEST_P(BillObjectsDb, EachKindStepsThroughItsOwnTable)
{
    // The test puts no stock in before taking one out, so negative stock is allowed.
    g_bNegativeStock = true;
    ToutStoreClass bill;
    *bill.Records.Add() = outLine(QStringLiteral("C7"), "20230107", "01", "", "001", "", 1, 1);
    ASSERT_TRUE(SaveOutStoreBill(MainConnection(), bill.Records, {}).ok());
    EXPECT_EQ(bill.FindLastBill(kPeriod, QStringLiteral("20230101"), QStringLiteral("20230131"), QString()), QStringLiteral("C7"));
    TsyStoreClass other;
    // Same period and dates, but another bill kind: C7 must not be found, and no match gives an
    // empty string.
    EXPECT_EQ(other.FindFirstBill(kPeriod, QStringLiteral("20230101"), QStringLiteral("20230131"), QString()), QString());
}

} // namespace

MORVANE_DB_SUITE(BillObjectsDb);
