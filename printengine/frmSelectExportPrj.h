// "导出方案选择": picks the saved schemes to export. Afterwards sRet holds the condition
// that selects them, or the empty text when the user cancelled or an error occurred.
#pragma once

#include "LantraGlobal.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace lantra {

class clsPrint;

class LANTRA_EXPORT frmSelectExportPrj : public QDialog {
    Q_OBJECT
public:
    frmSelectExportPrj(clsPrint *print, QWidget *parent = nullptr);
    void cmdOk_Click();
    void cmdCancel_Click();

    QString sRet;
    QListWidget *lstPrj = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;

private:
    clsPrint *m_print;
};

} // namespace lantra
