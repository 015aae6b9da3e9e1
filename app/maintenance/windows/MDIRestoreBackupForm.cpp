/*
 * Gives each of the four windows a free function that passes the caller's right code and that
 * window's global to OpenWindowLogsExit, so the way of opening is decided in one place.
 * RegisterRestoreBackupWindows binds the functions to string names, and opening by name needs
 * exactly that spelling, "OpenInportPrintSchemeForm" included.
 */
#include "MDIRestoreBackupForm.h"

#include "frm_DataBackup.h"
#include "frm_DataRestore.h"
#include "frm_PrintSchemePackage.h"
#include "fun_OpenerPatterns.h"
#include "fun_WindowOpeners.h"

void OpenDataBackupForm(const QString &rightCode)
{
    OpenWindowLogsExit(rightCode, frmDataBackup);
}

void OpenDataRestoreForm(const QString &rightCode)
{
    OpenWindowLogsExit(rightCode, frmDataRestore);
}

void OpenExportPrintSchemeForm(const QString &rightCode)
{
    OpenWindowLogsExit(rightCode, frmExportPrintScheme);
}

void OpenInportPrintSchemeForm(const QString &rightCode)
{
    OpenWindowLogsExit(rightCode, frmInportPrintScheme);
}

void RegisterRestoreBackupWindows()
{
    RegisterWindowOpener(QStringLiteral("OpenDataBackupForm"), OpenDataBackupForm);
    RegisterWindowOpener(QStringLiteral("OpenDataRestoreForm"), OpenDataRestoreForm);
    RegisterWindowOpener(QStringLiteral("OpenExportPrintSchemeForm"), OpenExportPrintSchemeForm);
    RegisterWindowOpener(QStringLiteral("OpenInportPrintSchemeForm"), OpenInportPrintSchemeForm);
}
