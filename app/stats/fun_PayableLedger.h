// The payables detail ledger without windows: the work table of one run (per period an
// opening row, then the purchases by in-store bill or invoice and the payments, non-cash
// and cash), and the grid with the running balance and the totals row. The supplier and
// department codes are bound.
#pragma once

#include "fun_LedgerBase.h"

#include <functional>

namespace stats {

struct TPayableLedgerConditions {
    QStringList periods;    // earliest first
    int basis = 0;          // 0 by goods received, 1 by settlement
    QString supplierCode;   // empty: all suppliers
    QString departmentCode; // narrows the openings, purchases and payments alike
};

// Rows ordered by date, kind and bill number (f_rq, f_djh, f_flag, f_zy, f_zjje, f_jsje,
// f_jyje); a leaf supplier (isLeaf, IsLeafSupplier) lists its bills, a class or all
// suppliers one row per day and kind. No period: no rows. Throws mv::DbError.
TStatRows BuildPayableLedgerRows(mv::Connection &conn, const TPayableLedgerConditions &conditions, const QString &workBase,
                                 const std::function<bool(const QString &)> &isLeaf);

TLedgerGrid FillPayableLedgerGrid(const TStatRows &rows, const QString &year);

} // namespace stats
