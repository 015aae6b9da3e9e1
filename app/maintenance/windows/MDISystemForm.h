// The openers of the system-maintenance windows. Each takes the right code of its command.
#pragma once

#include <QString>

// "系统结转下期": the carry-over window, logged around its modal call.
void OpenCarryOverForm(const QString &rightCode);
// "清除数据": a new clearing window for each call.
void OpenClearOldDataForm(const QString &rightCode);

// "系统参数设置": the parameters editor, logged around its modal call.
void OpenSysMsgForm(const QString &rightCode);

// Registers the openers of system maintenance under their names, so that the main window's
// commands and the navigation window reach them; as the program starts, it also removes the
// private folders of backups that were killed halfway (RemoveStaleBackupLeftovers).
void RegisterMaintenanceWindows();
