// Where the purchase-side bills live: receipts, payments, purchase orders and purchase
// invoices, each in its table of the period, with the date and the code the browse windows
// filter by. A bill is the live rows (f_scbz "0") of one number; beside them a number keeps at
// most one deleted generation ("1"), the version last replaced or deleted.
//
// The routines here run on the bill connection (the main one) inside whatever transaction the
// caller holds; none opens one of its own.
#pragma once

#include <QByteArray>
#include <QString>

namespace mv {
class Connection;
enum class DbKind;
} // namespace mv

// The four kinds; callers pass nothing else.
enum TPurchaseBillKind { pkGathering = 0, pkPayment = 1, pkIndent = 2, pkInvoice = 3 };

struct TPurchaseKindInfo {
    QString suffix;       // the table of the period: "_skmx", "_fkmx", "_cgddmx", "_jhfp"
    QString dateColumn;   // "f_djrq", or "f_ddrq" for orders
    QString filterColumn; // receiving or paying department, or the store room
    int counter;          // the station counter (TBillNumberKind), 0 for none
};
const TPurchaseKindInfo &PurchaseKindInfo(int kind);

// --- finding bills --------------------------------------------------------------------------
// Live numbers of the period whose date lies in the range and whose filter column starts with
// the filter (an empty filter lets every bill through); numbers order as texts. Empty when none.
QString FindFirstPurchaseBill(mv::Connection &conn, int kind, const QString &period, const QString &dateFrom, const QString &dateTo,
                              const QString &filter);
QString FindLastPurchaseBill(mv::Connection &conn, int kind, const QString &period, const QString &dateFrom, const QString &dateTo,
                             const QString &filter);
QString FindPriorPurchaseBill(mv::Connection &conn, int kind, const QString &period, const QString &number, const QString &dateFrom,
                              const QString &dateTo, const QString &filter);
QString FindNextPurchaseBill(mv::Connection &conn, int kind, const QString &period, const QString &number, const QString &dateFrom,
                             const QString &dateTo, const QString &filter);
// True when live rows of the number stand in the period's table.
bool PurchaseBillNumberExists(mv::Connection &conn, int kind, const QString &period, const QString &number);
// What a window hands back to change or delete the bill it loaded: the stamp of the live rows
// of the number (mv::liveBillStamp), for an invoice with its row of goods in transit, which a
// tick-off on another desktop takes away. Empty when the number has no live rows.
QByteArray PurchaseBillStamp(mv::Connection &conn, int kind, const QString &period, const QString &number);
// The highest live number of the current period whose filter column starts with the filter.
QString GetMaxPurchaseBillNumber(mv::Connection &conn, int kind, const QString &filter);

// --- numbering ------------------------------------------------------------------------------
// The number an entry window proposes when it opens: none for invoices (the operator types
// it); the station counter for receipts; for orders and payments the station counter with the
// server database, else the successor of the highest live number of the widest width ("000000000001"
// on an empty table). A stored number that has no successor (it ends in a letter) is passed
// over, so it never keeps a window from opening; a run of nines grows by a digit. notKept as
// ReadNextBillNumber's.
QString ProposePurchaseBillNumber(mv::Connection &conn, int kind, mv::DbKind databaseKind, QString &notKept);
QString ProposePurchaseBillNumber(mv::Connection &conn, int kind, QString &notKept);
// After a save: the successor of the saved number, written to the station counter of orders,
// receipts and payments unless a stored bill was changed. The number itself when it has no
// successor. notKept says why the counter was not kept (WriteNextBillNumber), else empty.
QString AdvancePurchaseBillNumber(int kind, const QString &savedNumber, bool changedStored, QString &notKept);

// --- saving and deleting ----------------------------------------------------------------------
// Drops the number's deleted generation and marks its live rows deleted (current period).
void RetirePurchaseBill(mv::Connection &conn, int kind, const QString &number);

// 1 when the operator may change the live bill of the number in the current period (made by
// him, or he is bound to no store room), -1 when there is no live bill, -2 otherwise.
int CheckPurchaseBillEditable(mv::Connection &conn, int kind, const QString &number, const QString &operatorCode);
