/*
 * Restates the stock totals of a set of keys from one period onward. The keys go once each into a
 * temp table, and two set-based routines then run over that table for one period after another, so
 * later periods build on totals already put right. Everything, the temp table included, happens
 * inside one transaction.
 */
#include "fun_TouchedStock.h"

#include "Database.h"
#include "fun_TotalsRepost.h"
#include "fun_TotalsTransaction.h"

#include <QSet>
#include <QStringList>
#include <QVariantList>

namespace {

const QString kScope = QStringLiteral("MvTouchedStock");
// Keys a statement of the scope's insert: three values each, well inside every kind's limit.
constexpr int kKeysPerInsert = 200;

void fillScope(mv::Connection &conn, const QList<TTouchedStock> &keys)
{
    // A temp table outlives the statement that made it, so one left on this connection by an
    // earlier call would make the create fail.
    conn.run(QStringLiteral("drop table if exists ") + mv::tempTable(kScope, conn.kind()));
    conn.run(QStringLiteral("create temp table ") + kScope
             + QStringLiteral(" (f_ckbm varchar(40), f_clbm varchar(40), f_cwbm varchar(40))"));
    QSet<QString> seen;
    QStringList marks;
    QVariantList values;
    auto flush = [&] {
        if (marks.isEmpty())
            return;
        conn.run(QStringLiteral("insert into ") + kScope + QStringLiteral(" (f_ckbm,f_clbm,f_cwbm) values ") + marks.join(QLatin1Char(',')),
                 values);
        marks.clear();
        values.clear();
    };
    for (const TTouchedStock &k : keys) {
        // The separator keeps keys apart that would join alike: "1" with "23" and "12" with "3"
        // both give "123" without it.
        const QString joined = k.store + QChar(0x1f) + k.material + QChar(0x1f) + k.position;
        if (seen.contains(joined))
            continue;
        seen.insert(joined);
        marks.append(QStringLiteral("(?,?,?)"));
        values << k.store << k.material << k.position;
        if (marks.size() == kKeysPerInsert)
            flush();
    }
    // Writes the remainder: 450 distinct keys go out as 200, 200 and here 50.
    flush();
}

} // namespace

void RepostTouchedStock(mv::Connection &conn, const QString &fromPeriod, const QList<TTouchedStock> &keys)
{
    if (keys.isEmpty())
        return;
    WriteTotalsInTransaction(conn, [&] {
        fillScope(conn, keys);
        const QString order = mv::textOrder(QStringLiteral("f_jzq"), conn.kind());
        const QList<QStringList> periods = conn.textRows(QStringLiteral("select f_jzq from TbXtJzq where ") + order + QStringLiteral(">=")
                                                             + mv::textOrder(QStringLiteral("?"), conn.kind())
                                                             + QStringLiteral(" order by ") + order,
                                                         {fromPeriod});
        for (const QStringList &period : periods)
            if (mv::isPeriodCode(period.constFirst())) {
                // Must come before the re-posting, since the next period's opening is worked out
                // from these pairs.
                SumOtherPairsOfKeys(conn, period.constFirst(), kScope);
                RepostStockKeys(conn, period.constFirst(), kScope);
            }
        conn.run(QStringLiteral("drop table ") + mv::tempTable(kScope, conn.kind()));
    });
}
