// What a requisition leaves of the value of a stock, and the question about a negative cost,
// without windows: the lines are costed and typed through the calculator as the requisition
// window does it, the window's own check is asked, then the save, which checks again under the
// stock locks. After every case the totals equal the recount of the live lines.
#include "BillTestSupport.h"

#include "Database.h"
#include "fun_InStore.h"
#include "fun_StockLine.h"
#include "fun_StockQuery.h"
#include "fun_indecrease.h"
#include "fun_move.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>

#include <functional>
#include <optional>
#include <vector>

using billtest::BillDbTest;

namespace {

// How a line's value comes about: costed from the stock as the quantity is typed, then a price
// or an amount typed over it (price editing on), or a cost given to the line straight (what a
// window that got round the keys would hand the save).
enum class Typed { Costed, Price, Amount, GivenCost };

struct TakenLine {
    const char *quantity;
    Typed typed;
    const char *text;
};

struct ValueRow {
    const char *name;
    double stockQuantity, stockAmount; // 002 in store room 01 before the bill
    bool negativeStock, editOutPrice, zeroStockBalance;
    // The lines first stored under L1 costed from stock, then changed to the lines below.
    bool change;
    std::vector<TakenLine> lines;
    const char *windowRefusal; // what the window says before the save; null when it lets it be saved
    const char *refusal;       // what the save says; null when it saves
    std::vector<double> costs; // saved: each line's stored f_cb
    double price;              // saved: the first line's stored f_dj
};

const ValueRow kValueRows[] = {
    {"whole_stock_at_the_price_it_is_worth",
     4,
     0.59,
     false,
     true,
     false,
     false,
     {{"4", Typed::Price, "0.1475"}},
     nullptr,
     nullptr,
     {0.59},
     0.1475},
    {"whole_stock_at_another_price_is_not_replaced_but_refused",
     4,
     0.59,
     false,
     true,
     false,
     false,
     {{"4", Typed::Price, "2.675"}},
     "材料“材料002”的库存数量为4、金额为0.59，出库后库存数量将为0、金额将为-10.11，请重新输入单价或金额！",
     "材料“材料002”的库存数量为4、金额为0.59，出库后库存数量将为0、金额将为-10.11，请重新输入单价或金额！",
     {},
     0},
    {"part_of_the_stock_at_a_typed_price_keeps_it_as_typed",
     4,
     0.59,
     false,
     true,
     false,
     false,
     {{"1", Typed::Price, "0.105"}},
     nullptr,
     nullptr,
     {0.11},
     0.105},
    {"more_value_than_on_hand_by_price",
     4,
     0.59,
     false,
     true,
     false,
     false,
     {{"1", Typed::Price, "411522630.04"}},
     "材料“材料002”的库存数量为4、金额为0.59，出库后库存数量将为3、金额将为-411522629.45，请重新输入单价或金额！",
     "材料“材料002”的库存数量为4、金额为0.59，出库后库存数量将为3、金额将为-411522629.45，请重新输入单价或金额！",
     {},
     0},
    {"more_value_than_on_hand_by_amount",
     4,
     0.59,
     false,
     true,
     false,
     false,
     {{"1", Typed::Amount, "5"}},
     "材料“材料002”的库存数量为4、金额为0.59，出库后库存数量将为3、金额将为-4.41，请重新输入单价或金额！",
     "材料“材料002”的库存数量为4、金额为0.59，出库后库存数量将为3、金额将为-4.41，请重新输入单价或金额！",
     {},
     0},
    {"price_editing_off_whole_stock_takes_its_value",
     4,
     0.59,
     false,
     false,
     false,
     false,
     {{"4", Typed::Costed, ""}},
     nullptr,
     nullptr,
     {0.59},
     0.1475},
    {"price_editing_off_part_of_the_stock_at_its_cost",
     4,
     0.59,
     false,
     false,
     false,
     false,
     {{"1", Typed::Costed, ""}},
     nullptr,
     nullptr,
     {0.15},
     0.1475},
    {"price_editing_off_a_cost_beyond_the_value_is_refused_by_the_save",
     4,
     0.59,
     false,
     false,
     false,
     false,
     {{"1", Typed::GivenCost, "5"}},
     nullptr,
     "材料“材料002”的库存数量为4、金额为0.59，出库后库存数量将为3、金额将为-4.41，请重新输入数量！",
     {},
     0},
    {"two_lines_take_the_whole_stock_between_them",
     4,
     0.59,
     false,
     false,
     false,
     false,
     {{"2", Typed::Costed, ""}, {"2", Typed::Costed, ""}},
     nullptr,
     nullptr,
     {0.30, 0.29},
     0.1475},
    {"negative_stock_allowed_more_than_on_hand_at_its_cost",
     4,
     0.59,
     true,
     false,
     false,
     false,
     {{"5", Typed::Costed, ""}},
     nullptr,
     nullptr,
     {0.74},
     0.1475},
    {"negative_stock_allowed_more_than_on_hand_below_its_cost",
     4,
     0.59,
     true,
     true,
     false,
     false,
     {{"5", Typed::Price, "0.1"}},
     "材料“材料002”的库存数量为4、金额为0.59，出库后库存数量将为-1、金额将为0.09，请重新输入单价或金额！",
     "材料“材料002”的库存数量为4、金额为0.59，出库后库存数量将为-1、金额将为0.09，请重新输入单价或金额！",
     {},
     0},
    {"negative_stock_not_allowed_more_than_on_hand",
     4,
     0.59,
     false,
     false,
     false,
     false,
     {{"5", Typed::Costed, ""}},
     "系统不允许负库存销售！",
     "材料“材料002”的库存数量为4 小于出库数量5，不能开单！",
     {},
     0},
    {"a_stock_unsound_before_is_issued_at_its_own_cost",
     4,
     -1,
     false,
     true,
     false,
     false,
     {{"1", Typed::Costed, ""}},
     nullptr,
     nullptr,
     {-0.25},
     -0.25},
    {"a_stock_unsound_before_is_not_pushed_further",
     4,
     -1,
     false,
     true,
     false,
     false,
     {{"1", Typed::Price, "0.1"}},
     "材料“材料002”的库存数量为4、金额为-1，出库后库存数量将为3、金额将为-1.1，请重新输入单价或金额！",
     "材料“材料002”的库存数量为4、金额为-1，出库后库存数量将为3、金额将为-1.1，请重新输入单价或金额！",
     {},
     0},
    {"a_balance_may_remain_at_zero_stock_where_allowed",
     4,
     0.59,
     false,
     true,
     true,
     false,
     {{"4", Typed::Price, "2.675"}},
     nullptr,
     nullptr,
     {10.70},
     2.675},
    {"a_changed_bill_is_credited_the_value_it_took",
     4,
     0.59,
     false,
     true,
     false,
     true,
     {{"4", Typed::Price, "0.2"}},
     "材料“材料002”的库存数量为4、金额为0.59，出库后库存数量将为0、金额将为-0.21，请重新输入单价或金额！",
     "材料“材料002”的库存数量为4、金额为0.59，出库后库存数量将为0、金额将为-0.21，请重新输入单价或金额！",
     {},
     0},
    {"a_changed_bill_at_the_price_the_stock_is_worth",
     4,
     0.59,
     false,
     true,
     false,
     true,
     {{"4", Typed::Price, "0.1475"}},
     nullptr,
     nullptr,
     {0.59},
     0.1475},
};

class StockBillCosts : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // Prices to four decimals, so that a price typed with three stays what it was.
        g_iPriceDecimals = 4;
    }
    // A calculator on the stock of store room 01 that costs a line from what the other lines
    // of the bill leave, as every stock bill window sets it up.
    static void prepare(TStockLineCalc &calc, ToutStoreRecords &lines)
    {
        calc.Store = QStringLiteral("01");
        calc.BillDate = QStringLiteral("20230110");
        calc.BillLines = [&lines] { return StockLineRefs(lines); };
    }
    // A line of 002 picked on the requisition numbered number, with its quantity typed.
    static ToutStoreRecord &typeLine(TStockLineCalc &calc, ToutStoreRecords &lines, const QString &number, const char *quantity,
                                     TStockLineCells &cells)
    {
        ToutStoreRecord &l = *lines.Add();
        l = outLine(number, "20230110", "01", "", "002", "", 0, 0);
        l.f_jldw1 = l.f_jldw;
        l.f_dwxh = 1;
        l.f_sl = l.f_bzsl = 0;
        l.f_bmbm = QStringLiteral("01");
        cells = TStockLineCells();
        EXPECT_TRUE(calc.ApplyQuantity(StockLineRef(l), cells, QString::fromLatin1(quantity)));
        return l;
    }
    // The lines of 002 a requisition stores, in line order: f_dj and f_cb.
    QList<QPair<double, double>> stored(const QString &number)
    {
        QList<QPair<double, double>> rows;
        QSqlQuery q = main().query(QStringLiteral("select f_dj,f_cb from tb202301_clck where f_djh=? and f_scbz='0' order by f_dnxh"),
                                   {number});
        while (q.next())
            rows.append({q.value(0).toDouble(), q.value(1).toDouble()});
        return rows;
    }
};

class OutStoreValueRule : public StockBillCosts {};

TEST_P(OutStoreValueRule, ALineNeverTurnsTheStocksValueAgainstItsQuantity)
{
    const ValueRow &row = mvtest::currentRow(kValueRows);
    g_bNegativeStock = row.negativeStock;
    g_bEditOutPrice = row.editOutPrice;
    g_bZeroStockBalance = row.zeroStockBalance;
    stockOf(row.stockQuantity, row.stockAmount);
    ASSERT_FALSE(HasFatalFailure());

    TStockLineCalc calc(slOutStore, MainConnection());
    TBillEditState edit;
    QString number = QStringLiteral("L2");
    if (row.change) {
        // Stored first as costed from the stock, then called up for change.
        ToutStoreRecords first;
        prepare(calc, first);
        TStockLineCells cells;
        for (const TakenLine &t : row.lines)
            typeLine(calc, first, QStringLiteral("L1"), t.quantity, cells);
        const TServiceResult saved = SaveOutStoreBill(MainConnection(), first, {});
        ASSERT_TRUE(saved.ok()) << saved.message.toStdString();
        number = QStringLiteral("L1");
        edit = TBillEditState(true, number, saved.stamp);
        calc.CreditStoredBill(MainConnection(), QStringLiteral("_clck"), number);
    }
    const QList<QPair<double, double>> before = stored(number);
    // The question about a cost below zero is asked by the window and tested on its own.
    edit.negativeCostAnswered = true;

    ToutStoreRecords lines;
    prepare(calc, lines);
    bool byWindow = true;
    for (const TakenLine &t : row.lines) {
        TStockLineCells cells;
        ToutStoreRecord &l = typeLine(calc, lines, number, t.quantity, cells);
        const QString text = QString::fromUtf8(t.text);
        switch (t.typed) {
        case Typed::Costed: break;
        case Typed::Price: ASSERT_TRUE(calc.ApplyPrice(StockLineRef(l), cells, text)); break;
        case Typed::Amount: ASSERT_TRUE(calc.ApplyAmount(StockLineRef(l), cells, text)); break;
        case Typed::GivenCost:
            l.f_cb = text.toDouble();
            byWindow = false;
            break;
        }
    }

    // What the window says before it saves: the stock of the lines, then what they leave of
    // its value.
    if (byWindow) {
        const QList<TStockLineRef> refs = StockLineRefs(lines);
        std::optional<QString> said;
        if (calc.FirstLineBeyondStock(refs) >= 0)
            said = NegativeStockRefusal();
        for (int i = 0; i < refs.size() && !said; ++i)
            said = calc.ValueRefusal(refs[i]);
        EXPECT_EQ(said.value_or(QString()), QString::fromUtf8(row.windowRefusal ? row.windowRefusal : ""));
    }

    // The save checks again under the stock locks, whatever the window said.
    const TServiceResult result = SaveOutStoreBill(MainConnection(), lines, edit);
    if (row.refusal) {
        EXPECT_EQ(result.status, TServiceResult::Refused);
        EXPECT_EQ(result.message, QString::fromUtf8(row.refusal));
        EXPECT_EQ(stored(number), before) << "nothing written";
    } else {
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
        const QList<QPair<double, double>> rows = stored(number);
        ASSERT_EQ(rows.size(), qsizetype(row.costs.size()));
        for (qsizetype i = 0; i < rows.size(); ++i)
            EXPECT_DOUBLE_EQ(rows[i].second, row.costs[size_t(i)]) << "line " << i;
        EXPECT_DOUBLE_EQ(rows[0].first, row.price);
    }
    expectOnHandMatchesRecount(QString::fromUtf8(row.name));
}

MORVANE_DB_ROWS(OutStoreValueRule, kValueRows);

// --- a negative cost

// A stock of 002 whose value went below zero (4 worth -1.00) costs each bill that takes from it
// at -0.25 a unit: the save refuses it until the user was asked and said yes. Then the value
// rule still judges what it leaves: a move's target (02, holding 2 worth 1.00) stays sound; a
// loss takes its share of the value below zero as the others do, leaving the stock nearer sound.
struct NegativeCostRow {
    const char *name;
    std::function<TServiceResult(TStockLineCalc &, const TBillEditState &)> save;
    TStockLineCalcKind kind;
    const char *table;
    const char *answeredRefusal; // what the save says once answered; null when it saves
};

// The bill of one line, 2 of it costed from the stock as the window costs it, saved.
template <class TRecords, class TRecord>
TServiceResult saveCosted(TStockLineCalc &calc, const TRecord &line, const TBillEditState &edit,
                          TServiceResult (*save)(mv::Connection &, const TRecords &, const TBillEditState &))
{
    TRecords r;
    TRecord &l = *r.Add();
    l = line;
    TStockLineCells cells;
    calc.ApplyQuantity(StockLineRef(l), cells, QStringLiteral("2"));
    return save(MainConnection(), r, edit);
}

TServiceResult saveRequisition(TStockLineCalc &calc, const TBillEditState &edit)
{
    return saveCosted(calc, BillDbTest::outLine(QStringLiteral("N1"), "20230110", "01", "", "002", "", 0, 0), edit, SaveOutStoreBill);
}

TServiceResult saveMove(TStockLineCalc &calc, const TBillEditState &edit)
{
    return saveCosted(calc, BillDbTest::moveLine(QStringLiteral("N1"), "20230110", "01", "", "02", "", "002", "", 0, 0), edit,
                      SaveMoveBill);
}

TServiceResult saveLoss(TStockLineCalc &calc, const TBillEditState &edit)
{
    // A loss: the direction gives the quantity its sign.
    return saveCosted(calc, BillDbTest::plLine(QStringLiteral("N1"), "20230110", "01", "", "002", "", -1, 0), edit, SaveProfitLossBill);
}

const NegativeCostRow kNegativeCostRows[] = {
    {"requisition", saveRequisition, slOutStore, "_clck", nullptr},
    {"move", saveMove, slMove, "_clyk", nullptr},
    {"loss", saveLoss, slProfitLoss, "_clsy", nullptr},
};

class NegativeCost : public StockBillCosts {};

TEST_P(NegativeCost, ABillCostedBelowZeroIsSavedOnlyOnceTheQuestionWasAnswered)
{
    const NegativeCostRow &row = mvtest::currentRow(kNegativeCostRows);
    stockOf(4, -1);
    TInStoreRecords target;
    *target.Add() = inLine(QStringLiteral("R2"), "20230102", "02", "", "002", "", 2, 1);
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), target, false, {}, false).ok());
    ASSERT_FALSE(HasFatalFailure());
    TStockLineCalc calc(row.kind, MainConnection());
    calc.Store = QStringLiteral("01");
    const QString rows = QStringLiteral("select count(*) from tb202301%1 where f_djh='N1'").arg(QString::fromLatin1(row.table));

    TBillEditState edit;
    const TServiceResult unasked = row.save(calc, edit);
    EXPECT_EQ(unasked.status, TServiceResult::Refused);
    EXPECT_EQ(unasked.message, QStringLiteral("材料“材料002”的成本是负值，未确认不能保存！"));
    EXPECT_EQ(count(rows), 0);
    expectOnHandMatchesRecount(QStringLiteral("refused"));

    edit.negativeCostAnswered = true;
    const TServiceResult answered = row.save(calc, edit);
    if (row.answeredRefusal) {
        EXPECT_EQ(answered.status, TServiceResult::Refused);
        EXPECT_EQ(answered.message, QString::fromUtf8(row.answeredRefusal));
        EXPECT_EQ(count(rows), 0);
        expectOnHandMatchesRecount(QStringLiteral("refused for its value"));
        return;
    }
    ASSERT_TRUE(answered.ok()) << answered.message.toStdString();
    EXPECT_EQ(count(rows), 1);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select f_dj from tb202301%1 where f_djh='N1'").arg(QString::fromLatin1(row.table))).toDouble(),
                     -0.25);
    expectOnHandMatchesRecount(QStringLiteral("saved"));
}

MORVANE_DB_ROWS(NegativeCost, kNegativeCostRows);

} // namespace
