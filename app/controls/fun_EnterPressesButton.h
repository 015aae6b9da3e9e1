// Enter in the small dialogs and dialog-like work windows.
//
// Where a dialog's Enter chain ends on a button, Enter on that button presses it, as Space
// does. Buttons of these dialogs are not auto-default (an auto-default button would also be
// pressed by the Enter that only moves the focus from the last edit onto it), so Qt alone
// gives them Space only.
//
// Enter in an edit of a dialog moves on to the next edit, and Enter in the last edit presses
// the dialog's button: a value typed after Enter lands in the next edit, never behind a
// dialog that closed or ran on the first Enter.
#pragma once

#include <QList>

class QAbstractButton;
class QKeyEvent;
class QWidget;

void PressOnEnter(QAbstractButton *button);

// Enter in chain[i] focuses chain[i + 1] (a hidden or disabled one is passed over); Enter in
// the last one clicks button. The edits' own keys come first, before the dialog's default.
void EnterAlongChain(const QList<QWidget *> &chain, QAbstractButton *button);
// The same step for a key handler that sees the key before the edits do (a work window's own
// key handler): true when the key was Enter in one of the chain's edits and was used.
bool StepAlongChain(const QList<QWidget *> &chain, QAbstractButton *button, QWidget *focused, const QKeyEvent *event);
