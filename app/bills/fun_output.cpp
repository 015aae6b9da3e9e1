#include "fun_output.h"

#include "Database.h"
#include "dmd_DataModule.h"
#include "fun_BillShare.h"
#include "fun_StockPosting.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>

namespace {

const QString kLineTableMessage = QStringLiteral("保存到材料出库表时出错");

// What one line posts: its keys, standard quantity and cost.
struct Posting {
    QString date, store, position, material, batch;
    double quantity = 0;
    double cost = 0;
};

QStringList keyOf(TTotalsTable t, const Posting &p)
{
    switch (t) {
    case ttDay: return {p.date, p.store, p.position, p.material};
    case ttPeriod: return {p.store, p.position, p.material};
    case ttDayBatch: return {p.date, p.store, p.position, p.material, p.batch};
    default: return {p.store, p.position, p.material, p.batch};
    }
}

// The cost as it is stored: rounded to the amount decimals, so that the reversal takes back
// exactly what the posting added.
double storedCost(double cost)
{
    return RoundToDecimals(g_iAmountDecimals, cost);
}

Posting postingOf(const ToutStoreRecord &l)
{
    return {l.f_ckrq, l.f_ckbm, l.f_cwbm, l.f_clbm, l.f_pc, l.f_bzsl, storedCost(l.f_cb)};
}

void queueStep(TStockPoster &poster, TTotalsTable t, const ToutStoreRecords &lines)
{
    for (int i = 0; i < lines.GetCount(); ++i) {
        const Posting p = postingOf(*lines.GetItem(i));
        poster.Post(t, keyOf(t, p), QStringLiteral("ck"), p.quantity, p.cost);
    }
}

bool postStep(TTotalsTable t, const ToutStoreRecords &lines)
{
    TStockPoster poster(BillConnection(), g_sCurPeriod);
    queueStep(poster, t, lines);
    poster.Flush();
    return true;
}

bool reverseOutStore(mv::Connection &conn, TStockPoster &poster, const QString &period, const QString &number)
{
    QSqlQuery q = conn.query(QStringLiteral("select f_ckrq,f_ckbm,f_cwbm,f_clbm,f_pc,f_bzsl,f_cb from ")
                                 + mv::periodTable(period, QStringLiteral("_clck")) + QStringLiteral(" where ")
                                 + mv::textEquals(QStringLiteral("f_djh")) + QStringLiteral(" and f_scbz='0' order by f_dnxh"),
                             {number});
    bool any = false;
    while (q.next()) {
        any = true;
        const Posting p{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                        q.value(4).toString(), q.value(5).toDouble(), q.value(6).toDouble()};
        for (TTotalsTable t : {ttDay, ttPeriod, ttDayBatch, ttPeriodBatch})
            poster.Reverse(t, keyOf(t, p), QStringLiteral("ck"), p.quantity, p.cost);
    }
    poster.Flush();
    return any;
}

} // namespace

bool PostOutStoreDayTotal(const ToutStoreRecords &lines) { return postStep(ttDay, lines); }
bool PostOutStorePeriodTotal(const ToutStoreRecords &lines) { return postStep(ttPeriod, lines); }
bool PostOutStoreDayBatch(const ToutStoreRecords &lines) { return postStep(ttDayBatch, lines); }
bool PostOutStorePeriodBatch(const ToutStoreRecords &lines) { return postStep(ttPeriodBatch, lines); }

bool ReverseOutStoreBill(const QString &period, const QString &number)
{
    mv::Connection &conn = BillConnection();
    TStockPoster poster(conn, period);
    return reverseOutStore(conn, poster, period, number);
}

int SaveOutStoreBill(const ToutStoreRecords &lines, const TBillEditState &edit, QString *message)
{
    const QString table = mv::periodTable(g_sCurPeriod, QStringLiteral("_clck"));
    if (!g_bNegativeStock) {
        // A stored quantity counts only for the store room, material and batch it was stored
        // under: a line moved to another material or store room gets no credit from it.
        try {
            mv::Connection &conn = BillConnection();
            QHash<QString, double> stored;
            if (edit.editing)
                stored = StoredBillQuantities(conn, table, QStringLiteral("f_ckbm"), edit.storedNumber, g_bBatch);
            for (int i = 0; i < lines.GetCount(); ++i) {
                const ToutStoreRecord &l = *lines.GetItem(i);
                const double available =
                    l.f_kcsl + stored.value(StockCreditKey(conn.kind(), l.f_ckbm, l.f_clbm, l.f_pc, g_bBatch), 0.0);
                if (available < l.f_bzsl) {
                    if (message)
                        *message = StockRefusalMessage(l.f_clmc, available, l.f_bzsl, QStringLiteral("出库"));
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
                reverseOutStore(conn, poster, g_sCurPeriod, edit.storedNumber);
                DeleteLiveBillRows(conn, table, edit.storedNumber);
            }
            if (lines.GetCount() > 0)
                CheckBillNumberFree(conn, table, lines.GetItem(0)->f_djh, edit);
            QList<QVariantList> rows;
            rows.reserve(lines.GetCount());
            for (int i = 0; i < lines.GetCount(); ++i) {
                const ToutStoreRecord &l = *lines.GetItem(i);
                rows.append({l.f_ckrq, l.f_bmbm, l.f_xmbm, l.f_clbm, l.f_cklxbm, l.f_djh, i, l.f_ckbm, l.f_cwbm, l.f_jldw, l.f_pc,
                             l.f_bzsl, l.f_sl, l.f_dj, storedCost(l.f_cb), l.f_bz, l.f_zdrbm, l.f_clybm,
                             l.f_scbz.isEmpty() ? QStringLiteral("0") : l.f_scbz});
            }
            InsertBillRows(conn, table,
                           QStringList{QStringLiteral("f_ckrq"), QStringLiteral("f_bmbm"), QStringLiteral("f_xmbm"), QStringLiteral("f_clbm"),
                                       QStringLiteral("f_cklxbm"), QStringLiteral("f_djh"), QStringLiteral("f_dnxh"), QStringLiteral("f_ckbm"),
                                       QStringLiteral("f_cwbm"), QStringLiteral("f_jldw"), QStringLiteral("f_pc"), QStringLiteral("f_bzsl"),
                                       QStringLiteral("f_sl"), QStringLiteral("f_dj"), QStringLiteral("f_cb"), QStringLiteral("f_bz"),
                                       QStringLiteral("f_zdrbm"), QStringLiteral("f_clybm"), QStringLiteral("f_scbz")},
                           rows);
            if (lines.GetCount() == 0)
                return;
            const TTotalsTable steps[] = {ttDay, ttPeriod, ttDayBatch, ttPeriodBatch};
            for (int s = 0; s < 4; ++s) {
                step = s + 1;
                queueStep(poster, steps[s], lines);
                poster.Flush();
            }
        },
        kLineTableMessage, message);
}
