// The library's windows: where it may show them at all, the boxes of its messages and its
// progress window, installed as the face of the archive code (PubFace.h).
#pragma once

#include "PubFace.h"

class QWidget;

namespace quarnpub {

// Windows exist only in a widget application, on its own thread.
bool canShowWindows();

// The caller's owner window, when it is a live widget of this program.
QWidget *ownerWidget(void *owner);

// Makes the archive code show its messages as boxes and its progress in the progress
// window, wherever it is called from in this process. The exported functions do it on
// every call; a program whose services pack and unpack through the archive code calls it
// once at its start.
void UseArchiveWindows();

} // namespace quarnpub
