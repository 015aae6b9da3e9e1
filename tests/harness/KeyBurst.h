// Keys typed faster than the program answers: every key of a burst is queued before the
// event loop handles any of them, and each goes to whichever control has the focus when the
// loop comes to it, as the window system hands a user's keys on. A lookup's list closing,
// the continuation it queues and the keys already typed behind it meet in that order.
#pragma once

#ifdef MORVANE_TEST_WINDOWS
#include <QString>
#include <QStringList>

namespace mvtest {

// Queues the keys of text ('\n' is Enter, another control character Ctrl with its letter,
// '\x05' Ctrl+E, any other character the key that types it) and
// runs the event loop until each was handled and nothing queued is left.
void TypeBurst(const QString &text);
// Keys typed ahead as the window system hands them on, a few milliseconds apart: every key is
// queued before the event loop handles any; at its turn each goes to the window the system
// takes for focused then (Qt's focus window, which a dialog becomes only once activated),
// first through the program's watch of the window system's keys (mv::OfferKeyAhead), then,
// unless taken there, by Qt's own way in, which drops a key for a window a modal dialog
// blocks, as on a desktop. Dialogs are shown for real meanwhile. In keys, '\n' is Enter,
// '\x1b' Escape, another control character Ctrl with its letter, and {Name} a key by its
// name ({Alt+S}, {Right}). Returns the text of each box still up once every key is in, which
// is then closed as the user who reads it would.
QStringList TypeAhead(const QString &keys);
// Types the same keys as a user who waits for the window between them: one key at a time,
// and after each the event loop runs until it has nothing left to do (what the key queued,
// a lookup's continuation, a deferred delete), without any timing.
void TypeWithWaits(const QString &text);

} // namespace mvtest
#endif
