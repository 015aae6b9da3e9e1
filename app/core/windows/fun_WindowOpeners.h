// Who opens which work window.
//
// Every menu command, tool button and navigation command that opens a work window goes
// through an opener: a routine that takes the command's right code, runs the rights check
// and creates or brings forward its window. The openers belong to the parts of the program
// that own those windows; each part registers its openers here under their names, and the
// main window and the navigation window look them up by name when a command runs. A command
// whose opener nobody registered stays in the menu, disabled.
//
// A few windows of other parts are reached by the core without a right code (the upgrade
// dialog, the wait window of the company-database deletion); they get a seam each here.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Opens a work window for the command with this right code.
using WindowOpener = std::function<void(const QString &rightCode)>;

// Registers (or replaces) the opener of that name; an empty function removes it.
void RegisterWindowOpener(const QString &openerName, WindowOpener opener);
void UnregisterWindowOpener(const QString &openerName);
bool HasWindowOpener(const QString &openerName);
// The registered opener; an empty function when there is none.
WindowOpener FindWindowOpener(const QString &openerName);
QStringList RegisteredWindowOpeners();
// Removes every registration (tests).
void ClearWindowOpeners();

// The upgrade dialog "数据库升级" of system maintenance, shown modally: true when it closed
// with OK, which means the data version is now the program's. Until it is installed the
// dialog counts as cancelled.
using UpgradeDialogRunner = std::function<bool()>;
void SetUpgradeDialogRunner(UpgradeDialogRunner runner);
bool RunUpgradeDialog();

// The small wait window of the accounting link (a label, no caption bar): shown modelessly
// with the text, closed again with an empty text. Nothing is shown until it is installed.
using WaitWindowHandler = std::function<void(const QString &text)>;
void SetConvertWaitHandler(WaitWindowHandler handler);
void ShowConvertWait(const QString &text);
void CloseConvertWait();

// Installs the windows of the application core: the start-period and server dialogs behind
// database creation, the login behind the rights check, and the opener of the operator
// administration. The main block calls it once before the main window is created.
void RegisterCoreWindows();
