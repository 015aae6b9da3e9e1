// The two grids of texts a bill is printed from (its head items and its lines), as the bill
// services fill them and the bill-print library reads them. Nothing here prints: the windows
// hand the grids to PrintBill (fun_SorrelUnit).
#pragma once

#include <QHash>
#include <QPair>
#include <QString>

// A plain grid of texts, as the bill windows fill it for printing. It starts with five
// columns and five rows; a cell never written reads empty. Cells written outside the
// counts are kept and show once the counts grow.
class TStringGrid {
public:
    TStringGrid() = default;
    virtual ~TStringGrid() = default;

    int ColCount() const { return FColCount; }
    void SetColCount(int Value) { FColCount = Value < 0 ? 0 : Value; }
    int RowCount() const { return FRowCount; }
    void SetRowCount(int Value) { FRowCount = Value < 0 ? 0 : Value; }
    QString Cells(int ACol, int ARow) const { return FCells.value({ACol, ARow}); }
    void SetCells(int ACol, int ARow, const QString &Value);

private:
    int FColCount = 5;
    int FRowCount = 5;
    QHash<QPair<int, int>, QString> FCells;
};

// The grid as the bill-print library reads it: the column count, ",", the row count, ",",
// then every cell row by row, each followed by ",". The library knows no escape, so a comma
// inside a cell is written as the full-width "，" and every item keeps its field. No grid gives
// "0,0,".
QString SerializeBillGrid(const TStringGrid *Grid);
