/*
 * Runs three searches: goods issued to departments and projects over a date range, stock above or
 * below its limit in one period, and batches that expire within a number of days. Each ends in one
 * statement whose conditions append SQL text and bound values side by side, so both must be added
 * in the same order. On-hand stock is the period opening plus the net of the day movements, with
 * day rows summed per key before they are joined. Only the shelf-life search needs a scratch
 * table, where it first sorts out unusable production dates.
 */
#include "fun_StockWarnings.h"

#include "RowFlag.h"
#include "FixedValues.h"
#include "var_GlobeUnit.h"

#include <QDate>
#include <QSqlQuery>

namespace stats {

// A project condition with exactly this text is no pattern: BuildDepartGetStatSql turns it into a
// test for an empty or null project code and binds no value for it.
const QString kNoProjectText = QStringLiteral("不属于任何项目");

namespace {

QString materialExtras(const QString &alias)
{
    // Both callers group by material code, so these archive columns need max() to be selectable.
    // The list has no comma at either end; the caller adds them.
    return QStringLiteral("max(%1.f_clhh) as f_clhh, max(%1.f_cltm) as f_cltm, max(%1.f_ggxh) as f_ggxh, max(%1.f_clcd) as f_clcd,"
                          " max(%1.f_jldw1) as f_jldw, max(%1.f_clsl) as f_clsl")
        .arg(alias);
}

// The store rooms of the archive whose name begins with the condition's text.
QString storeNameIn(const TStatSql &sql, const QString &codeColumn, const QString &archive, const TStatCondition &name,
                    QVariantList &values)
{
    if (!name.inForce())
        return QString();
    // PrefixLike begins with " and ", so "1 = 1" gives it something to follow. Being a subselect,
    // this also works in statements that do not join the store-room archive.
    return QStringLiteral(" and ") + codeColumn + QStringLiteral(" in (select f_ckbm from ") + archive + QStringLiteral(" where 1 = 1")
           + sql.PrefixLike(QStringLiteral("f_ckmc"), name.text, values) + QStringLiteral(")");
}

} // namespace

// Makes one grouped select per period and chains them. Each period is grouped by itself, so a
// department with issues in two periods comes back in separate rows. An empty period list would
// give an empty statement.
TStatStatement BuildDepartGetStatSql(mv::DbKind kind, const TDepartGetConditions &c, const QStringList &periods, bool costWithTax)
{
    const TStatSql sql(kind);
    // The line's own codes make the groups, so a line whose department, material or cost
    // item the archive lacks still counts, under its code.
    QString keys;
    QString group;
    // byDepartment alone groups by department, byProject alone by project, both by department and
    // project, and neither by department, material and project. The material can start with a
    // comma because the department always precedes it.
    if (c.byDepartment || !c.byProject) {
        keys += QStringLiteral("clck.f_bmbm as f_bmbm, max(bmda.f_bmmc) as f_bmmc, ");
        group += QStringLiteral("clck.f_bmbm");
    }
    if (!c.byDepartment && !c.byProject) {
        keys += QStringLiteral("clck.f_clbm as f_clbm, max(clda.f_clmc) as f_clmc, ");
        group += QStringLiteral(", clck.f_clbm");
    }
    if (c.byProject || !c.byDepartment) {
        keys += QStringLiteral("coalesce(clck.f_xmbm,'') as f_xmbm, max(xmda.f_xmmc) as f_xmmc, ");
        group += (group.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("coalesce(clck.f_xmbm,'')");
    }
    // A cost of 100 at a rate of 13 gives 113. The divisor is 100.0 because 13/100 in whole
    // numbers would be 0. A null result counts as 0.
    const QString cost = costWithTax ? QStringLiteral("coalesce(clck.f_cb*(1+clda.f_clsl/100.0),0)")
                                     : QStringLiteral("coalesce(clck.f_cb,0)");
    const QString quantity = QStringLiteral("sum(coalesce(clck.f_bzsl,0))");

    TStatStatement s;
    QStringList parts;
    for (const QString &p : periods) {
        // The archives are those of the same period as the lines. The unit cost is total cost over
        // total quantity, say 50 / 4 = 12.5; a total quantity of 0 is replaced by 1, so a cost of
        // 5 on quantities of 10 and -10 shows as 5.
        QString part = QStringLiteral("select ") + keys + quantity + QStringLiteral(" as f_cksl, sum(") + cost
                       + QStringLiteral(") as f_ckcb, sum(") + cost + QStringLiteral(") / (case when ") + quantity
                       + QStringLiteral(" = 0 then 1 else ") + quantity + QStringLiteral(" end) as f_cbdj from ")
                       + mv::periodTable(p, QStringLiteral("_clck")) + QStringLiteral(" clck left join ")
                       + mv::periodTable(p, QStringLiteral("_bmda")) + QStringLiteral(" bmda on bmda.f_bmbm = clck.f_bmbm left join ")
                       + mv::periodTable(p, QStringLiteral("_clda")) + QStringLiteral(" clda on clda.f_clbm = clck.f_clbm left join ")
                       + mv::periodTable(p, QStringLiteral("_xmcbda")) + QStringLiteral(" xmda on xmda.f_xmbm = clck.f_xmbm")
                       + QStringLiteral(" where clck.f_ckrq >= ? and clck.f_ckrq <= ? and clck.f_scbz = '" MV_ROW_LIVE "'");
        s.values << c.beginDate << c.endDate;
        part += PrefixConditions(sql,
                                 {{QStringLiteral("clck.f_bmbm"), &c.department},
                                  {QStringLiteral("bmda.f_bmmc"), &c.departmentName},
                                  {QStringLiteral("clck.f_clbm"), &c.material},
                                  {QStringLiteral("clda.f_clmc"), &c.materialName},
                                  {QStringLiteral("clck.f_ckbm"), &c.store}},
                                 s.values);
        part += storeNameIn(sql, QStringLiteral("clck.f_ckbm"), mv::periodTable(p, QStringLiteral("_ckda")), c.storeName, s.values);
        if (c.position.inForce())
            part += sql.PrefixLike(QStringLiteral("clck.f_cwbm"), c.position.text, s.values);
        if (c.project.inForce())
            part += c.project.text == kNoProjectText ? QStringLiteral(" and coalesce(clck.f_xmbm,'') = ''")
                                                     : sql.PrefixLike(QStringLiteral("clck.f_xmbm"), c.project.text, s.values);
        // The special text tests the project code here too, not the name, so a code the archive
        // lacks does not count as having no project. Other text may stand anywhere in the name,
        // unlike the prefix matches above.
        if (c.projectName.inForce())
            part += c.projectName.text == kNoProjectText ? QStringLiteral(" and coalesce(clck.f_xmbm,'') = ''")
                                                         : sql.ContainsLike(QStringLiteral("xmda.f_xmmc"), c.projectName.text, s.values);
        part += QStringLiteral(" group by ") + group;
        parts << part;
    }
    s.sql = parts.join(QStringLiteral(" union all "));
    return s;
}

TStatRows SearchDepartGetStat(mv::Connection &conn, const TDepartGetConditions &c, const QString &currentPeriod, bool costWithTax)
{
    QStringList periods = PeriodsInRange(conn, c.beginDate, c.endDate);
    // Falling back to the current period keeps the statement from being empty; its date test still
    // applies.
    if (periods.isEmpty())
        periods << currentPeriod;
    return ReadRows(conn, BuildDepartGetStatSql(conn.kind(), c, periods, costWithTax));
}

// Compares the stock of a store room and material, summed over positions, with the limit in the
// material archive. A position condition narrows the stock before it is summed, while the limit
// stays whole.
TStatRows SearchStockWarning(mv::Connection &conn, const TStockWarningConditions &c, const QString &P, bool maximum)
{
    const TStatSql sql(conn.kind());
    const QString limit = maximum ? QStringLiteral("clda.f_zgkc") : QStringLiteral("clda.f_zdkc");
    QString onHand = TStatSql::NullSum(QStringLiteral("yhj.f_qcsl"));
    for (const char *k : {"rk", "sy", "yr", "qtsr"})
        onHand += QStringLiteral(" + ") + TStatSql::NullSum(QStringLiteral("rhj.f_%1sl").arg(QLatin1String(k)));
    for (const char *k : {"ck", "sh", "yc", "qtzc"})
        onHand += QStringLiteral(" - ") + TStatSql::NullSum(QStringLiteral("rhj.f_%1sl").arg(QLatin1String(k)));
    // The brackets matter where stock is subtracted from the limit: with an opening of 3 and 4 in
    // against a limit of 10, 10 - (3 + 4) gives 3, but without them the result would be 11.
    onHand = QLatin1Char('(') + onHand + QLatin1Char(')');
    QStringList rhjSums;
    for (const char *k : {"rk", "ck", "sy", "sh", "yr", "yc", "qtsr", "qtzc"})
        rhjSums << QStringLiteral("sum(f_%1sl) as f_%1sl").arg(QLatin1String(k));

    TStatStatement s;
    // Day rows are summed per store room, position and material before the join; otherwise an
    // opening of 10 with three day rows would count as 30. The coalesce on both sides lets a null
    // position match an empty one.
    s.sql = QStringLiteral("select yhj.f_ckbm, max(ckda.f_ckmc) as f_ckmc, yhj.f_clbm, max(clda.f_clmc) as f_clmc, ")
            + materialExtras(QStringLiteral("clda")) + QStringLiteral(", ") + onHand + QStringLiteral(" as f_dqkc, ") + limit
            + (maximum ? QStringLiteral(" as f_zgkc, ") + onHand + QStringLiteral(" - clda.f_zgkc as f_ccsl")
                       : QStringLiteral(" as f_zdkc, clda.f_zdkc - ") + onHand + QStringLiteral(" as f_qssl"))
            + QStringLiteral(" from ") + mv::periodTable(P, QStringLiteral("_clyhj"))
            + QStringLiteral(" yhj left join (select f_ckbm, coalesce(f_cwbm,'') as f_cwbm, f_clbm, ") + rhjSums.join(QStringLiteral(", "))
            + QStringLiteral(" from ") + mv::periodTable(P, QStringLiteral("_clrhj"))
            + QStringLiteral(
                " group by f_ckbm, coalesce(f_cwbm,''), f_clbm) rhj on rhj.f_ckbm = yhj.f_ckbm and rhj.f_cwbm = coalesce(yhj.f_cwbm,'')"
                " and rhj.f_clbm = yhj.f_clbm left join ")
            + mv::periodTable(P, QStringLiteral("_ckda")) + QStringLiteral(" ckda on ckda.f_ckbm = yhj.f_ckbm left join ")
            + mv::periodTable(P, QStringLiteral("_clda")) + QStringLiteral(" clda on clda.f_clbm = yhj.f_clbm where 1 = 1");
    s.sql += StoreRoomFilter(sql, QStringLiteral("yhj.f_ckbm"), c.store, s.values);
    s.sql += StoreNameFilter(sql, QStringLiteral("ckda.f_ckmc"), QStringLiteral("ckda.f_ckbm"), c.storeName, s.values);
    s.sql += PrefixConditions(sql,
                              {{QStringLiteral("yhj.f_clbm"), &c.material},
                               {QStringLiteral("clda.f_clmc"), &c.materialName},
                               {QStringLiteral("clda.f_clhh"), &c.itemNumber},
                               {QStringLiteral("yhj.f_cwbm"), &c.position}},
                              s.values);
    // The comparison is strict, so stock equal to its limit is not listed. A material with a null
    // limit, or missing from the archive, makes the comparison null and drops out as well.
    s.sql += QStringLiteral(" group by yhj.f_ckbm, yhj.f_clbm, ") + limit + QStringLiteral(" having ") + onHand
             + (maximum ? QStringLiteral(" > ") : QStringLiteral(" < ")) + limit + QStringLiteral(" order by yhj.f_ckbm, yhj.f_clbm");
    return ReadRows(conn, s);
}

// Copies the usable batches of period P into a scratch table, removes dates that name no day, and
// only then computes the days left, because the result query does date arithmetic on the
// production dates it finds there.
TStatRows SearchShelfLife(mv::Connection &conn, const TShelfLifeConditions &c, const QString &P, const QString &today,
                          const QString &workBase)
{
    const TStatSql sql(conn.kind());
    TStatWorkTables work(conn, workBase);
    static const QStringList kFigures = {
        QStringLiteral("f_qcsl"), QStringLiteral("f_qcje"), QStringLiteral("f_rksl"), QStringLiteral("f_rkje"), QStringLiteral("f_cksl"),
        QStringLiteral("f_ckje"), QStringLiteral("f_yrsl"), QStringLiteral("f_yrje"), QStringLiteral("f_ycsl"), QStringLiteral("f_ycje"),
        QStringLiteral("f_sysl"), QStringLiteral("f_syje"), QStringLiteral("f_shsl"), QStringLiteral("f_shje")};
    QString columns = QStringLiteral(
        "f_ckbm varchar(12) not null, f_cwbm varchar(12) not null, f_clbm varchar(20) not null, f_pc varchar(20) not null");
    QStringList copied;
    for (const QString &f : kFigures) {
        columns += QStringLiteral(", ") + f + QStringLiteral(" float not null default 0");
        copied << QStringLiteral("coalesce(%1,0)").arg(f);
    }
    columns += QStringLiteral(", f_rkrq varchar(12) not null, f_scrq varchar(12) not null, f_bzq int not null default 0");
    const QString table = work.Create(QStringLiteral("_clypc"), columns);
    // Named columns, and every batch with an eight-digit production date and a shelf life:
    // opening-stock batches have no in-store date and are warned of like any other, while a
    // material kept without a shelf life (0 days) never expires.
    QString digits = QStringLiteral("f_scrq");
    // Nested replaces strip the digits 0 to 9, which tests for digits without pattern matching.
    // "20230105" leaves '' and passes; "2023-1-5" is also eight characters long but leaves "--"
    // and stays out.
    for (char d = '0'; d <= '9'; ++d)
        digits = QStringLiteral("replace(%1,'%2','')").arg(digits).arg(QLatin1Char(d));
    try {
        // Null store rooms and materials are left out because the table refuses nulls and one such
        // row would fail the whole insert. A null production date or shelf life fails its
        // comparison and stays out too.
        conn.run(QStringLiteral("insert into ") + table + QStringLiteral(" (f_ckbm,f_cwbm,f_clbm,f_pc,") + kFigures.join(QLatin1Char(','))
                 + QStringLiteral(",f_rkrq,f_scrq,f_bzq) select f_ckbm,coalesce(f_cwbm,''),f_clbm,coalesce(f_pc,''),")
                 + copied.join(QLatin1Char(',')) + QStringLiteral(",coalesce(f_rkrq,''),f_scrq,f_bzq from ")
                 + mv::periodTable(P, QStringLiteral("_clypc"))
                 + QStringLiteral(" where f_scrq <> '" MV_OPEN_END_DATE "' and length(f_scrq) = 8 and ") + digits
                 + QStringLiteral(" = '' and f_bzq > 0 and f_ckbm is not null and f_clbm is not null"));
        // Eight digits that name no day ("20230231") have no expiry; the server would refuse
        // the whole search over them.
        QStringList invalid;
        {
            // Bad dates are gathered first and deleted after the query object has gone out of
            // scope, so no delete runs while the table is still being read.
            QSqlQuery dates = conn.query(QStringLiteral("select distinct f_scrq from ") + table);
            while (dates.next())
                if (!QDate::fromString(dates.value(0).toString(), QStringLiteral("yyyyMMdd")).isValid())
                    invalid << dates.value(0).toString();
        }
        for (const QString &d : invalid)
            conn.run(QStringLiteral("delete from ") + table + QStringLiteral(" where f_scrq = ?"), {d});
    } catch (const mv::DbError &e) {
        // Failures while filling and cleaning become fill errors; one from ReadRows below keeps
        // its own type.
        throw TStatFillError(e);
    }

    // A batch without an in-store date shows none.
    auto dashed = [](const QString &col) {
        return QStringLiteral("case when %1 = '' then '' else substr(%1,1,4)||'-'||substr(%1,5,2)||'-'||substr(%1,7,2) end").arg(col);
    };
    // A batch made on 2023-01-05 with a shelf life of 30 days expires on 2023-02-04, so on
    // 2023-01-25 it has 10 days left. Past the expiry the number is negative, so expired batches
    // also pass the "<=" test for any warning time of 0 or more.
    const QString expiry = sql.DayValue(QStringLiteral("ypc.f_scrq")) + QStringLiteral(" + ypc.f_bzq");
    const QString daysLeft = sql.DaysBetween(expiry, sql.BoundDayValue());
    QString onHand = TStatSql::NullSum(QStringLiteral("ypc.f_qcsl"));
    for (const char *k : {"rk", "yr", "sy"})
        onHand += QStringLiteral(" + ") + TStatSql::NullSum(QStringLiteral("rpc.f_%1sl").arg(QLatin1String(k)));
    for (const char *k : {"ck", "yc", "sh"})
        onHand += QStringLiteral(" - ") + TStatSql::NullSum(QStringLiteral("rpc.f_%1sl").arg(QLatin1String(k)));

    TStatStatement s;
    s.sql =
        QStringLiteral("select ypc.f_ckbm, ypc.f_cwbm, ypc.f_clbm, max(clda.f_clmc) as f_clmc, ") + materialExtras(QStringLiteral("clda"))
        + QStringLiteral(", ypc.f_pc, ") + onHand + QStringLiteral(" as f_dqkc, ") + dashed(QStringLiteral("ypc.f_rkrq"))
        + QStringLiteral(" as f_rkrq, ") + dashed(QStringLiteral("ypc.f_scrq")) + QStringLiteral(" as f_scrq, ypc.f_bzq, ")
        + sql.DayText(sql.DayValue(QStringLiteral("ypc.f_scrq")), QStringLiteral("ypc.f_bzq")) + QStringLiteral(" as f_dqrq, ") + daysLeft
        + QStringLiteral(" as f_jdqts from ") + table
        + QStringLiteral(" ypc left join (select f_ckbm, coalesce(f_cwbm,'') as f_cwbm, f_clbm,"
                         " coalesce(f_pc,'') as f_pc, sum(f_rksl) as f_rksl, sum(f_yrsl) as f_yrsl,"
                         " sum(f_sysl) as f_sysl, sum(f_cksl) as f_cksl, sum(f_ycsl) as f_ycsl,"
                         " sum(f_shsl) as f_shsl from ")
        + mv::periodTable(P, QStringLiteral("_clrpc"))
        + QStringLiteral(
            " group by f_ckbm, coalesce(f_cwbm,''), f_clbm, coalesce(f_pc,'')) rpc on rpc.f_ckbm = ypc.f_ckbm and rpc.f_cwbm = ypc.f_cwbm"
            " and rpc.f_clbm = ypc.f_clbm and rpc.f_pc = ypc.f_pc left join ")
        + mv::periodTable(P, QStringLiteral("_clda")) + QStringLiteral(" clda on clda.f_clbm = ypc.f_clbm where ") + daysLeft
        + QStringLiteral(" <= ?");
    // daysLeft holds one mark and stands in the statement twice, in the select list and in the
    // where clause, so today is bound twice ahead of warningDays. Using it once more would need
    // one more value here.
    s.values << today << today << c.warningDays;
    s.sql += StoreRoomFilter(sql, QStringLiteral("ypc.f_ckbm"), c.store, s.values);
    s.sql += storeNameIn(sql, QStringLiteral("ypc.f_ckbm"), mv::periodTable(P, QStringLiteral("_ckda")), c.storeName, s.values);
    // storeNameIn matches names only, so the operator's store room is added on the code column
    // here, as StoreNameFilter does for SearchStockWarning.
    if (c.storeName.inForce())
        s.sql += sql.PrefixLike(QStringLiteral("ypc.f_ckbm"), g_sOperatorStore, s.values);
    s.sql += PrefixConditions(sql,
                              {{QStringLiteral("ypc.f_clbm"), &c.material},
                               {QStringLiteral("clda.f_clmc"), &c.materialName},
                               {QStringLiteral("clda.f_clhh"), &c.itemNumber},
                               {QStringLiteral("ypc.f_cwbm"), &c.position}},
                              s.values);
    s.sql += QStringLiteral(
        " group by ypc.f_ckbm, ypc.f_cwbm, ypc.f_clbm, ypc.f_pc, ypc.f_rkrq, ypc.f_scrq, ypc.f_bzq order by ypc.f_clbm");
    TStatRows rows = ReadRows(conn, s);
    rows.workBase = work.base();
    // Batches with exactly nothing on hand are dropped once the rows are read; a negative quantity
    // stays listed.
    rows.filter([](const TStatRows &r, int i) { return r.number(i, QStringLiteral("f_dqkc")) != 0; });
    return rows;
}

} // namespace stats
