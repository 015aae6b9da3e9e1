// The feedback library Parvel: a library with a form of its own, loaded once by name at the
// start of the program; ShowForm is looked up at every call. It shows a window, so only the
// windows and the program's start reach it.
#pragma once

#include <QString>

class QWidget;

// Loads the library (the program's folder, then the normal search path); false when missing.
bool LoadFeedbackLibrary(const QString &name = QStringLiteral("Parvel"));
void UnloadFeedbackLibrary();
// Calls the library's ShowForm(owner, text, mode) when the library and the function are
// there; otherwise nothing happens. text goes as zero-terminated GBK; owner is the window the
// library's form belongs to.
void ShowFeedbackForm(const QString &text, int mode, QWidget *owner = nullptr);
