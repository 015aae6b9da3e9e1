// The main menu of the program as data: every item in menu order with its depth, caption,
// the name of its action or menu item and, for a command that opens a work window, the
// name of its opener. The main window builds its menu and action list from it, and the
// operator administration builds its rights tree from the menu so built.
#pragma once

#include <QList>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QObject;

struct TMainMenuItem {
    enum Kind {
        Menu,      // a menu with the items of greater depth that follow it
        Separator, // "-"
        Command,   // opens a work window: right code by caption, then the opener
        Own,       // acts on the main window itself (no right code)
        Plain      // a plain menu item, not an action (N159, window arrangement, help)
    };
    int depth; // 1 for the items of the menu bar
    Kind kind;
    QString caption;
    QString name;   // object name of the action, menu or menu item
    QString opener; // Command: the opener; Own: the neighbouring routine it needs, if any
    bool hidden = false;
    QString toolCaption; // the tool button's own caption, when the command has one
};

// Every item of the main menu, in menu order.
const QList<TMainMenuItem> &MainMenuItems();
// The actions of the action list that no menu item shows; they cannot be invoked.
const QList<TMainMenuItem> &UnshownMainActions();
// The item of that action or menu-item name; nullptr when there is none.
const TMainMenuItem *FindMainMenuItem(const QString &name);

// Fills the menu bar from the table. makeAction gives the action (or plain menu item) of a
// command; by default a plain action with the caption is made. Menus and separators are
// made here; hidden items are made and hidden.
using MenuActionFactory = std::function<QAction *(const TMainMenuItem &item, QObject *owner)>;
void BuildMainMenu(QMenuBar *bar, const MenuActionFactory &makeAction = {});
