// The requisition and the move window opened from the menu and typed by keys alone: a price
// that would leave the stock a value against its quantity is refused in its cell, and a bill
// costed below zero is saved only once the question about it was answered yes. Judged from the
// stored rows and the recount of the totals, on both database kinds.
#include "BillWindowSupport.h"

#include "KeyBurst.h"
#include "frm_StockBillWindow.h"
#include "fun_InStore.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>

namespace {

class StockBillValueWindows : public billtest::BillMenuTest {
protected:
    void SetUp() override
    {
        BillMenuTest::SetUp();
        g_bNegativeStock = false;
    }
    TStockBillWindow *openStockBill(const char *caption)
    {
        QMdiSubWindow *frame = openFromMenu(caption);
        return frame ? dynamic_cast<TStockBillWindow *>(frame->widget()) : nullptr;
    }
    // Keys typed with waits; the texts of the boxes they bring, each answered in turn.
    static QStringList typeAnswering(const QString &keys, std::initializer_list<int> answers = {})
    {
        mvtest::DialogScript script;
        for (int a : answers)
            script.answer(a);
        script.always(mv::IDOK);
        mvtest::TypeWithWaits(keys);
        return script.texts();
    }
    // Ctrl+S where the focus is, with the boxes answered in turn.
    static QStringList saveAnswering(std::initializer_list<int> answers)
    {
        mvtest::DialogScript script;
        for (int a : answers)
            script.answer(a);
        script.always(mv::IDOK);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QCoreApplication::processEvents();
        return script.texts();
    }
};

TEST_P(StockBillValueWindows, APriceLeavingTheStockAValueAgainstItsQuantityIsRefusedInItsCell)
{
    // 4 of 002 worth 0.59 in all.
    stockOf(4, 0.59);
    ASSERT_FALSE(HasFatalFailure());
    g_bEditOutPrice = true;
    TStockBillWindow *w = openStockBill("领料单录入");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(typeAnswering(QStringLiteral("01\n\n01\n\nY1\n\n\n002\n1\n")), QStringList()) << "typed without a message";
    ASSERT_EQ(w->FCurCol, w->Cols.price);
    const QString proposed = w->Cell(w->Cols.price, 1);

    const QString refusal = QStringLiteral(
        "材料“材料002”的库存数量为4、金额为0.59，出库后库存数量将为3、金额将为-411522629.45，请重新输入单价或金额！");
    EXPECT_EQ(typeAnswering(QStringLiteral("411522630.04\n")), QStringList{refusal});
    EXPECT_EQ(QApplication::focusWidget(), w->edtCELLS) << "the focus stays in the cell";
    EXPECT_EQ(w->FCurRow, 1);
    EXPECT_EQ(w->FCurCol, w->Cols.price);
    EXPECT_EQ(w->edtCELLS->selectedText(), QStringLiteral("411522630.04")) << "selected, to be typed over";
    // Ctrl+S takes the cell first: the same refusal, and no question to save.
    EXPECT_EQ(saveAnswering({}), QStringList{refusal});
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clck")), 0) << "nothing saved";
    {
        // Tab leaves the cell by the same rule: refused, and the line keeps the price it held.
        mvtest::DialogScript script;
        script.always(mv::IDOK);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(script.texts(), QStringList{refusal});
    }
    EXPECT_EQ(QApplication::focusWidget(), w->edtCELLS);
    EXPECT_EQ(w->Cell(w->Cols.price, 1), proposed) << "the refused price never reaches the line";

    // A price the stock bears is taken, and is what is stored.
    EXPECT_EQ(typeAnswering(QStringLiteral("0.1\n")), QStringList());
    EXPECT_EQ(saveAnswering({mv::IDYES}), QStringList{QStringLiteral("数据是否正确，存盘否？")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clck where f_scbz='0'")), 1);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select f_dj from tb202301_clck where f_scbz='0'")).toDouble(), 0.1);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select f_cb from tb202301_clck where f_scbz='0'")).toDouble(), 0.1);
    expectOnHandMatchesRecount(QStringLiteral("after the requisition"));
}

TEST_P(StockBillValueWindows, AMoveCostedBelowZeroAsksBeforeItIsSaved)
{
    // 4 of 002 whose value went below zero: -1.00 in all, -0.25 a unit. The target, 02, holds
    // 2 worth 1.00: what the move brings leaves it sound.
    stockOf(4, -1);
    ASSERT_FALSE(HasFatalFailure());
    TInStoreRecords target;
    *target.Add() = inLine(QStringLiteral("R2"), "20230102", "02", "", "002", "", 2, 1);
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), target, false, {}, false).ok());
    TStockBillWindow *w = openStockBill("移库单录入");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(typeAnswering(QStringLiteral("01\n\n02\n\n002\n2\n")), QStringList()) << "typed without a message";
    ASSERT_EQ(w->LineCount(), 1);

    const QString question = QStringLiteral("材料“材料002”的成本是负值，是否保存?");
    EXPECT_EQ(saveAnswering({mv::IDYES, mv::IDNO}), (QStringList{QStringLiteral("数据是否正确，存盘否？"), question}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clyk")), 0) << "No keeps it unsaved";
    EXPECT_EQ(w->LineCount(), 1) << "and in the window";

    EXPECT_EQ(saveAnswering({mv::IDYES, mv::IDYES}), (QStringList{QStringLiteral("数据是否正确，存盘否？"), question}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clyk where f_scbz='0'")), 1);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select f_je from tb202301_clyk where f_scbz='0'")).toDouble(), -0.5);
    expectOnHandMatchesRecount(QStringLiteral("after the move"));
}

TEST_P(StockBillValueWindows, ACalledUpLineGivenANewQuantityKeepsItsTypedPrice)
{
    // 100 of 002 worth 1000: a cost of 10 a unit, which no typed price here is.
    stockOf(100, 1000);
    ASSERT_FALSE(HasFatalFailure());
    g_bEditOutPrice = true;
    TStockBillWindow *w = openStockBill("领料单录入");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(typeAnswering(QStringLiteral("01\n\n01\n\nY1\n\n\n002\n5\n2.68\n002\n3\n2.68\n")), QStringList())
        << "typed without a message";
    ASSERT_EQ(w->LineCount(), 2);
    EXPECT_EQ(saveAnswering({mv::IDYES}), QStringList{QStringLiteral("数据是否正确，存盘否？")});
    const QString number = value(QStringLiteral("select f_djh from tb202301_clck where f_scbz='0' and f_dnxh=0")).toString();
    ASSERT_FALSE(number.isEmpty());

    // Called up, its first line raised: the price typed when it was made stays, and the later
    // line of the same material, left as loaded, is checked against the stock as it stands.
    EXPECT_EQ(callUpByKeys(number), 1);
    ASSERT_EQ(w->LineCount(), 2);
    EXPECT_EQ(typeAnswering(QStringLiteral("\n20\n")), QStringList()) << "typed without a message";
    EXPECT_EQ(saveAnswering({mv::IDYES}), QStringList{QStringLiteral("数据是否正确，存盘否？")});
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select f_dj from tb202301_clck where f_scbz='0' and f_dnxh=0")).toDouble(), 2.68);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select f_cb from tb202301_clck where f_scbz='0' and f_dnxh=0")).toDouble(), 53.6);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select f_bzsl from tb202301_clck where f_scbz='0' and f_dnxh=0")).toDouble(), 20);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select f_dj from tb202301_clck where f_scbz='0' and f_dnxh=1")).toDouble(), 2.68);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select f_cb from tb202301_clck where f_scbz='0' and f_dnxh=1")).toDouble(), 8.04);
    expectOnHandMatchesRecount(QStringLiteral("after the change"));
}

} // namespace

MORVANE_DB_SUITE(StockBillValueWindows);
