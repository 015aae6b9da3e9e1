#include "fun_move.h"

#include "Database.h"
#include "dmd_DataModule.h"
#include "fun_StockPosting.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>

namespace {

const QString kLineTableMessage = QStringLiteral("保存到材料移库表时出错");

// One side of a line: moved in at the target ("yr") or moved out at the source ("yc").
struct Side {
    QString date, store, position, material, batch;
    double quantity = 0;
    double amount = 0;
};

QStringList keyOf(TTotalsTable t, const Side &s)
{
    switch (t) {
    case ttDay: return {s.date, s.store, s.position, s.material};
    case ttPeriod: return {s.store, s.position, s.material};
    case ttDayBatch: return {s.date, s.store, s.position, s.material, s.batch};
    default: return {s.store, s.position, s.material, s.batch};
    }
}

Side moveIn(const TmoveStoreRecord &l)
{
    return {l.f_ykrq, l.f_yrck, l.f_yrcw, l.f_clbm, l.f_pc, l.f_bzsl, l.f_je};
}

Side moveOut(const TmoveStoreRecord &l)
{
    return {l.f_ykrq, l.f_ycck, l.f_yccw, l.f_clbm, l.f_pc, l.f_bzsl, l.f_je};
}

void queueSide(TStockPoster &poster, TTotalsTable t, const TmoveStoreRecords &lines, bool in)
{
    for (int i = 0; i < lines.GetCount(); ++i) {
        const Side s = in ? moveIn(*lines.GetItem(i)) : moveOut(*lines.GetItem(i));
        poster.Post(t, keyOf(t, s), in ? QStringLiteral("yr") : QStringLiteral("yc"), s.quantity, s.amount);
    }
}

bool postSide(TTotalsTable t, const TmoveStoreRecords &lines, bool in)
{
    TStockPoster poster(BillConnection(), g_sCurPeriod);
    queueSide(poster, t, lines, in);
    poster.Flush();
    return true;
}

bool reverseMove(mv::Connection &conn, TStockPoster &poster, const QString &period, const QString &number)
{
    QSqlQuery q = conn.query(QStringLiteral("select f_ykrq,f_clbm,f_yrck,f_yrcw,f_ycck,f_yccw,f_pc,f_bzsl,f_je from ")
                                 + mv::periodTable(period, QStringLiteral("_clyk")) + QStringLiteral(" where ")
                                 + mv::textEquals(QStringLiteral("f_djh")) + QStringLiteral(" and f_scbz='0' order by f_dnxh"),
                             {number});
    bool any = false;
    while (q.next()) {
        any = true;
        TmoveStoreRecord l;
        l.f_ykrq = q.value(0).toString();
        l.f_clbm = q.value(1).toString();
        l.f_yrck = q.value(2).toString();
        l.f_yrcw = q.value(3).toString();
        l.f_ycck = q.value(4).toString();
        l.f_yccw = q.value(5).toString();
        l.f_pc = q.value(6).toString();
        l.f_bzsl = q.value(7).toDouble();
        l.f_je = q.value(8).toDouble();
        for (TTotalsTable t : {ttDay, ttPeriod, ttDayBatch, ttPeriodBatch}) {
            const Side in = moveIn(l);
            const Side out = moveOut(l);
            poster.Reverse(t, keyOf(t, in), QStringLiteral("yr"), in.quantity, in.amount);
            poster.Reverse(t, keyOf(t, out), QStringLiteral("yc"), out.quantity, out.amount);
        }
    }
    poster.Flush();
    return any;
}

} // namespace

bool PostMoveInDayTotal(const TmoveStoreRecords &lines) { return postSide(ttDay, lines, true); }
bool PostMoveOutDayTotal(const TmoveStoreRecords &lines) { return postSide(ttDay, lines, false); }
bool PostMoveInPeriodTotal(const TmoveStoreRecords &lines) { return postSide(ttPeriod, lines, true); }
bool PostMoveOutPeriodTotal(const TmoveStoreRecords &lines) { return postSide(ttPeriod, lines, false); }
bool PostMoveInDayBatch(const TmoveStoreRecords &lines) { return postSide(ttDayBatch, lines, true); }
bool PostMoveOutDayBatch(const TmoveStoreRecords &lines) { return postSide(ttDayBatch, lines, false); }
bool PostMoveInPeriodBatch(const TmoveStoreRecords &lines) { return postSide(ttPeriodBatch, lines, true); }
bool PostMoveOutPeriodBatch(const TmoveStoreRecords &lines) { return postSide(ttPeriodBatch, lines, false); }

bool ReverseMoveBill(const QString &period, const QString &number)
{
    mv::Connection &conn = BillConnection();
    TStockPoster poster(conn, period);
    return reverseMove(conn, poster, period, number);
}

int SaveMoveBill(const TmoveStoreRecords &lines, const TBillEditState &edit, QString *message)
{
    const QString table = mv::periodTable(g_sCurPeriod, QStringLiteral("_clyk"));
    if (!g_bNegativeStock) {
        // Only the source's stock counts, and a stored quantity only for the source store
        // room, material and batch it was stored under.
        try {
            mv::Connection &conn = BillConnection();
            QHash<QString, double> stored;
            if (edit.editing)
                stored = StoredBillQuantities(conn, table, QStringLiteral("f_ycck"), edit.storedNumber, g_bBatch);
            for (int i = 0; i < lines.GetCount(); ++i) {
                const TmoveStoreRecord &l = *lines.GetItem(i);
                const double available =
                    l.f_kcsl + stored.value(StockCreditKey(conn.kind(), l.f_ycck, l.f_clbm, l.f_pc, g_bBatch), 0.0);
                if (available < l.f_bzsl) {
                    if (message)
                        *message = StockRefusalMessage(l.f_clmc, available, l.f_bzsl, QStringLiteral("移库"));
                    return kBillStockRefused;
                }
            }
        } catch (const mv::DbError &) {
            if (message)
                *message = kLineTableMessage;
            return 0;
        }
    }
    return RunBillSave(
        [&](mv::Connection &conn, TStockPoster &poster, int &step) {
            if (edit.editing) {
                reverseMove(conn, poster, g_sCurPeriod, edit.storedNumber);
                DeleteLiveBillRows(conn, table, edit.storedNumber);
            }
            if (lines.GetCount() > 0)
                CheckBillNumberFree(conn, table, lines.GetItem(0)->f_djh, edit);
            QList<QVariantList> rows;
            rows.reserve(lines.GetCount());
            for (int i = 0; i < lines.GetCount(); ++i) {
                const TmoveStoreRecord &l = *lines.GetItem(i);
                rows.append({l.f_ykrq, l.f_clbm, l.f_djh, i, l.f_yrck, l.f_ycck, l.f_yrcw, l.f_yccw, l.f_jldw, l.f_pc, l.f_bzsl, l.f_sl,
                             l.f_dj, l.f_je, l.f_bz, l.f_zdrbm, l.f_scbz.isEmpty() ? QStringLiteral("0") : l.f_scbz});
            }
            InsertBillRows(conn, table,
                           QStringList{QStringLiteral("f_ykrq"), QStringLiteral("f_clbm"), QStringLiteral("f_djh"), QStringLiteral("f_dnxh"),
                                       QStringLiteral("f_yrck"), QStringLiteral("f_ycck"), QStringLiteral("f_yrcw"), QStringLiteral("f_yccw"),
                                       QStringLiteral("f_jldw"), QStringLiteral("f_pc"), QStringLiteral("f_bzsl"), QStringLiteral("f_sl"),
                                       QStringLiteral("f_dj"), QStringLiteral("f_je"), QStringLiteral("f_bz"), QStringLiteral("f_zdrbm"),
                                       QStringLiteral("f_scbz")},
                           rows);
            if (lines.GetCount() == 0)
                return;
            const TTotalsTable steps[] = {ttDay, ttPeriod, ttDayBatch, ttPeriodBatch};
            for (int s = 0; s < 4; ++s) {
                step = s + 1;
                queueSide(poster, steps[s], lines, true);
                queueSide(poster, steps[s], lines, false);
                poster.Flush();
            }
        },
        kLineTableMessage, message);
}
