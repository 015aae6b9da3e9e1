// What the out-store, move and profit-and-loss entry windows read and print: a stored bill
// of the current period loaded into lines for change, the cells a loaded line shows, and
// the two grids of a printed bill (head items by row, line items by column).
#pragma once

#include "cls_indecrease.h"
#include "cls_move.h"
#include "cls_output.h"
#include "fun_StockLine.h"

#include <QList>
#include <QString>
#include <QStringList>

// The live rows of the bill, in line order, with the names of their codes, the material's
// units, tax rate, last price and planned cost, and the maker's name; the stored standard
// quantity in f_ysl; the unit index from f_jldw; tax derived. False (lines untouched) when
// the number has no live row.
bool LoadOutStoreBill(const QString &number, ToutStoreRecords &lines);
bool LoadMoveBill(const QString &number, TmoveStoreRecords &lines);
// Direction from the sign of f_sl: above 0 "溢余", else "损耗".
bool LoadProfitLossBill(const QString &number, TsyStoreRecords &lines);

// Profit-and-loss types as the type list offers them (the index is the code) and as a loaded
// bill shows them; empty for an unknown code.
QStringList ProfitLossTypeNames();
QString LoadedProfitLossTypeName(int code);

// The totals with tax of a printed bill are the sums of the lines' own tax and amount with
// tax, whatever rates the lines carry.
struct TBillPrintHead {
    QString number, year, month, day;
    QString amountTotal;            // as the total label shows it
    QString remark;
};
struct TOutStorePrintHead : TBillPrintHead {
    QString materialManName, operatorName, departmentName, departmentCode;
    QString typeName, storeCode, storeName;
    QString projectName;
};
QStringList OutStorePrintHead(const TOutStorePrintHead &h, const ToutStoreRecords &lines);   // 24 rows
QList<QStringList> OutStorePrintLines(const ToutStoreRecords &lines);                          // 20 columns

struct TMovePrintHead : TBillPrintHead {
    QString operatorName, operatorCode;
    QString targetStore, sourceStore, targetPosition, sourcePosition;
};
QStringList MovePrintHead(const TMovePrintHead &h, const TmoveStoreRecords &lines);   // 24 rows
QList<QStringList> MovePrintLines(const TmoveStoreRecords &lines);                      // 17 columns

struct TProfitLossPrintHead : TBillPrintHead {
    QString storeName, operatorName, typeName;
};
QStringList ProfitLossPrintHead(const TProfitLossPrintHead &h, const TsyStoreRecords &lines);   // 19 rows
QList<QStringList> ProfitLossPrintLines(const TsyStoreRecords &lines);                            // 18 columns
