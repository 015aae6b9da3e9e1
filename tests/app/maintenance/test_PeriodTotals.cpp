// The rebuild of period totals from daily totals and the carry of closing balances into the
// next period's openings.
#include "MaintenanceTestSupport.h"

#include "fun_PeriodTotals.h"
#include "fun_SQLPublic.h"
#include "fun_WorkTable.h"

using namespace mainttest;

namespace {

// Checks against a test database that a period's movement columns are rebuilt as sums of its daily
// rows and that its closing balances become the openings of the next period. The tests seed a few
// rows with small, distinct numbers, run the rebuild or the carry on the main connection and read
// the outcome back with SQL. Several expectations pack a few columns into one number by powers of
// ten, so the position of a wrong digit shows which column is off. The last test covers the
// temporary table that FillWorkTable gives to one connection.
class PeriodTotalsTest : public MaintenanceDbTest {};

TEST_P(PeriodTotalsTest, RebuildSetsMovementsFromDailyTotalsAndKeepsOpenings)
{
    mv::Connection &c = main();
    const QString yhj = table(kOld, "_clyhj"), rhj = table(kOld, "_clrhj");
    // A row with stale movements and daily rows; a row without daily rows; daily rows of a
    // key without a period row.
    c.run("insert into " + yhj + "(f_ckbm,f_cwbm,f_clbm,f_qcsl,f_qcje,f_rksl,f_cksl,f_qtzcje) values('01','A','M1',10,100,99,99,99)");
    // M2 has movements but no daily row, so its 7 and 8 must become 0 while the opening of 3
    // stays.
    c.run("insert into " + yhj + "(f_ckbm,f_cwbm,f_clbm,f_qcsl,f_rksl,f_shje) values('01','A','M2',3,7,8)");
    c.run("insert into " + rhj + "(f_rq,f_ckbm,f_cwbm,f_clbm,f_rksl,f_rkje,f_cksl,f_qtsrsl) values('20240105','01','A','M1',5,50,1,2)");
    c.run("insert into " + rhj + "(f_rq,f_ckbm,f_cwbm,f_clbm,f_rksl,f_rkje,f_cksl,f_qtsrsl) values('20240106','01','A','M1',4,40,2,0)");
    c.run("insert into " + rhj + "(f_rq,f_ckbm,f_cwbm,f_clbm,f_rksl) values('20240106','01','A','M9',6)");
    c.run("insert into " + table(kOld, "_yfyhj") + "(f_bmbm,f_gysbm,f_qcswje,f_rkje) values('D1','S1',100,77)");
    c.run("insert into " + table(kOld, "_yfrhj") + "(f_rq,f_bmbm,f_gysbm,f_brrkje,f_brfpje,f_brfk) values('20240105','D1','S1',50,40,30)");
    c.run("insert into " + table(kOld, "_ysyhj") + "(f_bmbm,f_khbm,f_qcswje,f_skje) values('D1','C1',5,9)");
    c.run("insert into " + table(kOld, "_ysrhj") + "(f_rq,f_bmbm,f_khbm,f_rswxsje,f_rkpje,f_rskje) values('20240105','D1','C1',1,2,3)");
    // The batch row starts with a stale receipt of 9, so the 2 expected later can come only from
    // the daily batch row: the rebuild replaces movements and does not add to them.
    c.run("insert into " + table(kOld, "_clypc") + "(f_ckbm,f_cwbm,f_clbm,f_pc,f_qcsl,f_rksl) values('01','A','M1','P',1,9)");
    c.run("insert into " + table(kOld, "_clrpc")
          + "(f_rq,f_ckbm,f_cwbm,f_clbm,f_pc,f_rksl,f_shsl) values('20240105','01','A','M1','P',2,1)");

    RebuildMonthlyTotals(kOld, MainConnection());
    const QMap<QString, QStringList> once = DumpPeriod(c, kOld);
    // The rebuild must be repeatable. If it added the daily sums to what the row already holds, M1
    // would go from 9 to 18 received on this second run.
    RebuildMonthlyTotals(kOld, MainConnection());
    EXPECT_EQ(DumpPeriod(c, kOld), once) << "a second rebuild changes nothing";

    // The two daily rows of M1 add up to 5+4=9 received, 50+40=90 in value, 1+2=3 issued and 2 of
    // other receipts. The stale 99 in f_qtzcje must fall to 0, which gives 9000000+90000+300+20+0.
    EXPECT_EQ(value("select f_rksl*1000000+f_rkje*1000+f_cksl*100+f_qtsrsl*10+f_qtzcje from " + yhj + " where f_clbm='M1'").toDouble(),
              9090320.0);
    EXPECT_EQ(value("select f_qcsl*1000+f_qcje from " + yhj + " where f_clbm='M1'").toDouble(), 10100.0);
    EXPECT_EQ(value("select f_rksl+f_shje+f_cksl from " + yhj + " where f_clbm='M2'").toDouble(), 0.0);
    EXPECT_EQ(value("select f_qcsl from " + yhj + " where f_clbm='M2'").toDouble(), 3.0);
    EXPECT_EQ(count("select count(*) from " + yhj), 2) << "daily rows of a key without a period row count nowhere";
    // The payables columns have other names in the daily table: f_brrkje 50 goes to f_rkje,
    // f_brfpje 40 to f_jhfpje and f_brfk 30 to f_fkje, so 500000+4000+30.
    EXPECT_EQ(value("select f_rkje*10000+f_jhfpje*100+f_fkje from " + table(kOld, "_yfyhj")).toDouble(), 504030.0);
    EXPECT_EQ(value("select f_qcswje from " + table(kOld, "_yfyhj")).toDouble(), 100.0);
    EXPECT_EQ(value("select f_bqswxsje*100+f_bqkpje*10+f_skje from " + table(kOld, "_ysyhj")).toDouble(), 123.0);
    EXPECT_EQ(value("select f_rksl*10+f_shsl from " + table(kOld, "_clypc")).toDouble(), 21.0);
}

TEST_P(PeriodTotalsTest, OpeningCarryTakesTheOldClosingForKeysOfBothPeriods)
{
    mv::Connection &c = main();
    ASSERT_TRUE(CreatePeriodTables(kNext, c));
    c.run("insert into " + table(kOld, "_clyhj")
          + "(f_ckbm,f_cwbm,f_clbm,f_qcsl,f_rksl,f_cksl,f_shsl,f_qcje,f_qtsrje,f_qtzcje) "
            "values('01','A','M1',10,5,3,1,100,7,2)");
    c.run("insert into " + table(kNext, "_clyhj") + "(f_ckbm,f_cwbm,f_clbm,f_qcsl,f_rksl) values('01','A','M1',0,4)");
    c.run("insert into " + table(kNext, "_clyhj") + "(f_ckbm,f_cwbm,f_clbm,f_qcsl,f_qcje) values('01','A','M2',6,60)");
    c.run("insert into " + table(kOld, "_yfyhj")
          + "(f_bmbm,f_gysbm,f_qcswje,f_rkje,f_fkje,f_qcjsje,f_jhfpje) values('D1','S1',100,50,30,80,40)");
    c.run("insert into " + table(kNext, "_yfyhj") + "(f_bmbm,f_gysbm) values('D1','S1')");
    c.run("insert into " + table(kOld, "_ysyhj")
          + "(f_bmbm,f_khbm,f_qcswje,f_bqswxsje,f_skje,f_qcjsje,f_bqkpje) values('D1','C1',10,5,2,20,1)");
    c.run("insert into " + table(kNext, "_ysyhj") + "(f_bmbm,f_khbm) values('D1','C1')");
    c.run("insert into " + table(kOld, "_clypc")
          + "(f_ckbm,f_cwbm,f_clbm,f_pc,f_qcsl,f_rksl,f_ycsl,f_qcje,f_rkje) values('01','A','M1','P',2,3,1,20,30)");
    c.run("insert into " + table(kNext, "_clypc") + "(f_ckbm,f_cwbm,f_clbm,f_pc) values('01','A','M1','P')");

    CarryOpeningBalances(kOld, kNext, MainConnection());
    // Closing quantity is opening plus receipts less issues and f_shsl: 10+5-3-1=11. It replaces
    // the opening of 0 in the next period.
    EXPECT_EQ(value("select f_qcsl from " + table(kNext, "_clyhj") + " where f_clbm='M1'").toDouble(), 11.0);
    // The value closes in the same way, here with other receipts and other issues: 100+7-2=105.
    EXPECT_EQ(value("select f_qcje from " + table(kNext, "_clyhj") + " where f_clbm='M1'").toDouble(), 105.0);
    EXPECT_EQ(value("select f_rksl from " + table(kNext, "_clyhj") + " where f_clbm='M1'").toDouble(), 4.0);
    EXPECT_EQ(value("select f_qcsl*1000+f_qcje from " + table(kNext, "_clyhj") + " where f_clbm='M2'").toDouble(), 6060.0)
        << "a new key keeps its opening";
    // Two balances run side by side and the payment of 30 lowers both: 100+50-30=120 for f_qcswje
    // and 80+40-30=90 for f_qcjsje.
    EXPECT_EQ(value("select f_qcswje*1000+f_qcjsje from " + table(kNext, "_yfyhj")).toDouble(), 120090.0);
    // On the receivables side f_skje 2 is taken from both balances: 10+5-2=13 and 20+1-2=19.
    EXPECT_EQ(value("select f_qcswje*1000+f_qcjsje from " + table(kNext, "_ysyhj")).toDouble(), 13019.0);
    // For a batch f_ycsl counts as an outgoing quantity: 2+3-1=4, with the value 20+30=50.
    EXPECT_EQ(value("select f_qcsl*1000+f_qcje from " + table(kNext, "_clypc")).toDouble(), 4050.0);
}

TEST_P(PeriodTotalsTest, RebuildOfAMissingPeriodFailsAtItsFirstStatementAndChangesNothing)
{
    SeedPeriod();
    const QMap<QString, QStringList> before = DumpPeriod(main(), kOld);
    // No tables were made for 209901, so the rebuild must throw and not pass over the period in
    // silence.
    EXPECT_THROW(RebuildMonthlyTotals(QStringLiteral("209901"), MainConnection()), mv::DbError);
    EXPECT_EQ(DumpPeriod(main(), kOld), before);
}

TEST_P(PeriodTotalsTest, WorkTableIsTheConnectionsOwnAndIsReplacedOnEachUse)
{
    mv::Connection &c = main();
    // A table of that name in the database itself is never touched.
    c.run("create table Temptable (x int)");
    c.run("insert into Temptable values (1)");
    FillWorkTable(c, "select 5 as x");
    FillWorkTable(c, "select 7 as x");
    // The schema prefix proves that the 7 sits in the connection's temporary table. An unqualified
    // name would find the temporary table first and could not tell the two apart.
    EXPECT_EQ(value("select x from " + QString(kind() == mv::DbKind::Sqlite ? "temp." : "pg_temp.") + "Temptable").toInt(), 7);
    auto other = openSecond("other");
    EXPECT_EQ(other->scalar("select x from Temptable").toInt(), 1);
    DropWorkTable(c);
    // With the temporary table gone the plain name reaches the database's own table again, so a 1
    // here shows that the drop did not take the wrong one.
    EXPECT_EQ(value("select x from Temptable").toInt(), 1);
}

MORVANE_DB_SUITE(PeriodTotalsTest);

} // namespace
