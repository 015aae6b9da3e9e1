// What a user types or pastes into a one-line edit enters the program cleaned
// (mv::enteredText): a pasted byte order mark, NUL, control character or half of a character
// never reaches a bill, and a pasted tab or line break becomes a blank. The edit itself holds
// the cleaned text, so what the window reads, shows and saves is one text.
#pragma once

class QLineEdit;

// The edit cleans every text it is given, typed, pasted, dropped, composed or set (an edit
// with a validator of its own keeps it: that one already refuses such characters).
void CleanEnteredText(QLineEdit *edit);
// Every line edit of the application is cleaned so from the moment it is first shown; the
// grids' in-place editors clean from their start.
void InstallEnteredTextCleaning();
