// The purchase-order browse window "采购订单查询": one stored order at a time, read-only, in
// the layout of the order entry. It steps through the orders of a period within a date range
// and the operator's store-room prefix, deletes the shown order (its maker, current period
// only), previews and prints it. Opened from the menu, or for one order from a query row
// (drill-down: only 预览, 打印 and 退出 stay, and only their keys act).
#pragma once

#include "frm_PurchaseBrowse.h"

#include <QPointer>
#include <QString>

class QLabel;
class QLineEdit;
class QToolButton;
class TAdvStringGrid;

class TfrmIndentQuery : public TPurchaseBrowseWindow {
    Q_OBJECT

public:
    // With g_bLocateOrder set the window opens on g_sLocatePeriod and g_sLocateBillNo.
    explicit TfrmIndentQuery(QWidget *parent = nullptr);
    ~TfrmIndentQuery() override;

    QToolButton *btnFirst = nullptr, *btnFront = nullptr, *btnNext = nullptr, *btnEnd = nullptr, *btnBillNo = nullptr,
                *btnDeleteBill = nullptr, *btnPreview = nullptr, *btnPrint = nullptr, *ToolButton1 = nullptr, *btnClose = nullptr;
    QLineEdit *edtdjh = nullptr, *edtbm = nullptr, *edtckmc = nullptr, *edtywy = nullptr, *edtgys = nullptr, *edtdhzq = nullptr,
              *edtbz = nullptr;
    QLabel *labyear = nullptr, *labmon = nullptr, *labday = nullptr, *labzdr = nullptr, *labslsum = nullptr, *labjesum = nullptr;
    TAdvStringGrid *sgdinput = nullptr;

    // Loads and shows one order; false (with the message) when there is none, the shown
    // order staying.
    bool LoadIndentQueryBill(const QString &period, const QString &number, const QString &filter, const QString &dateTo,
                             const QString &dateFrom);
    bool LoadBill(const QString &period, const QString &number, const QString &filter, const QString &dateTo,
                  const QString &dateFrom) override
    {
        return LoadIndentQueryBill(period, number, filter, dateTo, dateFrom);
    }

    void btnFirstClick() { StepFirst(); }
    void btnFrontClick() { StepPrior(); }
    void btnNextClick() { StepNext(); }
    void btnEndClick() { StepLast(); }
    void btnDeleteBillClick() { DeleteShownBill(); }
    void btnBillNoClick() { FindBillByNumber(); }
    void ToolButton1Click() { BatchPrint(); }
    void btnPreviewClick() { PrintShown(false); }
    void btnPrintClick() { PrintShown(true); }
    void btnCloseClick() { CloseWindow(); }

    void FormClose() override;

protected:
    void ClearShown() override;
    QString ShownNumber() const override;
    void PrintShown(bool toPrinter) override;
    QWidget *FocusAfterFind() const override;

private:
    void buildControls();
    void showLines();
};

extern QPointer<TfrmIndentQuery> frmIndentQuery;
