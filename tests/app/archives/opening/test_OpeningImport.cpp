// The opening stock import: the title check, the checks of every row with their row
// numbers, skip and cover, and the postings, on both database kinds.
#include "OpeningTestSupport.h"

#include "XlsxReader.h"
#include "fun_ArchiveSheetImport.h"
#include "fun_StockGoodsImport.h"

using openingtest::OpeningDbTest;

namespace {

class OpeningImport : public OpeningDbTest {
protected:
    static QVariantList titles() { return QVariantList(g_slOpeningStockImportTitles.begin(), g_slOpeningStockImportTitles.end()); }
    static QVariantList row(const QString &bill, const QVariant &line, const QString &store, const QString &material,
                            const QVariant &quantity, const QVariant &amount, const QString &unit = QStringLiteral("吨"))
    {
        QVariantList r(17);
        r[0] = bill;
        r[1] = line;
        r[2] = QStringLiteral("20230105");
        r[3] = store;
        r[5] = material;
        r[6] = unit.isEmpty() ? QVariant() : QVariant(unit);
        r[8] = quantity;
        r[10] = 1;
        r[11] = amount;
        return r;
    }
    TOpeningImportResult run(const QList<QVariantList> &rows, int mode = imSkip, bool batch = false)
    {
        const QString file = path(QStringLiteral("opening.xlsx"));
        archivetest::writeWorkbook(file, rows);
        return ImportOpeningStockFile(MainConnection(), file, kPeriod, batch, mode);
    }
};

TEST_P(OpeningImport, TitleCheckTakesOneTitleInPlaceAndRefusesNone)
{
    QVariantList wrong(17, QStringLiteral("x"));
    EXPECT_EQ(run({wrong, row("1", 1, "0001", "002", 1, 1)}).status, TOpeningImportResult::FormatError);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clkccsh")), 0);
    wrong[0] = QStringLiteral("单据号");
    const TOpeningImportResult result = run({wrong, row("1", 1, "0001", "002", 1, 1)});
    EXPECT_EQ(result.status, TOpeningImportResult::Done) << result.message.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clkccsh")), 1);
    // Only the title row: nothing imported, and still a success.
    EXPECT_EQ(run({titles()}).status, TOpeningImportResult::Done);
}

TEST_P(OpeningImport, ProblemsAreListedWithRowNumbersAndNothingIsWritten)
{
    QList<QVariantList> rows{titles()};
    for (int i = 0; i < 30; ++i)
        rows.append(row("7", i + 1, "0001", "002", 1, 1, QString()));
    TOpeningImportResult result = run(rows);
    ASSERT_EQ(result.status, TOpeningImportResult::Problems);
    QStringList lines = result.message.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 23);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Excel表格中以下数据有问题请检查数据： \r\r")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("第2行单据号:7的计量单位不能为空")));
    EXPECT_EQ(lines[20], QStringLiteral("第22行单据号:7的计量单位不能为空"));
    EXPECT_EQ(lines[21], QStringLiteral("……"));
    EXPECT_EQ(lines[22], QStringLiteral("……"));

    // Codes that are not in the archives, numbers that are none, texts too long.
    result = run({titles(), row("8", 1, "0009", "001001", 1, 1), row("8", 2, "0001", "009", QStringLiteral("很多"), 1),
                  row("8", QStringLiteral("二"), "0001", "002", 1, 1), row("8123456789012", 4, "0001", "002", 1, 1)});
    ASSERT_EQ(result.status, TOpeningImportResult::Problems);
    for (const char *expected : {"第2行单据号:8的仓库编码不正确", "第3行单据号:8的材料编码不正确", "第3行单据号:8的数量“很多”不是数字",
                                 "第4行单据号:8的单内序号“二”不是数字", "第5行单据号:8123456789012的单据号超过12个字符"})
        EXPECT_TRUE(result.message.contains(QString::fromUtf8(expected))) << expected << "\n" << result.message.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clkccsh")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clyhj")), 0);
}

TEST_P(OpeningImport, SkipAndCoverBothEndAsAfterTheFirstImport)
{
    const QList<QVariantList> rows{titles(), row("5", 1, "0001", "001001", 2, 20), row("5", 2, "0001", "002", 3, 30),
                                   row("6", 1, "0001", "001001", 4, 40)};
    ASSERT_EQ(run(rows).status, TOpeningImportResult::Done);
    // Two rows of one store room, position and material add up in one total row.
    EXPECT_EQ(pair(QStringLiteral("0001"), QString(), QStringLiteral("001001")), QStringLiteral("6/60"));
    const QString after = pair(QStringLiteral("0001"), QString(), QStringLiteral("002"));
    for (int mode : {imSkip, imCover}) {
        const TOpeningImportResult again = run(rows, mode);
        ASSERT_EQ(again.status, TOpeningImportResult::Done);
        EXPECT_EQ(mode == imSkip ? again.skipped : again.replaced, 3);
        EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clkccsh")), 3);
        EXPECT_EQ(pair(QStringLiteral("0001"), QString(), QStringLiteral("001001")), QStringLiteral("6/60"));
        EXPECT_EQ(pair(QStringLiteral("0001"), QString(), QStringLiteral("002")), after);
        expectTotalsMatchLines(false, mode == imSkip ? QStringLiteral("skip") : QStringLiteral("cover"));
    }
    EXPECT_EQ(HighestOpeningBillNumber(MainConnection(), kPeriod), QStringLiteral("6"));
}

TEST_P(OpeningImport, EveryColumnComesFromTheSheetAndBatchTotalsTakeTheOpeningDate)
{
    QVariantList r = row("9", 1, "0002", "001001", 2, 20);
    r[4] = QStringLiteral("A1");
    r[7] = QStringLiteral("P9");
    r[9] = 2;
    r[12] = QStringLiteral("20221201");
    r[13] = QStringLiteral("20221101");
    r[14] = 60;
    r[15] = QStringLiteral("739");
    ASSERT_EQ(run({titles(), r}, imSkip, true).status, TOpeningImportResult::Done);
    EXPECT_EQ(text(QStringLiteral(
                  "select f_cshrq||'/'||f_ckbm||'/'||f_cwbm||'/'||f_pc||'/'||f_rkrq||'/'||f_scrq||'/'||f_bzq||'/'||f_zdrbm||'/'||f_scbz "
                  "from tb202301_clkccsh")),
              QStringLiteral("20230105/0002/A1/P9/20221201/20221101/60/739/0"));
    EXPECT_EQ(batchPair(QStringLiteral("0002"), QStringLiteral("A1"), QStringLiteral("001001"), QStringLiteral("P9")),
              QStringLiteral("2/20"));
    EXPECT_EQ(text(QStringLiteral("select f_rkrq||'/'||f_scrq||'/'||f_bzq from tb202301_clypc")), QStringLiteral("20230105/20221101/60"));
    expectTotalsMatchLines(true, QStringLiteral("batch import"));
}

// A row the sheet marks deleted is stored as the sheet has it but is no opening stock: the
// totals hold the live lines alone, as re-posting rebuilds them, through a cover of either
// kind of row and a change or delete of the bill.
TEST_P(OpeningImport, ARowMarkedDeletedIsStoredButNotPosted)
{
    const auto marked = [this](const QVariant &line, const QVariant &quantity, const QVariant &amount, const char *deleted) {
        QVariantList r = row("5", line, "0001", "001001", quantity, amount);
        r[16] = QString::fromLatin1(deleted);
        return r;
    };
    for (bool batch : {false, true}) {
        clearOpening();
        setBatchMode(batch);
        const QString mode = batch ? QStringLiteral("batch: ") : QStringLiteral("plain: ");
        ASSERT_EQ(run({titles(), marked(1, 2, 20, "0"), marked(2, 3, 30, "1"), marked(3, 4, 40, "")}, imSkip, batch).status,
                  TOpeningImportResult::Done);
        EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clkccsh where f_scbz='1'")), 1);
        EXPECT_EQ(pair(QStringLiteral("0001"), QString(), QStringLiteral("001001")), QStringLiteral("6/60"));
        expectTotalsMatchLines(batch, mode + QStringLiteral("import"));
        // The deleted row covered by a live one, a live one by a deleted one.
        ASSERT_EQ(run({titles(), marked(2, 5, 50, "0"), marked(3, 7, 70, "1")}, imCover, batch).status, TOpeningImportResult::Done);
        EXPECT_EQ(pair(QStringLiteral("0001"), QString(), QStringLiteral("001001")), QStringLiteral("7/70"));
        expectTotalsMatchLines(batch, mode + QStringLiteral("cover"));
        // The window changes the bill (its lines all live) and deletes it.
        const TOpeningLoadedBill loaded{QStringLiteral("5"), OpeningStockStamp(MainConnection(), kPeriod, QStringLiteral("5"))};
        ASSERT_TRUE(
            SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("5"), {line("0001", "", "001001", "", 1, 10)}, batch, &loaded).ok());
        expectTotalsMatchLines(batch, mode + QStringLiteral("change"));
        ASSERT_EQ(run({titles(), marked(2, 3, 30, "1")}, imSkip, batch).status, TOpeningImportResult::Done);
        ASSERT_TRUE(DeleteOpeningBill(MainConnection(), kPeriod,
                                      {QStringLiteral("5"), OpeningStockStamp(MainConnection(), kPeriod, QStringLiteral("5"))}, batch)
                        .ok());
        EXPECT_EQ(pair(QStringLiteral("0001"), QString(), QStringLiteral("001001")), QStringLiteral("0/0"));
        expectTotalsMatchLines(batch, mode + QStringLiteral("delete"));
    }
}

TEST_P(OpeningImport, AGapInTheFirstColumnEndsTheRows)
{
    QVariantList gap(17);
    ASSERT_EQ(run({titles(), row("1", 1, "0001", "002", 1, 1), gap, row("1", 3, "0001", "001001", 1, 1)}).status,
              TOpeningImportResult::Done);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clkccsh")), 1);
}

TEST_P(OpeningImport, AnEmptyFirstTitleEndsBeforeAnyRow)
{
    QVariantList heads = titles();
    heads[0] = QVariant();
    const TOpeningImportResult result = run({heads, row("1", 1, "0001", "002", 1, 1)});
    EXPECT_EQ(result.status, TOpeningImportResult::Empty);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clkccsh")), 0);
}

MORVANE_DB_SUITE(OpeningImport);

// The database fails under the import: on the server before the codes for the checks are
// read, on the file database as the rows go in. Either way the import answers with its
// result, never an exception, and leaves nothing behind.
class OpeningImportFailures : public OpeningImport {};

TEST_P(OpeningImportFailures, AnswerWithAFailureAndImportNothing)
{
    const mvtest::TFailureRow &r = failureRow();
    const QString file = path(QStringLiteral("opening.xlsx"));
    archivetest::writeWorkbook(file, {titles(), row("1", 1, "0001", "002", 1, 1), row("1", 2, "0001", "001001", 2, 2)});
    makeFailure(main(), r.failure);
    TOpeningImportResult result;
    EXPECT_NO_THROW(result = ImportOpeningStockFile(MainConnection(), file, kPeriod, false, imSkip));
    EXPECT_EQ(result.status, TOpeningImportResult::Failed);
    EXPECT_TRUE(result.message.contains(mv::failureMessage(r.failure))) << result.message.toStdString();
    EXPECT_TRUE(result.message.endsWith(QStringLiteral("导入已取消，没有导入任何数据！"))) << result.message.toStdString();
    undoFailure(main());
    // Read on a connection of its own: the server ended the import's session.
    const std::unique_ptr<mv::Connection> check = openSecond(QStringLiteral("check"));
    for (const char *table : {"tb202301_clkccsh", "tb202301_clyhj"})
        EXPECT_EQ(check->scalar(QStringLiteral("select count(*) from ") + QString::fromLatin1(table)).toInt(), 0) << table;
}

// A file that cannot be written; its reads still work, so the failure comes with the rows.
const mvtest::TFailureRow kFileFailures[] = {{"read_only", mv::DbFailure::ReadOnly}};
MORVANE_DB_ROWS_BY_KIND(OpeningImportFailures, kFileFailures, mvtest::kServerFailureRows);

// One cell of an otherwise good row (bill "1", store room 0001, material 002) and the
// problem line the import lists for it.
struct TCellProblem {
    const char *name;
    int column; // from 0
    QVariant value;
    const char *problem;
};

const TCellProblem kCellProblems[] = {
    {"line_number_with_a_fraction", 1, QStringLiteral("1.5"), "第2行单据号:1的单内序号“1.5”不是整数"},
    {"shelf_life_with_a_fraction", 14, QStringLiteral("7.5"), "第2行单据号:1的保质期“7.5”不是整数"},
    {"shelf_life_beyond_a_whole_number", 14, QStringLiteral("3000000000"), "第2行单据号:1的保质期“3000000000”不是整数"},
    {"price_missing", 10, QVariant(), "第2行单据号:1的单价不能为空"},
    {"position_too_long", 4, QStringLiteral("1234567890123"), "第2行单据号:1的仓位编码超过12个字符"},
    // A bill whose maker is no operator names nobody, and no one could change it again.
    {"maker_no_operator", 15, QStringLiteral("0099"), "第2行单据号:1的制单人编码不正确"},
};

class OpeningImportCells : public OpeningImport {};

TEST_P(OpeningImportCells, ABadCellIsListedAndNothingIsWritten)
{
    const TCellProblem &c = mvtest::currentRow(kCellProblems);
    QVariantList r = row("1", 1, "0001", "002", 1, 1);
    r[c.column] = c.value;
    const TOpeningImportResult result = run({titles(), r});
    ASSERT_EQ(result.status, TOpeningImportResult::Problems);
    EXPECT_TRUE(result.message.contains(QString::fromUtf8(c.problem))) << result.message.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clkccsh")), 0);
}

MORVANE_DB_ROWS(OpeningImportCells, kCellProblems);

} // namespace
