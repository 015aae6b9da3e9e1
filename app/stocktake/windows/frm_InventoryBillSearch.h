// The count-sheet browse window "盘点表查询": saved sheets shown one at a time, read-only,
// stepped through within the period, a date range and the operator's store room, found by
// number across periods, deleted while their period is the current one, previewed, printed
// and printed by range.
//
// Drill-down: a query window sets g_bLocateStockTaking with g_sLocatePeriod and
// g_sLocateBillNo and creates the window (OpenInventoryDrillDown); it then shows only "预览",
// "打印" and "退出", the keys of the hidden buttons do nothing, and it writes no log row.
#pragma once

#include "cls_Inventory.h"
#include "frm_WorkWindow.h"

#include <QPointer>
#include <optional>

class QKeyEvent;
class QTimer;
class QToolBar;
class QToolButton;
class TInventorySheetView;

class TfrmInventoryBillSearch : public TWorkWindow {
    Q_OBJECT
public:
    explicit TfrmInventoryBillSearch(QWidget *parent = nullptr);

    QToolBar *ToolBar1 = nullptr;
    QToolButton *btnMin = nullptr, *btnPrior = nullptr, *btnNext = nullptr, *btnMax = nullptr, *btnSearch = nullptr, *btnDelBill = nullptr,
                *btnPreview = nullptr, *btnPrint = nullptr, *ToolButton1 = nullptr, *btnClose = nullptr;
    TInventorySheetView *Sheet = nullptr;
    QTimer *Timer1 = nullptr; // 500 ms: confirms the print window during a batch print

    QString Period; // the period whose sheets are read
    QString ShownNumber;
    QString DateFrom, DateTo; // "YYYYMMDD"
    QString StoreFilter;
    bool DrillDown = false;
    TInventoryRecords Lines; // the sheet shown
    QByteArray LinesStamp;   // the stamp of its live rows as they were loaded
    bool Reconciled = false;
    std::optional<QString> RightCode; // the opener's right code, for the exit time

    // -1 error, 0 not found (the display unchanged), 1 shown.
    int LoadSheet(const QString &period, const QString &number);
    void FormCreate();
    void btnMinClick();
    void btnPriorClick();
    void btnNextClick();
    void btnMaxClick();
    void btnSearchClick();
    void btnDelBillClick();
    void btnPreviewClick();
    void btnPrintClick();
    void ToolButton1Click();
    void Timer1Timer();
    bool FormKeyDown(QKeyEvent *event);
    void FormClose() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void step(const QString &number, bool mustDiffer, const QString &refusal);
    void print(bool toPrinter);
};

extern QPointer<TfrmInventoryBillSearch> frmInventoryBillSearch;

// Opens a new browse window on the sheet of that period (a drill-down from a query).
TfrmInventoryBillSearch *OpenInventoryDrillDown(const QString &period, const QString &number);
