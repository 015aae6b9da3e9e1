// The statements of the detail queries, without windows.
//
// A detail query reads one line table per accounting period, joined with that period's
// archives, over a date range and the conditions the user ticked. Each query is described
// as data (TQueryDef): its line table, joins and output list, the date column, and a clause
// table whose rows say which memo label, column and form (begins with, contains, the typed
// pattern, equals, a type code, the store-room rules, the category) a condition takes and
// whether a list of codes and ranges may stand in its place. BuildQueryStatement() turns a
// definition, the periods of the range and the held conditions into one statement: one
// SELECT per period joined by " union all ", wrapped once where the query sums across
// periods, with every typed value bound (LIKE patterns escaped, so "'", "%" and "_" match
// as typed) and table names made only from period codes. It also gives the entries of the
// condition memo, which FormatConditionMemo() sets two to a line.
#pragma once

#include "Database.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace query {

enum class TClauseForm {
    BeginsWith,    // like 'v%'
    Contains,      // like '%v%'
    Pattern,       // like 'v': the typed text alone
    Equals,        // = 'v'
    TypeCode,      // = the held type code, when the type's box is ticked
    AllTypes,      // = the held type code when a type is held; the memo says "全部" otherwise
    StoreRoom,     // the store-room row: always one clause, the operator's store room ruling
    StoreName,     // a store-room name, followed by the operator's store-room prefix
    Category,      // "0"/"1" the deleted flag, "2" a negative amount
    Coded,         // = the number of a box's caption (payment method), when one is held
    CodedUnlessRed // the same, left out under "红冲", which the negative amount already says
};

struct TClauseRow {
    QString key;       // the held condition it reads
    QString memoLabel; // "部门编码："
    QString column;    // alias.column the clause tests
    TClauseForm form = TClauseForm::BeginsWith;
    bool listForm = false; // "a,b" and "a|b" become BuildCodeCondition over the column
    QString extra;         // StoreName: the store code column; Category: the amount column
};

struct TJoin {
    QString suffix; // "_clda"; a name without "_" first is a table of all periods ("tbqx")
    QString alias;  // "clda"
    QString on;     // "clrk.f_clbm=clda.f_clbm"
};

struct TQueryDef {
    QString lineSuffix; // "_clrk"
    // A table of all periods ("tbztmx") read in place of a period's line table: one SELECT,
    // its rows named from the archives of the range's last period.
    QString globalTable;
    QString lineAlias;  // "clrk"
    QString dateColumn; // "clrk.f_rkrq"
    // In place of "date between begin and end": a condition with a "?" for every letter of
    // dateBinds, "B" binding the begin and "E" the end.
    QString dateWhere;
    QString dateBinds;
    QString outputList; // what follows "select "
    QList<TJoin> joins;
    QList<TClauseRow> clauses;
    QString groupBy; // a period's " group by ..." of a summary shape
    // Wraps the union of the periods once (summaries across periods, order); none leaves it.
    std::function<QString(const QString &unionSql)> wrap;
    // Memo: a first entry before the conditions (the count date), empty for none.
    QString leadingMemoEntry;
};

struct THeldValue {
    QString value;
    bool on = false; // the box was ticked
};

// What the user chose, as the result window holds it.
struct TQueryConditions {
    QString beginDate; // "YYYYMMDD"
    QString endDate;
    QMap<QString, THeldValue> values;
    QString categoryCode; // "0", "1", "2" or empty
    QString categoryCaption;
    int typeCode = -1; // in-store, out-store or profit-and-loss type
    QString typeName;
    // Boxes of captions that stand for numbers (payment method and kind): key to number
    // and caption; no entry, or an empty caption, for none.
    QMap<QString, QPair<int, QString>> coded;
    bool costWithTax = false;

    // A ticked condition with a value.
    void set(const QString &key, const QString &value, bool on = true) { values[key] = {value, on}; }
    THeldValue get(const QString &key) const { return values.value(key); }
};

struct TQueryStatement {
    QString sql;
    QVariantList values;
    QStringList memoEntries;
};

// One period's SELECT with its bound values and memo entries. Throws mv::DbError for a
// period that is not six digits.
TQueryStatement BuildPeriodSelect(const TQueryDef &def, const QString &period, const TQueryConditions &conds, mv::DbKind kind);
// Every period's SELECT joined by " union all ", wrapped once; empty SQL for no period.
// The memo entries are those of the first period.
TQueryStatement BuildQueryStatement(const TQueryDef &def, const QStringList &periods, const TQueryConditions &conds, mv::DbKind kind);
// The memo lines of the entries: two to a line, each line's first entry after five blanks
// and the second at position 75 (a Chinese character counting two); an odd last one alone.
QStringList FormatConditionMemo(const QStringList &entries);
// "substr(col,1,4)||a||substr(col,5,2)||b||substr(col,7,2)||c": a "YYYYMMDD" column shown
// with separators, alike on both kinds.
// An empty or null column gives an empty text.
QString DateText(const QString &column, const QString &afterYear, const QString &afterMonth, const QString &afterDay = QString());
// The text, or an empty text where the column is empty or null.
QString BlankWhenEmpty(const QString &column, const QString &text);

} // namespace query
