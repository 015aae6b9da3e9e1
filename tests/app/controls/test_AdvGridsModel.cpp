// The grid as forms use it from code: column items and the column count, cells, rows,
// row colours, hidden columns, views and the errors of invalid operations.
#include "AdvGridsFit.h"
#include "GridTestSupport.h"
#include "TestHarness.h"

#include <QFontMetrics>
#include <QLabel>

using namespace gridtest;

namespace {

// Reads column col over every counted row, the title row included, so that one comparison catches
// a wrong number of rows as well as a wrong text.
QStringList column(TAdvStringGrid *g, int col)
{
    QStringList out;
    for (int r = 0; r < g->RowCount(); ++r)
        out << g->GetCells(col, r);
    return out;
}

// Each text names the row it was written in, so after an insert, a removal or a move column 0
// shows where every row went. The count is set first; other columns stay empty.
void fillRows(TAdvStringGrid *g, int rows)
{
    g->SetRowCount(rows);
    for (int r = 0; r < rows; ++r)
        g->SetCells(0, r, QStringLiteral("r%1").arg(r));
}

// Runs f and returns the message of a grid or list error. An empty result means nothing was
// thrown, so comparing it with a message also fails when the operation is wrongly accepted.
// Exceptions of other types pass through to the test framework.
template <typename F>
QString errorOf(F &&f)
{
    try {
        f();
    } catch (const EInvalidGridOperation &e) {
        return e.Message();
    } catch (const EListError &e) {
        return e.Message();
    }
    return QString();
}

} // namespace

// Without items the count is free; with items it has to match their number, and a differing value
// is dropped without an exception. Removing items lowers the count from 3 to 2 to 1, but the last
// one cannot take it to 0.
TEST(AdvGridColumns, ItemsDecideTheColumnCount)
{
    TAdvStringGrid g;
    g.SetColCount(8); // no items: any count is taken
    EXPECT_EQ(g.ColCount(), 8);
    g.Columns()->Clear();
    for (int i = 0; i < 3; ++i)
        g.Columns()->Add();
    g.SetColCount(3);
    EXPECT_EQ(g.ColCount(), 3);
    g.SetColCount(4); // refused silently
    EXPECT_EQ(g.ColCount(), 3);
    // Destroying the item directly has to take it out of the collection and lower the count, just
    // as Delete(index) does below.
    delete g.Columns()->GetColumn(1);
    EXPECT_EQ(g.ColCount(), 2);
    g.Columns()->Delete(0);
    EXPECT_EQ(g.ColCount(), 1);
    g.Columns()->Delete(0); // the last item: the count stays
    EXPECT_EQ(g.ColCount(), 1);
    EXPECT_EQ(g.Columns()->Count(), 0);
}

// Four items on a grid of two columns push the count to 4. A column item without a font of its own
// answers with the grid's present font, and cvFont stays unset; a copy taken when the item was
// added would still have the old point size.
TEST(AdvGridColumns, AddingItemsRaisesTheCountAndFontFollowsTheGrid)
{
    TAdvStringGrid g;
    g.SetColCount(2);
    for (int i = 0; i < 4; ++i)
        g.Columns()->Add();
    EXPECT_EQ(g.ColCount(), 4);
    QFont f = g.font();
    f.setPointSize(f.pointSize() + 3);
    g.setFont(f);
    EXPECT_EQ(g.Columns()->GetColumn(0)->Font(), f);
    EXPECT_FALSE(g.Columns()->GetColumn(0)->AssignedValues() & TColumn::cvFont);
}

// Setting the count to 6 makes no items by itself: there are still none before the grid is drawn
// and six afterwards. After that a count of 7 is refused, so code that wants a free count has to
// set it before the first showing.
TEST(AdvGridColumns, ShownGridWithoutItemsGetsOneItemPerColumn)
{
    GridWindow w;
    w.grid->SetColCount(6);
    ASSERT_EQ(w.grid->Columns()->Count(), 0);
    shot(w.grid);
    EXPECT_EQ(w.grid->Columns()->Count(), 6);
    w.grid->SetColCount(7); // from now on the items decide
    EXPECT_EQ(w.grid->ColCount(), 6);
}

// Because the items hold the count at 3, DeleteColumn(0) turns the columns round instead of
// dropping one: the texts 0, 1, 2 become 1, 2, 0. The width of 33 travels with its column from
// index 0 to index 2.
TEST(AdvGridColumns, DeleteColumnWithItemsMovesItToTheEndAndKeepsTheCount)
{
    TAdvStringGrid g;
    g.SetColCount(3);
    g.Columns()->Clear();
    for (int i = 0; i < 3; ++i)
        g.Columns()->Add();
    for (int c = 0; c < 3; ++c)
        g.SetCells(c, 1, QString::number(c));
    g.SetColWidths(0, 33);
    g.DeleteColumn(0);
    EXPECT_EQ(g.ColCount(), 3);
    EXPECT_EQ(g.GetCells(0, 1), "1");
    EXPECT_EQ(g.GetCells(1, 1), "2");
    EXPECT_EQ(g.GetCells(2, 1), "0");
    EXPECT_EQ(g.GetColWidths(2), 33);
}

// Hiding a column gives it the width -1 and makes it read-only; showing it has to undo both. Two
// columns are hidden at the same time, so their remembered widths, 77 and 55, must not be mixed
// up.
TEST(AdvGridColumns, HidingAndShowingRestoresWidthAndReadOnly)
{
    TAdvStringGrid g;
    g.SetColCount(4);
    g.Columns()->Clear();
    for (int i = 0; i < 4; ++i)
        g.Columns()->Add();
    g.SetColWidths(2, 77);
    g.SetColWidths(3, 55);
    TColumn *c2 = g.Columns()->GetColumn(2);
    TColumn *c3 = g.Columns()->GetColumn(3);
    // Set before hiding, so that showing the column has to tell a read-only state of its own from
    // the one that hiding adds.
    c3->SetReadOnly(true);

    c2->SetVisible(false);
    c3->SetVisible(false);
    EXPECT_EQ(g.GetColWidths(2), -1);
    EXPECT_TRUE(c2->ReadOnly());
    EXPECT_FALSE(c2->Visible());

    c2->SetVisible(true);
    c3->SetVisible(true);
    EXPECT_EQ(g.GetColWidths(2), 77);
    EXPECT_EQ(g.GetColWidths(3), 55);
    EXPECT_FALSE(c2->ReadOnly());
    EXPECT_TRUE(c3->ReadOnly()); // read-only before it was hidden: stays so
    // No remembered width is left behind once the columns are visible again.
    EXPECT_TRUE(c2->HiddenWidths().isEmpty());
}

TEST(AdvGridColumns, HiddenColumnTakesNoPixels)
{
    GridWindow w;
    setupEntryGrid(w.grid, {"a", "b", "c", "d"}, 5);
    ASSERT_TRUE(w.showActive());
    // Both positions are read before the column is hidden, since a hidden column's CellRect is
    // empty. Afterwards c has to start exactly where b did, so not even b's grid line may keep a
    // pixel.
    const int leftOfC = w.grid->CellRect(2, 1).left();
    const int leftOfB = w.grid->CellRect(1, 1).left();
    w.grid->Columns()->GetColumn(1)->SetVisible(false);
    EXPECT_TRUE(w.grid->CellRect(1, 1).isEmpty());
    EXPECT_EQ(w.grid->CellRect(2, 1).left(), leftOfB);
    EXPECT_LT(w.grid->CellRect(2, 1).left(), leftOfC);
}

// Nothing but SetMerge touches the read-only state here, so switching the merge off has to give
// back the writable column.
TEST(AdvGridColumns, MergeMakesTheColumnReadOnlyUntilSwitchedOff)
{
    TAdvStringGrid g;
    g.SetColCount(2);
    g.Columns()->Clear();
    g.Columns()->Add();
    TColumn *c = g.Columns()->Add();
    c->SetMerge(true);
    EXPECT_TRUE(c->ReadOnly());
    c->SetMerge(false);
    EXPECT_FALSE(c->ReadOnly());
}

// Reading a cell is never an error: a negative column or a row far beyond the count gives an empty
// text, unlike setting a size or the current row out of range. Objects are kept per cell, so the
// one at (1, 1) does not appear at (1, 2), which answers null.
TEST(AdvGridCells, NeverWrittenCellsReadEmptyAndEmptyTextClears)
{
    TAdvStringGrid g;
    EXPECT_EQ(g.GetCells(3, 4), "");
    EXPECT_EQ(g.GetCells(-1, 1), "");
    EXPECT_EQ(g.GetCells(2, 100000), "");
    g.SetCells(2, 3, QStringLiteral("钢板"));
    EXPECT_EQ(g.GetCells(2, 3), QStringLiteral("钢板"));
    g.SetCells(2, 3, QString());
    EXPECT_EQ(g.GetCells(2, 3), "");
    int tag = 0;
    g.SetObjects(1, 1, &tag);
    EXPECT_EQ(g.GetObjects(1, 1), &tag);
    EXPECT_EQ(g.GetObjects(1, 2), nullptr);
}

// Lowering the row count only hides rows 2 to 9 and leaves their cells stored, so raising it again
// shows "r2" to "r9". Code that wants them gone has to clear or remove the rows itself.
TEST(AdvGridCells, TextsOfRowsThatFallAwayComeBack)
{
    TAdvStringGrid g;
    fillRows(&g, 10);
    g.SetRowCount(2);
    EXPECT_EQ(g.RowCount(), 2);
    g.SetRowCount(10);
    for (int r = 2; r < 10; ++r)
        EXPECT_EQ(g.GetCells(0, r), QStringLiteral("r%1").arg(r));
}

// One case of the row table. The operation runs on a fresh grid filled by fillRows, and the length
// of the expected list checks the row count too.
struct RowCase {
    const char *name;
    // Counts the title row as well: 5 gives "r0" to "r4".
    int rows;
    std::function<void(TAdvStringGrid &)> op;
    QStringList expected; // column 0 after the operation
    int currentRow;       // -1: not checked
};

// An insert at index 3 puts the blank row there and makes it current; an index equal to the count
// appends. Removing the only data row blanks it but keeps two rows. Removing a fixed row or one
// beyond the end does nothing and throws nothing.
TEST(AdvGridRows, RowOperations)
{
    const RowCase cases[] = {
        {"insert at 3 of 5", 5, [](TAdvStringGrid &g) { g.InsertRow(3); }, {"r0", "r1", "r2", "", "r3", "r4"}, 3},
        {"insert at the end", 3, [](TAdvStringGrid &g) { g.InsertRow(3); }, {"r0", "r1", "r2", ""}, 3},
        {"remove a middle row", 5, [](TAdvStringGrid &g) { g.RemoveRow(2); }, {"r0", "r1", "r3", "r4"}, -1},
        {"remove the last row", 5, [](TAdvStringGrid &g) { g.RemoveRow(4); }, {"r0", "r1", "r2", "r3"}, 3},
        {"remove the only data row", 2, [](TAdvStringGrid &g) { g.RemoveRow(1); }, {"r0", ""}, 1},
        {"remove a fixed row", 4, [](TAdvStringGrid &g) { g.RemoveRow(0); }, {"r0", "r1", "r2", "r3"}, -1},
        {"remove beyond the last row", 4, [](TAdvStringGrid &g) { g.RemoveRow(4); }, {"r0", "r1", "r2", "r3"}, -1},
        {"append", 3, [](TAdvStringGrid &g) { g.AppendRow(); }, {"r0", "r1", "r2", ""}, 3},
    };
    for (const RowCase &c : cases) {
        SCOPED_TRACE(c.name);
        TAdvStringGrid g;
        fillRows(&g, c.rows);
        c.op(g);
        EXPECT_EQ(column(&g, 0), c.expected);
        if (c.currentRow >= 0) {
            EXPECT_EQ(g.Row(), c.currentRow);
        }
    }
}

TEST(AdvGridRows, RemovedRowLeavesNothingBehindWhenTheGridGrowsAgain)
{
    TAdvStringGrid g;
    fillRows(&g, 5);
    // "r2" to "r4" move up by one and the vacated row 4 has to be cleared. As cells beyond the
    // count stay stored, a leftover "r4" would show up twice when the count goes from 4 back to 5.
    g.RemoveRow(1);
    g.SetRowCount(5);
    EXPECT_EQ(column(&g, 0), QStringList({"r0", "r2", "r3", "r4", ""}));
}

TEST(AdvGridRows, AppendedRowShowsTextsLeftBeyondTheCount)
{
    // Appending does not clear: a row that fell away comes back as it was.
    TAdvStringGrid g;
    fillRows(&g, 4);
    // Row 3 leaves the count with "r3" still stored, and AppendRow raises the count over it again.
    // In the table above the appended row is blank only because nothing was ever written there.
    g.SetRowCount(3);
    g.AppendRow();
    EXPECT_EQ(g.GetCells(0, 3), "r3");
}

TEST(AdvGridRows, RowColourStaysWithTheRowNumber)
{
    TAdvStringGrid g;
    fillRows(&g, 6);
    g.SetRowColor(4, Qt::yellow);
    g.SetRowColor(9, Qt::red); // rows not there yet keep theirs too
    g.InsertRow(2);
    g.RemoveRow(1);
    EXPECT_EQ(g.RowColor(4), QColor(Qt::yellow));
    EXPECT_EQ(g.RowColor(9), QColor(Qt::red));
    // A row that was never coloured answers with an invalid QColor, which is how callers tell it
    // from a coloured one.
    EXPECT_FALSE(g.RowColor(5).isValid());
    // Colouring row 4 again replaces its entry, so rows 4 and 9 remain the only two in RowColors.
    g.SetRowColor(4, Qt::green);
    EXPECT_EQ(g.RowColor(4), QColor(Qt::green));
    EXPECT_EQ(g.RowColors.size(), 2);
}

// The target is the index the row has after the move: "r1" is lifted out, rows 2 to 4 go up by
// one, and it lands at 4, in front of "r5". Its height and the current row go with it, and the
// event reports the move once.
TEST(AdvGridRows, MoveRowCarriesCellsHeightAndCurrentRow)
{
    TAdvStringGrid g;
    fillRows(&g, 6);
    g.SetRowHeights(1, 40);
    g.SetRow(1);
    QList<QPair<int, int>> moved;
    g.OnRowMoved = [&](QObject *, int from, int to) { moved.append({from, to}); };
    g.MoveRow(1, 4);
    EXPECT_EQ(column(&g, 0), QStringList({"r0", "r2", "r3", "r4", "r1", "r5"}));
    EXPECT_EQ(g.GetRowHeights(4), 40);
    EXPECT_EQ(g.Row(), 4);
    EXPECT_EQ(moved, (QList<QPair<int, int>>{{1, 4}}));
    // Counts in the order after the move, where row 2 holds "r3".
    g.DeleteRow(2);
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(column(&g, 0), QStringList({"r0", "r2", "r4", "r1", "r5"}));
}

// The fixed count has to stay below the row count. Lowering the count to 2 therefore cuts three
// fixed rows to one, and a count of 0 is raised to 1, which leaves no room for a fixed row.
TEST(AdvGridRows, FixedCountsFollowALowerCount)
{
    TAdvStringGrid g;
    g.SetRowCount(5);
    g.SetFixedRows(3);
    g.SetRowCount(2);
    EXPECT_EQ(g.FixedRows(), 1);
    g.SetRowCount(0);
    EXPECT_EQ(g.RowCount(), 1);
    EXPECT_EQ(g.FixedRows(), 0);
}

// In a grid of five, index 5 is the first one outside. The list messages carry the refused index
// in brackets. Row and column views have a length given by the grid, so inserting or deleting
// through them throws, with the same wording for both.
TEST(AdvGridErrors, InvalidOperationsNameTheirFault)
{
    TAdvStringGrid g; // 5 x 5
    EXPECT_EQ(errorOf([&] { g.SetColWidths(5, 10); }), "Grid index out of range");
    EXPECT_EQ(errorOf([&] { g.SetRowHeights(5, 10); }), "Grid index out of range");
    EXPECT_EQ(errorOf([&] { g.SetTabStops(7, false); }), "Grid index out of range");
    EXPECT_EQ(errorOf([&] { g.SetRow(5); }), "Grid index out of range");
    EXPECT_EQ(errorOf([&] { g.MoveRow(0, 9); }), "Grid index out of range");
    EXPECT_EQ(errorOf([&] { g.SetFixedCols(5); }), "Fixed column count must be less than column count");
    EXPECT_EQ(errorOf([&] { g.SetFixedRows(5); }), "Fixed row count must be less than row count");
    EXPECT_EQ(errorOf([&] { g.Columns()->GetColumn(5); }), "List index out of bounds (5)");
    EXPECT_EQ(errorOf([&] { g.Rows(1)->Insert(0, "x"); }), "Cannot insert or delete rows from grid");
    EXPECT_EQ(errorOf([&] { g.Cols(1)->Delete(0); }), "Cannot insert or delete rows from grid");
    EXPECT_EQ(errorOf([&] { g.Rows(1)->Get(5); }), "List index out of bounds (5)");
    // Reading a width out of range gives the default.
    EXPECT_EQ(g.GetColWidths(99), g.DefaultColWidth());
}

// OnSelectCell is asked before the current row changes. SetRow(2) is allowed and counts one click;
// SetRow(3) is refused, so the row stays at 2, OnClick does not fire and no exception is thrown.
TEST(AdvGridErrors, RefusedSelectionChangesNothing)
{
    TAdvStringGrid g;
    g.OnSelectCell = [](QObject *, int, int row, bool &can) { can = row != 3; };
    int clicks = 0;
    g.OnClick = [&](QObject *) { ++clicks; };
    g.SetRow(2);
    g.SetRow(3);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(clicks, 1);
}

TEST(AdvGridViews, RowAndColumnViewsReadAndWriteTheCells)
{
    TAdvStringGrid g;
    g.SetColCount(4);
    g.SetRowCount(3);
    // A row view is as long as the column count, a column view as long as the row count.
    TAdvStringGridStrings *row = g.Rows(1);
    EXPECT_EQ(row->Count(), 4);
    EXPECT_EQ(g.Cols(2)->Count(), 3);
    g.SetCells(0, 1, "a");
    // The blank marks the cell as taken. Were the text stored empty, the next Add would find index
    // 1 again instead of 2. A full row makes Add return -1, as "e" shows.
    EXPECT_EQ(row->Add(QString()), 1); // first empty cell, a blank for an empty text
    EXPECT_EQ(g.GetCells(1, 1), " ");
    EXPECT_EQ(row->Add("c"), 2);
    EXPECT_EQ(row->Add("d"), 3);
    EXPECT_EQ(row->Add("e"), -1);
    int tag = 0;
    row->PutObject(0, &tag);
    // Copies the objects along with the texts.
    g.Rows(2)->Assign(*row);
    EXPECT_EQ(g.Rows(2)->ToStringList(), QStringList({"a", " ", "c", "d"}));
    EXPECT_EQ(g.GetObjects(0, 2), &tag);
    // Clearing empties the texts and objects of the row, but the view keeps its four entries.
    row->Clear();
    EXPECT_EQ(row->ToStringList(), QStringList({"", "", "", ""}));
    EXPECT_EQ(g.GetObjects(0, 1), nullptr);
    // A shorter list overwrites only the cells it has texts for: rows 0 and 1 get "x" and "y",
    // while row 2 keeps the "d" assigned above.
    g.Cols(3)->Assign(QStringList({"x", "y"}));
    EXPECT_EQ(g.Cols(3)->ToStringList(), QStringList({"x", "y", "d"}));
}

// A new default overwrites every width or height set before it, so callers have to set the
// defaults first and single sizes afterwards.
TEST(AdvGridSizes, DefaultSizesDropTheSizesSetOneByOne)
{
    TAdvStringGrid g;
    g.SetColWidths(1, 120);
    g.SetRowHeights(2, 50);
    g.SetDefaultColWidth(70);
    g.SetDefaultRowHeight(20);
    EXPECT_EQ(g.GetColWidths(1), 70);
    EXPECT_EQ(g.GetRowHeights(2), 20);
}

// Texts that would be cut (a period line, a summary, a long amount, a title) widen their
// column to the widest of them; wide enough columns and hidden ones keep their widths.
TEST(AdvGridColumns, ColumnsWidenToTheirWidestTextsAndNeverNarrow)
{
    TAdvStringGrid grid;
    grid.Columns()->Clear();
    for (int c = 0; c < 4; ++c)
        grid.Columns()->Add();
    grid.SetColCount(4);
    grid.SetRowCount(3);
    grid.SetFixedCols(0);
    // Too narrow for the long texts below, whereas the 300 of column 2 leaves nothing to widen.
    for (int c = 0; c < 4; ++c)
        grid.SetColWidths(c, 40);
    grid.SetColWidths(2, 300);
    grid.Columns()->GetColumn(0)->Title()->SetCaption(QStringLiteral("凭证号"));
    grid.Columns()->GetColumn(1)->Title()->SetCaption(QStringLiteral("增加|材料库存明细帐摘要"));
    grid.SetCells(0, 1, QStringLiteral("第202612期"));
    // The short text comes after the long one, so a width taken from the last row instead of the
    // widest text would show.
    grid.SetCells(0, 2, QStringLiteral("1"));
    grid.SetCells(2, 1, QStringLiteral("3050.00"));
    grid.SetCells(3, 1, QStringLiteral("损溢(溢)盘点损溢(溢)盘点"));
    // The column is hidden with a long text in it; widening it would bring it back into view.
    grid.Columns()->GetColumn(3)->SetVisible(false);

    EXPECT_TRUE(WidenColumnsToTexts(&grid));
    // Cells are measured in the column's font and captions in the title font, so each expected
    // width needs its own metrics.
    const QFontMetrics cells(grid.Columns()->GetColumn(0)->Font());
    const QFontMetrics titles(grid.TitleFont());
    EXPECT_EQ(grid.ColWidths(0), cells.horizontalAdvance(QStringLiteral("第202612期")) + 4);
    EXPECT_EQ(grid.ColWidths(1), titles.horizontalAdvance(QStringLiteral("材料库存明细帐摘要")) + 4) << "the title's lowest level";
    EXPECT_EQ(grid.ColWidths(2), 300);
    EXPECT_LE(grid.ColWidths(3), 0) << "a hidden column stays hidden";
    // A second run finds every text fitting and returns false, so repeated calls do not let the
    // columns creep wider.
    EXPECT_FALSE(WidenColumnsToTexts(&grid)) << "nothing more to widen";
}

// A figure written into a cell too narrow for it widens its column to hold it with the
// cell's margins, and the window hears by how much; a text that is no figure, a figure that
// fits and a hidden column change nothing, and no column narrows again.
TEST(AdvGridColumns, AFigureTooWideForItsCellWidensItsColumn)
{
    TAdvStringGrid grid;
    gridtest::setupEntryGrid(&grid, {QStringLiteral("材料名称"), QStringLiteral("数量"), QStringLiteral("金额"), QStringLiteral("税金")},
                             4);
    for (int c = 0; c < 4; ++c)
        grid.SetColWidths(c, 50);
    grid.Columns()->GetColumn(3)->SetVisible(false);
    grid.resize(600, 200);
    grid.show();
    QList<QPair<int, int>> heard;
    grid.OnFigureWidened = [&heard](QObject *, int col, int growth) { heard.append({col, growth}); };

    const QString wide = QStringLiteral("1234567890.12");
    // The exact width wanted: the figure's advance in the column's own font plus the margins.
    const int need = QFontMetrics(grid.Columns()->GetColumn(2)->Font()).horizontalAdvance(wide) + kCellTextMargins;
    grid.SetCells(0, 1, QStringLiteral("材料名称很长很长很长很长"));
    grid.SetCells(1, 1, QStringLiteral("12.00"));
    grid.SetCells(3, 1, wide);
    EXPECT_EQ(grid.ColWidths(0), 50) << "a name is no figure";
    EXPECT_EQ(grid.ColWidths(1), 50) << "a figure that fits";
    EXPECT_TRUE(heard.isEmpty());

    grid.SetCells(2, 2, wide);
    EXPECT_EQ(grid.ColWidths(2), need);
    // The event gives the growth in pixels, not the new width, and comes once for the one column
    // that changed.
    EXPECT_EQ(heard, (QList<QPair<int, int>>{{2, need - 50}}));
    grid.SetCells(2, 2, QStringLiteral("1.00"));
    EXPECT_EQ(grid.ColWidths(2), need) << "never narrower again";
    // Joined into one text so that a failure prints the figures that are still cut.
    EXPECT_EQ(gridtest::cutFigures(&grid).join(QStringLiteral(" | ")).toStdString(), "");

    // A total shown under the column widens it the same way.
    QLabel total;
    total.setText(QStringLiteral("-12345678901.23"));
    const int slack = 3;
    EXPECT_TRUE(WidenColumnsToTotals(&grid, {{1, &total}}, slack));
    EXPECT_EQ(grid.ColWidths(1), TotalWidthNeed(&total, slack));
    // Checked without TotalWidthNeed, so a mistake in that function cannot hide itself: the column
    // less the slack must still hold the text.
    EXPECT_GE(grid.ColWidths(1) - slack, total.fontMetrics().horizontalAdvance(total.text()));
}

// What the grid tells a figure from any other text.
TEST(AdvGridColumns, FiguresAreDigitsWithSignsPointsSeparatorsAndPercent)
{
    // Blanks around a figure and a missing digit before the point are accepted. A sign alone is
    // not enough: "-" has no digit.
    for (const char *figure : {"0", "-12.50", "1,234,567.00", "17%", ".5", " 3 "})
        EXPECT_TRUE(IsFigureText(QString::fromLatin1(figure))) << figure;
    for (const char *text : {"", "-", "A1", "12kg", "第3期"})
        EXPECT_FALSE(IsFigureText(QString::fromUtf8(text))) << text;
}
