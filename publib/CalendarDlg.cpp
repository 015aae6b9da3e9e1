#include "CalendarDlg.h"

#include "DialogUnits.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QStyle>
#include <QTextCharFormat>

namespace quarnpub {

CCalendarDlg::CCalendarDlg(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("日历"));
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    setFont(dialogFont());
    const DialogUnits du(font());
    setFixedSize(du.size(177, 85));

    m_calendar = new QCalendarWidget(this);
    m_calendar->setGeometry(0, 0, width(), height());
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Neither a today mark nor a today line: today looks like any other day.
    m_calendar->setDateTextFormat(QDate::currentDate(), QTextCharFormat());
    // Enter closes with OK, wherever the focus is inside the calendar; clicking a day
    // only selects it.
    const QList<QWidget *> parts = m_calendar->findChildren<QWidget *>();
    for (QWidget *w : parts)
        w->installEventFilter(this);
    m_calendar->installEventFilter(this);
    installEventFilter(this);
}

bool CCalendarDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quarnpub
