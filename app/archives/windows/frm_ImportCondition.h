// The import options dialog "导入选项": what an archive import does with codes that are
// already there. The caller creates it, runs it modally, reads the radio buttons and frees
// it.
#pragma once

#include <QDialog>

class QPushButton;
class QRadioButton;

class TfrmImportCondition : public QDialog {
    Q_OBJECT
public:
    explicit TfrmImportCondition(QWidget *parent = nullptr);

    QRadioButton *rbSkip;   // 编号重复时跳过 (chosen when the dialog opens)
    QRadioButton *rbCover;  // 编号重复时覆盖
    QPushButton *btnOk;     // 确定: closes with the OK result
    QPushButton *btnCancel; // 取消: closes with the Cancel result
};
