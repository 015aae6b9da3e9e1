/*
 * Loads a material sheet into the period's material table. ImportMaterialsFromFile opens a
 * workbook and passes on its active sheet; ImportMaterialSheet runs importSheet on it and turns a
 * database error into a result. importSheet checks the captions and the code levels of the sheet
 * before any row is written, then hands RunImportRows a set of callbacks that convert, replace and
 * insert one row at a time. These callbacks share the current code, key and values and the map of
 * stored codes, so their order matters. The levels are rebuilt after the rows are in.
 */
#include "fun_MaterialImport.h"

#include "Database.h"
#include "XlsxReader.h"
#include "cls_DataSet.h"
#include "fun_ArchiveSheetImport.h"
#include "fun_ArchivesShareFunction.h"
#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "fun_TextLimit.h"
#include "fun_UnitOfWork.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>
#include <cmath>
#include <optional>

// The position in this list is the sheet column less one. kRules and the column list of the insert
// follow the same order, so adding or moving a column means changing the three together, along
// with the bound of 21 in the loops.
const QStringList g_slMaterialImportCaptions = {QStringLiteral("材料编码"), QStringLiteral("材料货号"),     QStringLiteral("材料名称"),
                                                QStringLiteral("材料条码"), QStringLiteral("材料产地"),     QStringLiteral("规格型号"),
                                                QStringLiteral("货物税率"), QStringLiteral("标准计量单位"), QStringLiteral("中包装单位"),
                                                QStringLiteral("中包装率"), QStringLiteral("大包装单位"),   QStringLiteral("大包装率"),
                                                QStringLiteral("级别"),     QStringLiteral("是否末级"),     QStringLiteral("最后进价"),
                                                QStringLiteral("计划成本"), QStringLiteral("最高库存"),     QStringLiteral("最低库存"),
                                                QStringLiteral("材料类别"), QStringLiteral("保质期"),       QStringLiteral("照片")};

namespace {

// Whole is read like Number but must have no fraction and stay within 2147483647 either way.
// Picture keeps the cell's text as bytes, with no length check.
enum CellKind { Text, Number, Whole, Picture };

struct ColumnRule {
    CellKind kind;
    int maxLength;         // texts: the column's width
    // Held as text because it takes the place of the empty cell and then goes through the same
    // conversion. It must be set for Number and Whole; Text and Picture never read it.
    const char *whenEmpty; // numbers: the value of an empty cell
};

// One rule per sheet column, in the order of the captions. An empty tax rate takes the
// table's own default, an empty level 0 (the rebuild gives every fitting code its level),
// an empty leaf flag 1; the other empty numbers 0.
const ColumnRule kRules[21] = {{Text, 20, nullptr},  {Text, 20, nullptr}, {Text, 60, nullptr}, {Text, 15, nullptr}, {Text, 60, nullptr},
                               {Text, 60, nullptr},  {Number, 0, "17"},   {Text, 10, nullptr}, {Text, 10, nullptr}, {Number, 0, "0"},
                               {Text, 10, nullptr},  {Number, 0, "0"},    {Whole, 0, "0"},     {Whole, 0, "1"},     {Number, 0, "0"},
                               {Number, 0, "0"},     {Number, 0, "0"},    {Number, 0, "0"},    {Whole, 0, "0"},     {Whole, 0, "0"},
                               {Picture, 0, nullptr}};

const QString kCancelled = QStringLiteral("导入已取消，没有导入任何材料！");

// The value of one cell for the insert; throws a text that names the problem.
QVariant cellValue(const mv::XlsxSheet &sheet, int row, int col)
{
    // Sheet columns count from 1 and the rules from 0. An empty cell in column 7 takes kRules[6],
    // a Number whose empty value is "17", and so yields 17.0.
    const ColumnRule &rule = kRules[col - 1];
    const QString caption = g_slMaterialImportCaptions[col - 1];
    const QString raw = sheet.text(row, col);
    switch (rule.kind) {
    case Text:
        // The text is measured and stored untrimmed, so blanks around it count towards the width.
        if (TextTooLong(raw, rule.maxLength))
            throw QStringLiteral("Excel第%1行“%2”的内容超过%3个字符").arg(row).arg(caption).arg(rule.maxLength);
        return raw;
    // An empty cell gives a null value, not an empty byte array.
    case Picture: return raw.isEmpty() ? QVariant() : QVariant(raw.toUtf8());
    case Number:
    case Whole: {
        QString text = raw.trimmed();
        if (text.isEmpty())
            text = QString::fromLatin1(rule.whenEmpty);
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            throw QStringLiteral("Excel第%1行“%2”的内容“%3”不是数字").arg(row).arg(caption, raw);
        if (rule.kind == Number)
            return v;
        // The number is judged by its value, not its spelling: "3.0" passes as 3, "2.5" is
        // refused, 2147483647 still fits and 2147483648 does not.
        if (v != std::floor(v) || std::fabs(v) > 2147483647.0)
            throw QStringLiteral("Excel第%1行“%2”的内容“%3”不是整数").arg(row).arg(caption, raw);
        return qint64(v);
    }
    }
    return QVariant();
}

} // namespace

TMaterialImportResult ImportMaterialsFromFile(mv::Connection &conn, const QString &path, int mode, const QString &period,
                                              TDataSet *existing)
{
    TMaterialImportResult result;
    if (IsOldBinaryWorkbook(path)) {
        result.status = TMaterialImportResult::NotOpened;
        result.message = QStringLiteral("不能读取旧格式的Excel文件（.xls）：请在Excel中把它另存为.xlsx工作簿后再导入。");
        return result;
    }
    mv::XlsxBook book;
    QString error;
    if (!book.open(path, &error) || book.sheetCount() == 0) {
        result.status = TMaterialImportResult::NotOpened;
        result.message = error.isEmpty() ? QStringLiteral("工作簿中没有工作表") : error;
        return result;
    }
    return ImportMaterialSheet(conn, book.activeSheet(), mode, period, existing);
}

namespace {

TMaterialImportResult importSheet(mv::Connection &conn, const mv::XlsxSheet &sheet, int mode, const QString &period, TDataSet *existing)
{
    TMaterialImportResult result;
    // One caption in its place is enough to take the sheet for a material sheet.
    bool anyCaption = false;
    for (int col = 1; col <= 21 && !anyCaption; ++col)
        anyCaption = sheet.text(1, col).trimmed() == g_slMaterialImportCaptions[col - 1];
    if (!anyCaption) {
        result.status = TMaterialImportResult::FormatError;
        result.message = QStringLiteral("Excel数据格式错误！");
        return result;
    }

    // Row 1 holds the captions, so a last row of 5 means 4 data rows. A sheet with captions alone
    // is no error: the levels are still rebuilt and the result keeps its initial status.
    const int n = SheetLastRow(sheet);
    result.dataRows = n > 1 ? n - 1 : 0;
    if (result.dataRows == 0) {
        RebuildMaterialLevels(conn, period);
        return result;
    }

    // Codes that fit no level of the scheme are refused before anything is written.
    const QList<int> lengths = CodeLevelLengths(ReadCodeLevelScheme(conn, QStringLiteral("Cljb")).trimmed());
    QStringList misfits;
    for (int r = 2; r <= n; ++r) {
        const QString code = sheet.text(r, 1).trimmed();
        // Once AddImportProblems returns false the scan stops, so the message may name fewer rows
        // than are wrong.
        if (CodeLevelOf(code, lengths) == 0
            && !AddImportProblems(misfits, {QStringLiteral("第%1行材料编码:%2不符合编码级别定义").arg(r).arg(code)}))
            break;
    }
    if (!misfits.isEmpty()) {
        result.status = TMaterialImportResult::Problems;
        result.message = ImportProblemMessage(QStringLiteral("编码级别定义有问题或Excel表格中以下数据有问题请检查数据： "), misfits)
                         + kCancelled;
        return result;
    }

    const QString table = mv::periodTable(period, QStringLiteral("_clda"));
    // The codes already in the table, by the key they compare with.
    QHash<QString, QStringList> stored;
    // These live outside the callbacks because they carry one row's state from stored to
    // removeStored and write. The callbacks hold them by reference, so they must outlast
    // RunImportRows.
    QSqlQuery insert;
    QSqlQuery remove;
    QString code;
    QString key;
    std::optional<TNameIndexPause> nameIndex;
    TImportRowSteps steps;
    steps.prepare = [&] {
        // The map and the index pause are made anew here, so codes noted by an earlier run of the
        // callbacks cannot pass for stored ones.
        stored.clear();
        nameIndex.emplace(conn, table, n - 1);
        TDataSet own(&conn);
        // A data set handed in by the caller is borrowed: it is pointed at this connection, loses
        // the rows it had and is left closed.
        TDataSet *codes = existing ? existing : &own;
        codes->setConnection(&conn);
        codes->close();
        codes->open(QStringLiteral("select f_clbm from ") + table);
        stored.reserve(codes->recordCount() + result.dataRows);
        // Several stored spellings can share one key, so the map keeps a list of the codes exactly
        // as read. The delete needs those spellings, since it compares f_clbm with the plain
        // parameter.
        for (codes->first(); !codes->eof(); codes->next())
            stored[CodeCompareKey(codes->text(0), conn.textCase())].append(codes->text(0));
        codes->close();
        insert = conn.prepared(QStringLiteral("insert into ") + table
                               + QStringLiteral("(f_clbm,f_clhh,f_clmc,f_cltm,f_Clcd,f_Ggxh,f_Clsl,f_Jldw1,f_Jldw2,f_Dwbl2,f_Jldw3,f_Dwbl3,"
                                                "f_Jb,f_Mj,f_zhjj,f_jhcb,f_zgkc,f_zdkc,f_cllb,f_bzq,f_zp) "
                                                "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        remove = conn.prepared(QStringLiteral("delete from ") + table + QStringLiteral(" where f_clbm=?"));
    };
    QVariantList values;
    // Converts the whole row before answering whether its code is stored. A bad cell therefore
    // throws before this row has removed or inserted anything, and code, key and values are ready
    // for the steps after it.
    steps.stored = [&](int row) {
        code = sheet.text(row, 1).trimmed();
        values.clear();
        values.reserve(21);
        values.append(code);
        // Column 1 is left out because the code is stored trimmed. Its width is checked on the
        // trimmed text below, so a code of 20 characters with a blank after it still passes.
        for (int col = 2; col <= 21; ++col)
            values.append(cellValue(sheet, row, col));
        if (TextTooLong(code, kRules[0].maxLength))
            throw QStringLiteral("Excel第%1行“%2”的内容超过%3个字符").arg(row).arg(g_slMaterialImportCaptions[0]).arg(kRules[0].maxLength);
        key = CodeCompareKey(code, conn.textCase());
        return stored.contains(key);
    };
    steps.removeStored = [&](int) {
        for (const QString &old : stored.value(key))
            conn.execPrepared(remove, {old});
    };
    steps.write = [&](int) {
        conn.execPrepared(insert, values);
        // From here the key stands for the row just written. If rows 2 and 5 both carry "0101",
        // row 5 is reported as stored even when the table had no such code before, and removing it
        // deletes what row 2 wrote.
        stored[key] = QStringList{code};
    };
    steps.finish = [&] { nameIndex->resume(); };
    QString reason;
    const TImportFailure failure = RunImportRows(conn, n, mode, steps, result, &reason);
    if (failure != TImportFailure::None) {
        const int row = result.badRow;
        // Counts gathered before the failure are dropped, so a cancelled import reports no
        // imported rows. Only the number of data rows and the row that failed are carried over.
        result = TMaterialImportResult{};
        result.dataRows = n - 1;
        result.badRow = row;
        if (failure == TImportFailure::Cell) {
            result.status = TMaterialImportResult::BadRow;
            result.message = reason + QStringLiteral("，") + kCancelled;
        } else {
            result.status = TMaterialImportResult::Failed;
            result.message = ImportFailureMessage(row, reason, kCancelled);
        }
        return result;
    }
    // Rebuilding twice leaves the same levels and leaf flags as rebuilding after every row:
    // the first pass sets the levels, the second counts the children by them.
    RebuildMaterialLevels(conn, period);
    RebuildMaterialLevels(conn, period);
    return result;
}

} // namespace

TMaterialImportResult ImportMaterialSheet(mv::Connection &conn, const mv::XlsxSheet &sheet, int mode, const QString &period,
                                          TDataSet *existing)
{
    try {
        // The sheet goes through EnteredSheet first, so the row numbers in the messages are those
        // of the sheet it returns.
        return importSheet(conn, EnteredSheet(sheet), mode, period, existing);
    } catch (const mv::DbError &e) {
        // A read before the rows go in (the code levels, the stored codes) that failed.
        return FailedImportBeforeRows(e, kCancelled);
    }
}

bool RebuildMaterialLevels(mv::Connection &conn, const QString &period)
{
    // Runs in a unit of work of its own and reduces the outcome to true or false; the reason for a
    // failure does not reach the caller.
    return RunUnitOfWork(
               conn,
               [&](mv::Connection &conn) {
                   RebuildCodeLevels(conn, mv::periodTable(period, QStringLiteral("_clda")), QStringLiteral("Cljb"),
                                     QStringLiteral("Clbm"));
                   return TServiceResult::done();
               },
               QString())
        .ok();
}
