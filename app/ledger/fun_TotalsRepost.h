// Re-posting of a period: the four stock totals of a period ("_clrhj", "_clrpc", "_clyhj",
// "_clypc") rebuilt from its live bill lines and opening stock, kind by kind.
//
// Set-based: per step (one pair of one table) the pair is zeroed, one grouped select fills
// the connection's TEMP work table, the keys the table lacks are inserted and the matched rows
// take the sums by UPDATE … FROM (the same statement on both kinds). No row is deleted and the
// other-income and other-expense pairs are never touched. The opening is the sum over the
// union of the period's opening-stock keys and the previous period's closing keys, so stock
// carried forward is kept.
#pragma once

#include <QString>
#include <functional>

namespace mv {
class Connection;
}

// The kinds re-posted, as flags.
enum TRepostKind {
    rkInStore = 1,     // 入库
    rkRequisition = 2, // 领料
    rkMove = 4,        // 移库: moved in and moved out
    rkProfitLoss = 8,  // 损溢: loss and surplus
    rkOpening = 16,    // 库存材料初始化
    rkAll = 31
};

// The gauge's position after a step (from 10 up to 99; steps that move it no further do not
// tell it).
using TRepostProgress = std::function<void(int position)>;

// The previous period's closing by key (columns f_ckbm, f_cwbm, f_clbm, [f_pc], f_qmsl,
// f_qmje) for suffix "_clyhj" or "_clypc"; a select without rows in the first period.
QString BuildPriorClosingSql(mv::Connection &conn, const QString &suffix, const QString &period);

// Rebuilds the pairs of the kinds (TRepostKind flags) in the period's stock totals, on the
// connection it is handed, inside the caller's transaction or, where it has none, one of its
// own (fun_TotalsTransaction.h). The period must be one of TbXtJzq (the caller checks it).
// Throws mv::DbError at the first failing statement.
void RepostStockTotals(mv::Connection &conn, const QString &period, int kinds, const TRepostProgress &progress = {});

// The same for the keys of the scope table alone, every kind: the rows of the four stock totals
// whose store room, material and position (f_ckbm, f_clbm, f_cwbm) stand in it take what a
// re-post of the whole period gives them, to the bit; no other row is read or written. The
// scope table is the caller's (a TEMP table of the connection with those three columns).
void RepostStockKeys(mv::Connection &conn, const QString &period, const QString &scopeTable);

// The other-income and other-expense pairs of the period totals ("_clyhj") of the scope table's
// keys rebuilt as the sums of their daily rows, as RepostStockKeys rebuilds the other pairs: the
// daily rows are where those figures come in (a received package's daily totals), and the next
// period's opening is worked out from them (BuildPriorClosingSql), so the period's closing must
// be too. A re-post of the period leaves these pairs alone.
void SumOtherPairsOfKeys(mv::Connection &conn, const QString &period, const QString &scopeTable);
