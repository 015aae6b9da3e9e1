// The operation-log window with its condition dialog and its clearing dialog, and the
// period-list window. Both windows are opened once; the log opens on today's rows of the
// current period and searches any range of periods afterwards.
#pragma once

#include "frm_QueryCondition.h"
#include "frm_QueryResult.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

TResultSpec LogResultSpec();
TResultSpec CarryOverResultSpec();

class Tfrmlogsearchcondition : public TQueryConditionDialog {
public:
    explicit Tfrmlogsearchcondition(QWidget *parent = nullptr);
};

class Tfrmlogsearch : public TQueryResultWindow {
public:
    explicit Tfrmlogsearch(QWidget *parent = nullptr);
    // Searches again with the held stamps and conditions, the memo written afresh.
    void FilterRecord();
    void btncleanClick() override;
};

// "请选择清除日期范围": deletes the log rows of a date range, after asking.
class Tfrmdatecondition : public QDialog {
public:
    explicit Tfrmdatecondition(QWidget *parent = nullptr);
    void btnOkClick();

    QLineEdit *edtBeginDate = nullptr;
    QLineEdit *edtEndDate = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
};

class Tfrmcarryoversearch : public TQueryResultWindow {
public:
    explicit Tfrmcarryoversearch(QWidget *parent = nullptr);
};
