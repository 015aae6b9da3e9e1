// The one loader of a stored bill per kind, for the entry windows (a bill of the current
// period opened for change), the browse windows (a bill of any period shown and printed)
// and the confirmation alike, and the pull of a purchase order into an in-store bill with
// the same column readers.
//
// A loaded line holds what the bill's row stores, the names of its codes as the archives of
// the bill's period hold them (projects as the current period knows them), the material's
// units and ratios with the line's unit index, the maker's name, and the values derived
// from the stored ones: tax (in-store: as stored; the others: the material's rate of the
// amount), amount with tax and price with tax (a line of quantity 0 takes its price).
#pragma once

#include "cls_InStore.h"
#include "cls_indecrease.h"
#include "cls_move.h"
#include "cls_output.h"
#include "cls_DataSet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The live lines of the number in the period, in line order; the collection is emptied
// first. False when the number has no live line.
//  - in-store: the supplier's details, the confirmation stamps, the line's own tax rate and
//    its price per standard unit (f_zhjj; 0 for a line without quantity);
//  - out-store, move, profit and loss: the material's tax rate and last price (f_zhjj, so
//    that a line re-priced on an empty stock is not offered 0), the standard quantity as
//    loaded in f_ysl (out-store, move), the direction from the sign of f_sl (profit and
//    loss: above 0 "溢余", else "损耗"); a unit the material no longer names counts as unit 1.
// stamp: the stamp of the live rows the lines were read from (mv::liveBillStamp), which a
// change, delete or confirmation hands back to find the bill as it was loaded. conn: the
// connection read (inside a unit of work, its own).
bool LoadStoredBill(mv::Connection &conn, const QString &period, const QString &number, TInStoreRecords &lines,
                    QByteArray *stamp = nullptr);
bool LoadStoredBill(mv::Connection &conn, const QString &period, const QString &number, ToutStoreRecords &lines,
                    QByteArray *stamp = nullptr);
bool LoadStoredBill(mv::Connection &conn, const QString &period, const QString &number, TmoveStoreRecords &lines,
                    QByteArray *stamp = nullptr);
bool LoadStoredBill(mv::Connection &conn, const QString &period, const QString &number, TsyStoreRecords &lines,
                    QByteArray *stamp = nullptr);

// The lines of the purchase order of the current period that are not taken into stock yet,
// appended to the collection as in-store lines: the order's number in f_ddh, the tax from
// the order's amount and rate. False, with nothing appended, when there are none.
bool LoadPurchaseOrderLines(mv::Connection &conn, const QString &orderNumber, TInStoreRecords &lines);

// Profit-and-loss types as the type list offers them (the index is the code), and the name a
// loaded or printed bill shows for its code (0 "盘点损溢" ... 3 "其它损溢", 9 "自动转损溢"; empty for
// others).
QStringList ProfitLossTypeNames();
QString ProfitLossTypeName(int type);
