// What receipts, payments and purchase invoices post: the receivables (_ysyhj, _ysrhj) and
// payables (_yfyhj, _yfrhj) of the current period, and the goods in transit (tbztmx, one table
// for all periods). Every routine runs inside the caller's transaction on the bill connection;
// database errors are thrown and the caller's transaction takes everything back.
//
// Receipts and payments are read from their row in the period's table: a posting takes the
// live row (f_scbz "0"), a taking back the version being retired ("1"), so a changed bill
// takes back what it had posted whatever rows its number holds. A number without that row
// posts nothing.
//
// Invoices are given as lines (TInStoreRecord: f_rkrq the invoice date, f_je the amount
// without tax, f_sj the tax); department, supplier, date, maker and remark come from the
// first line, and the total is the sum of the amounts plus the sum of the taxes.
#pragma once

class TStockPoster;
namespace mv {
class Connection;
}

#include "KeySpellings.h"
#include "cls_InStore.h"

#include <QString>

// Receipts: f_skje of (department, client) and f_rskje of (date, department, client).
// A receipt's (kind pkGathering) or payment's period and day figures queued on the poster:
// posted from its live row, or taken back (post false) from the row just retired. False when
// the bill has no such row.
bool QueueMoneyBillTotals(mv::Connection &conn, TStockPoster &poster, int kind, const QString &number, bool post);

bool PostReceiptPeriodTotal(mv::Connection &conn, const QString &number);
bool PostReceiptDayTotal(mv::Connection &conn, const QString &number);
void UnpostReceiptPeriodTotal(mv::Connection &conn, const QString &number);
void UnpostReceiptDayTotal(mv::Connection &conn, const QString &number);
// Payments: f_fkje of (department, supplier) and f_brfk of (date, department, supplier).
bool PostPaymentPeriodTotal(mv::Connection &conn, const QString &number);
bool PostPaymentDayTotal(mv::Connection &conn, const QString &number);
void UnpostPaymentPeriodTotal(mv::Connection &conn, const QString &number);
void UnpostPaymentDayTotal(mv::Connection &conn, const QString &number);

// Invoices: f_jhfpje of (department, supplier) and f_brfpje of (date, department, supplier).
// False for an invoice without lines; taking back also refuses, with its message, when the
// totals row is missing. In the caller's transaction on conn.
bool PostInvoicePeriodTotal(mv::Connection &conn, const TInStoreRecords &bill);
bool PostInvoiceDayTotal(mv::Connection &conn, const TInStoreRecords &bill);
bool UnpostInvoicePeriodTotal(mv::Connection &conn, const TInStoreRecords &bill, QString *message = nullptr);
bool UnpostInvoiceDayTotal(mv::Connection &conn, const TInStoreRecords &bill, QString *message = nullptr);
// The invoice's row of goods in transit; refused with its message when the number has one.
bool AddInTransitEntry(mv::Connection &conn, const TInStoreRecords &bill, QString *message = nullptr);
bool DeleteInTransitEntries(mv::Connection &conn, const TInStoreRecords &bill);
// The rows of goods in transit of a number (tbztmx), through the table's key on the number.
mv::KeyRows InTransitRows(mv::Connection &conn, const QString &number);

// The invoice's total: the sum of the amounts plus the sum of the taxes.
double InvoiceTotal(const TInStoreRecords &bill);
