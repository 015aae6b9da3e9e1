// The scheme text file: the schemes of a report carried from one database to another. The
// core builds, writes and reads the file and says what the user is to be told; the preview
// asks for the file, the choice and the name and shows the message.
#include "clsPrintCore.h"

#include "Database.h"
#include "FileFault.h"
#include "mdlMain.h"
#include "Gbk.h"
#include "mdlExport.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QSqlQuery>
#include <cmath>
#include <limits>

namespace lantra {

namespace {

// ImportSchemeFile compares whole lines with these two strings, so their length and character are
// part of the file format. A section line closes one table's rows, a block line closes one scheme.
const QString kSectionLine = QString(39, '$');
const QString kBlockLine = QString(39, '*');

// The kind decides both how storedRowLine writes a field and how parseField checks it on the way
// back.
enum class Kind { Int, Float, Text };

struct Column {
    const char *name;
    Kind kind;
    int length; // text columns: the most characters the column holds
};

// The order of the columns is at once the field order in the file, the select list and the insert
// list.
struct TableDef {
    QList<Column> columns;
};

// Other code relies on positions here: 0 is the report, 1 the scheme number, 2 the name and 3 the
// default flag. CurrentSchemeText writes the same 30 fields by hand, so a change of order must be
// made there too.
const TableDef &prjDef()
{
    static const TableDef def{{{"F_FormID", Kind::Int, 0},      {"F_PrjID", Kind::Int, 0},       {"F_PrjName", Kind::Text, 100},
                               {"F_DefPrj", Kind::Int, 0},      {"F_Rows", Kind::Int, 0},        {"F_SpRow", Kind::Int, 0},
                               {"F_FixHeight", Kind::Float, 0}, {"F_Forms", Kind::Int, 0},       {"F_FormDist", Kind::Float, 0},
                               {"F_FixCols", Kind::Int, 0},     {"F_PageHead", Kind::Int, 0},    {"F_PageFoot", Kind::Int, 0},
                               {"F_PreNext", Kind::Int, 0},     {"F_PreNextCol", Kind::Int, 0},  {"F_Zero", Kind::Int, 0},
                               {"F_Thousand", Kind::Int, 0},    {"F_FormTop", Kind::Float, 0},   {"F_FormBottom", Kind::Float, 0},
                               {"F_FormLeft", Kind::Float, 0},  {"F_FormRight", Kind::Float, 0}, {"F_ColHeadFont", Kind::Text, 255},
                               {"F_DataFont", Kind::Text, 255}, {"F_Pkg", Kind::Int, 0},         {"F_SalaryHeight", Kind::Float, 0},
                               {"F_dPara1", Kind::Float, 0},    {"F_dPara2", Kind::Float, 0},    {"F_iPara3", Kind::Int, 0},
                               {"F_iPara4", Kind::Int, 0},      {"F_sPara5", Kind::Text, 50},    {"F_sPara6", Kind::Text, 50}}};
    return def;
}

// Head and foot rows differ in one column only, F_TopDist against F_BottomDist. The definitions
// are static, so pointers to them stay valid while the export and import tables use them.
const TableDef &lineDef(bool head)
{
    static const TableDef headDef{{{"F_FormID", Kind::Int, 0},
                                   {"F_PrjID", Kind::Int, 0},
                                   {"F_Index", Kind::Int, 0},
                                   {"F_Visible", Kind::Int, 0},
                                   {"F_Pkg", Kind::Int, 0},
                                   {"F_Font", Kind::Text, 255},
                                   {"F_Align", Kind::Int, 0},
                                   {"F_LRDist", Kind::Float, 0},
                                   {"F_TopDist", Kind::Float, 0},
                                   {"F_Content", Kind::Text, 255}}};
    static const TableDef footDef{{{"F_FormID", Kind::Int, 0},
                                   {"F_PrjID", Kind::Int, 0},
                                   {"F_Index", Kind::Int, 0},
                                   {"F_Visible", Kind::Int, 0},
                                   {"F_Pkg", Kind::Int, 0},
                                   {"F_Font", Kind::Text, 255},
                                   {"F_Align", Kind::Int, 0},
                                   {"F_LRDist", Kind::Float, 0},
                                   {"F_BottomDist", Kind::Float, 0},
                                   {"F_Content", Kind::Text, 255}}};
    return head ? headDef : footDef;
}

const TableDef &colDef()
{
    static const TableDef def{{{"F_FormID", Kind::Int, 0},
                               {"F_PrjID", Kind::Int, 0},
                               {"F_Col", Kind::Int, 0},
                               {"F_ColWidth", Kind::Float, 0},
                               {"F_ColAlign", Kind::Int, 0},
                               {"F_HeadColAlign", Kind::Int, 0},
                               {"F_InPage", Kind::Int, 0}}};
    return def;
}

QString columnList(const TableDef &def)
{
    QStringList names;
    for (const Column &c : def.columns)
        names << QLatin1String(c.name);
    return names.join(',');
}

// ---- Writing -------------------------------------------------------------------------------

// Plain decimal notation with at most 15 significant digits.
QString numberText(double v)
{
    return PlainNumberText(v);
}

// Keeps a row on one line and leaves the outer apostrophes as the only ones in the field. A
// carriage return and an apostrophe become markers that ImportSchemeFile turns back, while line
// feeds are dropped: B's followed by CR LF and C is written as 'B)$#@s@#$)C'. A null is written as
// one quoted space and comes back as a space.
QString quoted(const QString &text, bool isNull = false)
{
    if (isNull)
        return QStringLiteral("' '");
    QString t = text;
    t.replace('\r', QStringLiteral("@#$)"));
    t.remove('\n');
    t.replace('\'', QStringLiteral(")$#@"));
    return '\'' + t + '\'';
}

// The tab stands before each field, not between fields, so a row starts with a tab; parseRow
// counts on that and drops the empty piece in front.
QString rowLine(const QStringList &fields)
{
    QString line;
    for (const QString &f : fields)
        line += '\t' + f;
    return line + QStringLiteral("\r\n");
}

// A stored row, field by field as its table's columns are typed.
QString storedRowLine(const QSqlQuery &q, const TableDef &def, bool zeroDefault)
{
    QStringList fields;
    for (int i = 0; i < def.columns.size(); ++i) {
        const QVariant v = q.value(i);
        const Column &c = def.columns[i];
        // q must have been selected with columnList(def), because value i is paired with column i.
        // Nulls do not survive the export: text becomes a quoted space, numbers become 0.
        if (c.kind == Kind::Text)
            fields << quoted(v.toString(), v.isNull());
        else if (zeroDefault && i == 3)
            fields << QStringLiteral("0"); // an imported scheme never becomes a default
        else if (v.isNull())
            fields << QStringLiteral("0");
        else if (c.kind == Kind::Int)
            fields << QString::number(v.toLongLong());
        else
            fields << numberText(v.toDouble());
    }
    return rowLine(fields);
}

// ---- Reading -------------------------------------------------------------------------------

[[noreturn]] void damaged(int lineNo, const QString &what)
{
    // Does not return. The exception leaves the import loop before the commit, and its text with
    // the line number ends up in the message of ImportSchemeFile.
    throw EngineError(errDatabase, QStringLiteral("第%1行：%2").arg(lineNo).arg(what));
}

// Expects a field whose markers ImportSchemeFile has already replaced. An empty field is an error
// for every kind; empty text has to be written as two apostrophes.
QVariant parseField(const QString &field, const Column &col, int lineNo)
{
    if (field.isEmpty())
        damaged(lineNo, QStringLiteral("字段 %1 为空").arg(QLatin1String(col.name)));
    if (col.kind == Kind::Text) {
        // The length test is needed because a single apostrophe both starts and ends with one.
        if (field.size() < 2 || !field.startsWith('\'') || !field.endsWith('\''))
            damaged(lineNo, QStringLiteral("字段 %1 不是带引号的文字").arg(QLatin1String(col.name)));
        QString text;
        const QString inner = field.mid(1, field.size() - 2);
        for (int i = 0; i < inner.size(); ++i) {
            // Inside the outer apostrophes a doubled one stands for one character, so B''s reads
            // as B's. The extra step of i skips the second of the pair; a lone apostrophe is an
            // error.
            if (inner[i] == '\'') {
                if (i + 1 < inner.size() && inner[i + 1] == '\'') {
                    text += '\'';
                    ++i;
                    continue;
                }
                damaged(lineNo, QStringLiteral("字段 %1 中的引号不成对").arg(QLatin1String(col.name)));
            }
            text += inner[i];
        }
        // The limit applies to the decoded text, where a doubled apostrophe counts once and a
        // restored line break counts as two characters.
        if (text.size() > col.length)
            damaged(lineNo, QStringLiteral("字段 %1 超过 %2 个字符").arg(QLatin1String(col.name)).arg(col.length));
        return text;
    }
    bool ok = false;
    // The C locale fixes the decimal point whatever the system's settings are. The finite test is
    // separate because the conversion can accept words such as inf and nan.
    const double v = QLocale::c().toDouble(field.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        damaged(lineNo, QStringLiteral("字段 %1 不是数字").arg(QLatin1String(col.name)));
    if (col.kind == Kind::Float)
        return v;
    // Whole numbers may be written with a fraction of zero: 3.0 passes, 3.5 fails, and 2147483648
    // is out of range.
    if (v != std::trunc(v) || v < double(std::numeric_limits<qint32>::min()) || v > double(std::numeric_limits<qint32>::max()))
        damaged(lineNo, QStringLiteral("字段 %1 不是整数或超出范围").arg(QLatin1String(col.name)));
    return int(v);
}

QVariantList parseRow(const QString &line, const TableDef &def, int lineNo)
{
    // Each TAB closes a field; the text before the first one is not part of the row.
    QStringList parts = line.split('\t');
    // A split always gives at least one piece, so this is valid even for a line without a tab;
    // such a line then has 0 fields and fails the count.
    parts.removeFirst();
    if (parts.size() != def.columns.size())
        damaged(lineNo, QStringLiteral("有 %1 个字段，应为 %2 个").arg(parts.size()).arg(def.columns.size()));
    QVariantList values;
    for (int i = 0; i < parts.size(); ++i)
        values << parseField(parts[i], def.columns[i], lineNo);
    return values;
}

// The question marks follow the column order, so the values from parseRow can be bound as they
// come.
QString insertStatement(const QString &table, const TableDef &def)
{
    QStringList marks;
    for (int i = 0; i < def.columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("Insert into ") + table + QStringLiteral(" (") + columnList(def) + QStringLiteral(") values (") + marks.join(',')
           + ')';
}

QString failureText(const std::exception &e)
{
    if (auto *ee = dynamic_cast<const EngineError *>(&e))
        return ee->description();
    return mv::plainFailureText(e);
}

SchemeFileResult exportFailed(const std::exception &e)
{
    return {SchemeFileResult::Failed, QStringLiteral("导出过程中错误！\r\n") + failureText(e), QStringLiteral("错误"), true, {}};
}

} // namespace

// Builds one complete block from the settings in memory, without the database. The scheme number
// is written as 0 because the import assigns its own, and the default flag as 0 too. Fields must
// follow the order of prjDef, lineDef and colDef, since the file carries no column names.
QString clsPrintCore::CurrentSchemeText(const QString &name) const
{
    const int report = m_formID;
    const clsPrj &p = m_prj;
    QString text = rowLine({QString::number(report),
                            QStringLiteral("0"),
                            quoted(name),
                            QStringLiteral("0"),
                            QString::number(p.iRows),
                            QString::number(BoolToInt(p.bSpRow)),
                            numberText(p.dFixHeight),
                            QString::number(p.iForms),
                            numberText(p.dFormDist),
                            QString::number(p.iFixCols),
                            QString::number(BoolToInt(p.bPageHead)),
                            QString::number(BoolToInt(p.bPageFoot)),
                            QString::number(BoolToInt(p.bPreNext)),
                            QString::number(p.iPreNextCol),
                            QString::number(BoolToInt(p.bZero)),
                            QString::number(BoolToInt(p.bThousand)),
                            numberText(p.dFormTop),
                            numberText(p.dFormBottom),
                            numberText(p.dFormLeft),
                            numberText(p.dFormRight),
                            quoted(p.sColHeadFont),
                            quoted(p.sDataFont),
                            QString::number(BoolToInt(p.bPkg)),
                            numberText(p.dSalaryHeight),
                            numberText(p.dPara1),
                            numberText(p.dPara2),
                            QString::number(p.iPara3),
                            QString::number(p.iPara4),
                            quoted(p.sPara5),
                            quoted(p.sPara6)});
    // Section lines are written even when a list is empty: the import finds the table of a row by
    // counting them and wants exactly four in a block.
    text += kSectionLine + QStringLiteral("\r\n");
    for (const HeadFootList *lines : {&m_heads, &m_foots}) {
        // Numbering starts again at 1 for the feet. LoadScheme sorts by this number and matches by
        // position, so it preserves the order of the lines.
        int k = 0;
        for (const clsHeadFoot &l : *lines)
            text += rowLine({QString::number(report), QStringLiteral("0"), QString::number(++k), QString::number(BoolToInt(l.bVisible)),
                             QString::number(BoolToInt(l.bPkg)), quoted(l.sFont), QString::number(l.iAlign), numberText(l.dLRDist),
                             numberText(l.dBottomDist), quoted(l.sContent)});
        text += kSectionLine + QStringLiteral("\r\n");
    }
    int k = 0;
    for (const clsColAttr &a : m_colAttrs)
        text += rowLine({QString::number(report), QStringLiteral("0"), QString::number(++k), numberText(a.dColWidth),
                         QString::number(a.iColAlign), QString::number(a.iHeadColAlign), QString::number(a.iInPage)});
    // This is the fourth section line, closing the columns, and the block line then ends the
    // scheme.
    text += kSectionLine + QStringLiteral("\r\n") + kBlockLine + QStringLiteral("\r\n");
    return text;
}

// condition is placed in the SQL directly after the report test, so it must be empty or continue
// the where clause, for example with and F_PrjID=3. Blocks are appended to text, which is not
// cleared first.
SchemeFileResult clsPrintCore::StoredSchemesText(const QString &condition, QString &text) const
{
    try {
        const int report = m_formID;
        mv::Connection &conn = SchemeConnection();
        const LibraryState &lib = Library();
        const QString prjTable = checkedTableName(lib.prjTable);
        QList<clsID> ids;
        QSqlQuery q = conn.query(QStringLiteral("Select F_PrjID from ") + prjTable + QStringLiteral(" where F_FormID=?") + condition
                                     + QStringLiteral(" order by F_PrjID"),
                                 {report});
        while (q.next())
            ids.append(clsID{q.value(0).toInt()});
        // The numbers are collected and the query released before the loop below opens further
        // queries on the same connection.
        q.finish();
        if (ids.isEmpty())
            return {SchemeFileResult::NothingToExport, QStringLiteral("没有保存的方案可以导出!"), QStringLiteral("警告"), true, {}};
        struct Part {
            QString table;
            const TableDef *def;
            const char *order;
        };
        // Heads, feet, columns: the import assigns sections to tables in this same order.
        const QList<Part> parts = {{checkedTableName(lib.headTable), &lineDef(true), "F_Index"},
                                   {checkedTableName(lib.footTable), &lineDef(false), "F_Index"},
                                   {checkedTableName(lib.colTable), &colDef(), "F_Col"}};
        for (const clsID &id : ids) {
            QSqlQuery row = conn.query(QStringLiteral("Select ") + columnList(prjDef()) + QStringLiteral(" from ") + prjTable
                                           + QStringLiteral(" where F_FormID=? and F_PrjID=?"),
                                       {report, id.iID});
            if (row.next())
                text += storedRowLine(row, prjDef(), true);
            text += kSectionLine + QStringLiteral("\r\n");
            // Rows keep their stored F_Index or F_Col values here, whereas CurrentSchemeText
            // numbers them anew from 1.
            for (const Part &part : parts) {
                QSqlQuery rows = conn.query(QStringLiteral("Select ") + columnList(*part.def) + QStringLiteral(" from ") + part.table
                                                + QStringLiteral(" where F_FormID=? and F_PrjID=? order by ") + QLatin1String(part.order),
                                            {report, id.iID});
                while (rows.next())
                    text += storedRowLine(rows, *part.def, false);
                text += kSectionLine + QStringLiteral("\r\n");
            }
            text += kBlockLine + QStringLiteral("\r\n");
        }
        return {};
    } catch (const std::exception &e) {
        // text may already hold the blocks finished before the error, so the caller has to look at
        // the result before using it.
        return exportFailed(e);
    }
}

SchemeFileResult clsPrintCore::WriteSchemeFile(const QString &path, const QString &text) const
{
    try {
        // The file appears only once the whole text is built and written; it ends with one
        // empty line.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw EngineError(75, mv::fileWriteFailureText(path, file));
        // The size to compare with is that of the encoded bytes, not of the text, as a Chinese
        // character takes two bytes in GBK. A short write counts as a failure.
        const QByteArray bytes = mv::toGbk(text + QStringLiteral("\r\n"));
        if (file.write(bytes) != bytes.size())
            throw EngineError(75, mv::fileWriteFailureText(path, file));
        // An empty return means success. An exception before this point leaves the QSaveFile
        // uncommitted, so an existing file at path stays as it was.
        if (const QString failed = mv::commitSaveFile(file); !failed.isEmpty())
            throw EngineError(75, failed);
    } catch (const std::exception &e) {
        return exportFailed(e);
    }
    return {SchemeFileResult::Done, QStringLiteral("方案导出完毕！"), QStringLiteral("信息"), false, {}};
}

// Reads the file line by line and inserts each row at once inside one transaction. The separators
// move a section counter that selects the table. Names of the new schemes are returned only on
// success, in file order.
SchemeFileResult clsPrintCore::ImportSchemeFile(const QString &path)
{
    QStringList names;
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw EngineError(53, QStringLiteral("无法打开文件 %1").arg(path));
        const QByteArray bytes = file.readAll();
        file.close();
        const QString content = mv::fromGbk(bytes);
        // U+FFFD is what decoders put in place of bytes they cannot read, so a file in another
        // encoding is refused before any row is stored.
        if (content.contains(QChar(0xFFFD)))
            throw EngineError(errDatabase, QStringLiteral("文件不是方案文件：含有无效的字符"));
        mv::Connection &conn = SchemeConnection();
        const LibraryState &lib = Library();
        const QString prjTable = checkedTableName(lib.prjTable);
        // The index in this list is the section number, so its order must agree with the order in
        // which the export writes the sections.
        const QList<QPair<QString, const TableDef *>> tables = {{prjTable, &prjDef()},
                                                                {checkedTableName(lib.headTable), &lineDef(true)},
                                                                {checkedTableName(lib.footTable), &lineDef(false)},
                                                                {checkedTableName(lib.colTable), &colDef()}};
        const int report = m_formID;

        // Everything of the file goes in, or nothing does.
        mv::Transaction tx(conn);
        // Counts the section lines seen in the current block: 0 expects the scheme row, 1 heads, 2
        // feet, 3 columns, and 4 only the block line.
        int section = 0;
        bool blockOpen = false;
        bool haveScheme = false;
        int prjID = 0;
        const QStringList lines = content.split('\n');
        for (int n = 0; n < lines.size(); ++n) {
            const int lineNo = n + 1;
            QString line = lines[n];
            // Splitting at the line feed and then removing a trailing carriage return accepts
            // files with either line ending.
            if (line.endsWith('\r'))
                line.chop(1);
            // Must come after the split into lines and the removal of the trailing carriage
            // return; restored any earlier, a line break inside a text would cut its row in two.
            line.replace(QStringLiteral("@#$)"), QStringLiteral("\r\n"));
            // Two apostrophes, not one, because parseField reads a pair as one character and
            // reports a single one as unpaired.
            line.replace(QStringLiteral(")$#@"), QStringLiteral("''"));
            // Also skips the empty line that WriteSchemeFile puts at the end.
            if (line.trimmed().isEmpty())
                continue;
            if (line == kBlockLine) {
                // A block may end only after its scheme row and all four section lines; with
                // three, one table's section was not closed.
                if (!haveScheme || section != 4)
                    damaged(lineNo, QStringLiteral("方案块不完整"));
                section = 0;
                blockOpen = false;
                haveScheme = false;
                continue;
            }
            if (line == kSectionLine) {
                // No section can be left without a scheme row, so prjID is already set for this
                // block when head, foot or column rows are inserted.
                if (!haveScheme)
                    damaged(lineNo, QStringLiteral("方案块缺少方案行"));
                if (++section > 4)
                    damaged(lineNo, QStringLiteral("方案块的分节过多"));
                continue;
            }
            blockOpen = true;
            // Also keeps the index into tables, which has four entries, within its range.
            if (section >= 4)
                damaged(lineNo, QStringLiteral("方案块结束后还有数据行"));
            const TableDef &def = *tables[section].second;
            QVariantList values = parseRow(line, def, lineNo);
            // The report number in the file is ignored: the schemes go to the report now open,
            // even when they were exported from another.
            values[0] = report;
            if (section == 0) {
                if (haveScheme)
                    damaged(lineNo, QStringLiteral("一个方案块中有两行方案"));
                // The maximum over no rows is null, which gives number 1. Rows inserted earlier
                // from this file count as well: with 3 as the highest stored, two schemes in the
                // file become 4 and 5.
                const QVariant top = conn.scalar(
                    QStringLiteral("Select max(F_PrjID) from ") + prjTable + QStringLiteral(" where F_FormID=?"), {report});
                const qint64 next = top.isNull() ? 1 : top.toLongLong() + 1;
                // LoadScheme takes the scheme number as a qint16, so a higher one could not be
                // loaded.
                if (next > std::numeric_limits<qint16>::max())
                    damaged(lineNo, QStringLiteral("方案编号超出范围"));
                prjID = int(next);
                // The name field as the file has it, quotes and all.
                const QString name = MakeUniquePrjName(report, line.split('\t').value(3));
                // An empty name means that the lookup failed, the suffix numbers ran out or the
                // name itself was empty. The field was taken at position 3, not 2, because the
                // split keeps the piece before the first tab.
                if (name.isEmpty())
                    damaged(lineNo, QStringLiteral("无法为方案取得名称"));
                // parseField has checked the name in the file, but the suffix can lengthen it: 99
                // characters plus ~~1 make 102.
                if (name.size() > 100)
                    damaged(lineNo, QStringLiteral("方案名称超过 100 个字符"));
                values[1] = prjID;
                values[2] = name;
                names << name;
                haveScheme = true;
            } else {
                // Ties the row to the scheme row of its own block; the number in the file is not
                // used.
                values[1] = prjID;
            }
            // Inserting at once lets the next block's number and name lookups see this scheme, so
            // two schemes named A in one file become A and A~~1.
            conn.run(insertStatement(tables[section].first, def), values);
        }
        // The file ended inside a block. Throwing before the commit also discards the complete
        // blocks read earlier.
        if (blockOpen || haveScheme)
            throw EngineError(errDatabase, QStringLiteral("文件不完整：最后一个方案块没有结束"));
        tx.commit();
    } catch (const std::exception &e) {
        return {SchemeFileResult::Failed, QStringLiteral("导入过程中错误！\r\n") + failureText(e), QStringLiteral("错误"), true, {}};
    }
    return {SchemeFileResult::Done, QStringLiteral("方案导入完毕！"), QStringLiteral("信息"), false, names};
}

// Returns the base name if it is free, otherwise the base with the next number. With A and A~~2
// stored, the field 'A~~7' is cut to A, the largest suffix found is 2, and the result is A~~3. An
// empty string reports failure.
QString clsPrintCore::MakeUniquePrjName(int report, const QString &quotedName)
{
    try {
        // The field's apostrophes go; doubled ones inside read as one.
        QString name = quotedName.mid(1, quotedName.size() - 2);
        name.replace(QStringLiteral("''"), QStringLiteral("'"));
        // Dropping an existing suffix stops names from growing to A~~1~~1 when a scheme is
        // exported and imported repeatedly.
        const int cut = name.indexOf(QStringLiteral("~~"));
        const QString base = cut >= 0 ? name.left(cut) : name;
        mv::Connection &conn = SchemeConnection();
        QSqlQuery q = conn.query(QStringLiteral("Select F_PrjName from ") + checkedTableName(Library().prjTable)
                                     + QStringLiteral(" where F_FormID=? and (") + mv::textEquals(QStringLiteral("F_PrjName"))
                                     + QStringLiteral(" or ") + mv::textLike(QStringLiteral("F_PrjName")) + ')',
                                 {report, base, mv::likePattern(base + QStringLiteral("~~"), mv::LikeMode::Prefix)});
        // Kept apart from largest, because a stored plain A leaves largest at 0 although the name
        // is taken.
        bool any = false;
        qint64 largest = 0;
        while (q.next()) {
            any = true;
            const QString stored = q.value(0).toString();
            // Skips the base and the two tildes. For the plain base name nothing is left, so it
            // counts as 0.
            const QString suffix = stored.mid(base.size() + 2);
            qint64 number = 0;
            // Only the leading ASCII digits count: 3b reads as 3 and x as 0. The second test
            // excludes digits of other scripts, which isDigit also accepts.
            for (QChar c : suffix) {
                if (!c.isDigit() || c.unicode() > '9')
                    break;
                number = number * 10 + (c.unicode() - '0');
                // Tested after each digit, so a long run of digits stops here before the sum can
                // overflow.
                if (number > std::numeric_limits<qint16>::max())
                    return QString();
            }
            largest = qMax(largest, number);
        }
        // Returns the shortened name, so A~~5 arrives as A when the report has no A and no name
        // beginning with A~~.
        if (!any)
            return base;
        // With A~~32767 stored the next number would be 32768, so no name is given and the import
        // stops.
        if (largest + 1 > std::numeric_limits<qint16>::max())
            return QString();
        return base + QStringLiteral("~~") + QString::number(largest + 1);
    } catch (const std::exception &) {
        return QString();
    }
}

} // namespace lantra
