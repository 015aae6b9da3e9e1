// The department window and its bank-account page, driven offscreen through their handlers
// and message boxes on a real database of each kind.
#include "ArchiveTestSupport.h"

#include "KeyBurst.h"

#include "AdvGrids.h"
#include "MDIArchivesForm.h"
#include "cls_Lantra.h"
#include "frm_DepartmentArchives.h"
#include "frm_ImportCondition.h"
#include "fun_SQLPublic.h"
#include "fun_WindowOpeners.h"
#include "res_ArchiveImages.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using archivetest::ArchiveDbTest;

namespace {

class DepartmentWindow : public ArchiveDbTest {
protected:
    void SetUp() override
    {
        ArchiveDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        SetSysParam(QStringLiteral("BMJB"), QStringLiteral("222"), main());
        g_iClientWidth = 1000;
        g_iClientHeight = 620;
        department(QStringLiteral("01"), QStringLiteral("生产部"), 1, 0);
        department(QStringLiteral("0101"), QStringLiteral("一车间"), 2, 0);
        department(QStringLiteral("010101"), QStringLiteral("一班"), 3, 1);
        department(QStringLiteral("02"), QStringLiteral("销售部"), 1, 1);
    }
    void TearDown() override
    {
        if (frmDepartmentArchives) {
            // Whatever the test left typed goes.
            mvtest::DialogScript script;
            script.always(mv::IDYES);
            frmDepartmentArchives->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClearWindowOpeners();
        ArchiveDbTest::TearDown();
    }
    void department(const QString &code, const QString &name, int level, int leaf)
    {
        main().run(QStringLiteral("insert into tb202301_bmda(f_bmbm,f_bmmc,f_fzr,f_jb,f_mj) values(?,?,'',?,?)"),
                   {code, name, level, leaf});
    }
    TfrmDepartmentArchives *open()
    {
        frmDepartmentArchives = new TfrmDepartmentArchives(nullptr);
        frmDepartmentArchives->show();
        return frmDepartmentArchives;
    }
    static QTreeWidgetItem *node(TfrmDepartmentArchives *f, const QString &code) { return archivetest::findTreeNode(f->RootNode(), code); }
    // Selects the code, loading the levels on its way.
    static void select(TfrmDepartmentArchives *f, const QString &code)
    {
        for (int len = 2; len <= code.size(); len += 2) {
            QTreeWidgetItem *n = node(f, code.left(len));
            ASSERT_TRUE(n) << code.left(len).toStdString();
            f->SelectNode(n);
        }
    }
    QString leaf(const QString &code) { return text(QStringLiteral("select f_mj from tb202301_bmda where f_bmbm=?"), {code}); }
};

TEST_P(DepartmentWindow, AddingProposesTheNextCodeAndSavingPlacesTheNewNode)
{
    TfrmDepartmentArchives *f = open();
    ASSERT_EQ(f->RootNode()->childCount(), 2);
    EXPECT_EQ(f->RootNode()->child(0)->text(0), QStringLiteral("01 生产部"));
    select(f, QStringLiteral("02"));
    EXPECT_EQ(f->edtBmmc->text(), QStringLiteral("销售部"));
    f->TbnAdd->click();
    EXPECT_EQ(f->edtBmbm->text(), QStringLiteral("0201"));
    f->edtBmmc->setText(QStringLiteral("华东组"));
    f->edtFzr->setText(QStringLiteral("王五"));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES);
        f->TbnSave->click();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("是否保存输入的信息？")});
    }
    EXPECT_EQ(text(QStringLiteral("select f_bmmc||'/'||f_fzr||'/'||f_jb||'/'||f_mj from tb202301_bmda where f_bmbm='0201'")),
              QStringLiteral("华东组/王五/2/1"));
    EXPECT_EQ(leaf(QStringLiteral("02")), QStringLiteral("0"));
    QTreeWidgetItem *parent = node(f, QStringLiteral("02"));
    ASSERT_TRUE(parent);
    EXPECT_EQ(TreeNodeImage(parent), 2);
    ASSERT_TRUE(node(f, QStringLiteral("0201")));
    EXPECT_EQ(TreeNodeImage(node(f, QStringLiteral("0201"))), 4);
    // A new department proposes the next one beside it at once.
    EXPECT_EQ(f->edtBmbm->text(), QStringLiteral("0202"));
    EXPECT_EQ(f->RootNode()->text(0), QStringLiteral("所有部门"));

    // Saving the existing code with Yes to the overwrite question updates it in place.
    f->edtBmbm->setText(QStringLiteral("0201"));
    f->edtBmmc->setText(QStringLiteral("华南组"));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES).answer(mv::IDYES);
        f->TbnSave->click();
        EXPECT_EQ(script.texts().last(), QStringLiteral("该编码0201已经存在，是否覆盖？"));
    }
    EXPECT_EQ(node(f, QStringLiteral("0201"))->text(0), QStringLiteral("0201 华南组"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_bmda where f_bmbm like '02%'")), 2);
}

TEST_P(DepartmentWindow, TheLastLevelAndUsedUpCodesAreRefused)
{
    TfrmDepartmentArchives *f = open();
    select(f, QStringLiteral("010101"));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        f->TbnAdd->click();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("已到部门级别定义最末级！\r\n不能增加下一级部门！")});
    }
    department(QStringLiteral("0199"), QStringLiteral("满"), 2, 1);
    select(f, QStringLiteral("01"));
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    f->TbnAdd->click();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("下一级部门编码已用完！")});
}

TEST_P(DepartmentWindow, CodesThatFitNoLevelOrLackAStoredParentAreNotSaved)
{
    TfrmDepartmentArchives *f = open();
    const struct {
        const char *code;
        const char *message; // nullptr: saved
    } cases[] = {{"031", "输入的部门编码不符合编码级别定义！"},
                 {"0301", "输入部门编码的上级编码不存在！\r\n无法保存！"},
                 // 0101 is stored, though its branch was never opened in the tree: the
                 // database, not the tree, tells that the parent is there.
                 {"010102", nullptr},
                 {"0201", nullptr}};
    for (const auto &c : cases) {
        f->SelectNode(f->RootNode());
        f->edtBmbm->setText(QString::fromLatin1(c.code));
        f->edtBmmc->setText(QStringLiteral("新"));
        mvtest::DialogScript script;
        script.answer(mv::IDYES).answer(mv::IDOK).answer(mv::IDOK);
        f->TbnSave->click();
        if (c.message) {
            EXPECT_EQ(script.texts().last(), QString::fromUtf8(c.message)) << c.code;
        } else {
            EXPECT_EQ(script.texts(), QStringList{QStringLiteral("是否保存输入的信息？")}) << c.code;
        }
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_bmda")), 6);
    // The new department made its parent a branch in the same save.
    EXPECT_EQ(text(QStringLiteral("select f_mj from tb202301_bmda where f_bmbm='02'")), QStringLiteral("0"));
    // Enter in the code field tests the level too.
    f->edtBmbm->setText(QStringLiteral("031"));
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    f->edtBmbmEnter();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("输入部门的编码不符合编码级别定义！")});
    // An empty name is refused before anything is asked.
    f->edtBmbm->setText(QStringLiteral("03"));
    f->edtBmmc->clear();
    mvtest::DialogScript empty;
    empty.answer(mv::IDOK);
    f->TbnSave->click();
    EXPECT_EQ(empty.texts(), QStringList{QStringLiteral("输入信息不完整，请检查")});
}

TEST_P(DepartmentWindow, DeletingRefusesBranchesAndDepartmentsInUseAndMakesTheParentALeafAgain)
{
    main().run(QStringLiteral("insert into tb202301_clck(f_ckrq,f_bmbm,f_clbm,f_cklxbm,f_djh,f_dnxh,f_ckbm,f_cwbm,f_dj) "
                              "values('20230105','02','001',0,'1',1,'0001','',0)"));
    TfrmDepartmentArchives *f = open();
    select(f, QStringLiteral("0101"));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        f->TbnDelete->click();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("此部门存在分类部门！\r\n此部门无法删除！")});
    }
    select(f, QStringLiteral("02"));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES).answer(mv::IDOK);
        f->TbnDelete->click();
        EXPECT_EQ(script.texts(),
                  (QStringList{QStringLiteral("将删除选定的部门！"), QStringLiteral("部门编码：02已经发生业务，不能删除！")}));
    }
    select(f, QStringLiteral("010101"));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES);
        f->TbnDelete->click();
    }
    EXPECT_FALSE(node(f, QStringLiteral("010101")));
    EXPECT_EQ(leaf(QStringLiteral("0101")), QStringLiteral("1"));
    EXPECT_EQ(TreeNodeImage(node(f, QStringLiteral("0101"))), 4);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_bmda where f_bmbm='010101'")), 0);
}

TEST_P(DepartmentWindow, RefreshRebuildsLevelsAndPrintTakesTheBranch)
{
    main().run(QStringLiteral("update tb202301_bmda set f_jb=9,f_mj=1"));
    TfrmDepartmentArchives *f = open();
    EXPECT_EQ(f->RootNode()->childCount(), 0);
    f->TbnRefresh->click();
    EXPECT_EQ(text(QStringLiteral("select f_jb||'/'||f_mj from tb202301_bmda where f_bmbm='0101'")), QStringLiteral("2/0"));
    ASSERT_EQ(f->RootNode()->childCount(), 2);
    select(f, QStringLiteral("01"));
    mvtest::DialogScript script;
    script.always(QDialog::Rejected);
    f->Tbnpreview->click();
    ASSERT_TRUE(f->PrintBridge);
    auto carrier = f->PrintBridge->Carrier();
    ASSERT_EQ(carrier->Rows(), 4);
    EXPECT_EQ(carrier->TextMatrix(0, 2), QStringLiteral("负责人"));
    EXPECT_EQ(carrier->TextMatrix(3, 0), QStringLiteral("010101"));
}

TEST_P(DepartmentWindow, ImportChecksTheSheetThenSkipsOrCovers)
{
    TfrmDepartmentArchives *f = open();
    const QString file = path(QStringLiteral("部门.xlsx"));
    auto importWith = [&](const QList<QVariantList> &rows, bool cover, int answers) {
        return archivetest::runSheetImport(f->btn_dr, file, rows, cover, answers);
    };
    // One title in place is enough; a new code is added, an existing one skipped.
    const QList<QVariantList> sheet{{QStringLiteral("部门编码"), QStringLiteral("x"), QStringLiteral("x")},
                                    {QStringLiteral("02"), QStringLiteral("市场部"), QStringLiteral("赵六")},
                                    {QStringLiteral("0201"), QStringLiteral("华北组")},
                                    {QStringLiteral("03"), QStringLiteral("财务部"), QVariant(), 1, 1}};
    EXPECT_EQ(importWith(sheet, false, 0), QStringList());
    EXPECT_EQ(text(QStringLiteral("select f_bmmc from tb202301_bmda where f_bmbm='02'")), QStringLiteral("销售部"));
    // Levels and leaf flags come from the codes afterwards.
    EXPECT_EQ(text(QStringLiteral("select f_jb||'/'||f_mj from tb202301_bmda where f_bmbm='0201'")), QStringLiteral("2/1"));
    EXPECT_EQ(leaf(QStringLiteral("02")), QStringLiteral("0"));
    EXPECT_EQ(f->RootNode()->childCount(), 3);
    EXPECT_EQ(importWith(sheet, true, 0), QStringList());
    EXPECT_EQ(text(QStringLiteral("select f_bmmc||f_fzr from tb202301_bmda where f_bmbm='02'")), QStringLiteral("市场部赵六"));

    // Problems are listed with their rows; nothing is written.
    const QStringList problems = importWith({{QStringLiteral("部门编码")},
                                             {QStringLiteral("041"), QStringLiteral("乙")},
                                             {QStringLiteral("05")},
                                             {QStringLiteral("06"), QStringLiteral("丙"), QVariant(), QStringLiteral("二")}},
                                            false, 1);
    ASSERT_EQ(problems.size(), 1);
    for (const char *line : {"第2行部门编码:041不符合编码级别定义", "第3行部门编码:05的部门名称不能为空", "第4行级别“二”不是数字"})
        EXPECT_TRUE(problems[0].contains(QString::fromUtf8(line))) << line;
    EXPECT_TRUE(problems[0].startsWith(QStringLiteral("编码级别定义有问题或Excel表格中以下数据有问题请检查数据： \r\r")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_bmda where f_bmbm in ('05','06')")), 0);
    // A sheet without any of the titles is refused.
    EXPECT_EQ(importWith({{QStringLiteral("x")}, {QStringLiteral("07"), QStringLiteral("丁")}}, false, 1),
              QStringList{QStringLiteral("Excel数据格式错误！")});
}

TEST_P(DepartmentWindow, BankAccountsAreKeptPerDepartment)
{
    main().run(QStringLiteral("insert into tb202301_bmyhda(f_bmbm,f_khh,f_zh,f_dh,f_dz) values('01','工商银行','6222','','')"));
    TfrmDepartmentArchives *f = open();
    select(f, QStringLiteral("01"));
    f->PageControl1->setCurrentIndex(1);
    ASSERT_EQ(f->sgdInput->RowCount(), 2);
    EXPECT_EQ(f->sgdInput->Cells(1, 1), QStringLiteral("6222"));
    auto typeCell = [f](int col, int row, const QString &text) {
        f->BankCol = col;
        f->BankRow = row;
        f->PlaceCellEditor();
        f->edtcells->setText(text);
        f->edtcellsKeyDown(Qt::Key_Return);
    };
    // A second row: its account is confirmed second and is the duplicate.
    typeCell(3, 1, QStringLiteral("北京"));
    EXPECT_EQ(f->sgdInput->RowCount(), 3);
    typeCell(0, 2, QStringLiteral("工商银行"));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        typeCell(1, 2, QStringLiteral("6222"));
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("存在同一银行相同帐号情况，请检查！")});
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_bmyhda")), 1);
    EXPECT_EQ(text(QStringLiteral("select f_dz from tb202301_bmyhda")), QStringLiteral("北京"));
    // A row without an account is not stored, whatever else it holds.
    typeCell(1, 2, QStringLiteral("6333"));
    typeCell(0, 2, QStringLiteral("建设银行"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_bmyhda where f_bmbm='01'")), 2);
    typeCell(1, 2, QString());
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_bmyhda where f_bmbm='01'")), 1);

    // Del on the only row empties it and deletes the stored account.
    f->SelectNode(f->RootNode());
    select(f, QStringLiteral("01"));
    ASSERT_EQ(f->sgdInput->RowCount(), 2);
    f->BankRow = 1;
    f->edtcellsKeyDown(Qt::Key_Delete);
    EXPECT_EQ(f->sgdInput->Cells(0, 1), QString());
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_bmyhda")), 0);

    // With the root selected nothing can be typed; while a new department is entered the
    // selected parent's accounts are neither shown nor replaced.
    main().run(QStringLiteral("insert into tb202301_bmyhda(f_bmbm,f_khh,f_zh,f_dh,f_dz) values('02','农业银行','7000','','')"));
    f->SelectNode(f->RootNode());
    EXPECT_FALSE(f->BankTypingAllowed());
    select(f, QStringLiteral("02"));
    f->PageControl1->setCurrentIndex(0);
    f->TbnAdd->click();
    ASSERT_TRUE(f->Adding);
    f->PageControl1->setCurrentIndex(1);
    EXPECT_TRUE(f->sgdInput->Cells(0, 1).isEmpty());
    typeCell(0, 1, QStringLiteral("交通银行"));
    typeCell(1, 1, QStringLiteral("8000"));
    EXPECT_EQ(text(QStringLiteral("select f_khh||f_zh from tb202301_bmyhda")), QStringLiteral("农业银行7000"));
}

// The keys of the fields and of the bank grid's editor: Enter and the arrows walk the name
// and the person in charge; in the grid Up and Down move a row and stop at the ends, Left
// and Right move a column only from that end of the text, else the editor keeps the key.
TEST_P(DepartmentWindow, TheFieldsAndTheBankGridAreWalkedByKeyboard)
{
    main().run(QStringLiteral("insert into tb202301_bmyhda(f_bmbm,f_khh,f_zh,f_dh,f_dz) values('01','工商银行','6222','',''),"
                              "('01','建设银行','7333','','')"));
    TfrmDepartmentArchives *f = open();
    select(f, QStringLiteral("01"));
    const struct {
        QWidget *from;
        int key;
        QWidget *to;
    } fields[] = {{f->edtBmmc, Qt::Key_Down, f->edtFzr},
                  {f->edtFzr, Qt::Key_Up, f->edtBmmc},
                  {f->edtBmmc, Qt::Key_Up, f->edtBmbm},
                  {f->edtBmmc, Qt::Key_Return, f->edtFzr},
                  {f->edtFzr, Qt::Key_Down, f->edtFzr}};
    for (const auto &step : fields) {
        step.from->setFocus();
        QTest::keyClick(step.from, Qt::Key(step.key));
        EXPECT_EQ(f->focusWidget(), step.to) << step.from->objectName().toStdString() << " key " << step.key;
    }
    // A code takes digits and "." only.
    const QString shownCode = f->edtBmbm->text();
    f->edtBmbm->clear();
    QTest::keyClicks(f->edtBmbm, QStringLiteral("0a1.b"));
    EXPECT_EQ(f->edtBmbm->text(), QStringLiteral("01."));
    f->edtBmbm->setText(shownCode);
    // Enter in the code takes it up: the shown department's code goes on to its name.
    {
        mvtest::DialogScript script;
        script.always(mv::IDOK);
        f->edtBmbm->setFocus();
        QTest::keyClick(f->edtBmbm, Qt::Key_Enter);
        EXPECT_EQ(f->focusWidget(), f->edtBmmc) << script.texts().join(QLatin1Char('|')).toStdString();
    }

    f->PageControl1->setCurrentIndex(1);
    ASSERT_EQ(f->sgdInput->RowCount(), 3);
    f->BankCol = 1;
    f->BankRow = 1;
    f->PlaceCellEditor();
    const struct {
        int key;
        int caret; // where the cursor stands in the editor's text; -1 at its end
        int col, row;
    } walk[] = {{Qt::Key_Down, 0, 1, 2}, {Qt::Key_Down, 0, 1, 2},  {Qt::Key_Up, 0, 1, 1},
                {Qt::Key_Up, 0, 1, 1},   {Qt::Key_Left, 1, 1, 1},  {Qt::Key_Left, 0, 0, 1},
                {Qt::Key_Left, 0, 0, 1}, {Qt::Key_Right, 0, 0, 1}, {Qt::Key_Right, -1, 1, 1}};
    for (const auto &step : walk) {
        f->edtcells->setCursorPosition(step.caret < 0 ? int(f->edtcells->text().size()) : step.caret);
        QTest::keyClick(f->edtcells, Qt::Key(step.key));
        EXPECT_EQ(QPoint(f->BankCol, f->BankRow), QPoint(step.col, step.row)) << "key " << step.key;
    }
    EXPECT_EQ(f->edtcells->text(), QStringLiteral("6222"));
}

TEST_P(DepartmentWindow, TheOpenerLogsOnceAndClosesItsRow)
{
    RegisterArchiveWindows();
    ASSERT_TRUE(HasWindowOpener(QStringLiteral("OpenDepartmentArchivesForm")));
    OpenDepartmentArchivesForm(QStringLiteral("0503"));
    OpenDepartmentArchivesForm(QStringLiteral("0503"));
    ASSERT_TRUE(frmDepartmentArchives);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_czrz where f_qxbm='0503'")), 1);
    frmDepartmentArchives->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frmDepartmentArchives);
    EXPECT_FALSE(text(QStringLiteral("select f_tcsj from tb202301_czrz where f_qxbm='0503'")).trimmed().isEmpty());
}

// 增加 proposes the next code selected, as the menu command's window shows it: a code typed
// at once replaces the proposal instead of being put behind it, typed at once or with waits.
TEST_P(DepartmentWindow, ACodeTypedOverTheProposalReplacesIt)
{
    RegisterArchiveWindows();
    for (const bool paced : {false, true}) {
        SCOPED_TRACE(paced ? "with waits" : "at once");
        FindWindowOpener(QStringLiteral("OpenDepartmentArchivesForm"))(QStringLiteral("0503"));
        TfrmDepartmentArchives *f = frmDepartmentArchives;
        ASSERT_TRUE(f);
        QApplication::setActiveWindow(f);
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        select(f, QStringLiteral("02"));
        QTest::keyClick(f->trvDepartment, Qt::Key_I, Qt::ControlModifier);
        ASSERT_TRUE(f->edtBmbm->hasFocus());
        EXPECT_EQ(f->edtBmbm->text(), QStringLiteral("0201"));
        const QString keys = QStringLiteral("0203");
        paced ? mvtest::TypeWithWaits(keys) : mvtest::TypeBurst(keys);
        EXPECT_EQ(f->edtBmbm->text(), QStringLiteral("0203"));
        // The typed code is not saved: Esc asks, "no" keeps the window and the code, "yes"
        // closes it.
        {
            mvtest::DialogScript script;
            script.answer(mv::IDNO);
            QTest::keyClick(f->edtBmbm, Qt::Key_Escape);
            EXPECT_EQ(script.texts(), QStringList{QStringLiteral("“部门档案管理”中的数据尚未保存，是否确认关闭？")});
        }
        ASSERT_TRUE(frmDepartmentArchives);
        EXPECT_EQ(f->edtBmbm->text(), QStringLiteral("0203"));
        {
            mvtest::DialogScript script;
            script.answer(mv::IDYES);
            QTest::keyClick(f->edtBmbm, Qt::Key_Escape);
            EXPECT_EQ(script.count(), 1);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(frmDepartmentArchives);
    }
}

// A window whose fields hold nothing typed closes without a question.
TEST_P(DepartmentWindow, AWindowWithNothingTypedClosesWithoutAQuestion)
{
    RegisterArchiveWindows();
    FindWindowOpener(QStringLiteral("OpenDepartmentArchivesForm"))(QStringLiteral("0503"));
    TfrmDepartmentArchives *f = frmDepartmentArchives;
    ASSERT_TRUE(f);
    select(f, QStringLiteral("02"));
    QTest::keyClick(f->trvDepartment, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frmDepartmentArchives);
}

MORVANE_DB_SUITE(DepartmentWindow);

} // namespace
