// Re-posting of a period: the four stock totals of a chosen period ("_clrhj", "_clrpc",
// "_clyhj", "_clypc") rebuilt from its live bill lines and opening stock, kind by kind.
//
// Set-based, in one transaction on the connection: per step (one pair of one table) the pair
// is zeroed, one grouped select fills the connection's TEMP work table, the keys the table
// lacks are inserted and the matched rows take the sums by UPDATE … FROM (the same statement
// on both kinds). No row is deleted and the other-income and other-expense pairs are never
// touched. The opening is the sum over the union of the period's opening-stock keys and the
// previous period's closing keys, so stock carried forward is kept.
#pragma once

#include "fun_ServiceResult.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace mv {
class Connection;
}

// The boxes of the dialog.
enum TRepostKind {
    rkInStore = 1,     // 入库
    rkRequisition = 2, // 领料
    rkMove = 4,        // 移库: moved in and moved out
    rkProfitLoss = 8,  // 损溢: loss and surplus
    rkOpening = 16,    // 库存材料初始化
    rkAll = 31
};

// The gauge's position after a step (5 at the start, 100 at the end).
using TRepostProgress = std::function<void(int position)>;

// The period codes of TbXtJzq in the database's order and the current period (DQYWQ).
// False ("找不到当前期！!") when either cannot be read.
bool ListRepostPeriods(mv::Connection &conn, QStringList *periods, QString *current);

// The previous period's closing by key (columns f_ckbm, f_cwbm, f_clbm, [f_pc], f_qmsl,
// f_qmje) for suffix "_clyhj" or "_clypc"; a select without rows in the first period.
QString BuildPriorClosingSql(mv::Connection &conn, const QString &suffix, const QString &period);

// Rebuilds the ticked kinds of the period in one unit of work. Refused for a period not in
// TbXtJzq; failed with every table as before, saying the database layer's reason (a full
// disk, a file that cannot be written, the server gone, another desktop's work), else
// "更新数据失败！!".
TServiceResult RebuildPeriodTotals(mv::Connection &conn, const QString &period, int kinds, const TRepostProgress &progress = {});
