// What each bill kind adds to the common posting: in-store confirmation, provisional rows and
// last prices; out-store cost rounding; the stock checks of out-store and move bills; the
// surplus and loss rule of profit-and-loss bills.
#include "BillTestSupport.h"

#include "fun_InStore.h"
#include "fun_indecrease.h"
#include "fun_move.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>
#include <cstring>

using billtest::BillDbTest;
using billtest::kPeriod;

namespace {

class BillRules : public BillDbTest {
protected:
    const QStringList dayKey{QStringLiteral("f_rq"), QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm"), QStringLiteral("f_clbm")};
    const QStringList periodKey{QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm"), QStringLiteral("f_clbm")};
    const QStringList batchKey{QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm"), QStringLiteral("f_clbm"), QStringLiteral("f_pc")};
    QString zgmx(const QString &number)
    {
        const QVariant a = value(QStringLiteral("select f_gjje from tbzgmx where f_djh=?"), {number});
        const QVariant t = value(QStringLiteral("select f_jxsj from tbzgmx where f_djh=?"), {number});
        return a.isValid() ? QString::number(a.toDouble(), 'g', 15) + QLatin1Char('/') + QString::number(t.toDouble(), 'g', 15) : QString();
    }
    double lastPrice(const QString &material)
    {
        return value(QStringLiteral("select f_zhjj from tb202301_clda where f_clbm=?"), {material}).toDouble();
    }
};

TEST_P(BillRules, InStoreLinesOfOneKeyMakeOneRowAndEachDepartmentItsOwnPayable)
{
    TInStoreRecords r;
    *r.Add() = inLine("1", "20230105", "01", "A", "001", "P1", 2, 20, "01", "S1");
    *r.Add() = inLine("1", "20230105", "01", "A", "001", "P1", 3, 30.5, "02", "S1");
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), r, false, {}, false).ok());
    EXPECT_EQ(pairOf("_clrhj", "rk", dayKey, {"20230105", "01", "A", "001"}), "5/50.5");
    EXPECT_EQ(pairOf("_clyhj", "rk", periodKey, {"01", "A", "001"}), "5/50.5");
    EXPECT_EQ(pairOf("_clypc", "rk", batchKey, {"01", "A", "001", "P1"}), "5/50.5");
    EXPECT_EQ(count("select count(*) from tb202301_yfrhj where f_gysbm='S1'"), 2);
    EXPECT_DOUBLE_EQ(value("select f_brrkje from tb202301_yfrhj where f_bmbm='02'").toDouble(), 30.5 + 3.97);
    EXPECT_EQ(text("select f_rkrq from tb202301_clypc"), "20230105");
    EXPECT_EQ(count("select f_bzq from tb202301_clypc"), 90);
}

TEST_P(BillRules, ABillAwaitingConfirmationPostsNothingAndKeepsNoStaleProvisionalRow)
{
    main().run("update tb202301_clda set f_zhjj=7.5");
    TInStoreRecords r;
    *r.Add() = inLine("RK1", "20230105", "01", "", "001", "", 2, 20);
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), r, false, {}, true).ok());
    EXPECT_EQ(count("select count(*) from tb202301_clrhj"), 0);
    EXPECT_EQ(count("select count(*) from tb202301_yfyhj"), 0);
    EXPECT_EQ(lastPrice("001"), 7.5);
    EXPECT_EQ(text("select f_qrbz from tb202301_clrk"), "1");
    EXPECT_EQ(zgmx("RK1"), "20/2.6");
    // Saved again, still awaiting, with another amount: the row holds the new amounts only.
    r.GetItem(0)->f_je = 30;
    r.GetItem(0)->f_sj = 3.9;
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), r, false, {true, "RK1"}, true).ok());
    EXPECT_EQ(zgmx("RK1"), "30/3.9");
    // Deleted while awaiting: no row stays.
    deleteBill("_clrk", "RK1");
    EXPECT_EQ(zgmx("RK1"), QString());
}

TEST_P(BillRules, TheLastPriceComesFromEveryLineAndAnEmptyQuantityNeverWritesZero)
{
    main().run("update tb202301_clda set f_zhjj=7.5");
    TInStoreRecords r;
    TInStoreRecord *a = r.Add();
    *a = inLine("1", "20230105", "01", "", "001", "", 2, 20);
    a->f_bzsl = 24; // two boxes of twelve at 10 a box
    a->f_dj = 10;
    a->f_zhjj = 99; // whatever the window left here is not what counts
    TInStoreRecord *b = r.Add();
    *b = inLine("1", "20230105", "01", "", "002", "", 0, 0);
    b->f_dj = 3;
    TInStoreRecord *c = r.Add();
    *c = inLine("1", "20230105", "01", "", "003", "", 3, 10);
    c->f_bzsl = 0;
    // The prices, not the stock: the value that line leaves at a stock of none may remain.
    g_bZeroStockBalance = true;
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), r, false, {}, false).ok());
    EXPECT_DOUBLE_EQ(lastPrice("001"), 0.83);
    EXPECT_DOUBLE_EQ(lastPrice("002"), 7.5);
    EXPECT_DOUBLE_EQ(lastPrice("003"), 7.5);
    EXPECT_DOUBLE_EQ(lastPrice("004"), 7.5);
}

// The last prices of more materials than one statement takes: each stored row, also one whose
// code is stored in another spelling than the bill's, gets the price of its material's last
// line to the bit, whatever spellings the material's lines give.
TEST_P(BillRules, TheLastPricesOfManyMaterialsReachTheirStoredRows)
{
    constexpr int kMaterials = 1210;
    auto stored = [](int i) {
        return i % 5 == 0 ? QStringLiteral("k%1  ").arg(i, 4, 10, QLatin1Char('0')) : QStringLiteral("K%1").arg(i, 4, 10, QLatin1Char('0'));
    };
    {
        mv::Transaction tx(main());
        for (int i = 0; i < kMaterials; ++i)
            main().run(
                QStringLiteral("insert into tb202301_clda(f_clbm,f_clmc,f_cltm,f_jldw1,f_jb,f_mj,f_zhjj) values(?,'','','个',1,1,0.5)"),
                {stored(i)});
        tx.commit();
    }
    TInStoreRecords r;
    for (int i = 0; i < kMaterials; ++i) {
        const QString code = QStringLiteral("K%1").arg(i, 4, 10, QLatin1Char('0'));
        // Some first lines spell the code otherwise than the last.
        *r.Add() = inLine("1", "20230105", "01", "", i % 7 == 0 ? code.toLower() : code, "", 3, 1);
        // The second line holds the material's last price; the first material's is the price
        // stored already.
        *r.Add() = inLine("1", "20230105", "01", "", code, "", 7, i == 0 ? 3.5 : 1.0 / (i + 2) * 7 + i);
    }
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), r, false, {}, false).ok());
    QHash<QString, double> expected;
    for (int i = 0; i < r.GetCount(); ++i) {
        double price = 0;
        if (InStoreUnitPrice(*r.GetItem(i), &price))
            expected[r.GetItem(i)->f_clbm] = price;
    }
    QSqlQuery q = main().query(QStringLiteral("select f_clbm,f_zhjj from tb202301_clda"));
    int checked = 0;
    while (q.next()) {
        const QString code = q.value(0).toString();
        const double price = q.value(1).toDouble();
        if (!code.startsWith(QLatin1Char('K'), Qt::CaseInsensitive))
            continue; // the materials of every test
        const int i = code.mid(1, 4).toInt();
        ++checked;
        EXPECT_EQ(code, stored(i));
        const double want = expected.value(QStringLiteral("K%1").arg(i, 4, 10, QLatin1Char('0')));
        EXPECT_EQ(std::memcmp(&price, &want, sizeof price), 0) << code.toStdString() << " " << price << " " << want;
    }
    EXPECT_EQ(checked, kMaterials);
    EXPECT_EQ(expected.value(QStringLiteral("K0000")), 0.5);
}

// Lines of several numbers make one provisional row a compared number, its sums at the
// amount's decimals (10.1 + 0.2 + 0.1 is 10.399999999999999 in doubles); a number that has its
// row already takes its lines one by one.
TEST_P(BillRules, ProvisionalRowsAddTheLinesOfEachComparedNumber)
{
    main().run(
        "insert into tbzgmx(f_djh,f_gysbm,f_djrq,f_zdrbm,f_bmbm,f_gjje,f_jxsj,f_bz) values('V3','S1','20230105','ADMIN','01',1,0.5,'')");
    TInStoreRecords r;
    const struct {
        const char *number;
        double amount;
    } rows[] = {{"V1", 10.1}, {"V2", 20.2}, {"v1 ", 0.2}, {"V1", 0.1}, {"V3", 4}, {"V2", 1}, {"V3", 5}};
    for (const auto &row : rows)
        *r.Add() = inLine(QString::fromLatin1(row.number), "20230105", "01", "", "001", "", 1, row.amount);
    mv::Transaction tx(main());
    AddValuationEntries(main(), r);
    tx.commit();
    EXPECT_EQ(count("select count(*) from tbzgmx"), 3);
    EXPECT_EQ(zgmx("V1"), QStringLiteral("10.4/1.35"));
    EXPECT_EQ(value("select f_gjje from tbzgmx where f_djh='V1'").toDouble(), 10.4);
    EXPECT_EQ(value("select f_gjje from tbzgmx where f_djh='V2'").toDouble(), 20.2 + 1);
    EXPECT_EQ(value("select f_gjje from tbzgmx where f_djh='V3'").toDouble(), 1.0 + 4 + 5);
}

TEST_P(BillRules, OrdersTakenIntoABillAreMarkedReceived)
{
    for (const char *row : {"'D1',0,'001'", "'D1',1,'002'", "'D2',0,'001'"})
        main().run(QStringLiteral("insert into tb202301_cgddmx(f_djh,f_dnxh,f_clbm,f_gysbm,f_ddrq,f_dhrq,f_ckbm,f_bmbm,f_rklxbm,"
                                  "f_cwbm,f_rkbz,f_bz,f_scbz) values(%1,'S1','20230101','20230101','01','01','1','',0,'','0')")
                       .arg(QString::fromLatin1(row)));
    TInStoreRecords r;
    *r.Add() = inLine("1", "20230105", "01", "", "001", "", 2, 20);
    r.GetItem(0)->f_ddh = "D1";
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), r, true, {}, false).ok());
    EXPECT_EQ(count("select count(*) from tb202301_cgddmx where f_rkbz=1"), 2);
}

TEST_P(BillRules, OutStoreCostIsPostedAsStoredSoItsReversalLeavesNothing)
{
    g_bNegativeStock = true;
    ToutStoreRecords r;
    *r.Add() = outLine("1", "20230107", "01", "", "001", "", 3, 10.456);
    ASSERT_TRUE(SaveOutStoreBill(MainConnection(), r, {}).ok());
    EXPECT_DOUBLE_EQ(value("select f_cb from tb202301_clck where f_dnxh=0").toDouble(), 10.46);
    EXPECT_EQ(pairOf("_clyhj", "ck", periodKey, {"01", "", "001"}), "3/10.46");
    deleteBill("_clck", "1");
    for (const char *table : {"_clrhj", "_clyhj", "_clrpc", "_clypc"})
        EXPECT_EQ(value(QStringLiteral("select f_ckje from tb202301") + table).toDouble(), 0.0) << table;
    EXPECT_DOUBLE_EQ(r.GetItem(0)->f_cb, 10.456);
}

TEST_P(BillRules, TheStockCheckCreditsAStoredQuantityOnlyToItsOwnKey)
{
    // 8 of 001 and of 002 came in; the stored bill took 3 of 001, so 5 of 001 are on hand.
    TInStoreRecords in;
    *in.Add() = inLine("R1", "20230105", "01", "A", "001", "", 8, 80);
    *in.Add() = inLine("R1", "20230105", "01", "A", "002", "", 8, 80);
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), in, false, {}, false).ok());
    ToutStoreRecords stored;
    *stored.Add() = outLine("1", "20230107", "01", "A", "001", "", 3, 30);
    ASSERT_TRUE(SaveOutStoreBill(MainConnection(), stored, {}).ok());
    const TBillEditState edit{true, "1"};
    struct Case {
        const char *material;
        double quantity;
        TServiceResult::Status result;
        int available; // in the refusal: on hand, with the stored 3 for 001 only
    };
    constexpr TServiceResult::Status saved = TServiceResult::Done, refused = TServiceResult::Refused;
    for (const Case &c : {Case{"001", 8, saved, 0}, Case{"001", 9, refused, 8}, Case{"002", 9, refused, 8}, Case{"002", 8, saved, 0}}) {
        ToutStoreRecords r;
        ToutStoreRecord *l = r.Add();
        *l = outLine("1", "20230107", "01", "B", c.material, "", c.quantity, 10 * c.quantity);
        l->f_ysl = 3;
        const TServiceResult result = SaveOutStoreBill(MainConnection(), r, edit);
        ASSERT_EQ(result.status, c.result) << c.material << " " << c.quantity;
        if (c.result == refused) {
            EXPECT_EQ(result.message, QStringLiteral("材料“材料%1”的库存数量为%2 小于出库数量%3，不能开单！")
                                          .arg(QString::fromLatin1(c.material), QString::number(c.available), QString::number(c.quantity)));
            EXPECT_EQ(text("select f_clbm from tb202301_clck where f_scbz='0'"), "001");
        } else {
            // Saved: put the stored bill back as it was for the next case.
            ASSERT_TRUE(SaveOutStoreBill(MainConnection(), stored, edit).ok());
        }
    }
}

// Stocks the database keeps apart keep their own stock through a save and the stock check:
// "ß" and "SS" (the server's upper() maps one code point to one, and keeps "ß"), and two
// tuples told apart only where a part's U+001F stands (an import or a package may write one).
TEST_P(BillRules, StocksTheDatabaseKeepsApartAreCheckedApart)
{
    g_bNegativeStock = false;
    g_bBatch = true;
    const QString us(QChar(0x1f));
    const QString sharp = QStringLiteral("ß");
    for (const QString &code : {sharp, QStringLiteral("SS"), QStringLiteral("M") + us, QStringLiteral("M")})
        main().run(QStringLiteral("insert into tb202301_clda(f_clbm,f_clmc,f_cltm,f_jldw1,f_jb,f_mj,f_zhjj) values(?,?,'','个',1,1,0)"),
                   {code, QStringLiteral("材料") + code});
    TInStoreRecords in;
    *in.Add() = inLine("R1", "20230105", "01", "A", "SS", "", 5, 50);
    *in.Add() = inLine("R1", "20230105", "01", "A", sharp, "", 1, 10);
    *in.Add() = inLine("R1", "20230105", "01", "A", "M", us + QStringLiteral("P"), 5, 50);
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), in, false, {}, false).ok());
    EXPECT_EQ(pairOf("_clypc", "rk", batchKey, {"01", "A", sharp, ""}), "1/10");
    EXPECT_EQ(pairOf("_clypc", "rk", batchKey, {"01", "A", "SS", ""}), "5/50");

    struct Case {
        QString material, batch;
        double quantity;
        int onHand; // in the refusal; -1 where the line is saved
    };
    int bill = 0;
    for (const Case &c : {Case{sharp, {}, 2, 1}, Case{QStringLiteral("M") + us, QStringLiteral("P"), 1, 0}, Case{sharp, {}, 1, -1}}) {
        SCOPED_TRACE(c.material.toStdString());
        const QString number = QString::number(++bill);
        // The line takes the value the bill takes with it: a line that takes is judged for its
        // value too.
        const TStockCheck check{
            {{QStringLiteral("01"), c.material, c.batch, QStringLiteral("材料") + c.material, c.quantity, 10 * c.quantity, {}}},
            QStringLiteral("出库"),
            false,
            {},
            false};
        const TServiceResult before = CheckBillStock(MainConnection(), check, QStringLiteral("_clck"), {}, QString());
        ToutStoreRecords r;
        *r.Add() = outLine(number, "20230107", "01", "A", c.material, c.batch, c.quantity, 10 * c.quantity);
        const TServiceResult saved = SaveOutStoreBill(MainConnection(), r, {});
        if (c.onHand < 0) {
            EXPECT_TRUE(before.ok());
            EXPECT_TRUE(saved.ok()) << saved.message.toStdString();
            continue;
        }
        const QString refusal = QStringLiteral("材料“材料%1”的库存数量为%2 小于出库数量%3，")
                                    .arg(c.material, QString::number(c.onHand), QString::number(c.quantity));
        EXPECT_EQ(before.message, refusal + QStringLiteral("不能开单！"));
        EXPECT_EQ(saved.status, TServiceResult::Refused);
        EXPECT_EQ(saved.message, refusal + QStringLiteral("不能开单！"));
    }
    EXPECT_EQ(pairOf("_clypc", "ck", batchKey, {"01", "A", sharp, ""}), "1/10");
    EXPECT_EQ(pairOf("_clypc", "ck", batchKey, {"01", "A", "SS", ""}), "0/0");
    expectOnHandMatchesRecount(QStringLiteral("after the saves"));
}

TEST_P(BillRules, MovesCheckTheSourceAndPostBothSides)
{
    // The stock the window shows for the lines that pass, which the save checks again.
    TInStoreRecords in;
    *in.Add() = inLine("R1", "20230105", "01", "A", "001", "P1", 9, 90);
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), in, false, {}, false).ok());
    TmoveStoreRecords r;
    TmoveStoreRecord *l = r.Add();
    *l = moveLine("1", "20230108", "01", "A", "02", "", "001", "P1", 5, 50);
    // 9 on hand: the second line of the same stock finds 4 left.
    *r.Add() = moveLine("1", "20230108", "01", "A", "02", "", "001", "P1", 5, 50);
    const TServiceResult refusal = SaveMoveBill(MainConnection(), r, {});
    EXPECT_EQ(refusal.status, TServiceResult::Refused);
    EXPECT_EQ(refusal.message, QStringLiteral("材料“材料001”的库存数量为4 小于移库数量5，不能开单！"));
    EXPECT_EQ(count("select count(*) from tb202301_clyk"), 0);
    r.Delete(1);
    *r.Add() = moveLine("1", "20230108", "01", "A", "01", "A", "001", "P1", 2, 20);
    ASSERT_TRUE(SaveMoveBill(MainConnection(), r, {}).ok());
    EXPECT_EQ(pairOf("_clyhj", "yc", periodKey, {"01", "A", "001"}), "7/70");
    EXPECT_EQ(pairOf("_clyhj", "yr", periodKey, {"01", "A", "001"}), "2/20");
    EXPECT_EQ(pairOf("_clypc", "yr", batchKey, {"02", "", "001", "P1"}), "5/50");
    // A batch that arrives by a move carries no in-store date there.
    EXPECT_EQ(text("select f_rkrq from tb202301_clypc where f_ckbm='02'"), QString());
}

TEST_P(BillRules, ProfitAndLossLinesPostBySignOfQuantityThenAmount)
{
    // The postings, not the stock the losses need nor the value they leave at a stock of none.
    g_bNegativeStock = true;
    g_bZeroStockBalance = true;
    TsyStoreRecords r;
    *r.Add() = plLine("1", "20230109", "01", "", "001", "", -3, -30);
    *r.Add() = plLine("1", "20230109", "01", "", "001", "", 2, 20);
    *r.Add() = plLine("1", "20230109", "01", "", "002", "", 0, -1.5);
    r.GetItem(2)->f_syfx = g_sSurplusText; // the direction text does not decide
    *r.Add() = plLine("1", "20230109", "01", "", "003", "", 0, 2.5);
    ASSERT_TRUE(SaveProfitLossBill(MainConnection(), r, {}).ok());
    EXPECT_EQ(pairOf("_clyhj", "sh", periodKey, {"01", "", "001"}), "3/30");
    EXPECT_EQ(pairOf("_clyhj", "sy", periodKey, {"01", "", "001"}), "2/20");
    EXPECT_EQ(pairOf("_clyhj", "sh", periodKey, {"01", "", "002"}), "0/1.5");
    EXPECT_EQ(pairOf("_clyhj", "sy", periodKey, {"01", "", "003"}), "0/2.5");
    EXPECT_DOUBLE_EQ(value("select f_je from tb202301_clsy where f_dnxh=0").toDouble(), -30);
    EXPECT_DOUBLE_EQ(r.GetItem(0)->f_je, -30);
    deleteBill("_clsy", "1");
    for (const char *m : {"001", "002", "003"}) {
        EXPECT_EQ(pairOf("_clyhj", "sh", periodKey, {"01", "", m}), "0/0") << m;
        EXPECT_EQ(pairOf("_clyhj", "sy", periodKey, {"01", "", m}), "0/0") << m;
    }
}

TEST_P(BillRules, AnEmptyBillPostsNothingButAChangeStillTakesTheStoredBillBack)
{
    g_bNegativeStock = true;
    ToutStoreRecords r;
    *r.Add() = outLine("1", "20230107", "01", "", "001", "", 3, 30);
    ASSERT_TRUE(SaveOutStoreBill(MainConnection(), r, {}).ok());
    EXPECT_TRUE(SaveOutStoreBill(MainConnection(), ToutStoreRecords(), {}).ok());
    EXPECT_TRUE(SaveOutStoreBill(MainConnection(), ToutStoreRecords(), {true, "1"}).ok());
    EXPECT_EQ(count("select count(*) from tb202301_clck"), 0);
    EXPECT_EQ(pairOf("_clyhj", "ck", periodKey, {"01", "", "001"}), "0/0");
    // A change of a stored number without live rows (deleted meanwhile) writes nothing.
    EXPECT_FALSE(ReverseOutStoreBill(main(), kPeriod, "9"));
    const TServiceResult stale = SaveOutStoreBill(MainConnection(), r, {true, "9"});
    EXPECT_EQ(stale.status, TServiceResult::Refused);
    EXPECT_EQ(stale.step, 0);
    EXPECT_EQ(stale.message, StaleRecordMessage());
    EXPECT_EQ(count("select count(*) from tb202301_clck"), 0);
    EXPECT_EQ(pairOf("_clyhj", "ck", periodKey, {"01", "", "001"}), "0/0");
}

TEST_P(BillRules, KeysCompareWithoutRegardToCaseOrTrailingBlanks)
{
    g_bNegativeStock = true;
    TInStoreRecords r;
    *r.Add() = inLine("1", "20230105", "s1", "a ", "001", "", 2, 20);
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), r, false, {}, false).ok());
    ToutStoreRecords o;
    *o.Add() = outLine("1", "20230107", "S1", "A", "001", "", 1, 10);
    ASSERT_TRUE(SaveOutStoreBill(MainConnection(), o, {}).ok());
    EXPECT_EQ(count("select count(*) from tb202301_clyhj"), 1);
    EXPECT_EQ(pairOf("_clyhj", "ck", periodKey, {"s1", "a ", "001"}), "1/10");
}

} // namespace

MORVANE_DB_SUITE(BillRules);
