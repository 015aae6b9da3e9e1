// The purchase-order browse window "采购订单查询": one stored order at a time, read-only, in
// the layout of the order entry. It steps through the orders of a period within a date range
// and the operator's store-room prefix, deletes the shown order (its maker, current period
// only), previews and prints it. Opened from the menu, or for one order from a query row
// (drill-down: only 预览, 打印 and 退出 stay, and only their keys act).
#pragma once

#include "cls_InStore.h"
#include "frm_WorkWindow.h"
#include "fun_ShortcutKeys.h"

#include <QPointer>
#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QToolBar;
class QToolButton;
class TAdvStringGrid;

class TfrmIndentQuery : public TWorkWindow {
    Q_OBJECT

public:
    // With g_bLocateOrder set the window opens on g_sLocatePeriod and g_sLocateBillNo.
    explicit TfrmIndentQuery(QWidget *parent = nullptr);
    ~TfrmIndentQuery() override;

    QToolBar *ToolBar1 = nullptr;
    QToolButton *btnFirst = nullptr, *btnFront = nullptr, *btnNext = nullptr, *btnEnd = nullptr, *btnBillNo = nullptr,
                *btnDeleteBill = nullptr, *btnPreview = nullptr, *btnPrint = nullptr, *ToolButton1 = nullptr, *btnClose = nullptr;
    QLineEdit *edtdjh = nullptr, *edtbm = nullptr, *edtckmc = nullptr, *edtywy = nullptr, *edtgys = nullptr, *edtdhzq = nullptr,
              *edtbz = nullptr;
    QLabel *labyear = nullptr, *labmon = nullptr, *labday = nullptr, *labzdr = nullptr, *labslsum = nullptr, *labjesum = nullptr;
    TAdvStringGrid *sgdinput = nullptr;

    // The right code the opener logged the window's entry under; none for a drill-down window.
    std::optional<QString> RightCode;

    // What the window browses.
    QString FPeriod, FDateFrom, FDateTo, FFilter, FNumber;
    TInStoreRecords FLines;
    bool FDrillDown = false;

    // Loads and shows one order; false (with the message) when there is none, the shown
    // order staying.
    bool LoadIndentQueryBill(const QString &period, const QString &number, const QString &filter, const QString &dateTo,
                             const QString &dateFrom);

    void btnFirstClick();
    void btnFrontClick();
    void btnNextClick();
    void btnEndClick();
    void btnDeleteBillClick();
    void btnPreviewClick();
    void btnPrintClick();
    void btnCloseClick();

    bool FormKeyDown(QKeyEvent *event);
    void FormClose() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void clearShown();
    void showLines();
    void step(const QString &found, const char *endMessage);
    void printOrder(bool toPrinter);
    void reduceToPrintButtons();
    TShortcutTable FKeys;
};

extern QPointer<TfrmIndentQuery> frmIndentQuery;
