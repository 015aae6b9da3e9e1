#include "fun_indecrease.h"

#include "Database.h"
#include "dmd_DataModule.h"
#include "fun_StockPosting.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>

const QString g_sSurplusText = QStringLiteral("溢余");
const QString g_sLossText = QStringLiteral("损耗");

bool IsSurplusLine(double standardQuantity, double amount)
{
    if (standardQuantity != 0)
        return standardQuantity > 0;
    return amount >= 0;
}

namespace {

const QString kLineTableMessage = QStringLiteral("保存到材料损溢表时出错");

struct Posting {
    QString date, store, position, material, batch;
    double quantity = 0;     // signed, as stored
    double amount = 0;       // signed, as stored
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

// A surplus adds to sy as it stands, a loss adds its negation to sh.
void post(TStockPoster &poster, TTotalsTable t, const Posting &p, bool reverse)
{
    const bool surplus = IsSurplusLine(p.quantity, p.amount);
    const QString pair = surplus ? QStringLiteral("sy") : QStringLiteral("sh");
    const double q = surplus ? p.quantity : -p.quantity;
    const double a = surplus ? p.amount : -p.amount;
    if (reverse)
        poster.Reverse(t, keyOf(t, p), pair, q, a);
    else
        poster.Post(t, keyOf(t, p), pair, q, a);
}

Posting postingOf(const TsyStoreRecord &l)
{
    return {l.f_syrq, l.f_ckbm, l.f_cwbm, l.f_clbm, l.f_pc, l.f_bzsl, l.f_je};
}

void queueStep(TStockPoster &poster, TTotalsTable t, const TsyStoreRecords &lines)
{
    for (int i = 0; i < lines.GetCount(); ++i)
        post(poster, t, postingOf(*lines.GetItem(i)), false);
}

bool postStep(TTotalsTable t, const TsyStoreRecords &lines)
{
    TStockPoster poster(BillConnection(), g_sCurPeriod);
    queueStep(poster, t, lines);
    poster.Flush();
    return true;
}

bool reverseProfitLoss(mv::Connection &conn, TStockPoster &poster, const QString &period, const QString &number)
{
    QSqlQuery q = conn.query(QStringLiteral("select f_syrq,f_ckbm,f_cwbm,f_clbm,f_pc,f_bzsl,f_je from ")
                                 + mv::periodTable(period, QStringLiteral("_clsy")) + QStringLiteral(" where ")
                                 + mv::textEquals(QStringLiteral("f_djh")) + QStringLiteral(" and f_scbz='0' order by f_dnxh"),
                             {number});
    bool any = false;
    while (q.next()) {
        any = true;
        const Posting p{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                        q.value(4).toString(), q.value(5).toDouble(), q.value(6).toDouble()};
        for (TTotalsTable t : {ttDay, ttPeriod, ttDayBatch, ttPeriodBatch})
            post(poster, t, p, true);
    }
    poster.Flush();
    return any;
}

} // namespace

bool PostProfitLossDayTotal(const TsyStoreRecords &lines) { return postStep(ttDay, lines); }
bool PostProfitLossPeriodTotal(const TsyStoreRecords &lines) { return postStep(ttPeriod, lines); }
bool PostProfitLossDayBatch(const TsyStoreRecords &lines) { return postStep(ttDayBatch, lines); }
bool PostProfitLossPeriodBatch(const TsyStoreRecords &lines) { return postStep(ttPeriodBatch, lines); }

bool ReverseProfitLossBill(const QString &period, const QString &number)
{
    mv::Connection &conn = BillConnection();
    TStockPoster poster(conn, period);
    return reverseProfitLoss(conn, poster, period, number);
}

int SaveProfitLossBill(const TsyStoreRecords &lines, const TBillEditState &edit, QString *message)
{
    return RunBillSave(
        [&](mv::Connection &conn, TStockPoster &poster, int &step) {
            const QString table = mv::periodTable(g_sCurPeriod, QStringLiteral("_clsy"));
            if (edit.editing) {
                reverseProfitLoss(conn, poster, g_sCurPeriod, edit.storedNumber);
                DeleteLiveBillRows(conn, table, edit.storedNumber);
            }
            if (lines.GetCount() > 0)
                CheckBillNumberFree(conn, table, lines.GetItem(0)->f_djh, edit);
            QList<QVariantList> rows;
            rows.reserve(lines.GetCount());
            for (int i = 0; i < lines.GetCount(); ++i) {
                const TsyStoreRecord &l = *lines.GetItem(i);
                rows.append({l.f_syrq, l.f_clbm, l.f_sylx, l.f_djh, i, l.f_ckbm, l.f_cwbm, l.f_jldw, l.f_pc, l.f_bzsl, l.f_sl, l.f_dj,
                             l.f_je, l.f_bz, l.f_zdrbm, l.f_scbz.isEmpty() ? QStringLiteral("0") : l.f_scbz});
            }
            InsertBillRows(conn, table,
                           QStringList{QStringLiteral("f_syrq"), QStringLiteral("f_clbm"), QStringLiteral("f_sylx"), QStringLiteral("f_djh"),
                                       QStringLiteral("f_dnxh"), QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm"), QStringLiteral("f_jldw"),
                                       QStringLiteral("f_pc"), QStringLiteral("f_bzsl"), QStringLiteral("f_sl"), QStringLiteral("f_dj"),
                                       QStringLiteral("f_je"), QStringLiteral("f_bz"), QStringLiteral("f_zdrbm"), QStringLiteral("f_scbz")},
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
