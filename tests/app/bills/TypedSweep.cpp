/*
 * Drives the bill entry windows by keystrokes and checks what their figure cells show against what
 * the database then holds. A window's description supplies the keys, table, field names and
 * settings, and the row builders cross it with a new or a called-up bill. SweepCurrentRow opens a
 * window afresh for each figure cell and tries one case in it, while LeaveCurrentRow keeps one
 * window open and leaves its cells in several ways before saving. Both rely on the stock, decimals
 * and registered windows that SetUp prepares. A dialog script has to be in place before the key
 * that raises its message.
 */
#include "TypedSweep.h"

#include "BillWindowSupport.h"
#include "KeyBurst.h"

#include "MDIBillsForm.h"
#include "dmd_DataModule.h"
#include "AdvGrids.h"
#include "frm_BillEntryWindow.h"
#include "frm_MDIMain.h"
#include "fun_BillLines.h"
#include "fun_EnteredText.h"
#include "fun_FigureEntry.h"
#include "fun_InStore.h"
#include "fun_WindowOpeners.h"
#include "var_GlobeUnit.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <cmath>

namespace sweeptest {

namespace {

struct TCaseName {
    SweepCase what;
    const char *name;
};
// SweepRows adds a row for each entry here and ends the row's name with the text, so the names
// must stay distinct.
const TCaseName kCases[] = {{SweepCase::Over, "over"},
                            {SweepCase::NotFigure, "not_a_figure"},
                            {SweepCase::Whole, "whole"},
                            {SweepCase::Half, "half"},
                            {SweepCase::PassThrough, "passed_through"}};

// A key to whatever has the focus, as the user's keyboard sends it; what it queued runs.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // With no focus the key is dropped silently; the checks after it then show that nothing moved.
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return;
    QTest::keyClick(focus, Qt::Key(key), modifiers);
    QCoreApplication::processEvents();
}

// Every message answered as the user who means to go on: Yes to a question, OK otherwise.
mv::DialogReply goOn(const mv::DialogRequest &r)
{
    // The low four bits of message box flags choose the button set and the icon flags lie above
    // them, so the mask lets a question with an icon still compare equal to MB_YESNO.
    const int buttons = r.buttons & 0xF;
    return {buttons == mv::MB_YESNO || buttons == mv::MB_YESNOCANCEL ? mv::IDYES : mv::IDOK, {}};
}

// The editor to the cell by the arrows: up or down to the row, then across to the column.
void reach(TBillEntryWindow *w, int row, int column)
{
    // The guards bound the key presses, so a cell that cannot be reached ends the loop instead of
    // hanging the test. Nothing is reported here: the callers compare FCurRow, FCurCol and the
    // focus afterwards.
    for (int guard = 0; guard < 4 && !w->edtCELLS->hasFocus(); ++guard)
        press(Qt::Key_Down); // from a head field into the grid
    for (int guard = 0; guard < 12 && w->FCurRow != row; ++guard)
        press(w->FCurRow > row ? Qt::Key_Up : Qt::Key_Down);
    // An arrow first takes the caret to the end of a selected value, then steps across.
    for (int guard = 0; guard < 40 && w->FCurCol != column; ++guard)
        press(w->FCurCol > column ? Qt::Key_Left : Qt::Key_Right);
}

// 修改 with the number typed into its dialog over whatever it proposes.
void callUp(const QString &number)
{
    EXPECT_EQ(billtest::CallUpByKeys(number), 1) << "the number is asked for once";
}

} // namespace

std::vector<LeavingRow> LeavingRows(const std::vector<SweepWindow> &windows)
{
    std::vector<LeavingRow> rows;
    // Rows keep the window's index, not a pointer, so the same list of windows must be passed
    // again when the test runs. Two windows A and B give A_new, A_called_up, B_new and
    // B_called_up.
    for (int w = 0; w < int(windows.size()); ++w)
        for (bool calledUp : {false, true})
            rows.push_back({windows[w].name + (calledUp ? "_called_up" : "_new"), w, calledUp});
    return rows;
}

std::vector<SweepRow> SweepRows(const std::vector<SweepWindow> &windows)
{
    std::vector<SweepRow> rows;
    for (int w = 0; w < int(windows.size()); ++w)
        for (bool calledUp : {false, true})
            for (const TCaseName &c : kCases)
                rows.push_back({windows[w].name + (calledUp ? "_called_up_" : "_new_") + c.name, w, calledUp, c.what});
    return rows;
}

QString TypedFor(SweepCase what, DecimalKind kind)
{
    // Half puts a 5 one place beyond the kind's decimals: with 2 decimals it types 1.005, with 4
    // it types 1.00005. PassThrough gives an empty string, so the sweep sends nothing but the key
    // that leaves the cell.
    switch (what) {
    case SweepCase::Over: return QStringLiteral("5");
    case SweepCase::NotFigure: return QStringLiteral("1.2.3");
    case SweepCase::Whole: return QStringLiteral("411522630.04");
    case SweepCase::Half:
        // A number of no configured kind (a tax rate) is kept as typed.
        return kind == DecimalKind::None ? QStringLiteral("12.5")
                                         : QStringLiteral("1.") + QString(DecimalsOf(kind), QLatin1Char('0')) + QLatin1Char('5');
    case SweepCase::PassThrough: break;
    }
    return QString();
}

double StoredFor(SweepCase what, DecimalKind kind)
{
    // The expected half is rounded up and built as text: 2 decimals give 1.01 and 4 give 1.0001.
    // Rounding 1.005 as a double would not do, since its nearest binary value lies just below the
    // half. The other cases are stored exactly as typed, 411522630.04 included.
    if (what == SweepCase::Half && kind != DecimalKind::None)
        return (QStringLiteral("1.") + QString(DecimalsOf(kind) - 1, QLatin1Char('0')) + QLatin1Char('1')).toDouble();
    return TypedFor(what, kind).toDouble();
}

void TypedSweepTest::SetUp()
{
    BillDbTest::SetUp();
    if (HasFatalFailure() || IsSkipped())
        return;
    prepareBillWindows();
    main().run(QStringLiteral("update tb202301_clda set f_clsl=13 where f_clbm='001'"));
    // Stock enough for any figure typed, at 2.00 a unit.
    TInStoreRecords in;
    *in.Add() = inLine(QStringLiteral("R0"), QStringLiteral("20230102"), QStringLiteral("01"), QString(), QStringLiteral("001"), QString(),
                       2e9, 4e9);
    // The largest figure typed, 411522630.04, stays well under the 2000000000 units received here.
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), in, false, {}, false).ok());
    InstallEnteredTextCleaning(); // as the program does at its start
    ClearWindowOpeners();
    RegisterWindows();
    mainWindow.reset(billtest::openMainWindow());
    // Assigned after the main window's start-up, so that whatever start-up put into these globals
    // does not decide the test. A window's own settings run later still, at the beginning of each
    // row, and may override them.
    g_iQtyDecimals = 2;
    g_iPriceDecimals = 4;
    g_iTaxPriceDecimals = 4;
    g_iAmountDecimals = 2;
    g_sPriceType = QStringLiteral("0");
    g_bBatch = false;
    g_bUsePosition = false;
    g_bEditOutPrice = false;
    g_bNegativeStock = true;
}

void TypedSweepTest::TearDown()
{
    if (mainWindow) {
        // What a failed row left typed goes.
        mvtest::DialogScript script;
        script.always(mv::IDYES);
        mainWindow->CloseWithoutQuestion();
    }
    mainWindow.reset();
    // A global outlives the fixture, so it is put back for the tests that follow.
    g_bEditOutPrice = false;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ClearWindowOpeners();
    BillDbTest::TearDown();
}

void TypedSweepTest::RegisterWindows()
{
    RegisterBillWindows();
}

TBillEntryWindow *TypedSweepTest::openFromMenu(const SweepWindow &window)
{
    QAction *action = mainWindow->ActionByCaption(window.caption);
    if (!action)
        return nullptr;
    action->trigger();
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(mainWindow.get());
    QCoreApplication::processEvents();
    QMdiSubWindow *frame = mainWindow->mdiArea->activeSubWindow();
    // A null result covers both no active sub-window and one that is not a bill entry window;
    // callers check it before use.
    return frame ? dynamic_cast<TBillEntryWindow *>(frame->widget()) : nullptr;
}

void TypedSweepTest::closeWindow(TBillEntryWindow *w)
{
    // Escape may already close and delete the window, so it is watched through a QPointer and
    // closed directly only if it is still there. The flush at the end makes the next opening start
    // from a new window.
    const QPointer<TBillEntryWindow> open(w);
    mvtest::DialogScript script;
    script.always(mv::IDYES);
    press(Qt::Key_Escape);
    if (open)
        open->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

double TypedSweepTest::stored(const SweepWindow &window, TBillEntryWindow *w, const QString &number, int column)
{
    // Table and field names cannot be bound as parameters, so they are put into the text, while
    // the number is bound. Where the window shows magnitudes the sign is dropped: a stored -5 is
    // compared as 5.
    const double v = value(QStringLiteral("select %1 from %2 where f_djh=? and f_scbz='0'").arg(window.field(w, column), window.table),
                           {number})
                         .toDouble();
    return window.magnitudes ? std::fabs(v) : v;
}

void TypedSweepTest::SweepCurrentRow(const std::vector<SweepWindow> &windows, const std::vector<SweepRow> &rows)
{
    const SweepRow &row = mvtest::currentRow(rows);
    const SweepWindow &window = windows[row.window];
    if (window.settings)
        window.settings();
    int swept = 0;
    // Each pass takes one entry and its own serial, so called-up bills are numbered F1, F2 and so
    // on. With three entries the fourth call returns false and swept ends at 3. The first failure
    // ends the sweep, because later cells would only repeat it.
    while (sweepCell(window, row, swept, swept + 1) && !HasFailure())
        ++swept;
    // Without this a window that offers no figure cells would pass with nothing tested.
    EXPECT_GT(swept, 0);
    RecordProperty("cells", swept);
}

bool TypedSweepTest::sweepCell(const SweepWindow &window, const SweepRow &row, int entry, int serial)
{
    QString number;
    if (row.calledUp) {
        number = QStringLiteral("F%1").arg(serial);
        const TServiceResult r = window.store(number);
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        if (!r.ok())
            return false;
    }
    TBillEntryWindow *w = openFromMenu(window);
    EXPECT_NE(w, nullptr) << "the menu command opens the window";
    if (!w)
        return false;
    {
        // This script covers the making of the bill only. It goes out of scope before the later
        // steps, which install their own and count their messages from nothing.
        mvtest::DialogScript script;
        script.always(mv::IDOK);
        if (row.calledUp) {
            callUp(number);
        } else {
            mvtest::TypeWithWaits(window.head);
            mvtest::TypeWithWaits(window.line);
            number = window.number(w);
        }
        EXPECT_EQ(script.texts(), QStringList()) << "the bill is made without a message";
    }
    const QList<TFigureEntry> entries = w->FigureEntries();
    EXPECT_FALSE(entries.isEmpty()) << "the window names its figure cells";
    // An index past the last entry is the normal end of the sweep, and it is known only after the
    // window is open, so that last window is closed again.
    if (entry >= entries.size()) {
        closeWindow(w);
        return false;
    }
    const TFigureEntry cell = entries[entry];
    SCOPED_TRACE("cell " + cell.title.toStdString());
    // All entries are checked, not only the current one, because stored() would build a query
    // without a column name for a field that is not known.
    for (const TFigureEntry &e : entries)
        if (e.column >= 0 && window.field(w, e.column).isEmpty())
            ADD_FAILURE() << "no stored field is known for the column " << e.title.toStdString();
    // An entry without a grid column has no cell to type into. Returning true counts it as done,
    // so the sweep goes on to the next entry; after a failure the caller's own check stops it.
    if (cell.column < 0 || HasFailure()) {
        closeWindow(w);
        return true;
    }

    reach(w, 1, cell.column);
    if (w->FCurRow != 1 || w->FCurCol != cell.column || !w->edtCELLS->hasFocus()) {
        ADD_FAILURE() << "the cell is not reached by the arrows";
        closeWindow(w);
        return true;
    }
    // The whole value has to be selected, since the keys typed next are meant to replace it and
    // not to be added to it.
    EXPECT_EQ(w->edtCELLS->text(), w->Cell(cell.column, 1));
    EXPECT_EQ(w->edtCELLS->selectedText(), w->Cell(cell.column, 1)) << "what the cell holds is selected";

    // Every figure of the line as the window shows it, typed or not (a cost, an amount).
    QMap<int, double> shown;
    // Taken before typing, so that the pass-through case can compare every stored figure with what
    // was on screen. An empty cell counts as 0 and signs are dropped.
    for (int c = 0; c < w->sgdinput->ColCount(); ++c)
        if (!window.field(w, c).isEmpty())
            shown[c] = std::fabs(CellNumber(w->Cell(c, 1)).value_or(0));
    const QStringList storedBefore = mvtest::billRowsImage(main(), window.table, number);

    const QString typed = TypedFor(row.what, cell.kind);
    if (row.what == SweepCase::NotFigure) {
        QTest::keyClicks(w->edtCELLS, typed);
        QCoreApplication::processEvents();
        struct TWayOut {
            const char *name;
            int key;
            Qt::KeyboardModifiers modifiers;
        };
        // The ways out are tried one after another on the same text without typing it again, so
        // each refusal must leave the text in place for the next. A script of its own for each way
        // makes exactly one message the expected count.
        for (const TWayOut &out : {TWayOut{"Enter", Qt::Key_Return, Qt::NoModifier}, TWayOut{"Tab", Qt::Key_Tab, Qt::NoModifier},
                                   TWayOut{"Down", Qt::Key_Down, Qt::NoModifier}, TWayOut{"Up", Qt::Key_Up, Qt::NoModifier},
                                   TWayOut{"Ctrl+S", Qt::Key_S, Qt::ControlModifier}}) {
            SCOPED_TRACE(out.name);
            mvtest::DialogScript script;
            script.always(mv::IDOK);
            press(out.key, out.modifiers);
            EXPECT_EQ(script.texts(), QStringList{NotFigureText(cell.title, typed)});
            EXPECT_TRUE(w->edtCELLS->hasFocus()) << "the focus stays in the cell";
            EXPECT_EQ(w->FCurRow, 1);
            EXPECT_EQ(w->FCurCol, cell.column);
            EXPECT_EQ(w->edtCELLS->selectedText(), typed) << "kept, selected for typing over";
        }
        // Ctrl+S was among the ways out, so this also shows that a refused figure stops the save.
        EXPECT_EQ(mvtest::billRowsImage(main(), window.table, number), storedBefore) << "nothing is stored";
        closeWindow(w);
        return true;
    }

    {
        mvtest::DialogScript script;
        script.always(mv::IDOK);
        mvtest::TypeWithWaits(typed + QLatin1Char('\n'));
        EXPECT_EQ(script.texts(), QStringList()) << "typed and left without a message";
    }
    {
        mvtest::DialogScript script;
        // Saving may raise several messages in turn. Each is answered by its buttons, Yes to a
        // question and OK otherwise, and only the refusal of a figure counts as a failure.
        for (int i = 0; i < 6; ++i)
            script.answerWith(goOn);
        press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(script.texts().join(QLatin1Char('\n')).contains(QStringLiteral("不是数字"))) << script.texts().join('|').toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where f_djh=? and f_scbz='0'").arg(window.table), {number}), 1)
        << "the bill is saved";
    // A called-up bill has rows from before, so its whole image must come back unchanged. A new
    // bill has none, and its stored figures are compared one by one with those shown before the
    // cell was passed through.
    if (row.what == SweepCase::PassThrough && row.calledUp) {
        EXPECT_EQ(mvtest::billRowsImage(main(), window.table, number), storedBefore) << "the stored line is saved again as it was";
    } else if (row.what == SweepCase::PassThrough) {
        for (auto c = shown.cbegin(); c != shown.cend(); ++c)
            EXPECT_DOUBLE_EQ(stored(window, w, number, c.key()), c.value())
                << w->sgdinput->Columns()->GetColumn(c.key())->Title()->Caption().toStdString() << " after passing through";
    } else {
        // For Half in a cell with 2 decimals, 1.005 was typed and 1.01 must be stored.
        EXPECT_DOUBLE_EQ(stored(window, w, number, cell.column), StoredFor(row.what, cell.kind)) << typed.toStdString() << " typed";
    }
    closeWindow(w);
    return true;
}

bool TypedSweepTest::callUpBill(const SweepWindow &window, TBillEntryWindow *w, const QString &number)
{
    int asked = 0;
    mvtest::DialogScript script;
    // Only a dialog with a line edit counts as asking for the number; another message is answered
    // so that the call goes on. An unexpected message therefore shows as a wrong count and not as
    // a number typed in the wrong place.
    script.answerWith([&](const mv::DialogRequest &r) {
        auto *edit = r.dialog ? r.dialog->findChild<QLineEdit *>() : nullptr;
        if (!edit)
            return goOn(r);
        ++asked;
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, number);
        return mv::DialogReply{QDialog::Accepted, {}};
    });
    // A window without a named button is called up by Ctrl+E, the others by a click on the tool
    // button that bears the text.
    if (window.editButton.isEmpty()) {
        press(Qt::Key_E, Qt::ControlModifier);
    } else {
        for (QToolButton *b : w->findChildren<QToolButton *>())
            if (b->text() == window.editButton)
                QTest::mouseClick(b, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    return asked == 1;
}

QMap<int, QString> TypedSweepTest::shownFigures(const SweepWindow &window, TBillEntryWindow *w)
{
    // The texts are kept, not the numbers, because expectStoredAsShown reads the number of
    // decimals from them and a change of format shows up too.
    QMap<int, QString> shown;
    for (int c = 0; c < w->sgdinput->ColCount(); ++c)
        if (!window.field(w, c).isEmpty())
            shown[c] = w->Cell(c, 1);
    return shown;
}

void TypedSweepTest::expectStoredAsShown(const SweepWindow &window, TBillEntryWindow *w, const QString &number,
                                         const QMap<int, QString> &shown)
{
    for (auto c = shown.cbegin(); c != shown.cend(); ++c) {
        const QString text = c.value().trimmed();
        const int point = int(text.indexOf(QLatin1Char('.')));
        // The tolerance is half a unit of the last decimal shown. For "12.50" the size is 5 and
        // the point stands at 2, which leaves 2 decimals and a tolerance of 0.005, so a stored
        // 12.504 passes and 12.51 does not. A text without a point allows 0.5.
        const int decimals = point < 0 ? 0 : int(text.size()) - point - 1;
        EXPECT_NEAR(stored(window, w, number, c.key()), std::fabs(CellNumber(text).value_or(0)), 0.5 * std::pow(10.0, -decimals) + 1e-9)
            << w->sgdinput->Columns()->GetColumn(c.key())->Title()->Caption().toStdString() << " shown " << text.toStdString();
    }
}

namespace {

enum class WayOut { Enter, Tab, Arrow, Click };
struct TWayOutDef {
    WayOut way;
    const char *name;
};
// The position in this table is also the way number given to figureFor, so a new way changes the
// figures typed.
const TWayOutDef kWaysOut[] = {{WayOut::Enter, "Enter"}, {WayOut::Tab, "Tab"}, {WayOut::Arrow, "Down"}, {WayOut::Click, "a click"}};

// The shown figures in one text, for a readable failure.
std::string joined(const QMap<int, QString> &figures)
{
    return QStringList(figures.values()).join(QLatin1Char('|')).toStdString();
}

void leaveBy(TBillEntryWindow *w, WayOut way)
{
    switch (way) {
    case WayOut::Enter: press(Qt::Key_Return); break;
    case WayOut::Tab: press(Qt::Key_Tab); break;
    case WayOut::Arrow: press(Qt::Key_Down); break;
    case WayOut::Click:
        // On the next row's material.
        QTest::mouseClick(w->sgdinput->viewport(), Qt::LeftButton, {}, w->sgdinput->CellRect(0, 2).center());
        QCoreApplication::processEvents();
        break;
    }
}

// The editor back on the cell of row 1: by the arrows while it has the focus, else by a click.
void backTo(TBillEntryWindow *w, int column)
{
    // The arrows work from wherever the focus is, so when a way out has taken it elsewhere a click
    // first puts the editor back into the grid.
    if (!w->edtCELLS->hasFocus()) {
        QTest::mouseClick(w->sgdinput->viewport(), Qt::LeftButton, {}, w->sgdinput->CellRect(column, 1).center());
        QCoreApplication::processEvents();
    }
    reach(w, 1, column);
}

// What is typed into each cell by each way: figures unlike each other and the cell's own.
QString figureFor(int entry, int way)
{
    // The factor 4 matches the number of ways: the first cell gets 3, 4, 5 and 6, the second 7 to
    // 10. A fifth way would need a larger factor, or the figures of neighbouring cells would
    // overlap.
    return QString::number(3 + 4 * entry + way);
}

} // namespace

void TypedSweepTest::LeaveCurrentRow(const std::vector<SweepWindow> &windows, const std::vector<LeavingRow> &rows)
{
    const LeavingRow &row = mvtest::currentRow(rows);
    const SweepWindow &window = windows[row.window];
    if (window.settings)
        window.settings();
    QString number;
    if (row.calledUp) {
        number = QStringLiteral("F1");
        const TServiceResult r = window.store(number);
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
    }
    QPointer<TBillEntryWindow> w = openFromMenu(window);
    ASSERT_TRUE(w) << "the menu command opens the window";
    if (row.calledUp) {
        ASSERT_TRUE(callUpBill(window, w, number)) << "the number is asked for once";
    } else {
        mvtest::DialogScript script;
        script.always(mv::IDOK);
        mvtest::TypeWithWaits(window.head);
        mvtest::TypeWithWaits(window.line);
        EXPECT_EQ(script.texts(), QStringList()) << "the bill is made without a message";
        number = window.number(w);
    }
    QList<TFigureEntry> cells;
    // Entries without a grid column are dropped first, so k counts only cells that can be reached.
    for (const TFigureEntry &e : w->FigureEntries())
        if (e.column >= 0)
            cells << e;
    ASSERT_FALSE(cells.isEmpty()) << "the window names its figure cells";
    const QString notFigure = QStringLiteral("1.2.3");

    for (int k = 0; k < cells.size(); ++k) {
        const TFigureEntry cell = cells[k];
        for (int way = 0; way < int(std::size(kWaysOut)); ++way) {
            SCOPED_TRACE(cell.title.toStdString() + " left by " + kWaysOut[way].name);
            backTo(w, cell.column);
            ASSERT_TRUE(w->edtCELLS->hasFocus() && w->FCurRow == 1 && w->FCurCol == cell.column) << "the cell is reached";
            // Read again for every way, because the figure accepted by the previous way has
            // changed the line.
            const QMap<int, QString> held = shownFigures(window, w);
            {
                // The refusal waits as on a desktop, running the loop: left by a click, it is
                // still said once.
                mvtest::DialogScript script;
                script.always(mv::IDOK).runningTheLoop();
                QTest::keyClicks(w->edtCELLS, notFigure);
                EXPECT_EQ(joined(shownFigures(window, w)), joined(held)) << "typing changes nothing in the line";
                leaveBy(w, kWaysOut[way].way);
                EXPECT_EQ(script.texts(), QStringList{NotFigureText(cell.title, notFigure)});
                EXPECT_TRUE(w->edtCELLS->hasFocus() && w->FCurRow == 1 && w->FCurCol == cell.column) << "the focus stays in the cell";
                EXPECT_EQ(w->edtCELLS->selectedText(), notFigure);
                EXPECT_EQ(joined(shownFigures(window, w)), joined(held)) << "refused: the line holds what it held";
                // Emptied and left: no word, and the cell gets back what it held.
                press(Qt::Key_Backspace);
                leaveBy(w, kWaysOut[way].way);
                // The same script still runs, so the list must hold just the one earlier refusal;
                // a second message for the emptied cell would lengthen it.
                EXPECT_EQ(script.texts(), QStringList{NotFigureText(cell.title, notFigure)}) << "emptied and left without a word";
                EXPECT_EQ(joined(shownFigures(window, w)), joined(held)) << "emptied: the line holds what it held";
            }
            backTo(w, cell.column);
            const QString figure = figureFor(k, way);
            {
                mvtest::DialogScript script;
                script.always(mv::IDOK);
                QTest::keyClicks(w->edtCELLS, figure);
                leaveBy(w, kWaysOut[way].way);
                EXPECT_EQ(script.texts(), QStringList()) << "a figure is left without a word";
            }
            // An unreadable cell falls back to -1, which becomes 1 without its sign. The figures
            // typed start at 3, so it can never match by accident.
            EXPECT_DOUBLE_EQ(std::fabs(CellNumber(w->Cell(cell.column, 1)).value_or(-1)), figure.toDouble()) << "the cell took the figure";
            if (HasFatalFailure())
                return;
        }
    }

    // Ctrl+S: over a refusal, then over the cell emptied, the bill is saved as it was left.
    const TFigureEntry first = cells.first();
    backTo(w, first.column);
    // Taken after all the ways out and before the last refusal, this is what the save further down
    // must store.
    const QMap<int, QString> left = shownFigures(window, w);
    {
        mvtest::DialogScript script;
        script.always(mv::IDOK);
        QTest::keyClicks(w->edtCELLS, notFigure);
        press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(script.texts(), QStringList{NotFigureText(first.title, notFigure)}) << "Ctrl+S refuses it, and saves nothing";
    }
    // The refused text is still selected, so one Backspace empties the cell. The save that follows
    // must then use the value the cell held before.
    press(Qt::Key_Backspace);
    {
        mvtest::DialogScript script;
        for (int i = 0; i < 8; ++i)
            script.answerWith(goOn);
        press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(script.texts().join(QLatin1Char('|')).contains(QStringLiteral("不是数字"))) << script.texts().join('|').toStdString();
    }
    ASSERT_EQ(count(QStringLiteral("select count(*) from %1 where f_djh=? and f_scbz='0'").arg(window.table), {number}), 1)
        << "the bill is saved";
    expectStoredAsShown(window, w, number, left);

    // Called up again, a figure over the first cell and Ctrl+S.
    ASSERT_EQ(w->LineCount(), 0) << "the window begins a new bill after the save";
    // The same window is used again, so the bill comes back from its stored rows and not from
    // lines left in the grid.
    ASSERT_TRUE(callUpBill(window, w, number));
    backTo(w, first.column);
    const QString figure = QStringLiteral("97");
    // No key leaves the cell between these digits and Ctrl+S, so the save itself has to take the
    // figure out of the editor.
    QTest::keyClicks(w->edtCELLS, figure);
    {
        mvtest::DialogScript script;
        for (int i = 0; i < 8; ++i)
            script.answerWith(goOn);
        press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(script.texts().join(QLatin1Char('|')).contains(QStringLiteral("不是数字"))) << script.texts().join('|').toStdString();
    }
    EXPECT_DOUBLE_EQ(stored(window, w, number, first.column), figure.toDouble()) << "Ctrl+S takes the figure typed";
    closeWindow(w);
}

} // namespace sweeptest
