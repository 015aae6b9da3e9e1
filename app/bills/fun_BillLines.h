// The line arithmetic of the bill entry windows, without any widget.
//
// An entry window shows a bill's lines in a grid whose row r holds line r - 1 (row 0 is the
// title row) and types into one cell at a time. The window hands the grid to the rules as a
// TBillSheet; the rules read and write its cells and the bill's lines, so every window and
// the tests share one piece of arithmetic: units and standard quantities, quantity x price,
// prices and amounts with and without tax, the signs of amount and quantity, tax rate and
// tax, the totals with the total in Chinese capitals, the tax switch, and inserting and
// deleting rows.
//
// Rounding is the program's: a value is formatted with the decimals of its kind (0
// quantity, 1 price, 2 amount, 12 price with tax) and read back.
#pragma once

#include "cls_InStore.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// ---------------------------------------------------------------------------------------------
// The grid as the rules see it.

class TBillSheet {
public:
    virtual ~TBillSheet() = default;
    virtual int RowCount() const = 0;
    // Rows added at the end are empty; rows taken away at the end are dropped.
    virtual void SetRowCount(int rows) = 0;
    virtual QString Cell(int col, int row) const = 0;
    virtual void SetCell(int col, int row, const QString &text) = 0;
    // An empty row at row; the rows from there move down one.
    virtual void InsertRow(int row) = 0;
    virtual void RemoveRow(int row) = 0;
};

// A sheet of plain texts (tests; print grids).
class TBillTextSheet : public TBillSheet {
public:
    TBillTextSheet(int cols, int rows);
    int RowCount() const override { return int(m_rows.size()); }
    void SetRowCount(int rows) override;
    QString Cell(int col, int row) const override;
    void SetCell(int col, int row, const QString &text) override;
    void InsertRow(int row) override;
    void RemoveRow(int row) override;

private:
    int m_cols;
    QList<QStringList> m_rows;
};

// Rows of an entry grid with no more than six lines: the title row and six line rows.
constexpr int kBillGridRows = 7;

// The rows the grid shows for the lines: 7, or one more than the lines when there are more
// than six.
int GridRowsForLines(int lines, int baseRows = kBillGridRows);
// What the grid's last column gains in width when the grid goes from `before` to `after`
// rows: from 8 rows on a vertical scroll bar takes scrollBarWidth from it, so -width on the
// way up past 7 rows, +width on the way back to 7 or fewer, else 0.
int ScrollBarAllowance(int before, int after, int scrollBarWidth, int baseRows = kBillGridRows);

// ---------------------------------------------------------------------------------------------
// Numbers, units and signs, for every kind of bill line.

// The text trimmed and read as a number; nothing for an empty text, a lone "-" or "." and
// anything else that is no number.
std::optional<double> CellNumber(const QString &text);

// The unit index Space steps to from index: 1 to 2 when unit 2 has a name, else to 3 when
// unit 3 has one, else stays; 2 to 3 when unit 3 has a name, else to 1; 3 to 1; any other
// index stays.
int NextUnitIndex(int index, const QString &unit2, const QString &unit3);
// The name of the line's unit 1, 2 or 3; empty for another index.
QString UnitOfIndex(const TBillLine &line, int index);
// 1, 2 or 3 for the first of the line's three units named unit; 0 when none is.
int UnitIndexOf(const TBillLine &line, const QString &unit);
// The quantity in the standard unit for a quantity in the line's unit f_dwxh (x 1, x
// f_dwbl2, x f_dwbl3); nothing for an index other than 1 to 3.
std::optional<double> StandardQuantityOf(const TBillLine &line, double quantity);

// The sign rule of a typed amount against the quantity of its row. A negative amount on a
// positive quantity makes the line a negative quantity at a positive price, but only where
// negative prices are treated (system parameter FDJCL); otherwise a positive amount on a
// negative quantity makes the quantity positive; the price is then the amount over the
// quantity. quantityText is the quantity cell as shown.
struct TAmountSign {
    bool changed = false; // false: neither cell changes
    QString quantityText; // the quantity cell afterwards
    double quantity = 0;  // its value
    double price = 0;     // the price the cells now give
};
TAmountSign ApplyAmountSign(double amount, const QString &quantityText, double quantity, bool negativePrice);

// ---------------------------------------------------------------------------------------------
// The in-store bill's lines.

enum TInStoreColumn { icMaterial = 0, icSpec, icUnit, icPosition, icBatch, icQuantity, icPrice, icAmount, icTaxRate, icTax, icColumnCount };

// Which of the totals a cell edit changed.
enum TTotalsPart { tpQuantity = 1, tpAmount = 2, tpTax = 4, tpGrand = 8, tpAllTotals = 15 };

// The totals as the window shows them.
struct TBillTotals {
    QString quantity;     // the quantity column's sum, quantity decimals
    QString amount;       // the amount column's sum
    QString tax;          // the tax column's sum
    QString grand;        // amount and tax (with tax entry: the amount alone)
    QString grandInWords; // grand in Chinese capitals
};

class TInStoreLineRules {
public:
    TInStoreLineRules(TBillSheet &sheet, TInStoreRecords &lines) : m_sheet(sheet), m_lines(lines) {}

    // Prices and amounts are typed with tax (columns "含税单价", "含税金额").
    bool TaxInclusive = false;
    // Negative prices are treated (FDJCL): see ApplyAmountSign.
    bool NegativePrice = false;

    // The line of a grid row; nullptr for the title row and rows past the last line.
    TInStoreRecord *LineOfRow(int row) const;

    // Copies one cell of the row into its line (nothing for a row without a line). Throws
    // TBillLineStop where a text is no number or a division has no divisor, after what was
    // already stored.
    void StoreCellIntoLine(int row, int column);
    // The rule of the column for the editor's text on the row: writes the cells and the
    // line, then forms the line's price per standard unit. Stops silently at a text that is
    // no number (yet) or a division by 0, keeping what it changed. Returns the totals to
    // show afresh (TTotalsPart flags; 0 when it stopped before them).
    int ApplyCellEdit(int row, int column, const QString &text);
    // The totals of the cells of every row.
    TBillTotals Totals() const;

    // Space on the unit cell: the line's next unit into f_dwxh, f_jldw and the cell. False
    // when the row has no line or the unit stays.
    bool CycleUnit(int row);
    // Switches the price entry; with lines, the price and amount cells of every line show
    // the mode's values.
    void SetTaxInclusive(bool on);
    // The price and amount cells of the row from its line, by the price entry mode.
    void ShowPriceCells(int row);

    // Inserts an empty row (and, on a row that has a line, an empty line) at the row; the
    // grid keeps its row count while it has room for the lines. Nothing on the title row.
    void InsertRow(int row);
    // Removes the row and its line; the grid keeps its row count while it holds six lines or
    // fewer, else it shrinks by one. Nothing on the title row or past the grid.
    void DeleteRow(int row);

private:
    double value(int col, int row) const;
    void setCell(int col, int row, const QString &text) { m_sheet.SetCell(col, row, text); }
    TInStoreRecord &lineOf(int row) const;

    TBillSheet &m_sheet;
    TInStoreRecords &m_lines;
};

// Thrown inside the rules where a text is no number or a division has no divisor.
struct TBillLineStop {};
