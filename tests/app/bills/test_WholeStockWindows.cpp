// The move and the profit-and-loss window opened from the menu and typed by keys alone: lines
// that together take a store room's whole stock take its whole value, the last of them typed in
// another unit into the bill called up for change. Judged from the stored rows and the recount
// of the totals, on both database kinds.
#include "BillWindowSupport.h"

#include "KeyBurst.h"
#include "ServiceHarness.h"
#include "frm_StockBillWindow.h"
#include "fun_StockQuery.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QSqlQuery>
#include <QTest>

namespace {

struct WholeWindowRow {
    const char *name;
    const char *caption;
    const char *head;         // keys from the window's first head field into the grid
    int leftsToUnit;          // Left keys from the quantity to the unit
    const char *unitToFigure; // keys from the unit cell to the quantity
    const char *table;
    double sign; // of the stored amounts: a loss stores what it takes negated
};

const WholeWindowRow kWholeWindowRows[] = {
    {"move", "移库单录入", "01\n\n02\n\n", 1, "\n", "tb202301_clyk", 1},
    // The direction stands between the unit and the quantity; its word is selected as the
    // editor comes to it, and the first Left takes the caret to its start.
    {"loss", "损溢单录入", "01\n\n\n\n", 3, "\n\n", "tb202301_clsy", -1},
};

class WholeStockWindows : public billtest::BillMenuTest {
protected:
    void SetUp() override
    {
        BillMenuTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        g_bNegativeStock = false;
        // 1.0 of 002 worth 0.15 in store room 01; 002 comes in boxes of two as well.
        main().run(QStringLiteral("update tb202301_clda set f_jldw2='箱',f_dwbl2=2 where f_clbm='002'"));
        stockOf(1, 0.15);
    }
    // Keys typed with waits; the texts of the boxes they bring, each answered Yes.
    static QStringList typeAnsweringYes(const QString &keys)
    {
        mvtest::DialogScript script;
        script.always(mv::IDYES);
        mvtest::TypeWithWaits(keys);
        return script.texts();
    }
    static void press(Qt::Key key)
    {
        QTest::keyClick(QApplication::focusWidget(), key);
        QCoreApplication::processEvents();
    }
    // The live lines' amounts as what they took, in line order.
    QList<double> taken(const WholeWindowRow &row)
    {
        QList<double> amounts;
        QSqlQuery q = main().query(QStringLiteral("select f_je from ") + QString::fromLatin1(row.table)
                                   + QStringLiteral(" where f_scbz='0' order by f_dnxh"));
        while (q.next())
            amounts << row.sign * q.value(0).toDouble();
        return amounts;
    }
};

TEST_P(WholeStockWindows, LinesTakingTheWholeStockTakeItsWholeValueNewAndCalledUp)
{
    const WholeWindowRow &row = mvtest::currentRow(kWholeWindowRows);
    QMdiSubWindow *frame = openFromMenu(row.caption);
    ASSERT_NE(frame, nullptr);
    auto *w = dynamic_cast<TStockBillWindow *>(frame->widget());
    ASSERT_NE(w, nullptr);
    const QString saved = QStringLiteral("数据是否正确，存盘否？");

    // Three lines of 0.1, 0.2 and 0.7: the last takes what the first two leave, 0.10 and not
    // 0.7 at the cost of 0.15 (0.11), and the store room is left with none, worth none.
    EXPECT_EQ(typeAnsweringYes(QString::fromUtf8(row.head) + QStringLiteral("002\n0.1\n002\n0.2\n002\n0.7\n")), QStringList());
    ASSERT_EQ(w->LineCount(), 3);
    EXPECT_EQ(w->Cell(w->Cols.amount, 3), QStringLiteral("0.10"));
    EXPECT_EQ(typeAnsweringYes(QStringLiteral("\x13")), QStringList{saved});
    EXPECT_EQ(taken(row), (QList<double>{0.02, 0.03, 0.1}));
    EXPECT_NEAR(GetStockAmount(MainConnection(), false, QStringLiteral("01"), QStringLiteral("002"), {}), 0, 1e-9);
    expectOnHandMatchesRecount(QStringLiteral("new"));
    const QString number = value(QStringLiteral("select f_djh from ") + QString::fromLatin1(row.table)).toString();

    // Called up: the last line lowered to 0.5, then a fourth line of 0.1 box (0.2) takes the
    // rest, typed in boxes.
    EXPECT_EQ(callUpByKeys(number), 1);
    ASSERT_EQ(w->LineCount(), 3);
    EXPECT_EQ(typeAnsweringYes(QStringLiteral("\n\n\n\n\n0.5\n002\n")), QStringList());
    for (int i = 0; i < row.leftsToUnit; ++i)
        press(Qt::Key_Left);
    ASSERT_EQ(w->FCurCol, w->Cols.unit);
    EXPECT_EQ(typeAnsweringYes(QStringLiteral(" ") + QString::fromUtf8(row.unitToFigure) + QStringLiteral("0.1\n")), QStringList());
    ASSERT_EQ(w->LineCount(), 4);
    EXPECT_EQ(w->Cell(w->Cols.unit, 4), QStringLiteral("箱"));
    EXPECT_EQ(w->Cell(w->Cols.amount, 4), QStringLiteral("0.02"));
    EXPECT_EQ(typeAnsweringYes(QStringLiteral("\x13")), QStringList{saved});
    EXPECT_EQ(taken(row), (QList<double>{0.02, 0.03, 0.08, 0.02}));
    EXPECT_NEAR(GetStockQuantity(MainConnection(), false, QStringLiteral("01"), QStringLiteral("002"), {}), 0, 1e-9);
    EXPECT_NEAR(GetStockAmount(MainConnection(), false, QStringLiteral("01"), QStringLiteral("002"), {}), 0, 1e-9);
    expectOnHandMatchesRecount(QStringLiteral("called up"));
}

} // namespace

MORVANE_DB_ROWS(WholeStockWindows, kWholeWindowRows);
