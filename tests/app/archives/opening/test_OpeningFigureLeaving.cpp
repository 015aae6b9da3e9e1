// A text that is no figure typed into a figure cell of an opening window, then every way of
// leaving the cell tried: each is refused in the cell's own words, once, the cursor stays in
// the cell with the text selected, the cell keeps the figure it held, and nothing is stored.
// By Tab, Backtab and a click, as in the bill grids, the cell is then emptied and left (it gets
// back what it held, without a word) and a figure typed and left the same way (the cell takes
// it, and the editor leaves the cell).
#include "OpeningEntryKeys.h"

#include "ArchiveTestSupport.h"
#include "KeyBurst.h"

#include "AdvGrids.h"
#include "frm_OpeningEntryWindow.h"
#include "fun_FigureEntry.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace openingtest;

namespace {

enum class Way { Enter, Tab, Backtab, Right, Left, Down, ClickOnGrid, ClickOnNumber, CtrlS, Preview, CtrlI, ClickOnInsert };

struct LeavingRow {
    const char *name;
    Window window;
    Way way;
};
const LeavingRow kLeavingRows[] = {
    {"stock_enter", Window::Stock, Way::Enter},
    {"stock_tab", Window::Stock, Way::Tab},
    {"stock_backtab", Window::Stock, Way::Backtab},
    {"stock_right", Window::Stock, Way::Right},
    {"stock_left", Window::Stock, Way::Left},
    {"stock_down", Window::Stock, Way::Down},
    {"stock_click_on_grid", Window::Stock, Way::ClickOnGrid},
    {"stock_click_on_number", Window::Stock, Way::ClickOnNumber},
    {"stock_ctrl_s", Window::Stock, Way::CtrlS},
    {"stock_preview", Window::Stock, Way::Preview},
    {"stock_ctrl_i", Window::Stock, Way::CtrlI},
    {"payables_enter", Window::Payables, Way::Enter},
    {"payables_tab", Window::Payables, Way::Tab},
    {"payables_backtab", Window::Payables, Way::Backtab},
    {"payables_right", Window::Payables, Way::Right},
    {"payables_left", Window::Payables, Way::Left},
    {"payables_down", Window::Payables, Way::Down},
    {"payables_click_on_grid", Window::Payables, Way::ClickOnGrid},
    {"payables_click_on_number", Window::Payables, Way::ClickOnNumber},
    {"payables_ctrl_s", Window::Payables, Way::CtrlS},
    {"payables_preview", Window::Payables, Way::Preview},
    {"payables_click_on_insert", Window::Payables, Way::ClickOnInsert},
    {"in_transit_tab", Window::InTransit, Way::Tab},
    {"in_transit_click_on_grid", Window::InTransit, Way::ClickOnGrid},
    {"valued_ctrl_s", Window::Valued, Way::CtrlS},
};

class OpeningFigureLeaving : public OpeningEntryTest {
protected:
    static void leaveBy(TOpeningEntryWindow *f, Way way)
    {
        switch (way) {
        case Way::Enter: press(Qt::Key_Return); break;
        case Way::Tab: press(Qt::Key_Tab); break;
        case Way::Backtab: press(Qt::Key_Backtab, Qt::ShiftModifier); break;
        case Way::Right:
            press(Qt::Key_End);
            press(Qt::Key_Right);
            break;
        case Way::Left:
            press(Qt::Key_Home);
            press(Qt::Key_Left);
            break;
        case Way::Down: press(Qt::Key_Down); break;
        case Way::ClickOnGrid:
            QTest::mouseClick(f->sgdinput->viewport(), Qt::LeftButton, {}, f->sgdinput->CellRect(0, 3).center());
            QCoreApplication::processEvents();
            break;
        case Way::ClickOnNumber:
            QTest::mouseClick(f->edtDjh, Qt::LeftButton);
            QCoreApplication::processEvents();
            break;
        case Way::CtrlS: press(Qt::Key_S, Qt::ControlModifier); break;
        case Way::Preview: press(Qt::Key_V, Qt::ControlModifier); break;
        case Way::CtrlI: press(Qt::Key_I, Qt::ControlModifier); break;
        case Way::ClickOnInsert:
            QTest::mouseClick(f->btninsert, Qt::LeftButton);
            QCoreApplication::processEvents();
            break;
        }
    }
    // The editor back on the cell in row 1, by a click on it.
    static void backTo(TOpeningEntryWindow *f, int column)
    {
        QTest::mouseClick(f->sgdinput->viewport(), Qt::LeftButton, {}, f->sgdinput->CellRect(column, 1).center());
        QCoreApplication::processEvents();
    }
};

TEST_P(OpeningFigureLeaving, ATextThatIsNoFigureKeepsTheCursorInItsCell)
{
    const LeavingRow &row = mvtest::currentRow(kLeavingRows);
    TOpeningEntryWindow *f = open(row.window);
    ASSERT_TRUE(f);
    typeLine(row.window);
    press(Qt::Key_Up);
    // The amount: the last figure cell the window names.
    const TFigureEntry cell = f->FigureEntries().last();
    for (int i = 0; i < 40 && f->CurCol != cell.column; ++i)
        press(Qt::Key_Right);
    ASSERT_EQ(f->CurCol, cell.column);
    const QString held = f->Cell(cell.column, 1);
    ASSERT_FALSE(held.isEmpty());
    mvtest::TypeWithWaits(QStringLiteral("1.2.3"));

    mvtest::DialogScript script;
    script.always(mv::IDOK);
    leaveBy(f, row.way);
    EXPECT_EQ(script.texts(), QStringList{NotFigureText(cell.title, QStringLiteral("1.2.3"))});
    EXPECT_EQ(f->CurCol, cell.column);
    EXPECT_EQ(f->CurRow, 1);
    EXPECT_TRUE(f->edtCELLS->isVisible());
    EXPECT_TRUE(f->edtCELLS->hasFocus());
    EXPECT_EQ(f->edtCELLS->selectedText(), QStringLiteral("1.2.3")) << "to be typed over";
    EXPECT_EQ(f->Cell(cell.column, 1), held) << "nothing of it is taken, not even the 1.2 typed on the way";
    EXPECT_EQ(storedRows(row.window), 0);
    if (row.way != Way::Tab && row.way != Way::Backtab && row.way != Way::ClickOnGrid && row.way != Way::ClickOnNumber)
        return;

    // Emptied and left the same way: without a word, the cell holding what it held.
    press(Qt::Key_Backspace);
    leaveBy(f, row.way);
    EXPECT_EQ(script.texts().size(), 1) << "emptied and left without a word";
    EXPECT_EQ(f->Cell(cell.column, 1), held) << "the emptied cell gets back what it held";
    EXPECT_FALSE(f->edtCELLS->hasFocus() && f->CurCol == cell.column && f->CurRow == 1) << "the editor left the cell";

    // A figure typed and left the same way: taken without a word.
    backTo(f, cell.column);
    ASSERT_TRUE(f->edtCELLS->hasFocus() && f->CurCol == cell.column && f->CurRow == 1) << "back on the cell";
    mvtest::TypeWithWaits(QStringLiteral("9"));
    leaveBy(f, row.way);
    EXPECT_EQ(script.texts().size(), 1) << "a figure is left without a word";
    EXPECT_EQ(CellNumber(f->Cell(cell.column, 1)), 9.0) << "the cell took the figure";
    EXPECT_FALSE(f->edtCELLS->hasFocus() && f->CurCol == cell.column && f->CurRow == 1) << "the editor left the cell";
}

MORVANE_DB_ROWS(OpeningFigureLeaving, kLeavingRows);

} // namespace
