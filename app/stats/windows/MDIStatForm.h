// The openers of the statistics windows and the condition routine that links a condition
// dialog to its result window.
//
// A result window class W provides:
//   using Dialog = <its condition dialog class>;
//   static QPointer<W> &Instance();           the one open window of the class, or null
//   static Dialog *MakeDialog();              a new dialog with its defaults
//   void FillDialog(Dialog &) const;          the saved conditions back into the dialog
//   void TakeConditions(const Dialog &);      the accepted dialog into the saved conditions
//   void Run();                               one search with the saved conditions
// Mode 1 (from the opener) brings an open window to the front and opens no dialog; mode 2
// (the window's 查询) fills the dialog from the window. A dialog not accepted changes
// nothing; the dialog is freed on every way out.
#pragma once

#include "MsgBox.h"
#include "frm_MDIMain.h"
#include "fun_SQLPublic.h"
#include "fun_UserMessages.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <memory>

template <class Window>
void ShowStatCondition(int mode)
{
    QPointer<Window> &window = Window::Instance();
    if (mode == 1 && window) {
        ShowWorkWindow(window);
        return;
    }
    std::unique_ptr<typename Window::Dialog> dialog(Window::MakeDialog());
    if (mode == 2 && window)
        window->FillDialog(*dialog);
    if (mv::execDialog(dialog.get()) != QDialog::Accepted)
        return;
    if (!window)
        window = new Window(nullptr);
    ShowWorkWindow(window);
    window->TakeConditions(*dialog);
    window->Run();
    if (window)
        ShowWorkWindow(window);
}

// The rights check, then the condition routine in mode 1.
template <class Window>
void OpenStatForm(const QString &rightCode)
{
    if (CheckRight(rightCode))
        ShowStatCondition<Window>(1);
}

// Registers every statistics opener under its name for the menu and the navigation window.
void RegisterStatWindows();
