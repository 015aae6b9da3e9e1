// What a user types or pastes into a one-line edit enters the program cleaned
// (mv::enteredText): a pasted byte order mark, NUL, control character or half of a character
// never reaches a bill, and a pasted tab or line break becomes a blank. The edit itself holds
// the cleaned text, so what the window reads, shows and saves is one text.
#pragma once

#include <functional>

class QLineEdit;
class QObject;
class QRegularExpression;
class QString;

// The edit cleans every text it is given, typed, pasted, dropped, composed or set (an edit
// with a validator of its own keeps it: that one already refuses such characters).
void CleanEnteredText(QLineEdit *edit);
// The edit cleans as above and then holds to the rule (the characters a cell takes, as a
// whole-text pattern): what the rule refuses once cleaned is refused. Called again, the
// cleaning stays and only the rule changes, so an editor that moves between cells of other
// kinds keeps cleaning in every one.
void CleanEnteredText(QLineEdit *edit, const QRegularExpression &rule);
// Every line edit of the application is cleaned so from the moment it is first shown; the
// grids' in-place editors clean from their start.
void InstallEnteredTextCleaning();
// Installs the event filter make() gives (its parent the application) on the application,
// named name, unless one of that name is installed already.
void InstallApplicationFilterOnce(const QString &name, const std::function<QObject *()> &make);
