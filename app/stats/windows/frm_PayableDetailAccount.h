// The payables detail ledger: its condition dialog (periods, department, basis, the
// supplier tree with one choice) and its window with the running balance per period.
#pragma once

#include "frm_LedgerCondition.h"
#include "frm_LedgerWindow.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

class TfrmPayableDetailAccountCondition : public TfrmLedgerCondition {
public:
    explicit TfrmPayableDetailAccountCondition(QWidget *parent = nullptr);
    QLineEdit *edtDepartmentID = nullptr, *edtDepartmentName = nullptr;
    QToolButton *btnAssnDepart = nullptr;
    QRadioButton *rbnGoods = nullptr, *rbnInvoice = nullptr;
    void btnAssnDepartClick();
    bool Validate() override;
};

class TfrmPayableDetailAccount : public TfrmLedgerWindow {
public:
    using Dialog = TfrmPayableDetailAccountCondition;
    explicit TfrmPayableDetailAccount(QWidget *parent = nullptr);
    static QPointer<TfrmPayableDetailAccount> &Instance();
    static Dialog *MakeDialog();
    void FillDialog(Dialog &dialog) const;
    void TakeConditions(const Dialog &dialog);
    void Run();

    QStringList Periods;
    int Basis = 0;
    QString SupplierCode, SupplierName, DepartmentCode, DepartmentName;
    QLabel *lblSupplierName = nullptr;

    void btnSearchClick() override;
    void Print(int mode) override;
};

void OpenPayableDetailAccountForm(const QString &rightCode);
