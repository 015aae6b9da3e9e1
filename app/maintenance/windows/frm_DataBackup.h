// The window "数据备份": a period range and a folder; "确定" backs every period of the range
// up into its own archive in the folder. The backup service does the work; the window asks
// before an archive is overwritten and shows the outcome. It stays open after a run.
#pragma once

#include "frm_BackupPeriodBox.h"

#include <QDialog>
#include <QPointer>

class TfrmDataBackup : public TPeriodRangeDialog {
    Q_OBJECT
public:
    explicit TfrmDataBackup(QWidget *parent = nullptr);

    QLineEdit *edtPath;

    void FormShow() override;
    void BitBtn1Click() override;
};

extern QPointer<TfrmDataBackup> frmDataBackup;
