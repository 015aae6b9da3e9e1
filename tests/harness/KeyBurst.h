// Keys typed faster than the program answers: every key of a burst is queued before the
// event loop handles any of them, and each goes to whichever control has the focus when the
// loop comes to it, as the window system hands a user's keys on. A lookup's list closing,
// the continuation it queues and the keys already typed behind it meet in that order.
#pragma once

#ifdef MORVANE_TEST_WINDOWS
#include <QString>

namespace mvtest {

// Queues the keys of text ('\n' is Enter, another control character Ctrl with its letter,
// '\x05' Ctrl+E, any other character the key that types it) and
// runs the event loop until each was handled and nothing queued is left.
void TypeBurst(const QString &text);
// Types the same keys as a user who waits for the window between them: one key at a time,
// and after each the event loop runs until it has nothing left to do (what the key queued,
// a lookup's continuation, a deferred delete), without any timing.
void TypeWithWaits(const QString &text);

} // namespace mvtest
#endif
