// The stock-taking and opening-balance writes as the database fails them, and a count sheet
// changed at two desktops: every write says why it failed in the database layer's words and
// leaves nothing behind; a count sheet another desktop deleted or changed after this window
// loaded it is not saved over, and the window keeps what it holds; a window that saved a
// sheet saves it again without loading it anew.
#include "StockTakeTestSupport.h"

#include "dmd_DataModule.h"
#include "frm_MaterialInventory.h"
#include "fun_AfreshAccount.h"
#include "fun_CheckInventory.h"
#include "fun_InventoryMoveProLoss.h"
#include "fun_InventorySheet.h"
#include "fun_OpeningBills.h"
#include "fun_StockGoodsInit.h"
#include "fun_StockSnapshot.h"
#include "fun_WindowOpeners.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>

using namespace stocktest;

namespace {

const QString kStale = QStringLiteral("单据已被其他用户删除或修改，请重新调出单据！");

// ---------------------------------------------------------------------------------------
// Every write names the reason the database gave

class WriteFailures : public StockTakeTest {
public:
    // One line with quantity 5 at price 2. Rows that pass the number of the set-up sheet write
    // over it, so a write that slipped through shows as a difference in everything().
    TInventoryRecords sheet(const QString &number)
    {
        TInventoryRecords r;
        *r.Add() = countLine(number, QStringLiteral("20230110"), QStringLiteral("01"), QStringLiteral("A"), QStringLiteral("001"),
                             QString(), 5, 2);
        return r;
    }
    static TOpeningStockLine openingLine()
    {
        // The amount is quantity times price, 2 × 3 = 6. The date must lie in January 2023,
        // because everything() reads the tables of that month by name.
        TOpeningStockLine l;
        l.openingDate = QStringLiteral("20230101");
        l.store = QStringLiteral("01");
        l.position = QStringLiteral("A");
        l.material = QStringLiteral("001");
        l.unit = QStringLiteral("个");
        l.quantity = QStringLiteral("2");
        l.price = QStringLiteral("3");
        l.amount = QStringLiteral("6");
        l.shelfLife = QStringLiteral("0");
        return l;
    }
    static TOpeningBillHead billHead()
    {
        // Bill number 1 is also the number the set-up stores, so a save with the loaded bill
        // passed along is a change of that bill and not a new one.
        return {QStringLiteral("1"), QStringLiteral("20230101"), QStringLiteral("01"), QStringLiteral("ADMIN")};
    }
    static QList<TOpeningBillLine> billLines()
    {
        return {{1, QString(), QString(), QStringLiteral("S1"), QStringLiteral("100"), QString(), QString()}};
    }

    // Everything these writes touch, as text.
    QString everything()
    {
        // Each table's name goes ahead of its rows, so that a failed comparison shows which table
        // changed. All columns are read: a write that only touched a mark or a total is found too.
        // A write that reaches a further table needs that table added here.
        QStringList all;
        for (const char *t : {"tb202301_clkccsh", "tb202301_clyhj", "tb202301_clypc", "tb202301_clrhj", "tb202301_yfzkcsh",
                              "tb202301_yfyhj", "tb202301_clpd", "tb202301_pdxz", "tb202301_pdsy", "tb202301_clsy"})
            all << QString::fromLatin1(t) << rows(QString::fromLatin1(t), QStringLiteral("*"));
        return all.join(QLatin1Char('\n'));
    }

    // What a row stored before the database fails: the stamps of the called-up records.
    QByteArray openingStamp, billStamp, sheetStamp;
};

struct TWriteCase {
    const char *name;
    // Gives the write's message for the user.
    std::function<QString(WriteFailures &)> write;
};

// Each row makes one write on whatever MainConnection() gives at that moment and hands back its
// message. The lambdas take the fixture because the stamps are only known once the test body has
// stored its records, long after this table is built.
const TWriteCase kWrites[] = {
    {"opening_stock_save",
     [](WriteFailures &) {
         // Number 9 is not in the database, so this is the save of a new bill; the next row saves
         // number 1 with its stamp, which is a change.
         const TServiceResult r = SaveOpeningStock(MainConnection(), billtest::kPeriod, QStringLiteral("9"), {WriteFailures::openingLine()},
                                                   false);
         // The status is checked with EXPECT because a lambda that returns a value cannot hold an
         // ASSERT, which returns without one.
         EXPECT_EQ(r.status, TServiceResult::Failed);
         return r.message;
     }},
    {"opening_stock_change",
     [](WriteFailures &t) {
         // The number and the stamp together stand for the bill as a window called it up. The
         // stamp has to be the current one, or the save could be refused as stale before it met
         // the database failure.
         const TOpeningLoadedBill loaded{QStringLiteral("1"), t.openingStamp};
         const TServiceResult r = SaveOpeningStock(MainConnection(), billtest::kPeriod, QStringLiteral("1"), {WriteFailures::openingLine()},
                                                   false, &loaded);
         EXPECT_EQ(r.status, TServiceResult::Failed);
         return r.message;
     }},
    {"opening_stock_delete",
     [](WriteFailures &t) {
         return DeleteOpeningBill(MainConnection(), billtest::kPeriod, {QStringLiteral("1"), t.openingStamp}, false).message;
     }},
    {"opening_bill_save",
     [](WriteFailures &t) {
         const TOpeningLoadedBill loaded{QStringLiteral("1"), t.billStamp};
         const TServiceResult r = SaveOpeningBill(MainConnection(), TOpeningBillKind::Dues, billtest::kPeriod, WriteFailures::billHead(),
                                                  WriteFailures::billLines(), &loaded);
         EXPECT_EQ(r.status, TServiceResult::Failed);
         return r.message;
     }},
    {"opening_bill_delete",
     [](WriteFailures &t) {
         return DeleteOpeningBill(MainConnection(), TOpeningBillKind::Dues, billtest::kPeriod, {QStringLiteral("1"), t.billStamp}).message;
     }},
    {"count_sheet_save",
     [](WriteFailures &t) {
         // The braces say that the sheet is already stored, under which number, and with which
         // stamp it was loaded; the set-up passes empty braces for a new sheet.
         const TServiceResult r = SaveSheet(MainConnection(), t.sheet(QStringLiteral("00000001")),
                                            {true, QStringLiteral("00000001"), t.sheetStamp}, false);
         EXPECT_EQ(r.status, TServiceResult::Failed);
         return r.message;
     }},
    {"count_sheet_delete",
     [](WriteFailures &t) {
         return DeleteSheet(MainConnection(), billtest::kPeriod, QStringLiteral("00000001"), QStringLiteral("01"), t.sheetStamp).message;
     }},
    {"book_snapshot",
     [](WriteFailures &) {
         return TakeBookSnapshot(MainConnection(), {QStringLiteral("20230110"), QString(), QString(), QStringLiteral("ADMIN"), false})
             .message;
     }},
    {"stock_take_check",
     [](WriteFailures &) {
         return RebuildDifferences(MainConnection(), true, QStringLiteral("20230110"), QString(), QStringLiteral("01")).message;
     }},
    {"automatic_adjustment",
     [](WriteFailures &) {
         const TAdjustResult r = RunStockTakeAdjustment(
             MainConnection(), {asProfitLossBills, 20, QStringLiteral("20230110"), QStringLiteral("01"), QString()});
         // The adjustment has a result type of its own, which can also say Refused or
         // NothingToPost. Only Failed shows that the run got as far as the failing database.
         EXPECT_EQ(r.status, TAdjustResult::Failed);
         return r.message;
     }},
    {"re_posting", [](WriteFailures &) { return RebuildPeriodTotals(MainConnection(), billtest::kPeriod, rkAll).message; }},
};

// The order carries the test: store the records, take their stamps, picture the tables, break the
// database, make the one write, mend the database, compare. The picture after the write can only
// be read once the database answers again.
TEST_P(WriteFailures, EachWriteSaysWhyAndLeavesNothingBehind)
{
    const TWriteCase &c = mvtest::currentRow(kWrites);
    // A record of each kind to change or delete, and a difference for the adjustment.
    ASSERT_EQ(SaveOpeningStock(MainConnection(), billtest::kPeriod, QStringLiteral("1"), {openingLine()}, false).status,
              TServiceResult::Done);
    // No loaded bill is passed, so this stores a new one; the opening_bill_save row passes one and
    // changes it.
    ASSERT_EQ(SaveOpeningBill(MainConnection(), TOpeningBillKind::Dues, billtest::kPeriod, billHead(), billLines()).status,
              TServiceResult::Done);
    ASSERT_TRUE(SaveSheet(MainConnection(), sheet(QStringLiteral("00000001")), {}, false).ok());
    ASSERT_TRUE(
        TakeBookSnapshot(MainConnection(), {QStringLiteral("20230110"), QString(), QString(), QStringLiteral("ADMIN"), false}).ok());
    // The stamps are taken after the last set-up write, so that they are current, and before the
    // failure, since a lost session could not read them any more.
    openingStamp = OpeningStockStamp(MainConnection(), billtest::kPeriod, QStringLiteral("1"));
    billStamp = OpeningBillStamp(MainConnection(), TOpeningBillKind::Dues, billtest::kPeriod, QStringLiteral("1"));
    sheetStamp = mv::liveBillStamp(main(), QStringLiteral("tb202301_clpd"), QStringLiteral("00000001"));
    // Taken after all the set-up writes; otherwise they would count as something the failed write
    // left behind.
    const QString before = everything();

    QString expected;
    // Locals are destroyed in reverse order, so the scope that refers to the lost connection goes
    // before the connection itself, even if the test is left early.
    std::unique_ptr<mv::Connection> lost;
    std::optional<mvtest::ServerGone> gone;
    std::optional<TConnectionScope> scope;
    if (kind() == mv::DbKind::Sqlite) {
        // The file cannot be written.
        main().run(QStringLiteral("pragma query_only=1"));
        // The full text is compared, so a write that put the words of its own step here, or added
        // the driver's text, fails the test.
        expected = QStringLiteral("数据库文件不能写入，数据没有保存！");
    } else {
        // The server ends this desktop's session, as when it restarts.
        lost = openSecond(QStringLiteral("lost"));
        // The server's process number belongs to the session that asks for it, so the question
        // goes through the second connection and not through main(). It has to be asked while that
        // session still lives.
        const int pid = lost->scalar(QStringLiteral("select pg_backend_pid()")).toInt();
        // From here MainConnection() in the rows means the second connection. Only that session is
        // ended, so the fixture's own one can still read the tables afterwards.
        scope.emplace(*lost);
        gone.emplace(databaseName(), pid); // and no new session let in
        expected = QStringLiteral("与数据库服务器的连接已断开，数据没有保存。请用“我的操作 → 重新连接数据库”重新连接。");
    }
    // The one write under test. Its message is kept and judged only after the failure is undone.
    const QString message = c.write(*this);
    // The scope goes first, so that MainConnection() no longer names the dead session; then
    // sessions are let in again, and everything() below can read.
    scope.reset();
    gone.reset();
    if (kind() == mv::DbKind::Sqlite)
        main().run(QStringLiteral("pragma query_only=0"));
    // Compared as standard strings, so that a mismatch prints readable text.
    EXPECT_EQ(message.toStdString(), expected.toStdString());
    // Read with the failure undone, so this shows what is truly stored, including any part of the
    // write made before it failed.
    EXPECT_EQ(everything(), before);
}

// The array named here must be the one currentRow() reads in the test, or names and rows would not
// belong together.
MORVANE_DB_ROWS(WriteFailures, kWrites);

// ---------------------------------------------------------------------------------------
// A count sheet at two desktops

class SheetDesktops : public StockTakeTest {
protected:
    void SetUp() override
    {
        // A fatal failure or a skip in the base set-up returns only from that method, so it has to
        // be asked for before going on without a database.
        StockTakeTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // openLoaded() finds the entry window by its opener's name, so the openers must be
        // registered before a test runs.
        registerWindows();
        g_iClientWidth = 1000;
        g_iClientHeight = 620;
        TInventoryRecords lines;
        *lines.Add() = countLine(kNumber, QStringLiteral("20230110"), QStringLiteral("01"), QStringLiteral("A"), QStringLiteral("001"),
                                 QString(), 5, 2);
        *lines.Add() = countLine(kNumber, QStringLiteral("20230110"), QStringLiteral("01"), QStringLiteral("B"), QStringLiteral("002"),
                                 QString(), 3, 4);
        // Each test starts from this stored sheet of two lines, 5 × 2 = 10 and 3 × 4 = 12.
        ASSERT_TRUE(SaveSheet(MainConnection(), lines, {}, false).ok());
    }
    void TearDown() override
    {
        // The window is absent when a test stopped before opening it.
        if (frmMaterialInventory) {
            // Whatever the test left typed goes.
            mvtest::DialogScript script;
            script.always(mv::IDYES);
            frmMaterialInventory->close();
        }
        // The tests run no event loop that would destroy closed windows, so their pending deletion
        // is carried out here, before the base class takes the database down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClearWindowOpeners();
        StockTakeTest::TearDown();
    }
    // The entry window with the sheet loaded by 修改.
    TfrmMaterialInventory *openLoaded()
    {
        // Gives null when the window did not open, which the tests check first. The sheet is
        // loaded by the window's own button method, so the window takes number, stamp and change
        // mode as it does for a user.
        FindWindowOpener("OpenMaterialInventoryForm")("030203");
        TfrmMaterialInventory *w = frmMaterialInventory;
        if (!w)
            return nullptr;
        QApplication::setActiveWindow(w);
        w->activateWindow();
        mvtest::DialogScript script;
        // The script must be in place before the button method runs, because the dialog opens
        // inside that call. The selection dialog gets the number; any other dialog is just
        // accepted.
        script.answerWith([](const mv::DialogRequest &r) {
            if (auto *d = dynamic_cast<TfrmInventoryUpdateSel *>(r.dialog))
                d->edtdjh->setText(kNumber);
            return mv::DialogReply{QDialog::Accepted, QString()};
        });
        w->btnSelBillClick();
        EXPECT_EQ(w->LineCount(), 2);
        EXPECT_TRUE(w->ModifyMode);
        return w;
    }
    // Types the line's quantity over and confirms it with Enter.
    static void retype(TfrmMaterialInventory *w, int row, const QString &quantity)
    {
        // The cell editor is one field shared by all cells. Row and column are set first, because
        // PlaceCellEditor() puts the field on the cell they name.
        w->FCurRow = row;
        w->FCurCol = TfrmMaterialInventory::icQuantity;
        w->PlaceCellEditor();
        // Without the selection the typed figure would be added to the old text instead of
        // replacing it.
        w->edtCELLS->selectAll();
        QTest::keyClicks(w->edtCELLS, quantity);
        QTest::keyClick(w->edtCELLS, Qt::Key_Return);
    }
    // Ctrl+S, the question answered yes and every message OK; the texts shown.
    static QStringList save(TfrmMaterialInventory *w)
    {
        mvtest::DialogScript script;
        // The first dialog gets yes, all later ones OK. The texts come back in the order shown, so
        // a save that goes through gives one text and a refused one gives two.
        script.answer(mv::IDYES).always(mv::IDOK);
        QTest::keyClick(w->edtCELLS, Qt::Key_S, Qt::ControlModifier);
        return script.texts();
    }
    QStringList stored() { return rows(QStringLiteral("tb202301_clpd"), QStringLiteral("f_djh,f_dnxh,f_clbm,f_sl,f_dj,f_je,f_scbz")); }
    // Read at the moment of the call, so the other desktop writes with the current stamp while the
    // window still holds the one from its loading.
    QByteArray stamp() { return mv::liveBillStamp(main(), QStringLiteral("tb202301_clpd"), kNumber); }

    // Static, so that the lambda in openLoaded(), which captures nothing, can use it.
    static inline const QString kNumber = QStringLiteral("00000001");
};

struct TOtherDesktopCase {
    const char *name;
    bool deletes; // else it saves a change of the sheet
};

const TOtherDesktopCase kOtherDesktop[] = {{"deleted_meanwhile", true}, {"changed_meanwhile", false}};

// A class of its own, so that the rows below multiply only this test and not the one that runs
// directly on SheetDesktops.
class SheetChangedMeanwhile : public SheetDesktops {};

TEST_P(SheetChangedMeanwhile, TheSaveIsRefusedWritesNothingAndTheWindowKeepsItsSheet)
{
    const TOtherDesktopCase &c = mvtest::currentRow(kOtherDesktop);
    TfrmMaterialInventory *w = openLoaded();
    ASSERT_NE(w, nullptr);
    // Typed before the other desktop writes, so the window has unsaved work that a refused save
    // could lose.
    retype(w, 1, QStringLiteral("9"));
    {
        // The block ends the other desktop's connection and scope before the window saves, so that
        // save runs on the window's own connection again.
        std::unique_ptr<mv::Connection> other = openSecond(QStringLiteral("other"));
        TConnectionScope scope(*other);
        if (c.deletes) {
            ASSERT_TRUE(DeleteSheet(MainConnection(), billtest::kPeriod, kNumber, QStringLiteral("01"), stamp()).ok());
        } else {
            // The other desktop leaves one line with quantity 6. Neither the window's 9 nor its
            // second line can be mistaken for that.
            TInventoryRecords lines;
            *lines.Add() = countLine(kNumber, QStringLiteral("20230110"), QStringLiteral("01"), QStringLiteral("A"), QStringLiteral("001"),
                                     QString(), 6, 2);
            ASSERT_TRUE(SaveSheet(MainConnection(), lines, {true, kNumber, stamp()}, false).ok());
        }
    }
    // The measure is what the other desktop left: no rows after the deletion, or its single line.
    const QStringList other = stored();
    EXPECT_EQ(save(w), (QStringList{QStringLiteral("数据是否正确，保存否？"), kStale}));
    EXPECT_EQ(stored(), other);
    EXPECT_TRUE(w->ModifyMode);
    EXPECT_EQ(w->LoadedNumber, kNumber);
    ASSERT_EQ(w->LineCount(), 2);
    // 9.00 is the typed figure and 3.00 the loaded one; a window that had called up the other
    // desktop's sheet would show 6.00 and one line.
    EXPECT_EQ(w->Cell(TfrmMaterialInventory::icQuantity, 1), QStringLiteral("9.00"));
    EXPECT_EQ(w->Cell(TfrmMaterialInventory::icQuantity, 2), QStringLiteral("3.00"));
}

MORVANE_DB_ROWS(SheetChangedMeanwhile, kOtherDesktop);

TEST_P(SheetDesktops, AWindowThatSavedItsSheetSavesItAgainWithoutLoadingIt)
{
    TfrmMaterialInventory *w = openLoaded();
    ASSERT_NE(w, nullptr);
    retype(w, 1, QStringLiteral("7"));
    // Printing saves the sheet first; the print fails, so the window keeps the saved sheet.
    qputenv("MORVANE_SORREL_PDF", path(QStringLiteral("no such folder/sheet.pdf")).toLocal8Bit());
    {
        mvtest::DialogScript script;
        script.always(mv::IDOK);
        QTest::keyClick(w->edtCELLS, Qt::Key_P, Qt::ControlModifier);
    }
    // The variable holds for the whole process and would make later prints fail as well.
    qunsetenv("MORVANE_SORREL_PDF");
    // The first line is now 7 × 2 = 14, which proves that the save went through although the print
    // did not.
    EXPECT_EQ(stored(), (QStringList{"00000001|1|001|7.0000|2.0000|14.0000|0", "00000001|2|002|3.0000|4.0000|12.0000|0"}));
    ASSERT_TRUE(w->ModifyMode);
    ASSERT_EQ(w->LineCount(), 2);
    retype(w, 2, QStringLiteral("8"));
    // One text only, so no refusal. The first save changed the stored sheet, so this one passes
    // only if the window took over the new stamp; with the one from its loading it would get
    // kStale.
    EXPECT_EQ(save(w), QStringList{QStringLiteral("数据是否正确，保存否？")});
    // The second line becomes 8 × 4 = 32 and the first keeps its 14 from the save before.
    EXPECT_EQ(stored(), (QStringList{"00000001|1|001|7.0000|2.0000|14.0000|0", "00000001|2|002|8.0000|4.0000|32.0000|0"}));
}

MORVANE_DB_SUITE(SheetDesktops);

} // namespace
