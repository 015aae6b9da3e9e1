/*
 * Reads tab-separated seed files of the bill-layout tables into mv::TableData and writes them on
 * as table files. WriteSeedTableFiles runs through seedTableNames, has ReadSeedTsv load and check
 * each file, and hands the result to mv::saveTableFile. The table descriptions in tables() drive
 * the check: the file's name picks the description, which fixes the header, the number of fields
 * and the type of each value. The first error ends the work with false and a message for the user.
 */
#include "SorrelSeed.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace sorrel {

namespace {

// One column as the file must have it; its place in the list is its place in the file.
struct SeedColumn {
    const char *name;
    mv::ColumnType type;
    int length; // texts: the column's varchar length
};

struct SeedTable {
    const char *name;
    QList<SeedColumn> columns;
};

using T = mv::ColumnType;

// Built once on the first call and kept for the life of the program, so pointers to its entries
// stay valid. Changing a column's name, order or type here changes which seed files are accepted.
const QList<SeedTable> &tables()
{
    static const QList<SeedTable> all = {
        {"tbPrnSourceName", {{"SourceName", T::Text, 60}}},
        {"tbPrnInv", {{"InvKind", T::Text, 3}, {"InvName", T::Text, 60}, {"SourceName", T::Text, 60}}},
        {"tbPrnProject",
         {{"InvKind", T::Text, 3},
          {"PrjNo", T::Integer, 0},
          {"CurPrj", T::Integer, 0},
          {"PrjName", T::Text, 60},
          {"InvWidth", T::Float, 0},
          {"InvHeight", T::Float, 0},
          {"InvPaperSize", T::Integer, 0},
          {"InvOrientation", T::Integer, 0},
          {"InvTop", T::Float, 0},
          {"InvLeft", T::Float, 0},
          {"InvPkg", T::Integer, 0}}},
        {"tbPrnCellData", {{"SourceName", T::Text, 60}, {"DataNo", T::Integer, 0}, {"DataName", T::Text, 60}}},
        {"tbPrnFormData", {{"SourceName", T::Text, 60}, {"DataNo", T::Integer, 0}, {"DataName", T::Text, 60}}},
        {"tbPrnCell",
         {{"InvKind", T::Text, 3},
          {"PrjNo", T::Integer, 0},
          {"CellNo", T::Integer, 0},
          {"DataNo", T::Integer, 0},
          {"CellLTX", T::Float, 0},
          {"CellLTY", T::Float, 0},
          {"CellRBX", T::Float, 0},
          {"CellRBY", T::Float, 0},
          {"CellAlign", T::Integer, 0},
          {"CellPkg", T::Integer, 0},
          {"CellFont", T::Text, 255}}},
        {"tbPrnFormCol",
         {{"InvKind", T::Text, 3},
          {"PrjNo", T::Integer, 0},
          {"ColNo", T::Integer, 0},
          {"DataNo", T::Integer, 0},
          {"FormLTX", T::Float, 0},
          {"FormLTY", T::Float, 0},
          {"FormRBX", T::Float, 0},
          {"FormRBY", T::Float, 0},
          {"FormRows", T::Integer, 0},
          {"ColLeft", T::Float, 0},
          {"ColAlign", T::Integer, 0},
          {"ColPkg", T::Integer, 0},
          {"ColFont", T::Text, 255}}},
        {"tbPrnLine",
         {{"InvKind", T::Text, 3},
          {"PrjNo", T::Integer, 0},
          {"PrnLineNo", T::Integer, 0},
          {"BeginX", T::Float, 0},
          {"BeginY", T::Float, 0},
          {"EndX", T::Float, 0},
          {"EndY", T::Float, 0},
          {"LineWidth", T::Integer, 0},
          {"LineColor", T::Integer, 0},
          {"LinePkg", T::Integer, 0}}},
        {"tbPrnLabel",
         {{"InvKind", T::Text, 3},
          {"PrjNo", T::Integer, 0},
          {"LabelNo", T::Integer, 0},
          {"LabelText", T::Text, 255},
          {"LabelLTX", T::Float, 0},
          {"LabelLTY", T::Float, 0},
          {"LabelRBX", T::Float, 0},
          {"LabelRBY", T::Float, 0},
          {"LabelAlign", T::Integer, 0},
          {"LabelPkg", T::Integer, 0},
          {"LabelFont", T::Text, 255}}},
    };
    return all;
}

// Returns false so that a caller can report and leave in one statement; the error pointer may be
// null.
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace

// Only the tables that hold the layouts themselves. tables() also describes the bill kinds and
// their item catalogues, which ReadSeedTsv accepts but WriteSeedTableFiles does not ask for.
QStringList seedTableNames()
{
    return {QStringLiteral("tbPrnCell"), QStringLiteral("tbPrnFormCol"), QStringLiteral("tbPrnLabel"), QStringLiteral("tbPrnLine"),
            QStringLiteral("tbPrnProject")};
}

bool ReadSeedTsv(const QString &path, mv::TableData &out, QString *error)
{
    // Emptied first and filled only after the last row has passed, so a failed read leaves the
    // caller with an empty table and not half of one.
    out = mv::TableData();
    // Takes off the last suffix only: "tbPrnCell.tsv" finds its table, "tbPrnCell.old.tsv" does
    // not. Letter case is ignored.
    const QString tableName = QFileInfo(path).completeBaseName();
    const SeedTable *table = nullptr;
    for (const SeedTable &t : tables())
        if (tableName.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            table = &t;
    if (!table)
        return fail(error, QStringLiteral("“%1”不是打印格式表的文件").arg(path));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("无法读取文件“%1”：%2").arg(path, file.errorString()));
    QString text = QString::fromUtf8(file.readAll());
    // A byte order mark left in the text would become part of the first column name and make the
    // header check fail.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // A carriage return left behind would end up in the last field, which for several tables is a
    // font text that is stored untrimmed.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Line ends after the last row leave empty strings here. Only those at the end are dropped; an
    // empty line between rows is an error further down.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return fail(error, QStringLiteral("%1：文件是空的").arg(path));

    const QStringList header = lines[0].split(QLatin1Char('\t'));
    QStringList expected;
    for (const SeedColumn &c : table->columns)
        expected.append(QLatin1String(c.name));
    // The size is checked before the names, so that the loop below can index both lists alike.
    if (header.size() != expected.size())
        return fail(error, QStringLiteral("%1 第1行：应有 %2 列（%3）").arg(path).arg(expected.size()).arg(expected.join(',')));
    for (int i = 0; i < header.size(); ++i)
        if (header[i].trimmed().compare(expected[i], Qt::CaseInsensitive) != 0)
            return fail(error, QStringLiteral("%1 第1行：第 %2 列应为 %3").arg(path).arg(i + 1).arg(expected[i]));

    mv::TableData data;
    // Column names are taken from the description and not from the file, so their letter case is
    // the same whatever the header used.
    for (const SeedColumn &c : table->columns)
        data.columns.append(mv::TableColumn{QLatin1String(c.name), c.type});
    for (int n = 1; n < lines.size(); ++n) {
        // Index 0 is the header, so row n stands on line n + 1 of the file, counted as an editor
        // shows it.
        const QString where = QStringLiteral("%1 第%2行：").arg(path).arg(n + 1);
        if (lines[n].isEmpty())
            return fail(error, where + QStringLiteral("空行"));
        const QStringList fields = lines[n].split(QLatin1Char('\t'));
        // Has to come before the field loop, which uses the field's index to look up its column.
        if (fields.size() != table->columns.size())
            return fail(error, where + QStringLiteral("有 %1 个字段，应有 %2 个").arg(fields.size()).arg(table->columns.size()));
        QVariantList row;
        for (int i = 0; i < fields.size(); ++i) {
            const SeedColumn &c = table->columns[i];
            const QString &f = fields[i];
            bool ok = true;
            switch (c.type) {
            case T::Integer: {
                // An empty field is not a number, so it is refused and does not become 0. The
                // value is appended before the check, which does no harm because a refusal drops
                // the whole table.
                const int v = f.trimmed().toInt(&ok);
                row.append(v);
                break;
            }
            case T::Float: {
                const double v = f.trimmed().toDouble(&ok);
                row.append(v);
                break;
            }
            default:
                // Length is counted in UTF-16 units, not bytes: "宋体" counts as 2. Text is kept as
                // it is, spaces included.
                ok = f.size() <= c.length;
                row.append(f);
                break;
            }
            if (!ok)
                return fail(error, where + QStringLiteral("%1 的值“%2”不合适").arg(QLatin1String(c.name), f));
        }
        data.rows.append(row);
    }
    out = std::move(data);
    return true;
}

// Works table by table and stops at the first failure, so files written before it stay in the
// output directory.
bool WriteSeedTableFiles(const QString &seedDir, const QString &outDir, QString *error)
{
    for (const QString &name : seedTableNames()) {
        mv::TableData data;
        if (!ReadSeedTsv(QDir(seedDir).filePath(name + QStringLiteral(".tsv")), data, error))
            return false;
        // The output file is named after the table alone, without the .tsv of its source.
        if (!mv::saveTableFile(data, QDir(outDir).filePath(name), error))
            return false;
    }
    return true;
}

} // namespace sorrel
