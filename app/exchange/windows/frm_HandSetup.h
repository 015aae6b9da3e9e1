// The by-hand download chooser "分仓库下载数据项选择": at a branch, which business tables
// of which date range go into a package made by hand. Nothing is ticked and both dates are
// today when it opens; the caller reads the boxes and dates after OK.
#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;

class TfrmHandSetup : public QDialog {
    Q_OBJECT
public:
    explicit TfrmHandSetup(QWidget *parent = nullptr);

    void FormCreate();
    // The suffixes of the ticked tables, each followed by ";".
    QString ChosenTables() const;
    // The two dates as "YYYYMMDD".
    QString StartDate() const;
    QString EndDate() const;

    QLabel *Label1;           // 分仓库下载数据：
    QList<QCheckBox *> boxes; // chbox_clrk .. chbox_clyhj
    QDateEdit *dtpSStart;     // 起始日期
    QDateEdit *dtpSEnd;       // 结束日期
    QPushButton *Button1;     // 确定
    QPushButton *Button2;     // 取消
};
