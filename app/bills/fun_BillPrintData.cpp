#include "fun_BillPrintData.h"

#include "Database.h"
#include "fun_BillSave.h"
#include "fun_BillShare.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>

namespace {

// The material items 0 to 6 every line grid begins with.
QStringList materialItems(const TBillLine &l)
{
    return {l.f_clbm, l.f_clhh, l.f_cltm, l.f_ggxh, l.f_clcd, l.f_clmc, l.f_jldw};
}

// Items 7 to 14 every kind has: quantity, standard quantity, price and amount with tax,
// price and amount without tax, rate, tax; a sign of -1 prints a loss as positive figures.
QStringList amountItems(const TBillLine &l, double amount, double sign)
{
    return {FormatByDecimals(0, sign * l.f_sl),   FormatByDecimals(0, sign * l.f_bzsl), FormatByDecimals(12, l.f_hsdj),
            FormatByDecimals(2, sign * l.f_hsje), FormatByDecimals(1, l.f_dj),          FormatByDecimals(2, sign * amount),
            TaxRateText(l.f_clsl),                FormatByDecimals(2, sign * l.f_sj)};
}

QString batchItem(const QString &batch)
{
    return g_bBatch ? batch : QString();
}

// The three head totals, from the lines' own amounts with tax, amounts and taxes.
template <class TRecords, class Amount>
QStringList headTotals(const TRecords &lines, Amount amount)
{
    double withTax = 0, without = 0, tax = 0;
    for (int i = 0; i < lines.GetCount(); ++i) {
        const auto &l = *lines.GetItem(i);
        withTax += l.f_hsje;
        without += amount(l);
        tax += l.f_sj;
    }
    return {QStringLiteral("价税总计：") + FormatByDecimals(2, withTax), QStringLiteral("去税总计：") + FormatByDecimals(2, without),
            QStringLiteral("税金总计：") + FormatByDecimals(2, tax)};
}

QStringList empties(int n)
{
    return QStringList(n, QString());
}

// The production date ("yyyy.mm.dd") and shelf life of an out-store line's batch in the
// current period's batch totals; both empty when the batch has no row.
QPair<QString, QString> readBatchDates(const ToutStoreRecord &l)
{
    mv::Connection &conn = BillConnection();
    QSqlQuery q = conn.query(QStringLiteral("select f_scrq,f_bzq from ") + mv::periodTable(g_sCurPeriod, QStringLiteral("_clypc"))
                                 + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("f_ckbm")) + QStringLiteral(" and ")
                                 + mv::textEquals(QStringLiteral("f_clbm")) + QStringLiteral(" and ") + mv::textEquals(QStringLiteral("f_cwbm"))
                                 + QStringLiteral(" and ") + mv::textEquals(QStringLiteral("f_pc")),
                             {l.f_ckbm, l.f_clbm, l.f_cwbm, l.f_pc});
    if (!q.next())
        return {};
    const QString life = q.value(1).isNull() ? QString() : QString::number(q.value(1).toInt());
    return {DottedDate(q.value(0).toString().left(8)), life};
}

} // namespace

QString TaxRateText(double rate)
{
    return QString::number(rate, 'g', 15);
}

QString DottedDate(const QString &date)
{
    if (date.size() != 8)
        return date;
    return date.left(4) + QLatin1Char('.') + date.mid(4, 2) + QLatin1Char('.') + date.mid(6, 2);
}

QStringList BrowsePrintHead(const TBillHeadTexts &head, const TInStoreRecords &lines)
{
    static const TInStoreRecord none;
    const TInStoreRecord &f = lines.GetCount() > 0 ? *lines.GetItem(0) : none;
    QStringList rows{head.number, head.year, head.month, head.day, head.clerk, f.f_czymc, head.department, f.f_bmbm, head.type,
                     f.f_ckbm, head.store};
    rows += empties(6);
    rows += headTotals(lines, [](const TInStoreRecord &l) { return l.f_je; });
    rows += QStringList{f.f_gysbm, f.f_gysmc, f.f_gyslx, f.f_khh + f.f_zh, f.f_sh, f.f_dz + f.f_dh, head.remark};
    rows += empties(2);
    return rows;
}

TPrintRows BrowsePrintLines(const TInStoreRecords &lines)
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
    QStringList rows{head.number, head.year, head.month, head.day, head.clerk, f.f_czymc, head.department, f.f_bmbm, head.type,
                     f.f_ckbm, head.store};
    rows += empties(6);
    rows += headTotals(lines, [](const ToutStoreRecord &l) { return l.f_cb; });
    rows += QStringList{head.remark, QString(), QString(), head.project};
    return rows;
}

TPrintRows BrowsePrintLines(const ToutStoreRecords &lines)
{
    TPrintRows rows;
    for (int i = 0; i < lines.GetCount(); ++i) {
        const ToutStoreRecord &l = *lines.GetItem(i);
        const auto dates = readBatchDates(l);
        rows.append(materialItems(l) + amountItems(l, l.f_cb, 1)
                    + QStringList{FormatByDecimals(2, l.f_jhcb), dates.first, dates.second, batchItem(l.f_pc), l.f_cwbm});
    }
    return rows;
}

QStringList BrowsePrintHead(const TBillHeadTexts &head, const TmoveStoreRecords &lines)
{
    static const TmoveStoreRecord none;
    const TmoveStoreRecord &f = lines.GetCount() > 0 ? *lines.GetItem(0) : none;
    QStringList rows{head.number,      head.year,        head.month,          head.day,
                     f.f_czymc,        f.f_zdrbm,        f.f_czymc,           QString(),
                     head.targetStore, head.sourceStore, head.targetPosition, head.sourcePosition};
    rows += empties(6);
    rows += headTotals(lines, [](const TmoveStoreRecord &l) { return l.f_je; });
    rows += QStringList{head.remark, QString(), QString()};
    return rows;
}

TPrintRows BrowsePrintLines(const TmoveStoreRecords &lines)
{
    TPrintRows rows;
    for (int i = 0; i < lines.GetCount(); ++i) {
        const TmoveStoreRecord &l = *lines.GetItem(i);
        rows.append(materialItems(l) + amountItems(l, l.f_je, 1) + QStringList{QString(), batchItem(l.f_pc)});
    }
    return rows;
}

QStringList BrowsePrintHead(const TBillHeadTexts &head, const TsyStoreRecords &lines)
{
    static const TsyStoreRecord none;
    const TsyStoreRecord &f = lines.GetCount() > 0 ? *lines.GetItem(0) : none;
    QStringList rows{head.number, head.year, head.month, head.day, head.store, f.f_czymc, head.type};
    rows += empties(6);
    // The net of the signed amounts.
    rows += headTotals(lines, [](const TsyStoreRecord &l) { return l.f_je; });
    rows += QStringList{head.remark, QString(), QString()};
    return rows;
}

TPrintRows BrowsePrintLines(const TsyStoreRecords &lines)
{
    TPrintRows rows;
    for (int i = 0; i < lines.GetCount(); ++i) {
        const TsyStoreRecord &l = *lines.GetItem(i);
        const double sign = l.f_syfx == g_sLossText ? -1 : 1;
        // The batch is printed whatever batch accounting says.
        rows.append(materialItems(l) + amountItems(l, l.f_je, sign) + QStringList{l.f_cwbm, l.f_syfx, l.f_pc});
    }
    return rows;
}
