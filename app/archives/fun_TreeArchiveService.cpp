#include "fun_TreeArchiveService.h"

#include "fun_ArchivesShareFunction.h"

bool CodeHasChildRows(const QString &table, const QString &codeColumn, const QString &code)
{
    return MainConnection()
        .scalar(QStringLiteral("select ") + codeColumn + QStringLiteral(" from ") + table + QStringLiteral(" where ")
                    + mv::textLike(codeColumn) + QStringLiteral(" and length(rtrim(") + codeColumn + QStringLiteral("))>?"),
                {mv::likePattern(code.trimmed(), mv::LikeMode::Prefix), int(code.trimmed().size())})
        .isValid();
}

QString MissingAncestorCode(const QString &table, const QString &codeColumn, const QString &code, int level,
                            const QList<int> &levelLengths)
{
    for (int l = 1; l < level && l <= levelLengths.size(); ++l) {
        const QString ancestor = code.left(levelLengths[l - 1]);
        if (!ArchiveCodeExists(table, codeColumn.mid(2), ancestor))
            return ancestor;
    }
    return QString();
}

void OpenBranchRows(TDataSet *query, const QString &table, const QString &columns, const QString &codeColumn,
                    const QString &branchCode)
{
    QString sql = QStringLiteral("select ") + columns + QStringLiteral(" from ") + table;
    QVariantList values;
    if (!branchCode.isEmpty()) {
        sql += QStringLiteral(" where ")
               + mv::textKey(QStringLiteral("substr(") + codeColumn + QStringLiteral(",1,") + QString::number(branchCode.size()) + QLatin1Char(')'))
               + QStringLiteral(" = ") + mv::textKey(QStringLiteral("?"));
        values.append(branchCode);
    }
    CloseQuery(query);
    query->open(sql + QStringLiteral(" order by ") + codeColumn, values);
}
