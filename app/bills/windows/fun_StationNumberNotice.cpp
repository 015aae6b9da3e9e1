#include "fun_StationNumberNotice.h"

#include "frm_BillEntryWindow.h"
#include "var_GlobeUnit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>

namespace {

// Closes the notice at the first key that reaches the window or one of its controls, and lets
// the key go on. It lives as long as the notice.
class TNoticeCloser : public QObject {
public:
    TNoticeCloser(QMessageBox *notice, QWidget *window) : QObject(notice), m_notice(notice), m_window(window)
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !m_window)
            return false;
        auto *target = qobject_cast<QWidget *>(watched);
        if (target && (target == m_window || m_window->isAncestorOf(target))) {
            qApp->removeEventFilter(this);
            m_notice->close();
        }
        return false;
    }

private:
    QMessageBox *m_notice;
    QPointer<QWidget> m_window;
};

} // namespace

bool StationNumberNoticeDue(const QString &firstNumber)
{
    return (g_iDatabaseKind == 1 || TBillEntryWindow::s_stationNoticeOnAnyDatabase) && firstNumber == QLatin1String("00000001");
}

void ShowStationNumberNotice(QWidget *window)
{
    auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("提示"),
                                QStringLiteral("为了保证网络上各站点的单据号不重复，\r\n请各站点自己设定单据号!"), QMessageBox::Ok, window);
    box->setObjectName(QStringLiteral("StationNumberNotice"));
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    box->setFocusPolicy(Qt::NoFocus);
    for (QAbstractButton *b : box->buttons())
        b->setFocusPolicy(Qt::NoFocus);
    new TNoticeCloser(box, window);
    box->show();
}
