// Saving an in-store bill: its lines into the period's "_clrk", the material's last price,
// the purchase-order marks, the provisionally valued goods ("tbzgmx"), and the postings to
// the stock totals (pair rk) and the payables; and taking a stored bill back out.
//
// A bill that awaits confirmation is written with f_qrbz "1" and changes neither a total nor
// a last price; its provisional row is written all the same.
#pragma once

#include "cls_InStore.h"
#include "fun_BillSave.h"
#include "fun_StockPosting.h"

#include <initializer_list>
#include <optional>

class TStockPoster;
namespace mv {
class Connection;
}

// Saves the lines as one bill (the number is the lines' f_djh) in the current period. edit:
// the window edits the stored bill edit.storedNumber, which is taken back and replaced.
// fromOrder: the lines were taken from purchase orders (f_ddh), which are marked received.
// Unless negative stock is allowed, a bill that takes from a stock (a line of negative
// quantity) or, changed, gives less to it than it gave (a lower quantity, another store room,
// material or batch) must not leave that stock below zero; a changed bill must not leave a
// stock's value further against its quantity than it is, nor may a new bill where a line is
// judged (StockLineJudged: a return, a line of value alone; InStoreStockCheck). A line whose amount's sign is against its quantity is refused
// (InStoreSignRefusal), nothing written. A confirmation is never undone: a stored bill that
// was confirmed is not saved again awaiting confirmation (failed at step 0). The result: see
// fun_BillSave.h ("保存到材料入库表时出错" for step 0).
TServiceResult SaveInStoreBill(mv::Connection &conn, const TInStoreRecords &lines, bool fromOrder, const TBillEditState &edit,
                               bool awaitingConfirmation);

// The stock check of in-store lines: each gives its standard quantity and amount where they
// reach the stock (reachStock: not while the bill awaits confirmation), a line of negative
// quantity takes; "…小于减少数量…". value: whether the values of every line are judged (a
// change of a stored bill); else only where a line is judged (StockLineJudged), a new
// receipt's value being the goods' own where its lines give quantity (TStockCheck).
TStockCheck InStoreStockCheck(const TInStoreRecords &lines, bool reachStock, bool value);

// A line (index from 0) whose amount, at its decimals, has the other sign than its quantity:
// "第1行材料“name”的数量为5、金额为-5，金额与数量的正负不一致，请重新输入金额！"; none otherwise
// (a line of no quantity may carry value alone).
std::optional<QString> InStoreSignRefusal(const TInStoreRecord &line, int index);
// The first such line of a bill.
std::optional<QString> InStoreSignRefusal(const TInStoreRecords &lines);

// Subtracts the posted live lines of the bill from the totals and payables of the period and
// deletes the bill's provisional row, posted or not (a bill saved again or deleted while it
// awaits confirmation keeps no stale row). Runs in the caller's transaction; always true.
bool ReverseInStoreBill(mv::Connection &conn, const QString &period, const QString &number);

// The six posting steps queued on one poster, in this order: daily and period totals, daily
// and period batch totals (the rk pair), daily and period payables (f_je + f_sj, the amount
// the reversal takes back). The save writes them step by step, the confirmation at once.
void QueueInStorePostings(TStockPoster &poster, const TInStoreRecords &lines);
// The payables of one posted in-store line of the key (its date, department and supplier):
// its amount with its tax (f_je + f_sj) added to the payables of tables (the day's and the
// period's, or the one a save's step posts), as a save posts it, or taken back from them
// (takeBack), as a take-back of a stored line does.
void QueueInStorePayable(TStockPoster &poster, const TStockPoster::LineKey &key, double amountWithTax, bool takeBack,
                         std::initializer_list<TTotalsTable> tables = {ttDayPayable, ttPeriodPayable});
// Deletes the provisional row of the number (tbzgmx), as a save over the bill and its delete do.
void DeleteInStoreValuationRow(mv::Connection &conn, const QString &number);
// Marks every purchase order named by a line as received (f_rkbz = 1). In the caller's
// transaction on conn, as the next one.
bool MarkIndentLinesReceived(mv::Connection &conn, const TInStoreRecords &lines);
// Adds the lines to their bills' provisional rows in tbzgmx.
bool AddValuationEntries(mv::Connection &conn, const TInStoreRecords &lines);

// Writes the material's last price (f_zhjj of the current period's archive) from the lines
// that have a price per standard unit, the last line of a material winning; with as few
// statements as the number of materials allows.
void WriteInStoreLastPrices(mv::Connection &conn, const TInStoreRecords &lines);

// The price per standard unit of a line, f_dj x f_sl / f_bzsl at price decimals; false when
// f_sl or f_bzsl is 0 (such a line leaves the last price alone).
bool InStoreUnitPrice(const TInStoreRecord &line, double *price);

// In-store numbers start afresh each period while the provisionally valued goods (tbzgmx)
// are kept by number alone, over all periods: a new bill must not take a number tbzgmx
// holds, or it would add to (and its change take back) another bill's provisional row.
// True when tbzgmx holds a row of the number.
bool ValuationNumberTaken(mv::Connection &conn, const QString &number);
// The number, or the first of its successors that tbzgmx does not hold.
QString NextFreeInStoreNumber(mv::Connection &conn, const QString &number);
// The number a new in-store bill starts with (ProposeBillNumber), stepped past tbzgmx;
// notKept as ProposeBillNumber's.
QString ProposeInStoreNumber(mv::Connection &conn, QString &notKept);
