/*
 * Works out what is owed to suppliers over a date range: opening, purchases, payments and closing.
 * Daily turnover is first copied into two temporary tables, one for the days before the range and
 * one for the days within it. A single statement then joins both to the opening balances and to
 * the supplier archive, which gives either suppliers or classes as rows. The two archive lookups
 * serve the class view, where they settle which level is listed.
 */
#include "fun_PayableStat.h"

#include "fun_SearchHelpers.h"
#include "var_GlobeUnit.h"

namespace stats {

int GetSupplierClassLevel(mv::Connection &conn, const QString &currentPeriod, const QString &code)
{
    // The minimum over no rows is a null, which becomes 0. The prefix also matches the code
    // itself, so an existing class counts along with everything below it.
    const QVariant v = conn.scalar(QStringLiteral("select min(f_jb) from ") + mv::periodTable(currentPeriod, QStringLiteral("gysda"))
                                       + QStringLiteral(" where ") + mv::textPrefixLike(QStringLiteral("f_gysbm"), conn.kind()),
                                   {mv::likePattern(code, mv::LikeMode::Prefix)});
    return v.isValid() && !v.isNull() ? v.toInt() : 0;
}

bool IsSupplierCodeLeaf(mv::Connection &conn, const QString &currentPeriod, const QString &code)
{
    const QVariant v = conn.scalar(QStringLiteral("select f_mj from ") + mv::periodTable(currentPeriod, QStringLiteral("gysda"))
                                       + QStringLiteral(" where f_gysbm = ?"),
                                   {code});
    // A code that is not in the archive gives no value and so counts as not a leaf.
    return v.isValid() && v.toInt() == 1;
}

TStatRows SearchPayableStat(mv::Connection &conn, const TPayableStatConditions &c, const QString &currentPeriod, const QString &workBase)
{
    TStatWorkTables work(conn, workBase);
    const QString columns = QStringLiteral("f_bmbm varchar(20) not null, f_gysbm varchar(20) not null, f_brrkje float not null, "
                                           "f_brfpje float not null, f_brfk float not null");
    const QString before = work.Create(QStringLiteral("qc_yfrhj"), columns);
    const QString within = work.Create(QStringLiteral("_yfrhj"), columns);
    // A copy that fails is a work table not filled: the window says so in its own words.
    auto copy = [&](const QString &into, const QString &period, const QString &condition, const QVariantList &values) {
        try {
            // Nulls are replaced because the work table's columns are all "not null". One call
            // adds one period's sums, so a pair active in two periods has two rows in the table.
            conn.run(QStringLiteral("insert into ") + into
                         + QStringLiteral(" (f_bmbm,f_gysbm,f_brrkje,f_brfpje,f_brfk) select "
                                          "coalesce(f_bmbm,''),coalesce(f_gysbm,''),coalesce(sum(f_brrkje),0),"
                                          "coalesce(sum(f_brfpje),0),coalesce(sum(f_brfk),0) from ")
                         + mv::periodTable(period, QStringLiteral("yfrhj")) + QStringLiteral(" where ") + condition
                         + QStringLiteral(" group by f_bmbm,f_gysbm"),
                     values);
        } catch (const mv::DbError &e) {
            throw TStatFillError(e);
        }
    };
    const QStringList periods = PeriodsInRange(conn, c.beginDate, c.endDate);
    // When no period overlaps the range, the current one provides the opening and the pairs, and
    // the table of movements within the range stays empty.
    const QString opening = periods.isEmpty() ? currentPeriod : periods[0];
    for (const QString &p : periods)
        copy(within, p, QStringLiteral("f_rq >= ? and f_rq <= ?"), {c.beginDate, c.endDate});
    // Only the opening period's earlier days are needed, as its opening balance already stands for
    // the time before it.
    copy(before, opening, QStringLiteral("f_rq < ?"), {c.beginDate});

    // The rows are the department-and-supplier pairs of every period of the range, not only
    // of the opening's period: a supplier first bought from in a later period owes as much
    // as any other. The movement tables add the pairs that have figures but no period row.
    QStringList pairSources;
    for (const QString &p : periods.isEmpty() ? QStringList{opening} : periods)
        pairSources << mv::periodTable(p, QStringLiteral("yfyhj"));
    pairSources << before << within;
    QStringList pairSelects;
    for (const QString &t : pairSources)
        pairSelects << QStringLiteral("select f_bmbm, f_gysbm from ") + t;
    // "union" keeps each pair once. With "union all" a pair found in three sources would have its
    // figures added three times.
    const QString pairs = QLatin1Char('(') + pairSelects.join(QStringLiteral(" union ")) + QStringLiteral(") pairs");

    const TStatSql sql(conn.kind());
    // The basis picks matching columns for the opening and the purchases; payments are the same
    // f_brfk on either basis.
    const QString o = c.basis == 0 ? QStringLiteral("f_qcswje") : QStringLiteral("f_qcjsje");
    const QString g = c.basis == 0 ? QStringLiteral("f_brrkje") : QStringLiteral("f_brfpje");
    // Opening at the begin date is period opening plus earlier purchases less earlier payments:
    // 500 + 200 - 50 = 650. With 100 bought and 300 paid in the range, the closing is 450. Each
    // term has its own null guard, as a left join without a match would otherwise make the whole
    // result null.
    const QString qc = TStatSql::NullSum(QStringLiteral("yfye.") + o) + QStringLiteral(" + ")
                       + TStatSql::NullSum(QStringLiteral("qcyfrhj.") + g) + QStringLiteral(" - ")
                       + TStatSql::NullSum(QStringLiteral("qcyfrhj.f_brfk"));
    const QString in = TStatSql::NullSum(QStringLiteral("yfrhj.") + g), paid = TStatSql::NullSum(QStringLiteral("yfrhj.f_brfk"));
    // Sums the work table down to one row per pair before the join. Two rows for a pair would
    // repeat its opening, turning 500 into 1000.
    const QString moves = QStringLiteral(
        "(select f_bmbm,f_gysbm, sum(f_brrkje) as f_brrkje, sum(f_brfpje) as f_brfpje, sum(f_brfk) as f_brfk "
        "from %1 group by f_bmbm,f_gysbm)");
    QVariantList values;
    // The archive is joined by code prefix, so a pair of supplier "0102" meets both "01" and
    // "0102". The condition added below must pick one of them, or amounts would appear at several
    // levels.
    QString s = QStringLiteral("select gysda.f_gysbm, gysda.f_gysmc, ") + qc + QStringLiteral(" as f_qcyf, ") + in
                + QStringLiteral(" as f_bqgj, ") + paid + QStringLiteral(" as f_bqfk, ") + qc + QStringLiteral(" + ") + in
                + QStringLiteral(" - ") + paid + QStringLiteral(" as f_qmyf from ") + pairs
                + QStringLiteral(" left join (select f_bmbm,f_gysbm, sum(f_qcswje) as f_qcswje, sum(f_qcjsje) as f_qcjsje from ")
                + mv::periodTable(opening, QStringLiteral("yfyhj"))
                + QStringLiteral(" group by f_bmbm,f_gysbm) yfye on yfye.f_gysbm = pairs.f_gysbm and yfye.f_bmbm = pairs.f_bmbm left join ")
                + mv::periodTable(currentPeriod, QStringLiteral("gysda"))
                + QStringLiteral(" gysda on substr(pairs.f_gysbm,1,length(gysda.f_gysbm)) = gysda.f_gysbm left join ") + moves.arg(before)
                + QStringLiteral(" qcyfrhj on qcyfrhj.f_gysbm = pairs.f_gysbm and qcyfrhj.f_bmbm = pairs.f_bmbm left join ")
                + moves.arg(within) + QStringLiteral(" yfrhj on yfrhj.f_gysbm = pairs.f_gysbm and yfrhj.f_bmbm = pairs.f_bmbm");
    if (c.resultKind == 0) {
        s += QStringLiteral(" where gysda.f_gysbm = pairs.f_gysbm");
    } else {
        // Without a supplier condition the top level is listed. For a class the list goes one
        // level below it, so a class on level 1 shows level 2; a leaf stays on its own level.
        int level = 1;
        if (c.supplier.inForce()) {
            level = GetSupplierClassLevel(conn, currentPeriod, c.supplier.text);
            if (!IsSupplierCodeLeaf(conn, currentPeriod, c.supplier.text))
                ++level;
        }
        s += QStringLiteral(" where gysda.f_jb = ?");
        // The level's question mark comes first in the statement, so its value has to be appended
        // before those of the supplier and department.
        values.append(level);
    }
    if (c.supplier.inForce())
        s += sql.PrefixLike(QStringLiteral("pairs.f_gysbm"), c.supplier.text, values);
    s += StoreRoomFilter(sql, QStringLiteral("pairs.f_bmbm"), c.department, values);
    // Grouping by archive entry folds the departments together, and in the class view also the
    // suppliers under each class.
    s += QStringLiteral(" group by gysda.f_gysbm, gysda.f_gysmc order by gysda.f_gysbm");
    TStatRows rows = ReadRows(conn, {s, values});
    rows.workBase = workBase;
    return rows;
}

} // namespace stats
