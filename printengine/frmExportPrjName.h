// "请设置导出方案名称": asks the name under which the current settings are exported.
#pragma once

#include "LantraGlobal.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace lantra {

class LANTRA_EXPORT frmExportPrjName : public QDialog {
    Q_OBJECT
public:
    explicit frmExportPrjName(QWidget *parent = nullptr);
    void cmdOk_Click();
    void cmdCancel_Click();

    QLineEdit *txtExportPrjName = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;
};

} // namespace lantra
