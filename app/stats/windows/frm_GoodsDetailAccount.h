// The material stock ledger: its condition dialog (periods, store room and position, "所有
//明细", the material tree with several choices) and its window, which builds the ledger of
// one material, a class, several or all, steps to the previous or next material of the
// archive, prints and opens the bill behind a row.
#pragma once

#include "frm_LedgerCondition.h"
#include "frm_LedgerWindow.h"

#include <QPointer>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

// How a ledger row opens its bill: the bill query's caption, the period and the number. The
// program opens the bill's browse window; tests put a recorder here.
using TLedgerBillOpener = std::function<void(const QString &caption, const QString &period, const QString &number)>;
TLedgerBillOpener &LedgerBillOpener();

class TfrmGoodsDetailAccountCondition : public TfrmLedgerCondition {
public:
    explicit TfrmGoodsDetailAccountCondition(QWidget *parent = nullptr);
    QLineEdit *edtCkbm = nullptr, *edtCkmc = nullptr, *edtCwbm = nullptr;
    QToolButton *btnAssnDepart = nullptr, *btnAssnStorePlace = nullptr;
    QCheckBox *cboSymx = nullptr;
    void btnAssnDepartClick();
    void btnAssnStorePlaceClick();
    bool Validate() override;
};

class TfrmGoodsDetailAccount : public TfrmLedgerWindow {
public:
    using Dialog = TfrmGoodsDetailAccountCondition;
    explicit TfrmGoodsDetailAccount(QWidget *parent = nullptr);
    static QPointer<TfrmGoodsDetailAccount> &Instance();
    static Dialog *MakeDialog();
    void FillDialog(Dialog &dialog) const;
    void TakeConditions(const Dialog &dialog);
    void Run();

    QStringList ChosenNodes, MaterialCodes, MaterialNames, Periods;
    QString StoreCode, StoreName, PositionCode, AllDetails, CurrentCode;
    QLabel *lblStoreName = nullptr, *lblcwbm = nullptr, *lblGoodsbm = nullptr, *lblGoodsName = nullptr;
    QToolButton *BtnPreGood = nullptr, *BtnNextGood = nullptr;

    void btnSearchClick() override;
    void Print(int mode) override;
    void BtnPreGoodClick() { step(false); }
    void BtnNextGoodClick() { step(true); }
    // Opens the bill of grid row r (1 = the first data row); rows without a bill do nothing.
    void OpenLedgerRowBill(int row);

private:
    void step(bool forward);
    void showHeader();
};

void OpenGoodsDetailAccountForm(const QString &rightCode);
