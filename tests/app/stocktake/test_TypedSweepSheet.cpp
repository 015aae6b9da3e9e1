// Typed is stored: every figure cell of the count sheet, swept as the bill windows' are
// (TypedSweep.h), on a new sheet and on one called up with 修改, and left every way.
#include "TypedSweep.h"

#include "MDIBillsForm.h"
#include "MDIStockTakeForm.h"
#include "dmd_DataModule.h"
#include "frm_MaterialInventory.h"
#include "fun_InventorySheet.h"
#include "var_GlobeUnit.h"

using namespace sweeptest;

namespace {

// A sheet of 1000 of 001 at the book price 2.00.
TServiceResult storeSheet(const QString &number)
{
    TInventoryRecords lines;
    TInventoryRecord &l = *lines.Add();
    l.f_djh = number;
    l.f_pdrq = l.f_lrrq = QStringLiteral("20230120");
    l.f_ckbm = QStringLiteral("01");
    l.f_clbm = QStringLiteral("001");
    l.f_dwxh = 1;
    l.f_jldw = l.f_jldw1 = QStringLiteral("个");
    // Quantity, price and amount agree, 1000 × 2 = 2000, so the stored sheet is consistent before
    // a cell is typed in.
    l.f_sl = 1000;
    l.f_dj = 2;
    l.f_je = 2000;
    l.f_zdrbm = QStringLiteral("ADMIN");
    return SaveSheet(MainConnection(), lines, {}, g_bBatch);
}

const std::vector<SweepWindow> kWindows = {
    {"count_sheet", QStringLiteral("盘点表录入"), QStringLiteral("01\n\n"), QStringLiteral("001\n1000\n\n"),
     QStringLiteral("tb202301_clpd"), storeSheet,
     [](TBillEntryWindow *, int column) {
         // The three figure columns give the field that holds them in tb202301_clpd; any other
         // column gives an empty name.
         switch (column) {
         case TfrmMaterialInventory::icQuantity: return QStringLiteral("f_sl");
         case TfrmMaterialInventory::icPrice: return QStringLiteral("f_dj");
         case TfrmMaterialInventory::icAmount: return QStringLiteral("f_je");
         default: return QString();
         }
     },
     [](TBillEntryWindow *w) { return static_cast<TfrmMaterialInventory *>(w)->edtdjh->text().trimmed(); }},
};
// Built from kWindows during static initialisation, which runs top to bottom within one source
// file, so kWindows has to stay above this line, as it does above kLeavingRows.
const std::vector<SweepRow> kRows = SweepRows(kWindows);

class SheetTypedSweep : public TypedSweepTest {
protected:
    void RegisterWindows() override
    {
        // The sheet's own windows are registered on top of the bill windows; SheetLeavingSweep
        // inherits both steps.
        RegisterBillWindows();
        RegisterStockTakeWindows();
    }
};

TEST_P(SheetTypedSweep, EveryFigureCellStoresWhatIsTyped)
{
    SweepCurrentRow(kWindows, kRows);
}

MORVANE_DB_ROWS(SheetTypedSweep, kRows);

const std::vector<LeavingRow> kLeavingRows = LeavingRows(kWindows);

// A suite of its own, because googletest runs every TEST_P of a suite with all the rows given to
// that suite: sharing the fixture would mix kRows with kLeavingRows.
class SheetLeavingSweep : public SheetTypedSweep {};

TEST_P(SheetLeavingSweep, EveryWayOfLeavingTakesAFigureAndKeepsWhatARefusedOrEmptiedCellHeld)
{
    LeaveCurrentRow(kWindows, kLeavingRows);
}

MORVANE_DB_ROWS(SheetLeavingSweep, kLeavingRows);

} // namespace
