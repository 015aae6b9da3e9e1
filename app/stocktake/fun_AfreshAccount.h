// Re-posting of a period, the service of its window: the four stock totals of a chosen period
// rebuilt from its live bill lines and opening stock, kind by kind, in one unit of work on the
// connection; the rebuilding itself is the ledger's (RepostStockTotals).
#pragma once

#include "fun_ServiceResult.h"
#include "fun_TotalsRepost.h"

#include <QString>
#include <QStringList>

namespace mv {
class Connection;
}

// The boxes of the dialog are the ledger's kinds (TRepostKind), its gauge the ledger's
// (TRepostProgress) with 5 at the start and 100 at the end.

// The period codes of TbXtJzq in the database's order and the current period (DQYWQ).
// False ("找不到当前期！!") when either cannot be read.
bool ListRepostPeriods(mv::Connection &conn, QStringList *periods, QString *current);

// Rebuilds the ticked kinds of the period in one unit of work. Refused for a period not in
// TbXtJzq; failed with every table as before, saying the database layer's reason (a full
// disk, a file that cannot be written, the server gone, another desktop's work), else
// "更新数据失败！!".
TServiceResult RebuildPeriodTotals(mv::Connection &conn, const QString &period, int kinds, const TRepostProgress &progress = {});
