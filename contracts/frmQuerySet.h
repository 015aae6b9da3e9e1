// The condition dialog of the contract query, "合同查询条件设定": contract name, the two
// parties and a range of signing dates, each used when its box is checked.
#pragma once

#include "DorvellGlobal.h"
#include "mdlContract.h"

#include <QDialog>

class QCalendarWidget;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace dorvell {

class DORVELL_EXPORT frmQuerySet : public QDialog {
    Q_OBJECT
public:
    explicit frmQuerySet(QWidget *parent = nullptr);

    // The rectangle (twips) the dialog centres itself on; set before it is shown.
    WindowStart start;

    QGroupBox *fraContract;
    QCheckBox *chkName;
    QLineEdit *txtName;
    QCheckBox *chkJ;
    QLineEdit *txtJ;
    QCheckBox *chkY;
    QLineEdit *txtY;
    QCheckBox *chkDate;
    QLineEdit *txtDate1;
    QLabel *lblTo;
    QLineEdit *txtDate2;
    QToolButton *cmdD1;
    QToolButton *cmdD2;
    QCalendarWidget *mvDate;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    // Places the dialog on its start rectangle.
    void FormLoad();
    // Stores the condition in gsQueryCondition and closes, or warns about a date that
    // does not read as one and stays open.
    void cmdOKClick();
    void cmdCancelClick();
    // Opens (or closes) the calendar for the first or the second date box.
    void cmdD1Click() { ToggleCalendar(1); }
    void cmdD2Click() { ToggleCalendar(2); }
    void mvDateClick(const QDate &date);
    int CalendarTarget() const { return m_dateTarget; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ToggleCalendar(int target);
    int m_dateTarget = 0;
};

} // namespace dorvell
