// Grids as the program's windows set them up, and a keyboard that types into whatever has
// the focus, as a store keeper's keyboard does.
#pragma once

#include "AdvGrids.h"

#include <QImage>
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

} // namespace gridtest
