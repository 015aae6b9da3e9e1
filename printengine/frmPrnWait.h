// The progress window "打印状态" of StartPrint: runs the page loop for the copies asked for
// as soon as it shows, and can cancel it.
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

    // The page loop; runs once per showing, whatever calls it again.
    void PageLoop();
    void cmdCancel_Click();
    void setWaitText(const QString &text);
    bool loopRan() const { return m_ran; }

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
};

} // namespace lantra
