/*
 * Turns a query definition and the held conditions into SQL text, bound values and memo entries.
 * BuildQueryStatement calls BuildPeriodSelect for each period, which writes the output list, joins
 * and date test and then lets appendClause add one row of the clause table at a time. SQL and
 * values grow side by side, so each "?" must be appended in the same order as its value.
 * Definition text goes into the SQL as it stands; what the user typed goes only into the values or
 * the memo.
 */
#include "fun_QueryBuilder.h"

#include "fun_SearchHelpers.h"
#include "var_GlobeUnit.h"

namespace query {

namespace {

bool isList(const QString &value)
{
    return value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('|'));
}

// The clause of a code or name: a list of codes and ranges where the row allows one, else
// the row's like test of the value.
QString valueClause(const TClauseRow &row, const QString &value, mv::DbKind kind, QVariantList &values)
{
    // BuildCodeCondition takes alias and column apart, so "clrk.f_clbm" is cut into "clrk" and
    // "f_clbm"; a row with listForm needs a column with its alias. Without listForm, a comma or
    // bar is matched as ordinary text.
    if (row.listForm && isList(value)) {
        const int dot = int(row.column.indexOf(QLatin1Char('.')));
        return BuildCodeCondition(value, row.column.left(dot), row.column.mid(dot + 1), values, kind);
    }
    switch (row.form) {
    case TClauseForm::Contains:
        values << mv::likePattern(value, mv::LikeMode::Contains);
        return QStringLiteral(" and ") + mv::textLike(row.column);
    case TClauseForm::Pattern:
        values << mv::likePattern(value, mv::LikeMode::Exact);
        return QStringLiteral(" and ") + mv::textLike(row.column);
    case TClauseForm::Equals: values << value; return QStringLiteral(" and ") + mv::textEquals(row.column);
    // Besides BeginsWith, the StoreRoom and StoreName rows end up here, so a single store code or
    // name is tested as a prefix.
    default: values << mv::likePattern(value, mv::LikeMode::Prefix); return QStringLiteral(" and ") + mv::textPrefixLike(row.column, kind);
    }
}

// The operator's store-room prefix on a store code column.
QString operatorStoreClause(const QString &column, mv::DbKind kind, QVariantList &values)
{
    values << mv::likePattern(g_sOperatorStore, mv::LikeMode::Prefix);
    return QStringLiteral(" and ") + mv::textPrefixLike(column, kind);
}

// Adds at most one condition to sql, values and memo together. The tick and value in held decide
// for the ordinary forms; AllTypes, Coded, CodedUnlessRed and Category ignore them and read their
// own members of conds.
void appendClause(const TClauseRow &row, const TQueryConditions &conds, mv::DbKind kind, QString &sql, QVariantList &values,
                  QStringList &memo)
{
    const THeldValue held = conds.get(row.key);
    const bool applies = held.on && !held.value.isEmpty();
    switch (row.form) {
    case TClauseForm::StoreRoom:
        // Always one clause: the chosen store room when it lies within the operator's,
        // else the operator's own (every store room for an operator bound to none).
        if (UseOperatorStoreFilter(applies, held.value)) {
            sql += operatorStoreClause(row.column, kind, values);
            memo << row.memoLabel + g_sOperatorStore;
        } else {
            sql += valueClause(row, held.value, kind, values);
            memo << row.memoLabel + held.value;
        }
        return;
    case TClauseForm::StoreName:
        if (!applies)
            return;
        // The name is bound before the operator's prefix, as their placeholders stand in that
        // order. The second clause tests the store code in row.extra, so a typed name cannot reach
        // beyond the operator's store rooms.
        sql += valueClause(row, held.value, kind, values);
        sql += operatorStoreClause(row.extra, kind, values);
        memo << row.memoLabel + held.value;
        return;
    case TClauseForm::TypeCode:
        if (!applies)
            return;
        sql += QStringLiteral(" and ") + row.column + QStringLiteral("=?");
        values << conds.typeCode;
        memo << row.memoLabel + conds.typeName;
        return;
    case TClauseForm::AllTypes:
        if (conds.typeName.isEmpty()) {
            memo << row.memoLabel + QStringLiteral("全部");
            return;
        }
        sql += QStringLiteral(" and ") + row.column + QStringLiteral("=?");
        values << conds.typeCode;
        memo << row.memoLabel + conds.typeName;
        return;
    case TClauseForm::Coded:
    case TClauseForm::CodedUnlessRed: {
        const QPair<int, QString> code = conds.coded.value(row.key, {0, QString()});
        if (code.second.isEmpty())
            return;
        // Under category "2" a CodedUnlessRed row adds no test, yet its caption still goes into
        // the memo.
        if (row.form == TClauseForm::Coded || conds.categoryCode != QStringLiteral("2")) {
            sql += QStringLiteral(" and ") + row.column + QStringLiteral("=?");
            values << code.first;
        }
        memo << row.memoLabel + code.second;
        return;
    }
    case TClauseForm::Category:
        if (conds.categoryCode.isEmpty())
            return;
        // The negative-amount test has no placeholder, so nothing may be bound for it; the other
        // categories bind their code as text.
        if (conds.categoryCode == QStringLiteral("2")) {
            sql += QStringLiteral(" and ") + row.extra + QStringLiteral(" < 0 ");
        } else {
            sql += QStringLiteral(" and ") + row.column + QStringLiteral("=?");
            values << conds.categoryCode;
        }
        memo << row.memoLabel + conds.categoryCaption;
        return;
    default:
        if (!applies)
            return;
        sql += valueClause(row, held.value, kind, values);
        memo << row.memoLabel + held.value;
        return;
    }
}

} // namespace

QString DateText(const QString &column, const QString &afterYear, const QString &afterMonth, const QString &afterDay)
{
    // With "-" for both separators and no afterDay, "20240531" shows as "2024-05-31". The
    // separators are set between SQL quotes unescaped, so they must not contain an apostrophe.
    QString text = QStringLiteral("substr(%1,1,4)||'%2'||substr(%1,5,2)||'%3'||substr(%1,7,2)").arg(column, afterYear, afterMonth);
    if (!afterDay.isEmpty())
        text += QStringLiteral("||'") + afterDay + QLatin1Char('\'');
    return BlankWhenEmpty(column, text);
}

QString BlankWhenEmpty(const QString &column, const QString &text)
{
    // A date not given shows nothing, not its separators alone.
    return QStringLiteral("(case when coalesce(%1,'')='' then '' else %2 end)").arg(column, text);
}

TQueryStatement BuildPeriodSelect(const TQueryDef &def, const QString &period, const TQueryConditions &conds, mv::DbKind kind)
{
    TQueryStatement st;
    QString &sql = st.sql;
    const QString lineTable = def.globalTable.isEmpty() ? mv::periodTable(period, def.lineSuffix) : def.globalTable;
    sql = QStringLiteral("select ") + def.outputList + QStringLiteral(" from ") + lineTable + QLatin1Char(' ') + def.lineAlias;
    for (const TJoin &j : def.joins) {
        // "_clda" becomes the table of this period, while "tbqx" is used unchanged. The left join
        // keeps a line whose archive entry is missing, unless a later clause tests the joined
        // column.
        const QString table = j.suffix.startsWith(QLatin1Char('_')) ? mv::periodTable(period, j.suffix) : j.suffix;
        sql += QStringLiteral(" left join ") + table + QLatin1Char(' ') + j.alias + QStringLiteral(" on ") + j.on;
    }
    // The dates are the first values bound, because neither the output list nor the joins have
    // values of their own. In dateBinds, any letter other than "B" binds the end date.
    if (def.dateWhere.isEmpty()) {
        sql += QStringLiteral(" where  ") + def.dateColumn + QStringLiteral(">=? and ") + def.dateColumn + QStringLiteral("<=?");
        st.values << conds.beginDate << conds.endDate;
    } else {
        sql += QStringLiteral(" where  ") + def.dateWhere;
        for (QChar c : def.dateBinds)
            st.values << (c == QLatin1Char('B') ? conds.beginDate : conds.endDate);
    }
    if (!def.leadingMemoEntry.isEmpty())
        st.memoEntries << def.leadingMemoEntry;
    for (const TClauseRow &row : def.clauses)
        appendClause(row, conds, kind, sql, st.values, st.memoEntries);
    sql += def.groupBy;
    return st;
}

TQueryStatement BuildQueryStatement(const TQueryDef &def, const QStringList &periods, const TQueryConditions &conds, mv::DbKind kind)
{
    TQueryStatement st;
    QStringList selects;
    // A table of all periods is read once, or each of its rows would come once per period.
    const QStringList used = def.globalTable.isEmpty() || periods.isEmpty() ? periods : QStringList{periods.last()};
    for (const QString &period : used) {
        TQueryStatement one = BuildPeriodSelect(def, period, conds, kind);
        if (selects.isEmpty())
            st.memoEntries = one.memoEntries;
        selects << one.sql;
        // The elements are appended, not the list as one value. Two periods with dates B and E and
        // one code v give B, E, v, B, E, v, matching the order of the joined SELECTs.
        st.values << one.values;
    }
    if (selects.isEmpty())
        return st;
    st.sql = selects.join(QStringLiteral(" union all "));
    // The wrap sees only the SQL text and nothing is bound for it, so it must keep the
    // placeholders in number and order.
    if (def.wrap)
        st.sql = def.wrap(st.sql);
    return st;
}

QStringList FormatConditionMemo(const QStringList &entries)
{
    QStringList lines;
    // Three entries give two lines, the second holding the third entry alone; no entries give an
    // empty list.
    for (int i = 0; i < entries.size(); i += 2) {
        const QString first = QStringLiteral("     ") + entries[i];
        lines << (i + 1 < entries.size() ? first + PadConditionText(first, entries[i + 1]) : first);
    }
    return lines;
}

} // namespace query
