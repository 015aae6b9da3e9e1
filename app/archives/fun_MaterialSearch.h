// The material search: the statement the search dialog builds from the ticked conditions,
// and opening it for the result window. What was typed is matched as it stands ("%" and "_"
// are plain characters), each condition as a part of the column's text.
#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

class TDataSet;

// The statement built by the search and its bound values, one per condition.
extern QString SearchSql;
extern QVariantList SearchValues;

// One ticked condition: the column (0 name, 1 code, 2 article number, 3 bar code, 4 origin,
// 5 size and model) and the typed text.
struct TMaterialSearchCondition {
    int column = 0;
    QString typed;
};

// Sets SearchSql and SearchValues from the conditions with a typed text, in their order, over
// the period's materials; false, and nothing set, when none has a text.
bool BuildMaterialSearch(const QString &period, const QList<TMaterialSearchCondition> &conditions);
// Opens the set on the statement the last search built.
void OpenMaterialSearch(TDataSet *set);
