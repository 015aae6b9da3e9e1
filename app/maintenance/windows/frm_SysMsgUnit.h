// The system parameters editor "系统参数设置": company data, program-wide options and the
// code-level schemes on three pages. Saving writes every parameter shown and reloads the
// program's settings, so the program works with the new values at once.
#pragma once

#include "fun_SysParams.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

class TFrmSysMsg : public QDialog {
    Q_OBJECT
public:
    // Loads the controls from TbSysMsg; a stored number that does not read throws and no
    // window is made.
    explicit TFrmSysMsg(QWidget *parent = nullptr);

    QTabWidget *PageControl1;
    // "单位信息"
    QLineEdit *edtDWMC, *edtDWBM, *edtZH, *edtKHH, *edtSH, *edtDZ, *edtDH, *edtCZ, *edtWZ, *edtDZXX;
    // "系统参数"
    QSpinBox *speDQQN, *speDQQ, *speQyn, *speQyy, *speQYR;
    QLineEdit *edtSJKBBH, *edtCLJB, *edtBMJB, *edtGYSJB, *edtXMCB, *edtKHJB;
    QToolButton *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton4, *SpeedButton5;
    QSpinBox *speQssl, *spesljd, *speDJJD, *spehsdjjd, *speYXJD;
    QComboBox *cbJJLX, *cmbcbhsff;
    // "其他": "是" and "否" of each option
    QRadioButton *rbnYes, *rbnNo, *rbnCWYes, *rbnCWNo, *rbnSaveyes, *RbnSaveNo, *rbnXGCKDJYes, *rbnXGCKDJNo;
    QRadioButton *rbnRKKDQRSXYes, *rbnRKKDQRSXNo, *rbnYXJYYes, *rbnYXJYNo, *rbnFKCYes, *rbnFKCNo;
    QRadioButton *rbnFDJYes, *rbnFDJNo, *rbnCBHSYes, *rbnCBHSNo;
    QLineEdit *edtCJ;
    QPushButton *btnOK, *btnCancel, *btnApply;

    void LoadSysMsgForm();
    // Writes the controls back and reloads the settings; false when something was refused
    // or not written (the message has been shown).
    bool SaveSysMsgForm();
    void FormShow();
    void btnOKClick();
    void btnApplyClick();
    // The level button of the edit: the code-level dialog for its archive.
    void OpenLevelDialog(QLineEdit *edit, const QString &name, const QString &tableSuffix, int maximum);

    TSysMsgValues Values() const;
    void SetValues(const TSysMsgValues &values);

private:
    void build();
};

extern QPointer<TFrmSysMsg> FrmSysMsg;
