// The payables statistics without windows: the payable at the begin date, the purchases
// and payments of the range and the payable at its end, per supplier or per supplier class,
// by goods received or by settlement. The opening is the first overlapping period's opening
// balance plus its days before the begin date; the rows cover the department-and-supplier
// pairs of every period of the range; codes are bound.
#pragma once

#include "fun_StatSearch.h"

namespace stats {

struct TPayableStatConditions {
    QString beginDate, endDate; // "YYYYMMDD"
    TStatCondition department;  // the operator's own code applies as the frame says
    TStatCondition supplier;
    int resultKind = 0; // 0 per supplier, 1 per class
    int basis = 0;      // 0 by goods received, 1 by settlement
};

// Fields f_gysbm, f_gysmc, f_qcyf, f_bqgj, f_bqfk, f_qmyf, by supplier code. Throws.
TStatRows SearchPayableStat(mv::Connection &conn, const TPayableStatConditions &conditions, const QString &currentPeriod,
                            const QString &workBase);

// The level of a class row: the smallest level of the suppliers under the code (0 for none).
int GetSupplierClassLevel(mv::Connection &conn, const QString &currentPeriod, const QString &code);
bool IsSupplierCodeLeaf(mv::Connection &conn, const QString &currentPeriod, const QString &code);

} // namespace stats
