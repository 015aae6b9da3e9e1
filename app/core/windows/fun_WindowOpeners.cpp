/*
 * Keeps a table of window openers by name, and two single handlers for the upgrade dialog and the
 * wait window. Parts of the program fill these in and callers reach the windows only through them,
 * so a handler that was not installed is a normal state and calling it does nothing.
 */
#include "fun_WindowOpeners.h"

#include "MDIUserLoginForm.h"
#include "frm_SetDBAccess.h"
#include "frm_SetServer.h"
#include "fun_SQLPublic.h"

#include <QHash>

namespace {

QHash<QString, WindowOpener> &openers()
{
    // Built at the first call, so the table is ready even for a registration made during static
    // initialization.
    static QHash<QString, WindowOpener> table;
    return table;
}

UpgradeDialogRunner g_upgradeDialog;
WaitWindowHandler g_convertWait;

} // namespace

void RegisterWindowOpener(const QString &openerName, WindowOpener opener)
{
    // Empty functions are never stored, so a name found in the table has an opener that can be
    // called.
    if (!opener) {
        openers().remove(openerName);
        return;
    }
    openers().insert(openerName, std::move(opener));
}

void UnregisterWindowOpener(const QString &openerName)
{
    openers().remove(openerName);
}

bool HasWindowOpener(const QString &openerName)
{
    return !openerName.isEmpty() && openers().contains(openerName);
}

WindowOpener FindWindowOpener(const QString &openerName)
{
    return openers().value(openerName);
}

QStringList RegisteredWindowOpeners()
{
    // A hash gives its keys in no fixed order; sorting makes the list repeatable.
    QStringList names = openers().keys();
    names.sort();
    return names;
}

void ClearWindowOpeners()
{
    openers().clear();
}

void SetUpgradeDialogRunner(UpgradeDialogRunner runner)
{
    g_upgradeDialog = std::move(runner);
}

bool RunUpgradeDialog()
{
    return g_upgradeDialog ? g_upgradeDialog() : false;
}

void SetConvertWaitHandler(WaitWindowHandler handler)
{
    g_convertWait = std::move(handler);
}

void ShowConvertWait(const QString &text)
{
    if (g_convertWait)
        g_convertWait(text);
}

void CloseConvertWait()
{
    if (g_convertWait)
        g_convertWait(QString());
}

// ---------------------------------------------------------------------------------------
// The windows of the application core

void RegisterCoreWindows()
{
    SetStartPeriodDialogRunner(&ShowStartPeriodDialog);
    SetServerSettingsDialogRunner(&ShowServerSettingsDialog);
    SetOperatorLoginRunner([](int mode) { RunOperatorLogin(mode); });
    RegisterWindowOpener(QStringLiteral("OpenOperatorManagement"), &OpenOperatorManagement);
}
