// What the three exports of the preview share: the variable marks of heads and foots, the
// column layout they give and the alignment maps of the grid's alignment codes. The
// preview's side of the exports (busy state, file choice, menu) is in mdlExportCommands.
#pragma once

#include "LantraGlobal.h"
#include "clsValues.h"

#include <QList>
#include <QString>
#include <functional>

namespace lantra {

class clsPrintCore;
class FlexGrid;

// A head or foot of exactly six characters, "kvt" in any case and then three characters
// that read as a number, stands for a column of the head grid.
LANTRACORE_EXPORT bool IsVariableMark(const QString &text);
// "可变标题" / "可变页尾" and the mark's digits for a mark; any other text unchanged.
LANTRACORE_EXPORT QString VariableHeadText(const QString &text);
LANTRACORE_EXPORT QString VariableFootText(const QString &text);
// The text an export writes for a head or foot: the variable text above, with the page
// marks filled as on the first printed page of a one-page report. An exported file holds
// the whole report as one table, so it is page 1 of 1.
LANTRACORE_EXPORT QString ExportHeadText(const QString &text);
LANTRACORE_EXPORT QString ExportFootText(const QString &text);
// The head-grid column a mark's digits name: the whole part of their number.
LANTRACORE_EXPORT int MarkColumn(const QString &digits);

// The columns of an exported table: one per variable head, the grid's columns, one per
// variable foot, in that order.
struct LANTRACORE_EXPORT ExportColumns {
    QList<clsString> heads; // the digits of each variable head, in head order
    QList<clsString> foots; // the same for the foots
    int gridCols = 0;

    int count() const { return int(heads.size()) + gridCols + int(foots.size()); }
    bool isHead(int position) const { return position < heads.size(); }
    bool isFoot(int position) const { return position >= heads.size() + gridCols; }
    // The grid column at a position (from 0) of the table.
    int gridColumn(int position) const { return position - int(heads.size()); }
    // The digits of the variable column at a position.
    QString digits(int position) const;
};

// Walks the heads, then the foots, of the engine; the grid's column count comes from its
// data grid.
LANTRACORE_EXPORT ExportColumns CollectVariableColumns(clsPrintCore &engine);

// The text of a variable column's cell: the head grid's cell in the row and the column the
// mark names (raises the subscript error when the head grid has no such cell, the
// object error when the engine has no head grid).
LANTRACORE_EXPORT QString VariableCellText(const clsPrintCore &engine, int row, const QString &digits);
// The engine's data grid; raises the object error when the caller gave none.
LANTRACORE_EXPORT const FlexGrid &ExportGrid(const clsPrintCore &engine);

// The alignment maps of the grid's codes 0 to 9: left for codes up to 2, centre up to 5,
// right up to 8, general above; top for multiples of 3 other than 9, middle when the code
// less 1 is one, bottom when the code less 2 is one, none otherwise.
enum class HAlign { Left, Centre, Right, General };
enum class VAlign { Top, Middle, Bottom, None };
LANTRACORE_EXPORT HAlign HorizontalAlign(qint32 code);
LANTRACORE_EXPORT VAlign VerticalAlign(qint32 code);

using ExportProgress = std::function<void(int)>;

// A number in plain decimal notation with at most 15 significant digits.
LANTRACORE_EXPORT QString PlainNumberText(double value);

// The column attribute numbered from 1, as the exports address them; raises the
// subscript error when the list has no such item.
LANTRACORE_EXPORT const clsColAttr &ColAttrAt(clsPrintCore &engine, int number);

// The error text of a failure inside an export, for its message.
LANTRACORE_EXPORT QString ExportErrorText(const std::exception &error);

} // namespace lantra
