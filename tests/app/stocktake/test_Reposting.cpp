// The automatic adjustment and the re-posting of a period, on both database kinds: after a
// random run of bills over two periods re-posting gives the totals the live postings gave,
// twice; an adjustment posts each difference once however often it runs; a failure at any
// statement leaves every table as it was.
#include "StockTakeTestSupport.h"

#include "fun_AfreshAccount.h"
#include "dmd_DataModule.h"
#include "fun_BillNumber.h"
#include "fun_InStore.h"
#include "fun_InventoryMoveProLoss.h"
#include "fun_SQLPublic.h"
#include "fun_StockPosting.h"
#include "fun_indecrease.h"
#include "fun_move.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

using namespace stocktest;

namespace {

// Fixture for the re-posting tests, and the base of the adjustment fixtures further down. Its
// helpers make random live bills in one period, delete bills, open a second period on top of the
// first, and compare two snapshots taken with totals().
class RepostTest : public StockTakeTest {
protected:
    // Compares two snapshots taken with totals(), a map from row key to that row's figures. The
    // tolerance of 1e-6 absorbs the rounding that differs when the same amounts are added up in
    // another order. Where the figures must be bit for bit the same, the tests compare the maps
    // with EXPECT_EQ instead.
    void expectNear(const QMap<QString, QList<double>> &a, const QMap<QString, QList<double>> &b, const char *when)
    {
        // The key sets have to agree before any figure is read: for a key that b lacks, the lookup
        // below would give an empty list, and indexing it would run out of range. A failure here
        // ends only this helper, and the calling test goes on.
        ASSERT_EQ(a.keys(), b.keys()) << when;
        for (auto it = a.begin(); it != a.end(); ++it)
            for (int i = 0; i < it->size(); ++i)
                EXPECT_NEAR((*it)[i], b[it.key()][i], 1e-6) << when << " " << it.key().toStdString() << " column " << i;
    }

    // Deletes a bill by taking its postings back and then marking its lines, rather than removing
    // them: current lines carry f_scbz='0', deleted ones '1'.
    void deleteBill(const QString &suffix, const QString &number)
    {
        // The reversal and the marking share one transaction, so the totals and the lines they
        // stand for change together.
        mv::Transaction tx(main());
        if (suffix == "_clrk")
            ReverseInStoreBill(main(), g_sCurPeriod, number);
        else if (suffix == "_clck")
            ReverseOutStoreBill(main(), g_sCurPeriod, number);
        else if (suffix == "_clyk")
            ReverseMoveBill(main(), g_sCurPeriod, number);
        else
            ReverseProfitLossBill(main(), g_sCurPeriod, number);
        const QString table = mv::periodTable(g_sCurPeriod, suffix);
        // Lines left under this number with mark '1' go first, then the current ones take that
        // mark. In the other order the delete would also remove the lines just marked.
        main().run("delete from " + table + " where f_djh=? and f_scbz='1'", {number});
        main().run("update " + table + " set f_scbz='1' where f_djh=? and f_scbz='0'", {number});
        tx.commit();
    }

    // Saves, changes and deletes bills of the four kinds at random in the current period.
    void randomRun(QRandomGenerator &rng, const QString &month, int steps)
    {
        // The pools are small on purpose of collision: with two store rooms, three materials and a
        // few positions and batches, the bills keep meeting the same total rows. The empty string
        // is a position and a batch value of its own.
        const QStringList stores{"01", "02"}, positions{"A", ""}, materials{"001", "002", "003"}, batches{"P1", "P2", ""};
        auto pick = [&rng](const QStringList &l) { return l[rng.bounded(int(l.size()))]; };
        // The day runs from 10 to 27, since bounded(18) gives 0 to 17. It has two digits without
        // padding and exists in February too.
        auto date = [&] { return "2023" + month + QString::number(10 + rng.bounded(18)); };
        // An amount from 0.01 to 99.99 in whole hundredths, because the upper bound of bounded(1,
        // 10000) is exclusive.
        auto amount = [&] { return double(rng.bounded(1, 10000)) / 100; };
        const char *suffixes[] = {"_clrk", "_clck", "_clyk", "_clsy"};
        // The bills that were accepted and not deleted since, which are the only ones a later step
        // may change or delete.
        QList<QPair<QString, QString>> stored; // suffix, number
        for (int step = 0; step < steps; ++step) {
            // Of the ten values, 0 deletes a bill, 1 changes one and the other eight enter a new
            // one. While nothing is stored, 0 and 1 fall through to a new bill as well.
            const int what = rng.bounded(10);
            if (what == 0 && !stored.isEmpty()) {
                // takeAt also removes the bill from the list, so a later step can't change or
                // delete it a second time.
                const auto bill = stored.takeAt(rng.bounded(int(stored.size())));
                deleteBill(bill.first, bill.second);
                continue;
            }
            const bool change = what == 1 && !stored.isEmpty();
            // A new number is the month and the step padded to four digits: step 7 of month 01
            // gives 010007. The step makes it unique within a run and the month keeps the runs of
            // two periods apart. A change keeps the kind and number of the bill it picked.
            const auto bill = change
                                  ? stored[rng.bounded(int(stored.size()))]
                                  : QPair<QString, QString>(suffixes[rng.bounded(4)], month + QString::number(step).rightJustified(4, '0'));
            // For a change the edit state names the number being replaced, and the new lines carry
            // that same number; for a new bill it is empty.
            const TBillEditState edit{change, change ? bill.second : QString()};
            // One to three lines. Each line draws its own date, store room and material, so one
            // bill can touch several total rows.
            const int lines = 1 + rng.bounded(3);
            TServiceResult result;
            if (bill.first == "_clrk") {
                TInStoreRecords r;
                for (int i = 0; i < lines; ++i)
                    *r.Add() = inLine(bill.second, date(), pick(stores), pick(positions), pick(materials), pick(batches),
                                      1 + rng.bounded(20), amount());
                // Receipts bring in 1 to 20 a line while issues and moves take 1 to 5, so stock
                // tends to build up during the run.
                result = SaveInStoreBill(MainConnection(), r, false, edit, false);
            } else if (bill.first == "_clck") {
                ToutStoreRecords r;
                for (int i = 0; i < lines; ++i)
                    *r.Add() = outLine(bill.second, date(), pick(stores), pick(positions), pick(materials), pick(batches),
                                       1 + rng.bounded(5), amount());
                result = SaveOutStoreBill(MainConnection(), r, edit);
            } else if (bill.first == "_clyk") {
                TmoveStoreRecords r;
                // Moves go from store room 01 to 02 in every case; only the two positions are
                // drawn, so the store rooms of a line always differ.
                for (int i = 0; i < lines; ++i)
                    *r.Add() = moveLine(bill.second, date(), "01", pick(positions), "02", pick(positions), pick(materials), pick(batches),
                                        1 + rng.bounded(5), amount());
                result = SaveMoveBill(MainConnection(), r, edit);
            } else {
                TsyStoreRecords r;
                for (int i = 0; i < lines; ++i) {
                    // One sign for both quantity and amount: a gain adds both and a loss takes
                    // both, so no line has a value that runs against its own quantity.
                    const double sign = rng.bounded(2) ? 1 : -1;
                    *r.Add() = plLine(bill.second, date(), pick(stores), pick(positions), pick(materials), pick(batches),
                                      sign * (1 + rng.bounded(5)), sign * amount());
                }
                result = SaveProfitLossBill(MainConnection(), r, edit);
            }
            // A random cost may leave a stock a value against its quantity: such a bill is
            // refused and writes nothing.
            if (billtest::RefusedForValue(result))
                continue;
            // Any other refusal or failure stops the run. ASSERT leaves only this helper, which is
            // why a caller has to ask HasFatalFailure() if it wants to stop too.
            ASSERT_TRUE(result.ok()) << bill.first.toStdString() << " " << bill.second.toStdString() << " " << result.message.toStdString();
            // A changed bill is in the list already; adding it again would let it be deleted
            // twice. A refused change skips this point and stays listed, as its earlier lines
            // still stand.
            if (!change)
                stored << bill;
        }
    }

    // The second period, its archives copied, the first one's closing carried as its opening
    // and two opening-stock lines posted as the opening entry posts them.
    void openSecondPeriod()
    {
        // The first period gets its last day and the second is entered with the open end 99999999,
        // so no date belongs to both.
        main().run("update tbxtjzq set f_jsrq='20230131' where f_jzq='202301'");
        main().run("insert into tbxtjzq(f_jzq,f_qsrq,f_jsrq) values('202302','20230201','99999999')");
        // The tables of the new period have to exist before the archives and the closing figures
        // are copied into them.
        ASSERT_TRUE(CreatePeriodTables("202302", main()));
        // The copy uses select *, so it relies on the archive tables of both periods having the
        // same columns in the same order.
        for (const char *t : {"_clda", "_ckda", "_czyda", "_bmda", "_gysda"})
            main().run(QString("insert into tb202302") + t + " select * from tb202301" + t);
        // Closing is opening plus the incoming pairs less the outgoing ones, once for quantity
        // (sl) and once for amount (je). The f_qtsr and f_qtzc pairs count here, whereas the
        // statement for the batch table below has no such terms.
        main().run("insert into tb202302_clyhj(f_ckbm,f_cwbm,f_clbm,f_qcsl,f_qcje) select f_ckbm,f_cwbm,f_clbm,"
                   "f_qcsl+f_rksl+f_yrsl+f_sysl+f_qtsrsl-f_cksl-f_ycsl-f_shsl-f_qtzcsl,"
                   "f_qcje+f_rkje+f_yrje+f_syje+f_qtsrje-f_ckje-f_ycje-f_shje-f_qtzcje from tb202301_clyhj");
        main().run(
            "insert into tb202302_clypc(f_ckbm,f_cwbm,f_clbm,f_pc,f_qcsl,f_qcje,f_rkrq,f_scrq,f_bzq) select f_ckbm,f_cwbm,f_clbm,f_pc,"
            "f_qcsl+f_rksl+f_yrsl+f_sysl-f_cksl-f_ycsl-f_shsl,f_qcje+f_rkje+f_yrje+f_syje-f_ckje-f_ycje-f_shje,f_rkrq,f_scrq,f_bzq "
            "from tb202301_clypc");
        // From here on the helpers work in the second period: deleteBill, for one, builds its
        // table names from this variable.
        g_sCurPeriod = "202302";
        struct Opening {
            const char *store, *position, *material, *batch;
            double quantity, amount;
        };
        // The first line uses a key that the random bills also use, so it can meet a carried
        // opening. The second is material 004, which randomRun never draws, so its opening comes
        // from this line alone.
        const Opening openings[] = {{"01", "A", "001", "P1", 3, 30.5}, {"02", "", "004", "", 7, 70.25}};
        mv::Transaction tx(main());
        TStockPoster poster(main(), "202302");
        int line = 0;
        for (const Opening &o : openings) {
            // The line itself has to be stored as well as posted: re-posting rebuilds the opening
            // from what the tables hold, and a posting without its line would be lost there.
            main().run(
                "insert into tb202302_clkccsh(f_djh,f_dnxh,f_cshrq,f_ckbm,f_cwbm,f_clbm,f_jldw,f_pc,f_sl,f_bzsl,f_dj,f_je,f_rkrq,f_scrq,"
                "f_bzq,f_zdrbm,f_scbz) values('QC01',?,'20230201',?,?,?,'个',?,?,?,1,?,'','',0,'ADMIN','0')",
                {++line, o.store, o.position, o.material, o.batch, o.quantity, o.quantity, o.amount});
            // Each opening goes to two totals, one by store room, position and material and one
            // with the batch as a fourth key part. Posting just one of them would leave the two
            // tables telling different stories.
            poster.Post(ttPeriod, {o.store, o.position, o.material}, "qc", o.quantity, o.amount);
            poster.Post(ttPeriodBatch, {o.store, o.position, o.material, o.batch}, "qc", o.quantity, o.amount);
        }
        // Flush comes before the commit so that the posted sums belong to the same transaction as
        // the lines.
        poster.Flush();
        tx.commit();
    }
};

// Live postings serve as the expected result: whatever the bills left in the totals, a rebuild
// from the stored lines has to reach again, deleted and changed bills included.
TEST_P(RepostTest, RepostingTheSecondPeriodGivesTheLiveTotalsAndChangesNothingTheSecondTime)
{
    // A fixed seed, so that a failure can be repeated.
    QRandomGenerator rng(20230201u);
    randomRun(rng, "01", 40);
    // A fatal failure inside a helper doesn't end the test by itself. Without this check the
    // second period would be opened on a broken first one.
    ASSERT_FALSE(HasFatalFailure());
    openSecondPeriod();
    ASSERT_FALSE(HasFatalFailure());
    randomRun(rng, "02", 40);
    ASSERT_FALSE(HasFatalFailure());
    const auto live = totals("202302");
    QList<int> gauge;
    // The callback collects the progress figures, which are checked below to start at 5, never
    // fall and end at 100.
    ASSERT_TRUE(RebuildPeriodTotals(MainConnection(), "202302", rkAll, [&](int p) { gauge << p; }).ok());
    // This comparison allows the tolerance, since live posting added and took back amounts in
    // another order than the rebuild does.
    expectNear(live, totals("202302"), "first re-posting");
    EXPECT_EQ(gauge.first(), 5);
    EXPECT_EQ(gauge.last(), 100);
    EXPECT_TRUE(std::is_sorted(gauge.begin(), gauge.end()));
    const auto once = totals("202302");
    ASSERT_TRUE(RebuildPeriodTotals(MainConnection(), "202302", rkAll).ok());
    // Here equality is exact: both snapshots come from the same rebuild over the same lines, so
    // even the last bit must not drift.
    EXPECT_EQ(totals("202302"), once) << "a second re-posting changes nothing";
    // The first period has no previous one: its opening is its opening stock alone (none).
    g_sCurPeriod = "202301";
    // The totals of the first period are still as the live bills left them: opening the second
    // period only read its tables, and the later bills went to 202302.
    const auto first = totals("202301");
    ASSERT_TRUE(RebuildPeriodTotals(MainConnection(), "202301", rkAll).ok());
    expectNear(first, totals("202301"), "first period");
}

// Each kind of bill can be rebuilt alone, so the test spoils several columns and checks that just
// the one asked for is put right.
TEST_P(RepostTest, OnlyTickedKindsAreRebuiltAndUnknownPeriodsAreRefused)
{
    QRandomGenerator rng(7u);
    randomRun(rng, "01", 12);
    const auto live = totals("202301");
    // Receipts and issues are both pushed off by 1000, and other income is set to 5. Rebuilding
    // receipts alone must repair the first and leave the other two as spoiled.
    main().run("update tb202301_clyhj set f_rksl=f_rksl+1000,f_cksl=f_cksl+1000,f_qtsrsl=5");
    ASSERT_TRUE(RebuildPeriodTotals(MainConnection(), "202301", rkInStore).ok());
    const auto after = totals("202301");
    for (auto it = after.begin(); it != after.end(); ++it) {
        // Only this table was spoiled, so only its rows are compared; the keys of a snapshot begin
        // with the table suffix.
        if (!it.key().startsWith("_clyhj"))
            continue;
        // Columns in table order: qcsl qcje rksl rkje cksl ckje ... qtsrsl: in-store is back, requisition not.
        EXPECT_NEAR((*it)[2], live[it.key()][2], 1e-6) << it.key().toStdString();
        // The issue column still carries the extra 1000, which proves the rebuild did not touch a
        // kind that wasn't asked for.
        EXPECT_NEAR((*it)[4], live[it.key()][4] + 1000, 1e-6) << it.key().toStdString();
    }
    EXPECT_EQ(value("select max(f_qtsrsl) from tb202301_clyhj").toDouble(), 5.0) << "other income is never touched";
    const auto before = totals("202301");
    // A period that isn't set up is refused, and so is a text with a quote in it, which could not
    // stand in a table name.
    EXPECT_EQ(RebuildPeriodTotals(MainConnection(), "209912", rkAll).status, TServiceResult::Refused);
    EXPECT_EQ(RebuildPeriodTotals(MainConnection(), "2023'1", rkAll).status, TServiceResult::Refused);
    ASSERT_TRUE(RebuildPeriodTotals(MainConnection(), "202301", 0).ok()) << "no box ticked commits an empty run";
    // Covers all three calls above: two refusals and one empty run, none of which may move a
    // total.
    EXPECT_EQ(totals("202301"), before);
}

// First counts the statements of a good run, then repeats the run with a failure placed at one
// statement after another and compares the totals each time.
TEST_P(RepostTest, AFailureAtAnyStatementLeavesEveryTableAsBefore)
{
    QRandomGenerator rng(11u);
    randomRun(rng, "01", 10);
    openSecondPeriod();
    randomRun(rng, "02", 10);
    int statements = 0;
    {
        // With 0 nothing fails and the object only counts. The block ends its life before the next
        // statement, so the update below runs without it.
        FailingStep count(0);
        ASSERT_TRUE(RebuildPeriodTotals(MainConnection(), "202302", rkAll).ok());
        statements = count.seen();
    }
    // The stored totals were right after the good run, so a failed run that wrote half its work
    // could go unnoticed. With f_rksl off by one, any part that is wrongly kept shows up.
    main().run("update tb202302_clyhj set f_rksl=f_rksl+1"); // something for the failing runs to change
    // Guards the sampling below: if the count broke down to a handful, the loop would test next to
    // nothing and still pass.
    ASSERT_GT(statements, 100);
    // The first twelve statements are failed one by one and after that every thirteenth: 1 to 12,
    // then 25, 38 and so on. This keeps the test short on a long run.
    for (int n = 1; n <= statements; n += (n < 12 ? 1 : 13)) {
        const auto state = totals("202302");
        FailingStep fail(n);
        const TServiceResult r = RebuildPeriodTotals(MainConnection(), "202302", rkAll);
        EXPECT_EQ(r.message, "更新数据失败！!") << n;
        EXPECT_EQ(totals("202302"), state) << "failure at statement " << n;
    }
    const auto state = totals("202302");
    // The stride can step over the end: with 130 statements it would try 129 and stop. The last
    // statement is the hardest case, as all the other work is done by then, so it is failed on its
    // own.
    FailingStep last(statements);
    EXPECT_FALSE(RebuildPeriodTotals(MainConnection(), "202302", rkAll).ok());
    EXPECT_EQ(totals("202302"), state) << "failure at the last statement";
}

// A parameterised suite runs only if it is instantiated under its own fixture name, so each
// fixture derived from this one needs a line of its own.
MORVANE_DB_SUITE(RepostTest);

// --- the automatic adjustment -------------------------------------------------------------

class AdjustTest : public RepostTest {
protected:
    // n book rows of material at positions P01…, each with quantity 1 and amount 2, and no count.
    void bookRows(int n, const char *material = "001")
    {
        // Positions run P01, P02 and so on, which keeps the rows apart. As no counted line stands
        // against them, each is a loss of 1 worth 2: 45 rows make a loss of 45 worth 90.
        for (int i = 1; i <= n; ++i)
            main().run(
                "insert into tb202301_pdxz(f_pdrq,f_ckbm,f_cwbm,f_clbm,f_pc,f_zmsl,f_zmje,f_zmdj) values('20230120','01',?,?,'',1,2,2)",
                {"P" + QString::number(i).rightJustified(2, '0'), material});
    }
    // Date 20230120 and store room 01 match what bookRows writes. Tests that need another store
    // room or date spell the whole request out.
    TAdjustRequest request(int scheme, int lines = 20, const QString &prefix = QString())
    {
        return {scheme, lines, "20230120", "01", prefix};
    }
    // One text a bill: number, count of lines, first and last line number, remark and type. First
    // 1 and last equal to the count show that the numbering restarts in each bill. Deleted lines
    // are left out by f_scbz='0'.
    QStringList billSizes()
    {
        return rows("tb202301_clsy", "f_djh,count(*),min(f_dnxh),max(f_dnxh),min(f_bz),min(f_sylx)", "f_scbz='0' group by f_djh");
    }
    // The column summed over the whole table. With no rows the sum is null, which reads as 0, so
    // it also serves for checking that nothing was posted.
    double pair(const char *table, const char *column) { return value(QString("select sum(") + column + ") from " + table).toDouble(); }
};

TEST_P(AdjustTest, DifferencesBecomeBillsOfAtMostNLinesPostedOnceHoweverOftenTheyRun)
{
    // The counter holds the last number used, so 7 makes the first bill 00000008. An empty text is
    // what a successful write returns.
    ASSERT_EQ(WriteNextBillNumber(bnProfitLoss, "00000007"), QString());
    bookRows(45);
    TAdjustResult r = RunStockTakeAdjustment(MainConnection(), request(asProfitLossBills));
    ASSERT_EQ(r.status, TAdjustResult::Done) << r.message.toStdString();
    // 45 lines at 20 a bill give 20, 20 and 5. The type 9 marks the lines as made by the
    // adjustment; the checks below pick them out by it.
    EXPECT_EQ(billSizes(),
              (QStringList{"00000008|20|1|20|由盘点损溢表转|9", "00000009|20|1|20|由盘点损溢表转|9", "00000010|5|1|5|由盘点损溢表转|9"}));
    EXPECT_EQ(StoredNextBillNumber(bnProfitLoss).value_or(QString()), "00000010") << "the last number used is stored";
    EXPECT_EQ(pair("tb202301_clyhj", "f_shsl"), 45.0) << "a loss posts positive numbers to the loss pair";
    EXPECT_EQ(pair("tb202301_clrpc", "f_shje"), 90.0);
    EXPECT_EQ(value("select min(f_sl) from tb202301_clsy").toDouble(), -1.0) << "the line keeps the sign";
    // In the difference table f_jzbz=1 means posted, and f_jzfa tells by which scheme: 0 for
    // bills, 1 for the opening.
    EXPECT_EQ(count("select count(*) from tb202301_pdsy where f_jzbz=1 and f_jzfa=0"), 45);
    const auto posted = totals("202301");

    // Again: the earlier bills are taken back and replaced, the totals stay; a number that a
    // bill typed in the entry window holds is passed over.
    main().run("insert into tb202301_clsy(f_syrq,f_clbm,f_djh,f_dnxh,f_sylx,f_ckbm,f_cwbm,f_sl,f_bzsl,f_je,f_scbz) "
               "values('20230105','004','00000012',1,0,'02','',0,0,0,'0')");
    r = RunStockTakeAdjustment(MainConnection(), request(asProfitLossBills));
    ASSERT_EQ(r.status, TAdjustResult::Done);
    // The counter stood at 10, so the new bills take 11, skip 12, which is in use, and go on with
    // 13 and 14.
    EXPECT_EQ(r.bills, (QStringList{"00000011", "00000013", "00000014"}));
    // Still 45 and not 90: the first run's lines no longer count as current. The bill entered by
    // hand has type 0 and is not included.
    EXPECT_EQ(count("select count(*) from tb202301_clsy where f_scbz='0' and f_sylx=9"), 45);
    expectNear(posted, totals("202301"), "second run");
    // Re-posting after the adjustment changes nothing.
    ASSERT_TRUE(RebuildPeriodTotals(MainConnection(), "202301", rkAll).ok());
    expectNear(posted, totals("202301"), "re-posting");
    // The opening scheme never adds what the bills posted.
    r = RunStockTakeAdjustment(MainConnection(), request(asOpeningStock));
    // The rows are marked as posted by the bills, so nothing is left for the other scheme and
    // f_qcsl stays at 0.
    EXPECT_EQ(r.status, TAdjustResult::NothingToPost);
    EXPECT_EQ(r.message, "盘点损溢表内无符合调整条件的记录");
    EXPECT_EQ(pair("tb202301_clyhj", "f_qcsl"), 0.0);
}

TEST_P(AdjustTest, TheOpeningSchemePostsOnceAndTheBillSchemeLeavesItsRowsPosted)
{
    // Three book rows of 001 with no count, against one counted line of 002 at position Q with no
    // book row: three losses of 1 worth 2 and one gain of 4 worth 10.
    bookRows(3);
    main().run("insert into tb202301_clpd(f_lrrq,f_pdrq,f_clbm,f_pc,f_djh,f_dnxh,f_ckbm,f_cwbm,f_sl,f_dj,f_je,f_jzbz,f_scbz) "
               "values('20230120','20230120','002','','00000001',1,'01','Q',4,2.5,10,0,'0')");
    TAdjustResult r = RunStockTakeAdjustment(MainConnection(), request(asOpeningStock));
    ASSERT_EQ(r.status, TAdjustResult::Done) << r.message.toStdString();
    EXPECT_EQ(pair("tb202301_clyhj", "f_qcsl"), 1.0) << "-3 + 4";
    EXPECT_EQ(pair("tb202301_clypc", "f_qcje"), 4.0) << "-6 + 10";
    EXPECT_EQ(count("select count(*) from tb202301_clsy"), 0);
    // Four differences, one for each of the three book rows and one for the row that was only
    // counted.
    EXPECT_EQ(count("select count(*) from tb202301_pdsy where f_jzbz=1 and f_jzfa=1"), 4);
    EXPECT_EQ(RunStockTakeAdjustment(MainConnection(), request(asOpeningStock)).status, TAdjustResult::NothingToPost);
    // Switching to bills must not post the same differences a second time. Unlike bills, an
    // opening posting is not taken back and replaced by a later run.
    EXPECT_EQ(RunStockTakeAdjustment(MainConnection(), request(asProfitLossBills)).status, TAdjustResult::NothingToPost);
    EXPECT_EQ(pair("tb202301_clyhj", "f_qcsl"), 1.0);
    EXPECT_EQ(count("select count(*) from tb202301_pdsy where f_jzbz=1 and f_jzfa=1"), 4) << "a re-check keeps them posted";
}

// The opening scheme leaves its differences in the opening only: a re-posting rebuilds that
// opening and must count them again, in the first period and after a previous closing.
TEST_P(AdjustTest, RepostingKeepsTheDifferencesPostedToTheOpening)
{
    // Three losses of 1 on 001 at P01 to P03, of which P01 also gets the opening line below, so
    // one total row holds both sources of an opening.
    bookRows(3);
    {
        // An opening-stock line, posted as the opening entry posts it.
        mv::Transaction tx(main());
        main().run("insert into tb202301_clkccsh(f_djh,f_dnxh,f_cshrq,f_ckbm,f_cwbm,f_clbm,f_jldw,f_pc,f_sl,f_bzsl,f_dj,f_je,f_rkrq,f_scrq,"
                   "f_bzq,f_zdrbm,f_scbz) values('QC01',1,'20230101','01','P01','001','个','',5,5,2,10,'','',0,'ADMIN','0')");
        TStockPoster poster(main(), "202301");
        poster.Post(ttPeriod, {"01", "P01", "001"}, "qc", 5, 10);
        poster.Post(ttPeriodBatch, {"01", "P01", "001", ""}, "qc", 5, 10);
        poster.Flush();
        tx.commit();
    }
    ASSERT_EQ(RunStockTakeAdjustment(MainConnection(), request(asOpeningStock)).status, TAdjustResult::Done);
    // Rows of the bill scheme in another store room stay out of the opening.
    main().run(
        "insert into tb202301_pdxz(f_pdrq,f_ckbm,f_cwbm,f_clbm,f_pc,f_zmsl,f_zmje,f_zmdj) values('20230120','02','A','002','',4,8,2)");
    // This loss of 4 goes to the loss pair through a bill. If the rebuild counted its difference
    // row as an opening too, the comparison below would be off by 4.
    ASSERT_EQ(RunStockTakeAdjustment(MainConnection(), {asProfitLossBills, 20, "20230120", "02", ""}).status, TAdjustResult::Done);
    EXPECT_EQ(pair("tb202301_clyhj", "f_qcsl"), 2.0) << "5 of opening stock, three losses of 1";
    const auto adjusted = totals("202301");
    ASSERT_TRUE(RebuildPeriodTotals(MainConnection(), "202301", rkAll).ok());
    // A rebuild that knew only the opening-stock line would give an opening of 5 here instead of
    // 2.
    expectNear(adjusted, totals("202301"), "re-posting the period of the count");

    // In the next period the difference is part of the previous closing, and a transfer of
    // that period adds to it.
    openSecondPeriod();
    main().run(
        "insert into tb202302_pdxz(f_pdrq,f_ckbm,f_cwbm,f_clbm,f_pc,f_zmsl,f_zmje,f_zmdj) values('20230220','01','P09','001','',2,3,1.5)");
    // Booked as 2 at P09 and not counted: a loss of 2 worth 3, posted to the opening of the second
    // period. That position has no carried stock, so its opening is this difference alone.
    ASSERT_EQ(RunStockTakeAdjustment(MainConnection(), {asOpeningStock, 20, "20230220", "01", ""}).status, TAdjustResult::Done);
    const auto second = totals("202302");
    ASSERT_TRUE(RebuildPeriodTotals(MainConnection(), "202302", rkAll).ok());
    expectNear(second, totals("202302"), "re-posting the next period");
    EXPECT_EQ(value("select f_qcsl from tb202302_clyhj where f_cwbm='P09'").toDouble(), -2.0);
}

TEST_P(AdjustTest, APrefixLimitsTheRemovalOfEarlierLinesAndOneLineBillsWork)
{
    bookRows(2, "001");
    // Both materials use position P01, so only the material prefix can tell their lines apart.
    bookRows(1, "002"); // same positions, another material
    ASSERT_EQ(RunStockTakeAdjustment(MainConnection(), request(asProfitLossBills, 1)).status, TAdjustResult::Done);
    EXPECT_EQ(billSizes().size(), 3) << "N = 1: one line a bill";
    const QStringList of002 = rows("tb202301_clsy", "f_djh,f_clbm", "f_clbm='002'");
    // The two rows of 001 are now booked at 3 and still uncounted, so a new run makes each a loss
    // of 3, while the loss of 1 on 002 is unchanged.
    main().run("update tb202301_pdxz set f_zmsl=3 where f_clbm='001'");
    ASSERT_EQ(RunStockTakeAdjustment(MainConnection(), request(asProfitLossBills, 20, "001")).status, TAdjustResult::Done);
    // The bill number is compared too, so the line must be the very same one and not a replacement
    // with equal figures.
    EXPECT_EQ(rows("tb202301_clsy", "f_djh,f_clbm", "f_clbm='002'"), of002) << "lines outside the prefix stay";
    EXPECT_EQ(value("select sum(f_sl) from tb202301_clsy where f_clbm='001' and f_scbz='0'").toDouble(), -6.0);
    // 6 from the two new lines of 001 and 1 from the untouched line of 002. A run that failed to
    // take the old lines back would show 9.
    EXPECT_EQ(pair("tb202301_clyhj", "f_shsl"), 7.0);
}

TEST_P(AdjustTest, NothingDifferingWritesNoBillYetTakesANumberAndLinesPerBillAreChecked)
{
    // A book row with quantity 0 but an amount of 5. It is a row to work on, so the run is done
    // rather than having nothing to post, yet no bill line comes of it.
    main().run("insert into tb202301_pdxz(f_pdrq,f_ckbm,f_cwbm,f_clbm,f_pc,f_zmsl,f_zmje) values('20230120','01','A','001','',0,5)");
    ASSERT_EQ(WriteNextBillNumber(bnProfitLoss, "00000007"), QString());
    const TAdjustResult r = RunStockTakeAdjustment(MainConnection(), request(asProfitLossBills));
    EXPECT_EQ(r.status, TAdjustResult::Done);
    EXPECT_EQ(r.postedRows, 0);
    EXPECT_EQ(count("select count(*) from tb202301_clsy"), 0);
    EXPECT_EQ(StoredNextBillNumber(bnProfitLoss).value_or(QString()), "00000008") << "the counter moves on by one";
    // Store room 02 has no row at all, which is the other outcome: nothing to post.
    EXPECT_EQ(RunStockTakeAdjustment(MainConnection(), {asProfitLossBills, 20, "20230120", "02", ""}).status, TAdjustResult::NothingToPost);
    int n = 0;
    // The check returns the message to show, or an empty text when the input is good, and then
    // hands the number over through the pointer. Blanks around the number are accepted.
    EXPECT_EQ(CheckLinesPerBillText("", &n), "请输入单据行数");
    EXPECT_EQ(CheckLinesPerBillText("2x", &n), "请在单据行数项输入整数");
    EXPECT_EQ(CheckLinesPerBillText("0", &n), "单据行数必须大于0");
    EXPECT_EQ(CheckLinesPerBillText(" 7 ", &n), "");
    EXPECT_EQ(n, 7);
}

TEST_P(AdjustTest, AFailedAdjustmentChangesNothingAndSaysSo)
{
    bookRows(3);
    ASSERT_EQ(RunStockTakeAdjustment(MainConnection(), request(asProfitLossBills)).status, TAdjustResult::Done);
    // A first adjustment is already posted, and the changed book quantity gives the next run real
    // work: taking the earlier lines back and posting new ones. A failure in between therefore has
    // something to damage.
    main().run("update tb202301_pdxz set f_zmsl=2");
    const auto before = totals("202301");
    const QStringList lines = rows("tb202301_clsy", "*"), diffs = rows("tb202301_pdsy", "*");
    const QString number = StoredNextBillNumber(bnProfitLoss).value_or(QString());
    int n = 1;
    // Here the count of statements isn't taken beforehand. The failure moves on by one each round
    // until it lies beyond the end of the run, which then succeeds and ends the loop.
    for (;; ++n) {
        FailingStep fail(n);
        const TAdjustResult r = RunStockTakeAdjustment(MainConnection(), request(asProfitLossBills));
        if (r.status == TAdjustResult::Done)
            break;
        EXPECT_EQ(r.status, TAdjustResult::Failed);
        // The first six statements belong to the check of book against count, which reports its
        // own message; a failure from the seventh on is reported by the adjustment proper.
        EXPECT_EQ(r.message, n <= 6 ? "核对时产生错误" : "自动调整库存损溢时出错，数据未作任何改动") << n;
        EXPECT_EQ(totals("202301"), before) << n;
        EXPECT_EQ(rows("tb202301_clsy", "*"), lines) << n;
        EXPECT_EQ(rows("tb202301_pdsy", "*"), diffs) << n;
        // The number counter is rolled back as well, so a failed run uses up no bill number.
        EXPECT_EQ(StoredNextBillNumber(bnProfitLoss).value_or(QString()), number);
    }
    // The loop ends at the first n that succeeds, so 8 or more proves that statement 7 was failed
    // too and the second message was really seen.
    EXPECT_GE(n, 8);
}

// --- the adjustment through the stock check ----------------------------------------------

// 002 in store room 01: 10 worth 10 received, booked at the count date, counted as the row
// says and then issued (8, or after an automatic gain of 4 the 14 on hand); the adjustment
// judged changes what is left.
struct TAdjustCheckCase {
    // Also the label handed to the recount check, so a failure there names its row.
    const char *name;
    int scheme;
    // With rerun, the earlier gain is taken back first. A count of 11 gives a new gain of 1, net
    // -3 on the empty stock. A count of 14 at 1.5 is worth 21, a gain of 11 less the old 4:
    // quantity 0 and value 7. A count of 15 at price 0 gives 5 less 4 in quantity and -10 less 4
    // in value: 1 and -14.
    bool rerun; // the bills are run once on a count of 14 (a gain of 4), that stock issued
    // The counted amount is the product of the two, so a price other than 1 moves the value apart
    // from the quantity.
    double counted, price;
    bool negativeAllowed, zeroBalance;
    const char *refusal;     // empty: done
    // Read only for rows with an empty refusal; in the others they stay 0 and mean nothing.
    double quantity, amount; // 002 in 01 after a run that is done
};

// The first rows start from 2 worth 2 on hand and 10 worth 10 in the book. A count of 8 at 1.5 is
// worth 12, so the loss of 2 brings 2 more in value: 0 left, worth 4. A count of 9 at price 0
// loses 1 and a value of 10: 1 left, worth -8. The zero balance setting admits only the first of
// these, and the negative stock setting a quantity below zero.
const TAdjustCheckCase kAdjustCheckCases[] = {
    // After an issue of 8 from the 10 counted as 4: a loss of 6 from the 2 left.
    {"bills_below_zero", asProfitLossBills, false, 4, 1, false, false, "材料“材料002”的库存数量为2 小于损耗数量6，不能自动调整库存损溢！",
     0, 0},
    {"bills_below_zero_allowed", asProfitLossBills, false, 4, 1, true, false, "", -4, -4},
    {"bills_value_at_zero", asProfitLossBills, false, 8, 1.5, false, false,
     "材料“材料002”的库存数量为2、金额为2，损耗后库存数量将为0、金额将为4，不能自动调整库存损溢！", 0, 0},
    {"bills_value_at_zero_balance_kept", asProfitLossBills, false, 8, 1.5, false, true, "", 0, 4},
    {"bills_value_against_quantity", asProfitLossBills, false, 9, 0, false, false,
     "材料“材料002”的库存数量为2、金额为2，损耗后库存数量将为1、金额将为-8，不能自动调整库存损溢！", 0, 0},
    {"bills_sound", asProfitLossBills, false, 9, 1, false, false, "", 1, 1},
    {"opening_below_zero", asOpeningStock, false, 4, 1, false, false, "材料“材料002”的库存数量为2 小于减少数量6，不能自动调整库存损溢！", 0,
     0},
    {"opening_below_zero_allowed", asOpeningStock, false, 4, 1, true, false, "", -4, -4},
    {"opening_value_at_zero", asOpeningStock, false, 8, 1.5, false, false,
     "材料“材料002”的库存数量为2、金额为2，减少后库存数量将为0、金额将为4，不能自动调整库存损溢！", 0, 0},
    {"opening_value_at_zero_balance_kept", asOpeningStock, false, 8, 1.5, false, true, "", 0, 4},
    {"opening_value_against_quantity", asOpeningStock, false, 9, 0, false, false,
     "材料“材料002”的库存数量为2、金额为2，减少后库存数量将为1、金额将为-8，不能自动调整库存损溢！", 0, 0},
    {"opening_sound", asOpeningStock, false, 9, 1, false, false, "", 1, 1},
    // The gain of 4 issued: taking it back leaves what the new count gives against nothing.
    {"rerun_below_zero", asProfitLossBills, true, 11, 1, false, false, "材料“材料002”的库存数量为0 小于减少数量3，不能自动调整库存损溢！",
     0, 0},
    {"rerun_below_zero_allowed", asProfitLossBills, true, 11, 1, true, false, "", -3, -3},
    {"rerun_value_at_zero", asProfitLossBills, true, 14, 1.5, false, false,
     "材料“材料002”的库存数量为0、金额为0，自动调整库存损溢后库存数量将为0、金额将为7，不能自动调整库存损溢！", 0, 0},
    {"rerun_value_at_zero_balance_kept", asProfitLossBills, true, 14, 1.5, false, true, "", 0, 7},
    {"rerun_value_against_quantity", asProfitLossBills, true, 15, 0, false, false,
     "材料“材料002”的库存数量为0、金额为0，自动调整库存损溢后库存数量将为1、金额将为-14，不能自动调整库存损溢！", 0, 0},
    // Counted as booked: the gain is only taken back.
    {"rerun_count_agrees", asProfitLossBills, true, 10, 1, false, false, "材料“材料002”的库存数量为0 小于减少数量4，不能自动调整库存损溢！",
     0, 0},
    {"rerun_unchanged", asProfitLossBills, true, 14, 1, false, false, "", 0, 0},
    {"rerun_sound", asProfitLossBills, true, 16, 1, false, false, "", 2, 2},
};

// Adds to the adjustment fixture what one row of the table needs: a count that can be replaced, an
// issue after the count date, and the stock as it stands.
class AdjustCheckTest : public AdjustTest {
protected:
    // 002 in 01 as the period totals hold it: "quantity/amount" at the decimals.
    QString stock()
    {
        // One formula serves quantity and amount: arg() puts sl or je in place of every %1. It
        // adds the opening and the incoming pairs and takes off the outgoing ones.
        const QString in = "f_qc%1+f_rk%1+f_yr%1+f_sy%1+f_qtsr%1-f_ck%1-f_yc%1-f_sh%1-f_qtzc%1";
        QSqlQuery q = main().query("select sum(" + in.arg("sl") + "),sum(" + in.arg("je")
                                   + ") from tb202301_clyhj where f_ckbm='01' and f_clbm='002'");
        q.next();
        // Adding 0.0 turns a negative zero into a plain one, which would otherwise print as -0.00
        // and fail the text comparison.
        return QString::number(q.value(0).toDouble() + 0.0, 'f', 2) + "/" + QString::number(q.value(1).toDouble() + 0.0, 'f', 2);
    }
    void countAs(double quantity, double price)
    {
        // The earlier count goes first, so that the new figure replaces it; two counted lines for
        // one key would be added together.
        main().run("delete from tb202301_clpd");
        main().run("insert into tb202301_clpd(f_lrrq,f_pdrq,f_clbm,f_pc,f_djh,f_dnxh,f_ckbm,f_cwbm,f_sl,f_dj,f_je,f_jzbz,f_scbz) "
                   "values('20230120','20230120','002','','00000001',1,'01','',?,?,?,0,'0')",
                   {quantity, price, quantity * price});
    }
    void issue(const char *number, double quantity, double cost)
    {
        ToutStoreRecords out;
        *out.Add() = outLine(number, "20230121", "01", "", "002", "", quantity, cost);
        // The empty edit state means a new bill. The ASSERT below leaves only this helper, so the
        // test wraps each call in ASSERT_NO_FATAL_FAILURE.
        const TServiceResult r = SaveOutStoreBill(MainConnection(), out, {});
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
    }
};

TEST_P(AdjustCheckTest, TheAdjustmentChangesNoStockThatTheCheckRefuses)
{
    const TAdjustCheckCase &c = mvtest::currentRow(kAdjustCheckCases);
    // The order of the setup matters: receive 10, book 10, then issue, so that the stock on hand
    // differs from the book by the time the adjustment runs.
    stockOf(10, 10);
    main().run(
        "insert into tb202301_pdxz(f_pdrq,f_ckbm,f_cwbm,f_clbm,f_pc,f_zmsl,f_zmje,f_zmdj) values('20230120','01','','002','',10,10,1)");
    if (c.rerun) {
        countAs(14, 1);
        const TAdjustResult first = RunStockTakeAdjustment(MainConnection(), request(asProfitLossBills));
        ASSERT_EQ(first.status, TAdjustResult::Done) << first.message.toStdString();
        // The first run raised the 10 to 14, and issuing all of it leaves nothing, so taking the
        // gain back has no stock to draw on.
        ASSERT_NO_FATAL_FAILURE(issue("C1", 14, 14));
    } else {
        ASSERT_NO_FATAL_FAILURE(issue("C1", 8, 8));
    }
    // The count is set only after the first run and the issue, so the second run works out its
    // difference from the new figures.
    countAs(c.counted, c.price);
    ASSERT_EQ(WriteNextBillNumber(bnProfitLoss, "00000020"), QString());
    const auto before = totals("202301");
    const QStringList lines = rows("tb202301_clsy", "*"), diffs = rows("tb202301_pdsy", "*");
    const QString left = stock();
    // The two settings change only now, so the receipt, the first run and the issue happen alike
    // in every row and the settings bear on the adjustment being judged.
    g_bNegativeStock = c.negativeAllowed;
    g_bZeroStockBalance = c.zeroBalance;

    const TAdjustResult r = RunStockTakeAdjustment(MainConnection(), request(c.scheme));
    // An empty refusal text marks a row whose adjustment has to go through.
    if (*c.refusal) {
        EXPECT_EQ(r.status, TAdjustResult::Refused);
        EXPECT_EQ(r.message, QString::fromUtf8(c.refusal));
        // No bill number is reported, and the counter checked below still stands at 20, so a
        // refusal uses none up.
        EXPECT_TRUE(r.bills.isEmpty());
        EXPECT_EQ(totals("202301"), before) << "no total moved";
        EXPECT_EQ(rows("tb202301_clsy", "*"), lines) << "the earlier lines stay, no new line";
        EXPECT_EQ(rows("tb202301_pdsy", "*"), diffs) << "no difference rebuilt or marked";
        EXPECT_EQ(StoredNextBillNumber(bnProfitLoss).value_or(QString()), "00000020") << "the counter stays";
        EXPECT_EQ(stock(), left);
        return;
    }
    ASSERT_EQ(r.status, TAdjustResult::Done) << r.message.toStdString();
    EXPECT_EQ(stock(), QString::number(c.quantity, 'f', 2) + "/" + QString::number(c.amount, 'f', 2));
    // Only the bill scheme writes lines to tb202301_clsy; the opening scheme changes the opening
    // alone and would find nothing to post on a second run.
    if (c.scheme == asProfitLossBills) {
        EXPECT_EQ(count("select count(*) from tb202301_clsy where f_scbz='0' and f_sylx=9"), 1) << "the earlier line replaced";
        expectOnHandMatchesRecount(QString::fromUtf8(c.name));
    }
    // A second run of the bills finds its own line in the totals and changes nothing.
    if (c.scheme == asProfitLossBills) {
        // Taking back its own line and posting the same one again must cancel out, also where the
        // stock is at or below zero.
        const auto after = totals("202301");
        ASSERT_EQ(RunStockTakeAdjustment(MainConnection(), request(c.scheme)).status, TAdjustResult::Done);
        expectNear(after, totals("202301"), "run again");
    }
}

// This suite reads a row of the table in its test, so it is instantiated with the table as well.
MORVANE_DB_ROWS(AdjustCheckTest, kAdjustCheckCases);

// With store positions in use a loss takes no more than its position holds: the book says
// position B holds 3 that were never put there (the 10 lie at A); counted as 0, the loss of
// 3 is refused at B, though the store room holds 10. Without positions it is the store
// room's and passes.
class AdjustPositionTest : public AdjustCheckTest {};

TEST_P(AdjustPositionTest, ALossTakesNoMoreThanItsPositionHolds)
{
    g_bNegativeStock = false;
    TInStoreRecords in;
    *in.Add() = inLine("R1", "20230105", "01", "A", "002", "", 10, 10);
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), in, false, {}, false).ok());
    main().run(
        "insert into tb202301_pdxz(f_pdrq,f_ckbm,f_cwbm,f_clbm,f_pc,f_zmsl,f_zmje,f_zmdj) values('20230120','01','B','002','',3,3,1)");
    main().run("insert into tb202301_clpd(f_lrrq,f_pdrq,f_clbm,f_pc,f_djh,f_dnxh,f_ckbm,f_cwbm,f_sl,f_dj,f_je,f_jzbz,f_scbz) "
               "values('20230120','20230120','002','','00000001',1,'01','B',0,1,0,0,'0')");
    const auto before = totals("202301");
    // Switched on for the one call and off again before the checks. The same request is then
    // repeated without positions, so the setting is the only difference between the two outcomes.
    g_bUsePosition = true;
    TAdjustResult r = RunStockTakeAdjustment(MainConnection(), request(asProfitLossBills));
    g_bUsePosition = false;
    EXPECT_EQ(r.status, TAdjustResult::Refused);
    EXPECT_EQ(r.message, QString::fromUtf8("材料“材料002”在仓位“B”的库存数量为0 小于损耗数量3，不能自动调整库存损溢！"));
    EXPECT_EQ(totals("202301"), before);
    r = RunStockTakeAdjustment(MainConnection(), request(asProfitLossBills));
    EXPECT_EQ(r.status, TAdjustResult::Done) << r.message.toStdString();
    // 10 worth 10 less the loss of 3 worth 3, taken from the store room as a whole.
    EXPECT_EQ(stock(), "7.00/7.00");
}

MORVANE_DB_SUITE(AdjustPositionTest);

// Two desktops on the server take the last 2 of 002 at once, one by the adjustment (a count
// of 0), the other by a requisition: one of them is refused, and the stock stands at 0.
TEST_P(AdjustTest, AnAdjustmentAndARequisitionRacingForTheLastStockLeaveNoneBelowZero)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "two desktops at once: the server database";
    g_bNegativeStock = false;
    stockOf(2, 2);
    main().run(
        "insert into tb202301_pdxz(f_pdrq,f_ckbm,f_cwbm,f_clbm,f_pc,f_zmsl,f_zmje,f_zmdj) values('20230120','01','','002','',2,2,1)");
    main().run("insert into tb202301_clpd(f_lrrq,f_pdrq,f_clbm,f_pc,f_djh,f_dnxh,f_ckbm,f_cwbm,f_sl,f_dj,f_je,f_jzbz,f_scbz) "
               "values('20230120','20230120','002','','00000001',1,'01','',0,1,0,0,'0')");
    ToutStoreRecords out;
    *out.Add() = outLine("C1", "20230121", "01", "", "002", "", 2, 2);
    // A start line for the two threads: each adds one when its connection is open and waits for
    // the other, so that both pieces of work begin as close together as possible.
    std::atomic<int> ready{0};
    TAdjustResult adjusted;
    TServiceResult issued;
    QString errors[2];
    auto desktop = [&](int id, const std::function<void()> &work) {
        // Each thread opens a connection under its own name, since a Qt database connection may be
        // used only in the thread that created it.
        mv::Connection conn(QStringLiteral("desktop%1").arg(id));
        if (!conn.openServer(serverParams(databaseName()), &errors[id]))
            return;
        // While the scope lives, the MainConnection() called in the work is meant to be this
        // thread's connection; without it both would share the one of the test.
        TConnectionScope scope(conn);
        ++ready;
        while (ready < 2)
            std::this_thread::yield();
        work();
    };
    // Each thread writes only its own result, and the test reads both after the joins, so the
    // results need no lock.
    std::thread ta(desktop, 0, [&] { adjusted = RunStockTakeAdjustment(MainConnection(), request(asProfitLossBills)); });
    std::thread tb(desktop, 1, [&] { issued = SaveOutStoreBill(MainConnection(), out, {}); });
    ta.join();
    tb.join();
    ASSERT_TRUE(errors[0].isEmpty() && errors[1].isEmpty()) << errors[0].toStdString() << errors[1].toStdString();
    // Exactly one of the two may succeed: the values differ only if one is true and the other
    // false. Two successes would mean that the last 2 were taken twice.
    EXPECT_NE(adjusted.status == TAdjustResult::Done, issued.ok())
        << adjusted.message.toStdString() << " / " << issued.message.toStdString();
    // The loser must have been turned away by the stock check; a database error would end as
    // another status and fail here.
    EXPECT_TRUE(adjusted.status == TAdjustResult::Done || adjusted.status == TAdjustResult::Refused) << adjusted.message.toStdString();
    EXPECT_TRUE(issued.ok() || issued.status == TServiceResult::Refused) << issued.message.toStdString();
    // Whichever side won, 2 received less 2 taken leaves 0, whether they stand in the issue pair
    // or in the loss pair.
    EXPECT_EQ(value("select sum(f_rksl-f_cksl-f_shsl) from tb202301_clyhj where f_clbm='002'").toDouble(), 0.0);
    expectOnHandMatchesRecount("after the race");
}

// The differences are sums of lines: each line and each posting is at its decimals, so two
// runs or two schemes post what one line typed at those figures would post.
TEST_P(AdjustTest, EveryLineAndPostingIsAtItsDecimals)
{
    // 0.33 booked worth 0.664, counted as 0.5 + 0.5 worth 1: a gain of 0.67 worth 0.34 (the
    // differences of the sums are 0.6699999999999999 and 0.33599999999999997). 003 booked at
    // 0.3 and counted as 0.1 + 0.2 agrees to the decimals: nothing is posted for it.
    main().run(
        "insert into tb202301_pdxz(f_pdrq,f_ckbm,f_cwbm,f_clbm,f_pc,f_zmsl,f_zmje,f_zmdj) values('20230120','01','A','002','',?,?,2)",
        {0.33, 0.664});
    // 0.1 + 0.2 in doubles is 0.30000000000000004, so compared with 0.3 without rounding, 003
    // would show a difference and get a line of its own.
    main().run(
        "insert into tb202301_pdxz(f_pdrq,f_ckbm,f_cwbm,f_clbm,f_pc,f_zmsl,f_zmje,f_zmdj) values('20230120','01','A','003','',0.3,0.3,1)");
    int line = 0;
    // The line number rises over all four counted lines, while the price is 1, so quantity and
    // amount are the same parameter.
    for (const auto &[material, quantity] : {std::pair{"002", 0.5}, {"002", 0.5}, {"003", 0.1}, {"003", 0.2}})
        main().run("insert into tb202301_clpd(f_lrrq,f_pdrq,f_clbm,f_pc,f_djh,f_dnxh,f_ckbm,f_cwbm,f_sl,f_dj,f_je,f_jzbz,f_scbz) "
                   "values('20230120','20230120',?,'','00000001',?,'01','A',?,1,?,0,'0')",
                   {material, ++line, quantity, quantity});
    ASSERT_EQ(RunStockTakeAdjustment(MainConnection(), request(asProfitLossBills)).status, TAdjustResult::Done);
    // The price is worked out from the rounded figures: 0.34 / 0.67 is 0.507, which becomes 0.51.
    // The single row also shows that 003 got no line.
    EXPECT_EQ(rows("tb202301_clsy", "f_clbm,f_sl,f_bzsl,f_dj,f_je"), QStringList{"002|0.6700|0.6700|0.5100|0.3400"});
    {
        // The text above shows four decimals and would hide a remainder such as
        // 0.6699999999999999. Reading the values as doubles and comparing exactly does not.
        QSqlQuery q = main().query("select f_sl,f_bzsl,f_je,f_dj from tb202301_clsy");
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toDouble(), 0.67);
        EXPECT_EQ(q.value(1).toDouble(), 0.67);
        EXPECT_EQ(q.value(2).toDouble(), 0.34);
        EXPECT_EQ(q.value(3).toDouble(), 0.51);
    }
    // A bill posts to four totals, and each has to hold the rounded figure, not the raw
    // difference. For 003 not even a row of zeros may appear.
    for (const char *table : {"tb202301_clrhj", "tb202301_clyhj", "tb202301_clrpc", "tb202301_clypc"}) {
        EXPECT_EQ(value(QString("select f_sysl from ") + table + " where f_clbm='002'").toDouble(), 0.67) << table;
        EXPECT_EQ(value(QString("select f_syje from ") + table + " where f_clbm='002'").toDouble(), 0.34) << table;
        EXPECT_EQ(count(QString("select count(*) from ") + table + " where f_clbm='003'"), 0) << table;
    }
    // The difference row of 003 is there, as the check wrote it, but unmarked, since nothing was
    // posted for it.
    EXPECT_EQ(count("select count(*) from tb202301_pdsy where f_clbm='003' and f_jzbz=0"), 1) << "003 stays unposted";

    // The same differences to the opening of another store room.
    main().run("update tb202301_pdxz set f_ckbm='02'");
    // Book and count move to store room 02 together, so the differences stay the same figures and
    // only the scheme changes.
    main().run("update tb202301_clpd set f_ckbm='02'");
    ASSERT_EQ(RunStockTakeAdjustment(MainConnection(), {asOpeningStock, 20, "20230120", "02", ""}).status, TAdjustResult::Done);
    // The opening scheme is checked in the two period totals only, by material and by batch, where
    // f_qcsl and f_qcje hold the opening.
    for (const char *table : {"tb202301_clyhj", "tb202301_clypc"}) {
        EXPECT_EQ(value(QString("select f_qcsl from ") + table + " where f_ckbm='02' and f_clbm='002'").toDouble(), 0.67) << table;
        EXPECT_EQ(value(QString("select f_qcje from ") + table + " where f_ckbm='02' and f_clbm='002'").toDouble(), 0.34) << table;
    }
    EXPECT_EQ(count("select count(*) from tb202301_pdsy where f_ckbm='02' and f_clbm='003' and f_jzbz=0"), 1);
}

MORVANE_DB_SUITE(AdjustTest);

} // namespace
