// What the three exports of the preview share: the variable marks of heads and foots, the
// column layout they give, the alignment maps of the grid's alignment codes, the busy state
// of the preview window while an export runs, and the wiring of the export menu.
#pragma once

#include "LantraGlobal.h"
#include "clsValues.h"

#include <QList>
#include <QString>
#include <functional>

namespace lantra {

class clsPrint;
class FlexGrid;
class frmPreview;

// A head or foot of exactly six characters, "kvt" in any case and then three characters
// that read as a number, stands for a column of the head grid.
LANTRA_EXPORT bool IsVariableMark(const QString &text);
// "可变标题" / "可变页尾" and the mark's digits for a mark; any other text unchanged.
LANTRA_EXPORT QString VariableHeadText(const QString &text);
LANTRA_EXPORT QString VariableFootText(const QString &text);
// The head-grid column a mark's digits name: the whole part of their number.
LANTRA_EXPORT int MarkColumn(const QString &digits);

// The columns of an exported table: one per variable head, the grid's columns, one per
// variable foot, in that order.
struct LANTRA_EXPORT ExportColumns {
    QList<clsString> heads;         // the digits of each variable head, in head order
    QList<clsString> foots;         // the same for the foots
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
LANTRA_EXPORT ExportColumns CollectVariableColumns(clsPrint &engine);

// The text of a variable column's cell: the head grid's cell in the row and the column the
// mark names (raises the subscript error when the head grid has no such cell, the
// object error when the engine has no head grid).
LANTRA_EXPORT QString VariableCellText(const clsPrint &engine, int row, const QString &digits);
// The engine's data grid; raises the object error when the caller gave none.
LANTRA_EXPORT const FlexGrid &ExportGrid(const clsPrint &engine);

// The alignment maps of the grid's codes 0 to 9: left for codes up to 2, centre up to 5,
// right up to 8, general above; top for multiples of 3 other than 9, middle when the code
// less 1 is one, bottom when the code less 2 is one, none otherwise.
enum class HAlign { Left, Centre, Right, General };
enum class VAlign { Top, Middle, Bottom, None };
LANTRA_EXPORT HAlign HorizontalAlign(qint32 code);
LANTRA_EXPORT VAlign VerticalAlign(qint32 code);

// A number in plain decimal notation with at most 15 significant digits.
LANTRA_EXPORT QString PlainNumberText(double value);

// The column attribute numbered from 1, as the exports address them; raises the
// subscript error when the list has no such item.
LANTRA_EXPORT const clsColAttr &ColAttrAt(clsPrint &engine, int number);

using ExportProgress = std::function<void(int)>;

// The preview window while an export runs: the wait pointer, a status text in panel 2 and
// the progress bar from 0 to 100. Everything is put back when the object goes, whichever
// way the export ends.
class LANTRA_EXPORT ExportBusy {
public:
    ExportBusy(frmPreview *preview, const QString &status);
    ~ExportBusy();
    ExportBusy(const ExportBusy &) = delete;
    ExportBusy &operator=(const ExportBusy &) = delete;
    void setProgress(double value);
    // Puts the window back now (before a closing message).
    void end();
    ExportProgress progress();

private:
    frmPreview *m_preview;
    bool m_active = true;
};

// The preview whose report an export writes; null when no preview shows a report.
LANTRA_EXPORT frmPreview *ExportPreview();
// The preview and the file an export writes, asked for with the save dialog (an existing
// file is replaced without a question); null when no preview shows a report, the dialog
// was cancelled or the name is blank.
LANTRA_EXPORT frmPreview *ChooseExportFile(const QString &filter, QString &fileName);

// Connects the spreadsheet, HTML and report-system items of the preview's "其他" menu.
LANTRA_EXPORT void ConnectExportMenu(frmPreview *preview);

// The error text of a failure inside an export, for its message.
LANTRA_EXPORT QString ExportErrorText(const std::exception &error);

} // namespace lantra
