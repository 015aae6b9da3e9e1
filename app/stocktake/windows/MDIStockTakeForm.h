// The openers of the stock-taking commands of the stock-bill menu group: the check, the
// automatic adjustment and the re-posting (count-sheet entry and browse join them once
// their windows exist), and the book-stock dialog that the query openers show.
#pragma once

#include <QString>

void OpenCheckInventoryForm(const QString &rightCode);
void OpenInventoryMoveProLossForm(const QString &rightCode);
void OpenInventoryBillSearchForm(const QString &rightCode);
// Rights check, then the modal dialog; no log row.
void OpenAfreshAccountForm(const QString &rightCode);

void RegisterStockTakeWindows();
