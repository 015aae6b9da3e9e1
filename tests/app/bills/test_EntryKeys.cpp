// Where the keys take the user in the bill entry windows opened from the menu: Enter in an
// empty position of a store room that has none goes on as in every other cell, Tab and Backtab
// walk the head in its order and from its last field into the grid, a quantity refused on Enter
// is selected, so that the figure typed next replaces it, and the key that answers the server's
// notice on the first bill leaves the focus on the number. On both database kinds.
#include "BillWindowSupport.h"

#include "KeyBurst.h"
#include "ServiceHarness.h"
#include "frm_BillEntryWindow.h"
#include "frm_PaperBillWindow.h"
#include "frm_StockBillWindow.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>

namespace {

class EntryKeys : public billtest::BillMenuTest {
protected:
    void SetUp() override
    {
        BillMenuTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // Store room 01 has two positions; 02 has none.
        main().run(QStringLiteral("insert into tb202301_cwda(f_ckbm,f_cwbm,f_bz) values('01','A1',''),('01','A2','')"));
    }
    void TearDown() override
    {
        g_bUsePosition = false;
        BillMenuTest::TearDown();
    }
    TBillEntryWindow *openWindow(const char *caption)
    {
        QMdiSubWindow *frame = openFromMenu(caption);
        return frame ? dynamic_cast<TBillEntryWindow *>(frame->widget()) : nullptr;
    }
};

// Keys from the window's first head field, and where they leave the focus: a field by its
// name, or the cell editor on row 1 in the column given.
struct WalkRow {
    const char *name;
    const char *caption;
    bool positions;
    const char *keys;
    const char *focus;
    int column; // of the cell editor; -1 for a head field
};

const WalkRow kWalkRows[] = {
    // Department, store room 02, material man, supplier, type 1, material 001: Enter in the
    // empty position goes on to the quantity.
    {"in_store_enter_in_an_empty_position", "入库单录入", true, "01\n02\nY1\nS1\n1\n001\n\n", "edtCELLS", 5},
    {"move_enter_in_an_empty_source_position", "移库单录入", true, "02\n\n", "edtyrck", -1},
    {"move_enter_in_an_empty_target_position", "移库单录入", true, "02\n\n02\n\n", "edtCELLS", 0},
    // Tab from the target position, the head's last field, goes into the grid, not to №.
    {"move_tab_from_the_target_position", "移库单录入", true, "02\n\n02\n{Tab}", "edtCELLS", 0},
    {"move_backtab_back_through_the_head", "移库单录入", true, "02\n\n02\n{Backtab}{Backtab}{Backtab}", "edtycck", -1},
    {"move_tab_on_through_the_head", "移库单录入", true, "02\n\n02\n{Backtab}{Backtab}{Backtab}{Tab}{Tab}{Tab}{Tab}", "edtCELLS", 0},
    {"move_tab_from_the_target_without_positions", "移库单录入", false, "02\n{Tab}", "edtCELLS", 0},
    {"in_store_tab_from_the_type", "入库单录入", false, "01\n02\nY1\nS1\n{Tab}", "edtCELLS", 0},
    {"in_store_backtab_from_the_type", "入库单录入", false, "01\n02\nY1\nS1\n{Backtab}", "edtgys", -1},
};

class EntryKeyWalk : public EntryKeys {};

TEST_P(EntryKeyWalk, TheFocusGoesOnInTheWindowsOrder)
{
    const WalkRow &row = mvtest::currentRow(kWalkRows);
    g_bUsePosition = row.positions;
    TBillEntryWindow *w = openWindow(row.caption);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(mvtest::TypeAhead(QString::fromUtf8(row.keys)), QStringList()) << "no box on the way";
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->objectName(), QString::fromUtf8(row.focus));
    if (row.column >= 0) {
        EXPECT_EQ(w->FCurRow, 1);
        EXPECT_EQ(w->FCurCol, row.column);
    }
}

// A quantity beyond the stock refused on Enter: the editor keeps it, selected, and the figure
// typed next replaces it rather than going on behind it ("15" then "3" is "3", not "153").
struct RefusedRow {
    const char *name;
    const char *caption;
    const char *keys; // from the first head field to the quantity typed, with Enter
    const char *refusal;
};

const RefusedRow kRefusedRows[] = {
    {"requisition", "领料单录入", "01\n\n01\n\nY1\n\n\n002\n15\n", "该商品的当前库存数量低于出库数量，不能出库！"},
    {"move", "移库单录入", "01\n\n02\n\n002\n15\n", "该商品的当前库存数量低于移库数量，不能移库！"},
};

class RefusedQuantity : public EntryKeys {};

TEST_P(RefusedQuantity, IsSelectedAndTypedOver)
{
    const RefusedRow &row = mvtest::currentRow(kRefusedRows);
    g_bNegativeStock = false;
    stockOf(4, 0.59);
    ASSERT_FALSE(HasFatalFailure());
    auto *w = dynamic_cast<TStockBillWindow *>(openWindow(row.caption));
    ASSERT_NE(w, nullptr);
    {
        mvtest::DialogScript script;
        script.always(mv::IDOK);
        mvtest::TypeWithWaits(QString::fromUtf8(row.keys));
        EXPECT_EQ(script.texts(), QStringList{QString::fromUtf8(row.refusal)});
    }
    EXPECT_EQ(QApplication::focusWidget(), w->edtCELLS);
    EXPECT_EQ(w->FCurCol, w->Cols.quantity);
    EXPECT_EQ(w->edtCELLS->selectedText(), QStringLiteral("15"));
    mvtest::TypeWithWaits(QStringLiteral("3"));
    EXPECT_EQ(w->edtCELLS->text(), QStringLiteral("3"));
    mvtest::TypeWithWaits(QStringLiteral("\n"));
    EXPECT_NE(w->FCurCol, w->Cols.quantity) << "the quantity the stock bears is taken and Enter goes on";
    EXPECT_EQ(w->LineCount(), 1);
}

// The server's notice on a desktop's first bill, answered with Enter, Esc or Space once it is
// on the screen: it goes, the window stays, and the focus stays on the number it asks for, so
// the number typed next is the bill's, not the department's.
struct NoticeRow {
    const char *name;
    const char *caption;
    const char *answer; // the key that answers the notice
    const char *department;
};

const NoticeRow kNoticeRows[] = {
    {"in_store_enter", "入库单录入", "\n", "edtbm"},         {"in_store_escape", "入库单录入", "\x1b", "edtbm"},
    {"in_store_space", "入库单录入", " ", "edtbm"},          {"requisition_enter", "领料单录入", "\n", "edtlybm"},
    {"requisition_escape", "领料单录入", "\x1b", "edtlybm"}, {"requisition_space", "领料单录入", " ", "edtlybm"},
};

class NoticeAnswered : public EntryKeys {
protected:
    void TearDown() override
    {
        TBillEntryWindow::s_stationNoticeOnAnyDatabase = false;
        EntryKeys::TearDown();
    }
};

TEST_P(NoticeAnswered, TheFocusStaysOnTheNumber)
{
    const NoticeRow &row = mvtest::currentRow(kNoticeRows);
    TBillEntryWindow::s_stationNoticeOnAnyDatabase = true;
    mvtest::DialogScript script;
    auto *w = dynamic_cast<TPaperBillWindow *>(openWindow(row.caption));
    ASSERT_NE(w, nullptr);
    mvtest::TypeBurst(QString()); // the window and its notice drawn, read by the user
    QPointer<QMessageBox> notice = w->findChild<QMessageBox *>(QStringLiteral("StationNumberNotice"));
    ASSERT_TRUE(notice && notice->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), w->edtdjh);

    mvtest::TypeWithWaits(QString::fromUtf8(row.answer));
    EXPECT_TRUE(!notice || !notice->isVisible()) << "the key answered the notice";
    ASSERT_TRUE(w->isVisible()) << "and left the window open";
    EXPECT_EQ(QApplication::focusWidget(), w->edtdjh);
    mvtest::TypeWithWaits(QStringLiteral("00000007\n"));
    EXPECT_EQ(w->edtdjh->text(), QStringLiteral("00000007"));
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->objectName(), QString::fromUtf8(row.department)) << "Enter on the number goes on to the department";
    auto *department = qobject_cast<QLineEdit *>(focus);
    ASSERT_NE(department, nullptr);
    EXPECT_TRUE(department->text().isEmpty());
    EXPECT_EQ(script.count(), 0) << script.texts().join(QLatin1Char('|')).toStdString();
}

} // namespace

MORVANE_DB_ROWS(EntryKeyWalk, kWalkRows);
MORVANE_DB_ROWS(NoticeAnswered, kNoticeRows);
MORVANE_DB_ROWS(RefusedQuantity, kRefusedRows);
