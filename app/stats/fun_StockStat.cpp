/*
 * Works out opening stock, movements and closing stock per key for a date range by filling three
 * scratch tables and joining them in one grouped query. The small helpers write matching pieces of
 * SQL around the same key and movement columns, so that insert lists, select lists and result
 * fields stay in step. SearchStockRange collects the figures period by period, then adds the
 * conditions and reads the rows. HasClosingStock and HasAnyFigure test single rows of that result
 * and rely on its field names.
 */
#include "fun_StockStat.h"

#include <cmath>

namespace stats {

namespace {

const QString kKeys = QStringLiteral("f_ckbm,f_cwbm,f_clbm,f_pc");
// These prefixes add to stock in net(), those of kOut take from it. MovementColumns() joins both
// lists, so a prefix added to either also becomes a column of the scratch tables, the inserts and
// the result.
const QStringList kIn = {QStringLiteral("rk"), QStringLiteral("yr"), QStringLiteral("sy"), QStringLiteral("qtsr")};
const QStringList kOut = {QStringLiteral("ck"), QStringLiteral("yc"), QStringLiteral("sh"), QStringLiteral("qtzc")};

QString movementTableColumns()
{
    // The key columns are not null because the later joins compare them with "=", and a null
    // equals nothing, not even another null. Source rows therefore go in through sourceKeys(),
    // which turns a missing position or batch into ''.
    QString columns = QStringLiteral("f_ckbm varchar(12) not null, f_cwbm varchar(12) not null, f_clbm varchar(20) not null, "
                                     "f_pc varchar(20) not null");
    for (const QString &c : MovementColumns())
        columns += QStringLiteral(", ") + c + QStringLiteral(" float not null default 0");
    return columns;
}

// The key columns of a totals table as the work tables hold them (no nulls).
QString sourceKeys(TStockGrain grain)
{
    return QStringLiteral("f_ckbm,coalesce(f_cwbm,''),f_clbm,")
           + (grain == TStockGrain::Batch ? QStringLiteral("coalesce(f_pc,'')") : QStringLiteral("''"));
}

QString sourceGroup(TStockGrain grain)
{
    return QStringLiteral(" group by f_ckbm,coalesce(f_cwbm,''),f_clbm")
           + (grain == TStockGrain::Batch ? QStringLiteral(",coalesce(f_pc,'')") : QString());
}

// The sixteen sums of a day table; the batch tables have no other income or expense.
QString movementSums(TStockGrain grain)
{
    QStringList sums;
    for (const QString &c : MovementColumns()) {
        const bool other = c.startsWith(QLatin1String("f_qt"));
        // The constant 0 keeps the place of a column left out for batches, because the insert
        // matches its columns by position only.
        sums << (other && grain == TStockGrain::Batch ? QStringLiteral("0") : TStatSql::NullSum(c));
    }
    return sums.join(QLatin1Char(','));
}

QString sumsByKey(const QString &table)
{
    // The range table gets rows from each period, so one key can occur several times. Summing
    // before the join keeps the opening from being repeated: with an opening of 10 and range rows
    // of 5 and 7, a direct join would count the opening as 20, while this gives one row of 12.
    QStringList sums;
    for (const QString &c : MovementColumns())
        sums << QStringLiteral("sum(%1) as %1").arg(c);
    return QStringLiteral("(select ") + kKeys + QLatin1Char(',') + sums.join(QLatin1Char(',')) + QStringLiteral(" from ") + table
           + QStringLiteral(" group by ") + kKeys + QLatin1Char(')');
}

// The net movement of the aliased sums, quantities ("sl") or amounts ("je").
QString net(const QString &alias, const QString &unit)
{
    // The text starts with " + ", so it has to follow another expression. NullSum matters here: a
    // key without movements has no joined row, and one null would make the whole sum null.
    QString e;
    for (const QString &k : kIn)
        e += QStringLiteral(" + ") + TStatSql::NullSum(alias + QStringLiteral(".f_") + k + unit);
    for (const QString &k : kOut)
        e += QStringLiteral(" - ") + TStatSql::NullSum(alias + QStringLiteral(".f_") + k + unit);
    return e;
}

QString joinOnKeys(const QString &alias)
{
    return QStringLiteral(" on %1.f_ckbm = yhj.f_ckbm and %1.f_cwbm = yhj.f_cwbm and %1.f_clbm = yhj.f_clbm and %1.f_pc = yhj.f_pc")
        .arg(alias);
}

} // namespace

const QStringList &MovementColumns()
{
    static const QStringList columns = [] {
        QStringList c;
        for (const QString &k : kIn + kOut)
            c << QStringLiteral("f_") + k + QStringLiteral("sl") << QStringLiteral("f_") + k + QStringLiteral("je");
        return c;
    }();
    return columns;
}

TStatRows SearchStockRange(mv::Connection &conn, const TStockRangeConditions &c, TStockGrain grain, const QString &currentPeriod,
                           const QString &workBase)
{
    const TStatSql sql(conn.kind());
    const QStringList periods = PeriodsInRange(conn, c.beginDate, c.endDate);
    TStatRows result;
    if (periods.isEmpty())
        return result;

    // Has to live until ReadRows has finished, as its destructor removes the tables the final
    // query reads.
    TStatWorkTables work(conn, workBase);
    result.workBase = work.base();
    const QString before = work.Create(QStringLiteral("qc_kcrhj"), movementTableColumns());
    const QString range = work.Create(QStringLiteral("_kcrhj"), movementTableColumns());
    const QString opening = work.Create(
        QStringLiteral("_kcyhj"),
        QStringLiteral("f_ckbm varchar(12) not null, f_cwbm varchar(12) not null, f_clbm varchar(20) not null, "
                       "f_pc varchar(20) not null, f_qcsl float not null default 0, f_qcje float not null default 0"));
    // Each period looks its keys up in the opening table.
    work.Index(opening, kKeys);
    const QString dayTable = grain == TStockGrain::Batch ? QStringLiteral("_clrpc") : QStringLiteral("_clrhj");
    const QString periodTable = grain == TStockGrain::Batch ? QStringLiteral("_clypc") : QStringLiteral("_clyhj");
    const QString movementInsert = QStringLiteral(" (") + kKeys + QLatin1Char(',') + MovementColumns().join(QLatin1Char(','))
                                   + QStringLiteral(") select ") + sourceKeys(grain) + QLatin1Char(',') + movementSums(grain)
                                   + QStringLiteral(" from ");
    for (int i = 0; i < periods.size(); ++i) {
        const QString days = mv::periodTable(periods[i], dayTable);
        const QString totals = mv::periodTable(periods[i], periodTable);
        // Dates are YYYYMMDD text, whose text order is also date order. For 20240215 to 20240310
        // over two monthly periods, the first pass adds 15 to 29 February and the second 1 to 10
        // March, as separate rows for a key that moved in both.
        conn.run(QStringLiteral("insert into ") + range + movementInsert + days + QStringLiteral(" where f_rq >= ? and f_rq <= ?")
                     + sourceGroup(grain),
                 {c.beginDate, c.endDate});
        // Periods come earliest first, so the days before the range that matter lie in the first
        // one. In the example its opening plus 1 to 14 February makes the stock at the begin date;
        // adding a later period's opening would count the same stock again.
        if (i == 0) {
            conn.run(QStringLiteral("insert into ") + before + movementInsert + days + QStringLiteral(" where f_rq < ?")
                         + sourceGroup(grain),
                     {c.beginDate});
            conn.run(QStringLiteral("insert into ") + opening + QStringLiteral(" (") + kKeys + QStringLiteral(",f_qcsl,f_qcje) select ")
                     + sourceKeys(grain) + QStringLiteral(",coalesce(f_qcsl,0),coalesce(f_qcje,0) from ") + totals);
        }
        // Keys of this period that have no opening row yet start from zero.
        conn.run(
            QStringLiteral("insert into ") + opening + QStringLiteral(" (") + kKeys + QStringLiteral(",f_qcsl,f_qcje) select distinct ")
            + sourceKeys(grain) + QStringLiteral(",0,0 from ") + totals + QStringLiteral(" yhj where not exists (select 1 from ") + opening
            + QStringLiteral(" yhj1 where yhj1.f_ckbm = yhj.f_ckbm and yhj1.f_cwbm = coalesce(yhj.f_cwbm,'') and yhj1.f_clbm = yhj.f_clbm")
            + (grain == TStockGrain::Batch ? QStringLiteral(" and yhj1.f_pc = coalesce(yhj.f_pc,''))") : QStringLiteral(")")));
    }

    // Closing builds on opening. With a period opening of 10, then 5 in and 3 out before the begin
    // date, the opening is 12; 4 in and 6 out within the range give a closing of 10.
    const QString qcsl = TStatSql::NullSum(QStringLiteral("yhj.f_qcsl")) + net(QStringLiteral("qckcrhj"), QStringLiteral("sl"));
    const QString qcje = TStatSql::NullSum(QStringLiteral("yhj.f_qcje")) + net(QStringLiteral("qckcrhj"), QStringLiteral("je"));
    const QString qmsl = qcsl + net(QStringLiteral("kcrhj"), QStringLiteral("sl"));
    const QString qmje = qcje + net(QStringLiteral("kcrhj"), QStringLiteral("je"));
    QStringList movements;
    for (const QString &m : MovementColumns())
        movements << TStatSql::NullSum(QStringLiteral("kcrhj.") + m) + QStringLiteral(" as ") + m;
    // Both archives are left-joined, so a key they lack stays in the result with null names. A
    // condition in force on one of their columns drops it, since a null matches no pattern.
    const QString ckda = mv::periodTable(currentPeriod, QStringLiteral("_ckda"));
    const QString clda = mv::periodTable(currentPeriod, QStringLiteral("_clda"));

    TStatStatement s;
    // Archive columns go through max() because the grouping is by key alone. The unit cost is
    // closing amount over closing quantity, say 50 / 10 = 5; a quantity within 0.0001 of zero
    // gives 0, which avoids dividing by zero or by a rounding remainder.
    s.sql = QStringLiteral(
                "select yhj.f_ckbm, max(ckda.f_ckmc) as f_ckmc, yhj.f_cwbm, yhj.f_pc, yhj.f_clbm, max(clda.f_clmc) as f_clmc,"
                " max(clda.f_clhh) as f_clhh, max(clda.f_cltm) as f_cltm, max(clda.f_ggxh) as f_ggxh, max(clda.f_clcd) as f_clcd,"
                " max(clda.f_jldw1) as f_jldw, max(clda.f_clsl) as f_clsl, max(clda.f_zhjj) as f_zhjj, max(clda.f_jhcb) as f_jhcb, ")
            + qcsl + QStringLiteral(" as f_qcsl, ") + qcje + QStringLiteral(" as f_qcje, ") + movements.join(QStringLiteral(", "))
            + QStringLiteral(", ") + qmsl + QStringLiteral(" as f_qmsl, ") + qmje + QStringLiteral(" as f_qmje, (case when abs(") + qmsl
            + QStringLiteral(") < 0.0001 then 0 else (") + qmje + QStringLiteral(") / (") + qmsl + QStringLiteral(") end) as f_cbdj")
            + QStringLiteral(" from (select ") + kKeys + QStringLiteral(", sum(f_qcsl) as f_qcsl, sum(f_qcje) as f_qcje from ") + opening
            + QStringLiteral(" group by ") + kKeys + QStringLiteral(") yhj") + QStringLiteral(" left join ") + ckda
            + QStringLiteral(" ckda on ckda.f_ckbm = yhj.f_ckbm left join ") + clda + QStringLiteral(" clda on clda.f_clbm = yhj.f_clbm")
            + QStringLiteral(" left join ") + sumsByKey(before) + QStringLiteral(" qckcrhj") + joinOnKeys(QStringLiteral("qckcrhj"))
            + QStringLiteral(" left join ") + sumsByKey(range) + QStringLiteral(" kcrhj") + joinOnKeys(QStringLiteral("kcrhj"))
            + QStringLiteral(" where 1 = 1");
    // Each of these calls appends its text and its values together, which keeps s.values in the
    // order of the marks; the statement has no mark before this point.
    s.sql += StoreRoomFilter(sql, QStringLiteral("yhj.f_ckbm"), c.store, s.values);
    s.sql += StoreNameFilter(sql, QStringLiteral("ckda.f_ckmc"), QStringLiteral("ckda.f_ckbm"), c.storeName, s.values);
    s.sql += PrefixConditions(sql,
                              {{QStringLiteral("yhj.f_cwbm"), &c.position},
                               {QStringLiteral("yhj.f_pc"), &c.batch},
                               {QStringLiteral("yhj.f_clbm"), &c.material},
                               {QStringLiteral("clda.f_clmc"), &c.materialName},
                               {QStringLiteral("clda.f_clhh"), &c.itemNumber},
                               {QStringLiteral("clda.f_ggxh"), &c.sizeModel}},
                              s.values);
    s.sql += QStringLiteral(" group by yhj.f_ckbm, yhj.f_cwbm, yhj.f_pc, yhj.f_clbm order by yhj.f_ckbm");

    TStatRows rows = ReadRows(conn, s);
    rows.workBase = result.workBase;
    return rows; // the work tables go with the rollback
}

bool HasClosingStock(const TStatRows &rows, int row)
{
    // Either figure is enough: an amount left over on a quantity of 0 keeps the row.
    return rows.number(row, QStringLiteral("f_qmsl")) != 0 || rows.number(row, QStringLiteral("f_qmje")) != 0;
}

bool HasAnyFigure(const TStatRows &rows, int row)
{
    // Works on a copy, so the shared list is not extended. Including the movements keeps a row
    // with 5 in and 5 out whose opening and closing are both 0.
    QStringList figures = MovementColumns();
    figures << QStringLiteral("f_qcsl") << QStringLiteral("f_qcje") << QStringLiteral("f_qmsl") << QStringLiteral("f_qmje");
    for (const QString &f : figures)
        if (rows.number(row, f) != 0)
            return true;
    return false;
}

} // namespace stats
