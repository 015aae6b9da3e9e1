/*
 * Writes an out-store bill's lines and posts their quantity and cost to the ck pair of the stock
 * totals, or takes a stored bill back out. The cost passes through one rounding function on its
 * way to the stock check, the row and the posting, so the three work with the same figure.
 * SaveOutStoreBill prepares the check and the callbacks; SaveBillRows runs them.
 */
#include "fun_output.h"

#include "RowFlag.h"
#include "Database.h"
#include "fun_BillShare.h"
#include "fun_StockLine.h"
#include "fun_StockPosting.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>

namespace {

const QString kLineTableMessage = QStringLiteral("保存到材料出库表时出错");
// Posting step n uses entry n - 1, which makes the day totals the first to be posted and the
// period batch totals the last.
const TTotalsTable kSteps[] = {ttDay, ttPeriod, ttDayBatch, ttPeriodBatch};

// The cost as it is stored: rounded to the amount decimals, so that the reversal takes back
// exactly what the posting added.
double storedCost(double cost)
{
    return RoundTo(cost, DecimalKind::Amount);
}

void queueStep(TStockPoster &poster, TTotalsTable t, const ToutStoreRecords &lines)
{
    const QString ck = QStringLiteral("ck");
    // The keys come from one call for the whole list and are matched to the lines by index, so
    // keys[i] belongs to line i; the table is named in Post.
    const std::vector<TStockPoster::LineKey> &keys = poster.LineKeys(&lines, lines.GetCount(), [&lines](int i) {
        const ToutStoreRecord &l = *lines.GetItem(i);
        return TTotalsLine{l.f_ckrq, l.f_ckbm, l.f_cwbm, l.f_clbm, l.f_pc, {}, {}};
    });
    for (int i = 0; i < lines.GetCount(); ++i) {
        const ToutStoreRecord &l = *lines.GetItem(i);
        poster.Post(t, keys[size_t(i)], ck, l.f_bzsl, storedCost(l.f_cb));
    }
}

const QStringList &takeBackColumns()
{
    // The first five make up the key in queueTakeBack, in the order queueStep gives them; 5 and 6
    // are the quantity and cost.
    static const QStringList columns = QStringLiteral("f_ckrq,f_ckbm,f_cwbm,f_clbm,f_pc,f_bzsl,f_cb").split(QLatin1Char(','));
    return columns;
}

void queueTakeBack(TStockPoster &poster, const TStoredLine &q)
{
    const TStockPoster::LineKey key = poster.Key({q.text(0), q.text(1), q.text(2), q.text(3), q.text(4), {}, {}});
    const QString ck = QStringLiteral("ck");
    // The stored f_cb needs no rounding here, as it was rounded when the row was written.
    for (TTotalsTable t : kSteps)
        poster.Reverse(t, key, ck, q.real(5), q.real(6));
}

} // namespace

bool ReverseOutStoreBill(mv::Connection &conn, const QString &period, const QString &number)
{
    TStockPoster poster(conn, period);
    return ReverseBillRows(conn, poster, mv::periodTable(period, QStringLiteral("_clck")), takeBackColumns(), number,
                           [&poster](const TStoredLine &q) { queueTakeBack(poster, q); });
}

TServiceResult SaveOutStoreBill(mv::Connection &conn, const ToutStoreRecords &lines, const TBillEditState &edit)
{
    // Comes before the check and the parts are built, so a refusal here leaves the database
    // untouched.
    if (const std::optional<QString> unanswered = UnansweredNegativeCost(lines, edit.negativeCostAnswered))
        return TServiceResult::refused(*unanswered);
    // What is taken, and the value taken with it: a bill never turns a sound stock unsound,
    // whatever price was typed and whether or not negative stock is allowed.
    TStockCheck check{{}, QStringLiteral("出库"), true, OutStoreValueEnding(), true};
    for (int i = 0; i < lines.GetCount(); ++i) {
        const ToutStoreRecord &l = *lines.GetItem(i);
        // The check gets the rounded cost: with two amount decimals, 12.346 is checked as 12.35,
        // the value that will be posted. The raw cost could pass where the posted one would not.
        check.lines.append({.store = l.f_ckbm,
                            .material = l.f_clbm,
                            .batch = l.f_pc,
                            .name = l.f_clmc,
                            .quantity = l.f_bzsl,
                            .amount = storedCost(l.f_cb),
                            .position = l.f_cwbm});
    }
    TBillSaveParts parts;
    parts.suffix = QStringLiteral("_clck");
    parts.lineTableMessage = kLineTableMessage;
    // The same order as the values in parts.row, nineteen in each; the cost stands at f_cb, after
    // f_dj.
    parts.columns = QStringList{QStringLiteral("f_ckrq"),   QStringLiteral("f_bmbm"),  QStringLiteral("f_xmbm"), QStringLiteral("f_clbm"),
                                QStringLiteral("f_cklxbm"), QStringLiteral("f_djh"),   QStringLiteral("f_dnxh"), QStringLiteral("f_ckbm"),
                                QStringLiteral("f_cwbm"),   QStringLiteral("f_jldw"),  QStringLiteral("f_pc"),   QStringLiteral("f_bzsl"),
                                QStringLiteral("f_sl"),     QStringLiteral("f_dj"),    QStringLiteral("f_cb"),   QStringLiteral("f_bz"),
                                QStringLiteral("f_zdrbm"),  QStringLiteral("f_clybm"), QStringLiteral("f_scbz")};
    parts.count = lines.GetCount();
    // Read from the first line, or empty when the bill has no lines.
    parts.number = parts.count > 0 ? lines.GetItem(0)->f_djh : QString();
    // The index i is stored as f_dnxh, so rows are numbered from 0 in list order. An empty f_scbz
    // becomes the live mark.
    parts.row = [&lines](int i) -> QVariantList {
        const ToutStoreRecord &l = *lines.GetItem(i);
        return {l.f_ckrq,
                l.f_bmbm,
                l.f_xmbm,
                l.f_clbm,
                l.f_cklxbm,
                l.f_djh,
                i,
                l.f_ckbm,
                l.f_cwbm,
                l.f_jldw,
                l.f_pc,
                l.f_bzsl,
                l.f_sl,
                l.f_dj,
                storedCost(l.f_cb),
                l.f_bz,
                l.f_zdrbm,
                l.f_clybm,
                l.f_scbz.isEmpty() ? QStringLiteral(MV_ROW_LIVE) : l.f_scbz};
    };
    // Uses the stored rows, so a changed bill gives back its old quantities and costs before the
    // new ones count.
    parts.reverse = [](TStockPoster &poster, const TStoredBill &stored) {
        ReverseReadRows(stored.columns, stored.rows, takeBackColumns(), [&poster](const TStoredLine &q) { queueTakeBack(poster, q); });
    };
    // Steps count from 1 here, hence the subtraction; a step beyond 4 would read past the end of
    // kSteps.
    parts.post = [&lines](TStockPoster &poster, int step) { queueStep(poster, kSteps[step - 1], lines); };
    parts.stock = std::move(check);
    return SaveBillRows(conn, parts, edit);
}
