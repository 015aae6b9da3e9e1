#include "fun_PurchasePrint.h"

#include "cls_PurchaseLineCalc.h"
#include "fun_SorrelUnit.h"

double IndentTaxTotal(const TInStoreRecords &lines)
{
    double tax = 0;
    for (int i = 0; i < lines.GetCount(); ++i)
        tax += RoundDecimal(TDecimalKind::Amount, lines.GetItem(i)->f_je * lines.GetItem(i)->f_clsl / 100);
    return tax;
}

TStringGrid *BuildIndentHeadGrid(const TIndentPrintHead &head, const TInStoreRecords &lines)
{
    auto *grid = new TStringGrid;
    grid->SetColCount(1);
    grid->SetRowCount(28);
    const double tax = IndentTaxTotal(lines);
    const QString rows[28] = {
        head.number, head.year, head.month, head.day, head.operatorCode, head.makerName, head.department, head.clerk, head.store,
        head.remark, {}, {}, {}, {}, {}, {},
        QStringLiteral("价税总计：") + FormatDecimal(TDecimalKind::Amount, head.amountTotal.toDouble() + tax),
        QStringLiteral("去税总计：") + head.amountTotal, QStringLiteral("税金总计：") + FormatDecimal(TDecimalKind::Amount, tax),
        head.arrivalDays, head.supplierCode, head.supplierName, head.supplierCategory, head.bank + QStringLiteral("，") + head.account,
        head.taxNumber, head.address + QStringLiteral("，") + head.phone, {}, {}};
    for (int r = 0; r < 28; ++r)
        grid->SetCells(0, r, rows[r]);
    return grid;
}

TStringGrid *BuildIndentLineGrid(const TInStoreRecords &lines)
{
    // An order stores no tax: its print works it out from the material's rate.
    TInStoreRecords withTax = lines;
    for (int i = 0; i < withTax.GetCount(); ++i)
        SetOrderTaxFields(*withTax.GetItem(i));
    return BuildInvoiceLineGrid(withTax);
}

TStringGrid *BuildInvoiceHeadGrid(const TInvoicePrintHead &head, const TInStoreRecords &lines)
{
    auto *grid = new TStringGrid;
    grid->SetColCount(1);
    grid->SetRowCount(25);
    double amounts = 0;
    for (int i = 0; i < lines.GetCount(); ++i)
        amounts += lines.GetItem(i)->f_je;
    const QString rows[25] = {head.number, head.year, head.month, head.day, head.supplierCode, head.supplierName, head.supplierCategory,
                              head.bank + QStringLiteral("，") + head.account, head.taxNumber,
                              head.address + QStringLiteral("，") + head.phone, head.clerk, head.department, head.makerName, {}, {}, {},
                              {}, {}, {}, QStringLiteral("价税总计：") + head.total,
                              QStringLiteral("去税总计：") + FormatDecimal(TDecimalKind::Amount, amounts),
                              QStringLiteral("税金总计：") + head.tax, head.remark, {}, {}};
    for (int r = 0; r < 25; ++r)
        grid->SetCells(0, r, rows[r]);
    return grid;
}

TStringGrid *BuildInvoiceLineGrid(const TInStoreRecords &lines)
{
    auto *grid = new TStringGrid;
    grid->SetColCount(15);
    grid->SetRowCount(lines.GetCount());
    for (int i = 0; i < lines.GetCount(); ++i) {
        const TInStoreRecord &l = *lines.GetItem(i);
        const QString cells[15] = {l.f_clbm, l.f_clhh, l.f_cltm, l.f_ggxh, l.f_clcd, l.f_clmc, l.f_jldw,
                                   FormatDecimal(TDecimalKind::Quantity, l.f_sl), FormatDecimal(TDecimalKind::Quantity, l.f_bzsl),
                                   FormatDecimal(TDecimalKind::TaxPrice, l.f_hsdj), FormatDecimal(TDecimalKind::Amount, l.f_hsje),
                                   FormatDecimal(TDecimalKind::Price, l.f_dj), FormatDecimal(TDecimalKind::Amount, l.f_je),
                                   PlainNumber(l.f_clsl), FormatDecimal(TDecimalKind::Amount, l.f_sj)};
        for (int c = 0; c < 15; ++c)
            grid->SetCells(c, i, cells[c]);
    }
    return grid;
}

TInvoicePrintHead InvoicePrintHeadOf(const TInStoreRecords &lines)
{
    TInvoicePrintHead head;
    if (lines.GetCount() == 0)
        return head;
    const TInStoreRecord &first = *lines.GetItem(0);
    head.supplierCode = first.f_gysbm;
    head.supplierName = first.f_gysmc;
    head.supplierCategory = first.f_gyslx;
    head.bank = first.f_khh;
    head.account = first.f_zh;
    head.taxNumber = first.f_sh;
    head.address = first.f_dz;
    head.phone = first.f_dh;
    return head;
}
