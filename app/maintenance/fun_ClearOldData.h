// Clearing old periods: every table of a chosen period is dropped and its row of TbXtJzq
// deleted. Only periods that ended on or before the cut-off date (half a year before now)
// are offered, so the open period never is. There is no transaction: each drop and each
// delete takes effect at once, and a table that cannot be dropped is passed over.
#pragma once

#include "Database.h"
#include "dmd_DataModule.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

struct TOldPeriod {
    QString period;     // f_jzq
    QString start;      // f_qsrq, "YYYYMMDD"
    QString end;        // f_jsrq
};

// Now less 183 days, "YYYYMMDD".
QString ClearCutoffDate(const QDate &today);
// "2004年01月31日" for "20040131".
QString ClearListDate(const QString &date);
// The periods that ended on or before the cut-off date, the oldest first.
QList<TOldPeriod> ListOldPeriods(const QString &cutoffDate, mv::Connection &conn = MainConnection());

// Reports each table name passed (the gauge moves by one) and, for a table being dropped, the
// status text "正在删除<table>...".
using TClearProgress = std::function<void(const QString &status)>;

// Clears the periods, given by code, in order; the gauge's maximum is their number times the
// number of tableNames. Periods that are not offered under the cut-off are refused before
// anything is dropped (mv::DbError). tableNames: the user tables of the connection, listed
// once at the start.
void ClearOldPeriods(const QStringList &periods, const QString &cutoffDate, const QStringList &tableNames,
                     const TClearProgress &progress = {}, mv::Connection &conn = MainConnection());
