// The bill-range dialog "选择打印单据" of the batch print: a first and a last bill number,
// typed or picked from the live numbers of the bill table that g_sPickBillTable names.
// "打印" needs both numbers; "取消" cancels.
#pragma once

#include "frm_BillNumberDialog.h"

class TfrmSelectdjh : public TBillNumberDialog {
public:
    explicit TfrmSelectdjh(QWidget *Owner = nullptr);

    QLineEdit *EdtDjh1 = nullptr;
    QLineEdit *EdtDjh2 = nullptr;
    QToolButton *btn1 = nullptr;
    QToolButton *btn2 = nullptr;
    QPushButton *btnok = nullptr;
    QPushButton *btncancel = nullptr;

    void btn1Click() { PickNumberInto(EdtDjh1); }
    void btn2Click() { PickNumberInto(EdtDjh2); }
    void btnokClick();
    void btncancelClick();
};
