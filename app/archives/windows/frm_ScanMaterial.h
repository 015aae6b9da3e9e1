// The material browse window "材料档案浏览": the material tree and fields for users who may
// look at materials but not change them.
#pragma once

#include "frm_MaterialTreeForm.h"

#include <QPointer>

class TfrmScanMaterial : public TMaterialTreeForm {
    Q_OBJECT
public:
    explicit TfrmScanMaterial(QWidget *parent = nullptr);
};

// The window while it is open.
extern QPointer<TfrmScanMaterial> frmScanMaterial;
