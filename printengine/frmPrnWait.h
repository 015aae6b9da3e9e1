// The progress window "打印状态" of StartPrint: prints the copies asked for as soon as it
// shows, a page per turn of its own loop, and can cancel between pages.
#pragma once

#include "LantraGlobal.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;

namespace lantra {

class frmPrn;

class LANTRA_EXPORT frmPrnWait : public QDialog {
    Q_OBJECT
public:
    explicit frmPrnWait(frmPrn *dialog);
    ~frmPrnWait() override;
    static frmPrnWait *current();

    // Starts the pages; once per showing, whatever calls it again. The window closes when
    // they are done (accepted) or cancelled (rejected).
    void PageLoop();
    void cmdCancel_Click();
    void setWaitText(const QString &text);
    bool loopRan() const { return m_ran; }

    // Closing the window while it prints cancels the print; it closes once the page in hand
    // is done.
    void done(int result) override;

    QLabel *lblWait = nullptr;
    QPushButton *cmdCancel = nullptr;

signals:
    // The progress text of each page as the renderer writes it.
    void waitTextChanged(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;

private:
    static QPointer<frmPrnWait> s_current;
    frmPrn *m_dialog;
    bool m_ran = false;
    bool m_running = false;
};

} // namespace lantra
