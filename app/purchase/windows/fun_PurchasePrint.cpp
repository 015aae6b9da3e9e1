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
    auto *grid = new TStringGrid;
    grid->SetColCount(15);
    grid->SetRowCount(lines.GetCount());
    for (int i = 0; i < lines.GetCount(); ++i) {
        const TInStoreRecord &l = *lines.GetItem(i);
        const double withTax = RoundDecimal(TDecimalKind::Amount, (1 + l.f_clsl / 100) * l.f_je);
        const QString cells[15] = {l.f_clbm,
                                   l.f_clhh,
                                   l.f_cltm,
                                   l.f_ggxh,
                                   l.f_clcd,
                                   l.f_clmc,
                                   l.f_jldw,
                                   FormatDecimal(TDecimalKind::Quantity, l.f_sl),
                                   FormatDecimal(TDecimalKind::Quantity, l.f_bzsl),
                                   l.f_sl == 0 ? QString() : FormatDecimal(TDecimalKind::TaxPrice, withTax / l.f_sl),
                                   FormatDecimal(TDecimalKind::Amount, withTax),
                                   FormatDecimal(TDecimalKind::Price, l.f_dj),
                                   FormatDecimal(TDecimalKind::Amount, l.f_je),
                                   PlainNumber(l.f_clsl),
                                   FormatDecimal(TDecimalKind::Amount, l.f_je * l.f_clsl / 100)};
        for (int c = 0; c < 15; ++c)
            grid->SetCells(c, i, cells[c]);
    }
    return grid;
}
