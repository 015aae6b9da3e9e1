// What the out-store, move and profit-and-loss entry windows ask of the database: costing
// from the stock on hand, the stock checks with the credit of a bill opened for change, the
// right to issue negative quantities, batches and their expiry, loading a stored bill and
// the print data of the three kinds.
#include "BillTestSupport.h"

#include "fun_BillSave.h"
#include "fun_InStore.h"
#include "fun_StockBillData.h"
#include "fun_StockLine.h"
#include "fun_StockQuery.h"
#include "fun_indecrease.h"
#include "fun_move.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <QDate>

using billtest::BillDbTest;

namespace {

// Drives the stock line calculator, the bill saves, the loaders and the print builders straight
// against the database, with no window open. Each test starts from the same receipt, 10 of 001 and
// 10 of 002 in store room 01. A test then usually types a quantity through the calculator, which
// fills the cells and the record, saves or checks that record, and judges the stored rows or the
// totals. Order matters: the calculator needs its store room before a quantity is applied, and a
// bill opened for change must be credited before it is costed again. The batch and negative stock
// switches are globals that a test sets for itself.
class StockBillEntry : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        // A fatal failure or a skip in the base set-up only returns from that function, so it is
        // asked for here; otherwise the receipt would be saved without a database to take it.
        if (HasFatalFailure() || IsSkipped())
            return;
        // 10 of 001 for 100.00 in store room 01 (batch P1 at position A), 10 of 002 for 55.00.
        TInStoreRecords in;
        *in.Add() = inLine("R1", "20230102", "01", "A", "001", "P1", 10, 100);
        *in.Add() = inLine("R1", "20230102", "01", "A", "002", "", 10, 55);
        ASSERT_TRUE(SaveInStoreBill(MainConnection(), in, false, {}, false).ok());
        // 001 gets a second unit worth 5 of the first, a tax rate of 13 and a last price of 9.50.
        // That price differs from the 10.00 a unit the stock is worth, so a test can tell which of
        // the two a cost came from.
        main().run("update tb202301_clda set f_jldw2='箱',f_dwbl2=5,f_clsl=13,f_zhjj=9.5 where f_clbm='001'");
    }

    // An out-store line of the material as the window fills it on a pick.
    static ToutStoreRecord picked(const QString &material)
    {
        ToutStoreRecord l = outLine("C1", "20230110", "01", "A", material, "", 0, 0);
        l.f_jldw1 = QStringLiteral("个");
        // The line starts without a quantity, so what a test later finds in it was put there by
        // ApplyQuantity.
        l.f_sl = l.f_bzsl = 0;
        return l;
    }
};

TEST_P(StockBillEntry, CostedLinesSaveAndTheTotalsEqualTheRecount)
{
    TStockLineCalc calc(slOutStore, MainConnection());
    calc.Store = QStringLiteral("01");
    ToutStoreRecords out;
    ToutStoreRecord *a = out.Add();
    *a = picked("001");
    TStockLineCells cells;
    ASSERT_TRUE(calc.ApplyQuantity(StockLineRef(*a), cells, QStringLiteral("4")));
    // The price is the value on hand over the quantity on hand, 100.00 / 10, not the last price of
    // 9.50. The calculator also notes in f_kcsl the 10 on hand.
    EXPECT_EQ(cells.price, QStringLiteral("10.00"));
    EXPECT_DOUBLE_EQ(a->f_kcsl, 10);
    ToutStoreRecord *b = out.Add();
    *b = picked("002");
    TStockLineCells cellsB;
    ASSERT_TRUE(calc.ApplyQuantity(StockLineRef(*b), cellsB, QStringLiteral("10")));
    EXPECT_EQ(cellsB.amount, QStringLiteral("55.00")); // the whole stock
    // -1 means that no line goes beyond the stock; otherwise the result is the index of the
    // offending line. Both lines are unsaved here, so the 10 of 002 still cover the 10 taken.
    EXPECT_EQ(calc.FirstLineBeyondStock({StockLineRef(*a), StockLineRef(*b)}), -1);
    ASSERT_TRUE(SaveOutStoreBill(MainConnection(), out, {}).ok());
    expectOnHandMatchesRecount(QStringLiteral("after the requisition"));
    EXPECT_EQ(pairOf("_clyhj", "ck", {"f_ckbm", "f_cwbm", "f_clbm"}, {"01", "A", "002"}), "10/55");

    // Nothing left of 002: the next line is offered the last price.
    main().run("update tb202301_clda set f_zhjj=6.25 where f_clbm='002'");
    // This line is never added to the bill or saved. With no quantity on hand there is no unit
    // cost to work out, so the last price stands in, and the check on Enter fails because 1 is
    // more than 0.
    ToutStoreRecord c = picked("002");
    c.f_zhjj = 6.25;
    TStockLineCells cellsC;
    ASSERT_TRUE(calc.ApplyQuantity(StockLineRef(c), cellsC, QStringLiteral("1")));
    EXPECT_EQ(cellsC.price, QStringLiteral("6.25"));
    EXPECT_FALSE(calc.EnterCheckPasses(StockLineRef(c)));

    // A loss of half what is left and a move of the rest, both costed from stock.
    TStockLineCalc pl(slProfitLoss, MainConnection());
    pl.Store = QStringLiteral("01");
    TsyStoreRecords loss;
    TsyStoreRecord *s = loss.Add();
    *s = plLine("S1", "20230111", "01", "A", "001", "", 0, 0);
    // The direction carries the sign: the quantity is typed as a plain 3, the cost comes to 3 x
    // 10.00, and the record holds -30.
    s->f_syfx = g_sLossText;
    TStockLineCells cs;
    ASSERT_TRUE(pl.ApplyQuantity(StockLineRef(*s), cs, QStringLiteral("3")));
    EXPECT_DOUBLE_EQ(s->f_je, -30);
    ASSERT_TRUE(SaveProfitLossBill(MainConnection(), loss, {}).ok());
    // The kind is fixed when the calculator is made, so each bill kind gets its own. The loss must
    // be saved first: of the 6 left worth 60 it takes 3, and the move then finds 3 worth 30.
    TStockLineCalc mover(slMove, MainConnection());
    mover.Store = QStringLiteral("01");
    TmoveStoreRecords move;
    TmoveStoreRecord *m = move.Add();
    *m = moveLine("Y1", "20230112", "01", "A", "02", "", "001", "", 0, 0);
    TStockLineCells cm;
    ASSERT_TRUE(mover.ApplyQuantity(StockLineRef(*m), cm, QStringLiteral("3")));
    EXPECT_EQ(cm.amount, QStringLiteral("30.00"));
    EXPECT_TRUE(mover.EnterCheckPasses(StockLineRef(*m)));
    ASSERT_TRUE(SaveMoveBill(MainConnection(), move, {}).ok());
    // 4 issued, 3 lost and 3 moved use up the 10 of 001 in store room 01.
    EXPECT_DOUBLE_EQ(GetStockAmount(MainConnection(), false, "01", "001", ""), 0);
    expectOnHandMatchesRecount(QStringLiteral("after the loss and the move"));
}

TEST_P(StockBillEntry, TheCheckBeforeSavingSumsLinesOfOneMaterialAndBatch)
{
    // With batches on, the stock is checked by batch as well as by material, which the change of
    // batch below relies on.
    g_bBatch = true;
    TStockLineCalc calc(slOutStore, MainConnection());
    calc.Store = QStringLiteral("01");
    ToutStoreRecords out;
    for (int i = 0; i < 2; ++i) {
        ToutStoreRecord *l = out.Add();
        *l = picked("001");
        l->f_pc = QStringLiteral("P1");
        TStockLineCells cells;
        ASSERT_TRUE(calc.ApplyQuantity(StockLineRef(*l), cells, QStringLiteral("6")));
        // The check on Enter looks at one line alone: 6 of 10 fits both times, although the two
        // together want 12.
        EXPECT_TRUE(calc.EnterCheckPasses(StockLineRef(*l))); // each passes on its own
    }
    // The references point at the records in the bill, so the batch changed below is seen without
    // building the list again.
    const QList<TStockLineRef> refs{StockLineRef(*out.GetItem(0)), StockLineRef(*out.GetItem(1))};
    // 6 + 6 = 12 exceeds the 10 of P1, and the index given is that of the first line of the
    // material and batch, not of the line that tips the sum.
    EXPECT_EQ(calc.FirstLineBeyondStock(refs), 0);
    out.GetItem(1)->f_pc = QStringLiteral("P2"); // another batch: the first fits, the second has none
    EXPECT_EQ(calc.FirstLineBeyondStock(refs), 1);
    // Where negative stock is allowed, the same lines give no offender at all.
    g_bNegativeStock = true;
    EXPECT_EQ(calc.FirstLineBeyondStock(refs), -1);
}

TEST_P(StockBillEntry, ABillOpenedForChangeIsCreditedOnlyWhereItWasStored)
{
    ToutStoreRecords stored;
    *stored.Add() = outLine("C1", "20230110", "01", "A", "001", "", 6, 60);
    // No calculator has touched this line, so its quantity on hand is filled in by hand.
    stored.GetItem(0)->f_kcsl = 10;
    ASSERT_TRUE(SaveOutStoreBill(MainConnection(), stored, {}).ok()); // 4 of 001 left in 01

    ToutStoreRecords loaded;
    ASSERT_TRUE(LoadBillForChange(MainConnection(), QStringLiteral("C1"), loaded));
    TStockLineCalc calc(slOutStore, MainConnection());
    calc.Store = QStringLiteral("01");
    // Credits what C1 stored, 6 worth 60, for costing and checking. With the 4 worth 40 still on
    // hand that gives back the 10 worth 100 from before the bill.
    calc.CreditStoredBill(MainConnection(), QStringLiteral("_clck"), QStringLiteral("C1"));
    ToutStoreRecord &l = *loaded.GetItem(0);
    // f_ysl keeps the quantity the bill was stored with, apart from the one about to be typed.
    EXPECT_DOUBLE_EQ(l.f_ysl, 6);
    TStockLineCells cells;
    // The cost is that of the stock before the bill took from it, also when the last price
    // has moved: the whole 10 take the whole 100.00.
    main().run("update tb202301_clda set f_zhjj=99 where f_clbm='001'");
    ASSERT_TRUE(calc.ApplyQuantity(StockLineRef(l), cells, QStringLiteral("10")));
    EXPECT_EQ(cells.price, QStringLiteral("10.00"));
    EXPECT_EQ(cells.amount, QStringLiteral("100.00"));
    EXPECT_DOUBLE_EQ(l.f_kcsl, 4); // on hand as the totals hold it
    ASSERT_TRUE(calc.ApplyQuantity(StockLineRef(l), cells, QStringLiteral("9")));
    EXPECT_TRUE(calc.EnterCheckPasses(StockLineRef(l))); // 4 on hand + 6 stored
    EXPECT_EQ(calc.FirstLineBeyondStock({StockLineRef(l)}), -1);
    // The hint counts the credit in, 4 + 6 = 10.00, while f_kcsl stays at the 4 of the totals.
    EXPECT_EQ(calc.StockHint(StockLineRef(l)), QStringLiteral("提示：库存数量为：10.00个\r当前录入的标准数量为：9.00个"));

    // The same line turned into another material gets no credit of the stored 001.
    l.f_clbm = QStringLiteral("002");
    // 11 is chosen to fall between the two outcomes: 002 has 10 on hand, so 11 is refused, but a
    // credit of 6 wrongly given to it would make 16 and let it through.
    ASSERT_TRUE(calc.ApplyQuantity(StockLineRef(l), cells, QStringLiteral("11")));
    EXPECT_FALSE(calc.EnterCheckPasses(StockLineRef(l)));
    EXPECT_EQ(calc.FirstLineBeyondStock({StockLineRef(l)}), 0);
    // Nor from another store room.
    l.f_clbm = QStringLiteral("001");
    // Only the calculator's store room changes. 02 holds no 001, so a single unit already fails
    // unless the credit of 01 leaks across.
    calc.Store = QStringLiteral("02");
    ASSERT_TRUE(calc.ApplyQuantity(StockLineRef(l), cells, QStringLiteral("1")));
    EXPECT_FALSE(calc.EnterCheckPasses(StockLineRef(l)));
}

TEST_P(StockBillEntry, ALossOpenedForChangeIsCostedFromTheStockBeforeIt)
{
    // The loss below empties the stock, so without the credit the calculator would have nothing to
    // cost from and would offer this 99.
    main().run("update tb202301_clda set f_zhjj=99 where f_clbm='001'");
    TsyStoreRecords loss;
    *loss.Add() = plLine("S1", "20230111", "01", "A", "001", "", -10, -100); // the whole stock
    ASSERT_TRUE(SaveProfitLossBill(MainConnection(), loss, {}).ok());
    TsyStoreRecords loaded;
    ASSERT_TRUE(LoadBillForChange(MainConnection(), QStringLiteral("S1"), loaded));
    TStockLineCalc calc(slProfitLoss, MainConnection());
    calc.Store = QStringLiteral("01");
    calc.CreditStoredBill(MainConnection(), QStringLiteral("_clsy"), QStringLiteral("S1"));
    TsyStoreRecord &l = *loaded.GetItem(0);
    TStockLineCells cells;
    ASSERT_TRUE(calc.ApplyQuantity(StockLineRef(l), cells, QStringLiteral("10")));
    EXPECT_EQ(cells.price, QStringLiteral("10.00")); // not the last price
    EXPECT_EQ(cells.amount, QStringLiteral("100.00"));
    // The cells show the loss without a sign, 10 and 100.00, while the record keeps the amount
    // negative.
    EXPECT_DOUBLE_EQ(l.f_je, -100);
    // The pair marks this as a change of S1. The stored loss has to be given back before the new
    // one is taken, or the same 10 would leave the stock twice.
    ASSERT_TRUE(SaveProfitLossBill(MainConnection(), loaded, {true, QStringLiteral("S1")}).ok());
    EXPECT_DOUBLE_EQ(GetStockAmount(MainConnection(), false, "01", "001", ""), 0);
    expectOnHandMatchesRecount(QStringLiteral("after the change"));
}

TEST_P(StockBillEntry, NegativeIssuesNeedTheRightAndANegativeMoveIsRefused)
{
    // Three states of the right: granted, denied and null. Null counts as denied, and so does an
    // operator who has no row.
    main().run("insert into tb202301_czyda(f_czybm,f_czymc,f_ck) values('K1','甲','1'),('K2','乙','0'),('K3','丙',null)");
    EXPECT_TRUE(OperatorMayIssueNegative(MainConnection(), QStringLiteral("K1")));
    EXPECT_FALSE(OperatorMayIssueNegative(MainConnection(), QStringLiteral("K2")));
    EXPECT_FALSE(OperatorMayIssueNegative(MainConnection(), QStringLiteral("K3")));
    EXPECT_FALSE(OperatorMayIssueNegative(MainConnection(), QStringLiteral("nobody")));

    // Negative stock is allowed here so that the refusal can only come from the sign of the moved
    // quantity.
    g_bNegativeStock = true;
    TmoveStoreRecords move;
    *move.Add() = moveLine("Y1", "20230112", "02", "", "01", "A", "001", "", -3, -30);
    const TServiceResult refusal = SaveMoveBill(MainConnection(), move, {});
    EXPECT_EQ(refusal.status, TServiceResult::Refused);
    EXPECT_EQ(refusal.message, QStringLiteral("材料“材料001”的移库数量为负值，不能移库！"));
    EXPECT_EQ(count("select count(*) from tb202301_clyk"), 0);
}

TEST_P(StockBillEntry, BatchesOfAStoreRoomAndTheirExpiry)
{
    TInStoreRecords in;
    *in.Add() = inLine("R2", "20230103", "01", "B", "001", "P2", 1, 10);
    in.GetItem(0)->f_scrq = QStringLiteral("20230101");
    // A shelf life of 0 days means the batch does not expire, which the check far in 2030 relies
    // on.
    in.GetItem(0)->f_bzq = 0;
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), in, false, {}, false).ok());
    // With the flag off, the batches of all positions are listed; with it on, only those at the
    // given position. 002 was received without a batch, so its list is empty rather than holding
    // one blank entry.
    EXPECT_EQ(GetStoreBatches(MainConnection(), "01", "001", "", false), (QStringList{"P1", "P2"}));
    EXPECT_EQ(GetStoreBatches(MainConnection(), "01", "001", "B", true), QStringList{"P2"});
    EXPECT_TRUE(GetStoreBatches(MainConnection(), "01", "002", "", false).isEmpty());
    // P1 was made 20221201 with 90 days of shelf life: good until 20230301.
    EXPECT_FALSE(IsBatchExpired(MainConnection(), "01", "001", "A", "P1", QDate(2023, 3, 1)));
    // The last good day still counts as good: 90 days from 20221201 is 20230301, and the batch
    // expires the day after.
    EXPECT_TRUE(IsBatchExpired(MainConnection(), "01", "001", "A", "P1", QDate(2023, 3, 2)));
    EXPECT_FALSE(IsBatchExpired(MainConnection(), "01", "001", "B", "P2", QDate(2030, 1, 1))); // no shelf life
    EXPECT_EQ(GetBatchDates(MainConnection(), "01", "P1", "001", "A"), QStringLiteral("20221201,90"));
    EXPECT_EQ(GetBatchDates(MainConnection(), "01", "P9", "001", "A"), QString());
}

TEST_P(StockBillEntry, LoadedBillsAndTheirPrintData)
{
    g_bBatch = true;
    main().run("insert into tb202301_cklxda(f_cklxbm,f_cklxmc,f_bz) values(77,'生产领用','')");
    // A second tax rate, so that a total worked out from one line's rate for the whole bill would
    // show.
    main().run("update tb202301_clda set f_clsl=17 where f_clbm='002'");
    g_bNegativeStock = true;
    // Another 10 of 001 in batch P1 (at the last price 9.5), so that the 10 taken at 20.00 leave
    // the rest a value.
    TInStoreRecords more;
    *more.Add() = inLine("R9", "20230102", "01", "A", "001", "P1", 10, 95);
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), more, false, {}, false).ok());
    ToutStoreRecords out;
    ToutStoreRecord *a = out.Add();
    *a = outLine("C7", "20230110", "01", "A", "001", "P1", 2, 20);
    a->f_jldw = QStringLiteral("箱");
    // 2 boxes of 5 are 10 in the standard unit. The stock goes by this figure, and f_ysl below
    // comes back as 10, not 2.
    a->f_bzsl = 10;
    a->f_cklxbm = 77;
    *out.Add() = outLine("C7", "20230110", "01", "A", "002", "", 1, 6);
    ASSERT_TRUE(SaveOutStoreBill(MainConnection(), out, {}).ok());

    ToutStoreRecords loaded;
    EXPECT_FALSE(LoadBillForChange(MainConnection(), QStringLiteral("C8"), loaded));
    ASSERT_TRUE(LoadBillForChange(MainConnection(), QStringLiteral("C7"), loaded));
    ASSERT_EQ(loaded.GetCount(), 2);
    const ToutStoreRecord &l0 = *loaded.GetItem(0);
    // The position of the unit is found on loading: the box is the second unit of 001.
    EXPECT_EQ(l0.f_dwxh, 2);
    EXPECT_DOUBLE_EQ(l0.f_ysl, 10);
    EXPECT_DOUBLE_EQ(l0.f_zhjj, 9.5);
    EXPECT_EQ(l0.f_cklxmc, QStringLiteral("生产领用"));
    EXPECT_EQ(l0.f_bmmc, QStringLiteral("生产部"));
    EXPECT_EQ(l0.f_ckmc, QStringLiteral("原料库"));
    EXPECT_DOUBLE_EQ(l0.f_sj, 2.6);                  // 13 % of 20
    EXPECT_DOUBLE_EQ(loaded.GetItem(1)->f_sj, 1.02); // 17 % of 6

    TOutStorePrintHead h;
    h.number = QStringLiteral("C7");
    h.amountTotal = QStringLiteral("26.00");
    const QStringList head = OutStorePrintHead(h, loaded);
    ASSERT_EQ(head.size(), 24);
    // The lines' own tax, not the first line's rate over the whole bill (26.00 x 13 %).
    EXPECT_EQ(head[17], QStringLiteral("价税总计：29.62"));
    EXPECT_EQ(head[18], QStringLiteral("去税总计：26.00"));
    // 2.60 + 1.02 = 3.62, which on top of 26.00 gives 29.62; 13 % over the whole bill would have
    // given 3.38.
    EXPECT_EQ(head[19], QStringLiteral("税金总计：3.62"));
    const QList<QStringList> rows = OutStorePrintLines(MainConnection(), loaded);
    ASSERT_EQ(rows.size(), 2);
    ASSERT_EQ(rows[0].size(), 20);
    EXPECT_EQ(rows[0][6], QStringLiteral("箱"));
    EXPECT_EQ(rows[0][8], QStringLiteral("10.00"));
    EXPECT_EQ(rows[0][13], QStringLiteral("13"));
    EXPECT_EQ(rows[0][16], QStringLiteral("2022.12.01"));
    EXPECT_EQ(rows[0][17], QStringLiteral("90"));
    EXPECT_EQ(rows[0][18], QStringLiteral("P1"));

    // A move: 24 head rows, 17 columns.
    TmoveStoreRecords move;
    *move.Add() = moveLine("Y7", "20230112", "01", "A", "02", "", "001", "P1", 1, 10);
    ASSERT_TRUE(SaveMoveBill(MainConnection(), move, {}).ok());
    TmoveStoreRecords movedBack;
    ASSERT_TRUE(LoadBillForChange(MainConnection(), QStringLiteral("Y7"), movedBack));
    EXPECT_EQ(movedBack.GetItem(0)->f_ycckmc, QStringLiteral("原料库"));
    EXPECT_EQ(movedBack.GetItem(0)->f_yrckmc, QStringLiteral("成品库"));
    TMovePrintHead mh;
    mh.operatorCode = QStringLiteral("ADMIN");
    mh.amountTotal = QStringLiteral("10.00");
    const QStringList moveHead = MovePrintHead(mh, movedBack);
    ASSERT_EQ(moveHead.size(), 24);
    EXPECT_EQ(moveHead[5], QStringLiteral("ADMIN"));
    // 10.00 and its 13 % tax, 1.30.
    EXPECT_EQ(moveHead[18], QStringLiteral("价税总计：11.30"));
    const QList<QStringList> moveRows = MovePrintLines(movedBack);
    ASSERT_EQ(moveRows[0].size(), 17);
    EXPECT_EQ(moveRows[0][12], QStringLiteral("10.00"));
    EXPECT_EQ(moveRows[0][16], QStringLiteral("P1"));

    // Profit and loss: a loss prints negative, a surplus positive; type 9 stays 9.
    TsyStoreRecords pl;
    *pl.Add() = plLine("S7", "20230113", "01", "A", "001", "P1", -2, -20);
    *pl.Add() = plLine("S7", "20230113", "01", "A", "002", "", 1, 6);
    pl.GetItem(0)->f_sylx = pl.GetItem(1)->f_sylx = 9;
    ASSERT_TRUE(SaveProfitLossBill(MainConnection(), pl, {}).ok());
    TsyStoreRecords plBack;
    ASSERT_TRUE(LoadBillForChange(MainConnection(), QStringLiteral("S7"), plBack));
    EXPECT_EQ(plBack.GetItem(0)->f_syfx, g_sLossText);
    EXPECT_EQ(plBack.GetItem(1)->f_syfx, g_sSurplusText);
    EXPECT_EQ(plBack.GetItem(0)->f_sylx, 9);
    EXPECT_EQ(ProfitLossTypeName(9), QStringLiteral("自动转损溢"));
    EXPECT_EQ(ProfitLossTypeName(3), QStringLiteral("其它损溢"));
    EXPECT_EQ(ProfitLossTypeNames().at(3), QStringLiteral("其它损溢"));
    TProfitLossPrintHead ph;
    ph.amountTotal = QStringLiteral("26.00");
    const QStringList plHead = ProfitLossPrintHead(ph, plBack);
    ASSERT_EQ(plHead.size(), 19);
    EXPECT_EQ(plHead[13], QStringLiteral("价税总计：29.62"));
    // The tax of the loss is added by its size, 2.60 + 1.02, although the line itself is negative;
    // with signs it would come to -1.58.
    EXPECT_EQ(plHead[15], QStringLiteral("税金总计：3.62"));
    const QList<QStringList> plRows = ProfitLossPrintLines(plBack);
    ASSERT_EQ(plRows[0].size(), 18);
    EXPECT_EQ(plRows[0][7], QStringLiteral("-2.00"));
    EXPECT_EQ(plRows[0][12], QStringLiteral("-20.00"));
    EXPECT_EQ(plRows[1][12], QStringLiteral("6.00"));
    EXPECT_EQ(plRows[0][16], g_sLossText);
    // The entry cell shows the loss as a plain 2.00 where the print shows -2.00, because in the
    // window the direction beside it tells the sign.
    EXPECT_EQ(StockLineCells(slProfitLoss, StockLineRef(*plBack.GetItem(0))).quantity, QStringLiteral("2.00"));
}

// The tests are parameterized, so they need the suite instantiated to run at all.
MORVANE_DB_SUITE(StockBillEntry);

} // namespace
