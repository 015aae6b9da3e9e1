// Every writer of opening stock through the one stock check, on both database kinds: a new
// bill whose line takes, and the import (a new row, a row that covers a stored line, a row
// that marks a stored line deleted), each against a stock it would leave below zero, valued
// at quantity 0, valued against its quantity, or sound. Then the figures at their decimals
// and the batch totals against a re-post.
#include "OpeningTestSupport.h"

#include "XlsxReader.h"
#include "fun_ArchiveSheetImport.h"
#include "fun_DecimalKind.h"
#include "fun_StockGoodsImport.h"
#include "fun_TotalsRepost.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>
#include <functional>

using openingtest::OpeningDbTest;

namespace {

class OpeningStockWriters : public OpeningDbTest {
protected:
    void SetUp() override
    {
        OpeningDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        g_iQtyDecimals = 2;
        g_iPriceDecimals = 4;
        g_iAmountDecimals = 2;
        g_bNegativeStock = false;
        g_bZeroStockBalance = false;
    }
    void TearDown() override
    {
        g_iQtyDecimals = g_iPriceDecimals = g_iAmountDecimals = 0;
        g_bUsePosition = false;
        OpeningDbTest::TearDown();
    }

public:
    static QVariantList sheetRow(const QString &bill, int line, double quantity, double amount,
                                 const QString &deleted = QStringLiteral("0"))
    {
        QVariantList r(17);
        r[0] = bill;
        r[1] = line;
        r[2] = QStringLiteral("20230105");
        r[3] = QStringLiteral("0001");
        r[5] = QStringLiteral("002");
        r[6] = QStringLiteral("吨");
        r[8] = quantity;
        r[10] = quantity == 0 ? 0 : amount / quantity;
        r[11] = amount;
        r[15] = QStringLiteral("ADMIN");
        r[16] = deleted;
        return r;
    }
    TOpeningImportResult import(const QList<QVariantList> &rows, int mode, bool batch = false)
    {
        QList<QVariantList> sheet{QVariantList(g_slOpeningStockImportTitles.begin(), g_slOpeningStockImportTitles.end())};
        sheet.append(rows);
        const QString file = path(QStringLiteral("opening.xlsx"));
        archivetest::writeWorkbook(file, sheet);
        return ImportOpeningStockFile(MainConnection(), file, kPeriod, batch, mode);
    }
    // A new bill "2" of one line of 0001/002: Refused's message, none when done.
    std::optional<QString> saveNewBill(double quantity, double amount)
    {
        const TServiceResult r = SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("2"),
                                                  {line("0001", "", "002", "", quantity, amount)}, false);
        if (r.ok())
            return std::nullopt;
        EXPECT_EQ(r.status, TServiceResult::Refused) << r.message.toStdString();
        return r.message;
    }

protected:
    // Store room 0001's positions A1 and B1.
    void addPositions()
    {
        main().run(QStringLiteral("insert into tb202301_cwda(f_ckbm,f_cwbm,f_bz) values('0001','A1',''),('0001','B1','')"));
    }
    // Issued from 0001/002 so much that what is on hand is quantity worth amount.
    void leaveOnHand(double quantity, double amount)
    {
        for (const char *table : {"tb202301_clyhj", "tb202301_clypc"})
            main().run(QStringLiteral("update ") + QString::fromLatin1(table)
                           + QStringLiteral(" set f_cksl=f_qcsl-?,f_ckje=f_qcje-? where f_ckbm='0001' and f_clbm='002'"),
                       {quantity, amount});
    }
    // Every opening row and every totals row, for a refusal to leave as they were.
    QStringList stored()
    {
        QStringList rows;
        for (const char *sql : {"select f_djh,f_dnxh,f_sl,f_bzsl,f_je,f_scbz from tb202301_clkccsh order by f_djh,f_dnxh",
                                "select f_ckbm,f_cwbm,f_clbm,f_qcsl,f_qcje,f_cksl,f_ckje from tb202301_clyhj order by f_ckbm,f_clbm",
                                "select f_ckbm,f_cwbm,f_clbm,f_pc,f_qcsl,f_qcje from tb202301_clypc order by f_ckbm,f_clbm,f_pc"}) {
            QSqlQuery q = main().query(QString::fromLatin1(sql));
            while (q.next()) {
                QStringList r;
                for (int i = 0; i < q.record().count(); ++i)
                    r << q.value(i).toString();
                rows << r.join(QLatin1Char('|'));
            }
        }
        return rows;
    }
    // The totals as they stand, then as a re-post of the opening rebuilds them: equal.
    void expectRepostKeepsTotals(const QString &when)
    {
        const QStringList before = stored();
        RepostStockTotals(main(), kPeriod, rkOpening);
        EXPECT_EQ(stored(), before) << when.toStdString();
    }
};

// A writer of a change that takes quantity worth amount from 0001/002, where the stored
// opening bill "1" holds one line of exactly that.
struct Writer {
    const char *name;
    // What the writer answers: Refused's or Problems' message, empty when done.
    std::function<std::optional<QString>(OpeningStockWriters &, double quantity, double amount)> run;
};

struct WriterCase {
    const char *name;
    double onHand, onHandAmount; // what is on hand before
    double quantity, amount;     // what the writer takes
    const char *refusal;         // a part of the refusal; null: done
};

const WriterCase kCases[] = {
    {"takes_below_zero", 2, 2, 5, 5, "材料“油料”的库存数量为2 小于减少数量5"},
    {"leaves_value_at_quantity_zero", 10, 10, 10, 5, "材料“油料”的库存数量为10、金额为10，减少后库存数量将为0、金额将为5"},
    {"leaves_value_against_quantity", 4, 9, 2, 12, "材料“油料”的库存数量为4、金额为9，减少后库存数量将为2、金额将为-3"},
    {"sound", 10, 10, 4, 4, nullptr},
};

std::optional<QString> importAnswer(const TOpeningImportResult &r)
{
    if (r.status == TOpeningImportResult::Done)
        return std::nullopt;
    EXPECT_EQ(r.status, TOpeningImportResult::Problems) << r.message.toStdString();
    // The rows that change the stock are named.
    EXPECT_TRUE(r.message.contains(QStringLiteral("第2行："))) << r.message.toStdString();
    return r.message;
}

const Writer kWriters[] = {
    {"new_bill_taking_line", [](OpeningStockWriters &t, double q, double a) { return t.saveNewBill(-q, -a); }},
    {"import_new_row_skip_mode", [](OpeningStockWriters &t, double q,
                                    double a) { return importAnswer(t.import({OpeningStockWriters::sheetRow("2", 1, -q, -a)}, imSkip)); }},
    {"import_cover_of_the_stored_line",
     [](OpeningStockWriters &t, double, double) { return importAnswer(t.import({OpeningStockWriters::sheetRow("1", 1, 0, 0)}, imCover)); }},
    {"import_deleted_mark_over_the_stored_line",
     [](OpeningStockWriters &t, double q, double a) {
         return importAnswer(t.import({OpeningStockWriters::sheetRow("1", 1, q, a, QStringLiteral("1"))}, imCover));
     }},
};

struct WriterRow {
    std::string name;
    const Writer *writer;
    const WriterCase *stock;
};

std::vector<WriterRow> writerRows()
{
    std::vector<WriterRow> rows;
    for (const Writer &w : kWriters)
        for (const WriterCase &c : kCases)
            rows.push_back({std::string(w.name) + "__" + c.name, &w, &c});
    return rows;
}
const std::vector<WriterRow> kWriterRows = writerRows();

class OpeningWriterChecks : public OpeningStockWriters {};

TEST_P(OpeningWriterChecks, NoWriterLeavesAStockBelowZeroOrItsValueAgainstItsQuantity)
{
    const WriterRow &row = mvtest::currentRow(kWriterRows);
    const WriterCase &c = *row.stock;
    // Bill "1" holds the line a cover or a deleted mark takes out; bill "3" the rest.
    ASSERT_TRUE(
        SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("1"), {line("0001", "", "002", "", c.quantity, c.amount)}, false).ok());
    ASSERT_TRUE(SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("3"), {line("0001", "", "002", "", 20, 20)}, false).ok());
    leaveOnHand(c.onHand, c.onHandAmount);
    const QStringList before = stored();
    const std::optional<QString> answer = row.writer->run(*this, c.quantity, c.amount);
    if (c.refusal) {
        ASSERT_TRUE(answer.has_value());
        EXPECT_TRUE(answer->contains(QString::fromUtf8(c.refusal))) << answer->toStdString();
        EXPECT_EQ(stored(), before);
    } else {
        EXPECT_FALSE(answer.has_value()) << answer.value_or(QString()).toStdString();
        expectTotalsMatchLines(false, QStringLiteral("sound"));
        // What bill "3" holds: bill "1"'s line and what the writer took cancel out.
        EXPECT_EQ(pair(QStringLiteral("0001"), QString(), QStringLiteral("002")), QStringLiteral("20/20"));
    }
}

MORVANE_DB_ROWS(OpeningWriterChecks, kWriterRows);

// Opening stock given at the goods' own value is not judged for value: a new bill and a new
// row bring stock into a store room whose stock is below zero.
TEST_P(OpeningStockWriters, GivingAtTheGoodsOwnValueIsNotJudged)
{
    g_bNegativeStock = true;
    ASSERT_TRUE(SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("1"), {line("0001", "", "002", "", 1, 1)}, false).ok());
    leaveOnHand(-5, -10);
    EXPECT_TRUE(SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("2"), {line("0001", "", "002", "", 3, 30)}, false).ok());
    EXPECT_EQ(import({sheetRow("3", 1, 3, 30)}, imSkip).status, TOpeningImportResult::Done);
    // A line that gives quantity with a value below zero is judged: 5 worth -5.
    const TServiceResult r = SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("4"), {line("0001", "", "001001", "", 5, -5)},
                                              false);
    EXPECT_EQ(r.status, TServiceResult::Refused);
    EXPECT_TRUE(r.message.contains(QStringLiteral("库存数量将为5、金额将为-5"))) << r.message.toStdString();
}

// Every stock the sheet's rows refuse is listed with its rows, the rows judged together: two
// rows of one stock that only together take too much are refused, one that gives back what
// another takes is not.
TEST_P(OpeningStockWriters, TheImportJudgesEveryRowTogetherAndListsEachStockRefused)
{
    ASSERT_TRUE(SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("1"),
                                 {line("0001", "", "002", "", 0.3, 3), line("0001", "", "001001", "", 2, 200)}, false)
                    .ok());
    for (const char *table : {"tb202301_clyhj", "tb202301_clypc"})
        main().run(QStringLiteral("update ") + QString::fromLatin1(table) + QStringLiteral(" set f_cksl=f_qcsl,f_ckje=f_qcje"));
    const QStringList before = stored();
    // The line of 0.3 all issued covered by 0.1; the line of 2 marked deleted; a new row of -5.
    QVariantList deleted = sheetRow("1", 2, 2, 200, QStringLiteral("1"));
    deleted[5] = QStringLiteral("001001");
    TOpeningImportResult r = import({sheetRow("1", 1, 0.1, 1), deleted, sheetRow("2", 1, -5, -5)}, imCover);
    ASSERT_EQ(r.status, TOpeningImportResult::Problems);
    EXPECT_TRUE(r.message.contains(QStringLiteral("第2、4行：材料“油料”的库存数量为0 小于减少数量5.2"))) << r.message.toStdString();
    EXPECT_TRUE(r.message.contains(QStringLiteral("第3行：材料“圆钢”的库存数量为0 小于减少数量2"))) << r.message.toStdString();
    EXPECT_EQ(stored(), before);
    // Skip mode leaves the stored lines: only the new row takes.
    r = import({sheetRow("1", 1, 0.1, 1), sheetRow("2", 1, -5, -5)}, imSkip);
    ASSERT_EQ(r.status, TOpeningImportResult::Problems);
    EXPECT_TRUE(r.message.contains(QStringLiteral("第3行：材料“油料”的库存数量为0 小于减少数量5，不能导入！"))) << r.message.toStdString();
    EXPECT_EQ(stored(), before);
    // What one row takes another gives back.
    r = import({sheetRow("2", 1, -5, -5), sheetRow("2", 2, 5, 5)}, imSkip);
    EXPECT_EQ(r.status, TOpeningImportResult::Done) << r.message.toStdString();
    expectTotalsMatchLines(false, QStringLiteral("given back"));
}

// With store positions in use, opening stock lowered at a position takes no more than that
// position holds, though the store room holds more at another: a change, a new bill's taking
// line and the import's cover are refused alike; the same at the store room alone passes.
TEST_P(OpeningStockWriters, APositionGivesNoMoreThanItHolds)
{
    g_bUsePosition = true;
    addPositions();
    ASSERT_TRUE(SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("1"), {line("0001", "A1", "002", "", 5, 5)}, false).ok());
    ASSERT_TRUE(SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("3"), {line("0001", "B1", "002", "", 20, 20)}, false).ok());
    // All of A1 issued.
    for (const char *table : {"tb202301_clyhj", "tb202301_clypc"})
        main().run(QStringLiteral("update ") + QString::fromLatin1(table)
                   + QStringLiteral(" set f_cksl=f_qcsl,f_ckje=f_qcje where f_cwbm='A1'"));
    const QStringList before = stored();
    const QString refusal = QStringLiteral("材料“油料”在仓位“A1”的库存数量为0 小于减少数量");
    const TOpeningLoadedBill loaded{QStringLiteral("1"), OpeningStockStamp(MainConnection(), kPeriod, QStringLiteral("1"))};
    TServiceResult r = SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("1"), {line("0001", "A1", "002", "", 1, 1)}, false,
                                        &loaded);
    EXPECT_EQ(r.status, TServiceResult::Refused);
    EXPECT_TRUE(r.message.contains(refusal + QStringLiteral("4"))) << r.message.toStdString();
    r = SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("2"), {line("0001", "A1", "002", "", -2, -2)}, false);
    EXPECT_EQ(r.status, TServiceResult::Refused);
    EXPECT_TRUE(r.message.contains(refusal + QStringLiteral("2"))) << r.message.toStdString();
    QVariantList cover = sheetRow("1", 1, 1, 1);
    cover[4] = QStringLiteral("A1");
    const TOpeningImportResult imported = import({cover}, imCover);
    EXPECT_EQ(imported.status, TOpeningImportResult::Problems);
    EXPECT_TRUE(imported.message.contains(refusal + QStringLiteral("4"))) << imported.message.toStdString();
    EXPECT_EQ(stored(), before);
    // Taken from B1, which holds it, the same passes.
    EXPECT_TRUE(SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("2"), {line("0001", "B1", "002", "", -2, -2)}, false).ok());
}

// Rows of one stock at two positions, each sound alone, that together leave the store room's
// value against its quantity are refused together, each row named; either alone goes in.
TEST_P(OpeningStockWriters, TheImportNamesTheRowsOfAStockRefusedOnlyTogether)
{
    g_bUsePosition = true;
    addPositions();
    ASSERT_TRUE(SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("1"), {line("0001", "A1", "002", "", 1, 1)}, false).ok());
    QVariantList atA1 = sheetRow("2", 1, 0, -0.6);
    atA1[4] = QStringLiteral("A1");
    QVariantList atB1 = sheetRow("2", 2, 0, -0.6);
    atB1[4] = QStringLiteral("B1");
    const QStringList before = stored();
    const TOpeningImportResult r = import({atA1, atB1}, imSkip);
    ASSERT_EQ(r.status, TOpeningImportResult::Problems);
    EXPECT_TRUE(
        r.message.contains(QStringLiteral("第2、3行：材料“油料”的库存数量为1、金额为1，减少后库存数量将为1、金额将为-0.2，不能导入！")))
        << r.message.toStdString();
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(import({atB1}, imSkip).status, TOpeningImportResult::Done);
    expectTotalsMatchLines(false, QStringLiteral("one row"));
}

// With store positions in use a row's position is one its store room has, as the window takes
// no other: a position unknown there is a problem of its row, nothing written; without
// positions in use the column is stored as the sheet holds it.
TEST_P(OpeningStockWriters, TheImportTakesOnlyAPositionItsStoreRoomHas)
{
    g_bUsePosition = true;
    addPositions();
    // B1 is a position of 0001 alone.
    main().run(QStringLiteral("insert into tb202301_cwda(f_ckbm,f_cwbm,f_bz) values('0002','C1','')"));
    QVariantList unknown = sheetRow("2", 1, 1, 1);
    unknown[4] = QStringLiteral("C1");
    QVariantList known = sheetRow("2", 2, 1, 1);
    known[4] = QStringLiteral(" b1");
    const QStringList before = stored();
    TOpeningImportResult r = import({known, unknown}, imSkip);
    ASSERT_EQ(r.status, TOpeningImportResult::Problems);
    EXPECT_TRUE(r.message.contains(QStringLiteral("第3行单据号:2的仓位编码不正确"))) << r.message.toStdString();
    EXPECT_FALSE(r.message.contains(QStringLiteral("第2行"))) << r.message.toStdString();
    EXPECT_EQ(stored(), before);
    g_bUsePosition = false;
    r = import({known, unknown}, imSkip);
    EXPECT_EQ(r.status, TOpeningImportResult::Done) << r.message.toStdString();
}

// Figures beyond their decimals are stored at them, by the window's save and the import alike,
// so two saves post what a re-post of their lines gives.
TEST_P(OpeningStockWriters, EveryLineIsStoredAtItsDecimals)
{
    for (const QString &bill : {QStringLiteral("1"), QStringLiteral("2")})
        ASSERT_EQ(import({sheetRow(bill, 1, 1.234, 1.005)}, imSkip).status, TOpeningImportResult::Done);
    TOpeningStockLine l = line("0001", "", "002", "", 1.234, 1.005);
    l.price = QStringLiteral("0.814424");
    ASSERT_TRUE(SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("3"), {l}, false).ok());
    QSqlQuery q = main().query(QStringLiteral("select f_sl,f_bzsl,f_dj,f_je from tb202301_clkccsh order by f_djh"));
    while (q.next()) {
        EXPECT_EQ(q.value(0).toDouble(), 1.23);
        EXPECT_EQ(q.value(1).toDouble(), 1.23);
        EXPECT_EQ(q.value(3).toDouble(), RoundTo(1.005, DecimalKind::Amount));
    }
    EXPECT_EQ(text(QStringLiteral("select f_dj from tb202301_clkccsh where f_djh='3'")).toDouble(), 0.8144);
    EXPECT_EQ(pair(QStringLiteral("0001"), QString(), QStringLiteral("002")).section(QLatin1Char('/'), 0, 0), QStringLiteral("3.69"));
    expectRepostKeepsTotals(QStringLiteral("decimals"));
}

// Opening stock reaches the batch totals whether batches are accounted or not, as every stock
// bill posts them and the re-post rebuilds them: after each save, change, delete and import
// a re-post by batch finds what is stored.
TEST_P(OpeningStockWriters, TheBatchTotalsTakeOpeningStockInEitherMode)
{
    for (bool batch : {false, true}) {
        clearOpening();
        setBatchMode(batch);
        const QString mode = batch ? QStringLiteral("batch: ") : QStringLiteral("plain: ");
        ASSERT_TRUE(SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("1"),
                                     {line("0001", "", "001001", "", 2, 10), line("0001", "", "002", "P1", 3, 15)}, batch)
                        .ok());
        expectRepostKeepsTotals(mode + QStringLiteral("new"));
        const TOpeningLoadedBill loaded{QStringLiteral("1"), OpeningStockStamp(MainConnection(), kPeriod, QStringLiteral("1"))};
        ASSERT_TRUE(SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("1"),
                                     {line("0001", "", "001001", "", 3, 15), line("0001", "", "002", "P1", 3, 15)}, batch, &loaded)
                        .ok());
        EXPECT_EQ(batchPair(QStringLiteral("0001"), QString(), QStringLiteral("001001"), QString()), QStringLiteral("3/15"));
        expectRepostKeepsTotals(mode + QStringLiteral("change"));
        ASSERT_EQ(import({sheetRow("2", 1, 4, 8), sheetRow("1", 2, 1, 5)}, imCover, batch).status, TOpeningImportResult::Done);
        expectRepostKeepsTotals(mode + QStringLiteral("import"));
        ASSERT_TRUE(DeleteOpeningBill(MainConnection(), kPeriod,
                                      {QStringLiteral("1"), OpeningStockStamp(MainConnection(), kPeriod, QStringLiteral("1"))}, batch)
                        .ok());
        expectRepostKeepsTotals(mode + QStringLiteral("delete"));
        expectTotalsMatchLines(batch, mode + QStringLiteral("delete"));
    }
}

// A changed bill of three lines, its middle line changed so: the lines written again as they
// stand are left out of the check, every other is judged whatever else stays.
struct MendCase {
    const char *name;
    std::function<void(TOpeningStockLine &)> mend;
    bool positions;      // store positions in use
    const char *refusal; // a part of the refusal; null: done
};

const MendCase kMendCases[] = {
    {"unchanged", [](TOpeningStockLine &) {}, false, nullptr},
    {"quantity_lowered", [](TOpeningStockLine &l) { l.quantity = QStringLiteral("5"); }, false, "库存数量为2 小于减少数量5"},
    {"amount_lowered", [](TOpeningStockLine &l) { l.amount = QStringLiteral("1"); }, false, "保存后库存数量将为2、金额将为-7"},
    {"material_changed", [](TOpeningStockLine &l) { l.material = QStringLiteral("001001"); }, false, "库存数量为2 小于减少数量10"},
    {"store_changed", [](TOpeningStockLine &l) { l.store = QStringLiteral("0002"); }, false, "库存数量为2 小于减少数量10"},
    {"position_changed", [](TOpeningStockLine &l) { l.position = QStringLiteral("A1"); }, true, "在仓位“”的库存数量为2 小于减少数量10"},
    {"position_changed_unused", [](TOpeningStockLine &l) { l.position = QStringLiteral("A1"); }, false, nullptr},
    {"batch_changed_unused", [](TOpeningStockLine &l) { l.batch = QStringLiteral("P1"); }, false, nullptr},
};

class OpeningMendChecks : public OpeningStockWriters {};

TEST_P(OpeningMendChecks, EveryLineNotWrittenAgainAsItStandsIsJudged)
{
    const MendCase &c = mvtest::currentRow(kMendCases);
    g_bUsePosition = c.positions;
    addPositions();
    const QList<TOpeningStockLine> stored3{line("0001", "", "001001", "", 1, 1), line("0001", "", "002", "", 10, 10),
                                           line("0001", "", "001001", "", 2, 2)};
    ASSERT_TRUE(SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("1"), stored3, false).ok());
    leaveOnHand(2, 2);
    const QStringList before = stored();
    QList<TOpeningStockLine> lines = stored3;
    c.mend(lines[1]);
    const TOpeningLoadedBill loaded{QStringLiteral("1"), OpeningStockStamp(MainConnection(), kPeriod, QStringLiteral("1"))};
    const TServiceResult r = SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("1"), lines, false, &loaded);
    if (c.refusal) {
        EXPECT_EQ(r.status, TServiceResult::Refused);
        EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.refusal))) << r.message.toStdString();
        EXPECT_EQ(stored(), before);
    } else {
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        expectTotalsMatchLines(false, QString::fromUtf8(c.name));
    }
}

MORVANE_DB_SUITE(OpeningStockWriters);
MORVANE_DB_ROWS(OpeningMendChecks, kMendCases);

} // namespace
