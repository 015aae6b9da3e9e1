/*
 * Stores a text grid in one flat row-major list, with per-column widths and alignments and per-row
 * and per-column merge flags in lists beside it. Size changes go through reshape, which keeps
 * those lists in step with the row and column counts. Accessors that take an index check it first
 * and throw EngineError when it is outside the grid.
 */
#include "FlexGrid.h"

namespace lantra {

EngineError::EngineError(int number, const QString &description)
    : std::runtime_error(description.toStdString()), m_number(number), m_description(description)
{
}

void raiseOverflow()
{
    throw EngineError(errOverflow, QStringLiteral("溢出"));
}
void raiseSubscript()
{
    throw EngineError(errSubscript, QStringLiteral("下标越界"));
}
void raiseDivisionByZero()
{
    throw EngineError(errDivisionByZero, QStringLiteral("除数为零"));
}
void raiseTypeMismatch()
{
    throw EngineError(errTypeMismatch, QStringLiteral("类型不匹配"));
}

FlexGrid::FlexGrid()
{
    // The counts already start at 2 by 2, but the lists are empty until this call sizes them.
    reshape(2, 2);
}

void FlexGrid::reshape(int rows, int cols)
{
    if (rows < 0 || cols < 0)
        throw EngineError(380, QStringLiteral("属性值无效"));
    // Widening before the multiplication keeps the product out of int range limits.
    QList<QString> cells(qsizetype(rows) * cols);
    const int keepRows = qMin(rows, m_rows);
    const int keepCols = qMin(cols, m_cols);
    // The old index uses the old column count, so m_cols must not change before this loop ends.
    // Going from 3 to 2 columns, cell (1,1) moves from index 4 to 3. The list is empty during
    // construction, when there is nothing to move.
    if (!m_cells.isEmpty())
        for (int r = 0; r < keepRows; ++r)
            for (int c = 0; c < keepCols; ++c)
                cells[qsizetype(r) * cols + c] = std::move(m_cells[qsizetype(r) * m_cols + c]);
    m_cells = std::move(cells);
    // Only added columns get the fill value; surviving ones keep their settings.
    m_widths.resize(cols, -1);
    m_aligns.resize(cols, flexAlignGeneral);
    m_mergeCols.resize(cols, false);
    m_mergeRows.resize(rows, false);
    m_rows = rows;
    m_cols = cols;
    // Shrinking lowers the fixed count for good: growing the grid again does not restore it.
    if (m_fixedRows > rows)
        m_fixedRows = rows;
    if (m_fixedCols > cols)
        m_fixedCols = cols;
}

void FlexGrid::setRows(int rows)
{
    reshape(rows, m_cols);
}

void FlexGrid::setCols(int cols)
{
    reshape(m_rows, cols);
}

void FlexGrid::setFixedRows(int rows)
{
    // A count equal to m_rows is accepted, so the whole grid may be fixed.
    if (rows < 0 || rows > m_rows)
        throw EngineError(380, QStringLiteral("属性值无效"));
    m_fixedRows = rows;
}

void FlexGrid::setFixedCols(int cols)
{
    if (cols < 0 || cols > m_cols)
        throw EngineError(380, QStringLiteral("属性值无效"));
    m_fixedCols = cols;
}

void FlexGrid::checkCol(int col) const
{
    if (col < 0 || col >= m_cols)
        raiseSubscript();
}

void FlexGrid::checkRow(int row) const
{
    if (row < 0 || row >= m_rows)
        raiseSubscript();
}

int FlexGrid::ColWidth(int col) const
{
    checkCol(col);
    int w = m_widths[col];
    return w < 0 ? kDefaultColWidth : w;
}

void FlexGrid::setColWidth(int col, int twips)
{
    checkCol(col);
    // Zero is kept as a real width; any negative value returns the column to the default of 960.
    m_widths[col] = twips < 0 ? -1 : twips;
}

int FlexGrid::ColAlignment(int col) const
{
    checkCol(col);
    return m_aligns[col];
}

void FlexGrid::setColAlignment(int col, int code)
{
    checkCol(col);
    m_aligns[col] = code;
}

QString FlexGrid::TextMatrix(int row, int col) const
{
    checkRow(row);
    // The row check alone is not enough: with 3 columns, (0,3) would give index 3, which is cell
    // (1,0).
    checkCol(col);
    return m_cells[qsizetype(row) * m_cols + col];
}

void FlexGrid::setTextMatrix(int row, int col, const QString &text)
{
    checkRow(row);
    checkCol(col);
    m_cells[qsizetype(row) * m_cols + col] = text;
}

bool FlexGrid::MergeRow(int row) const
{
    checkRow(row);
    return m_mergeRows[row];
}

void FlexGrid::setMergeRow(int row, bool merge)
{
    checkRow(row);
    m_mergeRows[row] = merge;
}

bool FlexGrid::MergeCol(int col) const
{
    checkCol(col);
    return m_mergeCols[col];
}

void FlexGrid::setMergeCol(int col, bool merge)
{
    checkCol(col);
    m_mergeCols[col] = merge;
}

void FlexGrid::Clear()
{
    // Text in fixed rows and columns goes too, while merge flags stay.
    for (QString &s : m_cells)
        s.clear();
}

} // namespace lantra
