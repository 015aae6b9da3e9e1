// The three ways an opener brings up its window, for every group of commands.
//
//   work window   the rights check; a window is made only while its program-wide reference
//                 is empty (the window empties it when it closes), with the entry of the
//                 operation log; then it is shown, or brought to the front. The window
//                 writes the exit time itself when it closes.
//   modal window  the rights check; a new window into its reference, the log entry, shown
//                 modally, and freed (the reference emptied) when the modal run ends, also
//                 when it raises.
//   right only    the rights check, then the routine; no log row.
//
// A refused rights check ends the command before any window or log row.
#pragma once

#include "frm_MDIMain.h"
#include "fun_SQLPublic.h"
#include "fun_UserMessages.h"
#include "dmd_DataModule.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

// Form has a member RightCode (std::optional<QString>) for the exit time it writes.
template <class Form>
void OpenWorkWindow(QPointer<Form> &window, const QString &rightCode)
{
    if (!CheckRight(rightCode))
        return;
    if (!window) {
        window = new Form(nullptr);
        window->RightCode = rightCode;
        LogFunctionEnter(MainConnection(), rightCode);
    }
    ShowWorkWindow(window);
}

// Runs the dialog modally through the dialog seam and frees it in every case.
void RunModalWindow(QDialog *window);

template <class Form>
void OpenModalWindow(QPointer<Form> &holder, const QString &rightCode)
{
    if (!CheckRight(rightCode))
        return;
    std::unique_ptr<Form> window(new Form(nullptr));
    holder = window.get();
    LogFunctionEnter(MainConnection(), rightCode);
    struct Clear {
        QPointer<Form> &holder;
        ~Clear() { holder = nullptr; }
    } clear{holder};
    RunModalWindow(window.release());
}

inline void OpenWithRightOnly(const QString &rightCode, const std::function<void()> &run)
{
    if (CheckRight(rightCode))
        run();
}
