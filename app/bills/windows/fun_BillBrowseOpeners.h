// The menu openers of the bill browse windows. Each takes the right code of its command:
// it runs the rights check and returns when the check refuses; when its window is not open
// it creates it into its program-wide variable (which the window empties when it goes) and
// writes the operation-log entry; then it shows the window, bringing an open one forward.
#pragma once

#include <QString>

void OpenInStoreBillSearchForm(const QString &rightCode);
void OpenOutStoreBillSearchForm(const QString &rightCode);
void OpenMoveBillSearchForm(const QString &rightCode);
void OpenProfitLossBillSearchForm(const QString &rightCode);

// Registers the four openers under their names for the main window's commands.
void RegisterBillBrowseWindows();
