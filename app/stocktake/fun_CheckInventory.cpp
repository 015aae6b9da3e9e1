/*
 * Builds the stock-take difference rows of a date and store room inside the database, by generated
 * SQL instead of row-by-row reading. The flags of the old rows go into a work table, old rows are
 * deleted, and counted and book figures are grouped separately, merged by key and inserted with
 * those flags. RebuildDifferencesOn runs these steps in the caller's transaction, while
 * RebuildDifferences fills the request from the global settings and supplies the unit of work. The
 * remaining functions serve the window: date text, gauge speed and row counts.
 */
#include "fun_CheckInventory.h"

#include "RowFlag.h"
#include "Database.h"
#include "fun_BillSave.h"
#include "fun_MaintenanceSql.h"
#include "fun_TotalsDecimals.h"
#include "fun_UnitOfWork.h"
#include "fun_WorkTable.h"
#include "var_GlobeUnit.h"

#include <QDebug>
#include <QStringList>
#include <cmath>

namespace {

// " and f_clbm like ?" with the prefix bound, or nothing without one.
QString prefixTerm(const QString &column, const QString &prefix, mv::DbKind kind, QVariantList &values)
{
    // Text and value are added together or not at all, which keeps the marks and bound values in
    // step. The value goes at the end of the list, so the term must follow the marks already bound
    // there.
    if (prefix.isEmpty())
        return QString();
    values << mv::likePattern(prefix, mv::LikeMode::Prefix);
    return QStringLiteral(" and ") + mv::textPrefixLike(column, kind);
}

// The grouped rows of one side: key, summed quantity and amount, and the price and batch of
// the key's first row in the given order.
QString groupedSide(const QString &table, const QString &quantity, const QString &amount, const QString &price, const QString &order,
                    const QString &condition, bool batch)
{
    const QString keys = batch ? QStringLiteral("f_clbm,f_cwbm,f_pc") : QStringLiteral("f_clbm,f_cwbm");
    // The inner select numbers the rows within each key and the outer one sums them, taking the
    // price from row 1 only. Lines of 3 at price 2 and 5 at price 4, in that order, give quantity
    // 8 and price 2, not an average. A null price becomes 0.
    return QStringLiteral("(select ") + keys
           + QStringLiteral(",sum(x_sl) as x_sl,sum(x_je) as x_je,max(case when rn=1 then x_dj end) as x_dj")
           + (batch ? QString() : QStringLiteral(",max(case when rn=1 then f_pc end) as f_pc"))
           + QStringLiteral(" from (select f_clbm,f_cwbm,f_pc,") + quantity + QStringLiteral(" as x_sl,") + amount
           + QStringLiteral(" as x_je,coalesce(") + price + QStringLiteral(",0) as x_dj,row_number() over (partition by ") + keys
           + QStringLiteral(" order by ") + order + QStringLiteral(") as rn from ") + table + QStringLiteral(" where ") + condition
           + QStringLiteral(") t group by ") + keys + QLatin1Char(')');
}

QString keyMatch(const QString &a, const QString &b, bool batch)
{
    // The batch is compared only when it is part of the key. Otherwise the work table's f_pc is
    // never filled, and an equality with null would match no row.
    QString s = QStringLiteral("%1.f_clbm=%2.f_clbm and %1.f_cwbm=%2.f_cwbm").arg(a, b);
    if (batch)
        s += QStringLiteral(" and %1.f_pc=%2.f_pc").arg(a, b);
    return s;
}

} // namespace

void RebuildDifferencesOn(mv::Connection &conn, const TCheckRequest &r)
{
    const bool batch = r.batchAccounting;
    const mv::DbKind kind = conn.kind();
    const QString pdsy = mv::periodTable(r.period, QStringLiteral("_pdsy"));
    const QString keys = batch ? QStringLiteral("f_clbm,f_cwbm,f_pc") : QStringLiteral("f_clbm,f_cwbm");

    // The flags each key had, kept through the rebuild; the posted keys' rows themselves where
    // they are kept.
    const bool keep = r.postedRows == TCheckRequest::Kept;
    // The insert into the work table and the delete share this scope and these values, so the
    // delete reaches no key whose flags were not considered first.
    QVariantList flagValues{r.date, r.store};
    const QString scope = QStringLiteral(" where f_pdrq=? and f_ckbm=?")
                          + prefixTerm(QStringLiteral("f_clbm"), r.materialPrefix, kind, flagValues);
    // The server cannot prepare a "create … as select" with bound values: the work table is
    // made first and filled by an insert.
    DropWorkTable(conn);
    RunMaintenanceStep(conn, QStringLiteral("create temp table ") + g_sWorkTable
                                 + QStringLiteral("(f_clbm varchar(20),f_cwbm varchar(20),f_pc varchar(20),f_jzbz int,f_jzfa int)"));
    // This must run before the delete, which removes the only other copy of the flags. Grouping
    // leaves one row per key, so the join further down cannot multiply a difference row.
    RunMaintenanceStep(conn,
                       QStringLiteral("insert into ") + g_sWorkTable + QLatin1Char('(') + keys + QStringLiteral(",f_jzbz,f_jzfa) select ")
                           + keys + QStringLiteral(",max(f_jzbz),max(f_jzfa) from ") + pdsy + scope
                           + (keep ? QStringLiteral(" and f_jzbz<>0") : QString()) + QStringLiteral(" group by ") + keys,
                       flagValues);
    // With Kept only unposted rows go. With Retaken every row of the scope goes, and the posted
    // flag and scheme survive only in the work table.
    RunMaintenanceStep(conn, QStringLiteral("delete from ") + pdsy + scope + (keep ? QStringLiteral(" and f_jzbz=0") : QString()),
                       flagValues);

    // Each side's condition is written twice (the counted side also decides which book keys
    // stand alone), so its values are bound twice, in the order of the marks.
    QVariantList countValues{r.date, r.store};
    // Only live count lines are summed, so a key whose lines are all deleted counts as not counted
    // and shows up only if the book has it.
    const QString countCondition = QStringLiteral("f_pdrq=? and f_ckbm=? and f_scbz='" MV_ROW_LIVE "'")
                                   + prefixTerm(QStringLiteral("f_clbm"), r.materialPrefix, kind, countValues);
    QVariantList bookValues{r.date, r.store};
    const QString bookCondition = QStringLiteral("f_pdrq=? and f_ckbm=?")
                                  + prefixTerm(QStringLiteral("f_clbm"), r.materialPrefix, kind, bookValues);
    // The first line of a key is the one with the lowest bill number, then the lowest f_dnxh; its
    // price stands for the whole key.
    const QString counted = groupedSide(mv::periodTable(r.period, QStringLiteral("_clpd")), QStringLiteral("f_sl"), QStringLiteral("f_je"),
                                        QStringLiteral("f_dj"), mv::textOrder(QStringLiteral("f_djh"), kind) + QStringLiteral(",f_dnxh"),
                                        countCondition, batch);
    const QString book = groupedSide(mv::periodTable(r.period, QStringLiteral("_pdxz")), QStringLiteral("f_zmsl"), QStringLiteral("f_zmje"),
                                     QStringLiteral("f_zmdj"), mv::textOrder(QStringLiteral("f_pc"), kind), bookCondition, batch);

    // Both sides in one pass: a key counted takes its count's price and batch, a key only in
    // the book those of the book.
    QVariantList values{r.date, r.store, r.operatorCode};
    // The order follows the marks in the finished statement: date, store and operator in the
    // select list, then the counted side, then the book side. Moving a side in the SQL means
    // moving its values here.
    values += countValues;
    values += bookValues;
    // Side 0 is the count and side 1 the book; the coalesce below asks for side 0 first. As a
    // missing price was already turned into 0, a counted key without a price gets 0 and not the
    // book's price.
    const QString side = QStringLiteral("max(case when u.side=%1 then u.%2 end)");
    // Each side supplies zeros for the other's figures, so summing the union works like a full
    // outer join. Book 10 and count 8 give one row with f_zmsl 10 and f_spsl 8; a key only in the
    // book gets f_spsl 0. With Kept the work table holds posted keys only, and the final condition
    // drops them, so every inserted row starts with flags 0; with Retaken the join hands the old
    // flags on.
    const QString sql =
        QStringLiteral("insert into ") + pdsy
        + QStringLiteral(
            "(f_pdrq,f_ckbm,f_cwbm,f_czy,f_clbm,f_pc,f_zmsl,f_dj,f_zmje,f_spsl,f_spje,f_jzbz,f_jzfa) "
            "select ?,?,r.f_cwbm,?,r.f_clbm,r.f_pc,r.zmsl,r.dj,r.zmje,r.spsl,r.spje,coalesce(w.f_jzbz,0),coalesce(w.f_jzfa,0) from ("
            "select u.f_clbm,u.f_cwbm,")
        + (batch ? QStringLiteral("u.f_pc")
                 : QStringLiteral("coalesce(") + side.arg(QStringLiteral("0"), QStringLiteral("pc")) + QLatin1Char(',')
                       + side.arg(QStringLiteral("1"), QStringLiteral("pc")) + QStringLiteral(") as f_pc"))
        + QLatin1Char(',') + RoundedTotal(conn, QStringLiteral("sum(u.zmsl)"), DecimalKind::Quantity) + QStringLiteral(" as zmsl,")
        + RoundedTotal(conn, QStringLiteral("sum(u.zmje)"), DecimalKind::Amount) + QStringLiteral(" as zmje,")
        + RoundedTotal(conn, QStringLiteral("sum(u.spsl)"), DecimalKind::Quantity) + QStringLiteral(" as spsl,")
        + RoundedTotal(conn, QStringLiteral("sum(u.spje)"), DecimalKind::Amount) + QStringLiteral(" as spje,coalesce(")
        + side.arg(QStringLiteral("0"), QStringLiteral("dj")) + QLatin1Char(',') + side.arg(QStringLiteral("1"), QStringLiteral("dj"))
        + QStringLiteral(") as dj from (select f_clbm,f_cwbm,") + (batch ? QStringLiteral("f_pc,") : QString())
        + QStringLiteral("f_pc as pc,0 as side,0 as zmsl,0 as zmje,x_sl as spsl,x_je as spje,x_dj as dj from ") + counted
        + QStringLiteral(" c union all select f_clbm,f_cwbm,") + (batch ? QStringLiteral("f_pc,") : QString())
        + QStringLiteral("f_pc,1,x_sl,x_je,0,0,x_dj from ") + book + QStringLiteral(" b) u group by u.f_clbm,u.f_cwbm")
        + (batch ? QStringLiteral(",u.f_pc") : QString()) + QStringLiteral(") r left join ") + g_sWorkTable + QStringLiteral(" w on ")
        + keyMatch(QStringLiteral("w"), QStringLiteral("r"), batch)
        // A kept posted row stands for its key: no second row beside it.
        + (keep ? QStringLiteral(" where w.f_clbm is null") : QString());
    RunMaintenanceStep(conn, sql, values);
    DropWorkTable(conn);
}

TServiceResult RebuildDifferences(mv::Connection &conn, bool wholeStore, const QString &date, const QString &materialPrefix,
                                  const QString &store)
{
    TCheckRequest r;
    r.period = g_sCurPeriod;
    r.date = date;
    r.store = store;
    // An empty prefix makes prefixTerm add no condition, which widens the rebuild to the whole
    // store room. postedRows is left at Kept, so this path does not touch posted rows.
    r.materialPrefix = wholeStore ? QString() : materialPrefix;
    r.operatorCode = g_sOperatorCode;
    r.batchAccounting = g_bBatch;
    return RunUnitOfWork(
        conn,
        [&](mv::Connection &conn) {
            RebuildDifferencesOn(conn, r);
            return TServiceResult::done();
        },
        QStringLiteral("核对时错误"), TUnitStart::Afresh);
}

QString CountDateOfText(const QString &typed)
{
    // The separators are skipped by position, whatever they are: "2024.03.09" gives "20240309".
    // Month and day need two digits, since "2024.3.9" would give "20243.". Nothing is validated
    // here.
    const QString t = typed.trimmed();
    return t.mid(0, 4) + t.mid(5, 2) + t.mid(8, 2);
}

int GaugeInterval(double rows, double divisor)
{
    // The divisor must not be 0. With divisor 100, 250 rows give 2.5, rounded to 2 and an interval
    // of 20, while 350 rows give 3.5, rounded to 4 and 40.
    double a = std::nearbyint(rows / divisor); // the default rounding mode: half to even
    // Few rows round to 0 and are raised to 1, which then takes the special interval of 5: 40 rows
    // at divisor 100 end there.
    if (a == 0)
        a = 1;
    return a == 1 ? 5 : int(10 * a);
}

namespace {

int countRows(mv::Connection &conn, const QString &suffix, const QString &date, const QString &store, const QString &prefix)
{
    // prefixTerm may extend this list while the statement is put together, so the statement has to
    // be complete before the values are passed on. The period is always the global current one,
    // not a parameter.
    QVariantList values{date, store};
    const QString sql = QStringLiteral("select count(*) from ") + mv::periodTable(g_sCurPeriod, suffix)
                        + QStringLiteral(" where f_pdrq=? and f_ckbm=?")
                        + prefixTerm(QStringLiteral("f_clbm"), prefix, conn.kind(), values);
    return conn.scalar(sql, values).toInt();
}

} // namespace

void CountCheckRows(mv::Connection &conn, const QString &date, const QString &store, const QString &materialPrefix, int *snapshotRows,
                    int *sheetRows)
{
    *snapshotRows = countRows(conn, QStringLiteral("_pdxz"), date, store, materialPrefix);
    *sheetRows = countRows(conn, QStringLiteral("_clpd"), date, store, materialPrefix);
}

int CountDifferenceRows(mv::Connection &conn, const QString &date, const QString &store, const QString &materialPrefix)
{
    // Posted and unposted rows are counted alike, as no condition on f_jzbz is set.
    return countRows(conn, QStringLiteral("_pdsy"), date, store, materialPrefix);
}
