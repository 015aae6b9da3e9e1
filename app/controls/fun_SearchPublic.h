// The lookups of the query and statistics windows and the bill, stock-taking and purchasing
// forms over the search routines of the core (fun_SearchHelpers, included here): the
// earliest period's date and the code-range check as the condition dialogs tell them, the
// picker shortcuts over the lookup dialogs, the saved layout of result grids and the tree
// walk to a code.
#pragma once

#include "fun_SearchHelpers.h"

#include <QString>

class TAdvStringGrid;
class TDBGridEh;
class TTreeNT;

// The suffix of the per-period bill table whose live numbers PickBillNumber lists, under the
// name some windows know it by (the same text as g_sBillTableSuffix).
extern QString &g_sPickBillTable;

// --- what condition dialogs tell ---------------------------------------------------------------

// The start date of the earliest period as "YYYY.MM.DD"; empty when it cannot be read (and
// then the database's reason is shown, captioned "错误").
QString GetFirstPeriodStartDate();
// True (refused, after the message) when a range of the list is reversed or its two codes
// differ in length.
bool CheckCodeRanges(const QString &CodeList);

// --- pickers: a lookup dialog run modally; OK gives the pick, cancel gives Text back --------

QString ShowTreeHelp(quint8 Kind, const QString &Text);
QString ShowListHelp(quint8 Kind, const QString &Text, const QString &Filter);
QString PickMaterial(const QString &Text); // "code name"; empty for the root
QString PickDepartment(const QString &Text);
QString PickSupplier(const QString &Text);
QString PickProject(const QString &Text);                                 // also "不属于任何项目"
QString PickStoreRoom(const QString &Text);                               // "code name"
QString PickMaterialMan(const QString &Text);                             // "code name"
QString PickStorePosition(const QString &Text, const QString &StoreCode); // the position code
QString PickBillNumber(const QString &Text);                              // the bill number

// --- grids ---------------------------------------------------------------------------------
// Keys are registry paths under HKEY_LOCAL_MACHINE, such as
// "Software\Quarn\Morvane\Columns\Rkdmx\ColWidths"; one integer value per column, named by
// the column's title caption.

// Writes every column's width, all of them or none; on failure "保存宽度出错" (with the
// settings file's fault on a line of its own) and false.
bool SaveGridColumnWidths(TDBGridEh *Grid, const QString &KeyPath);
// Applies saved widths, then positions, then visibility; a missing key is skipped, a missing
// value ends the loading. "仓位编码" stays hidden while store positions are not in use.
void LoadGridLayout(TDBGridEh *Grid, const QString &WidthsKey, const QString &PositionsKey, const QString &VisibleKey);
// The last column titled Caption; 0 when none is.
int FindGridColumnByCaption(const QString &Caption, TDBGridEh *Grid);
void WidenColumnToCaption(TDBGridEh *Grid, int Index);
// Every column as wide as its longest text ("A" widths) plus 8.
void AutoSizeGridColumns(TDBGridEh *Grid);
// Footers other than sums show nothing; a summed first column trades places with the
// second; the first column's footer says "合计".
void PrepareGridFooter(TDBGridEh *Grid);
// Empties every cell and leaves the title row and one empty row.
void ClearAdvGrid(TAdvStringGrid *Grid);
// Walks the tree down to the node of the code, loading levels on the way, and selects it.
void LocateTreeNodeByCode(TTreeNT *Tree, const QString &Code);
