// The bill-number search dialog "单据查询" of the browse windows: a date range (with a month
// calendar behind each date box) and a bill number. "返回" cancels; every other way of
// closing it, the title bar's close box too, counts as "确定". Enter in the number box
// presses "确定".
#pragma once

#include "frm_BillNumberDialog.h"

#include <QString>

class Tfrmsearchcondition : public TBillNumberDialog {
public:
    explicit Tfrmsearchcondition(QWidget *Owner = nullptr);

    QLineEdit *edtDjrqBegin = nullptr;
    QLineEdit *edtDjrqEnd = nullptr;
    QLineEdit *edtBillNo = nullptr;
    QToolButton *btnDjrqBegin = nullptr;
    QToolButton *btnDjrqEnd = nullptr;
    QPushButton *BitBtn1 = nullptr; // "确定"
    QPushButton *BitBtn2 = nullptr; // "返回"
    // Set by "返回" only.
    bool Cancelled = false;

    void BitBtn1Click();
    void BitBtn2Click();
    void btnDjrqBeginClick();
    void btnDjrqEndClick();
};

// What the user asked for: the dates as "yyyymmdd" (characters 1-4, 6-7 and 9-10 of the
// boxes) and the trimmed number.
struct TBillSearchInput {
    QString begin;
    QString end;
    QString number;
};
// Shows the dialog pre-filled with the number and the range ("yyyymmdd"; an empty begin
// shows the end date) and returns false when it was cancelled.
bool AskBillSearch(QWidget *owner, const QString &number, const QString &begin, const QString &end, TBillSearchInput *input);
