// The four ways the maintenance commands open their windows. Every maintenance window is a
// modal dialog; the openers differ in who writes the operation log and when a window is
// made.
//
//   A  log around the modal call: rights check, log entry, the window (made when its
//      program-wide variable is empty), shown modally, log exit when the call returns.
//   B  the window logs its exit: rights check; when the variable is empty the window is
//      made and the entry logged; shown modally; the window's close writes the exit for the
//      right code its caption has in TbQx (LogWindowExit).
//   C  one window per call: rights check, log entry, a new window shown modally and freed
//      (also when the call throws), log exit.
//   D  no right, no log: the window (made when the variable is empty) shown modally.
//
// A refused rights check ends the command before any window or log row. The windows of A and
// B free themselves when they close; the openers free one a modal seam left open.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>

using TDialogSource = std::function<QDialog *()>;

void RunLoggedAroundModal(const QString &rightCode, const TDialogSource &window);
void RunWindowLogsExit(const QString &rightCode, const TDialogSource &existing, const TDialogSource &create);
void RunOnePerCall(const QString &rightCode, const TDialogSource &create);
void RunWithoutRight(const TDialogSource &window);

// Pattern B's close: the exit time for the right code of the window's caption.
void LogWindowExit(const QWidget *window);

// A window of pattern B. Every way it closes (the close box, "退出", Esc, its own close after
// a run) ends in done(), so that is where its FormClose writes the exit time, once.
class TLogsExitDialog : public QDialog {
public:
    using QDialog::QDialog;
    void done(int result) override;

protected:
    virtual void FormClose();

private:
    bool m_closed = false;
};

template <class Form>
void OpenLoggedAroundModal(const QString &rightCode, QPointer<Form> &holder)
{
    RunLoggedAroundModal(rightCode, [&holder]() -> QDialog * {
        if (!holder)
            holder = new Form(nullptr);
        return holder.data();
    });
}

template <class Form>
void OpenWindowLogsExit(const QString &rightCode, QPointer<Form> &holder)
{
    RunWindowLogsExit(
        rightCode, [&holder]() -> QDialog * { return holder.data(); }, [&holder]() -> QDialog * { return holder = new Form(nullptr); });
}

template <class Form>
void OpenOnePerCall(const QString &rightCode)
{
    RunOnePerCall(rightCode, []() -> QDialog * { return new Form(nullptr); });
}

template <class Form>
void OpenWithoutRight(QPointer<Form> &holder)
{
    RunWithoutRight([&holder]() -> QDialog * {
        if (!holder)
            holder = new Form(nullptr);
        return holder.data();
    });
}
