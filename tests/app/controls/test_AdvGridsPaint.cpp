// The title tree built from "|"-separated captions, the height of the title row, and what the
// grid paints: shared title cells, line colours, row colours, merged runs.
#include "GridTestSupport.h"
#include "TestHarness.h"

#include <QFontMetrics>
#include <QImage>

using namespace gridtest;

namespace {

// Takes one level only and does not go down into the children, so each level of the tree is
// compared by itself.
QStringList captionsOf(const QList<THeadTreeNode *> &nodes)
{
    QStringList out;
    for (const THeadTreeNode *n : nodes)
        out << n->LevelCaption;
    return out;
}

// The height expected for one title level; a title row with two levels has to be twice as high.
int titleUnit(const TAdvCustomGrid *g)
{
    return QFontMetrics(g->TitleFont()).height() + 6;
}

// The line colour that the pixel checks below look for against the white cells.
const QColor Green(0, 128, 0);

} // namespace

// The ledger grid as a whole against its picture: titles, lines, colours and the open
// editor. A change to how the grid looks on purpose takes a new picture from grid_snapshot.
TEST(AdvGridPicture, LedgerGridLooksAsItsPicture)
{
    // Both pictures are brought to RGB32 so that pixel values compare directly. A picture that
    // cannot be loaded stays null and stops the test at the next line.
    const QImage expected = QImage(QStringLiteral(MORVANE_GRID_EXPECTED)).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(expected.isNull());
    const QImage drawn = gridtest::ledgerSnapshot().convertToFormat(QImage::Format_RGB32);
    // Has to stop the test on a difference, because the loop reads the expected picture at the
    // coordinates of the drawn one.
    ASSERT_EQ(drawn.size(), expected.size());
    int differing = 0;
    QRect where;
    // Counts the differing pixels and grows one rectangle around them, so the failure message says
    // where to look. The limit is half a percent: a picture of 400 by 200 may differ in 400
    // pixels.
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (drawn.pixel(x, y) != expected.pixel(x, y)) {
                ++differing;
                where |= QRect(x, y, 1, 1);
            }
    // Font hinting may move a pixel here and there; more than that is another picture.
    EXPECT_LE(differing, drawn.width() * drawn.height() / 200) << differing << " pixels differ, within x " << where.left() << ".."
                                                               << where.right() << ", y " << where.top() << ".." << where.bottom();
}

// BuildFromColumns returns the depth of the tree, and levels count from 1 below the root. Each
// column takes its 80 pixels plus one line width, so with a line of 1 the shared title spans 162
// pixels and the third column starts at 162. LastColumn is the index of the last column under the
// title.
TEST(AdvGridTitles, TwoLevelCaptionsShareATitleCell)
{
    GridWindow w;
    setupEntryGrid(w.grid, {"年|月", "年|日", "摘要"}, 5);
    THeadTreeNode root;
    EXPECT_EQ(root.BuildFromColumns(w.grid), 2);
    const auto tops = root.Children();
    ASSERT_EQ(captionsOf(tops), QStringList({"年", "摘要"}));
    EXPECT_EQ(captionsOf(tops[0]->Children()), QStringList({"月", "日"}));
    EXPECT_EQ(tops[0]->LevelCount, 2);
    EXPECT_EQ(tops[0]->Level, 1);
    EXPECT_EQ(tops[0]->Children()[1]->Level, 2);
    const int W = w.grid->GridLineWidth();
    EXPECT_EQ(tops[0]->SpanWidth, 2 * (80 + W));
    EXPECT_EQ(tops[0]->LeftX, 0);
    EXPECT_EQ(tops[0]->Children()[1]->LeftX, 80 + W);
    EXPECT_EQ(tops[1]->LeftX, 2 * (80 + W));
    EXPECT_EQ(tops[0]->LastColumn, 1);

    // The title levels and the height of row 0 are checked after a drawing, which is what brings
    // them up to date.
    shot(w.grid);
    EXPECT_EQ(w.grid->TitleLevels(), 2);
    EXPECT_EQ(w.grid->GetRowHeights(0), 2 * titleUnit(w.grid));
}

// Columns 0 and 2 have the same upper caption, but the different one between them keeps them
// apart, so the top level has three nodes.
TEST(AdvGridTitles, OnlyNeighbouringColumnsShareATitle)
{
    TAdvStringGrid g;
    setupEntryGrid(&g, {"增加|数量", "结余|数量", "增加|单价"}, 3);
    THeadTreeNode root;
    root.BuildFromColumns(&g);
    EXPECT_EQ(captionsOf(root.Children()), QStringList({"增加", "结余", "增加"}));
}

TEST(AdvGridTitles, OneLevelCaptionsGiveAPlainTitleRow)
{
    GridWindow w;
    setupEntryGrid(w.grid, {"材料编码", "材料名称", "数量"}, 5);
    // A height set by hand does not last: the drawing replaces it with the height of one title
    // level.
    w.grid->SetRowHeights(0, 18);
    THeadTreeNode root;
    EXPECT_EQ(root.BuildFromColumns(w.grid), 1);
    for (const THeadTreeNode *n : root.Children())
        EXPECT_EQ(n->SpanWidth, 80 + w.grid->GridLineWidth());
    shot(w.grid);
    EXPECT_EQ(w.grid->TitleLevels(), 1);
    EXPECT_EQ(w.grid->GetRowHeights(0), titleUnit(w.grid));
}

// The deepest caption gives the result 3. LevelCount covers a node and what lies below it, so A
// has 3 through "B|C" although its other branch ends at D, and E has 2. A blank caption still gets
// a node, which keeps the column's place.
TEST(AdvGridTitles, AShortBranchAndADeepOne)
{
    TAdvStringGrid g;
    setupEntryGrid(&g, {"A|B|C", "A|D", " ", "E|F"}, 3);
    THeadTreeNode root;
    EXPECT_EQ(root.BuildFromColumns(&g), 3);
    const auto tops = root.Children();
    ASSERT_EQ(captionsOf(tops), QStringList({"A", "", "E"})); // captions are trimmed
    EXPECT_EQ(tops[0]->LevelCount, 3);
    EXPECT_EQ(captionsOf(tops[0]->Children()), QStringList({"B", "D"}));
    EXPECT_EQ(tops[2]->LevelCount, 2);
}

// A node may be added below the root or any node under it; "b" goes under "a", so the root still
// has one child. The other root belongs to a different tree and has to be refused.
TEST(AdvGridTitles, NodesOnlyJoinTheirOwnTree)
{
    THeadTreeNode root;
    THeadTreeNode other;
    THeadTreeNode *child = root.AddChild(&root, "a", 10, 0);
    root.AddChild(child, "b", 10, 0);
    EXPECT_EQ(root.Children().size(), 1);
    try {
        root.AddChild(&other, "x", 1, 0);
        FAIL() << "a foreign parent was taken";
    } catch (const EInvalidGridOperation &e) {
        EXPECT_EQ(e.Message(), "Node not in Tree");
    }
}

TEST(AdvGridTitles, HiddenColumnHasNoTitleBox)
{
    TAdvStringGrid g;
    setupEntryGrid(&g, {"a", "b", "c"}, 3);
    // The hidden column keeps its node, so index 1 below still means column b; only its width
    // shrinks away.
    g.Columns()->GetColumn(1)->SetVisible(false);
    THeadTreeNode root;
    root.BuildFromColumns(&g);
    // A box is drawn only for a visible item wider than a grid line.
    EXPECT_LE(root.Children()[1]->SpanWidth, g.GridLineWidth());
}

TEST(AdvGridPaint, SharedTitleHasNoLineInItsBandButTheLevelBelowHas)
{
    GridWindow w;
    setupEntryGrid(w.grid, {"年|月", "年|日", "摘要"}, 5);
    ASSERT_TRUE(w.showActive());
    // The first drawing gives the title row its height; the picture that is measured comes from
    // the second one.
    shot(w.grid);
    const QImage img = shot(w.grid);
    const int H = w.grid->GetRowHeights(0);
    // Column 0 covers pixels 0 to 79, so its right line is at 80 and the third column starts at 2
    // * 81 = 162. Row 1 of the picture lies in the upper band and H - 2 in the lower one.
    const int border = 80; // the line right of column 0
    EXPECT_EQ(img.pixelColor(border, 1), QColor(Qt::white)) << "top band is one cell";
    EXPECT_EQ(img.pixelColor(border, H - 2), Green) << "月 and 日 are separate";
    // "摘要" spans both bands: no line across it at the middle of the title row.
    EXPECT_EQ(img.pixelColor(2 * 81 + 3, H / 2 + 1), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(40, H / 2), Green) << "the line under 年";
}

TEST(AdvGridPaint, LinesCellsAndRowColours)
{
    GridWindow w;
    setupEntryGrid(w.grid, {"a", "b", "c"}, 6);
    w.grid->SetRowColor(2, Qt::yellow);
    ASSERT_TRUE(w.showActive());
    QImage img = shot(w.grid);
    // CellRect leaves out the grid line, so the pixel right of it is the line. It stays green in
    // the yellow row: a row colour fills cells, not lines.
    const QRect c = w.grid->CellRect(1, 2);
    EXPECT_EQ(img.pixelColor(c.center()), QColor(Qt::yellow));
    EXPECT_EQ(img.pixelColor(c.right() + 1, c.center().y()), Green);
    EXPECT_EQ(img.pixelColor(w.grid->CellRect(1, 3).center()), QColor(Qt::white));

    // A grid coloured silver draws its data lines grey, whatever the line colour.
    w.grid->SetColor(QColor(0xC0, 0xC0, 0xC0));
    img = shot(w.grid);
    const QRect d = w.grid->CellRect(1, 3);
    EXPECT_EQ(img.pixelColor(d.right() + 1, d.center().y()), QColor(0x80, 0x80, 0x80));
}

TEST(AdvGridPaint, SelectedCellsAreNotHighlighted)
{
    GridWindow w;
    setupEntryGrid(w.grid, {"a", "b", "c"}, 6);
    ASSERT_TRUE(w.showActive());
    // Two steps from row 1 stretch the selection to row 3. Rows 1 and 2 lie inside it and still
    // have to be white.
    press(Qt::Key_Down, Qt::ShiftModifier);
    press(Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(w.grid->Selection().Bottom, 3);
    const QImage img = shot(w.grid);
    EXPECT_EQ(img.pixelColor(w.grid->CellRect(0, 1).center()), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(w.grid->CellRect(0, 2).center()), QColor(Qt::white));
}

// Column 0 holds "A", "A ", "B" and two blanks in rows 1 to 5, so only rows 1 and 2 form a run.
// Switching editing on splits it again, and every row gets its line back.
TEST(AdvGridPaint, MergedRunsJoinEqualTextsOnlyWhileNotEditing)
{
    GridWindow w;
    setupEntryGrid(w.grid, {"a", "b"}, 6);
    TAdvStringGrid *g = w.grid;
    g->Columns()->GetColumn(0)->SetMerge(true);
    g->SetCells(0, 1, "A");
    g->SetCells(0, 2, "A "); // equal after trimming
    g->SetCells(0, 3, "B");
    g->SetCells(0, 4, " "); // blanks never merge
    g->SetCells(0, 5, " ");
    ASSERT_TRUE(w.showActive());
    // Samples the pixel just under a cell, 5 pixels in from its left edge: green means a line,
    // white a joined cell.
    auto lineBelow = [&](const QImage &img, int row) {
        const QRect r = g->CellRect(0, row);
        return img.pixelColor(r.left() + 5, r.bottom() + 1);
    };
    QImage img = shot(g);
    EXPECT_EQ(lineBelow(img, 1), QColor(Qt::white)) << "rows 1 and 2 are one cell";
    EXPECT_EQ(lineBelow(img, 2), Green);
    EXPECT_EQ(lineBelow(img, 4), Green);
    g->SetOptions(g->Options() | goEditing);
    img = shot(g);
    EXPECT_EQ(lineBelow(img, 1), Green);
}

TEST(AdvGridPaint, DrawCellEventSeesTheStateAndTheCanvas)
{
    GridWindow w;
    setupEntryGrid(w.grid, {"a", "b"}, 4);
    w.grid->SetFixedCols(1);
    QHash<QPair<int, int>, TGridDrawState> states;
    bool canvas = true;
    // The canvas exists only while the grid draws: each call must find one, and after the drawing
    // it is null again.
    w.grid->OnDrawCell = [&](QObject *, int c, int r, const QRect &, TGridDrawState st) {
        states.insert({c, r}, st);
        canvas = canvas && w.grid->Canvas() != nullptr;
    };
    ASSERT_TRUE(w.showActive());
    shot(w.grid);
    EXPECT_TRUE(canvas);
    // With one fixed column, (1, 1) is the first data cell and holds the focus of the active
    // window.
    EXPECT_EQ(states.value({1, 1}), TGridDrawState(gdFocused | gdSelected));
    EXPECT_EQ(states.value({1, 2}), TGridDrawState());
    EXPECT_EQ(states.value({0, 2}), TGridDrawState(gdFixed));
    EXPECT_EQ(states.value({1, 0}), TGridDrawState(gdFixed));
    EXPECT_EQ(w.grid->Canvas(), nullptr);
}
