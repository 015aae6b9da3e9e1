// Saving an out-store bill (requisition): the stock check, its lines into the period's
// "_clck" and the postings to the out-store pair (ck) of the four stock totals; and taking a
// stored bill back out.
#pragma once

#include "cls_output.h"
#include "fun_BillSave.h"

// Saves the lines as one bill (number: the lines' f_djh) in the current period. A line costed
// below zero is refused unless the user answered the question about it (edit's
// negativeCostAnswered). Unless negative stock is allowed, each line's standard quantity must
// not exceed what is on hand (read from the stock before the save and again under the stock
// locks, never taken from a line) plus, when the window edits a stored bill, what that bill
// holds of the same store room, material (and batch with batch accounting), less what the
// lines before it take there, compared at the quantity decimals (CheckBillStock); and whatever
// that setting, the lines must not leave the stock of a store room, material (and batch) a
// value without quantity or of the other sign, further than it has (TStockCheck, checked
// before the save and under the stock locks on the stock as it stands): else refused with the message and nothing written. Cost is written and posted rounded to the amount decimals.
// The result: see fun_BillSave.h ("保存到材料出库表时出错" for step 0). On conn.
TServiceResult SaveOutStoreBill(mv::Connection &conn, const ToutStoreRecords &lines, const TBillEditState &edit);

// Subtracts the live rows of the bill from the four totals of the period; false when the
// number has no live row. Runs in the caller's transaction.
bool ReverseOutStoreBill(mv::Connection &conn, const QString &period, const QString &number);
