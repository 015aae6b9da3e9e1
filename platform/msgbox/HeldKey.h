// A key kept to be handed on later, or to another control than the one it reached: what a key
// event carries, copied, so that the copy can be sent when and where the key is meant for.
#pragma once

#include <QEvent>
#include <QString>
#include <Qt>

class QKeyEvent;
class QObject;
class QWidget;

namespace mv {

struct HeldKey {
    QEvent::Type type = QEvent::KeyPress;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool autoRepeat = false;
    quint16 count = 1;

    static HeldKey of(const QKeyEvent *event);
    // Sends a key event like the one held to the target; whether it was accepted.
    bool sendTo(QObject *target) const;
};

// The control of a window (a dialog) that takes its keys: the one with its focus, else the
// first that takes the focus by the keyboard, given the focus; the window itself when it has
// none.
QWidget *KeyControl(QWidget *window);

} // namespace mv
