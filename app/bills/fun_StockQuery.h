// Stock on hand in a store room (all its positions) from the current period's totals: by
// batch from the period batch totals, else from the period totals (which alone count other
// income and expense). Figures are rounded to the configured decimals; none is cached.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace mv {
class Connection;
}

double GetStockQuantity(mv::Connection &conn, bool withBatch, const QString &storeCode, const QString &materialCode, const QString &batch);
// The same of one store position of the store room (the totals keep stock by position).
double GetPositionStockQuantity(mv::Connection &conn, bool withBatch, const QString &storeCode, const QString &position,
                                const QString &materialCode, const QString &batch);
// The stock on hand of every material (with batches, every material and batch) of a store
// room in one read, each as GetStockQuantity gives it, keyed by StockCreditKey; a key not
// there has none. On conn, inside the transaction of a save that checks the stock.
QHash<QString, double> GetStoreStockQuantities(mv::Connection &conn, bool withBatch, const QString &storeCode);
// The same with the amount on hand beside each quantity (as GetStockAmount gives it).
struct TStockOnHand {
    double quantity = 0;
    double amount = 0;
};
QHash<QString, TStockOnHand> GetStoreStockFigures(mv::Connection &conn, bool withBatch, const QString &storeCode);
// The same of the materials named only (a check of a few among thousands); none when empty.
QHash<QString, TStockOnHand> GetStoreStockFigures(mv::Connection &conn, bool withBatch, const QString &storeCode,
                                                  const QStringList *materials);
double GetStockAmount(mv::Connection &conn, bool withBatch, const QString &storeCode, const QString &materialCode, const QString &batch);
// Amount per standard unit at price decimals; 0 when the quantity rounds to 0.
double GetStockUnitCost(mv::Connection &conn, bool withBatch, const QString &storeCode, const QString &materialCode, const QString &batch);
// Unit cost at a bill date from the opening stock and the live lines: in-store lines up to
// and including the date (not those of billNumber), other lines before it (out-store lines of
// billNumber left out with batches); 0 when the quantity is 0; with batches its absolute
// value.
double GetUnitCostAsOfDate(mv::Connection &conn, bool withBatch, const QString &date, const QString &billNumber, const QString &storeCode,
                           const QString &materialCode, const QString &batch);
