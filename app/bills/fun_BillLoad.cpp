#include "fun_BillLoad.h"

#include "RowFlag.h"
#include "Database.h"
#include "fun_BillLines.h"
#include "fun_BillSave.h"
#include "fun_BillShare.h"
#include "fun_InStore.h"
#include "fun_StockLine.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>

namespace {

// --- the column readers ------------------------------------------------------------------

QString text(const QSqlQuery &q, const char *name)
{
    const QVariant v = q.value(QString::fromLatin1(name));
    return v.isNull() ? QString(QLatin1String("")) : v.toString();
}

double real(const QSqlQuery &q, const char *name)
{
    return q.value(QString::fromLatin1(name)).toDouble();
}

int integer(const QSqlQuery &q, const char *name)
{
    return q.value(QString::fromLatin1(name)).toInt();
}

// What a line of any bill or order holds of its material: code and names, rate, unit with
// the material's units and ratios, quantities, price and remark.
void readMaterial(const QSqlQuery &q, TBillLine &l)
{
    l.f_clbm = text(q, "f_clbm");
    l.f_clmc = text(q, "f_clmc");
    l.f_clhh = text(q, "f_clhh");
    l.f_cltm = text(q, "f_cltm");
    l.f_clcd = text(q, "f_clcd");
    l.f_ggxh = text(q, "f_ggxh");
    l.f_clsl = real(q, "f_clsl");
    l.f_jldw = text(q, "f_jldw");
    l.f_jldw1 = text(q, "f_jldw1");
    l.f_jldw2 = text(q, "f_jldw2");
    l.f_jldw3 = text(q, "f_jldw3");
    l.f_dwbl2 = real(q, "f_dwbl2");
    l.f_dwbl3 = real(q, "f_dwbl3");
    l.f_dwxh = UnitIndexOf(l, l.f_jldw);
    l.f_bzsl = real(q, "f_bzsl");
    l.f_sl = real(q, "f_sl");
    l.f_dj = real(q, "f_dj");
    l.f_bz = text(q, "f_bz");
}

// What a stored bill's row adds: its number, batch and maker.
void readStored(const QSqlQuery &q, TBillLine &l)
{
    l.f_djh = text(q, "f_djh");
    l.f_pc = text(q, "f_pc");
    l.f_zdrbm = text(q, "f_zdrbm");
    l.f_czymc = text(q, "f_czymc");
    l.f_scbz = QStringLiteral(MV_ROW_LIVE);
}

// The head an in-store line shares with the purchase order it may come from.
void readInStoreHead(const QSqlQuery &q, TInStoreRecord &l)
{
    l.f_bmbm = text(q, "f_bmbm");
    l.f_bmmc = text(q, "f_bmmc");
    l.f_ckbm = text(q, "f_ckbm");
    l.f_ckmc = text(q, "f_ckmc");
    l.f_cwbm = text(q, "f_cwbm");
    l.f_ywybm = text(q, "f_ywybm");
    l.f_clymc = text(q, "f_clymc");
    l.f_gysbm = text(q, "f_gysbm");
    l.f_gysmc = text(q, "f_gysmc");
    l.f_gyslx = text(q, "f_gyslx");
    l.f_khh = text(q, "f_khh");
    l.f_zh = text(q, "f_zh");
    l.f_sh = text(q, "f_sh");
    l.f_dz = text(q, "f_dz");
    l.f_dh = text(q, "f_dh");
    l.f_jhcb = real(q, "f_jhcb");
    l.f_je = real(q, "f_je");
}

// Amount with tax and price with tax of a line whose tax is known.
void deriveWithTax(TBillLine &l, double amount)
{
    l.f_hsje = RoundTo(amount + l.f_sj, DecimalKind::Amount);
    l.f_hsdj = l.f_sl == 0 ? l.f_dj : RoundTo(l.f_hsje / l.f_sl, DecimalKind::TaxPrice);
}

// The same where the tax follows from the amount and the rate.
void deriveFromAmount(TBillLine &l, double amount)
{
    l.f_sj = RoundTo(amount * l.f_clsl / 100, DecimalKind::Amount);
    deriveWithTax(l, amount);
}

// What the lines that take stock read besides: the material's last price, and a unit index
// that is always one of the three.
void readStockLine(const QSqlQuery &q, TBillLine &l)
{
    readMaterial(q, l);
    readStored(q, l);
    l.f_zhjj = real(q, "f_zhjj");
    l.f_dwxh = qMax(1, l.f_dwxh);
}

// --- the statements -------------------------------------------------------------------------

// " left join tb<period>_<suffix> alias on <on>"
QString join(const QString &period, const char *suffix, const char *alias, const char *on)
{
    return QStringLiteral(" left join ") + mv::periodTable(period, QString::fromLatin1(suffix)) + QLatin1Char(' ')
           + QString::fromLatin1(alias) + QStringLiteral(" on ") + QString::fromLatin1(on);
}

// The material's names, units, ratios and planned cost and the maker's name (aliases clda
// and czyda), after the columns of the line's own table.
const QString kLoadedMaterialColumns = kMaterialColumns
                                       + QStringLiteral(
                                           ",clda.f_jldw1,clda.f_jldw2,clda.f_jldw3,clda.f_dwbl2,clda.f_dwbl3,clda.f_jhcb,czyda.f_czymc");
// Lines that take stock carry the material's rate and last price.
const QString kStockMaterialColumns = kLoadedMaterialColumns + QStringLiteral(",clda.f_clsl,clda.f_zhjj");

// Runs the select of the live rows of the number (alias b, the line table table) and hands
// each row on; the collection is filled only when there is a row. With stamp, the stamp of
// the rows read: taken before and after the select, again until the two agree, so that a
// change another desktop saves meanwhile is never paired with lines read before it (inside
// a transaction under the bill lock nothing changes, one read serves).
template <class TRecords, class Read>
bool loadRows(mv::Connection &conn, const QString &select, const QString &table, const QString &number, TRecords &lines, Read read,
              QByteArray *stamp)
{
    QByteArray before = stamp ? mv::liveBillStamp(conn, table, number) : QByteArray();
    for (int attempt = 0;; ++attempt) {
        lines.Clear();
        QSqlQuery q = conn.query(
            select + QStringLiteral(" where ") + mv::liveBillRows(QStringLiteral("b")) + QStringLiteral(" order by b.f_dnxh"), {number});
        while (q.next())
            read(q, *lines.Add());
        if (!stamp || conn.inTransaction())
            break;
        const QByteArray after = mv::liveBillStamp(conn, table, number);
        // Bounded: a bill changed on every read is shown as last read, with a stamp no
        // stored bill has, so that a change of it is refused and it is loaded again.
        if (after == before || attempt == 4) {
            if (after != before)
                before = QByteArrayLiteral("unsettled");
            break;
        }
        before = after;
    }
    if (stamp)
        *stamp = before;
    return lines.GetCount() > 0;
}

} // namespace

bool LoadStoredBill(mv::Connection &conn, const QString &period, const QString &number, TInStoreRecords &lines, QByteArray *stamp)
{
    const QString select =
        QStringLiteral("select b.f_rkrq,b.f_bmbm,bmda.f_bmmc,b.f_ckbm,ckda.f_ckmc,b.f_ywybm,clyda.f_clymc,b.f_rklxbm,rklxda.f_rklxmc,"
                       "b.f_djh,b.f_clbm,b.f_clsl,b.f_gysbm,gysda.f_gysmc,gysda.f_gyslx,gysda.f_khh,gysda.f_zh,gysda.f_sh,gysda.f_dz,"
                       "gysda.f_dh,b.f_jldw,b.f_bzsl,b.f_sl,b.f_dj,b.f_je,b.f_sj,b.f_cwbm,b.f_pc,b.f_scrq,b.f_bzq,b.f_bz,b.f_zdrbm,"
                       "b.f_qrbz,b.f_qrrq,b.f_qrr,")
        + kLoadedMaterialColumns + QStringLiteral(" from ") + mv::periodTable(period, QStringLiteral("_clrk")) + QStringLiteral(" b")
        + join(period, "_clda", "clda", "b.f_clbm=clda.f_clbm") + join(period, "_ckda", "ckda", "b.f_ckbm=ckda.f_ckbm")
        + join(period, "_bmda", "bmda", "b.f_bmbm=bmda.f_bmbm") + join(period, "_clyda", "clyda", "b.f_ywybm=clyda.f_clybm")
        + join(period, "_rklxda", "rklxda", "b.f_rklxbm=rklxda.f_rklxbm") + join(period, "_gysda", "gysda", "b.f_gysbm=gysda.f_gysbm")
        + join(period, "_czyda", "czyda", "b.f_zdrbm=czyda.f_czybm");
    return loadRows(
        conn, select, mv::periodTable(period, QStringLiteral("_clrk")), number, lines,
        [](const QSqlQuery &q, TInStoreRecord &l) {
            readMaterial(q, l);
            readStored(q, l);
            readInStoreHead(q, l);
            l.f_rkrq = text(q, "f_rkrq");
            l.f_rklxbm = integer(q, "f_rklxbm");
            l.f_rklxmc = text(q, "f_rklxmc");
            l.f_scrq = text(q, "f_scrq");
            l.f_bzq = integer(q, "f_bzq");
            l.f_qrbz = text(q, "f_qrbz");
            l.f_qrrq = text(q, "f_qrrq");
            l.f_qrr = text(q, "f_qrr");
            l.f_sj = real(q, "f_sj");
            deriveWithTax(l, l.f_je);
            // A line without a quantity has no price per standard unit: it keeps 0 and loads.
            double price = 0;
            l.f_zhjj = InStoreUnitPrice(l, &price) ? price : 0;
        },
        stamp);
}

bool LoadStoredBill(mv::Connection &conn, const QString &period, const QString &number, ToutStoreRecords &lines, QByteArray *stamp)
{
    const QString select = QStringLiteral(
                               "select b.f_ckrq,b.f_bmbm,bmda.f_bmmc,b.f_xmbm,xmcbda.f_xmmc,b.f_ckbm,ckda.f_ckmc,b.f_clybm,clyda.f_clymc,"
                               "b.f_cklxbm,cklxda.f_cklxmc,b.f_djh,b.f_clbm,b.f_jldw,b.f_bzsl,b.f_sl,b.f_dj,b.f_cb,b.f_cwbm,b.f_pc,b.f_bz,"
                               "b.f_zdrbm,")
                           + kStockMaterialColumns + QStringLiteral(" from ") + mv::periodTable(period, QStringLiteral("_clck"))
                           + QStringLiteral(" b") + join(period, "_clda", "clda", "b.f_clbm=clda.f_clbm")
                           + join(period, "_ckda", "ckda", "b.f_ckbm=ckda.f_ckbm") + join(period, "_bmda", "bmda", "b.f_bmbm=bmda.f_bmbm")
                           + join(period, "_clyda", "clyda", "b.f_clybm=clyda.f_clybm")
                           + join(period, "_cklxda", "cklxda", "b.f_cklxbm=cklxda.f_cklxbm")
                           + join(period, "_czyda", "czyda", "b.f_zdrbm=czyda.f_czybm")
                           // Projects are named as the current period knows them.
                           + join(g_sCurPeriod, "_xmcbda", "xmcbda", "b.f_xmbm=xmcbda.f_xmbm");
    return loadRows(
        conn, select, mv::periodTable(period, QStringLiteral("_clck")), number, lines,
        [](const QSqlQuery &q, ToutStoreRecord &l) {
            readStockLine(q, l);
            l.f_ckrq = text(q, "f_ckrq");
            l.f_bmbm = text(q, "f_bmbm");
            l.f_bmmc = text(q, "f_bmmc");
            l.f_xmbm = text(q, "f_xmbm");
            l.f_xmmc = text(q, "f_xmmc");
            l.f_jhcb = real(q, "f_jhcb");
            l.f_cklxbm = integer(q, "f_cklxbm");
            l.f_cklxmc = text(q, "f_cklxmc");
            l.f_ckbm = text(q, "f_ckbm");
            l.f_ckmc = text(q, "f_ckmc");
            l.f_cwbm = text(q, "f_cwbm");
            l.f_cb = real(q, "f_cb");
            l.f_ysl = l.f_bzsl;
            l.f_clybm = text(q, "f_clybm");
            l.f_clymc = text(q, "f_clymc");
            deriveFromAmount(l, l.f_cb);
            // The price stored was typed, or accepted, when the bill was made: where prices may
            // be typed, a new quantity leaves it as it stands.
            l.priceKeptFor = KeptPriceKey(l);
        },
        stamp);
}

bool LoadStoredBill(mv::Connection &conn, const QString &period, const QString &number, TmoveStoreRecords &lines, QByteArray *stamp)
{
    const QString select = QStringLiteral(
                               "select b.f_ykrq,b.f_yrck,b.f_ycck,b.f_yrcw,b.f_yccw,ycckda.f_ckmc as f_ycckmc,yrckda.f_ckmc as f_yrckmc,"
                               "b.f_djh,b.f_dnxh,b.f_clbm,b.f_jldw,b.f_bzsl,b.f_sl,b.f_dj,b.f_je,b.f_pc,b.f_bz,b.f_zdrbm,")
                           + kStockMaterialColumns + QStringLiteral(" from ") + mv::periodTable(period, QStringLiteral("_clyk"))
                           + QStringLiteral(" b") + join(period, "_clda", "clda", "b.f_clbm=clda.f_clbm")
                           + join(period, "_ckda", "ycckda", "b.f_ycck=ycckda.f_ckbm")
                           + join(period, "_ckda", "yrckda", "b.f_yrck=yrckda.f_ckbm")
                           + join(period, "_czyda", "czyda", "b.f_zdrbm=czyda.f_czybm");
    return loadRows(
        conn, select, mv::periodTable(period, QStringLiteral("_clyk")), number, lines,
        [](const QSqlQuery &q, TmoveStoreRecord &l) {
            readStockLine(q, l);
            l.f_ykrq = text(q, "f_ykrq");
            l.f_dnxh = integer(q, "f_dnxh");
            l.f_yrck = text(q, "f_yrck");
            l.f_yrckmc = text(q, "f_yrckmc");
            l.f_ycck = text(q, "f_ycck");
            l.f_ycckmc = text(q, "f_ycckmc");
            l.f_yrcw = text(q, "f_yrcw");
            l.f_yccw = text(q, "f_yccw");
            l.f_je = real(q, "f_je");
            l.f_ysl = l.f_bzsl;
            deriveFromAmount(l, l.f_je);
        },
        stamp);
}

bool LoadStoredBill(mv::Connection &conn, const QString &period, const QString &number, TsyStoreRecords &lines, QByteArray *stamp)
{
    const QString select =
        QStringLiteral("select b.f_syrq,b.f_sylx,b.f_djh,b.f_dnxh,b.f_ckbm,ckda.f_ckmc,b.f_clbm,b.f_jldw,b.f_bzsl,b.f_sl,b.f_dj,b.f_je,"
                       "b.f_cwbm,b.f_pc,b.f_bz,b.f_zdrbm,")
        + kStockMaterialColumns + QStringLiteral(" from ") + mv::periodTable(period, QStringLiteral("_clsy")) + QStringLiteral(" b")
        + join(period, "_clda", "clda", "b.f_clbm=clda.f_clbm") + join(period, "_ckda", "ckda", "b.f_ckbm=ckda.f_ckbm")
        + join(period, "_czyda", "czyda", "b.f_zdrbm=czyda.f_czybm");
    return loadRows(
        conn, select, mv::periodTable(period, QStringLiteral("_clsy")), number, lines,
        [](const QSqlQuery &q, TsyStoreRecord &l) {
            readStockLine(q, l);
            l.f_syrq = text(q, "f_syrq");
            l.f_sylx = integer(q, "f_sylx");
            l.f_dnxh = integer(q, "f_dnxh");
            l.f_ckbm = text(q, "f_ckbm");
            l.f_ckmc = text(q, "f_ckmc");
            l.f_cwbm = text(q, "f_cwbm");
            l.f_je = real(q, "f_je");
            l.f_syfx = l.f_sl > 0 ? g_sSurplusText : g_sLossText;
            deriveFromAmount(l, l.f_je);
        },
        stamp);
}

bool LoadPurchaseOrderLines(mv::Connection &conn, const QString &orderNumber, TInStoreRecords &lines)
{
    const QString period = g_sCurPeriod;
    QSqlQuery q = conn.query(
        QStringLiteral("select b.*,gysda.f_gysmc,gysda.f_gyslx,gysda.f_khh,gysda.f_zh,gysda.f_sh,gysda.f_dz,gysda.f_dh,ckda.f_ckmc,"
                       "bmda.f_bmmc,clyda.f_clymc,")
            + kMaterialColumns + QStringLiteral(",clda.f_jldw1,clda.f_jldw2,clda.f_jldw3,clda.f_dwbl2,clda.f_dwbl3,clda.f_jhcb from ")
            + mv::periodTable(period, QStringLiteral("_cgddmx")) + QStringLiteral(" b")
            + join(period, "_gysda", "gysda", "b.f_gysbm=gysda.f_gysbm") + join(period, "_ckda", "ckda", "b.f_ckbm=ckda.f_ckbm")
            + join(period, "_bmda", "bmda", "b.f_bmbm=bmda.f_bmbm") + join(period, "_clyda", "clyda", "b.f_ywybm=clyda.f_clybm")
            + join(period, "_clda", "clda", "b.f_clbm=clda.f_clbm") + QStringLiteral(" where ") + mv::liveBillRows(QStringLiteral("b"))
            + QStringLiteral(" and b.f_rkbz=0 order by b.f_dnxh"),
        {orderNumber});
    bool any = false;
    while (q.next()) {
        any = true;
        TInStoreRecord &l = *lines.Add();
        readMaterial(q, l);
        readInStoreHead(q, l);
        // An order keeps no tax: it follows from the amount and the rate.
        deriveFromAmount(l, l.f_je);
        l.f_ddh = text(q, "f_djh");
    }
    return any;
}

QStringList ProfitLossTypeNames()
{
    return {QStringLiteral("盘点损溢"), QStringLiteral("进货损溢"), QStringLiteral("加工损溢"), QStringLiteral("其它损溢")};
}

QString ProfitLossTypeName(int type)
{
    // A loaded or printed bill names its type as the list offered it: one spelling of each.
    const QStringList names = ProfitLossTypeNames();
    if (type >= 0 && type < names.size())
        return names[type];
    if (type == 9)
        return QStringLiteral("自动转损溢");
    return QString(QLatin1String(""));
}
