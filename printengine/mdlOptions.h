// What the print-settings dialog decides, without its controls: how its boxes read and
// show numbers, the checks before Apply, the mapping between the engine's settings and the
// boxes, the variable head and foot lines, the rows of the column grid, the paper list and
// the matching of a paper by its size, and font specs.
#pragma once

#include "LantraGlobal.h"
#include "clsValues.h"

#include <QList>
#include <QString>

namespace lantra {

class clsPrintCore;
class FlexGrid;

// ---- Numbers in boxes -------------------------------------------------------------------

// The number a box's text begins with (0 when it begins with none).
LANTRACORE_EXPORT double BoxNumber(const QString &text);
// That number rounded to the nearest whole number, a half to the even neighbour.
LANTRACORE_EXPORT double BoxWholeNumber(const QString &text);
// Millimetres as the dialog shows them: "#0.0".
LANTRACORE_EXPORT QString MmText(double mm);

// ---- The table tab and the boxes below the tabs -------------------------------------------

// The settings as the dialog's controls hold them: texts of the boxes, ticks of the check
// boxes, and the locks that the caller set.
struct TableSettings {
    QString rows;
    bool spRow = false;
    bool fixHeightTicked = false;
    QString fixHeight;
    QString forms;
    QString formDist;
    QString fixCols;
    QString salaryHeight;
    bool pageHead = false;
    bool pageFoot = false;
    bool preNext = false;
    QString preNextCol;
    bool zero = false;
    bool thousand = false;
    QString formTop, formBottom, formLeft, formRight;
    QString colHeadFont;
    QString dataFont;
    bool pkg = false;
    bool defPrj = false;
    // Locks read on opening.
    bool rowsEnabled = true;
    bool preNextEnabled = true;
    bool salaryEnabled = true;
};

// The controls' contents on opening, from the engine.
LANTRACORE_EXPORT TableSettings LoadTableSettings(const clsPrintCore &engine);
// The first refused value's message ("行数必须在1~500之间", ...), empty when all pass.
LANTRACORE_EXPORT QString ValidateSettings(const TableSettings &s, int columnCount);
// Writes the table settings into the engine (after ValidateSettings passed).
LANTRACORE_EXPORT void ApplyTableSettings(clsPrintCore &engine, const TableSettings &s);

// ---- Head and foot lines -------------------------------------------------------------------

// A content that the engine fills from the head grid on each page: six characters after
// trimming, "kvt" in any case, then three that read as a number.
LANTRACORE_EXPORT bool IsVariableLine(const QString &content);
// What the content box shows for a line, and whether it is read-only.
struct LineContentView {
    QString text;
    bool readOnly = false;
};
LANTRACORE_EXPORT LineContentView ShowLineContent(const clsHeadFoot &line, bool head);
// The content stored back from the box: "变动页头nnn" ("变动页尾nnn") becomes "kvtnnn".
LANTRACORE_EXPORT QString StoredLineContent(const QString &boxText, bool head);
LANTRACORE_EXPORT QStringList LineAlignNames();
// Empties the destination and appends a copy of every source line, in order.
LANTRACORE_EXPORT void CopyHeadFootList(const HeadFootList &source, HeadFootList &dest);

// ---- The column grid -----------------------------------------------------------------------

LANTRACORE_EXPORT extern const QString kFixedColumnText; // "固定列"
LANTRACORE_EXPORT extern const QString kPageBreakText;   // "分  页"

// The ten alignment names, by flex-grid alignment code.
LANTRACORE_EXPORT QStringList AlignNames();
// The code a cell's text begins with.
LANTRACORE_EXPORT qint16 AlignCodeOf(const QString &cell);
// The name that follows a cell's name: (code + 1) modulo 10.
LANTRACORE_EXPORT QString NextAlignName(const QString &cell);

struct ColumnRow {
    QString number;
    QString caption;
    QString width;
    QString colAlign;
    QString headAlign;
    QString page;
};
// One row per entry of the engine's column list, from the preview's copy and the grid's
// column titles; fixCols is the whole number of the fixed-columns box.
LANTRACORE_EXPORT QList<ColumnRow> ColumnGridRows(const ColAttrList &columns, int engineColumns, const FlexGrid *grid, double fixCols);
// Whether the page-break cell of a row (from 1) may be toggled.
LANTRACORE_EXPORT bool PageBreakToggles(int row, double fixCols);
// The column list the grid's rows describe: widths as typed, column pages counted from 1
// and raised at each "分  页", fixed columns -1.
LANTRACORE_EXPORT ColAttrList StoreColumnGrid(const QList<ColumnRow> &rows);

// ---- Paper ----------------------------------------------------------------------------------

// The papers the dialog offers: the caller's custom papers, then the printer's own with
// their codes and upright sizes; and the printer's smallest and largest paper, in whole
// millimetres (LoadPaperList of the windows library asks the printer).
struct PaperChoices {
    PaperList papers;
    int minWidth = 0, maxWidth = 0, minHeight = 0, maxHeight = 0;
};
// The entry to select for the engine's paper: its code, or for a user-defined size (256)
// a listed paper within 1.05 mm, else the first user-defined entry; -1 when none.
LANTRACORE_EXPORT int SelectCurrentPaper(const PaperList &papers, qint16 code, double width, double height);
// The entry a typed size stands for: the first listed paper (not 256) within the tolerance
// in both dimensions, else the first user-defined entry, else -1.
LANTRACORE_EXPORT int MatchTypedPaper(const PaperList &papers, double width, double height, double tolerance);
// The tolerances of a change of the width box and of the height box.
constexpr double kWidthTolerance = 1.05;
constexpr double kHeightTolerance = 3.05;

// The engine takes the paper as chosen: code, upright width and height, orientation.
LANTRACORE_EXPORT void ApplyPaper(clsPrintCore &engine, qint16 code, double width, double height, bool portrait);
// The engine takes the printer's current paper and orientation.
LANTRACORE_EXPORT void TakePrinterPaper(clsPrintCore &engine);

// ---- Font specs -----------------------------------------------------------------------------

// "bold,italic,name,size,strike,underline,colour," with the size as given (10.5 stays 10.5).
LANTRACORE_EXPORT QString MakeFontSpec(bool bold, bool italic, const QString &name, double size, bool strikethrough, bool underline,
                                       qint32 colour);
// The size field of a spec with its fraction; the default 9 when it has none.
LANTRACORE_EXPORT double FontSpecSize(const QString &spec);

} // namespace lantra
