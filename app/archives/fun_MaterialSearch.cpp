/*
 * Turns the ticked conditions into one select over a period's materials and keeps it with its
 * bound values in two globals, from which a data set is opened later, so a build has to succeed
 * before the first open.
 */
#include "fun_MaterialSearch.h"

#include "Database.h"
#include "cls_DataSet.h"

QString SearchSql;
QVariantList SearchValues;

bool BuildMaterialSearch(const QString &period, const QList<TMaterialSearchCondition> &conditions)
{
    // Indexed by the condition's column number, so the order is fixed and the 0 to 5 check below
    // must match it.
    static const char *const columns[] = {"a.f_clmc", "a.f_clbm", "a.f_clhh", "a.f_cltm", "a.f_clcd", "a.f_ggxh"};
    QString sql = QStringLiteral("select a.f_clbm,a.f_clhh,a.f_clmc,a.f_ggxh,a.f_cltm,a.f_clcd,a.f_jb from ")
                  + mv::periodTable(period, QStringLiteral("_clda")) + QStringLiteral(" a where ");
    QVariantList values;
    for (const TMaterialSearchCondition &c : conditions) {
        const QString typed = c.typed.trimmed();
        if (typed.isEmpty() || c.column < 0 || c.column > 5)
            continue;
        // Empty values mark the first condition, so the text is added before its value.
        sql += (values.isEmpty() ? QStringLiteral(" ") : QStringLiteral(" and ")) + mv::textLike(QString::fromLatin1(columns[c.column]));
        values.append(mv::likePattern(typed, mv::LikeMode::Contains));
    }
    if (values.isEmpty())
        return false;
    SearchSql = sql;
    SearchValues = values;
    return true;
}

void OpenMaterialSearch(TDataSet *set)
{
    set->close();
    set->open(SearchSql, SearchValues);
}
