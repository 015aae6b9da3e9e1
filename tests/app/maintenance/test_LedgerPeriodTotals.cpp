// The ledger's work on whole periods of totals, where the carry-over's and the rebuild's own
// suites do not reach: all or nothing when the caller has no transaction, and a daily totals
// table that the carry-back cannot take back named as any other table is.
#include "MaintenanceTestSupport.h"

#include "fun_CarryOver.h"
#include "fun_MaintenanceSql.h"
#include "fun_PeriodTotals.h"
#include "var_GlobeUnit.h"

using namespace mainttest;

namespace {

class LedgerPeriodTotals : public MaintenanceDbTest {};

// The rebuild zeroes the movements before it sums the daily totals again: run with no
// transaction of the caller's and failing at any of its statements, it leaves the period as it
// was, never with movements zeroed.
TEST_P(LedgerPeriodTotals, ARebuildOutsideATransactionFailingAtAnyStatementChangesNothing)
{
    SeedPeriod();
    mv::Connection &c = main();
    // Movements the rebuild puts right.
    const auto putWrong = [&] {
        c.run("update " + table(kOld, "_clyhj") + " set f_rksl=f_rksl+1");
        c.run("update " + table(kOld, "_yfyhj") + " set f_fkje=f_fkje+1");
    };
    putWrong();
    const QMap<QString, QStringList> wrong = DumpPeriod(c, kOld);
    // A first run counts the statements.
    int statements = 0;
    SetMaintenanceStepHook([&](const QString &) { ++statements; });
    RebuildMonthlyTotals(kOld, c);
    ASSERT_NE(DumpPeriod(c, kOld), wrong);
    ASSERT_GT(statements, 4);
    putWrong();
    const QMap<QString, QStringList> changed = DumpPeriod(c, kOld);
    for (int failAt = 1; failAt <= statements; ++failAt) {
        int seen = 0;
        SetMaintenanceStepHook([&](const QString &) {
            if (++seen == failAt)
                c.run("select * from no_such_table_here");
        });
        EXPECT_THROW(RebuildMonthlyTotals(kOld, c), mv::DbError) << failAt;
        EXPECT_FALSE(c.inTransaction()) << failAt;
        ASSERT_EQ(DumpPeriod(c, kOld), changed) << "failure at statement " << failAt;
    }
}

// The carry-back appends the daily totals through the ledger; a table of them that cannot go
// back is named, its rows not blamed, and nothing changes.
TEST_P(LedgerPeriodTotals, ADailyTotalsTableThatCannotGoBackIsNamed)
{
    SeedPeriod();
    ASSERT_TRUE(CarryOverPeriod(MainConnection(), kOld, kNext, kCarryDate).ok);
    main().run("drop table " + table(kOld, "_clrpc"));
    const QMap<QString, QStringList> before = DumpPeriod(main(), kNext);
    const TCarryResult carried = CarryBackPeriod(MainConnection(), kNext, kOld);
    EXPECT_FALSE(carried.ok);
    EXPECT_TRUE(carried.tableMessage.startsWith("结转表" + table(kNext, "_clrpc") + "返回上期时出错！"))
        << carried.tableMessage.toStdString();
    EXPECT_FALSE(carried.tableMessage.contains("重复数据")) << carried.tableMessage.toStdString();
    EXPECT_EQ(g_sCurPeriod, kNext);
    EXPECT_EQ(DumpPeriod(main(), kNext), before);
}

MORVANE_DB_SUITE(LedgerPeriodTotals);

} // namespace
