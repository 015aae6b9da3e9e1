// Printing one bill through the bill-print library.
//
// The bill windows fill two string grids, one with the bill's head items (one column, row i
// is head item i of the bill kind) and one with its lines (a row per line, column j is line
// item j), and hand them to PrintBill with the bill kind's name as the title. The library
// lays the bill out by the current layout of that kind and prints or previews it, reading
// the layouts through the main connection.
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

// Prints (toPrinter true) or previews the bill and returns when the library's window is
// closed. Takes both grids over and frees them, whatever happens. False, without a message
// of its own, when the library or the connection failed.
bool PrintBill(bool toPrinter, TStringGrid *HeadGrid, TStringGrid *LineGrid, const QString &Title);
