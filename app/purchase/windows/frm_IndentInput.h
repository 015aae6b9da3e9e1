// The purchase-order entry window "采购订单录入" (heading "材料采购订单"): the head (date,
// number, department, store room, material man, supplier, arrival period, remark) over a grid
// of material, size and model, unit, quantity, price and amount. It proposes the next order
// number, saves through SaveIndentBill, reopens a stored order for change, adds the materials
// of a kit, and previews or prints the order after saving it.
#pragma once

#include "frm_PurchaseEntry.h"

#include <QPointer>

class TDataSet;

class TfrmIndentInput : public TPurchaseEntryWindow {
    Q_OBJECT

public:
    explicit TfrmIndentInput(QWidget *parent = nullptr);
    ~TfrmIndentInput() override;

    QToolButton *btninsert = nullptr, *btnSave = nullptr, *btnDelete = nullptr, *btnmod = nullptr, *btnset = nullptr, *btnPreview = nullptr,
                *btnPrint = nullptr;
    QLabel *labslsum = nullptr, *labjesum = nullptr;
    QLineEdit *edtckmc = nullptr, *edtgys = nullptr, *edtdhzq = nullptr;

    TCangKuInfo FStoreInfo;
    QString FStoreCode;
    QString FOperatorStore; // the operator's bound store room, empty when none
    std::unique_ptr<TDataSet> FKitData;

    // The question, the checks, the save; true when saved.
    bool ConfirmSaveIndentBill();
    void ClearIndentBill();
    void LoadIndentBill(const QString &number);
    void RefreshTotals() override;

    void btnSaveClick() { ConfirmSaveIndentBill(); }
    void btnmodClick();
    void btnsetClick();
    void btnPreviewClick() { printOrder(false); }
    void btnPrintClick() { printOrder(true); }

    void FormActivate() override;
    void FormClose() override;

protected:
    QWidget *EditAboveGrid() const override { return edtdhzq; }
    bool HeadKeyPress(QLineEdit *edit, QKeyEvent *event) override;
    void CommitLookups() override;
    void UpdateCellHint() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutPanel();
    void LayoutAroundGrid() override { layoutPanel(); }
    bool checkHead();
    void addKitLines(double kits);
    void printOrder(bool toPrinter);
};

extern QPointer<TfrmIndentInput> frmIndentInput;
