// The grid that carries the data to print: cells as text, fixed rows and columns, column
// widths in twips, column alignments (codes 0 to 9) and merge flags. Callers fill one and
// hand it to clsPrint as its DataSource (and HeadDataSource).
#pragma once

#include "LantraGlobal.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace lantra {

// Cell alignment codes: horizontal left (0-2), centre (3-5), right (6-8); vertical top,
// middle, bottom within each group; 9 is the general setting (numbers right, text left).
enum FlexAlignment {
    flexAlignLeftTop = 0,
    flexAlignLeftCenter = 1,
    flexAlignLeftBottom = 2,
    flexAlignCenterTop = 3,
    flexAlignCenterCenter = 4,
    flexAlignCenterBottom = 5,
    flexAlignRightTop = 6,
    flexAlignRightCenter = 7,
    flexAlignRightBottom = 8,
    flexAlignGeneral = 9
};

class LANTRACORE_EXPORT FlexGrid {
public:
    static constexpr int kDefaultColWidth = 960; // twips

    FlexGrid();

    int Rows() const { return m_rows; }
    void setRows(int rows);
    int Cols() const { return m_cols; }
    void setCols(int cols);
    int FixedRows() const { return m_fixedRows; }
    void setFixedRows(int rows);
    int FixedCols() const { return m_fixedCols; }
    void setFixedCols(int cols);

    // Width of a column in twips; the default width while none was set.
    int ColWidth(int col) const;
    void setColWidth(int col, int twips);
    int ColAlignment(int col) const;
    void setColAlignment(int col, int code);

    // Cell text; an index outside the grid raises EngineError (subscript out of range).
    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString &text);

    // Merge flags, kept for callers that set them; the engine prints merges from its own
    // merge lists.
    int MergeCells() const { return m_mergeCells; }
    void setMergeCells(int mode) { m_mergeCells = mode; }
    bool MergeRow(int row) const;
    void setMergeRow(int row, bool merge);
    bool MergeCol(int col) const;
    void setMergeCol(int col, bool merge);

    // Empties every cell; the shape, widths and alignments stay.
    void Clear();

private:
    void reshape(int rows, int cols);
    void checkCol(int col) const;
    void checkRow(int row) const;

    int m_rows = 2;
    int m_cols = 2;
    int m_fixedRows = 1;
    int m_fixedCols = 1;
    int m_mergeCells = 0;
    QList<QString> m_cells; // row-major, m_rows x m_cols
    QList<int> m_widths;    // -1: default width
    QList<int> m_aligns;
    QList<bool> m_mergeRows;
    QList<bool> m_mergeCols;
};

} // namespace lantra
