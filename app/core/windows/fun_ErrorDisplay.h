// The program's general error display.
//
// An error that a routine does not handle itself (a database error, a number that does not
// convert) ends the user's action and is shown in a message box captioned with the
// application's title. Window code runs its event handlers through GuardedCall, so no
// exception ever travels through the event loop.
#pragma once

#include "fun_PublicUnit.h" // ErrorText: the text of an error as the user sees it

#include <QString>
#include <exception>
#include <functional>

class QWidget;

// Shows the error with the error icon, captioned with the application's title.
void ShowApplicationError(const QString &text, QWidget *owner = nullptr);
// Runs the handler; an exception it throws is shown and swallowed. False when one was thrown.
bool GuardedCall(const std::function<void()> &handler, QWidget *owner = nullptr);

// What the guard where events are delivered (mv::GuardedApplication) says of an exception
// that escaped a handler all the same: that the action did not complete, and why in the
// words of a database failure's kind or of a value that did not convert; for anything
// else, that the details are in the log. InstallEscapedErrorWords gives the guard these
// words (the program at its start, window tests that check them).
QString EscapedErrorText(const std::exception *error);
void InstallEscapedErrorWords();
