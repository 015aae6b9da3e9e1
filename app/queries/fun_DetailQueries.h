// The detail queries of the stock bills and of stock-taking, as statement definitions for
// fun_QueryBuilder: in-store (with its sort preset and two summaries), out-store, move,
// profit and loss, book stock, count sheets and stock-take differences. Each gives its line
// table, joins, output list and clause table; the windows only fill in the conditions.
#pragma once

#include "fun_QueryBuilder.h"

#include <QPair>

namespace query {

// The presets of the in-store query.
enum TInStorePreset { psNone = 0, psSort = 1, psSupplierProduct = 2, psSupplier = 3 };

TQueryDef InStoreQueryDef(int preset);
TQueryDef OutStoreQueryDef(bool costWithTax);
TQueryDef MoveStoreQueryDef(bool costWithTax);
TQueryDef ProfitAndLossQueryDef(bool costWithTax);
TQueryDef BookStockQueryDef();
// Count sheets and stock-take differences show the count date (d, "YYYYMMDD") first in
// their memo.
TQueryDef StocktakingQueryDef(const QString &date);
TQueryDef StocktakingProfitLossQueryDef(const QString &date);

// Goods in transit and provisionally valued goods (the tables of all periods), and the
// opening balances of both.
TQueryDef HalfwayQueryDef();
TQueryDef TempEstimateQueryDef();
TQueryDef InitHalfwayQueryDef();
TQueryDef InitTempEstimateQueryDef();
// Payments, purchase-order lines and purchase-invoice lines.
TQueryDef PaymentQueryDef();
TQueryDef IndentBillQueryDef();
TQueryDef BuyInvoiceQueryDef();
// Opening payables and opening stock.
TQueryDef InitPaymentQueryDef();
TQueryDef InitStockQueryDef();

// The payment methods and kinds by caption and number.
QList<QPair<QString, int>> PaymentMethods();
QList<QPair<QString, int>> PaymentKinds();

// The profit-and-loss types by name and their code in f_sylx.
QList<QPair<QString, int>> ProfitLossTypes();
// "正常" "0", "作废" "1", "红冲" "2"; empty for any other text.
QString CategoryCodeOf(const QString &caption);

} // namespace query
