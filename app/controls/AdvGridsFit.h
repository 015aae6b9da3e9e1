// Columns that show their texts whole: the string grids of the ledgers and the data grids of
// the statistics widen a column to its widest text by one measure.
#pragma once

#include <QStringList>

class QFontMetrics;
class TAdvStringGrid;
class TDBGridEh;

// The width that shows every text whole in the font, with margins pixels beside the text in
// all; 0 when no text has a width.
int WidthForTexts(const QFontMetrics &metrics, const QStringList &texts, int margins);

// Widens every shown column whose texts would be cut (its data cells in their column's font,
// the lowest level of its title in the title font) to the widest of them; no column gets
// narrower. True when a width changed.
bool WidenColumnsToTexts(TAdvStringGrid *grid);

// Widens every column of the data grid that has a footer (a sum, a count, a text) to the
// widest of its footer and its shown cells, so that no total is cut at the cell's edge; no
// column gets narrower. True when a width changed.
bool WidenTotalsToTexts(TDBGridEh *grid);
