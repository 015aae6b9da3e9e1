// The book-stock snapshot of a count date: one "_pdxz" row per store room, position,
// material (and batch under batch accounting) with the book quantity, amount and average
// price at the end of that date, drawn from the period's totals by one INSERT … SELECT over
// derived tables, the same statement on both database kinds.
//
// The date's earlier rows within the filters are deleted and the new ones inserted in one
// transaction with the same filter, so a failed run keeps the old rows. A filter is a code
// prefix or a list of prefixes and ranges ("01,03|05") as BuildCodeCondition reads it, with
// or without batch accounting.
#pragma once

#include "fun_ServiceResult.h"

#include <QString>
#include <QVariantList>

namespace mv {
class Connection;
} // namespace mv

struct TSnapshotRequest {
    QString date;           // count date "YYYYMMDD"
    QString storeFilter;    // empty: every store room
    QString materialFilter; // empty: every material
    QString operatorCode;   // written as f_czy
    bool batchAccounting = false;
};

// The period whose date range holds the date; empty when none does. On conn (the snapshot's
// unit of work).
QString PeriodOfDate(mv::Connection &conn, const QString &date);

// The refusal of a count date before the current period's first day or after today (texts
// "YYYYMMDD"); empty when the date may be drawn.
QString CheckSnapshotDate(const QString &date, const QString &periodStart, const QString &today);

// The two statements of a run, their bound values appended to values. The delete removes
// exactly the rows of the date within the filters, the rows the insert writes again. The
// book figures are at their decimals (quantity, amount; the average price at the price
// decimals) and leave out what the automatic adjustment of the same count date posted (its
// automatic lines of the date, the differences it put into the opening): the book the count
// is compared with, whenever it is taken.
QString BuildSnapshotDeleteSql(mv::Connection &conn, const QString &period, const TSnapshotRequest &request, QVariantList &values);
QString BuildSnapshotInsertSql(mv::Connection &conn, const QString &period, const TSnapshotRequest &request, QVariantList &values);

// Deletes and draws the date's snapshot in one unit of work on the connection handed in. Refused when
// no period holds the date; failed with every row as before, saying the database layer's
// reason (a full disk, a file that cannot be written, the server gone, another desktop's
// work), else "数据删除异常!" or "数据插入异常!".
TServiceResult TakeBookSnapshot(mv::Connection &conn, const TSnapshotRequest &request);
