#include "fun_ShortcutKeys.h"

#include <QAbstractButton>
#include <QKeyEvent>

bool RunShortcut(const TShortcutTable &table, const QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    for (const TShortcutKey &entry : table) {
        if (entry.key != event->key() || (entry.ctrl && !ctrl))
            continue;
        if (!entry.button)
            return false;
        entry.button->click();
        return true;
    }
    return false;
}
