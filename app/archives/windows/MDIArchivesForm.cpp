/*
 * Opens the material archive and material browse windows, one of each at a time, and registers the
 * archive group's openers by name.
 */
#include "MDIArchivesForm.h"

#include "frm_MDIMain.h"
#include "frm_MaterialArchives.h"
#include "frm_ScanMaterial.h"
#include "fun_SQLPublic.h"
#include "fun_UserMessages.h"
#include "fun_WindowOpeners.h"

QPointer<TMaterialTreeForm> MaterialLocateTarget;
QPointer<TMaterialTreeForm> ScanMaterialLocateTarget;

void OpenMaterialArchivesForm(const QString &rightCode)
{
    if (!CheckRight(rightCode))
        return;
    // Only a newly created window becomes the locate target and gets a log entry; a repeated
    // command just shows the open one.
    if (!frmMaterialArchives) {
        frmMaterialArchives = new TfrmMaterialArchives(nullptr);
        MaterialLocateTarget = frmMaterialArchives.data();
        LogFunctionEnter(MainConnection(), rightCode);
    }
    ShowWorkWindow(frmMaterialArchives);
}

void OpenScanMaterialForm(const QString &rightCode)
{
    if (!CheckRight(rightCode))
        return;
    if (!frmScanMaterial) {
        frmScanMaterial = new TfrmScanMaterial(nullptr);
        ScanMaterialLocateTarget = frmScanMaterial.data();
        LogFunctionEnter(MainConnection(), rightCode);
    }
    ShowWorkWindow(frmScanMaterial);
}

void RegisterArchiveWindows()
{
    // The string is the key under which the opener is found, so it must stay the same even if the
    // function is renamed.
    RegisterWindowOpener(QStringLiteral("OpenMaterialArchivesForm"), OpenMaterialArchivesForm);
    RegisterWindowOpener(QStringLiteral("OpenScanMaterialForm"), OpenScanMaterialForm);
    RegisterBasicArchiveWindows();
}
