// The stock check of a save reads the stock itself: a called-up requisition, move or loss whose
// material stands again on a later line is saved as its window hands it over (the lines as
// loaded, no figure of the stock in them) whichever line is raised or lowered, and refused only
// where the stock does not cover it; and what is there covers what is taken when the two are
// equal at the quantity decimals (0.1 + 0.2 of 0.3).
#include "BillTestSupport.h"

#include "fun_BillLoad.h"
#include "fun_InStore.h"
#include "fun_indecrease.h"
#include "fun_move.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>
#include <vector>

using billtest::BillDbTest;
using billtest::kPeriod;

namespace {

enum TTakeKind { tkOutStore, tkMove, tkLoss };

const char *const kDate = "20230110";

class StockCheckBills : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        g_bNegativeStock = false;
    }
    // quantity of 001 (price 10) comes into store room 01, position A.
    static void stock(double quantity)
    {
        TInStoreRecords in;
        *in.Add() = inLine(QStringLiteral("R0001"), "20230105", "01", "A", "001", "", quantity, 10 * quantity);
        *in.Add() = inLine(QStringLiteral("R0001"), "20230105", "01", "A", "002", "", 50, 500);
        ASSERT_TRUE(SaveInStoreBill(MainConnection(), in, false, {}, false).ok());
    }
    // A bill of the kind taking each (material, quantity) from 01/A at 10 (a move to 02/B).
    static TServiceResult save(TTakeKind kind, const std::vector<std::pair<const char *, double>> &lines, const TBillEditState &edit)
    {
        const QString number = QStringLiteral("C0001");
        switch (kind) {
        case tkOutStore: {
            ToutStoreRecords b;
            for (const auto &[material, q] : lines)
                *b.Add() = outLine(number, kDate, "01", "A", material, "", q, 10 * q);
            return SaveOutStoreBill(MainConnection(), b, edit);
        }
        case tkMove: {
            TmoveStoreRecords b;
            for (const auto &[material, q] : lines)
                *b.Add() = moveLine(number, kDate, "01", "A", "02", "B", material, "", q, 10 * q);
            return SaveMoveBill(MainConnection(), b, edit);
        }
        default: {
            TsyStoreRecords b;
            for (const auto &[material, q] : lines)
                *b.Add() = plLine(number, kDate, "01", "A", material, "", -q, -10 * q);
            return SaveProfitLossBill(MainConnection(), b, edit);
        }
        }
    }
    // The stored bill called up as its window loads it, line `line` given quantity (what it
    // takes: a loss stored negative), and saved over the stored one.
    static TServiceResult changeLine(TTakeKind kind, int line, double quantity)
    {
        switch (kind) {
        case tkOutStore:
            return changeLoaded<ToutStoreRecords>(line, SaveOutStoreBill, [&](ToutStoreRecord &l) {
                l.f_sl = l.f_bzsl = quantity;
                l.f_cb = 10 * quantity;
            });
        case tkMove:
            return changeLoaded<TmoveStoreRecords>(line, SaveMoveBill, [&](TmoveStoreRecord &l) {
                l.f_sl = l.f_bzsl = quantity;
                l.f_je = 10 * quantity;
            });
        default:
            return changeLoaded<TsyStoreRecords>(line, SaveProfitLossBill, [&](TsyStoreRecord &l) {
                l.f_sl = l.f_bzsl = -quantity;
                l.f_je = -10 * quantity;
            });
        }
    }
    template <class TRecords, class TSave, class TChange>
    static TServiceResult changeLoaded(int line, const TSave &saveBill, const TChange &change)
    {
        const QString number = QStringLiteral("C0001");
        TRecords b;
        QByteArray stamp;
        EXPECT_TRUE(LoadStoredBill(MainConnection(), kPeriod, number, b, &stamp));
        change(*b.GetItem(line));
        return saveBill(MainConnection(), b, TBillEditState{true, number, stamp});
    }
    static const char *suffix(TTakeKind kind) { return kind == tkOutStore ? "_clck" : kind == tkMove ? "_clyk" : "_clsy"; }
    // The standard quantities of the bill's live lines in line order, as taken (a loss's negated).
    QList<double> storedQuantities(TTakeKind kind)
    {
        QList<double> out;
        QSqlQuery q = main().query(QStringLiteral("select f_bzsl from tb202301") + QString::fromLatin1(suffix(kind))
                                   + QStringLiteral(" where f_scbz='0' order by f_dnxh"));
        while (q.next())
            out << (kind == tkLoss ? -q.value(0).toDouble() : q.value(0).toDouble());
        return out;
    }
    static QString word(TTakeKind kind) { return QString::fromUtf8(kind == tkOutStore ? "出库" : kind == tkMove ? "移库" : "损耗"); }
};

// 200 of 001 came in; the stored bill takes 001 ×100, 002 ×10, 001 ×12.
struct TRepeatCase {
    const char *name;
    TTakeKind kind;
    int line;
    double quantity;
    double available; // in the refusal of the last line of 001; 0 where saved
};

const TRepeatCase kRepeatCases[] = {
    {"out_store_first_raised", tkOutStore, 0, 150, 0},
    {"out_store_other_material_raised", tkOutStore, 1, 40, 0},
    {"out_store_last_raised_to_all_there_is", tkOutStore, 2, 100, 0},
    {"out_store_first_lowered", tkOutStore, 0, 50, 0},
    {"out_store_other_material_lowered", tkOutStore, 1, 1, 0},
    {"out_store_last_lowered", tkOutStore, 2, 1, 0},
    {"out_store_first_raised_beyond_the_stock", tkOutStore, 0, 190, 10},
    {"move_first_raised", tkMove, 0, 150, 0},
    {"move_other_material_raised", tkMove, 1, 40, 0},
    {"move_last_raised_to_all_there_is", tkMove, 2, 100, 0},
    {"move_first_lowered", tkMove, 0, 50, 0},
    {"move_other_material_lowered", tkMove, 1, 1, 0},
    {"move_last_lowered", tkMove, 2, 1, 0},
    {"move_first_raised_beyond_the_stock", tkMove, 0, 190, 10},
    {"loss_first_raised", tkLoss, 0, 150, 0},
    {"loss_other_material_raised", tkLoss, 1, 40, 0},
    {"loss_last_raised_to_all_there_is", tkLoss, 2, 100, 0},
    {"loss_first_lowered", tkLoss, 0, 50, 0},
    {"loss_other_material_lowered", tkLoss, 1, 1, 0},
    {"loss_last_lowered", tkLoss, 2, 1, 0},
    {"loss_first_raised_beyond_the_stock", tkLoss, 0, 190, 10},
};

class CalledUpRepeats : public StockCheckBills {};

TEST_P(CalledUpRepeats, ALineChangedIsCheckedOnTheStockNotOnWhatTheLinesHold)
{
    const TRepeatCase &c = mvtest::currentRow(kRepeatCases);
    stock(200);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(save(c.kind, {{"001", 100}, {"002", 10}, {"001", 12}}, {}).ok());
    const billtest::Snapshot before = snapshot(true);
    const TServiceResult result = changeLine(c.kind, c.line, c.quantity);
    QList<double> expected{100, 10, 12};
    if (c.available == 0) {
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
        expected[c.line] = c.quantity;
    } else {
        EXPECT_EQ(result.status, TServiceResult::Refused);
        EXPECT_EQ(result.message,
                  QStringLiteral("材料“材料001”的库存数量为%1 小于%2数量12，不能开单！").arg(c.available).arg(word(c.kind)));
        expectSame(before, snapshot(true), 0, false, QString::fromLatin1(c.name));
    }
    EXPECT_EQ(storedQuantities(c.kind), expected);
    expectOnHandMatchesRecount(QString::fromLatin1(c.name));
}

MORVANE_DB_ROWS(CalledUpRepeats, kRepeatCases);

// What is there against what the lines take, at the quantity decimals: stock of 001 in 01/A, a
// stored bill taking `stored` first where there is one, the bill's lines of 001 (0 ends them).
struct TFitCase {
    const char *name;
    TTakeKind kind;
    int decimals;
    double stock;
    double stored;
    double lines[3];
    const char *refusal;
};

const TFitCase kFitCases[] = {
    {"out_store_2_decimals_0_1_and_0_2_of_0_3", tkOutStore, 2, 0.3, 0, {0.1, 0.2}, nullptr},
    {"out_store_3_decimals_0_1_and_0_2_of_0_3", tkOutStore, 3, 0.3, 0, {0.1, 0.2}, nullptr},
    {"out_store_4_decimals_0_1_and_0_2_of_0_3", tkOutStore, 4, 0.3, 0, {0.1, 0.2}, nullptr},
    {"move_2_decimals_0_1_and_0_2_of_0_3", tkMove, 2, 0.3, 0, {0.1, 0.2}, nullptr},
    {"move_3_decimals_0_1_and_0_2_of_0_3", tkMove, 3, 0.3, 0, {0.1, 0.2}, nullptr},
    {"move_4_decimals_0_1_and_0_2_of_0_3", tkMove, 4, 0.3, 0, {0.1, 0.2}, nullptr},
    {"loss_2_decimals_0_1_and_0_2_of_0_3", tkLoss, 2, 0.3, 0, {0.1, 0.2}, nullptr},
    {"loss_3_decimals_0_1_and_0_2_of_0_3", tkLoss, 3, 0.3, 0, {0.1, 0.2}, nullptr},
    {"loss_4_decimals_0_1_and_0_2_of_0_3", tkLoss, 4, 0.3, 0, {0.1, 0.2}, nullptr},
    {"out_store_0_2_0_4_and_0_4_of_1", tkOutStore, 2, 1.0, 0, {0.2, 0.4, 0.4}, nullptr},
    {"move_changed_0_05_on_hand_and_0_45_back_for_0_2_and_0_3", tkMove, 2, 0.5, 0.45, {0.2, 0.3}, nullptr},
    {"out_store_changed_0_05_on_hand_and_0_45_back_for_0_2_and_0_3", tkOutStore, 2, 0.5, 0.45, {0.2, 0.3}, nullptr},
    {"out_store_one_hundredth_over", tkOutStore, 2, 0.3, 0, {0.1, 0.21}, "材料“材料001”的库存数量为0.2 小于出库数量0.21，不能开单！"},
    {"move_one_ten_thousandth_over", tkMove, 4, 0.3, 0, {0.1, 0.2001}, "材料“材料001”的库存数量为0.2 小于移库数量0.2001，不能开单！"},
};

class ExactFits : public StockCheckBills {};

TEST_P(ExactFits, WhatIsThereCoversWhatIsTakenAtTheQuantityDecimals)
{
    const TFitCase &c = mvtest::currentRow(kFitCases);
    g_iQtyDecimals = c.decimals;
    stock(c.stock);
    ASSERT_FALSE(HasFatalFailure());
    TBillEditState edit;
    if (c.stored != 0) {
        ASSERT_TRUE(save(c.kind, {{"001", c.stored}}, {}).ok());
        edit = {true, QStringLiteral("C0001")};
    }
    std::vector<std::pair<const char *, double>> lines;
    for (double q : c.lines)
        if (q != 0)
            lines.emplace_back("001", q);
    const TServiceResult result = save(c.kind, lines, edit);
    if (!c.refusal) {
        EXPECT_TRUE(result.ok()) << result.message.toStdString();
        EXPECT_EQ(storedQuantities(c.kind).size(), qsizetype(lines.size()));
    } else {
        EXPECT_EQ(result.status, TServiceResult::Refused);
        EXPECT_EQ(result.message, QString::fromUtf8(c.refusal));
    }
    expectOnHandMatchesRecount(QString::fromLatin1(c.name));
}

MORVANE_DB_ROWS(ExactFits, kFitCases);

} // namespace
