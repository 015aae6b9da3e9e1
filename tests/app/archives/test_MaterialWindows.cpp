// The material archive window, the browse window, the search and the openers, driven
// offscreen through their handlers and message boxes on a real database of each kind.
#include "ArchiveTestSupport.h"

#include "KeyBurst.h"

#include "Cls_MaterialArchives.h"
#include "MDIArchivesForm.h"
#include "cls_Lantra.h"
#include "dmd_ArchivesDataModule.h"
#include "frm_GoodsSearch.h"
#include "frm_ImportCondition.h"
#include "frm_MaterialArchives.h"
#include "frm_ScanMaterial.h"
#include "fun_ArchivesShareFunction.h"
#include "fun_MaterialImport.h"
#include "fun_MaterialPhoto.h"
#include "fun_SQLPublic.h"
#include "fun_WindowOpeners.h"
#include "res_ArchiveImages.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QtEndian>

using archivetest::ArchiveDbTest;

namespace {

// Drives the archive and browse windows as a user would: a test fills the table, opens a window,
// clicks, types or sends keys, and then compares the edits, the tree nodes and the database rows.
// Message boxes and dialogs are answered by a mvtest::DialogScript, which must exist before the
// action that raises them and records their texts for checking. The windows are held in global
// pointers that the teardown closes, and the search passes its conditions and the located code on
// through globals such as SearchSql, SearchCaller and LocatedCode.
class MaterialWindows : public ArchiveDbTest {
protected:
    void SetUp() override
    {
        ArchiveDbTest::SetUp();
        // A fatal failure or a skip inside the base SetUp ends only that method, not this one, so
        // it has to be asked for before going on.
        if (HasFatalFailure() || IsSkipped())
            return;
        // Fixed values that tests compare with: 1000 x 620 is the size expected after maximizing,
        // and a tax rate of 0.17 is 17 in the edit, which takes per cent.
        g_iClientWidth = 1000;
        g_iClientHeight = 620;
        g_dTaxRate = 0.17;
    }
    void TearDown() override
    {
        // A pointer is null when its window was not opened or is already gone, and the loop then
        // passes over it.
        for (QWidget *w : {static_cast<QWidget *>(frmMaterialArchives.data()), static_cast<QWidget *>(frmScanMaterial.data()),
                           static_cast<QWidget *>(frmGoodsSearchResult.data())})
            if (w) {
                // Whatever the test left typed goes.
                mvtest::DialogScript script;
                // always() serves any number of questions, because a test may end with or without
                // unsaved input and the window asks only in the first case.
                script.always(mv::IDYES);
                w->close();
            }
        // A deferred deletion waits for an event loop, which does not run here between two tests.
        // Sending the event by hand removes the windows before the base teardown starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ArchiveDbTest::TearDown();
    }

    // Makes the window directly, without the check of rights and the log entry that belong to the
    // openers. Showing it already reads the level lengths and the first tree level, so rows,
    // scheme and scripted answers must be in place before this call.
    TfrmMaterialArchives *openArchive()
    {
        frmMaterialArchives = new TfrmMaterialArchives(nullptr);
        frmMaterialArchives->show();
        return frmMaterialArchives;
    }
    // Like openArchive, for the browse window: the rows must be in the table before the call,
    // because showing the window fills the tree.
    TfrmScanMaterial *openBrowse()
    {
        frmScanMaterial = new TfrmScanMaterial(nullptr);
        frmScanMaterial->show();
        return frmScanMaterial;
    }
    // The node of a code among the loaded nodes; nullptr when there is none.
    static QTreeWidgetItem *node(TMaterialTreeForm *form, const QString &code)
    {
        // Goes through the tree breadth first, using the nodes that exist at this moment. The
        // children of a branch that was not expanded yet are not found, because only a placeholder
        // stands there.
        QList<QTreeWidgetItem *> todo{form->RootNode()};
        while (!todo.isEmpty()) {
            QTreeWidgetItem *n = todo.takeFirst();
            if (TMaterialTreeForm::NodeCode(n) == code)
                return n;
            for (int i = 0; i < n->childCount(); ++i)
                todo.append(n->child(i));
        }
        return nullptr;
    }
    // Expands the way down to the code and selects it.
    static void select(TMaterialTreeForm *form, const QString &code)
    {
        // The level follows from the length, three characters each: "001001001" gives 3.
        // ASSERT_TRUE leaves only this helper when it fails; the calling test goes on with the old
        // selection.
        ASSERT_TRUE(form->LocateCode(code, code.size() / 3)) << code.toStdString();
    }
    void steelAndOil()
    {
        // One chain through all three levels, with 001001001 at the last one, and 002 as a leaf
        // beside it. These are four rows, the number that later tests count to show that nothing
        // was stored.
        addMaterial(QStringLiteral("001"), QStringLiteral("钢材"), 1, 0);
        addMaterial(QStringLiteral("001001"), QStringLiteral("圆钢"), 2, 0);
        addMaterial(QStringLiteral("001001001"), QStringLiteral("圆钢Φ10"), 3, 1);
        addMaterial(QStringLiteral("002"), QStringLiteral("油料"), 1, 1);
    }
};

TEST_P(MaterialWindows, WithoutASchemeTheTreeHasOnlyItsRoot)
{
    steelAndOil();
    // Taken away before the window opens, since showing it asks for the level lengths. The table
    // has rows, but without lengths no level can be read, so only the message and the bare root
    // remain.
    setScheme(QString());
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    TfrmMaterialArchives *form = openArchive();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("材料级别长度未定义！")});
    EXPECT_EQ(form->trvMaterial->topLevelItemCount(), 1);
    EXPECT_EQ(form->RootNode()->text(0), QStringLiteral("所有材料"));
    EXPECT_EQ(form->RootNode()->childCount(), 0);
}

TEST_P(MaterialWindows, ShowingFillsTheFirstLevelAndSelectingShowsTheMaterial)
{
    steelAndOil();
    // Zero and other values are mixed on purpose: 13 has to appear in its edit, while the zeros in
    // f_dwbl2 and f_bzq must leave theirs empty. f_cllb=2 has to be turned into the text of its
    // entry in the list.
    main().run(QStringLiteral("update ") + kTable
               + QStringLiteral(" set f_clhh='H7', f_clsl=13, f_dwbl2=0, f_cllb=2, f_bzq=0 where f_clbm='002'"));
    TfrmMaterialArchives *form = openArchive();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("材料档案编辑"));
    EXPECT_EQ(ArchivePeriod, kPeriod);
    // The lengths are cumulative: each level adds three characters, so a code of six characters
    // belongs to level 2.
    EXPECT_EQ(form->LevelLengths, (QList<int>{3, 6, 9}));
    QTreeWidgetItem *root = form->RootNode();
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("001 钢材"));
    EXPECT_EQ(TreeNodeImage(root), 0);

    // Changing the current item is enough to load the material into the edits; no mouse event is
    // needed.
    form->trvMaterial->setCurrentItem(root->child(1));
    EXPECT_EQ(form->edtClbm->text(), QStringLiteral("002"));
    EXPECT_EQ(form->edtClhh->text(), QStringLiteral("H7"));
    EXPECT_EQ(form->edtClsl->text(), QStringLiteral("13"));
    EXPECT_EQ(form->edtdwbl2->text(), QString()); // zero values are shown empty
    EXPECT_EQ(form->edtBzq->text(), QString());
    EXPECT_EQ(form->cmbCllb->currentText(), QStringLiteral("外加工"));
    // Panel2 takes the place of the photo and is shown while there is none. isHidden() asks for
    // the widget's own state and does not depend on its parents being on screen.
    EXPECT_FALSE(form->Panel2->isHidden());

    // Expanding a branch replaces its placeholder by the real children.
    root->child(0)->setExpanded(true);
    ASSERT_EQ(root->child(0)->childCount(), 1);
    EXPECT_EQ(root->child(0)->child(0)->text(0), QStringLiteral("001001 圆钢"));
    // 002 was shown before, so expanding a branch also makes it the selected material.
    EXPECT_EQ(form->edtClbm->text(), QStringLiteral("001"));
}

TEST_P(MaterialWindows, AddingUnderALeafWithMovementsIsRefused)
{
    steelAndOil();
    // One period total above zero is enough to count as a movement, and 002 is a leaf, so it would
    // have to become a parent with movements of its own.
    addPeriodTotal(QStringLiteral("002"), QStringLiteral("f_rksl"), 5);
    TfrmMaterialArchives *form = openArchive();
    select(form, QStringLiteral("002"));
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    form->TbnAdd->click();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("此材料已有业务发生，不能增加次级材料！")});
    // A refused add must leave edits and selection as they were; a proposed code here would invite
    // a save that cannot succeed.
    EXPECT_EQ(form->edtClbm->text(), QStringLiteral("002"));
    EXPECT_EQ(form->trvMaterial->currentItem(), node(form, QStringLiteral("002")));

    // Typing the child's code straight away is refused the same way.
    form->edtClbm->setText(QStringLiteral("002001"));
    form->edtclmc->setText(QStringLiteral("柴油"));
    // A code typed by hand does not pass through the add button, so the save has to check for
    // movements again. The first answer agrees to saving, the second closes the refusal.
    script.answer(mv::IDYES).answer(mv::IDOK);
    form->TbnSave->click();
    EXPECT_EQ(script.texts().last(), QStringLiteral("此材料已有业务发生，不能增加次级材料！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from ") + kTable + QStringLiteral(" where f_clbm='002001'")), 0);
}

TEST_P(MaterialWindows, AmountsWithoutQuantitiesCountAsBusiness)
{
    steelAndOil();
    TfrmMaterialArchives *form = openArchive();
    EXPECT_TRUE(form->MaterialHasNoBusiness(QStringLiteral("002")));
    // Only f_rkje is set, with no quantity beside it, and that must already count. The trailing
    // space in the next call must not make the lookup miss the total.
    addPeriodTotal(QStringLiteral("002"), QStringLiteral("f_rkje"), 3);
    EXPECT_FALSE(form->MaterialHasNoBusiness(QStringLiteral("002 ")));
    // Below the configured decimals a total is nothing.
    addPeriodTotal(QStringLiteral("001001001"), QStringLiteral("f_cksl"), 0.0001);
    EXPECT_TRUE(form->MaterialHasNoBusiness(QStringLiteral("001001001")));
}

TEST_P(MaterialWindows, AddingUnderALeafWithoutMovementsMakesItAParent)
{
    steelAndOil();
    TfrmMaterialArchives *form = openArchive();
    select(form, QStringLiteral("002"));
    // 002 has no children yet, so the proposal is its own code followed by 001. The tax rate is
    // filled in as well, while the other fields are typed below.
    form->TbnAdd->click();
    EXPECT_EQ(form->edtClbm->text(), QStringLiteral("002001"));
    EXPECT_EQ(form->edtClsl->text(), QStringLiteral("17"));
    form->edtclmc->setText(QStringLiteral("柴油"));
    form->edtJldw1->setText(QStringLiteral("升"));
    // Five decimals are typed and four are stored: 7.45678 becomes 7.4568.
    form->edtZhjj->setText(QStringLiteral("7.45678"));
    mvtest::DialogScript script;
    // One answer is enough: the code is new, so the question about overwriting does not come up.
    script.answer(mv::IDYES);
    form->TbnSave->click();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("是否保存输入的信息？")});
    EXPECT_EQ(form->SaveResult, 1);
    EXPECT_EQ(levelAndLeaf(QStringLiteral("002001")), QStringLiteral("2/1"));
    // Saving a child changes two rows: the child is added as a leaf of level 2, and the parent
    // loses its leaf flag but keeps its level.
    EXPECT_EQ(levelAndLeaf(QStringLiteral("002")), QStringLiteral("1/0"));
    EXPECT_EQ(text(QStringLiteral("select f_zhjj from ") + kTable + QStringLiteral(" where f_clbm='002001'")).toDouble(), 7.4568);
    // The tree has to follow without being opened again: the parent changes to the branch image 2,
    // and the new child appears below it with the leaf image 4.
    QTreeWidgetItem *oil = node(form, QStringLiteral("002"));
    ASSERT_NE(oil, nullptr);
    EXPECT_EQ(TreeNodeImage(oil), 2);
    ASSERT_EQ(oil->childCount(), 1);
    EXPECT_EQ(oil->child(0)->text(0), QStringLiteral("002001 柴油"));
    EXPECT_EQ(TreeNodeImage(oil->child(0)), 4);
    // After a new material the next code of the same level is proposed.
    EXPECT_EQ(form->edtClbm->text(), QStringLiteral("002002"));
    // The parent stays selected, so that the next child can be entered straight away below the
    // same material.
    EXPECT_EQ(form->trvMaterial->currentItem(), oil);
}

TEST_P(MaterialWindows, AddingAtTheLastLevelIsRefused)
{
    steelAndOil();
    TfrmMaterialArchives *form = openArchive();
    // Nine characters is the last of the lengths 3, 6 and 9, so there is no length a child code
    // could have.
    select(form, QStringLiteral("001001001"));
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    form->TbnAdd->click();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("已到材料级别定义的最末级！\r\n不能增加下一级材料！")});
}

// The proposed code is selected: a code typed at once replaces it, not put behind it.
TEST_P(MaterialWindows, ACodeTypedOverTheProposalReplacesIt)
{
    steelAndOil();
    TfrmMaterialArchives *form = openArchive();
    // Typed keys go to the widget with the focus, and hasFocus() is true only in an active window.
    // The test therefore activates the window and waits until that has happened.
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // The root stands for "no parent", so the new code is one of level 1: 001 and 002 exist, and
    // 003 comes next.
    form->trvMaterial->setCurrentItem(form->RootNode());
    form->TbnAdd->click();
    ASSERT_EQ(form->edtClbm->text(), QStringLiteral("003"));
    ASSERT_TRUE(form->edtClbm->hasFocus());
    mvtest::TypeBurst(QStringLiteral("009"));
    EXPECT_EQ(form->edtClbm->text(), QStringLiteral("009"));
}

TEST_P(MaterialWindows, ANewMaterialStartsWithoutAPhotoAndWithACategory)
{
    steelAndOil();
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(qRgb(200, 10, 10));
    picture.save(path(QStringLiteral("p.bmp")), "BMP");
    TfrmMaterialArchives *form = openArchive();
    form->trvMaterial->setCurrentItem(form->RootNode());
    form->TbnAdd->click();
    ASSERT_EQ(form->edtClbm->text(), QStringLiteral("003"));
    // 材料类别 is never visited.
    form->edtclmc->setText(QStringLiteral("化工"));
    {
        // Each script lives in a block of its own, so that its answers and recorded texts cannot
        // mix with those of the next click.
        mvtest::DialogScript script;
        script.answer(mv::IDOK, path(QStringLiteral("p.bmp")));
        form->Button1->click();
    }
    ASSERT_TRUE(form->HasPicture());
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES);
        form->TbnSave->click();
    }
    ASSERT_EQ(form->SaveResult, 1);
    // A category nobody touched must be stored as 0, its first entry, and not as the -1 that a
    // combo box without a selection reports.
    EXPECT_EQ(text(QStringLiteral("select f_cllb from ") + kTable + QStringLiteral(" where f_clbm='003'")), QStringLiteral("0"));
    // The next material is proposed on a cleared form: the photo went with the saved one.
    ASSERT_EQ(form->edtClbm->text(), QStringLiteral("004"));
    // A picture left in the form would be saved with 004 as well, although it belongs to 003.
    EXPECT_FALSE(form->HasPicture());
    EXPECT_FALSE(form->Panel2->isHidden());
    EXPECT_EQ(form->cmbCllb->currentIndex(), 0);
    form->edtclmc->setText(QStringLiteral("五金"));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES);
        form->TbnSave->click();
    }
    // Both rows are read, because clearing the form must take the photo from the next material
    // without taking it from the one already saved.
    EXPECT_FALSE(value(QStringLiteral("select f_zp from ") + kTable + QStringLiteral(" where f_clbm='003'")).isNull());
    EXPECT_TRUE(value(QStringLiteral("select f_zp from ") + kTable + QStringLiteral(" where f_clbm='004'")).isNull());
}

TEST_P(MaterialWindows, SiblingAndCopiedSibling)
{
    steelAndOil();
    addMaterial(QStringLiteral("001002"), QStringLiteral("方钢"), 2, 1);
    // Values unlike those of a new material, so that a copied field can be told from one filled in
    // by default.
    main().run(QStringLiteral("update ") + kTable + QStringLiteral(" set f_clsl=13, f_jldw1='吨' where f_clbm='001002'"));
    TfrmMaterialArchives *form = openArchive();
    select(form, QStringLiteral("001002"));
    form->N1->trigger();
    // 001002 is the highest code below 001, so 001003 follows. The unit is empty although 001002
    // has one: only the code is derived from the sibling.
    EXPECT_EQ(form->edtClbm->text(), QStringLiteral("001003"));
    EXPECT_EQ(form->edtJldw1->text(), QString());
    // The parent is selected now, since the new material will hang below it.
    EXPECT_EQ(form->trvMaterial->currentItem(), node(form, QStringLiteral("001")));

    // The selection stands on the parent, so the material to copy has to be selected again.
    select(form, QStringLiteral("001002"));
    form->N4->trigger();
    // The same code as before, because nothing was saved in between. This time name, tax rate and
    // unit come along from 001002.
    EXPECT_EQ(form->edtClbm->text(), QStringLiteral("001003"));
    EXPECT_EQ(form->edtclmc->text(), QStringLiteral("方钢"));
    EXPECT_EQ(form->edtClsl->text(), QStringLiteral("13"));
    EXPECT_EQ(form->edtJldw1->text(), QStringLiteral("吨"));
}

TEST_P(MaterialWindows, SavingUnderAMissingParentIsRefusedEvenAfterALocate)
{
    steelAndOil();
    TfrmMaterialArchives *form = openArchive();
    mvtest::DialogScript script;
    form->edtClbm->setText(QStringLiteral("001001"));
    form->edtClbm->setFocus();
    // The event is sent straight to the edit, so it arrives even if the window is not active.
    // Enter in the code edit locates the material, expanding the tree as far as needed.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(form->edtClbm, &enter);
    EXPECT_EQ(form->trvMaterial->currentItem(), node(form, QStringLiteral("001001")));
    EXPECT_EQ(form->edtclmc->text(), QStringLiteral("圆钢"));

    // The parent of 009001 is 009, which does not exist. The tree still stands on 001001 from the
    // locate above, and that node must not be taken for the parent.
    form->edtClbm->setText(QStringLiteral("009001"));
    form->edtclmc->setText(QStringLiteral("无上级"));
    script.answer(mv::IDYES).answer(mv::IDOK);
    form->TbnSave->click();
    EXPECT_EQ(script.texts().last(), QStringLiteral("输入材料编码的上级编码不存在！\r\n无法保存！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from ") + kTable), 4);

    // Four characters match none of the lengths 3, 6 and 9. This refusal too comes only after the
    // question whether to save, so two answers are needed again.
    form->edtClbm->setText(QStringLiteral("0011"));
    form->edtclmc->setText(QStringLiteral("长度不对"));
    script.answer(mv::IDYES).answer(mv::IDOK);
    form->TbnSave->click();
    EXPECT_EQ(script.texts().last(), QStringLiteral("输入的材料编码不符合编码级别定义！"));
    // A save stopped by the check of the code leaves 3 here, apart from 1 for a new material and 2
    // for an overwritten one.
    EXPECT_EQ(form->SaveResult, 3);
}

TEST_P(MaterialWindows, OverwritingAnExistingCodeNeverProposesTheNext)
{
    steelAndOil();
    TfrmMaterialArchives *form = openArchive();
    select(form, QStringLiteral("002"));
    form->edtclmc->setText(QStringLiteral("润滑油"));
    {
        mvtest::DialogScript script;
        // An existing code brings two questions: whether to save, and whether to overwrite. No to
        // the second must leave the row as it is and the code in its edit.
        script.answer(mv::IDYES).answer(mv::IDNO);
        form->TbnSave->click();
        EXPECT_EQ(script.texts().last(), QStringLiteral("该编码002已经存在，是否覆盖？"));
    }
    EXPECT_EQ(text(QStringLiteral("select f_clmc from ") + kTable + QStringLiteral(" where f_clbm='002'")), QStringLiteral("油料"));
    EXPECT_EQ(form->edtClbm->text(), QStringLiteral("002"));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES).answer(mv::IDYES);
        form->TbnSave->click();
        EXPECT_EQ(script.count(), 2);
    }
    EXPECT_EQ(form->SaveResult, 2);
    EXPECT_EQ(text(QStringLiteral("select f_clmc from ") + kTable + QStringLiteral(" where f_clbm='002'")), QStringLiteral("润滑油"));
    // The node is found by its code and shows the new name, so the tree follows an overwritten
    // material without a refresh.
    EXPECT_EQ(node(form, QStringLiteral("002"))->text(0), QStringLiteral("002 润滑油"));
    // The next free code is proposed only after a new material. Here the user is editing 002 and
    // must stay on it.
    EXPECT_EQ(form->edtClbm->text(), QStringLiteral("002"));
}

TEST_P(MaterialWindows, EmptyTaxRateStores17AndEmptyRatiosStore0)
{
    steelAndOil();
    TfrmMaterialArchives *form = openArchive();
    // The edits are cleared and the save is called directly, because the add button would fill in
    // a tax rate and hide what an empty one does.
    form->ClearEdits();
    form->edtClbm->setText(QStringLiteral("003"));
    form->edtclmc->setText(QStringLiteral("辅料"));
    mvtest::DialogScript script;
    script.answer(mv::IDYES);
    form->SaveMaterial();
    EXPECT_EQ(form->SaveResult, 1);
    TDataSet q(&main());
    q.open(QStringLiteral("select f_clsl, f_dwbl2, f_dwbl3, f_zgkc, f_zdkc, f_bzq, f_zhjj, f_jhcb, f_mj from ") + kTable
           + QStringLiteral(" where f_clbm='003'"));
    EXPECT_EQ(q.value(0).toDouble(), 17.0);
    // Columns 1 to 7, f_dwbl2 to f_jhcb, were left empty in the form and must read as 0. Column 0
    // is the tax rate and column 8 the leaf flag.
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(q.value(i).toDouble(), 0.0) << i;
    EXPECT_EQ(q.value(8).toInt(), 1);
}

TEST_P(MaterialWindows, UnitAndNumberChecksRefuseTheSave)
{
    steelAndOil();
    TfrmMaterialArchives *form = openArchive();
    struct Case {
        const char *unit2, *ratio2, *unit3, *ratio3, *tax;
        const char *message;
    };
    // A unit and its ratio go together, so either one alone is refused, with a message naming the
    // missing half. After that come a ratio of zero beside a unit, written as 0 and as 0.0, and a
    // tax rate that is no number. Each case breaks a single rule, so the message shows which check
    // stopped the save.
    const Case cases[] = {
        {"", "6", "", "", "", "中包装单位没有输入，请检查！"},   {"箱", "", "", "", "", "中包装率没有输入，请检查！"},
        {"", "", "", "2", "", "大包装单位没有输入，请检查！"},   {"", "", "件", "", "", "大包装率单位没有输入，请检查！"},
        {"箱", "0", "", "", "", "中包装率输入不合理，请检查！"}, {"", "", "件", "0.0", "", "大包装率输入不合理，请检查！"},
        {"", "", "", "", "1.2.3", "税率输入不合理，请检查！"},
    };
    for (const Case &c : cases) {
        form->ClearEdits();
        form->edtClbm->setText(QStringLiteral("003"));
        form->edtclmc->setText(QStringLiteral("辅料"));
        form->edtJldw2->setText(QString::fromUtf8(c.unit2));
        form->edtdwbl2->setText(QString::fromUtf8(c.ratio2));
        form->edtJldw3->setText(QString::fromUtf8(c.unit3));
        form->edtdwbl3->setText(QString::fromUtf8(c.ratio3));
        form->edtClsl->setText(QString::fromUtf8(c.tax));
        mvtest::DialogScript script;
        // One answer for one message: these checks run before the question whether to save, unlike
        // the checks of the code's length and parent, which come after it.
        script.answer(mv::IDOK);
        form->SaveMaterial();
        EXPECT_EQ(script.texts(), QStringList{QString::fromUtf8(c.message)});
    }
    // All cases used the new code 003, so the four rows from the start must be the only ones.
    EXPECT_EQ(count(QStringLiteral("select count(*) from ") + kTable), 4);
}

TEST_P(MaterialWindows, DeletingTheLastChildMakesTheParentALeafAgain)
{
    steelAndOil();
    TfrmMaterialArchives *form = openArchive();
    select(form, QStringLiteral("001001"));
    {
        mvtest::DialogScript script;
        // A material with children is refused at once, without first asking whether to delete it,
        // so one answer is enough.
        script.answer(mv::IDOK);
        form->TbnDelete->click();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("此材料存在分类材料！\r\n此材料无法删除！")});
    }
    select(form, QStringLiteral("001001001"));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES);
        form->TbnDelete->click();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("将删除选定的材料！")});
    }
    EXPECT_EQ(levelAndLeaf(QStringLiteral("001001001")), QString());
    // 001001 lost its only child and must be a leaf again, while its level 2 stays.
    EXPECT_EQ(levelAndLeaf(QStringLiteral("001001")), QStringLiteral("2/1"));
    QTreeWidgetItem *round = node(form, QStringLiteral("001001"));
    ASSERT_NE(round, nullptr);
    // No placeholder may remain below the node, or it would look expandable with nothing to load.
    // Its images go back to 4 and 5, those of a leaf.
    EXPECT_EQ(round->childCount(), 0);
    EXPECT_EQ(TreeNodeImage(round), 4);
    EXPECT_EQ(TreeNodeSelectedImage(round), 5);

    // A material with movements stays.
    addPeriodTotal(QStringLiteral("002"), QStringLiteral("f_cksl"), 1);
    select(form, QStringLiteral("002"));
    mvtest::DialogScript script;
    // For a leaf the question comes first and the check for movements after it: yes to the
    // deletion, then OK to the refusal.
    script.answer(mv::IDYES).answer(mv::IDOK);
    form->TbnDelete->click();
    EXPECT_EQ(script.texts().last(), QStringLiteral("此材料已有业务发生，不能删除此材料！"));
    EXPECT_EQ(levelAndLeaf(QStringLiteral("002")), QStringLiteral("1/1"));
}

TEST_P(MaterialWindows, JpegPhotoRoundTripsAndBitmapsLoadDirectly)
{
    steelAndOil();
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(qRgb(20, 160, 90));
    // The left half gets another colour than the right one, so that a mirrored or shifted picture
    // would be noticed.
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 30; ++y)
            picture.setPixel(x, y, qRgb(230, 200, 10));
    archivetest::writeJpeg(path(QStringLiteral("照片.JPG")), picture);
    picture.save(path(QStringLiteral("picture.BMP")), "BMP");
    // JPEG bytes under a bitmap's name: the suffix chooses how the file is read, not its content.
    QFile::copy(path(QStringLiteral("照片.JPG")), path(QStringLiteral("jpeg-inside.bmp")));

    TfrmMaterialArchives *form = openArchive();
    select(form, QStringLiteral("002"));
    {
        // A ".bmp" that holds JPEG data is read as a bitmap and refused.
        mvtest::DialogScript script;
        script.answer(mv::IDOK, path(QStringLiteral("jpeg-inside.bmp"))).answer(mv::IDOK);
        form->Button1->click();
        EXPECT_TRUE(script.texts().last().startsWith(QStringLiteral("照片文件无法读取：")));
        EXPECT_FALSE(form->Panel2->isHidden());
    }
    {
        mvtest::DialogScript script;
        // The name has a capital suffix and a character outside ASCII, and both must survive the
        // way from the dialog to the reader.
        script.answer(mv::IDOK, path(QStringLiteral("照片.JPG")));
        form->Button1->click();
        EXPECT_EQ(script.shown()[0].kind, mv::DialogKind::OpenFile);
    }
    EXPECT_TRUE(form->Panel2->isHidden());
    EXPECT_EQ(form->Picture().size(), QSize(40, 30));
    {
        mvtest::DialogScript script;
        // 002 exists already, so saving its photo asks both questions, the second one about
        // overwriting.
        script.answer(mv::IDYES).answer(mv::IDYES);
        form->TbnSave->click();
    }
    EXPECT_EQ(form->SaveResult, 2);
    const QByteArray stored = value(QStringLiteral("select f_zp from ") + kTable + QStringLiteral(" where f_clbm='002'")).toByteArray();
    // "BM" is the signature of a bitmap file: the chosen JPEG is converted before it is stored, so
    // the table holds bitmaps.
    ASSERT_TRUE(stored.startsWith("BM"));
    const QImage back = ImageFromPhotoBytes(stored);
    ASSERT_EQ(back.size(), QSize(40, 30));
    // JPEG changes colours slightly, so each channel may be off by up to 11. The two colours of
    // the picture differ by far more than that.
    auto near = [](QRgb a, QRgb b) {
        return qAbs(qRed(a) - qRed(b)) < 12 && qAbs(qGreen(a) - qGreen(b)) < 12 && qAbs(qBlue(a) - qBlue(b)) < 12;
    };
    // Columns 5 and 35 lie well away from the border at column 20, where the compression blurs the
    // two colours.
    EXPECT_TRUE(near(back.pixel(5, 15), qRgb(230, 200, 10)));
    EXPECT_TRUE(near(back.pixel(35, 15), qRgb(20, 160, 90)));

    // Selecting the material again shows its photo from the table.
    select(form, QStringLiteral("001"));
    EXPECT_FALSE(form->Panel2->isHidden());
    select(form, QStringLiteral("002"));
    EXPECT_TRUE(form->Panel2->isHidden());
    EXPECT_EQ(form->Picture().size(), QSize(40, 30));

    // A capital ".BMP" is a bitmap; removing the photo stores none.
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK, path(QStringLiteral("picture.BMP")));
        form->Button1->click();
    }
    // The same colour as in the JPEG, but compared exactly, because the bitmap lost nothing.
    EXPECT_EQ(form->Picture().pixel(5, 5), qRgb(230, 200, 10));
    form->Button2->click();
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES).answer(mv::IDYES);
        form->TbnSave->click();
    }
    EXPECT_TRUE(value(QStringLiteral("select f_zp from ") + kTable + QStringLiteral(" where f_clbm='002'")).isNull());
}

// A photo whose header claims a picture larger than a photo may be, chosen from a file or
// stored (received from another station), is refused with its size: the window says so and
// shows no picture, and nothing is allocated for the claimed size.
TEST_P(MaterialWindows, APhotoLargerThanAPhotoMayBeIsRefusedWithItsSize)
{
    steelAndOil();
    // A proper small JPEG is the base, so that the claimed size is what the reader has to object
    // to.
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::gray);
    archivetest::writeJpeg(path(QStringLiteral("small.jpg")), small);
    QFile file(path(QStringLiteral("small.jpg")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray hostile = file.readAll();
    file.close();
    // The frame header claims 26445 x 28782 pixels; the picture ends with the scan header.
    const qsizetype frame = hostile.indexOf(QByteArray("\xFF\xC0", 2));
    const qsizetype scan = hostile.indexOf(QByteArray("\xFF\xDA", 2));
    ASSERT_GT(frame, 0);
    ASSERT_GT(scan, frame);
    qToBigEndian<quint16>(28782, hostile.data() + frame + 5);
    qToBigEndian<quint16>(26445, hostile.data() + frame + 7);
    // The length stored behind FF DA counts its own two bytes but not the marker, hence the extra
    // 2. Everything after the scan header, the pixel data, is cut off.
    hostile.truncate(scan + 2 + qFromBigEndian<quint16>(hostile.constData() + scan + 2));
    QFile out(path(QStringLiteral("大.jpg")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(hostile);
    out.close();

    TfrmMaterialArchives *form = openArchive();
    select(form, QStringLiteral("002"));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK, path(QStringLiteral("大.jpg"))).answer(mv::IDOK);
        form->Button1->click();
        // 26445 x 28782 is about 761 million pixels, far over the limit of 50 million. The message
        // must carry the claimed size, which shows that the header was read.
        EXPECT_EQ(script.texts().last(), QStringLiteral("照片文件无法读取：照片太大（26445×28782像素），不能超过5000万像素"));
    }
    EXPECT_FALSE(form->Panel2->isHidden());
    EXPECT_TRUE(form->Picture().isNull());

    // A stored bitmap claiming 30000 x 30000 pixels: its place says why it is not shown.
    QByteArray stored = BitmapFileBytes(small);
    // A bitmap file holds its width at offset 18 and its height at offset 22, both little-endian:
    // 14 bytes of file header and 4 bytes for the size of the next header come before them. 30000
    // x 30000 makes 900 million pixels.
    qToLittleEndian<qint32>(30000, stored.data() + 18);
    qToLittleEndian<qint32>(30000, stored.data() + 22);
    // The bytes are written straight to the table, as a photo that came in by another way than
    // this window. They are bound as a value, because binary data cannot stand in the statement
    // text.
    main().run(QStringLiteral("update ") + kTable + QStringLiteral(" set f_zp=? where f_clbm='001001001'"), {stored});
    select(form, QStringLiteral("001001001"));
    EXPECT_FALSE(form->Panel2->isHidden());
    EXPECT_EQ(form->Panel2->text(), QStringLiteral("照片太大（30000×30000像素），不能超过5000万像素"));
    select(form, QStringLiteral("002"));
    // The reason belongs to the material before. The next one without a photo must show the usual
    // text again.
    EXPECT_EQ(form->Panel2->text(), QStringLiteral("照片"));
}

TEST_P(MaterialWindows, ImportFromTheWindowInSkipAndCoverMode)
{
    steelAndOil();
    const QString file = path(QStringLiteral("导入.xlsx"));
    // Below the captions stand three cases: 002 exists under another name, 002001 is new and lies
    // below it, and 003 is new on the first level.
    archivetest::writeWorkbook(file,
                               {archivetest::materialCaptions(), archivetest::materialRow(QStringLiteral("002"), QStringLiteral("新油料")),
                                archivetest::materialRow(QStringLiteral("002001"), QStringLiteral("柴油")),
                                archivetest::materialRow(QStringLiteral("003"), QStringLiteral("辅料"))});
    TfrmMaterialArchives *form = openArchive();
    {
        // Closing the options dialog without OK imports in skip mode.
        mvtest::DialogScript script;
        script
            .answerWith([](const mv::DialogRequest &r) {
                EXPECT_EQ(r.caption, QStringLiteral("导入选项"));
                auto *options = qobject_cast<TfrmImportCondition *>(r.dialog);
                EXPECT_TRUE(options && options->rbSkip->isChecked());
                // The cover mode is ticked, but the dialog is then rejected. That choice must not
                // count, and the import goes on in skip mode.
                if (options)
                    options->rbCover->setChecked(true);
                return mv::DialogReply{QDialog::Rejected, {}};
            })
            .answerWith([&file](const mv::DialogRequest &r) {
                EXPECT_EQ(r.caption, QStringLiteral("Excel选择"));
                return mv::DialogReply{mv::IDOK, file};
            });
        form->btn_dr->click();
    }
    EXPECT_EQ(text(QStringLiteral("select f_clmc from ") + kTable + QStringLiteral(" where f_clbm='002'")), QStringLiteral("油料"));
    // Skipping 002 keeps its name, but 002001 was added below it, so its leaf flag has to change
    // all the same.
    EXPECT_EQ(levelAndLeaf(QStringLiteral("002")), QStringLiteral("1/0"));
    EXPECT_EQ(levelAndLeaf(QStringLiteral("002001")), QStringLiteral("2/1"));
    ASSERT_EQ(form->RootNode()->childCount(), 3);
    EXPECT_EQ(form->RootNode()->child(1)->text(0), QStringLiteral("002 油料"));
    EXPECT_EQ(form->RootNode()->child(2)->text(0), QStringLiteral("003 辅料"));
    {
        mvtest::DialogScript script;
        script
            .answerWith([](const mv::DialogRequest &r) {
                // The same choice, accepted this time, so the existing 002 takes the name from the
                // sheet.
                qobject_cast<TfrmImportCondition *>(r.dialog)->rbCover->setChecked(true);
                return mv::DialogReply{QDialog::Accepted, {}};
            })
            .answer(mv::IDOK, file);
        form->btn_dr->click();
    }
    EXPECT_EQ(text(QStringLiteral("select f_clmc from ") + kTable + QStringLiteral(" where f_clbm='002'")), QStringLiteral("新油料"));
    EXPECT_EQ(form->RootNode()->child(1)->text(0), QStringLiteral("002 新油料"));

    // A refused sheet says so in the window's own caption.
    QVariantList other;
    // Captions the import does not know stand over a proper data row, so it is the first row that
    // gets the sheet refused.
    for (int i = 0; i < 21; ++i)
        other.append(QStringLiteral("x"));
    archivetest::writeWorkbook(file, {other, archivetest::materialRow(QStringLiteral("004"), QStringLiteral("丁"))});
    mvtest::DialogScript script;
    // Three answers in the order of the windows: the options, the file and the message of the
    // refusal.
    script.answer(QDialog::Accepted).answer(mv::IDOK, file).answer(mv::IDOK);
    form->btn_dr->click();
    EXPECT_EQ(script.texts().last(), QStringLiteral("Excel数据格式错误！"));
    EXPECT_EQ(script.captions().last(), QStringLiteral("提示窗口"));
}

TEST_P(MaterialWindows, SearchBuildsItsConditionsInTheWindowsOrder)
{
    steelAndOil();
    TfrmMaterialArchives *form = openArchive();
    mvtest::DialogScript script;
    // The function gets the dialog while it is open. It fills in the fields and calls the search
    // handler itself, and only then reports the dialog as accepted.
    script.answerWith([](const mv::DialogRequest &r) {
        auto *search = qobject_cast<TfrmGoodsSearch *>(r.dialog);
        EXPECT_EQ(r.caption, QStringLiteral("材料查询"));
        // Ticked boxes with empty edits add nothing; the code box ticked first still comes
        // after the name.
        search->CheckBox4->setChecked(true);
        search->edtSpbm->setText(QStringLiteral("001"));
        search->CheckBox1->setChecked(true);
        search->EdtSpmc->setText(QStringLiteral("钢"));
        search->CheckBox5->setChecked(true);
        search->BitBtn1Click();
        return mv::DialogReply{QDialog::Accepted, {}};
    });
    form->tbnQuery->click();
    EXPECT_EQ(SearchCaller, 1);
    EXPECT_LT(SearchSql.indexOf(QStringLiteral("a.f_clmc")), SearchSql.lastIndexOf(QStringLiteral("a.f_clbm")));
    // Two conditions need a single "and". The box ticked without any text would have added
    // another.
    EXPECT_EQ(SearchSql.count(QStringLiteral(" and ")), 1);
    // The typed text travels in the values with a wildcard on either side, not in the SQL. The
    // values must stand in the order of the conditions, name before code, or each would be
    // compared with the wrong column.
    EXPECT_EQ(SearchValues, (QVariantList{QStringLiteral("%钢%"), QStringLiteral("%001%")}));
    ASSERT_TRUE(frmGoodsSearchResult);
    // 001, 001001 and 001001001 have both 钢 in the name and 001 in the code; 002 has neither.
    EXPECT_EQ(frmGoodsSearchResult->DBGrid1->rowCount(), 3);

    // "定位" on the level-3 material selects it in the asking window.
    MaterialLocateTarget = form;
    frmGoodsSearchResult->DBGrid1->selectRow(2);
    EXPECT_EQ(frmGoodsSearchResult->DBGrid1->item(2, 0)->text(), QStringLiteral("001001001"));
    frmGoodsSearchResult->BitBtn1->click();
    // The result window closes itself after locating, and sending the deferred deletion clears its
    // pointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frmGoodsSearchResult);
    EXPECT_EQ(form->trvMaterial->currentItem(), node(form, QStringLiteral("001001001")));
    EXPECT_EQ(form->edtclmc->text(), QStringLiteral("圆钢Φ10"));
}

TEST_P(MaterialWindows, SearchWithoutConditionsShowsNoResultAndTypedWildcardsAreLiteral)
{
    steelAndOil();
    addMaterial(QStringLiteral("003"), QStringLiteral("50%酒精"), 1, 1);
    TfrmMaterialArchives *form = openArchive();
    {
        mvtest::DialogScript script;
        script.answerWith([](const mv::DialogRequest &r) {
            auto *search = qobject_cast<TfrmGoodsSearch *>(r.dialog);
            search->CheckBox1->setChecked(true);
            // Spaces alone count as empty, so no condition is left. The search then opens no
            // result window, where a query without conditions would list the whole table.
            search->EdtSpmc->setText(QStringLiteral("  "));
            search->BitBtn1Click();
            return mv::DialogReply{QDialog::Accepted, {}};
        });
        form->tbnQuery->click();
    }
    EXPECT_FALSE(frmGoodsSearchResult);
    mvtest::DialogScript script;
    script.answerWith([](const mv::DialogRequest &r) {
        auto *search = qobject_cast<TfrmGoodsSearch *>(r.dialog);
        search->CheckBox1->setChecked(true);
        // Only 50%酒精 contains the two characters "0%". Taken as a wildcard, the % would also let
        // 圆钢Φ10 match, because of its 0, and two rows would come back.
        search->EdtSpmc->setText(QStringLiteral("0%"));
        search->BitBtn1Click();
        return mv::DialogReply{QDialog::Accepted, {}};
    });
    form->tbnQuery->click();
    ASSERT_TRUE(frmGoodsSearchResult);
    ASSERT_EQ(frmGoodsSearchResult->DBGrid1->rowCount(), 1);
    EXPECT_EQ(frmGoodsSearchResult->DBGrid1->item(0, 1)->text(), QStringLiteral("50%酒精"));
}

TEST_P(MaterialWindows, BrowseWindowLocatesThroughUnexpandedLevelsAndNeverChangesAMaterial)
{
    steelAndOil();
    // Level 0 takes 002 out of the first tree level, and leaf flag 0 is wrong for a material
    // without children. The refresh has both to repair.
    main().run(QStringLiteral("update ") + kTable + QStringLiteral(" set f_jb=0, f_mj=0, f_dwbl2=0 where f_clbm='002'"));
    TfrmScanMaterial *form = openBrowse();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("材料档案浏览"));
    // Controls that the browse window does not have are null pointers, so code working on both
    // kinds of window must ask before using them.
    EXPECT_EQ(form->TbnAdd, nullptr);
    EXPECT_EQ(form->cmbCllb, nullptr);
    EXPECT_TRUE(form->edtclmc->isReadOnly());
    EXPECT_FALSE(form->edtBzq->isReadOnly());
    EXPECT_EQ(form->RootNode()->childCount(), 1); // 002 is no level-1 row now

    // The refresh rebuilds the levels of the table, nothing else.
    form->TbnRefresh->click();
    // The level follows from the code: three characters give 1. No code lies below 002, so it is a
    // leaf again.
    EXPECT_EQ(levelAndLeaf(QStringLiteral("002")), QStringLiteral("1/1"));
    EXPECT_EQ(form->RootNode()->childCount(), 2);
    form->trvMaterial->setCurrentItem(node(form, QStringLiteral("002")));
    EXPECT_EQ(form->edtdwbl2->text(), QStringLiteral("0")); // shown as stored

    // The test sets by hand what a locate needs: the window that asked, the caller number 2 that
    // belongs to it, and the code with its level. The message then starts the locating.
    ScanMaterialLocateTarget = form;
    SearchCaller = 2;
    LocatedCode = QStringLiteral("001001001");
    LocatedLevel = 3;
    ASSERT_TRUE(mv::sendMessage(form->MessageHandle(), WM_LOCATEMATERIAL, 0, 0));
    EXPECT_EQ(form->trvMaterial->currentItem(), node(form, QStringLiteral("001001001")));
    EXPECT_EQ(form->edtclmc->text(), QStringLiteral("圆钢Φ10"));
    // One entry for each level on the way. Neither 001 nor 001001 had been expanded, so their
    // children had to be loaded before the next level could be found.
    EXPECT_EQ(form->LevelFound, (QList<bool>{true, true, true}));
}

TEST_P(MaterialWindows, LocateAfterTheAskingWindowClosedOnlyClosesTheResult)
{
    steelAndOil();
    TfrmScanMaterial *form = openBrowse();
    ScanMaterialLocateTarget = form;
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The target clears itself when its window is deleted, which is how the result window can tell
    // that nobody is waiting.
    EXPECT_FALSE(ScanMaterialLocateTarget);
    SearchCaller = 2;
    // The result window lists what SearchSql asks for. No search dialog ran here, so the test
    // supplies a query with the columns of the list and no values to bind.
    SearchSql = QStringLiteral("select a.f_clbm,a.f_clhh,a.f_clmc,a.f_ggxh,a.f_cltm,a.f_clcd,a.f_jb from ") + kTable + QStringLiteral(" a");
    SearchValues.clear();
    auto *result = new TfrmGoodsSearchResult(nullptr);
    // A guarded pointer, because the button deletes the window and the plain pointer could not
    // show that.
    QPointer<TfrmGoodsSearchResult> guard(result);
    result->show();
    result->BitBtn1->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
}

TEST_P(MaterialWindows, KeysOfTheWindow)
{
    steelAndOil();
    TfrmMaterialArchives *form = openArchive();
    select(form, QStringLiteral("002"));
    form->edtclcd->setFocus();
    // Sends one key press straight to a widget, together with the text it would type. The test is
    // thus independent of the keyboard layout and of which window is active.
    auto press = [](QWidget *w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = QString()) {
        QKeyEvent e(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(w, &e);
        return e.isAccepted();
    };
    // Quotes never reach the text edits; the numeric ones take digits and "." only.
    form->edtclcd->clear();
    press(form->edtclcd, Qt::Key_Apostrophe, Qt::NoModifier, QStringLiteral("'"));
    press(form->edtclcd, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_EQ(form->edtclcd->text(), QStringLiteral("a"));
    form->edtZgkc->clear();
    // Key code 0 leaves the text to decide. Of the five characters the "x" and the "-" are
    // dropped, and 1.5 remains.
    for (const char *t : {"1", "x", ".", "5", "-"})
        press(form->edtZgkc, 0, Qt::NoModifier, QString::fromLatin1(t));
    EXPECT_EQ(form->edtZgkc->text(), QStringLiteral("1.5"));

    // Enter and Down go on along the fields, Up goes back.
    const struct {
        QWidget *from;
        int key;
        QWidget *to;
    } walk[] = {{form->edtclcd, Qt::Key_Down, form->edtGgxh},
                {form->edtGgxh, Qt::Key_Return, form->edtClsl},
                {form->edtClsl, Qt::Key_Up, form->edtGgxh},
                {form->edtGgxh, Qt::Key_Enter, form->edtClsl}};
    // Return and Enter on the number pad are different key codes, and both must go on.
    // focusWidget() names the child chosen last even if the window is not active, so the walk
    // needs no activation.
    for (const auto &step : walk) {
        step.from->setFocus();
        press(step.from, step.key);
        EXPECT_EQ(form->focusWidget(), step.to) << step.from->objectName().toStdString() << " key " << step.key;
    }

    // Ctrl+E collapses the whole tree; PageUp from the first node keeps it.
    press(form->edtclcd, Qt::Key_E, Qt::ControlModifier);
    EXPECT_FALSE(form->RootNode()->isExpanded());
    {
        // What was typed above goes only on the window's question.
        mvtest::DialogScript script;
        // Moving to another material would drop the typed text, so the window asks first. Yes lets
        // the selection change.
        script.answer(mv::IDYES);
        form->trvMaterial->setCurrentItem(form->RootNode());
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("“材料档案编辑”中的数据尚未保存，是否确认关闭？")});
    }
    press(form->trvMaterial, Qt::Key_PageUp);
    // There is no node before the root, so the selection stays where it is instead of becoming
    // empty.
    EXPECT_EQ(form->trvMaterial->currentItem(), form->RootNode());
    press(form->trvMaterial, Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(form->RootNode()->isExpanded());
    press(form->trvMaterial, Qt::Key_PageDown);
    // The tree was expanded again by Ctrl+O, so the next node below the root is its first child.
    EXPECT_EQ(form->trvMaterial->currentItem(), node(form, QStringLiteral("001")));

    // Ctrl+I is the add button.
    form->trvMaterial->setCurrentItem(node(form, QStringLiteral("002")));
    press(form->trvMaterial, Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(form->edtClbm->text(), QStringLiteral("002001"));

    // Esc closes the window.
    QPointer<TfrmMaterialArchives> guard(form);
    press(form->trvMaterial, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
}

TEST_P(MaterialWindows, MaximizingLeavesTheWindowAtTheWorkAreaSize)
{
    TfrmMaterialArchives *form = openArchive();
    form->showMaximized();
    // The change of state is answered while events are processed, so size and state are right only
    // after this.
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->windowState() & Qt::WindowMaximized);
    // The size comes from g_iClientWidth and g_iClientHeight as set in SetUp, not from the screen.
    EXPECT_EQ(form->size(), QSize(1000, 620));
}

TEST_P(MaterialWindows, PrintHandsTheSelectedBranchToTheEngine)
{
    steelAndOil();
    TfrmMaterialArchives *form = openArchive();
    select(form, QStringLiteral("001"));
    mvtest::DialogScript script;
    // The windows that come up after the click are all refused. The grid was filled before that
    // and stays readable through the bridge.
    script.always(QDialog::Rejected);
    form->Tbnpreview->click();
    ASSERT_TRUE(form->PrintBridge);
    std::shared_ptr<lantra::FlexGrid> carrier = form->PrintBridge->Carrier();
    // One row of captions and the three materials of the branch, 001 itself included. 002 lies
    // outside the selected branch and must not be printed.
    ASSERT_EQ(carrier->Rows(), 4);
    EXPECT_EQ(carrier->Cols(), 16);
    EXPECT_EQ(carrier->TextMatrix(0, 6), QStringLiteral("税率（%）"));
    EXPECT_EQ(carrier->TextMatrix(1, 0), QStringLiteral("001"));
    EXPECT_EQ(carrier->TextMatrix(3, 0), QStringLiteral("001001001"));
}

TEST_P(MaterialWindows, OpenersCheckTheRightOpenOnceAndLog)
{
    const QString log = QStringLiteral("select count(*) from tb202301_czrz where f_qxbm='050101'");
    // Enters the openers under their names, through which the next lines find and call them. The
    // string handed over is the code of the right.
    RegisterArchiveWindows();
    EXPECT_TRUE(HasWindowOpener(QStringLiteral("OpenMaterialArchivesForm")));
    EXPECT_TRUE(HasWindowOpener(QStringLiteral("OpenScanMaterialForm")));
    FindWindowOpener(QStringLiteral("OpenMaterialArchivesForm"))(QStringLiteral("050101"));
    ASSERT_TRUE(frmMaterialArchives);
    TfrmMaterialArchives *first = frmMaterialArchives;
    EXPECT_EQ(MaterialLocateTarget.data(), first);
    // The window is already open, so the second call must keep it. Pointer and log are both
    // checked: a second log row would mean that one opening was counted twice.
    OpenMaterialArchivesForm(QStringLiteral("050101"));
    EXPECT_EQ(frmMaterialArchives.data(), first);
    EXPECT_EQ(count(log), 1);
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frmMaterialArchives);
    // Closing the window fills f_tcsj in the log row written when it was opened, so that row must
    // still be found.
    EXPECT_FALSE(text(QStringLiteral("select f_tcsj from tb202301_czrz where f_qxbm='050101'")).trimmed().isEmpty());

    // An operator without the right gets no window.
    g_sOperatorCode = QStringLiteral("739");
    main().run(QStringLiteral("delete from tbczyqx where f_qxbm='050102'"));
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    OpenScanMaterialForm(QStringLiteral("050102"));
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("您没有进行这项操作的权限！")});
    EXPECT_FALSE(frmScanMaterial);
    // The registered openers outlive the test, so they are taken out again before another test
    // looks one up.
    ClearWindowOpeners();
}

MORVANE_DB_SUITE(MaterialWindows);

} // namespace
