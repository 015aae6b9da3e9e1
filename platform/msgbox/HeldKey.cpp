#include "HeldKey.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace mv {

HeldKey HeldKey::of(const QKeyEvent *event)
{
    return {event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(), quint16(event->count())};
}

bool HeldKey::sendTo(QObject *target) const
{
    QKeyEvent event(type, key, modifiers, text, autoRepeat, count);
    return QCoreApplication::sendEvent(target, &event);
}

} // namespace mv
