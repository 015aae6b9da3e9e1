// Small pieces the hand-laid bill forms (browse and opening windows) are built of.
#pragma once

#include <QString>

class QFrame;
class QLabel;
class QWidget;

// A label in the forms' font (宋体 of that pixel size), sized to its text.
QLabel *FormLabel(const QString &text, QWidget *parent, int pixelSize = 12, bool bold = false);
// A green rule, placed and sized by its caller.
QFrame *GreenRule(QWidget *parent);
