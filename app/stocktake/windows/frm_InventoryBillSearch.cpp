/*
 * Browses, searches, prints and deletes count sheets, one shown at a time. The window opens either
 * from the menu, on the last sheet of the current period, or as a drill-down on one given sheet,
 * as global variables tell it. Navigation finds a number within Period, the date range and the
 * store filter, then LoadSheet fills Lines, LinesStamp and the display. Printing and deleting work
 * from those loaded lines, so a sheet must load before either can act. Closing clears the
 * drill-down flag or logs the exit.
 */
#include "frm_InventoryBillSearch.h"

#include "MsgBox.h"
#include "frm_MDIMain.h"
#include "frm_SearchCondition.h"
#include "fun_BillBatchPrint.h"
#include "fun_BillShare.h"
#include "fun_ErrorDisplay.h"
#include "fun_InventorySheet.h"
#include "fun_InventorySheetView.h"
#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "fun_ShortcutKeys.h"
#include "fun_SorrelUnit.h"
#include "var_GlobeUnit.h"
#include "dmd_DataModule.h"

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

QPointer<TfrmInventoryBillSearch> frmInventoryBillSearch;

namespace {

const QString kFirst = QStringLiteral("已是最首号盘点表!");
const QString kLast = QStringLiteral("已是最末号盘点表!");

void info(QWidget *owner, const QString &text, const QString &caption = QStringLiteral("提示"))
{
    mv::messageBox(text, caption, mv::MB_OK, mv::MB_ICONINFORMATION, owner);
}

} // namespace

TfrmInventoryBillSearch::TfrmInventoryBillSearch(QWidget *parent) : TWorkWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("盘点表查询"));
    SetKeyHandler([this](QKeyEvent *event) { return FormKeyDown(event); });
    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Makes a button whose click calls the given member function inside GuardedCall. The hint
    // shows the shortcut, but the key itself is handled in FormKeyDown.
    auto add = [this](const QString &caption, const QString &hint, void (TfrmInventoryBillSearch::*handler)()) {
        auto *b = new QToolButton(ToolBar1);
        b->setText(caption);
        b->setToolTip(hint);
        // addWidget returns the action that stands for the button on the tool bar. It is kept as a
        // property because the drill-down code below needs it to hide the button.
        b->setProperty("toolAction", QVariant::fromValue(static_cast<QObject *>(ToolBar1->addWidget(b))));
        connect(b, &QToolButton::clicked, this, [this, handler] { GuardedCall([this, handler] { (this->*handler)(); }, this); });
        return b;
    };
    btnMin = add(QStringLiteral("首单"), QStringLiteral("Home"), &TfrmInventoryBillSearch::btnMinClick);
    btnPrior = add(QStringLiteral("前单"), QStringLiteral("PageUp"), &TfrmInventoryBillSearch::btnPriorClick);
    btnNext = add(QStringLiteral("后单"), QStringLiteral("PageDown"), &TfrmInventoryBillSearch::btnNextClick);
    btnMax = add(QStringLiteral("末单"), QStringLiteral("End"), &TfrmInventoryBillSearch::btnMaxClick);
    btnSearch = add(QStringLiteral("单号"), QStringLiteral("Ctrl+Q"), &TfrmInventoryBillSearch::btnSearchClick);
    btnDelBill = add(QStringLiteral("删单"), QStringLiteral("Ctrl+D"), &TfrmInventoryBillSearch::btnDelBillClick);
    btnPreview = add(QStringLiteral("预览"), QStringLiteral("Ctrl+V"), &TfrmInventoryBillSearch::btnPreviewClick);
    btnPrint = add(QStringLiteral("打印"), QStringLiteral("Ctrl+P"), &TfrmInventoryBillSearch::btnPrintClick);
    ToolButton1 = add(QStringLiteral("连打"), QString(), &TfrmInventoryBillSearch::ToolButton1Click);
    btnClose = new QToolButton(ToolBar1);
    btnClose->setText(QStringLiteral("退出"));
    btnClose->setToolTip(QStringLiteral("Ctrl+X"));
    ToolBar1->addWidget(btnClose);
    connect(btnClose, &QToolButton::clicked, this, [this] { CloseWorkWindow(this); });

    Sheet = new TInventorySheetView({147, 57, 38, 77, 67, 62, 48, 48, 59, 64}, this);
    // The sheet view is used for display here, so its text fields accept no typing.
    for (QLineEdit *e : {Sheet->edtlsdmc, Sheet->edtdjh, Sheet->edtbz})
        e->setReadOnly(true);
    Sheet->chboxJz->show();
    Timer1 = new QTimer(this);
    // The timer is set to tick every 500 ms but is not started here; the batch print receives it.
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ToolBar1);
    layout->addWidget(Sheet, 1);
    if (g_iClientWidth > 0 && g_iClientHeight > 0)
        setGeometry(0, 0, g_iClientWidth, g_iClientHeight);

    // The global flag is copied once, so that the window keeps its mode for its whole life.
    DrillDown = g_bLocateStockTaking;
    if (DrillDown)
        for (QToolButton *b : {btnMin, btnPrior, btnNext, btnMax, btnSearch, btnDelBill, ToolButton1})
            // A widget on a tool bar is shown and hidden through its action.
            qobject_cast<QAction *>(b->property("toolAction").value<QObject *>())->setVisible(false);
    // Comes last because FormCreate needs the sheet view and DrillDown to be set already.
    GuardedCall([this] { FormCreate(); }, this);
}

// Chooses the first sheet to show. A drill-down takes period and number from the globals and sets
// no dates or store filter, which is why its navigation buttons are hidden. Otherwise the range
// runs from the first sheet date to today, the store filter comes from the operator, and the last
// matching sheet is taken.
void TfrmInventoryBillSearch::FormCreate()
{
    if (DrillDown) {
        Period = g_sLocatePeriod;
        ShownNumber = g_sLocateBillNo;
    } else {
        Period = g_sCurPeriod;
        DateFrom = GetFirstSheetDate(MainConnection(), Period, GetCurPeriodStart(MainConnection()).toString(QStringLiteral("yyyyMMdd")));
        DateTo = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        QString storeName;
        StoreFilter = GetOperatorStoreRoom(MainConnection(), g_sOperatorCode, &storeName);
        Sheet->edtlsdmc->setText(storeName);
        ShownNumber = FindLastSheet(MainConnection(), Period, DateFrom, DateTo, StoreFilter);
    }
    if (ShownNumber.isEmpty()) {
        info(this, QStringLiteral("本期没有盘点表\r\r如需查询，请查询其他期"));
        // Lines is still empty here, so printing and deleting find nothing to work on.
        return;
    }
    // Any number is shown, one with a letter in it too.
    if (LoadSheet(Period, ShownNumber) != 1)
        mv::messageBox(QStringLiteral("取单据时错误或没有找到单据"), QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONWARNING, this);
}

// Loads into local variables first and replaces the members when the result is 1. On any other
// result Lines and the stamp are emptied, so the sheet that was shown before can no longer be
// printed or deleted by mistake. Callers set Period and ShownNumber themselves after a success.
int TfrmInventoryBillSearch::LoadSheet(const QString &period, const QString &number)
{
    TInventoryRecords lines;
    bool reconciled = false;
    QByteArray stamp;
    // The leading colons pick the free function; without them the name would mean this member.
    const int r = ::LoadSheet(MainConnection(), period, number, false, QString(), lines, &reconciled, &stamp);
    if (r != 1) {
        Lines.Clear();
        LinesStamp.clear();
        return r;
    }
    Lines = lines;
    LinesStamp = stamp;
    Reconciled = reconciled;
    Sheet->ShowSheet(Lines, Reconciled);
    return 1;
}

// Shared end of the four navigation buttons. An empty number means there is no sheet in that
// direction. First and last also set mustDiffer, because their search can find the sheet already
// on display: with number 5 shown and 5 found as the last, the user gets the refusal text instead
// of a reload.
void TfrmInventoryBillSearch::step(const QString &number, bool mustDiffer, const QString &refusal)
{
    if (number.isEmpty() || (mustDiffer && number == Sheet->edtdjh->text().trimmed())) {
        info(this, refusal);
        return;
    }
    // ShownNumber moves on after a successful load, so a failed one leaves the starting point for
    // prior and next unchanged.
    if (LoadSheet(Period, number) == 1)
        ShownNumber = number;
}

void TfrmInventoryBillSearch::btnMinClick()
{
    step(FindFirstSheet(MainConnection(), Period, DateFrom, DateTo, StoreFilter), true, kFirst);
}

void TfrmInventoryBillSearch::btnPriorClick()
{
    // Searches relative to ShownNumber, so an empty answer is enough to tell the end and
    // mustDiffer is false.
    step(FindPriorSheet(MainConnection(), Period, ShownNumber, DateFrom, DateTo, StoreFilter), false, kFirst);
}

void TfrmInventoryBillSearch::btnNextClick()
{
    step(FindNextSheet(MainConnection(), Period, ShownNumber, DateFrom, DateTo, StoreFilter), false, kLast);
}

void TfrmInventoryBillSearch::btnMaxClick()
{
    step(FindLastSheet(MainConnection(), Period, DateFrom, DateTo, StoreFilter), true, kLast);
}

void TfrmInventoryBillSearch::btnSearchClick()
{
    // Keeps the present position, since the search overwrites the date range before it is known
    // whether the sheet exists.
    const QString period = Period, from = DateFrom, to = DateTo, number = ShownNumber;
    TBillSearchInput input;
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    if (!AskBillSearch(
            this, Sheet->edtdjh->text().trimmed(),
            GetFirstSheetDate(MainConnection(), Period, GetCurPeriodStart(MainConnection()).toString(QStringLiteral("yyyyMMdd"))), today,
            &input))
        return;
    // After a successful search the entered range stays in force, and the navigation buttons then
    // move within it.
    DateFrom = input.begin;
    DateTo = input.end;
    // The sheet may lie in another period than the one shown, so its period is looked up first.
    // When none is found the load is skipped.
    const QString found = FindSheetPeriod(MainConnection(), input.begin, input.end, input.number);
    if (!found.isEmpty() && LoadSheet(found, input.number) == 1) {
        Period = found;
        ShownNumber = input.number;
        Sheet->edtlsdmc->setFocus();
        return;
    }
    info(this, QStringLiteral("此张单据在你所选定的日期范围内不存在\r\r如需查询，请重新选定日期或单据号"), QStringLiteral("信息"));
    Period = period;
    DateFrom = from;
    DateTo = to;
    ShownNumber = number;
    // Loads the former sheet again, because a failed load has emptied Lines and the stamp.
    if (!number.isEmpty())
        LoadSheet(Period, number);
}

// Deletes the shown sheet after three hurdles: it belongs to the current period, it is loaded, and
// SheetDeleteRefusal has no objection. The user is asked after that, with No as the default
// button.
void TfrmInventoryBillSearch::btnDelBillClick()
{
    if (Period != g_sCurPeriod) {
        mv::messageBox(QStringLiteral("此单据已结转，不能删除！"), QStringLiteral("警告"), mv::MB_OK, mv::MB_ICONWARNING, this);
        return;
    }
    if (ShownNumber.isEmpty() || Lines.GetCount() == 0)
        return;
    // A sheet another desktop changed or deleted since it was shown is told before any
    // question.
    const QString refusal = SheetDeleteRefusal(MainConnection(), Period, ShownNumber, Sheet->lablsdbm->text(), LinesStamp);
    if (!refusal.isEmpty()) {
        mv::messageBox(refusal, QStringLiteral("警告"), mv::MB_OK, mv::MB_ICONWARNING, this);
        return;
    }
    if (mv::messageBox(QStringLiteral("确认要删除第 ") + ShownNumber + QStringLiteral(" 号盘点表吗?"), QStringLiteral("询问"),
                       mv::MB_YESNO | mv::MB_DEFBUTTON2, mv::MB_ICONQUESTION, this)
        != mv::IDYES)
        return;
    // The stamp from loading is handed over again, as time has passed while the question was open.
    const TServiceResult r = DeleteSheet(MainConnection(), Period, ShownNumber, Sheet->lablsdbm->text(), LinesStamp);
    if (!r.ok()) {
        mv::messageBox(r.message, r.status == TServiceResult::Refused ? QStringLiteral("警告") : QStringLiteral("错误"), mv::MB_OK,
                       mv::MB_ICONWARNING, this);
        return;
    }
    // The deleted number is replaced by the last remaining sheet in the range. If there is none,
    // ShownNumber stays empty and the window is left blank.
    ShownNumber = FindLastSheet(MainConnection(), Period, DateFrom, DateTo, StoreFilter);
    Sheet->ClearDisplay();
    Lines.Clear();
    if (!ShownNumber.isEmpty())
        LoadSheet(Period, ShownNumber);
}

// Head and lines are built from Lines, not read back from the display; toPrinter chooses between
// printing and preview.
void TfrmInventoryBillSearch::print(bool toPrinter)
{
    if (Lines.GetCount() == 0) {
        info(this, toPrinter ? QStringLiteral("没有数据，无法打印") : QStringLiteral("没有数据，无法预览"));
        return;
    }
    PrintBill(toPrinter, BuildPrintHead(Lines, g_sOperatorName), BuildPrintLines(Lines), QStringLiteral("盘点表"));
}

void TfrmInventoryBillSearch::btnPreviewClick()
{
    print(false);
}

void TfrmInventoryBillSearch::btnPrintClick()
{
    print(true);
}

void TfrmInventoryBillSearch::ToolButton1Click()
{
    // The callback is handed one sheet number and answers whether that sheet was loaded and passed
    // to PrintBill. It reads from the current period, whatever period was on display, and moves
    // Period and ShownNumber along so that they match the loaded lines.
    RunBillBatchPrint(this, Timer1, QStringLiteral("_clpd"), [this](const QString &number) {
        if (LoadSheet(g_sCurPeriod, number) != 1)
            return false;
        Period = g_sCurPeriod;
        ShownNumber = number;
        PrintBill(true, BuildPrintHead(Lines, g_sOperatorName), BuildPrintLines(Lines), QStringLiteral("盘点表"));
        return true;
    });
}

// Runs on each tick of Timer1 and presses the print confirmation, so that a batch need not wait
// for the user.
void TfrmInventoryBillSearch::Timer1Timer()
{
    PressBillPrintConfirm();
}

// Maps keys to buttons, with true in the second place for Ctrl combinations. In a drill-down the
// hidden buttons become null entries; preview, print and close keep their keys.
bool TfrmInventoryBillSearch::FormKeyDown(QKeyEvent *event)
{
    // A hidden button's key does nothing.
    auto shown = [this](QToolButton *b) -> QAbstractButton * { return DrillDown && b->isHidden() ? nullptr : b; };
    const TShortcutTable keys = {{Qt::Key_Escape, false, btnClose},
                                 {Qt::Key_Home, false, shown(btnMin)},
                                 {Qt::Key_PageUp, false, shown(btnPrior)},
                                 {Qt::Key_PageDown, false, shown(btnNext)},
                                 {Qt::Key_End, false, shown(btnMax)},
                                 {Qt::Key_Q, true, shown(btnSearch)},
                                 {Qt::Key_D, true, shown(btnDelBill)},
                                 {Qt::Key_W, true, btnPreview},
                                 {Qt::Key_P, true, btnPrint},
                                 {Qt::Key_X, true, btnClose}};
    return RunShortcut(keys, event);
}

bool TfrmInventoryBillSearch::eventFilter(QObject *watched, QEvent *event)
{
    // A handled frame change skips the base filter, yet false lets the event go on to the watched
    // object.
    if (HandleFrameStateChange(watched, event))
        return false;
    return TWorkWindow::eventFilter(watched, event);
}

// Clearing the global flag makes the next opening from the menu an ordinary one. An exit is logged
// for ordinary windows alone; without a stored right code it is looked up by window title, so
// changing the title affects that lookup.
void TfrmInventoryBillSearch::FormClose()
{
    Timer1->stop();
    if (DrillDown)
        g_bLocateStockTaking = false;
    else
        LogFunctionExit(MainConnection(), RightCode ? *RightCode : GetRightCodeByName(MainConnection(), windowTitle()));
}

// The three globals must be set before the window is created, because its constructor reads them
// and loads the sheet at once. The window deletes itself on closing, so the returned pointer is
// valid no longer than that.
TfrmInventoryBillSearch *OpenInventoryDrillDown(const QString &period, const QString &number)
{
    g_bLocateStockTaking = true;
    g_sLocatePeriod = period;
    g_sLocateBillNo = number;
    auto *form = new TfrmInventoryBillSearch(nullptr);
    ShowWorkWindow(form);
    return form;
}
