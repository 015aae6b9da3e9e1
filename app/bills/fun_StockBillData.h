// What the out-store, move and profit-and-loss entry windows read and print: a stored bill
// of the current period opened for change (loaded by fun_BillLoad), and the two grids of a
// printed bill (head items by row, line items by column).
#pragma once

#include "cls_indecrease.h"
#include "cls_move.h"
#include "cls_output.h"
#include "fun_BillLoad.h"
#include "fun_StockLine.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace mv {
class Connection;
}

// A stored bill of the current period as the entry window opens it for change: the loader's
// lines, with tax, amount and price with tax as the entry window derives them (profit and
// loss as magnitudes; a line of quantity 0 takes its price with tax from its price). False
// (lines and stamp untouched) when the number has no live row. stamp: as LoadStoredBill's.
bool LoadBillForChange(mv::Connection &conn, const QString &number, ToutStoreRecords &lines, QByteArray *stamp = nullptr);
bool LoadBillForChange(mv::Connection &conn, const QString &number, TmoveStoreRecords &lines, QByteArray *stamp = nullptr);
bool LoadBillForChange(mv::Connection &conn, const QString &number, TsyStoreRecords &lines, QByteArray *stamp = nullptr);

// The totals with tax of a printed bill are the sums of the lines' own tax and amount with
// tax, whatever rates the lines carry.
struct TBillPrintHead {
    QString number, year, month, day;
    QString amountTotal; // as the total label shows it
    QString remark;
};
struct TOutStorePrintHead : TBillPrintHead {
    QString materialManName, operatorName, departmentName, departmentCode;
    QString typeName, storeCode, storeName;
    QString projectName;
};
QStringList OutStorePrintHead(const TOutStorePrintHead &h, const ToutStoreRecords &lines);  // 24 rows
QList<QStringList> OutStorePrintLines(mv::Connection &conn, const ToutStoreRecords &lines); // 20 columns

struct TMovePrintHead : TBillPrintHead {
    QString operatorName, operatorCode;
    QString targetStore, sourceStore, targetPosition, sourcePosition;
};
QStringList MovePrintHead(const TMovePrintHead &h, const TmoveStoreRecords &lines); // 24 rows
QList<QStringList> MovePrintLines(const TmoveStoreRecords &lines);                  // 17 columns

struct TProfitLossPrintHead : TBillPrintHead {
    QString storeName, operatorName, typeName;
};
QStringList ProfitLossPrintHead(const TProfitLossPrintHead &h, const TsyStoreRecords &lines); // 19 rows
QList<QStringList> ProfitLossPrintLines(const TsyStoreRecords &lines);                        // 18 columns
