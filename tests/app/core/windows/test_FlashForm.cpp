// The navigation window: its picture and commands, the rights codes they pass, and its
// place behind every work window.
#include "WindowTestSupport.h"

#include "cls_NavigationMovie.h"
#include "frm_FlashForm.h"
#include "frm_MDIMain.h"
#include "frm_OpPowerUnit.h"
#include "fun_PublicUnit.h"
#include "fun_WindowOpeners.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

namespace wintest {
namespace {

// Keeps the picture and the command table in step: a button without a table entry, or an entry
// without a button, fails here.
TEST(NavigationPicture, HasAButtonForEveryCommandAndNoOther)
{
    TNavigationMovie movie;
    ASSERT_TRUE(movie.LoadMovie(QStringLiteral(MORVANE_NAV_MOVIE)));
    const QList<int> numbers = movie.Commands();
    ASSERT_FALSE(numbers.isEmpty());
    QSet<int> inPicture;
    for (int n : numbers) {
        // Duplicates are looked for before inserting, because a set would swallow them and the
        // comparison below could not see them.
        EXPECT_FALSE(inPicture.contains(n)) << "command " << n << " twice in the picture";
        inPicture.insert(n);
    }
    QSet<int> commands;
    for (const TFlashForm::Command &c : TFlashForm::Commands()) {
        EXPECT_FALSE(commands.contains(c.number)) << "command " << c.number << " twice in the table";
        commands.insert(c.number);
    }
    // Comparing the sets checks both directions at once and ignores the order of the buttons.
    EXPECT_EQ(inPicture, commands);

    // Stretched to any size, the buttons stay apart and inside.
    for (const QSize size : {QSize(1000, 600), QSize(1600, 820), QSize(640, 480)}) {
        movie.resize(size);
        const QList<int> numbers = movie.Commands();
        for (int a : numbers) {
            const QRect ra = movie.ButtonRect(a);
            EXPECT_TRUE(movie.rect().contains(ra)) << a;
            // Hit testing must be the reverse of ButtonRect: the centre of a button's rectangle
            // leads back to that button's number.
            EXPECT_EQ(movie.CommandAt(ra.center()), a);
            for (int b : numbers) {
                // With a < b each pair is compared once, and a button is never compared with
                // itself.
                if (a < b) {
                    EXPECT_FALSE(ra.intersects(movie.ButtonRect(b))) << a << " overlaps " << b;
                }
            }
        }
    }
}

TEST(NavigationPicture, AFileThatIsNoPictureShowsNothing)
{
    TNavigationMovie movie;
    EXPECT_FALSE(movie.LoadMovie(QStringLiteral("/nonexistent/QuarnCL.qrn")));
    EXPECT_TRUE(movie.Commands().isEmpty());
    QTemporaryFile other;
    ASSERT_TRUE(other.open());
    // Text in the shape of a button line is not enough for LoadMovie to take the file as a
    // picture.
    other.write("button 11 0 0 10 10 \"x\"\n");
    // Closing writes out the buffered text so that LoadMovie reads it; the file itself stays until
    // the QTemporaryFile object goes.
    other.close();
    EXPECT_FALSE(movie.LoadMovie(other.fileName()));
    EXPECT_FALSE(movie.IsLoaded());
}

// Shows the navigation window inside a real main window, with the picture loaded and recording
// openers in place of the work windows, so a click can be followed to the opener name and right
// code it passes.
class FlashFormTest : public WindowDbTest {
protected:
    void SetUp() override
    {
        SetUpWithNewDatabase();
        if (HasFatalFailure() || IsSkipped())
            return;
        // The main window has to exist first, since the navigation window is then shown as its
        // child.
        createMainWindow();
        mainWindow->show();
        FlashForm = new TFlashForm(nullptr);
        mainWindow->ShowMDIChild(FlashForm);
        FlashForm->LoadMovie(QStringLiteral(MORVANE_NAV_MOVIE));
        // Commands with no opener name have nothing to replace. Command 71 keeps its registered
        // opener, because a test below opens the real operator window through it.
        for (const TFlashForm::Command &c : TFlashForm::Commands())
            if (!c.opener.isEmpty() && c.number != 71)
                fakeOpener(c.opener);
    }
    void click(int number)
    {
        // The click goes to the middle of the button's current rectangle, so it passes through the
        // picture's own hit testing. An empty rectangle means the picture has no such button and
        // ends the helper.
        const QRect r = FlashForm->Flash->ButtonRect(number);
        ASSERT_FALSE(r.isEmpty()) << number;
        QTest::mouseClick(FlashForm->Flash, Qt::LeftButton, {}, r.center());
    }
};

TEST_P(FlashFormTest, ButtonsOpenTheirWindowsUnderTheirRightCodes)
{
    loginAs(QStringLiteral("ADMIN"), QStringLiteral("管理员"));
    EXPECT_EQ(FlashForm->windowTitle(), QStringLiteral("导航窗口"));
    EXPECT_TRUE(FlashForm->Flash->isVisible());
    const struct {
        int number;
        const char *opener;
        const char *code;
    } cases[] = {{11, "OpenIndentInputForm", "020401"},      {36, "OpenInventoryMoveProLossForm", "030208"},
                 {41, "OpenTemplateManagement", "1101"},     {43, "OpenContractQuery", "1103"},
                 {53, "OpenBottomStockWarningForm", "0404"}, {75, "OpenDataRestoreForm", "060602"},
                 {76, "OpenCarryOverForm", "0607"}};
    for (const auto &c : cases) {
        // Emptied for each case, so the comparison also catches a click that calls an opener twice
        // or calls a second one.
        calls.clear();
        click(c.number);
        EXPECT_EQ(calls, (OpenerCalls{{QString::fromLatin1(c.opener), QString::fromLatin1(c.code)}})) << c.number;
    }
    // The operator administration is the core's own window.
    click(71);
    EXPECT_FALSE(FrmOpPower.isNull());
    // No fake opener stands behind command 71, so this log entry under 0601 comes from the core's
    // own opener.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_czrz where f_qxbm='0601'")), 1);
}

TEST_P(FlashFormTest, ACommandPassesTheRightsCheckOfItsCode)
{
    addOperator(QStringLiteral("0001"), QStringLiteral("张三"), QStringLiteral("pw"));
    // Only 0607 is granted, so command 76 may run while command 75, which passes 060602, is
    // refused with a message.
    grant(QStringLiteral("0001"), QStringLiteral("0607"));
    loginAs(QStringLiteral("0001"), QStringLiteral("张三"));
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    FlashForm->FlashFSCommand(QStringLiteral("75"), QString());
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("您没有进行这项操作的权限！")});
    FlashForm->FlashFSCommand(QStringLiteral("76"), QString());
    // The count is still 1 from the refused command; the permitted one showed no message.
    EXPECT_EQ(script.count(), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_czrz where f_qxbm='0607' and f_czybm='0001'")), 1);
    // A refused command leaves no entry in the log.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_czrz where f_qxbm='060602'")), 0);
}

TEST_P(FlashFormTest, OtherCommandsDoNothingAndTextIsAnError)
{
    loginAs(QStringLiteral("ADMIN"), QStringLiteral("管理员"));
    // 15 is a number but not a command, so it is ignored without an error; text that is not a
    // number throws instead.
    FlashForm->FlashFSCommand(QStringLiteral("15"), QStringLiteral("whatever"));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_THROW(FlashForm->FlashFSCommand(QStringLiteral("abc"), QString()), EConvertError);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_P(FlashFormTest, AButtonWithoutItsWindowDoesNothing)
{
    ClearWindowOpeners();
    loginAs(QStringLiteral("ADMIN"), QStringLiteral("管理员"));
    // With all openers cleared, command 12 has no window to open and becomes unavailable, while
    // exit (81) does not depend on an opener and stays available.
    EXPECT_FALSE(FlashForm->Flash->CommandAvailable(12));
    EXPECT_TRUE(FlashForm->Flash->CommandAvailable(81));
    // The spy shows that the click stops in the picture itself: no FSCommand signal is sent, so
    // the form never hears of it.
    QSignalSpy sent(FlashForm->Flash, &TNavigationMovie::FSCommand);
    click(12);
    EXPECT_EQ(sent.count(), 0);
}

TEST_P(FlashFormTest, ExitAsksAndCancelKeepsEverythingOpen)
{
    mvtest::DialogScript script;
    // The answers match the two clicks in order: the first question is cancelled and the main
    // window stays, the second is confirmed and it closes.
    script.answer(mv::IDCANCEL).answer(mv::IDOK);
    click(81);
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("请确认是否退出系统？")});
    EXPECT_EQ(script.captions(), QStringList{QStringLiteral("提示")});
    EXPECT_TRUE(mainWindow->isVisible());
    click(81);
    EXPECT_FALSE(mainWindow->isVisible());
}

TEST_P(FlashFormTest, StaysBehindTheWorkWindowsAndFillsTheWorkArea)
{
    loginAs(QStringLiteral("ADMIN"), QStringLiteral("管理员"));
    auto *work = new QWidget;
    work->setWindowTitle(QStringLiteral("工作窗口"));
    work->resize(300, 200);
    ShowWorkWindow(work);
    QMdiSubWindow *nav = mainWindow->SubWindowOf(FlashForm);
    ASSERT_NE(nav, nullptr);
    EXPECT_TRUE(nav->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(nav->geometry(), QRect(0, 0, g_iClientWidth, g_iClientHeight));
    EXPECT_EQ(mainWindow->mdiArea->viewport()->size(), QSize(g_iClientWidth, g_iClientHeight));

    // Clicking the picture activates the navigation window; the work window stays in front.
    QTest::mouseClick(FlashForm->Flash, Qt::LeftButton, {}, QPoint(5, 5));
    // Activating the subwindow explicitly is a stronger test than the click, because QMdiArea
    // normally raises the window it activates.
    mainWindow->mdiArea->setActiveSubWindow(nav);
    QApplication::processEvents();
    // StackingOrder lists the windows from the bottom up, so the navigation window has to come
    // first.
    const QList<QMdiSubWindow *> stack = mainWindow->mdiArea->subWindowList(QMdiArea::StackingOrder);
    ASSERT_EQ(stack.size(), 2);
    EXPECT_EQ(stack.first(), nav); // the bottom one

    // The work area changes with the frame; the navigation window follows.
    mainWindow->resize(900, 640);
    // Lets pending resize and layout events run before the new geometry is compared.
    QApplication::processEvents();
    EXPECT_EQ(nav->geometry(), QRect(QPoint(0, 0), mainWindow->mdiArea->viewport()->size()));
    EXPECT_EQ(FlashForm->Flash->size(), FlashForm->size());

    // The end of work leaves it.
    mainWindow->CloseWorkWindows();
    QApplication::processEvents();
    // The work window is gone and the navigation window is the one subwindow left.
    EXPECT_EQ(mainWindow->mdiArea->subWindowList().size(), 1);
    EXPECT_FALSE(FlashForm.isNull());
}

TEST_P(FlashFormTest, WithoutThePictureTheWindowStaysEmpty)
{
    // The set-up has already loaded a good picture, so this also shows that a failed load hides
    // the earlier one while the window around it stays.
    FlashForm->LoadMovie(path(QStringLiteral("QuarnCL.qrn")));
    EXPECT_FALSE(FlashForm->Flash->isVisible());
    EXPECT_TRUE(FlashForm->isVisible());
}

// The TEST_P tests above are only patterns until a suite is instantiated for the fixture, which
// has to come after the fixture's definition.
MORVANE_DB_SUITE(FlashFormTest);

} // namespace
} // namespace wintest
