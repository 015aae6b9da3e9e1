// The shared archive routines on a real database of each kind: the level rebuild, the
// overwrite and in-use checks, the period start date and the small dialogs.
#include "ArchiveTestSupport.h"

#include "dmd_ArchivesDataModule.h"
#include "AdvGrids.h"
#include "fun_ArchivesShareWindows.h"

#include <QDialog>
#include <QLineEdit>

using archivetest::ArchiveDbTest;

namespace {

// Seeds material rows whose level and leaf flag are wrong on purpose, runs a shared routine on
// them, and reads the result back as "level/leaf" text. The fixture's rebuild runs inside a
// transaction that is committed before the read. Tests of routines that ask the user queue their
// replies in a DialogScript first, then compare the return value, the flags and the texts shown.
// The ArchiveDialogs cases need no fixture: they drive the widgets and the scripted replies
// directly.
class ArchiveRoutines : public ArchiveDbTest {
protected:
    // Names the level and code columns as Cljb and Clbm, without the f_ that the SQL in these
    // tests writes. The level read-back comes only after the commit.
    void rebuild()
    {
        mv::Transaction tx(main());
        RebuildCodeLevels(MainConnection(), kTable, QStringLiteral("Cljb"), QStringLiteral("Clbm"));
        tx.commit();
    }
};

TEST_P(ArchiveRoutines, RebuildSetsLevelsAndLeafFlags)
{
    // The last two arguments are the stored level and leaf flag. 001 comes in as a leaf although
    // it has two children, and 002 as no leaf although nothing valid lies below it, so both flags
    // must flip.
    addMaterial(QStringLiteral("001"), QStringLiteral("钢材"), 1, 1);
    addMaterial(QStringLiteral("001001"), QStringLiteral("圆钢"), 2, 0);
    addMaterial(QStringLiteral("001002"), QStringLiteral("方钢"), 2, 1);
    addMaterial(QStringLiteral("002"), QStringLiteral("油料"), 1, 0);
    // Four characters match neither the three of level 1 nor the six of level 2. The code begins
    // with 002, yet it must not count as its child: 002 still comes out as a leaf.
    addMaterial(QStringLiteral("0021"), QStringLiteral("长度不合"), 7, 0);
    rebuild();
    EXPECT_EQ(levelAndLeaf(QStringLiteral("001")), QStringLiteral("1/0"));
    EXPECT_EQ(levelAndLeaf(QStringLiteral("002")), QStringLiteral("1/1"));
    EXPECT_EQ(levelAndLeaf(QStringLiteral("001001")), QStringLiteral("2/1"));
    EXPECT_EQ(levelAndLeaf(QStringLiteral("001002")), QStringLiteral("2/1"));
    // A code that fits no level keeps what it has.
    EXPECT_EQ(levelAndLeaf(QStringLiteral("0021")), QStringLiteral("7/0"));
}

TEST_P(ArchiveRoutines, RebuildCountsChildrenByTheirLevelsBeforeTheyAreCorrected)
{
    addMaterial(QStringLiteral("001"), QStringLiteral("钢材"), 1, 1);
    // With level 0 stored, these two are not seen as level 2 children in the first pass. That pass
    // corrects them to 2 but leaves 001 a leaf.
    addMaterial(QStringLiteral("001001"), QStringLiteral("圆钢"), 0, 1);
    addMaterial(QStringLiteral("001002"), QStringLiteral("方钢"), 0, 1);
    rebuild();
    EXPECT_EQ(levelAndLeaf(QStringLiteral("001001")), QStringLiteral("2/1"));
    EXPECT_EQ(levelAndLeaf(QStringLiteral("001")), QStringLiteral("1/1"));
    // The second pass finds the children at level 2, so only now does 001 lose its leaf flag.
    rebuild();
    EXPECT_EQ(levelAndLeaf(QStringLiteral("001")), QStringLiteral("1/0"));
}

TEST_P(ArchiveRoutines, RebuildFollowsTheSchemeAndRefusesABadOne)
{
    // Scheme 24 means two characters for level 1 and 2 + 4 = 6 for level 2. So 01 and 010001 fit,
    // while the three characters of 001 fit no level and its 5/0 stays.
    setScheme(QStringLiteral("24"));
    addMaterial(QStringLiteral("01"), QStringLiteral("甲"), 0, 0);
    addMaterial(QStringLiteral("010001"), QStringLiteral("乙"), 2, 0);
    addMaterial(QStringLiteral("001"), QStringLiteral("丙"), 5, 0);
    rebuild();
    EXPECT_EQ(levelAndLeaf(QStringLiteral("01")), QStringLiteral("1/0"));
    EXPECT_EQ(levelAndLeaf(QStringLiteral("010001")), QStringLiteral("2/1"));
    EXPECT_EQ(levelAndLeaf(QStringLiteral("001")), QStringLiteral("5/0"));

    // A letter in the scheme makes the rebuild throw instead of working with the digits around it.
    setScheme(QStringLiteral("3x3"));
    mv::Transaction tx(main());
    EXPECT_THROW(RebuildCodeLevels(MainConnection(), kTable, QStringLiteral("CLJB"), QStringLiteral("clbm")), mv::DbError);
}

TEST_P(ArchiveRoutines, RebuildMatchesChildrenWithoutRegardToCaseOrTrailingBlanks)
{
    addMaterial(QStringLiteral("A01"), QStringLiteral("甲"), 1, 1);
    // The parent is stored with a capital A and the child with a small one. 001 is appended to
    // a01, and A01 must still be found to have a child.
    addMaterial(QStringLiteral("a01001"), QStringLiteral("乙"), 2, 1);
    rebuild();
    EXPECT_EQ(levelAndLeaf(QStringLiteral("A01")), QStringLiteral("1/0"));
}

TEST_P(ArchiveRoutines, OverwriteQuestionOnlyForAnExistingCode)
{
    addMaterial(QStringLiteral("001"), QStringLiteral("钢材"), 1, 1);
    {
        // No reply is queued: 002 is not stored, so the routine agrees and sets the flag without a
        // question.
        mvtest::DialogScript script;
        EXPECT_TRUE(ConfirmOverwriteCode(kTable, QStringLiteral("clbm"), QStringLiteral("002")));
        EXPECT_TRUE(CodeOverwriteConfirmed);
        EXPECT_TRUE(script.empty());
    }
    {
        mvtest::DialogScript script;
        script.answer(mv::IDNO);
        // The code is passed with a trailing blank and still matches the stored 001. Answering No
        // must leave both flags false.
        EXPECT_FALSE(ConfirmOverwriteCode(kTable, QStringLiteral("clbm"), QStringLiteral("001 ")));
        EXPECT_FALSE(CodeOverwriteConfirmed);
        EXPECT_FALSE(g_bSaveConfirmed);
        ASSERT_EQ(script.count(), 1);
        EXPECT_EQ(script.texts()[0], QStringLiteral("该编码001 已经存在，是否覆盖？"));
        EXPECT_EQ(script.captions()[0], QStringLiteral("提示"));
        EXPECT_EQ(script.shown()[0].buttons, mv::MB_YESNO);
        EXPECT_EQ(script.shown()[0].icon, mv::MB_ICONQUESTION);
    }
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES);
        EXPECT_TRUE(ConfirmOverwriteCode(kTable, QStringLiteral("clbm"), QStringLiteral("001")));
        EXPECT_TRUE(CodeOverwriteConfirmed);
    }
}

TEST_P(ArchiveRoutines, CodeInUseNamesTheOperation)
{
    main().run(QStringLiteral("insert into tb202301_clyhj (f_ckbm, f_cwbm, f_clbm) values ('01', '', '001')"));
    mvtest::DialogScript script;
    script.always(mv::IDOK);
    // No row uses 002, so the result is false and no message appears; the list of texts below
    // holds just the two for 001.
    EXPECT_FALSE(
        CheckCodeInUse(QStringLiteral("材料"), QStringLiteral("tb202301_clyhj"), QStringLiteral("clbm"), QStringLiteral("002"), 0));
    EXPECT_TRUE(CheckCodeInUse(QStringLiteral("材料"), QStringLiteral("tb202301_clyhj"), QStringLiteral("clbm"), QStringLiteral("001"), 0));
    // This overload takes the operation before the code. Operation 0 above gives the message about
    // deleting, operation 1 the one about changing.
    EXPECT_TRUE(CheckCodeInUse(QStringLiteral("材料"), QStringLiteral("tb202301_clyhj"), QStringLiteral("clbm"), 1, QStringLiteral("001")));
    EXPECT_EQ(script.texts(),
              (QStringList{QStringLiteral("材料001已经发生业务，不能删除！"), QStringLiteral("材料001已经发生业务，不能修改！")}));
    // Names are spliced into the statement only when they are plain names.
    EXPECT_THROW(CheckCodeInUse(QStringLiteral("材料"), QStringLiteral("tb202301_clyhj; drop table tbqx"), QStringLiteral("clbm"),
                                QStringLiteral("001"), 0),
                 mv::DbError);
}

TEST_P(ArchiveRoutines, PeriodStartDateAndExecArchiveSql)
{
    const QString stored = text(QStringLiteral("select f_qsrq from tbxtjzq where f_jzq=?"), {kPeriod});
    // Guards the next comparison, which would also pass if both sides were empty.
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_EQ(GetArchivePeriodStartDate(MainConnection(), kPeriod), stored);
    // Filled beforehand, so that an empty result proves the call cleared it.
    QString start = QStringLiteral("x");
    GetArchivePeriodStartDate(MainConnection(), QStringLiteral("209912"), start);
    EXPECT_TRUE(start.isEmpty());

    ExecArchiveSql(MainConnection(), QStringLiteral("insert into ") + kTable + QStringLiteral(" (f_clbm, f_cltm, f_jb) values (?, '', 1)"),
                   {QStringLiteral("009")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from ") + kTable), 1);
    EXPECT_THROW(ExecArchiveSql(MainConnection(), QStringLiteral("insert into no_such_table values (1)")), mv::DbError);
}

// Dialogs without a database.
TEST(ArchiveDialogs, InputTextDialogKeepsTheValueUnlessConfirmed)
{
    QString value = QStringLiteral("旧值");
    {
        mvtest::DialogScript script;
        // The handler stands in for the user: it gets the open dialog, finds the edit by its
        // object name and returns the result. Here it types a new value and then rejects, so the
        // caller's value must not change.
        script.answerWith([](const mv::DialogRequest &r) {
            EXPECT_EQ(r.kind, mv::DialogKind::Modal);
            EXPECT_EQ(r.caption, QStringLiteral("批次"));
            auto *edit = r.dialog->findChild<QLineEdit *>(QStringLiteral("Edit"));
            EXPECT_EQ(edit->text(), QStringLiteral("旧值"));
            EXPECT_EQ(edit->maxLength(), 255);
            edit->setText(QStringLiteral("新值"));
            return mv::DialogReply{QDialog::Rejected, {}};
        });
        EXPECT_FALSE(InputTextDialog(QStringLiteral("批次"), QStringLiteral("请输入："), value));
        EXPECT_EQ(value, QStringLiteral("旧值"));
    }
    {
        mvtest::DialogScript script;
        script.answerWith([](const mv::DialogRequest &r) {
            r.dialog->findChild<QLineEdit *>(QStringLiteral("Edit"))->setText(QStringLiteral("新值"));
            return mv::DialogReply{QDialog::Accepted, {}};
        });
        EXPECT_TRUE(InputTextDialog(QStringLiteral("批次"), QStringLiteral("请输入："), value));
        EXPECT_EQ(value, QStringLiteral("新值"));
    }
}

TEST(ArchiveDialogs, FilledCheckSaveQuestionAndFolder)
{
    QLineEdit edit;
    edit.setText(QStringLiteral("  "));
    mvtest::DialogScript script;
    // Replies are used in the order the dialogs appear: the warning about the blank edit, two save
    // questions, the folder choice. The check of the filled edit shows nothing and uses none,
    // which is why the folder is at index 3.
    script.answer(mv::IDOK).answer(mv::IDNO).answer(mv::IDYES).answer(mv::IDCANCEL);
    EXPECT_FALSE(CheckEditFilled(&edit));
    edit.setText(QStringLiteral("x"));
    EXPECT_TRUE(CheckEditFilled(&edit));
    EXPECT_FALSE(ConfirmSaveInput());
    EXPECT_TRUE(ConfirmSaveInput());
    // A cancelled folder choice empties the variable, unlike InputTextDialog, which keeps the old
    // value.
    QString folder = QStringLiteral("old");
    EXPECT_FALSE(BrowseForFolder(QStringLiteral("选择文件夹"), QString(), folder));
    EXPECT_TRUE(folder.isEmpty());
    EXPECT_EQ(script.texts()[0], QStringLiteral("输入信息不完整，请检查"));
    EXPECT_EQ(script.texts()[1], QStringLiteral("是否保存输入的信息？"));
    EXPECT_EQ(script.shown()[3].kind, mv::DialogKind::Folder);
}

TEST(ArchiveDialogs, CellEditorLiesOverTheCellWithItsText)
{
    QWidget window;
    window.resize(400, 300);
    auto *grid = new TAdvStringGrid(&window);
    // The grid sits away from the window's corner, so an editor placed in grid coordinates would
    // miss the cell.
    grid->setGeometry(10, 20, 380, 260);
    grid->SetColCount(3);
    grid->SetRowCount(4);
    grid->SetCells(1, 2, QStringLiteral("批次A"));
    auto *edit = new QLineEdit(&window);
    edit->hide();
    // A child widget counts as visible only when its window is shown too.
    window.show();
    ShowCellEditor(grid, edit, 1, 2);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("批次A"));
    // The text has three characters, so position 3 is its end.
    EXPECT_EQ(edit->cursorPosition(), 3);
    const QRect cell = grid->CellRect(1, 2);
    // CellRect is relative to the grid's viewport, but the editor is a child of the window, so the
    // origin has to be mapped before the two can be compared.
    const QPoint origin = grid->viewport()->mapTo(&window, QPoint(0, 0));
    // Exactly over the cell: not shifted right, not reaching into the next column.
    EXPECT_EQ(edit->geometry(), cell.translated(origin));
    ShowCellEditor(grid, edit, 1, 0);
    EXPECT_EQ(edit->height(), grid->CellRect(1, 0).height() - 1);
}

MORVANE_DB_SUITE(ArchiveRoutines);

} // namespace
