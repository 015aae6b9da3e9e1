// Count sheets: numbering, saving new and loaded sheets, units, remarks, loading, the
// look-ups and deleting, on both database kinds.
#include "StockTakeTestSupport.h"

#include "CommitCutProxy.h"
#include "fun_BillBrowse.h"
#include "fun_BillLedger.h"
#include "fun_BillNumber.h"
#include "fun_InventorySheet.h"
#include "fun_PublicUnit.h"
#include "fun_SorrelUnit.h"
#include "fun_UnitOutcome.h"
#include "var_GlobeUnit.h"

#include <memory>

using namespace stocktest;

namespace {

// Builds sheets in memory, saves them through the services under test and reads the stored rows
// straight from the table of period 202301, so that a wrong answer of a service cannot hide what
// was really written.
class CountSheetTest : public StockTakeTest {
protected:
    // Two lines under one number: 5 at 2.5 gives 12.5 and 3 at 4 gives 12. The row counts of 2 in
    // the tests below come from here.
    TInventoryRecords sheet(const QString &number, const QString &store = QStringLiteral("01"),
                            const QString &date = QStringLiteral("20230110"))
    {
        TInventoryRecords r;
        *r.Add() = countLine(number, date, store, "A", "001", "P1", 5, 2.5);
        *r.Add() = countLine(number, date, store, "B", "002", "", 3, 4);
        return r;
    }
    // A sheet as a window loads it for a change: its number and the stamp of its live rows.
    TSheetEdit loaded(const QString &number) { return {true, number, stamp(number)}; }
    // Reads the stamp anew at each call. Asked for right before a save or delete it is current;
    // kept in a variable across a change it stands for a window that loaded the sheet earlier.
    QByteArray stamp(const QString &number) { return mv::liveBillStamp(main(), QStringLiteral("tb202301_clpd"), number); }
    // Selects by number alone, so rows marked deleted are included; f_scbz comes last to tell them
    // apart.
    QStringList sheetRows(const QString &number)
    {
        return rows("tb202301_clpd", "f_djh,f_dnxh,f_ckbm,f_clbm,f_pc,f_sl,f_dj,f_je,f_bz,f_scbz", "f_djh=?", {number});
    }
};

TEST_P(CountSheetTest, NumberingKeepsTheLastSavedNumberAndOnlyNewSheetsAdvanceIt)
{
    // Nothing is saved between the first two proposals, so getting 00000001 twice shows that
    // asking does not use up a number.
    EXPECT_EQ(ProposeSheetNumber(), "00000001") << "nothing saved yet: the first sheet is 00000001";
    EXPECT_EQ(ProposeSheetNumber(), "00000001") << "and proposing it stores nothing";
    ASSERT_TRUE(SaveSheet(MainConnection(), sheet("00000002"), {}, false).ok());
    EXPECT_EQ(StoredNextBillNumber(bnInventory).value_or(QString()), "00000002") << "the value is the last number saved";
    EXPECT_EQ(ProposeSheetNumber(), "00000003");
    // The next number keeps the letter and the width and carries in the digits: A0009 is followed
    // by A0010.
    ASSERT_TRUE(SaveSheet(MainConnection(), sheet("A0009"), {}, false).ok());
    EXPECT_EQ(ProposeSheetNumber(), "A0010");
    // Saving a loaded sheet does not move the number.
    ASSERT_TRUE(SaveSheet(MainConnection(), sheet("00000002"), loaded("00000002"), false).ok());
    EXPECT_EQ(ProposeSheetNumber(), "A0010");
}

TEST_P(CountSheetTest, OnlyTheLoadedSheetMayBeReplaced)
{
    ASSERT_TRUE(SaveSheet(MainConnection(), sheet("00000005"), {}, false).ok());
    ASSERT_TRUE(SaveSheet(MainConnection(), sheet("00000006", "02"), {}, false).ok());
    const QStringList six = sheetRows("00000006");
    // An empty TSheetEdit means a new sheet, and a new sheet may not take a number already in use.
    const TServiceResult taken = SaveSheet(MainConnection(), sheet("00000005"), {}, false);
    EXPECT_EQ(taken.status, TServiceResult::Refused);
    EXPECT_TRUE(taken.message.startsWith("单据号重复，不能保存")) << taken.message.toStdString();
    // A loaded sheet saved under the number of another open sheet is refused, not replaced.
    EXPECT_EQ(SaveSheet(MainConnection(), sheet("00000006"), loaded("00000005"), false).status, TServiceResult::Refused);
    // Sheet 6 was saved for store 02 and the refused lines are for store 01, so even a partial
    // replacement would show here.
    EXPECT_EQ(sheetRows("00000006"), six);
    // Under a fresh number the loaded sheet stays and a second one is written.
    ASSERT_TRUE(SaveSheet(MainConnection(), sheet("00000007"), loaded("00000005"), false).ok());
    // Sheet 5 must still have both of its lines, as saving under another number copies and does
    // not move.
    EXPECT_EQ(sheetRows("00000005").size(), 2);
    // Under its own number it replaces its open rows: one line left.
    TInventoryRecords one;
    *one.Add() = countLine("00000005", "20230110", "01", "A", "003", "", 1, 1);
    ASSERT_TRUE(SaveSheet(MainConnection(), one, loaded("00000005"), false).ok());
    EXPECT_EQ(sheetRows("00000005"), QStringList{"00000005|1|01|003||1.0000|1.0000|1.0000||0"});
    // A reconciled sheet is never replaced; one reconciled after this window loaded it is told
    // as changed by someone else, which is what happened.
    const TSheetEdit before = loaded("00000005");
    // The flag is set directly in the table, after the stamp in before was taken. The first save
    // therefore fails on the stamp; the second takes a fresh stamp and so gets as far as the
    // reconciled check.
    main().run("update tb202301_clpd set f_jzbz=1 where f_djh='00000005'");
    const TServiceResult stale = SaveSheet(MainConnection(), sheet("00000005"), before, false);
    EXPECT_EQ(stale.status, TServiceResult::Refused);
    EXPECT_EQ(stale.message, StaleRecordMessage());
    const TServiceResult reconciled = SaveSheet(MainConnection(), sheet("00000005"), loaded("00000005"), false);
    EXPECT_EQ(reconciled.status, TServiceResult::Refused);
    EXPECT_EQ(reconciled.message, QStringLiteral("此单据号的盘点表已经核对，不能保存，请填入其它单据号"));
    // One row is the single line saved above. Either refused sheet would have left two.
    EXPECT_EQ(count("select count(*) from tb202301_clpd where f_djh='00000005'"), 1);
}

TEST_P(CountSheetTest, SecondUnitIsStoredPerFirstUnitWithoutChangingTheLine)
{
    TInventoryRecords r;
    TInventoryRecord l = countLine("00000003", "20230110", "01", "A", "001", "P7", 2, 120);
    l.f_jldw2 = "箱";
    l.f_dwbl2 = 12;
    // Unit 2 is chosen, and one of it holds 12 first units. So 2 at 120 must be stored as 2 * 12 =
    // 24 at 120 / 12 = 10, while the amount stays 240.
    l.f_dwxh = 2;
    l.f_bz = CleanRemark(QStringLiteral(" a,b's "), TRemarkQuote::Typographic);
    *r.Add() = l;
    ASSERT_TRUE(SaveSheet(MainConnection(), r, {}, false).ok());
    EXPECT_EQ(sheetRows("00000003"), QStringList{"00000003|1|01|001||24.0000|10.0000|240.0000|a，b’s|0"})
        << "quantity in first units, price per first unit, batch dropped without batch accounting";
    EXPECT_EQ(r.GetItem(0)->f_sl, 2) << "the line itself is unchanged";
    EXPECT_EQ(r.GetItem(0)->f_dj, 120);
    // Emptied so that the same number can be saved as new again and the query below finds a single
    // row.
    main().run("delete from tb202301_clpd");
    // The last argument turns batch accounting on; now the batch P7 is kept, where the first save
    // stored an empty one.
    ASSERT_TRUE(SaveSheet(MainConnection(), r, {}, true).ok());
    EXPECT_EQ(text("select f_pc from tb202301_clpd"), "P7");
}

TEST_P(CountSheetTest, LoadingForModifyLeavesOutReconciledSheetsAndOtherMakers)
{
    ASSERT_TRUE(SaveSheet(MainConnection(), sheet("00000004"), {}, true).ok());
    // countLine sets neither f_scrq nor f_bzq. The loaded line shows the values of this row, which
    // names the same store, position, material and batch; the sheet was saved with batch
    // accounting so that its line keeps P1.
    main().run("insert into tb202301_clypc(f_ckbm,f_cwbm,f_clbm,f_pc,f_scrq,f_bzq) values('01','A','001','P1','20221201',90)");
    TInventoryRecords lines;
    // Starts as true, so that the false expected below proves LoadSheet wrote it.
    bool reconciled = true;
    // The answer is 1 for a sheet of two lines, so it is not the number of lines; those are
    // counted in the list.
    ASSERT_EQ(LoadSheet(MainConnection(), "202301", "00000004", true, QString(), lines, &reconciled), 1);
    EXPECT_FALSE(reconciled);
    ASSERT_EQ(lines.GetCount(), 2);
    EXPECT_EQ(lines.GetItem(0)->f_clmc, "材料001");
    EXPECT_EQ(lines.GetItem(0)->f_ckmc, "原料库");
    EXPECT_EQ(lines.GetItem(0)->f_scrq, "20221201");
    EXPECT_EQ(lines.GetItem(0)->f_bzq, 90);
    EXPECT_EQ(lines.GetItem(0)->f_dwxh, 0) << "loaded lines carry no unit choice";
    // countLine names ADMIN as the maker, so a load bound to OTHER finds nothing.
    EXPECT_EQ(LoadSheet(MainConnection(), "202301", "00000004", true, "OTHER", lines), 0) << "a bound operator modifies only own sheets";
    main().run("update tb202301_clpd set f_jzbz=1");
    EXPECT_EQ(LoadSheet(MainConnection(), "202301", "00000004", true, QString(), lines), 0);
    EXPECT_EQ(LoadSheet(MainConnection(), "202301", "00000004", false, QString(), lines, &reconciled), 1)
        << "the browse shows reconciled sheets";
    EXPECT_TRUE(reconciled);
    EXPECT_EQ(LoadSheet(MainConnection(), "202301", "00000099", false, QString(), lines), 0);
}

TEST_P(CountSheetTest, LookUpsMatchTheStoreAsAPrefixAndSkipDeletedSheets)
{
    EXPECT_EQ(FindFirstSheet(MainConnection(), "202301", "20230101", "20231231", ""), "");
    // The sheets are saved out of number order, so the look-ups must go by number and not by order
    // of saving. For January and store 01 just 00000002 and 00000010 qualify: 1012 contains 01 but
    // does not begin with it, 00000011 is dated in March and 00000012 is marked deleted.
    ASSERT_TRUE(SaveSheet(MainConnection(), sheet("00000010", "01"), {}, false).ok());
    ASSERT_TRUE(SaveSheet(MainConnection(), sheet("00000002", "0101"), {}, false).ok());
    ASSERT_TRUE(SaveSheet(MainConnection(), sheet("00000009", "1012"), {}, false).ok());
    ASSERT_TRUE(SaveSheet(MainConnection(), sheet("00000011", "01", "20230301"), {}, false).ok());
    ASSERT_TRUE(SaveSheet(MainConnection(), sheet("00000012", "01"), {}, false).ok());
    main().run("update tb202301_clpd set f_scbz='1' where f_djh='00000012'");
    EXPECT_EQ(FindFirstSheet(MainConnection(), "202301", "20230101", "20230131", "01"), "00000002");
    EXPECT_EQ(FindLastSheet(MainConnection(), "202301", "20230101", "20230131", "01"), "00000010")
        << "not 1012, not dated later, not deleted";
    EXPECT_EQ(FindLastSheet(MainConnection(), "202301", "20230101", "20231231", ""), "00000011");
    EXPECT_EQ(FindNextSheet(MainConnection(), "202301", "00000002", "20230101", "20230131", "01"), "00000010");
    EXPECT_EQ(FindNextSheet(MainConnection(), "202301", "00000010", "20230101", "20230131", "01"), "");
    EXPECT_EQ(FindPriorSheet(MainConnection(), "202301", "00000002", "20230101", "20230131", "01"), "");
    // An empty store means no store filter, so the sheet of store 1012 now counts and 00000009
    // comes before 00000010.
    EXPECT_EQ(FindPriorSheet(MainConnection(), "202301", "00000010", "20230101", "20230131", ""), "00000009");
    // The bounds are given the wrong way round; the range is still found, and the numbers come
    // back ascending.
    EXPECT_EQ(BillNumbersInRange(MainConnection(), "_clpd", "00000011", "00000009"), (QStringList{"00000009", "00000010", "00000011"}));
    // Sheet 11 is dated in March but lies in the table of period 202301. The period is that of the
    // table holding the sheet, while the date range only decides whether it is found.
    EXPECT_EQ(FindSheetPeriod(MainConnection(), "20230301", "20230331", "00000011"), "202301");
    EXPECT_EQ(FindSheetPeriod(MainConnection(), "20230101", "20230131", "00000011"), "");
    EXPECT_EQ(GetFirstSheetDate(MainConnection(), "202301", "20230101"), "20230110");
}

TEST_P(CountSheetTest, DeleteMarksTheSheetAndRefusesOtherPeriodsAndReconciledSheets)
{
    ASSERT_TRUE(SaveSheet(MainConnection(), sheet("00000001"), {}, false).ok());
    // The open period is 202301, so a delete for 202212 is refused; the sheet stays live, as the
    // delete that follows needs it.
    EXPECT_EQ(DeleteSheet(MainConnection(), "202212", "00000001", "01", stamp("00000001")).message, "此单据已结转，不能删除！");
    ASSERT_TRUE(DeleteSheet(MainConnection(), "202301", "00000001", "01", stamp("00000001")).ok());
    // Deleting marks the two rows with f_scbz 1 and leaves them in the table.
    EXPECT_EQ(count("select count(*) from tb202301_clpd where f_scbz='1'"), 2);
    // Saved and deleted again: the earlier deleted generation goes first.
    ASSERT_TRUE(SaveSheet(MainConnection(), sheet("00000001"), {}, false).ok());
    ASSERT_TRUE(DeleteSheet(MainConnection(), "202301", "00000001", "01", stamp("00000001")).ok());
    // Still 2 and not 4, since the second delete removed the two rows marked by the first before
    // it marked its own.
    EXPECT_EQ(count("select count(*) from tb202301_clpd where f_scbz='1'"), 2);
    EXPECT_EQ(count("select count(*) from tb202301_clpd where f_scbz='0'"), 0);
    ASSERT_TRUE(SaveSheet(MainConnection(), sheet("00000002"), {}, false).ok());
    main().run("update tb202301_clpd set f_jzbz=1 where f_djh='00000002'");
    // For a reconciled sheet the delete answers ok and marks nothing, so the count below is what
    // shows the outcome. The stamp is read after the update, so it is current.
    ASSERT_TRUE(DeleteSheet(MainConnection(), "202301", "00000002", "01", stamp("00000002")).ok());
    EXPECT_EQ(count("select count(*) from tb202301_clpd where f_djh='00000002' and f_scbz='0'"), 2) << "a reconciled sheet stays";
}

TEST_P(CountSheetTest, ADeleteForAStoreRoomTheSheetHasNoLineInIsRefusedAndTouchesNothing)
{
    // An earlier deleted generation of the number, which a delete removes first.
    ASSERT_TRUE(SaveSheet(MainConnection(), sheet("00000001"), {}, false).ok());
    ASSERT_TRUE(DeleteSheet(MainConnection(), "202301", "00000001", "01", stamp("00000001")).ok());
    ASSERT_TRUE(SaveSheet(MainConnection(), sheet("00000001"), {}, false).ok());
    // Two deleted and two live rows. A delete clears the older generation first, so a refusal that
    // came after that step would show as missing rows in the comparison below.
    const QStringList before = rows("tb202301_clpd", "f_djh,f_dnxh,f_ckbm,f_clbm,f_sl,f_scbz,f_jzbz", "f_djh=?", {"00000001"});
    const TServiceResult r = DeleteSheet(MainConnection(), "202301", "00000001", "02", stamp("00000001"));
    EXPECT_EQ(r.status, TServiceResult::Refused);
    EXPECT_EQ(r.message, "第 00000001 号盘点表不是仓库“02”的盘点表，没有删除！");
    EXPECT_EQ(rows("tb202301_clpd", "f_djh,f_dnxh,f_ckbm,f_clbm,f_sl,f_scbz,f_jzbz", "f_djh=?", {"00000001"}), before);
    EXPECT_EQ(count("select count(*) from tb202301_clpd where f_scbz='1'"), 2) << "the deleted generation stays";
}

TEST_P(CountSheetTest, ADeleteOfASheetChangedOrDeletedSinceItWasLoadedIsRefused)
{
    ASSERT_TRUE(SaveSheet(MainConnection(), sheet("00000001"), {}, false).ok());
    // Kept from before the change and used for the delete further down, as by a window that still
    // shows the two old lines.
    const QByteArray shown = stamp("00000001");
    TInventoryRecords changed;
    *changed.Add() = countLine("00000001", "20230110", "01", "A", "001", "P1", 6, 2.5);
    ASSERT_TRUE(SaveSheet(MainConnection(), changed, loaded("00000001"), false).ok());
    const QStringList stored = sheetRows("00000001");
    const TServiceResult r = DeleteSheet(MainConnection(), "202301", "00000001", "01", shown);
    EXPECT_EQ(r.status, TServiceResult::Refused);
    EXPECT_EQ(r.message, "单据已被其他用户删除或修改，请重新调出单据！");
    EXPECT_EQ(sheetRows("00000001"), stored);
    // Deleted meanwhile: a second delete of what was loaded is refused as well.
    const QByteArray current = stamp("00000001");
    // The same stamp is used twice. It fits the live rows the first time; after that the sheet has
    // no live rows, and the second delete is refused.
    ASSERT_TRUE(DeleteSheet(MainConnection(), "202301", "00000001", "01", current).ok());
    EXPECT_EQ(DeleteSheet(MainConnection(), "202301", "00000001", "01", current).status, TServiceResult::Refused);
    // One row, because the changed sheet had a single line when it was deleted.
    EXPECT_EQ(count("select count(*) from tb202301_clpd where f_scbz='1'"), 1);
}

// A sheet whose maker is no stored operator (removed on another desktop) is refused in plain
// words with nothing written, also when it replaces the loaded sheet.
TEST_P(CountSheetTest, ASheetOfAnOperatorNoLongerStoredIsRefused)
{
    ASSERT_TRUE(SaveSheet(MainConnection(), sheet("00000007"), {}, false).ok());
    const QStringList stored = sheetRows("00000007");
    // Runs once as a new sheet and once as a change of sheet 7. Both stamps are fixed before the
    // loop; the one of sheet 7 stays current because the first pass must write nothing.
    for (const TSheetEdit &edit : {TSheetEdit{}, loaded("00000007")}) {
        // The new sheet takes 00000008, as 00000007 is in use and would be refused for its number
        // before the maker could matter.
        TInventoryRecords lines = sheet(edit.modify ? "00000007" : "00000008");
        for (int i = 0; i < lines.GetCount(); ++i)
            lines.GetItem(i)->f_zdrbm = "009";
        const TServiceResult r = SaveSheet(MainConnection(), lines, edit, false);
        EXPECT_EQ(r.status, TServiceResult::Refused);
        EXPECT_EQ(r.message, OperatorGoneMessage("009"));
    }
    EXPECT_EQ(sheetRows("00000007"), stored);
    EXPECT_TRUE(sheetRows("00000008").isEmpty());
}

TEST_P(CountSheetTest, PrintGridsCarryTheHeadAndNineteenLineColumns)
{
    TInventoryRecords r;
    TInventoryRecord l = countLine("00000008", "20230110", "01", "A", "001", "P1", 4, 25);
    // A rate of 17 percent on 4 * 25 = 100 gives 17 of tax and 117 in total; the price with tax is
    // 25 * 1.17 = 29.25. The totals of the head and the line cells below follow from these
    // figures.
    l.f_clsl = 17;
    l.f_ckmc = "原料库";
    l.f_bz = "a,b";
    l.f_scrq = "2022.12.01";
    l.f_bzq = 90;
    *r.Add() = l;
    // The builders hand back raw pointers, and the test takes ownership of both grids.
    std::unique_ptr<TStringGrid> head(BuildPrintHead(r, "管理员"));
    std::unique_ptr<TStringGrid> lines(BuildPrintLines(r));
    // The head is one column of 22 rows, and the lines grid has one row per count line. The sizes
    // are asserted first because the cells are read by fixed index.
    ASSERT_EQ(head->RowCount(), 22);
    EXPECT_EQ(head->Cells(0, 0), "00000008");
    // Each date is spread over three cells, and joining them gives the eight digits back.
    EXPECT_EQ(head->Cells(0, 1) + head->Cells(0, 2) + head->Cells(0, 3), "20230110");
    EXPECT_EQ(head->Cells(0, 4) + head->Cells(0, 5) + head->Cells(0, 6), "20230110");
    EXPECT_EQ(head->Cells(0, 7), "原料库");
    EXPECT_EQ(head->Cells(0, 8), "管理员");
    EXPECT_EQ(head->Cells(0, 9), "a，b");
    EXPECT_EQ(head->Cells(0, 17), "价税总计：117.00");
    EXPECT_EQ(head->Cells(0, 18), "去税总计：100.00");
    EXPECT_EQ(head->Cells(0, 19), "税金总计：17.00");
    ASSERT_EQ(lines->ColCount(), 19);
    QStringList cells;
    for (int c = 0; c < 19; ++c)
        cells << lines->Cells(c, 0);
    // The date entered as 2022.12.01 is printed without its dots, as 20221201.
    EXPECT_EQ(cells.join("|"), "001||||||个|4.00|4.00|29.25|117.00|25.00|100.00|17.00|17.00|A|P1|20221201|90");
}

// Cases written with TEST_P run only for a suite that is instantiated. The derived suite below is
// a suite of its own and needs its own line.
MORVANE_DB_SUITE(CountSheetTest);

// The connection breaks with the COMMIT of a loaded sheet's save on its way (a loopback proxy
// between the desktop and the server closes both sides). Cut before the server got it, the
// save is told not saved and the sheet stays as it was; cut after the server committed, it is
// told saved, and the stamp it hands back lets the window's next save through.
class SheetCutAtCommit : public CountSheetTest {};

TEST_P(SheetCutAtCommit, IsToldAsItEndedAndTheNextSaveGoesThrough)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "the file database's commit has no connection to lose";
    // The parameter picks the row, which says on which side of the server's commit the connection
    // is cut.
    const mvtest::TCommitCutRow &row = mvtest::currentRow(mvtest::kCommitCuts);
    // Saved over the direct connection, before the proxy exists, so that the starting sheet is
    // stored whatever the cut does.
    ASSERT_TRUE(SaveSheet(MainConnection(), sheet("00000005"), {}, false).ok());
    const QStringList stored = sheetRows("00000005");
    mvtest::CommitCutProxy proxy(databaseName());
    QString error;
    // Reopens the shared connection through the proxy; from here on the saves and the reads of the
    // checks pass through it.
    ASSERT_TRUE(main().openServer(proxy.params(), &error)) << error.toStdString();
    TInventoryRecords one;
    *one.Add() = countLine("00000005", "20230110", "01", "A", "003", "", 1, 1);
    // Armed only after the connection is open, so that the cut is kept for the commit of the save
    // below.
    proxy.arm(row.cut);
    const TServiceResult r = SaveSheet(MainConnection(), one, loaded("00000005"), false);
    // Without a cut that really happened, the checks below would describe an ordinary save.
    ASSERT_TRUE(proxy.cutMade());
    if (row.cut == mvtest::CommitCutProxy::Cut::BeforeCommitSent) {
        EXPECT_EQ(r.status, TServiceResult::Failed);
        EXPECT_EQ(r.message, LostConnectionNotSavedMessage());
        // This read comes after the break, so it also shows that the connection can be used again.
        EXPECT_EQ(sheetRows("00000005"), stored);
        return;
    }
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(sheetRows("00000005").size(), 1);
    EXPECT_EQ(r.stamp, stamp("00000005"));
    // Uses the stamp from the result, as the window would, and not a freshly read one. Saving the
    // two-line sheet again must bring back exactly the rows stored at the start.
    EXPECT_TRUE(SaveSheet(MainConnection(), sheet("00000005"), {true, QStringLiteral("00000005"), r.stamp}, false).ok());
    EXPECT_EQ(sheetRows("00000005"), stored);
}

MORVANE_DB_ROWS(SheetCutAtCommit, mvtest::kCommitCuts);

} // namespace
