/*
 * Builds the rows and stock postings of a profit-and-loss bill, and the reversal of one already
 * stored. A save hands SaveBillRows a set of callbacks: one gives a row's values, one queues the
 * postings of a step, one takes back the stored bill. New lines and stored rows both pass through
 * QueueProfitLossPosting, so the same sign rule picks the totals pair in either direction and a
 * reversal meets the pair its posting used.
 */
#include "fun_indecrease.h"

#include "RowFlag.h"
#include "Database.h"
#include "fun_StockLine.h"
#include "fun_StockPosting.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>

const QString g_sSurplusText = QStringLiteral("溢余");
const QString g_sLossText = QStringLiteral("损耗");

bool IsSurplusLine(double standardQuantity, double amount)
{
    // The amount decides when the quantity is zero: 0 with -5 is a loss, 0 with 0 a surplus. With
    // a quantity, the amount's sign plays no part.
    if (standardQuantity != 0)
        return standardQuantity > 0;
    return amount >= 0;
}

namespace {

const QString kLineTableMessage = QStringLiteral("保存到材料损溢表时出错");
// Posting step n uses entry n - 1, so the order here is the order in which the totals are posted.
const TTotalsTable kSteps[] = {ttDay, ttPeriod, ttDayBatch, ttPeriodBatch};

void queueStep(TStockPoster &poster, TTotalsTable t, const TsyStoreRecords &lines)
{
    for (int i = 0; i < lines.GetCount(); ++i) {
        const TsyStoreRecord &l = *lines.GetItem(i);
        QueueProfitLossPosting(poster, t, l.f_syrq, l.f_ckbm, l.f_cwbm, l.f_clbm, l.f_pc, l.f_bzsl, l.f_je, false);
    }
}

const QStringList &takeBackColumns()
{
    // queueTakeBack reads these by position, 0 to 4 as texts, 5 and 6 as numbers; reordering them
    // means changing the indexes there too.
    static const QStringList columns = QStringLiteral("f_syrq,f_ckbm,f_cwbm,f_clbm,f_pc,f_bzsl,f_je").split(QLatin1Char(','));
    return columns;
}

void queueTakeBack(TStockPoster &poster, const TStoredLine &q)
{
    // A stored line is taken from the four totals at once, while queueStep posts one table per
    // call.
    for (TTotalsTable t : kSteps)
        QueueProfitLossPosting(poster, t, q.text(0), q.text(1), q.text(2), q.text(3), q.text(4), q.real(5), q.real(6), true);
}

} // namespace

void QueueProfitLossPosting(TStockPoster &poster, TTotalsTable table, const QString &date, const QString &store, const QString &position,
                            const QString &material, const QString &batch, double standardQuantity, double amount, bool reverse)
{
    // A surplus adds to sy as it stands, a loss adds its negation to sh; the reversal of either
    // subtracts the same.
    const bool surplus = IsSurplusLine(standardQuantity, amount);
    const QString pair = surplus ? QStringLiteral("sy") : QStringLiteral("sh");
    // Quantity -3 with amount -30 posts 3 and 30 to sh; -3 with amount 5 posts 3 and -5, since
    // both figures are negated together.
    const double q = surplus ? standardQuantity : -standardQuantity;
    const double a = surplus ? amount : -amount;
    const TStockPoster::LineKey key = poster.Key({date, store, position, material, batch, {}, {}}, table);
    if (reverse)
        poster.Reverse(table, key, pair, q, a);
    else
        poster.Post(table, key, pair, q, a);
}

const QStringList &ProfitLossLineColumns()
{
    // ProfitLossLineValues gives its values in this same order; a column added here needs its
    // value at the same place there.
    static const QStringList columns{
        QStringLiteral("f_syrq"), QStringLiteral("f_clbm"), QStringLiteral("f_sylx"),  QStringLiteral("f_djh"),
        QStringLiteral("f_dnxh"), QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm"),  QStringLiteral("f_jldw"),
        QStringLiteral("f_pc"),   QStringLiteral("f_bzsl"), QStringLiteral("f_sl"),    QStringLiteral("f_dj"),
        QStringLiteral("f_je"),   QStringLiteral("f_bz"),   QStringLiteral("f_zdrbm"), QStringLiteral("f_scbz")};
    return columns;
}

QVariantList ProfitLossLineValues(const TsyStoreRecord &l, int lineNumber)
{
    // An empty f_scbz is written as a live row; a mark already set is kept.
    return {l.f_syrq,   l.f_clbm, l.f_sylx,  l.f_djh,
            lineNumber, l.f_ckbm, l.f_cwbm,  l.f_jldw,
            l.f_pc,     l.f_bzsl, l.f_sl,    l.f_dj,
            l.f_je,     l.f_bz,   l.f_zdrbm, l.f_scbz.isEmpty() ? QStringLiteral(MV_ROW_LIVE) : l.f_scbz};
}

bool ReverseProfitLossBill(mv::Connection &conn, const QString &period, const QString &number)
{
    TStockPoster poster(conn, period);
    return ReverseBillRows(conn, poster, mv::periodTable(period, QStringLiteral("_clsy")), takeBackColumns(), number,
                           [&poster](const TStoredLine &q) { queueTakeBack(poster, q); });
}

TServiceResult SaveProfitLossBill(mv::Connection &conn, const TsyStoreRecords &lines, const TBillEditState &edit)
{
    if (const std::optional<QString> unanswered = UnansweredNegativeCost(lines, edit.negativeCostAnswered))
        return TServiceResult::refused(*unanswered);
    TBillSaveParts parts;
    parts.suffix = QStringLiteral("_clsy");
    parts.lineTableMessage = kLineTableMessage;
    parts.columns = ProfitLossLineColumns();
    parts.count = lines.GetCount();
    // The first line's number stands for the whole bill; without lines it is empty, and GetItem(0)
    // is not called.
    parts.number = parts.count > 0 ? lines.GetItem(0)->f_djh : QString();
    parts.row = [&lines](int i) -> QVariantList { return ProfitLossLineValues(*lines.GetItem(i), i); };
    // Works from the rows already read into stored, where ReverseProfitLossBill names the table
    // and the bill number instead.
    parts.reverse = [](TStockPoster &poster, const TStoredBill &stored) {
        ReverseReadRows(stored.columns, stored.rows, takeBackColumns(), [&poster](const TStoredLine &q) { queueTakeBack(poster, q); });
    };
    parts.post = [&lines](TStockPoster &poster, int step) { queueStep(poster, kSteps[step - 1], lines); };
    // A loss takes its magnitude from the stock, a surplus gives it, each with its value.
    TStockCheck check{{}, QStringLiteral("损耗"), true, QStringLiteral("请重新输入数量"), true};
    for (int i = 0; i < lines.GetCount(); ++i)
        check.lines.append(GivenStockLine(*lines.GetItem(i)));
    // Moved, so the check must have received its lines before this point.
    parts.stock = std::move(check);
    return SaveBillRows(conn, parts, edit);
}
