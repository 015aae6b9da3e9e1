#include "fun_StationNumberNotice.h"

#include "HeldKey.h"
#include "frm_BillEntryWindow.h"
#include "var_GlobeUnit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

namespace {

// Closes the notice at the first key that reaches the window or one of its controls, and lets
// the key go on; and keeps it beside the window, clear of the head, as the window is placed,
// moved or sized (an entry window takes its place in the work area after it is first shown).
// It lives as long as the notice.
class TNoticeCloser : public QObject {
public:
    TNoticeCloser(QMessageBox *notice, QWidget *window, const QRect &head)
        : QObject(notice), m_notice(notice), m_window(window), m_head(head)
    {
        qApp->installEventFilter(this);
        place();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_window)
            return false;
        auto *target = qobject_cast<QWidget *>(watched);
        const QEvent::Type type = event->type();
        if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) && target && target != m_notice
            && (target == m_window || target->isAncestorOf(m_window)))
            place();
        if (type == QEvent::Paint && target == m_notice)
            m_shown = true;
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return false;
        const bool toNotice = target && (target == m_notice || m_notice->isAncestorOf(target));
        // Enter, Esc or Space pressed once the notice is on the screen is the user's answer to
        // it, as to any message: it closes the notice and nothing else, and the focus stays on
        // the number the notice asks for (Esc would close the window, Enter leave the number).
        // Keys typed before it could be read (before it was drawn) go on as typed.
        if (type == QEvent::KeyPress && m_shown && (toNotice || (target && m_window->isAncestorOf(target)))
            && AnswersNotice(static_cast<QKeyEvent *>(event))) {
            qApp->removeEventFilter(this);
            m_notice->close();
            return true;
        }
        // A key the window system hands to the notice itself (it never asks for the keyboard,
        // but a window manager may give it) is the window's, typed on.
        if (toNotice) {
            QWidget *control = m_window->focusWidget() ? m_window->focusWidget() : m_window.data();
            const mv::HeldKey key = mv::HeldKey::of(static_cast<QKeyEvent *>(event));
            qApp->removeEventFilter(this);
            m_notice->close();
            key.sendTo(control);
            return true;
        }
        if (type == QEvent::KeyPress && target && (target == m_window || m_window->isAncestorOf(target))) {
            qApp->removeEventFilter(this);
            m_notice->close();
        }
        return false;
    }

private:
    void place()
    {
        // Its frame (a title bar over the box) is not known before it is shown: room for one.
        constexpr int titleBar = 32;
        m_notice->adjustSize();
        const QRect windowRect(m_window->mapToGlobal(QPoint(0, 0)), m_window->size());
        const QRect kept = m_head.isValid() ? QRect(m_window->mapToGlobal(m_head.topLeft()), m_head.size()) : windowRect;
        const QRect screen = m_window->screen() ? m_window->screen()->availableGeometry() : windowRect;
        m_notice->move(StationNoticePlace(windowRect, kept, m_notice->size() + QSize(0, titleBar), screen));
    }

    static bool AnswersNotice(const QKeyEvent *key)
    {
        const int k = key->key();
        return (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape || k == Qt::Key_Space)
               && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    }

    QMessageBox *m_notice;
    QPointer<QWidget> m_window;
    QRect m_head;
    // Drawn on the screen: a key from now on may be the user's answer to it.
    bool m_shown = false;
};

} // namespace

bool StationNumberNoticeDue(const QString &firstNumber)
{
    return (g_iDatabaseKind == 1 || TBillEntryWindow::s_stationNoticeOnAnyDatabase) && firstNumber == QLatin1String("00000001");
}

QPoint StationNoticePlace(const QRect &windowRect, const QRect &head, const QSize &size, const QRect &screen)
{
    constexpr int gap = 8;
    for (const QPoint &beside :
         {QPoint(windowRect.right() + 1 + gap, windowRect.top()), QPoint(windowRect.left() - gap - size.width(), windowRect.top())}) {
        if (screen.contains(QRect(beside, size)))
            return beside;
    }
    // No room beside the window: under the head fields, over the lines that are still to come.
    const int x = qBound(screen.left(), head.left() + (head.width() - size.width()) / 2,
                         qMax(screen.left(), screen.right() + 1 - size.width()));
    const int y = qBound(screen.top(), head.bottom() + 1 + gap, qMax(screen.top(), screen.bottom() + 1 - size.height()));
    return QPoint(x, y);
}

void ShowStationNumberNotice(QWidget *window, const QRect &head)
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
    if (window)
        new TNoticeCloser(box, window, head);
    box->show();
}
