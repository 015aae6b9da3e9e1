/*
 * Serves archives whose codes form a tree by prefix, such as 01 above 0101. Saving and deleting
 * first read the level scheme, turn it into code lengths and derive the level and parent from
 * them; a failure in reading it ends the call before any write. The checks against other rows are
 * passed on as callbacks, to run under the transaction of the save or delete itself. Other helpers
 * open the rows of one branch and recompute the levels of a whole table.
 */
#include "fun_TreeArchiveService.h"

#include "fun_ArchivesShareFunction.h"

// Looks for codes that start with this one and are longer, so 01 finds 0101 and deeper codes but
// not its own row. Trailing blanks are stripped on both sides, as they would otherwise count as
// length.
bool CodeHasChildRows(const QString &table, const QString &codeColumn, const QString &code, mv::Connection &conn)
{
    return conn
        .scalar(QStringLiteral("select ") + codeColumn + QStringLiteral(" from ") + table + QStringLiteral(" where ")
                    + mv::textLike(codeColumn) + QStringLiteral(" and length(rtrim(") + codeColumn + QStringLiteral("))>?"),
                {mv::likePattern(code.trimmed(), mv::LikeMode::Prefix), int(code.trimmed().size())})
        .isValid();
}

// levelLengths holds the whole code length at each level, not the width a level adds: with 2, 4, 6
// and code 010203 at level 3 it looks for 01, then 0102, and returns the first not stored. A level
// 1 code has nothing above it and gives an empty text.
QString MissingAncestorCode(const QString &table, const QString &codeColumn, const QString &code, int level, const QList<int> &levelLengths,
                            mv::Connection &conn)
{
    for (int l = 1; l < level && l <= levelLengths.size(); ++l) {
        const QString ancestor = code.left(levelLengths[l - 1]);
        if (!ArchiveCodeExists(conn, table, codeColumn.mid(2), ancestor))
            return ancestor;
    }
    return QString();
}

// Compares as many leading characters as the branch code has: branch 01 keeps 01 and 0101. An
// empty branch code adds no condition, so the whole table is listed.
void OpenBranchRows(TDataSet *query, const QString &table, const QString &columns, const QString &codeColumn, const QString &branchCode)
{
    QString sql = QStringLiteral("select ") + columns + QStringLiteral(" from ") + table;
    QVariantList values;
    if (!branchCode.isEmpty()) {
        sql += QStringLiteral(" where ")
               + mv::textKey(QStringLiteral("substr(") + codeColumn + QStringLiteral(",1,") + QString::number(branchCode.size())
                             + QLatin1Char(')'))
               + QStringLiteral(" = ") + mv::textKey(QStringLiteral("?"));
        values.append(branchCode);
    }
    CloseQuery(query);
    query->open(sql + QStringLiteral(" order by ") + codeColumn, values);
}

namespace {

QList<int> schemeLengths(mv::Connection &conn, const TTreeDocuments &record)
{
    return CodeLevelLengths(ReadCodeLevelScheme(conn, record.shape().schemeParam).trimmed());
}

} // namespace

TServiceResult SaveCodedRecord(mv::Connection &conn, TTreeDocuments &record, const QString &code,
                               const std::function<void(int level)> &setLevel, const TCodedArchiveTexts &texts)
{
    QList<int> lengths;
    int level = 0;
    try {
        lengths = schemeLengths(conn, record);
        level = CodeLevelOf(code, lengths);
        if (level == 0)
            return TServiceResult::refused(texts.badLevel);
    } catch (const std::exception &) {
        return TServiceResult::failed(texts.saveFailed);
    }
    // The record must hold its level before SaveTreeRecord is called to store it.
    setLevel(level);
    // The codes above are looked for under the save's own transaction.
    return SaveTreeRecord(conn, record, ParentCodeOf(code, level, lengths), texts.saveFailed, [&] {
        return MissingAncestorCode(record.Table(), record.shape().codeColumn, code, level, lengths, conn).isEmpty() ? QString()
                                                                                                                    : texts.missingParent;
    });
}

QString CodedDeleteRefusal(mv::Connection &conn, const TTreeDocuments &record, const QString &code, const TCodedArchiveTexts &texts)
{
    return CodeHasChildRows(record.Table(), record.shape().codeColumn, code, conn) ? texts.hasChildren : QString();
}

// Unlike the save, a code whose level comes out as 0 is not refused here, so one that no longer
// fits the scheme still reaches the delete. inUse may be empty, and is asked only when no
// sub-codes were found.
TServiceResult DeleteCodedRecord(mv::Connection &conn, TTreeDocuments &record, const QString &code, const TCodedArchiveTexts &texts,
                                 const std::function<QString()> &inUse)
{
    QList<int> lengths;
    try {
        lengths = schemeLengths(conn, record);
    } catch (const std::exception &) {
        return TServiceResult::failed(texts.deleteFailed);
    }
    const QString table = record.Table();
    // The codes under it and its uses are looked for under the delete's own transaction.
    return DeleteTreeRecord(conn, record, table, record.shape().codeColumn, ParentCodeOf(code, CodeLevelOf(code, lengths), lengths),
                            texts.deleteFailed, [&] {
                                QString refusal = CodedDeleteRefusal(conn, record, code, texts);
                                if (refusal.isEmpty() && inUse)
                                    refusal = inUse();
                                return refusal;
                            });
}

// The failure text is left empty because the caller learns only true or false.
bool RebuildCodedLevels(mv::Connection &conn, const TTreeDocuments &record)
{
    const QString column = record.shape().codeColumn.mid(2);
    return RunUnitOfWork(
               conn,
               [&](mv::Connection &conn) {
                   RebuildCodeLevels(conn, record.Table(), record.shape().schemeParam, column);
                   RebuildCodeLevels(conn, record.Table(), record.shape().schemeParam, column);
                   return TServiceResult::done();
               },
               QString())
        .ok();
}
