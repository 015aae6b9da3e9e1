// The totals of whole periods, set-based: what the carry-over and the carry-back do to the
// stock, batch, payable and receivable totals, each a routine of the ledger.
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
// Each runs on the connection it is handed, inside the caller's transaction (the carry-over
// and the carry-back run them inside theirs), or in one of its own where the caller has none
// (fun_TotalsTransaction.h), and throws mv::DbError at the first failing statement.
// Statements run through the database layer's step seam (mv::runStep).
#pragma once

#include "Database.h"
#include "fun_StockPosting.h"

#include <QString>

void RebuildMonthlyTotals(const QString &period, mv::Connection &conn);
void CarryOpeningBalances(const QString &oldPeriod, const QString &newPeriod, mv::Connection &conn);

// The carry-over of one kind of totals, given by its daily table (ttDay, ttDayBatch,
// ttDayPayable, ttDayReceivable): the daily rows dated after the carry date move from the old
// period's table to the new period's, and the rows of the period table that goes with it are
// copied whole into the new period's. Throws for a table that is not a daily one.
void CarryTotalsForward(mv::Connection &conn, TTotalsTable daily, const QString &oldPeriod, const QString &newPeriod,
                        const QString &carryDate);

// The carry-back of a daily totals table: the current period's rows appended to the previous
// period's table. Throws for a table that is not a daily one.
void AppendDailyTotalsBack(mv::Connection &conn, TTotalsTable daily, const QString &current, const QString &previous);

// The carry-back of the period totals: the current period's rows whose key the previous
// period lacks are added to it, with the current openings (and a batch's production date and
// shelf life) and no movements, so that RebuildMonthlyTotals finds a row for every key.
void AddMissingPeriodTotals(mv::Connection &conn, const QString &current, const QString &previous);
