// Routines shared by the query and statistics windows and the bill, stock-taking and
// purchasing forms: periods that cover a date range, date and number helpers of condition
// dialogs, in-store and out-store types, the picker shortcuts over the lookup dialogs, the
// saved layout of result grids, SQL conditions from lists of code prefixes and ranges, leaf
// tests of codes and the name of a temporary work table.
//
// Every routine that reads the database does so on DM->g_ads; values are bound, table names
// come from the current period. Database errors go to the caller unless a routine says
// otherwise.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

class TAdvStringGrid;
class TDBGridEh;
class TTreeNT;

// The suffix of the per-period bill table whose live numbers PickBillNumber lists, under the
// name some windows know it by (the same text as g_sBillTableSuffix).
extern QString &g_sPickBillTable;

// --- periods and dates ----------------------------------------------------------------------

// The period codes of TbXtJzq whose periods overlap the range (dates "YYYYMMDD"), earliest
// first, joined by ";" without one at the end; empty when none.
QString ListPeriodsInDateRange(const QString &BeginDate, const QString &EndDate);
QString ListPeriodsInDateRangeToo(const QString &BeginDate, const QString &EndDate);
// Clears the list and fills it with the period codes from First to Last (text comparison).
void ListPeriodsBetween(QStringList &List, const QString &First, const QString &Last);
// f_qsrq ("YYYYMMDD") of the period; empty when there is no such period.
QString ReadPeriodStartDate(const QString &Period);
// The start date of the earliest period as "YYYY.MM.DD"; empty when it cannot be read.
QString GetFirstPeriodStartDate();
// True when the periods First to Last lie within the known periods; false for none known.
bool IsPeriodRangeKnown(const QString &First, const QString &Last);
// Today (the server's with a server database) as "YYYY.MM.DD".
QString GetTodayText();
// The text without the separator when that is "YYYYMMDD" of a real date; else empty.
QString NormalizeDateText(const QString &Text, const QString &Separator);

// --- conditions and captions ----------------------------------------------------------------

// "0." and as many "0" as the decimals of kind 0 quantity, 1 price, 2 tax-inclusive price,
// 3 amount; "0." for any other kind.
QString GetDecimalMask(int Kind);
// Second behind as many blanks as 75 less the width of First (a Chinese character counting
// two); none when First is 75 wide or more.
QString PadConditionText(const QString &First, const QString &Second);
// "所有" + the kind's word for an empty prefix; else code, blank and name of the first row
// of the archive whose code begins with the prefix (a single blank when none does). Kind 0
// materials, 1 departments, 2 clients, 3 suppliers, 4 store rooms.
QString GetCodeFilterCaption(const QString &Prefix, int Kind);
// " and ( " + one term per item of the comma-separated list + ")": a prefix p gives
// R like ? (bound to 'p%'), a range a|b (codes of one level) gives (left(R,n) between ? and ?)
// (bound to a and b) with n the length of b; every term after the first is written
// " or (term)". R is alias.column. The values are appended to Values in the order of their
// marks, so a typed code never becomes SQL text. The file database has no left(): there the
// range reads substr(R,1,n).
QString BuildCodeCondition(const QString &CodeList, const QString &Alias, const QString &Column, QVariantList &Values);
QString BuildCodeConditionNoAlias(const QString &CodeList, const QString &Column, QVariantList &Values);
// True (refused, after the message) when a range of the list is reversed or its two codes
// differ in length.
bool CheckCodeRanges(const QString &CodeList);
// Whether a search filters by the operator's own store room (see the definitions).
bool UseOperatorStoreFilter(bool Switch, const QString &StoreCode);
bool IsStoreRoomAllowed(bool Switch, const QString &StoreCode);
// Leaf tests: a material by its code, a supplier by the first one whose code begins with it.
bool IsLeafMaterial(const QString &Code);
bool IsLeafSupplier(const QString &Code);
// Type names each followed by ";"; codes by name, -1 for an unknown name.
QString GetInTypeNames();
int GetInTypeCode(const QString &Name);
QString GetOutTypeNames();
int GetOutTypeCode(const QString &Name);
// "temp" + operator code + now as "YYYYMMDDHHMMSS": a work table unique per operator and
// second.
QString MakeTempTableName();
// The animation shown while a long query runs: "avi/quarn.avi" beside the program.
QString GetWaitAnimationPath();

// --- pickers: a lookup dialog run modally; OK gives the pick, cancel gives Text back --------

QString ShowTreeHelp(quint8 Kind, const QString &Text);
QString ShowListHelp(quint8 Kind, const QString &Text, const QString &Filter);
QString PickMaterial(const QString &Text);        // "code name"; empty for the root
QString PickDepartment(const QString &Text);
QString PickSupplier(const QString &Text);
QString PickProject(const QString &Text);         // also "不属于任何项目"
QString PickStoreRoom(const QString &Text);       // "code name"
QString PickMaterialMan(const QString &Text);     // "code name"
QString PickStorePosition(const QString &Text, const QString &StoreCode);   // the position code
QString PickBillNumber(const QString &Text);      // the bill number

// --- grids ---------------------------------------------------------------------------------
// Keys are registry paths under HKEY_LOCAL_MACHINE, such as
// "Software\Quarn\Morvane\Columns\Rkdmx\ColWidths"; one integer value per column, named by
// the column's title caption.

// The path below the program's registry root of a key given from HKEY_LOCAL_MACHINE
// ("Software\Quarn\Morvane\Columns\Rkdmx\ColIndex" gives "Columns\Rkdmx\ColIndex").
QString ProgramRegistryKey(const QString &KeyPath);
// Writes every column's width; on failure "保存宽度出错" and false.
bool SaveGridColumnWidths(TDBGridEh *Grid, const QString &KeyPath);
// Applies saved widths, then positions, then visibility; a missing key is skipped, a missing
// value ends the loading. "仓位编码" stays hidden while store positions are not in use.
void LoadGridLayout(TDBGridEh *Grid, const QString &WidthsKey, const QString &PositionsKey,
                    const QString &VisibleKey);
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
