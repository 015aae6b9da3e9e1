// The book-stock snapshot and the check that builds the differences, on both database kinds:
// book figures equal a recount of the totals up to the count date, filters as prefix, list
// and range, a failed run keeps the old rows, and the differences follow a table of cases.
#include "StockTakeTestSupport.h"

#include "fun_CheckInventory.h"
#include "fun_DecimalKind.h"
#include "fun_InStore.h"
#include "fun_InventorySheet.h"
#include "fun_StockSnapshot.h"
#include "fun_indecrease.h"
#include "fun_move.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <QMap>
#include <QSqlQuery>
#include <cmath>

using namespace stocktest;
using billtest::BillDbTest;

namespace {

// Posts one fixed set of bills, takes a snapshot and compares it row by row with sums the test
// works out itself from the opening and daily tables. The bills fall on the 5th to the 10th, so a
// count date between them must take in some and leave out others.
class SnapshotTest : public StockTakeTest {
protected:
    // Bills over several days, store rooms, positions and batches, posted by the engines.
    void postBills()
    {
        // Worked example for store 01, position A, material 001, batches together: the 5th gives
        // 15 for 160. By the 8th the stock-out of 3 for 30 and the loss of 1 for 12 leave 11 for
        // 118. After the move and R2 it is 13 for 142.
        TInStoreRecords in1, in2;
        *in1.Add() = inLine("R1", "20230105", "01", "A", "001", "P1", 10, 100);
        *in1.Add() = inLine("R1", "20230105", "01", "A", "001", "P2", 5, 60);
        *in1.Add() = inLine("R1", "20230105", "0101", "", "002", "P1", 8, 40);
        *in1.Add() = inLine("R1", "20230105", "1012", "", "003", "", 3, 33);
        *in1.Add() = inLine("R1", "20230105", "02", "B", "004", "", 7, 14);
        ASSERT_TRUE(SaveInStoreBill(MainConnection(), in1, false, {}, false).ok());
        *in2.Add() = inLine("R2", "20230110", "01", "A", "001", "P1", 4, 44);
        // Figures whose sums a float column holds off their decimals (0.1 + 0.31).
        *in2.Add() = inLine("R2", "20230110", "1012", "", "003", "", 0.1, 0.1);
        *in2.Add() = inLine("R2", "20230110", "1012", "", "003", "", 0.2, 0.31);
        ASSERT_TRUE(SaveInStoreBill(MainConnection(), in2, false, {}, false).ok());
        ToutStoreRecords out;
        *out.Add() = outLine("C1", "20230108", "01", "A", "001", "P1", 3, 30);
        ASSERT_TRUE(SaveOutStoreBill(MainConnection(), out, {}).ok());
        // A stock valued against its quantity, as one left from before any bill was judged
        // for the value it leaves: a supplier's credit of value alone, saved at what the stock
        // bears (14), then lowered to 20 in its line and its totals.
        TInStoreRecords credit;
        *credit.Add() = inLine("R3", "20230108", "02", "B", "004", "", 0, -14);
        ASSERT_TRUE(SaveInStoreBill(MainConnection(), credit, false, {}, false).ok());
        main().run("update tb202301_clrk set f_je=-20 where f_djh='R3'");
        // The openings come from the cly tables and the movements from the clr tables, each in a
        // pair with and without batches, so all four take the extra -6. The daily tables hold a
        // row per date and need the date condition to change the 8th alone. Material 004 then
        // stands at 7 for -6.
        for (const char *totals : {"tb202301_clrhj", "tb202301_clrpc", "tb202301_clyhj", "tb202301_clypc"})
            main().run(QString("update %1 set f_rkje=f_rkje-6 where f_clbm='004'").arg(totals)
                       + (QString(totals).startsWith("tb202301_clr") ? " and f_rq='20230108'" : ""));
        TsyStoreRecords pl;
        *pl.Add() = plLine("S1", "20230107", "01", "A", "001", "P2", -1, -12);
        *pl.Add() = plLine("S1", "20230107", "0101", "", "002", "P1", 2, 10);
        ASSERT_TRUE(SaveProfitLossBill(MainConnection(), pl, {}).ok());
        // The move brings material 001 into store 0101, where no earlier bill put it. A snapshot
        // dated before the 9th must still hold a row for that key, with zero figures, because the
        // rows follow the keys of the opening table and not the movements up to the date.
        TmoveStoreRecords mv;
        *mv.Add() = moveLine("Y1", "20230109", "01", "A", "0101", "", "001", "P1", 2, 20);
        ASSERT_TRUE(SaveMoveBill(MainConnection(), mv, {}).ok());
        // 3.5 differs from the 2 that the purchase of 7 for 14 would give, so a price taken from
        // this column can be told from a computed one.
        main().run("update tb202301_clda set f_zhjj=3.5 where f_clbm='004'");
    }

    // Book quantity and amount by key, recounted in the program from the period table's
    // openings and the daily rows up to the date.
    QMap<QString, QPair<double, double>> recount(const QString &date, bool batch)
    {
        QMap<QString, QPair<double, double>> book;
        const QString keys = batch ? "f_ckbm,f_cwbm,f_clbm,f_pc" : "f_ckbm,f_cwbm,f_clbm";
        const int n = batch ? 4 : 3;
        // Without batches an empty fourth part is added, giving "01|A|001|", so that the key
        // matches the one built from the snapshot's four columns, where f_pc is then empty.
        auto keyOf = [n](const QSqlQuery &q) {
            QStringList k;
            for (int i = 0; i < n; ++i)
                k << q.value(i).toString();
            if (n == 3)
                k << "";
            return k.join('|');
        };
        QSqlQuery o = main().query("select " + keys + ",f_qcsl,f_qcje from " + QString(batch ? "tb202301_clypc" : "tb202301_clyhj"));
        while (o.next())
            book[keyOf(o)] = {o.value(n).toDouble(), o.value(n + 1).toDouble()};
        // One pattern serves both figures: arg() replaces each %1, once with "sl" for quantity and
        // once with "je" for amount. The f_qtsr and f_qtzc terms are added only for the table
        // without batches.
        const QString in = batch ? "f_rk%1+f_yr%1+f_sy%1-f_ck%1-f_yc%1-f_sh%1"
                                 : "f_rk%1+f_yr%1+f_sy%1+f_qtsr%1-f_ck%1-f_yc%1-f_sh%1-f_qtzc%1";
        QSqlQuery d = main().query("select " + keys + "," + in.arg("sl") + "," + in.arg("je") + ",f_rq from "
                                   + QString(batch ? "tb202301_clrpc" : "tb202301_clrhj"));
        while (d.next()) {
            // Dates are yyyymmdd text, so comparing strings compares days, and the count date
            // itself is included. Rows whose key has no opening row are skipped, since operator[]
            // would otherwise create a key that the snapshot is not expected to hold.
            if (d.value(n + 2).toString() > date || !book.contains(keyOf(d)))
                continue;
            book[keyOf(d)].first += d.value(n).toDouble();
            book[keyOf(d)].second += d.value(n + 1).toDouble();
        }
        return book;
    }

    // Checks both directions: each snapshot row must have its key in the recount and its store in
    // the list, and the number of rows must equal the number of recounted keys in those stores, so
    // a missing row is noticed too.
    void expectSnapshotIsRecount(const QString &date, bool batch, const QStringList &stores)
    {
        const auto book = recount(date, batch);
        QSqlQuery q = main().query("select f_ckbm,f_cwbm,f_clbm,f_pc,f_zmsl,f_zmje,f_zmdj,f_zhjj,f_czy from tb202301_pdxz where f_pdrq=?",
                                   {date});
        int seen = 0;
        while (q.next()) {
            const QString key = QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}
                                    .join('|');
            ASSERT_TRUE(book.contains(key)) << key.toStdString();
            // Every figure at its decimals, to the bit.
            const double quantity = RoundTo(book[key].first, DecimalKind::Quantity),
                         amount = RoundTo(book[key].second, DecimalKind::Amount);
            EXPECT_EQ(q.value(4).toDouble(), quantity) << key.toStdString();
            EXPECT_EQ(q.value(5).toDouble(), amount) << key.toStdString();
            // The price is divided from the rounded figures, not the raw sums, and a zero quantity
            // gives price 0 instead of a division by zero.
            double price = quantity == 0 ? 0 : RoundTo(amount / quantity, DecimalKind::Price);
            // Only without batches does a negative average give way to f_zhjj; with batches, -6 /
            // 7 stays negative. This takes the value from the row itself, so the test that calls
            // it checks the actual 3.5 separately.
            if (!batch && price < 0)
                price = q.value(7).toDouble();
            EXPECT_EQ(q.value(6).toDouble(), price) << key.toStdString();
            EXPECT_EQ(q.value(8).toString(), "ADMIN");
            EXPECT_TRUE(stores.contains(q.value(0).toString())) << key.toStdString();
            ++seen;
        }
        int expected = 0;
        for (auto it = book.begin(); it != book.end(); ++it)
            if (stores.contains(it.key().section('|', 0, 0)))
                ++expected;
        EXPECT_EQ(seen, expected) << "one row per key of the opening table within the filter";
    }

    // Reads g_bBatch at the moment of the call, so a test must set the flag before it builds the
    // request.
    TSnapshotRequest request(const QString &date, const QString &stores = QString(), const QString &materials = QString())
    {
        return {date, stores, materials, g_sOperatorCode, g_bBatch};
    }
};

TEST_P(SnapshotTest, BookFiguresAreTheRecountUpToTheDateWithAndWithoutBatches)
{
    postBills();
    const QStringList all{"01", "0101", "1012", "02"};
    for (bool batch : {false, true}) {
        g_bBatch = batch;
        // The first day with bills, a day in the middle with later bills to leave out, and a day
        // after the last bill.
        for (const char *date : {"20230105", "20230108", "20230131"}) {
            ASSERT_TRUE(TakeBookSnapshot(MainConnection(), request(date)).ok());
            expectSnapshotIsRecount(date, batch, all);
        }
        // The two modes write different keys for the same stock, with f_pc empty or filled, so the
        // next mode starts from an empty table.
        main().run("delete from tb202301_pdxz");
    }
    g_bBatch = false;
    ASSERT_TRUE(TakeBookSnapshot(MainConnection(), request("20230108")).ok());
    EXPECT_EQ(text("select f_zmdj from tb202301_pdxz where f_clbm='004'"), "3.5")
        << "without batches a negative average gives way to the last purchase price";
}

// A filter of store rooms, materials or both, with and without batches, one row each: the
// snapshot replaces the rows inside the filter and keeps the others, and is taken again for
// the same filter. Both filters bind their values in the order of the statement; overlapping
// prefixes (store "0", material "00") delete only the rows of the filter.
struct SnapshotFilter {
    const char *name;
    bool batch;
    const char *stores;
    const char *materials;
    QStringList replaced; // "store|material" of the rows that are new
};

// Store 1012 contains "01" and "0" but starts with neither, so a filter matching anywhere in the
// code would fail here. List entries are prefixes as well: "01,1012" also takes 0101. Ranges
// compare as text and include both ends, so "01|02" covers 01, 0101 and 02 but not 1012.
const SnapshotFilter kSnapshotFilters[] = {
    {"store_prefix", false, "01", "", {"01|001", "0101|001", "0101|002"}},
    {"store_list", false, "02,1012", "", {"02|004", "1012|003"}},
    {"store_range", false, "01|02", "", {"01|001", "0101|001", "0101|002", "02|004"}},
    {"material_prefix", false, "", "001", {"01|001", "0101|001"}},
    {"material_list", false, "", "002,004", {"0101|002", "02|004"}},
    {"store_and_material", false, "01", "001", {"01|001", "0101|001"}},
    {"store_and_material_overlapping", false, "0", "00", {"01|001", "0101|001", "0101|002", "02|004"}},
    {"store_list_and_material_prefix", false, "01,1012", "00", {"01|001", "0101|001", "0101|002", "1012|003"}},
    {"store_prefix_and_material_list", false, "0", "002,004", {"0101|002", "02|004"}},
    {"store_range_and_material_range", false, "0101|1012", "002|003", {"0101|002", "1012|003"}},
    {"store_prefix_with_batches", true, "01", "", {"01|001", "0101|001", "0101|002"}},
    {"store_list_with_batches", true, "02,1012", "", {"02|004", "1012|003"}},
    {"store_range_with_batches", true, "01|02", "", {"01|001", "0101|001", "0101|002", "02|004"}},
    {"material_prefix_with_batches", true, "", "001", {"01|001", "0101|001"}},
    {"store_and_material_with_batches", true, "01", "001", {"01|001", "0101|001"}},
    {"store_and_material_overlapping_with_batches", true, "0", "00", {"01|001", "0101|001", "0101|002", "02|004"}},
};

class SnapshotFilters : public SnapshotTest {};

TEST_P(SnapshotFilters, FiltersAsPrefixListAndRangeReplaceOnlyTheirRows)
{
    const SnapshotFilter &c = mvtest::currentRow(kSnapshotFilters);
    postBills();
    g_bBatch = c.batch;
    // A full snapshot comes first, so that there are rows outside the filter which could be lost
    // and rows inside it which could be doubled.
    ASSERT_TRUE(TakeBookSnapshot(MainConnection(), request("20230131")).ok());
    const int all = int(recount("20230131", c.batch).size());
    QStringList replaced = c.replaced;
    // The table lists "01|001" before "0101|001", but as text '|' sorts after '0', so the order is
    // the reverse. Sorting brings the expected list into text order for the comparison.
    replaced.sort();
    for (int run = 1; run <= 2; ++run) {
        // Marks the rows already there, so that afterwards ADMIN stands only on rows this run
        // wrote. The distinct query then folds several batches or positions of one store and
        // material into one entry.
        main().run("update tb202301_pdxz set f_czy='OLD'");
        const TServiceResult r = TakeBookSnapshot(MainConnection(), request("20230131", c.stores, c.materials));
        ASSERT_TRUE(r.ok()) << "run " << run << ": " << r.message.toStdString();
        EXPECT_EQ(rows("tb202301_pdxz", "distinct f_ckbm,f_clbm", "f_czy='ADMIN'"), replaced) << "run " << run;
        EXPECT_EQ(count("select count(*) from tb202301_pdxz"), all) << "rows outside the filter stay, rows inside are not doubled";
    }
}

TEST_P(SnapshotTest, AFailedInsertKeepsTheOldRows)
{
    postBills();
    ASSERT_TRUE(TakeBookSnapshot(MainConnection(), request("20230131")).ok());
    const QStringList before = rows("tb202301_pdxz", "*");
    {
        // Step 2 is the insert, so the delete has already run when it fails; the old rows can only
        // be there afterwards if the delete was undone. Step 1, further down, is the delete
        // itself.
        FailingStep fail(2);
        const TServiceResult r = TakeBookSnapshot(MainConnection(), request("20230131", "01"));
        EXPECT_EQ(r.message, "数据插入异常!");
    }
    EXPECT_EQ(rows("tb202301_pdxz", "*"), before);
    {
        FailingStep fail(1);
        EXPECT_EQ(TakeBookSnapshot(MainConnection(), request("20230131")).message, "数据删除异常!");
    }
    EXPECT_EQ(rows("tb202301_pdxz", "*"), before);
    EXPECT_FALSE(TakeBookSnapshot(MainConnection(), request("20221231")).ok()) << "no period holds the date";
}

TEST_P(SnapshotTest, CountDatesRunFromThePeriodStartToToday)
{
    // An empty text means the date is accepted. Both ends of the allowed span are valid, and one
    // day beyond either end is refused with its own message.
    EXPECT_EQ(CheckSnapshotDate("20230101", "20230101", "20230115"), "");
    EXPECT_EQ(CheckSnapshotDate("20230115", "20230101", "20230115"), "");
    EXPECT_EQ(CheckSnapshotDate("20221231", "20230101", "20230115"), "输入的日期不能小于当前期的第一天!");
    EXPECT_EQ(CheckSnapshotDate("20230116", "20230101", "20230115"), "输入的日期不能大于当前日期!");
}

MORVANE_DB_SUITE(SnapshotTest);
MORVANE_DB_ROWS(SnapshotFilters, kSnapshotFilters);

// --- the check ------------------------------------------------------------------------------

class CheckTest : public StockTakeTest {
protected:
    // Adds one count line to the sheet, with its amount as quantity times price. The bound values
    // follow the column order of the statement, not the order of the parameters. Within this suite
    // the name hides the count(sql) that the snapshot tests call.
    void count(const char *number, int line, const char *position, const char *material, const char *batch, double q, double price,
               const char *deleted = "0", const char *store = "01")
    {
        main().run("insert into tb202301_clpd(f_lrrq,f_pdrq,f_clbm,f_pc,f_djh,f_dnxh,f_ckbm,f_cwbm,f_sl,f_dj,f_je,f_jzbz,f_scbz) "
                   "values('20230110','20230110',?,?,?,?,?,?,?,?,?,0,?)",
                   {material, batch, number, line, store, position, q, price, q * price, deleted});
    }
    void book(const char *position, const char *material, const char *batch, double q, double amount, const char *store = "01")
    {
        // The average price is derived as amount / q, and 0 for an empty stock, so a row found
        // only in the book has a price to pass on.
        main().run("insert into tb202301_pdxz(f_pdrq,f_ckbm,f_cwbm,f_clbm,f_pc,f_zmsl,f_zmje,f_zmdj) values('20230110',?,?,?,?,?,?,?)",
                   {store, position, material, batch, q, amount, q == 0 ? 0 : amount / q});
    }
    QStringList differences()
    {
        // After the key come book quantity and amount, counted quantity and amount, price, the
        // posted mark and the scheme; the expected strings below follow this order.
        return rows("tb202301_pdsy", "f_ckbm,f_cwbm,f_clbm,f_pc,f_zmsl,f_zmje,f_spsl,f_spje,f_dj,f_jzbz,f_jzfa", "f_pdrq='20230110'");
    }
};

TEST_P(CheckTest, DifferencesFollowTheCaseTable)
{
    // Counted only; in the book only; both (price from the count); two count lines of one key
    // whose first in number order is the later-typed 00000002; a deleted line; another store.
    count("00000010", 1, "A", "001", "", 4, 2);
    count("00000010", 2, "A", "002", "", 3, 5);
    count("00000002", 1, "A", "002", "", 1, 7);
    count("00000010", 3, "A", "003", "", 9, 9, "1");
    count("00000011", 1, "A", "001", "", 4, 2, "0", "02");
    book("A", "002", "", 5, 30);
    book("B", "004", "", 2, 8);
    book("A", "001", "", 1, 1.5);
    ASSERT_TRUE(RebuildDifferences(MainConnection(), true, "20230110", "", "01").ok());
    // Material 002 is counted as 3 at 5 and 1 at 7, giving 4 for 22. Its price is 7 from the line
    // in 00000002, not the average 5.5. Material 004 has no count line, so its counted figures are
    // 0 and its price is the book's 8 / 2 = 4.
    EXPECT_EQ(differences(),
              (QStringList{"01|A|001||1.0000|1.5000|4.0000|8.0000|2.0000|0|0", "01|A|002||5.0000|30.0000|4.0000|22.0000|7.0000|0|0",
                           "01|B|004||2.0000|8.0000|0.0000|0.0000|4.0000|0|0"}));
}

TEST_P(CheckTest, BatchesFoldWithoutBatchAccountingAndStayApartWithIt)
{
    count("00000001", 1, "A", "001", "P2", 2, 3);
    count("00000001", 2, "A", "001", "P1", 5, 4);
    book("A", "001", "P1", 6, 24);
    ASSERT_TRUE(RebuildDifferences(MainConnection(), true, "20230110", "", "01").ok());
    // The counts add up to 2 + 5 = 7 and 6 + 20 = 26, against the book's 6 for 24, although the
    // book row is in P1 and the first count line in P2.
    EXPECT_EQ(differences(), QStringList{"01|A|001|P2|6.0000|24.0000|7.0000|26.0000|3.0000|0|0"})
        << "one row with the batch and price of the first count line";
    // The call below has the same arguments as the one above, so the rebuild takes the batch mode
    // from this global. The folded row must also be gone afterwards, replaced by one row per
    // batch.
    g_bBatch = true;
    ASSERT_TRUE(RebuildDifferences(MainConnection(), true, "20230110", "", "01").ok());
    EXPECT_EQ(differences(),
              (QStringList{"01|A|001|P1|6.0000|24.0000|5.0000|20.0000|4.0000|0|0", "01|A|001|P2|0.0000|0.0000|2.0000|6.0000|3.0000|0|0"}));
}

TEST_P(CheckTest, ARecheckKeepsPostedRowsAndAPrefixLimitsTheRebuild)
{
    count("00000001", 1, "A", "001", "", 2, 3);
    count("00000001", 2, "A", "002", "", 1, 1);
    book("A", "001", "", 1, 3);
    ASSERT_TRUE(RebuildDifferences(MainConnection(), true, "20230110", "", "01").ok());
    main().run("update tb202301_pdsy set f_jzbz=1,f_jzfa=1 where f_clbm='001'");
    // Both materials get a further count line, so a wrong rebuild would show: 001 would become 3
    // for 9 and 002 would become 2 for 2.
    count("00000002", 1, "A", "001", "", 1, 3);
    count("00000002", 2, "A", "002", "", 1, 1);
    ASSERT_TRUE(RebuildDifferences(MainConnection(), false, "20230110", "001", "01").ok());
    EXPECT_EQ(differences(),
              (QStringList{"01|A|001||1.0000|3.0000|2.0000|6.0000|3.0000|1|1", "01|A|002||0.0000|0.0000|1.0000|1.0000|1.0000|0|0"}))
        << "the posted row stays as it was posted, with its scheme; 002 lies outside the prefix and is untouched";
    // Taken off the sheet, a posted row stays too.
    main().run("update tb202301_clpd set f_scbz='1' where f_clbm='001'");
    // With no prefix, 002 is rebuilt and now takes in its second line, 2 for 2, while the posted
    // 001 keeps its figures though its count lines are marked deleted.
    ASSERT_TRUE(RebuildDifferences(MainConnection(), true, "20230110", "", "01").ok());
    EXPECT_EQ(differences(),
              (QStringList{"01|A|001||1.0000|3.0000|2.0000|6.0000|3.0000|1|1", "01|A|002||0.0000|0.0000|2.0000|2.0000|1.0000|0|0"}));
}

TEST_P(CheckTest, AFailureAtAnyStatementLeavesTheRowsAsTheyWere)
{
    // The setup leaves a posted row for 001 and an open one for 002, and the later count of 002
    // gives the rebuild something to change. Without that, unchanged rows would prove nothing.
    count("00000001", 1, "A", "001", "", 2, 3);
    book("A", "002", "", 1, 3);
    ASSERT_TRUE(RebuildDifferences(MainConnection(), true, "20230110", "", "01").ok());
    main().run("update tb202301_pdsy set f_jzbz=1 where f_clbm='001'");
    count("00000002", 1, "A", "002", "", 4, 3);
    const QStringList before = differences();
    // Fail the first statement, then the second, and so on, until a run gets through.
    int n = 1;
    for (;; ++n) {
        // A run succeeds once n is greater than the number of statements it executes. Because a
        // failed run must leave the rows unchanged, each attempt starts from the same state.
        FailingStep fail(n);
        if (RebuildDifferences(MainConnection(), true, "20230110", "", "01").ok())
            break;
        EXPECT_EQ(differences(), before) << "failure at statement " << n;
    }
    // Requires failures at statements 1, 2 and 3 at least, so the loop cannot pass by succeeding
    // at once.
    EXPECT_GE(n, 4);
    EXPECT_NE(differences(), before);
}

TEST_P(CheckTest, GaugeIntervalsRoundHalfToEven)
{
    // The quotient is rounded before the interval is chosen: 7499 / 5000 is just under 1.5 and
    // rounds to 1, giving 5, while exactly 1.5 rounds to 2, giving 20. Rounding halves up would
    // also give 2 there, so only 12500 tells the two rules apart.
    EXPECT_EQ(GaugeInterval(7499, 5000), 5);
    EXPECT_EQ(GaugeInterval(7500, 5000), 20);
    EXPECT_EQ(GaugeInterval(12500, 5000), 20) << "2.5 rounds to 2";
    EXPECT_EQ(GaugeInterval(0, 5000), 5);
    // Surrounding blanks and the dots are dropped, leaving the yyyymmdd form in which the tables
    // hold dates.
    EXPECT_EQ(CountDateOfText(" 2023.01.10 "), "20230110");
}

MORVANE_DB_SUITE(CheckTest);

} // namespace
