// The move and the profit-and-loss window opened from the menu and typed by keys alone: lines
// that together take a store room's whole stock take its whole value, the last of them typed in
// another unit into the bill called up for change. Judged from the stored rows and the recount
// of the totals, on both database kinds.
#include "BillWindowSupport.h"

#include "KeyBurst.h"
#include "ServiceHarness.h"
#include "frm_BillEntryWindow.h"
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
    // The direction stands between the unit and the quantity; it takes no typing, so Left
    // passes it at once.
    {"loss", "损溢单录入", "01\n\n\n\n", 2, "\n\n", "tb202301_clsy", -1},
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

// Keys typed ahead at a millisecond a key (mvtest::TypeAhead) across a position's list and a
// direction chosen with Space: every key reaches the cell it was typed for. A key typed into
// an open list goes on the cell the list came from, with the keys after it (the list is
// typed over, nothing picked); an arrow in a cell that takes no typing moves across at once.
struct TypedAcrossRow {
    const char *name;
    const char *caption;
    bool positions;
    const char *keys; // from the window's first head field
    const char *table;
    const char *material;
    const char *position;  // stored
    double quantity;       // stored
    const char *saveBoxes; // the boxes the save shows, '|' between
};

const TypedAcrossRow kTypedAcrossRows[] = {
    // 003, Left to the direction, Space for 溢余, Right to the quantity, 5.
    {"surplus_then_quantity", "损溢单录入", false, "01\n\n\n\n003\n{Left} {Right}5\n", "tb202301_clsy", "003", "", 5,
     "数据是否正确，存盘否？"},
    // Enter on the empty position lists A1 and A2; "A1" typed over the list is looked up.
    {"loss_position_typed_over_its_list", "损溢单录入", true, "01\n\n\n\n003\n\nA1\n {Right}5\n", "tb202301_clsy", "003", "A1", 5,
     "数据是否正确，存盘否？"},
    {"in_store_position_typed_over_its_list", "入库单录入", true, "01\n01\n\nY1\nS1\n1\n001\n\nA1\n2\n3\n", "tb202301_clrk", "001", "A1", 2,
     "数据是否正确，存盘否？|保存成功"},
};

class KeysTypedAcross : public WholeStockWindows {};

TEST_P(KeysTypedAcross, ReachTheCellTheyWereTypedFor)
{
    const TypedAcrossRow &row = mvtest::currentRow(kTypedAcrossRows);
    main().run(QStringLiteral("insert into tb202301_cwda(f_ckbm,f_cwbm,f_bz) values('01','A1',''),('01','A2','')"));
    g_bUsePosition = row.positions;
    QMdiSubWindow *frame = openFromMenu(row.caption);
    ASSERT_NE(frame, nullptr);
    auto *w = dynamic_cast<TBillEntryWindow *>(frame->widget());
    ASSERT_NE(w, nullptr);

    EXPECT_EQ(mvtest::TypeAhead(QString::fromUtf8(row.keys)), QStringList()) << "no box left up";
    ASSERT_EQ(w->LineCount(), 1);
    EXPECT_EQ(typeAnsweringYes(QStringLiteral("\x13")).join(QLatin1Char('|')), QString::fromUtf8(row.saveBoxes));
    const QString from = QStringLiteral(" from ") + QString::fromLatin1(row.table) + QStringLiteral(" where f_scbz='0' and f_clbm='")
                         + QString::fromLatin1(row.material) + QLatin1Char('\'');
    ASSERT_EQ(count(QStringLiteral("select count(*)") + from), 1);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select f_sl") + from).toDouble(), row.quantity);
    EXPECT_EQ(value(QStringLiteral("select f_cwbm") + from).toString().trimmed(), QString::fromUtf8(row.position));
    g_bUsePosition = false;
}

} // namespace

MORVANE_DB_ROWS(WholeStockWindows, kWholeWindowRows);
MORVANE_DB_ROWS(KeysTypedAcross, kTypedAcrossRows);
