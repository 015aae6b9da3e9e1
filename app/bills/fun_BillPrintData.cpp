/*
 * Turns a bill's head texts and line records into the texts of its printout: one list for the
 * head, and one list per line. An item is known only by its position, so an item without a value
 * is an empty text and is never left out. Each BrowsePrintHead takes what the head boxes lack from
 * the first line and adds up the totals over the lines. The out-store, move and profit-and-loss
 * overloads then hand over to the shared row builders, while the in-store ones lay out their rows
 * themselves.
 */
#include "fun_BillPrintData.h"

#include "Database.h"
#include "fun_BillSave.h"
#include "fun_BillShare.h"
#include "fun_StockLine.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>
#include <cmath>

namespace {

// The material items 0 to 6 every line grid begins with.
QStringList materialItems(const TBillLine &l)
{
    return {l.f_clbm, l.f_clhh, l.f_cltm, l.f_ggxh, l.f_clcd, l.f_clmc, l.f_jldw};
}

// Items 7 to 14 every kind has: quantity, standard quantity, price and amount with tax,
// price and amount without tax, rate, tax (signed by sign).
QStringList amountItems(const TBillLine &l, double amount, double sign)
{
    // The sign goes on quantities, amounts and tax but not on the prices or the rate. The amount
    // without tax is a parameter because the out-store record holds it in f_cb and the others in
    // f_je.
    return {FormatDecimal(DecimalKind::Quantity, sign * l.f_sl),
            FormatDecimal(DecimalKind::Quantity, sign * l.f_bzsl),
            FormatDecimal(DecimalKind::TaxPrice, l.f_hsdj),
            FormatDecimal(DecimalKind::Amount, sign * l.f_hsje),
            FormatDecimal(DecimalKind::Price, l.f_dj),
            FormatDecimal(DecimalKind::Amount, sign * amount),
            TaxRateText(l.f_clsl),
            FormatDecimal(DecimalKind::Amount, sign * l.f_sj)};
}

QString batchItem(const QString &batch)
{
    // Without batch accounting the item turns empty but keeps its column, so the items after it do
    // not move.
    return g_bBatch ? batch : QString();
}

// The three head totals, from the lines' own amounts with tax, amounts and taxes.
template <class TRecords, class Amount>
QStringList headTotals(const TRecords &lines, Amount amount)
{
    // The sums run over the unformatted values and are formatted once at the end; a bill without
    // lines gives three totals of zero.
    double withTax = 0, without = 0, tax = 0;
    for (int i = 0; i < lines.GetCount(); ++i) {
        const auto &l = *lines.GetItem(i);
        withTax += l.f_hsje;
        without += amount(l);
        tax += l.f_sj;
    }
    return PrintTotals(withTax, FormatDecimal(DecimalKind::Amount, without), tax);
}

QStringList empties(int n)
{
    return QStringList(n, QString());
}

} // namespace

QString TaxRateText(double rate)
{
    return GeneralNumberText(rate);
}

QStringList PrintTotals(double withTax, const QString &without, double tax)
{
    return {QStringLiteral("价税总计：") + FormatDecimal(DecimalKind::Amount, withTax), QStringLiteral("去税总计：") + without,
            QStringLiteral("税金总计：") + FormatDecimal(DecimalKind::Amount, tax)};
}

QStringList OutStorePrintRows(const TBillHeadTexts &head, const TPrintHeadExtras &x)
{
    QStringList rows{head.number,     head.year,        head.month, head.day,    head.clerk, x.operatorName,
                     head.department, x.departmentCode, head.type,  x.storeCode, head.store};
    // Rows 11 to 16 stay empty, which puts the totals at 17 to 19, the remark at 20 and the
    // project at 23.
    rows += empties(6);
    // The totals must be exactly three texts, as PrintTotals gives them; a shorter list would move
    // the remark and the project up.
    rows += x.totals;
    rows += QStringList{head.remark, QString(), QString(), head.project};
    return rows;
}

QStringList MovePrintRows(const TBillHeadTexts &head, const TPrintHeadExtras &x)
{
    // The operator's name fills both row 4 and row 6, with the code between them. Twelve rows here
    // and six empty ones put the totals at 18 to 20 and the remark at 21.
    QStringList rows{head.number,    head.year, head.month,       head.day,         x.operatorName,      x.operatorCode,
                     x.operatorName, QString(), head.targetStore, head.sourceStore, head.targetPosition, head.sourcePosition};
    rows += empties(6);
    rows += x.totals;
    rows += QStringList{head.remark, QString(), QString()};
    return rows;
}

QStringList ProfitLossPrintRows(const TBillHeadTexts &head, const TPrintHeadExtras &x)
{
    QStringList rows{head.number, head.year, head.month, head.day, head.store, x.operatorName, head.type};
    rows += empties(6);
    rows += x.totals;
    rows += QStringList{head.remark, QString(), QString()};
    return rows;
}

TPrintRows OutStorePrintRowsOf(mv::Connection &conn, const ToutStoreRecords &lines)
{
    TPrintRows rows;
    for (int i = 0; i < lines.GetCount(); ++i) {
        const ToutStoreRecord &l = *lines.GetItem(i);
        // The production date and shelf life of the line's batch; a shelf life of 0 is none.
        const QString dates = GetBatchDates(conn, l.f_ckbm, l.f_pc, l.f_clbm, l.f_cwbm);
        // The two values come as one text parted by a comma: "20240131,12" prints as 2024.01.31
        // and 12. A missing part reads as empty, and a date shorter than 8 characters prints as
        // nothing.
        const QString made = dates.section(QLatin1Char(','), 0, 0);
        const QString life = dates.section(QLatin1Char(','), 1, 1);
        rows.append(materialItems(l) + amountItems(l, l.f_cb, 1)
                    + QStringList{FormatDecimal(DecimalKind::Amount, l.f_jhcb), made.size() >= 8 ? DottedDate(made.left(8)) : QString(),
                                  life == QLatin1String("0") ? QString() : life, batchItem(l.f_pc), l.f_cwbm});
    }
    return rows;
}

TPrintRows MovePrintRowsOf(const TmoveStoreRecords &lines)
{
    TPrintRows rows;
    for (int i = 0; i < lines.GetCount(); ++i) {
        const TmoveStoreRecord &l = *lines.GetItem(i);
        // Item 15 is empty for a move, which keeps the batch at item 16.
        rows.append(materialItems(l) + amountItems(l, l.f_je, 1) + QStringList{QString(), batchItem(l.f_pc)});
    }
    return rows;
}

TPrintRows ProfitLossPrintRowsOf(const TsyStoreRecords &lines, double lossSign)
{
    TPrintRows rows;
    for (int i = 0; i < lines.GetCount(); ++i) {
        const TsyStoreRecord &l = *lines.GetItem(i);
        // Any direction text other than the surplus one counts as a loss.
        const double sign = l.f_syfx == g_sSurplusText ? 1 : lossSign;
        // The figures are changed in a copy, as the loaded lines must stay as they are. The size
        // is taken before the sign, so a loss stored as 5 or as -5 prints as -5 with a lossSign of
        // -1 and as 5 with 1. The sign is then already in the figures, and amountItems gets 1.
        TsyStoreRecord printed = l;
        for (double *v : {&printed.f_sl, &printed.f_bzsl, &printed.f_hsje, &printed.f_je, &printed.f_sj})
            *v = sign * std::fabs(*v);
        // The batch is printed whatever batch accounting says.
        rows.append(materialItems(printed) + amountItems(printed, printed.f_je, 1) + QStringList{l.f_cwbm, l.f_syfx, l.f_pc});
    }
    return rows;
}

QString DottedDate(const QString &date)
{
    // Only the length is checked: "20240131" becomes "2024.01.31", and a date already dotted has
    // 10 characters and passes through unchanged.
    if (date.size() != 8)
        return date;
    return date.left(4) + QLatin1Char('.') + date.mid(4, 2) + QLatin1Char('.') + date.mid(6, 2);
}

QStringList BrowsePrintHead(const TBillHeadTexts &head, const TInStoreRecords &lines)
{
    // Stands in for the first line when the bill has none, so the head still gets all its rows; it
    // is static because f refers to it.
    static const TInStoreRecord none;
    const TInStoreRecord &f = lines.GetCount() > 0 ? *lines.GetItem(0) : none;
    QStringList rows{head.number,     head.year, head.month, head.day, head.clerk, f.f_czymc,
                     head.department, f.f_bmbm,  head.type,  f.f_ckbm, head.store};
    rows += empties(6);
    rows += headTotals(lines, [](const TInStoreRecord &l) { return l.f_je; });
    // Items 23 and 25 each join two fields with nothing between them; as separate entries they
    // would push the remark off item 26.
    rows += QStringList{f.f_gysbm, f.f_gysmc, f.f_gyslx, f.f_khh + f.f_zh, f.f_sh, f.f_dz + f.f_dh, head.remark};
    rows += empties(2);
    return rows;
}

TPrintRows BrowsePrintLines(mv::Connection &, const TInStoreRecords &lines)
{
    TPrintRows rows;
    for (int i = 0; i < lines.GetCount(); ++i) {
        const TInStoreRecord &l = *lines.GetItem(i);
        rows.append(materialItems(l) + amountItems(l, l.f_je, 1)
                    + QStringList{l.f_scrq, QString::number(l.f_bzq), batchItem(l.f_pc), l.f_cwbm});
    }
    return rows;
}

QStringList BrowsePrintHead(const TBillHeadTexts &head, const ToutStoreRecords &lines)
{
    static const ToutStoreRecord none;
    const ToutStoreRecord &f = lines.GetCount() > 0 ? *lines.GetItem(0) : none;
    // The extras are filled by position: operator name, operator code, department code, store
    // code, totals. The operator code is left empty because OutStorePrintRows does not read it.
    return OutStorePrintRows(
        head, {f.f_czymc, QString(), f.f_bmbm, f.f_ckbm, headTotals(lines, [](const ToutStoreRecord &l) { return l.f_cb; })});
}

TPrintRows BrowsePrintLines(mv::Connection &conn, const ToutStoreRecords &lines)
{
    return OutStorePrintRowsOf(conn, lines);
}

QStringList BrowsePrintHead(const TBillHeadTexts &head, const TmoveStoreRecords &lines)
{
    static const TmoveStoreRecord none;
    const TmoveStoreRecord &f = lines.GetCount() > 0 ? *lines.GetItem(0) : none;
    return MovePrintRows(head,
                         {f.f_czymc, f.f_zdrbm, QString(), QString(), headTotals(lines, [](const TmoveStoreRecord &l) { return l.f_je; })});
}

TPrintRows BrowsePrintLines(mv::Connection &, const TmoveStoreRecords &lines)
{
    return MovePrintRowsOf(lines);
}

QStringList BrowsePrintHead(const TBillHeadTexts &head, const TsyStoreRecords &lines)
{
    // The totals add the amounts as stored, not as BrowsePrintLines shows them: a surplus of 100
    // and a loss stored as -30 give 70 in the head, while the lines print 100 and 30.
    static const TsyStoreRecord none;
    const TsyStoreRecord &f = lines.GetCount() > 0 ? *lines.GetItem(0) : none;
    // The net of the signed amounts.
    return ProfitLossPrintRows(
        head, {f.f_czymc, QString(), QString(), QString(), headTotals(lines, [](const TsyStoreRecord &l) { return l.f_je; })});
}

TPrintRows BrowsePrintLines(mv::Connection &, const TsyStoreRecords &lines)
{
    // A loss prints as positive figures.
    return ProfitLossPrintRowsOf(lines, 1);
}
