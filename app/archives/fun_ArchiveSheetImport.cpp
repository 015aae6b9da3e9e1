/*
 * Imports spreadsheet rows into an archive table in two passes: every check first, then all writes
 * in one unit of work. ImportArchiveFile opens the workbook and hands its active sheet to
 * ImportArchiveSheet, which converts the texts and calls importSheet. That function checks titles
 * and cells, builds the SQL and passes its steps to RunImportRows, the write loop. The steps share
 * the values of the current row, so stored must run before removeStored and write. Failures come
 * back in the result's status and message.
 */
#include "fun_ArchiveSheetImport.h"

#include "Database.h"
#include "TextForm.h"
#include "XlsxReader.h"
#include "cls_DataSet.h"
#include "fun_TextLimit.h"
#include "fun_UnitOfWork.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace {

const QString kNothingImported = QStringLiteral("导入已取消，没有导入任何数据！");

} // namespace

TImportFailure RunImportRows(mv::Connection &conn, int last, int mode, const TImportRowSteps &steps, TImportResult &result, QString *reason)
{
    // Declared outside the unit of work, so that it still names the row being handled after a step
    // has thrown.
    int row = 0;
    TImportFailure failure = TImportFailure::None;
    QString why;
    // The counts as the caller passed them in, the starting point of each attempt.
    const TImportResult counts = result;
    const TServiceResult run = RunUnitOfWork(
        conn,
        [&](mv::Connection &) {
            // A run again after a conflict with another desktop counts afresh.
            result = counts;
            // Row 0 stands for no row, so a failure in prepare is not blamed on a sheet row.
            row = 0;
            try {
                if (steps.prepare)
                    steps.prepare();
                // Row 1 holds the titles. With last = 4 the rows 2, 3 and 4 are handled; with last
                // below 2 the loop does nothing, though prepare and finish still run.
                for (row = 2; row <= last; ++row) {
                    if (steps.stored(row)) {
                        // Any mode other than imCover leaves the stored row as it is.
                        if (mode != imCover) {
                            ++result.skipped;
                            continue;
                        }
                        // The old row has to go before write puts the new one in, or the key would
                        // be there twice.
                        steps.removeStored(row);
                        ++result.replaced;
                    } else {
                        ++result.inserted;
                    }
                    steps.write(row);
                }
                // Past the last row: what fails from here on (the commit too) is no row's.
                row = 0;
                if (steps.finish)
                    steps.finish();
            } catch (const QString &problem) {
                failure = TImportFailure::Cell;
                why = problem;
                return TServiceResult::refused(problem);
            }
            return TServiceResult::done();
        },
        // A failure the database layer has no words for says only where it happened; the
        // driver's words go to the log.
        OwnWordsOrStep(QString()));
    if (run.ok())
        return TImportFailure::None;
    // On failure the counts in result are still those of the attempt that was rolled back;
    // importSheet discards them for that reason.
    result.badRow = row;
    // No step complained about a cell, so the failure came from the database or the commit.
    if (failure == TImportFailure::None) {
        failure = TImportFailure::Database;
        why = run.message;
    }
    if (reason)
        *reason = why;
    return failure;
}

QString ImportFailureMessage(int badRow, const QString &reason, const QString &cancelled)
{
    // For badRow 5 and a reason X the text is "导入Excel第5行时出错：X", then the cancelled text on the
    // next line; without a reason the first line ends in "。".
    const QString where = badRow > 0 ? QStringLiteral("导入Excel第%1行时出错").arg(badRow) : QStringLiteral("保存导入的数据时出错");
    return where + (reason.isEmpty() ? QStringLiteral("。") : QStringLiteral("：") + reason) + QLatin1Char('\n') + cancelled;
}

bool IsOldBinaryWorkbook(const QString &path)
{
    // The name alone decides for .xls, whatever the file contains; the signature catches old
    // workbooks that carry another extension.
    if (QFileInfo(path).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)
        return true;
    QFile file(path);
    // A file that cannot be opened is not reported here; OpenImportWorkbook goes on to book.open,
    // which supplies the reason.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The compound-document signature of the old binary format.
    return file.read(8) == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
}

mv::XlsxSheet EnteredSheet(const mv::XlsxSheet &sheet)
{
    return sheet.withTexts(&mv::enteredText);
}

bool SheetTitlesMatch(const mv::XlsxSheet &sheet, const QStringList &titles)
{
    for (int col = 1; col <= titles.size(); ++col)
        if (sheet.text(1, col).trimmed() == titles[col - 1])
            return true;
    return false;
}

int SheetLastRow(const mv::XlsxSheet &sheet)
{
    int n = 0;
    // Titles in row 1, records in rows 2 to 4 and a blank first cell in row 5 give 4; rows below
    // that gap are not read, even when filled.
    while (n < sheet.rowCount() && !sheet.text(n + 1, 1).trimmed().isEmpty())
        ++n;
    return n;
}

QStringList SheetRowCells(const mv::XlsxSheet &sheet, int row, int count)
{
    QStringList cells;
    cells.reserve(count);
    for (int col = 1; col <= count; ++col)
        cells.append(sheet.text(row, col).trimmed());
    return cells;
}

bool AddImportProblems(QStringList &list, const QStringList &lines, bool perLine)
{
    for (const QString &line : lines) {
        list.append(line);
        // The test follows the append, so twenty problems pass and the twenty-first ends the list,
        // which then holds 23 entries with the two "……"; the row's remaining lines are dropped.
        if (perLine && list.size() > 20) {
            list << QStringLiteral("……") << QStringLiteral("……");
            return false;
        }
    }
    // Here a row's lines stay together, so the list can run past twenty-one before it is closed.
    if (!perLine && list.size() > 20) {
        list << QStringLiteral("……") << QStringLiteral("……");
        return false;
    }
    return true;
}

QString ImportProblemMessage(const QString &heading, const QStringList &lines)
{
    QString text = heading + QStringLiteral("\r\r");
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

QStringList CheckImportCell(int row, const QString &title, const QString &raw, const TArchiveImportColumn &column)
{
    const QString where = QStringLiteral("第%1行%2").arg(row).arg(title);
    if (column.kind == TArchiveImportColumn::Text) {
        TTooLongTexts tooLong;
        // The length is taken from the untrimmed text, since that is what ImportCellValue stores.
        // A maxLength of 0 means no limit.
        if (column.maxLength > 0)
            tooLong.check(title, row, raw, column.maxLength);
        return tooLong.words();
    }
    // An empty cell is judged by whenEmpty; if that is empty too, the conversion fails and the
    // cell is reported as no number.
    const QString text = raw.trimmed().isEmpty() ? column.whenEmpty : raw.trimmed();
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return {where + QStringLiteral("“%1”不是数字").arg(raw.trimmed())};
    // 3.0 passes and 3.5 does not. The bound is symmetric, so -2147483648 is refused as well.
    if (column.kind == TArchiveImportColumn::Whole && (v != std::floor(v) || std::fabs(v) > 2147483647.0))
        return {where + QStringLiteral("“%1”不是整数").arg(raw.trimmed())};
    return {};
}

QVariant ImportCellValue(const QString &raw, const TArchiveImportColumn &column)
{
    if (column.kind == TArchiveImportColumn::Text)
        return raw;
    // Must choose the text just as CheckImportCell does, because the conversion below no longer
    // looks for failure.
    const QString text = raw.trimmed().isEmpty() ? column.whenEmpty : raw.trimmed();
    const double v = text.toDouble();
    if (column.kind == TArchiveImportColumn::Whole)
        return qint64(v);
    return v;
}

bool OpenImportWorkbook(const QString &path, mv::XlsxBook &book, QString *message)
{
    // Tested before opening, so the user is told to save the file as .xlsx instead of getting the
    // reader's general error.
    if (IsOldBinaryWorkbook(path)) {
        if (message)
            *message = QStringLiteral("不能读取旧格式的Excel文件（.xls）：请在Excel中把它另存为.xlsx工作簿后再导入。");
        return false;
    }
    QString error;
    if (!book.open(path, &error) || book.sheetCount() == 0) {
        // An empty error means the workbook opened but has no sheet.
        if (message)
            *message = error.isEmpty() ? QStringLiteral("工作簿中没有工作表") : error;
        return false;
    }
    return true;
}

TArchiveImportResult ImportArchiveFile(mv::Connection &conn, const QString &path, const TArchiveImportSpec &spec, int mode)
{
    TArchiveImportResult result;
    mv::XlsxBook book;
    if (!OpenImportWorkbook(path, book, &result.message)) {
        result.status = TArchiveImportResult::NotOpened;
        return result;
    }
    return ImportArchiveSheet(conn, book.activeSheet(), spec, mode);
}

TImportResult FailedImportBeforeRows(const mv::DbError &error, const QString &cancelled)
{
    qWarning().noquote() << "import failed:" << error.logText();
    TImportResult result;
    result.status = TImportResult::Failed;
    // Row 0 selects the wording that names no sheet row, as no row was being written yet.
    result.message = ImportFailureMessage(0, DatabaseFailureMessage(error, QString()), cancelled);
    return result;
}

namespace {

TArchiveImportResult importSheet(mv::Connection &conn, const mv::XlsxSheet &sheet, const TArchiveImportSpec &spec, int mode)
{
    TArchiveImportResult result;
    if (!SheetTitlesMatch(sheet, spec.titles)) {
        result.status = TArchiveImportResult::FormatError;
        result.message = QStringLiteral("Excel数据格式错误！");
        return result;
    }
    const int last = SheetLastRow(sheet);
    // Only titles, or an empty first cell: the result stays Done with all counts at 0.
    if (last < 2)
        return result;
    result.dataRows = last - 1;

    // Everything is checked before anything is written.
    const int width = int(spec.titles.size());
    QStringList problems;
    for (int row = 2; row <= last; ++row) {
        // The archive's own check gets trimmed cells, while the column checks below read the
        // sheet's text untrimmed.
        QStringList lines = spec.check ? spec.check(row, SheetRowCells(sheet, row, width)) : QStringList();
        for (const TArchiveImportColumn &column : spec.columns)
            lines += CheckImportCell(row, spec.titles.value(column.sheetColumn - 1), sheet.text(row, column.sheetColumn), column);
        if (!AddImportProblems(problems, lines))
            break;
    }
    if (!problems.isEmpty()) {
        result.status = TArchiveImportResult::Problems;
        result.message = ImportProblemMessage(spec.problemHeading, problems);
        return result;
    }

    QStringList names;
    for (const TArchiveImportColumn &column : spec.columns)
        names.append(column.column);
    // One comparison for each key column, joined with "and"; the key list filled in stored must
    // follow the same order, as its values are bound by position.
    QString keyCondition;
    for (int k : spec.keyColumns) {
        if (!keyCondition.isEmpty())
            keyCondition += QStringLiteral(" and ");
        keyCondition += mv::textEquals(spec.columns[k].column);
    }
    const QString table = spec.table;
    // Columns f_a and f_b give "insert into t(f_a,f_b) values(?,?)". Names and values both follow
    // spec.columns, so they match by position.
    const QString insert = QStringLiteral("insert into ") + table + QLatin1Char('(') + names.join(QLatin1Char(','))
                           + QStringLiteral(") values(") + QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','))
                           + QLatin1Char(')');
    // Filled by stored for the current row and reused by removeStored and write; this relies on
    // RunImportRows calling stored first for every row.
    QVariantList values;
    QVariantList key;
    TImportRowSteps steps;
    steps.stored = [&](int row) {
        values.clear();
        for (const TArchiveImportColumn &column : spec.columns)
            values.append(ImportCellValue(sheet.text(row, column.sheetColumn), column));
        key.clear();
        for (int k : spec.keyColumns)
            key.append(values[k]);
        // Rows written earlier in this import count as stored. If rows 2 and 3 carry the same new
        // code, row 2 is inserted and row 3 is skipped, or in cover mode replaces it.
        return conn.scalar(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ") + keyCondition, key).toInt() > 0;
    };
    steps.removeStored = [&](int) { conn.run(QStringLiteral(" delete from ") + table + QStringLiteral(" where ") + keyCondition, key); };
    steps.write = [&](int) { conn.run(insert, values); };
    QString reason;
    if (RunImportRows(conn, last, mode, steps, result, &reason) != TImportFailure::None) {
        const int row = result.badRow;
        // Starts from a blank result, since the inserted, replaced and skipped counts describe
        // writes that were undone.
        result = TArchiveImportResult{};
        result.status = TArchiveImportResult::Failed;
        result.dataRows = last - 1;
        result.badRow = row;
        result.message = ImportFailureMessage(row, reason, kNothingImported);
    }
    return result;
}

} // namespace

TArchiveImportResult ImportArchiveSheet(mv::Connection &conn, const mv::XlsxSheet &sheet, const TArchiveImportSpec &spec, int mode)
{
    try {
        // The texts are converted before the checks, so lengths and keys are judged on the texts
        // that will be stored.
        return importSheet(conn, EnteredSheet(sheet), spec, mode);
    } catch (const mv::DbError &e) {
        // A check of the rows that reads the database failed before anything was written.
        return FailedImportBeforeRows(e, kNothingImported);
    }
}
