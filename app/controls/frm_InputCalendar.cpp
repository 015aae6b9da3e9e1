/*
 * Gives the shared date picker its own font and a smallest size of 267 by 143 pixels, leaving all
 * behaviour to TCalendarPicker. The factory that takes no format writes the date with its year.
 */
#include "frm_InputCalendar.h"

#include <QFont>

namespace {

QFont inputCalendarFont()
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    return font;
}

} // namespace

TfrmInputCalendar::TfrmInputCalendar(QWidget *owner, bool longFormat, QLineEdit *target)
    : TCalendarPicker(owner, longFormat, target, inputCalendarFont(), QSize(267, 143))
{
}

TfrmInputCalendar *TfrmInputCalendar::CreateForEdit(QWidget *Owner, bool LongFormat, QLineEdit *TargetEdit)
{
    return new TfrmInputCalendar(Owner, LongFormat, TargetEdit);
}

TfrmInputCalendar *TfrmInputCalendar::CreateForEdit(QWidget *Owner, QLineEdit *TargetEdit)
{
    return new TfrmInputCalendar(Owner, true, TargetEdit);
}
