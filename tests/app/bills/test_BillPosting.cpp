// The four stock bills post to and take back from the totals alike, on both database kinds:
// a save taken back leaves every total as it was, a stored bill saved again unchanged
// changes nothing, after any run of saves, changes and deletes each key's stock on hand is
// the recount of the opening stock and the live posted lines, and a failure in any step of
// a save leaves the database as it was.
#include "BillTestSupport.h"

#include "fun_BillBrowse.h"
#include "fun_InStore.h"
#include "fun_InStoreConfirm.h"
#include "fun_SQLPublic.h"
#include "fun_StockPosting.h"
#include "fun_StockGoodsInit.h"
#include "fun_indecrease.h"
#include "fun_move.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <initializer_list>

using billtest::BillDbTest;
using billtest::kPeriod;

namespace {

// A bill kind as the tests drive it: a canned bill per variant, saved with an edit state.
struct Kind {
    const char *name;
    const char *suffix;
    int steps;               // the highest step number of its save
    const char *lineMessage; // what a failure at the line step says
    std::function<TServiceResult(const QString &number, int variant, const TBillEditState &edit, bool awaiting)> save;
};

TInStoreRecords inBill(const QString &n, int v)
{
    TInStoreRecords r;
    *r.Add() = BillDbTest::inLine(n, "20230105", "01", "A", "001", "P1", 10 + v, 123.45 + v);
    *r.Add() = BillDbTest::inLine(n, "20230105", "01", "A", "001", "P1", 2, 30.1);
    *r.Add() = BillDbTest::inLine(n, "20230106", "02", "", "002", "", 3.5, 17.33, "02", "S2");
    return r;
}

ToutStoreRecords outBill(const QString &n, int v)
{
    ToutStoreRecords r;
    *r.Add() = BillDbTest::outLine(n, "20230107", "01", "A", "001", "P1", 4 + v, 40.456);
    *r.Add() = BillDbTest::outLine(n, "20230107", "02", "", "002", "", 1, 5.1 + v);
    return r;
}

TmoveStoreRecords moveBill(const QString &n, int v)
{
    TmoveStoreRecords r;
    *r.Add() = BillDbTest::moveLine(n, "20230108", "01", "A", "02", "B", "001", "P1", 3 + v, 33.3);
    *r.Add() = BillDbTest::moveLine(n, "20230108", "01", "A", "01", "A", "001", "P1", 1, 11.1);
    return r;
}

TsyStoreRecords plBill(const QString &n, int v)
{
    TsyStoreRecords r;
    *r.Add() = BillDbTest::plLine(n, "20230109", "01", "A", "001", "P1", -3 - v, -30.3);
    *r.Add() = BillDbTest::plLine(n, "20230109", "01", "A", "001", "P1", 2, 20.2 + v);
    *r.Add() = BillDbTest::plLine(n, "20230109", "02", "", "003", "", 0, -1.5);
    return r;
}

// Makes the events ("insert", "update", "delete") on the table fail, and undoes it.
void failWrites(mv::Connection &conn, const QString &table, std::initializer_list<const char *> events)
{
    if (conn.kind() == mv::DbKind::Sqlite) {
        for (const char *event : events)
            conn.run(QStringLiteral("create trigger mv_fail_%1 before %1 on ").arg(QString::fromLatin1(event)) + table
                     + QStringLiteral(" begin select raise(abort, 'forced failure'); end"));
        return;
    }
    QStringList on;
    for (const char *event : events)
        on << QString::fromLatin1(event);
    conn.run(QStringLiteral("create or replace function mv_fail() returns trigger language plpgsql as "
                            "$$ begin raise exception 'forced failure'; end $$"));
    conn.run(QStringLiteral("create trigger mv_fail before ") + on.join(QStringLiteral(" or ")) + QStringLiteral(" on ") + table
             + QStringLiteral(" for each row execute function mv_fail()"));
}

void undoFailWrites(mv::Connection &conn, const QString &table, std::initializer_list<const char *> events)
{
    if (conn.kind() == mv::DbKind::Sqlite) {
        for (const char *event : events)
            conn.run(QStringLiteral("drop trigger mv_fail_") + QString::fromLatin1(event));
        return;
    }
    conn.run(QStringLiteral("drop trigger mv_fail on ") + table);
}

const QList<Kind> &kinds()
{
    static const QList<Kind> k = {
        {"in-store", "_clrk", 6, "保存到材料入库表时出错",
         [](const QString &n, int v, const TBillEditState &e, bool awaiting) {
             return SaveInStoreBill(MainConnection(), inBill(n, v), false, e, awaiting);
         }},
        {"out-store", "_clck", 4, "保存到材料出库表时出错",
         [](const QString &n, int v, const TBillEditState &e, bool) { return SaveOutStoreBill(MainConnection(), outBill(n, v), e); }},
        {"move", "_clyk", 4, "保存到材料移库表时出错",
         [](const QString &n, int v, const TBillEditState &e, bool) { return SaveMoveBill(MainConnection(), moveBill(n, v), e); }},
        {"profit-and-loss", "_clsy", 4, "保存到材料损溢表时出错",
         [](const QString &n, int v, const TBillEditState &e, bool) { return SaveProfitLossBill(MainConnection(), plBill(n, v), e); }},
    };
    return k;
}

class BillPosting : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // The postings, not what the bills leave of a stock: a loss of value alone at a stock of
        // none stays.
        g_bNegativeStock = true;
        g_bZeroStockBalance = true;
        // Opening stock and one bill of each kind already posted, so that saves meet rows
        // that are there as well as rows they create.
        QList<TOpeningStockLine> opening;
        for (const char *m : {"001", "002"}) {
            TOpeningStockLine l;
            l.openingDate = QStringLiteral("20230101");
            l.store = QStringLiteral("01");
            l.position = QStringLiteral("A");
            l.material = QString::fromLatin1(m);
            l.batch = QStringLiteral("P1");
            l.quantity = QStringLiteral("50");
            l.price = QStringLiteral("10");
            l.amount = QStringLiteral("500.05");
            l.maker = QStringLiteral("ADMIN");
            opening.append(l);
        }
        ASSERT_EQ(SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("Q1"), opening, true).status, TServiceResult::Done);
        for (const Kind &k : kinds())
            ASSERT_TRUE(k.save(QStringLiteral("00000001"), 0, {}, false).ok()) << k.name;
    }
};

// The same tests for each bill kind, one row a kind.
class BillPostingByKind : public BillPosting {
protected:
    const Kind &billKind() const { return mvtest::currentRow(kinds()); }
};

TEST_P(BillPostingByKind, ASaveTakenBackLeavesEveryTotalAsItWas)
{
    const Kind &k = billKind();
    const billtest::Snapshot before = snapshot(false);
    ASSERT_TRUE(k.save(QStringLiteral("00000002"), 1, {}, false).ok());
    deleteBill(QString::fromLatin1(k.suffix), QStringLiteral("00000002"));
    billtest::Snapshot after = snapshot(false);
    // The last price and the provisional row are not totals: the first stays, the second
    // goes with the bill.
    after.remove(QStringLiteral("clda"));
    expectSame(before, after, 1e-9, true, QString::fromLatin1(k.name));
}

TEST_P(BillPostingByKind, AStoredBillSavedAgainUnchangedChangesNoTotal)
{
    const Kind &k = billKind();
    const billtest::Snapshot before = snapshot(false);
    ASSERT_TRUE(k.save(QStringLiteral("00000001"), 0, {true, QStringLiteral("00000001")}, false).ok());
    expectSame(before, snapshot(false), 1e-9, false, QString::fromLatin1(k.name));
    expectOnHandMatchesRecount(QString::fromLatin1(k.name));
}

TEST_P(BillPostingByKind, AFailureForcedInAnyStepReturnsThatStepAndChangesNothing)
{
    const char *stepTables[] = {nullptr, "_clrhj", "_clyhj", "_clrpc", "_clypc", "_yfrhj", "_yfyhj"};
    const Kind &k = billKind();
    for (int step = 0; step <= k.steps; ++step) {
        const QString table = mv::periodTable(kPeriod, QString::fromLatin1(step == 0 ? k.suffix : stepTables[step]));
        failWrites(main(), table, {"insert", "update"});
        const billtest::Snapshot before = snapshot(true);
        const QString when = QStringLiteral("%1, step %2").arg(QString::fromLatin1(k.name)).arg(step);
        // In the line table: a change of the stored bill, whose reversal goes back as well.
        // In a totals table (which the reversal writes too): a new bill.
        const TBillEditState edit = step == 0 ? TBillEditState{true, QStringLiteral("00000001")} : TBillEditState{};
        const TServiceResult failed = k.save(step == 0 ? QStringLiteral("00000001") : QStringLiteral("00000007"), 1, edit, false);
        EXPECT_EQ(failed.status, TServiceResult::Failed) << when.toStdString();
        EXPECT_EQ(failed.step, step) << when.toStdString();
        undoFailWrites(main(), table, {"insert", "update"});
        expectSame(before, snapshot(true), 0, false, when);
    }
}

// A write of the lines that the database refuses for any reason but a number in use (here a
// trigger's refusal) says that the bill was not saved at the line step, for a new bill and for
// a stored bill saved again under its own number alike; only a number that another live bill
// has is told as taken.
TEST_P(BillPostingByKind, ALineWriteRefusedForAnotherReasonIsNotANumberInUse)
{
    const Kind &k = billKind();
    const QString table = mv::periodTable(kPeriod, QString::fromLatin1(k.suffix));
    failWrites(main(), table, {"insert", "update"});
    const billtest::Snapshot before = snapshot(true);
    const struct {
        const char *what;
        QString number;
        TBillEditState edit;
    } saves[] = {{"a new bill", QStringLiteral("00000009"), {}},
                 {"the stored bill again", QStringLiteral("00000001"), {true, QStringLiteral("00000001")}}};
    for (const auto &save : saves) {
        const TServiceResult r = k.save(save.number, 1, save.edit, false);
        EXPECT_EQ(r.status, TServiceResult::Failed) << save.what;
        EXPECT_EQ(r.step, 0) << save.what;
        EXPECT_EQ(r.message, QString::fromUtf8(k.lineMessage)) << save.what;
        expectSame(before, snapshot(true), 0, false, QString::fromLatin1(save.what));
    }
    undoFailWrites(main(), table, {"insert", "update"});
}

TEST_P(BillPosting, StepsReportTheirMessages)
{
    struct Case {
        std::function<TServiceResult()> save;
        int step;
        QString message;
        TServiceResult::Status status = TServiceResult::Failed;
    };
    main().run(QStringLiteral("drop table tb202301_clypc"));
    main().run(QStringLiteral("drop table tb202301_clsy"));
    const Case cases[] = {
        {[] { return SaveOutStoreBill(MainConnection(), outBill(QStringLiteral("00000005"), 0), {}); }, 4,
         QStringLiteral("保存到月批次表时出错")},
        {[] { return SaveProfitLossBill(MainConnection(), plBill(QStringLiteral("00000005"), 0), {}); }, 0,
         QStringLiteral("保存到材料损溢表时出错")},
        // A number that a live bill has is refused with a message of its own.
        {[] { return SaveMoveBill(MainConnection(), moveBill(QStringLiteral("00000001"), 0), {}); }, 0,
         QStringLiteral("单据号“00000001”已经被使用，请换一个单据号！"), TServiceResult::Refused},
    };
    for (const Case &c : cases) {
        const TServiceResult r = c.save();
        EXPECT_EQ(r.status, c.status) << c.message.toStdString();
        EXPECT_EQ(r.step, c.step) << c.message.toStdString();
        EXPECT_EQ(r.message, c.message);
    }
}

class BillOneByOne : public BillDbTest {
protected:
    // The in-store totals of two periods, row for row and to the last bit.
    void expectSameTotals(const QString &a, const QString &b)
    {
        for (const char *suffix : {"_clrhj", "_clyhj", "_clrpc", "_clypc", "_yfrhj", "_yfyhj"}) {
            auto rows = [this, suffix](const QString &period) {
                QStringList out;
                QSqlQuery q = main().query(QStringLiteral("select * from ") + mv::periodTable(period, QString::fromLatin1(suffix)));
                while (q.next()) {
                    QStringList cells;
                    for (int c = 0; c < q.record().count(); ++c)
                        cells << QString::number(q.value(c).toDouble(), 'g', 17) + q.value(c).toString();
                    out << cells.join(QLatin1Char('|'));
                }
                out.sort();
                return out.join(QLatin1Char('\n')).toStdString();
            };
            EXPECT_EQ(rows(a), rows(b)) << suffix;
        }
    }
    // The first bill of each period: keys that several lines share and amounts that do not
    // add up exactly in binary.
    void saveFirstBills()
    {
        ASSERT_TRUE(CreatePeriodTables(QStringLiteral("202302"), main()));
        // The operators come along into the new period, as the carry-over brings them.
        main().run(QStringLiteral("insert into tb202302_czyda select * from tb202301_czyda"));
        for (const QString &period : {kPeriod, QStringLiteral("202302")}) {
            g_sCurPeriod = period;
            // A number per period: the provisional rows of all periods share one table.
            ASSERT_TRUE(SaveInStoreBill(MainConnection(), firstBill(period == kPeriod ? "B0" : "C0"), false, {}, false).ok());
        }
        g_sCurPeriod = kPeriod;
    }
    static TInStoreRecords firstBill(const char *number)
    {
        TInStoreRecords first;
        for (int i = 0; i < 6; ++i)
            *first.Add() = inLine(number, "20230105", "01", i % 2 ? "A" : "", QStringLiteral("00%1").arg(i % 3 + 1), "P1", 0.3,
                                  0.07 * (i + 1));
        return first;
    }
    // The second period as a change of its first bill to r leaves it when worked line by
    // line: the stored lines taken back one by one, then the new lines posted one by one.
    void changeOneByOne(const TInStoreRecords &r)
    {
        mv::Transaction tx(main());
        const QString period = QStringLiteral("202302");
        QSqlQuery q = main().query(QStringLiteral("select f_rkrq,f_ckbm,f_cwbm,f_clbm,f_pc,f_bmbm,f_gysbm,f_bzsl,f_je,f_sj from ")
                                   + mv::periodTable(period, QStringLiteral("_clrk")) + QStringLiteral(" order by f_dnxh"));
        while (q.next()) {
            TStockPoster poster(main(), period);
            const double je = q.value(8).toDouble();
            for (TTotalsTable t : {ttDay, ttPeriod, ttDayBatch, ttPeriodBatch})
                poster.Reverse(t,
                               StockKey(t, q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                        q.value(4).toString()),
                               QStringLiteral("rk"), q.value(7).toDouble(), je);
            poster.ReverseColumns(ttDayPayable,
                                  PartnerKey(ttDayPayable, q.value(0).toString(), q.value(5).toString(), q.value(6).toString()),
                                  {{QStringLiteral("f_brrkje"), je + q.value(9).toDouble()}});
            poster.ReverseColumns(ttPeriodPayable, PartnerKey(ttPeriodPayable, {}, q.value(5).toString(), q.value(6).toString()),
                                  {{QStringLiteral("f_rkje"), je + q.value(9).toDouble()}});
            poster.Flush();
        }
        postOneByOne(r);
        tx.commit();
    }
    // A bill long enough that its stamp and its take-back are worked out beside the save.
    static TInStoreRecords longBill(const QString &number, int lines)
    {
        TInStoreRecords r;
        for (int i = 0; i < lines; ++i)
            *r.Add() = inLine(number, "20230105", "01", i % 2 ? "A" : "", QStringLiteral("00%1").arg(i % 3 + 1), "P1", 0.1 * (i % 7 + 1),
                              0.01 * (37 * i + 3));
        return r;
    }
    static TInStoreRecords secondBill(const char *number)
    {
        TInStoreRecords r;
        for (int i = 0; i < 12; ++i)
            *r.Add() = inLine(number, "20230105", "01", i % 2 ? "A" : "", QStringLiteral("00%1").arg(i % 3 + 1), "P1", 0.1 * (i + 1),
                              0.01 * (37 * i + 3));
        return r;
    }
    // The lines posted to the second period one by one, each written on its own before the
    // next is queued.
    void postOneByOne(const TInStoreRecords &r)
    {
        for (int i = 0; i < r.GetCount(); ++i) {
            TInStoreRecords one;
            *one.Add() = *r.GetItem(i);
            TStockPoster poster(main(), QStringLiteral("202302"));
            QueueInStorePostings(poster, one);
            poster.Flush();
        }
    }
};

// A long stored bill is stamped beside the rest of the save: the stamp a save hands back is
// still that of the rows stored, and a save handing back an outdated one is still refused
// with nothing written.
TEST_P(BillOneByOne, ALongBillsStampIsThatOfItsRowsAndAnOutdatedOneIsRefused)
{
    saveFirstBills();
    if (HasFatalFailure())
        return;
    const QString table = mv::periodTable(kPeriod, QStringLiteral("_clrk"));
    const QString number = QStringLiteral("L1");
    TInStoreRecords r = longBill(number, 700);
    const TServiceResult first = SaveInStoreBill(MainConnection(), r, false, {}, false);
    ASSERT_TRUE(first.ok()) << first.message.toStdString();
    EXPECT_EQ(first.stamp, mv::liveBillStamp(main(), table, number));
    const TServiceResult again = SaveInStoreBill(MainConnection(), r, false, {true, number, first.stamp}, false);
    ASSERT_TRUE(again.ok()) << again.message.toStdString();
    EXPECT_EQ(again.stamp, first.stamp);
    r.GetItem(350)->f_bzsl = r.GetItem(350)->f_sl = 2.5;
    const TServiceResult changed = SaveInStoreBill(MainConnection(), r, false, {true, number, again.stamp}, false);
    ASSERT_TRUE(changed.ok()) << changed.message.toStdString();
    EXPECT_EQ(changed.stamp, mv::liveBillStamp(main(), table, number));
    EXPECT_NE(changed.stamp, first.stamp);
    const billtest::Snapshot before = snapshot(true);
    r.GetItem(351)->f_bzsl = r.GetItem(351)->f_sl = 3.5;
    const TServiceResult outdated = SaveInStoreBill(MainConnection(), r, false, {true, number, first.stamp}, false);
    EXPECT_FALSE(outdated.ok());
    EXPECT_EQ(outdated.message, StaleRecordMessage());
    expectSame(before, snapshot(true), 0, false, QStringLiteral("outdated stamp"));
    // Every line changed: no stored row stays, and the stamp is made of the rows written.
    for (int i = 0; i < r.GetCount(); ++i)
        r.GetItem(i)->f_bzsl = r.GetItem(i)->f_sl = 10 + i;
    const TServiceResult everyLine = SaveInStoreBill(MainConnection(), r, false, {true, number, changed.stamp}, false);
    ASSERT_TRUE(everyLine.ok()) << everyLine.message.toStdString();
    EXPECT_EQ(everyLine.stamp, mv::liveBillStamp(main(), table, number));
}

// A long confirmed bill saved back to awaiting confirmation is refused as a short one is,
// though its take-back is still being queued beside the save when the refusal is decided.
TEST_P(BillOneByOne, ALongConfirmedBillIsNotPutBackToAwaitConfirmation)
{
    saveFirstBills();
    if (HasFatalFailure())
        return;
    const QString number = QStringLiteral("C1");
    TInStoreRecords r = longBill(number, 300);
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), r, false, {}, true).ok());
    ASSERT_TRUE(ConfirmInStoreBill(MainConnection(), kPeriod, number, QStringLiteral("ADMIN")).ok());
    auto storedStamp = [&] { return mv::liveBillStamp(main(), mv::periodTable(kPeriod, QStringLiteral("_clrk")), number); };
    const QByteArray stamp = storedStamp();
    const billtest::Snapshot before = snapshot(true);
    for (const QByteArray &handedBack : {stamp, QByteArray()}) {
        const TServiceResult result = SaveInStoreBill(MainConnection(), r, false, {true, number, handedBack}, true);
        EXPECT_EQ(result.status, TServiceResult::Refused);
        EXPECT_EQ(result.message, QStringLiteral("该单据已审核，审核后不能再改为未审核！"));
        EXPECT_FALSE(main().inTransaction());
        expectSame(before, snapshot(true), 0, false, handedBack.isEmpty() ? QStringLiteral("unstamped") : QStringLiteral("stamped"));
    }
    // Saved as confirmed it goes through, the stamp handed back that of its rows.
    r.GetItem(120)->f_bzsl = r.GetItem(120)->f_sl = 4.5;
    const TServiceResult saved = SaveInStoreBill(MainConnection(), r, false, {true, number, stamp}, false);
    ASSERT_TRUE(saved.ok()) << saved.message.toStdString();
    EXPECT_EQ(saved.stamp, storedStamp());
}

// A long stored bill's take-back is queued beside the keep step, and without a stamp from the
// window beside the stock check as well (refused before it when stale: see above). Failing
// there, or in the queueing itself, the save leaves every row as it was, the totals to the bit.
enum TOverlapFault {
    ofLineDelete,      // writing the changed line over its stored row (or deleting that) fails
    ofValuationDelete, // deleting the provisional row fails
    ofTakeBack         // a column the take-back reads and the save does not write is gone
};
struct OverlapFailure {
    const char *name;
    TOverlapFault fault;
    bool stamped; // the save hands back the stamp of the bill as stored
};
const OverlapFailure kOverlapFailures[] = {
    {"line_delete_fails", ofLineDelete, true},           {"line_delete_fails_unstamped", ofLineDelete, false},
    {"valuation_delete_fails", ofValuationDelete, true}, {"take_back_fails", ofTakeBack, true},
    {"take_back_fails_unstamped", ofTakeBack, false},
};

class BillOverlapFailures : public BillOneByOne {};

TEST_P(BillOverlapFailures, AFailureBesideTheTakeBackLeavesEverythingAsItWas)
{
    const OverlapFailure &c = mvtest::currentRow(kOverlapFailures);
    saveFirstBills();
    if (HasFatalFailure())
        return;
    const QString table = mv::periodTable(kPeriod, QStringLiteral("_clrk"));
    const QString number = QStringLiteral("L1");
    TInStoreRecords r = longBill(number, 300);
    const TServiceResult first = SaveInStoreBill(MainConnection(), r, false, {}, false);
    ASSERT_TRUE(first.ok()) << first.message.toStdString();
    QByteArray stamp = first.stamp;
    QString failing; // the table whose deletes fail
    switch (c.fault) {
    case ofLineDelete: failing = table; break;
    case ofValuationDelete: failing = QStringLiteral("tbzgmx"); break;
    case ofTakeBack:
        main().run(QStringLiteral("alter table ") + table + QStringLiteral(" drop column f_qrrq"));
        // Every column of the table is in the stamp.
        stamp = mv::liveBillStamp(main(), table, number);
        break;
    }
    if (c.fault == ofLineDelete)
        failWrites(main(), failing, {"delete", "update"});
    else if (!failing.isEmpty())
        failWrites(main(), failing, {"delete"});
    const billtest::Snapshot before = snapshot(true);
    // A changed amount: the provisional row is written again.
    r.GetItem(200)->f_bzsl = r.GetItem(200)->f_sl = 6.5;
    r.GetItem(200)->f_je += 1;
    const TServiceResult result = SaveInStoreBill(MainConnection(), r, false, {true, number, c.stamped ? stamp : QByteArray()}, false);
    EXPECT_EQ(result.status, TServiceResult::Failed);
    EXPECT_EQ(result.step, 0);
    EXPECT_FALSE(main().inTransaction());
    if (c.fault == ofLineDelete)
        undoFailWrites(main(), failing, {"delete", "update"});
    else if (!failing.isEmpty())
        undoFailWrites(main(), failing, {"delete"});
    expectSame(before, snapshot(true), 0, false, QString::fromLatin1(c.name));
}

TEST_P(BillOneByOne, ABillPostsTheSameFiguresAsItsLinesPostedOneByOne)
{
    // Rows that hold figures already, so that the order of the additions shows.
    saveFirstBills();
    if (HasFatalFailure())
        return;
    const TInStoreRecords r = secondBill("B1");
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), r, false, {}, false).ok());
    {
        // The totals are written only inside a transaction.
        mv::Transaction tx(main());
        postOneByOne(r);
        tx.commit();
    }
    expectSameTotals(kPeriod, QStringLiteral("202302"));
}

TEST_P(BillOneByOne, AChangedBillWritesEachTotalsRowOnceWithTheFiguresOfLineByLine)
{
    saveFirstBills();
    if (HasFatalFailure())
        return;
    // Every write of a totals row of the changed period is counted.
    const char *suffixes[] = {"_clrhj", "_clyhj", "_clrpc", "_clypc", "_yfrhj", "_yfyhj"};
    const bool file = kind() == mv::DbKind::Sqlite;
    main().run(QStringLiteral("create table mv_writes (t varchar(20), k varchar(200))"));
    if (!file)
        main().run(QStringLiteral("create or replace function mv_count() returns trigger language plpgsql as "
                                  "$$ begin insert into mv_writes values (TG_TABLE_NAME, cast(new.ctid as varchar)); return new; end $$"));
    for (const char *suffix : suffixes) {
        const QString table = mv::periodTable(kPeriod, QString::fromLatin1(suffix));
        // The server's row id changes with each write, so there a row is known by its
        // position before the change.
        if (file)
            main().run(QStringLiteral("create trigger mv_count_%1 after update on %2 begin insert into mv_writes values ('%2', "
                                      "cast(old.rowid as varchar)); end")
                           .arg(QString::fromLatin1(suffix + 1), table));
        else
            main().run(QStringLiteral("create trigger mv_count before update on ") + table
                       + QStringLiteral(" for each row execute function mv_count()"));
    }
    const TInStoreRecords r = secondBill("B0");
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), r, false, {true, QStringLiteral("B0")}, false).ok());
    if (file) {
        EXPECT_EQ(
            main().scalar(QStringLiteral("select count(*) from (select t, k from mv_writes group by t, k having count(*) > 1) x")).toInt(),
            0);
    }
    // Every row is touched by the change; on the server a row written twice shows as more
    // writes than rows.
    int rows = 0;
    for (const char *suffix : suffixes)
        rows += main().scalar(QStringLiteral("select count(*) from ") + mv::periodTable(kPeriod, QString::fromLatin1(suffix))).toInt();
    EXPECT_EQ(main().scalar(QStringLiteral("select count(*) from mv_writes")).toInt(), rows);

    changeOneByOne(r);
    expectSameTotals(kPeriod, QStringLiteral("202302"));
}

// A stored bill saved again writes only the lines that differ from what is stored; its totals
// are still those of taking every stored line back and posting every new one, line by line.
// The file database writes a changed line over its stored row ("u<line>" where the server
// deletes and inserts it).
struct LineChange {
    const char *name;
    std::function<void(TInStoreRecords &)> change;
    QStringList written; // "d<line>" deleted, "i<line>" inserted, "u<line>" updated, sorted
    QStringList prices;  // materials whose last price is written, sorted
    bool valuation;      // the provisional row is written again (its figures or its first line changed)
};

const QList<LineChange> &lineChanges()
{
    static const QList<LineChange> c = {
        {"unchanged", [](TInStoreRecords &) {}, {}, {}, false},
        {"one_line",
         [](TInStoreRecords &r) { r.GetItem(2)->f_bzsl = 0.7; },
         {QStringLiteral("d2"), QStringLiteral("i2")},
         {}, // not the last line of its material
         false},
        {"one_remark",
         [](TInStoreRecords &r) { r.GetItem(4)->f_bz = QStringLiteral("改"); },
         {QStringLiteral("d4"), QStringLiteral("i4")},
         {},
         false},
        {"first_remark",
         [](TInStoreRecords &r) { r.GetItem(0)->f_bz = QStringLiteral("改"); },
         {QStringLiteral("d0"), QStringLiteral("i0")},
         {},
         true},
        {"every_line",
         [](TInStoreRecords &r) {
             for (int i = 0; i < r.GetCount(); ++i)
                 r.GetItem(i)->f_je += 0.01;
         },
         {"d0", "d1", "d2", "d3", "d4", "d5", "i0", "i1", "i2", "i3", "i4", "i5"},
         {},
         true},
        {"every_price",
         [](TInStoreRecords &r) {
             for (int i = 0; i < r.GetCount(); ++i)
                 r.GetItem(i)->f_dj += 0.5;
         },
         {"d0", "d1", "d2", "d3", "d4", "d5", "i0", "i1", "i2", "i3", "i4", "i5"},
         {"001", "002", "003"},
         false},
        {"line_added",
         [](TInStoreRecords &r) { *r.Add() = BillDbTest::inLine("B0", "20230106", "02", "", "003", "", 1.1, 0.3); },
         {QStringLiteral("i6")},
         {QStringLiteral("003")},
         true},
        {"line_dropped", [](TInStoreRecords &r) { r.Delete(5); }, {QStringLiteral("d5")}, {QStringLiteral("003")}, true},
    };
    return c;
}

class BillLineChanges : public BillOneByOne {
protected:
    const LineChange &change() const { return mvtest::currentRow(lineChanges()); }
};

TEST_P(BillLineChanges, ASavedBillWritesTheChangedLinesOnlyWithTheFiguresOfLineByLine)
{
    saveFirstBills();
    if (HasFatalFailure())
        return;
    // Every write of a line row of the changed period is counted.
    const QString table = mv::periodTable(kPeriod, QStringLiteral("_clrk"));
    main().run(QStringLiteral("create table mv_lines (w varchar(20))"));
    if (kind() == mv::DbKind::Sqlite) {
        for (const char *op : {"insert", "update", "delete"})
            main().run(
                QStringLiteral("create trigger mv_lines_%1 after %1 on %2 begin insert into mv_lines values ('%3' || %4.f_dnxh); end")
                    .arg(QString::fromLatin1(op), table, QString::fromLatin1(op).left(1),
                         QString::fromLatin1(op[0] == 'd' ? "old" : "new")));
    } else {
        main().run(QStringLiteral("create or replace function mv_line() returns trigger language plpgsql as $$ begin "
                                  "if TG_OP = 'DELETE' then insert into mv_lines values ('d' || old.f_dnxh); return old; end if; "
                                  "insert into mv_lines values (lower(left(TG_OP, 1)) || new.f_dnxh); return new; end $$"));
        main().run(QStringLiteral("create trigger mv_line after insert or update or delete on ") + table
                   + QStringLiteral(" for each row execute function mv_line()"));
    }
    // The provisional row's writes too.
    main().run(QStringLiteral("create table mv_valuation (w varchar(20))"));
    if (kind() == mv::DbKind::Sqlite) {
        for (const char *op : {"insert", "update", "delete"})
            main().run(QStringLiteral("create trigger mv_valuation_%1 after %1 on tbzgmx begin insert into mv_valuation values ('%1'); end")
                           .arg(QString::fromLatin1(op)));
    } else {
        main().run(QStringLiteral("create or replace function mv_valuation() returns trigger language plpgsql as $$ begin "
                                  "insert into mv_valuation values (TG_OP); return null; end $$"));
        main().run(QStringLiteral("create trigger mv_valuation after insert or update or delete on tbzgmx for each row "
                                  "execute function mv_valuation()"));
    }
    TInStoreRecords r = firstBill("B0");
    change().change(r);
    const TServiceResult saved = SaveInStoreBill(MainConnection(), r, false, {true, QStringLiteral("B0")}, false);
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(main().scalar(QStringLiteral("select count(*) from mv_valuation")).toInt() > 0, change().valuation);
    // The stamp the save hands back is that of the rows now stored, which the save does not
    // read again whole.
    EXPECT_EQ(saved.stamp, mv::liveBillStamp(main(), table, QStringLiteral("B0")));
    QStringList written;
    QSqlQuery q = main().query(QStringLiteral("select w from mv_lines"));
    while (q.next())
        written << q.value(0).toString();
    written.sort();
    QStringList expected = change().written;
    if (kind() == mv::DbKind::Sqlite) {
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const QString line = expected[i].mid(1);
            if (expected[i].startsWith(QLatin1Char('d')) && expected.contains(QLatin1Char('i') + line))
                expected[i] = QLatin1Char('u') + line;
        }
        expected.removeIf(
            [&](const QString &w) { return w.startsWith(QLatin1Char('i')) && expected.contains(QLatin1Char('u') + w.mid(1)); });
        expected.sort();
    }
    EXPECT_EQ(written, expected);

    changeOneByOne(r);
    expectSameTotals(kPeriod, QStringLiteral("202302"));

    // The lines stored are the ones a fresh save of the same lines writes.
    TInStoreRecords fresh;
    for (int i = 0; i < r.GetCount(); ++i) {
        *fresh.Add() = *r.GetItem(i);
        fresh.GetItem(i)->f_djh = QStringLiteral("B9");
    }
    const TServiceResult first = SaveInStoreBill(MainConnection(), fresh, false, {}, false);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first.stamp, mv::liveBillStamp(main(), table, QStringLiteral("B9")));
    auto lines = [&](const char *number) { return mvtest::billRowsImage(main(), table, QString::fromLatin1(number)); };
    EXPECT_EQ(lines("B0"), lines("B9"));
    // So is the provisional row, kept or written again.
    auto valuation = [&](const char *number) {
        QStringList cells;
        QSqlQuery row = main().query(QStringLiteral("select f_gysbm,f_djrq,f_zdrbm,f_bmbm,f_gjje,f_jxsj,f_bz from tbzgmx where f_djh=?"),
                                     {QString::fromLatin1(number)});
        while (row.next())
            for (int c = 0; c < row.record().count(); ++c)
                cells << mvtest::valueImage(row.value(c));
        return cells;
    };
    EXPECT_FALSE(valuation("B0").isEmpty());
    EXPECT_EQ(valuation("B0"), valuation("B9"));
}

// A save writes the last price only of the materials whose price it changes; every material
// keeps, to the bit, the price of its last line.
TEST_P(BillLineChanges, OnlyTheLastPricesThatChangeAreWritten)
{
    saveFirstBills();
    if (HasFatalFailure())
        return;
    const QString table = mv::periodTable(kPeriod, QStringLiteral("_clda"));
    main().run(QStringLiteral("create table mv_prices (m varchar(20))"));
    if (kind() == mv::DbKind::Sqlite) {
        main().run(QStringLiteral("create trigger mv_price after update of f_zhjj on ") + table
                   + QStringLiteral(" begin insert into mv_prices values (new.f_clbm); end"));
    } else {
        main().run(QStringLiteral("create or replace function mv_price() returns trigger language plpgsql as $$ begin "
                                  "insert into mv_prices values (new.f_clbm); return new; end $$"));
        main().run(QStringLiteral("create trigger mv_price after update of f_zhjj on ") + table
                   + QStringLiteral(" for each row execute function mv_price()"));
    }
    TInStoreRecords r = firstBill("B0");
    change().change(r);
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), r, false, {true, QStringLiteral("B0")}, false).ok());
    QStringList written;
    QSqlQuery q = main().query(QStringLiteral("select m from mv_prices"));
    while (q.next())
        written << q.value(0).toString().trimmed();
    written.sort();
    EXPECT_EQ(written, change().prices);

    QHash<QString, double> last;
    for (int i = 0; i < r.GetCount(); ++i) {
        double price = 0;
        if (InStoreUnitPrice(*r.GetItem(i), &price))
            last[r.GetItem(i)->f_clbm] = price;
    }
    ASSERT_EQ(last.size(), 3);
    for (auto it = last.cbegin(); it != last.cend(); ++it) {
        const double stored =
            main().scalar(QStringLiteral("select f_zhjj from ") + table + QStringLiteral(" where f_clbm=?"), {it.key()}).toDouble();
        EXPECT_EQ(QString::number(stored, 'g', 17), QString::number(it.value(), 'g', 17)) << qPrintable(it.key());
    }
}

// A save writes only the totals rows whose figures change: a bill saved again unchanged, or
// with one line changed, leaves the rest of its rows untouched.
TEST_P(BillLineChanges, OnlyTheTotalsRowsThatChangeAreWritten)
{
    saveFirstBills();
    if (HasFatalFailure())
        return;
    const char *suffixes[] = {"_clrhj", "_clyhj", "_clrpc", "_clypc", "_yfrhj", "_yfyhj"};
    const bool file = kind() == mv::DbKind::Sqlite;
    // A row by its key.
    auto keyOf = [](const char *suffix, const QString &row) {
        const QMap<QString, QStringList> keys{
            {QStringLiteral("_clrhj"),
             {QStringLiteral("f_rq"), QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm"), QStringLiteral("f_clbm")}},
            {QStringLiteral("_clyhj"), {QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm"), QStringLiteral("f_clbm")}},
            {QStringLiteral("_clrpc"),
             {QStringLiteral("f_rq"), QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm"), QStringLiteral("f_clbm"),
              QStringLiteral("f_pc")}},
            {QStringLiteral("_clypc"),
             {QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm"), QStringLiteral("f_clbm"), QStringLiteral("f_pc")}},
            {QStringLiteral("_yfrhj"), {QStringLiteral("f_rq"), QStringLiteral("f_bmbm"), QStringLiteral("f_gysbm")}},
            {QStringLiteral("_yfyhj"), {QStringLiteral("f_bmbm"), QStringLiteral("f_gysbm")}}};
        QStringList parts;
        for (const QString &k : keys.value(QString::fromLatin1(suffix)))
            parts << row + k;
        return parts.join(QStringLiteral(" || '|' || "));
    };
    main().run(QStringLiteral("create table mv_writes (k varchar(200))"));
    // Every row of the six tables by table and key, with its values to the bit.
    auto rows = [&]() {
        QMap<QString, QString> out;
        for (const char *suffix : suffixes) {
            QSqlQuery q = main().query(QStringLiteral("select ") + keyOf(suffix, QString()) + QStringLiteral(", * from ")
                                       + mv::periodTable(kPeriod, QString::fromLatin1(suffix)));
            while (q.next()) {
                QString cells;
                for (int c = 1; c < q.record().count(); ++c)
                    cells += QString::number(q.value(c).toDouble(), 'g', 17) + q.value(c).toString() + QLatin1Char('|');
                out.insert(QString::fromLatin1(suffix) + QLatin1Char(':') + q.value(0).toString(), cells);
            }
        }
        return out;
    };
    for (const char *suffix : suffixes) {
        const QString table = mv::periodTable(kPeriod, QString::fromLatin1(suffix));
        const QString logged = QStringLiteral("'%1:' || %2").arg(QString::fromLatin1(suffix), keyOf(suffix, QStringLiteral("old.")));
        if (file) {
            main().run(QStringLiteral("create trigger mv_count%1 after update on %2 begin insert into mv_writes values (%3); end")
                           .arg(QString::fromLatin1(suffix), table, logged));
        } else {
            main().run(QStringLiteral("create function mv_count%1() returns trigger language plpgsql as "
                                      "$$ begin insert into mv_writes values (%2); return new; end $$")
                           .arg(QString::fromLatin1(suffix), logged));
            main().run(QStringLiteral("create trigger mv_count before update on %1 for each row execute function mv_count%2()")
                           .arg(table, QString::fromLatin1(suffix)));
        }
    }
    const QMap<QString, QString> before = rows();
    TInStoreRecords r = firstBill("B0");
    change().change(r);
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), r, false, {true, QStringLiteral("B0")}, false).ok());
    const QMap<QString, QString> after = rows();
    QStringList changed;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (before.value(it.key()) != it.value())
            changed << it.key();
    QStringList written;
    QSqlQuery q = main().query(QStringLiteral("select distinct k from mv_writes"));
    while (q.next())
        written << q.value(0).toString();
    // A row created by the save is inserted, not updated.
    QStringList changedBefore;
    for (const QString &k : changed)
        if (before.contains(k))
            changedBefore << k;
    written.sort();
    changedBefore.sort();
    EXPECT_EQ(written, changedBefore);
    if (QString::fromLatin1(change().name) == QLatin1String("unchanged")) {
        EXPECT_TRUE(written.isEmpty());
    }

    changeOneByOne(r);
    expectSameTotals(kPeriod, QStringLiteral("202302"));
}

TEST_P(BillPosting, ARandomRunKeepsStockOnHandEqualToTheRecount)
{
    QRandomGenerator rng(20230105);
    const QStringList stores{QStringLiteral("01"), QStringLiteral("02")};
    const QStringList positions{QString(), QStringLiteral("A")};
    const QStringList materials{QStringLiteral("001"), QStringLiteral("002"), QStringLiteral("003")};
    const QStringList batches{QString(), QStringLiteral("P1")};
    const QStringList dates{QStringLiteral("20230105"), QStringLiteral("20230110")};
    auto pick = [&rng](const QStringList &l) { return l[int(rng.bounded(int(l.size())))]; };
    auto amount = [&rng]() { return double(rng.bounded(1, 100000)) / 100.0; };
    auto quantity = [&rng]() { return double(rng.bounded(1, 2000)) / 100.0; };
    // Live numbers per kind.
    QMap<int, QStringList> live;
    for (int k = 0; k < 4; ++k)
        live[k] << QStringLiteral("00000001");
    int next = 100;
    int requisitions = 0, valueRefusals = 0;
    const TBillKind billKinds[] = {bkInStore, bkOutStore, bkMove, bkProfitLoss};
    for (int stepNo = 0; stepNo < 60; ++stepNo) {
        const int k = int(rng.bounded(4));
        const int action = live[k].isEmpty() ? 0 : int(rng.bounded(3)); // 0 new, 1 change, 2 delete
        QString number = action == 0 ? QString::number(++next).rightJustified(8, QLatin1Char('0')) : pick(live[k]);
        if (action == 2) {
            // A delete that would leave a stock's value against its quantity is refused and
            // writes nothing.
            const TServiceResult removed = DeleteBrowsedBill(MainConnection(), billKinds[k], kPeriod, number, g_sOperatorCode);
            if (billtest::RefusedForValue(removed))
                ++valueRefusals;
            else if (removed.ok())
                live[k].removeAll(number);
            else
                FAIL() << "step " << stepNo << " " << removed.message.toStdString();
        } else {
            TBillEditState edit;
            if (action == 1) {
                edit = {true, number};
                // Now and then the change gives the bill a new number.
                if (rng.bounded(3) == 0) {
                    live[k].removeAll(number);
                    number = QString::number(++next).rightJustified(8, QLatin1Char('0'));
                }
            }
            const int lines = int(rng.bounded(0, 4));
            TServiceResult result;
            if (k == 0) {
                TInStoreRecords r;
                for (int i = 0; i < lines; ++i)
                    *r.Add() = inLine(number, pick(dates), pick(stores), pick(positions), pick(materials), pick(batches), quantity(),
                                      amount(), rng.bounded(2) ? QStringLiteral("01") : QStringLiteral("02"), QStringLiteral("S1"));
                result = SaveInStoreBill(MainConnection(), r, false, edit, rng.bounded(4) == 0);
            } else if (k == 1) {
                ToutStoreRecords r;
                for (int i = 0; i < lines; ++i)
                    *r.Add() = outLine(number, pick(dates), pick(stores), pick(positions), pick(materials), pick(batches), quantity(),
                                       amount() + 0.001 * rng.bounded(10));
                result = SaveOutStoreBill(MainConnection(), r, edit);
            } else if (k == 2) {
                TmoveStoreRecords r;
                for (int i = 0; i < lines; ++i)
                    *r.Add() = moveLine(number, pick(dates), pick(stores), pick(positions), pick(stores), pick(positions), pick(materials),
                                        pick(batches), quantity(), amount());
                result = SaveMoveBill(MainConnection(), r, edit);
            } else {
                TsyStoreRecords r;
                for (int i = 0; i < lines; ++i) {
                    const double sign = rng.bounded(2) ? 1.0 : -1.0;
                    *r.Add() = plLine(number, pick(dates), pick(stores), pick(positions), pick(materials), pick(batches), sign * quantity(),
                                      sign * amount());
                }
                result = SaveProfitLossBill(MainConnection(), r, edit);
            }
            // Random costs may leave a stock's value without its quantity or of the other sign:
            // such a bill is refused and writes nothing.
            if (billtest::RefusedForValue(result)) {
                ++valueRefusals;
                expectOnHandMatchesRecount(QStringLiteral("after the refused step %1").arg(stepNo));
                continue;
            }
            ASSERT_TRUE(result.ok()) << "step " << stepNo << " " << result.message.toStdString();
            if (k == 1)
                ++requisitions;
            if (action == 1)
                live[k].removeAll(edit.storedNumber);
            if (lines > 0)
                live[k].append(number);
        }
        expectOnHandMatchesRecount(QStringLiteral("after step %1 (kind %2, action %3)").arg(stepNo).arg(k).arg(action));
        if (HasFailure())
            return;
    }
    EXPECT_GT(requisitions, 0) << valueRefusals << " changes refused for what they left";
}

} // namespace

MORVANE_DB_SUITE(BillPosting);
MORVANE_DB_ROWS(BillPostingByKind, kinds());
MORVANE_DB_SUITE(BillOneByOne);
MORVANE_DB_ROWS(BillLineChanges, lineChanges());
MORVANE_DB_ROWS(BillOverlapFailures, kOverlapFailures);
