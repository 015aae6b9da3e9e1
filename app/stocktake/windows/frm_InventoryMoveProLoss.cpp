/*
 * Turns the typed date, store room, material prefix, method and line count into one adjustment
 * request and runs it against the main connection. A click on the run button passes through the
 * checks, a confirmation for the opening-stock method, the gauge start and then the run itself.
 * The inputs and gauge come from the base form, and a run that is not done stops the gauge here.
 */
#include "frm_InventoryMoveProLoss.h"

#include "dmd_DataModule.h"

#include "MsgBox.h"
#include "fun_CheckInventory.h"
#include "fun_ErrorDisplay.h"
#include "fun_InventoryMoveProLoss.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QPointer<TfrmInventoryMoveProLoss> frmInventoryMoveProLoss;

TfrmInventoryMoveProLoss::TfrmInventoryMoveProLoss(QWidget *parent)
    : TStockTakeRunForm(QStringLiteral("自动调整库存损溢"), QStringLiteral("结转"), QStringLiteral("盘点调整完毕"), parent)
{
    cbboxjzfa = new QComboBox(this);
    cbboxjzfa->addItems({QStringLiteral("转本期损溢"), QStringLiteral("转期初库存")});
    cbboxjzfa->setCurrentIndex(0);
    edtnumber = new QLineEdit(QStringLiteral("20"), this);
    Label6 = new QLabel(QStringLiteral("单据行数："), this);
    QGridLayout *grid = InputGrid();
    grid->addWidget(new QLabel(QStringLiteral("结转方法："), this), 3, 0);
    grid->addWidget(cbboxjzfa, 3, 1);
    grid->addWidget(Label6, 4, 0);
    grid->addWidget(edtnumber, 4, 1);
    AddToEnterChain(cbboxjzfa);
    AddToEnterChain(edtnumber);
    connect(cbboxjzfa, &QComboBox::currentIndexChanged, this, [this] { cbboxjzfaChange(); });
    FixSize();
}

void TfrmInventoryMoveProLoss::cbboxjzfaChange()
{
    // The lines per bill matter to the bills only.
    const bool bills = cbboxjzfa->currentIndex() == asProfitLossBills;
    // Index 0, the preselected method, keeps both enabled; index 1 greys them out.
    edtnumber->setEnabled(bills);
    Label6->setEnabled(bills);
}

void TfrmInventoryMoveProLoss::BitBtn1Click()
{
    if (!CheckDateAndStore())
        return;
    int lines = 0;
    const QString refusal = CheckLinesPerBillText(edtnumber->text(), &lines);
    if (!refusal.isEmpty()) {
        mv::messageBox(refusal, QStringLiteral("警告"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
        return;
    }
    // The combo index is passed on as the scheme, so the order of its two items must stay in step
    // with the scheme constants.
    TAdjustRequest request{cbboxjzfa->currentIndex(), lines, CountDate(), StoreRoom(), MaterialPrefix()};
    if (request.scheme == asOpeningStock
        && mv::messageBox(QStringLiteral("此操作将结转到期初，确信？"), QStringLiteral("询问"), mv::MB_YESNO | mv::MB_DEFBUTTON2,
                          mv::MB_ICONQUESTION, this)
               != mv::IDYES)
        return;
    // Started after the last question, so a declined run never shows a gauge.
    StartGauge(GaugeInterval(CountDifferenceRows(MainConnection(), request.date, request.store, request.materialPrefix), 500));
    const TAdjustResult result = RunStockTakeAdjustment(MainConnection(), request);
    // Nothing was written unless it is done: a run that found nothing, a refusal of the stock
    // check (naming the material and its figures) and a failure alike stop the gauge and say so.
    if (result.status != TAdjustResult::Done) {
        StopGauge();
        mv::messageBox(result.message, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
    }
    // Reached after a finished and an unfinished run alike.
    TellNotKept(result.notKept);
}
