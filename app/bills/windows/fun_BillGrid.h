// The two grid routines the bill windows share.
#pragma once

class TAdvStringGrid;

// Hides the column and gives its width (plus the grid line) to the two taker columns, half
// each, the odd unit to the second (a half rounded to the even neighbour).
void HideGridColumn(TAdvStringGrid *grid, int column, int takerA, int takerB);
// Inserts an empty row at the index: the rows from there move down one; true.
bool InsertGridRow(int index, TAdvStringGrid *grid);
