/*
 * Finds, deletes and lists stored bills of four kinds, with the differences between the kinds held
 * in one table of data. A search picks the periods touching the date range, then tests each
 * period's own table for the live number. A delete runs as one unit of work: lock, refusals, stock
 * check, reversal of the totals, and only then the change of the row flags. The current period
 * g_sCurPeriod is shared by all of this: it is the fallback of the search, the only period a
 * delete accepts, and the table a number range is read from.
 */
#include "fun_BillBrowse.h"

#include "RowFlag.h"
#include "Database.h"
#include "KeySpellings.h"
#include "fun_BillLines.h"
#include "fun_BillSave.h"
#include "fun_BillShare.h"
#include "fun_InStore.h"
#include "fun_indecrease.h"
#include "fun_move.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>
#include <functional>

const TBrowseKind &BrowseKind(TBillKind kind)
{
    // Built once, on the first call, so the references handed out stay good until the program
    // ends. The switch below picks by position: a row moved here must be moved there too.
    static const TBrowseKind kinds[] = {
        {bkInStore, QStringLiteral("入库单"), QStringLiteral("材料入库单"), QStringLiteral("入库单查询"), QStringLiteral("_clrk"),
         QStringLiteral("f_rkrq"), 29, 19, ReverseInStoreBill},
        {bkOutStore, QStringLiteral("领料单"), QStringLiteral("材料领料单"), QStringLiteral("领料单查询"), QStringLiteral("_clck"),
         QStringLiteral("f_ckrq"), 24, 20, ReverseOutStoreBill},
        {bkMove, QStringLiteral("移库单"), QStringLiteral("材料移库单"), QStringLiteral("移库单查询"), QStringLiteral("_clyk"),
         QStringLiteral("f_ykrq"), 24, 17, ReverseMoveBill},
        {bkProfitLoss, QStringLiteral("损溢单"), QStringLiteral("材料损溢单"), QStringLiteral("损溢单查询"), QStringLiteral("_clsy"),
         QStringLiteral("f_syrq"), 19, 18, ReverseProfitLossBill},
    };
    switch (kind) {
    case bkInStore: return kinds[0];
    case bkOutStore: return kinds[1];
    case bkMove: return kinds[2];
    default: return kinds[3];
    }
}

bool BillInDateRange(mv::Connection &conn, const TBillTable &table, const QString &period, const QString &number, const QString &begin,
                     const QString &end)
{
    const QString name = mv::periodTable(period, table.suffix);
    // Every row of the number, live or deleted, through the table's key.
    const mv::KeyRows rows = mv::storedKeyRows(conn, name, QStringLiteral("f_djh"), number);
    // The date column is one of the bill tables' own names, never typed by a user.
    QSqlQuery q = conn.query(QStringLiteral("select ") + table.dateColumn + QStringLiteral(" from ") + name + QStringLiteral(" where ")
                                 + rows.where + QStringLiteral(" order by f_scbz,f_dnxh"),
                             rows.values);
    if (!q.next())
        return false;
    // The dates compare as texts, both ends included; that matches calendar order only while all
    // three are written YYYYMMDD. Only the first row is read, so its date stands for the whole
    // bill.
    const QString date = q.value(0).toString();
    return date >= begin && date <= end;
}

TBillSearchResult FindBillInDateRange(mv::Connection &conn, const TBillTable &table, const QString &begin, const QString &end,
                                      const QString &number)
{
    // Asks for live rows only, whereas BillInDateRange also accepts deleted ones. A deleted number
    // can therefore pass the date test and still end as missing.
    auto holds = [&](const QString &period) { return mv::liveBillExists(conn, mv::periodTable(period, table.suffix), number); };
    TBillSearchResult r;
    const QString missing = QStringLiteral("该单据不存在");
    const QString outside = QStringLiteral("此单据在该日期范围内不存在!");
    QStringList periods;
    // The ends of a period count as inside it. The order matters below, where the last entry is
    // treated differently from the others.
    QSqlQuery q = conn.query(QStringLiteral("select f_jzq from tbxtjzq where (f_qsrq<=? and f_jsrq>=?) or (f_qsrq<=? and f_jsrq>=?) "
                                            "order by f_jzq"),
                             {begin, begin, end, end});
    while (q.next())
        periods.append(q.value(0).toString());
    if (periods.isEmpty()) {
        const QString lastEnd = conn.scalar(QStringLiteral("select max(f_jsrq) as maxjsrq from tbxtjzq")).toString();
        // A range ending on or before the last known period end, yet touching no period, has
        // nothing to search. A later one can only concern the current period, whose bills may be
        // dated after its entry in tbxtjzq.
        if (end <= lastEnd) {
            r.message = missing;
            r.caption = QStringLiteral("错误");
        } else if (!BillInDateRange(conn, table, g_sCurPeriod, number, begin, end)) {
            r.message = outside;
            r.caption = QStringLiteral("提示");
        } else if (holds(g_sCurPeriod)) {
            r.found = true;
            r.period = g_sCurPeriod;
        } else {
            r.message = missing;
            r.caption = QStringLiteral("错误");
        }
        return r;
    }
    for (int i = 0; i < periods.size(); ++i) {
        const QString &period = periods[i];
        // A period that is no longer kept has no tables to look into.
        if (!conn.tableExists(mv::periodTable(period, table.suffix)))
            continue;
        // Tested before the live check, so a number with no rows at all in the last period is also
        // reported as outside the range, not as missing. Earlier periods skip this test and accept
        // the number on its live rows alone.
        if (i == periods.size() - 1 && !BillInDateRange(conn, table, period, number, begin, end)) {
            r.message = outside;
            r.caption = QStringLiteral("提示");
            return r;
        }
        if (holds(period)) {
            r.found = true;
            r.period = period;
            return r;
        }
    }
    return r;
}

QString BillDeleteRefusal(mv::Connection &conn, TBillKind kind, const QString &period, const QString &number, const QString &operatorCode,
                          const QByteArray &loadedStamp)
{
    // Comes first because it needs no database, and because the later checks read the table of
    // this very period.
    if (period != g_sCurPeriod)
        return QStringLiteral("该期已结转过，不能删除该单号");
    const QString table = mv::periodTable(period, BrowseKind(kind).suffix);
    // Another desktop may have deleted or changed the bill this window still shows: that is
    // no question of who made it (a change names its own maker), so it is told first.
    if (!mv::liveBillExists(conn, table, number))
        return QStringLiteral("该单据不存在");
    // An empty stamp switches the comparison off, so a caller that wants protection against
    // changes from another desktop must pass the one it got on loading.
    if (!loadedStamp.isEmpty() && mv::liveBillStamp(conn, table, number) != loadedStamp)
        return StaleRecordMessage();
    if (!IsBillMaker(conn, operatorCode, number, BrowseKind(kind).suffix))
        return QStringLiteral("你无权对该单据删除");
    return QString();
}

TServiceResult DeleteBrowsedBill(mv::Connection &conn, TBillKind kind, const QString &period, const QString &number,
                                 const QString &operatorCode, const QByteArray &loadedStamp)
{
    const TBrowseKind &k = BrowseKind(kind);
    const QString failure = QStringLiteral("删单时出现错误");
    // The lambda's conn hides the outer one, so the lock, the checks and the updates all run on
    // the unit's connection. A statement sent through the outer connection could fall outside the
    // transaction.
    return RunUnitOfWork(
        conn,
        [&](mv::Connection &conn) {
            // The lock first: the bill is read only once no other desktop can change it.
            if (mv::isPeriodCode(period))
                LockBill(conn, period, k.suffix, number);
            // The bill as the window showed it, not as another desktop has changed it since.
            const QString refusal = BillDeleteRefusal(conn, kind, period, number, operatorCode, loadedStamp);
            if (!refusal.isEmpty())
                return TServiceResult::refused(refusal);
            const QString table = mv::periodTable(period, k.suffix);
            // Asked while the totals still include the bill; after the reversal below the same
            // question would count its quantities twice.
            if (const std::optional<QString> shortage = StockRefusalOfDelete(conn, k.suffix, number))
                return TServiceResult::refused(*shortage);
            // Must precede the update of f_scbz: the reversal works from the live rows, and once
            // they are marked deleted it would find none.
            if (!k.reverse(conn, period, number))
                return TServiceResult::failed(failure);
            // The old deleted copy goes before the live rows are marked. In the opposite order
            // this delete would also remove the rows just marked, and no copy of the bill would be
            // left.
            const mv::KeyRows gone = mv::billGenerationRows(number, QStringLiteral(MV_ROW_DELETED));
            conn.run(QStringLiteral("delete from ") + table + QStringLiteral(" where ") + gone.where, gone.values);
            conn.run(QStringLiteral("update ") + table + QStringLiteral(" set f_scbz='" MV_ROW_DELETED "' where ") + mv::liveBillRows(),
                     {number});
            return TServiceResult::done();
        },
        failure, TUnitStart::Afresh);
}

QStringList BillNumbersInRange(mv::Connection &conn, const QString &tableSuffix, QString first, QString last)
{
    // Compared as texts, so "9" and "10" are swapped: "9" is the greater. The parameters are taken
    // by value, which leaves the caller's strings alone.
    if (first > last)
        std::swap(first, last);
    // Both bounds use the same ordering expression, so that the database compares the numbers as
    // texts whichever kind it is. A bare f_djh would leave the order to the column's collation.
    const QString key = mv::textOrder(QStringLiteral("f_djh"), conn.kind());
    QSqlQuery q = conn.query(QStringLiteral("select distinct f_djh from ") + mv::periodTable(g_sCurPeriod, tableSuffix)
                                 + QStringLiteral(" where ") + key + QStringLiteral(">=? and ") + key
                                 + QStringLiteral("<=? and f_scbz='" MV_ROW_LIVE "'"),
                             {first, last});
    QStringList numbers;
    while (q.next())
        numbers.append(q.value(0).toString());
    // In the order numbers take as texts ("10" before "9"), as the range compared them.
    std::sort(numbers.begin(), numbers.end(), [](const QString &a, const QString &b) { return a < b; });
    return numbers;
}
