// Saving a move bill: the stock check at the source, its lines into the period's "_clyk" and
// the postings, moved in (yr) at the target and moved out (yc) at the source, to the four
// stock totals; and taking a stored bill back out on both sides.
#pragma once

#include "cls_move.h"
#include "fun_BillSave.h"

// Saves the lines as one bill in the current period. The stock check is that of out-store
// bills, at the source store room (message "... 小于移库数量..."), and for a changed bill at
// the target store rooms it no longer gives as much; a line of negative quantity is refused
// (refused) before it, and so is a line costed below zero that the user was not asked about
// (edit's negativeCostAnswered). Whatever the negative stock setting, neither side's stock may
// be left with more value against its quantity than it has ("…移库后…，请重新输入数量！" at the
// source, "…保存后…，不能保存！" at a target; TStockCheck). Step 0 message "保存到材料移库表时出错"; the
// result: see fun_BillSave.h. On conn.
TServiceResult SaveMoveBill(mv::Connection &conn, const TmoveStoreRecords &lines, const TBillEditState &edit);

// Subtracts the live rows of the bill on both sides; false when the number has none.
bool ReverseMoveBill(mv::Connection &conn, const QString &period, const QString &number);
