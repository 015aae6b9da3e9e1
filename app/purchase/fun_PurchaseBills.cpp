#include "fun_PurchaseBills.h"

#include "RowFlag.h"
#include "Database.h"
#include "KeySpellings.h"
#include "fun_BillLedger.h"
#include "fun_BillShare.h"
#include "fun_PurchasePosting.h"
#include "fun_StockPosting.h"
#include "fun_UnitOutcome.h"
#include "var_GlobeUnit.h"

#include <QHash>
#include <QSqlQuery>

namespace {

QString tableOf(int kind)
{
    return mv::periodTable(g_sCurPeriod, PurchaseKindInfo(kind).suffix);
}

// A new bill must not take a live number; a changed one keeps its own.
bool numberTaken(mv::Connection &conn, int kind, const QString &number, const TBillEditState &edit)
{
    if (edit.editing && mv::compareKey(number, conn.textCase()) == mv::compareKey(edit.storedNumber, conn.textCase()))
        return false;
    return mv::liveBillExists(conn, tableOf(kind), number);
}

// The operators who made the lines.
QStringList linesMakers(const TInStoreRecords &lines)
{
    QStringList makers;
    for (int i = 0; i < lines.GetCount(); ++i)
        if (!makers.contains(lines.GetItem(i)->f_zdrbm))
            makers.append(lines.GetItem(i)->f_zdrbm);
    return makers;
}

// Read under the bill's lock: the stored bill is live and as the window loaded it.
bool storedAsLoaded(mv::Connection &conn, int kind, const QString &number, const QByteArray &loaded)
{
    const QByteArray stored = PurchaseBillStamp(conn, kind, g_sCurPeriod, number);
    return !stored.isEmpty() && stored == loaded;
}

// The one unit of work (begun afresh) of a change under the bill locks of the numbers:
// refusal, read once the locks are held, gives the message that refuses the change before
// anything is written (empty to go on); then body writes, or returns false with the refusing
// posting step's message in *step, which fails the change with failureMessage and gives the
// step's message beside it. A database error fails with the words of its kind (disk full, file
// not writable, server gone, busy, another desktop's work), else failureMessage; the
// database's own text goes to the log only. landed reads whether a change whose commit got no
// answer is stored (RunUnitOfWork).
TServiceResult runLocked(mv::Connection &conn, int kind, const QStringList &numbers,
                         const std::function<QString(mv::Connection &)> &refusal,
                         const std::function<bool(mv::Connection &, QString *)> &body, const QString &failureMessage,
                         const TUnitLandedProbe &landed = TUnitLandedProbe())
{
    QString stepMessage;
    TServiceResult r = RunUnitOfWork(
        conn,
        [&](mv::Connection &conn) {
            stepMessage.clear();
            LockBills(conn, g_sCurPeriod, PurchaseKindInfo(kind).suffix, numbers);
            const QString refused = refusal(conn);
            if (!refused.isEmpty())
                return TServiceResult::refused(refused);
            return body(conn, &stepMessage) ? TServiceResult::done() : TServiceResult::failed(failureMessage);
        },
        [&failureMessage](const mv::DbError &) { return failureMessage; }, TUnitStart::Afresh, landed);
    if (r.status == TServiceResult::Failed)
        r.stepMessage = stepMessage;
    return r;
}

// A save's transaction under the bill lock of the stored number and of the number saved
// under: the stored bill must be as the window loaded it and the number free (else
// takenMessage), both read only once no other desktop can change either, and the operators
// who made it (makers) stored, held so until the save ends. A saved bill gives back its new
// stamp, by which a save whose commit got no answer is found stored or not.
TServiceResult runLockedSave(mv::Connection &conn, int kind, const QString &number, const TPurchaseEditState &edit,
                             const QString &takenMessage, const QStringList &makers,
                             const std::function<bool(mv::Connection &, QString *)> &body, const QString &failureMessage)
{
    QStringList numbers{number};
    if (edit.editing)
        numbers << edit.storedNumber;
    QByteArray saved;
    TServiceResult r = runLocked(
        conn, kind, numbers,
        [&](mv::Connection &conn) {
            if (edit.editing && !storedAsLoaded(conn, kind, edit.storedNumber, edit.stamp))
                return StaleRecordMessage();
            if (numberTaken(conn, kind, number, edit))
                return takenMessage;
            const QStringList gone = LockOperators(conn, g_sCurPeriod, makers);
            return gone.isEmpty() ? QString() : OperatorGoneMessage(gone.first());
        },
        [&](mv::Connection &conn, QString *step) {
            if (!body(conn, step))
                return false;
            saved = PurchaseBillStamp(conn, kind, g_sCurPeriod, number);
            return true;
        },
        failureMessage,
        [&](mv::Connection &conn, const TServiceResult &) {
            // Before the save the number had no live bill, or the one the window loaded.
            const bool ownNumber = edit.editing
                                   && mv::compareKey(edit.storedNumber, conn.textCase()) == mv::compareKey(number, conn.textCase());
            return LandedByStamp(PurchaseBillStamp(conn, kind, g_sCurPeriod, number), saved, ownNumber ? edit.stamp : QByteArray());
        });
    if (r.ok())
        r.stamp = saved;
    return r;
}

} // namespace

TServiceResult SaveMoneyBill(mv::Connection &conn, int kind, const TMoneyBill &bill, const TPurchaseEditState &edit)
{
    const bool receipt = kind == pkGathering;
    const QString columns =
        receipt ? QStringLiteral("f_djh,f_djrq,f_skbm,f_skjbr,f_skyh,f_skzh,f_khbm,f_fkyh,f_fkzh,f_zdr,f_skfs,f_skje,f_skzl,f_bz,f_scbz")
                : QStringLiteral("f_djh,f_djrq,f_fkbm,f_fkjbr,f_fkyh,f_fkzh,f_gysbm,f_skyh,f_skzh,f_zdr,f_fkfs,f_fkje,f_fkzl,f_bz,f_scbz");
    return runLockedSave(
        conn, kind, bill.f_djh, edit, QStringLiteral("已经有此单据"), {bill.maker},
        [&](mv::Connection &conn, QString *) {
            // One poster for the bill taken back and posted again, written once.
            TStockPoster poster(conn, g_sCurPeriod);
            if (edit.editing) {
                RetirePurchaseBill(conn, kind, edit.storedNumber);
                QueueMoneyBillTotals(conn, poster, kind, edit.storedNumber, false);
            }
            conn.run(QStringLiteral("insert into ") + tableOf(kind) + QLatin1Char('(') + columns
                         + QStringLiteral(") values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,'" MV_ROW_LIVE "')"),
                     {bill.f_djh, bill.f_djrq, bill.department, bill.clerk, bill.ownBank, bill.ownAccount, bill.partner, bill.partnerBank,
                      bill.partnerAccount, bill.maker, bill.method, bill.amount, bill.kind, bill.remark});
            QueueMoneyBillTotals(conn, poster, kind, bill.f_djh, true);
            poster.Flush();
            return true;
        },
        receipt ? QStringLiteral("保存收款单时错误") : QStringLiteral("保存付款单时错误"));
}

TServiceResult SaveIndentBill(mv::Connection &conn, const TInStoreRecords &lines, const TPurchaseEditState &edit)
{
    if (lines.GetCount() == 0)
        return TServiceResult::refused(QStringLiteral("没有数据，无法保存"));
    const QString number = lines.GetItem(0)->f_djh;
    return runLockedSave(
        conn, pkIndent, number, edit, QStringLiteral("材料采购订单内存在相同单据号"), linesMakers(lines),
        [&](mv::Connection &conn, QString *) {
            const QString table = tableOf(pkIndent);
            QHash<int, int> taken;
            int orderTaken = 0;
            if (edit.editing) {
                QSqlQuery q = conn.query(QStringLiteral("select f_dnxh,f_rkbz from ") + table + QStringLiteral(" where ")
                                             + mv::liveBillRows(),
                                         {edit.storedNumber});
                while (q.next()) {
                    taken.insert(q.value(0).toInt(), q.value(1).toInt());
                    orderTaken = qMax(orderTaken, q.value(1).toInt());
                }
                RetirePurchaseBill(conn, pkIndent, edit.storedNumber);
            }
            QList<QVariantList> rows;
            for (int i = 0; i < lines.GetCount(); ++i) {
                const TInStoreRecord &l = *lines.GetItem(i);
                rows.append({l.f_djh,
                             i + 1,
                             l.f_gysbm,
                             l.f_ddrq,
                             l.f_dhrq,
                             l.f_ckbm,
                             l.f_bmbm,
                             l.f_clbm,
                             QString(QLatin1String("")),
                             QString(QLatin1String("")),
                             l.f_sl,
                             l.f_bzsl,
                             l.f_jldw,
                             l.f_dj,
                             l.f_je,
                             l.f_clsl,
                             taken.value(i + 1, orderTaken),
                             l.f_zdrbm,
                             l.f_ywybm,
                             l.f_bz,
                             QStringLiteral(MV_ROW_LIVE)});
            }
            InsertBillRows(conn, table,
                           {QStringLiteral("f_djh"),    QStringLiteral("f_dnxh"),  QStringLiteral("f_gysbm"), QStringLiteral("f_ddrq"),
                            QStringLiteral("f_dhrq"),   QStringLiteral("f_ckbm"),  QStringLiteral("f_bmbm"),  QStringLiteral("f_clbm"),
                            QStringLiteral("f_rklxbm"), QStringLiteral("f_cwbm"),  QStringLiteral("f_sl"),    QStringLiteral("f_bzsl"),
                            QStringLiteral("f_jldw"),   QStringLiteral("f_dj"),    QStringLiteral("f_je"),    QStringLiteral("f_clsl"),
                            QStringLiteral("f_rkbz"),   QStringLiteral("f_zdrbm"), QStringLiteral("f_ywybm"), QStringLiteral("f_bz"),
                            QStringLiteral("f_scbz")},
                           rows);
            return true;
        },
        QStringLiteral("保存材料采购订单时错误"));
}

TInStoreRecords ReadStoredInvoice(mv::Connection &conn, const QString &period, const QString &number, const QString &generation)
{
    TInStoreRecords bill;
    const mv::KeyRows rows = mv::billGenerationRows(number, generation);
    QSqlQuery q = conn.query(
        QStringLiteral(
            "select f_djh,f_gysbm,f_djrq,f_ckbm,f_bmbm,f_clbm,f_sl,f_bzsl,f_jldw,f_dj,f_je,f_clsl,f_jxsj,f_zdrbm,f_ywybm,f_bz from ")
            + mv::periodTable(period, QStringLiteral("_jhfp")) + QStringLiteral(" where ") + rows.where
            + QStringLiteral(" order by f_dnxh"),
        rows.values);
    while (q.next()) {
        TInStoreRecord *l = bill.Add();
        l->f_djh = q.value(0).toString();
        l->f_gysbm = q.value(1).toString();
        l->f_rkrq = q.value(2).toString();
        l->f_ckbm = q.value(3).toString();
        l->f_bmbm = q.value(4).toString();
        l->f_clbm = q.value(5).toString();
        l->f_sl = q.value(6).toDouble();
        l->f_bzsl = q.value(7).toDouble();
        l->f_jldw = q.value(8).toString();
        l->f_dj = q.value(9).toDouble();
        l->f_je = q.value(10).toDouble();
        l->f_clsl = q.value(11).toDouble();
        l->f_sj = q.value(12).toDouble();
        l->f_zdrbm = q.value(13).toString();
        l->f_ywybm = q.value(14).toString();
        l->f_bz = q.value(15).toString();
        l->f_scbz = generation;
    }
    return bill;
}

namespace {

// The stored invoice, just retired, leaves the in-transit list and the payables; false with
// the refusing step's message.
bool takeBackInvoice(mv::Connection &conn, const QString &number, QString *message)
{
    const TInStoreRecords stored = ReadStoredInvoice(conn, g_sCurPeriod, number, QStringLiteral(MV_ROW_DELETED));
    if (stored.GetCount() == 0)
        return true; // nothing was stored under the number: nothing to take back
    return DeleteInTransitEntries(conn, stored) && UnpostInvoicePeriodTotal(conn, stored, message)
           && UnpostInvoiceDayTotal(conn, stored, message);
}

} // namespace

TServiceResult SaveStockInvoice(mv::Connection &conn, const TInStoreRecords &lines, const TPurchaseEditState &edit)
{
    if (lines.GetCount() == 0)
        return TServiceResult::refused(QStringLiteral("没有数据，无法保存"));
    const QString number = lines.GetItem(0)->f_djh;
    return runLockedSave(
        conn, pkInvoice, number, edit, QStringLiteral("进货发票内存在相同单据号"), linesMakers(lines),
        [&](mv::Connection &conn, QString *message) {
            if (edit.editing) {
                RetirePurchaseBill(conn, pkInvoice, edit.storedNumber);
                if (!takeBackInvoice(conn, edit.storedNumber, message))
                    return false;
            }
            QList<QVariantList> rows;
            for (int i = 0; i < lines.GetCount(); ++i) {
                const TInStoreRecord &l = *lines.GetItem(i);
                rows.append({l.f_djh, i + 1, l.f_gysbm, l.f_rkrq, l.f_ckbm, l.f_bmbm, l.f_clbm, l.f_sl, l.f_bzsl, l.f_jldw, l.f_dj, l.f_je,
                             l.f_clsl, l.f_sj, l.f_zdrbm, l.f_ywybm, 0, l.f_bz, QStringLiteral(MV_ROW_LIVE)});
            }
            InsertBillRows(conn, tableOf(pkInvoice),
                           {QStringLiteral("f_djh"), QStringLiteral("f_dnxh"), QStringLiteral("f_gysbm"), QStringLiteral("f_djrq"),
                            QStringLiteral("f_ckbm"), QStringLiteral("f_bmbm"), QStringLiteral("f_clbm"), QStringLiteral("f_sl"),
                            QStringLiteral("f_bzsl"), QStringLiteral("f_jldw"), QStringLiteral("f_dj"), QStringLiteral("f_je"),
                            QStringLiteral("f_clsl"), QStringLiteral("f_jxsj"), QStringLiteral("f_zdrbm"), QStringLiteral("f_ywybm"),
                            QStringLiteral("f_stdsl"), QStringLiteral("f_bz"), QStringLiteral("f_scbz")},
                           rows);
            return AddInTransitEntry(conn, lines, message) && PostInvoicePeriodTotal(conn, lines) && PostInvoiceDayTotal(conn, lines);
        },
        QStringLiteral("保存进货发票时错误"));
}

QString PurchaseDeleteRefusal(mv::Connection &conn, int kind, const QString &number, const QByteArray &stamp, const QString &maker)
{
    // A bill changed meanwhile names the maker of the change: that is told as the change it is.
    if (!storedAsLoaded(conn, kind, number, stamp))
        return StaleRecordMessage();
    if (!maker.isEmpty() && !IsBillMaker(conn, maker, number, PurchaseKindInfo(kind).suffix))
        return QStringLiteral("你无权对该单据删除");
    return QString();
}

TServiceResult DeletePurchaseBill(mv::Connection &conn, int kind, const QString &number, const QByteArray &stamp, const QString &maker)
{
    return runLocked(
        conn, kind, {number}, [&](mv::Connection &conn) { return PurchaseDeleteRefusal(conn, kind, number, stamp, maker); },
        [&](mv::Connection &conn, QString *message) {
            RetirePurchaseBill(conn, kind, number);
            switch (kind) {
            case pkGathering:
            case pkPayment: {
                TStockPoster poster(conn, g_sCurPeriod);
                QueueMoneyBillTotals(conn, poster, kind, number, false);
                poster.Flush();
                return true;
            }
            case pkInvoice: return takeBackInvoice(conn, number, message);
            default: return true;
            }
        },
        QStringLiteral("删除失败！"));
}
