// What the archive windows share: the code-level rules of hierarchically coded archives and
// the rebuild of their level and leaf columns, the duplicate-code and code-in-use checks,
// statements and the start date of a period. No window: what asks or shows is in
// windows/fun_ArchivesShareWindows.h. Every routine that reads or writes does so on the
// connection it is handed.
//
// A hierarchical archive keeps its level scheme in one system parameter: a text of digits,
// one digit per level, each digit the length of that level's code segment ("333"). A code
// of level n is as long as the sum of the first n digits; its first segments are the codes
// of its ancestors. Rows carry their level in f_jb (1 for the top level) and the leaf flag
// in f_mj (1 when no row of the next level lies under the code).
//
// Codes compare as the original databases compared them (without regard to case, trailing
// blanks ignored); codes and other values are bound, never spliced. Table and column names
// handed to these routines must be plain names; anything else throws mv::DbError.
#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

class TDataSet;
namespace mv {
class Connection;
class TextCase;
} // namespace mv

// The key a code compares by, as the database compares codes: without regard to case,
// trailing blanks ignored, by the database's own upper() (the connection's case,
// mv::Connection::textCase()).
QString CodeCompareKey(const QString &code, const mv::TextCase &textCase);

// ---------------------------------------------------------------------------------------
// Program-wide values.

// The period code that the tree-coded archive windows hand to their record objects; each
// of those windows sets it to g_sCurPeriod when it is created.
extern QString ArchivePeriod;
// Set by ConfirmOverwriteCode: true when the code was new or the user agreed to overwrite
// it. The archive windows read it after a save to decide whether to propose the next code.
extern bool CodeOverwriteConfirmed;
// The same two values under the names other windows know them by.
extern QString &g_sArchivePeriod;
extern bool &g_bSaveConfirmed;

// ---------------------------------------------------------------------------------------
// Code-level rules. Pure text rules: no database, no window.

// Cumulative code length of each level ("333" gives 3, 6, 9). Empty, with *valid false,
// when the scheme holds anything but digits; an empty scheme is valid and has no level.
QList<int> CodeLevelLengths(const QString &scheme, bool *valid = nullptr);
// The level (from 1) whose cumulative length equals the code's length; 0 when none does.
int CodeLevelOf(const QString &code, const QList<int> &levelLengths);
// The code of the parent of a code of that level: its first segments; empty for level 1
// and for levels the scheme does not have.
QString ParentCodeOf(const QString &code, int level, const QList<int> &levelLengths);
// Segment length of a level (from 1); 0 for a level the scheme does not have.
int SegmentLength(int level, const QList<int> &levelLengths);
// True when no level lies below the level (0 is the root above level 1).
bool IsLastCodeLevel(int level, const QList<int> &levelLengths);
// The next code under the parent, given the highest code already there (maxCode, empty
// when there is none) and the segment length: the parent, then the last segment of the
// maximum plus one, left-filled with zeros. Empty when the level's codes are used up, the
// segment is not a number or the segment length is not positive.
QString NextCodeAfter(const QString &parent, const QString &maxCode, int segmentLength);

// The level scheme stored under the parameter name (found without regard to case). Empty
// when the parameter is missing.
QString ReadCodeLevelScheme(mv::Connection &conn, const QString &paramName);

// ---------------------------------------------------------------------------------------
// Routines of the archive windows.

// The n-th field (from 1) of the text cut at the separator. Empty when the text holds
// fewer than n - 1 separators or when the field would be the whole text, so a tree-node
// text "001 螺丝" gives "001" for n = 1 and the root text "所有材料" gives nothing.
QString GetDelimitedField(const QString &text, QChar separator, int n);

// Closes an open query (after moving to its first row); a closed or missing one is left
// alone.
void CloseQuery(TDataSet *query);
void CloseTable(TDataSet *table);

// Runs one statement with its bound values. Errors throw mv::DbError to the caller.
void ExecArchiveSql(mv::Connection &conn, const QString &sql, const QVariantList &values = {});

// Recomputes f_jb and f_mj of every row of the table whose code length fits a level of
// the scheme stored under paramName; column is the code column without its "f_" prefix.
// Levels are done from the top down, so the leaf flags of level L are counted from the
// levels of level L + 1 as they stood before that level was corrected: a second rebuild
// settles flags the first one could not. Rows whose code fits no level keep theirs. Runs
// in the caller's transaction; a scheme that is not all digits or a failing statement
// throws.
void RebuildCodeLevels(mv::Connection &conn, const QString &table, const QString &paramName, const QString &column);

// Whether a row of the table holds the code in the column (codes compare as the database
// compares them).
bool ArchiveCodeExists(mv::Connection &conn, const QString &table, const QString &column, const QString &code);
// label + code + "已经发生业务，不能删除！" (mode 0) or "…不能修改！" (any other mode).
QString CodeInUseMessage(const QString &label, const QString &code, int mode);

// f_qsrq of the period's row in tbxtjzq; empty when there is no such row.
void GetArchivePeriodStartDate(mv::Connection &conn, const QString &period, QString &startDate);
QString GetArchivePeriodStartDate(mv::Connection &conn, const QString &period);
