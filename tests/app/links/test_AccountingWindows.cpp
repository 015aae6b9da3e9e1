// The accounting link's windows as glue: the openers are registered and open one window
// each; the path setup lists the seeded account set and saves the choice into the key; the
// voucher window refuses before asking, writes nothing when the question is cancelled and
// shows the run's outcome; the subject map saves a row when the user leaves it.
#include "AccountingFixture.h"
#include "SmallDisk.h"

#include "AdvGrids.h"
#include "MDIAccountInterfaceForm.h"
#include "frm_AccountantSubjectSetup.h"
#include "frm_ConvertToVoucher.h"
#include "frm_FinancingPathSetup.h"
#include "fun_WindowOpeners.h"
#include "fun_SQLPublic.h"
#include "clsPrint.h"
#include "frmPreview.h"

#include <QApplication>
#include <QTest>
#include <QCheckBox>
#include <QKeyEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

using namespace accounting_test;

namespace {

class AccountingWindowTest : public AccountingTest {
protected:
    void SetUp() override
    {
        AccountingTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        LoadSysParams(MainConnection());
        logInAdministrator();
        RegisterAccountInterfaceWindows();
    }
    void TearDown() override
    {
        for (QWidget *w : {static_cast<QWidget *>(FrmFinancingPathSetup.data()), static_cast<QWidget *>(frmConvertToVoucher.data()),
                           static_cast<QWidget *>(FrmAccountantSubjectSetup.data())})
            delete w;
        ClearWindowOpeners();
        AccountingTest::TearDown();
    }
    int logRows() { return count(QStringLiteral("select count(*) from tb202605_czrz")); }
};

TEST_P(AccountingWindowTest, OpenersOpenOneWindowEachAndThePathSetupSavesTheListedSet)
{
    for (const char *name : {"OpenConvertToVoucherForm", "OpenAccountantSubjectSetupForm", "OpenFinancingPathSetupForm"})
        EXPECT_TRUE(HasWindowOpener(QString::fromLatin1(name))) << name;
    const int before = logRows();
    FindWindowOpener(QStringLiteral("OpenFinancingPathSetupForm"))(QString());
    ASSERT_TRUE(FrmFinancingPathSetup);
    TFrmFinancingPathSetup *w = FrmFinancingPathSetup;
    FindWindowOpener(QStringLiteral("OpenFinancingPathSetupForm"))(QString());
    EXPECT_EQ(FrmFinancingPathSetup.data(), w);
    EXPECT_EQ(logRows(), before + 1);

    // The saved setting chose its panel and listed the set.
    QComboBox *list = settings.dbType == 1 ? w->CbxServer : w->CbxSingle;
    EXPECT_TRUE(w->Choice[settings.dbType == 1 ? 2 : 0]->isChecked());
    EXPECT_EQ(list->currentText(), QStringLiteral("0001 测试帐套"));
    if (settings.dbType == 0) {
        EXPECT_EQ(w->edtPath->text() + QStringLiteral("/DataBase/"), settings.path);
    }

    // A change of the values empties the list; saving then asks for a listing.
    mvtest::DialogScript script;
    script.answer(mv::IDOK).answer(mv::IDOK);
    if (settings.dbType == 1)
        w->EdtPass->setText(w->EdtPass->text() + QStringLiteral("x"));
    else
        w->edtPath->setText(w->edtPath->text() + QStringLiteral("x"));
    EXPECT_EQ(list->count(), 0);
    w->btnokClick();
    if (settings.dbType == 1)
        w->EdtPass->setText(settings.password);
    else
        w->edtPath->setText(settings.path.left(settings.path.size() - 10));
    (settings.dbType == 1 ? w->BtnGetServer : w->BtnGetSingle)->click();
    ASSERT_EQ(list->count(), 1);
    ASSERT_TRUE(mv::Registry().deleteKey(QStringLiteral("AccountInterFace")));
    w->btnokClick();
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("请提取帐套！"), QStringLiteral("设置成功！")}));
    AccountSettings saved;
    ASSERT_TRUE(ReadAccountSettings(saved));
    EXPECT_EQ(saved.dbType, settings.dbType);
    EXPECT_EQ(saved.setId, QStringLiteral("0001"));
    EXPECT_EQ(settings.dbType == 1 ? saved.server : saved.path, settings.dbType == 1 ? settings.server : settings.path);
}

// OK with the settings file on a full disk: not "设置成功！" but that nothing was saved and why;
// the window stays open, and the next start finds the settings as they were.
TEST_P(AccountingWindowTest, ThePathSetupOnAFullDiskSaysTheSettingsWereNotSaved)
{
    FindWindowOpener(QStringLiteral("OpenFinancingPathSetupForm"))(QString());
    ASSERT_TRUE(FrmFinancingPathSetup);
    TFrmFinancingPathSetup *w = FrmFinancingPathSetup;
    const bool open = w->isVisible();
    ASSERT_TRUE(mv::Registry().deleteKey(QStringLiteral("AccountInterFace")));
    mvtest::FullSettingsDisk disk(path(QStringLiteral("disk")));
    if (!disk.skipReason.isEmpty())
        GTEST_SKIP() << disk.skipReason.toStdString();
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    QTest::keyClick(w->btnok, Qt::Key_Space);
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("财务系统路径设置没有保存：") + disk.failureText()});
    EXPECT_EQ(script.captions(), QStringList{QStringLiteral("错误")});
    EXPECT_EQ(w->isVisible(), open);
    EXPECT_EQ(disk.now(), disk.earlier);
    AccountSettings saved;
    EXPECT_FALSE(ReadAccountSettings(saved));
}

// Enter and the arrows walk the server panel's edits to its "提取帐套", which Enter presses.
TEST_P(AccountingWindowTest, ThePathSetupsKeysWalkTheServerEditsToTheListing)
{
    FindWindowOpener(QStringLiteral("OpenFinancingPathSetupForm"))(QString());
    ASSERT_TRUE(FrmFinancingPathSetup);
    TFrmFinancingPathSetup *w = FrmFinancingPathSetup;
    w->Choice[2]->click();
    const auto press = [](QWidget *target, int key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    };
    const struct {
        QLineEdit *from;
        int key;
        QWidget *to;
    } moves[] = {
        {w->EdtServer, Qt::Key_Return, w->EdtUser}, {w->EdtServer, Qt::Key_Down, w->EdtUser}, {w->EdtUser, Qt::Key_Return, w->EdtPass},
        {w->EdtUser, Qt::Key_Down, w->EdtPass},     {w->EdtUser, Qt::Key_Up, w->EdtServer},   {w->EdtPass, Qt::Key_Down, w->BtnGetServer},
    };
    for (const auto &m : moves) {
        m.from->setFocus();
        press(m.from, m.key);
        EXPECT_EQ(w->focusWidget(), m.to) << m.from->objectName().toStdString() << " key " << m.key;
    }
    // Enter in the password lists the sets of the typed server; empty edits are refused there.
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    w->EdtServer->clear();
    w->EdtPass->setFocus();
    press(w->EdtPass, Qt::Key_Return);
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("请将服务器名，用户名及口令填写完整！")});
    EXPECT_EQ(w->focusWidget(), w->EdtServer);
}

TEST_P(AccountingWindowTest, TheVoucherWindowAsksThenShowsTheRunsOutcome)
{
    map(1, QString(), QString(), QStringLiteral("2121"));
    inStore(QStringLiteral("20260503"), QStringLiteral("01"), QStringLiteral("S1"), QStringLiteral("M1"), 10, 0, 0);
    OpenConvertToVoucherForm(QString());
    ASSERT_TRUE(frmConvertToVoucher);
    TfrmConvertToVoucher *w = frmConvertToVoucher;
    EXPECT_EQ(w->edtUserName->text(), QStringLiteral("管理员"));
    w->edtBeginDate->setText(QStringLiteral("2026.05.01"));
    w->edtEndDate->setText(QStringLiteral("2026.05.31"));
    w->chbPay->setChecked(true);
    mvtest::DialogScript script;
    script.answer(mv::IDOK).answer(mv::IDCANCEL).answer(mv::IDOK).answer(mv::IDOK);
    w->btnOKClick(); // no transfer mode chosen
    w->rgptable[0]->setChecked(true);
    w->chbPay->setChecked(false);
    w->chbInstore->setChecked(true);
    w->btnOKClick(); // cancelled
    EXPECT_TRUE(headers().isEmpty());
    w->btnOKClick();
    EXPECT_EQ(script.texts(),
              (QStringList{QStringLiteral("请选择结转方式"), QStringLiteral("您确定要将业务系统的内容转入会计系统吗？"),
                           QStringLiteral("您确定要将业务系统的内容转入会计系统吗？"), QStringLiteral("自动生成会计凭证成功！")}));
    EXPECT_EQ(headers().size(), 1);
}

TEST_P(AccountingWindowTest, TheVoucherWindowSaysAtOnceWhenTheAccountingDatabaseDoesNotAnswer)
{
    AccountSettings gone = settings;
    if (gone.dbType == 0)
        gone.path = workDir() + QStringLiteral("/Nowhere/DataBase/");
    else
        gone.server = settings.server.section(QLatin1Char('/'), 0, 0) + QStringLiteral("/no_such_accounting_db");
    ASSERT_EQ(WriteAccountSettings(gone), QString());
    const int before = logRows();
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    OpenConvertToVoucherForm(QString());
    ASSERT_TRUE(frmConvertToVoucher);
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("无法连接会计软件数据库,请重新设定")});
    EXPECT_EQ(script.captions(), QStringList{QStringLiteral("提示")});
    EXPECT_EQ(script.shown().first().icon, int(mv::MB_ICONWARNING));
    EXPECT_EQ(logRows(), before) << "a window without its connection writes no log row";
}

TEST_P(AccountingWindowTest, TheSubjectMapSavesARowWhenTheUserLeavesIt)
{
    map(3, QString(), QStringLiteral("17"), QStringLiteral("2171"));
    OpenAccountantSubjectSetupForm(QString());
    ASSERT_TRUE(FrmAccountantSubjectSetup);
    TFrmAccountantSubjectSetup *w = FrmAccountantSubjectSetup;
    EXPECT_FALSE(w->pclmain->isTabVisible(5));
    // Once laid out, and after a resize, the editor stands on the first cell of the grid,
    // not where it was put while the window was being built.
    for (const QSize size : {QSize(), QSize(900, 520)}) {
        if (size.isValid())
            w->resize(size);
        QCoreApplication::processEvents();
        TAdvStringGrid *bank = w->Grids[0];
        const QRect cell = bank->CellRect(0, 1).translated(bank->viewport()->mapTo(w, QPoint(0, 0)));
        EXPECT_EQ(w->edtCells->geometry(), cell.adjusted(1, 1, -1, -1)) << size.width();
    }
    TAdvStringGrid *rates = w->Grids[3];
    EXPECT_EQ(rates->Cells(0, 1), QStringLiteral("17"));
    w->pclmain->setCurrentIndex(3);
    // The rate of the stored row is typed over: it moves when the page is left.
    w->edtCells->setText(QStringLiteral("13"));
    w->pclmain->setCurrentIndex(6);
    w->edtCells->setText(QStringLiteral("1001"));
    w->close();
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbkjkmdz where f_lb = 3 and f_xtbm = '13' and f_kmdm = '2171'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbkjkmdz")), 2);
    EXPECT_EQ(text(QStringLiteral("select f_kmdm from tbkjkmdz where f_lb = 6")), QStringLiteral("1001"));
}

TEST_P(AccountingWindowTest, TheRateAndSubjectColumnsAreCentredInTheGridAndItsEditor)
{
    OpenAccountantSubjectSetupForm(QString());
    ASSERT_TRUE(FrmAccountantSubjectSetup);
    TFrmAccountantSubjectSetup *w = FrmAccountantSubjectSetup;
    for (int page = 0; page < 7; ++page) {
        TAdvStringGrid *g = w->Grids[page];
        const int last = g->ColCount() - 1;
        for (int c = 0; c <= last; ++c) {
            const bool centred = c == last || (page == 3 && c == 0);
            EXPECT_EQ(g->Columns()->GetColumn(c)->Alignment() & Qt::AlignHorizontal_Mask, centred ? Qt::AlignHCenter : Qt::AlignLeft)
                << "page " << page << ", column " << c;
        }
    }
    // The editor over a cell reads as the cell does: the rate centred, a department code not.
    w->pclmain->setCurrentIndex(3);
    EXPECT_TRUE(w->edtCells->alignment() & Qt::AlignHCenter);
    w->pclmain->setCurrentIndex(0);
    EXPECT_FALSE(w->edtCells->alignment() & Qt::AlignHCenter);
}

// Keys into the floating cell editor, as the user types them.
void typeInto(QLineEdit *e, const QString &text, int key = Qt::Key_Return)
{
    e->setText(text);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(e, &press);
}

TEST_P(AccountingWindowTest, TheCellEditorPicksCodesAndSubjectsWithEnterAndRefusesARepeatedKey)
{
    {
        mv::Connection a(QStringLiteral("acc_ye"));
        ASSERT_TRUE(ConnectAccountSet(a, settings));
        for (const auto &[code, level, leaf] : {std::tuple{"2171", 1, 1}, std::tuple{"217101", 2, 0}, std::tuple{"1001", 1, 0}})
            a.run(QStringLiteral("insert into ID0001_YE (KJN, KJY, KMDM, KMMC, KMFL, KMJB, SFMJ) values (2026, 5, ?, '', '', ?, ?)"),
                  {QString::fromLatin1(code), level, leaf});
    }
    map(3, QString(), QStringLiteral("17"), QStringLiteral("217101"));
    QStringList shown;
    const mv::DialogAnswerer before = mv::setDialogAnswerer([&shown](const mv::DialogRequest &r) {
        shown << r.text;
        return mv::DialogReply{};
    });
    OpenAccountantSubjectSetupForm(QString());
    ASSERT_TRUE(FrmAccountantSubjectSetup);
    TFrmAccountantSubjectSetup *w = FrmAccountantSubjectSetup;
    w->pclmain->setCurrentIndex(3);
    QLineEdit *e = w->edtCells;
    // Enter through the stored row: the subject's one leaf settles at once, the row is
    // stored again and the editor goes on to a new row, where a new rate is typed.
    EXPECT_EQ(w->CurrentRow(), 1);
    typeInto(e, QStringLiteral("17"));
    EXPECT_EQ(w->CurrentCol(), 1);
    typeInto(e, QStringLiteral("217101"));
    EXPECT_EQ(w->CurrentRow(), 2);
    typeInto(e, QStringLiteral("13"));
    EXPECT_EQ(w->CurrentCol(), 1);
    typeInto(e, QStringLiteral("217101"));
    EXPECT_FALSE(w->LookupPending());
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbkjkmdz where f_lb = 3 and f_xtbm = '13' and f_kmdm = '217101'")), 1);
    EXPECT_EQ(w->CurrentRow(), 3);
    EXPECT_EQ(w->CurrentCol(), 0);
    // The same rate again is refused with the page's message and the editor cleared.
    typeInto(e, QStringLiteral("17"));
    EXPECT_EQ(shown.value(0), QStringLiteral("该税率已经存在，请录入其他税率！"));
    EXPECT_EQ(e->text(), QString());
    EXPECT_EQ(w->CurrentCol(), 0);
    // A parent subject opens the list instead; closing the window with the list up
    // stores nothing for the unfinished row and does not crash.
    typeInto(e, QStringLiteral("14"));
    typeInto(e, QStringLiteral("2171"));
    EXPECT_TRUE(w->LookupPending());
    w->close();
    QCoreApplication::processEvents();
    mv::setDialogAnswerer(before);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbkjkmdz where f_lb = 3")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbkjkmdz where f_xtbm = '14'")), 0);
}

TEST_P(AccountingWindowTest, ArrowKeysOnlyMoveAndEveryStoredRowIsShown)
{
    map(3, QString(), QStringLiteral("13"), QStringLiteral("2172"));
    map(3, QString(), QStringLiteral("17"), QStringLiteral("2171"));
    // Rows whose department, supplier or material no archive of the period knows.
    map(1, QStringLiteral("09"), QStringLiteral("S9"), QStringLiteral("2202"));
    map(2, QStringLiteral("09"), QStringLiteral("X99"), QStringLiteral("1403"));
    OpenAccountantSubjectSetupForm(QString());
    ASSERT_TRUE(FrmAccountantSubjectSetup);
    TFrmAccountantSubjectSetup *w = FrmAccountantSubjectSetup;
    auto row = [w](int page, int r) {
        QStringList cells;
        for (int c = 0; c < w->Grids[page]->ColCount(); ++c)
            cells << w->Grids[page]->Cells(c, r);
        return cells.join(QLatin1Char('|'));
    };
    EXPECT_EQ(row(1, 1), QStringLiteral("09||S9||2202"));
    EXPECT_EQ(row(2, 1), QStringLiteral("09||X99||1403"));

    // A rate changed in passing and left with Down or Up is not stored: the mapping stays.
    w->pclmain->setCurrentIndex(3);
    QLineEdit *e = w->edtCells;
    ASSERT_EQ(w->CurrentRow(), 1);
    QTest::keyClick(e, Qt::Key_End);
    QTest::keyClicks(e, QStringLiteral("9"));
    QTest::keyClick(e, Qt::Key_Down);
    EXPECT_EQ(w->CurrentRow(), 2);
    QTest::keyClick(e, Qt::Key_Up);
    EXPECT_EQ(w->CurrentRow(), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbkjkmdz where f_lb = 3 and f_xtbm = '13' and f_kmdm = '2172'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbkjkmdz where f_xtbm = '139'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbkjkmdz")), 4);
    // Left and Right go across only from that end of the text, and not past the grid's edge.
    ASSERT_EQ(w->CurrentCol(), 0);
    QTest::keyClick(e, Qt::Key_Home);
    QTest::keyClick(e, Qt::Key_Left);
    EXPECT_EQ(w->CurrentCol(), 0);
    QTest::keyClick(e, Qt::Key_Right);
    EXPECT_EQ(w->CurrentCol(), 0) << "Right inside the text moves the cursor only";
    QTest::keyClick(e, Qt::Key_End);
    QTest::keyClick(e, Qt::Key_Right);
    EXPECT_EQ(w->CurrentCol(), 1);
    QTest::keyClick(e, Qt::Key_Home);
    QTest::keyClick(e, Qt::Key_Left);
    EXPECT_EQ(w->CurrentCol(), 0);
}

// A subject typed over and not confirmed with Enter is what the page change and the closing
// store and what 预览 shows.
TEST_P(AccountingWindowTest, ASubjectTypedWithoutEnterIsStoredByThePageChangeAndClosingAndPreviewed)
{
    map(3, QString(), QStringLiteral("17"), QStringLiteral("2171"));
    OpenAccountantSubjectSetupForm(QString());
    ASSERT_TRUE(FrmAccountantSubjectSetup);
    TFrmAccountantSubjectSetup *w = FrmAccountantSubjectSetup;
    w->show();
    QTabBar *tabs = w->pclmain->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
    ASSERT_EQ(w->Page(), 3);
    QLineEdit *e = w->edtCells;
    QTest::keyClick(e, Qt::Key_End);
    QTest::keyClick(e, Qt::Key_Right);
    ASSERT_EQ(w->CurrentCol(), 1);
    QTest::keyClick(e, Qt::Key_End);
    QTest::keyClick(e, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClicks(e, QStringLiteral("2172"));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(6).center());
    ASSERT_EQ(w->Page(), 6);
    EXPECT_EQ(text(QStringLiteral("select f_kmdm from tbkjkmdz where f_lb = 3 and f_xtbm = '17'")), QStringLiteral("2172"));

    QTest::keyClicks(e, QStringLiteral("1001"));
    QString previewed;
    {
        mvtest::DialogScript script;
        script.answerWith([&previewed](const mv::DialogRequest &r) {
            if (auto *preview = qobject_cast<lantra::frmPreview *>(r.dialog))
                previewed = preview->PrintObject()->DataSource()->TextMatrix(1, 0);
            return mv::DialogReply{QDialog::Rejected, {}};
        });
        w->btnpreview->click();
    }
    EXPECT_EQ(previewed, QStringLiteral("1001"));
    w->btnclose->click();
    EXPECT_EQ(text(QStringLiteral("select f_kmdm from tbkjkmdz where f_lb = 6")), QStringLiteral("1001"));
}

} // namespace

MORVANE_DB_SUITE(AccountingWindowTest);
