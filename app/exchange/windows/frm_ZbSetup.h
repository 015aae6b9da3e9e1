// The table chooser "传送数据设置": which tables travel, kept in "Comm.ini". The archive
// tables the head office sends down stand under "总部下发数据：", the business tables the
// branches send up under "分仓库上传数据：". Shown modally; OK writes the file, Cancel
// writes nothing.
#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QLabel;
class QPushButton;

class TfrmZbSetup : public QDialog {
    Q_OBJECT
public:
    explicit TfrmZbSetup(QWidget *parent = nullptr);

    // Ticks every box from the "Checked" key of its section (not ticked when missing).
    void LoadTableChoiceChecks(const QString &path);
    // Writes HB, TableName and Checked of every box. False when the file cannot be written,
    // with why in error.
    bool SaveTableChoiceChecks(const QString &path, QString *error = nullptr);

    void FormShow();
    void Button1Click();

    QLabel *Label1;           // 总部下发数据：
    QLabel *Label2;           // 分仓库上传数据：
    QList<QCheckBox *> boxes; // the 15 tables, in the order of the lists
    QPushButton *Button1;     // 确 定
    QPushButton *Button2;     // 取 消

protected:
    void showEvent(QShowEvent *event) override;
};
