// A window's shortcut keys as a table: each entry names a key, whether Ctrl is held with
// it, and the tool button it clicks or the routine it runs, so a window lists its keys
// instead of switching over them. Keys without Ctrl (Esc, Page Up) act whatever else is held,
// as the archive and entry windows have always taken them.
#pragma once

#include <QList>
#include <Qt>

#include <functional>

class QAbstractButton;
class QKeyEvent;
class QWidget;

struct TShortcutKey {
    int key;                 // a Qt::Key
    bool ctrl;               // with Ctrl held
    QAbstractButton *button; // clicked; an entry without a button runs its action
    // Run when there is no button; it says whether it used the key (an entry with neither
    // uses none).
    std::function<bool()> action = {};
};
using TShortcutTable = QList<TShortcutKey>;

// Clicks the button (or runs the action) of the first entry that the key event matches; true
// when the key was used: a button clicked, or an action that says so.
bool RunShortcut(const TShortcutTable &table, const QKeyEvent *event);
// The same for a key given by its code, with the modifiers held.
bool RunShortcut(const TShortcutTable &table, int key, Qt::KeyboardModifiers modifiers = {});
// The keys the table binds to the button, as a tool tip names them ("Ctrl+E"; several joined
// by ", " in the table's order); empty when it binds none.
QString ShortcutKeysOf(const TShortcutTable &table, const QAbstractButton *button);
// Each button's tool tip names the keys the table binds to it, and a button it binds none has
// no tip: what the tips say is what the keys do.
void NameShortcutsInToolTips(const TShortcutTable &table, const QList<QAbstractButton *> &buttons);
// Enter, of the main keys or of the number pad, running the action.
TShortcutTable EnterKeys(const std::function<bool()> &action);

// The Enter and Esc of a work window that has no dialog default of its own, taken as a
// dialog's default and cancel buttons take them: Enter in one of the edits of enterChain
// moves on to the next of them (from the last it clicks the default button), Enter elsewhere
// clicks the button that has the window's focus, else the default button; Esc clicks the
// cancel button. While a list is dropped down the keys stay the list's. For the window's key
// handler.
std::function<bool(QKeyEvent *)> DefaultAndCancelKeys(QWidget *window, QAbstractButton *defaultButton, QAbstractButton *cancelButton,
                                                      const QList<QWidget *> &enterChain = {});
