#include "fun_OpenerPatterns.h"

#include "MsgBox.h"
#include "fun_ErrorDisplay.h"
#include "fun_SQLPublic.h"
#include "fun_UserMessages.h"
#include "dmd_DataModule.h"

#include <memory>

namespace {

// Shows the window modally; a window that frees itself on close is gone afterwards, and one
// the modal seam answered without closing it is freed here, so the next call makes a new one.
void showModalOnce(QDialog *window)
{
    QPointer<QDialog> guard(window);
    // A close takes the attribute away while it schedules the deletion, so it is read first.
    const bool freesItself = window->testAttribute(Qt::WA_DeleteOnClose);
    mv::execDialog(window);
    if (guard && freesItself)
        delete guard.data();
}

} // namespace

void RunLoggedAroundModal(const QString &rightCode, const TDialogSource &window)
{
    if (!CheckRight(rightCode))
        return;
    LogFunctionEnter(MainConnection(), rightCode);
    showModalOnce(window());
    LogFunctionExit(MainConnection(), rightCode);
}

void RunWindowLogsExit(const QString &rightCode, const TDialogSource &existing, const TDialogSource &create)
{
    if (!CheckRight(rightCode))
        return;
    QDialog *window = existing();
    if (!window) {
        window = create();
        LogFunctionEnter(MainConnection(), rightCode);
    }
    showModalOnce(window);
}

void RunOnePerCall(const QString &rightCode, const TDialogSource &create)
{
    if (!CheckRight(rightCode))
        return;
    LogFunctionEnter(MainConnection(), rightCode);
    {
        std::unique_ptr<QDialog> window(create());
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        mv::execDialog(window.get());
    }
    LogFunctionExit(MainConnection(), rightCode);
}

void RunWithoutRight(const TDialogSource &window)
{
    showModalOnce(window());
}

void LogWindowExit(const QWidget *window)
{
    LogFunctionExit(MainConnection(), GetRightCodeByName(MainConnection(), window->windowTitle().trimmed()));
}

void TLogsExitDialog::done(int result)
{
    if (!m_closed) {
        m_closed = true;
        GuardedCall([this] { FormClose(); }, this);
    }
    QDialog::done(result);
}

void TLogsExitDialog::FormClose()
{
    LogWindowExit(this);
}
