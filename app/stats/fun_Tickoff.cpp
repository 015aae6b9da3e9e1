#include "fun_Tickoff.h"

#include "fun_LedgerBase.h"
#include "fun_PublicUnit.h"

#include <QSqlQuery>
#include <cmath>

namespace stats {

QList<TTickoffDocument> LoadTickoffDocuments(mv::Connection &conn, bool invoices, const QString &departmentPrefix,
                                             const QString &supplierPrefix)
{
    const QString sql = QStringLiteral("select f_djrq, f_djh, f_gjje, f_zdrbm, f_bz from ") + (invoices ? QStringLiteral("tbztmx") : QStringLiteral("tbzgmx"))
                        + QStringLiteral(" where ") + mv::textPrefixLike(QStringLiteral("f_gysbm"), conn.kind()) + QStringLiteral(" and ")
                        + mv::textPrefixLike(QStringLiteral("f_bmbm"), conn.kind()) + QStringLiteral(" order by f_djrq, f_djh");
    QSqlQuery q = conn.query(sql, {mv::likePattern(supplierPrefix, mv::LikeMode::Prefix), mv::likePattern(departmentPrefix, mv::LikeMode::Prefix)});
    QList<TTickoffDocument> list;
    while (q.next())
        list.append({q.value(0).toString(), q.value(1).toString(), FormatDecimal(DecimalKind::Amount, q.value(2).toDouble()), q.value(3).toString(),
                     q.value(4).toString()});
    return list;
}

namespace {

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
    return codeNames(conn, QStringLiteral("select f_bmbm, f_bmmc from ") + mv::periodTable(currentPeriod, QStringLiteral("bmda")) + QStringLiteral(" order by f_bmbm"));
}

QStringList TickoffSuppliers(mv::Connection &conn, const QString &currentPeriod)
{
    return codeNames(conn, QStringLiteral("select f_gysbm, f_gysmc from ") + mv::periodTable(currentPeriod, QStringLiteral("gysda"))
                               + QStringLiteral(" where f_mj = 1 order by f_gysbm"));
}

TTickoffVerdict CheckTickedSums(const QStringList &invoiceAmounts, const QStringList &billAmounts, int amountDecimals)
{
    TTickoffVerdict v;
    if (invoiceAmounts.isEmpty() || billAmounts.isEmpty()) {
        v.message = QStringLiteral("请选定要勾兑的进货发票和入库单");
        return v;
    }
    const double unit = std::pow(10.0, amountDecimals);
    auto minor = [unit](const QStringList &amounts) {
        qint64 sum = 0;
        for (const QString &a : amounts)
            sum += qint64(std::llround(a.toDouble() * unit));
        return sum;
    };
    const qint64 difference = minor(invoiceAmounts) - minor(billAmounts);
    if (difference == 0) {
        v.check = TTickoffCheck::SumsAgree;
        v.message = QStringLiteral("进货发票金额与入库单金额一致，您确定要勾兑吗？");
        return v;
    }
    v.check = TTickoffCheck::SumsDiffer;
    v.message = QStringLiteral("选定的进货发票金额与入库单金额不一致，\r相差") + GeneralNumberText(std::llabs(difference) / unit) + QStringLiteral("元！");
    return v;
}

bool DeleteTickedDocuments(mv::Connection &conn, const QStringList &invoiceNumbers, const QStringList &billNumbers, QString *error)
{
    try {
        mv::Transaction t(conn);
        auto remove = [&](const QString &table, const QStringList &numbers) {
            QStringList marks;
            QVariantList values;
            for (const QString &n : numbers) {
                marks.append(QStringLiteral("?"));
                values.append(n);
            }
            if (!marks.isEmpty())
                conn.run(QStringLiteral("delete from ") + table + QStringLiteral(" where f_djh in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'), values);
        };
        remove(QStringLiteral("tbztmx"), invoiceNumbers);
        remove(QStringLiteral("tbzgmx"), billNumbers);
        t.commit();
        return true;
    } catch (const mv::DbError &e) {
        if (error)
            *error = e.message();
        return false;
    }
}

} // namespace stats
