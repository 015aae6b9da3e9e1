// The arithmetic of a purchase order line and a purchase invoice line, as the entry windows
// run it after every change of a cell: quantity, base quantity, price and amount, and for
// invoices the tax rate, the tax and the prices and amounts with tax in either price mode.
// The windows move cell texts in and out; nothing here knows a widget.
//
// Every number is rounded to the configured decimals of its kind (RoundTo; DecimalKind of the
// core, under the name the purchase code knows it by).
#pragma once

#include "cls_InStore.h"
#include "fun_DecimalKind.h"

#include <QList>
#include <QString>
#include <QStringList>

using TDecimalKind = DecimalKind;

// A tax rate or a sign-flipped number as a plain number ("17", "12.5").
QString PlainNumber(double value);

// The numeric cells of one grid row: quantity, price, amount, and on invoices tax rate and tax.
struct TLineCells {
    QString quantity;
    QString price;
    QString amount;
    QString rate;
    QString tax;
};

// The grid columns of the invoice window the routines answer to.
enum TInvoiceColumn { ivcName = 0, ivcSpec = 1, ivcUnit = 2, ivcQuantity = 3, ivcPrice = 4, ivcAmount = 5, ivcRate = 6, ivcTax = 7 };

class TPurchaseLineCalc {
public:
    // priceMode 0: prices and amounts typed without tax; 1: with tax. negativePrice: a negative
    // price is turned positive by changing the sign of the quantity (FDJCL).
    TPurchaseLineCalc(int priceMode, bool negativePrice);

    int priceMode() const { return m_mode; }
    void setPriceMode(int mode) { m_mode = mode; }

    // The invoice routines, by the column that changed: false when a division by a zero
    // quantity ended the routine early (the totals are then not refreshed). A text that is no
    // number ends the routine without a change beyond what was set before it; a lone "-"
    // changes nothing. amountGiven: the user gave the line's amount (the price was worked out
    // from it), so a new quantity keeps the amount and works the price out again; otherwise it
    // keeps the price and works the amount out.
    bool Recalc(int column, const QString &editor, TInStoreRecord &line, TLineCells &cells, bool amountGiven = false) const;
    bool RecalcAfterQuantity(const QString &editor, TInStoreRecord &line, TLineCells &cells, bool amountGiven = false) const;
    bool RecalcAfterPrice(const QString &editor, TInStoreRecord &line, TLineCells &cells) const;
    bool RecalcAfterAmount(const QString &editor, TInStoreRecord &line, TLineCells &cells) const;
    bool RecalcAfterTaxRate(const QString &editor, TInStoreRecord &line, TLineCells &cells) const;
    bool RecalcAfterTax(const QString &editor, TInStoreRecord &line, TLineCells &cells) const;

    // The order routines (no tax): columns 3 quantity, 4 price, 5 amount of the order grid.
    bool RecalcOrder(int column, const QString &editor, TInStoreRecord &line, TLineCells &cells, bool amountGiven = false) const;

    // The line's quantity in the first unit: Q itself, or Q times the chosen unit's ratio.
    static void UpdateBaseQuantity(TInStoreRecord &line);
    // The price and amount cells of the price mode (0: P and A; 1: PT and AT).
    void PriceCells(const TInStoreRecord &line, TLineCells &cells) const;

    // The checks before a save, for a row of the grid: -1 when it passes, else the column to
    // correct and the message (caption "错误"). A row that passes and lacks a price or an
    // amount has it worked out from the other in the line's price mode: with tax the cell gets
    // the price or amount with tax and P, A and T follow, so f_dj and f_je stay without tax.
    int CheckAndFill(const QString &name, const QString &unit, TInStoreRecord &line, TLineCells &cells, QString *message) const;

private:
    void withTaxFromTotal(TInStoreRecord &line, TLineCells &cells, double rate) const;
    int m_mode;
    bool m_negativePrice;
};

// An order line's tax, amount with tax and price with tax, from its amount and the material's
// rate (orders store none of them).
void SetOrderTaxFields(TInStoreRecord &line);

// The texts of a grid row for a line: an order row (name, size and model, unit, quantity,
// price, amount; a line without price and amount, as a kit leaves it, shows neither) and an
// invoice row (the same with the price and amount of the price mode, then the tax rate, as a
// whole percent when wholeRate, and the tax).
QStringList OrderRowTexts(const TInStoreRecord &line);
QStringList InvoiceRowTexts(const TInStoreRecord &line, const TPurchaseLineCalc &calc, bool wholeRate);

// The totals under the invoice grid.
struct TInvoiceTotals {
    QString quantity; // labslsum
    QString amount;   // labjesum
    QString tax;      // labsjsum
    QString total;    // labjshjsmallsum: price and tax
    QString upper;    // labjshjbigsum
};
TInvoiceTotals InvoiceTotalsOf(const QList<TLineCells> &rows, int priceMode);
