// The window "数据恢复": a period range from the backup folder, with or without the shared
// tables ("是否环境恢复"), or the master data of one chosen archive ("仅恢复挡案信息").
// The restore service runs the whole restore in one transaction; the window shows the
// outcome, sets the current period a restore made current, and closes after success.
#pragma once

#include "frm_BackupPeriodBox.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;

class TfrmDataRestore : public TPeriodRangeDialog {
    Q_OBJECT
public:
    explicit TfrmDataRestore(QWidget *parent = nullptr);

    QLineEdit *edtBackupPath;
    QCheckBox *CheckBox1; // "仅恢复挡案信息"
    QLineEdit *Edit2;
    QPushButton *Button2; // "浏览" for the archive
    QCheckBox *CheckBox2; // "是否环境恢复"

    void FormShow() override;
    void Button2Click();
    void CheckBox1Click();
    void BitBtn1Click() override;
};

extern QPointer<TfrmDataRestore> frmDataRestore;
