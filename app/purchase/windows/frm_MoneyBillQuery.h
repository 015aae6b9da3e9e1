// The payment browse "付款单查询" and the receipt browse "收款单查询": one window in two
// configurations, showing one stored bill at a time, read-only, on the paper form of the
// entry. It steps through the live bills of a period (首单, 前单, 后单, 末单), finds a number
// over the periods of a date range (单号), deletes the shown bill of the current period with
// its postings taken back (删单; payments by their maker only), previews and prints it, and
// for payments prints a range of bills (连打). The balance shown is always the current
// period's. A payment browse opened from a query row shows that bill with only 预览, 打印 and
// 退出; the receipt browse has no such opening.
#pragma once

#include "frm_MoneyBillInput.h"
#include "frm_PurchaseBrowse.h"

#include <QLineEdit>
#include <QPointer>

class TMoneyBillQueryWindow : public TPurchaseBrowseWindow {
    Q_OBJECT

public:
    const TMoneyBillTexts &Texts;
    QToolButton *btnfirst = nullptr, *btnpiror = nullptr, *btnnext = nullptr, *btnlast = nullptr, *btnquery = nullptr, *btndel = nullptr,
                *btnpreview = nullptr, *btnprint = nullptr, *ToolButton1 = nullptr, *btnexit = nullptr;
    TMoneyBillPaper P;
    TMoneyBillShown FShown;
    bool FHasBill = false;

    // Shows the live bill of the number in the period within the range and filter; false
    // (after the message) when there is none, the shown bill staying.
    bool LoadQueryBill(const QString &period, const QString &number, const QString &filter, const QString &dateTo, const QString &dateFrom);
    bool LoadBill(const QString &period, const QString &number, const QString &filter, const QString &dateTo,
                  const QString &dateFrom) override
    {
        return LoadQueryBill(period, number, filter, dateTo, dateFrom);
    }
    TMoneyPrintItems PrintItems() const;

protected:
    TMoneyBillQueryWindow(QWidget *parent, int kind, bool &drillFlag);
    void ClearShown() override;
    QString ShownNumber() const override;
    void PrintShown(bool toPrinter) override;
    QWidget *FocusAfterFind() const override { return P.edtbmmc; }
    QString OutsidePeriodMessage() const override { return Texts.deleteOutsidePeriod; }
    bool DeleteByMakerOnly() const override { return Texts.deleteByMakerOnly; }
    QString NothingLeftMessage() const override { return Texts.nothingLeft; }
};

class TfrmPaymentbillquery : public TMoneyBillQueryWindow {
    Q_OBJECT
public:
    // With g_bLocatePayment set the window opens on g_sLocatePeriod and g_sLocateBillNo.
    explicit TfrmPaymentbillquery(QWidget *parent = nullptr);
    void FormClose() override;
};

class TfrmGatheringbillquery : public TMoneyBillQueryWindow {
    Q_OBJECT
public:
    explicit TfrmGatheringbillquery(QWidget *parent = nullptr);
    void FormClose() override;
};

extern QPointer<TfrmPaymentbillquery> frmPaymentbillquery;
extern QPointer<TfrmGatheringbillquery> frmGatheringbillquery;
