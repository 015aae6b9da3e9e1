// What the export tests share: a report with variable heads and foots, merges and fixed row
// heights, and a reader for the parts of a workbook that the cell reader does not give
// (merges, widths, heights, fonts, alignments, borders).
#pragma once

#include "PrintTestSupport.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace exporttest {

// Paper 210 x 230 mm, margins 10 mm, one table of 15 rows: with one title row every row
// is 744 twips high (49.6 pixels of 15 twips).
void setRowHeights(lantra::clsPrint &print);
// Draws page 1 into a recording surface so that the engine knows its row heights.
void drawFirstPage(lantra::clsPrint &print);

// The report of the workbook and HTML tests: heads "材料/收发:汇总[表]", "kvt001",
// "单位：元"; foots "制表：张三", "KVT002"; a grid of two title rows, three data rows and
// four columns (widths 28.34, 14.17, 0 and 56.68 mm); a head grid whose column 1 and 2 hold
// "h<row>" and "f<row>"; one merge over grid rows 0-1 and columns 2-3.
void setUpReport(lantra::clsPrint &print);

// One entry of a zip archive; empty when it is missing.
QByteArray zipEntry(const QString &archive, const QString &entry);
// An XML document one element a line, indented, so that a diff of two shows the elements
// that differ.
QString indentedXml(const QByteArray &xml);

struct CellFormat {
    QString fontName;
    double fontSize = 0;
    bool bold = false, italic = false, underline = false, strike = false;
    QString colour;           // "FFRRGGBB" as written, empty when none
    QString horizontal;       // "left", "center", "right" or empty (general)
    QString vertical;         // "top", "center" or empty (bottom)
    bool thinBorders = false; // all four edges thin
};

// The first worksheet's layout.
struct SheetLayout {
    QStringList merges;       // "A1:F1", in file order
    QMap<int, double> widths; // column (from 1) -> width
    QList<int> hiddenColumns;
    QMap<int, double> heights;         // row -> height
    QMap<QString, CellFormat> formats; // "B3" -> format, for cells that have a style
    bool read(const QString &path);
};

} // namespace exporttest
