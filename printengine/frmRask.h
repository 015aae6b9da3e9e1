// The report-system windows: "请选择转入的任务" lists the tasks of tbRask on the engine's
// connection; "口令校验" checks a task's password before the task is taken.
#pragma once

#include "LantraGlobal.h"
#include "clsValues.h"

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace lantra {

class LANTRA_EXPORT frmRask : public QDialog {
    Q_OBJECT
public:
    explicit frmRask(QWidget *parent = nullptr);

    bool bRet = false;
    QString m_sZt;

    // Reads the tasks; false (after its message) when there is none to choose.
    bool Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();
    const QList<clsRask> &tasks() const { return m_tasks; }

    QListWidget *lstRask = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

private:
    QList<clsRask> m_tasks;
};

class LANTRA_EXPORT frmRaskPassowrd : public QDialog {
    Q_OBJECT
public:
    explicit frmRaskPassowrd(QWidget *parent = nullptr);

    QString m_sPassword;
    bool bRet = false;

    void cmdOK_Click();
    void cmdCancel_Click();

    QLabel *lblRaskName = nullptr;
    QLineEdit *txtPassword = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
};

} // namespace lantra
