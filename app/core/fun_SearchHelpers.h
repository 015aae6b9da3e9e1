// The search routines without windows that the query, statistics and stock-taking services
// share with the condition dialogs: periods that cover a date range, date helpers, in-store
// and out-store types, SQL conditions from lists of code prefixes and ranges, leaf tests of
// codes, captions of code filters, the name of a temporary work table and the registry path
// of saved grid layouts. The lookups and pickers over them are in the controls
// (fun_SearchPublic).
//
// Every routine that reads the database does so on the connection it is handed; values are
// bound, table names come from the current period. Database errors go to the caller.
#pragma once

#include "fun_DecimalKind.h" // DecimalMask and the other routines of the decimal kinds

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace mv {
class Connection;
enum class DbKind;
} // namespace mv

// --- periods and dates ----------------------------------------------------------------------

// The period codes of TbXtJzq whose periods overlap the range (dates "YYYYMMDD"), earliest
// first, joined by ";" without one at the end; empty when none.
QString ListPeriodsInDateRange(mv::Connection &conn, const QString &BeginDate, const QString &EndDate);
QString ListPeriodsInDateRangeToo(mv::Connection &conn, const QString &BeginDate, const QString &EndDate);
// Clears the list and fills it with the period codes from First to Last (text comparison).
void ListPeriodsBetween(mv::Connection &conn, QStringList &List, const QString &First, const QString &Last);
// f_qsrq ("YYYYMMDD") of the period; empty when there is no such period.
QString ReadPeriodStartDate(mv::Connection &conn, const QString &Period);
// The start date of the earliest period as "YYYY.MM.DD"; empty when there is none.
QString ReadFirstPeriodStartDate(mv::Connection &conn);
// True when the periods First to Last lie within the known periods; false for none known.
bool IsPeriodRangeKnown(mv::Connection &conn, const QString &First, const QString &Last);
// Today (the server's with a server database) as "YYYY.MM.DD".
QString GetTodayText(mv::Connection &conn);
// The text without the separator when that is "YYYYMMDD" of a real date; else empty.
QString NormalizeDateText(const QString &Text, const QString &Separator);

// --- conditions and captions ----------------------------------------------------------------

// The width of the text with a Chinese character counting two.
int DoubleByteLength(const QString &text);
// Second behind as many blanks as 75 less the width of First (a Chinese character counting
// two); none when First is 75 wide or more.
QString PadConditionText(const QString &First, const QString &Second);
// "所有" + the kind's word for an empty prefix; else code, blank and name of the first row
// of the archive whose code begins with the prefix (a single blank when none does). Kind 0
// materials, 1 departments, 2 clients, 3 suppliers, 4 store rooms.
QString GetCodeFilterCaption(mv::Connection &conn, const QString &Prefix, int Kind);
// The items of a comma-separated code list; an empty item names no code and is left out.
QStringList CodeListItems(const QString &list);
// " and ( " + one term per item of the comma-separated list + ")": a prefix p gives
// R like ? (bound to 'p%'), a range a|b (codes of one level) gives (left(R,n) between ? and ?)
// (bound to a and b) with n the length of b; every term after the first is written
// " or (term)". R is alias.column. The values are appended to Values in the order of their
// marks, so a typed code never becomes SQL text. The condition is written for the database of
// kind: the file database has no left(), there the range reads substr(R,1,n).
QString BuildCodeCondition(const QString &CodeList, const QString &Alias, const QString &Column, QVariantList &Values, mv::DbKind kind);
QString BuildCodeConditionNoAlias(const QString &CodeList, const QString &Column, QVariantList &Values, mv::DbKind kind);
// Whether a search filters by the operator's own store room (see the definitions).
bool UseOperatorStoreFilter(bool Switch, const QString &StoreCode);
bool IsStoreRoomAllowed(bool Switch, const QString &StoreCode);
// Leaf tests: a material by its code, a supplier by the first one whose code begins with it.
bool IsLeafMaterial(mv::Connection &conn, const QString &Code);
bool IsLeafSupplier(mv::Connection &conn, const QString &Code);
// Type names each followed by ";"; codes by name, -1 for an unknown name.
QString GetInTypeNames(mv::Connection &conn);
int GetInTypeCode(mv::Connection &conn, const QString &Name);
QString GetOutTypeNames(mv::Connection &conn);
int GetOutTypeCode(mv::Connection &conn, const QString &Name);
// "temp" + operator code + now as "YYYYMMDDHHMMSS": a work table unique per operator and
// second.
QString MakeTempTableName(mv::Connection &conn);
// The animation shown while a long query runs: "avi/quarn.avi" beside the program.
QString GetWaitAnimationPath();

// The path below the program's registry root of a key given from HKEY_LOCAL_MACHINE
// ("Software\Quarn\Morvane\Columns\Rkdmx\ColIndex" gives "Columns\Rkdmx\ColIndex").
QString ProgramRegistryKey(const QString &KeyPath);
