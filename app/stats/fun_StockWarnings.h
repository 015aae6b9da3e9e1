// The department requisition statistics and the stock warnings, without windows.
//
// Requisitions: the live out-store lines of a date range, from every period it touches (the
// current period when it touches none), totalled per grouping; one statement, a
// "union all" of one select a period, so a group met in two periods gives two rows.
// Maximum and minimum stock: the current period's stock on hand per store room and material
// (all positions summed) above the material's maximum or below its minimum.
// Shelf life: the current period's batches in stock whose expiry (production date plus shelf
// life) lies at most the warning days after today; the batch rows are copied into a TEMP
// table first, leaving out rows without an eight-digit production date of a real day or
// without a shelf life; batches without an in-store date (the opening stock's) are kept.
#pragma once

#include "fun_StatSearch.h"

namespace stats {

// The text of the project lookup's entry for lines of no cost item.
extern const QString kNoProjectText; // "不属于任何项目"

struct TDepartGetConditions {
    QString beginDate;
    QString endDate;
    TStatCondition department, departmentName, material, materialName, store, storeName, position, project, projectName;
    bool byDepartment = false;
    bool byProject = false;
};

// Fields: the grouping's keys (f_bmbm, f_bmmc; f_xmbm, f_xmmc; in detail also f_clbm,
// f_clmc), then f_cksl, f_ckcb, f_cbdj. Cost with tax adds the material's tax rate.
TStatStatement BuildDepartGetStatSql(mv::DbKind kind, const TDepartGetConditions &conditions, const QStringList &periods, bool costWithTax);
TStatRows SearchDepartGetStat(mv::Connection &conn, const TDepartGetConditions &conditions, const QString &currentPeriod, bool costWithTax);

struct TStockWarningConditions {
    TStatCondition store, storeName, material, materialName, itemNumber, position;
};

// Fields: f_ckbm, f_ckmc, f_clbm, f_clmc, f_clhh, f_cltm, f_ggxh, f_clcd, f_jldw, f_clsl,
// f_dqkc, and f_zgkc, f_ccsl (maximum) or f_zdkc, f_qssl (minimum).
TStatRows SearchStockWarning(mv::Connection &conn, const TStockWarningConditions &conditions, const QString &currentPeriod, bool maximum);

struct TShelfLifeConditions {
    TStatCondition store, storeName, position, material, materialName, itemNumber;
    int warningDays = 0;
};

// Fields: f_ckbm, f_cwbm, f_clbm, f_clmc, f_clhh, f_cltm, f_ggxh, f_clcd, f_jldw, f_pc,
// f_clsl, f_dqkc, f_rkrq and f_scrq ("YYYY-MM-DD"; f_rkrq empty when the batch has none),
// f_bzq, f_dqrq ("YYYY-MM-DD"), f_jdqts; batches without stock left out. today is
// "yyyy-mm-dd".
TStatRows SearchShelfLife(mv::Connection &conn, const TShelfLifeConditions &conditions, const QString &currentPeriod, const QString &today,
                          const QString &workBase);

} // namespace stats
