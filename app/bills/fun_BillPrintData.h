// The print data of a bill shown in a browse window: the head items (row i is head item i of
// the print data catalogue of the bill kind) and the line items (one row per line, column j
// is line item j), as texts. The bill-print library places the items by these numbers.
//
// Head values come from the window's head boxes and labels as they stand (a typed text is
// printed) and from the first line; line values from the loaded lines. The head totals are
// sums of the lines' own amounts, taxes and amounts with tax, whatever rates the lines carry.
#pragma once

#include "cls_InStore.h"
#include "cls_indecrease.h"
#include "cls_move.h"
#include "cls_output.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace mv {
class Connection;
}

// The texts of a browse window's head: the bill number, the date parts and the boxes (each
// kind fills those it has).
struct TBillHeadTexts {
    QString number;         // labDjh
    QString year;           // labnian
    QString month;          // labyue
    QString day;            // labri
    QString department;     // edtbm / edtlybm
    QString store;          // edtckmc
    QString clerk;          // edtywy / edtcly
    QString type;           // edtrklx / edtcklx / edtsylx
    QString project;        // edtssxm
    QString remark;         // edtbz
    QString targetStore;    // edtyrck
    QString sourceStore;    // edtycck
    QString targetPosition; // edtyrcw
    QString sourcePosition; // edtyccw
};

using TPrintRows = QList<QStringList>;

// Head items (a one-column grid: 29, 24, 24 and 19 rows) and line items (19, 20, 17 and 18
// columns).
QStringList BrowsePrintHead(const TBillHeadTexts &head, const TInStoreRecords &lines);
TPrintRows BrowsePrintLines(mv::Connection &conn, const TInStoreRecords &lines);
QStringList BrowsePrintHead(const TBillHeadTexts &head, const ToutStoreRecords &lines);
TPrintRows BrowsePrintLines(mv::Connection &conn, const ToutStoreRecords &lines);
QStringList BrowsePrintHead(const TBillHeadTexts &head, const TmoveStoreRecords &lines);
TPrintRows BrowsePrintLines(mv::Connection &conn, const TmoveStoreRecords &lines);
QStringList BrowsePrintHead(const TBillHeadTexts &head, const TsyStoreRecords &lines);
TPrintRows BrowsePrintLines(mv::Connection &conn, const TsyStoreRecords &lines);

// The rows of a printed head of the out-store (24), move (24) and profit-and-loss (19) kinds,
// the same for the entry and the browse windows: what the head boxes do not hold comes as
// the operator's name and code, the department and store codes, and the three totals as
// printed (PrintTotals).
struct TPrintHeadExtras {
    QString operatorName, operatorCode, departmentCode, storeCode;
    QStringList totals;
};
QStringList OutStorePrintRows(const TBillHeadTexts &head, const TPrintHeadExtras &extras);
QStringList MovePrintRows(const TBillHeadTexts &head, const TPrintHeadExtras &extras);
QStringList ProfitLossPrintRows(const TBillHeadTexts &head, const TPrintHeadExtras &extras);
// "价税总计：…", "去税总计：…", "税金总计：…".
QStringList PrintTotals(double withTax, const QString &without, double tax);

// The printed lines of the out-store, move and profit-and-loss kinds, the same for both
// windows but for the sign of a loss: its quantities, amounts and tax print as lossSign
// times their size (the entry windows -1, the browse windows 1).
TPrintRows OutStorePrintRowsOf(mv::Connection &conn, const ToutStoreRecords &lines);
TPrintRows MovePrintRowsOf(const TmoveStoreRecords &lines);
TPrintRows ProfitLossPrintRowsOf(const TsyStoreRecords &lines, double lossSign);

// A tax rate as the bill shows it: the shortest decimal text ("13", "6.5").
QString TaxRateText(double rate);
// "yyyy.mm.dd" of a "yyyymmdd" text (other texts as they are).
QString DottedDate(const QString &date);
