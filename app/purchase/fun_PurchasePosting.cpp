/*
 * Turns a bill into changes of the partner totals and of the goods in transit. Receipts and
 * payments are given by number, and their figures are read back from the stored row; invoices are
 * given as lines and summed here. Both paths pick a totals table, a key and one column, then have
 * a TStockPoster post the amount or reverse it. The public routines mostly just fix the kind, the
 * period or day choice and the direction. For a receipt or payment the row must already be stored
 * as live, or already marked deleted, when its step runs.
 */
#include "fun_PurchasePosting.h"

#include "RowFlag.h"
#include "Database.h"
#include "KeySpellings.h"
#include "fun_BillSave.h"
#include "fun_PurchaseStore.h"
#include "fun_StockPosting.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>

namespace {

// Receipts and payments name their columns differently; this gives the steps below one shape for
// both.
struct MoneyRow {
    QString department;
    QString partner;
    QString date;
    double amount = 0;
};

// The bill's row of the given generation ("0" live, "1" the version being retired).
bool readMoneyRow(mv::Connection &conn, int kind, const QString &number, const char *generation, MoneyRow *row)
{
    // Any kind other than pkGathering takes the payment columns, so callers must pass pkGathering
    // or pkPayment. Both column lists keep the same order, because the values are read by position
    // below.
    const bool receipt = kind == pkGathering;
    const QString columns = receipt ? QStringLiteral("f_skbm,f_khbm,f_djrq,f_skje") : QStringLiteral("f_fkbm,f_gysbm,f_djrq,f_fkje");
    const mv::KeyRows rows = mv::billGenerationRows(number, QString::fromLatin1(generation));
    QSqlQuery q = conn.query(QStringLiteral("select ") + columns + QStringLiteral(" from ")
                                 + mv::periodTable(g_sCurPeriod, PurchaseKindInfo(kind).suffix) + QStringLiteral(" where ") + rows.where,
                             rows.values);
    if (!q.next())
        return false;
    row->department = q.value(0).toString();
    row->partner = q.value(1).toString();
    row->date = q.value(2).toString();
    row->amount = q.value(3).toDouble();
    return true;
}

// Receipts and payments alike: the period or the day row, posted or taken back, queued on
// the poster. False when the bill has no row of the generation.
bool queueMoneyStep(mv::Connection &conn, TStockPoster &poster, int kind, const QString &number, bool day, bool post)
{
    MoneyRow r;
    // A taking back looks for the deleted generation, so the bill has to be marked deleted earlier
    // in the same transaction. Run before that, the step finds no row and queues nothing.
    if (!readMoneyRow(conn, kind, number, post ? MV_ROW_LIVE : MV_ROW_DELETED, &r))
        return false;
    const bool receipt = kind == pkGathering;
    const TTotalsTable table = receipt ? (day ? ttDayReceivable : ttPeriodReceivable) : (day ? ttDayPayable : ttPeriodPayable);
    const QString column = receipt ? (day ? QStringLiteral("f_rskje") : QStringLiteral("f_skje"))
                                   : (day ? QStringLiteral("f_brfk") : QStringLiteral("f_fkje"));
    // The key uses the date, department and partner of the stored row, so a changed bill is taken
    // back from the totals it was posted to, even if its new version names another partner.
    const QStringList key = PartnerKey(table, r.date, r.department, r.partner);
    if (post)
        poster.PostColumns(table, key, {{column, r.amount}});
    else
        poster.ReverseColumns(table, key, {{column, r.amount}});
    return true;
}

bool moneyStep(mv::Connection &conn, int kind, const QString &number, bool day, bool post)
{
    bool found = false;
    // The lambda hands its result out through found, since PostBillStep itself returns nothing
    // that is used here.
    PostBillStep(conn, [&](TStockPoster &p) { found = queueMoneyStep(conn, p, kind, number, day, post); });
    return found;
}

// Amounts and taxes are kept apart because the in-transit row stores them in separate columns,
// while the totals take their sum.
void invoiceSums(const TInStoreRecords &bill, double *amounts, double *taxes)
{
    *amounts = 0;
    *taxes = 0;
    for (int i = 0; i < bill.GetCount(); ++i) {
        *amounts += bill.GetItem(i)->f_je;
        *taxes += bill.GetItem(i)->f_sj;
    }
}

QStringList invoiceKey(const TInStoreRecords &bill, bool day)
{
    // Needs at least one line; invoiceStep checks for an empty bill before it asks for the key.
    const TInStoreRecord &first = *bill.GetItem(0);
    return PartnerKey(day ? ttDayPayable : ttPeriodPayable, first.f_rkrq, first.f_bmbm, first.f_gysbm);
}

bool invoiceStep(mv::Connection &conn, const TInStoreRecords &bill, bool day, bool post, QString *message)
{
    if (bill.GetCount() == 0)
        return false;
    const TTotalsTable table = day ? ttDayPayable : ttPeriodPayable;
    const QString column = day ? QStringLiteral("f_brfpje") : QStringLiteral("f_jhfpje");
    const QStringList key = invoiceKey(bill, day);
    const double total = InvoiceTotal(bill);
    // Only a taking back checks that the totals row exists. A posting goes straight to the poster.
    if (!post) {
        QString sql = QStringLiteral("select count(*) from ") + TotalsTableName(g_sCurPeriod, table) + QStringLiteral(" where ")
                      + mv::textEquals(QStringLiteral("f_bmbm")) + QStringLiteral(" and ") + mv::textEquals(QStringLiteral("f_gysbm"));
        // Department and supplier are the last two parts of the key for both tables, so counting
        // from the end works for either. The day key also has the date in front.
        QVariantList values{key[key.size() - 2], key.last()};
        if (day) {
            sql += QStringLiteral(" and ") + mv::textEquals(QStringLiteral("f_rq"));
            // The date is appended last to match its placeholder, which was added after those of
            // department and supplier.
            values.append(key.first());
        }
        // This check comes before anything is handed to the poster, so a refusal changes no
        // totals. The message is optional, and callers that pass none still get false.
        if (conn.scalar(sql, values).toInt() == 0) {
            if (message)
                *message = day ? QStringLiteral("删除失败！退回应付帐款日合计（结算）出错！")
                               : QStringLiteral("删除失败！退回应付帐款月合计（结算）出错！");
            return false;
        }
    }
    PostBillStep(conn, [&](TStockPoster &p) {
        if (post)
            p.PostColumns(table, key, {{column, total}});
        else
            p.ReverseColumns(table, key, {{column, total}});
    });
    return true;
}

} // namespace

bool QueueMoneyBillTotals(mv::Connection &conn, TStockPoster &poster, int kind, const QString &number, bool post)
{
    // The period row first, then the day row, as the steps on their own write them.
    const bool period = queueMoneyStep(conn, poster, kind, number, false, post);
    // The day step is called before period is tested, so it is queued even when the period step
    // found no row. Written the other way round, "&&" would skip it.
    return queueMoneyStep(conn, poster, kind, number, true, post) && period;
}

bool PostReceiptPeriodTotal(mv::Connection &conn, const QString &number)
{
    return moneyStep(conn, pkGathering, number, false, true);
}
bool PostReceiptDayTotal(mv::Connection &conn, const QString &number)
{
    return moneyStep(conn, pkGathering, number, true, true);
}
void UnpostReceiptPeriodTotal(mv::Connection &conn, const QString &number)
{
    // The result is dropped: a receipt without a retired row had nothing to take back, and the
    // caller is not told.
    moneyStep(conn, pkGathering, number, false, false);
}
void UnpostReceiptDayTotal(mv::Connection &conn, const QString &number)
{
    moneyStep(conn, pkGathering, number, true, false);
}
bool PostPaymentPeriodTotal(mv::Connection &conn, const QString &number)
{
    return moneyStep(conn, pkPayment, number, false, true);
}
bool PostPaymentDayTotal(mv::Connection &conn, const QString &number)
{
    return moneyStep(conn, pkPayment, number, true, true);
}
void UnpostPaymentPeriodTotal(mv::Connection &conn, const QString &number)
{
    moneyStep(conn, pkPayment, number, false, false);
}
void UnpostPaymentDayTotal(mv::Connection &conn, const QString &number)
{
    moneyStep(conn, pkPayment, number, true, false);
}

double InvoiceTotal(const TInStoreRecords &bill)
{
    // For two lines of 100 with tax 13 and 50 with tax 6.5, the amounts give 150, the taxes 19.5
    // and the total 169.5. No rounding is done here.
    double amounts = 0;
    double taxes = 0;
    invoiceSums(bill, &amounts, &taxes);
    return amounts + taxes;
}

bool PostInvoicePeriodTotal(mv::Connection &conn, const TInStoreRecords &bill)
{
    return invoiceStep(conn, bill, false, true, nullptr);
}
bool PostInvoiceDayTotal(mv::Connection &conn, const TInStoreRecords &bill)
{
    return invoiceStep(conn, bill, true, true, nullptr);
}
bool UnpostInvoicePeriodTotal(mv::Connection &conn, const TInStoreRecords &bill, QString *message)
{
    return invoiceStep(conn, bill, false, false, message);
}
bool UnpostInvoiceDayTotal(mv::Connection &conn, const TInStoreRecords &bill, QString *message)
{
    return invoiceStep(conn, bill, true, false, message);
}

mv::KeyRows InTransitRows(mv::Connection &conn, const QString &number)
{
    // The check before the insert and the deletion both select through this, so they agree on
    // which rows belong to a number.
    return mv::storedKeyRows(conn, QStringLiteral("tbztmx"), QStringLiteral("f_djh"), number);
}

bool AddInTransitEntry(mv::Connection &conn, const TInStoreRecords &bill, QString *message)
{
    if (bill.GetCount() == 0)
        return false;
    const TInStoreRecord &first = *bill.GetItem(0);
    const mv::KeyRows rows = InTransitRows(conn, first.f_djh);
    // When an invoice is changed under the same number, its old entry must be deleted first, or
    // this check refuses the new one.
    if (conn.scalar(QStringLiteral("select count(*) from tbztmx where ") + rows.where, rows.values).toInt() > 0) {
        if (message)
            *message = QStringLiteral("该单据号在在途明细表中已经存在，请更换单据号！");
        return false;
    }
    double amounts = 0;
    double taxes = 0;
    invoiceSums(bill, &amounts, &taxes);
    // One row stands for the whole invoice: the two sums cover all its lines, and the other values
    // are those of the first line.
    conn.run(QStringLiteral("insert into tbztmx(f_djh,f_gysbm,f_djrq,f_zdrbm,f_bmbm,f_gjje,f_jxsj,f_bz) values(?,?,?,?,?,?,?,?)"),
             {first.f_djh, first.f_gysbm, first.f_rkrq, first.f_zdrbm, first.f_bmbm, amounts, taxes, first.f_bz});
    return true;
}

bool DeleteInTransitEntries(mv::Connection &conn, const TInStoreRecords &bill)
{
    if (bill.GetCount() == 0)
        return false;
    const mv::KeyRows rows = InTransitRows(conn, bill.GetItem(0)->f_djh);
    // Rows are found by the number alone, and true comes back even when there was none to delete;
    // only a bill without lines gives false.
    conn.run(QStringLiteral("delete from tbztmx where ") + rows.where, rows.values);
    return true;
}
