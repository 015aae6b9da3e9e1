// The layout design window: what users change there is saved and printed.
#include "TestHarness.h"

#include "Sorrel.h"
#include "SorrelDesigner.h"
#include "SorrelFixture.h"
#include "SorrelLayout.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <functional>

using namespace sorreltest;
using sorrel::LayoutCanvas;
using sorrel::SorrelDesigner;

namespace {

// Drives the layout design window with synthetic mouse and key events and direct calls, then
// checks the result in the database and in a printed PDF. The window is modal, so a test hands its
// work over as a callback that runs while the window is open. Questions the window asks meanwhile
// take their answers from the same dialog script, so an answer must be queued before the call that
// raises the question. After closing, the layout is loaded again and a bill is printed to see what
// was really saved.
void drag(LayoutCanvas *canvas, const QPointF &fromMm, const QPointF &toMm)
{
    const QPointF from = canvas->toWidget(fromMm), to = canvas->toWidget(toMm);
    QMouseEvent press(QEvent::MouseButtonPress, from, canvas->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &press);
    // A stop halfway makes the drag arrive as a series of moves, as from a real mouse, and not as
    // one jump.
    const QPointF half = (from + to) / 2;
    // In a move event no button has changed, so the button is NoButton while the left one is still
    // listed as held. In the release below it is the other way round.
    QMouseEvent step(QEvent::MouseMove, half, canvas->mapToGlobal(half), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &step);
    QMouseEvent move(QEvent::MouseMove, to, canvas->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, canvas->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &release);
}

// sendEvent() delivers at once, so the effect can be checked as soon as this returns. Just key
// presses are sent, without releases.
void key(QWidget *w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier, int times = 1)
{
    for (int i = 0; i < times; ++i) {
        QKeyEvent e(QEvent::KeyPress, k, mods);
        QCoreApplication::sendEvent(w, &e);
    }
}

// Finds a cell by its data number, because its place in the list can change when the layout is
// edited. Gives -1 when there is none, so callers that index with the result rely on the cell
// being there.
int cellOf(const sorrel::BillLayout &L, int dataNo)
{
    for (int i = 0; i < L.cells.size(); ++i)
        if (L.cells[i].dataNo == dataNo)
            return i;
    return -1;
}

int columnOf(const sorrel::BillLayout &L, int dataNo)
{
    for (int i = 0; i < L.columns.size(); ++i)
        if (L.columns[i].dataNo == dataNo)
            return i;
    return -1;
}

class SorrelDesign : public SorrelDbTest {
protected:
    // Opens the design window through the library and lets `work` use it; the window is
    // then closed as the user would close it.
    void design(mvtest::DialogScript &script, const std::function<void(SorrelDesigner *)> &work)
    {
        // The callback runs inside Design(), which returns after the reply. That is why work can
        // be captured by reference. Dialogs raised by work are recorded after the window itself,
        // which has index 0 in the script.
        script.answerWith([&](const mv::DialogRequest &r) {
            EXPECT_TRUE(r.caption.startsWith(QStringLiteral("打印单据设计")));
            auto *designer = qobject_cast<SorrelDesigner *>(r.dialog);
            // A failed ASSERT inside work leaves just that lambda. The window is still answered
            // and closed, and the test goes on after design().
            EXPECT_NE(designer, nullptr);
            if (designer)
                work(designer);
            return mv::DialogReply{QDialog::Rejected, {}};
        });
        TclsSorrel s;
        s.SetConnection(&conn());
        s.Design();
    }

    // Prints a bill with the layout that is current in the database and gives back the words of
    // the PDF with their places. It uses its own dialog script, which accepts one dialog.
    QList<PdfWord> printInStore(int lines = 2)
    {
        mvtest::DialogScript script;
        script.answer(QDialog::Accepted);
        TclsSorrel s;
        s.SetConnection(&conn());
        s.SetHeadText(headText(inStoreHead()));
        QString text = gridText(19, inStoreLines(lines));
        s.SetLineText(text);
        s.SetTitle(QStringLiteral("入库单"));
        s.Print();
        return pdfWords(m_pdf);
    }
};

TEST_P(SorrelDesign, ChangedAndSavedLayoutPrintsChanged)
{
    // Read before the window opens, so it stays as the measure for what the edits changed.
    const sorrel::BillLayout before = *sorrel::loadCurrentLayout(conn(), QStringLiteral("001"));
    const QRectF numberCell = before.cells[cellOf(before, 0)].rect;
    mvtest::DialogScript script;
    design(script, [&](SorrelDesigner *d) {
        ASSERT_EQ(d->kinds().size(), 8);
        ASSERT_TRUE(d->selectKind(QStringLiteral("001")));
        ASSERT_NE(d->layout(), nullptr);
        LayoutCanvas *canvas = d->canvas();
        // Drag the bill number 20 mm right and 100 mm down with the mouse; it lands on
        // the half-millimetre grid.
        drag(canvas, numberCell.center(), numberCell.center() + QPointF(20, 100));
        // The index is looked up in the window's own layout, since before is a separate copy that
        // the drag does not touch.
        const int at = cellOf(*d->layout(), 0);
        EXPECT_EQ(canvas->selection().type, LayoutCanvas::ItemType::Cell);
        EXPECT_EQ(canvas->selection().index, at);
        EXPECT_EQ(d->layout()->cells[at].rect, QRectF(QPointF(45, 119), numberCell.size()));
        // Make it wider with the keyboard: Shift+Right, ten half-millimetre steps.
        key(canvas, Qt::Key_Right, Qt::ShiftModifier, 10);
        // Ten steps of 0.5 mm make the cell 5 mm wider.
        EXPECT_DOUBLE_EQ(d->layout()->cells[at].rect.width(), numberCell.width() + 5);
        // The batch column goes, the position column comes.
        d->removeColumn(columnOf(*d->layout(), 17));
        d->addColumn(18);
        d->addLabel(QStringLiteral("验收人："));
        EXPECT_TRUE(d->isModified());
        EXPECT_TRUE(d->save());
        EXPECT_FALSE(d->isModified());
    });
    EXPECT_EQ(script.count(), 1);

    const sorrel::BillLayout after = *sorrel::loadCurrentLayout(conn(), QStringLiteral("001"));
    // Saving writes to the project that was shown and does not make a new one.
    EXPECT_EQ(after.prjNo, before.prjNo);
    EXPECT_EQ(after.labels.size(), before.labels.size() + 1);
    EXPECT_EQ(columnOf(after, 17), -1);
    ASSERT_NE(columnOf(after, 18), -1);

    const QList<PdfWord> words = printInStore();
    const QList<PdfWord> number = findWords(words, QStringLiteral("RK20240315"));
    ASSERT_EQ(number.size(), 1);
    EXPECT_TRUE(inside(number[0], after.cells[cellOf(after, 0)].rect));
    // Together with the check above this shows that the number was moved and not printed in both
    // places.
    EXPECT_FALSE(inside(number[0], numberCell, 0));
    EXPECT_FALSE(findWords(words, QStringLiteral("A-001")).isEmpty());
    EXPECT_TRUE(findWords(words, QStringLiteral("PC001")).isEmpty());
    EXPECT_FALSE(findWords(words, QStringLiteral("验收人：")).isEmpty());
}

TEST_P(SorrelDesign, TableMovesAndResizesWithItsColumns)
{
    const sorrel::BillLayout before = *sorrel::loadCurrentLayout(conn(), QStringLiteral("001"));
    mvtest::DialogScript script;
    design(script, [&](SorrelDesigner *d) {
        ASSERT_TRUE(d->selectKind(QStringLiteral("001")));
        LayoutCanvas *canvas = d->canvas();
        const QRectF t = before.tableRect;
        // Grab the table between two rows, away from the column heads.
        drag(canvas, QPointF(t.left() + 5, t.center().y()), QPointF(t.left() + 5, t.center().y() + 4));
        ASSERT_EQ(canvas->selection().type, LayoutCanvas::ItemType::Table);
        // The drag goes 4 mm straight down, so left edge, width and height must stay as they were.
        EXPECT_EQ(d->layout()->tableRect, t.translated(0, 4));
        // Pull the lower right handle in by 21 mm: the columns keep their shares.
        const QRectF moved = d->layout()->tableRect;
        // 22.1 mm is off the half-millimetre grid and ends up as 22, which is the figure the
        // checks below use.
        drag(canvas, moved.bottomRight(), moved.bottomRight() + QPointF(-22.1, 0));
        EXPECT_NEAR(d->layout()->tableRect.width(), t.width() - 22, 0.01);
        const QList<double> was = before.columnWidths(), now = d->layout()->columnWidths();
        ASSERT_EQ(now.size(), was.size());
        // Every column must shrink by the same factor, new table width over old, so the ratios are
        // compared and not the widths themselves.
        for (int i = 0; i < was.size(); ++i)
            EXPECT_NEAR(now[i] / was[i], (t.width() - 22) / t.width(), 1e-9);
        EXPECT_TRUE(d->save());
    });
    const QList<PdfWord> words = printInStore();
    const sorrel::BillLayout after = *sorrel::loadCurrentLayout(conn(), QStringLiteral("001"));
    const int code = columnOf(after, 0);
    // The first row of the table holds the column heads. The first bill line therefore starts one
    // row height below the table's top.
    const QRectF firstLine(after.columns[code].left, after.tableRect.top() + after.rowHeight(), after.columnWidth(code), after.rowHeight());
    const QList<PdfWord> found = findWords(words, QStringLiteral("0101001"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(inside(found[0], firstLine));
}

TEST_P(SorrelDesign, UnsavedChangesAreOfferedForSaving)
{
    const int labels = conn().scalar(QStringLiteral("select count(*) from tbPrnLabel where InvKind = '001'")).toInt();
    // Asks the database again on each call, so it sees what was saved and not what the open window
    // holds.
    auto labelCount = [&] { return conn().scalar(QStringLiteral("select count(*) from tbPrnLabel where InvKind = '001'")).toInt(); };
    mvtest::DialogScript script;
    design(script, [&](SorrelDesigner *d) {
        int finished = 0;
        // Counts real closings. A reject() that the user cancels must not emit finished.
        QObject::connect(d, &QDialog::finished, d, [&] { ++finished; });
        ASSERT_TRUE(d->selectKind(QStringLiteral("001")));
        d->addLabel(QStringLiteral("甲"));
        // Cancel keeps the window and the change.
        script.answer(mv::IDCANCEL);
        d->reject();
        EXPECT_EQ(finished, 0);
        EXPECT_TRUE(d->isModified());
        // Switching to another kind asks as well; cancel stays on this one.
        script.answer(mv::IDCANCEL);
        // The change from above is still unsaved because the first question was cancelled, so this
        // switch asks again. False means that the kind was not switched.
        EXPECT_FALSE(d->selectKind(QStringLiteral("002")));
        EXPECT_EQ(d->kind()->invKind, QStringLiteral("001"));
        // No drops the change.
        script.answer(mv::IDNO);
        EXPECT_TRUE(d->selectKind(QStringLiteral("002")));
        // Label 甲 was dropped with the No, so the count is the one from the start.
        EXPECT_EQ(labelCount(), labels);
        // Yes saves it.
        ASSERT_TRUE(d->selectKind(QStringLiteral("001")));
        d->addLabel(QStringLiteral("乙"));
        script.answer(mv::IDYES);
        d->reject();
        EXPECT_EQ(finished, 1);
    });
    // Just 乙 reached the database. 甲 would have made it two more.
    EXPECT_EQ(labelCount(), labels + 1);
    const QStringList captions = script.captions();
    // The design window itself, two cancels, one No and one Yes. The switch back to 001 asked
    // nothing, as there was no change to save then.
    ASSERT_EQ(captions.size(), 5);
    EXPECT_EQ(script.texts()[1], QStringLiteral("打印格式已修改，是否保存？"));
}

TEST_P(SorrelDesign, ProjectsAreMadeChosenAndRemoved)
{
    mvtest::DialogScript script;
    design(script, [&](SorrelDesigner *d) {
        ASSERT_TRUE(d->selectKind(QStringLiteral("001")));
        // A new project starts as a copy of the one shown and is not yet current.
        script.answer(mv::IDOK, QStringLiteral("A4 纸"));
        ASSERT_TRUE(d->newProject());
        ASSERT_EQ(d->projects().size(), 2);
        ASSERT_NE(d->layout(), nullptr);
        EXPECT_EQ(d->layout()->prjNo, 2);
        EXPECT_EQ(d->layout()->prjName, QStringLiteral("A4 纸"));
        EXPECT_FALSE(d->layout()->current);
        // The layout is changed directly through its pointer, past the canvas, so layoutEdited()
        // has to report the change before the save.
        d->layout()->paperSize = sorrel::PaperA4;
        d->layout()->orientation = sorrel::Landscape;
        d->canvas()->layoutEdited();
        EXPECT_TRUE(d->save());
        // Saving does not make a project current, and printing takes the current one. Without this
        // call the bill would still come out on the old paper.
        d->makeShownProjectCurrent();
    });
    printInStore();
    // A4 is 210 by 297 mm, and landscape puts the long side across.
    const QSizeF a4 = pdfPageSizeMm(m_pdf);
    EXPECT_NEAR(a4.width(), 297, 0.5);
    EXPECT_NEAR(a4.height(), 210, 0.5);

    design(script, [&](SorrelDesigner *d) {
        ASSERT_TRUE(d->selectKind(QStringLiteral("001")));
        EXPECT_EQ(d->layout()->prjNo, 2); // the current one is shown first
        script.answer(mv::IDYES);
        EXPECT_TRUE(d->deleteShownProject());
        ASSERT_EQ(d->projects().size(), 1);
        // The deleted project was the current one. The one that is left must take over, or the
        // kind would have nothing to print with.
        EXPECT_TRUE(d->projects()[0].current);
        // The last project of a kind stays.
        script.answer(mv::IDOK);
        EXPECT_FALSE(d->deleteShownProject());
    });
    EXPECT_EQ(script.texts().last(), QStringLiteral("至少要保留一个打印方案。"));
    // Without this, a print that wrote nothing would leave the A4 file in place to be measured
    // below.
    QFile::remove(m_pdf);
    printInStore();
    EXPECT_NEAR(pdfPageSizeMm(m_pdf).width(), 241, 0.5);
}

TEST_P(SorrelDesign, KindWithoutProjectStartsFromABlankOne)
{
    conn().run(QStringLiteral("delete from tbPrnProject where InvKind = '008'"));
    mvtest::DialogScript script;
    design(script, [&](SorrelDesigner *d) {
        ASSERT_TRUE(d->selectKind(QStringLiteral("008")));
        // A kind without projects can be selected, but there is no layout to show until one is
        // made.
        EXPECT_EQ(d->layout(), nullptr);
        script.answer(mv::IDOK, QStringLiteral("付款单格式"));
        ASSERT_TRUE(d->newProject());
        ASSERT_NE(d->layout(), nullptr);
        // As the kind's first project it is current at once, unlike a second one, which has to be
        // made current by hand. With nothing to copy it starts with the kind's name as its one
        // label.
        EXPECT_TRUE(d->layout()->current);
        EXPECT_EQ(d->layout()->labels.size(), 1);
        EXPECT_EQ(d->layout()->labels[0].text, QStringLiteral("付款单"));
        EXPECT_TRUE(d->layout()->cells.isEmpty());
        d->addHeadCell(15);
        EXPECT_TRUE(d->save());
    });
    const auto L = sorrel::loadCurrentLayout(conn(), QStringLiteral("008"));
    // Loading gives an empty optional when a kind has no current project, so this also shows that
    // the new one was saved as current.
    ASSERT_TRUE(L.has_value());
    EXPECT_EQ(L->prjName, QStringLiteral("付款单格式"));
    ASSERT_EQ(L->cells.size(), 1);
    EXPECT_EQ(L->cells[0].dataNo, 15);
}

MORVANE_DB_SUITE(SorrelDesign);

} // namespace
