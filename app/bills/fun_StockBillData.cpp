#include "fun_StockBillData.h"

#include "Database.h"
#include "fun_BillLines.h"
#include "fun_BillSave.h"
#include "fun_BillShare.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>
#include <cmath>

namespace {

QString F(int kind, double value) { return FormatByDecimals(kind, value); }

QString table(const char *suffix) { return mv::periodTable(g_sCurPeriod, QString::fromLatin1(suffix)); }

QString colText(const QSqlQuery &q, const char *column) { return q.value(QString::fromLatin1(column)).toString(); }
double colNumber(const QSqlQuery &q, const char *column) { return q.value(QString::fromLatin1(column)).toDouble(); }

// The material part of a loaded line, and its unit index from the unit it was stored in.
void readMaterial(const QSqlQuery &q, TBillLine &l)
{
    l.f_djh = colText(q, "f_djh");
    l.f_clbm = colText(q, "f_clbm");
    l.f_clmc = colText(q, "f_clmc");
    l.f_clhh = colText(q, "f_clhh");
    l.f_cltm = colText(q, "f_cltm");
    l.f_clcd = colText(q, "f_clcd");
    l.f_ggxh = colText(q, "f_ggxh");
    l.f_jldw1 = colText(q, "f_jldw1");
    l.f_jldw2 = colText(q, "f_jldw2");
    l.f_jldw3 = colText(q, "f_jldw3");
    l.f_dwbl2 = colNumber(q, "f_dwbl2");
    l.f_dwbl3 = colNumber(q, "f_dwbl3");
    l.f_clsl = colNumber(q, "f_clsl");
    // The last price, so that a loaded line re-priced on an empty stock is not offered 0.
    l.f_zhjj = colNumber(q, "f_zhjj");
    l.f_jldw = colText(q, "f_jldw");
    l.f_pc = colText(q, "f_pc");
    l.f_sl = colNumber(q, "f_sl");
    l.f_bzsl = colNumber(q, "f_bzsl");
    l.f_dj = colNumber(q, "f_dj");
    l.f_bz = colText(q, "f_bz");
    l.f_zdrbm = colText(q, "f_zdrbm");
    l.f_czymc = colText(q, "f_czymc");
    l.f_scbz = QStringLiteral("0");
    l.f_dwxh = qMax(1, UnitIndexOf(l, l.f_jldw));
}

const char *kMaterialColumns = "clda.f_clmc,clda.f_clhh,clda.f_cltm,clda.f_clcd,clda.f_ggxh,clda.f_clsl,clda.f_jhcb,clda.f_zhjj,"
                               "clda.f_jldw1,clda.f_jldw2,clda.f_jldw3,clda.f_dwbl2,clda.f_dwbl3,czyda.f_czymc";

QSqlQuery liveRows(const QString &select, const QString &number)
{
    return BillConnection().query(select + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("b.f_djh"))
                                      + QStringLiteral(" and b.f_scbz='0' order by b.f_dnxh"),
                                  {number});
}

template <class TRecords>
double sumOf(const TRecords &lines, double TBillLine::*field)
{
    double sum = 0;
    for (int i = 0; i < lines.GetCount(); ++i)
        sum += lines.GetItem(i)->*field;
    return sum;
}

// A printed head of that many rows: number and date in rows 0 to 3, the three totals from
// row totalsAt on (with tax from the lines' own tax), the remark in row remarkAt.
template <class TRecords>
QStringList headRows(int rows, const TBillPrintHead &h, int totalsAt, int remarkAt, const TRecords &lines)
{
    QStringList head(rows);
    head[0] = h.number;
    head[1] = h.year;
    head[2] = h.month;
    head[3] = h.day;
    head[totalsAt] = QStringLiteral("价税总计：") + F(2, sumOf(lines, &TBillLine::f_hsje));
    head[totalsAt + 1] = QStringLiteral("去税总计：") + h.amountTotal;
    head[totalsAt + 2] = QStringLiteral("税金总计：") + F(2, sumOf(lines, &TBillLine::f_sj));
    head[remarkAt] = h.remark;
    return head;
}

// Columns 0 to 14 of a printed line: the material, the line's unit, quantities, prices,
// amounts and tax (quantities and amount as given, so that a kind can sign them).
QStringList lineColumns(const TBillLine &l, double quantity, double standardQuantity, double amount)
{
    return {l.f_clbm, l.f_clhh, l.f_cltm, l.f_ggxh, l.f_clcd, l.f_clmc, l.f_jldw, F(0, quantity), F(0, standardQuantity),
            F(12, l.f_hsdj), F(2, l.f_hsje), F(1, l.f_dj), F(2, amount), GeneralNumberText(l.f_clsl), F(2, l.f_sj)};
}

// One printed row per line, from the kind's columns.
template <class TRecords, class TRow>
QList<QStringList> printRows(const TRecords &lines, TRow row)
{
    QList<QStringList> rows;
    for (int i = 0; i < lines.GetCount(); ++i)
        rows << row(*lines.GetItem(i));
    return rows;
}

// Writes the texts into consecutive rows from first on.
void setRows(QStringList &head, int first, const QStringList &texts)
{
    for (int i = 0; i < texts.size(); ++i)
        head[first + i] = texts[i];
}

} // namespace

bool LoadOutStoreBill(const QString &number, ToutStoreRecords &lines)
{
    QSqlQuery q = liveRows(
        QStringLiteral("select b.*,%1,bmda.f_bmmc,ckda.f_ckmc,clyda.f_clymc,cklxda.f_cklxmc,xmcbda.f_xmmc from ((((((%2 b "
                       "left join %3 clda on b.f_clbm=clda.f_clbm) left join %4 ckda on b.f_ckbm=ckda.f_ckbm) "
                       "left join %5 bmda on b.f_bmbm=bmda.f_bmbm) left join %6 clyda on b.f_clybm=clyda.f_clybm) "
                       "left join %7 cklxda on b.f_cklxbm=cklxda.f_cklxbm) left join %8 czyda on b.f_zdrbm=czyda.f_czybm) "
                       "left join %9 xmcbda on b.f_xmbm=xmcbda.f_xmbm")
            .arg(QString::fromLatin1(kMaterialColumns), table("_clck"), table("_clda"), table("_ckda"), table("_bmda"), table("_clyda"),
                 table("_cklxda"), table("_czyda"), table("_xmcbda")),
        number);
    ToutStoreRecords loaded;
    while (q.next()) {
        ToutStoreRecord &l = *loaded.Add();
        readMaterial(q, l);
        l.f_ckrq = colText(q, "f_ckrq");
        l.f_bmbm = colText(q, "f_bmbm");
        l.f_bmmc = colText(q, "f_bmmc");
        l.f_xmbm = colText(q, "f_xmbm");
        l.f_xmmc = colText(q, "f_xmmc");
        l.f_jhcb = colNumber(q, "f_jhcb");
        l.f_cklxbm = q.value(QStringLiteral("f_cklxbm")).toInt();
        l.f_cklxmc = colText(q, "f_cklxmc");
        l.f_ckbm = colText(q, "f_ckbm");
        l.f_ckmc = colText(q, "f_ckmc");
        l.f_cwbm = colText(q, "f_cwbm");
        l.f_cb = colNumber(q, "f_cb");
        l.f_ysl = l.f_bzsl;
        l.f_clybm = colText(q, "f_clybm");
        l.f_clymc = colText(q, "f_clymc");
        DeriveStockLineTax(slOutStore, StockLineRef(l));
    }
    if (loaded.GetCount() == 0)
        return false;
    lines = loaded;
    return true;
}

bool LoadMoveBill(const QString &number, TmoveStoreRecords &lines)
{
    QSqlQuery q = liveRows(
        QStringLiteral("select b.*,%1,ycckda.f_ckmc as f_ycckmc,yrckda.f_ckmc as f_yrckmc from (((%2 b "
                       "left join %3 clda on b.f_clbm=clda.f_clbm) left join %4 ycckda on b.f_ycck=ycckda.f_ckbm) "
                       "left join %4 yrckda on b.f_yrck=yrckda.f_ckbm) left join %5 czyda on b.f_zdrbm=czyda.f_czybm")
            .arg(QString::fromLatin1(kMaterialColumns), table("_clyk"), table("_clda"), table("_ckda"), table("_czyda")),
        number);
    TmoveStoreRecords loaded;
    while (q.next()) {
        TmoveStoreRecord &l = *loaded.Add();
        readMaterial(q, l);
        l.f_ykrq = colText(q, "f_ykrq");
        l.f_dnxh = q.value(QStringLiteral("f_dnxh")).toInt();
        l.f_yrck = colText(q, "f_yrck");
        l.f_yrckmc = colText(q, "f_yrckmc");
        l.f_ycck = colText(q, "f_ycck");
        l.f_ycckmc = colText(q, "f_ycckmc");
        l.f_yrcw = colText(q, "f_yrcw");
        l.f_yccw = colText(q, "f_yccw");
        l.f_je = colNumber(q, "f_je");
        l.f_ysl = l.f_bzsl;
        DeriveStockLineTax(slMove, StockLineRef(l));
    }
    if (loaded.GetCount() == 0)
        return false;
    lines = loaded;
    return true;
}

bool LoadProfitLossBill(const QString &number, TsyStoreRecords &lines)
{
    QSqlQuery q = liveRows(QStringLiteral("select b.*,%1,ckda.f_ckmc from ((%2 b left join %3 clda on b.f_clbm=clda.f_clbm) "
                                          "left join %4 ckda on b.f_ckbm=ckda.f_ckbm) left join %5 czyda on b.f_zdrbm=czyda.f_czybm")
                               .arg(QString::fromLatin1(kMaterialColumns), table("_clsy"), table("_clda"), table("_ckda"), table("_czyda")),
                           number);
    TsyStoreRecords loaded;
    while (q.next()) {
        TsyStoreRecord &l = *loaded.Add();
        readMaterial(q, l);
        l.f_syrq = colText(q, "f_syrq");
        l.f_sylx = q.value(QStringLiteral("f_sylx")).toInt();
        l.f_dnxh = q.value(QStringLiteral("f_dnxh")).toInt();
        l.f_ckbm = colText(q, "f_ckbm");
        l.f_ckmc = colText(q, "f_ckmc");
        l.f_cwbm = colText(q, "f_cwbm");
        l.f_je = colNumber(q, "f_je");
        l.f_syfx = l.f_sl > 0 ? g_sSurplusText : g_sLossText;
        DeriveStockLineTax(slProfitLoss, StockLineRef(l));
    }
    if (loaded.GetCount() == 0)
        return false;
    lines = loaded;
    return true;
}

QStringList ProfitLossTypeNames()
{
    return {QStringLiteral("盘点损溢"), QStringLiteral("进货损溢"), QStringLiteral("加工损溢"), QStringLiteral("其它损溢")};
}

QString LoadedProfitLossTypeName(int code)
{
    switch (code) {
    case 0: return QStringLiteral("盘点损溢");
    case 1: return QStringLiteral("进货损溢");
    case 2: return QStringLiteral("加工损溢");
    case 3: return QStringLiteral("其他损溢");
    case 9: return QStringLiteral("自动转损溢");
    default: return QString();
    }
}

QStringList OutStorePrintHead(const TOutStorePrintHead &h, const ToutStoreRecords &lines)
{
    QStringList head = headRows(24, h, 17, 20, lines);
    setRows(head, 4, {h.materialManName, h.operatorName, h.departmentName, h.departmentCode, h.typeName, h.storeCode, h.storeName});
    head[23] = h.projectName;
    return head;
}

QList<QStringList> OutStorePrintLines(const ToutStoreRecords &lines)
{
    return printRows(lines, [](const ToutStoreRecord &l) {
        const QString dates = GetBatchDates(l.f_ckbm, l.f_pc, l.f_clbm, l.f_cwbm);
        const QString made = dates.section(QLatin1Char(','), 0, 0);
        const QString shelfLife = dates.section(QLatin1Char(','), 1, 1);
        return lineColumns(l, l.f_sl, l.f_bzsl, l.f_cb)
               << F(2, l.f_jhcb)
               << (made.size() == 8 ? made.left(4) + QLatin1Char('.') + made.mid(4, 2) + QLatin1Char('.') + made.mid(6, 2) : QString())
               << (dates.isEmpty() || shelfLife == QLatin1String("0") ? QString() : shelfLife) << (g_bBatch ? l.f_pc : QString())
               << l.f_cwbm;
    });
}

QStringList MovePrintHead(const TMovePrintHead &h, const TmoveStoreRecords &lines)
{
    QStringList head = headRows(24, h, 18, 21, lines);
    setRows(head, 4, {h.operatorName, h.operatorCode, h.operatorName, QString(), h.targetStore, h.sourceStore, h.targetPosition,
                      h.sourcePosition});
    return head;
}

QList<QStringList> MovePrintLines(const TmoveStoreRecords &lines)
{
    return printRows(lines, [](const TmoveStoreRecord &l) {
        return lineColumns(l, l.f_sl, l.f_bzsl, l.f_je) << QString() << (g_bBatch ? l.f_pc : QString());
    });
}

QStringList ProfitLossPrintHead(const TProfitLossPrintHead &h, const TsyStoreRecords &lines)
{
    QStringList head = headRows(19, h, 13, 16, lines);
    setRows(head, 4, {h.storeName, h.operatorName, h.typeName});
    return head;
}

QList<QStringList> ProfitLossPrintLines(const TsyStoreRecords &lines)
{
    return printRows(lines, [](const TsyStoreRecord &l) {
        // Quantities and amount signed as the direction says: a loss prints negative.
        const double sign = l.f_syfx == g_sSurplusText ? 1 : -1;
        return lineColumns(l, sign * std::fabs(l.f_sl), sign * std::fabs(l.f_bzsl), sign * std::fabs(l.f_je)) << l.f_cwbm << l.f_syfx
                                                                                                                << l.f_pc;
    });
}
