// The spreadsheet export: the report of the preview as the single worksheet of an .xlsx
// workbook. BuildExcelSheet lays the worksheet out from the engine (texts, styles, merges,
// sizes, borders) without any window; WriteExcelWorkbook writes it; ExportToExcel (in
// mdlExportCommands) is the preview's menu command around both.
#pragma once

#include "LantraGlobal.h"
#include "mdlExport.h"

#include <QList>
#include <QMap>
#include <QString>

namespace lantra {

class clsPrintCore;

// "A" to "Z" for 1 to 26, then "AA", "AB", ...; empty for 0 or less.
LANTRACORE_EXPORT QString ColumnLetters(qint32 n);

// The font and alignment one font spec and one alignment code give a cell.
struct ExcelCellStyle {
    QString fontName;
    double fontSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    quint32 rgb = 0; // 0xRRGGBB
    HAlign horizontal = HAlign::General;
    VAlign vertical = VAlign::Middle; // never None: the spreadsheet centres those
};
LANTRACORE_EXPORT ExcelCellStyle ExcelStyleOf(const QString &fontSpec, qint32 align);

// A block of the worksheet, rows and columns from 1, corners in order.
struct ExcelRange {
    int top = 1;
    int left = 1;
    int bottom = 1;
    int right = 1;
    bool contains(int row, int col) const { return row >= top && row <= bottom && col >= left && col <= right; }
    bool operator==(const ExcelRange &o) const = default;
};

struct ExcelCell {
    QString text;
    int style = -1; // index into ExcelSheet::styles; -1 the default
    bool border = false;
};

// The worksheet as the export lays it out.
class LANTRACORE_EXPORT ExcelSheet {
public:
    struct Style {
        QString fontSpec;
        qint32 align = 0;
    };

    QString sheetName; // used when hasName
    bool hasName = false;
    QList<Style> styles;
    QList<ExcelRange> merges;       // never overlapping, never a single cell
    QMap<int, double> columnWidths; // column -> width in the sheet's character unit
    QMap<int, double> rowHeights;   // row -> points

    int rowCount() const { return m_rows; }
    int columnCount() const { return m_cols; }
    const ExcelCell &cell(int row, int col) const;

    // The operations of the layout; a block is given by two corners in any order.
    void setText(int r1, int c1, int r2, int c2, const QString &text);
    void setCellText(int row, int col, const QString &text);
    void applyCellStyle(int r1, int c1, int r2, int c2, const QString &fontSpec, qint32 align);
    void setBorders(int r1, int c1, int r2, int c2);
    // A block that overlaps merged blocks merges with them into their common bounding block.
    void merge(int r1, int c1, int r2, int c2);
    void reserve(int rows, int cols);

private:
    ExcelRange block(int r1, int c1, int r2, int c2);
    ExcelCell &at(int row, int col);
    void grow(int rows, int cols);
    int styleIndex(const QString &fontSpec, qint32 align);

    int m_rows = 0;
    int m_cols = 0;
    QList<ExcelCell> m_cells; // row-major
    QMap<QPair<QString, qint32>, int> m_styleIndex;
};

// Lays the engine's report out as one worksheet; reports the progress milestones up to 98.
// Raises EngineError when the engine's grids or lists lack what the layout reads.
LANTRACORE_EXPORT ExcelSheet BuildExcelSheet(clsPrintCore &engine, const ExportProgress &progress = {});

enum class ExcelWriteResult { Written, CannotStart, Failed };
// Writes the worksheet as a workbook under a temporary name beside the path and moves it
// into place only when complete: a failure leaves no file and keeps an existing one.
LANTRACORE_EXPORT ExcelWriteResult WriteExcelWorkbook(const ExcelSheet &sheet, const QString &path, QString *error = nullptr);

} // namespace lantra
