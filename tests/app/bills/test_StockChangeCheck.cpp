// One stock check judges every change of stock alike, on both database kinds: the saves,
// changes and deletes of opening stock, in-store, requisition, move and profit-and-loss bills
// and the confirmation of an in-store bill. With negative stock off no change leaves a stock
// below zero; no change (but a new receipt, whose value is the goods' own) leaves a stock's
// value further against its quantity than it is; every refusal names its figures at their
// decimals. A refused change writes nothing, and after every row the totals are the recount of
// the opening stock and the live lines.
#include "BillTestSupport.h"

#include "fun_BillBrowse.h"
#include "fun_InStore.h"
#include "fun_InStoreConfirm.h"
#include "fun_StockGoodsInit.h"
#include "fun_indecrease.h"
#include "fun_move.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>
#include <vector>

using billtest::BillDbTest;
using billtest::kPeriod;

namespace {

// Requisitions, moves and profit-and-loss lines carry this date, after the receipts of 20230105
// and the opening stock of 20230101, so within a row goods come in on an earlier day than they go
// out.
const char *const kChangeDate = "20230110";

// One line of material (store room 01, position A unless a kind says where), its standard
// quantity and the value it gives or takes; a loss is given negative, as stored.
struct Fig {
    // Not owned: the text must outlive the Fig, which holds for literals and for the static codes
    // in seventy().
    const char *material;
    double quantity;
    // The worth of the whole line and not a unit price: {"001", 10, 100} is ten pieces worth 100
    // together.
    double amount;
};

// ADD_FAILURE records a failed setup step but does not stop the setup; the test body stops on it
// with ASSERT_FALSE(HasFailure()) before the change is tried.
void must(const TServiceResult &r, const char *what)
{
    if (!r.ok())
        ADD_FAILURE() << what << ": " << r.message.toStdString();
}

// A default state stands for a new bill, and number is then ignored; a change names the stored
// bill that the save replaces.
TBillEditState editing(bool change, const char *number)
{
    return change ? TBillEditState(true, QString::fromLatin1(number)) : TBillEditState();
}

// All lines go into one record set under one number and are judged as one bill. With change they
// replace the stored bill as a whole, so a changed bill must list its unaltered lines too. With
// awaiting the bill is saved for ConfirmInStoreBill to judge later.
TServiceResult inStore(const char *number, const std::vector<Fig> &lines, bool change = false, bool awaiting = false)
{
    TInStoreRecords r;
    for (const Fig &f : lines)
        *r.Add() = BillDbTest::inLine(QString::fromLatin1(number), "20230105", "01", "A", f.material, "", f.quantity, f.amount);
    return SaveInStoreBill(MainConnection(), r, false, editing(change, number), awaiting);
}

// One line of 002 at a position of store room 01: received, issued, moved to 02 (position
// A), lost (a negative quantity) or returned (a negative receipt).
TServiceResult receiveAt(const char *number, const char *position, double quantity, double amount, bool change = false)
{
    TInStoreRecords r;
    *r.Add() = BillDbTest::inLine(QString::fromLatin1(number), "20230105", "01", position, "002", "", quantity, amount);
    return SaveInStoreBill(MainConnection(), r, false, editing(change, number), false);
}
TServiceResult issueAt(const char *number, const char *position, double quantity, double amount)
{
    ToutStoreRecords r;
    *r.Add() = BillDbTest::outLine(QString::fromLatin1(number), kChangeDate, "01", position, "002", "", quantity, amount);
    return SaveOutStoreBill(MainConnection(), r, {});
}
TServiceResult moveFrom(const char *number, const char *position, double quantity, double amount)
{
    TmoveStoreRecords r;
    *r.Add() = BillDbTest::moveLine(QString::fromLatin1(number), kChangeDate, "01", position, "02", "A", "002", "", quantity, amount);
    return SaveMoveBill(MainConnection(), r, {});
}
// A move of 002 within store room 01 from one position to another; change saves it over M1.
TServiceResult moveWithin(const char *from, const char *to, double quantity, double amount, bool change = false)
{
    // The number is fixed at M1, so a row can hold one such move; a later change or delete must
    // name M1.
    TmoveStoreRecords r;
    *r.Add() = BillDbTest::moveLine(QStringLiteral("M1"), kChangeDate, "01", from, "01", to, "002", "", quantity, amount);
    return SaveMoveBill(MainConnection(), r, editing(change, "M1"));
}
TServiceResult loseAt(const char *number, const char *position, double quantity, double amount)
{
    TsyStoreRecords r;
    *r.Add() = BillDbTest::plLine(QString::fromLatin1(number), kChangeDate, "01", position, "002", "", quantity, amount);
    return SaveProfitLossBill(MainConnection(), r, {});
}

// 5 of 002 worth 10 at position A1, none at B1.
void fiveAtA1()
{
    // At 2 apiece, the position rows take 2 for 4 or 1 for 2, so the store room's value stays in
    // line with its quantity and the position alone decides.
    must(receiveAt("R1", "A1", 5, 10), "receipt at A1");
}

// The 5 at A1 moved to B1 (M1), then all issued from B1 (L1): the store room holds none.
void movedBetweenPositionsAndIssued()
{
    // Each step lives on the one before. A1 goes 5, 0, 0 and B1 goes 0, 5, 0, while the store room
    // holds 5, 5 and then 0. Undoing the move would therefore take from B1 goods that have already
    // left it.
    fiveAtA1();
    must(moveWithin("A1", "B1", 5, 10), "move from A1 to B1");
    must(issueAt("L1", "B1", 5, 10), "issue from B1");
}

// A requisition from the store room.
TServiceResult issue(const char *number, const char *store, const std::vector<Fig> &lines)
{
    // The store room is a parameter because some rows issue from 02, the target of a move, to
    // leave that side empty or below zero.
    ToutStoreRecords r;
    for (const Fig &f : lines)
        *r.Add() = BillDbTest::outLine(QString::fromLatin1(number), kChangeDate, store, "A", f.material, "", f.quantity, f.amount);
    return SaveOutStoreBill(MainConnection(), r, {});
}

// A move from 01 to 02.
TServiceResult move(const char *number, const std::vector<Fig> &lines, bool change = false)
{
    TmoveStoreRecords r;
    for (const Fig &f : lines)
        *r.Add() = BillDbTest::moveLine(QString::fromLatin1(number), kChangeDate, "01", "A", "02", "A", f.material, "", f.quantity,
                                        f.amount);
    return SaveMoveBill(MainConnection(), r, editing(change, number));
}

TServiceResult profitLoss(const char *number, const std::vector<Fig> &lines)
{
    // The sign of the quantity makes a line a surplus or a loss, and a quantity of 0 with an
    // amount changes the value alone; figures are passed on as given.
    TsyStoreRecords r;
    for (const Fig &f : lines)
        *r.Add() = BillDbTest::plLine(QString::fromLatin1(number), kChangeDate, "01", "A", f.material, "", f.quantity, f.amount);
    return SaveProfitLossBill(MainConnection(), r, {});
}

TServiceResult opening(const char *number, const std::vector<Fig> &lines, bool change = false)
{
    QList<TOpeningStockLine> l;
    for (const Fig &f : lines) {
        TOpeningStockLine o;
        o.openingDate = QStringLiteral("20230101");
        o.store = QStringLiteral("01");
        o.position = QStringLiteral("A");
        o.material = QString::fromLatin1(f.material);
        o.unit = QStringLiteral("个");
        // Fifteen significant digits keep a figure such as 0.3 as "0.3", without the tail of its
        // binary form; the default of six could cut longer figures.
        o.quantity = QString::number(f.quantity, 'g', 15);
        // The price is derived from the line's worth, 10 / 2 = 5 for instance, and a line without
        // quantity gets price 0 instead of a division by zero. Prices may not divide evenly: 0.5 /
        // 0.3 gives 1.66666666666667, so the amount is passed on its own as well.
        o.price = QString::number(f.quantity == 0 ? 0 : f.amount / f.quantity, 'g', 15);
        o.amount = QString::number(f.amount, 'g', 15);
        o.maker = QStringLiteral("ADMIN");
        l.append(o);
    }
    const QString bill = QString::fromLatin1(number);
    // The stamp is read just before the save, so it describes the bill as it is stored now. It is
    // built for new bills too, but handed over only for a change; the pointer to this local need
    // last only for the call.
    const TOpeningLoadedBill loaded{bill, OpeningStockStamp(MainConnection(), kPeriod, bill)};
    // In batch mode, as the recount counts it: the batch totals hold opening stock too.
    return SaveOpeningStock(MainConnection(), kPeriod, bill, l, true, change ? &loaded : nullptr);
}

TServiceResult removeOpening(const char *number)
{
    // The stamp is taken afresh here as well, so a row can delete the bill right after its setup
    // without keeping anything from the save.
    const QString bill = QString::fromLatin1(number);
    return DeleteOpeningBill(MainConnection(), kPeriod, {bill, OpeningStockStamp(MainConnection(), kPeriod, bill)}, true);
}

TServiceResult removeBill(TBillKind kind, const char *number)
{
    // Serves in-store, move and profit-and-loss bills by their kind; opening stock has its own
    // path through removeOpening().
    return DeleteBrowsedBill(MainConnection(), kind, kPeriod, QString::fromLatin1(number), g_sOperatorCode);
}

// Seventy materials, M001 to M070, each quantity worth amount: more than a store room's few
// (the check then reads the store room whole).
std::vector<Fig> seventy(double quantity, double amount)
{
    // Static, and filled once by the lambda called on the spot: the Figs returned point into these
    // byte arrays, so the arrays must outlive every call. Local ones would leave the pointers
    // dangling.
    static const std::vector<QByteArray> codes = [] {
        std::vector<QByteArray> c;
        // Padding to three digits turns 7 into M007 and 70 into M070, so the codes sort in the
        // order of their numbers.
        for (int i = 1; i <= 70; ++i)
            c.push_back(QByteArray("M") + QByteArray::number(i).rightJustified(3, '0'));
        return c;
    }();
    std::vector<Fig> lines;
    for (const QByteArray &code : codes)
        lines.push_back({code.constData(), quantity, amount});
    return lines;
}

// What came before the change, then the change; refusal null where it is done.
struct ChangeRow {
    const char *name;
    // Called without a test for null, so a row that needs no setup gives an empty lambda. Both
    // steps are plain function pointers, which means their lambdas can capture nothing.
    void (*before)();
    TServiceResult (*change)();
    // Compared with the whole message, so wording, figures and decimals must all match. The
    // closing words tell the paths apart: a new bill short of quantity ends in 不能开单, a change in
    // 不能保存, a delete in 不能删除 and a confirmation in 不能审核.
    const char *refusal;
    // In force during the setup too, since some rows must first issue goods that are not there.
    bool negativeStock = false;
    // Lets value remain where the quantity is zero. It is set after the setup and so bears on the
    // change alone.
    bool zeroStockBalance = false;
    // Set before the setup, so that quantities such as 0.1234 are saved at the decimals they are
    // later judged by.
    int quantityDecimals = 2;
    bool usePosition = false;
};

// 001 0.3 worth 0.30 and 002 2 worth 10 of opening stock, all of it issued.
void openingAllIssued()
{
    // The opening stock must come first for the issue to have goods to take. Both materials end at
    // quantity 0 and value 0, so any later lowering of O1 falls short.
    must(opening("O1", {{"001", 0.3, 0.3}, {"002", 2, 10}}), "opening");
    must(issue("L1", "01", {{"001", 0.3, 0.3}, {"002", 2, 10}}), "issue");
}

// 16 received in two lines, 14 issued: 2 worth 19.50 left.
void receivedAndIssued()
{
    // The receipt is worth 160.50 and the issue takes 141, slightly more than 14 sixteenths of it;
    // that difference is what later shows up as value without quantity.
    must(inStore("R1", {{"001", 6, 60}, {"001", 10, 100.5}}), "receipt");
    must(issue("L1", "01", {{"001", 14, 141}}), "issue");
}

// 10 of 002 worth 10 received.
void tenWorthTen()
{
    must(inStore("R1", {{"002", 10, 10}}), "receipt");
}

// 10 moved from 01 to 02 at 100, all of it issued at 02.
void movedAndIssued()
{
    // Each step needs the one before. At the end both store rooms hold nothing, but M1 still
    // stands as the bill that emptied one and filled the other.
    must(inStore("R1", {{"001", 10, 100}}), "receipt");
    must(move("M1", {{"001", 10, 100}}), "move");
    must(issue("L1", "02", {{"001", 10, 100}}), "issue");
}

// Designated initialisers must follow the order of the fields, and settings left out keep their
// defaults: no negative stock, no balance at zero, two decimals, no positions.
const ChangeRow kChangeRows[] = {
    // Opening stock.
    {.name = "opening_lowered_below_what_was_issued",
     .before = openingAllIssued,
     .change =
         [] {
             // 001 goes from 0.3 to 0.2 with nothing left in stock, so the change would take 0.1
             // from 0. 002 is listed again unchanged.
             return opening("O1", {{"001", 0.2, 0.2}, {"002", 2, 10}}, true);
         },
     .refusal = "材料“材料001”的库存数量为0 小于减少数量0.1，不能保存！"},
    {.name = "opening_other_line_lowered_below_what_was_issued",
     .before = openingAllIssued,
     .change =
         [] {
             // Here the first line is unchanged and the second falls from 2 to 1, which shows that
             // the check does not stop at the first material.
             return opening("O1", {{"001", 0.3, 0.3}, {"002", 1, 5}}, true);
         },
     .refusal = "材料“材料002”的库存数量为0 小于减少数量1，不能保存！"},
    {.name = "opening_deleted_after_issues",
     .before = openingAllIssued,
     .change = [] { return removeOpening("O1"); },
     .refusal = "材料“材料001”的库存数量为0 小于删除数量0.3，不能删除！"},
    {.name = "opening_lowered_within_what_is_left",
     .before =
         [] {
             // 0.3 less 0.1 leaves 0.2 in stock, so lowering the opening by 0.1 still leaves 0.1
             // worth 0.1.
             must(opening("O1", {{"001", 0.3, 0.3}, {"002", 2, 10}}), "opening");
             must(issue("L1", "01", {{"001", 0.1, 0.1}}), "issue");
         },
     .change =
         [] {
             return opening("O1", {{"001", 0.2, 0.2}, {"002", 2, 10}}, true);
         },
     .refusal = nullptr},
    {.name = "opening_value_raised_after_all_was_issued",
     .before = openingAllIssued,
     .change =
         [] {
             // The quantity stays at 0.3 while the value rises from 0.3 to 0.5. The extra 0.2
             // would rest on a stock of zero, so the value is what refuses it.
             return opening("O1", {{"001", 0.3, 0.5}, {"002", 2, 10}}, true);
         },
     .refusal = "材料“材料001”的库存数量为0、金额为0，保存后库存数量将为0、金额将为0.2，不能保存！"},
    {.name = "opening_lowered_below_what_was_issued_where_negative_stock_is_allowed",
     .before = openingAllIssued,
     .change =
         [] {
             // Leaves -0.1 worth -0.1: below zero, but with value and quantity on the same side,
             // which is what the setting allows.
             return opening("O1", {{"001", 0.2, 0.2}, {"002", 2, 10}}, true);
         },
     .refusal = nullptr,
     .negativeStock = true},
    {.name = "opening_deleted_after_issues_where_negative_stock_is_allowed",
     .before = openingAllIssued,
     .change = [] { return removeOpening("O1"); },
     .refusal = nullptr,
     .negativeStock = true},

    // In-store.
    {.name = "in_store_lowered_after_issues_leaves_value_without_quantity",
     .before = receivedAndIssued,
     .change =
         [] {
             // The bill falls from 16 worth 160.50 to 14 worth 140.40 and so takes back 2 worth
             // 20.10. The 2 in stock suffice, but their 19.50 do not: 19.50 - 20.10 = -0.60 at
             // quantity 0.
             return inStore("R1", {{"001", 6, 60}, {"001", 8, 80.4}}, true);
         },
     .refusal = "材料“材料001”的库存数量为2、金额为19.5，保存后库存数量将为0、金额将为-0.6，不能保存！"},
    {.name = "in_store_deleted_after_issues",
     .before = receivedAndIssued,
     .change = [] { return removeBill(bkInStore, "R1"); },
     .refusal = "材料“材料001”的库存数量为2 小于删除数量16，不能删除！"},
    {.name = "in_store_deleted_leaves_value_without_quantity",
     .before =
         [] {
             // 14 worth 148 less 10 worth 102 leaves 4 worth 46. Deleting R2 takes 4 worth 48, so
             // the quantity comes out at 0 and the value at -2.
             must(inStore("R1", {{"001", 10, 100}}), "receipt");
             must(inStore("R2", {{"001", 4, 48}}), "receipt");
             must(issue("L1", "01", {{"001", 10, 102}}), "issue");
         },
     .change = [] { return removeBill(bkInStore, "R2"); },
     .refusal = "材料“材料001”的库存数量为4、金额为46，删除后库存数量将为0、金额将为-2，不能删除！"},
    {.name = "in_store_lowered_within_what_is_left",
     .before =
         [] {
             must(inStore("R1", {{"001", 10, 100}}), "receipt");
             must(issue("L1", "01", {{"001", 4, 40}}), "issue");
         },
     .change =
         [] {
             return inStore("R1", {{"001", 8, 80}}, true);
         },
     .refusal = nullptr},
    {.name = "in_store_lowered_by_a_sum_of_fractions_names_it_at_its_decimals",
     .before =
         [] {
             // Two stored lines give way to one, so the fall is found from the material's sums:
             // 0.02 + 0.12 - 0.13. In doubles such a sum is not exactly 0.01, yet the message must
             // say 0.01.
             must(inStore("R1", {{"001", 0.02, 0.2}, {"001", 0.12, 1.2}}), "receipt");
             must(issue("L1", "01", {{"001", 0.14, 1.4}}), "issue");
         },
     .change =
         [] {
             return inStore("R1", {{"001", 0.13, 1.3}}, true);
         },
     .refusal = "材料“材料001”的库存数量为0 小于减少数量0.01，不能保存！"},
    {.name = "in_store_lowered_by_a_sum_of_fractions_at_four_decimals",
     .before =
         [] {
             // 0.1234 + 0.0567 = 0.1801 falls to 0.18 while the value stays 1.80. The missing
             // 0.0001 exists only at four decimals; at two it would round away.
             must(inStore("R1", {{"001", 0.1234, 1.23}, {"001", 0.0567, 0.57}}), "receipt");
             must(issue("L1", "01", {{"001", 0.1801, 1.8}}), "issue");
         },
     .change =
         [] {
             return inStore("R1", {{"001", 0.18, 1.8}}, true);
         },
     .refusal = "材料“材料001”的库存数量为0 小于减少数量0.0001，不能保存！",
     .quantityDecimals = 4},
    {.name = "in_store_of_seventy_materials_lowered_after_issues",
     .before =
         [] {
             // Only M070, the last code, is issued. The other 69 can give up half their quantity,
             // so the refusal has to find the single short material among all of them.
             must(inStore("R1", seventy(1, 10)), "receipt");
             must(issue("L1", "01", {{"M070", 1, 10}}), "issue");
         },
     .change = [] { return inStore("R1", seventy(0.5, 5), true); },
     .refusal = "材料“材料M070”的库存数量为0 小于减少数量0.5，不能保存！"},
    {.name = "new_in_store_return_beyond_the_stock",
     .before =
         [] {
             must(inStore("R1", {{"001", 2, 20}}), "receipt");
         },
     .change =
         [] {
             // A return is a negative receipt; the message names the quantity taken as a positive
             // 5.
             return inStore("R2", {{"001", -5, -50}});
         },
     .refusal = "材料“材料001”的库存数量为2 小于减少数量5，不能开单！"},
    {.name = "confirmation_of_a_return_beyond_the_stock",
     .before =
         [] {
             must(inStore("R1", {{"001", 2, 20}}), "receipt");
             // This save must succeed although it returns 5 of 2: a bill awaiting confirmation is
             // not held against the stock until it is confirmed.
             must(inStore("R2", {{"001", -5, -50}}, false, true), "receipt awaiting confirmation");
         },
     .change = [] { return ConfirmInStoreBill(MainConnection(), kPeriod, QStringLiteral("R2"), QStringLiteral("ADMIN"), {}); },
     .refusal = "材料“材料001”的库存数量为2 小于减少数量5，不能审核！"},

    // A new receipt's line that takes (a return) is judged as a requisition's: for its
    // quantity and for the value it leaves, whatever the negative stock setting; lines that
    // give bring the goods' own value.
    {.name = "new_in_store_return_leaves_value_at_no_quantity",
     .before = tenWorthTen,
     .change =
         [] {
             // The quantity is covered, but 10 worth 10 less 10 worth 5 leaves a value of 5 on
             // nothing.
             return inStore("R2", {{"002", -10, -5}});
         },
     .refusal = "材料“材料002”的库存数量为10、金额为10，减少后库存数量将为0、金额将为5，不能保存！"},
    {.name = "new_in_store_return_leaves_value_against_quantity",
     .before =
         [] {
             must(inStore("R1", {{"002", 4, 9}}), "receipt");
         },
     .change =
         [] {
             return inStore("R2", {{"002", -2, -12}});
         },
     .refusal = "材料“材料002”的库存数量为4、金额为9，减少后库存数量将为2、金额将为-3，不能保存！"},
    {.name = "new_in_store_return_leaves_value_against_quantity_where_negative_stock_is_allowed",
     .before =
         [] {
             must(inStore("R1", {{"002", 4, 9}}), "receipt");
         },
     .change =
         [] {
             // 4 - 6 = -2 in quantity but 9 - 5 = 4 in value. Negative stock permits the first,
             // not a value of the opposite sign.
             return inStore("R2", {{"002", -6, -5}});
         },
     .refusal = "材料“材料002”的库存数量为4、金额为9，减少后库存数量将为-2、金额将为4，不能保存！",
     .negativeStock = true},
    {.name = "new_in_store_receipt_and_return_of_one_material_leave_value_at_no_quantity",
     .before = tenWorthTen,
     .change =
         [] {
             // The receipt lifts the stock to 15 worth 60 and the return takes 15 worth 10,
             // leaving 0 worth 50. The message gives the stock before the bill, 10 worth 10, and
             // the figures after both lines.
             return inStore("R2", {{"002", 5, 50}, {"002", -15, -10}});
         },
     .refusal = "材料“材料002”的库存数量为10、金额为10，减少后库存数量将为0、金额将为50，不能保存！"},
    {.name = "new_in_store_return_at_the_stock_cost",
     .before = tenWorthTen,
     .change =
         [] {
             return inStore("R2", {{"002", -4, -4}});
         },
     .refusal = nullptr},
    {.name = "new_in_store_return_leaves_a_balance_where_one_may_remain",
     .before = tenWorthTen,
     .change =
         [] {
             return inStore("R2", {{"002", -10, -5}});
         },
     .refusal = nullptr,
     .zeroStockBalance = true},
    {.name = "new_in_store_receipt_brings_its_own_value_to_a_stock_below_zero",
     .before =
         [] {
             // The stock stands at -2 worth -20, and the receipt brings it to 0 worth 10. That
             // would be refused for a line that takes, but passes here because the line gives.
             must(issue("L1", "01", {{"002", 2, 20}}), "issue before any stock");
         },
     .change =
         [] {
             return inStore("R2", {{"002", 2, 30}});
         },
     .refusal = nullptr,
     .negativeStock = true},
    // A line of value alone (a supplier's credit) takes value: judged for what it leaves.
    {.name = "new_in_store_credit_of_value_alone_leaves_value_against_quantity",
     .before = tenWorthTen,
     .change =
         [] {
             return inStore("R2", {{"002", 0, -15}});
         },
     .refusal = "材料“材料002”的库存数量为10、金额为10，减少后库存数量将为10、金额将为-5，不能保存！"},
    {.name = "new_in_store_credit_of_value_alone_beside_a_receipt_of_the_same_material",
     .before = tenWorthTen,
     .change =
         [] {
             // Both lines count towards the result: quantity 10 + 5 = 15 and value 10 + 5 - 20 =
             // -5.
             return inStore("R2", {{"002", 5, 5}, {"002", 0, -20}});
         },
     .refusal = "材料“材料002”的库存数量为10、金额为10，减少后库存数量将为15、金额将为-5，不能保存！"},
    {.name = "new_in_store_credit_of_value_alone_within_the_stock_value",
     .before = tenWorthTen,
     .change =
         [] {
             return inStore("R2", {{"002", 0, -4}});
         },
     .refusal = nullptr},
    {.name = "new_in_store_amount_against_its_quantity",
     .before = [] {},
     .change =
         [] {
             // The line contradicts itself, so it is refused with no stock needed and named by its
             // place in the bill.
             return inStore("R2", {{"002", 5, -5}});
         },
     .refusal = "第1行材料“材料002”的数量为5、金额为-5，金额与数量的正负不一致，请重新输入金额！"},
    {.name = "new_in_store_return_with_an_amount_against_its_quantity",
     .before = tenWorthTen,
     .change =
         [] {
             return inStore("R2", {{"002", 1, 1}, {"002", -1, 0.5}});
         },
     .refusal = "第2行材料“材料002”的数量为-1、金额为0.5，金额与数量的正负不一致，请重新输入金额！"},
    {.name = "changed_in_store_line_with_an_amount_against_its_quantity",
     .before = tenWorthTen,
     .change =
         [] {
             return inStore("R1", {{"002", 10, -10}}, true);
         },
     .refusal = "第1行材料“材料002”的数量为10、金额为-10，金额与数量的正负不一致，请重新输入金额！"},
    {.name = "confirmation_of_a_return_leaving_value_at_no_quantity",
     .before =
         [] {
             // The refusal still quotes 10 worth 10 after R2 is saved, so the awaiting return has
             // not yet touched the stock.
             tenWorthTen();
             must(inStore("R2", {{"002", -10, -5}}, false, true), "return awaiting confirmation");
         },
     .change = [] { return ConfirmInStoreBill(MainConnection(), kPeriod, QStringLiteral("R2"), QStringLiteral("ADMIN"), {}); },
     .refusal = "材料“材料002”的库存数量为10、金额为10，减少后库存数量将为0、金额将为5，不能审核！"},
    {.name = "confirmation_of_a_return_leaving_value_against_quantity_where_negative_stock_is_allowed",
     .before =
         [] {
             // Confirmation would leave 10 - 12 = -2 worth 10 - 6 = 4, signs apart, which the
             // negative stock setting does not excuse.
             tenWorthTen();
             must(inStore("R2", {{"002", -12, -6}}, false, true), "return awaiting confirmation");
         },
     .change = [] { return ConfirmInStoreBill(MainConnection(), kPeriod, QStringLiteral("R2"), QStringLiteral("ADMIN"), {}); },
     .refusal = "材料“材料002”的库存数量为10、金额为10，减少后库存数量将为-2、金额将为4，不能审核！",
     .negativeStock = true},
    {.name = "confirmation_of_a_return_at_the_stock_cost",
     .before =
         [] {
             tenWorthTen();
             must(inStore("R2", {{"002", -10, -10}}, false, true), "return awaiting confirmation");
         },
     .change = [] { return ConfirmInStoreBill(MainConnection(), kPeriod, QStringLiteral("R2"), QStringLiteral("ADMIN"), {}); },
     .refusal = nullptr},

    // Store positions in use: a line takes no more than its position holds; the value stays
    // the store room's.
    {.name = "requisition_from_an_empty_position",
     .before = fiveAtA1,
     .change = [] { return issueAt("L1", "B1", 5, 10); },
     .refusal = "材料“材料002”在仓位“B1”的库存数量为0 小于出库数量5，不能开单！",
     .usePosition = true},
    {.name = "move_from_an_empty_position",
     .before = fiveAtA1,
     .change = [] { return moveFrom("M1", "B1", 2, 4); },
     .refusal = "材料“材料002”在仓位“B1”的库存数量为0 小于移库数量2，不能开单！",
     .usePosition = true},
    {.name = "loss_at_an_empty_position",
     .before = fiveAtA1,
     .change = [] { return loseAt("P1", "B1", -1, -2); },
     .refusal = "材料“材料002”在仓位“B1”的库存数量为0 小于损耗数量1，不能开单！",
     .usePosition = true},
    {.name = "new_in_store_return_at_an_empty_position",
     .before = fiveAtA1,
     .change = [] { return receiveAt("R2", "B1", -1, -2); },
     .refusal = "材料“材料002”在仓位“B1”的库存数量为0 小于减少数量1，不能开单！",
     .usePosition = true},
    {.name = "in_store_moved_to_another_position_after_its_position_issued",
     .before =
         [] {
             // Saving R1 at B1 leaves the store room's total as it was, but takes the 5 from A1,
             // where they have already been issued; only the check by position can see this.
             fiveAtA1();
             must(issueAt("L1", "A1", 5, 10), "issue from A1");
         },
     .change = [] { return receiveAt("R1", "B1", 5, 10, true); },
     .refusal = "材料“材料002”在仓位“A1”的库存数量为0 小于减少数量5，不能保存！",
     .usePosition = true},
    {.name = "requisition_from_its_position_at_the_store_room_cost",
     .before =
         [] {
             // The store room holds 10 worth 30, so 5 cost 15, although the 5 at B1 came in for
             // 20. The position limits the quantity and the store room sets the value.
             fiveAtA1();
             must(receiveAt("R2", "B1", 5, 20), "receipt at B1");
         },
     .change = [] { return issueAt("L1", "B1", 5, 15); },
     .refusal = nullptr,
     .usePosition = true},
    // A move's two sides each have their position: what it took from A1 and gave to B1 is
    // judged there, where the store room's stock stays as it is.
    {.name = "move_between_positions_deleted_after_its_target_position_issued",
     .before = movedBetweenPositionsAndIssued,
     .change = [] { return removeBill(bkMove, "M1"); },
     .refusal = "材料“材料002”在仓位“B1”的库存数量为0 小于删除数量5，不能删除！",
     .usePosition = true},
    {.name = "move_between_positions_lowered_after_its_target_position_issued",
     .before = movedBetweenPositionsAndIssued,
     .change = [] { return moveWithin("A1", "B1", 1, 2, true); },
     .refusal = "材料“材料002”在仓位“B1”的库存数量为0 小于减少数量4，不能保存！",
     .usePosition = true},
    {.name = "requisition_from_another_position_where_positions_are_not_in_use",
     .before = fiveAtA1,
     .change = [] { return issueAt("L1", "B1", 5, 10); },
     .refusal = nullptr},

    // Move.
    {.name = "move_lines_taking_the_whole_quantity_and_more_than_its_value",
     .before =
         [] {
             // The three lines take 0.1 + 0.2 + 0.7 = 1, the whole quantity, and 0.02 + 0.03 +
             // 0.11 = 0.16 of a value of 0.15. Only their sum shows the missing 0.01.
             must(inStore("R1", {{"001", 1, 0.15}}), "receipt");
         },
     .change =
         [] {
             return move("M1", {{"001", 0.1, 0.02}, {"001", 0.2, 0.03}, {"001", 0.7, 0.11}});
         },
     .refusal = "材料“材料001”的库存数量为1、金额为0.15，移库后库存数量将为0、金额将为-0.01，请重新输入数量！"},
    {.name = "move_leaves_its_target_with_value_without_quantity",
     .before =
         [] {
             must(inStore("R1", {{"001", 10, 100}}), "receipt");
             // Puts 02 at -2 worth -20, for which the row needs negative stock. The move brings 2
             // worth 22 and leaves 0 worth 2 there; the refusal quotes the target, since 01 keeps
             // a sound 8 worth 78.
             must(issue("L1", "02", {{"001", 2, 20}}), "issue before any stock");
         },
     .change =
         [] {
             return move("M1", {{"001", 2, 22}});
         },
     .refusal = "材料“材料001”的库存数量为-2、金额为-20，保存后库存数量将为0、金额将为2，不能保存！",
     .negativeStock = true},
    {.name = "move_changed_after_its_target_issued",
     .before = movedAndIssued,
     .change =
         [] {
             // The refusal gives 01 as 10 worth 100, the stock with the old M1 taken back. The new
             // line takes 10 worth 95 and would strand 5 at the source.
             return move("M1", {{"001", 10, 95}}, true);
         },
     .refusal = "材料“材料001”的库存数量为10、金额为100，移库后库存数量将为0、金额将为5，请重新输入数量！"},
    {.name = "move_deleted_after_its_target_issued",
     .before = movedAndIssued,
     .change = [] { return removeBill(bkMove, "M1"); },
     .refusal = "材料“材料001”的库存数量为0 小于删除数量10，不能删除！"},

    // Profit and loss.
    {.name = "loss_lines_taking_the_whole_quantity_but_not_its_value",
     .before =
         [] {
             // Three times 0.33 is 0.99, so rounding each line by itself leaves 0.01 on a quantity
             // of zero.
             must(inStore("R1", {{"001", 3, 1}}), "receipt");
         },
     .change =
         [] {
             return profitLoss("P1", {{"001", -1, -0.33}, {"001", -1, -0.33}, {"001", -1, -0.33}});
         },
     .refusal = "材料“材料001”的库存数量为3、金额为1，损耗后库存数量将为0、金额将为0.01，请重新输入数量！"},
    {.name = "surplus_deleted_after_issues",
     .before =
         [] {
             // The surplus is the only source of this stock, so once it is issued there is nothing
             // for the delete to take back.
             must(profitLoss("P0", {{"001", 5, 50}}), "surplus");
             must(issue("L1", "01", {{"001", 5, 50}}), "issue");
         },
     .change = [] { return removeBill(bkProfitLoss, "P0"); },
     .refusal = "材料“材料001”的库存数量为0 小于删除数量5，不能删除！"},
    {.name = "surplus_of_value_alone_at_no_stock",
     .before = [] {},
     .change =
         [] {
             // No quantity comes with the 2.5 and none is in stock to carry it; the next row makes
             // the same change with a balance allowed at zero.
             return profitLoss("P1", {{"001", 0, 2.5}});
         },
     .refusal = "材料“材料001”的库存数量为0、金额为0，保存后库存数量将为0、金额将为2.5，不能保存！"},
    {.name = "surplus_of_value_alone_where_a_balance_may_remain_at_no_stock",
     .before = [] {},
     .change =
         [] {
             return profitLoss("P1", {{"001", 0, 2.5}});
         },
     .refusal = nullptr,
     .zeroStockBalance = true},
};

class StockChangeCheck : public BillDbTest {
protected:
    // The opening lines as stored, for a refused change to leave as they were.
    QStringList openingRows()
    {
        QStringList rows;
        // The fixed order makes two readings comparable line by line. The table is that of January
        // 2023, the month of the opening date used in opening().
        QSqlQuery q = main().query(QStringLiteral("select f_djh,f_dnxh,f_clbm,f_sl,f_je from tb202301_clkccsh order by f_djh,f_dnxh"));
        while (q.next())
            rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                q.value(4).toString()}
                        .join(QLatin1Char('|'));
        return rows;
    }
};

TEST_P(StockChangeCheck, NoChangeLeavesAStockBelowZeroOrItsValueFurtherAgainstItsQuantity)
{
    // Picks the row for this run from the same array that is handed to the registration at the end
    // of the file.
    const ChangeRow &row = mvtest::currentRow(kChangeRows);
    g_bNegativeStock = row.negativeStock;
    g_iQtyDecimals = row.quantityDecimals;
    row.before();
    // Without this stop, a setup step that failed would let the change be judged against the wrong
    // stock, and a refusal could match or miss by accident.
    ASSERT_FALSE(HasFailure());
    // These two are set only now, so the setup is not judged by them; the change and the checks
    // after it are.
    g_bZeroStockBalance = row.zeroStockBalance;
    g_bUsePosition = row.usePosition;
    // Both readings belong between setup and change: earlier they would count the setup's own
    // bills as a difference, later they would hide what the change wrote.
    const billtest::Snapshot before = snapshot(true);
    const QStringList openingBefore = openingRows();

    const TServiceResult r = row.change();
    // A null refusal means the change must go through. Otherwise the status, the exact message and
    // the untouched data are checked together, as a refusal that had already written something
    // would still carry the right text.
    if (row.refusal) {
        EXPECT_EQ(r.status, TServiceResult::Refused);
        EXPECT_EQ(r.message, QString::fromUtf8(row.refusal));
        expectSame(before, snapshot(true), 0, false, QStringLiteral("refused"));
        EXPECT_EQ(openingRows(), openingBefore);
    } else {
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
    }
    // Runs after refused and completed changes alike, with the row's name to tell which one left
    // totals that differ from the recount.
    expectOnHandMatchesRecount(QString::fromUtf8(row.name));
}

} // namespace

// Must name the same array that currentRow() reads in the test body, or the runs and the rows
// would no longer correspond.
MORVANE_DB_ROWS(StockChangeCheck, kChangeRows);
