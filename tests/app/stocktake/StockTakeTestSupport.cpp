/*
 * Implements the shared fixture of the stock-taking suites and a hook that makes one chosen
 * maintenance statement throw. SetUp adds flags and the period's start to the bill fixture,
 * countLine builds a line in memory, and rows and totals read tables back in a form that two
 * snapshots can be compared in. The maintenance step hook is state outside any one object:
 * FailingStep installs it, and both its destructor and TearDown clear it.
 */
#include "StockTakeTestSupport.h"

#include "Database.h"
#include "fun_MaintenanceSql.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <memory>

namespace stocktest {

void StockTakeTest::SetUp()
{
    BillDbTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so without this
    // test the update below would still run on a fixture that is not ready.
    if (IsSkipped() || HasFatalFailure())
        return;
    g_bBatch = false;
    g_bNegativeStock = true;
    // The period began on the first of the month, so count dates of January lie in it.
    main().run("update tbxtjzq set f_qsrq='20230101'");
}

void StockTakeTest::TearDown()
{
    // Cleared first, so that a hook still installed cannot throw into the base teardown or a later
    // test.
    SetMaintenanceStepHook({});
    BillDbTest::TearDown();
}

TInventoryRecord StockTakeTest::countLine(const QString &number, const QString &date, const QString &store, const QString &position,
                                          const QString &material, const QString &batch, double quantity, double price)
{
    TInventoryRecord l;
    l.f_djh = number;
    l.f_pdrq = date;
    l.f_lrrq = date;
    l.f_ckbm = store;
    l.f_cwbm = position;
    l.f_clbm = material;
    l.f_pc = batch;
    l.f_dwxh = 1;
    l.f_jldw1 = QStringLiteral("个");
    l.f_sl = quantity;
    l.f_dj = price;
    l.f_je = quantity * price;
    l.f_zdrbm = QStringLiteral("ADMIN");
    return l;
}

QStringList StockTakeTest::rows(const QString &table, const QString &columns, const QString &where, const QVariantList &values)
{
    QStringList out;
    QSqlQuery q = main().query(QStringLiteral("select ") + columns + QStringLiteral(" from ") + table
                                   + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where),
                               values);
    const int n = q.record().count();
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < n; ++i) {
            const QVariant v = q.value(i);
            const int type = v.metaType().id();
            // Floating values get four decimals, so 2.5 reads 2.5000; adding 0.0 turns a negative
            // zero into plain zero, which would otherwise print with a minus sign.
            if (type == QMetaType::Double || type == QMetaType::Float)
                cells << QString::number(v.toDouble() + 0.0, 'f', 4);
            else
                cells << v.toString();
        }
        out << cells.join(QLatin1Char('|'));
    }
    // The query has no order by, so sorting makes the result repeatable. The order is that of
    // text: "10|x" comes before "2|x".
    out.sort();
    return out;
}

QMap<QString, QList<double>> StockTakeTest::totals(const QString &period)
{
    QMap<QString, QList<double>> all;
    for (const char *suffix : {"_clrhj", "_clrpc", "_clyhj", "_clypc"}) {
        QSqlQuery q = main().query(QStringLiteral("select * from ") + mv::periodTable(period, QLatin1String(suffix)));
        const QSqlRecord rec = q.record();
        while (q.next()) {
            // The table suffix opens the key, so equal stores and materials in two of the tables
            // stay separate entries.
            QStringList key{QLatin1String(suffix)};
            QList<double> values;
            for (int i = 0; i < rec.count(); ++i) {
                const QString name = rec.fieldName(i).toLower();
                if (name == "f_rq" || name == "f_ckbm" || name == "f_cwbm" || name == "f_clbm" || name == "f_pc")
                    key << q.value(i).toString();
                else if (name.endsWith("sl") || name.endsWith("je"))
                    values << q.value(i).toDouble();
            }
            all.insert(key.join(QLatin1Char('|')), values);
        }
    }
    return all;
}

FailingStep::FailingStep(int failAt) : m_seen(std::make_shared<int>(0))
{
    // The hook holds its own share of the counter and so never reaches back into this object.
    std::shared_ptr<int> seen = m_seen;
    SetMaintenanceStepHook([seen, failAt](const QString &) {
        // Counts before comparing: failAt 1 throws at the first statement, and 0 never throws but
        // still counts. Statements after the failing one pass again, because only equality throws.
        if (++*seen == failAt)
            throw mv::DbError(QStringLiteral("forced failure"));
    });
}

FailingStep::~FailingStep()
{
    SetMaintenanceStepHook({});
}

} // namespace stocktest
