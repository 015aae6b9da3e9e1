// Payments and receipts as their entry and browse windows use them: one bill of one row,
// money paid to a supplier or received from a client. Both kinds go through the same code;
// what differs (tables, partner, balance, numbering, messages, captions) is the table
// MoneyBillTexts gives per kind.
//
// The windows gather what the user typed, CheckMoneyBill turns it into a bill or says what
// is wrong and where the focus goes, SaveMoneyBillEntry stores and posts it in one
// transaction and moves the station's number on, LoadMoneyBill reads one back with its
// names. No widget here.
#pragma once

#include "fun_PurchaseBills.h"

#include <QString>
#include <QStringList>

namespace mv {
class Connection;
}

// What one kind shows and says. Kind pkPayment or pkGathering.
struct TMoneyBillTexts {
    int kind;
    QString entryCaption;        // "付款单录入"
    QString queryCaption;        // "付款单查询"
    QString title;               // "付款单": heading, print title, number dialog caption
    QString numberLabel;         // "付款单号："
    QString departmentLabel;     // "付款部门"
    QString partnerLabel;        // "供 应 商"
    QString balanceLabel;        // "应付帐款余额"
    QString methodLabel;         // "付款方式"
    QString amountLabel;         // "付款金额"
    QString kindLabel;           // "付款种类"
    QString partnerEmpty;        // "供应商不能为空"
    QString amountEmpty;         // "付款金额不能为空"
    QString amountNotNumber;     // the typed amount does not read as a number
    QString partnerMismatch;     // "供应商编码和供应商名称不一致，请重新录入"
    QString notInPeriod;         // "当前期中没有该付款单！" (修改 on a number without a live bill)
    QString entryNothingFound;   // the entry window's load finds no bill
    QString deleteOutsidePeriod; // 删单 on a bill of another period
    bool deleteByMakerOnly;      // only the maker deletes (payments)
    QString nothingLeft;         // the browse after deleting the last bill of its range
};
const TMoneyBillTexts &MoneyBillTexts(int kind);

// The lists as stored by position: "现金", "支票", "汇票", "其他" and "货款", "欠款", "预收款".
const QStringList &MoneyMethodTexts();
const QStringList &MoneyKindTexts();
// The text of a stored index, empty for one outside the list.
QString MoneyListText(const QStringList &list, int index);

// What the entry window holds when the user saves.
struct TMoneyBillInput {
    QString date; // "YYYYMMDD", empty when none
    QString number;
    QString departmentCode, departmentName;
    QString clerkCode, clerkName;
    QString partnerCode, partnerName;
    QString ownBank, ownAccount; // payment: the company's (KHH, ZH); receipt: as typed
    QString partnerBank, partnerAccount;
    QString amountText;
    int method = 0;
    int kind = 0;
    QString remark; // as typed
    QString maker;  // operator code
};

enum TMoneyField { mfNone, mfNumber, mfDepartment, mfClerk, mfPartner, mfAmount };

struct TMoneyCheck {
    bool ok = true;
    QString message;
    QString caption; // "警告" (error icon) or "提示" (information icon)
    bool errorIcon = false;
    TMoneyField focus = mfNone;
};

// The amount as a user means a typed figure: false for a text that is not one ("-", "1.2.3",
// "1e5"), which is never taken as 0.
bool ReadMoneyAmount(const QString &text, double *amount);

// The checks in the order the user meets them: date, number, department, clerk, partner and
// amount present; the amount a number; department, clerk and partner codes matching their
// names. On success *bill holds the bill as it is stored (trimmed number, cleaned remark).
TMoneyCheck CheckMoneyBill(mv::Connection &conn, int kind, const TMoneyBillInput &input, TMoneyBill *bill);

// Stores and posts the bill (a changed bill replaces its stored version); for a new bill the
// station's next number is written and given in the result's nextNumber (and why it was not
// kept in notKept). Refused "已经有此单据"
// when a new bill takes a live number.
TServiceResult SaveMoneyBillEntry(mv::Connection &conn, int kind, const TMoneyBill &bill, const TPurchaseEditState &edit);

// A stored bill with the names of its codes (empty where the archive row is gone; the clerk
// code too, so a vanished clerk must be picked again before a save), and its stamp
// (PurchaseBillStamp, read before the bill) for a change or a deletion to hand back.
struct TMoneyBillShown : TMoneyBill {
    QString departmentName, clerkName, partnerName, makerName;
    QByteArray stamp;
};
// The live bill of the number in the period, dated within the range (empty texts: no limit)
// and whose department starts with the filter. False when there is none.
bool LoadMoneyBill(mv::Connection &conn, int kind, const QString &period, const QString &number, const QString &dateFrom,
                   const QString &dateTo, const QString &filter, TMoneyBillShown *bill);

// Payable now of a department and supplier, f_qcjsje + f_jhfpje - f_fkje of the current
// period's _yfyhj, or receivable now of a department and client, f_qcjsje + f_bqkpje - f_skje
// of _ysyhj; 0 without a row.
double GetCurrentPayable(mv::Connection &conn, const QString &department, const QString &supplier);
double GetCurrentReceivable(mv::Connection &conn, const QString &department, const QString &client);
double GetCurrentMoneyBalance(mv::Connection &conn, int kind, const QString &department, const QString &partner);

// The company's bank and account for payments: system parameters KHH and ZH.
void ReadCompanyBankAccount(mv::Connection &conn, QString *bank, QString *account);
// The first bank account of the department in the period's _Bmyhda; false when it has none.
bool ReadDepartmentBankAccount(mv::Connection &conn, const QString &department, QString *bank, QString *account);

// What a printed payment or receipt shows, row by row (24 rows): the items the bill-print
// source of the payment names, filled from what the window shows.
struct TMoneyPrintItems {
    QString number, year, month, day;
    QString departmentCode, departmentName, clerkName;
    QString ownAccount, ownBank;
    QString partnerCode, partnerName, partnerBank, partnerAccount;
    QString amount; // as shown
    int method = 0, kind = 0;
    QString makerCode, makerName, remark;
    QString balance; // as shown
};
QStringList MoneyPrintHeadRows(const TMoneyPrintItems &items);
