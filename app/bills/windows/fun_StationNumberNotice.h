// The notice an entry window shows as it opens on a server database while this desktop's
// counter still gives the first number: every desktop is to set its own range of numbers.
//
// It comes just as the user may already be typing into the window, so it takes none of the
// window's keys: it stands beside the window without the focus, and it goes by itself at the
// first key typed into the window (that key goes on where it was typed), with the window, or
// with its OK. One routine shows it for every window that has it.
#pragma once

class QString;
class QWidget;

// The notice is due for a window whose number would be firstNumber: on the server database
// (or on any database while TBillEntryWindow::s_stationNoticeOnAnyDatabase is set) and while
// that number is the first one, "00000001".
bool StationNumberNoticeDue(const QString &firstNumber);

// Shows the notice beside the window, as described above.
void ShowStationNumberNotice(QWidget *window);
