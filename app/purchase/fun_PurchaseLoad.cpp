/*
 * Builds one select per kind of bill, joining the bill's table to its archives, and turns the rows
 * into purchase lines. Each loader puts together its SQL and bound values, then hands readLines a
 * callback for the fields that differ by kind. For each row fillCommon sets the shared fields
 * first, and the callback then adds the rate and works out the figures with tax from them.
 * Placeholders are positional, so values must be added in the order the SQL text grows: the
 * number, then the limits.
 */
#include "fun_PurchaseLoad.h"

#include "RowFlag.h"
#include "Database.h"
#include "cls_PurchaseLineCalc.h"
#include "fun_BillSave.h"
#include "fun_PurchaseStore.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>

namespace {

// A left join keeps a bill line whose code has no archive row; its names then come back null and
// read as empty text. Both codes go through mv::textKey so that they are compared in the same
// form.
QString join(const QString &period, const char *suffix, const char *alias, const char *left, const char *right)
{
    return QStringLiteral(" left join ") + mv::periodTable(period, QString::fromLatin1(suffix)) + QStringLiteral(" as ")
           + QString::fromLatin1(alias) + QStringLiteral(" on ") + mv::textKey(QString::fromLatin1(left)) + QLatin1Char('=')
           + mv::textKey(QString::fromLatin1(right));
}

// The archive columns every load reads beside the bill's own.
const char *const kNames = "gysda.f_gysmc,gysda.f_gyslb,gysda.f_dz,gysda.f_dh,gysda.f_khh,gysda.f_zh,gysda.f_sh,czyda.f_czymc,"
                           "bmda.f_bmmc,ckda.f_ckmc,clyda.f_clymc,clda.f_clmc,clda.f_clhh,clda.f_cltm,clda.f_clcd,clda.f_ggxh,"
                           "clda.f_jldw1,clda.f_jldw2,clda.f_jldw3,clda.f_dwbl2,clda.f_dwbl3";

// The aliases given here are the ones kNames and the extra column in LoadIndentLines refer to, so
// an alias cannot be renamed in one place alone.
QString joins(const QString &period, const char *bill)
{
    const QString b = QString::fromLatin1(bill);
    const QByteArray on = b.toLatin1();
    // The temporary made by on + ".f_bmbm" lives until the whole return expression ends, so the
    // pointer from constData() stays valid while join reads it.
    return join(period, "_bmda", "bmda", (on + ".f_bmbm").constData(), "bmda.f_bmbm")
           + join(period, "_ckda", "ckda", (on + ".f_ckbm").constData(), "ckda.f_ckbm")
           + join(period, "_gysda", "gysda", (on + ".f_gysbm").constData(), "gysda.f_gysbm")
           + join(period, "_clyda", "clyda", (on + ".f_ywybm").constData(), "clyda.f_clybm")
           + join(period, "_clda", "clda", (on + ".f_clbm").constData(), "clda.f_clbm")
           + join(period, "_czyda", "czyda", (on + ".f_zdrbm").constData(), "czyda.f_czybm");
}

// Columns are looked up by bare name. Where the bill and an archive share a name, Qt takes the
// first match, which is the bill's because linesSelect puts its columns first.
QString text(const QSqlQuery &q, const char *column)
{
    return q.value(QString::fromLatin1(column)).toString();
}

// A null gives 0, so the arithmetic on the line needs no null check.
double numberOf(const QSqlQuery &q, const char *column)
{
    return q.value(QString::fromLatin1(column)).toDouble();
}

// The fields of a line every bill kind reads alike.
void fillCommon(const QSqlQuery &q, TInStoreRecord *l)
{
    l->f_djh = text(q, "f_djh");
    l->f_gysbm = text(q, "f_gysbm");
    l->f_gysmc = text(q, "f_gysmc");
    l->f_gyslx = text(q, "f_gyslb");
    l->f_dz = text(q, "f_dz");
    l->f_dh = text(q, "f_dh");
    l->f_khh = text(q, "f_khh");
    l->f_zh = text(q, "f_zh");
    l->f_sh = text(q, "f_sh");
    l->f_zdrbm = text(q, "f_zdrbm");
    l->f_czymc = text(q, "f_czymc");
    l->f_bmbm = text(q, "f_bmbm");
    l->f_bmmc = text(q, "f_bmmc");
    l->f_ckbm = text(q, "f_ckbm");
    l->f_ckmc = text(q, "f_ckmc");
    l->f_ywybm = text(q, "f_ywybm");
    l->f_clymc = text(q, "f_clymc");
    l->f_clbm = text(q, "f_clbm");
    l->f_clmc = text(q, "f_clmc");
    l->f_clhh = text(q, "f_clhh");
    l->f_cltm = text(q, "f_cltm");
    l->f_clcd = text(q, "f_clcd");
    l->f_ggxh = text(q, "f_ggxh");
    l->f_jldw1 = text(q, "f_jldw1");
    l->f_jldw2 = text(q, "f_jldw2");
    l->f_jldw3 = text(q, "f_jldw3");
    l->f_dwbl2 = numberOf(q, "f_dwbl2");
    l->f_dwbl3 = numberOf(q, "f_dwbl3");
    l->f_jldw = text(q, "f_jldw");
    // The unit choice is not read but found by comparing names in order: the first match wins, and
    // a name matching neither of the first two gives 3. With units 个, 盒 and 箱, a line in 盒 gets 2.
    l->f_dwxh = l->f_jldw == l->f_jldw1 ? 1 : l->f_jldw == l->f_jldw2 ? 2 : 3;
    l->f_sl = numberOf(q, "f_sl");
    l->f_bzsl = numberOf(q, "f_bzsl");
    l->f_dj = numberOf(q, "f_dj");
    l->f_je = numberOf(q, "f_je");
    l->f_bz = text(q, "f_bz");
    // Set without reading the column, because linesSelect picks live rows only.
    l->f_scbz = QStringLiteral(MV_ROW_LIVE);
}

// Amount and price with tax from A and T.
void withTax(TInStoreRecord *l)
{
    // f_je, f_sj and f_sl must be filled before this runs. With an amount of 100, a tax of 14 and
    // a quantity of 2, the amount with tax is 114 and the price with tax 57.
    l->f_hsje = RoundTo(l->f_je + l->f_sj, TDecimalKind::Amount);
    // The price comes from the amount already rounded above, and a zero quantity gives a price of
    // 0 instead of a division by zero.
    l->f_hsdj = l->f_sl == 0 ? 0 : RoundTo(l->f_hsje / l->f_sl, TDecimalKind::TaxPrice);
}

// The limits of a browse: date range and store-room prefix, when given.
void addLimits(QString &sql, QVariantList &values, const char *dateColumn, const QString &storeFilter, const QString &dateFrom,
               const QString &dateTo, mv::DbKind kind)
{
    if (!dateFrom.isEmpty() || !dateTo.isEmpty()) {
        const QString date = mv::textOrder(QString::fromLatin1(dateColumn), kind);
        sql += QStringLiteral(" and ") + date + QStringLiteral("<=? and ") + date + QStringLiteral(">=?");
        // Bound in the order of the two placeholders: the upper end belongs to "<=" and so comes
        // first. Swapped, a range of several days would match nothing.
        values << dateTo << dateFrom;
    }
    // The alias is cut from the date column, so "cgddmx.f_ddrq" leads to "cgddmx.f_ckbm". Callers
    // must therefore pass the date column with its alias.
    const QString store = QString::fromLatin1(dateColumn).section(QLatin1Char('.'), 0, 0) + QStringLiteral(".f_ckbm");
    sql += QStringLiteral(" and ") + mv::textLike(store);
    values << mv::likePattern(storeFilter, mv::LikeMode::Prefix);
}

// "select <bill>.*, the archive names[, more] from the period's bill table joined to its
// archives where the line is live": the limits of the load follow with " and ...".
QString linesSelect(const QString &period, const char *bill, const QString &more = QString())
{
    // The where clause already holds the placeholder for the bill number, which is why callers
    // bind the number before any limit.
    const QString b = QString::fromLatin1(bill);
    return QStringLiteral("select ") + b + QStringLiteral(".*,") + QString::fromLatin1(kNames) + more + QStringLiteral(" from ")
           + mv::periodTable(period, QLatin1Char('_') + b) + QStringLiteral(" as ") + b + joins(period, bill) + QStringLiteral(" where ")
           + mv::liveBillRows(b);
}

// The lines in line order, each filled alike and then with the fields of its kind of bill;
// false, leaving the lines (and the stamp) as they were, when there is none. The stamp of the
// bill (kind, period, number) is read first.
bool readLines(mv::Connection &conn, const QString &sql, const char *bill, const QVariantList &values,
               const std::function<void(const QSqlQuery &, TInStoreRecord *)> &ownFields, TInStoreRecords *lines,
               const std::function<QByteArray()> &stampOf = {}, QByteArray *stamp = nullptr)
{
    // Worked out only when the caller wants a stamp, and held back until the lines are known to
    // exist.
    const QByteArray readStamp = stamp && stampOf ? stampOf() : QByteArray();
    QSqlQuery q = conn.query(sql + QStringLiteral(" order by ") + QString::fromLatin1(bill) + QStringLiteral(".f_dnxh"), values);
    TInStoreRecords read;
    while (q.next()) {
        TInStoreRecord *l = read.Add();
        fillCommon(q, l);
        // Has to follow fillCommon, because the callbacks calculate with the quantity and amount
        // it has just set.
        ownFields(q, l);
    }
    if (read.GetCount() == 0)
        return false;
    *lines = read;
    if (stamp)
        *stamp = readStamp;
    return true;
}

} // namespace

bool LoadIndentLines(mv::Connection &conn, const QString &period, const QString &number, const QString &storeFilter,
                     const QString &dateFrom, const QString &dateTo, TInStoreRecords *lines, QByteArray *stamp)
{
    // The tax rate comes from the material's archive under an alias of its own, so that looking it
    // up by name cannot pick up a column of the order line.
    QString sql = linesSelect(period, "cgddmx", QStringLiteral(",clda.f_clsl as f_cldasl"));
    QVariantList values{number};
    addLimits(sql, values, "cgddmx.f_ddrq", storeFilter, dateFrom, dateTo, conn.kind());
    return readLines(
        conn, sql, "cgddmx", values,
        [](const QSqlQuery &q, TInStoreRecord *l) {
            l->f_ddrq = text(q, "f_ddrq");
            l->f_dhrq = text(q, "f_dhrq");
            // The rate must be in place before SetOrderTaxFields works out the figures with tax.
            l->f_clsl = numberOf(q, "f_cldasl");
            SetOrderTaxFields(*l);
        },
        lines, [&] { return PurchaseBillStamp(conn, pkIndent, period, number); }, stamp);
}

bool LoadInvoiceLines(mv::Connection &conn, const QString &period, const QString &number, const QString &storeFilter,
                      const QString &dateFrom, const QString &dateTo, TInStoreRecords *lines, QByteArray *stamp)
{
    QString sql = linesSelect(period, "jhfp");
    QVariantList values{number};
    addLimits(sql, values, "jhfp.f_djrq", storeFilter, dateFrom, dateTo, conn.kind());
    return readLines(
        conn, sql, "jhfp", values,
        [](const QSqlQuery &q, TInStoreRecord *l) {
            l->f_rkrq = text(q, "f_djrq");
            l->f_clsl = numberOf(q, "f_clsl");
            // The tax is taken as stored and not recalculated from the rate, so the totals agree
            // with what the invoice was saved with.
            l->f_sj = numberOf(q, "f_jxsj");
            withTax(l);
        },
        lines, [&] { return PurchaseBillStamp(conn, pkInvoice, period, number); }, stamp);
}

bool LoadInStoreBillForInvoice(mv::Connection &conn, const QString &number, TInStoreRecords *lines)
{
    // The brackets matter: "and" binds tighter than "or", so without them rows with a null f_qrbz
    // would come in from every bill. A null counts as not awaiting confirmation.
    const QString sql = linesSelect(g_sCurPeriod, "clrk") + QStringLiteral(" and (clrk.f_qrbz='0' or clrk.f_qrbz is null)");
    return readLines(
        conn, sql, "clrk", {number},
        [](const QSqlQuery &q, TInStoreRecord *l) {
            l->f_cwbm = text(q, "f_cwbm");
            l->f_clsl = numberOf(q, "f_clsl");
            // The tax is worked out from the bill's rate and rounded before withTax adds it. An
            // amount of 200 at a rate of 13 gives 200 x 13 / 100 = 26, so 226 with tax.
            l->f_sj = RoundTo(l->f_je * l->f_clsl / 100, TDecimalKind::Amount);
            withTax(l);
        },
        lines);
}
