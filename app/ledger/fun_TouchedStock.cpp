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
        const QString joined = k.store + QChar(0x1f) + k.material + QChar(0x1f) + k.position;
        if (seen.contains(joined))
            continue;
        seen.insert(joined);
        marks.append(QStringLiteral("(?,?,?)"));
        values << k.store << k.material << k.position;
        if (marks.size() == kKeysPerInsert)
            flush();
    }
    flush();
}

// The other-income and other-expense pairs of the period totals of the scope's keys as the sums
// of their daily rows, a row made where the daily rows hold such figures and the period none:
// received daily totals may bring those figures without their period totals, and the next
// period's opening is worked out from the daily rows (BuildPriorClosingSql), so the period's
// closing must be too.
void sumOtherPairs(mv::Connection &conn, const QString &period)
{
    static const char *const kPairs[] = {"f_qtsrsl", "f_qtsrje", "f_qtzcsl", "f_qtzcje"};
    const QString daily = mv::periodTable(period, QStringLiteral("_clrhj"));
    const QString totals = mv::periodTable(period, QStringLiteral("_clyhj"));
    const auto sameKey = [](const QString &a, const QString &b) {
        QStringList parts;
        for (const char *k : {"f_ckbm", "f_cwbm", "f_clbm"})
            parts << QStringLiteral("coalesce(%1.%3,'')=coalesce(%2.%3,'')").arg(a, b, QLatin1String(k));
        return parts.join(QStringLiteral(" and "));
    };
    const QString inScope = QStringLiteral("exists (select 1 from ") + kScope + QStringLiteral(" k where ")
                            + sameKey(QStringLiteral("k"), QStringLiteral("%1")) + QLatin1Char(')');
    QStringList figures;
    for (const char *p : kPairs)
        figures << QStringLiteral("r.") + QLatin1String(p) + QStringLiteral("<>0");
    conn.run(QStringLiteral("insert into ") + totals
             + QStringLiteral(" (f_ckbm,f_cwbm,f_clbm) select distinct r.f_ckbm,r.f_cwbm,r.f_clbm from ") + daily
             + QStringLiteral(" r where ") + inScope.arg(QStringLiteral("r")) + QStringLiteral(" and (")
             + figures.join(QStringLiteral(" or ")) + QStringLiteral(") and not exists (select 1 from ") + totals
             + QStringLiteral(" y where ") + sameKey(QStringLiteral("y"), QStringLiteral("r")) + QLatin1Char(')'));
    QStringList sets;
    for (const char *p : kPairs)
        sets << QLatin1String(p) + QStringLiteral("=coalesce((select sum(r.") + QLatin1String(p) + QStringLiteral(") from ") + daily
                    + QStringLiteral(" r where ") + sameKey(QStringLiteral("r"), totals) + QStringLiteral("),0)");
    conn.run(QStringLiteral("update ") + totals + QStringLiteral(" set ") + sets.join(QLatin1Char(',')) + QStringLiteral(" where ")
             + inScope.arg(totals));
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
                sumOtherPairs(conn, period.constFirst());
                RepostStockKeys(conn, period.constFirst(), kScope);
            }
        conn.run(QStringLiteral("drop table ") + mv::tempTable(kScope, conn.kind()));
    });
}
