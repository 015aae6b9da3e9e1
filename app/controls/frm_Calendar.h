// The month-calendar date pickers. A button beside a date edit opens one for the edit; a
// double-click on a day, or Enter, writes the date into the edit and closes the picker, Esc
// closes it without writing. TfrmCalendar serves the condition dialogs of queries and
// statistics, carry-over and the voucher conversion; TfrmInputCalendar (frm_InputCalendar.h)
// the bill entry forms. They differ only in font and height.
//
// The caller creates the picker, places it (as a rule at the screen position of the date
// button), runs it with mv::execDialog and frees it.
#pragma once

#include <QDate>
#include <QDialog>
#include <QPointer>

class QCalendarWidget;
class QLineEdit;

class TCalendarPicker : public QDialog {
public:
    // The calendar; it starts at the current date (the server's with a server database).
    QCalendarWidget *mc = nullptr;
    // The edit the picked date is written into.
    QPointer<QLineEdit> TargetEdit;
    // "yyyy.mm.dd" when set, "mm.dd" when clear.
    bool LongFormat = true;

    void FormCreate();
    void FormShow();
    // Keeps the window on the screen and shows the edit's date when it holds a valid one.
    void FormActivate();
    void mcDblClick();
    void mcKeyPress(QChar &Key);
    void FormKeyDown(int &Key, Qt::KeyboardModifiers Shift);
    // Writes the calendar's date into TargetEdit.
    void WriteBack();

protected:
    TCalendarPicker(QWidget *owner, bool longFormat, QLineEdit *target, const QFont &font, QSize client);
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

class TfrmCalendar : public TCalendarPicker {
public:
    static TfrmCalendar *CreateForEdit(QWidget *Owner, bool LongFormat, QLineEdit *TargetEdit);
    static TfrmCalendar *CreateForEdit(QWidget *Owner, QLineEdit *TargetEdit);

private:
    TfrmCalendar(QWidget *owner, bool longFormat, QLineEdit *target);
};
