// The sweep over the figure cells of the entry windows: every cell a window names in its
// FigureEntries() is typed into, on a new bill and on a bill called up with 修改, each window
// opened as its menu command opens it and driven by keys alone, and the stored rows are
// compared with what was typed. A column a window adds later is swept without a new line here.
//
// The cases, typed over what the cell holds (the figure proposed, called up or typed before):
// a figure; "1.2.3", refused in the window's words at every way out of the cell, nothing
// stored; 411522630.04, stored whole; a half one decimal beyond the column's kind, rounded
// half away from zero; and nothing, passing through with Enter, which changes no figure.
//
// The leaving sweep (LeaveCurrentRow) opens a window once for a new bill or a called-up one
// and gives each figure cell, by each way of leaving it (Enter, Tab, an arrow, a click on
// another cell), "1.2.3" (refused, the line showing what it held), then the cell emptied
// (left without a word, the line still as it was), then a figure (taken); Ctrl+S last, over a
// refusal and an emptied cell, then over a figure. The stored rows equal what was left.
#pragma once

#include "BillTestSupport.h"
#include "frm_MDIMain.h"
#include "frm_WorkWindow.h"
#include "fun_ServiceResult.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TBillEntryWindow;

namespace sweeptest {

enum class SweepCase { Over, NotFigure, Whole, Half, PassThrough };

// One entry window as the sweep drives it.
struct SweepWindow {
    std::string name;
    QString caption; // the menu command that opens it
    // Keys of a new bill, "\n" for Enter: the head from the field the window opens on, then
    // one line of material 001 from the grid's first cell; the editor ends on the next row.
    QString head;
    QString line;
    QString table; // the line table
    // Stores the bill 修改 calls up (one line of 001) under the number and gives the result.
    std::function<TServiceResult(const QString &number)> store;
    // The stored field of a figure column of the window; empty for a column not known here,
    // which the sweep reports.
    std::function<QString(TBillEntryWindow *, int column)> field;
    // The number of the bill the window shows.
    std::function<QString(TBillEntryWindow *)> number;
    // Cells and stored figures differ in sign by the line's direction (profit and loss).
    bool magnitudes = false;
    // Settings the window is swept under (price editing), made before it opens.
    std::function<void()> settings = {};
    // The caption of the tool button that calls a bill up, for a window without Ctrl+E.
    QString editButton = {};
};

// A row of the sweep: window x new or called up x case.
struct SweepRow {
    std::string name;
    int window;
    bool calledUp;
    SweepCase what;
};
std::vector<SweepRow> SweepRows(const std::vector<SweepWindow> &windows);

// A row of the leaving sweep: window x new or called up.
struct LeavingRow {
    std::string name;
    int window;
    bool calledUp;
};
std::vector<LeavingRow> LeavingRows(const std::vector<SweepWindow> &windows);

// What is typed for the case into a cell of the kind, and what is then stored.
QString TypedFor(SweepCase what, DecimalKind kind);
double StoredFor(SweepCase what, DecimalKind kind);

// The fixture: the bill database with 2 000 000 000 of 001 in store room 01 for
// 4 000 000 000.00, prices of four decimals (quantities and amounts of two), the main window
// over it with the bill windows' openers.
class TypedSweepTest : public billtest::BillDbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The openers the menu's commands find (the bill windows').
    virtual void RegisterWindows();
    // Sweeps every figure cell of the window of the running test's row, and records the count
    // of cells swept ("cells").
    void SweepCurrentRow(const std::vector<SweepWindow> &windows, const std::vector<SweepRow> &rows);
    // The leaving sweep of the window of the running test's row.
    void LeaveCurrentRow(const std::vector<SweepWindow> &windows, const std::vector<LeavingRow> &rows);

    std::unique_ptr<TFrmQuarnTovka> mainWindow;

private:
    TBillEntryWindow *openFromMenu(const SweepWindow &window);
    // One cell: the bill prepared, the case typed, saved and compared; false when the window
    // has no such cell.
    bool sweepCell(const SweepWindow &window, const SweepRow &row, int entry, int serial);
    void closeWindow(TBillEntryWindow *w);
    // The bill of the number called up by the window's key or button; false when not.
    bool callUpBill(const SweepWindow &window, TBillEntryWindow *w, const QString &number);
    // The figures of the window's known fields in row 1, as shown.
    QMap<int, QString> shownFigures(const SweepWindow &window, TBillEntryWindow *w);
    // Each shown figure equals the stored field of the bill (to the figure's shown decimals).
    void expectStoredAsShown(const SweepWindow &window, TBillEntryWindow *w, const QString &number, const QMap<int, QString> &shown);
    double stored(const SweepWindow &window, TBillEntryWindow *w, const QString &number, int column);
};

} // namespace sweeptest
