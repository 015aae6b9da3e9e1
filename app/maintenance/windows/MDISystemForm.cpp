/*
 * Opens the maintenance windows by two patterns, modal windows logged around the call and a fresh
 * window for each call, and registers these openers by name together with those from other units.
 */
#include "MDISystemForm.h"

#include "MDIRestoreBackupForm.h"

#include "frm_CarryOver.h"
#include "Frm_ReConnected.h"
#include "Frm_Update.h"
#include "frm_ClearOldData.h"
#include "frm_SysMsgUnit.h"
#include "fun_BackupArchive.h"
#include "fun_OpenerPatterns.h"
#include "fun_WindowOpeners.h"
#include "var_GlobeUnit.h"

void OpenCarryOverForm(const QString &rightCode)
{
    OpenLoggedAroundModal(rightCode, FrmCarry);
}

void OpenClearOldDataForm(const QString &rightCode)
{
    OpenOnePerCall<TfrmClearOldData>(rightCode);
}

void OpenSysMsgForm(const QString &rightCode)
{
    OpenLoggedAroundModal(rightCode, FrmSysMsg);
}

// g_iDatabaseKind is read once here, so it must be set before this call; a later change neither
// adds nor removes the reconnect opener.
void RegisterMaintenanceWindows()
{
    RegisterWindowOpener(QStringLiteral("OpenCarryOverForm"), OpenCarryOverForm);
    RegisterWindowOpener(QStringLiteral("OpenClearOldDataForm"), OpenClearOldDataForm);
    RegisterRestoreBackupWindows();
    RegisterWindowOpener(QStringLiteral("OpenSysMsgForm"), OpenSysMsgForm);
    RegisterWindowOpener(QStringLiteral("OpenBillLayoutDesign"), OpenBillLayoutDesign);
    RegisterWindowOpener(QStringLiteral("OpenAboutBox"), OpenAboutBox);
    // Renewing the connection belongs to the server database only.
    if (g_iDatabaseKind == 1)
        RegisterWindowOpener(QStringLiteral("OpenReconnectForm"), OpenReconnectForm);
    // Only the function's address is handed over; no upgrade window is made until the runner is
    // called.
    SetUpgradeDialogRunner(&ShowUpgradeDialog);
    // A backup killed halfway left its private folder among the user's files.
    RemoveStaleBackupLeftovers();
}
