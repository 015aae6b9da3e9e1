// The contract query's list, apart from its window: the column fitting and the texts of
// its cells.
#pragma once

#include "ContractStore.h"
#include "DorvellGlobal.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace dorvell {

// The list's titles: serial number, type, contract (template) name, party A, party B, date.
DORVELL_EXPORT QStringList QueryListTitles();

// "20230105" as "2023年01月05日": the first four characters, "年", the fifth and sixth, "月",
// the seventh and eighth, "日".
DORVELL_EXPORT QString SigningDateText(const QString &date);

// The cells of one list line: serial number, type, template, party A, party B, date text.
DORVELL_EXPORT QStringList QueryListCells(int serial, const ContractListRow &row);

// Column widths in twips. textWidths holds, for every row (the title row included), the
// width of each cell's text in twips. Each column is as wide as its widest text plus 120
// (at least 1); when the list is wider than the columns plus 300, the spare width goes to
// the template name (a half) and the two parties (a quarter each).
DORVELL_EXPORT QList<int> FitColumnWidths(const QList<QList<int>> &textWidths, int columns, int listWidth);

} // namespace dorvell
