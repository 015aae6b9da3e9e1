// The grids a purchase order or invoice is printed from, built from what the window shows and
// holds, and the totals and price columns the invoice windows share.
#pragma once

#include "cls_InStore.h"
#include "cls_PurchaseLineCalc.h"

#include <functional>

#include <QString>

class QLabel;
class TAdvStringGrid;
class TStringGrid;

// The supplier as a printed head shows it.
struct TPrintSupplier {
    QString code, name, category, bank, account, taxNumber, address, phone;
    // From the first line of a bill read back with its names; empty for no lines.
    static TPrintSupplier Of(const TInStoreRecords &lines);
};

// What the head of a printed order shows besides its lines.
struct TIndentPrintHead {
    QString number;
    QString year, month, day;
    QString operatorCode; // the logged operator
    QString makerName;
    QString department, clerk, store, remark;
    QString arrivalDays;
    QString amountTotal; // as the amount total shows it
    TPrintSupplier supplier;
};

// The tax of the order: each line's amount x rate / 100 at amount decimals, added up.
double IndentTaxTotal(const TInStoreRecords &lines);
// New grids the caller hands to PrintBill, which frees them.
TStringGrid *BuildIndentHeadGrid(const TIndentPrintHead &head, const TInStoreRecords &lines);
TStringGrid *BuildIndentLineGrid(const TInStoreRecords &lines);

// What the head of a printed invoice shows besides its lines (the window's texts).
struct TInvoicePrintHead {
    QString number;
    QString year, month, day;
    TPrintSupplier supplier;
    QString clerk, department, makerName;
    QString total; // the price-and-tax total as shown
    QString tax;   // the tax total as shown
    QString remark;
};
// The head (one column, 25 rows; row 20 the sum of the amounts without tax) and the lines (15
// columns) of a printed invoice.
TStringGrid *BuildInvoiceHeadGrid(const TInvoicePrintHead &head, const TInStoreRecords &lines);
TStringGrid *BuildInvoiceLineGrid(const TInStoreRecords &lines);

// What the invoice windows show under and above their grid: the totals in their five labels,
// and the price and amount columns of the price mode (titles always; with rewrite, each line's
// cells through setCell).
void ShowInvoiceTotals(const TInvoiceTotals &totals, QLabel *quantity, QLabel *amount, QLabel *tax, QLabel *total, QLabel *upper);
void ShowInvoicePriceMode(TAdvStringGrid *grid, const TPurchaseLineCalc &calc, const TInStoreRecords &lines, bool rewrite,
                          const std::function<void(int col, int row, const QString &text)> &setCell);
