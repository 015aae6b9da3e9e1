// The ledger writes the totals only inside a transaction. A routine that rebuilds or moves
// whole tables of totals runs its writes in the caller's transaction where it has one (the
// carry-over's, the re-posting's, the exchange load's: committed with it or not at all), else
// in one of its own, committed when its writes end and rolled back when one of them fails.
#pragma once

#include "Database.h"

#include <utility>

template <typename Writes>
void WriteTotalsInTransaction(mv::Connection &conn, Writes &&writes)
{
    if (conn.inTransaction()) {
        std::forward<Writes>(writes)();
        return;
    }
    mv::Transaction transaction(conn);
    std::forward<Writes>(writes)();
    transaction.commit();
}
