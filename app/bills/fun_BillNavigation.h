// Stepping through the live bills of one kind in a period, as the browse windows do: the
// first, last, prior and next bill number whose date lies in the range (inclusive) and whose
// store room contains the filter text (an empty filter lets every store room through; move
// bills filter by their source store room). Numbers and dates order as texts ("10" before
// "9"), alike on both database kinds. An empty text when no bill qualifies. Count sheets
// (bkInventory) step by their count date, and their store filter is a code prefix: a sheet
// of store room 101 is not one of store room 01.
#pragma once

#include <QString>

namespace mv {
class Connection;
}

enum TBillKind { bkInStore = 1, bkOutStore = 2, bkMove = 3, bkProfitLoss = 4, bkInventory = 5 };

QString FindFirstBill(mv::Connection &conn, TBillKind kind, const QString &period, const QString &dateFrom, const QString &dateTo,
                      const QString &storeFilter);
QString FindLastBill(mv::Connection &conn, TBillKind kind, const QString &period, const QString &dateFrom, const QString &dateTo,
                     const QString &storeFilter);
QString FindPriorBill(mv::Connection &conn, TBillKind kind, const QString &period, const QString &number, const QString &dateFrom,
                      const QString &dateTo, const QString &storeFilter);
QString FindNextBill(mv::Connection &conn, TBillKind kind, const QString &period, const QString &number, const QString &dateFrom,
                     const QString &dateTo, const QString &storeFilter);

// The line table suffix and the date column of the kind ("_clrk", "f_rkrq", ...).
QString BillTableSuffix(TBillKind kind);
QString BillDateColumn(TBillKind kind);
