#include "fun_BillBrowse.h"

#include "Database.h"
#include "fun_BillLines.h"
#include "fun_BillSave.h"
#include "fun_BillShare.h"
#include "fun_InStore.h"
#include "fun_indecrease.h"
#include "fun_move.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <QDebug>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>

namespace {

QString text(const QSqlQuery &q, const char *name)
{
    const QVariant v = q.value(QString::fromLatin1(name));
    return v.isNull() ? QString(QLatin1String("")) : v.toString();
}

double numberOf(const QSqlQuery &q, const char *name)
{
    return q.value(QString::fromLatin1(name)).toDouble();
}

int integer(const QSqlQuery &q, const char *name)
{
    return q.value(QString::fromLatin1(name)).toInt();
}

// Runs the select of one bill's live rows (the number bound) and hands each row on.
bool loadRows(const QString &select, const QString &alias, const QString &number, const std::function<void(const QSqlQuery &)> &row)
{
    mv::Connection &conn = MainConnection();
    QSqlQuery q = conn.query(select + QStringLiteral(" where ") + mv::liveBillRows(alias) + QStringLiteral(" order by ") + alias
                                 + QStringLiteral(".f_dnxh"),
                             {number});
    bool any = false;
    while (q.next()) {
        any = true;
        row(q);
    }
    return any;
}

// " left join tb<period>_<suffix> alias on <on>"
QString join(const QString &period, const QString &suffix, const QString &alias, const QString &on)
{
    return QStringLiteral(" left join ") + mv::periodTable(period, suffix) + QLatin1Char(' ') + alias + QStringLiteral(" on ") + on;
}

template <class TRecord>
void fillMaterial(TRecord &l, const QSqlQuery &q)
{
    l.f_djh = text(q, "f_djh");
    l.f_clbm = text(q, "f_clbm");
    l.f_clmc = text(q, "f_clmc");
    l.f_clhh = text(q, "f_clhh");
    l.f_cltm = text(q, "f_cltm");
    l.f_clcd = text(q, "f_clcd");
    l.f_ggxh = text(q, "f_ggxh");
    l.f_clsl = numberOf(q, "f_clsl");
    l.f_jldw = text(q, "f_jldw");
    l.f_bzsl = numberOf(q, "f_bzsl");
    l.f_sl = numberOf(q, "f_sl");
    l.f_dj = numberOf(q, "f_dj");
    l.f_pc = text(q, "f_pc");
    l.f_bz = text(q, "f_bz");
    l.f_zdrbm = text(q, "f_zdrbm");
    l.f_czymc = text(q, "f_czymc");
}

// Tax, amount with tax and price with tax of a line whose amount without tax is given.
void deriveFromAmount(TBillLine &l, double amount)
{
    l.f_sj = RoundByKind(2, amount * l.f_clsl / 100);
    l.f_hsje = RoundByKind(2, amount + l.f_sj);
    l.f_hsdj = l.f_sl == 0 ? l.f_dj : RoundByKind(12, l.f_hsje / l.f_sl);
}

// Runs body as one unit of work on the bill connection; false (rolled back) when body
// refuses (its message in *message) or the database fails (the database layer's words for
// the user, where it has them, in *message).
bool inTransaction(const std::function<bool(mv::Connection &)> &body, QString *message)
{
    const TServiceResult r = RunUnitOfWork(
        MainConnection(), [&](mv::Connection &conn) { return body(conn) ? TServiceResult::done() : TServiceResult::refused(QString()); },
        QString(), TUnitStart::Afresh);
    if (r.status == TServiceResult::Failed && message)
        *message = r.message;
    return r.ok();
}

} // namespace

const TBrowseKind &BrowseKind(TBillKind kind)
{
    static const TBrowseKind kinds[] = {
        {bkInStore, QStringLiteral("入库单"), QStringLiteral("材料入库单"), QStringLiteral("入库单查询"), QStringLiteral("_clrk"),
         QStringLiteral("f_rkrq"), 29, 19, ReverseInStoreBill},
        {bkOutStore, QStringLiteral("领料单"), QStringLiteral("材料领料单"), QStringLiteral("领料单查询"), QStringLiteral("_clck"),
         QStringLiteral("f_ckrq"), 24, 20, ReverseOutStoreBill},
        {bkMove, QStringLiteral("移库单"), QStringLiteral("材料移库单"), QStringLiteral("移库单查询"), QStringLiteral("_clyk"),
         QStringLiteral("f_ykrq"), 24, 17, ReverseMoveBill},
        {bkProfitLoss, QStringLiteral("损溢单"), QStringLiteral("材料损溢单"), QStringLiteral("损溢单查询"), QStringLiteral("_clsy"),
         QStringLiteral("f_syrq"), 19, 18, ReverseProfitLossBill},
    };
    switch (kind) {
    case bkInStore: return kinds[0];
    case bkOutStore: return kinds[1];
    case bkMove: return kinds[2];
    default: return kinds[3];
    }
}

QString ProfitLossTypeName(int type)
{
    switch (type) {
    case 0: return QStringLiteral("盘点损溢");
    case 1: return QStringLiteral("进货损溢");
    case 2: return QStringLiteral("加工损溢");
    case 3: return QStringLiteral("其他损溢");
    case 9: return QStringLiteral("自动转损溢");
    default: return QString(QLatin1String(""));
    }
}

bool LoadBrowseBill(const QString &period, const QString &number, TInStoreRecords &lines)
{
    lines.Clear();
    const QString select =
        QStringLiteral("select clrk.f_rkrq,clrk.f_bmbm,bmda.f_bmmc,clrk.f_ckbm,ckda.f_ckmc,clyda.f_clymc,clrk.f_ywybm,clrk.f_rklxbm,"
                       "rklxda.f_rklxmc,clrk.f_djh,clrk.f_clbm,")
        + kMaterialColumns
        + QStringLiteral(",clrk.f_clsl,clrk.f_gysbm,gysda.f_gysmc,gysda.f_gyslx,gysda.f_khh,gysda.f_zh,gysda.f_sh,gysda.f_dz,gysda.f_dh,"
                         "clrk.f_jldw,clrk.f_bzsl,clrk.f_sl,clrk.f_dj,clrk.f_je,clrk.f_sj,clrk.f_cwbm,clrk.f_pc,clrk.f_scrq,clrk.f_bzq,"
                         "clrk.f_bz,clrk.f_zdrbm,czyda.f_czymc,clrk.f_qrbz,clrk.f_qrrq,clrk.f_qrr from ")
        + mv::periodTable(period, QStringLiteral("_clrk")) + QStringLiteral(" clrk")
        + join(period, QStringLiteral("_clda"), QStringLiteral("clda"), QStringLiteral("clrk.f_clbm=clda.f_clbm"))
        + join(period, QStringLiteral("_ckda"), QStringLiteral("ckda"), QStringLiteral("clrk.f_ckbm=ckda.f_ckbm"))
        + join(period, QStringLiteral("_bmda"), QStringLiteral("bmda"), QStringLiteral("clrk.f_bmbm=bmda.f_bmbm"))
        + join(period, QStringLiteral("_clyda"), QStringLiteral("clyda"), QStringLiteral("clrk.f_ywybm=clyda.f_clybm"))
        + join(period, QStringLiteral("_rklxda"), QStringLiteral("rklxda"), QStringLiteral("clrk.f_rklxbm=rklxda.f_rklxbm"))
        + join(period, QStringLiteral("_gysda"), QStringLiteral("gysda"), QStringLiteral("clrk.f_gysbm=gysda.f_gysbm"))
        + join(period, QStringLiteral("_czyda"), QStringLiteral("czyda"), QStringLiteral("clrk.f_zdrbm=czyda.f_czybm"));
    return loadRows(select, QStringLiteral("clrk"), number, [&lines](const QSqlQuery &q) {
        TInStoreRecord &l = *lines.Add();
        fillMaterial(l, q);
        l.f_rkrq = text(q, "f_rkrq");
        l.f_bmbm = text(q, "f_bmbm");
        l.f_bmmc = text(q, "f_bmmc");
        l.f_ckbm = text(q, "f_ckbm");
        l.f_ckmc = text(q, "f_ckmc");
        l.f_ywybm = text(q, "f_ywybm");
        l.f_clymc = text(q, "f_clymc");
        l.f_rklxbm = integer(q, "f_rklxbm");
        l.f_rklxmc = text(q, "f_rklxmc");
        l.f_gysbm = text(q, "f_gysbm");
        l.f_gysmc = text(q, "f_gysmc");
        l.f_gyslx = text(q, "f_gyslx");
        l.f_khh = text(q, "f_khh");
        l.f_zh = text(q, "f_zh");
        l.f_sh = text(q, "f_sh");
        l.f_dz = text(q, "f_dz");
        l.f_dh = text(q, "f_dh");
        l.f_je = numberOf(q, "f_je");
        l.f_sj = numberOf(q, "f_sj");
        l.f_hsje = RoundByKind(2, l.f_je + l.f_sj);
        l.f_hsdj = l.f_sl == 0 ? l.f_dj : RoundByKind(12, l.f_hsje / l.f_sl);
        l.f_cwbm = text(q, "f_cwbm");
        l.f_scrq = text(q, "f_scrq");
        l.f_bzq = integer(q, "f_bzq");
        l.f_qrbz = text(q, "f_qrbz");
        l.f_qrrq = text(q, "f_qrrq");
        l.f_qrr = text(q, "f_qrr");
        // A line without a quantity has no price per standard unit: it keeps 0 and loads.
        double price = 0;
        l.f_zhjj = InStoreUnitPrice(l, &price) ? price : 0;
    });
}

bool LoadBrowseBill(const QString &period, const QString &number, ToutStoreRecords &lines)
{
    lines.Clear();
    const QString select =
        QStringLiteral("select clck.f_ckrq,clck.f_bmbm,bmda.f_bmmc,clck.f_xmbm,xmcbda.f_xmmc,clck.f_ckbm,ckda.f_ckmc,clck.f_clybm,"
                       "clyda.f_clymc,clck.f_cklxbm,cklxda.f_cklxmc,clck.f_djh,clck.f_clbm,")
        + kMaterialColumns
        + QStringLiteral(",clda.f_clsl,clda.f_jhcb,clck.f_jldw,clck.f_bzsl,clck.f_sl,clck.f_dj,clck.f_cb,clck.f_cwbm,clck.f_pc,clck.f_bz,"
                         "clck.f_zdrbm,czyda.f_czymc from ")
        + mv::periodTable(period, QStringLiteral("_clck")) + QStringLiteral(" clck")
        + join(period, QStringLiteral("_clda"), QStringLiteral("clda"), QStringLiteral("clck.f_clbm=clda.f_clbm"))
        + join(period, QStringLiteral("_ckda"), QStringLiteral("ckda"), QStringLiteral("clck.f_ckbm=ckda.f_ckbm"))
        + join(period, QStringLiteral("_bmda"), QStringLiteral("bmda"), QStringLiteral("clck.f_bmbm=bmda.f_bmbm"))
        + join(period, QStringLiteral("_clyda"), QStringLiteral("clyda"), QStringLiteral("clck.f_clybm=clyda.f_clybm"))
        + join(period, QStringLiteral("_cklxda"), QStringLiteral("cklxda"), QStringLiteral("clck.f_cklxbm=cklxda.f_cklxbm"))
        + join(period, QStringLiteral("_czyda"), QStringLiteral("czyda"), QStringLiteral("clck.f_zdrbm=czyda.f_czybm"))
        // Projects are named as the current period knows them.
        + join(g_sCurPeriod, QStringLiteral("_xmcbda"), QStringLiteral("xmcbda"), QStringLiteral("clck.f_xmbm=xmcbda.f_xmbm"));
    return loadRows(select, QStringLiteral("clck"), number, [&lines](const QSqlQuery &q) {
        ToutStoreRecord &l = *lines.Add();
        fillMaterial(l, q);
        l.f_ckrq = text(q, "f_ckrq");
        l.f_bmbm = text(q, "f_bmbm");
        l.f_bmmc = text(q, "f_bmmc");
        l.f_xmbm = text(q, "f_xmbm");
        l.f_xmmc = text(q, "f_xmmc");
        l.f_ckbm = text(q, "f_ckbm");
        l.f_ckmc = text(q, "f_ckmc");
        l.f_clybm = text(q, "f_clybm");
        l.f_clymc = text(q, "f_clymc");
        l.f_cklxbm = integer(q, "f_cklxbm");
        l.f_cklxmc = text(q, "f_cklxmc");
        l.f_jhcb = numberOf(q, "f_jhcb");
        l.f_cb = numberOf(q, "f_cb");
        l.f_cwbm = text(q, "f_cwbm");
        deriveFromAmount(l, l.f_cb);
    });
}

bool LoadBrowseBill(const QString &period, const QString &number, TmoveStoreRecords &lines)
{
    lines.Clear();
    const QString select =
        QStringLiteral("select clyk.f_ykrq,clyk.f_yrck,clyk.f_ycck,clyk.f_yrcw,clyk.f_yccw,ycckda.f_ckmc as f_ycckmc,"
                       "yrckda.f_ckmc as f_yrckmc,clyk.f_djh,clyk.f_dnxh,clyk.f_clbm,")
        + kMaterialColumns
        + QStringLiteral(",clda.f_clsl,clyk.f_jldw,clyk.f_bzsl,clyk.f_sl,clyk.f_dj,clyk.f_je,clyk.f_pc,clyk.f_bz,clyk.f_zdrbm,"
                         "czyda.f_czymc from ")
        + mv::periodTable(period, QStringLiteral("_clyk")) + QStringLiteral(" clyk")
        + join(period, QStringLiteral("_clda"), QStringLiteral("clda"), QStringLiteral("clyk.f_clbm=clda.f_clbm"))
        + join(period, QStringLiteral("_ckda"), QStringLiteral("ycckda"), QStringLiteral("clyk.f_ycck=ycckda.f_ckbm"))
        + join(period, QStringLiteral("_ckda"), QStringLiteral("yrckda"), QStringLiteral("clyk.f_yrck=yrckda.f_ckbm"))
        + join(period, QStringLiteral("_czyda"), QStringLiteral("czyda"), QStringLiteral("clyk.f_zdrbm=czyda.f_czybm"));
    return loadRows(select, QStringLiteral("clyk"), number, [&lines](const QSqlQuery &q) {
        TmoveStoreRecord &l = *lines.Add();
        fillMaterial(l, q);
        l.f_ykrq = text(q, "f_ykrq");
        l.f_dnxh = integer(q, "f_dnxh");
        l.f_yrck = text(q, "f_yrck");
        l.f_ycck = text(q, "f_ycck");
        l.f_yrckmc = text(q, "f_yrckmc");
        l.f_ycckmc = text(q, "f_ycckmc");
        l.f_yrcw = text(q, "f_yrcw");
        l.f_yccw = text(q, "f_yccw");
        l.f_je = numberOf(q, "f_je");
        deriveFromAmount(l, l.f_je);
    });
}

bool LoadBrowseBill(const QString &period, const QString &number, TsyStoreRecords &lines)
{
    lines.Clear();
    const QString select = QStringLiteral("select clsy.f_syrq,clsy.f_sylx,clsy.f_djh,clsy.f_dnxh,clsy.f_ckbm,ckda.f_ckmc,clsy.f_clbm,")
                           + kMaterialColumns
                           + QStringLiteral(",clda.f_clsl,clsy.f_jldw,clsy.f_bzsl,clsy.f_sl,clsy.f_dj,clsy.f_je,clsy.f_cwbm,clsy.f_pc,"
                                            "clsy.f_bz,clsy.f_zdrbm,czyda.f_czymc from ")
                           + mv::periodTable(period, QStringLiteral("_clsy")) + QStringLiteral(" clsy")
                           + join(period, QStringLiteral("_clda"), QStringLiteral("clda"), QStringLiteral("clsy.f_clbm=clda.f_clbm"))
                           + join(period, QStringLiteral("_ckda"), QStringLiteral("ckda"), QStringLiteral("clsy.f_ckbm=ckda.f_ckbm"))
                           + join(period, QStringLiteral("_czyda"), QStringLiteral("czyda"), QStringLiteral("clsy.f_zdrbm=czyda.f_czybm"));
    return loadRows(select, QStringLiteral("clsy"), number, [&lines](const QSqlQuery &q) {
        TsyStoreRecord &l = *lines.Add();
        fillMaterial(l, q);
        l.f_syrq = text(q, "f_syrq");
        l.f_sylx = integer(q, "f_sylx");
        l.f_dnxh = integer(q, "f_dnxh");
        l.f_ckbm = text(q, "f_ckbm");
        l.f_ckmc = text(q, "f_ckmc");
        l.f_cwbm = text(q, "f_cwbm");
        l.f_je = numberOf(q, "f_je");
        l.f_syfx = l.f_sl > 0 ? g_sSurplusText : g_sLossText;
        deriveFromAmount(l, l.f_je);
    });
}

bool BillInDateRange(const TBillTable &table, const QString &period, const QString &number, const QString &begin, const QString &end)
{
    mv::Connection &conn = MainConnection();
    // The date column is one of the bill tables' own names, never typed by a user.
    QSqlQuery q = conn.query(QStringLiteral("select ") + table.dateColumn + QStringLiteral(" from ") + mv::periodTable(period, table.suffix)
                                 + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("f_djh")) + QStringLiteral(" order by f_scbz,f_dnxh"),
                             {number});
    if (!q.next())
        return false;
    const QString date = q.value(0).toString();
    return date >= begin && date <= end;
}

TBillSearchResult FindBillInDateRange(const TBillTable &table, const QString &begin, const QString &end, const QString &number)
{
    mv::Connection &conn = MainConnection();
    auto holds = [&](const QString &period) {
        return mv::liveBillExists(conn, mv::periodTable(period, table.suffix), number);
    };
    TBillSearchResult r;
    const QString missing = QStringLiteral("该单据不存在");
    const QString outside = QStringLiteral("此单据在该日期范围内不存在!");
    QStringList periods;
    QSqlQuery q = conn.query(QStringLiteral("select f_jzq from tbxtjzq where (f_qsrq<=? and f_jsrq>=?) or (f_qsrq<=? and f_jsrq>=?) "
                                            "order by f_jzq"),
                             {begin, begin, end, end});
    while (q.next())
        periods.append(q.value(0).toString());
    if (periods.isEmpty()) {
        const QString lastEnd = conn.scalar(QStringLiteral("select max(f_jsrq) as maxjsrq from tbxtjzq")).toString();
        if (end <= lastEnd) {
            r.message = missing;
            r.caption = QStringLiteral("错误");
        } else if (!BillInDateRange(table, g_sCurPeriod, number, begin, end)) {
            r.message = outside;
            r.caption = QStringLiteral("提示");
        } else if (holds(g_sCurPeriod)) {
            r.found = true;
            r.period = g_sCurPeriod;
        } else {
            r.message = missing;
            r.caption = QStringLiteral("错误");
        }
        return r;
    }
    for (int i = 0; i < periods.size(); ++i) {
        const QString &period = periods[i];
        // A period that is no longer kept has no tables to look into.
        if (!conn.tableExists(mv::periodTable(period, table.suffix)))
            continue;
        if (i == periods.size() - 1 && !BillInDateRange(table, period, number, begin, end)) {
            r.message = outside;
            r.caption = QStringLiteral("提示");
            return r;
        }
        if (holds(period)) {
            r.found = true;
            r.period = period;
            return r;
        }
    }
    return r;
}

QString BillDeleteRefusal(TBillKind kind, const QString &period, const QString &number, const QString &operatorCode)
{
    if (period != g_sCurPeriod)
        return QStringLiteral("该期已结转过，不能删除该单号");
    // Another desktop may have deleted the bill this window still shows: that is no question
    // of who made it.
    if (!mv::liveBillExists(MainConnection(), mv::periodTable(period, BrowseKind(kind).suffix), number))
        return QStringLiteral("该单据不存在");
    if (!IsBillMaker(operatorCode, number, BrowseKind(kind).suffix))
        return QStringLiteral("你无权对该单据删除");
    return QString();
}

bool DeleteBrowsedBill(TBillKind kind, const QString &period, const QString &number, const QString &operatorCode, QString *message)
{
    const TBrowseKind &k = BrowseKind(kind);
    if (message)
        message->clear();
    return inTransaction(
        [&](mv::Connection &conn) {
            // The lock first: the bill is read only once no other desktop can change it.
            if (mv::isPeriodCode(period))
                LockBill(conn, period, k.suffix, number);
            const QString refusal = BillDeleteRefusal(kind, period, number, operatorCode);
            if (!refusal.isEmpty()) {
                if (message)
                    *message = refusal;
                return false;
            }
            const QString table = mv::periodTable(period, k.suffix);
            const QString byNumber = mv::textEquals(QStringLiteral("f_djh"));
            if (!k.reverse(period, number))
                return false;
            conn.run(QStringLiteral("delete from ") + table + QStringLiteral(" where ") + byNumber + QStringLiteral(" and f_scbz='1'"),
                     {number});
            conn.run(QStringLiteral("update ") + table + QStringLiteral(" set f_scbz='1' where ") + byNumber
                         + QStringLiteral(" and f_scbz='0'"),
                     {number});
            return true;
        },
        message);
}

QStringList BillNumbersInRange(const QString &tableSuffix, QString first, QString last)
{
    if (first > last)
        std::swap(first, last);
    mv::Connection &conn = MainConnection();
    const QString key = mv::textOrder(QStringLiteral("f_djh"), conn.kind());
    QSqlQuery q = conn.query(QStringLiteral("select distinct f_djh from ") + mv::periodTable(g_sCurPeriod, tableSuffix) + QStringLiteral(" where ")
                                 + key + QStringLiteral(">=? and ") + key + QStringLiteral("<=? and f_scbz='0'"),
                             {first, last});
    QStringList numbers;
    while (q.next())
        numbers.append(q.value(0).toString());
    // In the order numbers take as texts ("10" before "9"), as the range compared them.
    std::sort(numbers.begin(), numbers.end(), [](const QString &a, const QString &b) { return a < b; });
    return numbers;
}
