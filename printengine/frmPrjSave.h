// "方案保存": the name under which the preview stores its current settings, typed or picked
// from the report's stored schemes.
#pragma once

#include "LantraGlobal.h"

#include <QDialog>

class QComboBox;
class QPushButton;

namespace lantra {

class LANTRA_EXPORT frmPrjSave : public QDialog {
    Q_OBJECT
public:
    // Takes the names of the preview's scheme list, "默认值" left out, and selects the one
    // the preview shows.
    frmPrjSave(const QStringList &names, const QString &shown, QWidget *parent = nullptr);

    // The chosen name; empty when the dialog was cancelled.
    QString m_sRet;

    void cmdSave_Click();
    void cmdCancel_Click();

    QComboBox *cmbProject = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdCancel = nullptr;
};

} // namespace lantra
