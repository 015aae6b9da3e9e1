// The purchase invoice browse window "进货发票查询": one stored invoice at a time, read-only,
// in the layout of the invoice entry. Stepping, deleting (with its payables and in-transit
// row), the tax toggle (无税 shows prices and amounts without tax, 含税 with tax; the stored
// values never change), preview and print.
#pragma once

#include "cls_PurchaseLineCalc.h"
#include "frm_PurchaseBrowse.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QToolButton;
class TAdvStringGrid;

class TfrmStockInvoicequery : public TPurchaseBrowseWindow {
    Q_OBJECT

public:
    // With g_bLocateInvoice set the window opens on g_sLocatePeriod and g_sLocateBillNo.
    explicit TfrmStockInvoicequery(QWidget *parent = nullptr);
    ~TfrmStockInvoicequery() override;

    QToolButton *btnfirst = nullptr, *btnpiror = nullptr, *btnnext = nullptr, *btnlast = nullptr, *btnquery = nullptr, *btndel = nullptr,
                *btnNoTax = nullptr, *btnTax = nullptr, *btnpreview = nullptr, *btnprint = nullptr, *ToolButton2 = nullptr,
                *btnexit = nullptr;
    QLineEdit *edtdjh = nullptr, *edtbmmc = nullptr, *edtswdjh = nullptr, *edtywy = nullptr, *edtBz = nullptr, *edtgysmc = nullptr,
              *edtgysdz = nullptr, *edtgyskhh = nullptr;
    QLabel *labyear = nullptr, *labmon = nullptr, *labday = nullptr, *labzdrmc = nullptr, *labslsum = nullptr, *labjesum = nullptr,
           *labsjsum = nullptr, *labjshjsmallsum = nullptr, *labjshjbigsum = nullptr;
    TAdvStringGrid *sgdinput = nullptr;

    bool LoadInvoiceQueryBill(const QString &period, const QString &number, const QString &filter, const QString &dateTo,
                              const QString &dateFrom);
    bool LoadBill(const QString &period, const QString &number, const QString &filter, const QString &dateTo,
                  const QString &dateFrom) override
    {
        return LoadInvoiceQueryBill(period, number, filter, dateTo, dateFrom);
    }
    void RefreshInvoiceQueryTotals();

    int PriceMode() const { return FCalc.priceMode(); }
    void btnNoTaxClick() { setPriceMode(0); }
    void btnTaxClick() { setPriceMode(1); }
    void btnqueryClick() { FindBillByNumber(); }
    void ToolButton2Click() { BatchPrint(); }
    void btnpreviewClick() { PrintShown(false); }
    void btnprintClick() { PrintShown(true); }

    void FormClose() override;

protected:
    void ClearShown() override;
    QString ShownNumber() const override;
    void PrintShown(bool toPrinter) override;
    QWidget *FocusAfterFind() const override;

private:
    void buildControls();
    void showLines();
    void setPriceMode(int mode);
    TPurchaseLineCalc FCalc;
};

extern QPointer<TfrmStockInvoicequery> frmStockInvoicequery;
