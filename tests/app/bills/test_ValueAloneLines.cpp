// A line of value alone (no quantity, an amount either way) is judged by one rule on every
// path that writes it, on both database kinds: a new in-store bill, its confirmation, a
// called-up in-store bill, a new opening bill and the opening stock import. Each leaves no
// stock valued further against its quantity, whether a balance may remain at zero stock or
// not, and names what was refused in its own words; a refusal writes nothing, and what is
// done leaves the totals the recount of the stored lines. The provisional row of a bill is
// stored at the amount's decimals.
#include "ArchiveServiceSupport.h"
#include "BillTestSupport.h"

#include "fun_ArchiveSheetImport.h"
#include "fun_InStore.h"
#include "fun_InStoreConfirm.h"
#include "fun_StockGoodsImport.h"
#include "fun_StockGoodsInit.h"
#include "var_GlobeUnit.h"

#include <QDir>
#include <optional>
#include <vector>

using billtest::BillDbTest;
using billtest::kPeriod;

namespace {

TInStoreRecord valueLine(const char *number, const char *material, double quantity, double amount)
{
    return BillDbTest::inLine(QString::fromLatin1(number), "20230105", "01", "A", QString::fromLatin1(material), "", quantity, amount);
}

TServiceResult saveValueBill(const std::vector<TInStoreRecord> &lines, bool change, bool awaiting)
{
    TInStoreRecords r;
    for (const TInStoreRecord &l : lines)
        *r.Add() = l;
    const TBillEditState edit = change ? TBillEditState(true, lines.front().f_djh) : TBillEditState();
    return SaveInStoreBill(MainConnection(), r, false, edit, awaiting);
}

// How a writer puts a line of 001 of no quantity and the amount into store room 01; its
// refusals' words: what the value refused where the line adds value says ("保存后"), and the
// ending.
struct ValueWriter {
    const char *name;
    // Whatever must be stored before (the bill the writer changes or confirms).
    void (*prepare)(double amount);
    std::optional<QString> (*write)(double amount);
    const char *after;
    const char *ending;
    // The sheet row named ahead of the refusal.
    const char *row = "";
};

std::optional<QString> valueRefusalOf(const TServiceResult &r)
{
    if (r.ok())
        return std::nullopt;
    EXPECT_EQ(r.status, TServiceResult::Refused) << r.message.toStdString();
    return r.message;
}

std::optional<QString> importValueRow(double amount)
{
    QList<QVariantList> sheet{QVariantList(g_slOpeningStockImportTitles.begin(), g_slOpeningStockImportTitles.end())};
    QVariantList row(17);
    row[0] = QStringLiteral("O1");
    row[1] = 1;
    row[2] = QStringLiteral("20230101");
    row[3] = QStringLiteral("01");
    row[4] = QStringLiteral("A");
    row[5] = QStringLiteral("001");
    row[6] = QStringLiteral("个");
    row[8] = 0;
    row[10] = 0;
    row[11] = amount;
    row[15] = QStringLiteral("ADMIN");
    sheet.append(row);
    const QString file = QDir::current().filePath(QStringLiteral("value_alone.xlsx"));
    archivetest::writeWorkbook(file, sheet);
    const TImportResult r = ImportOpeningStockFile(MainConnection(), file, kPeriod, true, imSkip);
    if (r.status == TImportResult::Done)
        return std::nullopt;
    EXPECT_EQ(r.status, TImportResult::Problems) << r.message.toStdString();
    return r.message;
}

const ValueWriter kValueWriters[] = {
    {"new_in_store", [](double) {},
     [](double amount) { return valueRefusalOf(saveValueBill({valueLine("R1", "001", 0, amount)}, false, false)); }, "保存后", "不能保存"},
    {"in_store_confirmed",
     [](double amount) {
         // The bill awaiting confirmation holds the line and posts nothing; its confirmation posts it.
         g_bInConfirm = true;
         ASSERT_TRUE(saveValueBill({valueLine("R1", "001", 0, amount)}, false, true).ok());
     },
     [](double) { return valueRefusalOf(ConfirmInStoreBill(MainConnection(), kPeriod, QStringLiteral("R1"), QStringLiteral("ADMIN"))); },
     "审核后", "不能审核"},
    {"called_up_in_store", [](double) { ASSERT_TRUE(saveValueBill({valueLine("R1", "002", 1, 1)}, false, false).ok()); },
     [](double amount) {
         return valueRefusalOf(saveValueBill({valueLine("R1", "002", 1, 1), valueLine("R1", "001", 0, amount)}, true, false));
     },
     "保存后", "不能保存"},
    {"new_opening_bill", [](double) {},
     [](double amount) {
         TOpeningStockLine l;
         l.openingDate = QStringLiteral("20230101");
         l.store = QStringLiteral("01");
         l.position = QStringLiteral("A");
         l.material = QStringLiteral("001");
         l.unit = QStringLiteral("个");
         l.quantity = QStringLiteral("0");
         l.price = QStringLiteral("0");
         l.amount = QString::number(amount, 'g', 15);
         l.maker = QStringLiteral("ADMIN");
         return valueRefusalOf(SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("O1"), {l}, true));
     },
     "保存后", "不能保存"},
    {"import", [](double) {}, importValueRow, "导入后", "不能导入", "第2行："},
};

// What 001 holds before, the amount of the line, whether a balance may remain at zero stock,
// and whether the line is refused: what it would leave is then unsound.
struct ValueCase {
    const char *name;
    double onHand, onHandAmount;
    double amount;
    bool zeroStockBalance;
    bool refused;
};

const ValueCase kValueCases[] = {
    {"adds_value_to_no_stock", 0, 0, 5, false, true},
    {"adds_value_to_no_stock_where_a_balance_may_remain", 0, 0, 5, true, false},
    {"adds_value_to_a_stock", 1, 1, 5, false, false},
    {"credit_beyond_the_value", 1, 1, -1.5, false, true},
    {"credit_beyond_the_value_where_a_balance_may_remain", 1, 1, -1.5, true, true},
    {"credit_within_the_value", 1, 1, -0.5, false, false},
    {"credit_to_no_stock", 0, 0, -1.5, false, true},
    {"credit_to_no_stock_where_a_balance_may_remain", 0, 0, -1.5, true, false},
};

struct ValueRow {
    std::string name;
    const ValueWriter *writer;
    const ValueCase *stock;
};

std::vector<ValueRow> valueRows()
{
    std::vector<ValueRow> r;
    for (const ValueWriter &w : kValueWriters)
        for (const ValueCase &c : kValueCases)
            r.push_back({std::string(w.name) + "__" + c.name, &w, &c});
    return r;
}
const std::vector<ValueRow> kValueRows = valueRows();

QString valueFigure(double value)
{
    return QString::number(value, 'g', 15);
}

class ValueAloneLines : public BillDbTest {};

TEST_P(ValueAloneLines, EveryWriterJudgesALineOfValueAloneByOneRule)
{
    const ValueRow &row = mvtest::currentRow(kValueRows);
    const ValueCase &c = *row.stock;
    const ValueWriter &w = *row.writer;
    g_bNegativeStock = false;
    if (c.onHand != 0) {
        ASSERT_TRUE(saveValueBill({valueLine("R0", "001", c.onHand, c.onHandAmount)}, false, false).ok());
    }
    w.prepare(c.amount);
    ASSERT_FALSE(HasFailure());
    g_bZeroStockBalance = c.zeroStockBalance;
    const billtest::Snapshot before = snapshot(true);

    const std::optional<QString> refusal = w.write(c.amount);
    if (c.refused) {
        ASSERT_TRUE(refusal.has_value());
        // A credit lowers the stock: the value refused in the words of what takes.
        const QString expected = QString::fromUtf8(w.row) + QStringLiteral("材料“材料001”的库存数量为") + valueFigure(c.onHand)
                                 + QStringLiteral("、金额为") + valueFigure(c.onHandAmount) + QStringLiteral("，")
                                 + (c.amount < 0 ? QStringLiteral("减少后") : QString::fromUtf8(w.after)) + QStringLiteral("库存数量将为")
                                 + valueFigure(c.onHand) + QStringLiteral("、金额将为") + valueFigure(c.onHandAmount + c.amount)
                                 + QStringLiteral("，") + QString::fromUtf8(w.ending) + QStringLiteral("！");
        EXPECT_TRUE(refusal->contains(expected)) << refusal->toStdString() << "\nexpected " << expected.toStdString();
        expectSame(before, snapshot(true), 0, false, QStringLiteral("refused"));
    } else {
        EXPECT_FALSE(refusal.has_value()) << refusal.value_or(QString()).toStdString();
    }
    expectOnHandMatchesRecount(QString::fromStdString(row.name));
}

MORVANE_DB_ROWS(ValueAloneLines, kValueRows);

class ProvisionalRow : public BillDbTest {};

// The provisional row sums the bill's lines at the amount's decimals: 14.1 + 14.2 + 14.2 is
// 42.500000000000014 in doubles, stored as 42.5; so is the row a second save adds lines to.
TEST_P(ProvisionalRow, IsStoredAtItsDecimals)
{
    std::vector<TInStoreRecord> lines;
    for (double tax : {14.1, 14.2, 14.2}) {
        TInStoreRecord l = valueLine("R1", "001", 1, 100);
        l.f_sj = tax;
        lines.push_back(l);
    }
    ASSERT_TRUE(saveValueBill(lines, false, false).ok());
    EXPECT_EQ(main().scalar(QStringLiteral("select f_jxsj from tbzgmx where f_djh='R1'")).toDouble(), 42.5);
    EXPECT_EQ(main().scalar(QStringLiteral("select f_gjje from tbzgmx where f_djh='R1'")).toDouble(), 300);
    // A row stored already under the number takes the lines added to it, at its decimals.
    main().run(QStringLiteral("insert into tbzgmx(f_djh,f_gysbm,f_djrq,f_zdrbm,f_bmbm,f_gjje,f_jxsj,f_bz) "
                              "values('R2','S1','20230105','ADMIN','01',0.1,14.1,'')"));
    TInStoreRecords r;
    for (double tax : {14.2, 14.2}) {
        TInStoreRecord l = valueLine("R2", "001", 1, 0.1);
        l.f_sj = tax;
        *r.Add() = l;
    }
    ASSERT_TRUE(AddValuationEntries(main(), r));
    EXPECT_EQ(main().scalar(QStringLiteral("select f_jxsj from tbzgmx where f_djh='R2'")).toDouble(), 42.5);
    EXPECT_EQ(main().scalar(QStringLiteral("select f_gjje from tbzgmx where f_djh='R2'")).toDouble(), 0.3);
}

MORVANE_DB_SUITE(ProvisionalRow);

} // namespace
