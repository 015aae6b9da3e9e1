// Where a dialog's Enter chain ends on a button, Enter on that button presses it, as Space
// does. Buttons of these dialogs are not auto-default (an auto-default button would also be
// pressed by the Enter that only moves the focus from the last edit onto it), so Qt alone
// gives them Space only.
#pragma once

class QAbstractButton;

void PressOnEnter(QAbstractButton *button);
