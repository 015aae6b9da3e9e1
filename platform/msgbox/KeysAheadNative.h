// The window system's side of the keys typed ahead (KeysAhead.h): where the platform lets the
// program see its key events before Qt does, they are watched there.
#pragma once

class QWindow;

namespace mv {

// The modal window that keeps the keys from window (Qt drops them); nullptr when none does.
QWindow *ModalKeepingKeysFrom(QWindow *window);

// Installs the watch for the platform the application runs on; nothing where there is none.
void InstallNativeKeysAhead();

// The window system's keyboard goes to window at once (X11), not once the window manager has
// got round to it; nothing where the platform has no such call.
void NativePassKeyboard(QWindow *window);

} // namespace mv
