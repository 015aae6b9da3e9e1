// The carry-over into the next period and the carry-back, on a seeded period.
#include "MaintenanceTestSupport.h"
#include "FixedValues.h"

#include "fun_CarryOver.h"
#include "fun_MaintenanceSql.h"
#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>

using namespace mainttest;

namespace {

// Rules that need no database.
TEST(CarryRules, NextPeriodAndPeriodText)
{
    // The next period is the current number plus one while the reference date lies in the period's
    // own year. A later year starts again at 01 of that year: 202412 with 20250105 gives 202501,
    // and 202405 with 20260101 gives 202601. Without a new year 202412 becomes 202413, which the
    // checks below recognise as too high.
    struct Case {
        const char *period, *reference, *next;
    } cases[] = {
        {"202401", "20240131", "202402"}, {"202409", "20241015", "202410"}, {"202412", "20241231", "202413"},
        {"202412", "20250105", "202501"}, {"202405", "20260101", "202601"}, {"202412", "20241201", "202413"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NextPeriodCode(c.period, c.reference), c.next) << c.period << " " << c.reference;
    // Twelve is the highest period number allowed, so 202412 passes and 202413 does not.
    EXPECT_TRUE(PeriodNumberTooHigh("202413"));
    EXPECT_FALSE(PeriodNumberTooHigh("202412"));
    // This rule takes the current and the next period together. Only the pair leading to 202413 is
    // reported; the step to 202501 begins a new year and 202411 to 202412 stays within twelve.
    EXPECT_TRUE(ShownPeriodsPassTwelve("202412", "202413"));
    EXPECT_FALSE(ShownPeriodsPassTwelve("202412", "202501"));
    EXPECT_FALSE(ShownPeriodsPassTwelve("202411", "202412"));
    EXPECT_EQ(PeriodText("200404"), QStringLiteral("2004年第04期"));
    // The day after is worked out on the calendar: 29 February of the leap year 2024 leads to 1
    // March, and 31 December to the next year. A date that does not exist, such as 20240230, gives
    // an empty text.
    EXPECT_EQ(NextDayText("20240229"), "20240301");
    EXPECT_EQ(NextDayText("20241231"), "20250101");
    EXPECT_EQ(NextDayText("20240230"), "");
    EXPECT_EQ(CarryBackQuestion("202401"), QStringLiteral("该操作将结转回2024年第01期,\r本期数据将插入上期,是否继续? "));
    // Each host is put on a line of its own after a tab. A connection without a name still gets
    // its line, which is why a bare tab stands before the closing sentence.
    EXPECT_EQ(OtherDesktopsQuestion({"pc-2", ""}),
              QStringLiteral("发现来自主机：\r\tpc-2\r\t\r正对系统进行操作，\r请先断开它们的连接！\r确认要继续结转到下期？"));
}

// Every test here starts from a freshly seeded period kOld and carries it into kNext, usually
// through the carryOver() shorthand with the fixed carry date.
class CarryOverTest : public MaintenanceDbTest {
protected:
    void SetUp() override
    {
        MaintenanceDbTest::SetUp();
        // A fatal failure or a skip in the base set-up only returns from that function, so it is
        // checked here; otherwise the seeding would go on against a database that may not be open.
        if (HasFatalFailure() || IsSkipped())
            return;
        SeedPeriod();
    }
    TCarryResult carryOver() { return CarryOverPeriod(MainConnection(), kOld, kNext, kCarryDate); }

    // Moved tables with their date columns; the opening entries move on the server kind only.
    QList<QPair<QString, QString>> movedTables() const
    {
        // Each entry pairs a table suffix with the column that decides whether a row belongs to
        // the old or the new period. The column differs from table to table, so the tests take it
        // from here instead of assuming one name.
        QList<QPair<QString, QString>> t = {{"_clrhj", "f_rq"},    {"_yfrhj", "f_rq"},  {"_ysrhj", "f_rq"},  {"_clrpc", "f_rq"},
                                            {"_cgddmx", "f_ddrq"}, {"_clck", "f_ckrq"}, {"_clpd", "f_lrrq"}, {"_clrk", "f_rkrq"},
                                            {"_clsy", "f_syrq"},   {"_clyk", "f_ykrq"}, {"_czrz", "f_jrsj"}, {"_fkmx", "f_djrq"},
                                            {"_jhfp", "f_djrq"},   {"_pdsy", "f_pdrq"}, {"_pdxz", "f_pdrq"}, {"_skmx", "f_djrq"}};
        // On the server the four opening-entry tables are split by date like the others; on the
        // file database they are left out of the list, and a separate check covers them.
        if (kind() == mv::DbKind::Postgres)
            for (const char *s : {"_clkccsh", "_ztclcsh", "_yfzkcsh", "_zgclcsh"})
                t.append({QString::fromLatin1(s), QStringLiteral("f_cshrq")});
        return t;
    }
};

// The carry and the carry-back must cancel out: after both, every table of the old period holds
// the rows it began with.
TEST_P(CarryOverTest, CarryOverThenCarryBackGivesTheOldPeriodBack)
{
    mv::Connection &c = main();
    const QMap<QString, QStringList> before = DumpPeriod(c, kOld);
    // Guards the comparison below, which loops over this map and would pass without checking
    // anything if the dump were empty.
    ASSERT_GT(before.size(), 38);

    QStringList statuses;
    QList<int> positions;
    // The progress callback may bring a position without a text, so the positions are all kept
    // while empty status texts are left out.
    const TCarryResult over = CarryOverPeriod(MainConnection(), kOld, kNext, kCarryDate, [&](int p, const QString &s) {
        positions.append(p);
        if (!s.isEmpty())
            statuses.append(s);
    });
    ASSERT_TRUE(over.ok) << over.error.toStdString();
    EXPECT_EQ(over.status, QStringLiteral("成功结转到202402期"));
    // The period in use is held twice, in the global variable and in the stored parameter DQYWQ,
    // and the carry has to move both.
    EXPECT_EQ(g_sCurPeriod, kNext);
    EXPECT_EQ(GetSysParam("DQYWQ", MainConnection()), kNext);
    // The progress may stand still but never run backwards, and it must end at exactly 100.
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(positions.last(), 100);
    EXPECT_EQ(statuses.first(), QStringLiteral("正在建立月表..."));
    EXPECT_TRUE(statuses.contains(QStringLiteral("正在初始化应收月批次表...")));
    // The calendar row of the old period is closed with the carry date, and the new period opens
    // on the day after: 20240131 leads to 20240201. The end of the new period stays at the
    // open-end date until it is carried in turn.
    EXPECT_EQ(text("select f_jsrq from tbxtjzq where f_jzq='202401'"), "20240131");
    EXPECT_EQ(text("select f_qsrq||'-'||f_jsrq from tbxtjzq where f_jzq='202402'"), "20240201-" MV_OPEN_END_DATE);

    // The period to go back to is looked up, not assumed, as CarryBackPeriod accepts only the one
    // just before.
    const QString previous = PreviousPeriod(kNext, MainConnection());
    ASSERT_EQ(previous, kOld);
    const TCarryResult back = CarryBackPeriod(MainConnection(), kNext, previous);
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    EXPECT_EQ(back.status, QStringLiteral("成功结转到202401期"));
    EXPECT_EQ(g_sCurPeriod, kOld);

    const QMap<QString, QStringList> after = DumpPeriod(c, kOld);
    for (auto it = before.begin(); it != before.end(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
    // The loop above finds lost or changed tables; comparing the keys also finds a table that was
    // added to the old period.
    EXPECT_EQ(after.keys(), before.keys());
    EXPECT_TRUE(c.tableExists(table(kNext, "_clrk"))) << "the later period's tables stay";
    // The carry-back leaves rows in the later tables too, so their presence says nothing about
    // which period is in use.
    EXPECT_GT(count("select count(*) from " + table(kNext, "_clrk")), 0);
}

// The file database keeps the materials' name index in the period in use only: the carry
// takes it along each way, filled with the names of the period it reaches.
TEST_P(CarryOverTest, TheNameIndexGoesWithThePeriodInUse)
{
    // Only the file database moves the index from period to period, so there is nothing to follow
    // on the server.
    if (kind() != mv::DbKind::Sqlite)
        GTEST_SKIP() << "the server's trigram index is in every period";
    EnsureMaterialNameIndex(kOld, main()); // as the start makes it
    const QString name = text("select f_clmc from " + table(kOld, "_clda") + " where length(f_clmc) >= 3 limit 1");
    ASSERT_FALSE(name.isEmpty());
    // An index counts as present when MaterialNameIndex returns a value for the period's table and
    // this name.
    auto indexed = [&](const QString &period) { return MaterialNameIndex(main(), table(period, "_clda"), name).has_value(); };
    // The result is used without a check for an empty value, so found() is called only for a
    // period that indexed() has just confirmed.
    auto found = [&](const QString &period) {
        const auto index = MaterialNameIndex(main(), table(period, "_clda"), name);
        return count("select count(*) from " + index->table + " where " + index->table + " match ?", {index->phrase});
    };
    // The underscore is a wildcard in LIKE, so it is escaped to match literally. The pattern ends
    // at _nm, which keeps out tables whose names continue after it.
    auto indexes = [&] { return count("select count(*) from sqlite_master where name like '%\\_clda\\_nm' escape '\\'"); };
    ASSERT_TRUE(indexed(kOld));

    ASSERT_TRUE(carryOver().ok);
    EXPECT_TRUE(indexed(kNext));
    EXPECT_FALSE(indexed(kOld));
    // Exactly one index may exist after the carry: the new period has gained its own and the old
    // one has been removed, not merely left unused.
    EXPECT_EQ(indexes(), 1);
    // Finding the name through the index shows that it was filled, since an index that was only
    // created would find nothing.
    EXPECT_GT(found(kNext), 0);

    ASSERT_TRUE(CarryBackPeriod(MainConnection(), kNext, kOld).ok);
    EXPECT_TRUE(indexed(kOld));
    EXPECT_FALSE(indexed(kNext));
    EXPECT_EQ(indexes(), 1);
    EXPECT_GT(found(kOld), 0);
}

// Checks the contents of the new period table by table: later rows moved, archives copied, and
// openings equal to the closing figures of the old period.
TEST_P(CarryOverTest, NewPeriodHoldsTheLaterRowsAndOpensWithTheOldClosing)
{
    mv::Connection &c = main();
    // Both halves are dumped before the carry, because afterwards the rows have already been
    // divided and there would be nothing independent to compare with.
    QMap<QString, QStringList> later, earlier;
    for (const auto &[suffix, column] : movedTables()) {
        // The split compares text. A bill dated 20240131 stays, but a log entry 202401311700 sorts
        // after 20240131 because it is longer, so a log row of the carry date itself moves to the
        // new period.
        later.insert(suffix, DumpTable(c, "(select * from " + table(kOld, suffix) + " where " + column + ">'20240131') x"));
        earlier.insert(suffix, DumpTable(c, "(select * from " + table(kOld, suffix) + " where " + column + "<='20240131') x"));
    }
    QStringList copied;
    // These tables hold archive data, which is not tied to a date, so the new period gets a full
    // copy and no row is chosen by date.
    for (const char *s : {"_czyda", "_xmcbda", "_khda", "_bmyhda", "_gysda", "_clda", "_bmda", "_ckda", "_rklxda", "_cklxda", "_clyda",
                          "_cwda", "_tcda", "_tcnr"})
        copied.append(s);
    QMap<QString, QStringList> archives;
    for (const QString &s : copied)
        archives.insert(s, DumpTable(c, table(kOld, s)));

    ASSERT_TRUE(carryOver().ok);

    // Each row must be in exactly one of the periods: the later rows only in the new table, the
    // earlier ones only in the old.
    for (const auto &[suffix, column] : movedTables()) {
        EXPECT_EQ(DumpTable(c, table(kNext, suffix)), later.value(suffix)) << suffix.toStdString();
        EXPECT_EQ(DumpTable(c, table(kOld, suffix)), earlier.value(suffix)) << suffix.toStdString();
    }
    EXPECT_EQ(count("select count(*) from " + table(kNext, "_czrz") + " where f_jrsj='202401311700'"), 1)
        << "a log row of the carry date moves";
    if (kind() == mv::DbKind::Sqlite)
        for (const char *s : {"_clkccsh", "_ztclcsh", "_yfzkcsh", "_zgclcsh"}) {
            // On the file database the opening entries do not move at all: the new tables are
            // empty and the two rows in each old table remain.
            EXPECT_EQ(count("select count(*) from " + table(kNext, s)), 0) << s;
            EXPECT_EQ(count("select count(*) from " + table(kOld, s)), 2) << s;
        }
    for (const QString &s : copied)
        EXPECT_EQ(DumpTable(c, table(kNext, s)), archives.value(s)) << s.toStdString();

    // The opening of every key: its old opening plus the bills up to the carry date.
    QSqlQuery q = c.query("select n.f_ckbm,n.f_cwbm,n.f_clbm,n.f_qcsl,n.f_qcje,o.f_qcsl,"
                          " (select coalesce(sum(f_sl),0) from "
                          + table(kOld, "_clrk")
                          + " r where r.f_ckbm=n.f_ckbm and r.f_cwbm=n.f_cwbm and r.f_clbm=n.f_clbm),"
                            " (select coalesce(sum(f_je),0) from "
                          + table(kOld, "_clrk")
                          + " r where r.f_ckbm=n.f_ckbm and r.f_cwbm=n.f_cwbm and r.f_clbm=n.f_clbm),"
                            " (select coalesce(sum(f_sl),0) from "
                          + table(kOld, "_clck")
                          + " k where k.f_ckbm=n.f_ckbm and k.f_cwbm=n.f_cwbm and k.f_clbm=n.f_clbm),"
                            " (select coalesce(sum(f_cb),0) from "
                          + table(kOld, "_clck")
                          + " k where k.f_ckbm=n.f_ckbm and k.f_cwbm=n.f_cwbm and k.f_clbm=n.f_clbm),"
                            " o.f_qcje from "
                          + table(kNext, "_clyhj") + " n join " + table(kOld, "_clyhj")
                          + " o on o.f_ckbm=n.f_ckbm and o.f_cwbm=n.f_cwbm and o.f_clbm=n.f_clbm");
    // The query joins each key's new opening to its old one. The sums over the old bill tables are
    // read after the carry, when only bills up to the carry date are left there.
    int keys = 0;
    while (q.next()) {
        ++keys;
        const QString key = q.value(0).toString() + q.value(1).toString() + q.value(2).toString();
        // Quantity: new opening (column 3) equals old opening (5) plus receipts (6) less issues
        // (8). The tolerance absorbs rounding in the floating-point sums.
        EXPECT_NEAR(q.value(3).toDouble(), q.value(5).toDouble() + q.value(6).toDouble() - q.value(8).toDouble(), 0.005)
            << key.toStdString();
        // Amount follows the same rule: column 4 equals the old amount (10) plus receipts (7) less
        // the cost of issues (9). The old amount comes last in the select list, hence the index
        // 10.
        EXPECT_NEAR(q.value(4).toDouble(), q.value(10).toDouble() + q.value(7).toDouble() - q.value(9).toDouble(), 0.005)
            << key.toStdString();
    }
    // The inner join silently leaves out an old key that has no row in the new period. Comparing
    // the number of keys seen with the old table makes such a loss visible.
    EXPECT_EQ(keys, count("select count(*) from " + table(kOld, "_clyhj")));
    // The new period's movements are its own daily totals.
    EXPECT_NEAR(value("select sum(f_rksl) from " + table(kNext, "_clyhj")).toDouble(),
                value("select coalesce(sum(f_rksl),0) from " + table(kNext, "_clrhj")).toDouble(), 0.005);
    // Payables: the opening is the old opening plus receipts and invoices less payments.
    EXPECT_NEAR(value("select sum(f_qcswje) from " + table(kNext, "_yfyhj")).toDouble(),
                value("select sum(o.f_qcswje)+coalesce(sum(d.rk),0)-coalesce(sum(d.fk),0) from " + table(kOld, "_yfyhj")
                      + " o left join (select f_bmbm,f_gysbm,sum(f_brrkje) rk,sum(f_brfk) fk from " + table(kOld, "_yfrhj")
                      + " group by f_bmbm,f_gysbm) d on d.f_bmbm=o.f_bmbm and d.f_gysbm=o.f_gysbm")
                    .toDouble(),
                0.005);
}

// Provokes an error at one step after another, first in the carry and then in the carry-back, and
// checks that the transaction leaves both periods as they were.
TEST_P(CarryOverTest, AFailureAtAnyStepOfEitherCarryLeavesTheDatabaseAsItWas)
{
    mv::Connection &c = main();
    // Every step on the file database; on the server, whose table statements are slow, the
    // first steps, the last ones (the totals) and every third between them.
    auto tried = [this](int step, int steps) { return kind() == mv::DbKind::Sqlite || step <= 12 || step > steps - 15 || step % 3 == 0; };
    int steps = 0;
    // The hook is called once per step, so counting its calls gives the number of places at which
    // a failure can be provoked.
    SetMaintenanceStepHook([&](const QString &) { ++steps; });
    // A trial on a copy of the state: count the steps, then take the run back.
    {
        const QMap<QString, QStringList> before = DumpPeriod(c, kOld);
        ASSERT_TRUE(carryOver().ok);
        const int overSteps = steps;
        // Set back to zero so that the steps of the carry-back are counted apart from those of the
        // carry.
        steps = 0;
        ASSERT_TRUE(CarryBackPeriod(MainConnection(), kNext, kOld).ok);
        const int backSteps = steps;
        ASSERT_EQ(DumpPeriod(c, kOld), before);
        // After the trial the tables of the next period already exist and hold rows. A failed
        // carry must bring these back as well, so their state is recorded along with that of the
        // old period.
        const QMap<QString, QStringList> nextBefore = DumpPeriod(c, kNext);
        const QStringList counts = RowCounts(c, {kOld, kNext});
        // If the hook were hardly ever called, the loops below would run few times or not at all
        // and still pass; these lower limits prevent that.
        ASSERT_GT(overSteps, 60);
        ASSERT_GT(backSteps, 40);

        // The forward carry, failing at each of its steps in turn: a real database error on
        // the connection, inside the carry's transaction.
        for (int failAt = 1; failAt <= overSteps; ++failAt) {
            if (!tried(failAt, overSteps))
                continue;
            // The counter starts anew for each attempt, and the error is raised once, when it
            // reaches the chosen step.
            int seen = 0;
            SetMaintenanceStepHook([&](const QString &) {
                if (++seen == failAt)
                    c.run("select * from no_such_table_here");
            });
            const TCarryResult r = carryOver();
            ASSERT_FALSE(r.ok) << failAt;
            EXPECT_EQ(r.status, QStringLiteral("结转失败,请稍侯重试!"));
            // The variable in memory is not covered by the database's rollback, so it is checked
            // by itself.
            EXPECT_EQ(g_sCurPeriod, kOld);
            // Every row at every few steps and at the last ones (the totals are updated in
            // place there); the row counts of every table at the others.
            if (failAt % 7 == 0 || failAt > overSteps - 20) {
                ASSERT_EQ(DumpPeriod(c, kOld), before) << "step " << failAt;
                ASSERT_EQ(DumpPeriod(c, kNext), nextBefore) << "step " << failAt;
            } else {
                ASSERT_EQ(RowCounts(c, {kOld, kNext}), counts) << "step " << failAt;
            }
        }
    }
    // The last hook refers to a counter local to the finished loop, so it is removed before the
    // carry runs again.
    SetMaintenanceStepHook(nullptr);
    ASSERT_TRUE(carryOver().ok);
    // These dumps describe the state after a completed carry, which is where each failing
    // carry-back has to return to.
    const QMap<QString, QStringList> oldAfter = DumpPeriod(c, kOld), nextAfter = DumpPeriod(c, kNext);
    steps = 0;
    SetMaintenanceStepHook([&](const QString &) { ++steps; });
    // This run really goes back, only to count its steps; the carry after it returns to the
    // starting point for the failures. The hook goes on counting during that carry, but backSteps
    // has already been taken.
    ASSERT_TRUE(CarryBackPeriod(MainConnection(), kNext, kOld).ok);
    const int backSteps = steps;
    ASSERT_TRUE(carryOver().ok);
    const QStringList afterCounts = RowCounts(c, {kOld, kNext});
    for (int failAt = 1; failAt <= backSteps; ++failAt) {
        if (!tried(failAt, backSteps))
            continue;
        int seen = 0;
        SetMaintenanceStepHook([&](const QString &) {
            if (++seen == failAt)
                c.run("select * from no_such_table_here");
        });
        const TCarryResult r = CarryBackPeriod(MainConnection(), kNext, kOld);
        ASSERT_FALSE(r.ok) << failAt;
        EXPECT_EQ(g_sCurPeriod, kNext);
        // Full dumps are compared at every seventh step and at the last fifteen; elsewhere the row
        // counts do, which keeps the many attempts affordable.
        if (failAt % 7 == 0 || failAt > backSteps - 15) {
            ASSERT_EQ(DumpPeriod(c, kOld), oldAfter) << "step " << failAt;
            ASSERT_EQ(DumpPeriod(c, kNext), nextAfter) << "step " << failAt;
        } else {
            ASSERT_EQ(RowCounts(c, {kOld, kNext}), afterCounts) << "step " << failAt;
        }
    }
}

// Shows that the carry matches columns by name in both directions; copying by position would put
// values into the wrong columns.
TEST_P(CarryOverTest, ColumnsInAnotherOrderAreCopiedByName)
{
    mv::Connection &c = main();
    // A table of an older release upgraded in place: the same columns, another order.
    const QString rk = table(kOld, "_clrk");
    const QStringList columns = c.columnNames(rk);
    QStringList reversed = columns;
    std::reverse(reversed.begin(), reversed.end());
    const QMap<QString, QStringList> before = DumpPeriod(c, kOld);
    // The table is rebuilt from a select that lists the columns backwards. This keeps the rows and
    // changes only the order in which the columns stand.
    c.run("create table reordered as select " + reversed.join(',') + " from " + rk);
    c.run("drop table " + rk);
    c.run("alter table reordered rename to " + rk);
    // Confirms that the order has really changed, for otherwise the test would prove nothing. The
    // next line shows that the dump itself does not depend on column order, so the final
    // comparison is fair.
    ASSERT_NE(c.columnNames(rk), columns);
    ASSERT_EQ(DumpPeriod(c, kOld), before);

    ASSERT_TRUE(carryOver().ok);
    // Counts the rows whose date, number and quantity look right in their own columns. With values
    // shifted into other columns this count would fall below the total.
    EXPECT_EQ(count("select count(*) from " + table(kNext, "_clrk") + " where f_rkrq like '202402%' and f_djh<>'' and f_sl>0"),
              count("select count(*) from " + table(kNext, "_clrk")));
    ASSERT_TRUE(CarryBackPeriod(MainConnection(), kNext, kOld).ok);
    EXPECT_EQ(DumpPeriod(c, kOld), before);
}

// A carry-back that would bring two bills with one number into the same table is refused before
// anything changes, and the message names the table and the number.
TEST_P(CarryOverTest, CarryBackRefusalsAndBillNumbersBothPeriodsGaveAreNamedFirst)
{
    mv::Connection &c = main();
    EXPECT_EQ(PreviousPeriod(kOld, MainConnection()), QString()) << "the first period has none before it";
    ASSERT_TRUE(carryOver().ok);
    // The state after the carry and before the clash is made; the refused carry-back has to leave
    // the old period exactly like this.
    const QMap<QString, QStringList> oldState = DumpPeriod(c, kOld);
    // Bills of the new period under numbers the old period gave too, as each new period
    // proposes 00000001 again: a profit-and-loss bill and an in-store bill.
    c.run("insert into " + table(kNext, "_clsy")
          + "(f_syrq,f_clbm,f_djh,f_dnxh,f_sylx,f_ckbm,f_cwbm,f_scbz) "
            "select '20240206',f_clbm,f_djh,f_dnxh,f_sylx,f_ckbm,f_cwbm,f_scbz from "
          + table(kOld, "_clsy"));
    const QString inStore = text("select min(f_djh) from " + table(kOld, "_clrk"));
    // Makes sure that the number is still unused in the new period, so the bill added next is the
    // only cause of the clash in that table.
    ASSERT_EQ(count("select count(*) from " + table(kNext, "_clrk") + " where f_djh=?", {inStore}), 0);
    put(table(kNext, "_clrk"), {{"f_rkrq", QString("20240207")},
                                {"f_clbm", QString("M001")},
                                {"f_djh", inStore},
                                {"f_dnxh", 1},
                                {"f_ckbm", QString("01")},
                                {"f_cwbm", QString("A")},
                                {"f_sl", 1},
                                {"f_scbz", QString("0")}});
    const QMap<QString, QStringList> withDuplicate = DumpPeriod(c, kNext);
    const TCarryResult r = CarryBackPeriod(MainConnection(), kNext, kOld);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, QStringLiteral("结转失败,请稍侯重试!"));
    // The message has one line per table with a clash, each giving the full table name followed by
    // the bill number.
    EXPECT_EQ(r.tableMessage, QStringLiteral("本期有与上期相同单据号的单据，不能结转回上期，数据未作任何改动：\r"
                                             "结转表tb202402_clsy：")
                                  + text("select min(f_djh) from " + table(kOld, "_clsy")) + QStringLiteral("\r结转表tb202402_clrk：")
                                  + inStore);
    // The refusal must leave the rows of both periods and both records of the period in use
    // untouched.
    EXPECT_EQ(DumpPeriod(c, kOld), oldState);
    EXPECT_EQ(DumpPeriod(c, kNext), withDuplicate);
    EXPECT_EQ(g_sCurPeriod, kNext);
    EXPECT_EQ(GetSysParam("DQYWQ", MainConnection()), kNext);
    // Only the period just before may be named.
    EXPECT_FALSE(CarryBackPeriod(MainConnection(), kNext, "202312").ok);
    // Once the numbers differ the bills come back.
    c.run("update " + table(kNext, "_clrk") + " set f_djh='90000001' where f_djh=?", {inStore});
    // The bills added above are picked out by their date 20240206, so other bills of the new
    // period keep their numbers.
    c.run("update " + table(kNext, "_clsy") + " set f_djh='90000002' where f_syrq='20240206'");
    ASSERT_TRUE(CarryBackPeriod(MainConnection(), kNext, kOld).ok);
    // The old period must hold its own rows under the original number plus exactly one more, the
    // renumbered bill.
    EXPECT_EQ(count("select count(*) from " + table(kOld, "_clrk") + " where f_djh in ('90000001', ?)", {inStore}),
              count("select count(*) from " + table(kOld, "_clrk") + " where f_djh=?", {inStore}) + 1);
    EXPECT_EQ(count("select count(*) from " + table(kOld, "_clsy") + " where f_djh='90000002'"), 1);
}

// Sets different kinds of change in the new period against each other: some go back with the
// carry-back, while others must stay behind.
TEST_P(CarryOverTest, CarryBackAddsMissingKeysAndKeepsThePreviousOpenings)
{
    mv::Connection &c = main();
    ASSERT_TRUE(carryOver().ok);
    // Archive changes of the new period replace the old ones; item costs do not go back.
    c.run("update " + table(kNext, "_clda") + " set f_clmc='改名' where f_clbm='M001'");
    c.run("insert into " + table(kNext, "_xmcbda") + "(f_xmbm,f_xmmc) values('X2','新项目')");
    // This opening belongs to the new period alone; the later comparison fails if 999 reaches the
    // old period.
    c.run("update " + table(kNext, "_clyhj") + " set f_qcsl=999 where f_clbm='M001'");
    // The key 07/Q/M777 is unknown to the old period. It gets an opening here and a daily receipt
    // below, so both parts can be followed back.
    c.run("insert into " + table(kNext, "_clyhj") + "(f_ckbm,f_cwbm,f_clbm,f_qcsl,f_qcje) values('07','Q','M777',8,80)");
    c.run("insert into " + table(kNext, "_clrhj") + "(f_rq,f_ckbm,f_cwbm,f_clbm,f_rksl) values('20240207','07','Q','M777',3)");
    // Only the key and opening columns are dumped, because the movement totals may change when the
    // later bills return.
    const QMap<QString, QStringList> oldOpenings = {
        {"x", DumpTable(c, "(select f_ckbm,f_cwbm,f_clbm,f_qcsl,f_qcje from " + table(kOld, "_clyhj") + ") x")}};
    ASSERT_TRUE(CarryBackPeriod(MainConnection(), kNext, kOld).ok);
    EXPECT_EQ(text("select f_clmc from " + table(kOld, "_clda") + " where f_clbm='M001'"), QStringLiteral("改名"));
    // The new cost item stays behind, unlike the changed material name checked above.
    EXPECT_EQ(count("select count(*) from " + table(kOld, "_xmcbda") + " where f_xmbm='X2'"), 0);
    // Two figures are checked in one value: an opening of 8 times 1000 plus a receipt of 3 gives
    // 8003. The opening comes from the monthly row and the 3 from the daily one.
    EXPECT_EQ(value("select f_qcsl*1000+f_rksl from " + table(kOld, "_clyhj") + " where f_clbm='M777'").toDouble(), 8003.0);
    // The added key is left out, so what remains must equal the openings recorded before the
    // carry-back.
    EXPECT_EQ(DumpTable(c, "(select f_ckbm,f_cwbm,f_clbm,f_qcsl,f_qcje from " + table(kOld, "_clyhj") + " where f_clbm<>'M777') x"),
              oldOpenings.value("x"));
    // The period is open again: its end is the open-end date and the calendar has no later period.
    EXPECT_EQ(text("select f_jsrq from tbxtjzq where f_jzq='202401'"), MV_OPEN_END_DATE);
    EXPECT_EQ(count("select count(*) from tbxtjzq where f_jzq>'202401'"), 0);
}

TEST_P(CarryOverTest, CarryDateMustBeARealDateWithinTheCurrentPeriodUpToToday)
{
    // With 20240229 as today, 20231231 fails because it lies before the period, 20240230 because
    // it does not exist, 20240301 because it is after today, and 2024013 because a digit is
    // missing.
    struct Case {
        const char *date;
        bool valid;
    } cases[] = {{"20240131", true},  {"20240101", true}, {"20231231", false}, {"20240230", false},
                 {"20240301", false}, {"2024013", false}, {"", false}};
    for (const Case &c : cases)
        EXPECT_EQ(ValidateCarryDate(c.date, kOld, "20240229", MainConnection()), c.valid) << c.date;
    // The same date that is valid for 202401 is refused here, so the answer depends on the
    // period's calendar row and not on the date alone.
    EXPECT_FALSE(ValidateCarryDate("20240131", "209901", "20240229", MainConnection())) << "a period not in TbXtJzq";
}

TEST_P(CarryOverTest, TheProposedDateIsThePeriodsLastDayOnceItHasPassed)
{
    // The proposal is today while the period's month still runs and its last day afterwards: on
    // 20240212 period 202401 gets 20240131. Without a calendar row for the period it is simply
    // today.
    struct Case {
        const char *period;
        const char *today;
        const char *proposed;
    } cases[] = {
        {"202401", "20240115", "20240115"},                                     // the period's month still runs
        {"202401", "20240131", "20240131"}, {"202401", "20240212", "20240131"}, // carried late: its own last day
        {"202401", "20260101", "20240131"}, {"209901", "20991212", "20991212"}, // a period not in TbXtJzq
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProposedCarryDate(c.period, c.today, MainConnection()), QString::fromLatin1(c.proposed)) << c.period << " " << c.today;
    // Period 12 carries into the new year only with a date in that year.
    main().run("insert into tbxtjzq(f_jzq,f_qsrq,f_jsrq,f_bz) values('202312','20231201','99999999','')");
    // The last day of December 2023 would lead to 202313. Proposing today's date, 20240105, lets
    // the next period be 202401.
    EXPECT_EQ(ProposedCarryDate("202312", "20240105", MainConnection()), "20240105");
}

// The tables that a carry-back leaves behind must not leak old contents into the next carry.
TEST_P(CarryOverTest, ATableSetLeftByACarryBackIsMadeAnew)
{
    mv::Connection &c = main();
    ASSERT_TRUE(carryOver().ok);
    ASSERT_TRUE(CarryBackPeriod(MainConnection(), kNext, kOld).ok);
    // Two leftovers are planted: a row that no carry would write, and below it a table with the
    // new period's prefix that belongs to no known suffix.
    put(table(kNext, "_clrk"), {{"f_rkrq", "20240301"}, {"f_djh", "99999999"}, {"f_dnxh", 1}, {"f_scbz", "0"}});
    c.run("create table tb" + kNext + "_stray (x int)");
    ASSERT_TRUE(carryOver().ok);
    EXPECT_EQ(count("select count(*) from " + table(kNext, "_clrk") + " where f_djh='99999999'"), 0);
    // The odd table is gone too, so the set is cleared by its period prefix and not only by the
    // list of known tables.
    EXPECT_FALSE(c.tableExists("tb" + kNext + "_stray"));
}

TEST_P(CarryOverTest, OtherDesktopsAreTheServersConnectionsToThisDatabase)
{
    // The file database has no server that could list connections, so the answer is always empty
    // and the rest does not apply.
    if (kind() == mv::DbKind::Sqlite) {
        EXPECT_TRUE(OtherDesktopHosts(MainConnection()).isEmpty());
        return;
    }
    // Each connection introduces itself by this computer's host name.
    EXPECT_EQ(text("show application_name"), mv::connectionApplicationName());
    // PostgreSQL keeps at most 63 bytes of an application name, so the host name is cut to fit
    // before it is compared.
    EXPECT_EQ(mv::connectionApplicationName(), GetComputerNameText().left(63));
    EXPECT_TRUE(OtherDesktopHosts(MainConnection()).isEmpty()) << "this computer's own connections do not count";
    // The extra connections are renamed after opening, because under this computer's own name they
    // would be left out. The variables keep them open until the list has been read.
    auto desk2 = openSecond("desk2");
    desk2->run("set application_name = 'desk-2'");
    auto blank = openSecond("blank");
    blank->run("set application_name = ''");
    // A connection to another database of the same server does not count.
    const mv::ServerParams p = serverParams(QStringLiteral("postgres"));
    mv::Connection elsewhere(QStringLiteral("elsewhere_conn"));
    ASSERT_TRUE(elsewhere.openServer(p));
    elsewhere.run("set application_name = 'elsewhere'");
    // The connection without a name is reported as an empty entry and not dropped, while the one
    // to the other database is missing from the list.
    EXPECT_EQ(OtherDesktopHosts(MainConnection()), QStringList({"desk-2", ""}));
}

MORVANE_DB_SUITE(CarryOverTest);

} // namespace
