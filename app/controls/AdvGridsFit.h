// Columns of the string grid that show their texts whole.
#pragma once

class TAdvStringGrid;

// Widens every shown column whose texts would be cut (its data cells in their column's font,
// the lowest level of its title in the title font) to the widest of them; no column gets
// narrower. True when a width changed.
bool WidenColumnsToTexts(TAdvStringGrid *grid);
