#include "fun_InStoreConfirm.h"

#include "Database.h"
#include "fun_BillLoad.h"
#include "fun_BillSave.h"
#include "fun_InStore.h"
#include "fun_PublicUnit.h"
#include "fun_StockPosting.h"
#include "var_GlobeUnit.h"

#include <QDebug>
#include <cmath>

const QString g_sConfirmQuestion = QStringLiteral("本操作将更新数据库，审核后无法取消，是否继续操作?");

namespace {

const QString kOtherPeriod = QStringLiteral("该单据不是本期的单据，不能审核！");

bool mayConfirm(mv::Connection &conn, const QString &operatorCode)
{
    const QVariant v = conn.scalar(QStringLiteral("select f_rk from ") + mv::periodTable(g_sCurPeriod, QStringLiteral("_czyda"))
                                       + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("f_czybm")),
                                   {operatorCode});
    return v.toString().trimmed() == QLatin1String("1");
}

} // namespace

TServiceResult CheckInStoreConfirm(mv::Connection &conn, const QString &billPeriod, const TInStoreRecords &lines,
                                   const QString &operatorCode)
{
    if (!mayConfirm(conn, operatorCode))
        return TServiceResult::refused(QStringLiteral("您没有审核的权限！"));
    if (!g_bInConfirm || lines.GetCount() == 0)
        return TServiceResult::refused(QString());
    // The postings and stamps address the current period's tables: a bill of an earlier
    // period (found by the search or opened from a query) must not be posted there.
    if (billPeriod != g_sCurPeriod)
        return TServiceResult::refused(kOtherPeriod);
    if (lines.GetItem(0)->f_qrbz != QLatin1String("1"))
        return TServiceResult::refused(QStringLiteral("当前记录已审核，不能重复审核操作!"));
    return TServiceResult::done();
}

TServiceResult ConfirmInStoreBill(mv::Connection &conn, const QString &billPeriod, const QString &number, const QString &operatorCode,
                                  const QByteArray &loadedStamp)
{
    if (billPeriod != g_sCurPeriod)
        return TServiceResult::refused(kOtherPeriod);
    const QString table = mv::periodTable(g_sCurPeriod, QStringLiteral("_clrk"));
    const QString live = mv::liveBillRows();
    return RunUnitOfWork(
        conn,
        [&](mv::Connection &conn) {
            // The bill is read only under its lock: a change or a second confirmation of
            // another desktop is over, and this one sees what it left.
            LockBill(conn, g_sCurPeriod, QStringLiteral("_clrk"), number);
            // A second confirmation (another window, another desktop) finds the first one's stamps.
            if (conn.scalar(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ") + live
                                + QStringLiteral(" and f_qrbz='0'"),
                            {number})
                    .toInt()
                > 0)
                return TServiceResult::refused(QStringLiteral("审核失败，当前记录可能已审核，不能重复审核操作!"));
            TInStoreRecords lines;
            QByteArray stored;
            if (!LoadStoredBill(conn, g_sCurPeriod, number, lines, &stored))
                return TServiceResult::refused(QStringLiteral("该单据不存在"));
            // The lines the window showed (and the user confirms), not another desktop's change.
            if (!loadedStamp.isEmpty() && stored != loadedStamp)
                return TServiceResult::refused(StaleRecordMessage());
            // The lines reach the stock now, judged as a new bill's that posts at once: one of
            // negative quantity must find enough there, and a stock a line is judged at
            // (StockLineJudged) left no further from sound; none may post an amount against its
            // quantity. The refusals say the bill cannot be confirmed.
            if (std::optional<QString> refusal = InStoreSignRefusal(lines))
                return TServiceResult::refused(*refusal);
            TStockCheck check = InStoreStockCheck(lines, true, false);
            check.action = QStringLiteral("审核");
            if (const std::optional<QString> refusal = StockRefusalLocked(conn, check, QStringLiteral("_clrk"), nullptr))
                return TServiceResult::refused(*refusal);
            // The six postings the bill held back, on one poster written once.
            TStockPoster poster(conn, g_sCurPeriod);
            QueueInStorePostings(poster, lines);
            poster.Flush();
            WriteInStoreLastPrices(conn, lines);
            const QString today = GetCurrentDateTime(conn).toString(QStringLiteral("yyyyMMdd"));
            conn.run(QStringLiteral("update ") + table + QStringLiteral(" set f_qrbz='0',f_qrrq=?,f_qrr=? where ") + live,
                     {today, operatorCode, number});
            TServiceResult confirmed = TServiceResult::done();
            confirmed.message = today;
            confirmed.stamp = mv::liveBillStamp(conn, table, number);
            return confirmed;
        },
        QStringLiteral("审核时出现错误，审核已撤销，单据仍为未审核！"), TUnitStart::Afresh);
}

bool InStorePriceDeviates(mv::Connection &conn, const TInStoreRecord &line)
{
    if (!g_bInConfirm || g_dPriceDiffLimit == 0)
        return false;
    const double last = conn.scalar(QStringLiteral("select f_zhjj from ") + mv::periodTable(g_sCurPeriod, QStringLiteral("_clda"))
                                        + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("f_clbm")),
                                    {line.f_clbm})
                            .toDouble();
    return last != 0 && std::fabs(last - line.f_zhjj) > g_dPriceDiffLimit * line.f_zhjj / 100;
}

QList<bool> InStorePriceMarks(mv::Connection &conn, const TInStoreRecords &lines)
{
    QList<bool> marks;
    for (int i = 0; i < lines.GetCount(); ++i) {
        const TInStoreRecord &l = *lines.GetItem(i);
        marks.append(l.f_qrbz == QLatin1String("1") && InStorePriceDeviates(conn, l));
    }
    return marks;
}
