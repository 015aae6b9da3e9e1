#include "fun_InventoryMoveProLoss.h"

#include "RowFlag.h"
#include "Database.h"
#include "fun_BillNumber.h"
#include "fun_BillLedger.h"
#include "fun_BillSave.h"
#include "fun_CheckInventory.h"
#include "fun_DecimalKind.h"
#include "fun_MaintenanceSql.h"
#include "fun_StockPosting.h"
#include "fun_indecrease.h"
#include "fun_UnitOfWork.h"
#include "var_GlobeUnit.h"

#include <QDebug>
#include <QHash>
#include <QSqlQuery>
#include <cmath>
#include <memory>
#include <optional>

const QString g_sAutoProfitLossRemark = QStringLiteral("由盘点损溢表转");

namespace {

const QString kNothing = QStringLiteral("盘点损溢表内无符合调整条件的记录");
const QString kFailed = QStringLiteral("自动调整库存损溢时出错，数据未作任何改动");
const QString kCheckFailed = QStringLiteral("核对时产生错误");
// What the stock check calls this change in its refusals ("…，不能自动调整库存损溢！").
const QString kAdjustAction = QStringLiteral("自动调整库存损溢");
constexpr int kAutoKind = 9;
const TTotalsTable kTables[] = {ttDay, ttPeriod, ttDayBatch, ttPeriodBatch};

// A condition over rows of the date, store room and prefix (columns named as given), without
// its "where".
struct TScope {
    QString sql;
    QVariantList values;
};

TScope scopeOf(mv::Connection &conn, const TAdjustRequest &r, const QString &dateColumn, const QString &alias = QString())
{
    TScope s;
    s.sql = alias + dateColumn + QStringLiteral("=? and ") + alias + QStringLiteral("f_ckbm=?");
    s.values = {r.date, r.store};
    if (!r.materialPrefix.isEmpty()) {
        s.sql += QStringLiteral(" and ") + mv::textPrefixLike(alias + QStringLiteral("f_clbm"), conn.kind());
        s.values << mv::likePattern(r.materialPrefix, mv::LikeMode::Prefix);
    }
    return s;
}

const QString kWhere = QStringLiteral(" where ");

// The earlier automatic lines of the scope: the live kind-9 lines of the date and store room.
TScope earlierLinesOf(mv::Connection &conn, const TAdjustRequest &r)
{
    TScope lines = scopeOf(conn, r, QStringLiteral("f_syrq"));
    lines.sql += QStringLiteral(" and f_scbz='" MV_ROW_LIVE "' and f_sylx=") + QString::number(kAutoKind);
    return lines;
}

// The earlier automatic lines as they stand, read once under the stock check: what the check
// counts back and what the take-back takes back are the same rows.
std::unique_ptr<TStoredBill> readEarlierAutomaticLines(mv::Connection &conn, const TAdjustRequest &r, const QString &clsy)
{
    const TScope lines = earlierLinesOf(conn, r);
    return std::make_unique<TStoredBill>(conn, clsy, lines.sql, lines.values, false, TStoredBill::Stamping::OnRequest);
}

// Marks the difference rows the bill scheme had posted unposted: its earlier lines are taken
// back and the rows posted again.
void markBillRowsUnposted(mv::Connection &conn, const TAdjustRequest &r, const QString &pdsy)
{
    const TScope rows = scopeOf(conn, r, QStringLiteral("f_pdrq"));
    RunMaintenanceStep(conn,
                       QStringLiteral("update ") + pdsy + QStringLiteral(" set f_jzbz=0") + kWhere + rows.sql
                           + QStringLiteral(" and f_jzbz=1 and f_jzfa=0"),
                       rows.values);
}

// Queues the take-back of the earlier automatic lines read and deletes them.
void removeEarlierAutomaticLines(mv::Connection &conn, TStockPoster &poster, const TAdjustRequest &r, const QString &clsy,
                                 const TStoredBill &earlier)
{
    static const QStringList columns = QStringLiteral("f_syrq,f_ckbm,f_cwbm,f_clbm,f_pc,f_bzsl,f_je").split(QLatin1Char(','));
    ReverseReadRows(earlier.columns, earlier.rows, columns, [&poster](const TStoredLine &q) {
        for (TTotalsTable t : kTables)
            QueueProfitLossPosting(poster, t, q.text(0), q.text(1), q.text(2), q.text(3), q.text(4), q.real(5), q.real(6), true);
    });
    const TScope lines = earlierLinesOf(conn, r);
    RunMaintenanceStep(conn, QStringLiteral("delete from ") + clsy + kWhere + lines.sql, lines.values);
}

// The next number after the given one that no live bill of the period's "_clsy" holds: the
// counter of this desktop and the numbers other desktops or the entry window gave may
// overlap.
QString nextFreeNumber(mv::Connection &conn, const QString &clsy, QString number)
{
    do
        number = IncrementBillNumber(number);
    while (mv::liveBillExists(conn, clsy, number));
    return number;
}

struct TDifference {
    QString position, material, batch, unit;
    double quantity = 0, amount = 0;
};

// Rebuilds the differences of the count date and store room as the check does.
void rebuildDifferences(mv::Connection &conn, const TAdjustRequest &r)
{
    TCheckRequest check;
    check.period = g_sCurPeriod;
    check.date = r.date;
    check.store = r.store;
    check.materialPrefix = r.materialPrefix;
    check.operatorCode = g_sOperatorCode;
    check.batchAccounting = g_bBatch;
    check.postedRows = TCheckRequest::Retaken;
    RebuildDifferencesOn(conn, check);
}

// A difference row's key as the check folds rows: material and position, and the batch under
// batch accounting.
QString rowKey(const QString &material, const QString &position, const QString &batch)
{
    return material + QChar(1) + position + (g_bBatch ? QChar(1) + batch : QString());
}

// A posted difference as it was posted (scheme, rounded difference) or a rebuilt one.
struct TPostedRow {
    TDifference difference;
    int scheme = asProfitLossBills;
};

// The difference rows of the scope, posted ones only or all, by key, each difference at its
// decimals.
QHash<QString, TPostedRow> readDifferenceRows(mv::Connection &conn, const TAdjustRequest &r, const QString &pdsy, bool postedOnly)
{
    const TScope rows = scopeOf(conn, r, QStringLiteral("f_pdrq"));
    QHash<QString, TPostedRow> out;
    QSqlQuery q = conn.query(QStringLiteral("select f_cwbm,f_clbm,f_pc,f_spsl-f_zmsl,f_spje-f_zmje,f_jzfa from ") + pdsy + kWhere + rows.sql
                                 + (postedOnly ? QStringLiteral(" and f_jzbz=1") : QString()),
                             rows.values);
    while (q.next()) {
        TPostedRow p;
        p.difference = {q.value(0).toString(),
                        q.value(1).toString(),
                        q.value(2).toString(),
                        QString(),
                        RoundTo(q.value(3).toDouble(), DecimalKind::Quantity),
                        RoundTo(q.value(4).toDouble(), DecimalKind::Amount)};
        p.scheme = q.value(5).toInt();
        out.insert(rowKey(p.difference.material, p.difference.position, p.difference.batch), p);
    }
    return out;
}

// What posted differences no longer hold after the rows were taken afresh (a count or book
// changed, a row gone): each such difference is taken back and its row, if any, posted again.
// The opening's differences are taken back one by one; a changed row of the bill scheme takes
// back that scheme's automatic lines of the scope, as a run of the bill scheme always does.
struct TTakeBack {
    QList<TDifference> opening;
    bool bills = false;
};

TTakeBack changedPostings(mv::Connection &conn, const TAdjustRequest &r, const QString &pdsy, const QHash<QString, TPostedRow> &before)
{
    TTakeBack back;
    const QHash<QString, TPostedRow> now = readDifferenceRows(conn, r, pdsy, false);
    const TScope rows = scopeOf(conn, r, QStringLiteral("f_pdrq"));
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const TDifference &was = it->difference;
        const auto found = now.constFind(it.key());
        if (found != now.cend() && found->difference.quantity == was.quantity && found->difference.amount == was.amount)
            continue;
        if (it->scheme != asOpeningStock) {
            back.bills = true;
            continue;
        }
        back.opening << was;
        if (found == now.cend())
            continue;
        QVariantList values = rows.values;
        values << was.material << was.position;
        if (g_bBatch)
            values << was.batch;
        RunMaintenanceStep(conn,
                           QStringLiteral("update ") + pdsy + QStringLiteral(" set f_jzbz=0,f_jzfa=0") + kWhere + rows.sql
                               + QStringLiteral(" and f_clbm=? and f_cwbm=?") + (g_bBatch ? QStringLiteral(" and f_pc=?") : QString()),
                           values);
    }
    return back;
}

// The unposted difference rows of the scope with a quantity to adjust, in material,
// position and batch order, each difference at its decimals (the counted and book figures
// are sums of lines: their difference carries what no line holds); false when the scope has
// no unposted row at all. A row whose quantities differ by less than a unit of the last
// decimal goes into *agreeing: nothing is posted for it.
bool readUnpostedDifferences(mv::Connection &conn, const TAdjustRequest &r, const QString &pdsy, QList<TDifference> &differences,
                             QList<TDifference> *agreeing)
{
    const TScope rows = scopeOf(conn, r, QStringLiteral("f_pdrq"), QStringLiteral("p."));
    const QString sql = QStringLiteral("select p.f_cwbm,p.f_clbm,p.f_pc,p.f_spsl-p.f_zmsl,p.f_spje-p.f_zmje,coalesce(d.f_jldw1,'') from ")
                        + pdsy + QStringLiteral(" p left join ") + mv::periodTable(g_sCurPeriod, QStringLiteral("_clda"))
                        + QStringLiteral(" d on d.f_clbm=p.f_clbm") + kWhere + rows.sql
                        + QStringLiteral(" and p.f_jzbz=0 order by p.f_clbm,p.f_cwbm,p.f_pc");
    bool anyRow = false;
    QSqlQuery q = conn.query(sql, rows.values);
    while (q.next()) {
        anyRow = true;
        TDifference d{q.value(0).toString(),
                      q.value(1).toString(),
                      q.value(2).toString(),
                      q.value(5).toString(),
                      RoundTo(q.value(3).toDouble(), DecimalKind::Quantity),
                      RoundTo(q.value(4).toDouble(), DecimalKind::Amount)};
        if (d.quantity != 0)
            differences << d;
        else if (q.value(3).toDouble() != 0)
            *agreeing << d;
    }
    return anyRow;
}

// The stock check of the adjustment: a loss takes its magnitude from the stock of the store
// room, a surplus gives it, each with its value; the bill scheme's lines replace its earlier
// automatic lines (earlier), whose postings are still in the totals. Quantity unless negative
// stock is allowed, and value always: an adjustment is no receipt, and what it takes or gives
// back must not leave a stock valued further against its quantity. Under the stock locks; the
// refusal or none.
std::optional<QString> adjustmentRefusal(mv::Connection &conn, const TAdjustRequest &r, const QList<TDifference> &differences,
                                         const QList<TDifference> &takenBack, const TStoredBill *earlier)
{
    TStockCheck check;
    // Where the lines mostly take: a loss of the bills, a lowering of the opening stock.
    check.word = r.scheme == asProfitLossBills ? QStringLiteral("损耗") : QStringLiteral("减少");
    check.value = true;
    // Its refusals end in the adjustment's own words, not a bill save's.
    check.action = kAdjustAction;
    check.byPosition = true;
    // A line takes the difference's negation (a loss takes, a surplus gives); a difference
    // taken back from the opening takes what it gave. What is taken back and what is posted
    // again at one stock are one change of it, so a refusal quotes the stock as it stands and
    // what the adjustment takes of it in all, not the two halves.
    TStockCheckNet net(check);
    const auto append = [&](const TDifference &d, double taken) {
        net.add(d.material + QChar(0x1f) + d.batch + QChar(0x1f) + d.position, {.store = r.store,
                                                                                .material = d.material,
                                                                                .batch = d.batch,
                                                                                .name = {},
                                                                                .quantity = taken * d.quantity,
                                                                                .amount = taken * d.amount,
                                                                                .position = d.position});
    };
    for (const TDifference &d : takenBack)
        append(d, 1);
    for (const TDifference &d : differences)
        append(d, -1);
    return StockRefusalLocked(conn, check, QStringLiteral("_clsy"), earlier);
}

// The automatic profit-and-loss line of a difference.
TsyStoreRecord automaticLine(const TAdjustRequest &r, const TDifference &d, const QString &number)
{
    TsyStoreRecord l;
    l.f_syrq = r.date;
    l.f_clbm = d.material;
    l.f_djh = number;
    l.f_sylx = kAutoKind;
    l.f_ckbm = r.store;
    l.f_cwbm = d.position;
    l.f_pc = d.batch;
    l.f_sl = d.quantity;
    l.f_bzsl = d.quantity;
    l.f_dj = RoundTo(std::fabs(d.amount / d.quantity), DecimalKind::Price);
    l.f_je = d.amount;
    l.f_zdrbm = g_sOperatorCode;
    l.f_jldw = d.unit;
    l.f_bz = g_sAutoProfitLossRemark;
    return l;
}

// Writes the differences as automatic bills of so many lines each, numbered on from this
// desktop's counter past the numbers in use, and queues their postings at the count date.
// Gives the last number taken; the bills written go into *bills.
QString writeAutomaticBills(mv::Connection &conn, TStockPoster &poster, const TAdjustRequest &r, const QString &clsy,
                            const QList<TDifference> &differences, QStringList *bills, QString &notKept)
{
    QList<QVariantList> lineRows;
    QString number;
    int line = 0;
    for (int k = 1; k <= differences.size(); ++k) {
        const TDifference &d = differences[k - 1];
        if (k == 1)
            number = nextFreeNumber(conn, clsy, ReadNextBillNumber(bnProfitLoss, notKept));
        else if ((k - 1) % r.linesPerBill == 0) {
            number = nextFreeNumber(conn, clsy, number);
            line = 0;
        }
        if (line == 0)
            *bills << number;
        ++line;
        lineRows << ProfitLossLineValues(automaticLine(r, d, number), line);
        for (TTotalsTable t : kTables)
            QueueProfitLossPosting(poster, t, r.date, r.store, d.position, d.material, d.batch, d.quantity, d.amount, false);
    }
    // With every difference 0 no bill is written, yet the run still takes its number from the
    // counter, as any run of the bill scheme does.
    if (differences.isEmpty())
        number = nextFreeNumber(conn, clsy, ReadNextBillNumber(bnProfitLoss, notKept));
    InsertBillRows(conn, clsy, ProfitLossLineColumns(), lineRows);
    return number;
}

// Queues the differences into the opening stock of the period totals (sign 1), or takes them
// back out of it (sign -1).
void postToOpeningStock(TStockPoster &poster, const TAdjustRequest &r, const QList<TDifference> &differences, double sign = 1)
{
    for (const TDifference &d : differences) {
        poster.Post(ttPeriod, StockKey(ttPeriod, QString(), r.store, d.position, d.material, d.batch), QStringLiteral("qc"),
                    sign * d.quantity, sign * d.amount);
        poster.Post(ttPeriodBatch, StockKey(ttPeriodBatch, QString(), r.store, d.position, d.material, d.batch), QStringLiteral("qc"),
                    sign * d.quantity, sign * d.amount);
    }
}

// Marks the scope's unposted rows with a difference posted by the scheme; a row whose
// quantities agree to the decimals stays unposted, as one whose quantities agree exactly.
void markPosted(mv::Connection &conn, const TAdjustRequest &r, const QString &pdsy, const QList<TDifference> &agreeing)
{
    const TScope mark = scopeOf(conn, r, QStringLiteral("f_pdrq"));
    RunMaintenanceStep(conn,
                       QStringLiteral("update ") + pdsy + QStringLiteral(" set f_jzbz=1,f_jzfa=") + QString::number(r.scheme) + kWhere
                           + mark.sql + QStringLiteral(" and f_jzbz=0 and f_spsl-f_zmsl<>0"),
                       mark.values);
    for (const TDifference &d : agreeing)
        RunMaintenanceStep(conn,
                           QStringLiteral("update ") + pdsy + QStringLiteral(" set f_jzbz=0,f_jzfa=0") + kWhere + mark.sql
                               + QStringLiteral(" and f_cwbm=? and f_clbm=? and f_pc=?"),
                           mark.values + QVariantList{d.position, d.material, d.batch});
}

} // namespace

QString CheckLinesPerBillText(const QString &typed, int *lines)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return QStringLiteral("请输入单据行数");
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok)
        return QStringLiteral("请在单据行数项输入整数");
    if (n < 1)
        return QStringLiteral("单据行数必须大于0");
    *lines = n;
    return QString();
}

TAdjustResult RunStockTakeAdjustment(mv::Connection &conn, const TAdjustRequest &r)
{
    TAdjustResult result;
    if (r.linesPerBill < 1) {
        result.status = TAdjustResult::Failed;
        result.message = QStringLiteral("单据行数必须大于0");
        return result;
    }
    QString failure;
    QString lastNumber;
    bool nothing = false;
    const QString clsy = mv::periodTable(g_sCurPeriod, QStringLiteral("_clsy"));
    const QString pdsy = mv::periodTable(g_sCurPeriod, QStringLiteral("_pdsy"));
    // Each attempt's poster outlives its transaction, so its statements are released after a
    // rollback, not inside an aborted transaction.
    std::optional<TStockPoster> poster;
    const TServiceResult run = RunUnitOfWork(
        conn,
        [&](mv::Connection &conn) {
            failure = kCheckFailed;
            nothing = false;
            lastNumber.clear();
            result.bills.clear();
            result.notKept.clear();
            poster.reset();
            // Two desktops adjusting the same count date and store room go one after the
            // other: the second finds the first's lines as the earlier ones it takes back, never
            // lines it read before the first deleted them.
            LockBill(conn, g_sCurPeriod, QStringLiteral("_pdsy"), r.date + r.store);
            // The posted differences as they were posted, then the rows taken afresh: what
            // a changed one posted is taken back and its new difference posted.
            const QHash<QString, TPostedRow> posted = readDifferenceRows(conn, r, pdsy, true);
            rebuildDifferences(conn, r);
            failure = kFailed;
            const TTakeBack back = changedPostings(conn, r, pdsy, posted);
            std::unique_ptr<TStoredBill> earlier;
            if (r.scheme == asProfitLossBills || back.bills) {
                earlier = readEarlierAutomaticLines(conn, r, clsy);
                markBillRowsUnposted(conn, r, pdsy);
            }
            QList<TDifference> differences, agreeing;
            if (!readUnpostedDifferences(conn, r, pdsy, differences, &agreeing) && back.opening.isEmpty()
                && (!earlier || earlier->rows.isEmpty())) {
                nothing = true;
                return TServiceResult::refused(kNothing); // rolled back: nothing was changed
            }
            // Judged before anything reaches the totals, on the stock as it stands with the
            // earlier postings still in it; a refusal rolls the rebuild back with the rest.
            if (const std::optional<QString> refusal = adjustmentRefusal(conn, r, differences, back.opening, earlier.get()))
                return TServiceResult::refused(*refusal);
            poster.emplace(conn, g_sCurPeriod);
            if (earlier)
                removeEarlierAutomaticLines(conn, *poster, r, clsy, *earlier);
            postToOpeningStock(*poster, r, back.opening, -1);
            if (r.scheme == asProfitLossBills)
                lastNumber = writeAutomaticBills(conn, *poster, r, clsy, differences, &result.bills, result.notKept);
            else
                postToOpeningStock(*poster, r, differences);
            poster->Flush();
            markPosted(conn, r, pdsy, agreeing);
            result.postedRows = int(differences.size());
            return TServiceResult::done();
        },
        // Database errors and a counter that has no successor alike: everything is rolled back.
        [&](const mv::DbError &e) {
            qWarning().noquote() << "stock-take adjustment failed:" << e.logText();
            return failure;
        },
        TUnitStart::Afresh);
    if (!run.ok()) {
        result.status = nothing                                 ? TAdjustResult::NothingToPost
                        : run.status == TServiceResult::Refused ? TAdjustResult::Refused
                                                                : TAdjustResult::Failed;
        result.message = run.message;
        result.bills.clear();
        result.postedRows = 0;
        result.notKept.clear();
        return result;
    }
    if (!lastNumber.isEmpty()) {
        // The counter read at the start was this run's already if it was not kept then: one
        // reason is enough.
        if (const QString failure = WriteNextBillNumber(bnProfitLoss, lastNumber); !failure.isEmpty())
            result.notKept = failure;
    }
    return result;
}
