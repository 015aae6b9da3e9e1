// The openers of the stock-taking commands of the stock-bill menu group: count-sheet entry and browse, check, automatic adjustment
// and re-posting.
#pragma once

#include <QString>

void OpenMaterialInventoryForm(const QString &rightCode);
void OpenCheckInventoryForm(const QString &rightCode);
void OpenInventoryMoveProLossForm(const QString &rightCode);
void OpenInventoryBillSearchForm(const QString &rightCode);
// Rights check, then the modal dialog; no log row.
void OpenAfreshAccountForm(const QString &rightCode);

// Registers the five openers under their names for the menu and the navigation window.
void RegisterStockTakeWindows();
