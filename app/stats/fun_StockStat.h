// Stock over a date range: the one work-table engine behind the stock on hand query and the
// in, out and stock statistics.
//
// For every key (store room, position, material and, for the batch grain, batch) the search
// gives the opening at the begin date, the sixteen movement figures of the range and the
// closing at the end date, with the unit cost of the closing stock and the names from the
// current period's archives. The opening is the first overlapping period's period opening
// plus its days before the begin date; the movements are the days from the begin to the
// end date in every overlapping period; a key first met in a later period starts from zero;
// only keys with a period total in some overlapping period are listed. A range that touches
// no period gives no rows.
//
// Three TEMP tables hold the figures inside the search's transaction, which is rolled back
// once the rows have been read.
#pragma once

#include "fun_StatSearch.h"

namespace stats {

struct TStockRangeConditions {
    QString beginDate; // "YYYYMMDD"
    QString endDate;
    TStatCondition store; // the operator's store room applies when it is not in force
    TStatCondition storeName;
    TStatCondition position;
    TStatCondition batch;
    TStatCondition material;
    TStatCondition materialName;
    TStatCondition itemNumber;
    TStatCondition sizeModel;
};

// Material: the daily and period totals by store room, position and material (all eight
// pairs, the batch empty). Batch: the batch totals, also by batch (no other income or
// expense there).
enum class TStockGrain { Material, Batch };

// The sixteen movement columns in their order.
const QStringList &MovementColumns();

// Fields: f_ckbm, f_ckmc, f_cwbm, f_pc, f_clbm, f_clmc, f_clhh, f_cltm, f_ggxh, f_clcd,
// f_jldw, f_clsl, f_zhjj, f_jhcb, f_qcsl, f_qcje, the sixteen movements, f_qmsl, f_qmje,
// f_cbdj; ordered by store room. workBase names the work tables (MakeWorkBase).
TStatRows SearchStockRange(mv::Connection &conn, const TStockRangeConditions &conditions, TStockGrain grain, const QString &currentPeriod,
                           const QString &workBase);

// The stock on hand query's rows: those whose closing quantity or amount is not zero.
bool HasClosingStock(const TStatRows &rows, int row);
// The filter of 过滤: some opening, movement or closing figure is not zero.
bool HasAnyFigure(const TStatRows &rows, int row);

} // namespace stats
