// Stock totals received from another store (an exchange package) merged into a period's
// totals, key by key.
#pragma once

#include "fun_StockPosting.h"

#include <QString>

namespace mv {
class Connection;
struct TableData;
} // namespace mv

// The received rows of a stock totals table (ttDay, ttPeriod, ttDayBatch or ttPeriodBatch)
// merged into the period's table: every stored row whose key equals a received row's is
// deleted, then every received row is inserted (columns matched by name). The key is the
// date (daily tables), store room, material and position, and the batch (batch tables). Runs
// on the connection it is handed, inside
// the caller's transaction or, where it has none, one of its own (fun_TotalsTransaction.h).
// Throws mv::DbError for any other table, received rows without a key column, and a failing
// statement.
void MergeReceivedTotals(mv::Connection &conn, TTotalsTable table, const QString &period, const mv::TableData &rows);
