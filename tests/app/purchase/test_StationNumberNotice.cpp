// The notice of the server edition that every desktop sets its own bill numbers, in every entry
// window that shows it as it opens on a desktop's first number: opened from the main window's
// menu as a user opens it, the notice stands beside the window and takes none of its keys. A
// burst of keys typed while it stands goes into the window (the number asked for, Enter, the
// next field), and the notice goes at the first of them; left alone, it goes with the window.
// One named row a window and what is done, on both database kinds.
#include "BillTestSupport.h"

#include "KeyBurst.h"
#include "MDIBillsForm.h"
#include "MDIInput_new.h"
#include "MDIStockTakeForm.h"
#include "frm_BillEntryWindow.h"
#include "frm_MDIMain.h"
#include "fun_EnteredText.h"
#include "fun_WindowOpeners.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include <string>
#include <vector>

using billtest::BillDbTest;

namespace {

struct NoticeWindow {
    const char *name;
    const char *caption; // the menu command; empty: opened by its opener
    const char *opener;
};
const NoticeWindow kNoticeWindows[] = {
    {"in_store", "入库单录入", ""},    {"requisition", "领料单录入", ""},
    {"move", "移库单录入", ""},        {"profit_and_loss", "损溢单录入", ""},
    {"count_sheet", "盘点表录入", ""}, {"purchase_order", "采购订单录入", ""},
    {"payment", "付款单录入", ""},     {"receipt", "", "OpenGatheringBillInputForm"},
};

// KeyToTheNotice: the first key reaches the notice itself, as a window manager that gives it
// the keyboard hands it on; the key is the window's all the same.
enum class Done { KeysTyped, KeyToTheNotice, WindowClosed };

struct NoticeRow {
    std::string name;
    const NoticeWindow *window;
    Done done;
};

const std::vector<NoticeRow> &noticeRows()
{
    static const std::vector<NoticeRow> rows = [] {
        std::vector<NoticeRow> r;
        for (const NoticeWindow &w : kNoticeWindows) {
            r.push_back({std::string(w.name) + "_keys_typed_in_a_burst", &w, Done::KeysTyped});
            r.push_back({std::string(w.name) + "_first_key_to_the_notice", &w, Done::KeyToTheNotice});
            r.push_back({std::string(w.name) + "_window_closed", &w, Done::WindowClosed});
        }
        return r;
    }();
    return rows;
}

class StationNumberNotice : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        prepareBillWindows();
        g_bBatch = false;
        g_bUsePosition = false;
        // As the program's start does: the one rule for what an edit selects as it is entered.
        InstallEnteredTextCleaning();
        ClearWindowOpeners();
        RegisterBillWindows();
        RegisterPurchaseWindows();
        RegisterStockTakeWindows();
        // The file edition shows the notice as the server edition does.
        TBillEntryWindow::s_stationNoticeOnAnyDatabase = true;
        mainWindow = billtest::openMainWindow();
    }
    void TearDown() override
    {
        TBillEntryWindow::s_stationNoticeOnAnyDatabase = false;
        billtest::closeMainWindow(mainWindow);
        ClearWindowOpeners();
        BillDbTest::TearDown();
    }

    TFrmQuarnTovka *mainWindow = nullptr;
};

} // namespace

TEST_P(StationNumberNotice, TakesNoKeysAndGoesWithoutTheMouse)
{
    const NoticeRow &row = mvtest::currentRow(noticeRows());
    // Only the keys answer what the window asks (no message is expected at all).
    mvtest::DialogScript script;
    QPointer<TWorkWindow> w = billtest::openFromMainWindow(mainWindow, QString::fromUtf8(row.window->caption),
                                                           QString::fromLatin1(row.window->opener));
    mvtest::TypeBurst(QString());
    ASSERT_TRUE(w) << "the command opens the window";
    QPointer<QMessageBox> notice = w->findChild<QMessageBox *>(QStringLiteral("StationNumberNotice"));
    ASSERT_TRUE(notice) << "the first number brings the notice";
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().contains(QStringLiteral("请各站点自己设定单据号!")));
    // The focus on the number it asks for, which holds the desktop's first number.
    auto *number = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(number, nullptr);
    // It stands clear of the number field and of the fields typed after it: what is typed
    // stays in sight.
    const QRect noticeRect = notice->frameGeometry();
    for (QLineEdit *field : w->findChildren<QLineEdit *>()) {
        if (!field->isVisible() || field->mapTo(w, QPoint(0, 0)).y() > number->mapTo(w, QPoint(0, 0)).y() + 2 * number->height())
            continue;
        const QRect fieldRect(field->mapToGlobal(QPoint(0, 0)), field->size());
        EXPECT_FALSE(noticeRect.intersects(fieldRect)) << field->objectName().toStdString() << " is under the notice";
    }
    EXPECT_TRUE(w->isAncestorOf(number));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^0+1$")).match(number->text()).hasMatch()) << number->text().toStdString();

    if (row.done == Done::WindowClosed) {
        auto *frame = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        ASSERT_NE(frame, nullptr);
        frame->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(w) << "an untouched window closes";
        EXPECT_FALSE(notice) << "and its notice with it";
        EXPECT_EQ(script.count(), 0) << script.texts().join(QLatin1Char('|')).toStdString();
        return;
    }

    // The number typed over the proposed one, Enter, and the start of the next field, all
    // before the window answers any of them.
    if (row.done == Done::KeyToTheNotice) {
        QTest::keyClick(notice.data(), Qt::Key_0);
        mvtest::TypeBurst(QStringLiteral("0000009\n01"));
    } else {
        mvtest::TypeBurst(QStringLiteral("00000009\n01"));
    }
    EXPECT_TRUE(!notice || !notice->isVisible()) << "the first key took the notice away";
    EXPECT_EQ(number->text(), QStringLiteral("00000009"));
    auto *next = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, number) << "Enter went on from the number";
    EXPECT_TRUE(w->isAncestorOf(next)) << "in the window";
    EXPECT_EQ(next->text(), QStringLiteral("01"));
    EXPECT_EQ(script.count(), 0) << script.texts().join(QLatin1Char('|')).toStdString();
}

MORVANE_DB_ROWS(StationNumberNotice, noticeRows());
