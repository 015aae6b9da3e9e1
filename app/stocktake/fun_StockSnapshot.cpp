#include "fun_StockSnapshot.h"

#include "Database.h"
#include "RowFlag.h"
#include "fun_BillSave.h"
#include "fun_MaintenanceSql.h"
#include "fun_SearchHelpers.h"
#include "fun_TotalsDecimals.h"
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

// What the automatic adjustment of the count date posted, by key: its live automatic
// profit-and-loss lines of the date (a line's signed quantity and amount are what it added to
// the stock) and the differences it put into the opening. The book of a count date is the
// stock the count is compared with before its own adjustment: taken again after the
// adjustment it gives the same figures, and the adjustment run again takes back what it
// posted and posts the difference against that book once.
QString ownAdjustments(const QString &period, const QString &keyList, const QString &date, QVariantList &values)
{
    values << date << date;
    return QStringLiteral("(select ") + keyList + QStringLiteral(",sum(x_sl) as x_sl,sum(x_je) as x_je from (select ") + keyList
           + QStringLiteral(",f_bzsl as x_sl,f_je as x_je from ") + mv::periodTable(period, QStringLiteral("_clsy"))
           + QStringLiteral(" where f_syrq=? and f_sylx=9 and f_scbz='" MV_ROW_LIVE "' and f_sl<>0 union all select ") + keyList
           + QStringLiteral(",f_spsl-f_zmsl,f_spje-f_zmje from ") + mv::periodTable(period, QStringLiteral("_pdsy"))
           + QStringLiteral(" where f_pdrq=? and f_jzbz=1 and f_jzfa=1) x group by ") + keyList + QLatin1Char(')');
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

QString BuildSnapshotDeleteSql(mv::Connection &conn, const QString &period, const TSnapshotRequest &request, QVariantList &values)
{
    const mv::DbKind kind = conn.kind();
    values << request.date;
    // Each filter binds its values as it is written: one after the other, in the order of the
    // statement's marks.
    QString sql = QStringLiteral("delete from ") + mv::periodTable(period, QStringLiteral("_pdxz")) + QStringLiteral(" where f_pdrq=?");
    sql += filterTerm(request.storeFilter, QStringLiteral("f_ckbm"), values, kind);
    sql += filterTerm(request.materialFilter, QStringLiteral("f_clbm"), values, kind);
    return sql;
}

QString BuildSnapshotInsertSql(mv::Connection &conn, const QString &period, const TSnapshotRequest &request, QVariantList &values)
{
    const bool batch = request.batchAccounting;
    const mv::DbKind kind = conn.kind();
    const QStringList keys = keyColumns(batch);
    const QString keyList = keys.join(QLatin1Char(','));
    const QString opening = mv::periodTable(period, batch ? QStringLiteral("_clypc") : QStringLiteral("_clyhj"));
    const QString daily = mv::periodTable(period, batch ? QStringLiteral("_clrpc") : QStringLiteral("_clrhj"));

    QStringList sums, quantity, amount, join, own;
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
    quantity << QStringLiteral("-coalesce(a.x_sl,0)");
    amount << QStringLiteral("-coalesce(a.x_je,0)");
    for (const QString &k : keys) {
        join << QStringLiteral("m.%1=o.%1").arg(k);
        own << QStringLiteral("a.%1=o.%1").arg(k);
    }

    // The figures at their decimals, as the totals keep them (sums of a float column carry what
    // no figure holds); the average price of those, at the price decimals: 0 for no stock;
    // without batch accounting a negative one gives way to the last purchase price.
    const QString average = RoundedTotal(conn, QStringLiteral("s.zmje/s.zmsl"), DecimalKind::Price);
    const QString price = batch ? QStringLiteral("case when s.zmsl=0 then 0.0 else ") + average + QStringLiteral(" end")
                                : QStringLiteral("case when s.zmsl=0 then 0.0 when s.zmje/s.zmsl<0 then s.zhjj else ") + average
                                      + QStringLiteral(" end");
    values << request.date << request.operatorCode << request.date;
    QString sql = QStringLiteral("insert into ") + mv::periodTable(period, QStringLiteral("_pdxz"))
                  + QStringLiteral(
                      "(f_pdrq,f_ckbm,f_cwbm,f_clbm,f_czy,f_zmsl,f_zmje,f_zmdj,f_zhjj,f_pc) select ?,s.f_ckbm,s.f_cwbm,s.f_clbm,?,"
                      "s.zmsl,s.zmje,")
                  + price + QStringLiteral(",s.zhjj,s.f_pc from (select o.f_ckbm,o.f_cwbm,o.f_clbm,")
                  + (batch ? QStringLiteral("o.f_pc") : QStringLiteral("'' as f_pc")) + QLatin1Char(',')
                  + RoundedTotal(conn, quantity.join(QString()), DecimalKind::Quantity) + QStringLiteral(" as zmsl,")
                  + RoundedTotal(conn, amount.join(QString()), DecimalKind::Amount)
                  + QStringLiteral(" as zmje,coalesce(clda.f_zhjj,0) as zhjj from (select ") + keyList
                  + QStringLiteral(",sum(f_qcsl) as f_qcsl,sum(f_qcje) as f_qcje from ") + opening + QStringLiteral(" group by ") + keyList
                  + QStringLiteral(") o left join (select ") + keyList + QLatin1Char(',') + sums.join(QLatin1Char(','))
                  + QStringLiteral(" from ") + daily + QStringLiteral(" where f_rq<=? group by ") + keyList + QStringLiteral(") m on ")
                  + join.join(QStringLiteral(" and "));
    sql += QStringLiteral(" left join ") + ownAdjustments(period, keyList, request.date, values) + QStringLiteral(" a on ")
           + own.join(QStringLiteral(" and "));
    sql += QStringLiteral(" left join ") + mv::periodTable(period, QStringLiteral("_clda"))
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
            const QString deleteSql = BuildSnapshotDeleteSql(conn, period, request, del);
            const QString insertSql = BuildSnapshotInsertSql(conn, period, request, ins);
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
