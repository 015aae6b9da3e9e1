// Columns that show their texts whole: the string grids of the ledgers and the data grids of
// the statistics widen a column to its widest text by one measure.
#pragma once

#include <QList>
#include <QPair>
#include <QStringList>

class QFont;
class QFontMetrics;
class QLabel;
class TAdvStringGrid;
class TDBGridEh;

// A cell's text stands 2 pixels in from either edge of its cell.
constexpr int kCellTextMargins = 4;

// The width that shows every text whole in the font, with margins pixels beside the text in
// all; 0 when no text has a width.
int WidthForTexts(const QFontMetrics &metrics, const QStringList &texts, int margins);

// Widens every shown column whose texts would be cut (its data cells in their column's font,
// the lowest level of its title in the title font) to the widest of them; no column gets
// narrower. True when a width changed.
bool WidenColumnsToTexts(TAdvStringGrid *grid);

// Widens every number column of the data grid (one with a footer, a sum, a count or a text,
// or one showing numbers by a display format) to the widest of its footer and its shown
// cells, so that no figure and no total is cut at the cell's edge; no column gets narrower.
// True when a width changed.
bool WidenFiguresToTexts(TDBGridEh *grid);

// Whether the text is a figure: digits with signs, decimal points, thousands separators, a
// percent sign or blanks, and at least one digit.
bool IsFigureText(const QString &text);

// The grid's own step on every cell written: a figure too wide for its shown column widens
// the column (TAdvStringGrid::WidenColumn) to hold it with the cell's margins, measured in
// the column's font. True when the column widened.
bool WidenColumnToCellFigure(TAdvStringGrid *grid, int col, const QString &text);

// Figures a window shows beside the grid, each over its column (the totals row under the
// lines): a column widens so that its label, which the window's layout makes slack pixels
// narrower than the column, holds its text whole in the label's font. True when a column
// widened; the grid's OnFigureWidened has then told the window. The list is taken as a copy:
// the window that hears of a widening may lay its totals out anew meanwhile.
bool WidenColumnsToTotals(TAdvStringGrid *grid, QList<QPair<int, QLabel *>> totals, int slack);

// The width a column needs for the figures its cells show (margins included); 0 for none.
int FigureWidthOfColumn(TAdvStringGrid *grid, int col);

// The width a column needs for the total its label shows, the label slack pixels narrower
// than the column; 0 for an empty label.
int TotalWidthNeed(const QLabel *label, int slack);
