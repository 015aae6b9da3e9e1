/*
 * Looks up a pressed key in a table and clicks the button or runs the action of the first matching
 * entry; the same tables give the tool tips their key names. DefaultAndCancelKeys returns a
 * handler that lets StepAlongChain try the key first, then builds a small table and sends it
 * through RunShortcut.
 */
#include "fun_ShortcutKeys.h"

#include "fun_EnterPressesButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QStringList>
#include <QWidget>

bool RunShortcut(const TShortcutTable &table, const QKeyEvent *event)
{
    return RunShortcut(table, event->key(), event->modifiers());
}

bool RunShortcut(const TShortcutTable &table, int key, Qt::KeyboardModifiers modifiers)
{
    const bool ctrl = modifiers & Qt::ControlModifier;
    for (const TShortcutKey &entry : table) {
        // Ctrl is checked only where an entry asks for it. If a table holds both E and Ctrl+E, the
        // Ctrl entry must stand first, or Ctrl+E would run the plain one.
        if (entry.key != key || (entry.ctrl && !ctrl))
            continue;
        // The first match decides: when its action returns false, later entries are not tried.
        if (!entry.button)
            return entry.action && entry.action();
        // Qt's click() does nothing on a disabled button, but the key still counts as used.
        entry.button->click();
        return true;
    }
    return false;
}

QString ShortcutKeysOf(const TShortcutTable &table, const QAbstractButton *button)
{
    QStringList keys;
    for (const TShortcutKey &entry : table)
        if (button && entry.button == button)
            keys << QKeySequence(QKeyCombination(entry.ctrl ? Qt::ControlModifier : Qt::NoModifier, Qt::Key(entry.key)))
                        .toString(QKeySequence::PortableText);
    keys.removeDuplicates();
    return keys.join(QStringLiteral(", "));
}

void NameShortcutsInToolTips(const TShortcutTable &table, const QList<QAbstractButton *> &buttons)
{
    for (QAbstractButton *button : buttons)
        if (button)
            button->setToolTip(ShortcutKeysOf(table, button));
}

TShortcutTable EnterKeys(const std::function<bool()> &action)
{
    return {{Qt::Key_Return, false, nullptr, action}, {Qt::Key_Enter, false, nullptr, action}};
}

std::function<bool(QKeyEvent *)> DefaultAndCancelKeys(QWidget *window, QAbstractButton *defaultButton, QAbstractButton *cancelButton,
                                                      const QList<QWidget *> &enterChain)
{
    // The handler keeps bare pointers, so the window and the buttons must outlive it.
    return [window, defaultButton, cancelButton, enterChain](QKeyEvent *event) {
        if (QApplication::activePopupWidget())
            return false;
        if (StepAlongChain(enterChain, defaultButton, window->focusWidget(), event))
            return true;
        auto *focused = qobject_cast<QAbstractButton *>(window->focusWidget());
        QAbstractButton *enter = focused ? focused : defaultButton;
        // Built at each key press because the focused button changes. A null button makes its
        // entry match without using the key.
        const TShortcutTable keys = {{Qt::Key_Return, false, enter}, {Qt::Key_Enter, false, enter}, {Qt::Key_Escape, false, cancelButton}};
        return RunShortcut(keys, event);
    };
}
