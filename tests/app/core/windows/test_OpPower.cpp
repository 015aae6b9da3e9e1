// The operator administration: the operator list, the rights tree built from the main menu,
// adding, changing and removing operators and their rights, on both kinds of database.
#include "WindowTestSupport.h"
#include "FixedValues.h"

#include "MDIUserLoginForm.h"
#include "frm_EditOpUnit.h"
#include "frm_MDIMain.h"
#include "frm_OpPowerUnit.h"
#include "fun_SQLPublic.h"
#include "fun_WindowOpeners.h"
#include "var_GlobeUnit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <functional>

namespace wintest {
namespace {

// Fixture for driving the operator window through the global FrmOpPower. The helpers select,
// listed, tick, state and addThroughTheWindow dereference that pointer, so a test has to call
// open() first and must not use them after the window has closed. rights and operatorField go
// straight to the database and work at any time, which is how a test sees what was really saved as
// opposed to what the tree shows.
class OpPowerTest : public WindowDbTest {
protected:
    void SetUp() override
    {
        // A fatal assertion inside a called function only leaves that function, so the outcome is
        // checked here. Without the check a failed or skipped database setup would still go on to
        // build the main window and log in.
        SetUpWithNewDatabase();
        if (HasFatalFailure() || IsSkipped())
            return;
        createMainWindow();
        mainWindow->show();
        loginAs(QStringLiteral("ADMIN"), QStringLiteral("管理员"));
    }
    TFrmOpPower *open()
    {
        OpenOperatorManagement(QStringLiteral("0601"));
        // An expectation and not an assertion, because an assertion cannot be used in a function
        // that returns a value. After a failure here the caller carries on with a null pointer.
        EXPECT_FALSE(FrmOpPower.isNull());
        return FrmOpPower;
    }
    // Finds the row by its trimmed code and selects it as a user would. Selecting has side effects
    // in the window: the ticks of the operator selected before are saved, and the tree is filled
    // for the new one. A missing code is recorded as a failure but does not stop the test.
    void select(const QString &code)
    {
        for (int row = 0; row < FrmOpPower->OpListView->rowCount(); ++row)
            if (FrmOpPower->OpListView->item(row, 0)->text().trimmed() == code) {
                FrmOpPower->OpListView->selectRow(row);
                return;
            }
        ADD_FAILURE() << "no operator " << code.toStdString();
    }
    // One string per row, code, name and store room joined by bars. An operator without a store
    // room ends in a bar, as in "0001|张三|". The cells are not trimmed, so stray blanks would show
    // up in a comparison.
    QStringList listed()
    {
        QStringList out;
        for (int row = 0; row < FrmOpPower->OpListView->rowCount(); ++row)
            out.append(FrmOpPower->OpListView->item(row, 0)->text() + QLatin1Char('|') + FrmOpPower->OpListView->item(row, 1)->text()
                       + QLatin1Char('|') + FrmOpPower->OpListView->item(row, 2)->text());
        return out;
    }
    // Reads the saved rights, so ticks that are still only in the tree do not appear. The order is
    // that of the codes as text: 0606 comes before 060601, and both come before 20.
    QStringList rights(const QString &code)
    {
        QStringList out;
        QSqlQuery q = main().query(QStringLiteral("select f_qxbm from tbczyqx where f_czybm=? order by f_qxbm"), {code});
        while (q.next())
            out.append(q.value(0).toString().trimmed());
        return out;
    }
    // The caption must match the node's text exactly, trailing blanks included. When the node is
    // missing the assertion leaves only this helper and the test goes on. Changing the check state
    // sets off the window's own handling, so a group can carry its commands along and a change can
    // be turned back.
    void tick(const char *node, bool on = true)
    {
        QTreeWidgetItem *item = FrmOpPower->FindNode(QString::fromUtf8(node));
        ASSERT_NE(item, nullptr) << node;
        item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
    Qt::CheckState state(const char *node)
    {
        QTreeWidgetItem *item = FrmOpPower->FindNode(QString::fromUtf8(node));
        // A missing node answers PartiallyChecked. The tests compare only with Checked or
        // Unchecked, so a misspelt caption fails the comparison instead of passing for an unticked
        // node.
        return item ? item->checkState(0) : Qt::PartiallyChecked;
    }
    // A column name cannot be bound as a parameter, so it is pasted into the statement and must be
    // a literal from the test. The code is bound as usual.
    QString operatorField(const QString &code, const char *field)
    {
        return text(QStringLiteral("select ") + QLatin1String(field) + QStringLiteral(" from tb202301_czyda where f_czybm=?"), {code});
    }
    // Answers the operator dialog: fill lets the test type into it, then OK is pressed.
    static void answerEditor(mvtest::DialogScript &script, std::function<void(TEditOpForm *)> fill)
    {
        // fill is captured by value because the dialog opens only after this function has
        // returned, when the parameter no longer exists.
        script.answerWith([fill](const mv::DialogRequest &r) {
            auto *d = qobject_cast<TEditOpForm *>(r.dialog);
            EXPECT_NE(d, nullptr);
            EXPECT_EQ(r.caption, QStringLiteral("编辑操作员"));
            if (!d)
                return mv::DialogReply{QDialog::Rejected, {}};
            fill(d);
            d->BitBtn1->click();
            // The reply passes on the result that the OK handler set. Input the dialog refuses
            // therefore reaches the window as not accepted.
            return mv::DialogReply{d->result(), {}};
        });
    }
    void addThroughTheWindow(const QString &code, const QString &name)
    {
        mvtest::DialogScript script;
        // Capturing by reference is enough here: the dialog is answered inside btnAddClick below,
        // while code and name are still alive.
        answerEditor(script, [&](TEditOpForm *d) {
            d->OpNoEdit->setText(code);
            d->OpNameEdit->setText(name);
        });
        FrmOpPower->btnAddClick();
    }
};

TEST_P(OpPowerTest, OpensWithTheOperatorsAndTheMenuAsTheRightsTree)
{
    // Leaves the rights table one row short, so the 105 rows counted below can only be there if
    // opening the window fills the gap.
    main().run(QStringLiteral("delete from tbqx where f_qxbm='0601'"));
    open();
    OpenOperatorManagement(QStringLiteral("0601")); // brought to the front, logged again
    EXPECT_EQ(mainWindow->mdiArea->subWindowList().size(), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_czrz where f_qxbm='0601' and f_czybm='ADMIN'")), 2);
    // The rights table was seeded again.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbqx")), 105);
    EXPECT_EQ(rights(QStringLiteral(MV_PRESET_OPERATOR)).size(), 105);

    EXPECT_EQ(FrmOpPower->windowTitle(), QStringLiteral("操作员管理"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral(MV_PRESET_OPERATOR "|管理员|")}); // ADMIN is never listed
    EXPECT_TRUE(FrmOpPower->CurrentOperator().isEmpty());

    QTreeWidget *tree = FrmOpPower->PowerTreeView;
    // An assertion, because the root is dereferenced right after and would be null in an empty
    // tree.
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("所有操作"));
    QStringList groups;
    for (int i = 0; i < root->childCount(); ++i)
        groups.append(root->child(i)->text(0));
    EXPECT_EQ(groups, (QStringList{QStringLiteral("材料采购"), QStringLiteral("往来管理"), QStringLiteral("库存管理"),
                                   QStringLiteral("统计报表"), QStringLiteral("基础档案"), QStringLiteral("系统维护")}));
    // The hidden contract menu's commands end the stock group.
    QTreeWidgetItem *stock = root->child(2);
    QStringList tail;
    // Reads the last four children. The first of them is the stock group's own last command and
    // the other three come from the contract menu, so the check also fixes where the two meet.
    for (int i = stock->childCount() - 4; i < stock->childCount(); ++i)
        tail.append(stock->child(i)->text(0));
    EXPECT_EQ(tail, (QStringList{QStringLiteral("材料库存明细帐"), QStringLiteral("合同模板管理"), QStringLiteral("合同制作"),
                                 QStringLiteral("合同查询")}));
    // Captions keep their trailing blanks in the tree, so the search needs them too. The contract
    // menu's commands are nodes, but its own caption is not.
    EXPECT_NE(FrmOpPower->FindNode(QStringLiteral("帐面库存查询  ")), nullptr);
    EXPECT_EQ(FrmOpPower->FindNode(QStringLiteral("合同管理")), nullptr);
    EXPECT_EQ(FrmOpPower->FindNode(QStringLiteral("开始我的操作")), nullptr);
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(TFrmOpPower::StripAccelerator(QStringLiteral("材料采购(&I)")), QStringLiteral("材料采购"));
    EXPECT_EQ(TFrmOpPower::StripAccelerator(QStringLiteral("数据备份")), QStringLiteral("数据备份"));
}

TEST_P(OpPowerTest, AddChangeAndRemoveAnOperator)
{
    // The store room has to exist before the operator is changed below, since the dialog refuses a
    // code it does not find.
    main().run(QStringLiteral("insert into tb202301_ckda(f_ckbm,f_ckmc) values('0002','原料库')"));
    open();
    {
        mvtest::DialogScript script;
        answerEditor(script, [](TEditOpForm *d) {
            EXPECT_TRUE(d->OpNoEdit->text().isEmpty());
            EXPECT_FALSE(d->CheckBox1->isChecked());
            d->OpNoEdit->setText(QStringLiteral("0001"));
            // Typed with blanks on both sides. The list and the reopened dialog are expected to
            // show the name without them.
            d->OpNameEdit->setText(QStringLiteral(" 张三 "));
            d->CheckBox1->setChecked(true);
        });
        FrmOpPower->btnAddClick();
    }
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("0001|张三|"), QStringLiteral(MV_PRESET_OPERATOR "|管理员|")}));
    EXPECT_EQ(operatorField(QStringLiteral("0001"), "f_czykl"), QStringLiteral("0001")); // the first password
    EXPECT_EQ(operatorField(QStringLiteral("0001"), "f_ck"), QStringLiteral("1"));
    // A box left unticked while adding reads back as an empty column, whereas unticking it in a
    // later change writes "0". Here f_ck goes from 1 to 0 and f_rk from empty to 1.
    EXPECT_TRUE(operatorField(QStringLiteral("0001"), "f_rk").isEmpty());

    select(QStringLiteral("0001"));
    {
        mvtest::DialogScript script;
        answerEditor(script, [](TEditOpForm *d) {
            EXPECT_EQ(d->OpNoEdit->text(), QStringLiteral("0001"));
            EXPECT_TRUE(d->OpNoEdit->isReadOnly());
            EXPECT_EQ(d->OpNameEdit->text(), QStringLiteral("张三"));
            EXPECT_TRUE(d->CheckBox1->isChecked()); // from the operator's row
            EXPECT_FALSE(d->CheckBox2->isChecked());
            d->OpNameEdit->setText(QStringLiteral("李四"));
            d->Oplsdedit->setText(QStringLiteral("0002"));
            d->CheckBox1->setChecked(false);
            d->CheckBox2->setChecked(true);
        });
        FrmOpPower->btnModifyClick();
        EXPECT_EQ(script.count(), 1);
    }
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("0001|李四|0002"), QStringLiteral(MV_PRESET_OPERATOR "|管理员|")}));
    EXPECT_EQ(operatorField(QStringLiteral("0001"), "f_ck"), QStringLiteral("0"));
    EXPECT_EQ(operatorField(QStringLiteral("0001"), "f_rk"), QStringLiteral("1"));
    // Changing an operator must leave the password alone.
    EXPECT_EQ(operatorField(QStringLiteral("0001"), "f_czykl"), QStringLiteral("0001"));

    // Gives the operator a right, so that the empty list of rights after the removal proves they
    // were deleted along with the operator.
    grant(QStringLiteral("0001"), QStringLiteral("0601"));
    select(QStringLiteral("0001"));
    {
        mvtest::DialogScript script;
        // The answers are used in order: No for the first click, which must leave both operators
        // in the list, then Yes for the second, which removes 0001.
        script.answer(mv::IDNO).answer(mv::IDYES);
        FrmOpPower->btnDeleteClick();
        EXPECT_EQ(listed().size(), 2);
        FrmOpPower->btnDeleteClick();
        EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("删除0001操作员吗?"), QStringLiteral("删除0001操作员吗?")}));
        EXPECT_EQ(script.captions()[0], QStringLiteral("询问"));
        // MB_DEFBUTTON2 makes No the default button, so pressing Enter by habit does not remove an
        // operator.
        EXPECT_EQ(script.shown()[0].buttons, mv::MB_YESNO | mv::MB_DEFBUTTON2);
    }
    EXPECT_EQ(listed(), QStringList{QStringLiteral(MV_PRESET_OPERATOR "|管理员|")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_czyda where f_czybm='0001'")), 0);
    EXPECT_TRUE(rights(QStringLiteral("0001")).isEmpty());
    EXPECT_TRUE(FrmOpPower->CurrentOperator().isEmpty());
}

TEST_P(OpPowerTest, TheOperatorDialogChecksWhatWasTyped)
{
    open();
    mvtest::DialogScript script;
    script.answerWith([](const mv::DialogRequest &r) {
        auto *d = qobject_cast<TEditOpForm *>(r.dialog);
        // Moving the focus with the keyboard needs a visible and active window, so the dialog is
        // shown and activated before any key is sent.
        d->show();
        QApplication::setActiveWindow(d);
        d->OpNoEdit->setFocus();
        QTest::keyClicks(d->OpNoEdit, QStringLiteral("a1-b2 "));
        EXPECT_EQ(d->OpNoEdit->text(), QStringLiteral("12")); // digits only
        // Enter walks from the number to the name and on to the store room.
        QTest::keyClick(d->OpNoEdit, Qt::Key_Return);
        EXPECT_EQ(d->focusWidget(), d->OpNameEdit);
        QTest::keyClick(d->OpNameEdit, Qt::Key_Enter);
        EXPECT_EQ(d->focusWidget(), d->Oplsdedit);
        // Each refusal is provoked on its own: first a good name with an unknown store room, then
        // no store room with a name of blanks only, which counts as empty.
        d->OpNameEdit->setText(QStringLiteral("王五"));
        d->Oplsdedit->setText(QStringLiteral("9999"));
        d->BitBtn1->click();
        EXPECT_NE(d->result(), QDialog::Accepted);
        d->Oplsdedit->clear();
        d->OpNameEdit->setText(QStringLiteral("  "));
        d->BitBtn1->click();
        EXPECT_NE(d->result(), QDialog::Accepted);
        d->hide();
        return mv::DialogReply{QDialog::Rejected, {}};
    });
    // These answer the two messages that appear while the dialog's own entry is still being
    // handled. The dialog is therefore entry 0, the store room message entry 1 and the warning
    // about empty fields entry 2, which is why the checks below skip the first entry.
    script.answer(mv::IDOK).answer(mv::IDOK);
    FrmOpPower->btnAddClick();
    EXPECT_EQ(script.texts().mid(1), (QStringList{QStringLiteral("无效的仓库编码！"), QStringLiteral("操作员编码和名称均不能为空!")}));
    EXPECT_EQ(script.captions().mid(1), (QStringList{QStringLiteral("信息"), QStringLiteral("提示")}));
    EXPECT_EQ(script.shown()[2].icon, mv::MB_ICONWARNING);
    EXPECT_EQ(listed().size(), 1);
}

TEST_P(OpPowerTest, ACodeInUseIsRefusedAndNothingChanges)
{
    open();
    addThroughTheWindow(QStringLiteral("0001"), QStringLiteral("张三"));
    mvtest::DialogScript script;
    answerEditor(script, [](TEditOpForm *d) {
        d->OpNoEdit->setText(QStringLiteral("0001"));
        d->OpNameEdit->setText(QStringLiteral("重复"));
        // Ticked so that the refused record differs from the existing one in more than its name.
        // If any of it were written over 0001, f_rk would no longer be empty.
        d->CheckBox2->setChecked(true);
    });
    script.answer(mv::IDOK);
    FrmOpPower->btnAdd->trigger(); // the error reaches the program's error display
    // An assertion, since the second entry is read by index in the next line.
    ASSERT_EQ(script.count(), 2);
    EXPECT_EQ(script.captions()[1], g_sApplicationTitle);
    EXPECT_EQ(operatorField(QStringLiteral("0001"), "f_czymc"), QStringLiteral("张三"));
    EXPECT_TRUE(operatorField(QStringLiteral("0001"), "f_rk").isEmpty());
    // The failed save must not leave its transaction open, or later writes would end up inside it.
    EXPECT_FALSE(main().inTransaction());
}

TEST_P(OpPowerTest, TickedNodesGrantTheRightsOfTheirCaptions)
{
    open();
    addThroughTheWindow(QStringLiteral("0001"), QStringLiteral("张三"));
    select(QStringLiteral("0001"));
    EXPECT_EQ(FrmOpPower->CurrentOperator(), QStringLiteral("0001"));
    // One tick on the group is enough for three rights, 0606, 060601 and 060602. They are the same
    // three that disappear at the end, when the group is unticked.
    tick("数据备份与恢复");
    EXPECT_EQ(state("数据备份"), Qt::Checked);
    EXPECT_EQ(state("数据恢复"), Qt::Checked);
    tick("帐面库存查询  ");
    tick("入库明细查询");
    tick("系统工具箱"); // a group that names no right of its own
    // Takes one command back out of the group just ticked. After the reload below it must still be
    // unticked, which shows that a group's tick does not override a later choice on a single
    // command.
    tick("清除数据", false);
    select(QStringLiteral(MV_PRESET_OPERATOR)); // the rights go in when another operator is selected
    EXPECT_EQ(rights(QStringLiteral("0001")), (QStringList{QStringLiteral("020103"), QStringLiteral("030202"), QStringLiteral("0606"),
                                                           QStringLiteral("060601"), QStringLiteral("060602"), QStringLiteral("20")}));

    // Unticking a group takes its commands along.
    select(QStringLiteral("0001"));
    EXPECT_EQ(state("数据备份"), Qt::Checked);
    EXPECT_EQ(state("清除数据"), Qt::Unchecked);
    EXPECT_EQ(state("系统工具箱"), Qt::Unchecked); // no right of its own to show it
    tick("数据备份与恢复", false);
    EXPECT_EQ(state("数据恢复"), Qt::Unchecked);
    CloseWorkWindow(FrmOpPower); // and when the window closes
    QApplication::processEvents();
    EXPECT_TRUE(FrmOpPower.isNull());
    EXPECT_EQ(rights(QStringLiteral("0001")), (QStringList{QStringLiteral("020103"), QStringLiteral("030202"), QStringLiteral("20")}));
    // The window was opened once, so there is one log row, and closing must have filled its
    // f_tcsj. A row where that column is null or empty would not be counted.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_czrz where f_qxbm='0601' and f_tcsj<>''")), 1);
}

TEST_P(OpPowerTest, ASingleRightShowsAloneAndSurvivesSwitching)
{
    open();
    addThroughTheWindow(QStringLiteral("0001"), QStringLiteral("张三"));
    // Written directly to the table, so the ticks come from loading alone. Loading must tick just
    // the node whose right is stored and not spread to others the way a user's tick on a group
    // does.
    grant(QStringLiteral("0001"), QStringLiteral("1401"));
    select(QStringLiteral("0001"));
    EXPECT_EQ(state("材料库存初始化查询"), Qt::Checked);
    EXPECT_EQ(state("材料库存初始化"), Qt::Unchecked);
    EXPECT_EQ(state("初始化数据查询"), Qt::Unchecked);
    // The preset operator has every node checked here ticked. Going back to 0001 must not save
    // those ticks under 0001, which still has to hold nothing but 1401.
    select(QStringLiteral(MV_PRESET_OPERATOR));
    EXPECT_EQ(state("材料库存初始化"), Qt::Checked);
    select(QStringLiteral("0001"));
    EXPECT_EQ(rights(QStringLiteral("0001")), QStringList{QStringLiteral("1401")});
    EXPECT_EQ(state("材料库存初始化"), Qt::Unchecked);
}

TEST_P(OpPowerTest, ThePresetOperatorsRightsCannotBeChanged)
{
    open();
    addThroughTheWindow(QStringLiteral("0001"), QStringLiteral("张三"));
    select(QStringLiteral(MV_PRESET_OPERATOR));
    EXPECT_FALSE(FrmOpPower->btnModify->isEnabled());
    EXPECT_FALSE(FrmOpPower->btnDelete->isEnabled());
    EXPECT_FALSE(FrmOpPower->btnClear->isEnabled());
    mvtest::DialogScript script;
    // One answer for two attempts: the message comes with the first change only. Both changes are
    // turned back all the same, as the states below show.
    script.answer(mv::IDOK);
    tick("数据备份", false);
    tick("入库单录入", false); // silent the second time
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("管理员的权限是系统保留的,不能修改!")});
    EXPECT_EQ(script.captions(), QStringList{QStringLiteral("信息")});
    EXPECT_EQ(state("数据备份"), Qt::Checked);
    EXPECT_EQ(state("入库单录入"), Qt::Checked);

    select(QStringLiteral("0001"));
    EXPECT_TRUE(FrmOpPower->btnModify->isEnabled());
    select(QStringLiteral(MV_PRESET_OPERATOR));
    // Selecting the preset operator again makes the message due once more, so another answer is
    // needed.
    script.answer(mv::IDOK);
    tick("数据恢复", false); // told again after selecting it anew
    EXPECT_EQ(script.count(), 2);

    // Keys reach the handlers whatever the buttons say; the preset operator stays as it is.
    FrmOpPower->btnModifyClick();
    // No answer is queued for changing or clearing, because for the preset operator both are
    // expected to end without asking anything. Only the removal below speaks up.
    FrmOpPower->btnClearClick();
    script.answer(mv::IDOK);
    FrmOpPower->btnDeleteClick();
    EXPECT_EQ(script.texts().last(), QStringLiteral("无法删除已发生业务的操作员!"));

    // Closing saves the rights of the selected operator, so the count is taken afterwards to show
    // that the refused changes did not slip in with that save.
    CloseWorkWindow(FrmOpPower);
    QApplication::processEvents();
    EXPECT_EQ(rights(QStringLiteral(MV_PRESET_OPERATOR)).size(), 105);
    EXPECT_EQ(operatorField(QStringLiteral(MV_PRESET_OPERATOR), "f_czykl"), QStringLiteral(MV_PRESET_PASSWORD));
}

TEST_P(OpPowerTest, AnOperatorWhoMadeBillsCannotBeRemoved)
{
    open();
    addThroughTheWindow(QStringLiteral("0001"), QStringLiteral("张三"));
    addThroughTheWindow(QStringLiteral("0002"), QStringLiteral("李四"));
    // The two bills lie in different tables and name their maker in different columns, f_zdrbm
    // here and f_zdr below. Each operator is held by one table only, so a check that skipped
    // either table would let one of them go.
    main().run(QStringLiteral("insert into tbzgmx(f_djh,f_gysbm,f_djrq,f_zdrbm,f_bmbm,f_gjje,f_jxsj,f_bz) "
                              "values('000001','01','20230105','0001','01',0,0,'')"));
    main().run(QStringLiteral("insert into tb202301_fkmx(f_djh,f_zdr) values('000001','0002')"));
    EXPECT_FALSE(FrmOpPower->CanDeleteOperator(QStringLiteral("0001")));
    EXPECT_FALSE(FrmOpPower->CanDeleteOperator(QStringLiteral("0002")));
    // The preset operator is refused although neither bill above names it. 0003 is not in the list
    // at all and still passes, because the answer depends on bills and not on whether the operator
    // exists.
    EXPECT_FALSE(FrmOpPower->CanDeleteOperator(QStringLiteral(MV_PRESET_OPERATOR)));
    EXPECT_TRUE(FrmOpPower->CanDeleteOperator(QStringLiteral("0003")));
    // A table name with a leading underscore stands for the table of the current period: _FKMX
    // finds the row written to tb202301_fkmx above.
    EXPECT_TRUE(TFrmOpPower::TableHasRowsFor(QStringLiteral("_FKMX"), QStringLiteral("0002"), QStringLiteral("f_zdr")));

    select(QStringLiteral("0001"));
    mvtest::DialogScript script;
    // A single answer, because the refusal comes in place of the question whether to delete, not
    // after it.
    script.answer(mv::IDOK);
    FrmOpPower->btnDeleteClick();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("无法删除已发生业务的操作员!")});
    EXPECT_EQ(listed().size(), 3);
}

TEST_P(OpPowerTest, ClearingThePasswordSetsItBackToTheCode)
{
    open();
    addThroughTheWindow(QStringLiteral("0001"), QStringLiteral("张三"));
    // A new operator's password already equals the code, so it has to be changed first for the
    // reset to be visible.
    main().run(QStringLiteral("update tb202301_czyda set f_czykl='secret' where f_czybm='0001'"));
    select(QStringLiteral("0001"));
    mvtest::DialogScript script;
    // With No the password stays "secret"; with Yes it becomes the code, 0001.
    script.answer(mv::IDNO).answer(mv::IDYES);
    FrmOpPower->btnClearClick();
    EXPECT_EQ(operatorField(QStringLiteral("0001"), "f_czykl"), QStringLiteral("secret"));
    FrmOpPower->btnClearClick();
    EXPECT_EQ(operatorField(QStringLiteral("0001"), "f_czykl"), QStringLiteral("0001"));
    EXPECT_EQ(script.texts()[0], QStringLiteral("将0001操作员密码设为默认密码0001吗?"));
}

TEST_P(OpPowerTest, KeysAndClicks)
{
    open();
    addThroughTheWindow(QStringLiteral("0001"), QStringLiteral("张三"));
    select(QStringLiteral("0001"));
    QApplication::setActiveWindow(mainWindow);
    FrmOpPower->OpListView->setFocus();

    mvtest::DialogScript script;
    // Every answer declines, so 0001 is still there and still selected when the next key arrives.
    // The order matches the key presses below, which puts the two dialogs at entries 1 and 2 and
    // the question about deleting at entry 3.
    script.answer(mv::IDNO);          // Ctrl+E: clear the password?
    script.answer(QDialog::Rejected); // Ctrl+A: the operator dialog
    script.answer(QDialog::Rejected); // Ctrl+M
    script.answer(mv::IDNO);          // Ctrl+D
    QTest::keyClick(FrmOpPower->OpListView, Qt::Key_E, Qt::ControlModifier);
    QTest::keyClick(FrmOpPower->OpListView, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(FrmOpPower->OpListView, Qt::Key_M, Qt::ControlModifier);
    QTest::keyClick(FrmOpPower->OpListView, Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(script.count(), 4);
    EXPECT_EQ(script.texts()[0], QStringLiteral("将0001操作员密码设为默认密码0001吗?"));
    EXPECT_EQ(script.captions()[1], QStringLiteral("编辑操作员"));
    EXPECT_EQ(script.texts()[3], QStringLiteral("删除0001操作员吗?"));

    // A click on the node that is already selected toggles it.
    QTreeWidgetItem *node = FrmOpPower->FindNode(QStringLiteral("仓库档案管理"));
    // The first click only selects the node and leaves it unticked. The second ticks it and the
    // third unticks it again. 0001 is selected at this point, since ticks cannot be changed for
    // the preset operator.
    FrmOpPower->ClickNode(node);
    EXPECT_EQ(node->checkState(0), Qt::Unchecked);
    FrmOpPower->ClickNode(node);
    EXPECT_EQ(node->checkState(0), Qt::Checked);
    FrmOpPower->ClickNode(node);
    EXPECT_EQ(node->checkState(0), Qt::Unchecked);

    QTest::keyClick(FrmOpPower->OpListView, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(FrmOpPower.isNull());
}

TEST_P(OpPowerTest, AnOperatorGrantedHereIsLetInByTheMenu)
{
    open();
    addThroughTheWindow(QStringLiteral("0001"), QStringLiteral("张三"));
    select(QStringLiteral("0001"));
    // Only the tree knows of this right so far. It reaches the table when the end of work closes
    // the window, which has to happen before 0001 uses the menu.
    tick("操作员管理");
    {
        // The end of work closes the window (saving the rights) and asks for a login.
        mvtest::DialogScript script;
        // The password is the code, as for any operator just added.
        answerLogin(script, QStringLiteral("0001"), QStringLiteral("0001"));
        mainWindow->EndWork();
        QApplication::processEvents();
    }
    EXPECT_TRUE(FrmOpPower.isNull());
    EXPECT_EQ(g_sOperatorCode, QStringLiteral("0001"));
    // Brings the menu in line with the new operator's rights. Triggering a disabled action does
    // nothing, so the window opening again shows that the right granted above was saved and is
    // honoured.
    mainWindow->UpdateActions();
    mainWindow->ActionByCaption(QStringLiteral("操作员管理"))->trigger();
    EXPECT_FALSE(FrmOpPower.isNull());
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_czrz where f_qxbm='0601' and f_czybm='0001'")), 1);
}

TEST_P(OpPowerTest, TheStoreRoomIsPickedFromTheLookup)
{
    main().run(QStringLiteral("insert into tb202301_ckda(f_ckbm,f_ckmc) values('0002','原料库')"));
    open();
    mvtest::DialogScript script;
    script.answerWith([](const mv::DialogRequest &r) {
        auto *d = qobject_cast<TEditOpForm *>(r.dialog);
        d->OpNoEdit->setText(QStringLiteral("0001"));
        d->OpNameEdit->setText(QStringLiteral("张三"));
        d->Oplsdedit->setText(QStringLiteral("0002"));
        // Looks up the code that was just put in the field. The pick is kept in StoreRoomInfo,
        // apart from the field's text.
        d->OplsdeditLookup();
        EXPECT_EQ(d->StoreRoomInfo.f_ckbm, QStringLiteral("0002"));
        int enter = Qt::Key_Return; // Enter in the list settles the one store room
        d->Link->ListViewKeyDown(d->Link->ListView, enter, Qt::NoModifier);
        EXPECT_FALSE(d->Link->ListVisible());
        // Typing again forgets the pick; OK's focus takes a pick into the field.
        d->Oplsdedit->setText(QStringLiteral("00"));
        // A real key press, since it is typing that has to drop the pick. The field now reads 002
        // and no store room is picked.
        QTest::keyClick(d->Oplsdedit, Qt::Key_2);
        EXPECT_TRUE(d->StoreRoomInfo.f_ckbm.isEmpty());
        // The pick is set by hand while the field still reads 002. The focus event on the OK
        // button must then replace the text with 0002, a store room that exists, so the click that
        // follows is accepted.
        d->StoreRoomInfo.f_ckbm = QStringLiteral("0002");
        QFocusEvent focus(QEvent::FocusIn);
        QApplication::sendEvent(d->BitBtn1, &focus);
        EXPECT_EQ(d->Oplsdedit->text(), QStringLiteral("0002"));
        d->BitBtn1->click();
        return mv::DialogReply{d->result(), {}};
    });
    FrmOpPower->btnAddClick();
    EXPECT_EQ(operatorField(QStringLiteral("0001"), "f_ckbm"), QStringLiteral("0002"));
}

// Tests written with TEST_P do not run until the suite is instantiated with its parameters, so
// without this line none of the cases above would be executed.
MORVANE_DB_SUITE(OpPowerTest);

} // namespace
} // namespace wintest
