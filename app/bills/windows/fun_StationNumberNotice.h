// The notice an entry window shows as it opens on a server database while this desktop's
// counter still gives the first number: every desktop is to set its own range of numbers.
//
// It comes just as the user may already be typing into the window, so it takes none of the
// window's keys: it stands beside the window without the focus, and it goes by itself at the
// first key typed into the window (that key goes on where it was typed), with the window, or
// with its OK. Enter, Esc or Space pressed once it is drawn answer it as they answer a message:
// it goes, and the focus stays on the number it asks for. Nor does it hide what is typed: it stands beside the window where the screen has
// the room, else under the head fields, never over them. One routine shows it for every window
// that has it.
#pragma once

#include <QRect>

class QString;
class QWidget;

// The notice is due for a window whose number would be firstNumber: on the server database
// (or on any database while TBillEntryWindow::s_stationNoticeOnAnyDatabase is set) and while
// that number is the first one, "00000001".
bool StationNumberNoticeDue(const QString &firstNumber);

// Shows the notice beside the window, as described above; head is the part of the window the
// notice keeps clear of, in the window's coordinates (none given: the whole window).
void ShowStationNumberNotice(QWidget *window, const QRect &head = QRect());

// Where a notice of that size (its frame's) stands by a window of the global rectangle
// windowRect on the screen's free area: right of the window, else left of it, else just under
// the head (global too), kept on the screen.
QPoint StationNoticePlace(const QRect &windowRect, const QRect &head, const QSize &size, const QRect &screen);
