// Grids as the program's windows set them up, and a keyboard that types into whatever has
// the focus, as a store keeper's keyboard does.
#pragma once

#include "AdvGrids.h"
#include "DBGridEh.h"

#include <QImage>
#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace gridtest {

// A window holding one string grid.
struct GridWindow {
    explicit GridWindow(QSize size = QSize(640, 400));
    // Shows and activates the window and gives the grid the focus; false when the platform
    // would not activate it.
    bool showActive();
    std::unique_ptr<QWidget> window;
    TAdvStringGrid *grid = nullptr;
};

// An entry grid as the bill windows set theirs up: no fixed column, a title row, one column
// item per caption, white titles without 3D look, green lines, rows 20 high.
void setupEntryGrid(TAdvStringGrid *grid, const QStringList &captions, int rowCount, TGridOptions extraOptions = {});

// The ledger layout with two-level titles, row colours and sample lines.
void setupLedgerGrid(TAdvStringGrid *grid);
// The ledger grid with two-level titles, row colours and an editor open on an amount being
// typed, drawn as tests/app/controls/grid_expected.png shows it (grid_snapshot writes it).
QImage ledgerSnapshot();

// Keys to the widget that has the focus.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void type(const QString &text);

// The grid's picture, painted now.
QImage shot(TAdvCustomGrid *grid);

// --- Figures shown whole
// The pixel columns from the first to the last that hold ink (a dark pixel) in the area of
// the image; 0 for none.
int inkWidth(const QImage &image, const QRect &area);
// The ink width of the text drawn alone in the font, nothing clipped.
int textInkWidth(const QString &text, const QFont &font);
// The figures the grid shows cut, "column,row:text" each: a figure in a cell in view whose
// width in its column's font and the cell's margins exceed the cell, or whose ink as the grid
// draws it is narrower than the figure's own.
QStringList cutFigures(TAdvStringGrid *grid);
// What is wrong with a total shown in a label over the grid's column (empty when nothing):
// its text wider than the label, its ink as drawn narrower than the text's own, or the label
// beyond its column's edges.
QString cutTotal(QLabel *label, TAdvStringGrid *grid, int column);
// Everything a form shows of its figures that is not whole, one line each: a cut figure of
// the grid, a total (each over its column) empty, cut or beyond its column, a shown column
// beyond the grid's right edge, the grid beyond the form's right edge. Empty when all is whole.
QStringList figureFaults(QWidget *form, TAdvStringGrid *grid, const QList<QPair<int, QLabel *>> &totals);
// The figures of the data grid's number columns (with a footer or a display format) shown cut,
// "column,row:text" each, and "column,footer:text" for a footer wider than its column: a cell
// wholly in view whose ink as drawn is narrower than the figure's own (the view elides what
// does not fit), or a footer wider than its column with the footer's margins.
QStringList cutDataFigures(TDBGridEh *grid);

} // namespace gridtest
