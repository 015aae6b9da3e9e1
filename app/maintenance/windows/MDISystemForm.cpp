#include "MDISystemForm.h"

#include "MDIRestoreBackupForm.h"

#include "frm_CarryOver.h"
#include "frm_ClearOldData.h"
#include "fun_OpenerPatterns.h"
#include "fun_WindowOpeners.h"

void OpenCarryOverForm(const QString &rightCode)
{
    OpenLoggedAroundModal(rightCode, FrmCarry);
}

void OpenClearOldDataForm(const QString &rightCode)
{
    OpenOnePerCall<TfrmClearOldData>(rightCode);
}

void RegisterMaintenanceWindows()
{
    RegisterWindowOpener(QStringLiteral("OpenCarryOverForm"), OpenCarryOverForm);
    RegisterWindowOpener(QStringLiteral("OpenClearOldDataForm"), OpenClearOldDataForm);
    RegisterRestoreBackupWindows();
}
