// The in-place editor: input limits and read-only columns, paste refused, the edited flag,
// the cell following each keystroke, and the mouse and scroll bars around it.
#include "GridTestSupport.h"
#include "TestHarness.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

using namespace gridtest;

namespace {

// Drives a real grid in a shown window with keys, mouse and input method events, then reads back
// the cell text, the open editor and the edited flag. Each test gets a fresh window and grid. Most
// call open first, which fills the grid, shows it and leaves the current cell at column 0, row 1,
// under the title row. Tests that must prepare columns before the first showing call
// setupEntryGrid and showActive themselves.
class GridEdit : public ::testing::Test {
protected:
    // The default options keep an editor open on the current cell; tests about a closed cell pass
    // goEditing alone. It has to return void because ASSERT_TRUE leaves by a plain return, which
    // ends open but not the test that called it.
    void open(const QStringList &captions, int rows, TGridOptions extra = goEditing | goAlwaysShowEditor)
    {
        setupEntryGrid(g, captions, rows, extra);
        ASSERT_TRUE(w.showActive());
    }
    TInplaceEdit *editor() const { return g->InplaceEditor(); }
    GridWindow w;
    // Initialised from w, so it must stay declared after it: members are set up in order of
    // declaration.
    TAdvStringGrid *g = w.grid;
};

} // namespace

TEST_F(GridEdit, ColumnWidthLimitsTheTypedLength)
{
    open({"a", "b"}, 3);
    g->Columns()->GetColumn(0)->SetWidth(4);
    // A width of 1 makes the very first character the last one allowed. The limit counts
    // characters, not encoded bytes: one Chinese character fits.
    g->Columns()->GetColumn(1)->SetWidth(1);
    // Four characters fit the width of 4, so the 5 is dropped while the rest stay.
    type("12345");
    EXPECT_EQ(g->GetCells(0, 1), "1234");
    press(Qt::Key_Return);
    type(QStringLiteral("中文")); // the first character already obeys the limit
    EXPECT_EQ(g->GetCells(1, 1), QStringLiteral("中"));
}

TEST_F(GridEdit, ALongerStoredTextIsNeverCut)
{
    open({"a", "b"}, 3);
    g->Columns()->GetColumn(1)->SetWidth(4);
    // The program may store more than the column allows; the limit of 4 binds typing only.
    g->SetCells(1, 1, "123456");
    press(Qt::Key_Return); // the editor opens on the long text
    // Column 1 is the last one, so this second Enter stays there, and the editor has had a chance
    // to write its text back cut to four characters.
    press(Qt::Key_Return);
    EXPECT_EQ(g->GetCells(1, 1), "123456");
    press(Qt::Key_F2);
    // Six characters are already over the limit, so the 7 is refused and nothing else is lost.
    type("7");
    EXPECT_EQ(g->GetCells(1, 1), "123456");
    // Three deletions take "123456" to "123". One place is then free under the limit of 4, so the
    // a goes in and the b does not.
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Backspace);
    type("ab");
    EXPECT_EQ(g->GetCells(1, 1), "123a") << "below the limit again, it holds to the limit";
}

TEST_F(GridEdit, ReadOnlyColumnKeepsItsText)
{
    open({"a", "b", "c"}, 3);
    g->Columns()->GetColumn(1)->SetReadOnly(true);
    // Read-only stops the user, not the program: this write goes through and must not set the
    // edited flag either.
    g->SetCells(1, 1, "old");
    press(Qt::Key_Return);
    // Plain letters, a non-Latin character and both deleting keys are tried, since each could
    // reach the text by a way of its own.
    type(QStringLiteral("zz中"));
    press(Qt::Key_Backspace);
    press(Qt::Key_Delete);
    EXPECT_EQ(g->GetCells(1, 1), "old");
    EXPECT_FALSE(g->Modifed());
    // Enter still walks out of a read-only cell, and the next column takes text as usual.
    press(Qt::Key_Return);
    type("ok");
    EXPECT_EQ(g->GetCells(2, 1), "ok");
}

TEST_F(GridEdit, ReadOnlyColumnRefusesTheFirstTypedCharacterToo)
{
    // Without goAlwaysShowEditor the cell is closed, so the typed character reaches the grid
    // first. The read-only check has to hold there too, not just inside an open editor.
    open({"a", "b"}, 3, goEditing);
    g->Columns()->GetColumn(0)->SetReadOnly(true);
    g->SetCells(0, 1, "keep");
    type("q");
    EXPECT_EQ(g->GetCells(0, 1), "keep");
}

TEST_F(GridEdit, InputMethodTextOnAClosedCellOpensTheEditorWithIt)
{
    open({"名称", "b"}, 3, goEditing);
    g->SetCells(0, 1, "old");
    EXPECT_TRUE(g->testAttribute(Qt::WA_InputMethodEnabled));
    // An event with composing text and no commit string: the user is still choosing characters. It
    // goes to the grid itself because no editor is open yet.
    QInputMethodEvent composing(QStringLiteral("gangban"), {});
    QApplication::sendEvent(g, &composing);
    EXPECT_FALSE(g->EditorMode()) << "nothing opens while the text is being composed";
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("钢板"));
    QApplication::sendEvent(g, &commit);
    EXPECT_TRUE(g->EditorMode());
    // The committed text replaces "old" as a whole, just as a first typed letter would.
    EXPECT_EQ(g->GetCells(0, 1), QStringLiteral("钢板"));
    EXPECT_TRUE(g->Modifed());
    QInputMethodEvent more;
    more.setCommitString(QStringLiteral("厚"));
    // Focus has moved to the editor by now, so the next commit goes there. It is added behind the
    // first, which shows that the opening text was not left selected.
    QApplication::sendEvent(QApplication::focusWidget(), &more);
    EXPECT_EQ(g->GetCells(0, 1), QStringLiteral("钢板厚"));
}

TEST_F(GridEdit, PasteCutAndClearNeverChangeTheText)
{
    open({"a", "b"}, 3);
    QApplication::clipboard()->setText("PASTED");
    g->SetCells(0, 1, "abc");
    // Both common shortcuts for paste, then both for cut, are tried; blocking one of a pair would
    // leave the other working.
    press(Qt::Key_V, Qt::ControlModifier);
    press(Qt::Key_Insert, Qt::ShiftModifier);
    press(Qt::Key_X, Qt::ControlModifier);
    press(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(g->GetCells(0, 1), "abc");
    EXPECT_EQ(editor()->text(), "abc");
    EXPECT_FALSE(g->Modifed());
    // Copying still works.
    press(Qt::Key_C, Qt::ControlModifier);
    // The copy holds the whole cell, so the text must still be selected after the refused keys.
    EXPECT_EQ(QApplication::clipboard()->text(), "abc");

    // The caller owns the menu that CreateEditMenu returns, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(editor()->CreateEditMenu());
    QStringList entries;
    // Qt may put a shortcut hint after a tab in the action text. Cutting there turns
    // "&Copy\tCtrl+C" into "&Copy", which can be compared.
    for (QAction *a : menu->actions())
        entries << a->text().section(QLatin1Char('\t'), 0, 0);
    // The labels are looked up in Qt's own QLineEdit context, so the checks hold under a
    // translated interface too. The ampersand marks the mnemonic and is part of the text.
    EXPECT_FALSE(entries.contains(QCoreApplication::translate("QLineEdit", "&Paste")));
    EXPECT_FALSE(entries.contains(QCoreApplication::translate("QLineEdit", "Cu&t")));
    EXPECT_FALSE(entries.contains(QCoreApplication::translate("QLineEdit", "Delete")));
    EXPECT_TRUE(entries.contains(QCoreApplication::translate("QLineEdit", "&Copy")));
}

TEST_F(GridEdit, PasteOverAClosedCellChangesNothing)
{
    open({"a", "b"}, 3, goEditing);
    QApplication::clipboard()->setText("PASTED");
    g->SetCells(0, 1, "abc");
    // With the cell closed the grid gets Ctrl+V itself. It must neither insert the clipboard nor
    // take the V as a typed letter.
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(g->GetCells(0, 1), "abc");
}

TEST_F(GridEdit, ModifedIsSetByTypingOnlyAndNeverCleared)
{
    open({"a", "b", "c"}, 4);
    // Walking with an open editor and writing from the program both leave the flag alone, even
    // though the editor is loaded anew on each cell.
    press(Qt::Key_Return);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    g->SetCells(0, 1, "set by the program");
    EXPECT_FALSE(g->Modifed());
    type("1");
    EXPECT_TRUE(g->Modifed());
    // The cell is empty again, as it was before the typing, but the flag records that an edit took
    // place and does not compare texts.
    press(Qt::Key_Backspace);
    press(Qt::Key_Up);
    EXPECT_TRUE(g->Modifed());
    g->SetModifed(false); // forms clear it after saving
    // Leaving the cell must not raise the cleared flag again when the editor has nothing new to
    // write.
    press(Qt::Key_Up);
    EXPECT_FALSE(g->Modifed());
}

TEST_F(GridEdit, TheCellFollowsEveryKeystroke)
{
    open({"a", "b"}, 3);
    QStringList written;
    // The handler is called with the full text after each keystroke, not with the single
    // character. Other cells are filtered out.
    g->OnSetEditText = [&](QObject *, int c, int r, const QString &v) {
        if (c == 0 && r == 1)
            written << v;
    };
    type("ab");
    EXPECT_EQ(g->GetCells(0, 1), "ab");
    // Just the first two calls are compared, so further calls for the same cell would not fail the
    // test.
    EXPECT_EQ(written.mid(0, 2), QStringList({"a", "ab"}));
    g->SetCells(0, 1, "xyz"); // the program writes under the open editor
    EXPECT_EQ(editor()->text(), "xyz");
}

TEST_F(GridEdit, EditTextHandlersShapeWhatIsShownAndStored)
{
    open({"a", "b"}, 3, goEditing);
    g->SetCells(1, 1, "raw");
    // The handler changes the text through its reference on the way to the editor. It is set
    // before F2 opens the editor, so the cell's "raw" is shown as "RAW".
    g->OnGetEditText = [](QObject *, int, int, QString &v) { v = v.toUpper(); };
    g->SetCol(1);
    press(Qt::Key_F2);
    EXPECT_EQ(editor()->text(), "RAW");
}

TEST_F(GridEdit, InsertingARowUnderTheEditorKeepsWhatWasTyped)
{
    open({"a", "b"}, 4);
    type("first");
    // Row 1 with "first" moves down to row 2 and an empty row takes its place under the editor.
    // The editor must load the new cell; if it kept its old text, "first" could be written into
    // the wrong row.
    g->InsertRow(1);
    EXPECT_EQ(g->GetCells(0, 2), "first");
    EXPECT_EQ(g->GetCells(0, 1), "");
    EXPECT_EQ(editor()->text(), "");
    type("new");
    // The row holding "new" goes, "first" moves back up to row 1, and the editor has to reload
    // once more.
    g->RemoveRow(1);
    EXPECT_EQ(g->GetCells(0, 1), "first");
    EXPECT_EQ(editor()->text(), "first");
}

TEST_F(GridEdit, MousePressMovesTheCellAndTheEditorWithIt)
{
    open({"a", "b", "c"}, 6);
    int clicks = 0;
    int doubles = 0;
    g->OnClick = [&](QObject *) { ++clicks; };
    g->OnDblClick = [&](QObject *) { ++doubles; };
    // CellRect is in viewport coordinates, which is why the clicks are sent to the viewport and
    // the editor's geometry can be compared with it directly.
    const QRect target = g->CellRect(2, 3);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, target.center());
    EXPECT_EQ(g->Col(), 2);
    EXPECT_EQ(g->Row(), 3);
    EXPECT_EQ(clicks, 1);
    ASSERT_TRUE(editor()->isVisible());
    EXPECT_EQ(editor()->geometry(), target);
    // The second press of a double click lands on the editor that the first one opened.
    QTest::mouseClick(editor(), Qt::LeftButton, {}, QPoint(3, 3));
    // The second press is sent as a plain click, not as QTest::mouseDClick, and to another widget
    // than the first. The grid still has to report the pair as one double click.
    EXPECT_EQ(doubles, 1);
    // Presses on title cells move nothing.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(0, 0).center());
    // A click on the title would otherwise have put the current row at 0.
    EXPECT_EQ(g->Row(), 3);
}

TEST_F(GridEdit, WheelMovesTheCurrentRow)
{
    open({"a"}, 4, {});
    auto wheel = [&](int delta) {
        // Qt reports one wheel notch as an angle of 120, negative when turned towards the user.
        // The pixel delta is left empty, so the angle alone counts.
        QWheelEvent e(QPointF(10, 30), g->viewport()->mapToGlobal(QPointF(10, 30)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(g->viewport(), &e);
    };
    // Rows 1 to 3 hold data. Four notches down go 1, 2, 3 and stay at 3; three notches up go 2, 1
    // and stay at 1, never reaching the title row.
    wheel(-120);
    wheel(-120);
    wheel(-120);
    wheel(-120);
    EXPECT_EQ(g->Row(), 3);
    wheel(120);
    wheel(120);
    wheel(120);
    EXPECT_EQ(g->Row(), 1);
}

TEST_F(GridEdit, ColumnSizingByMouse)
{
    open({"a", "b", "c"}, 4, goColSizing);
    // QRect::right() is the last pixel inside the rectangle, so one is added to get to the line
    // itself.
    const int border = g->CellRect(0, 0).right() + 1; // the line after column 0
    const int y = g->CellRect(0, 0).center().y();
    // The border can be caught from a few pixels beside it: 3 pixels away shows the sizing cursor,
    // 12 pixels away does not.
    QTest::mouseMove(g->viewport(), QPoint(border + 3, y));
    EXPECT_EQ(g->viewport()->cursor().shape(), Qt::SplitHCursor);
    QTest::mouseMove(g->viewport(), QPoint(border + 12, y));
    EXPECT_EQ(g->viewport()->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(g->viewport(), QPoint(border, g->CellRect(0, 2).center().y()));
    EXPECT_EQ(g->viewport()->cursor().shape(), Qt::ArrowCursor) << "only in the title row";

    // A drag that would leave one pixel or less changes nothing.
    QTest::mousePress(g->viewport(), Qt::LeftButton, {}, QPoint(border - 2, y));
    QTest::mouseMove(g->viewport(), QPoint(1, y));
    // The release lies 1 - border pixels from the press. With border at 80 that is -79, which
    // would leave a column of 1 pixel, so the width of 80 is kept.
    QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, QPoint(-1, y));
    EXPECT_EQ(g->GetColWidths(0), 80);
    // Only the distance dragged counts, not where the border was caught: from border + 1 to border
    // + 21 is 20 pixels, and 80 + 20 = 100.
    QTest::mousePress(g->viewport(), Qt::LeftButton, {}, QPoint(border + 1, y));
    QTest::mouseMove(g->viewport(), QPoint(border + 21, y));
    QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, QPoint(border + 21, y));
    EXPECT_EQ(g->GetColWidths(0), 100);
}

TEST_F(GridEdit, RowsMoveByDraggingTheirFixedCell)
{
    // Not opened through open, because the fixed column and the row numbers are to be in place
    // before the window is shown.
    setupEntryGrid(g, {"no", "a"}, 6, goRowMoving);
    g->SetFixedCols(1);
    for (int r = 1; r < 6; ++r)
        g->SetCells(1, r, QString::number(r));
    ASSERT_TRUE(w.showActive());
    QList<QPair<int, int>> moved;
    g->OnRowMoved = [&](QObject *, int from, int to) { moved.append({from, to}); };
    const QPoint from = g->CellRect(0, 1).center();
    const QPoint to = g->CellRect(0, 3).center();
    QTest::mousePress(g->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(g->viewport(), to);
    QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, to);
    // The move is reported once, after the release, with the old and the new index of the row.
    EXPECT_EQ(moved, (QList<QPair<int, int>>{{1, 3}}));
    EXPECT_EQ(g->GetCells(1, 3), "1");
    // The rows in between close up: 1, 2, 3, 4, 5 becomes 2, 3, 1, 4, 5.
    EXPECT_EQ(g->GetCells(1, 1), "2");
}

TEST_F(GridEdit, ScrollBarsMoveByCellsAndPassHiddenColumns)
{
    setupEntryGrid(g, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}, 3);
    for (int i = 0; i < 10; ++i)
        g->SetColWidths(i, 150);
    g->SetFixedCols(1);
    g->Columns()->GetColumn(2)->SetVisible(false);
    ASSERT_TRUE(w.showActive());
    QScrollBar *bar = g->horizontalScrollBar();
    // The range does not follow the number of columns: ten columns end at 127 here, and so do 200
    // rows in the paging test. The value is therefore no column index; ask LeftCol for that.
    EXPECT_EQ(bar->maximum(), 127);
    // triggerAction goes the way of a user's click on the bar, which setValue would not. One step
    // is one visible column: from 1 over the hidden 2 to 3.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(g->LeftCol(), 3) << "the hidden column 2 is passed over";
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(bar->value(), 127);
    // At the end of the bar the last column must have a place in the view.
    EXPECT_TRUE(g->CellRect(9, 1).isValid());
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    // Column 0 is fixed, so the first column that scrolls is 1.
    EXPECT_EQ(g->LeftCol(), 1);
}

TEST_F(GridEdit, OneColumnGridScrollsByPixels)
{
    g->SetColCount(1);
    g->SetFixedCols(0);
    g->SetColWidths(0, 2000);
    ASSERT_TRUE(w.showActive());
    QScrollBar *bar = g->horizontalScrollBar();
    // With a single column there is no next cell to step to, so here the bar counts the pixels
    // that do not fit. A viewport of 400 would give 2000 - 400 = 1600.
    EXPECT_EQ(bar->maximum(), 2000 - g->viewport()->width());
    const int step = bar->singleStep();
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(g->CellRect(0, 1).left(), -step);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    // Scrolled to the end, the right edge of the column meets the right edge of the viewport, with
    // no empty space behind it.
    EXPECT_EQ(g->CellRect(0, 1).left(), -(2000 - g->viewport()->width()));
}

TEST_F(GridEdit, LeavingTheGridWritesBackAndClosesTheEditor)
{
    open({"a", "b"}, 3, goEditing);
    // A second widget that can take the focus; the window owns it as its parent. It must be shown,
    // since a hidden widget does not get the focus.
    auto *other = new QLineEdit(w.window.get());
    other->setGeometry(0, 390, 50, 10);
    other->show();
    int exits = 0;
    g->OnExit = [&](QObject *) { ++exits; };
    type("12");
    other->setFocus();
    QApplication::processEvents();
    // The handler was set before typing moved the focus from the grid into its own editor. A count
    // of 1 shows that neither this nor the closing of the editor is taken for leaving the grid.
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(g->EditorMode());
    EXPECT_FALSE(editor()->isVisible());
    EXPECT_EQ(g->GetCells(0, 1), "12");
}
