// The stock-take check: the difference rows "_pdsy" of one count date and store room built
// from the live count lines ("_clpd") and the book snapshot ("_pdxz") of that date.
//
// One row per material and position, and batch under batch accounting: the summed book and
// counted figures. A key counted takes the price and (where batches fold) the batch of its
// first count line in number order, a key only in the book those of its first snapshot row.
// A posted difference stays as it was posted: the check keeps its row, figures, flag and
// scheme whatever the count or the book say now, also when its material is no longer counted,
// so a posted difference is never posted a second time and what it put into the stock stays
// on record (the re-posting reads the opening's differences from these rows). A changed count
// of a posted difference reaches the stock through the automatic adjustment run again, which
// takes the rows afresh (Retaken), takes back what a changed one posted and posts its new
// difference through the stock check. A material prefix limits the whole rebuild. The summed
// figures are at their decimals.
#pragma once

#include "fun_ServiceResult.h"

#include <QString>

namespace mv {
class Connection;
}

struct TCheckRequest {
    QString period;         // the current period
    QString date;           // "YYYYMMDD"
    QString store;          // store room code
    QString materialPrefix; // empty: the whole store room
    QString operatorCode;   // written as f_czy
    bool batchAccounting = false;
    // Kept: posted rows stay as they are; Retaken: every row is built afresh, keeping the
    // posted flag and scheme of its key (the adjustment, which has read them first).
    enum PostedRows { Kept, Retaken } postedRows = Kept;
};

// Runs the rebuild on the connection inside the caller's transaction; throws mv::DbError.
void RebuildDifferencesOn(mv::Connection &conn, const TCheckRequest &request);

// The check window's rebuild in one unit of work on the connection handed in; failed (everything as
// before) when a statement failed, with the database layer's reason or "核对时错误".
// wholeStore true ignores the prefix.
TServiceResult RebuildDifferences(mv::Connection &conn, bool wholeStore, const QString &date, const QString &materialPrefix,
                                  const QString &store);

// The count date of a typed "yyyy.mm.dd": characters 1-4, 6-7 and 9-10.
QString CountDateOfText(const QString &typed);

// The gauge's timer interval in ms for n rows: a = n / divisor rounded half to even, at least 1;
// 5 ms for a = 1, else 10 × a.
int GaugeInterval(double rows, double divisor);
// The snapshot rows and count lines (deleted ones too) of the date and store room, with the prefix.
void CountCheckRows(mv::Connection &conn, const QString &date, const QString &store, const QString &materialPrefix, int *snapshotRows,
                    int *sheetRows);
// The difference rows of the date and store room, with the prefix.
int CountDifferenceRows(mv::Connection &conn, const QString &date, const QString &store, const QString &materialPrefix);
