// Every figure cell of the opening windows, as each window names them (FigureEntries), swept by
// keys alone on a new bill and on a bill called up with 修改: a figure typed over what the cell
// holds, a text that is no figure (then the cell emptied and left, which keeps what it held), a
// large figure, a half one decimal beyond the cell's kind and Enter passing through; then
// Ctrl+S, and the stored row is compared with what was left.
// The rows are made from the windows' own column definitions, so a figure column added later
// is swept without a line of this test.
#include "OpeningEntryKeys.h"

#include "KeyBurst.h"

#include "frm_DuesInit.h"
#include "frm_InTransitGoodsInit.h"
#include "frm_StockGoodsInit.h"
#include "frm_ValuationGoodsInit.h"
#include "fun_FigureEntry.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <string>
#include <vector>

using namespace openingtest;

namespace {

enum class Bill { New, CalledUp };
enum class Case { TypedOver, NotAFigure, Large, HalfBeyond, PassedWithEnter };

struct SweepRow {
    std::string name;
    Window window;
    Bill bill;
    TFigureEntry cell;
    Case what;
};

const char *kindName(DecimalKind kind)
{
    switch (kind) {
    case DecimalKind::Quantity: return "quantity";
    case DecimalKind::Price: return "price";
    case DecimalKind::TaxPrice: return "tax_price";
    case DecimalKind::Amount: return "amount";
    case DecimalKind::None: return "whole";
    }
    return "";
}

const std::vector<SweepRow> &sweepRows()
{
    static const std::vector<SweepRow> rows = [] {
        const struct {
            const char *name;
            Window window;
            QList<TFigureEntry> cells;
        } windows[] = {
            {"stock", Window::Stock, TfrmStockGoodsInit::FigureColumns(false)},
            {"stock_batch", Window::StockBatch, TfrmStockGoodsInit::FigureColumns(true)},
            {"payables", Window::Payables, TfrmOpeningBill::FigureColumns(TfrmDuesInit::Columns())},
            {"in_transit", Window::InTransit, TfrmOpeningBill::FigureColumns(TfrmInTransitGoodsInit::Columns())},
            {"valued", Window::Valued, TfrmOpeningBill::FigureColumns(TfrmValuationGoodsInit::Columns())},
        };
        const struct {
            const char *name;
            Bill bill;
        } bills[] = {{"new", Bill::New}, {"called_up", Bill::CalledUp}};
        const struct {
            const char *name;
            Case what;
        } cases[] = {{"typed_over", Case::TypedOver},
                     {"not_a_figure", Case::NotAFigure},
                     {"large", Case::Large},
                     {"half_beyond", Case::HalfBeyond},
                     {"passed_with_enter", Case::PassedWithEnter}};
        std::vector<SweepRow> r;
        for (const auto &w : windows)
            for (const auto &b : bills)
                for (const TFigureEntry &cell : w.cells)
                    for (const auto &c : cases)
                        r.push_back({std::string(w.name) + "_" + b.name + "_col" + std::to_string(cell.column) + "_" + kindName(cell.kind)
                                         + "_" + c.name,
                                     w.window, b.bill, cell, c.what});
        return r;
    }();
    return rows;
}

class OpeningTypedSweep : public OpeningEntryTest {
protected:
    // What the line holds once the figure typed went into the cell: the stock keeps its
    // amount the quantity times the price, and an amount typed gives the price.
    static Figures afterTyping(Window w, Figures f, int column, double typed)
    {
        using S = TfrmStockGoodsInit;
        f[column] = typed;
        if (!isStock(w) || column == S::colShelfLife)
            return f;
        if (column == S::colAmount)
            f[S::colPrice] = RoundTo(typed / f[S::colQuantity], DecimalKind::Price);
        else
            f[S::colAmount] = RoundTo(f[S::colQuantity] * f[S::colPrice], DecimalKind::Amount);
        return f;
    }

    // A figure one decimal beyond the kind, ending in a half: "1.005" at two decimals.
    static QString halfBeyond(DecimalKind kind)
    {
        const int decimals = DecimalsOf(kind);
        return decimals <= 0 ? QStringLiteral("2.5")
                             : QStringLiteral("1.") + QString(decimals - 1, QLatin1Char('0')) + QStringLiteral("05");
    }
    // A figure typed over what the cell holds, one for each kind of cell.
    static QString overFigure(Window w, int column)
    {
        if (isStock(w) && column == TfrmStockGoodsInit::colAmount)
            return QStringLiteral("9");
        if (isStock(w) && column == TfrmStockGoodsInit::colShelfLife)
            return QStringLiteral("45");
        return QStringLiteral("7");
    }
};

TEST_P(OpeningTypedSweep, WhatIsTypedIsStored)
{
    const SweepRow &row = mvtest::currentRow(sweepRows());
    if (row.bill == Bill::CalledUp)
        storeLine(row.window);
    ASSERT_FALSE(HasFatalFailure());
    TOpeningEntryWindow *f = open(row.window);
    ASSERT_TRUE(f);
    // The window sweeps what it names itself as it stands now.
    bool named = false;
    for (const TFigureEntry &e : f->FigureEntries())
        named = named || (e.column == row.cell.column && e.title == row.cell.title && e.kind == row.cell.kind);
    ASSERT_TRUE(named) << "the window names the cell";

    if (row.bill == Bill::New) {
        typeLine(row.window);
        ASSERT_EQ(f->CurRow, 2) << "the line was typed";
        press(Qt::Key_Up);
    } else {
        EXPECT_EQ(callUp(), QStringList());
        ASSERT_EQ(f->CurRow, 1) << "the bill was called up";
    }
    const Figures before = row.bill == Bill::CalledUp ? stored(row.window) : Figures();
    // To the cell by keys: Right edits a value in place first, then walks on.
    for (int i = 0; i < 40 && f->CurCol != row.cell.column; ++i)
        press(Qt::Key_Right);
    ASSERT_EQ(f->CurCol, row.cell.column);
    ASSERT_TRUE(f->edtCELLS->hasFocus());
    ASSERT_FALSE(f->edtCELLS->text().isEmpty());
    EXPECT_EQ(f->edtCELLS->selectedText(), f->edtCELLS->text()) << "the value the cell holds comes selected";

    Figures expected = startingFigures(row.window);
    mvtest::DialogScript script;
    script.always(mv::IDOK);
    switch (row.what) {
    case Case::TypedOver: {
        const QString typed = overFigure(row.window, row.cell.column);
        mvtest::TypeWithWaits(typed + QStringLiteral("\n"));
        expected = afterTyping(row.window, expected, row.cell.column, RoundTo(typed.toDouble(), row.cell.kind));
        break;
    }
    case Case::NotAFigure:
        mvtest::TypeWithWaits(QStringLiteral("1.2.3\n"));
        EXPECT_EQ(script.texts(), QStringList{NotFigureText(row.cell.title, QStringLiteral("1.2.3"))});
        EXPECT_EQ(f->CurCol, row.cell.column) << "the cursor stays in the cell";
        EXPECT_TRUE(f->edtCELLS->hasFocus());
        EXPECT_EQ(f->edtCELLS->selectedText(), QStringLiteral("1.2.3"));
        break;
    case Case::Large:
        mvtest::TypeWithWaits(QStringLiteral("411522630.04\n"));
        expected = afterTyping(row.window, expected, row.cell.column, RoundTo(411522630.04, row.cell.kind));
        break;
    case Case::HalfBeyond: {
        const QString typed = halfBeyond(row.cell.kind);
        mvtest::TypeWithWaits(typed + QStringLiteral("\n"));
        expected = afterTyping(row.window, expected, row.cell.column, RoundTo(typed.toDouble(), row.cell.kind));
        break;
    }
    case Case::PassedWithEnter: press(Qt::Key_Return); break;
    }
    QStringList saved = archivetest::pressCtrl(QApplication::focusWidget(), Qt::Key_S, mv::IDOK);
    if (row.what == Case::NotAFigure) {
        EXPECT_EQ(saved, QStringList{NotFigureText(row.cell.title, QStringLiteral("1.2.3"))}) << "Ctrl+S refuses it too";
        EXPECT_EQ(stored(row.window), before) << "nothing stored";
        // Emptied and left, the cell keeps what it held, and that is what is saved.
        press(Qt::Key_Backspace);
        press(Qt::Key_Return);
        EXPECT_EQ(script.texts(), QStringList{NotFigureText(row.cell.title, QStringLiteral("1.2.3"))}) << "emptied and left without a word";
        saved = archivetest::pressCtrl(QApplication::focusWidget(), Qt::Key_S, mv::IDOK);
    } else {
        EXPECT_EQ(script.texts(), QStringList()) << "nothing to say about a figure";
    }
    EXPECT_EQ(saved, QStringList());
    const Figures got = stored(row.window);
    ASSERT_EQ(got.keys(), expected.keys()) << "one line stored";
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_DOUBLE_EQ(got.value(it.key()), it.value()) << "column " << it.key();
}

MORVANE_DB_ROWS(OpeningTypedSweep, sweepRows());

} // namespace
