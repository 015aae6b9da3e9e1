// What the bill browse windows do with stored bills, without a window: the four kinds' table
// of differences (a bill is loaded by fun_BillLoad), the bill-number search over the periods, the delete (maker and
// current period only, one soft-deleted copy kept), and the numbers of a batch-print range.
//
// Every statement runs on the connection handed in (the delete on its unit of work's) with bound values; bill numbers and dates compare
// as texts on both database kinds.
#pragma once

#include "cls_InStore.h"
#include "cls_indecrease.h"
#include "cls_move.h"
#include "cls_output.h"
#include "fun_BillLines.h"
#include "fun_BillLoad.h"
#include "fun_BillNavigation.h"
#include "fun_ServiceResult.h"

#include <QString>
#include <QStringList>

namespace mv {
class Connection;
}

// How the kinds differ, as data.
struct TBrowseKind {
    TBillKind kind;
    QString word;         // "入库单": every message and the print title
    QString titleLabel;   // "材料入库单"
    QString caption;      // the window's caption, "入库单查询" (its right code's caption)
    QString suffix;       // "_clrk"
    QString dateColumn;   // "f_rkrq"
    int printHeadRows;    // head items of the print data (29, 24, 24, 19)
    int printLineColumns; // line items of the print data (19, 20, 17, 18)
    // Takes the live rows of the number out of the period's totals (in the caller's
    // transaction).
    bool (*reverse)(mv::Connection &conn, const QString &period, const QString &number);
};
const TBrowseKind &BrowseKind(TBillKind kind);

// A bill table as the number search and the range print see it: any per-period table with
// a bill number f_djh, a deleted flag f_scbz and a date column.
struct TBillTable {
    QString suffix;     // "_clrk"
    QString dateColumn; // "f_rkrq"
};

// Where the bill-number search ended: the period that holds the number live (found), or the
// message to show under its caption.
struct TBillSearchResult {
    bool found = false;
    QString period;
    QString message;
    QString caption; // "错误" or "提示"
};
// Looks for the number in the periods whose span holds the begin or the end date (earliest
// first): the first period holding it live gives the bill, except that in the last period
// the bill's date must lie in the range. With no such period, a range ending after every
// period is looked up in the current period; one that does not says "该单据不存在".
TBillSearchResult FindBillInDateRange(mv::Connection &conn, const TBillTable &table, const QString &begin, const QString &end,
                                      const QString &number);
// True when the number's first row in the period (deleted or not) is dated within the range.
bool BillInDateRange(mv::Connection &conn, const TBillTable &table, const QString &period, const QString &number, const QString &begin,
                     const QString &end);

// Why the operator may not delete the bill shown from the period, in this order:
// "该期已结转过，不能删除该单号" for a bill of another than the current period, "该单据不存在"
// when another desktop deleted it, StaleRecordMessage() when it is stored otherwise than the
// window loaded it (loadedStamp, from LoadStoredBill; empty, it is not compared: another
// desktop changed or confirmed it, and a change names its own maker), "你无权对该单据删除" for
// another maker's; empty when the delete may go on.
QString BillDeleteRefusal(mv::Connection &conn, TBillKind kind, const QString &period, const QString &number, const QString &operatorCode,
                          const QByteArray &loadedStamp = QByteArray());
// In one transaction, under the bill lock: takes the live bill back out of the totals, drops
// the number's earlier deleted copy and marks the live rows deleted. Refused, with nothing
// changed, for the refusals above, read under the lock; failed when the database fails (its
// words for the user, where the database layer has them, else "删单时出现错误").
// Unless negative stock is allowed, a delete that would leave a stock below zero (the stock
// an in-store bill, a surplus or a move's target received is gone since) is refused with
// "材料“…”的库存数量为… 小于删除数量…，不能删除！".
TServiceResult DeleteBrowsedBill(mv::Connection &conn, TBillKind kind, const QString &period, const QString &number,
                                 const QString &operatorCode, const QByteArray &loadedStamp = QByteArray());

// The live bill numbers of the current period's table from first to last, both included, as
// texts and in text order; the ends are swapped when first is greater.
QStringList BillNumbersInRange(mv::Connection &conn, const QString &tableSuffix, QString first, QString last);
