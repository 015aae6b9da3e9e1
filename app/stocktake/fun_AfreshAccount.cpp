/*
 * Lists the known periods with the current one, and re-posts the stock totals of a chosen period.
 * The choice is validated and rebuilt in the same unit of work, so a refusal or a database error
 * comes back as a TServiceResult instead of an exception.
 */
#include "fun_AfreshAccount.h"

#include "Database.h"
#include "fun_UnitOfWork.h"

#include <QDebug>
#include <QSqlQuery>

bool ListRepostPeriods(mv::Connection &conn, QStringList *periods, QString *current)
{
    // Rows are appended as they are read, so after a false return the list may be partly filled:
    // use the outputs only on true.
    periods->clear();
    current->clear();
    try {
        QSqlQuery q = conn.query(QStringLiteral(" Select f_jzq from tbxtjzq "));
        while (q.next())
            periods->append(q.value(0).toString());
        const QVariant v = conn.scalar(QStringLiteral("select f_csz from TbSysMsg where f_csmc=?"), {QStringLiteral("DQYWQ")});
        *current = v.toString();
    } catch (const mv::DbError &e) {
        qWarning().noquote() << "period list failed:" << e.logText();
        return false;
    }
    return true;
}

TServiceResult RebuildPeriodTotals(mv::Connection &conn, const QString &period, int kinds, const TRepostProgress &progress)
{
    const TServiceResult r = RunUnitOfWork(
        conn,
        [&](mv::Connection &conn) {
            // The chosen period names tables only once the period table knows it.
            if (!mv::isPeriodCode(period)
                || conn.scalar(QStringLiteral("select count(*) from TbXtJzq where f_jzq=?"), {period}).toInt() == 0)
                return TServiceResult::refused(QStringLiteral("找不到所选的期号"));
            if (progress)
                progress(5);
            RepostStockTotals(conn, period, kinds, progress);
            return TServiceResult::done();
        },
        [](const mv::DbError &e) {
            qWarning().noquote() << "re-posting failed:" << e.logText();
            return QStringLiteral("更新数据失败！!");
        },
        TUnitStart::Afresh);
    // The end of the gauge is reported only once the unit of work has returned ok, never for a
    // refused or failed run.
    if (r.ok() && progress)
        progress(100);
    return r;
}
