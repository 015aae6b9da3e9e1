#include "fun_TotalsRepost.h"

#include "Database.h"
#include "RowFlag.h"
#include "TableShape.h"
#include "fun_StockLineKinds.h"
#include "fun_TotalsDecimals.h"
#include "fun_TotalsTransaction.h"
#include "fun_WorkTable.h"

#include <QList>
#include <QStringList>

namespace {

// The re-post of one entry of the line kinds: its pair's figures as the sums of its column,
// negated where the pair takes them so.
QString pairFigure(const TStockLineKind &k, const QString &column)
{
    return k.pairSign < 0 ? QLatin1Char('-') + column : column;
}

int kindOf(const TStockLineKind &s)
{
    if (s.pair == QLatin1String("rk"))
        return rkInStore;
    if (s.pair == QLatin1String("ck"))
        return rkRequisition;
    if (s.pair == QLatin1String("yr") || s.pair == QLatin1String("yc"))
        return rkMove;
    return rkProfitLoss;
}

// A target table: its suffix, whether it is daily and whether it is by batch.
struct TTarget {
    QString suffix;
    bool daily;
    bool batch;
};
const TTarget kTargets[] = {{QStringLiteral("_clrhj"), true, false},
                            {QStringLiteral("_clrpc"), true, true},
                            {QStringLiteral("_clyhj"), false, false},
                            {QStringLiteral("_clypc"), false, true}};

QStringList targetKeys(const TTarget &t)
{
    QStringList keys;
    if (t.daily)
        keys << QStringLiteral("f_rq");
    keys << QStringLiteral("f_clbm") << QStringLiteral("f_ckbm") << QStringLiteral("f_cwbm");
    if (t.batch)
        keys << QStringLiteral("f_pc");
    return keys;
}

// Where a re-post is limited to some keys: the rows whose store room, material and position
// (named as the statement names them; a null one as an empty text, as the scope holds it)
// stand in the scope table; nothing where it is not.
QString inScope(const QString &scope, const QString &store, const QString &material, const QString &position)
{
    if (scope.isEmpty())
        return QString();
    const auto part = [](const char *column, const QString &named) {
        return QStringLiteral(" k.") + QLatin1String(column) + QStringLiteral("=coalesce(") + named + QStringLiteral(",'')");
    };
    return QStringLiteral(" and exists (select 1 from ") + scope + QStringLiteral(" k where") + part("f_ckbm", store)
           + QStringLiteral(" and") + part("f_clbm", material) + QStringLiteral(" and") + part("f_cwbm", position) + QLatin1Char(')');
}

// Fill the work table with the grouped rows (key columns named as the target's, then f_sl
// and f_je); then every row of the target takes its key's sums, or 0 without any: rows
// whose key is missing are inserted, rows whose figures differ are updated, and the
// others are left alone, so a second run writes nothing.
void rebuildPair(mv::Connection &conn, const QString &table, const QStringList &keys, const QString &pair, const QString &select,
                 const QString &scope)
{
    const QString sl = QStringLiteral("f_") + pair + QStringLiteral("sl");
    const QString je = QStringLiteral("f_") + pair + QStringLiteral("je");
    FillWorkTable(conn, select);
    // Keyed, so each target row finds its sums by the index on either kind.
    mv::runStep(conn, QStringLiteral("create index ") + g_sWorkTable + QStringLiteral("Key on ") + g_sWorkTable + QLatin1Char('(')
                          + keys.join(QLatin1Char(',')) + QLatin1Char(')'));
    QStringList match;
    for (const QString &k : keys)
        match << QStringLiteral("w.") + k + QStringLiteral("=t.") + k;
    mv::runStep(conn, QStringLiteral("update ") + table + QStringLiteral(" as t set ") + sl + QStringLiteral("=0,") + je
                          + QStringLiteral("=0 where (") + sl + QStringLiteral("<>0 or ") + je
                          + QStringLiteral("<>0) and not exists (select 1 from ") + g_sWorkTable + QStringLiteral(" w where ")
                          + match.join(QStringLiteral(" and ")) + QLatin1Char(')')
                          + inScope(scope, QStringLiteral("t.f_ckbm"), QStringLiteral("t.f_clbm"), QStringLiteral("t.f_cwbm")));
    QList<QPair<QString, QString>> columns;
    for (const QString &k : keys)
        columns.append({k, QStringLiteral("c.") + k});
    columns.append({sl, QStringLiteral("c.f_sl")});
    columns.append({je, QStringLiteral("c.f_je")});
    InsertMissingKeys(conn, table, g_sWorkTable, keys, columns);
    TUpdateFrom update;
    update.table = table;
    update.alias = QStringLiteral("t");
    update.workAlias = QStringLiteral("w");
    update.keys = keys;
    update.assignments = {{sl, QStringLiteral("f_sl")}, {je, QStringLiteral("f_je")}};
    // The sums of the work table are never null: a source line's null figures sum as 0.
    mv::runStep(conn, UpdateFromStatement(update, g_sWorkTable) + QStringLiteral(" and (t.") + sl + QStringLiteral("<>w.f_sl or t.") + je
                          + QStringLiteral("<>w.f_je)"));
    DropWorkTable(conn);
}

// The sums of a quantity and an amount as the totals take them (f_sl, f_je): 0 without any
// line, at their decimals.
QString sums(mv::Connection &conn, const QString &quantity, const QString &amount)
{
    return RoundedTotal(conn, QStringLiteral("coalesce(sum(") + quantity + QStringLiteral("),0)"), DecimalKind::Quantity)
           + QStringLiteral(" as f_sl,")
           + RoundedTotal(conn, QStringLiteral("coalesce(sum(") + amount + QStringLiteral("),0)"), DecimalKind::Amount)
           + QStringLiteral(" as f_je");
}

// The source's live lines (alias s) of the keys of the scope (all where none is named).
QString sourceRows(const QString &period, const TStockLineKind &s, const QString &scope)
{
    const QString condition = s.condition();
    return QStringLiteral(" from ") + mv::periodTable(period, s.suffix) + QStringLiteral(" s where s.f_scbz='" MV_ROW_LIVE "'")
           + (condition.isEmpty() ? QString() : QStringLiteral(" and ") + condition)
           + inScope(scope, QStringLiteral("s.") + s.storeColumn, QStringLiteral("s.f_clbm"), QStringLiteral("s.") + s.positionColumn);
}

QString movementSelect(mv::Connection &conn, const QString &period, const TStockLineKind &s, const TTarget &t, const QString &scope)
{
    QStringList columns, group;
    if (t.daily) {
        columns << s.dateColumn + QStringLiteral(" as f_rq");
        group << s.dateColumn;
    }
    columns << QStringLiteral("f_clbm") << s.storeColumn + QStringLiteral(" as f_ckbm") << s.positionColumn + QStringLiteral(" as f_cwbm");
    group << QStringLiteral("f_clbm") << s.storeColumn << s.positionColumn;
    if (t.batch) {
        columns << QStringLiteral("f_pc");
        group << QStringLiteral("f_pc");
    }
    columns << sums(conn, pairFigure(s, s.quantityColumn), pairFigure(s, s.amountColumn));
    return QStringLiteral("select ") + columns.join(QLatin1Char(',')) + sourceRows(period, s, scope) + QStringLiteral(" group by ")
           + group.join(QLatin1Char(','));
}

// The server sums a source's lines for all four totals tables in one reading of them
// (grouping sets, kept in this table of the connection), where a grouped statement for each
// table read every line four times. Which table a row of sums is for: grouping() of the
// date and the batch, 0 by day and batch, 1 by day, 2 by batch, 3 neither.
const QString kSourceSums = QStringLiteral("MvRepostSums");

int sumsSetOf(const TTarget &t)
{
    return (t.daily ? 0 : 2) + (t.batch ? 0 : 1);
}

void fillSourceSums(mv::Connection &conn, const QString &period, const TStockLineKind &s, const QString &scope)
{
    const QString codes = QStringLiteral("f_clbm,") + s.storeColumn + QLatin1Char(',') + s.positionColumn;
    const QString select = QStringLiteral("select ") + s.dateColumn + QStringLiteral(" as f_rq,f_clbm,") + s.storeColumn
                           + QStringLiteral(" as f_ckbm,") + s.positionColumn + QStringLiteral(" as f_cwbm,f_pc,grouping(") + s.dateColumn
                           + QStringLiteral(",f_pc) as f_set,") + sums(conn, pairFigure(s, s.quantityColumn), pairFigure(s, s.amountColumn))
                           + sourceRows(period, s, scope) + QStringLiteral(" group by grouping sets((") + s.dateColumn + QLatin1Char(',')
                           + codes + QStringLiteral("),(") + s.dateColumn + QLatin1Char(',') + codes + QStringLiteral(",f_pc),(") + codes
                           + QStringLiteral("),(") + codes + QStringLiteral(",f_pc))");
    mv::runStep(conn, QStringLiteral("drop table if exists ") + mv::tempTable(kSourceSums, conn.kind()));
    mv::runStep(conn, QStringLiteral("create temp table ") + kSourceSums + QStringLiteral(" as ") + select);
}

// The rows of the source's sums for one totals table, as movementSelect gives them.
QString sumsSelect(const TTarget &t)
{
    return QStringLiteral("select ") + targetKeys(t).join(QLatin1Char(',')) + QStringLiteral(",f_sl,f_je from ") + kSourceSums
           + QStringLiteral(" where f_set=") + QString::number(sumsSetOf(t));
}

QString previousPeriod(mv::Connection &conn, const QString &period)
{
    const QVariant v = conn.scalar(QStringLiteral("select max(") + mv::textOrder(QStringLiteral("f_jzq"), conn.kind())
                                       + QStringLiteral(") from TbXtJzq where ") + mv::textOrder(QStringLiteral("f_jzq"), conn.kind())
                                       + QStringLiteral("<") + mv::textOrder(QStringLiteral("?"), conn.kind()),
                                   {period});
    const QString q = v.isNull() ? QString() : v.toString();
    return mv::isPeriodCode(q) ? q : QString();
}

} // namespace

QString BuildPriorClosingSql(mv::Connection &conn, const QString &suffix, const QString &period)
{
    const bool batch = suffix == QLatin1String("_clypc");
    const QString keys = batch ? QStringLiteral("f_ckbm,f_cwbm,f_clbm,f_pc") : QStringLiteral("f_ckbm,f_cwbm,f_clbm");
    const QString q = previousPeriod(conn, period);
    if (q.isEmpty())
        return QStringLiteral("select ") + keys + QStringLiteral(",f_qcsl as f_qmsl,f_qcje as f_qmje from ")
               + mv::periodTable(period, suffix) + QStringLiteral(" where 1<>1");
    const QString daily = batch ? QStringLiteral("_clrpc") : QStringLiteral("_clrhj");
    const QString net = batch ? QStringLiteral("f_rk%1+f_yr%1+f_sy%1-f_ck%1-f_yc%1-f_sh%1")
                              : QStringLiteral("f_rk%1+f_yr%1+f_sy%1+f_qtsr%1-f_ck%1-f_yc%1-f_sh%1-f_qtzc%1");
    QStringList join;
    for (const QString &k : keys.split(QLatin1Char(',')))
        join << QStringLiteral("y.%1=r.%1").arg(k);
    QString yKeys = keys;
    yKeys.replace(QStringLiteral("f_"), QStringLiteral("y.f_"));
    return QStringLiteral("select ") + yKeys
           + QStringLiteral(",y.f_qcsl+coalesce(r.f_fssl,0) as f_qmsl,y.f_qcje+coalesce(r.f_fsje,0) as f_qmje from (select ") + keys
           + QStringLiteral(",sum(f_qcsl) as f_qcsl,sum(f_qcje) as f_qcje from ") + mv::periodTable(q, suffix)
           + QStringLiteral(" group by ") + keys + QStringLiteral(") y left join (select ") + keys + QStringLiteral(",sum(")
           + net.arg(QStringLiteral("sl")) + QStringLiteral(") as f_fssl,sum(") + net.arg(QStringLiteral("je"))
           + QStringLiteral(") as f_fsje from ") + mv::periodTable(q, daily) + QStringLiteral(" group by ") + keys
           + QStringLiteral(") r on ") + join.join(QStringLiteral(" and "));
}

namespace {

// The re-post of the period, of every key or of those of the scope table.
void repostStock(mv::Connection &conn, const QString &period, int kinds, const TRepostProgress &progress, const QString &scope)
{
    auto gauge = [&](int position) {
        if (progress && position > 0)
            progress(position);
    };
    WriteTotalsInTransaction(conn, [&] {
        const bool server = conn.kind() == mv::DbKind::Postgres;
        if (server) {
            // The server guesses the groups of several code columns far above what they
            // are (near the product of each column's distinct codes), and with its default
            // working memory that guess turns the sums from a hash in memory into a sort
            // of every line on disk once a bill table holds some hundreds of thousands of
            // lines (the four tables' sums at once sooner): more than twice the time for
            // twice the lines. The groups there are fit in this much; the setting ends
            // with the transaction.
            mv::runStep(conn, QStringLiteral("set local work_mem = '64MB'"));
        }
        for (const TStockLineKind &s : StockLineKinds()) {
            if (!(kinds & kindOf(s)))
                continue;
            if (server)
                fillSourceSums(conn, period, s, scope);
            for (int i = 0; i < 4; ++i) {
                const TTarget &t = kTargets[i];
                rebuildPair(conn, mv::periodTable(period, t.suffix), targetKeys(t), s.pair,
                            server ? sumsSelect(t) : movementSelect(conn, period, s, t, scope), scope);
                gauge(s.gauge[i]);
            }
            if (server)
                mv::runStep(conn, QStringLiteral("drop table ") + mv::tempTable(kSourceSums, conn.kind()));
        }
        if (kinds & rkOpening) {
            int step = 0;
            for (const TTarget &t : {kTargets[2], kTargets[3]}) {
                const QString keys = t.batch ? QStringLiteral("f_ckbm,f_cwbm,f_clbm,f_pc") : QStringLiteral("f_ckbm,f_cwbm,f_clbm");
                // The opening stock lines, the previous closing, and the stock-take differences
                // the adjustment put into the opening ("转期初库存"): the opening is where
                // those live, so a rebuild without them would lose them for good.
                const QString select = QStringLiteral("select ") + keys + QLatin1Char(',')
                                       + sums(conn, QStringLiteral("f_sl"), QStringLiteral("f_je")) + QStringLiteral(" from (select ")
                                       + keys + QStringLiteral(",f_bzsl as f_sl,f_je from ")
                                       + mv::periodTable(period, QStringLiteral("_clkccsh"))
                                       + QStringLiteral(" where f_scbz='" MV_ROW_LIVE "' union all select ") + keys
                                       + QStringLiteral(",f_qmsl,f_qmje from (") + BuildPriorClosingSql(conn, t.suffix, period)
                                       + QStringLiteral(") qm union all select ") + keys
                                       + QStringLiteral(",f_spsl-f_zmsl,f_spje-f_zmje from ")
                                       + mv::periodTable(period, QStringLiteral("_pdsy"))
                                       + QStringLiteral(" where f_jzbz=1 and f_jzfa=1) u where 1=1")
                                       + inScope(scope, QStringLiteral("u.f_ckbm"), QStringLiteral("u.f_clbm"), QStringLiteral("u.f_cwbm"))
                                       + QStringLiteral(" group by ") + keys;
                rebuildPair(conn, mv::periodTable(period, t.suffix), targetKeys(t), QStringLiteral("qc"), select, scope);
                gauge(step++ == 0 ? 97 : 99);
            }
        }
    });
}

} // namespace

void RepostStockTotals(mv::Connection &conn, const QString &period, int kinds, const TRepostProgress &progress)
{
    repostStock(conn, period, kinds, progress, QString());
}

void RepostStockKeys(mv::Connection &conn, const QString &period, const QString &scopeTable)
{
    repostStock(conn, period, rkAll, {}, scopeTable);
}

void SumOtherPairsOfKeys(mv::Connection &conn, const QString &period, const QString &scopeTable)
{
    WriteTotalsInTransaction(conn, [&] {
        const TTarget &t = kTargets[2];
        const QString keys = QStringLiteral("f_ckbm,f_cwbm,f_clbm");
        for (const char *pair : {"qtsr", "qtzc"}) {
            const QString select = QStringLiteral("select ") + keys + QLatin1Char(',')
                                   + sums(conn, QStringLiteral("f_") + pair + QStringLiteral("sl"),
                                          QStringLiteral("f_") + pair + QStringLiteral("je"))
                                   + QStringLiteral(" from ") + mv::periodTable(period, QStringLiteral("_clrhj"))
                                   + QStringLiteral(" where 1=1")
                                   + inScope(scopeTable, QStringLiteral("f_ckbm"), QStringLiteral("f_clbm"), QStringLiteral("f_cwbm"))
                                   + QStringLiteral(" group by ") + keys;
            rebuildPair(conn, mv::periodTable(period, t.suffix), targetKeys(t), pair, select, scopeTable);
        }
    });
}
