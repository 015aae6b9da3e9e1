// The store-room position window: positions kept per chosen store room, named freely,
// guarded within their store room, printed for all store rooms and imported.
#include "FlatTestSupport.h"

#include "AdvGrids.h"
#include "cls_Lantra.h"
#include "frm_ImportCondition.h"
#include "KeyBurst.h"
#include "MDIArchivesForm.h"
#include "frm_StoreRoomPositionArchives.h"
#include "fun_WindowOpeners.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using flattest::FlatDbTest;

namespace {

class PositionWindow : public FlatDbTest {
protected:
    void SetUp() override
    {
        FlatDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        storeRoom(QStringLiteral("0001"), QStringLiteral("原料库"));
        storeRoom(QStringLiteral("0002"), QStringLiteral("成品库"));
        position(QStringLiteral("0001"), QStringLiteral("A-01"), QStringLiteral("东墙"));
        position(QStringLiteral("0001"), QStringLiteral("A-02"), QString());
        position(QStringLiteral("0002"), QStringLiteral("B-01"), QString());
    }
    void position(const QString &store, const QString &name, const QString &remark)
    {
        main().run(QStringLiteral("insert into tb202301_cwda(f_ckbm,f_cwbm,f_bz) values(?,?,?)"), {store, name, remark});
    }
    QString positions(const QString &store)
    {
        TDataSet q(&main());
        q.open(QStringLiteral("select f_cwbm,f_bz from tb202301_cwda where f_ckbm=? order by f_cwbm"), {store});
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.text(0) + QLatin1Char('|') + q.text(1);
        return out.join(QLatin1Char(','));
    }
};

TEST_P(PositionWindow, EachStoreRoomShowsItsOwnPositionsAndAddAppendsOnceAChoice)
{
    TfrmStoreRoomPositionArchives *f = open(frmStoreRoomPositionArchives);
    EXPECT_EQ(f->size().width(), 568);
    ASSERT_EQ(f->CmbStoreRoomPosition->count(), 2);
    EXPECT_EQ(f->CmbStoreRoomPosition->currentText(), QStringLiteral("原料库"));
    EXPECT_EQ(rows(f), (QStringList{QStringLiteral("A-01|东墙"), QStringLiteral("A-02|")}));
    f->tbAdd->click();
    f->tbAdd->click();
    EXPECT_EQ(f->Grid->RowCount(), 3);
    EXPECT_EQ(f->CurRow, 2);
    // The new row is named and saved in the chosen store room.
    type(f, 0, 2, QStringLiteral("A-03"));
    EXPECT_EQ(positions(QStringLiteral("0001")), QStringLiteral("A-01|东墙,A-02|,A-03|"));
    f->CmbStoreRoomPosition->setCurrentIndex(1);
    EXPECT_EQ(rows(f), QStringList{QStringLiteral("B-01|")});
    f->tbAdd->click();
    EXPECT_EQ(f->Grid->RowCount(), 2);
    // Enter through the last cell adds an empty row, no name proposed; a row without a
    // position is not saved.
    type(f, 1, 1, QStringLiteral("备注"));
    EXPECT_EQ(f->Grid->RowCount(), 3);
    EXPECT_EQ(f->Cell(0, 2), QString());
    EXPECT_EQ(positions(QStringLiteral("0002")), QStringLiteral("B-01|"));
    type(f, 0, 1, QStringLiteral("B-02"));
    type(f, 1, 1, QStringLiteral("北侧"));
    EXPECT_EQ(rows(f), (QStringList{QStringLiteral("B-01|"), QStringLiteral("B-02|北侧"), QStringLiteral("|")}));
    EXPECT_EQ(positions(QStringLiteral("0002")), QStringLiteral("B-01|,B-02|北侧"));
}

TEST_P(PositionWindow, NamesAreUniqueWithinTheirStoreRoomOnly)
{
    TfrmStoreRoomPositionArchives *f = open(frmStoreRoomPositionArchives);
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        type(f, 0, 1, QStringLiteral("A-01"));
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("仓位名称：A-01已经存在，请检查！")});
    }
    EXPECT_EQ(f->Cell(0, 1), QStringLiteral("A-02"));
    f->CmbStoreRoomPosition->setCurrentIndex(1);
    f->tbAdd->click();
    type(f, 0, 1, QStringLiteral("A-01"));
    EXPECT_EQ(positions(QStringLiteral("0002")), QStringLiteral("A-01|,B-01|"));
    EXPECT_EQ(positions(QStringLiteral("0001")), QStringLiteral("A-01|东墙,A-02|"));
}

TEST_P(PositionWindow, RenamingIsRefusedWhereMovementsWouldBeConcerned)
{
    total(QStringLiteral("0001"), QStringLiteral("A-09"), QStringLiteral("001"));
    total(QStringLiteral("0001"), QStringLiteral("A-02"), QStringLiteral("001"), true);
    total(QStringLiteral("0002"), QStringLiteral("A-07"), QStringLiteral("001"));
    TfrmStoreRoomPositionArchives *f = open(frmStoreRoomPositionArchives);
    const struct {
        int row;
        const char *name;
        const char *message;
    } refused[] = {{0, "A-09", "仓位名称：A-09已经发生业务，不能修改！"},  // the new name has movements
                   {1, "A-05", "仓位名称：A-02已经发生业务，不能修改！"}}; // the old one has
    for (const auto &r : refused) {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        type(f, 0, r.row, QString::fromUtf8(r.name));
        EXPECT_EQ(script.texts(), QStringList{QString::fromUtf8(r.message)});
    }
    // Movements of another store room do not count; the rename asks and replaces the row.
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES);
        type(f, 0, 0, QStringLiteral("A-07"));
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("是否覆盖仓位名称：A-01？")});
    }
    EXPECT_EQ(positions(QStringLiteral("0001")), QStringLiteral("A-02|,A-07|东墙"));
    // Deleting a position with movements is refused.
    f->MoveTo(0, 1);
    mvtest::DialogScript script;
    script.answer(mv::IDYES).answer(mv::IDOK);
    f->tbDelete->click();
    EXPECT_EQ(script.texts(),
              (QStringList{QStringLiteral("是否删除选定的仓位？"), QStringLiteral("仓位名称：A-02已经发生业务，不能删除！")}));
}

TEST_P(PositionWindow, ARemarkAloneIsSavedAndThePositionCellStaysCommittable)
{
    TfrmStoreRoomPositionArchives *f = open(frmStoreRoomPositionArchives);
    type(f, 1, 1, QStringLiteral("西墙"));
    EXPECT_EQ(positions(QStringLiteral("0001")), QStringLiteral("A-01|东墙,A-02|西墙"));
    mvtest::DialogScript script;
    type(f, 0, 1, QStringLiteral("A-02"));
    EXPECT_TRUE(script.empty());
    EXPECT_EQ(positions(QStringLiteral("0001")), QStringLiteral("A-01|东墙,A-02|西墙"));
}

TEST_P(PositionWindow, PrintListsThePositionsOfEveryStoreRoom)
{
    TfrmStoreRoomPositionArchives *f = open(frmStoreRoomPositionArchives);
    mvtest::DialogScript script;
    script.always(QDialog::Rejected);
    f->tbPrint->click();
    auto carrier = f->PrintBridge->Carrier();
    ASSERT_EQ(carrier->Rows(), 4);
    EXPECT_EQ(carrier->TextMatrix(0, 0), QStringLiteral("仓库名称"));
    EXPECT_EQ(carrier->TextMatrix(3, 0) + carrier->TextMatrix(3, 1), QStringLiteral("成品库B-01"));
}

TEST_P(PositionWindow, WithoutStoreRoomsAddAndPrintAskForOne)
{
    main().run(QStringLiteral("delete from tb202301_ckda"));
    TfrmStoreRoomPositionArchives *f = open(frmStoreRoomPositionArchives);
    EXPECT_EQ(f->CmbStoreRoomPosition->count(), 0);
    mvtest::DialogScript script;
    script.answer(mv::IDOK).answer(mv::IDOK);
    f->tbAdd->click();
    f->tbPreview->click();
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("先选择仓库！"), QStringLiteral("请先选择一个仓库！")}));
}

TEST_P(PositionWindow, ImportTakesRowsOfAnyStoreRoom)
{
    TfrmStoreRoomPositionArchives *f = open(frmStoreRoomPositionArchives);
    const QString file = path(QStringLiteral("仓位.xlsx"));
    archivetest::writeWorkbook(file, {{QStringLiteral("仓库编码"), QStringLiteral("仓位编码"), QStringLiteral("备注")},
                                      {QStringLiteral("0002"), QStringLiteral("B-09")},
                                      {QStringLiteral("0001"), QStringLiteral("A-01"), QStringLiteral("换了")},
                                      {QStringLiteral("0001"), QStringLiteral("A-05"), QStringLiteral("新")}});
    mvtest::DialogScript script;
    script.answer(QDialog::Rejected).answer(mv::IDOK, file);
    f->btn_dr->click();
    EXPECT_EQ(positions(QStringLiteral("0002")), QStringLiteral("B-01|,B-09|"));
    EXPECT_EQ(positions(QStringLiteral("0001")), QStringLiteral("A-01|东墙,A-02|,A-05|新"));
    EXPECT_EQ(rows(f).size(), 3);
    // A row without a position is listed with its row number.
    archivetest::writeWorkbook(file, {{QStringLiteral("仓库编码")}, {QStringLiteral("0001")}});
    mvtest::DialogScript again;
    again.answer(QDialog::Accepted).answer(mv::IDOK, file).answer(mv::IDOK);
    f->btn_dr->click();
    EXPECT_TRUE(again.texts().last().contains(QStringLiteral("第2行仓位编码不能为空")));
}

MORVANE_DB_SUITE(PositionWindow);

// The window as its menu command opens it, active, with the keys typed into it as the window
// system hands them on.
class PositionKeys : public PositionWindow {
protected:
    void TearDown() override
    {
        if (frmStoreRoomPositionArchives)
            close(frmStoreRoomPositionArchives);
        PositionWindow::TearDown();
    }
    TfrmStoreRoomPositionArchives *openByMenu()
    {
        RegisterArchiveWindows();
        const WindowOpener opener = FindWindowOpener(QStringLiteral("OpenStoreRoomPositionForm"));
        if (!opener)
            return nullptr;
        opener(QStringLiteral("0505"));
        TfrmStoreRoomPositionArchives *f = frmStoreRoomPositionArchives;
        if (!f)
            return nullptr;
        QApplication::setActiveWindow(f->window());
        return QTest::qWaitForWindowActive(f->window()) ? f : nullptr;
    }
};

// Two store rooms of one name: the second one chosen in the list shows its own positions, and
// a position added there is stored under its code.
TEST_P(PositionKeys, StoreRoomsOfOneNameKeepTheirOwnPositions)
{
    storeRoom(QStringLiteral("0003"), QStringLiteral("原料库"));
    position(QStringLiteral("0003"), QStringLiteral("C-01"), QStringLiteral("三号"));
    TfrmStoreRoomPositionArchives *f = openByMenu();
    ASSERT_TRUE(f);
    ASSERT_EQ(f->CmbStoreRoomPosition->count(), 3);
    QTest::keyClick(f->CmbStoreRoomPosition, Qt::Key_End);
    EXPECT_EQ(f->CmbStoreRoomPosition->currentText(), QStringLiteral("原料库"));
    EXPECT_EQ(rows(f), QStringList{QStringLiteral("C-01|三号")});

    EXPECT_EQ(mvtest::TypeAhead(QStringLiteral("{Ctrl+I}C-02\n北侧\n")), QStringList()) << "no box on the way";
    EXPECT_EQ(positions(QStringLiteral("0003")), QStringLiteral("C-01|三号,C-02|北侧"));
    EXPECT_EQ(positions(QStringLiteral("0001")), QStringLiteral("A-01|东墙,A-02|"));
}

// With no store room in the period, a position typed into the grid has nowhere to go: the
// window says so, stores nothing and keeps what was typed.
TEST_P(PositionKeys, APositionTypedWithoutAStoreRoomIsToldNotStored)
{
    main().run(QStringLiteral("delete from tb202301_ckda"));
    TfrmStoreRoomPositionArchives *f = openByMenu();
    ASSERT_TRUE(f);
    // The grid takes no key before a store room is chosen: the user clicks into its first cell.
    QTest::mouseClick(f->Grid->viewport(), Qt::LeftButton, {}, QPoint(40, 8));
    EXPECT_EQ(mvtest::TypeAhead(QStringLiteral("B-09\n")), QStringList{QStringLiteral("先选择仓库！")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_cwda")), 3);
    EXPECT_EQ(f->Cell(0, 0), QStringLiteral("B-09"));
}

MORVANE_DB_SUITE(PositionKeys);

// What another desktop did to the chosen store room (0001, "原料库") after 增加 gave the window
// its new row, before a position was typed there and Enter pressed.
struct MeanwhileCase {
    const char *name;
    const char *change;  // the other desktop's statement
    const char *message; // the box the save shows ("" none)
    const char *stored;  // the positions of 0001 afterwards
};

const MeanwhileCase kMeanwhileCases[] = {
    {"renamed", "update tb202301_ckda set f_ckmc='原料一库' where f_ckbm='0001'", "", "A-01|东墙,A-02|,A-03|"},
    {"deleted", "delete from tb202301_ckda where f_ckbm='0001'",
     "仓库编码：0001已被其他用户删除或修改，仓位没有保存！请重新打开仓位档案选择仓库。", "A-01|东墙,A-02|"},
    {"code_changed", "update tb202301_ckda set f_ckbm='0009' where f_ckbm='0001'",
     "仓库编码：0001已被其他用户删除或修改，仓位没有保存！请重新打开仓位档案选择仓库。", "A-01|东墙,A-02|"},
};

class PositionMeanwhile : public PositionKeys {};

TEST_P(PositionMeanwhile, ASaveStoresUnderTheChosenStoreRoomOrSaysWhyNot)
{
    const MeanwhileCase &c = mvtest::currentRow(kMeanwhileCases);
    TfrmStoreRoomPositionArchives *f = openByMenu();
    ASSERT_TRUE(f);
    ASSERT_EQ(mvtest::TypeAhead(QStringLiteral("{Ctrl+I}")), QStringList());
    main().run(QString::fromUtf8(c.change));

    const QStringList shown = mvtest::TypeAhead(QStringLiteral("A-03\n"));

    EXPECT_EQ(shown, *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
    EXPECT_EQ(positions(QStringLiteral("0001")), QString::fromUtf8(c.stored));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_cwda")), c.message[0] ? 3 : 4) << "nothing stored elsewhere";
    // The row stays as typed, saved or not.
    EXPECT_EQ(f->Cell(0, 2), QStringLiteral("A-03"));
}

MORVANE_DB_ROWS(PositionMeanwhile, kMeanwhileCases);

} // namespace
