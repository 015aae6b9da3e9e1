// Reading purchase-side bills back into lines for the entry and browse windows, with the names
// of their codes from the archives of the period: a purchase order, a purchase invoice, and a
// live, confirmed in-store bill that a new invoice is filled from. Values are bound; codes
// compare as the database compares them.
//
// An order or invoice loaded to be changed or deleted comes with its stamp
// (PurchaseBillStamp), which the window hands back to the save or the deletion. The stamp is
// read before the lines: a change made by another desktop in between makes the window's save
// refused, never accepted over lines it did not show.
#pragma once

#include "cls_InStore.h"

#include <QByteArray>
#include <QString>

namespace mv {
class Connection;
}

// The live order of the number in the period's _cgddmx; with a date range and a store-room
// prefix only when the order lies inside them (empty texts: no limit). Lines in line order,
// each with its names, units and ratios, the unit choice found from the unit name, and the
// amount and price with tax worked out from the tax rate. False when there is none.
bool LoadIndentLines(mv::Connection &conn, const QString &period, const QString &number, const QString &storeFilter,
                     const QString &dateFrom, const QString &dateTo, TInStoreRecords *lines, QByteArray *stamp = nullptr);

// The live invoice of the number in the period's _jhfp (same limits, the date being the
// invoice date, f_rkrq of the lines); the tax rate is the invoice's own, T its stored tax,
// AT = A + T and PT = AT / Q. False when there is none.
bool LoadInvoiceLines(mv::Connection &conn, const QString &period, const QString &number, const QString &storeFilter,
                      const QString &dateFrom, const QString &dateTo, TInStoreRecords *lines, QByteArray *stamp = nullptr);

// The live in-store bill of the number in the current period that is not awaiting
// confirmation, as invoice lines: T = A x R / 100, AT = A + T, PT = AT / Q. The in-store bill
// is left as it is. False when there is none.
bool LoadInStoreBillForInvoice(mv::Connection &conn, const QString &number, TInStoreRecords *lines);
