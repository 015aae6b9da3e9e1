// The openers of the backup, restore and print-scheme package windows. Each takes the right
// code of its command; the window writes the exit to the operation log when it closes.
#pragma once

#include <QString>

void OpenDataBackupForm(const QString &rightCode);
void OpenDataRestoreForm(const QString &rightCode);
void OpenExportPrintSchemeForm(const QString &rightCode);
void OpenInportPrintSchemeForm(const QString &rightCode);

// Registers the four openers under their names.
void RegisterRestoreBackupWindows();
