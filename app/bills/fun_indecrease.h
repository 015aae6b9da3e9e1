// Saving a profit-and-loss bill: its signed lines into the period's "_clsy" and the postings
// to the surplus pair (sy) or the loss pair (sh) of the four stock totals; and taking a
// stored bill back out. A line is a surplus or a loss by IsSurplusLine, in posting and in
// reversal alike; both pairs grow by non-negative values for lines that keep the sign
// convention.
#pragma once

#include "cls_indecrease.h"
#include "fun_BillSave.h"
#include "fun_StockPosting.h"

#include <QStringList>
#include <QVariantList>

// Saves the lines as one bill in the current period. Unless negative stock is allowed, a
// loss must not take more than is on hand (plus what the changed stored bill took there):
// else refused with "... 小于损耗数量..."; nor may a changed bill give back less than it gave
// where that stock has gone since; whatever that setting, no stock may be left with more value
// against its quantity than it has ("…损耗后…，请重新输入数量！" where a loss takes,
// "…保存后…，不能保存！" where a surplus gives; TStockCheck); a line costed below zero that the
// user was not asked about (edit's negativeCostAnswered) is refused. Step 0 message "保存到材料损溢表时出错"; the result: see
// fun_BillSave.h. On conn.
TServiceResult SaveProfitLossBill(mv::Connection &conn, const TsyStoreRecords &lines, const TBillEditState &edit);

// Subtracts the live rows of the bill; false when the number has none. Stock-taking calls it
// for its automatic bills, in its own transaction.
bool ReverseProfitLossBill(mv::Connection &conn, const QString &period, const QString &number);

// The columns of a "_clsy" row as the saves write them, and one line's values in that order
// with lineNumber as its f_dnxh. Stock-taking writes its automatic lines with them.
const QStringList &ProfitLossLineColumns();
QVariantList ProfitLossLineValues(const TsyStoreRecord &line, int lineNumber);
// Queues one line's posting to a stock totals table, or its reversal: a surplus adds to the
// surplus pair, a loss its negation to the loss pair (IsSurplusLine decides).
void QueueProfitLossPosting(TStockPoster &poster, TTotalsTable table, const QString &date, const QString &store, const QString &position,
                            const QString &material, const QString &batch, double standardQuantity, double amount, bool reverse);
