// Clearing old periods: which periods are offered, and what a clearing removes.
#include "MaintenanceTestSupport.h"

#include "fun_ClearOldData.h"
#include "fun_MaintenanceSql.h"
#include "fun_SQLPublic.h"

using namespace mainttest;

namespace {

// Covers which periods ListOldPeriods offers for a cut-off date, what ClearOldPeriods drops, and
// when it refuses. Each test first calls addClosedPeriods, which puts three closed periods beside
// the fixture's open one, so tbxtjzq starts with four rows. A clearing also takes a list of table
// names, so a table has to exist before GetTableNames is called to be in it.
class ClearOldDataTest : public MaintenanceDbTest {
protected:
    // Periods 2023-01 to 2023-03 closed, 2024-01 open; the rows of TbXtJzq in another order.
    void addClosedPeriods()
    {
        mv::Connection &c = main();
        mv::Transaction tx(c);
        for (const char *p : {"202303", "202301", "202302"}) {
            // A failed ASSERT leaves only this helper, before the commit; the calling test carries
            // on.
            ASSERT_TRUE(CreatePeriodTables(p, c));
            const QString start = QString::fromLatin1(p) + "01";
            const QString end = QString::fromLatin1(p) + (QString::fromLatin1(p) == "202302" ? "28" : "31");
            c.run("insert into tbxtjzq(f_jzq,f_qsrq,f_jsrq,f_bz) values(?,?,?,'')", {QString::fromLatin1(p), start, end});
        }
        tx.commit();
    }
};

TEST_P(ClearOldDataTest, OffersPeriodsEndedByTheCutOffOldestFirst)
{
    addClosedPeriods();
    // The expected day lies 183 days before the given one: 1 left in March, 153 from April to
    // August, 29 in September.
    EXPECT_EQ(ClearCutoffDate(QDate(2023, 9, 29)), "20230330");
    EXPECT_EQ(ClearListDate("20230131"), QStringLiteral("2023年01月31日"));
    auto codes = [](const QList<TOldPeriod> &l) {
        QStringList s;
        for (const TOldPeriod &p : l)
            s.append(p.period);
        return s;
    };
    // The cut-off is inclusive: 202303 ends on 20230331 itself.
    EXPECT_EQ(codes(ListOldPeriods("20230331", MainConnection())), QStringList({"202301", "202302", "202303"}));
    EXPECT_EQ(codes(ListOldPeriods("20230330", MainConnection())), QStringList({"202301", "202302"})) << "ended a day later: not offered";
    EXPECT_EQ(codes(ListOldPeriods("20221231", MainConnection())), QStringList());
    EXPECT_EQ(ListOldPeriods("20230331", MainConnection()).first().start, "20230101");
}

TEST_P(ClearOldDataTest, DropsEveryTableOfThePeriodAndItsRowOnly)
{
    addClosedPeriods();
    mv::Connection &c = main();
    // Not one of the 38 tables CreatePeriodTables makes, but its name carries 202301, so the
    // clearing drops it and reports it too.
    c.run("create table tb20230115_work (x int)");
    const QStringList names = GetTableNames(c);
    int calls = 0;
    QStringList statuses;
    EXPECT_TRUE(ClearOldPeriods(MainConnection(), {"202301", "202302"}, "20231231", names, [&](const QString &s) {
                    ++calls;
                    if (!s.isEmpty())
                        statuses.append(s);
                }).ok());
    // The callback runs for each pair of period and listed table, yet only 77 of the calls carry a
    // status text, one for each table dropped.
    EXPECT_EQ(calls, 2 * names.size()) << "the gauge ends at periods x tables";
    EXPECT_EQ(statuses.size(), 38 * 2 + 1);
    EXPECT_TRUE(statuses.contains(QStringLiteral("正在删除tb20230115_work...")));
    EXPECT_EQ(TablesOfPeriod(c, "202301"), QStringList());
    EXPECT_EQ(TablesOfPeriod(c, "202302"), QStringList());
    EXPECT_EQ(TablesOfPeriod(c, "202303").size(), 38);
    EXPECT_EQ(TablesOfPeriod(c, "202401").size(), 38);
    EXPECT_EQ(count("select count(*) from tbxtjzq"), 2);
    // A period whose tables are gone already loses only its row.
    c.run("insert into tbxtjzq(f_jzq,f_qsrq,f_jsrq,f_bz) values('202212','20221201','20221231','')");
    EXPECT_TRUE(ClearOldPeriods(MainConnection(), {"202212"}, "20231231", GetTableNames(c)).ok());
    EXPECT_EQ(count("select count(*) from tbxtjzq where f_jzq='202212'"), 0);
    // The first clearing took 38 + 38 + 1 tables, the second none.
    EXPECT_EQ(GetTableNames(c).size(), names.size() - 77);
}

TEST_P(ClearOldDataTest, RefusesPeriodsThatAreNotOffered)
{
    addClosedPeriods();
    mv::Connection &c = main();
    const QStringList names = GetTableNames(c);
    for (const QStringList &periods : {QStringList{"202401"}, QStringList{""}, QStringList{"202301", "202303"}}) {
        // One unfit period refuses the whole list: 202301 ended before 20230228 but 202303 did
        // not, so 202301 keeps its tables and its row as well.
        const TServiceResult r = ClearOldPeriods(MainConnection(), periods, "20230228", names);
        EXPECT_EQ(r.status, TServiceResult::Refused);
        EXPECT_EQ(r.message, QStringLiteral("会计期间“%1”不能清除").arg(periods.last()));
    }
    EXPECT_EQ(GetTableNames(c), names);
    EXPECT_EQ(count("select count(*) from tbxtjzq"), 4);
}

MORVANE_DB_SUITE(ClearOldDataTest);

} // namespace
