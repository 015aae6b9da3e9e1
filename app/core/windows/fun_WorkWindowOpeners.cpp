#include "fun_WorkWindowOpeners.h"

#include "MsgBox.h"

void RunModalWindow(QDialog *window)
{
    // A window that frees itself when it closes is gone afterwards; the guard tells.
    QPointer<QDialog> guard(window);
    try {
        mv::execDialog(window);
    } catch (...) {
        delete guard.data();
        throw;
    }
    delete guard.data();
}
