// Turning the stock and payment lines of a date range into vouchers of the accounting
// product: in-store (or purchase-invoice) lines against payables, requisitions of departments
// (production cost against material) and payments (payables against bank and cash).
//
// Each source line goes to one map row of each kind, the one with the longest department and
// code prefix, so nested map codes never count a line twice. A voucher is built in memory and
// written with its header, or not at all. The run reads the key and the accounting period
// afresh, and writes every voucher of every chosen conversion in one transaction on the
// accounting connection: all or none.
#pragma once

#include "Database.h"
#include "fun_AccountConnection.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace links {

struct VoucherRequest {
    QString beginText, endText; // the date edits' texts, "YYYY.MM.DD"
    int mode = -1;              // transfer mode: 0 "实物", 1 "结算", -1 none chosen
    bool inStore = false, requisition = false, payment = false;
    QString preparer;
    QString period; // our current period code
};

struct VoucherLine {
    QString summary, subject;
    bool debit = true;
    double amount = 0; // rounded to cents
};

struct Voucher {
    int number = 0;
    QList<VoucherLine> lines;
};

struct VoucherResult {
    bool done = false;
    QStringList messages;    // in the order the window shows them
    QList<Voucher> vouchers; // written vouchers
};

// The range tag "{2003.05.01-2003.05.31}" of two "YYYYMMDD" texts.
QString VoucherRangeTag(const QString &begin, const QString &end);
// "0.00"-formatted amount, half away from zero.
QString VoucherAmountText(double value);

class VoucherRun {
public:
    // main: our database; account: the accounting connection, reconnected by the run.
    VoucherRun(mv::Connection &main, mv::Connection &account);

    // The checks before the confirmation: the message that stops the run, or empty.
    static QString Check(const VoucherRequest &r);
    // The run after the user confirmed.
    VoucherResult Run(const VoucherRequest &r);

    // For tests: a failure forced at the start of the conversion of this kind (0, 1, 2).
    int failKind = -1;

    struct Side;
    struct Draft;

private:
    void WriteDebitVouchers(QMap<QString, Draft> &drafts);
    struct MapRow {
        int kind;
        QString dept, code, subject;
    };
    void IndexMap();
    const MapRow *Best(int kind, const QString &dept, const QString &code) const;
    const MapRow *BestDept(int kind, const QString &dept) const;
    bool HasKinds(std::initializer_list<int> kinds) const;
    QString FirstSubject(int kind) const;
    void WriteVoucher(Voucher &v);
    bool ConvertInStore();
    bool ConvertRequisition();
    bool ConvertPayment();

    mv::Connection &m_main;
    mv::Connection &m_acc;
    AccountSettings m_s;
    VoucherRequest m_r;
    QString m_begin, m_end, m_tag;
    int m_year = 0, m_month = 0, m_next = 1;
    QList<MapRow> m_map;
    QHash<QString, int> m_index; // kind, department, code -> first map row
    QHash<QString, int> m_depts; // kind, department -> first map row
    VoucherResult *m_result = nullptr;
};

} // namespace links
