// The material-clerk and operator windows: a person tied to a department or a store room
// picked by name from a list; the clerks guarded as the flat pattern guards codes, the
// operators kept in the reduced form, the administrator never among them.
#include "FlatTestSupport.h"

#include "AdvGrids.h"
#include "cls_Lantra.h"
#include "frm_ImportCondition.h"
#include "frm_MaterialManArchives.h"
#include "MDIArchivesForm.h"
#include "frm_OperatorArchives.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QTest>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>
#include <QToolButton>

using flattest::FlatDbTest;

namespace {

class PersonWindows : public FlatDbTest {
protected:
    void SetUp() override
    {
        FlatDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        main().run(QStringLiteral("insert into tb202301_bmda(f_bmbm,f_bmmc,f_jb,f_mj) values('01','生产部',1,1),('02','供应部',1,1)"));
        storeRoom(QStringLiteral("0001"), QStringLiteral("原料库"));
        storeRoom(QStringLiteral("0002"), QStringLiteral("成品库"));
    }
    // Picks the list entry of the name for the third cell of the row.
    static void pick(QListWidget *list, const QString &name)
    {
        const auto items = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        list->setCurrentItem(items.first());
    }
    QString operatorRow(const QString &code)
    {
        return text(QStringLiteral("select f_czymc||'/'||f_ckbm||'/'||f_czykl from tb202301_czyda where f_czybm=?"), {code});
    }
};

TEST_P(PersonWindows, AClerksDepartmentIsPickedByNameAndStoredByCode)
{
    TfrmMaterialManArchives *f = open(frmMaterialManArchives);
    EXPECT_EQ(f->lsbMaterialMan->count(), 2);
    f->tbAdd->click();
    f->tbAdd->click();
    EXPECT_EQ(rows(f), QStringList{QStringLiteral("0001||")});
    type(f, 1, 0, QStringLiteral("张三"));
    // Selecting the department cell opens the list; a double click takes the name.
    f->GridSelectCell(2, 0);
    EXPECT_TRUE(f->lsbMaterialMan->isVisible());
    EXPECT_TRUE(f->Editor->isReadOnly());
    pick(f->lsbMaterialMan, QStringLiteral("供应部"));
    f->lsbMaterialManDblClick();
    EXPECT_FALSE(f->lsbMaterialMan->isVisible());
    EXPECT_EQ(f->Cell(2, 0), QStringLiteral("供应部"));
    {
        mvtest::DialogScript script;
        f->GridKeyDown(Qt::Key_Return, Qt::NoModifier);
        EXPECT_TRUE(script.empty());
    }
    EXPECT_EQ(text(QStringLiteral("select f_clymc||'/'||f_bmbm from tb202301_clyda where f_clybm='0001'")), QStringLiteral("张三/02"));
    // A clerk without a department is listed and printed with an empty one.
    main().run(QStringLiteral("insert into tb202301_clyda(f_clybm,f_clymc,f_bmbm) values('0002','李四','')"));
    f->btnRefresh->click();
    EXPECT_EQ(rows(f), (QStringList{QStringLiteral("0001|张三|供应部"), QStringLiteral("0002|李四|")}));
    mvtest::DialogScript script;
    script.always(QDialog::Rejected);
    f->tbPreview->click();
    auto carrier = f->PrintBridge->Carrier();
    ASSERT_EQ(carrier->Rows(), 3);
    EXPECT_EQ(carrier->TextMatrix(0, 2), QStringLiteral("所属部门"));
    EXPECT_EQ(carrier->TextMatrix(1, 2), QStringLiteral("供应部"));
    EXPECT_EQ(carrier->TextMatrix(2, 2), QString());
}

TEST_P(PersonWindows, TheDepartmentListOpensFromTheKeysAndOnAClickAndEnterPicks)
{
    TfrmMaterialManArchives *f = open(frmMaterialManArchives);
    QApplication::setActiveWindow(f);
    f->activateWindow();
    f->tbAdd->click();
    f->tbAdd->click();
    ASSERT_EQ(rows(f), QStringList{QStringLiteral("0001||")});
    f->Editor->setFocus();
    QTest::keyClick(f->Editor, Qt::Key_Return);
    ASSERT_EQ(f->CurCol, 1);
    QTest::keyClicks(f->Editor, QStringLiteral("Zhang"));
    QTest::keyClick(f->Editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(f->CurCol, 2);
    EXPECT_TRUE(f->lsbMaterialMan->isVisible()) << "Enter into the department cell opens the list";
    EXPECT_TRUE(f->lsbMaterialMan->hasFocus());
    QTest::keyClick(f->lsbMaterialMan, Qt::Key_Down);
    const QString picked = f->lsbMaterialMan->currentItem()->text();
    QTest::keyClick(f->lsbMaterialMan, Qt::Key_Return);
    EXPECT_FALSE(f->lsbMaterialMan->isVisible());
    EXPECT_EQ(f->Cell(2, 0), picked);
    EXPECT_TRUE(f->Editor->hasFocus());
    QTest::keyClick(f->Editor, Qt::Key_Return);
    EXPECT_EQ(text(QStringLiteral(
                  "select f_clymc||'/'||b.f_bmmc from tb202301_clyda a join tb202301_bmda b on a.f_bmbm=b.f_bmbm where f_clybm='0001'")),
              QStringLiteral("Zhang/") + picked);

    // A click on the department cell opens the list, and it stays open with the focus.
    const QRect cell = f->Grid->CellRect(2, 0);
    QTest::mouseClick(f->Grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCoreApplication::processEvents();
    EXPECT_TRUE(f->lsbMaterialMan->isVisible());
    EXPECT_TRUE(f->lsbMaterialMan->hasFocus());
    QTest::keyClick(f->lsbMaterialMan, Qt::Key_Up);
    const QString other = f->lsbMaterialMan->currentItem()->text();
    QTest::keyClick(f->lsbMaterialMan, Qt::Key_Return);
    EXPECT_EQ(f->Cell(2, 0), other);
}

TEST_P(PersonWindows, AClerkCodeWithBusinessMayNotChange)
{
    main().run(QStringLiteral("insert into tb202301_clyda(f_clybm,f_clymc,f_bmbm) values('0001','张三','01'),('0002','李四','')"));
    inStoreLine(QStringLiteral("0001"), 0);
    outStoreLine(QStringLiteral("0002"), 0);
    TfrmMaterialManArchives *f = open(frmMaterialManArchives);
    for (int row : {0, 1}) {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        type(f, 0, row, QStringLiteral("9"));
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("货物员编码：000%1已经发生业务，不能修改！").arg(row + 1)});
    }
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        type(f, 0, 1, QStringLiteral("1"));
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("货物编码：0001已经存在，请检查")});
    }
    main().run(QStringLiteral("delete from tb202301_clck"));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES);
        type(f, 0, 1, QStringLiteral("7"));
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("是否覆盖货物员编码：0002?")});
    }
    EXPECT_EQ(text(QStringLiteral("select min(f_clybm)||'-'||max(f_clybm) from tb202301_clyda")), QStringLiteral("0001-0007"));
    EXPECT_EQ(text(QStringLiteral("select f_clymc from tb202301_clyda where f_clybm='0007'")), QStringLiteral("李四"));
}

// A code stored shorter than the four digits the window gives typed codes (as an import
// brings it) is no change when the user only passes over it: the arrows move on and the
// window closes, however much business the clerk has.
TEST_P(PersonWindows, AShortStoredCodePassedOverIsNoChange)
{
    main().run(QStringLiteral("insert into tb202301_clyda(f_clybm,f_clymc,f_bmbm) values('01','张三','01'),('0002','李四','')"));
    inStoreLine(QStringLiteral("01"), 0);
    TfrmMaterialManArchives *f = open(frmMaterialManArchives);
    ASSERT_EQ(f->Cell(0, 1), QStringLiteral("01"));
    f->Editor->setFocus();
    mvtest::DialogScript script;
    QTest::keyClick(f->Editor, Qt::Key_Down);
    ASSERT_EQ(f->CurRow, 1);
    QTest::keyClick(f->Editor, Qt::Key_Up);
    EXPECT_TRUE(script.empty()) << script.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(f->CurRow, 0);
    EXPECT_EQ(f->Cell(0, 1), QStringLiteral("01"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clyda where f_clybm in ('01','0002')")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clyda")), 2);
}

TEST_P(PersonWindows, ClerksImportWithTheirDepartmentCodes)
{
    TfrmMaterialManArchives *f = open(frmMaterialManArchives);
    const QString file = path(QStringLiteral("业务员.xlsx"));
    archivetest::writeWorkbook(file, {{QStringLiteral("业务员编码"), QStringLiteral("业务员名称"), QStringLiteral("部门编码")},
                                      {QStringLiteral("0005"), QStringLiteral("王五"), QStringLiteral("01")},
                                      {QStringLiteral("0006")}});
    {
        mvtest::DialogScript script;
        script.answer(QDialog::Accepted).answer(mv::IDOK, file).answer(mv::IDOK);
        f->btn_dr->click();
        EXPECT_TRUE(script.texts().last().contains(QStringLiteral("第3行业务员编码:0006的业务员名称不能为空")));
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clyda")), 0);
    archivetest::writeWorkbook(file, {{QStringLiteral("业务员编码"), QStringLiteral("业务员名称"), QStringLiteral("部门编码")},
                                      {QStringLiteral("0005"), QStringLiteral("王五"), QStringLiteral("01")}});
    mvtest::DialogScript script;
    script.answer(QDialog::Accepted).answer(mv::IDOK, file);
    f->btn_dr->click();
    EXPECT_EQ(rows(f), QStringList{QStringLiteral("0005|王五|生产部")});
}

TEST_P(PersonWindows, TheOperatorWindowNeverListsOrNumbersFromTheAdministrator)
{
    TfrmOperatorArchives *f = open(frmOperatorArchives);
    EXPECT_EQ(rows(f), QStringList{QStringLiteral("739|管理员|")});
    EXPECT_FALSE(f->tbPreview);
    EXPECT_FALSE(f->btn_dr);
    f->tbAdd->click();
    EXPECT_EQ(f->Cell(0, 1), QStringLiteral("0740"));
    type(f, 1, 1, QStringLiteral("赵六"));
    // The store room is picked from the list of store rooms.
    f->GridSelectCell(2, 1);
    ASSERT_TRUE(f->lsbOperator->isVisible());
    pick(f->lsbOperator, QStringLiteral("成品库"));
    f->lsbOperatorKeyDown(Qt::Key_Return);
    f->GridKeyDown(Qt::Key_Return, Qt::NoModifier);
    // A new operator logs in with its code as password; a later change keeps it.
    EXPECT_EQ(operatorRow(QStringLiteral("0740")), QStringLiteral("赵六/0002/0740"));
    main().run(QStringLiteral("update tb202301_czyda set f_czykl='secret' where f_czybm='0740'"));
    type(f, 1, 1, QStringLiteral("赵七"));
    EXPECT_EQ(operatorRow(QStringLiteral("0740")), QStringLiteral("赵七/0002/secret"));
    // Typed but not committed with Enter: dropped when the cursor moves on.
    f->MoveTo(1, 1);
    f->Editor->setText(QStringLiteral("丢弃"));
    f->GridKeyDown(Qt::Key_Up, Qt::NoModifier);
    EXPECT_EQ(f->Cell(1, 1), QStringLiteral("赵七"));

    // The code of another operator, the administrator's among them, is refused and leaves
    // that operator as it was.
    for (const char *code : {"739", "admin"}) {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        type(f, 0, 1, QString::fromLatin1(code));
        EXPECT_EQ(script.count(), 1) << code;
    }
    EXPECT_EQ(operatorRow(QStringLiteral("739")), QStringLiteral("管理员//739"));
    EXPECT_EQ(operatorRow(QStringLiteral("ADMIN")), QStringLiteral("管理员//"));
    EXPECT_EQ(operatorRow(QStringLiteral("0740")), QStringLiteral("赵七/0002/secret"));
}

// The operator grid's arrows: Up and Down move a row and stop at the ends; Left and Right
// leave a cell only from that end of its text, else the editor keeps the key.
TEST_P(PersonWindows, TheOperatorGridsArrowsMoveARowOrFromTheEndsOfTheText)
{
    main().run(QStringLiteral("insert into tb202301_czyda(f_czybm,f_czymc,f_czykl,f_ckbm) values('0001','甲','0001','')"));
    TfrmOperatorArchives *f = open(frmOperatorArchives);
    ASSERT_EQ(rows(f).size(), 2);
    f->MoveTo(1, 0);
    const struct {
        int key;
        int caret; // where the cursor stands in the editor's text; -1 at its end
        bool used;
        int col, row;
    } steps[] = {{Qt::Key_Down, 0, true, 1, 1},  {Qt::Key_Down, 0, true, 1, 1},   {Qt::Key_Up, 0, true, 1, 0},
                 {Qt::Key_Up, 0, true, 1, 0},    {Qt::Key_Left, 1, false, 1, 0},  {Qt::Key_Left, 0, true, 0, 0},
                 {Qt::Key_Left, 0, false, 0, 0}, {Qt::Key_Right, 0, false, 0, 0}, {Qt::Key_Right, -1, true, 1, 0}};
    for (const auto &step : steps) {
        f->Editor->setCursorPosition(step.caret < 0 ? int(f->Editor->text().size()) : step.caret);
        EXPECT_EQ(f->GridKeyDown(step.key, Qt::NoModifier), step.used) << "key " << step.key;
        EXPECT_EQ(QPoint(f->CurCol, f->CurRow), QPoint(step.col, step.row)) << "key " << step.key;
    }
}

TEST_P(PersonWindows, AChangedOperatorCodeReplacesTheRightRowAfterADelete)
{
    main().run(
        QStringLiteral("insert into tb202301_czyda(f_czybm,f_czymc,f_czykl,f_ckbm) values('0001','甲','0001',''),('0002','乙','0002','')"));
    TfrmOperatorArchives *f = open(frmOperatorArchives);
    EXPECT_EQ(rows(f).size(), 3);
    f->MoveTo(0, 0);
    f->tbDeleteClick();
    EXPECT_EQ(rows(f), (QStringList{QStringLiteral("0002|乙|"), QStringLiteral("739|管理员|")}));
    type(f, 0, 0, QStringLiteral("0009"));
    EXPECT_EQ(text(QStringLiteral(
                  "select count(*)||':'||min(f_czybm)||'/'||max(f_czybm) from tb202301_czyda where f_czybm not in ('ADMIN','739')")),
              QStringLiteral("1:0009/0009"));
    EXPECT_EQ(operatorRow(QStringLiteral("0009")), QStringLiteral("乙//0009"));
    // Changed twice, the row still stands for one operator.
    type(f, 0, 0, QStringLiteral("0010"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_czyda where f_czybm in ('0009','0010')")), 1);
    // Nothing is saved when the window closes.
    f->MoveTo(1, 0);
    f->Editor->setText(QStringLiteral("未保存"));
    close(f);
    EXPECT_EQ(text(QStringLiteral("select f_czymc from tb202301_czyda where f_czybm='0010'")), QStringLiteral("乙"));
}

TEST_P(PersonWindows, AChangedOperatorCodeWhoseOldRowCannotGoLeavesOneOperatorAndSaysSo)
{
    main().run(QStringLiteral("insert into tb202301_czyda(f_czybm,f_czymc,f_czykl,f_ckbm) values('0001','甲','0001','')"));
    if (kind() == mv::DbKind::Sqlite) {
        main().run(QStringLiteral("create trigger refuse before delete on tb202301_czyda begin select raise(abort, 'refused'); end"));
    } else {
        main().run(
            QStringLiteral("create function refuse_delete() returns trigger language plpgsql as 'begin raise exception ''refused''; end'"));
        main().run(QStringLiteral("create trigger refuse before delete on tb202301_czyda for each row execute function refuse_delete()"));
    }
    TfrmOperatorArchives *f = open(frmOperatorArchives);
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        type(f, 0, 0, QStringLiteral("0009"));
        ASSERT_EQ(script.count(), 1);
        EXPECT_TRUE(script.texts()[0].startsWith(QStringLiteral("操作员编码0001改为0009失败，没有保存任何修改")))
            << script.texts()[0].toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_czyda where f_czybm in ('0001','0009')")), 1);
    EXPECT_EQ(operatorRow(QStringLiteral("0001")), QStringLiteral("甲//0001"));
    // The row shows the operator as it is stored.
    EXPECT_EQ(f->Cell(0, 0), QStringLiteral("0001"));
}

// The operator administration's rule holds here too: an operator who made a bill is neither
// deleted nor moved to another code (the bill would name a code nobody has); one who made
// nothing goes at once, as before.
TEST_P(PersonWindows, AnOperatorWhoMadeBillsIsNeitherDeletedNorRecoded)
{
    main().run(
        QStringLiteral("insert into tb202301_czyda(f_czybm,f_czymc,f_czykl,f_ckbm) values('0001','甲','0001',''),('0002','乙','0002','')"));
    main().run(QStringLiteral("insert into tb202301_clrk(f_rkrq,f_bmbm,f_clbm,f_gysbm,f_djh,f_dnxh,f_ckbm,f_cwbm,f_zdrbm,f_scbz) "
                              "values('20230105','','001','','1',1,'0001','','0001','0')"));
    OpenOperatorArchivesForm(QStringLiteral("0108"));
    ASSERT_TRUE(frmOperatorArchives);
    TfrmOperatorArchives *f = frmOperatorArchives;
    const auto closing = qScopeGuard([this, f] { close(f); });
    ASSERT_EQ(rows(f), (QStringList{QStringLiteral("0001|甲|"), QStringLiteral("0002|乙|"), QStringLiteral("739|管理员|")}));
    ASSERT_EQ(QPoint(f->CurCol, f->CurRow), QPoint(0, 0));

    {
        // A new code typed over the operator who made the bill.
        mvtest::DialogScript script;
        script.always(mv::IDOK);
        QTest::keyClick(f->Editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(f->Editor, QStringLiteral("0009"));
        QTest::keyClick(f->Editor, Qt::Key_Return);
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("操作员编码：0001已经发生业务，不能修改！")});
    }
    EXPECT_EQ(operatorRow(QStringLiteral("0001")), QStringLiteral("甲//0001"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_czyda where f_czybm='0009'")), 0);
    EXPECT_EQ(f->Cell(0, 0), QStringLiteral("0001"));
    {
        mvtest::DialogScript script;
        script.always(mv::IDOK);
        QTest::mouseClick(f->tbDelete, Qt::LeftButton);
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("无法删除已发生业务的操作员!")});
    }
    EXPECT_EQ(operatorRow(QStringLiteral("0001")), QStringLiteral("甲//0001"));
    EXPECT_EQ(rows(f).size(), 3);

    // The operator who made nothing.
    QTest::keyClick(f->Editor, Qt::Key_Down);
    ASSERT_EQ(f->CurRow, 1);
    {
        mvtest::DialogScript script;
        QTest::mouseClick(f->tbDelete, Qt::LeftButton);
        EXPECT_TRUE(script.empty()) << script.texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_czyda where f_czybm='0002'")), 0);
    EXPECT_EQ(rows(f), (QStringList{QStringLiteral("0001|甲|"), QStringLiteral("739|管理员|")}));
}

MORVANE_DB_SUITE(PersonWindows);

} // namespace
