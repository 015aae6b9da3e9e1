// The month-calendar date picker of the bill entry forms, the opening-balance and
// stock-taking forms and the production-date dialog (see frm_Calendar.h).
#pragma once

#include "frm_Calendar.h"

class TfrmInputCalendar : public TCalendarPicker {
public:
    static TfrmInputCalendar *CreateForEdit(QWidget *Owner, bool LongFormat, QLineEdit *TargetEdit);
    static TfrmInputCalendar *CreateForEdit(QWidget *Owner, QLineEdit *TargetEdit);

private:
    TfrmInputCalendar(QWidget *owner, bool longFormat, QLineEdit *target);
};
