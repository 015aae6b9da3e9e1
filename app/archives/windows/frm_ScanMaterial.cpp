#include "frm_ScanMaterial.h"

QPointer<TfrmScanMaterial> frmScanMaterial;

TfrmScanMaterial::TfrmScanMaterial(QWidget *parent) : TMaterialTreeForm(false, QStringLiteral("材料档案浏览"), parent)
{
    setObjectName(QStringLiteral("frmScanMaterial"));
}
