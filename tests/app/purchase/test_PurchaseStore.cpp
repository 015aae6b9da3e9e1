// Purchase-side storage on both database kinds: stepping through bills by date and code
// prefix, the exists check and the highest number, numbering, who may change a bill, and the
// order save (duplicate numbers, retired generations, the taken flag of a changed order).
#include "PurchaseTestSupport.h"

#include "Registry.h"
#include "fun_BillLedger.h"
#include "fun_BillNumber.h"
#include "fun_PurchaseLoad.h"
#include "fun_PublicUnit.h"
#include "fun_PurchaseStore.h"
#include "var_GlobeUnit.h"

using purchtest::kPeriod;
using purchtest::PurchaseDbTest;
using purchtest::Snapshot;

namespace {

// Adds nothing to PurchaseDbTest; the name of its own lets MORVANE_DB_SUITE further down start
// these tests as one suite.
class PurchaseStore : public PurchaseDbTest {};

// The five receipts are chosen so that a wrong filter shows as a wrong number: 0010 is the highest
// in January but gets deleted, 0004 lies in March, and 1012 of bill 0003 holds "01" without
// starting with it.
TEST_P(PurchaseStore, FindersStepByNumberWithinDatesAndCodePrefix)
{
    // Receipts filter by their department, orders by their store room.
    for (const auto &[number, date, dept] : {std::tuple{"0001", "20230105", "01"},
                                             {"0002", "20230110", "0101"},
                                             {"0003", "20230120", "1012"},
                                             {"0010", "20230125", "01"},
                                             {"0004", "20230301", "01"}})
        ASSERT_TRUE(SaveMoneyBill(
                        MainConnection(), pkGathering,
                        money(QString::fromLatin1(number), QString::fromLatin1(date), QString::fromLatin1(dept), QStringLiteral("K1"), 10),
                        {})
                        .ok());
    // Deleted only after all five are stored. Its date and department still fit the January search
    // with prefix 01, so a finder that overlooked the deletion would answer 0010 where 0003 or
    // 0002 is expected.
    ASSERT_TRUE(purchtest::deleteLoaded(pkGathering, QStringLiteral("0010")).ok());

    // The finder runs while the table is being built, so result already holds its answer when the
    // loop starts. "" stands for no bill found; Qt compares a null and an empty QString as equal,
    // so either passes.
    struct Case {
        const char *what;
        QString result;
        const char *expected;
    };
    // Both limits are year, month and day as eight digits, so comparing them as text gives date
    // order.
    const QString from = QStringLiteral("20230101"), to = QStringLiteral("20230131");
    // Stepping stays inside the same limits as first and last: from 0003 the next live receipt
    // would be 0004, but its date 20230301 is past the end, so the answer is empty. The highest
    // number takes no dates and therefore does reach 0004, though still not the deleted 0010.
    const Case cases[] = {
        {"first, all codes", FindFirstPurchaseBill(MainConnection(), pkGathering, kPeriod, from, to, QString()), "0001"},
        {"last skips the deleted 0010 and the March bill",
         FindLastPurchaseBill(MainConnection(), pkGathering, kPeriod, from, to, QString()), "0003"},
        {"prefix 01 takes 01 and 0101, not 1012",
         FindLastPurchaseBill(MainConnection(), pkGathering, kPeriod, from, to, QStringLiteral("01")), "0002"},
        {"prefix 10", FindFirstPurchaseBill(MainConnection(), pkGathering, kPeriod, from, to, QStringLiteral("10")), "0003"},
        {"next from 0001 with prefix 01",
         FindNextPurchaseBill(MainConnection(), pkGathering, kPeriod, QStringLiteral("0001"), from, to, QStringLiteral("01")), "0002"},
        {"next from the last", FindNextPurchaseBill(MainConnection(), pkGathering, kPeriod, QStringLiteral("0003"), from, to, QString()),
         ""},
        {"prior from the first", FindPriorPurchaseBill(MainConnection(), pkGathering, kPeriod, QStringLiteral("0001"), from, to, QString()),
         ""},
        {"prior from 0003", FindPriorPurchaseBill(MainConnection(), pkGathering, kPeriod, QStringLiteral("0003"), from, to, QString()),
         "0002"},
        {"a percent sign is a character", FindFirstPurchaseBill(MainConnection(), pkGathering, kPeriod, from, to, QStringLiteral("%")), ""},
        {"empty range",
         FindFirstPurchaseBill(MainConnection(), pkGathering, kPeriod, QStringLiteral("20230201"), QStringLiteral("20230228"), QString()),
         ""},
        {"highest live without dates", GetMaxPurchaseBillNumber(MainConnection(), pkGathering, QString()), "0004"},
        {"highest live of prefix 10", GetMaxPurchaseBillNumber(MainConnection(), pkGathering, QStringLiteral("10")), "0003"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.result, QString::fromLatin1(c.expected)) << c.what;
    // The check sees live bills of one kind only: 0003 is a live receipt, 0010 a deleted one, and
    // 0003 as an order was never stored although a receipt has that number.
    EXPECT_TRUE(PurchaseBillNumberExists(MainConnection(), pkGathering, kPeriod, QStringLiteral("0003")));
    EXPECT_FALSE(PurchaseBillNumberExists(MainConnection(), pkGathering, kPeriod, QStringLiteral("0010")));
    EXPECT_FALSE(PurchaseBillNumberExists(MainConnection(), pkIndent, kPeriod, QStringLiteral("0003")));
    // The period is part of the table names, as in tb202301_skmx. A malformed one has to raise an
    // error; an empty answer would look like a search that found no bill.
    EXPECT_THROW(FindFirstPurchaseBill(MainConnection(), pkGathering, QStringLiteral("2023'1"), from, to, QString()), mv::DbError);
}

// The database kind is handed over as an argument instead of being read from the connection, so
// both numbering rules are exercised on whichever database the test runs.
TEST_P(PurchaseStore, OrderAndPaymentNumbersFollowTheTableOrTheCounter)
{
    // Handed to every propose and advance call below and expected to be still empty at the end.
    QString notKept;
    // Stores a one-line order under the given number. The ASSERT returns from the lambda only, so
    // after a failed save the test runs on and the next proposal is wrong as well.
    const auto order = [this](const char *number) {
        ASSERT_TRUE(SaveIndentBill(MainConnection(),
                                   bill({orderLine(QString::fromLatin1(number), QStringLiteral("01"), QStringLiteral("001"), 1, 1)}), {})
                        .ok());
    };
    // With no order stored the proposal starts at 1, padded to twelve digits.
    EXPECT_EQ(ProposePurchaseBillNumber(MainConnection(), pkIndent, mv::DbKind::Sqlite, notKept), QStringLiteral("000000000001"));
    order("99");
    // The successor carries into a new digit: 99 becomes 100 and does not wrap to 00.
    EXPECT_EQ(ProposePurchaseBillNumber(MainConnection(), pkIndent, mv::DbKind::Sqlite, notKept), QStringLiteral("100"));
    order("00000099");
    // The wider number decides: 00000099 has eight characters against two, and its successor keeps
    // that width with the leading zeros.
    EXPECT_EQ(ProposePurchaseBillNumber(MainConnection(), pkIndent, mv::DbKind::Sqlite, notKept), QStringLiteral("00000100"));
    // A widest number that ends in a letter has no successor and is passed over; "99" is not
    // above "00000099" although it sorts after it as text.
    order("0000000A");
    EXPECT_EQ(ProposePurchaseBillNumber(MainConnection(), pkIndent, mv::DbKind::Sqlite, notKept), QStringLiteral("00000100"));
    order("ZZ000123");
    // Only the digits at the end are counted up, the letters in front stay. ZZ000123 is as wide as
    // 00000099 and sorts above it, so it now leads.
    EXPECT_EQ(ProposePurchaseBillNumber(MainConnection(), pkIndent, mv::DbKind::Sqlite, notKept), QStringLiteral("ZZ000124"));
    ASSERT_TRUE(purchtest::deleteLoaded(pkIndent, QStringLiteral("ZZ000123")).ok());
    // A deleted order no longer counts, so the proposal falls back to the successor of 00000099.
    EXPECT_EQ(ProposePurchaseBillNumber(MainConnection(), pkIndent, mv::DbKind::Sqlite, notKept), QStringLiteral("00000100"));
    order("ZZ999999");
    // When the digits are used up the number grows by one place, from eight characters to nine,
    // and the prefix is left alone.
    EXPECT_EQ(ProposePurchaseBillNumber(MainConnection(), pkIndent, mv::DbKind::Sqlite, notKept), QStringLiteral("ZZ1000000"));
    ASSERT_TRUE(purchtest::deleteLoaded(pkIndent, QStringLiteral("ZZ999999")).ok());

    // The server database takes the station counter; receipts always do; invoices have none.
    EXPECT_EQ(ProposePurchaseBillNumber(MainConnection(), pkIndent, mv::DbKind::Postgres, notKept), QStringLiteral("00000001"));
    // An empty return means the counter was written. Each kind has a counter of its own: the order
    // counter above still gave 00000001, and the receipts get S0042 below.
    ASSERT_EQ(WriteNextBillNumber(bnPayment, QStringLiteral("P0007")), QString());
    EXPECT_EQ(ProposePurchaseBillNumber(MainConnection(), pkPayment, mv::DbKind::Postgres, notKept), QStringLiteral("P0007"));
    // The same payment kind under the file database's rule ignores the stored P0007 and looks at
    // the payment table, which is empty here.
    EXPECT_EQ(ProposePurchaseBillNumber(MainConnection(), pkPayment, mv::DbKind::Sqlite, notKept), QStringLiteral("000000000001"));
    ASSERT_EQ(WriteNextBillNumber(bnGathering, QStringLiteral("S0042")), QString());
    // Proposed from the counter although the file database is named, unlike the payment just
    // above.
    EXPECT_EQ(ProposePurchaseBillNumber(MainConnection(), pkGathering, mv::DbKind::Sqlite, notKept), QStringLiteral("S0042"));
    EXPECT_EQ(ProposePurchaseBillNumber(MainConnection(), pkInvoice, mv::DbKind::Postgres, notKept), QString());

    // After a save: the successor, stored for the next bill unless a stored one was changed.
    EXPECT_EQ(AdvancePurchaseBillNumber(pkIndent, QStringLiteral("00000199"), false, notKept), QStringLiteral("00000200"));
    EXPECT_EQ(StoredNextBillNumber(bnIndent).value_or(QString()), QStringLiteral("00000200"));
    // The third argument true stands for a changed stored bill: the caller still gets the
    // successor 00000301, but the counter must stay at 00000200, or changing an old bill would
    // move the numbering of new ones.
    EXPECT_EQ(AdvancePurchaseBillNumber(pkIndent, QStringLiteral("00000300"), true, notKept), QStringLiteral("00000301"));
    EXPECT_EQ(StoredNextBillNumber(bnIndent).value_or(QString()), QStringLiteral("00000200"));
    // A number without digits at its end has no successor and comes back as it is.
    EXPECT_EQ(AdvancePurchaseBillNumber(pkIndent, QStringLiteral("AB"), false, notKept), QStringLiteral("AB"));
    EXPECT_EQ(notKept, QString());
}

// Follows one order number through save, change, delete and reuse, counting live rows (f_scbz '0')
// and deleted rows (f_scbz '1') at each stage.
TEST_P(PurchaseStore, OrderSaveRefusesLiveNumbersAndKeepsOneDeletedGeneration)
{
    const QString n = QStringLiteral("00000001");
    TInStoreRecords first = bill({orderLine(n, QStringLiteral("01"), QStringLiteral("001"), 2, 20),
                                  orderLine(n, QStringLiteral("01"), QStringLiteral("002"), 3, 30)});
    ASSERT_TRUE(SaveIndentBill(MainConnection(), first, {}).ok());
    // The empty edit state declares a new bill, so a live bill of the same number is a clash. A
    // change of that bill passes the state from purchtest::changing instead.
    const TServiceResult again = SaveIndentBill(MainConnection(), first, {});
    EXPECT_EQ(again.status, TServiceResult::Refused);
    EXPECT_EQ(again.message, QStringLiteral("材料采购订单内存在相同单据号"));

    // Counts lines, not bills: the first version has two lines and the second has one, so the
    // count also tells which version is in which generation.
    const auto rows = [this, &n](const char *generation) {
        return count(QStringLiteral("select count(*) from tb202301_cgddmx where f_djh=? and f_scbz=?"),
                     {n, QString::fromLatin1(generation)});
    };
    // Changed twice: only the second replaced version stays as the deleted generation.
    TInStoreRecords second = bill({orderLine(n, QStringLiteral("01"), QStringLiteral("003"), 1, 5)});
    ASSERT_TRUE(SaveIndentBill(MainConnection(), second, purchtest::changing(pkIndent, n)).ok());
    ASSERT_TRUE(SaveIndentBill(MainConnection(), first, purchtest::changing(pkIndent, n)).ok());
    EXPECT_EQ(rows("0"), 2);
    EXPECT_EQ(rows("1"), 1);
    // Needs no bill number in the query, as just one deleted row is left in the table. Material
    // 003 shows it came from the second version.
    EXPECT_EQ(text(QStringLiteral("select f_clbm from tb202301_cgddmx where f_scbz='1'")), QStringLiteral("003"));
    // Deleted, then a new order of the same number beside the deleted rows.
    ASSERT_TRUE(purchtest::deleteLoaded(pkIndent, n).ok());
    // Deleting retires the two live lines and removes the older deleted row 003, hence 0 and 2 and
    // not 0 and 3.
    EXPECT_EQ(rows("0"), 0);
    EXPECT_EQ(rows("1"), 2);
    ASSERT_TRUE(SaveIndentBill(MainConnection(), second, {}).ok());
    EXPECT_EQ(rows("0"), 1);
    // Saving a new bill leaves the deleted rows of its number alone; only a change or a delete
    // replaces them.
    EXPECT_EQ(rows("1"), 2);
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from tb202301_cgddmx where f_dnxh=1 and f_scbz='0' and f_dhrq='20230115' and f_rkbz=0")), 1);
}

// A change writes the lines anew, so the taken flag has to be carried over from the replaced ones.
// If it were lost, an order already received would look open again.
TEST_P(PurchaseStore, AChangedOrderKeepsItsTakenFlag)
{
    const QString n = QStringLiteral("00000005");
    ASSERT_TRUE(SaveIndentBill(MainConnection(), bill({orderLine(n, QStringLiteral("01"), QStringLiteral("001"), 2, 20)}), {}).ok());
    // An in-store bill took the order.
    main().run(QStringLiteral("update tb202301_cgddmx set f_rkbz=1 where f_djh=?"), {n});
    TInStoreRecords changed = bill({orderLine(n, QStringLiteral("01"), QStringLiteral("001"), 4, 40),
                                    orderLine(n, QStringLiteral("01"), QStringLiteral("002"), 1, 1)});
    // The remark is cleaned before the save: outer spaces go, the comma becomes a full-width one,
    // and both apostrophes become the same typographic mark, not an opening and closing pair.
    changed.GetItem(0)->f_bz = CleanRemark(QStringLiteral(" 急,件'A' "), TRemarkQuote::Typographic);
    ASSERT_TRUE(SaveIndentBill(MainConnection(), changed, purchtest::changing(pkIndent, n)).ok());
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_cgddmx where f_djh=? and f_scbz='0' and f_rkbz=1"), {n}), 2);
    EXPECT_EQ(text(QStringLiteral("select f_bz from tb202301_cgddmx where f_djh=? and f_dnxh=1 and f_scbz='0'"), {n}),
              QStringLiteral("急，件’A’"));
}

// The answers checked are 1 for may change, -2 for a bill of another maker, and -1 for a bill that
// is not there.
TEST_P(PurchaseStore, OnlyTheMakerOrAnOperatorWithoutStoreRoomMayChangeABill)
{
    // The two operators differ in f_ckbm: OP1 is tied to store room 01, while OP2 has none and may
    // therefore change bills made by others.
    main().run(QStringLiteral("insert into tb202301_czyda(f_czybm,f_czymc,f_ckbm) values('OP1','一号','01'),('OP2','二号','')"));
    TInStoreRecord l = orderLine(QStringLiteral("7"), QStringLiteral("01"), QStringLiteral("001"), 1, 1);
    l.f_zdrbm = QStringLiteral("OP1");
    ASSERT_TRUE(SaveIndentBill(MainConnection(), bill({l}), {}).ok());
    EXPECT_EQ(CheckPurchaseBillEditable(MainConnection(), pkIndent, QStringLiteral("7"), QStringLiteral("OP1")), 1);
    EXPECT_EQ(CheckPurchaseBillEditable(MainConnection(), pkIndent, QStringLiteral("7"), QStringLiteral("OP2")), 1);
    // Once OP2 has a store room, the same question about the same bill turns from 1 to -2.
    main().run(QStringLiteral("update tb202301_czyda set f_ckbm='02' where f_czybm='OP2'"));
    EXPECT_EQ(CheckPurchaseBillEditable(MainConnection(), pkIndent, QStringLiteral("7"), QStringLiteral("OP2")), -2);
    EXPECT_EQ(CheckPurchaseBillEditable(MainConnection(), pkIndent, QStringLiteral("8"), QStringLiteral("OP1")), -1);
    TMoneyBill p = money(QStringLiteral("7"), QStringLiteral("20230105"), QStringLiteral("01"), QStringLiteral("S1"), 5);
    p.maker = QStringLiteral("OP2");
    ASSERT_TRUE(SaveMoneyBill(MainConnection(), pkPayment, p, {}).ok());
    // OP2 has store room 02 by now, so only being the maker can let it through; the lower-case
    // code must still match. The payment shares number 7 with the order, and each kind is looked
    // up for itself.
    EXPECT_EQ(CheckPurchaseBillEditable(MainConnection(), pkPayment, QStringLiteral("7"), QStringLiteral("op2")), 1);
}

// Carries goods from an order and from an in-store bill through the loaders, checking the names
// and figures they add to the stored codes.
TEST_P(PurchaseStore, BillsReadBackWithTheirNamesWithinTheBrowseLimits)
{
    main().run(QStringLiteral("insert into tb202301_clyda(f_clybm,f_clymc,f_bmbm) values('Y1','张三','01')"));
    TInStoreRecords order = bill({orderLine(QStringLiteral("D1"), QStringLiteral("0101"), QStringLiteral("001"), 2, 20),
                                  orderLine(QStringLiteral("D1"), QStringLiteral("0101"), QStringLiteral("002"), 1, 10)});
    // The second line is in another unit than the first; the loader is expected to return it with
    // f_dwxh 2.
    order.GetItem(1)->f_jldw = QStringLiteral("箱");
    ASSERT_TRUE(SaveIndentBill(MainConnection(), order, {}).ok());
    TInStoreRecords read;
    // The number is typed in lower case and still finds D1, and the limit 01 is a prefix that lets
    // store room 0101 through.
    ASSERT_TRUE(LoadIndentLines(MainConnection(), kPeriod, QStringLiteral("d1"), QStringLiteral("01"), QStringLiteral("20230101"),
                                QStringLiteral("20230131"), &read));
    ASSERT_EQ(read.GetCount(), 2);
    EXPECT_EQ(read.GetItem(0)->f_gysmc, QStringLiteral("甲供应商"));
    EXPECT_EQ(read.GetItem(0)->f_ckmc, QStringLiteral("分库"));
    EXPECT_EQ(read.GetItem(0)->f_clymc, QStringLiteral("张三"));
    EXPECT_EQ(read.GetItem(1)->f_dwxh, 2);
    // The amount with tax: 20 plus 2.6, which is 13 percent of it.
    EXPECT_DOUBLE_EQ(read.GetItem(0)->f_hsje, 22.6);
    // Both loads must fail, the first because store room 0101 does not begin with 02, the second
    // because the order is dated before the 11th. They are given the list that is already filled,
    // so the count after them shows it was not emptied.
    EXPECT_FALSE(LoadIndentLines(MainConnection(), kPeriod, QStringLiteral("D1"), QStringLiteral("02"), QString(), QString(), &read));
    EXPECT_FALSE(LoadIndentLines(MainConnection(), kPeriod, QStringLiteral("D1"), QString(), QStringLiteral("20230111"),
                                 QStringLiteral("20230131"), &read));
    EXPECT_EQ(read.GetCount(), 2) << "a load that finds nothing leaves the lines";

    // An in-store bill fills an invoice only when it is live and confirmed.
    main().run(QStringLiteral("insert into "
                              "tb202301_clrk(f_rkrq,f_bmbm,f_clbm,f_gysbm,f_djh,f_dnxh,f_ckbm,f_cwbm,f_sl,f_bzsl,f_jldw,f_dj,f_je,f_clsl,f_"
                              "ywybm,f_scbz,f_qrbz) values"
                              "('20230105','01','001','S2','RK1',1,'02','A1',2,24,'箱',50,100,17,'Y1','0',null),"
                              "('20230105','01','002','S2','RK2',1,'02','',1,1,'个',5,5,17,'Y1','0','1')"));
    TInStoreRecords filled;
    // Both bills are live; they differ in f_qrbz. The null of RK1 lets it fill an invoice, the '1'
    // of RK2 does not.
    ASSERT_TRUE(LoadInStoreBillForInvoice(MainConnection(), QStringLiteral("RK1"), &filled));
    EXPECT_FALSE(LoadInStoreBillForInvoice(MainConnection(), QStringLiteral("RK2"), &filled));
    // Refers to the record inside filled, so it shows RK1 only because the failed load of RK2 left
    // the list as it was. The changes made to the record further down show through it as well.
    const TInStoreRecord &l = *filled.GetItem(0);
    EXPECT_EQ(l.f_ckbm, QStringLiteral("02"));
    EXPECT_EQ(l.f_cwbm, QStringLiteral("A1"));
    EXPECT_EQ(l.f_dwxh, 2);
    EXPECT_DOUBLE_EQ(l.f_bzsl, 24);
    EXPECT_DOUBLE_EQ(l.f_sj, 17);
    // 100 plus the tax of 17 gives 117, and divided by the quantity of 2 that is a unit price with
    // tax of 58.5.
    EXPECT_DOUBLE_EQ(l.f_hsje, 117);
    EXPECT_DOUBLE_EQ(l.f_hsdj, 58.5);
    EXPECT_EQ(l.f_gysmc, QStringLiteral("乙供应商"));

    // Saved as an invoice and read back: the invoice's own rate and tax.
    filled.GetItem(0)->f_djh = QStringLiteral("FP1");
    filled.GetItem(0)->f_rkrq = QStringLiteral("20230107");
    // Rate and tax are moved together from 17 to 13, which fits the amount of 100. The in-store
    // row keeps its 17, so the total of 113 read back below can only come from the invoice's own
    // figures.
    filled.GetItem(0)->f_clsl = 13;
    filled.GetItem(0)->f_sj = 13;
    ASSERT_TRUE(SaveStockInvoice(MainConnection(), filled, {}).ok());
    TInStoreRecords invoice;
    ASSERT_TRUE(LoadInvoiceLines(MainConnection(), kPeriod, QStringLiteral("FP1"), QString(), QString(), QString(), &invoice));
    EXPECT_DOUBLE_EQ(invoice.GetItem(0)->f_clsl, 13);
    EXPECT_DOUBLE_EQ(invoice.GetItem(0)->f_hsje, 113);
    EXPECT_EQ(invoice.GetItem(0)->f_rkrq, QStringLiteral("20230107"));
    EXPECT_EQ(invoice.GetItem(0)->f_ckbm, QStringLiteral("02"));
    // Invoicing the goods does not retire the in-store bill they came from.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clrk where f_djh='RK1' and f_scbz='0'")), 1);
}

MORVANE_DB_SUITE(PurchaseStore);

// A purchase-side bill whose maker is no stored operator (removed on another desktop) is
// refused in plain words, and nothing of it is written; the same bill by a stored operator
// goes in.
struct TMakerGoneCase {
    // Labels the row, so that a failing run can be told by its kind of bill.
    const char *name;
    int kind;
};
const TMakerGoneCase kMakerGoneCases[] = {{"order", pkIndent}, {"invoice", pkInvoice}, {"receipt", pkGathering}, {"payment", pkPayment}};

class PurchaseMakerGone : public PurchaseDbTest {
protected:
    // Saves a small new bill M1 of the given kind, with only the maker left to the caller.
    // Receipts take a customer as partner and payments a supplier; orders and invoices go through
    // line records, where the maker sits in f_zdrbm.
    TServiceResult save(int kind, const QString &maker)
    {
        if (kind == pkGathering || kind == pkPayment) {
            TMoneyBill m = money(QStringLiteral("M1"), QStringLiteral("20230110"), QStringLiteral("01"),
                                 kind == pkGathering ? QStringLiteral("K1") : QStringLiteral("S1"), 10);
            m.maker = maker;
            return SaveMoneyBill(MainConnection(), kind, m, {});
        }
        TInStoreRecord l = kind == pkIndent ? orderLine(QStringLiteral("M1"), QStringLiteral("01"), QStringLiteral("001"), 1, 10)
                                            : invoiceLine(QStringLiteral("M1"), QStringLiteral("20230110"), QStringLiteral("01"),
                                                          QStringLiteral("S1"), QStringLiteral("001"), 1, 10);
        l.f_zdrbm = maker;
        return kind == pkIndent ? SaveIndentBill(MainConnection(), bill({l}), {}) : SaveStockInvoice(MainConnection(), bill({l}), {});
    }
};

TEST_P(PurchaseMakerGone, IsRefusedAndWritesNothing)
{
    const TMakerGoneCase &c = mvtest::currentRow(kMakerGoneCases);
    // Taken before the refused save, so that the comparison covers what the snapshot holds and not
    // just the bill's own table.
    const Snapshot before = snapshot();
    const TServiceResult gone = save(c.kind, QStringLiteral("009"));
    EXPECT_EQ(gone.status, TServiceResult::Refused);
    EXPECT_EQ(gone.message, OperatorGoneMessage(QStringLiteral("009")));
    expectSame(before, snapshot(), QStringLiteral("after the refused save"));
    // Uses the same number M1 again, which is possible only because the refused save left no live
    // bill behind.
    EXPECT_TRUE(save(c.kind, QStringLiteral("admin")).ok()) << "the maker compared as the database compares codes";
}

// Runs the test for each row; the table named here has to be the one the test body gives to
// currentRow.
MORVANE_DB_ROWS(PurchaseMakerGone, kMakerGoneCases);

} // namespace
