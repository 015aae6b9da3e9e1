/*
 * Loads the two candidate lists of the tick-off, checks that the ticked amounts agree and deletes
 * both sides together. LoadTickoffDocuments gives each document a stamp of its stored row; the
 * window hands number and stamp back to DeleteTickedDocuments, which compares them with the
 * database under locks before it deletes. CheckTickedSums uses no database and judges the amounts
 * as the lists showed them, while the stamps tie those lists to what is stored.
 */
#include "fun_Tickoff.h"

#include "fun_BillLedger.h"
#include "fun_LedgerBase.h"
#include "fun_PublicUnit.h"
#include "fun_UnitOfWork.h"

#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace stats {

QList<TTickoffDocument> LoadTickoffDocuments(mv::Connection &conn, bool invoices, const QString &departmentPrefix,
                                             const QString &supplierPrefix)
{
    // Every column, so that each row's stamp is that of the row as stored.
    const QString sql = QStringLiteral("select * from ") + (invoices ? QStringLiteral("tbztmx") : QStringLiteral("tbzgmx"))
                        + QStringLiteral(" where ") + mv::textPrefixLike(QStringLiteral("f_gysbm"), conn.kind()) + QStringLiteral(" and ")
                        + mv::textPrefixLike(QStringLiteral("f_bmbm"), conn.kind()) + QStringLiteral(" order by f_djrq, f_djh");
    // The values bind by position: supplier first, as in the where clause, although the parameters
    // name the department first. Swapping one side alone would filter each column by the other's
    // prefix.
    QSqlQuery q = conn.query(
        sql, {mv::likePattern(supplierPrefix, mv::LikeMode::Prefix), mv::likePattern(departmentPrefix, mv::LikeMode::Prefix)});
    QList<TTickoffDocument> list;
    while (q.next()) {
        // A new stamp for each row, because the tick-off later compares one document at a time.
        mv::RowsStamp stamp;
        stamp.add(q);
        list.append({q.value(QStringLiteral("f_djrq")).toString(), q.value(QStringLiteral("f_djh")).toString(),
                     FormatDecimal(DecimalKind::Amount, q.value(QStringLiteral("f_gjje")).toDouble()),
                     q.value(QStringLiteral("f_zdrbm")).toString(), q.value(QStringLiteral("f_bz")).toString(), stamp.result()});
    }
    return list;
}

namespace {

// Runs a query of two columns and joins them as "code name". The window takes the first field as
// the code again, so the code has to be the first column selected.
QStringList codeNames(mv::Connection &conn, const QString &sql)
{
    QSqlQuery q = conn.query(sql);
    QStringList items;
    while (q.next())
        items.append(q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString());
    return items;
}

} // namespace

QStringList TickoffDepartments(mv::Connection &conn, const QString &currentPeriod)
{
    return codeNames(conn, QStringLiteral("select f_bmbm, f_bmmc from ") + mv::periodTable(currentPeriod, QStringLiteral("bmda"))
                               + QStringLiteral(" order by f_bmbm"));
}

QStringList TickoffSuppliers(mv::Connection &conn, const QString &currentPeriod)
{
    return codeNames(conn, QStringLiteral("select f_gysbm, f_gysmc from ") + mv::periodTable(currentPeriod, QStringLiteral("gysda"))
                               + QStringLiteral(" where f_mj = 1 order by f_gysbm"));
}

TTickoffVerdict CheckTickedSums(const QStringList &invoiceAmounts, const QStringList &billAmounts, int amountDecimals)
{
    TTickoffVerdict v;
    // With one side empty there is nothing to compare; the verdict keeps its default
    // NothingTicked.
    if (invoiceAmounts.isEmpty() || billAmounts.isEmpty()) {
        v.message = QStringLiteral("请选定要勾兑的进货发票和入库单");
        return v;
    }
    const int decimals = std::max(0, amountDecimals);
    const double unit = std::pow(10.0, decimals);
    // Each amount becomes a whole number before it is added, so no binary fractions build up in
    // the sum. With two decimals, 100.10 and 200.20 give 10010 + 20020 = 30030, which equals a
    // bill of 300.30.
    auto minor = [decimals](const QStringList &amounts) {
        qint64 sum = 0;
        for (const QString &a : amounts) {
            long long units = 0;
            RoundToUnits(a.toDouble(), decimals, &units);
            sum += units;
        }
        return sum;
    };
    const qint64 difference = minor(invoiceAmounts) - minor(billAmounts);
    if (difference == 0) {
        v.check = TTickoffCheck::SumsAgree;
        v.message = QStringLiteral("进货发票金额与入库单金额一致，您确定要勾兑吗？");
        return v;
    }
    v.check = TTickoffCheck::SumsDiffer;
    // Back from minor units to an amount: a difference of 30 with two decimals is 30 / 100 = 0.3,
    // shown without a sign whichever side is larger.
    v.message = QStringLiteral("选定的进货发票金额与入库单金额不一致，\r相差") + GeneralNumberText(std::llabs(difference) / unit)
                + QStringLiteral("元！");
    return v;
}

namespace {

QStringList numbersOf(const QList<TTickoffDocument> &documents)
{
    QStringList numbers;
    for (const TTickoffDocument &d : documents)
        numbers.append(d.number);
    return numbers;
}

} // namespace

TServiceResult DeleteTickedDocuments(mv::Connection &conn, const QString &period, const QList<TTickoffDocument> &invoices,
                                     const QList<TTickoffDocument> &bills)
{
    return RunUnitOfWork(
        conn,
        [&](mv::Connection &c) {
            // The locks an invoice save and an in-store bill save take: neither writes its row of
            // goods in transit or its provisional row between the comparison and the delete.
            LockBills(c, period, QStringLiteral("_jhfp"), numbersOf(invoices));
            LockBills(c, period, QStringLiteral("_clrk"), numbersOf(bills));
            // Stamps each number's stored row again and stops at the first difference. The query
            // selects all columns, as the list did; with fewer columns the stamps would not match.
            auto storedAsListed = [&](const QString &table, const QList<TTickoffDocument> &documents) {
                for (const TTickoffDocument &d : documents)
                    if (mv::rowsStamp(c, QStringLiteral("select * from ") + table + QStringLiteral(" where f_djh=?"), {d.number})
                        != d.stamp)
                        return false;
                return true;
            };
            // Both sides are checked before the first delete, so a refusal has nothing to undo.
            if (!storedAsListed(QStringLiteral("tbztmx"), invoices) || !storedAsListed(QStringLiteral("tbzgmx"), bills))
                return TServiceResult::refused(StaleRecordMessage());
            auto remove = [&](const QString &table, const QList<TTickoffDocument> &documents) {
                QStringList marks;
                QVariantList values;
                for (const TTickoffDocument &d : documents) {
                    marks.append(QStringLiteral("?"));
                    values.append(d.number);
                }
                // An empty list would give "in ()", which standard SQL does not allow. Three
                // documents give "in (?,?,?)" with three bound numbers.
                if (!marks.isEmpty())
                    c.run(QStringLiteral("delete from ") + table + QStringLiteral(" where f_djh in (") + marks.join(QLatin1Char(','))
                              + QLatin1Char(')'),
                          values);
            };
            remove(QStringLiteral("tbztmx"), invoices);
            remove(QStringLiteral("tbzgmx"), bills);
            return TServiceResult::done();
        },
        QStringLiteral("勾兑出错"), TUnitStart::Afresh);
}

} // namespace stats
