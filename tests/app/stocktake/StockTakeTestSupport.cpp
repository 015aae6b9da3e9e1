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
    if (IsSkipped() || HasFatalFailure())
        return;
    g_bBatch = false;
    g_bNegativeStock = true;
    // The period began on the first of the month, so count dates of January lie in it.
    main().run("update tbxtjzq set f_qsrq='20230101'");
}

void StockTakeTest::TearDown()
{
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
            if (type == QMetaType::Double || type == QMetaType::Float)
                cells << QString::number(v.toDouble() + 0.0, 'f', 4);
            else
                cells << v.toString();
        }
        out << cells.join(QLatin1Char('|'));
    }
    out.sort();
    return out;
}

FailingStep::FailingStep(int failAt) : m_seen(std::make_shared<int>(0))
{
    std::shared_ptr<int> seen = m_seen;
    SetMaintenanceStepHook([seen, failAt](const QString &) {
        if (++*seen == failAt)
            throw mv::DbError(QStringLiteral("forced failure"));
    });
}

FailingStep::~FailingStep()
{
    SetMaintenanceStepHook({});
}

} // namespace stocktest
