/*
 * Copies key events into values that outlive them, replays these as new events, and picks the
 * control to receive them.
 */
#include "HeldKey.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace mv {

HeldKey HeldKey::of(const QKeyEvent *event)
{
    return {event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(), quint16(event->count())};
}

bool HeldKey::sendTo(QObject *target) const
{
    // On the stack, as sendEvent delivers before it returns.
    QKeyEvent event(type, key, modifiers, text, autoRepeat, count);
    return QCoreApplication::sendEvent(target, &event);
}

QWidget *KeyControl(QWidget *window)
{
    if (QWidget *focused = window->focusWidget(); focused && focused != window)
        return focused;
    // The focus chain is a ring, so reaching the window again ends the search; isVisibleTo also
    // accepts controls of a window not yet shown.
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window) && window->isAncestorOf(w)) {
            w->setFocus(Qt::ActiveWindowFocusReason);
            return w;
        }
    return window;
}

} // namespace mv
