#include "fun_StockBillData.h"

#include "fun_BillPrintData.h"

#include "Database.h"
#include "fun_BillLines.h"
#include "fun_BillSave.h"
#include "fun_BillShare.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>

namespace {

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

// Besides what every kind shows, the entry windows load the material's stock, prices and
// units and the maker's name.
const QString kEntryColumns = kMaterialColumns
    + QStringLiteral(",clda.f_clsl,clda.f_jhcb,clda.f_zhjj,clda.f_jldw1,clda.f_jldw2,clda.f_jldw3,clda.f_dwbl2,clda.f_dwbl3,czyda.f_czymc");

QSqlQuery liveRows(const QString &select, const QString &number)
{
    return MainConnection().query(select + QStringLiteral(" where ") + mv::liveBillRows(QStringLiteral("b"))
                                      + QStringLiteral(" order by b.f_dnxh"),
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

// The boxes of a printed head, and its totals: with tax and tax from the lines' own, without
// tax as the total label shows it.
TBillHeadTexts headTexts(const TBillPrintHead &h)
{
    TBillHeadTexts t;
    t.number = h.number;
    t.year = h.year;
    t.month = h.month;
    t.day = h.day;
    t.remark = h.remark;
    return t;
}

template <class TRecords>
QStringList totals(const TBillPrintHead &h, const TRecords &lines)
{
    return PrintTotals(sumOf(lines, &TBillLine::f_hsje), h.amountTotal, sumOf(lines, &TBillLine::f_sj));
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
            .arg(kEntryColumns, table("_clck"), table("_clda"), table("_ckda"), table("_bmda"), table("_clyda"),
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
            .arg(kEntryColumns, table("_clyk"), table("_clda"), table("_ckda"), table("_czyda")),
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
                               .arg(kEntryColumns, table("_clsy"), table("_clda"), table("_ckda"), table("_czyda")),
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
    TBillHeadTexts t = headTexts(h);
    t.clerk = h.materialManName;
    t.department = h.departmentName;
    t.type = h.typeName;
    t.store = h.storeName;
    t.project = h.projectName;
    return OutStorePrintRows(t, {h.operatorName, QString(), h.departmentCode, h.storeCode, totals(h, lines)});
}

QList<QStringList> OutStorePrintLines(const ToutStoreRecords &lines)
{
    return OutStorePrintRowsOf(lines);
}

QStringList MovePrintHead(const TMovePrintHead &h, const TmoveStoreRecords &lines)
{
    TBillHeadTexts t = headTexts(h);
    t.targetStore = h.targetStore;
    t.sourceStore = h.sourceStore;
    t.targetPosition = h.targetPosition;
    t.sourcePosition = h.sourcePosition;
    return MovePrintRows(t, {h.operatorName, h.operatorCode, QString(), QString(), totals(h, lines)});
}

QList<QStringList> MovePrintLines(const TmoveStoreRecords &lines)
{
    return MovePrintRowsOf(lines);
}

QStringList ProfitLossPrintHead(const TProfitLossPrintHead &h, const TsyStoreRecords &lines)
{
    TBillHeadTexts t = headTexts(h);
    t.store = h.storeName;
    t.type = h.typeName;
    return ProfitLossPrintRows(t, {h.operatorName, QString(), QString(), QString(), totals(h, lines)});
}

QList<QStringList> ProfitLossPrintLines(const TsyStoreRecords &lines)
{
    // A loss prints negative.
    return ProfitLossPrintRowsOf(lines, -1);
}
