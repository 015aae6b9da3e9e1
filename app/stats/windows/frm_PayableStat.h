// The payables statistics pair: the condition dialog (department and supplier prefixes,
// the date range, per supplier or per class, by goods received or by settlement) and the
// result window with the four amounts and their sums.
#pragma once

#include "frm_StatCondition.h"
#include "frm_StatResult.h"
#include "fun_PayableStat.h"

#include <QPointer>

class QLabel;
class QRadioButton;

class TfrmPayableStatCondition : public TfrmStatCondition {
public:
    explicit TfrmPayableStatCondition(QWidget *parent = nullptr);
    QRadioButton *rbnDetail = nullptr, *rbnGroup = nullptr, *rbnGoods = nullptr, *rbnAccount = nullptr;
    bool Validate() override;
};

class TfrmPayableStat : public TfrmStatResult {
public:
    using Dialog = TfrmPayableStatCondition;
    explicit TfrmPayableStat(QWidget *parent = nullptr);
    static QPointer<TfrmPayableStat> &Instance();
    static Dialog *MakeDialog();
    void FillDialog(Dialog &dialog) const;
    void TakeConditions(const Dialog &dialog);
    void Run();

    stats::TPayableStatConditions Saved;
    QLabel *lblDepartment = nullptr, *lblSupplier = nullptr, *lblStatResult = nullptr, *lblStatMethod = nullptr;
    void btnSearchClick() override;

protected:
    void Print(int mode) override;
};

void OpenPayableStatForm(const QString &rightCode);
