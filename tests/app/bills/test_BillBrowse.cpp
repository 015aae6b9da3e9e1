// What the browse windows do with stored bills, on both database kinds: a delete takes a bill
// back out of every total and keeps exactly one deleted copy, only for its maker and only in
// the current period; the number search walks the periods; an in-store bill awaiting
// confirmation is confirmed once, into the same totals as a bill posted at once, never from
// another period and never half; the batch-print range; and the print data of each kind.
#include "BillTestSupport.h"

#include "fun_BillBrowse.h"
#include "fun_BillPrintData.h"
#include "fun_InStore.h"
#include "fun_InStoreConfirm.h"
#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "fun_indecrease.h"
#include "fun_move.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <QDate>
#include <functional>

using billtest::BillDbTest;
using billtest::kPeriod;

namespace {

struct Kind {
    const char *name;
    TBillKind kind;
    std::function<TServiceResult(const QString &number)> save;
};

const QList<Kind> &kinds()
{
    static const QList<Kind> k = {
        {"in_store", bkInStore,
         [](const QString &n) {
             TInStoreRecords r;
             *r.Add() = BillDbTest::inLine(n, "20230105", "01", "A", "001", "P1", 10, 123.45);
             *r.Add() = BillDbTest::inLine(n, "20230105", "02", "", "002", "", 3.5, 17.33, "02", "S2");
             return SaveInStoreBill(MainConnection(), r, false, {}, false);
         }},
        {"out_store", bkOutStore,
         [](const QString &n) {
             ToutStoreRecords r;
             *r.Add() = BillDbTest::outLine(n, "20230107", "01", "A", "001", "P1", 4, 40.456);
             return SaveOutStoreBill(MainConnection(), r, {});
         }},
        {"move", bkMove,
         [](const QString &n) {
             TmoveStoreRecords r;
             *r.Add() = BillDbTest::moveLine(n, "20230108", "01", "A", "02", "B", "001", "P1", 3, 33.3);
             return SaveMoveBill(MainConnection(), r, {});
         }},
        {"profit_and_loss", bkProfitLoss,
         [](const QString &n) {
             TsyStoreRecords r;
             *r.Add() = BillDbTest::plLine(n, "20230109", "01", "A", "001", "P1", -3, -30.3);
             *r.Add() = BillDbTest::plLine(n, "20230109", "01", "A", "002", "", 2, 20.2);
             return SaveProfitLossBill(MainConnection(), r, {});
         }},
    };
    return k;
}

TInStoreRecords awaitingBill(const QString &n)
{
    TInStoreRecords r;
    *r.Add() = BillDbTest::inLine(n, "20230105", "01", "A", "001", "P1", 10, 123.45);
    *r.Add() = BillDbTest::inLine(n, "20230106", "02", "", "002", "", 3.5, 17.33, "02", "S2");
    r.GetItem(1)->f_sl = 7; // two units of 0.5 standard units: a price per standard unit of its own
    r.GetItem(1)->f_dj = 2.48;
    return r;
}

// Items joined by "|", so a failure shows them as text.
std::string items(const QStringList &list)
{
    return list.join(QLatin1Char('|')).toStdString();
}

std::string items(const TPrintRows &rows)
{
    QStringList lines;
    for (const QStringList &r : rows)
        lines << r.join(QLatin1Char('|'));
    return lines.join(QLatin1Char('\n')).toStdString();
}

} // namespace

class BillBrowse : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // The bills' texts and rows, not what they leave of a stock: a loss may take the last
        // of a stock and leave some of its value.
        g_bNegativeStock = true;
        g_bZeroStockBalance = true;
        main().run(QStringLiteral("update tbxtjzq set f_qsrq='20230101' where f_jzq=?"), {kPeriod});
        main().run(QStringLiteral("update tb202301_czyda set f_rk='1' where f_czybm='ADMIN'"));
    }

    int liveRows(const QString &suffix, const QString &number, const char *flag = "0")
    {
        return count(QStringLiteral("select count(*) from tb202301") + suffix + QStringLiteral(" where f_djh=? and f_scbz=?"),
                     {number, QString::fromLatin1(flag)});
    }

    // A closed period 202212 with its own tables, before the current one.
    void addEarlierPeriod()
    {
        ASSERT_TRUE(CreatePeriodTables(QStringLiteral("202212"), main()));
        main().run(QStringLiteral("insert into tbxtjzq(f_jzq,f_qsrq,f_jsrq) values('202212','20221201','20221231')"));
    }
};

// The same for each bill kind, one row a kind.
class BillBrowseByKind : public BillBrowse {};

TEST_P(BillBrowseByKind, ASaveThenADeleteLeavesEveryTotalAsBeforeAndKeepsOneDeletedCopy)
{
    const Kind &k = mvtest::currentRow(kinds());
    const TBrowseKind &bk = BrowseKind(k.kind);
    // A bill of the same lines stays, so the rows the delete leaves are there before.
    ASSERT_TRUE(k.save(QStringLiteral("B0")).ok()) << bk.word.toStdString();
    const billtest::Snapshot before = snapshot(false);
    // The same number saved and deleted three times keeps one deleted copy of its lines.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(k.save(QStringLiteral("B1")).ok()) << bk.word.toStdString();
        const int lines = liveRows(bk.suffix, QStringLiteral("B1"));
        ASSERT_EQ(BillDeleteRefusal(main(), k.kind, kPeriod, QStringLiteral("B1"), QStringLiteral("ADMIN")), QString());
        ASSERT_TRUE(DeleteBrowsedBill(MainConnection(), k.kind, kPeriod, QStringLiteral("B1"), QStringLiteral("ADMIN")).ok());
        EXPECT_EQ(liveRows(bk.suffix, QStringLiteral("B1")), 0);
        EXPECT_EQ(liveRows(bk.suffix, QStringLiteral("B1"), "1"), lines);
    }
    billtest::Snapshot after = snapshot(false);
    after.remove(QStringLiteral("clda"));
    expectSame(before, after, 1e-9, true, bk.word);
    expectOnHandMatchesRecount(bk.word);
    // Nothing live is left to delete; a window still showing the bill (another desktop
    // deleted it) is told so, not that its operator may not delete it.
    EXPECT_FALSE(DeleteBrowsedBill(MainConnection(), k.kind, kPeriod, QStringLiteral("B1"), QStringLiteral("ADMIN")).ok());
    EXPECT_EQ(BillDeleteRefusal(main(), k.kind, kPeriod, QStringLiteral("B1"), QStringLiteral("ADMIN")), QStringLiteral("该单据不存在"));
}

// One loader serves the entry windows and the browse windows: whatever window asks, a line
// comes with its material's units and its unit index, its maker's name and the store room's
// name of the bill's period.
TEST_P(BillBrowseByKind, EveryKindLoadsItsLinesWithTheMaterialsUnitsAndItsMaker)
{
    const Kind &k = mvtest::currentRow(kinds());
    main().run(QStringLiteral("update tb202301_clda set f_jldw2='箱',f_dwbl2=12 where f_clbm='001'"));
    ASSERT_TRUE(k.save(QStringLiteral("L1")).ok());
    TBillLine first;
    QString store;
    auto load = [&](auto lines, auto storeOf) {
        ASSERT_TRUE(LoadStoredBill(MainConnection(), kPeriod, QStringLiteral("L1"), lines));
        first = *lines.GetItem(0);
        store = storeOf(*lines.GetItem(0));
    };
    switch (k.kind) {
    case bkInStore: load(TInStoreRecords(), [](const TInStoreRecord &l) { return l.f_ckmc; }); break;
    case bkOutStore: load(ToutStoreRecords(), [](const ToutStoreRecord &l) { return l.f_ckmc; }); break;
    case bkMove: load(TmoveStoreRecords(), [](const TmoveStoreRecord &l) { return l.f_ycckmc; }); break;
    default: load(TsyStoreRecords(), [](const TsyStoreRecord &l) { return l.f_ckmc; }); break;
    }
    EXPECT_EQ(first.f_clbm, QStringLiteral("001"));
    EXPECT_EQ(first.f_jldw1, QStringLiteral("个"));
    EXPECT_EQ(first.f_jldw2, QStringLiteral("箱"));
    EXPECT_DOUBLE_EQ(first.f_dwbl2, 12);
    EXPECT_EQ(first.f_dwxh, 1);
    EXPECT_EQ(first.f_czymc, text(QStringLiteral("select f_czymc from tb202301_czyda where f_czybm='ADMIN'")));
    EXPECT_FALSE(first.f_czymc.isEmpty());
    EXPECT_EQ(store, text(QStringLiteral("select f_ckmc from tb202301_ckda where f_ckbm='01'")));
    EXPECT_FALSE(store.isEmpty());
}

TEST_P(BillBrowse, OnlyTheMakerDeletesAndOnlyInTheCurrentPeriod)
{
    ASSERT_TRUE(kinds()[0].save(QStringLiteral("B2")).ok());
    const billtest::Snapshot before = snapshot(true);
    EXPECT_EQ(BillDeleteRefusal(main(), bkInStore, QStringLiteral("202212"), QStringLiteral("B2"), QStringLiteral("ADMIN")),
              QStringLiteral("该期已结转过，不能删除该单号"));
    // The administrator is no exception.
    main().run(QStringLiteral("update tb202301_clrk set f_zdrbm='007' where f_djh='B2'"));
    EXPECT_EQ(BillDeleteRefusal(main(), bkInStore, kPeriod, QStringLiteral("B2"), QStringLiteral("ADMIN")),
              QStringLiteral("你无权对该单据删除"));
    EXPECT_FALSE(DeleteBrowsedBill(MainConnection(), bkInStore, kPeriod, QStringLiteral("B2"), QStringLiteral("ADMIN")).ok());
    EXPECT_FALSE(
        DeleteBrowsedBill(MainConnection(), bkInStore, QStringLiteral("202212"), QStringLiteral("B2"), QStringLiteral("007")).ok());
    billtest::Snapshot after = snapshot(true);
    // Only the maker column was changed by the test.
    after.remove(QStringLiteral("_clrk"));
    billtest::Snapshot was = before;
    was.remove(QStringLiteral("_clrk"));
    expectSame(was, after, 0, false, QStringLiteral("refused"));
    EXPECT_EQ(liveRows(QStringLiteral("_clrk"), QStringLiteral("B2")), 2);
    EXPECT_TRUE(DeleteBrowsedBill(MainConnection(), bkInStore, kPeriod, QStringLiteral("B2"), QStringLiteral("007")).ok());
}

TEST_P(BillBrowse, ConfirmationPostsTheSameTotalsAsABillPostedAtOnce)
{
    g_bInConfirm = true;
    // Posted at once, then taken back: what the totals and last prices must come to.
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), awaitingBill("C1"), false, {}, false).ok());
    const billtest::Snapshot atOnce = snapshot(false);
    deleteBill(QStringLiteral("_clrk"), QStringLiteral("C1"));
    main().run(QStringLiteral("update tb202301_clda set f_zhjj=0"));

    const billtest::Snapshot empty = snapshot(false);
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), awaitingBill("C2"), false, {}, true).ok());
    billtest::Snapshot waiting = snapshot(false);
    waiting.remove(QStringLiteral("tbzgmx"));
    billtest::Snapshot emptyNoZgmx = empty;
    emptyNoZgmx.remove(QStringLiteral("tbzgmx"));
    expectSame(emptyNoZgmx, waiting, 0, false, QStringLiteral("awaiting"));

    TInStoreRecords shown;
    ASSERT_TRUE(LoadStoredBill(MainConnection(), kPeriod, QStringLiteral("C2"), shown));
    EXPECT_TRUE(CheckInStoreConfirm(MainConnection(), kPeriod, shown, QStringLiteral("ADMIN")).ok());
    const TServiceResult r = ConfirmInStoreBill(MainConnection(), kPeriod, QStringLiteral("C2"), QStringLiteral("ADMIN"));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(r.message, GetCurrentDateTime(MainConnection()).toString(QStringLiteral("yyyyMMdd")));

    // The same totals and last prices as the bill posted at once (its provisional row has
    // another number).
    billtest::Snapshot confirmed = snapshot(false);
    billtest::Snapshot expected = atOnce;
    confirmed.remove(QStringLiteral("tbzgmx"));
    expected.remove(QStringLiteral("tbzgmx"));
    expectSame(expected, confirmed, 1e-9, false, QStringLiteral("confirmed"));
    expectSame(confirmed, expected, 1e-9, false, QStringLiteral("confirmed, the other way"));
    EXPECT_EQ(text(QStringLiteral("select f_zhjj from tb202301_clda where f_clbm='002'")).toDouble(), 4.96);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clrk where f_djh='C2' and f_qrbz='0' and f_qrrq=? and f_qrr='ADMIN'"),
                    {r.message}),
              2);

    // Once only: the window that still shows it awaiting is refused by the database test,
    // a fresh load by the bill's own state.
    const billtest::Snapshot once = snapshot(false);
    EXPECT_EQ(ConfirmInStoreBill(MainConnection(), kPeriod, QStringLiteral("C2"), QStringLiteral("ADMIN")).message,
              QStringLiteral("审核失败，当前记录可能已审核，不能重复审核操作!"));
    ASSERT_TRUE(LoadStoredBill(MainConnection(), kPeriod, QStringLiteral("C2"), shown));
    EXPECT_EQ(CheckInStoreConfirm(MainConnection(), kPeriod, shown, QStringLiteral("ADMIN")).message,
              QStringLiteral("当前记录已审核，不能重复审核操作!"));
    expectSame(once, snapshot(false), 0, false, QStringLiteral("second confirmation"));

    // Deleting the confirmed bill takes back what the confirmation posted.
    deleteBill(QStringLiteral("_clrk"), QStringLiteral("C2"));
    billtest::Snapshot gone = snapshot(false);
    gone.remove(QStringLiteral("clda"));
    billtest::Snapshot start = empty;
    start.remove(QStringLiteral("clda"));
    expectSame(start, gone, 1e-9, true, QStringLiteral("deleted"));
}

TEST_P(BillBrowse, ConfirmationIsRefusedBeforeAnythingWithoutTheRightOrForAnotherPeriod)
{
    g_bInConfirm = true;
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), awaitingBill("C3"), false, {}, true).ok());
    TInStoreRecords shown;
    ASSERT_TRUE(LoadStoredBill(MainConnection(), kPeriod, QStringLiteral("C3"), shown));
    const billtest::Snapshot before = snapshot(true);

    // An earlier period's bill: its lines are not posted into the current period's totals.
    EXPECT_EQ(CheckInStoreConfirm(MainConnection(), QStringLiteral("202212"), shown, QStringLiteral("ADMIN")).message,
              QStringLiteral("该单据不是本期的单据，不能审核！"));
    EXPECT_EQ(ConfirmInStoreBill(MainConnection(), QStringLiteral("202212"), QStringLiteral("C3"), QStringLiteral("ADMIN")).status,
              TServiceResult::Refused);
    // The right comes first, even with confirmation switched off.
    g_bInConfirm = false;
    EXPECT_EQ(CheckInStoreConfirm(MainConnection(), kPeriod, shown, QStringLiteral("739")).message, QStringLiteral("您没有审核的权限！"));
    const TServiceResult off = CheckInStoreConfirm(MainConnection(), kPeriod, shown, QStringLiteral("ADMIN"));
    EXPECT_FALSE(off.ok());
    EXPECT_TRUE(off.message.isEmpty());
    expectSame(before, snapshot(true), 0, false, QStringLiteral("refused"));
}

// A confirmation runs wholly on the connection it is handed, the date it stamps included:
// another desktop's confirmation needs nothing of the program's own connection, which is gone.
TEST_P(BillBrowse, AConfirmationOnAnotherConnectionNeedsNothingOfTheProgramsConnection)
{
    g_bInConfirm = true;
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), awaitingBill("C6"), false, {}, true).ok());
    std::unique_ptr<mv::Connection> desk = openSecond(QStringLiteral("desk"));
    if (kind() == mv::DbKind::Sqlite)
        main().close();
    else
        makeFailure(main(), mv::DbFailure::ConnectionLost);
    const TServiceResult r = ConfirmInStoreBill(*desk, kPeriod, QStringLiteral("C6"), QStringLiteral("ADMIN"));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(r.message, GetCurrentDateTime(*desk).toString(QStringLiteral("yyyyMMdd")));
    EXPECT_EQ(
        desk->scalar(QStringLiteral("select count(*) from tb202301_clrk where f_djh='C6' and f_qrbz='0' and f_qrrq=? and f_qrr='ADMIN'"),
                     {r.message})
            .toInt(),
        2);
}

TEST_P(BillBrowse, AConfirmationThatFailsRollsEverythingBackAndSaysSo)
{
    g_bInConfirm = true;
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), awaitingBill("C4"), false, {}, true).ok());
    const billtest::Snapshot before = snapshot(true);
    // The last posting step (period payables) fails.
    if (kind() == mv::DbKind::Sqlite) {
        for (const char *event : {"insert", "update"})
            main().run(
                QStringLiteral("create trigger mv_fail_%1 before %1 on tb202301_yfyhj begin select raise(abort, 'forced failure'); end")
                    .arg(QString::fromLatin1(event)));
    } else {
        main().run(QStringLiteral("create or replace function mv_fail() returns trigger language plpgsql as "
                                  "$$ begin raise exception 'forced failure'; end $$"));
        main().run(
            QStringLiteral("create trigger mv_fail before insert or update on tb202301_yfyhj for each row execute function mv_fail()"));
    }
    const TServiceResult r = ConfirmInStoreBill(MainConnection(), kPeriod, QStringLiteral("C4"), QStringLiteral("ADMIN"));
    EXPECT_EQ(r.status, TServiceResult::Failed);
    EXPECT_FALSE(r.message.isEmpty());
    const billtest::Snapshot after = snapshot(true);
    const billtest::Snapshot &was = before;
    expectSame(was, after, 0, false, QStringLiteral("failed confirmation"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clrk where f_djh='C4' and f_qrbz='1'")), 2);
}

TEST_P(BillBrowse, TheNumberSearchWalksThePeriodsThatHoldTheDates)
{
    addEarlierPeriod();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(kinds()[0].save(QStringLiteral("S1")).ok()); // dated 20230105
    main().run(QStringLiteral("insert into tb202212_clrk(f_rkrq,f_bmbm,f_gysbm,f_ckbm,f_cwbm,f_djh,f_dnxh,f_clbm,f_scbz) values"
                              "('20221210','01','S1','01','','S1',0,'001','0'),('20221211','01','S1','01','','S0',0,'001','0'),"
                              "('20221212','01','S1','01','','SD',0,'001','1')"));
    const TBillTable t{QStringLiteral("_clrk"), QStringLiteral("f_rkrq")};
    struct Case {
        const char *begin, *end, *number;
        bool found;
        const char *period, *message;
    } cases[] = {
        // Both periods: the first that holds it live.
        {"20221201", "20230131", "S1", true, "202212", ""},
        {"20221201", "20230131", "S0", true, "202212", ""},
        // The last period's bill must lie in the range.
        {"20230106", "20230131", "S1", false, "", "此单据在该日期范围内不存在!"},
        {"20230101", "20230131", "S1", true, "202301", ""},
        // Deleted rows are no bill.
        {"20221201", "20221231", "SD", false, "", ""},
        // Dates in no period, before the last end.
        {"20200101", "20200131", "S1", false, "", "该单据不存在"},
        {"20221201", "20221231", "NONE", false, "", "此单据在该日期范围内不存在!"},
    };
    for (const Case &c : cases) {
        const TBillSearchResult r = FindBillInDateRange(MainConnection(), t, QString::fromLatin1(c.begin), QString::fromLatin1(c.end),
                                                        QString::fromLatin1(c.number));
        const std::string when = std::string(c.begin) + "-" + c.end + " " + c.number;
        EXPECT_EQ(r.found, c.found) << when;
        EXPECT_EQ(r.period, QString::fromLatin1(c.period)) << when;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << when;
    }
    // Typed text is bound: a quote in the number finds nothing and breaks nothing.
    EXPECT_FALSE(
        FindBillInDateRange(MainConnection(), t, QStringLiteral("20230101"), QStringLiteral("20230131"), QStringLiteral("S1' or '1'='1"))
            .found);
}

TEST_P(BillBrowse, TheBatchRangeIsSwappedComparedAsTextAndSkipsDeletedBills)
{
    for (const char *n : {"1", "10", "100", "2", "9", "0101", "0103", "0105"})
        ASSERT_TRUE(kinds()[1].save(QString::fromLatin1(n)).ok()) << n;
    deleteBill(QStringLiteral("_clck"), QStringLiteral("0103"));
    EXPECT_EQ(BillNumbersInRange(MainConnection(), QStringLiteral("_clck"), QStringLiteral("0105"), QStringLiteral("0101")),
              (QStringList{QStringLiteral("0101"), QStringLiteral("0105")}));
    EXPECT_EQ(BillNumbersInRange(MainConnection(), QStringLiteral("_clck"), QStringLiteral("1"), QStringLiteral("2")),
              (QStringList{QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("100"), QStringLiteral("2")}));
    EXPECT_TRUE(BillNumbersInRange(MainConnection(), QStringLiteral("_clck"), QStringLiteral("X"), QStringLiteral("Y")).isEmpty());
}

TEST_P(BillBrowse, PrintDataPutsEachItemInItsNumberedRowAndColumn)
{
    g_bBatch = true;
    main().run(QStringLiteral("update tb202301_gysda set f_khh='工行',f_zh='6222',f_sh='T9',f_dz='北京路1号',f_dh='010-1',f_gyslx='一般' "
                              "where f_gysbm='S1'"));
    main().run(QStringLiteral("update tb202301_clda set f_clhh='H1',f_clcd='沪',f_ggxh='M6',f_clsl=13 where f_clbm='001'"));
    main().run(QStringLiteral("update tb202301_clda set f_clsl=6 where f_clbm='002'"));
    main().run(QStringLiteral("update tb202301_czyda set f_czymc='管理员' where f_czybm='ADMIN'"));
    for (const Kind &k : kinds())
        ASSERT_TRUE(k.save(QStringLiteral("P1")).ok());
    TBillHeadTexts head;
    head.number = QStringLiteral("P1");
    head.year = QStringLiteral("2023");
    head.month = QStringLiteral("01");
    head.day = QStringLiteral("05");
    head.department = QStringLiteral("部门");
    head.store = QStringLiteral("仓库");
    head.clerk = QStringLiteral("员");
    head.type = QStringLiteral("类型");
    head.project = QStringLiteral("项目");
    head.remark = QStringLiteral("打字");
    head.targetStore = QStringLiteral("入库");
    head.sourceStore = QStringLiteral("出库");
    head.targetPosition = QStringLiteral("B");
    head.sourcePosition = QStringLiteral("A");

    // In-store: two lines with rates 13 and 13 (the lines' own) and the supplier's items run together.
    TInStoreRecords in;
    ASSERT_TRUE(LoadStoredBill(MainConnection(), kPeriod, QStringLiteral("P1"), in));
    const QStringList inHead = BrowsePrintHead(head, in);
    EXPECT_EQ(items(inHead), items((QStringList{"P1",
                                                "2023",
                                                "01",
                                                "05",
                                                "员",
                                                "管理员",
                                                "部门",
                                                "01",
                                                "类型",
                                                "01",
                                                "仓库",
                                                "",
                                                "",
                                                "",
                                                "",
                                                "",
                                                "",
                                                "价税总计：159.08",
                                                "去税总计：140.78",
                                                "税金总计：18.30",
                                                "S1",
                                                "甲供应商",
                                                "一般",
                                                "工行6222",
                                                "T9",
                                                "北京路1号010-1",
                                                "打字",
                                                "",
                                                ""})));
    const TPrintRows inLines = BrowsePrintLines(MainConnection(), in);
    ASSERT_EQ(inLines.size(), 2);
    EXPECT_EQ(items(inLines[0]), items((QStringList{"001", "H1", "", "M6", "沪", "材料001", "个", "10.00", "10.00", "13.95", "139.50",
                                                    "12.35", "123.45", "13", "16.05", "20221201", "90", "P1", "A"})));
    EXPECT_EQ(inLines[1].size(), 19);

    // Out-store: cost with the material's rate, production date and shelf life of the batch.
    main().run(QStringLiteral(
        "update tb202301_clypc set f_scrq='20221130',f_bzq=45 where f_ckbm='01' and f_cwbm='A' and f_clbm='001' and f_pc='P1'"));
    ToutStoreRecords out;
    ASSERT_TRUE(LoadStoredBill(MainConnection(), kPeriod, QStringLiteral("P1"), out));
    EXPECT_EQ(items(BrowsePrintHead(head, out)), items((QStringList{"P1",
                                                                    "2023",
                                                                    "01",
                                                                    "05",
                                                                    "员",
                                                                    "管理员",
                                                                    "部门",
                                                                    "01",
                                                                    "类型",
                                                                    "01",
                                                                    "仓库",
                                                                    "",
                                                                    "",
                                                                    "",
                                                                    "",
                                                                    "",
                                                                    "",
                                                                    "价税总计：45.72",
                                                                    "去税总计：40.46",
                                                                    "税金总计：5.26",
                                                                    "打字",
                                                                    "",
                                                                    "",
                                                                    "项目"})));
    EXPECT_EQ(items(BrowsePrintLines(MainConnection(), out)),
              items((TPrintRows{{"001",   "H1",    "",      "M6", "沪",   "材料001", "个",         "4.00", "4.00", "11.43",
                                 "45.72", "10.11", "40.46", "13", "5.26", "0.00",    "2022.11.30", "45",   "P1",   "A"}})));

    // Move: the batch in the last column.
    TmoveStoreRecords move;
    ASSERT_TRUE(LoadStoredBill(MainConnection(), kPeriod, QStringLiteral("P1"), move));
    EXPECT_EQ(
        items(BrowsePrintHead(head, move)),
        items((QStringList{
            "P1", "2023", "01", "05", "管理员",          "ADMIN",           "管理员",         "",     "入库", "出库", "B", "A", "", "",
            "",   "",     "",   "",   "价税总计：37.63", "去税总计：33.30", "税金总计：4.33", "打字", "",     ""})));
    EXPECT_EQ(items(BrowsePrintLines(MainConnection(), move)),
              items((TPrintRows{{"001", "H1", "", "M6", "沪", "材料001", "个", "3.00", "3.00", "12.54", "37.63", "11.10", "33.30", "13",
                                 "4.33", "", "P1"}})));

    // Profit and loss: the loss prints positive; the head totals are the net of the lines'
    // own amounts and taxes, each at its own rate.
    TsyStoreRecords pl;
    ASSERT_TRUE(LoadStoredBill(MainConnection(), kPeriod, QStringLiteral("P1"), pl));
    EXPECT_EQ(items(BrowsePrintHead(head, pl)),
              items((QStringList{"P1", "2023", "01", "05", "仓库", "管理员", "类型", "", "", "", "", "", "", "价税总计：-12.83",
                                 "去税总计：-10.10", "税金总计：-2.73", "打字", "", ""})));
    const TPrintRows plLines = BrowsePrintLines(MainConnection(), pl);
    ASSERT_EQ(plLines.size(), 2);
    EXPECT_EQ(items(plLines[0]), items((QStringList{"001", "H1", "", "M6", "沪", "材料001", "个", "3.00", "3.00", "11.41", "34.24", "10.10",
                                                    "30.30", "13", "3.94", "A", "损耗", "P1"})));
    EXPECT_EQ(items(plLines[1]), items((QStringList{"002", "", "", "", "", "材料002", "个", "2.00", "2.00", "10.71", "21.41", "10.10",
                                                    "20.20", "6", "1.21", "A", "溢余", ""})));

    // Without batch accounting the batch items of in-store, out-store and move are empty,
    // that of profit and loss is not.
    g_bBatch = false;
    EXPECT_EQ(BrowsePrintLines(MainConnection(), in)[0][17], QString());
    EXPECT_EQ(BrowsePrintLines(MainConnection(), out)[0][18], QString());
    EXPECT_EQ(BrowsePrintLines(MainConnection(), move)[0][16], QString());
    EXPECT_EQ(BrowsePrintLines(MainConnection(), pl)[0][17], QStringLiteral("P1"));
}

// The price-deviation rule both the entry window's save and the browse window's marks ask.
struct DeviationCase {
    const char *name;
    bool confirmation;
    double limit; // percent
    double last;  // the material's last price
    double price; // the line's price per standard unit
    bool deviates;
};
const DeviationCase kDeviations[] = {
    {"beyond the limit above", true, 5, 106, 100, true},
    {"beyond the limit below", true, 5, 94, 100, true},
    {"at the limit", true, 5, 105, 100, false},
    {"within the limit", true, 5, 103, 100, false},
    {"no last price", true, 5, 0, 100, false},
    {"confirmation off", false, 5, 106, 100, false},
    {"no limit", true, 0, 106, 100, false},
};

class InStorePriceRule : public BillBrowse {};

TEST_P(InStorePriceRule, ALineDeviatesBeyondThePercentageOfItsOwnPrice)
{
    const DeviationCase &c = mvtest::currentRow(kDeviations);
    g_bInConfirm = c.confirmation;
    g_dPriceDiffLimit = c.limit;
    main().run(QStringLiteral("update tb202301_clda set f_zhjj=? where f_clbm='001'"), {c.last});
    TInStoreRecord line;
    line.f_clbm = QStringLiteral("001");
    line.f_zhjj = c.price;
    line.f_qrbz = QStringLiteral("1");
    EXPECT_EQ(InStorePriceDeviates(MainConnection(), line), c.deviates);
    TInStoreRecords lines;
    *lines.Add() = line;
    line.f_qrbz = QStringLiteral("0");
    *lines.Add() = line;
    // Only a line awaiting confirmation is marked.
    EXPECT_EQ(InStorePriceMarks(MainConnection(), lines), (QList<bool>{c.deviates, false}));
}

MORVANE_DB_ROWS(InStorePriceRule, kDeviations);
MORVANE_DB_SUITE(BillBrowse);
MORVANE_DB_ROWS(BillBrowseByKind, kinds());
