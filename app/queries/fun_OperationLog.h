// The operation log and the period list as queries, without windows: the log statement over
// the periods of a range of twelve-character stamps, the clearing of a date range across
// periods in one transaction, and the period list.
#pragma once

#include "fun_QueryBuilder.h"
#include "fun_ServiceResult.h"

namespace mv {
class Connection;
}

namespace query {

// The log rows entered, left or spanning within the stamps (conds' dates, "YYYYMMDDHHMM"),
// with operator and function names; conditions "czybm", "czymc", "qxbm", "qxmc".
TQueryDef LogQueryDef();
// "YYYYMMDD" + "0000" and "YYYYMMDD" + "2400": the whole days as log stamps.
QString LogBeginStamp(const QString &date);
QString LogEndStamp(const QString &date);
// The periods of the stamps' days.
QStringList LogPeriods(mv::Connection &conn, const QString &beginStamp, const QString &endStamp);

// Deletes, in every period of the dates ("YYYYMMDD"), the log rows entered on or after the
// begin date and left on or before the end date; rows of windows still open (no exit time)
// stay. One transaction: a failure deletes nothing ("数据库查询异常!").
TServiceResult DeleteLogRows(mv::Connection &conn, const QString &beginDate, const QString &endDate);

// Every period with its dates shown in words; the open period's end as "----年--月--日".
QString PeriodListSql();

} // namespace query
