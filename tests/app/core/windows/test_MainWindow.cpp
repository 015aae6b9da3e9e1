// The main window: its menu, tool bar and status bar, the dispatch of every command through
// its right code and opener, the operator commands, the company-database commands and the
// start-up sequence.
#include "WindowTestSupport.h"
#include "FixedValues.h"

#include "Frm_UserLoginUnit.h"
#include "MDIUserLoginForm.h"
#include "frm_FlashForm.h"
#include "frm_MDIMain.h"
#include "frm_MDIMainMenu.h"
#include "frm_OpPowerUnit.h"
#include "frm_ResModule.h"
#include "frm_SetDBAccess.h"
#include "fun_FeedbackLibrary.h"
#include "fun_SQLPublic.h"
#include "fun_WindowOpeners.h"
#include "var_GlobeUnit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLibrary>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace wintest {
namespace {

// The menu as a user reads it: one line an item, two blanks a level, "-" a separator,
// "[hidden]" after what is not shown.
const char *const kMenu = R"(我的操作(&O)
  开始我的操作
  结束我的操作
  -
  新建核算单位
  删除本单位帐套
  -
  重新连接数据库 [hidden]
  -
  修改我的口令
  -
  退出本系统
材料采购(&I)
  材料采购订单
    采购订单录入
    采购订单查询
    -
    采购单明细查询
  -
  材料入库处理
    入库单录入
    入库单查询
    -
    入库明细查询
  进货发票处理
    进货发票录入
    进货发票查询
    -
    进货发票明细查询
  -
  在途暂估勾兑
  -
  在途明细查询
  暂估明细查询
往来管理(&C)
  付款处理
    付款单录入
    付款单查询
    -
    付款单明细查询
  -
  应付帐款明细帐
库存管理(&S)
  部门领料处理
    领料单录入
    领料单查询
    -
    领料明细查询
  材料移库处理
    移库单录入
    移库单查询
    -
    移库明细查询
  材料损溢处理
    损溢单录入
    损溢单查询
    -
    损溢明细查询
  -
  库存盘点处理
    帐面库存提取
    帐面库存查询  
    -
    盘点表录入
    盘点表查询
    盘点表明细查询
    -
    盘点核对处理
    盘点损溢明细查询
    -
    自动调整库存损溢
  -
  库存材料查询
  -
  材料库存明细帐
合同管理(&B)  [hidden]
  合同模板管理
  合同制作
  -
  合同查询
统计报表(&R)
  材料进出存统计
  -
  部门领料统计
  -
  应付帐款统计
  -
  最高库存预警
  最低库存预警
  -
  保质期预警
  -
  自动生成凭证
    财务系统路径设置
    会计科目设置
    -
    会计凭证制作
  -
  图表分析
    材料进出存分析
    -
    应付帐款分析
  -
  数据通讯
    总部数据通讯
    分仓库数据通讯
基础档案(&A)
  材料档案管理
    材料档案编辑
    材料档案浏览
    -
    材料套件档案
  -
  供应商档案管理
  -
  部门档案管理
  仓库档案管理
  仓位档案管理
  -
  材料员档案管理
  -
  入库类型维护
  出库类型维护
  -
  项目成本档案
系统维护(&M)
  操作员管理
  操作日志查询
  -
  系统参数设置
  打印方案设计
    打印单据设计
    -
    打印方案导出
    打印方案导入
  -
  数据备份与恢复
    数据备份
    数据恢复
  -
  系统结转下期
  结转期查询
  -
  系统数据初始化
    材料库存初始化
    -
    暂估材料初始化
    在途材料初始化
    -
    应付帐款初始化
  初始化数据查询
    材料库存初始化查询
    -
    暂估材料初始化查询
    在途材料初始化查询
    -
    应付帐款初始化查询
  -
  系统工具箱
    数据重新登账
    -
    清除数据
窗口(&W)
  层叠窗口
  水平平铺
  垂直平铺
  全部最小化 [hidden]
  关闭窗口 [hidden]
帮助(&H)
  帮助
  -
  关于...
  反馈信息
)";

// Every command with the right code the seeded rights table gives its caption.
const char *const kRightCodes = R"(采购订单录入=020401 采购订单查询=020402 采购单明细查询=020403
入库单录入=020101 入库单查询=020102 入库明细查询=020103 进货发票录入=020501 进货发票查询=020502
进货发票明细查询=020503 在途暂估勾兑=0206 在途明细查询=0207 暂估明细查询=0208 付款单录入=080101
付款单查询=080102 付款单明细查询=080103 应付帐款明细帐=0802 领料单录入=020201 领料单查询=020202
领料明细查询=020203 移库单录入=020301 移库单查询=020302 移库明细查询=020303 损溢单录入=030101
损溢单查询=030102 损溢明细查询=030103 帐面库存提取=030201 帐面库存查询=030202 盘点表录入=030203
盘点表查询=030204 盘点表明细查询=030205 盘点核对处理=030206 盘点损溢明细查询=030207
自动调整库存损溢=030208 库存材料查询=0303 材料库存明细帐=0304 合同模板管理=1101 合同制作=1102
合同查询=1103 材料进出存统计=0401 部门领料统计=0402 应付帐款统计=10 最高库存预警=0403
最低库存预警=0404 保质期预警=0405 财务系统路径设置=1201 会计科目设置=1202 会计凭证制作=1203
材料进出存分析=1301 应付帐款分析=1302 总部数据通讯=1601 分仓库数据通讯=1602 材料档案编辑=050101
材料档案浏览=050102 材料套件档案=15 供应商档案管理=0502 部门档案管理=0503 仓库档案管理=0504
仓位档案管理=0505 材料员档案管理=0506 入库类型维护=0507 出库类型维护=0508 项目成本档案=16
操作员管理=0601 操作日志查询=0602 系统参数设置=0603 打印单据设计=060501 打印方案导出=060502
打印方案导入=060503 数据备份=060601 数据恢复=060602 系统结转下期=0607 结转期查询=0608
材料库存初始化=0609 暂估材料初始化=0610 在途材料初始化=0611 应付帐款初始化=0612
材料库存初始化查询=1401 暂估材料初始化查询=1402 在途材料初始化查询=1403 应付帐款初始化查询=1404
数据重新登账=20 清除数据=18)";

// Writes an entry before going into its submenu, which gives the same top-down order as the text
// in kMenu. Each level adds two blanks: an entry directly in a top menu gets two, one in its
// submenu four.
void walkMenu(QMenu *menu, int depth, QStringList &out)
{
    for (QAction *a : menu->actions()) {
        QString line = QString(depth * 2, QLatin1Char(' ')) + (a->isSeparator() ? QStringLiteral("-") : a->text());
        // Looks at the entry's own flag and not at its parents, so the entries of the hidden
        // contract menu carry no mark themselves.
        if (!a->isVisible())
            line += QStringLiteral(" [hidden]");
        out.append(line);
        if (a->menu())
            walkMenu(a->menu(), depth + 1, out);
    }
}

// Runs each test on a new database with the main window already built. Signing in is left to the
// tests, as several of them depend on nobody being logged in.
class MainWindowTest : public WindowDbTest {
protected:
    void SetUp() override
    {
        SetUpWithNewDatabase();
        // Without this return a skipped or failed set-up would still go on to build the main
        // window, with no database behind it.
        if (HasFatalFailure() || IsSkipped())
            return;
        createMainWindow();
    }
    // The caption has to be given exactly, with the blanks some of them end in, otherwise no
    // action is found.
    QAction *action(const char *caption) { return mainWindow->ActionByCaption(QString::fromUtf8(caption)); }
    // A log row with an empty f_tcsj belongs to a window still open; closing the window fills it.
    // With open set this counts the first kind, otherwise the second, for one right code.
    int logRows(const QString &code, bool open)
    {
        return count(QStringLiteral("select count(*) from tb202301_czrz where f_qxbm=? and f_tcsj")
                         + (open ? QStringLiteral("=''") : QStringLiteral("<>''")),
                     {code});
    }
};

TEST_P(MainWindowTest, MenuShowsEveryCommandInItsPlace)
{
    QStringList lines;
    // The top entries are written here because they stand without indent; walkMenu starts one
    // level below them.
    for (QAction *top : mainWindow->menuBar()->actions()) {
        lines.append(top->text() + (top->isVisible() ? QString() : QStringLiteral(" [hidden]")));
        walkMenu(top->menu(), 1, lines);
    }
    // Splits at line ends alone, so blanks at the end of a caption are compared as well. The
    // contract menu has two blanks before its mark: one from its caption, one from the mark.
    const QStringList expected = QString::fromUtf8(kMenu).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(mainWindow->windowTitle(), QStringLiteral("Quarn原材料管理软件"));
}

TEST_P(MainWindowTest, EveryCommandFindsItsRightCodeByCaption)
{
    // The table is split at any white space, so a caption in it can hold no blanks. That is why
    // the actions' texts are trimmed before they are compared below.
    const QStringList pairs = QString::fromUtf8(kRightCodes).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    int commands = 0;
    for (const TMainMenuItem &item : MainMenuItems())
        commands += item.kind == TMainMenuItem::Command;
    // The equal count makes the check work both ways: each pair must find its action, and a
    // command added to the menu fails here until it has a pair.
    EXPECT_EQ(pairs.size(), commands);
    for (const QString &pair : pairs) {
        const QString caption = pair.section(QLatin1Char('='), 0, 0);
        QAction *a = nullptr;
        for (QAction *candidate : mainWindow->aclMain)
            if (candidate->text().trimmed() == caption)
                a = candidate;
        // Does not stop the test, so one run names every caption that is missing. The test for
        // null below is needed for that.
        EXPECT_NE(a, nullptr) << caption.toStdString();
        if (a) {
            EXPECT_EQ(mainWindow->GetActionRightCode(a), pair.section(QLatin1Char('='), 1)) << caption.toStdString();
        }
    }
    EXPECT_TRUE(mainWindow->GetActionRightCode(mainWindow).isEmpty()); // not an action
}

TEST_P(MainWindowTest, ToolButtonsRaiseTheirActions)
{
    QStringList bar;
    // Turns the bar into one line, with "|" for a separator and the button's text otherwise, so
    // order and grouping are checked in a single comparison.
    for (QAction *a : mainWindow->clbMain->actions()) {
        if (a->isSeparator())
            bar.append(QStringLiteral("|"));
        else if (auto *b = qobject_cast<QToolButton *>(mainWindow->clbMain->widgetForAction(a)))
            bar.append(b->text());
    }
    EXPECT_EQ(bar.join(QLatin1Char(' ')),
              QStringLiteral("采购订单 进货发票 入库单 | 付款单 | 领料单 移库单 损溢单 | 库存帐 领用统计 | 结束操作 退出系统"));

    // The button logs and checks under its action's caption, not its own.
    fakeOpener(QStringLiteral("OpenInStoreBillForm"));
    mainWindow->UpdateActions();
    // With somebody logged in the click goes straight to the rights check and no login box comes
    // up.
    loginAs(QStringLiteral("ADMIN"), QStringLiteral("管理员"));
    QToolButton *button = mainWindow->ToolButtonByCaption(QStringLiteral("入库单"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    button->click();
    // The button reads 入库单, but the opener receives 020101, the code of 入库单录入, the action behind
    // it.
    EXPECT_EQ(calls, (OpenerCalls{{QStringLiteral("OpenInStoreBillForm"), QStringLiteral("020101")}}));
    // One open log row under the same code: the window's use is logged before anything closes it.
    EXPECT_EQ(logRows(QStringLiteral("020101"), true), 1);
}

TEST_P(MainWindowTest, CommandsWaitForTheirOpeners)
{
    // Today only the operator administration of the core has a window.
    mainWindow->UpdateActions();
    for (const TMainMenuItem &item : MainMenuItems()) {
        if (item.kind != TMainMenuItem::Command)
            continue;
        // Goes through the whole menu table, so it checks both sides: the one command that has an
        // opener is enabled and all the others are not.
        EXPECT_EQ(mainWindow->ActionByName(item.name)->isEnabled(), item.opener == QLatin1String("OpenOperatorManagement"))
            << item.caption.toStdString();
    }
    EXPECT_FALSE(action("关于...")->isEnabled());

    // A part that registers its opener enables its command.
    fakeOpener(QStringLiteral("OpenStocktakingDownloadSearchForm"));
    mainWindow->UpdateActions();
    // The caption ends in two blanks, as in kMenu. Its right code must be found all the same,
    // which the call recorded below shows.
    QAction *a = action("帐面库存查询  ");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isEnabled());
    loginAs(QStringLiteral("ADMIN"), QStringLiteral("管理员"));
    a->trigger();
    EXPECT_EQ(calls, (OpenerCalls{{QStringLiteral("OpenStocktakingDownloadSearchForm"), QStringLiteral("030202")}}));
}

TEST_P(MainWindowTest, AnOperatorWithoutTheRightIsRefused)
{
    addOperator(QStringLiteral("0001"), QStringLiteral("张三"), QStringLiteral("pw"));
    // 0201 is the beginning of 020101, yet a right for the group does not extend to the commands
    // under it.
    grant(QStringLiteral("0001"), QStringLiteral("0201")); // the group, not the command
    fakeOpener(QStringLiteral("OpenInStoreBillForm"));
    // The command has to be enabled first. Triggering a disabled action does nothing, and the
    // refusal would never be reached.
    mainWindow->UpdateActions();
    loginAs(QStringLiteral("0001"), QStringLiteral("张三"));
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    action("入库单录入")->trigger();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("您没有进行这项操作的权限！")});
    EXPECT_EQ(script.captions(), QStringList{QStringLiteral("提示")});
    // A refused command leaves no log row, so the log shows what was opened and not what was
    // tried.
    EXPECT_EQ(logRows(QStringLiteral("020101"), true), 0);

    // The operator administration is refused the same way, and opens nothing.
    script.answer(mv::IDOK);
    action("操作员管理")->trigger();
    EXPECT_EQ(script.texts().last(), QStringLiteral("您没有进行这项操作的权限！"));
    EXPECT_TRUE(FrmOpPower.isNull());
}

// Follows one login through the menu: before it the start command alone is enabled, after it the
// start command is off and the commands for ending work and changing the password are on.
TEST_P(MainWindowTest, OperatorCommandsFollowTheLogin)
{
    mainWindow->UpdateActions();
    EXPECT_TRUE(action("开始我的操作")->isEnabled());
    EXPECT_FALSE(action("结束我的操作")->isEnabled());
    EXPECT_FALSE(action("修改我的口令")->isEnabled());
    EXPECT_FALSE(mainWindow->ToolButtonByCaption(QStringLiteral("结束操作"))->isEnabled());

    mvtest::DialogScript script;
    // The answer is queued before the command is triggered, because the login box comes up and is
    // answered inside trigger().
    answerLogin(script, QStringLiteral(MV_PRESET_OPERATOR), QStringLiteral(MV_PRESET_PASSWORD));
    action("开始我的操作")->trigger();
    EXPECT_EQ(g_sOperatorCode, QStringLiteral(MV_PRESET_OPERATOR));
    // Called by hand so the enabled states are brought up to date here, without waiting for the
    // program to become idle.
    mainWindow->UpdateActions();
    EXPECT_FALSE(action("开始我的操作")->isEnabled());
    EXPECT_TRUE(action("结束我的操作")->isEnabled());
    EXPECT_TRUE(action("修改我的口令")->isEnabled());
    EXPECT_TRUE(mainWindow->ToolButtonByCaption(QStringLiteral("结束操作"))->isEnabled());
    // The label takes 8 bytes and the name 6, so four blanks fill the text to 18.
    EXPECT_EQ(mainWindow->StatusPanels[3]->text(), QStringLiteral("操作员：管理员    "));
}

TEST_P(MainWindowTest, StatusBarTexts)
{
    // The Latin letter makes bytes and characters differ: 10 bytes of label, 8 for the four
    // Chinese characters and 1 for the A make 19, and 15 blanks bring them to 34.
    g_sCompanyName = QStringLiteral("星河公司A");
    g_sCurPeriod = QStringLiteral("200312");
    loginAs(QStringLiteral("0001"), QStringLiteral("张三"));
    mainWindow->RefreshStatusBar();
    EXPECT_EQ(mainWindow->StatusPanels[0]->text(), QStringLiteral("就绪"));
    // Filled with blanks to 34 and 18 bytes of GBK, a Chinese character counting two.
    EXPECT_EQ(mainWindow->StatusPanels[1]->text(), QStringLiteral("单位名称：星河公司A") + QString(15, QLatin1Char(' ')));
    EXPECT_EQ(mainWindow->StatusPanels[2]->text(), QStringLiteral("当前期：2003年12期 "));
    // 8 bytes of label and 4 of name leave six blanks up to 18.
    EXPECT_EQ(mainWindow->StatusPanels[3]->text(), QStringLiteral("操作员：张三") + QString(6, QLatin1Char(' ')));
    // 250, 116 and 104 pixels, grown alike with the font, and every text fits its panel.
    const int w1 = mainWindow->StatusPanels[1]->width();
    EXPECT_GE(w1, 250);
    // The widths are compared as ratios because the real ones depend on the font. If the first
    // panel is 300 wide, the others should be about 139 and 124; the 2 pixels allow for rounding.
    EXPECT_NEAR(mainWindow->StatusPanels[2]->width(), w1 * 116 / 250, 2);
    EXPECT_NEAR(mainWindow->StatusPanels[3]->width(), w1 * 104 / 250, 2);
    for (int i = 1; i < 4; ++i) {
        QLabel *panel = mainWindow->StatusPanels[i];
        // The filling blanks are left out of the measurement. They may run over the edge, the
        // visible text may not.
        EXPECT_LE(panel->fontMetrics().horizontalAdvance(panel->text().trimmed()), panel->contentsRect().width()) << i;
    }
}

TEST_P(MainWindowTest, EndOfWorkClosesTheWorkWindowsButNotTheNavigation)
{
    loginAs(QStringLiteral("ADMIN"), QStringLiteral("管理员"));
    FlashForm = new TFlashForm(nullptr);
    mainWindow->ShowMDIChild(FlashForm);
    // Opened by its opener directly, with the right code that the log row is then found under.
    OpenOperatorManagement(QStringLiteral("0601"));
    ASSERT_FALSE(FrmOpPower.isNull());
    EXPECT_EQ(logRows(QStringLiteral("0601"), true), 1);

    mvtest::DialogScript script;
    QStringList proposed;
    // Must be queued before the command below, which asks for the next operator before it returns.
    cancelLogin(script, &proposed); // the login comes at once
    mainWindow->UpdateActions();
    action("结束我的操作")->trigger();
    // Lets the work still queued by the closing windows run before the pointers are looked at.
    QApplication::processEvents();
    EXPECT_TRUE(FrmOpPower.isNull());
    EXPECT_FALSE(FlashForm.isNull());
    // The one window left in the work area is the navigation window.
    EXPECT_EQ(mainWindow->mdiArea->subWindowList().size(), 1);
    EXPECT_EQ(script.count(), 1);
    EXPECT_TRUE(g_sOperatorCode.isEmpty());
    // The window was closed while its operator was known: its log row is closed.
    EXPECT_EQ(logRows(QStringLiteral("0601"), true), 0);
    // The same row has moved from open to closed. Were the operator cleared before the windows
    // close, the row could no longer be matched to its operator.
    EXPECT_EQ(logRows(QStringLiteral("0601"), false), 1);
}

TEST_P(MainWindowTest, ExitAsksFirst)
{
    mainWindow->show();
    mvtest::DialogScript script;
    // The first answer is for the menu command, the second for the tool button, so both ways out
    // are shown to ask.
    script.answer(mv::IDCANCEL).answer(mv::IDOK);
    action("退出本系统")->trigger();
    EXPECT_TRUE(mainWindow->isVisible());
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("请确认是否退出系统？")});
    // OK and Cancel are offered, and Cancel leaves the window as it was.
    EXPECT_EQ(script.shown()[0].buttons, mv::MB_OKCANCEL);
    EXPECT_EQ(script.shown()[0].icon, mv::MB_ICONQUESTION);
    mainWindow->ToolButtonByCaption(QStringLiteral("退出系统"))->click();
    EXPECT_FALSE(mainWindow->isVisible());
}

TEST_P(MainWindowTest, ClosingByTheTitleBarAsksAsExitDoes)
{
    mainWindow->show();
    mvtest::DialogScript script;
    script.answer(mv::IDCANCEL).answer(mv::IDOK);
    // What the title bar's close and Alt+F4 send.
    EXPECT_FALSE(mainWindow->close());
    EXPECT_TRUE(mainWindow->isVisible());
    EXPECT_TRUE(mainWindow->close());
    EXPECT_FALSE(mainWindow->isVisible());
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("请确认是否退出系统？"), QStringLiteral("请确认是否退出系统？")}));

    // An end the program asks for itself (Qt closes the windows when it quits) asks nothing.
    mainWindow->show();
    // Marks the end as already decided. The close that follows must not ask again, so the count
    // stays at the two questions from before.
    RequestProgramEnd(false);
    EXPECT_TRUE(mainWindow->close());
    EXPECT_EQ(script.count(), 2);
}

TEST_P(MainWindowTest, WorkWindowsOutliveNoPartOfTheMainWindow)
{
    // Work windows open when the program ends: the frame goes with its work area, and
    // nothing the area does on the way reaches the main window or a frame being destroyed.
    mainWindow->show();
    // The forms are handed over to the work area and not deleted here; they go down with the main
    // window.
    for (int i = 0; i < 3; ++i) {
        auto *form = new QWidget;
        form->setWindowTitle(QStringLiteral("工作%1").arg(i));
        ShowWorkWindow(form);
    }
    // These guarded pointers are taken before the deletion and turn null when their object is
    // destroyed. Plain pointers could not be examined afterwards.
    QPointer<QMdiArea> area = mainWindow->mdiArea;
    QList<QPointer<QMdiSubWindow>> frames;
    for (QMdiSubWindow *sub : area->subWindowList())
        frames.append(sub);
    delete mainWindow;
    // The fixture's own pointer still holds the old address after the delete and has to be cleared
    // by hand.
    mainWindow = nullptr;
    EXPECT_TRUE(area.isNull());
    for (const auto &f : frames)
        EXPECT_TRUE(f.isNull());
    QApplication::processEvents(); // no frame is asked to go a second time
    EXPECT_TRUE(FrmQuarnTovka.isNull());
}

TEST_P(MainWindowTest, ContractCommandsStayOutOfTheMenu)
{
    // Their menu is there but never shown; their actions exist for the rights tree.
    QAction *contracts = mainWindow->menuBar()->actions().at(4);
    EXPECT_EQ(contracts->text(), QStringLiteral("合同管理(&B) "));
    EXPECT_FALSE(contracts->isVisible());
    // Being out of sight does not remove them: each action can be found by its caption and still
    // hangs in the hidden menu.
    for (const char *caption : {"合同模板管理", "合同制作", "合同查询"}) {
        QAction *a = action(caption);
        ASSERT_NE(a, nullptr) << caption;
        EXPECT_TRUE(contracts->menu()->actions().contains(a)) << caption;
    }
}

// The navigation window is opened first and stays in the list as number 1, but takes no part in
// the tiling.
TEST_P(MainWindowTest, WindowMenuListsAndArrangesTheWorkWindows)
{
    FlashForm = new TFlashForm(nullptr);
    mainWindow->ShowMDIChild(FlashForm);
    auto *first = new QWidget;
    first->setWindowTitle(QStringLiteral("甲窗口"));
    auto *second = new QWidget;
    second->setWindowTitle(QStringLiteral("乙窗口"));
    ShowWorkWindow(first);
    ShowWorkWindow(second);
    // The window list is brought up to date when the menu is about to show. Sending the signal
    // does this without opening a menu, which would wait for the user.
    emit mainWindow->WindowMenu()->aboutToShow();
    QStringList items;
    for (QAction *a : mainWindow->WindowMenu()->actions())
        if (a->isVisible())
            items.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    // Entries that are not visible were left out above, so 全部最小化 and 关闭窗口 do not appear. The
    // windows are numbered in the order they were opened.
    EXPECT_EQ(items, (QStringList{QStringLiteral("层叠窗口"), QStringLiteral("水平平铺"), QStringLiteral("垂直平铺"), QStringLiteral("-"),
                                  QStringLiteral("&1 导航窗口"), QStringLiteral("&2 甲窗口"), QStringLiteral("&3 乙窗口")}));

    // Tiling arranges the work windows; the navigation window keeps the whole area.
    action("水平平铺")->trigger();
    const QRect a = mainWindow->SubWindowOf(first)->geometry();
    const QRect b = mainWindow->SubWindowOf(second)->geometry();
    // Two work windows share the height, one half each. Had the navigation window been counted,
    // each would have got a third.
    EXPECT_EQ(a, QRect(0, 0, g_iClientWidth, g_iClientHeight / 2));
    EXPECT_EQ(b.top(), g_iClientHeight / 2);
    action("垂直平铺")->trigger();
    // Side by side the second window begins at half the width.
    EXPECT_EQ(mainWindow->SubWindowOf(second)->geometry().left(), g_iClientWidth / 2);
    EXPECT_EQ(mainWindow->SubWindowOf(FlashForm)->geometry(), QRect(0, 0, g_iClientWidth, g_iClientHeight));
}

TEST_P(MainWindowTest, EveryWorkWindowHasOneLookAndFixedOnesStayWhole)
{
    mainWindow->show();
    // A fixed-size window such as the position archive, with text-only tool buttons.
    auto *fixed = new QWidget;
    fixed->setWindowTitle(QStringLiteral("仓位档案管理"));
    auto *bar = new QToolBar(fixed);
    QAction *add = bar->addAction(QStringLiteral("新增"));
    // A button put in as a widget, unlike the action above. Both ways of filling a tool bar must
    // get their pictures.
    auto *quit = new QToolButton(bar);
    quit->setText(QStringLiteral("退出"));
    // A foreign picture set on purpose: the program's own one for this caption has to replace it,
    // not merely fill a gap.
    quit->setIcon(fixed->style()->standardIcon(QStyle::SP_DialogCloseButton));
    bar->addWidget(quit);
    fixed->setFixedSize(568, 380);
    auto *other = new QWidget;
    other->setWindowTitle(QStringLiteral("乙窗口"));
    ShowWorkWindow(fixed);
    ShowWorkWindow(other);
    QMdiSubWindow *frame = mainWindow->SubWindowOf(fixed);

    // The program's pictures, one object per caption, and the program's own title picture.
    EXPECT_EQ(add->icon().cacheKey(), ToolPicture(QStringLiteral("新增")).cacheKey());
    // Equal cache keys mean the same shared picture, not just one that looks alike, so a second
    // copy loaded for the same caption would fail here.
    EXPECT_EQ(quit->icon().cacheKey(), ToolPicture(QStringLiteral("退出")).cacheKey());
    EXPECT_EQ(mainWindow->ToolButtonByCaption(QStringLiteral("退出系统"))->icon().cacheKey(),
              ToolPicture(QStringLiteral("退出系统")).cacheKey());
    for (QMdiSubWindow *sub : {frame, mainWindow->SubWindowOf(other)})
        EXPECT_EQ(sub->windowIcon().cacheKey(), ProgramIcon().cacheKey());
    // A window of fixed size cannot fill the area, so its frame must not offer to maximise it.
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowMaximizeButtonHint);

    // Cascading and tiling move the fixed window; its content fills its frame.
    const QSize size = frame->size();
    for (const char *command : {"层叠窗口", "水平平铺", "垂直平铺"}) {
        action(command)->trigger();
        // Gives the frame the chance to lay out its content before the two rectangles are
        // compared.
        QApplication::processEvents();
        EXPECT_EQ(frame->size(), size) << command;
        // Content and inner area must match exactly. A frame stretched around the fixed content
        // would leave a bare strip, a smaller one would cut the content off.
        EXPECT_EQ(fixed->geometry(), frame->contentsRect()) << command;
    }
}

TEST_P(MainWindowTest, FeedbackWindowAtCreationAndFromTheMenu)
{
    ASSERT_TRUE(LoadFeedbackLibrary(QStringLiteral("test_fake_parvel")));
    // Opens the same library file a second time. A process holds one copy of it, so the counter
    // read here is the one the program's own calls move.
    QLibrary probe(QCoreApplication::applicationDirPath() + QStringLiteral("/test_fake_parvel"));
    ASSERT_TRUE(probe.load());
    auto calls = reinterpret_cast<int (*)()>(probe.resolve("FakeParvelCalls"));
    auto mode = reinterpret_cast<int (*)()>(probe.resolve("FakeParvelMode"));
    // The counter may already have moved, so the checks below compare against this value and not
    // against zero.
    const int before = calls();
    // The window from SetUp was built before the library was loaded. It is built again so that the
    // call made at creation can be counted.
    delete mainWindow;
    createMainWindow();
    EXPECT_EQ(calls(), before + 1);
    // The library is called with 1 when the window is created and with 0 from the menu, so it can
    // tell the two occasions apart.
    EXPECT_EQ(mode(), 1);
    action("反馈信息")->trigger();
    EXPECT_EQ(calls(), before + 2);
    EXPECT_EQ(mode(), 0);
    // Main windows of later tests are built without the library again and do not call into it.
    UnloadFeedbackLibrary();
}

MORVANE_DB_SUITE(MainWindowTest);

// The file database of the working folder: the start-up, and the creation and deletion of
// the company database.
class FileStartTest : public WindowDbTest {
protected:
    void SetUp() override
    {
        // Asked before anything is set up, so no database is made for a kind these tests do not
        // use.
        if (GetParam() != mv::DbKind::Sqlite)
            GTEST_SKIP() << "the program's own file database";
        WindowDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // Both connections are closed before the folder is removed. Windows does not delete a file
        // that is still open, and the test would then start with a database in place.
        conn().close();
        main().close();
        QDir(path(QStringLiteral("database"))).removeRecursively();
    }
    // Queues one answer to the start-period dialog: it fills in year, period and company name and
    // presses OK, so the dialog's own checks run on the values.
    static void answerStartPeriod(mvtest::DialogScript &script, int year, int period, const QString &company)
    {
        script.answerWith([=](const mv::DialogRequest &r) {
            EXPECT_EQ(r.caption, QStringLiteral("设置启用期"));
            auto *d = qobject_cast<TFrmSetDBAccess *>(r.dialog);
            // Any other dialog is turned down here. The caption check above has then already
            // reported it, and the test goes on without using a null pointer.
            if (!d)
                return mv::DialogReply{QDialog::Rejected, {}};
            d->speYear->setValue(year);
            d->SpeMonth->setValue(period);
            d->edtDWMC->setText(company);
            d->BitBtn1->click();
            return mv::DialogReply{d->result(), {}};
        });
    }
    QString dbFile() const { return path(QStringLiteral("database/QuarnCL.db")); }
};

TEST_P(FileStartTest, FirstActivationCreatesTheDatabaseAndLogsThePresetOperatorIn)
{
    createMainWindow();
    mvtest::DialogScript script;
    // The order of the two answers is the order of the start-up: first the period and company for
    // the new database, then the login, which needs the operators in it.
    answerStartPeriod(script, 2023, 1, QStringLiteral("星河公司"));
    answerLogin(script, QStringLiteral(MV_PRESET_OPERATOR), QStringLiteral(MV_PRESET_PASSWORD));
    mainWindow->FormActivate();
    EXPECT_EQ(script.count(), 2);
    EXPECT_TRUE(QFile::exists(dbFile()));
    EXPECT_FALSE(FlashForm.isNull());
    EXPECT_EQ(g_sOperatorCode, QStringLiteral(MV_PRESET_OPERATOR));
    EXPECT_EQ(g_sCompanyName, QStringLiteral("星河公司"));
    // N159 creates the company database and N160 deletes it. Exactly one of them is enabled,
    // depending on whether there is a database.
    EXPECT_FALSE(mainWindow->ActionByName(QStringLiteral("N159"))->isEnabled());
    EXPECT_TRUE(mainWindow->ActionByName(QStringLiteral("N160"))->isEnabled());
    EXPECT_EQ(mainWindow->StatusPanels[2]->text(), QStringLiteral("当前期：2023年01期 "));
    // The column upgrade ran: the preset operator may confirm.
    EXPECT_EQ(text(QStringLiteral("select f_rk from tb202301_czyda where f_czybm='" MV_PRESET_OPERATOR "'")), QStringLiteral("1"));

    // Later activations do nothing.
    mainWindow->FormActivate();
    // Windows are activated again and again while the program runs. The count still at 2 shows
    // that the start-up belongs to the first activation.
    EXPECT_EQ(script.count(), 2);
}

TEST_P(FileStartTest, CancelledStartPeriodEndsTheProgram)
{
    createMainWindow();
    mvtest::DialogScript script;
    // Answers the dialog with a refusal without touching its fields.
    script.answer(QDialog::Rejected);
    mainWindow->FormActivate();
    EXPECT_EQ(script.count(), 1);
    EXPECT_EQ(programEnds, QList<bool>{false});
    // Nothing is created before the dialog is confirmed, so the next start asks again.
    EXPECT_FALSE(QFile::exists(dbFile()));
}

TEST_P(FileStartTest, NewerDataEndsTheStartBeforeTheLogin)
{
    {
        createMainWindow();
        mvtest::DialogScript script;
        answerStartPeriod(script, 2023, 1, QStringLiteral("星河公司"));
        // The login is cancelled, which leaves the new database open and usable for the version
        // written below.
        cancelLogin(script);
        mainWindow->FormActivate();
        // Written after the first start, whose own version check has to pass.
        SetSysParam(QStringLiteral("SJKBBH"), QStringLiteral("8.2.0"), MainConnection());
        // Windows first, then the connection, so that no window is left holding a closed database
        // and the file is free for the second start.
        destroyProgramWindows();
        DM->g_conn.close();
    }
    // The settings are global and outlive the windows. Clearing them lets the second part begin
    // like a newly started program.
    ResetGlobalSettings();
    createMainWindow();
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    mainWindow->FormActivate();
    // One text in all: the database file exists, so no start period is asked for, and the login
    // box does not appear after the version message.
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("当前程序的版本(8.1.20)低于数据版本(8.2.0)，请先升级应用程序！")});
    EXPECT_EQ(programEnds, QList<bool>{false});
    EXPECT_TRUE(g_sOperatorCode.isEmpty());
}

// One long path through the same database: refused, declined, deleted, commands without a
// database, created anew. Each step relies on the state the one before has left, so the blocks
// cannot be moved or run singly.
TEST_P(FileStartTest, DeletingTheCompanyDatabase)
{
    createMainWindow();
    {
        mvtest::DialogScript script;
        answerStartPeriod(script, 2023, 1, QStringLiteral("星河公司"));
        answerLogin(script, QStringLiteral(MV_PRESET_OPERATOR), QStringLiteral(MV_PRESET_PASSWORD));
        mainWindow->FormActivate();
    }
    addOperator(QStringLiteral("0001"), QStringLiteral("张三"), QStringLiteral("pw"));
    QStringList waits;
    // Collects the texts of the waiting notice. An empty text takes the notice away again.
    SetConvertWaitHandler([&](const QString &t) { waits.append(t); });

    // An ordinary operator: refused, but the copy is made first.
    loginAs(QStringLiteral("0001"), QStringLiteral("张三"));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        mainWindow->ActionByName(QStringLiteral("N160"))->trigger();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("请用管理员登录再执行这项操作！")});
        EXPECT_EQ(script.captions(), QStringList{QStringLiteral("信息")});
    }
    // The copy is there even though the operator was refused: copying comes before the check for
    // the administrator. The two waiting texts, the notice and then the empty one, belong to this
    // copy.
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("database/QuarnCL.000"))));
    EXPECT_TRUE(QFile::exists(dbFile()));
    EXPECT_EQ(waits, (QStringList{QStringLiteral("正在准备备份数据，请稍候......"), QString()}));

    // The administrator answering No keeps it.
    loginAs(QStringLiteral("ADMIN"), QStringLiteral("管理员"));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDNO);
        mainWindow->ActionByName(QStringLiteral("N160"))->trigger();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("数据库删除后将无法恢复,\n确定要删除\"星河公司\"数据库？")});
        // No is the default button, so a hasty Enter keeps the data.
        EXPECT_EQ(script.shown()[0].buttons, mv::MB_YESNO | mv::MB_DEFBUTTON2);
        EXPECT_TRUE(QFile::exists(dbFile()));
    }
    // Yes: the database goes, the settings are cleared and the two commands swap.
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES);
        mainWindow->ActionByName(QStringLiteral("N160"))->trigger();
    }
    EXPECT_FALSE(QFile::exists(dbFile()));
    // File and settings must go together. A database name left behind would make the program take
    // the deleted database for an open one.
    EXPECT_TRUE(g_sDBName.isEmpty());
    EXPECT_TRUE(g_sCompanyName.isEmpty());
    EXPECT_TRUE(g_sOperatorCode.isEmpty());
    EXPECT_TRUE(mainWindow->ActionByName(QStringLiteral("N159"))->isEnabled());
    EXPECT_FALSE(mainWindow->ActionByName(QStringLiteral("N160"))->isEnabled());
    // The panel keeps its label and loses the company name, so the status bar was refreshed after
    // the deletion.
    EXPECT_EQ(mainWindow->StatusPanels[1]->text().trimmed(), QStringLiteral("单位名称："));

    // Without a database every command is refused with its own message.
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        // This command was not disabled by the deletion, so the refusal has to come when it is
        // called. The missing database is reported before login or rights come into play.
        mainWindow->ActionByName(QStringLiteral("OperatorManagementAction"))->trigger();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("请先建立数据库")});
    }
    // Asking for a login does not make the lost database look open again.
    {
        mvtest::DialogScript script;
        // Answers however many boxes come up, so a login box or a second message would not hang
        // the test but appear in the list of texts below.
        script.always(mv::IDOK);
        mainWindow->ActionByName(QStringLiteral("StartMyWorkAction"))->trigger();
        mainWindow->ActionByName(QStringLiteral("OperatorManagementAction"))->trigger();
        EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("请先建立数据库"), QStringLiteral("请先建立数据库")}));
        // Still empty after both commands: neither the attempted login nor the rights check has
        // set the name again.
        EXPECT_TRUE(g_sDBName.isEmpty());
    }
    // A new company database.
    {
        mvtest::DialogScript script;
        answerStartPeriod(script, 2024, 2, QStringLiteral("新公司"));
        mainWindow->ActionByName(QStringLiteral("N159"))->trigger();
        // The period dialog is the only box shown; creating a database from the menu does not lead
        // into the login.
        EXPECT_EQ(script.count(), 1);
    }
    EXPECT_TRUE(QFile::exists(dbFile()));
    // Year and period are joined with the period in two digits, so 2024 and 2 give 202402.
    EXPECT_EQ(g_sCurPeriod, QStringLiteral("202402"));
    EXPECT_FALSE(mainWindow->ActionByName(QStringLiteral("N159"))->isEnabled());
    EXPECT_TRUE(mainWindow->ActionByName(QStringLiteral("N160"))->isEnabled());
}

// The suite is set up for the same kinds of database as the others; SetUp then skips those other
// than SQLite.
MORVANE_DB_SUITE(FileStartTest);

} // namespace
} // namespace wintest
