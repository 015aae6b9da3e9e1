// The windows "打印方案导出" and "打印方案导入": the export writes a package of the bill
// print schemes, the report print schemes or both into a folder; the import loads one
// package into this database. The package service does the work.
#pragma once

#include "fun_OpenerPatterns.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TfrmExportPrintScheme : public TLogsExitDialog {
    Q_OBJECT
public:
    explicit TfrmExportPrintScheme(QWidget *parent = nullptr);

    QLineEdit *edtPath;
    QPushButton *Button1; // "浏览"
    QCheckBox *CheckBox1; // "单据"
    QCheckBox *CheckBox2; // "报表"
    QPushButton *BitBtn1; // "确定"
    QPushButton *BitBtn2; // "退出"

    void FormShow();
    void Button1Click();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent *event) override;
};

class TfrmInportPrintScheme : public TLogsExitDialog {
    Q_OBJECT
public:
    explicit TfrmInportPrintScheme(QWidget *parent = nullptr);

    QLineEdit *Edit1;
    QPushButton *Button1;       // "浏览"
    QRadioButton *RadioButton1; // "单据"
    QRadioButton *RadioButton2; // "报表"
    QPushButton *BitBtn1;       // "确定"
    QPushButton *BitBtn2;       // "退出"

    void FormShow();
    void Button1Click();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent *event) override;
};

extern QPointer<TfrmExportPrintScheme> frmExportPrintScheme;
extern QPointer<TfrmInportPrintScheme> frmInportPrintScheme;
