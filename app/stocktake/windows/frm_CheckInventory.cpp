/*
 * Runs the stock-take check for the chosen date, store room and material prefix, with a progress
 * gauge paced by the number of rows to compare.
 */
#include "frm_CheckInventory.h"

#include "dmd_DataModule.h"

#include "MsgBox.h"
#include "fun_CheckInventory.h"

#include <QPushButton>

QPointer<TfrmCheckInventory> frmCheckInventory;

TfrmCheckInventory::TfrmCheckInventory(QWidget *parent)
    : TStockTakeRunForm(QStringLiteral("盘点核对处理"), QStringLiteral("核对"), QStringLiteral("核对完毕"), parent)
{
    FixSize();
}

void TfrmCheckInventory::BitBtn1Click()
{
    if (!CheckDateAndStore())
        return;
    const QString date = CountDate(), store = StoreRoom(), prefix = MaterialPrefix();
    int snapshotRows = 0, sheetRows = 0;
    CountCheckRows(MainConnection(), date, store, prefix, &snapshotRows, &sheetRows);
    // The cast makes the product a double: 50000 snapshot rows times 50000 sheet rows is
    // 2500000000, more than a 32-bit int holds.
    StartGauge(GaugeInterval(double(snapshotRows) * sheetRows, 5000));
    const TServiceResult r = RebuildDifferences(MainConnection(), prefix.isEmpty(), date, prefix, store);
    if (!r.ok()) {
        // The gauge is stopped here for a failure; on success it is left going.
        StopGauge();
        mv::messageBox(r.message, QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONWARNING, this);
    }
}
