#include "fun_StockSnapshot.h"

#include "Database.h"
#include "fun_BillSave.h"
#include "fun_MaintenanceSql.h"
#include "fun_SearchHelpers.h"
#include "fun_UnitOfWork.h"

#include <QDebug>
#include <QStringList>

namespace {

QStringList keyColumns(bool batch)
{
    QStringList keys{QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm"), QStringLiteral("f_clbm")};
    if (batch)
        keys << QStringLiteral("f_pc");
    return keys;
}

// The pairs that add to the book stock and those that take from it; the batch tables have
// no other income or expense.
QStringList incoming(bool batch)
{
    QStringList p{QStringLiteral("rk"), QStringLiteral("yr"), QStringLiteral("sy")};
    if (!batch)
        p << QStringLiteral("qtsr");
    return p;
}

QStringList outgoing(bool batch)
{
    QStringList p{QStringLiteral("ck"), QStringLiteral("yc"), QStringLiteral("sh")};
    if (!batch)
        p << QStringLiteral("qtzc");
    return p;
}

// " and <condition>" for a filter on the column, or nothing for an empty filter.
QString filterTerm(const QString &filter, const QString &column, QVariantList &values, mv::DbKind kind)
{
    if (filter.isEmpty())
        return QString();
    return BuildCodeConditionNoAlias(filter, column, values, kind);
}

} // namespace

QString PeriodOfDate(mv::Connection &conn, const QString &date)
{
    const QVariant v = conn.scalar(QStringLiteral("select max(f_jzq) from TbXtJzq where f_qsrq<=? and f_jsrq>=?"), {date, date});
    const QString period = v.isNull() ? QString() : v.toString();
    return mv::isPeriodCode(period) ? period : QString();
}

QString CheckSnapshotDate(const QString &date, const QString &periodStart, const QString &today)
{
    if (date < periodStart)
        return QStringLiteral("输入的日期不能小于当前期的第一天!");
    if (date > today)
        return QStringLiteral("输入的日期不能大于当前日期!");
    return QString();
}

QString BuildSnapshotDeleteSql(const QString &period, const TSnapshotRequest &request, QVariantList &values, mv::DbKind kind)
{
    values << request.date;
    return QStringLiteral("delete from ") + mv::periodTable(period, QStringLiteral("_pdxz")) + QStringLiteral(" where f_pdrq=?")
           + filterTerm(request.storeFilter, QStringLiteral("f_ckbm"), values, kind)
           + filterTerm(request.materialFilter, QStringLiteral("f_clbm"), values, kind);
}

QString BuildSnapshotInsertSql(const QString &period, const TSnapshotRequest &request, QVariantList &values, mv::DbKind kind)
{
    const bool batch = request.batchAccounting;
    const QStringList keys = keyColumns(batch);
    const QString keyList = keys.join(QLatin1Char(','));
    const QString opening = mv::periodTable(period, batch ? QStringLiteral("_clypc") : QStringLiteral("_clyhj"));
    const QString daily = mv::periodTable(period, batch ? QStringLiteral("_clrpc") : QStringLiteral("_clrhj"));

    QStringList sums, quantity, amount, join;
    for (const QString &p : incoming(batch) + outgoing(batch))
        sums << QStringLiteral("sum(f_%1sl) as f_%1sl,sum(f_%1je) as f_%1je").arg(p);
    quantity << QStringLiteral("o.f_qcsl");
    amount << QStringLiteral("o.f_qcje");
    for (const QString &p : incoming(batch)) {
        quantity << QStringLiteral("+coalesce(m.f_%1sl,0)").arg(p);
        amount << QStringLiteral("+coalesce(m.f_%1je,0)").arg(p);
    }
    for (const QString &p : outgoing(batch)) {
        quantity << QStringLiteral("-coalesce(m.f_%1sl,0)").arg(p);
        amount << QStringLiteral("-coalesce(m.f_%1je,0)").arg(p);
    }
    for (const QString &k : keys)
        join << QStringLiteral("m.%1=o.%1").arg(k);

    // The average price: 0 for no stock; without batch accounting a negative one gives way
    // to the last purchase price.
    const QString price = batch ? QStringLiteral("case when s.zmsl=0 then 0.0 else s.zmje/s.zmsl end")
                                : QStringLiteral("case when s.zmsl=0 then 0.0 when s.zmje/s.zmsl<0 then s.zhjj else s.zmje/s.zmsl end");
    values << request.date << request.operatorCode << request.date;
    QString sql = QStringLiteral("insert into ") + mv::periodTable(period, QStringLiteral("_pdxz"))
                  + QStringLiteral(
                      "(f_pdrq,f_ckbm,f_cwbm,f_clbm,f_czy,f_zmsl,f_zmje,f_zmdj,f_zhjj,f_pc) select ?,s.f_ckbm,s.f_cwbm,s.f_clbm,?,"
                      "s.zmsl,s.zmje,")
                  + price + QStringLiteral(",s.zhjj,s.f_pc from (select o.f_ckbm,o.f_cwbm,o.f_clbm,")
                  + (batch ? QStringLiteral("o.f_pc") : QStringLiteral("'' as f_pc")) + QLatin1Char(',') + quantity.join(QString())
                  + QStringLiteral(" as zmsl,") + amount.join(QString())
                  + QStringLiteral(" as zmje,coalesce(clda.f_zhjj,0) as zhjj from (select ") + keyList
                  + QStringLiteral(",sum(f_qcsl) as f_qcsl,sum(f_qcje) as f_qcje from ") + opening + QStringLiteral(" group by ") + keyList
                  + QStringLiteral(") o left join (select ") + keyList + QLatin1Char(',') + sums.join(QLatin1Char(','))
                  + QStringLiteral(" from ") + daily + QStringLiteral(" where f_rq<=? group by ") + keyList + QStringLiteral(") m on ")
                  + join.join(QStringLiteral(" and ")) + QStringLiteral(" left join ") + mv::periodTable(period, QStringLiteral("_clda"))
                  + QStringLiteral(" clda on clda.f_clbm=o.f_clbm where 1=1");
    sql += filterTerm(request.storeFilter, QStringLiteral("o.f_ckbm"), values, kind);
    sql += filterTerm(request.materialFilter, QStringLiteral("o.f_clbm"), values, kind);
    return sql + QStringLiteral(") s");
}

TServiceResult TakeBookSnapshot(mv::Connection &conn, const TSnapshotRequest &request)
{
    QString failure;
    return RunUnitOfWork(
        conn,
        [&](mv::Connection &conn) {
            failure = QStringLiteral("数据删除异常!");
            const QString period = PeriodOfDate(conn, request.date);
            if (period.isEmpty())
                return TServiceResult::refused(QStringLiteral("盘点日期不在任何会计期内"));
            QVariantList del, ins;
            const QString deleteSql = BuildSnapshotDeleteSql(period, request, del, conn.kind());
            const QString insertSql = BuildSnapshotInsertSql(period, request, ins, conn.kind());
            RunMaintenanceStep(conn, deleteSql, del);
            failure = QStringLiteral("数据插入异常!");
            RunMaintenanceStep(conn, insertSql, ins);
            return TServiceResult::done();
        },
        [&](const mv::DbError &e) {
            qWarning().noquote() << "book snapshot failed:" << e.logText();
            return failure;
        },
        TUnitStart::Afresh);
}
