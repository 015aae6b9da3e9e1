/*
 * Shifts widths and cell texts within a string grid, one cell or column at a time.
 */
#include "fun_BillGrid.h"

#include "AdvGrids.h"

#include <cmath>

void HideGridColumn(TAdvStringGrid *grid, int column, int takerA, int takerB)
{
    const int width = grid->ColWidths(column) + 1;
    grid->Columns()->GetColumn(column)->SetVisible(false);
    // A column of 80 gives 81 with its line: 40.5 rounds to the even 40, so takerA gets 40 and
    // takerB 41.
    const int half = int(std::nearbyint(width / 2.0));
    grid->SetColWidths(takerA, grid->ColWidths(takerA) + half);
    grid->SetColWidths(takerB, grid->ColWidths(takerB) + width - half);
}

bool InsertGridRow(int index, TAdvStringGrid *grid)
{
    grid->SetRowCount(grid->RowCount() + 1);
    // Runs from the bottom up, so a row is copied before it is overwritten.
    for (int row = grid->RowCount() - 2; row >= index; --row)
        for (int col = 0; col < grid->ColCount(); ++col)
            grid->SetCells(col, row + 1, grid->Cells(col, row));
    for (int col = 0; col < grid->ColCount(); ++col)
        grid->SetCells(col, index, QString());
    return true;
}
