// A month calendar in a small modal window.
#pragma once

#include <QDialog>

class QCalendarWidget;

namespace quarnpub {

class CCalendarDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 1012, IDC_CALENDAR = 1020 };

    explicit CCalendarDlg(QWidget *owner = nullptr);
    QCalendarWidget *calendar() const { return m_calendar; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCalendarWidget *m_calendar = nullptr;
};

} // namespace quarnpub
