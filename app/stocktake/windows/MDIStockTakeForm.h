// The openers of the stock-taking commands of the stock-bill menu group (the rows of the
// group's opener table in MDIBillsForm.cpp): count-sheet entry and browse, check, automatic adjustment
// and re-posting.
#pragma once

#include <QString>

void OpenMaterialInventoryForm(const QString &rightCode);
void OpenCheckInventoryForm(const QString &rightCode);
void OpenInventoryMoveProLossForm(const QString &rightCode);
void OpenInventoryBillSearchForm(const QString &rightCode);
// Rights check, then the modal dialog; no log row.
void OpenAfreshAccountForm(const QString &rightCode);
