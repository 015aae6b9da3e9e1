// The window "数据恢复": a period range from the backup folder, with or without the shared
// tables ("是否环境恢复"), or the master data of one chosen archive ("仅恢复挡案信息").
// The restore service runs the whole restore in one transaction; the window shows the
// outcome, sets the current period a restore made current, and closes after success.
#pragma once

#include "frm_BackupPeriodBox.h"
#include "fun_OpenerPatterns.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QProgressBar;
class QPushButton;

class TfrmDataRestore : public TLogsExitDialog {
    Q_OBJECT
public:
    explicit TfrmDataRestore(QWidget *parent = nullptr);

    TPeriodBox start;           // edtYear1, cmbPhase, SpinButton1
    TPeriodBox end;             // edtYear2, cmbPhase1, SpinButton2
    QLineEdit *edtBackupPath;
    QPushButton *Button1;       // "浏览" for the folder
    QCheckBox *CheckBox1;       // "仅恢复挡案信息"
    QLineEdit *Edit2;
    QPushButton *Button2;       // "浏览" for the archive
    QCheckBox *CheckBox2;       // "是否环境恢复"
    QPushButton *BitBtn1;       // "确定"
    QPushButton *BitBtn2;       // "退出"
    QProgressBar *ProgressBar1;

    void FormShow();
    void Button1Click();
    void Button2Click();
    void CheckBox1Click();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent *event) override;
};

extern QPointer<TfrmDataRestore> frmDataRestore;
