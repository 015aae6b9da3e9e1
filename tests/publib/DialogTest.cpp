// The library's exported dialogs, answered through the dialog seam.
#include "PubTestSupport.h"

#include "CalendarDlg.h"
#include "Gbk.h"
#include "QuarnPub.h"
#include "SelectDirDlg.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QPushButton>
#include <QTest>
#include <cstring>
#include <thread>

using namespace pubtest;
using namespace quarnpub;

namespace {

// Shows the dialog under test, lets the test act on it and reports how it ended.
template <typename Dialog>
mv::DialogReply drive(const mv::DialogRequest &request, const std::function<void(Dialog *)> &act)
{
    // The cast doubles as a check that the request carries the expected dialog class. A mismatch
    // is reported and answered as Rejected, so act never receives a null pointer.
    auto *dialog = qobject_cast<Dialog *>(request.dialog);
    EXPECT_NE(dialog, nullptr);
    if (!dialog)
        return {QDialog::Rejected, {}};
    // show() does not block: act works on the open dialog right away, and result() is read after
    // the keys or clicks sent by act have been handled.
    dialog->show();
    act(dialog);
    return {dialog->result(), {}};
}

// Needs a buffer of at least 260 bytes and a text whose GBK form fits there with its terminator.
void fill(char *buffer, const QString &text)
{
    const QByteArray gbk = mv::toGbk(text);
    // Bytes behind the text are 'x' and not zero, so a result written without its own terminator
    // cannot pass by luck.
    std::memset(buffer, 'x', 260);
    // The extra byte copies the terminating zero that QByteArray keeps behind its data.
    std::memcpy(buffer, gbk.constData(), std::size_t(gbk.size()) + 1);
}

} // namespace

class Dialogs : public PubTest {};

TEST_F(Dialogs, ChooserTakesTheFloppyOnEnterAndKeepsTheBufferOnCancel)
{
    char buffer[260];
    fill(buffer, QStringLiteral("/旧目录"));
    {
        mvtest::DialogScript script;
        script.answerWith([](const mv::DialogRequest &r) {
            EXPECT_EQ(r.caption, QStringLiteral("选择目录"));
            return drive<CSelectDirDlg>(r, [](CSelectDirDlg *d) {
                EXPECT_EQ(d->floppyButton()->text(), QStringLiteral("软盘(&A)"));
                EXPECT_EQ(d->otherButton()->text(), QStringLiteral("其他(&O)"));
                EXPECT_EQ(d->cancelButton()->text(), QStringLiteral("取消(&C)"));
                // The key goes to the dialog itself and no button is chosen first, so this checks
                // what a bare Enter selects.
                QTest::keyClick(d, Qt::Key_Return);
            });
        });
        EXPECT_EQ(XzmlDialog(nullptr, buffer), 1);
        EXPECT_STREQ(buffer, "A:/");
    }
    // The Enter case left "A:/" in the buffer, so it is filled again. One fill serves both ways of
    // cancelling, because each must leave the text as it was.
    fill(buffer, QStringLiteral("/旧目录"));
    // Two lambdas have two different types; wrapping both in the same std::function type lets the
    // braced list hold them.
    for (auto act : {std::function<void(CSelectDirDlg *)>([](CSelectDirDlg *d) { QTest::keyClick(d, Qt::Key_Escape); }),
                     std::function<void(CSelectDirDlg *)>([](CSelectDirDlg *d) { d->cancelButton()->click(); })}) {
        mvtest::DialogScript script;
        script.answerWith([act](const mv::DialogRequest &r) { return drive<CSelectDirDlg>(r, act); });
        EXPECT_EQ(XzmlDialog(nullptr, buffer), 0);
        EXPECT_EQ(mv::fromGbk(buffer), QStringLiteral("/旧目录"));
    }
}

TEST_F(Dialogs, ChooserOtherOpensTheFolderBrowser)
{
    char buffer[260];
    fill(buffer, QStringLiteral("/预设"));
    mvtest::DialogScript script;
    // Replies are used in the order they are queued: this one presses the button in the chooser,
    // the next one answers the folder browser that the button leads to.
    script.answerWith(
        [](const mv::DialogRequest &r) { return drive<CSelectDirDlg>(r, [](CSelectDirDlg *d) { d->otherButton()->click(); }); });
    script.answerWith([](const mv::DialogRequest &r) {
        EXPECT_EQ(r.kind, mv::DialogKind::Folder);
        EXPECT_EQ(r.caption, QStringLiteral("请选择目录"));
        // The text already in the buffer must arrive as the browser's starting folder, decoded
        // from GBK.
        EXPECT_EQ(r.initial, QStringLiteral("/预设"));
        return mv::DialogReply{mv::IDOK, QStringLiteral("/数据/备份")};
    });
    EXPECT_EQ(XzmlDialog(nullptr, buffer), 1);
    EXPECT_EQ(mv::fromGbk(buffer), QStringLiteral("/数据/备份"));
    // Nothing pending proves that both dialogs were really opened; a chooser that returned without
    // the browser would leave one reply over.
    EXPECT_EQ(script.pending(), 0);
}

TEST_F(Dialogs, FolderBrowserStartsAtThePresetAndLeavesTheBufferOnCancel)
{
    char buffer[260];
    fill(buffer, QStringLiteral("/预设目录"));
    const QByteArray title = mv::toGbk(QStringLiteral("选择备份目录"));
    {
        mvtest::DialogScript script;
        script.answerWith([](const mv::DialogRequest &r) {
            EXPECT_EQ(r.caption, QStringLiteral("选择备份目录"));
            EXPECT_EQ(r.initial, QStringLiteral("/预设目录"));
            return mv::DialogReply{mv::IDCANCEL, {}};
        });
        EXPECT_EQ(FolderDialog(nullptr, title.constData(), 1, buffer), 0);
        EXPECT_EQ(mv::fromGbk(buffer), QStringLiteral("/预设目录"));
    }
    {
        // A folder whose path does not fit the caller's 260 bytes is refused, not cut.
        mvtest::DialogScript script;
        // The path is only 201 characters long but takes 1 + 200 * 2 = 401 bytes in GBK, so the
        // limit has to be checked on the encoded bytes and not on the characters.
        script.answer(mv::IDOK, QStringLiteral("/") + QString(200, QChar(0x76EE)));
        // Answers the error message that follows the refusal; its caption is checked below.
        script.answer(mv::IDOK);
        EXPECT_EQ(FolderDialog(nullptr, title.constData(), 1, buffer), 0);
        EXPECT_EQ(mv::fromGbk(buffer), QStringLiteral("/预设目录"));
        EXPECT_EQ(script.captions().last(), QStringLiteral("错误"));
    }
    mvtest::DialogScript script;
    script.answer(mv::IDOK, QStringLiteral("/新目录"));
    EXPECT_EQ(FolderDialog(nullptr, title.constData(), 1, buffer), 1);
    EXPECT_EQ(mv::fromGbk(buffer), QStringLiteral("/新目录"));
}

TEST_F(Dialogs, CalendarReturnsOneOnlyForEnter)
{
    {
        mvtest::DialogScript script;
        script.answerWith([](const mv::DialogRequest &r) {
            EXPECT_EQ(r.caption, QStringLiteral("日历"));
            // The key is sent to the item view inside the calendar widget, so Enter has to find
            // its way from the day grid to the dialog.
            return drive<CCalendarDlg>(
                r, [](CCalendarDlg *d) { QTest::keyClick(d->calendar()->findChild<QAbstractItemView *>(), Qt::Key_Return); });
        });
        EXPECT_EQ(ShowCalendar(3, 4), 1);
    }
    {
        mvtest::DialogScript script;
        script.answerWith([](const mv::DialogRequest &r) {
            return drive<CCalendarDlg>(r, [](CCalendarDlg *d) {
                // Picking another day first shows that a changed selection does not count as
                // acceptance: Escape still gives 0.
                d->calendar()->setSelectedDate(QDate(2003, 1, 15));
                QTest::keyClick(d->calendar()->findChild<QAbstractItemView *>(), Qt::Key_Escape);
            });
        });
        EXPECT_EQ(ShowCalendar(0, 0), 0);
    }
    {
        mvtest::DialogScript script;
        // Closing the window is the third way out and counts as a cancel, like Escape.
        script.answerWith([](const mv::DialogRequest &r) { return drive<CCalendarDlg>(r, [](CCalendarDlg *d) { d->close(); }); });
        EXPECT_EQ(ShowCalendar(0, 0), 0);
    }
}

TEST_F(Dialogs, NoDialogOffTheUserInterfaceThread)
{
    char buffer[260];
    fill(buffer, QStringLiteral("/原样"));
    // Starting at -1 keeps a call that never stored its result from passing for the expected 0.
    int results[3] = {-1, -1, -1};
    std::thread worker([&] {
        results[0] = XzmlDialog(nullptr, buffer);
        results[1] = ShowCalendar(0, 0);
        results[2] = FolderDialog(nullptr, "t", 1, buffer);
    });
    // The join comes before the checks, so the worker has finished writing results and buffer when
    // they are read.
    worker.join();
    EXPECT_EQ(std::vector<int>(results, results + 3), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(mv::fromGbk(buffer), QStringLiteral("/原样"));
}
