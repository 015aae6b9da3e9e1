// The stock-taking writes on a database file that can be written in a folder that cannot
// (no journal can be made beside it): each says the file cannot be written, not its step's
// words, and leaves every table as it was.
#include "StockTakeTestSupport.h"

#include "fun_AfreshAccount.h"
#include "fun_CheckInventory.h"
#include "fun_InStore.h"
#include "fun_InventorySheet.h"
#include "fun_StockSnapshot.h"
#include "var_GlobeUnit.h"

using namespace stocktest;
using billtest::kPeriod;

namespace {

enum class TStockTakeWrite { SheetSave, SheetDelete, Snapshot, Check, TotalsRebuild };

struct TStockTakeRow {
    const char *name;
    TStockTakeWrite write;
};

const TStockTakeRow kWrites[] = {
    {"count_sheet_save", TStockTakeWrite::SheetSave},   {"count_sheet_delete", TStockTakeWrite::SheetDelete},
    {"book_snapshot", TStockTakeWrite::Snapshot},       {"stock_check", TStockTakeWrite::Check},
    {"totals_rebuild", TStockTakeWrite::TotalsRebuild},
};

class StockTakeReadOnlyFolder : public StockTakeTest {
protected:
    // The counts lie below what the test receives, 4 of 10 and 3 of 8, at the same prices as
    // received (100 / 10 = 10 and 40 / 8 = 5), so the check has differences to write.
    TInventoryRecords sheet(const QString &number)
    {
        TInventoryRecords r;
        *r.Add() = countLine(number, "20230110", "01", "A", "001", "P1", 4, 10);
        *r.Add() = countLine(number, "20230110", "01", "A", "002", "", 3, 5);
        return r;
    }
    // Used for the set-up and for the row under test alike, so the failing snapshot asks for a
    // book that is already drawn.
    TSnapshotRequest snapshot() const { return {QStringLiteral("20230110"), QString(), QString(), g_sOperatorCode, g_bBatch}; }
    QStringList tables()
    {
        QStringList all;
        // The stock-taking tables and the totals. The receipt's own table is not among them, as
        // none of the five writes stores a receipt.
        for (const char *t : {"tb202301_clpd", "tb202301_pdxz", "tb202301_pdsy", "tb202301_clyhj", "tb202301_clypc", "tb202301_clrhj"})
            all << rows(QString::fromLatin1(t), QStringLiteral("*"));
        return all;
    }
};

TEST_P(StockTakeReadOnlyFolder, SaysTheFileCannotBeWrittenAndChangesNothing)
{
    const TStockTakeRow &row = mvtest::currentRow(kWrites);
    TInStoreRecords in;
    *in.Add() = inLine("R1", "20230105", "01", "A", "001", "P1", 10, 100);
    *in.Add() = inLine("R1", "20230105", "01", "A", "002", "", 8, 40);
    // Receipt, sheet and book are stored in this order while the folder still takes a journal; the
    // book has to find the receipt's stock.
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), in, false, {}, false).ok());
    ASSERT_TRUE(SaveSheet(MainConnection(), sheet("00000001"), {}, false).ok());
    ASSERT_TRUE(TakeBookSnapshot(MainConnection(), snapshot()).ok());
    const QByteArray stamp = mv::liveBillStamp(main(), QStringLiteral("tb202301_clpd"), QStringLiteral("00000001"));
    // Totals that are not the recount of the bills, so that the rebuild has rows to write.
    main().run("update tb202301_clyhj set f_rksl=f_rksl+1");
    // Taken after the totals are put out by 1, so a rebuild that went through would set them right
    // and be seen as a change.
    const QStringList before = tables();

    makeFolderReadOnly(main());
    TServiceResult result;
    switch (row.write) {
    // A new number, so this is a first save; the stored sheet 00000001 is left to the deletion.
    case TStockTakeWrite::SheetSave: result = SaveSheet(MainConnection(), sheet("00000002"), {}, false); break;
    case TStockTakeWrite::SheetDelete: result = DeleteSheet(MainConnection(), kPeriod, "00000001", "01", stamp); break;
    case TStockTakeWrite::Snapshot: result = TakeBookSnapshot(MainConnection(), snapshot()); break;
    case TStockTakeWrite::Check: result = RebuildDifferences(MainConnection(), true, "20230110", "", "01"); break;
    case TStockTakeWrite::TotalsRebuild: result = RebuildPeriodTotals(MainConnection(), kPeriod, rkAll); break;
    }
    // EXPECT and not ASSERT, so that undoFailure() below runs even when the message is wrong and
    // the folder does not stay read-only.
    EXPECT_EQ(result.status, TServiceResult::Failed);
    EXPECT_EQ(result.message, QStringLiteral("数据库文件不能写入，数据没有保存！"));
    undoFailure(main());
    EXPECT_EQ(tables(), before);
}

// The parameter is the same database kind five times, once for each row of kWrites; the test's
// place in the list picks the row, not the parameter's value. A new row adds its own test through
// std::size.
INSTANTIATE_TEST_SUITE_P(Sqlite, StockTakeReadOnlyFolder,
                         ::testing::ValuesIn(std::vector<mv::DbKind>(std::size(kWrites), mv::DbKind::Sqlite)), ::mvtest::rowNames(kWrites));

} // namespace
