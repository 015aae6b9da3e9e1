// Keys typed faster than the program answers: every key of a burst is queued before the
// event loop handles any of them, and each goes to whichever control has the focus when the
// loop comes to it, as the window system hands a user's keys on. A lookup's list closing,
// the continuation it queues and the keys already typed behind it meet in that order.
#pragma once

#ifdef MORVANE_TEST_WINDOWS
#include <QString>

namespace mvtest {

// Queues the keys of text ('\n' is Enter, any other character the key that types it) and
// runs the event loop until each was handled and nothing queued is left.
void TypeBurst(const QString &text);
// The same keys typed at a user's ordinary pace: each key is handled, and the event loop has
// run until nothing is left queued, before the next key comes (no clock involved).
void TypeWithWaits(const QString &text);

} // namespace mvtest
#endif
