// The window "清除数据": the periods that ended half a year ago or earlier, oldest first,
// each with a tick; "开始" drops every table of the ticked periods and deletes their rows of
// the period table. Ticks always run from the top of the list without a gap.
#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmClearOldData : public QDialog {
    Q_OBJECT
public:
    explicit TfrmClearOldData(QWidget *parent = nullptr);
    ~TfrmClearOldData() override;

    QPlainTextEdit *Memo1;
    QTreeWidget *lv;
    QProgressBar *pb;
    QLabel *Label1;
    QPushButton *Button1; // "开始"
    QPushButton *Button2; // "退出"

    void FormActivate();
    void ListOldPeriods();
    void Button1Click();
    // The tick of item k changed: ticked ticks every item above it, cleared clears every
    // item below it.
    void lvItemTicked(int k, bool ticked);
    QStringList TickedPeriods() const;

protected:
    bool event(QEvent *event) override;

private:
    bool m_adjusting = false;
    QStringList m_tableNames;
};
