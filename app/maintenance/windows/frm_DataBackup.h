// The window "数据备份": a period range and a folder; "确定" backs every period of the range
// up into its own archive in the folder. The backup service does the work; the window asks
// before an archive is overwritten and shows the outcome. It stays open after a run.
#pragma once

#include "frm_BackupPeriodBox.h"
#include "fun_OpenerPatterns.h"

#include <QDialog>
#include <QPointer>

class QProgressBar;
class QPushButton;

class TfrmDataBackup : public TLogsExitDialog {
    Q_OBJECT
public:
    explicit TfrmDataBackup(QWidget *parent = nullptr);

    TPeriodBox start;           // edtYear1, cmbPhase1, SpinButton1
    TPeriodBox end;             // edtYear2, cmbPhase2, SpinButton2
    QLineEdit *edtPath;
    QPushButton *Button1;       // "浏览"
    QPushButton *BitBtn1;       // "确定"
    QPushButton *BitBtn2;       // "退出"
    QProgressBar *ProgressBar1;

    void FormShow();
    void Button1Click();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent *event) override;
};

extern QPointer<TfrmDataBackup> frmDataBackup;
