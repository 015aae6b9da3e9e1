// The face of a count sheet as the entry and browse windows show it: the heading "材料盘点表",
// the count date, store room, number, maker and remark, the 10-column grid of lines (the
// position column only with store positions, the batch columns only with batch accounting)
// and the two totals.
#pragma once

#include "cls_Inventory.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class TAdvStringGrid;

class TInventorySheetView : public QWidget {
    Q_OBJECT
public:
    // widths: the design widths of the 10 columns.
    TInventorySheetView(const QList<int> &widths, QWidget *parent = nullptr);

    QLabel *labTitle = nullptr;
    QLabel *labnian = nullptr, *labyue = nullptr, *labri = nullptr;
    QLineEdit *edtlsdmc = nullptr; // store room name
    QLabel *lablsdbm = nullptr;    // hidden: store room code
    QLineEdit *edtdjh = nullptr;   // number
    QLabel *labzdrmc = nullptr;    // maker's name
    QLabel *labzdrbm = nullptr;    // hidden: maker's code
    QLineEdit *edtbz = nullptr;    // remark
    QLabel *labslsum = nullptr, *labjesum = nullptr;
    QCheckBox *chboxJz = nullptr; // "是否已经核对", shown by the browse only
    TAdvStringGrid *sgdinput = nullptr;

    // The grid's rows for n lines: 12 (a title row and 11 line rows) up to 11 lines, else one
    // a line; while the grid scrolls it grows by the scroll bar's width, so no column (the
    // amounts above all) is cut to make room for the bar.
    void SizeRows(int lines);
    // Shows the sheet's header (from its first line), lines and totals.
    void ShowSheet(const TInventoryRecords &lines, bool reconciled);
    // Empties every line row, the header labels, totals and date.
    void ClearDisplay();
    // Shows the count date "YYYYMMDD" in the three labels; the date they show.
    void ShowDate(const QString &date);
    QString ShownDate() const;
    // The sums of the quantity and amount cells of the line rows.
    double SumQuantityColumn() const;
    double SumAmountColumn() const;
    void ShowTotals();

private:
    // The totals over their columns; a column widened for a figure (a cell or a total) widens
    // the grid and the page by as much.
    void placeTotals();
    void gridWidened(int growth);
    int m_gridWidth = 0;       // the grid without a scroll bar
    QWidget *m_page = nullptr; // the sheet's face, as wide as the grid
};
