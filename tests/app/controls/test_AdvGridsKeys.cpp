// The key walk of the entry grids, typed as a store keeper types: Enter, Tab, arrows, pages,
// and the selection.
#include "GridTestSupport.h"
#include "TestHarness.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

using namespace gridtest;

namespace {

// Presses keys on a shown grid and checks where the current cell, the selection, the view and the
// focus end up. The options passed to open decide who gets a key first: the grid itself when no
// editor is open, or the editor, which keeps some keys and hands others on. Each test has its own
// window and starts at column 0, row 1. The two tables further down run the same kind of check as
// parameterised tests, each row with a window of its own.
class GridKeys : public ::testing::Test {
protected:
    void open(const QStringList &captions, int rows, TGridOptions extra)
    {
        setupEntryGrid(g, captions, rows, extra);
        ASSERT_TRUE(w.showActive());
    }
    // Column first, then row, in the order of X and Y, so that one comparison covers both.
    TGridCoord at() const { return {g->Col(), g->Row()}; }
    GridWindow w;
    TAdvStringGrid *g = w.grid;
};

} // namespace

TEST_F(GridKeys, EnterReachesTheFormAsRightAndMovesOneCell)
{
    open({"a", "b", "c"}, 4, goEditing);
    QList<int> seen;
    g->OnKeyDown = [&](QObject *, int &key, Qt::KeyboardModifiers) { seen << key; };
    g->SetCol(1);
    press(Qt::Key_Return);
    // The grid turns Enter into a Right key and shows that to the handler as well. A form
    // therefore sees two key-downs for one press, while the cell moves once, from column 1 to 2.
    EXPECT_EQ(seen, (QList<int>{Qt::Key_Return, Qt::Key_Right}));
    EXPECT_EQ(at(), (TGridCoord{2, 1}));
    EXPECT_FALSE(g->EditorMode());
}

TEST_F(GridKeys, EnterWalkTakesTypedTextAlongTheRow)
{
    open({"编码", "名称", "数量"}, 4, goEditing | goAlwaysShowEditor);
    // The walk below relies on the editor having the focus from the start, without a click or F2.
    ASSERT_EQ(QApplication::focusWidget(), g->InplaceEditor());
    type("12");
    press(Qt::Key_Return);
    type(QStringLiteral("钢板"));
    press(Qt::Key_Enter); // the keypad's Enter walks the same way
    type("3.5");
    EXPECT_EQ(g->GetCells(0, 1), "12");
    EXPECT_EQ(g->GetCells(1, 1), QStringLiteral("钢板"));
    // The editor is still open on this cell. The text is already in the grid, so no further key is
    // needed to store it.
    EXPECT_EQ(g->GetCells(2, 1), "3.5");
    EXPECT_EQ(at(), (TGridCoord{2, 1}));
    EXPECT_TRUE(g->Modifed());
}

TEST_F(GridKeys, EnterInTheLastColumnStaysAndFlipsTheSelection)
{
    open({"a", "b"}, 3, goEditing | goAlwaysShowEditor);
    g->SetCells(1, 1, "abc");
    // Moving onto the cell opens the editor with its whole text selected, the state the first
    // Enter starts from.
    g->SetCol(1);
    TInplaceEdit *ed = g->InplaceEditor();
    ASSERT_TRUE(ed && ed->isVisible());
    EXPECT_EQ(ed->selectedText(), "abc");
    press(Qt::Key_Return);
    EXPECT_EQ(at(), (TGridCoord{1, 1}));
    // With no cell to the right, Enter switches between two states: first the selection goes and
    // the caret stands behind the third character, then the next Enter selects all again.
    EXPECT_FALSE(ed->hasSelectedText());
    EXPECT_EQ(ed->cursorPosition(), 3);
    press(Qt::Key_Return);
    EXPECT_EQ(ed->selectedText(), "abc");
    EXPECT_EQ(g->GetCells(1, 1), "abc");
}

TEST_F(GridKeys, TypingOpensTheEditorAndEnterClosesItOnTheNextCell)
{
    open({"a", "b", "c"}, 4, goEditing);
    type("x");
    ASSERT_TRUE(g->EditorMode());
    EXPECT_EQ(QApplication::focusWidget(), g->InplaceEditor());
    // This letter goes to the editor the first one opened. The x must not be selected at that
    // point, or the y would replace it and leave "y" instead of "xy".
    type("y");
    press(Qt::Key_Return);
    EXPECT_EQ(g->GetCells(0, 1), "xy");
    EXPECT_EQ(at(), (TGridCoord{1, 1}));
    // Without goAlwaysShowEditor the editor closes on the move and the focus returns to the grid,
    // so further keys reach it.
    EXPECT_FALSE(g->InplaceEditor()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), g);
}

TEST_F(GridKeys, EnterWithoutEditingStillWalksRight)
{
    // No options at all: the walk with Enter does not depend on goEditing.
    open({"a", "b", "c"}, 4, {});
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    EXPECT_EQ(at(), (TGridCoord{2, 1}));
    press(Qt::Key_Return); // nothing beyond the last column
    EXPECT_EQ(at(), (TGridCoord{2, 1}));
}

TEST_F(GridKeys, TabWalksRowsAndWrapsAround)
{
    open({"a", "b", "c"}, 3, goEditing | goTabs);
    g->SetTabStops(1, false);
    // With column 1 left out, four Tabs go from column 0, row 1 to (2, 1), (0, 2), (2, 2) and back
    // to (0, 1).
    press(Qt::Key_Tab);
    EXPECT_EQ(at(), (TGridCoord{2, 1})) << "column 1 is no tab stop";
    press(Qt::Key_Tab);
    EXPECT_EQ(at(), (TGridCoord{0, 2}));
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    EXPECT_EQ(at(), (TGridCoord{0, 1})) << "past the last cell: the first data cell";
    // Qt delivers Shift+Tab as Key_Backtab with Shift still set. That Shift must not be read as a
    // wish to extend the selection, as it is with the arrows.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(at(), (TGridCoord{2, 2})) << "backwards past the first cell: the last";
    EXPECT_EQ(g->Selection(), (TGridRect{2, 2, 2, 2})) << "Tab never stretches a selection";
}

TEST_F(GridKeys, TabInsideTheEditorWalksToo)
{
    open({"a", "b"}, 3, goEditing | goAlwaysShowEditor | goTabs);
    type("7");
    // Qt would normally use Tab to leave the editor for the next widget. Here the grid has to get
    // it first, move the cell and keep the focus in the editor there.
    press(Qt::Key_Tab);
    EXPECT_EQ(at(), (TGridCoord{1, 1}));
    EXPECT_EQ(g->GetCells(0, 1), "7");
    EXPECT_EQ(QApplication::focusWidget(), g->InplaceEditor());
}

TEST_F(GridKeys, WithoutGoTabsTabLeavesTheGrid)
{
    open({"a", "b"}, 3, goEditing);
    // Created after the grid and so behind it in the tab order; it has to be visible to be a stop.
    auto *next = new QLineEdit(w.window.get());
    next->setGeometry(0, 390, 50, 10);
    next->show();
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next);
    EXPECT_EQ(at(), (TGridCoord{0, 1}));
}

TEST_F(GridKeys, ArrowsStopAtTheEdges)
{
    open({"a", "b", "c"}, 4, goEditing);
    press(Qt::Key_Up);
    press(Qt::Key_Left);
    EXPECT_EQ(at(), (TGridCoord{0, 1})) << "no move into the title row";
    // Three presses with just two rows left below: the last one has nowhere to go.
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(at(), (TGridCoord{0, 3}));
    EXPECT_EQ(g->RowCount(), 4) << "Down on the last row adds no row";
    // End alone moves within the row. With Ctrl it goes to the last row as well, which is why
    // Ctrl+Home returns to the first cell before that is tried.
    press(Qt::Key_End);
    EXPECT_EQ(at(), (TGridCoord{2, 3}));
    press(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(at(), (TGridCoord{0, 1}));
    press(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(at(), (TGridCoord{2, 3}));
}

TEST_F(GridKeys, ShiftExtendsTheSelectionInTheColumn)
{
    open({"a", "b", "c"}, 6, {});
    g->SetCol(1);
    press(Qt::Key_Down, Qt::ShiftModifier);
    press(Qt::Key_Down, Qt::ShiftModifier);
    // The fields are left, top, right, bottom. The cell where Shift began stays as the anchor, so
    // two steps from row 1 cover rows 1 to 3.
    EXPECT_EQ(g->Selection(), (TGridRect{1, 1, 1, 3}));
    press(Qt::Key_Down);
    // A move without Shift drops the range and starts a new one of a single cell, counted from the
    // moving end: row 3 goes to 4, not row 1 to 2.
    EXPECT_EQ(g->Selection(), (TGridRect{1, 4, 1, 4}));
}

TEST_F(GridKeys, PagesMoveTheRowAndTheViewTogether)
{
    open({"a", "b"}, 200, {});
    int scrolled = 0;
    g->OnTopLeftChanged = [&](QObject *) { ++scrolled; };
    // A page is one row less than the view holds. With 17 rows in view, page is 16, and both the
    // current and the top row go from 1 to 17.
    const int page = g->VisibleRowCount() - 1;
    // In a very low window a page would be hard to tell from a single step, so the test stops
    // here.
    ASSERT_GT(page, 5);
    press(Qt::Key_PageDown);
    // The view jumps once for the whole page, not once per row.
    EXPECT_EQ(scrolled, 1);
    EXPECT_EQ(g->Row(), 1 + page);
    EXPECT_EQ(g->TopRow(), 1 + page);
    // With Ctrl the cell moves inside the view: in the same example from row 17 to 17 + 17 - 1 =
    // 33.
    press(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(g->Row(), g->TopRow() + g->VisibleRowCount() - 1) << "the last row in view";
    press(Qt::Key_PageUp);
    EXPECT_EQ(g->TopRow(), 1);
    press(Qt::Key_End, Qt::ControlModifier);
    // 200 rows include the title row 0, so the last index is 199.
    EXPECT_EQ(g->Row(), 199);
    EXPECT_EQ(g->TopRow() + g->VisibleRowCount() - 1, 199) << "the last row is fully in view";
    EXPECT_EQ(g->verticalScrollBar()->maximum(), 127);
    EXPECT_EQ(g->verticalScrollBar()->value(), 127);
}

TEST_F(GridKeys, RowSelectMovesWholeRows)
{
    open({"a", "b", "c"}, 6, goRowSelect | goEditing | goAlwaysShowEditor);
    // goRowSelect wins over goAlwaysShowEditor: the option is taken out again although it was
    // asked for.
    EXPECT_FALSE(g->Options() & goAlwaysShowEditor) << "no editor in a row-select grid";
    EXPECT_EQ(g->Selection(), (TGridRect{0, 1, 2, 1}));
    // Sideways makes no sense when whole rows are selected, so Right goes one row down and Left
    // one row up. The second Left stops at row 1.
    press(Qt::Key_Right);
    EXPECT_EQ(g->Selection(), (TGridRect{0, 2, 2, 2}));
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    EXPECT_EQ(g->Row(), 1);
    type("x");
    EXPECT_EQ(g->GetCells(0, 1), "");
    // Typing is ignored in spite of goEditing, and no editor object exists, so callers must expect
    // a null pointer from InplaceEditor here.
    EXPECT_EQ(g->InplaceEditor(), nullptr);
}

TEST_F(GridKeys, HiddenColumnsArePassedOver)
{
    open({"a", "b", "c", "d"}, 3, goEditing | goAlwaysShowEditor);
    // Hidden after the grid is shown, while the editor is open on column 0. Columns 0 and 2 remain
    // to walk between.
    g->Columns()->GetColumn(1)->SetVisible(false);
    g->Columns()->GetColumn(3)->SetVisible(false);
    press(Qt::Key_Return);
    EXPECT_EQ(g->Col(), 2);
    press(Qt::Key_Return);
    EXPECT_EQ(g->Col(), 2) << "nothing visible further right";
    press(Qt::Key_Home);
    EXPECT_EQ(g->Col(), 0);
    g->SetCol(2);
    press(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(g->Col(), 0);
}

TEST_F(GridKeys, FormKeyHandlersCanTakeKeysAway)
{
    open({"a", "b", "c"}, 4, goEditing);
    // The handler gets the key by reference, and setting it to 0 cancels it. Return is not touched
    // here.
    g->OnKeyDown = [](QObject *, int &key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Down)
            key = 0;
    };
    g->OnKeyPress = [](QObject *, QChar &ch) {
        // A null character cancels the input. Enter arrives here as a carriage return, so this is
        // where its walk is stopped, although OnKeyDown let it pass.
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('x'))
            ch = QChar();
        else if (ch == QLatin1Char('a'))
            ch = QLatin1Char('A');
    };
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(at(), (TGridCoord{0, 1}));
    // The x is dropped, the a becomes A and the b passes unchanged. The rules hold both for the
    // character that opens the editor and for those typed inside it.
    type("xab");
    EXPECT_EQ(g->GetCells(0, 1), "Ab");
}

TEST_F(GridKeys, F2PutsTheCaretAfterTheText)
{
    open({"a", "b"}, 3, goEditing);
    g->SetCells(0, 1, "1234");
    press(Qt::Key_F2);
    TInplaceEdit *ed = g->InplaceEditor();
    ASSERT_TRUE(ed && ed->isVisible());
    EXPECT_FALSE(ed->hasSelectedText());
    EXPECT_EQ(ed->cursorPosition(), 4);
    // F2 opens the text for adding to it. Were the text selected, as after a move onto the cell,
    // the 5 would replace it.
    type("5");
    EXPECT_EQ(g->GetCells(0, 1), "12345");
}

TEST_F(GridKeys, ArrowsInsideTheEditorMoveTheCaretUntilAnEdge)
{
    open({"a", "b"}, 3, goEditing | goAlwaysShowEditor);
    g->SetCells(0, 1, "abc");
    TInplaceEdit *ed = g->InplaceEditor();
    press(Qt::Key_End); // whole text selected: End is the grid's
    EXPECT_EQ(g->Col(), 1);
    // The editor on column 1 does not keep Ctrl+Left for a jump by words; the key goes to the
    // grid.
    press(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(g->Col(), 0);
    // F2 drops the selection and puts the caret at 3. From then on Left and Right belong to the
    // editor as long as the caret can move.
    press(Qt::Key_F2);
    press(Qt::Key_Left);
    EXPECT_EQ(g->Col(), 0);
    EXPECT_EQ(ed->cursorPosition(), 2);
    // The caret goes from 2 to 3 with the first press. The second finds it at the end and moves
    // the cell.
    press(Qt::Key_Right);
    press(Qt::Key_Right); // at the end now: the grid's
    EXPECT_EQ(g->Col(), 1);
    press(Qt::Key_Down);
    EXPECT_EQ(g->Row(), 2);
}

TEST_F(GridKeys, EscapeGoesOnToTheWindow)
{
    open({"a", "b"}, 3, goEditing | goAlwaysShowEditor);
    struct Catcher : QObject {
        int escapes = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape)
                ++escapes;
            // False lets the event go on, so counting it does not change what the window does.
            return false;
        }
    } catcher;
    // Qt passes a key event up to the parent as long as nobody accepts it. The window sees Escape
    // only if the editor and the grid both let it go, as a dialog needs for closing.
    w.window->installEventFilter(&catcher);
    QList<int> seen;
    g->OnKeyDown = [&](QObject *, int &key, Qt::KeyboardModifiers) { seen << key; };
    press(Qt::Key_Escape);
    EXPECT_EQ(seen, QList<int>{Qt::Key_Escape});
    EXPECT_EQ(catcher.escapes, 1);
}

namespace {

// One walk of keys on a grid of 20 columns and 60 rows: where the current cell and the view
// end.
struct TKeyWalk {
    const char *name;
    TGridOptions options;
    // Set by the program before the first key. The starts lie within the first view, so the view
    // still begins at its first data row.
    TGridCoord start;
    QList<std::pair<int, Qt::KeyboardModifiers>> keys;
    TGridCoord cell;
    TGridCoord topLeft; // the first column and row in view
};

// The expected columns and rows depend on how much of the grid fits the window. The top row 43 for
// the last row 59 means 59 - 43 + 1 = 17 rows in view, so a change of window or cell size changes
// these numbers. In the first row the cell stays at row 1 while the view begins at 2: the current
// cell may be out of sight.
const TKeyWalk kKeyWalks[] = {
    {"ctrl_down_scrolls_the_view_and_keeps_the_cell", {}, {0, 1}, {{Qt::Key_Down, Qt::ControlModifier}}, {0, 1}, {0, 2}},
    {"ctrl_up_at_the_top_moves_nothing", {}, {0, 1}, {{Qt::Key_Up, Qt::ControlModifier}}, {0, 1}, {0, 1}},
    {"ctrl_right_pages_the_columns", {}, {0, 1}, {{Qt::Key_Right, Qt::ControlModifier}}, {6, 1}, {6, 1}},
    {"ctrl_right_then_left_comes_back",
     {},
     {0, 1},
     {{Qt::Key_Right, Qt::ControlModifier}, {Qt::Key_Left, Qt::ControlModifier}},
     {0, 1},
     {0, 1}},
    {"ctrl_page_up_goes_to_the_top_row_in_view", {}, {3, 12}, {{Qt::Key_PageUp, Qt::ControlModifier}}, {3, 1}, {0, 1}},
    {"ctrl_sideways_in_a_row_select_grid_moves_nothing",
     goRowSelect,
     {0, 4},
     {{Qt::Key_Right, Qt::ControlModifier}, {Qt::Key_Left, Qt::ControlModifier}},
     {0, 4},
     {0, 1}},
    {"home_in_a_row_select_grid_goes_to_the_first_row", goRowSelect, {0, 9}, {{Qt::Key_Home, Qt::NoModifier}}, {0, 1}, {0, 1}},
    {"end_in_a_row_select_grid_goes_to_the_last_row", goRowSelect, {0, 9}, {{Qt::Key_End, Qt::NoModifier}}, {0, 59}, {0, 43}},
    {"alt_tab_moves_nothing", goTabs, {2, 3}, {{Qt::Key_Tab, Qt::AltModifier}}, {2, 3}, {0, 1}},
};

// GoogleTest finds this by the type of its argument, so it must stay in the same namespace as
// TKeyWalk. Without it a failure would print the raw bytes of the row.
void PrintTo(const TKeyWalk &walk, std::ostream *os)
{
    *os << walk.name;
}

class GridKeyWalks : public ::testing::TestWithParam<TKeyWalk> {};

TEST_P(GridKeyWalks, EndWhereTheKeysTakeThem)
{
    const TKeyWalk &walk = GetParam();
    GridWindow w;
    QStringList captions;
    for (int c = 0; c < 20; ++c)
        captions << QString::number(c);
    setupEntryGrid(w.grid, captions, 60, walk.options);
    ASSERT_TRUE(w.showActive());
    // Set after showing, when the grid has its real size and knows which cells are in view.
    w.grid->SetCol(walk.start.X);
    w.grid->SetRow(walk.start.Y);
    for (const auto &[key, modifiers] : walk.keys)
        press(key, modifiers);
    EXPECT_EQ((TGridCoord{w.grid->Col(), w.grid->Row()}), walk.cell);
    // Checked apart from the cell, since some keys move just the view, some just the cell and some
    // both.
    EXPECT_EQ((TGridCoord{w.grid->LeftCol(), w.grid->TopRow()}), walk.topLeft);
}

INSTANTIATE_TEST_SUITE_P(Rows, GridKeyWalks, ::testing::ValuesIn(kKeyWalks), mvtest::RowName());

} // namespace

namespace {

// A key in the open editor of a grid of three columns whose cells hold "abc": the editor keeps
// it (the caret moves) or hands it to the grid (the cell moves).
struct TEditorKey {
    const char *name;
    // Added to goEditing and goAlwaysShowEditor, which each row gets.
    TGridOptions options;
    // The middle column in each row, so that a key handed to the grid can be seen in either
    // direction, as 0 or 2.
    int col;
    int caret; // where the cursor stands in "abc"
    int key;
    Qt::KeyboardModifiers modifiers;
    // The same as col when the editor keeps the key or nothing takes it.
    int endCol;
    int endCaret; // -1 where the editor no longer matters
};

// Home, for example, comes with the caret at 2, where it moves to 0 in the text, and with the
// caret at 0, where it has nothing left to do there and moves the cell to column 0. Ctrl+Home
// skips this and goes to the grid even from the middle of the text.
const TEditorKey kEditorKeys[] = {
    {"home_inside_the_text_is_the_editors", {}, 1, 2, Qt::Key_Home, Qt::NoModifier, 1, 0},
    {"home_at_the_start_is_the_grids", {}, 1, 0, Qt::Key_Home, Qt::NoModifier, 0, -1},
    {"ctrl_home_is_the_grids", {}, 1, 2, Qt::Key_Home, Qt::ControlModifier, 0, -1},
    {"end_inside_the_text_is_the_editors", {}, 1, 1, Qt::Key_End, Qt::NoModifier, 1, 3},
    {"end_at_the_end_is_the_grids", {}, 1, 3, Qt::Key_End, Qt::NoModifier, 2, -1},
    {"left_inside_the_text_is_the_editors", {}, 1, 2, Qt::Key_Left, Qt::NoModifier, 1, 1},
    {"right_at_the_end_is_the_grids", {}, 1, 3, Qt::Key_Right, Qt::NoModifier, 2, -1},
    {"tab_is_the_grids", goTabs, 1, 1, Qt::Key_Tab, Qt::NoModifier, 2, -1},
    {"alt_tab_goes_nowhere", goTabs, 1, 1, Qt::Key_Tab, Qt::AltModifier, 1, 1},
};

void PrintTo(const TEditorKey &row, std::ostream *os)
{
    *os << row.name;
}

class EditorKeys : public ::testing::TestWithParam<TEditorKey> {};

TEST_P(EditorKeys, StayInTheTextOrReachTheGrid)
{
    const TEditorKey &row = GetParam();
    GridWindow w;
    setupEntryGrid(w.grid, {"a", "b", "c"}, 3, goEditing | goAlwaysShowEditor | row.options);
    ASSERT_TRUE(w.showActive());
    for (int c = 0; c < 3; ++c)
        w.grid->SetCells(c, 1, "abc");
    w.grid->SetCol(row.col);
    // F2 clears the selection made when the editor opened. With the whole text selected, keys such
    // as End would go to the grid wherever the caret was.
    press(Qt::Key_F2);
    TInplaceEdit *ed = w.grid->InplaceEditor();
    ASSERT_TRUE(ed && ed->isVisible());
    ed->setCursorPosition(row.caret);
    press(row.key, row.modifiers);
    EXPECT_EQ(w.grid->Col(), row.endCol);
    // After a move the editor stands on another cell and its caret says nothing about the key, so
    // -1 skips the check.
    if (row.endCaret >= 0) {
        EXPECT_EQ(ed->cursorPosition(), row.endCaret);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, EditorKeys, ::testing::ValuesIn(kEditorKeys), mvtest::RowName());

} // namespace
