// What the small exchange choosers share: the check boxes of the exchanged tables (one per
// table, named after its "Comm.ini" section) and the row of their OK and Cancel buttons.
#pragma once

#include "cls_Com.h"

#include <QList>

class QCheckBox;
class QDialog;
class QHBoxLayout;
class QPushButton;
class QWidget;

// A check box named "chbox_" + suffix with the table's caption, not ticked.
QCheckBox *CreateChoiceBox(QWidget *parent, const CommTableChoice &choice);
// The suffixes of the ticked boxes in the order given, each followed by ";".
QString CheckedTableList(const QList<QCheckBox *> &boxes);

// The OK and Cancel buttons at the right of a row (after the note, when one is given); OK is
// the default button and accepts, Cancel rejects, unless okAccepts is false (the caller then
// connects OK itself).
QHBoxLayout *OkCancelRow(QDialog *dialog, QPushButton *ok, QPushButton *cancel, bool okAccepts, QWidget *note = nullptr);
