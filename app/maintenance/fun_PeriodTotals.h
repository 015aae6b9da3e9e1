// The period totals of stock, batches, payables and receivables brought back in line after
// rows have changed period.
//
// RebuildMonthlyTotals sets the movement columns of a period's four period-total tables
// (`_clyhj`, `_clypc`, `_yfyhj`, `_ysyhj`) to the sums of its daily totals (`_clrhj`,
// `_clrpc`, `_yfrhj`, `_ysrhj`): every row's movements are zeroed first, then each row whose
// key has daily rows takes their sums. No row is added or removed; openings stay.
//
// CarryOpeningBalances sets the openings of the new period's rows to the closing balances
// of the old period's rows of the same key (opening plus what came in less what went out);
// a new row without an old counterpart keeps its opening.
//
// Both run their statements on the caller's connection without a transaction of their own
// (the carry-over and the carry-back run them inside theirs) and throw mv::DbError at the
// first failing statement.
#pragma once

#include "Database.h"
#include "cls_DataSet.h"

#include <QString>

void RebuildMonthlyTotals(const QString &period, mv::Connection &conn);
void CarryOpeningBalances(const QString &oldPeriod, const QString &newPeriod, mv::Connection &conn);
