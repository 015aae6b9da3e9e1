/*
 * Turns the lines of an order or invoice, with the head texts a window shows, into plain string
 * grids for printing. A head grid has one column in which the row number tells what a text is; a
 * line grid has one row per bill line. Orders pass through the invoice line builder once their tax
 * fields have been filled in. The last two functions serve the windows themselves: one writes the
 * totals into labels, the other switches the price and amount columns between with and without
 * tax.
 */
#include "fun_PurchasePrint.h"

#include "cls_PurchaseLineCalc.h"
#include "AdvGrids.h"
#include "fun_SorrelUnit.h"

#include <QLabel>

// Rounds each line before adding, so the total agrees with line taxes rounded one by one. With two
// amount decimals, three lines of 0.10 at 13 percent give 0.01 each and 0.03 in all, where
// rounding only the sum 0.039 would give 0.04.
double IndentTaxTotal(const TInStoreRecords &lines)
{
    double tax = 0;
    for (int i = 0; i < lines.GetCount(); ++i)
        tax += RoundTo(lines.GetItem(i)->f_je * lines.GetItem(i)->f_clsl / 100, TDecimalKind::Amount);
    return tax;
}

TStringGrid *BuildIndentHeadGrid(const TIndentPrintHead &head, const TInStoreRecords &lines)
{
    auto *grid = new TStringGrid;
    grid->SetColCount(1);
    grid->SetRowCount(28);
    const double tax = IndentTaxTotal(lines);
    const QString rows[28] = {head.number,
                              head.year,
                              head.month,
                              head.day,
                              head.operatorCode,
                              head.makerName,
                              head.department,
                              head.clerk,
                              head.store,
                              head.remark,
                              {},
                              {},
                              {},
                              {},
                              {},
                              {},
                              QStringLiteral("价税总计：") + FormatDecimal(TDecimalKind::Amount, head.amountTotal.toDouble() + tax),
                              QStringLiteral("去税总计：") + head.amountTotal,
                              QStringLiteral("税金总计：") + FormatDecimal(TDecimalKind::Amount, tax),
                              head.arrivalDays,
                              head.supplier.code,
                              head.supplier.name,
                              head.supplier.category,
                              head.supplier.bank + QStringLiteral("，") + head.supplier.account,
                              head.supplier.taxNumber,
                              head.supplier.address + QStringLiteral("，") + head.supplier.phone,
                              {},
                              {}};
    for (int r = 0; r < 28; ++r)
        grid->SetCells(0, r, rows[r]);
    return grid;
}

TStringGrid *BuildIndentLineGrid(const TInStoreRecords &lines)
{
    // An order stores no tax: its print works it out from the material's rate.
    TInStoreRecords withTax = lines;
    // Has to come before the grid is built, because BuildInvoiceLineGrid takes price with tax,
    // amount with tax and tax from the record and works out none of them.
    for (int i = 0; i < withTax.GetCount(); ++i)
        SetOrderTaxFields(*withTax.GetItem(i));
    return BuildInvoiceLineGrid(withTax);
}

TStringGrid *BuildInvoiceHeadGrid(const TInvoicePrintHead &head, const TInStoreRecords &lines)
{
    auto *grid = new TStringGrid;
    grid->SetColCount(1);
    grid->SetRowCount(25);
    // Added from the records and not taken from the window, so row 20 shows the sum without tax
    // whichever price mode is on. The sum is rounded once, when it is formatted.
    double amounts = 0;
    for (int i = 0; i < lines.GetCount(); ++i)
        amounts += lines.GetItem(i)->f_je;
    const TPrintSupplier &s = head.supplier;
    // Rows 13 to 18 and the last two are empty place holders; removing one would move the totals
    // in rows 19 to 21 or the remark in row 22. The total with tax and the tax are the head's
    // texts, printed unchanged.
    const QString rows[25] = {head.number,
                              head.year,
                              head.month,
                              head.day,
                              s.code,
                              s.name,
                              s.category,
                              s.bank + QStringLiteral("，") + s.account,
                              s.taxNumber,
                              s.address + QStringLiteral("，") + s.phone,
                              head.clerk,
                              head.department,
                              head.makerName,
                              {},
                              {},
                              {},
                              {},
                              {},
                              {},
                              QStringLiteral("价税总计：") + head.total,
                              QStringLiteral("去税总计：") + FormatDecimal(TDecimalKind::Amount, amounts),
                              QStringLiteral("税金总计：") + head.tax,
                              head.remark,
                              {},
                              {}};
    for (int r = 0; r < 25; ++r)
        grid->SetCells(0, r, rows[r]);
    return grid;
}

TStringGrid *BuildInvoiceLineGrid(const TInStoreRecords &lines)
{
    auto *grid = new TStringGrid;
    grid->SetColCount(15);
    grid->SetRowCount(lines.GetCount());
    // There is no title row here: line i is row i, unlike the window's grid, where it is row i +
    // 1. Both price forms go out side by side, columns 9 and 10 with tax and 11 and 12 without, so
    // the print does not depend on the price mode.
    for (int i = 0; i < lines.GetCount(); ++i) {
        const TInStoreRecord &l = *lines.GetItem(i);
        const QString cells[15] = {l.f_clbm,
                                   l.f_clhh,
                                   l.f_cltm,
                                   l.f_ggxh,
                                   l.f_clcd,
                                   l.f_clmc,
                                   l.f_jldw,
                                   FormatDecimal(TDecimalKind::Quantity, l.f_sl),
                                   FormatDecimal(TDecimalKind::Quantity, l.f_bzsl),
                                   FormatDecimal(TDecimalKind::TaxPrice, l.f_hsdj),
                                   FormatDecimal(TDecimalKind::Amount, l.f_hsje),
                                   FormatDecimal(TDecimalKind::Price, l.f_dj),
                                   FormatDecimal(TDecimalKind::Amount, l.f_je),
                                   PlainNumber(l.f_clsl),
                                   FormatDecimal(TDecimalKind::Amount, l.f_sj)};
        for (int c = 0; c < 15; ++c)
            grid->SetCells(c, i, cells[c]);
    }
    return grid;
}

TPrintSupplier TPrintSupplier::Of(const TInStoreRecords &lines)
{
    TPrintSupplier s;
    if (lines.GetCount() == 0)
        return s;
    // The supplier's fields are repeated on the bill's lines, so the first one is enough.
    const TInStoreRecord &first = *lines.GetItem(0);
    s.code = first.f_gysbm;
    s.name = first.f_gysmc;
    s.category = first.f_gyslx;
    s.bank = first.f_khh;
    s.account = first.f_zh;
    s.taxNumber = first.f_sh;
    s.address = first.f_dz;
    s.phone = first.f_dh;
    return s;
}

void ShowInvoiceTotals(const TInvoiceTotals &t, QLabel *quantity, QLabel *amount, QLabel *tax, QLabel *total, QLabel *upper)
{
    quantity->setText(t.quantity);
    amount->setText(t.amount);
    tax->setText(t.tax);
    total->setText(t.total);
    upper->setText(t.upper);
}

void ShowInvoicePriceMode(TAdvStringGrid *grid, const TPurchaseLineCalc &calc, const TInStoreRecords &lines, bool rewrite,
                          const std::function<void(int col, int row, const QString &text)> &setCell)
{
    // Only price and amount are rewritten, from the records and not from the old cells, so
    // switching back and forth adds no rounding. Without rewrite the cells stay and just the
    // captions below are set, as when a window opens with its starting mode.
    if (rewrite) {
        for (int i = 0; i < lines.GetCount(); ++i) {
            TLineCells cells;
            calc.PriceCells(*lines.GetItem(i), cells);
            setCell(ivcPrice, i + 1, cells.price);
            setCell(ivcAmount, i + 1, cells.amount);
        }
    }
    const bool withTax = calc.priceMode() != 0;
    grid->Columns()->GetColumn(ivcPrice)->Title()->SetCaption(withTax ? QStringLiteral("含税单价") : QStringLiteral("无税单价"));
    grid->Columns()->GetColumn(ivcAmount)->Title()->SetCaption(withTax ? QStringLiteral("含税金额") : QStringLiteral("无税金额"));
}
