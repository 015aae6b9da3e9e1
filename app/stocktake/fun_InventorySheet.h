// The count-sheet store: saving, loading and deleting the sheets of the period's "_clpd",
// stepping through them, finding one across periods, numbering new ones and the two print
// grids. The entry and browse windows call these with what the user chose; each write runs
// as one unit of work on the connection handed in (RunUnitOfWork) and never shows anything.
#pragma once

#include "cls_Inventory.h"
#include "fun_ServiceResult.h"

#include <QByteArray>
#include <QString>

namespace mv {
class Connection;
}

class TStringGrid;

// --- numbering ---------------------------------------------------------------------------
// "Inventorybillno" under BillId holds the LAST number this desktop saved for a new sheet
// (the stock-bill counters hold the next one): the proposal is that value plus one, and only
// a saved new sheet writes it back. Before the first saved sheet the proposal is 00000001.
QString ProposeSheetNumber();
// Empty when the number was kept; else why not (WriteNextBillNumber): the next proposal of
// this run follows it all the same.
[[nodiscard]] QString RememberSavedSheetNumber(const QString &number);

// --- look-ups (sheet numbers order as texts; the store filter is a code prefix) -----------
QString FindFirstSheet(mv::Connection &conn, const QString &period, const QString &dateFrom, const QString &dateTo,
                       const QString &storeFilter);
QString FindLastSheet(mv::Connection &conn, const QString &period, const QString &dateFrom, const QString &dateTo,
                      const QString &storeFilter);
QString FindPriorSheet(mv::Connection &conn, const QString &period, const QString &number, const QString &dateFrom, const QString &dateTo,
                       const QString &storeFilter);
QString FindNextSheet(mv::Connection &conn, const QString &period, const QString &number, const QString &dateFrom, const QString &dateTo,
                      const QString &storeFilter);

// --- save ----------------------------------------------------------------------------------
// What the entry window knows of the sheet it saves: a new one, or a loaded one (its number
// and the stamp of its live rows as it was loaded, or as this window last saved it).
struct TSheetEdit {
    bool modify = false;
    QString loadedNumber;
    QByteArray stamp;
};

// Writes the lines as one sheet of the current period (number, header and remark as stamped
// on the lines). A new sheet, or a loaded one saved under another number, is refused when the
// number belongs to a live sheet; a loaded sheet saved under its own number replaces its open
// rows; a reconciled sheet is never replaced. A loaded sheet saved under its own number whose
// live rows are no longer those it was loaded with (another desktop changed or deleted it) is
// refused with StaleRecordMessage(). The batch is dropped unless batchAccounting.
// A price typed for the second or third unit is stored per first unit and the quantity in
// first units, computed without changing the lines, so a failed save can be retried as it
// stands. Failed on a database error (rolled back; a deadlock with another desktop is retried
// first). Saved, the stamp is that of the sheet as saved, for the next save of the same
// window, and a new sheet's number becomes this desktop's last number (notKept says why it
// was not kept, when the settings file refused it).
TServiceResult SaveSheet(mv::Connection &conn, const TInventoryRecords &lines, const TSheetEdit &edit, bool batchAccounting);

// --- load ----------------------------------------------------------------------------------
// Reads sheet number of the period into lines (cleared first): 1 loaded, 0 not found, -1 on
// a database error. forModify reads only open (unreconciled) rows, and of boundMaker alone
// when that is not empty (an operator bound to a store room modifies only own sheets).
// *reconciled tells whether a row of the sheet is reconciled. *stamp takes the stamp of the
// sheet's live rows, read before the lines, for a change or delete to hand back.
int LoadSheet(mv::Connection &conn, const QString &period, const QString &number, bool forModify, const QString &boundMaker,
              TInventoryRecords &lines, bool *reconciled = nullptr, QByteArray *stamp = nullptr);

// --- browse ----------------------------------------------------------------------------------
// Marks the live open rows of the sheet (number and store room) deleted in the current
// period, after removing its earlier deleted generation. Refused for a sheet of another
// period ("此单据已结转，不能删除！") and, with StaleRecordMessage(), for a sheet whose live
// rows are no longer those of stamp (as the window loaded it), and, touching nothing, for a
// store room the sheet has no live line in ("第 N 号盘点表不是仓库“X”的盘点表，没有删除！");
// failed: "删单时出现错误"
// unless the database names the reason.
TServiceResult DeleteSheet(mv::Connection &conn, const QString &period, const QString &number, const QString &storeCode,
                           const QByteArray &stamp);
// Why the sheet may not be deleted, as DeleteSheet would refuse it (in that order); empty when
// it may. The window asks it before its question, so that a sheet another desktop changed
// meanwhile is told so first; DeleteSheet asks it again under the lock.
QString SheetDeleteRefusal(mv::Connection &conn, const QString &period, const QString &number, const QString &storeCode,
                           const QByteArray &stamp);
// The count date of the live sheet; empty when there is none.
QString GetSheetDate(mv::Connection &conn, const QString &period, const QString &number);
// The earliest count date of the period's live sheets, else periodStart.
QString GetFirstSheetDate(mv::Connection &conn, const QString &period, const QString &periodStart);
// The period whose live sheet of that number has a count date in the range, searching the
// periods that overlap the range (the current period when the range reaches beyond the
// last period's end); empty when none.
QString FindSheetPeriod(mv::Connection &conn, const QString &dateFrom, const QString &dateTo, const QString &number);

// --- lines ---------------------------------------------------------------------------------
// Book average price of the material in the store room (and batch) from the current period's
// totals; 0 when the book quantity is 0.
double GetBookUnitPrice(mv::Connection &conn, bool batchAccounting, const QString &store, const QString &batch, const QString &material);
// Production date "YYYYMMDD" and shelf life of the batch row of the current period.
struct TBatchInfo {
    QString productionDate;
    int shelfLife = 0;
};
TBatchInfo ReadBatchInfo(mv::Connection &conn, const QString &store, const QString &position, const QString &material,
                         const QString &batch);

// --- printing --------------------------------------------------------------------------------
// The head grid (1 column, 22 rows) and the line grid (19 columns, a row per line) of a
// sheet for PrintBill; the caller hands both over. operatorName goes into row 8.
TStringGrid *BuildPrintHead(const TInventoryRecords &lines, const QString &operatorName);
TStringGrid *BuildPrintLines(const TInventoryRecords &lines);
