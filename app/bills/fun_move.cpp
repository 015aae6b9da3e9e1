/*
 * Saves a move bill as one row per line with two postings, one for the store room that receives
 * and one for the one that gives, and reverses a stored bill on both sides. SaveMoveBill first
 * refuses unsuitable lines, then describes to the stock check what leaves the source and what
 * reaches the target, and leaves the writing to SaveBillRows through callbacks. Those callbacks
 * refer to the caller's lines, which must stay unchanged until the save returns.
 */
#include "fun_move.h"

#include "RowFlag.h"
#include "Database.h"
#include "fun_StockLine.h"
#include "fun_StockPosting.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>

namespace {

const QString kLineTableMessage = QStringLiteral("保存到材料移库表时出错");
// Posting step n uses entry n - 1; the reversal goes through the same four tables.
const TTotalsTable kSteps[] = {ttDay, ttPeriod, ttDayBatch, ttPeriodBatch};

// Moved in at the target (pair yr), moved out at the source (pair yc).
void queueSide(TStockPoster &poster, TTotalsTable t, const TmoveStoreRecords &lines, bool in)
{
    const QString pair = in ? QStringLiteral("yr") : QStringLiteral("yc");
    for (int i = 0; i < lines.GetCount(); ++i) {
        const TmoveStoreRecord &l = *lines.GetItem(i);
        // Both sides post the quantity and amount unchanged; the pair tells the direction. A line
        // of 10 worth 50 adds 10 and 50 to yr at the target, and 10 and 50 to yc at the source.
        poster.Post(t, poster.Key({l.f_ykrq, in ? l.f_yrck : l.f_ycck, in ? l.f_yrcw : l.f_yccw, l.f_clbm, l.f_pc, {}, {}}, t), pair,
                    l.f_bzsl, l.f_je);
    }
}

const QStringList &takeBackColumns()
{
    // Read by position in queueTakeBack: 3 and 4 are the target's store room and position, 5 and 6
    // the source's, 7 and 8 the quantity and amount. Swapping the two sides here would reverse the
    // wrong stock.
    static const QStringList columns = QStringLiteral("f_ykrq,f_clbm,f_pc,f_yrck,f_yrcw,f_ycck,f_yccw,f_bzsl,f_je").split(QLatin1Char(','));
    return columns;
}

void queueTakeBack(TStockPoster &poster, const TStoredLine &q)
{
    const QString date = q.text(0);
    const QString material = q.text(1);
    const QString batch = q.text(2);
    // One key for each side, built without naming a table and used for the four totals in the loop
    // below.
    const TStockPoster::LineKey in = poster.Key({date, q.text(3), q.text(4), material, batch, {}, {}});
    const TStockPoster::LineKey out = poster.Key({date, q.text(5), q.text(6), material, batch, {}, {}});
    const QString yr = QStringLiteral("yr");
    const QString yc = QStringLiteral("yc");
    for (TTotalsTable t : kSteps) {
        // Each side is taken from the pair it was posted to, with the stored figures and no change
        // of sign, mirroring queueSide.
        poster.Reverse(t, in, yr, q.real(7), q.real(8));
        poster.Reverse(t, out, yc, q.real(7), q.real(8));
    }
}

} // namespace

bool ReverseMoveBill(mv::Connection &conn, const QString &period, const QString &number)
{
    TStockPoster poster(conn, period);
    return ReverseBillRows(conn, poster, mv::periodTable(period, QStringLiteral("_clyk")), takeBackColumns(), number,
                           [&poster](const TStoredLine &q) { queueTakeBack(poster, q); });
}

TServiceResult SaveMoveBill(mv::Connection &conn, const TmoveStoreRecords &lines, const TBillEditState &edit)
{
    // A negative quantity would take stock from the target unchecked: refused whatever the
    // stock setting.
    for (int i = 0; i < lines.GetCount(); ++i) {
        const TmoveStoreRecord &l = *lines.GetItem(i);
        // Either quantity being negative is enough to refuse the bill; zero passes. The first such
        // line ends the save, and its f_clmc goes into the message.
        if (l.f_sl < 0 || l.f_bzsl < 0)
            return TServiceResult::refused(NegativeMoveRefusal(l.f_clmc));
    }
    if (const std::optional<QString> unanswered = UnansweredNegativeCost(lines, edit.negativeCostAnswered))
        return TServiceResult::refused(*unanswered);
    // Taken from the source, given to the target (whose stock a changed bill may lower), each
    // with its value.
    TStockCheck check{{}, QStringLiteral("移库"), true, QStringLiteral("请重新输入数量"), true};
    for (int i = 0; i < lines.GetCount(); ++i) {
        const TmoveStoreRecord &l = *lines.GetItem(i);
        // A line of 10 worth 50 enters the check twice: 10 and 50 at the source here, then -10 and
        // -50 at the target, as taking is positive and giving negative.
        check.lines.append({.store = l.f_ycck,
                            .material = l.f_clbm,
                            .batch = l.f_pc,
                            .name = l.f_clmc,
                            .quantity = l.f_bzsl,
                            .amount = l.f_je,
                            .position = l.f_yccw});
        check.lines.append({.store = l.f_yrck,
                            .material = l.f_clbm,
                            .batch = l.f_pc,
                            .name = l.f_clmc,
                            .quantity = -l.f_bzsl,
                            .amount = -l.f_je,
                            .position = l.f_yrcw});
    }
    TBillSaveParts parts;
    parts.suffix = QStringLiteral("_clyk");
    parts.lineTableMessage = kLineTableMessage;
    // The values in parts.row follow this order, with f_yrck before f_ycck and f_yrcw before
    // f_yccw; changing one list without the other would store values in the wrong columns.
    parts.columns = QStringList{QStringLiteral("f_ykrq"), QStringLiteral("f_clbm"), QStringLiteral("f_djh"),  QStringLiteral("f_dnxh"),
                                QStringLiteral("f_yrck"), QStringLiteral("f_ycck"), QStringLiteral("f_yrcw"), QStringLiteral("f_yccw"),
                                QStringLiteral("f_jldw"), QStringLiteral("f_pc"),   QStringLiteral("f_bzsl"), QStringLiteral("f_sl"),
                                QStringLiteral("f_dj"),   QStringLiteral("f_je"),   QStringLiteral("f_bz"),   QStringLiteral("f_zdrbm"),
                                QStringLiteral("f_scbz")};
    parts.count = lines.GetCount();
    // Taken from the first line; a bill without lines gets an empty number.
    parts.number = parts.count > 0 ? lines.GetItem(0)->f_djh : QString();
    parts.row = [&lines](int i) -> QVariantList {
        const TmoveStoreRecord &l = *lines.GetItem(i);
        return {l.f_ykrq,
                l.f_clbm,
                l.f_djh,
                i,
                l.f_yrck,
                l.f_ycck,
                l.f_yrcw,
                l.f_yccw,
                l.f_jldw,
                l.f_pc,
                l.f_bzsl,
                l.f_sl,
                l.f_dj,
                l.f_je,
                l.f_bz,
                l.f_zdrbm,
                l.f_scbz.isEmpty() ? QStringLiteral(MV_ROW_LIVE) : l.f_scbz};
    };
    // Takes back the bill as it was stored, not the new lines, so a changed store room or quantity
    // is still removed where it was first posted.
    parts.reverse = [](TStockPoster &poster, const TStoredBill &stored) {
        ReverseReadRows(stored.columns, stored.rows, takeBackColumns(), [&poster](const TStoredLine &q) { queueTakeBack(poster, q); });
    };
    parts.post = [&lines](TStockPoster &poster, int step) {
        // One step posts both sides to the same table, so a table never holds the receipt of a
        // step without its issue being queued too.
        queueSide(poster, kSteps[step - 1], lines, true);
        queueSide(poster, kSteps[step - 1], lines, false);
    };
    parts.stock = std::move(check);
    return SaveBillRows(conn, parts, edit);
}
