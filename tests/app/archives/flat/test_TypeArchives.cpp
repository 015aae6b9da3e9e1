// The in-store and out-store type windows: whole-number codes shown in four digits, the
// seeded types, codes in use on the bill lines compared as numbers, and saving on leaving
// a cell.
#include "FlatTestSupport.h"

#include "AdvGrids.h"
#include "cls_Lantra.h"
#include "frm_InStoreRoomStyleArchives.h"
#include "frm_OutStoreRoomStyleArchives.h"

#include <QDialog>
#include <QLineEdit>
#include <QToolButton>

using flattest::FlatDbTest;

namespace {

class TypeWindows : public FlatDbTest {};

TEST_P(TypeWindows, SeededTypesShowInFourDigitsAndTheNextNumberFollowsThem)
{
    TfrmOutStoreRoomStyleArchives *out = open(frmOutStoreRoomStyleArchives);
    EXPECT_EQ(rows(out), (QStringList{QStringLiteral("0000|领料|"), QStringLiteral("0001|退回|"), QStringLiteral("0002|借用|")}));
    out->tbAdd->click();
    EXPECT_EQ(out->Cell(0, 3), QStringLiteral("0003"));
    type(out, 1, 3, QStringLiteral("报废"));
    EXPECT_EQ(text(QStringLiteral("select f_cklxmc from tb202301_cklxda where f_cklxbm=3")), QStringLiteral("报废"));
    TfrmInStoreRoomStyleArchives *in = open(frmInStoreRoomStyleArchives);
    EXPECT_EQ(rows(in), (QStringList{QStringLiteral("0000|购进|"), QStringLiteral("0001|退回|")}));

    // Printing gives the numbers as plain whole numbers.
    mvtest::DialogScript script;
    script.always(QDialog::Rejected);
    in->tbPreview->click();
    auto carrier = in->PrintBridge->Carrier();
    EXPECT_EQ(carrier->TextMatrix(0, 0), QStringLiteral("入库类型编码"));
    EXPECT_EQ(carrier->TextMatrix(2, 0), QStringLiteral("1"));
}

TEST_P(TypeWindows, NumbersOnTheBillLinesMayNeitherChangeNorGo)
{
    outStoreLine(QString(), 1);
    inStoreLine(QString(), 0);
    TfrmOutStoreRoomStyleArchives *out = open(frmOutStoreRoomStyleArchives);
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        type(out, 0, 1, QStringLiteral("8"));
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("出库类型编码：0001已经发生业务，不能修改！")});
    }
    EXPECT_EQ(out->Cell(0, 1), QStringLiteral("0001"));
    out->MoveTo(0, 1);
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES).answer(mv::IDOK);
        out->tbDelete->click();
        EXPECT_EQ(script.texts(),
                  (QStringList{QStringLiteral("是否删除选定的出库类型？"), QStringLiteral("出库类型编码：0001已经发生业务，不能删除！")}));
    }
    // Type 2 has no lines: it goes.
    out->MoveTo(0, 2);
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES);
        out->tbDelete->click();
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_cklxda")), 2);

    TfrmInStoreRoomStyleArchives *in = open(frmInStoreRoomStyleArchives);
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        type(in, 0, 0, QStringLiteral("5"));
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("入库类型编码：0000已经发生业务，不能修改！")});
    }
    // A code of another row is a duplicate in the window's own words.
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        type(in, 0, 1, QStringLiteral("0"));
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("入库类型编码：0000已存在，请检查！")});
    }
    // A changed number without lines is replaced after the question.
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES);
        type(in, 0, 1, QStringLiteral("4"));
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("是否覆盖入库类型编码：0001？")});
    }
    EXPECT_EQ(text(QStringLiteral("select f_rklxmc from tb202301_rklxda where f_rklxbm=4")), QStringLiteral("退回"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_rklxda")), 2);
}

TEST_P(TypeWindows, LeavingACellSavesItsRowAndArrowsCommitOnlyAtTheEdgesOfTheText)
{
    TfrmInStoreRoomStyleArchives *in = open(frmInStoreRoomStyleArchives);
    in->MoveTo(2, 0);
    in->Editor->setText(QStringLiteral("供应商送货"));
    in->EditorExit();
    EXPECT_EQ(text(QStringLiteral("select f_bz from tb202301_rklxda where f_rklxbm=0")), QStringLiteral("供应商送货"));
    // Right with the caret inside the text keeps the cell; at its end it writes and moves.
    in->MoveTo(1, 1);
    in->Editor->setText(QStringLiteral("退货"));
    in->Editor->setCursorPosition(1);
    EXPECT_FALSE(in->GridKeyDown(Qt::Key_Right, Qt::NoModifier));
    EXPECT_EQ(in->Cell(1, 1), QStringLiteral("退回"));
    in->Editor->setCursorPosition(2);
    EXPECT_TRUE(in->GridKeyDown(Qt::Key_Right, Qt::NoModifier));
    EXPECT_EQ(in->Cell(1, 1), QStringLiteral("退货"));
    EXPECT_EQ(in->CurCol, 2);
    // Up writes and saves the row it leaves.
    EXPECT_TRUE(in->GridKeyDown(Qt::Key_Up, Qt::NoModifier));
    EXPECT_EQ(in->CurRow, 0);
    EXPECT_EQ(text(QStringLiteral("select f_rklxmc from tb202301_rklxda where f_rklxbm=1")), QStringLiteral("退货"));
}

// A number another desktop stored after the window listed its types is not taken over: the
// change is refused whole, the row keeps its number on screen and in the table, and the other
// type stays as it was stored.
TEST_P(TypeWindows, AChangedNumberStoredMeanwhileIsRefusedWhole)
{
    TfrmInStoreRoomStyleArchives *in = open(frmInStoreRoomStyleArchives);
    main().run(QStringLiteral("insert into tb202301_rklxda(f_rklxbm,f_rklxmc,f_bz) values(7,'调拨','')"));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES).answer(mv::IDOK);
        type(in, 0, 1, QStringLiteral("7"));
        EXPECT_EQ(script.texts(),
                  (QStringList{QStringLiteral("是否覆盖入库类型编码：0001？"), QStringLiteral("入库类型编码：0007已存在，请检查！")}));
    }
    EXPECT_EQ(in->Cell(0, 1), QStringLiteral("0001"));
    EXPECT_EQ(in->CurRow, 1) << "the row is not left";
    EXPECT_EQ(text(QStringLiteral("select f_rklxmc from tb202301_rklxda where f_rklxbm=1")), QStringLiteral("退回"));
    EXPECT_EQ(text(QStringLiteral("select f_rklxmc from tb202301_rklxda where f_rklxbm=7")), QStringLiteral("调拨"));
    // A free number then moves the row.
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES);
        type(in, 0, 1, QStringLiteral("8"));
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_rklxda where f_rklxbm=1")), 0);
    EXPECT_EQ(text(QStringLiteral("select f_rklxmc from tb202301_rklxda where f_rklxbm=8")), QStringLiteral("退回"));
}

MORVANE_DB_SUITE(TypeWindows);

} // namespace
