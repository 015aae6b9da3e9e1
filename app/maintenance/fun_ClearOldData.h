// Clearing old periods: every table of a chosen period is dropped and its row of TbXtJzq
// deleted. Only periods that ended on or before the cut-off date (half a year before now)
// are offered, so the open period never is. Each period is one unit of work: its drops and
// its row go together, and a period that fails stays whole; a table that cannot be dropped is
// passed over.
#pragma once

#include "Database.h"
#include "cls_DataSet.h"
#include "fun_ServiceResult.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

struct TOldPeriod {
    QString period; // f_jzq
    QString start;  // f_qsrq, "YYYYMMDD"
    QString end;    // f_jsrq
};

// Now less 183 days, "YYYYMMDD".
QString ClearCutoffDate(const QDate &today);
// "2004年01月31日" for "20040131".
QString ClearListDate(const QString &date);
// The periods that ended on or before the cut-off date, the oldest first.
QList<TOldPeriod> ListOldPeriods(const QString &cutoffDate, mv::Connection &conn);

// Reports each table name passed (the gauge moves by one) and, for a table being dropped, the
// status text "正在删除<table>...".
using TClearProgress = std::function<void(const QString &status)>;

// Clears the periods, given by code, in order; the gauge's maximum is their number times the
// number of tableNames. Periods that are not offered under the cut-off are refused before
// anything is dropped. A database failure stops the run at its period, the periods before it
// cleared, and says why in the user's words (DatabaseFailureMessage), else
// "清除会计期间…的数据失败！". tableNames: the user tables of the connection, listed once at
// the start.
TServiceResult ClearOldPeriods(mv::Connection &conn, const QStringList &periods, const QString &cutoffDate, const QStringList &tableNames,
                               const TClearProgress &progress = {});
