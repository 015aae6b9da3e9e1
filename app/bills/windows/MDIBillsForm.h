// The openers of the stock-bill group: one row each in the table of MDIBillsForm.cpp, which
// RegisterBillWindows hands to the main window's and the navigation window's commands.
// The group's stock-taking commands register with RegisterStockTakeWindows, its charts with
// RegisterStatWindows. A command whose window does not exist yet has no row, so it stays
// disabled.
#pragma once

#include <QString>

void OpenInStoreBillForm(const QString &rightCode);
void OpenOutStoreBillForm(const QString &rightCode);
void OpenMoveBillForm(const QString &rightCode);
void OpenProfitLossBillForm(const QString &rightCode);

// Registers every opener of the table under its name.
void RegisterBillWindows();
