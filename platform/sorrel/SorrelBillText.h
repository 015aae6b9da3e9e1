// A bill grid as the program hands it over: the column count, ",", the row count, ",",
// then every cell row by row, each followed by ",". Cells are not escaped, so a cell that
// holds a comma shifts the cells after it; the text is read as it stands, cells beyond
// the announced counts are ignored and cells the text lacks read empty.
#pragma once

#include <QString>
#include <QStringList>

namespace sorrel {

class BillGrid {
public:
    BillGrid() = default;
    static BillGrid parse(const QString &text);

    int columnCount() const { return m_cols; }
    // Rows announced by the text, limited to the rows it holds at least one cell of.
    int rowCount() const { return m_rows; }
    QString cell(int col, int row) const;
    // The counts were not numbers, or the cells do not match them.
    bool damaged() const { return m_damaged; }

private:
    QStringList m_cells;
    int m_cols = 0;
    int m_rows = 0;
    bool m_damaged = false;
};

} // namespace sorrel
