// The purchase invoice entry window "进货发票录入" (heading "材料进货发票"): a supplier's
// invoice typed line by line or filled from an in-store bill (选单), in prices without tax or
// with tax (无税, 含税), saved with its payables and goods in transit (SaveStockInvoice),
// reopened for correction by its maker (修改), and previewed or printed after saving.
#pragma once

#include "frm_PurchaseEntry.h"

#include <QPointer>

class TfrmStockInvoiceInput : public TPurchaseEntryWindow {
    Q_OBJECT

public:
    explicit TfrmStockInvoiceInput(QWidget *parent = nullptr);
    ~TfrmStockInvoiceInput() override;

    QToolButton *btnSelBill = nullptr, *btnNew = nullptr, *btninsert = nullptr, *btnSave = nullptr, *btnDelete = nullptr,
                *ToolButton5 = nullptr, *ToolButton1 = nullptr, *ToolButton2 = nullptr, *btnPreview = nullptr, *btnPrint = nullptr;
    QLineEdit *edtgysmc = nullptr, *edtswdjh = nullptr, *edtgyskhh = nullptr, *edtgysdz = nullptr;
    QLabel *labslsum = nullptr, *labjesum = nullptr, *labsjsum = nullptr, *labjshjsmallsum = nullptr, *labjshjbigsum = nullptr;

    bool LoadInStoreBillIntoInvoice(const QString &number);
    void LoadStockInvoice(const QString &number);
    bool ConfirmAndSaveStockInvoice();
    void ClearStockInvoice();
    void RefreshTotals() override;
    void ApplyInvoicePriceType(int mode);

    void btnSelBillClick();
    void btnNewClick();
    void ToolButton5Click();
    void ToolButton1Click() { ApplyInvoicePriceType(0); }
    void ToolButton2Click() { ApplyInvoicePriceType(1); }
    void btnSaveClick() { ConfirmAndSaveStockInvoice(); }
    void btnPreviewClick() { printInvoice(false); }
    void btnPrintClick() { printInvoice(true); }

    void FormActivate() override;
    void FormClose() override;

protected:
    QWidget *EditAboveGrid() const override { return edtgyskhh; }
    void CommitLookups() override;
    void UpdateCellHint() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutPanel();
    void LayoutAroundGrid() override { layoutPanel(); }
    bool checkHead();
    void showHead(const TInStoreRecord &first);
    void showLines();
    // The texts of a line's row as the price mode and the edit mode show it.
    std::function<QStringList(const TInStoreRecord &)> rowTexts() const;
    void printInvoice(bool toPrinter);
};

extern QPointer<TfrmStockInvoiceInput> frmStockInvoiceInput;
