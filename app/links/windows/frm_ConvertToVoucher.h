// "会计凭证制作": gathers the range, the transfer mode, the conversions and the preparer,
// asks, and hands them to one voucher run; shows the run's messages.
#pragma once

#include "frm_WorkWindow.h"
#include "fun_VoucherRun.h"

#include <QPointer>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TfrmConvertToVoucher : public TWorkWindow {
    Q_OBJECT
public:
    explicit TfrmConvertToVoucher(QWidget *parent = nullptr);

    void btnBeginDateClick();
    void btnEndDateClick();
    void btnOKClick();
    void btnCancelClick();
    void FormClose() override;
    // What the controls hold, as the run takes it.
    links::VoucherRequest Request() const;

    QLineEdit *edtBeginDate = nullptr, *edtEndDate = nullptr, *edtUserName = nullptr;
    QPushButton *btnBeginDate = nullptr, *btnEndDate = nullptr, *btnOK = nullptr, *btnCancel = nullptr;
    QRadioButton *rgptable[2] = {};
    QCheckBox *chbInstore = nullptr, *chbPay = nullptr, *chbOutStore = nullptr;

private:
    void PickDate(QLineEdit *edit, QPushButton *button);
};

extern QPointer<TfrmConvertToVoucher> frmConvertToVoucher;
