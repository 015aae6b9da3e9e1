/*
 * Clears old periods by checking the requested codes against a fresh list of ended periods, then
 * dropping their tables and deleting their rows from the period table. The cut-off date and the
 * list date are plain text conversions, and the list query also serves as the permission check of
 * the clearing. Checking is finished before the first drop, and the periods then run one after
 * another in their own units of work.
 */
#include "fun_ClearOldData.h"

#include "fun_MaintenanceSql.h"
#include "fun_SQLPublic.h"
#include "fun_UnitOfWork.h"

#include <QSqlQuery>

QString ClearCutoffDate(const QDate &today)
{
    // Period ends are stored as text in this same form, so the query can compare them directly. On
    // 1 August 2004 the cut-off is "20040131", and a period that ended that day is just offered.
    return today.addDays(-183).toString(QStringLiteral("yyyyMMdd"));
}

QString ClearListDate(const QString &date)
{
    return date.left(4) + QStringLiteral("年") + date.mid(4, 2) + QStringLiteral("月") + date.mid(6, 2) + QStringLiteral("日");
}

QList<TOldPeriod> ListOldPeriods(const QString &cutoffDate, mv::Connection &conn)
{
    QList<TOldPeriod> periods;
    // The tick rule of the list runs from the top, so the oldest period comes first.
    QSqlQuery q = conn.query(QStringLiteral(" select f_jzq,f_qsrq,f_jsrq from tbXtJzq where f_jsrq <=? order by f_jzq"), {cutoffDate});
    while (q.next())
        periods.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed()});
    return periods;
}

TServiceResult ClearOldPeriods(mv::Connection &conn, const QStringList &periods, const QString &cutoffDate, const QStringList &tableNames,
                               const TClearProgress &progress)
{
    QStringList offered;
    try {
        for (const TOldPeriod &p : ListOldPeriods(cutoffDate, conn))
            offered.append(p.period);
    } catch (const mv::DbError &e) {
        return TServiceResult::failed(DatabaseFailureMessage(e, QStringLiteral("清除数据失败！")));
    }
    // A period code is later searched for inside table names, where an empty text would match all
    // of them.
    for (const QString &period : periods)
        if (!mv::isPeriodCode(period) || !offered.contains(period))
            return TServiceResult::refused(QStringLiteral("会计期间“%1”不能清除").arg(period));
    for (const QString &period : periods) {
        const TServiceResult cleared = RunUnitOfWork(
            conn,
            [&](mv::Connection &c) {
                for (const QString &table : tableNames) {
                    // Tables of other periods still report an empty text, so the gauge reaches its
                    // maximum.
                    if (!table.contains(period)) {
                        if (progress)
                            progress(QString());
                        continue;
                    }
                    if (progress)
                        progress(QStringLiteral("正在删除") + table + QStringLiteral("..."));
                    DropTableQuietly(c, table);
                }
                DropMaterialNameIndex(period, c);
                RunMaintenanceStep(c, QStringLiteral("delete from tbxtjzq where f_jzq=?"), {period});
                return TServiceResult::done();
            },
            QStringLiteral("清除会计期间%1的数据失败！").arg(period));
        // Periods committed earlier in the loop stay cleared.
        if (!cleared.ok())
            return cleared;
    }
    return TServiceResult::done();
}
