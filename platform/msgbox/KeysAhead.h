// Keys typed ahead of the windows.
//
// A fast typist or a scanner sends keys a few milliseconds apart, faster than dialogs and
// windows come and go. The window system hands each key to the window it takes for focused,
// and Qt drops, before any handler or filter sees it, a key for a window that a modal dialog
// blocks (the dialog is up but has not taken the keyboard yet, or is gone and the window under
// it not yet focused again) or for a window that is no longer shown (the menu that ran the
// command). Such a key is taken here, and so is every key typed after it until it has gone
// on, and they are handed on one at a time, in the order typed, where they would have gone
// typed slowly: to the modal dialog that is up, else to the window that is active; there the
// window's own rules meet them as any key (the lookups' hold until their continuation). A key that may start something (Enter,
// Escape, Tab, a function key, a key with Ctrl or Alt) and that Qt is left to deliver holds
// the keys after it until Qt has begun delivering it: a dialog it opens must be up before
// they go on. A refusal box takes none: keys typed while it is up are dropped, as the user has
// not yet read why.
#pragma once

#include "HeldKey.h"

#include <QList>

class QWidget;
class QWindow;

namespace mv {

// The window system's side: a key it is about to hand to target (the window it takes for
// focused; nullptr for none of the program's). True when the key is taken here, to go on in
// the order typed; false when the window system is to hand it on itself.
bool OfferKeyAhead(QWindow *target, const HeldKey &key);

// Keys typed ahead wait from here until the release (holds nest): from a dialog's closing
// key until its caller has done its work. They go on, in order, on the next turn of the loop
// after the last release.
void HoldKeysAhead();
void ReleaseKeysAhead();
// A key that reached a window while the keys wait: it goes on in its turn with them.
void HoldKeyAhead(const HeldKey &key);
// Keys a question kept while it was up (they do not answer it): typed before every key that
// waits now, they go on first, in the order typed.
void HoldKeysTypedBefore(const QList<HeldKey> &keys);

// A dialog that had the keyboard has closed: the window it came from takes the keyboard back
// at once (where the platform allows), as keys typed between would find no window.
void PassKeyboardBack(QWidget *dialog, QWidget *owner);

// Hands a key to window as the window system's keys come in to Qt: its shortcuts and an open
// list take it first, and it is dropped for a window a modal dialog blocks.
void HandKeyIn(QWindow *window, const HeldKey &key);

// Keys typed ahead still wait to go on (for a caller that waits for every key to be in).
bool KeysAheadWaiting();
// One of the keys waiting to go on types a character into a field (TypesText).
bool KeysAheadTypeText();
// Whether the key types a character for a field: no key of a box's buttons (Enter, Escape,
// Space, Tab, the arrows) and none with Ctrl, Alt or Meta (a button's letter).
bool TypesText(const HeldKey &key);

// Watches the window system's keys where it can be done (X11: its key events, before Qt
// sees them) and Qt's delivery of the keys it hands on. Once per application; the widget
// application does it as it starts.
void InstallKeysAhead();

// A refusal box takes no keys typed ahead.
void MarkRefusal(QWidget *dialog);
bool IsRefusal(const QWidget *dialog);

} // namespace mv
