// Loading the rows of a flat or tree-coded archive from a spreadsheet: store rooms,
// positions, material clerks and departments.
//
// The workbook's active sheet holds the titles in row 1 and one record a row from row 2;
// the data rows end before the first empty cell of column 1. The sheet is taken when at
// least one title stands in its place. Every data row is checked before anything is
// written: the archive's own checks, then every cell against its column (texts no longer
// than the column, numbers that read as numbers); the problems are listed with their sheet
// row numbers, at most a little over twenty of them. Then the rows go in, in one
// transaction: a row whose code is already stored is skipped, or in cover mode replaces the
// stored one.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace mv {
class Connection;
}

namespace mv {
class DbError;
class XlsxBook;
class XlsxSheet;
} // namespace mv

// What every import does with a row whose key is stored already: leave the stored row, or
// take it out and put the sheet's row in.
enum TImportMode { imSkip = 1, imCover = 2 };

// The result of every import (materials, the flat and tree-coded archives, opening stock).
struct TImportResult {
    enum Status {
        Done,        // the rows are in (none when the sheet holds no data row)
        Empty,       // the sheet's first cell is empty: nothing happened (opening stock)
        NotOpened,   // the file is no .xlsx workbook; message says why
        FormatError, // no title in its place: "Excel数据格式错误！"
        BadRow,      // a cell of row badRow cannot be stored; nothing written
        Problems,    // the checks found problems; message lists them; nothing written
        Failed       // a statement failed at row badRow; nothing written; message names the row
    };
    Status status = Done;
    int dataRows = 0;
    int inserted = 0;
    int replaced = 0;
    int skipped = 0;
    int badRow = 0;
    QString message;
};
using TArchiveImportResult = TImportResult;

// The write pass every import shares. One unit of work on the main connection (run again
// after a conflict with another desktop): prepare (may be empty), then for each sheet row
// from 2 to last whether its key is stored; a stored key is skipped (skip mode) or taken out
// with removeStored (cover mode); then write puts the row in; then finish and the commit.
// The counts go into the result. A step may throw a QString for a cell that cannot be
// stored, or a database error; then everything is rolled back and the row comes back in
// badRow (0 when it failed before the first row or after the last, at the commit too) with
// the problem, or the database layer's words for a failure it recognises (a full disk, a
// file that cannot be written, the server gone; empty for another failure, whose words go
// to the log).
struct TImportRowSteps {
    std::function<void()> prepare;
    std::function<bool(int row)> stored;
    std::function<void(int row)> removeStored;
    std::function<void(int row)> write;
    // Optional: after the last row, before the commit (writes what the rows gathered).
    std::function<void()> finish;
};
enum class TImportFailure { None, Cell, Database };
TImportFailure RunImportRows(mv::Connection &conn, int last, int mode, const TImportRowSteps &steps, TImportResult &result,
                             QString *reason);
// The message of a write pass that failed: where ("导入Excel第…行时出错", or
// "保存导入的数据时出错" for a failure that is no row's), the reason when there is one, and on
// a line of its own that nothing was imported (cancelled).
QString ImportFailureMessage(int badRow, const QString &reason, const QString &cancelled);
// The result of an import whose reads before the write pass failed: Failed, with the
// database layer's words for what it recognises; the driver's words go to the log.
TImportResult FailedImportBeforeRows(const mv::DbError &error, const QString &cancelled);

struct TArchiveImportColumn {
    enum Kind { Text, Whole, Number };
    QString column;      // the table's column
    int sheetColumn = 1; // from 1
    Kind kind = Text;
    int maxLength = 0; // texts: the column's width
    QString whenEmpty; // numbers: the value of an empty cell
};

struct TArchiveImportSpec {
    QStringList titles;                  // row 1, from column 1
    QString table;                       // the period's table
    QList<TArchiveImportColumn> columns; // the insert's columns in order
    QList<int> keyColumns;               // positions in columns: the stored code
    // The archive's own checks of one data row: the row's number in the sheet and its cells
    // trimmed (index 0 is column 1). Returns the problem lines.
    std::function<QStringList(int row, const QStringList &cells)> check;
    QString problemHeading = QStringLiteral("Excel表格中以下数据有问题请检查数据： ");
};

// True for a workbook of the old binary format (by its .xls name or its signature), which
// the import does not read.
bool IsOldBinaryWorkbook(const QString &path);
// The titles check: true when at least one title of row 1 stands in its column.
// The sheet as its texts enter the program (mv::enteredText): an import reads this one.
mv::XlsxSheet EnteredSheet(const mv::XlsxSheet &sheet);
bool SheetTitlesMatch(const mv::XlsxSheet &sheet, const QStringList &titles);
// The last data row: the run of non-empty cells in column 1 from row 1 down (the title row
// counted). 0 for a sheet whose first cell is empty.
int SheetLastRow(const mv::XlsxSheet &sheet);
// The cells of a row as the checks see them: trimmed, from column 1 to count.
QStringList SheetRowCells(const mv::XlsxSheet &sheet, int row, int count);
// Adds a row's problem lines to the list; once the list holds more than twenty lines, adds
// "……" twice and gives false (the checks stop there). perLine: the limit is tested after
// each line, else after the whole row.
bool AddImportProblems(QStringList &list, const QStringList &lines, bool perLine = true);
// The message that lists the problems: the heading, two carriage returns, then the lines,
// each ending in carriage return and line feed.
QString ImportProblemMessage(const QString &heading, const QStringList &lines);
// The problems of one cell against its column, with the row number: a text of more
// characters as stored than the column holds (TextTooLong), a number that is none.
QStringList CheckImportCell(int row, const QString &title, const QString &raw, const TArchiveImportColumn &column);
// The cell's value for the insert: texts as the sheet holds them, numbers converted (an
// empty cell taking whenEmpty). Call after CheckImportCell found nothing.
QVariant ImportCellValue(const QString &raw, const TArchiveImportColumn &column);

TArchiveImportResult ImportArchiveSheet(mv::Connection &conn, const mv::XlsxSheet &sheet, const TArchiveImportSpec &spec, int mode);
TArchiveImportResult ImportArchiveFile(mv::Connection &conn, const QString &path, const TArchiveImportSpec &spec, int mode);

// Opens the workbook at path; false with the message why it cannot be read (an old binary
// .xls workbook is refused with a message that asks for .xlsx).
bool OpenImportWorkbook(const QString &path, mv::XlsxBook &book, QString *message);
