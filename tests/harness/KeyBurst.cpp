#include "KeyBurst.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace mvtest {

namespace {

const QEvent::Type kBurstKey = QEvent::Type(QEvent::registerEventType());

// One queued key: at its turn it is pressed and released on the control with the focus.
class TQueuedKey : public QEvent {
public:
    TQueuedKey(QChar c, int *pending) : QEvent(kBurstKey), m_char(c), m_pending(pending) {}
    void deliver() const
    {
        --*m_pending;
        QWidget *target = QApplication::focusWidget();
        if (!target)
            return;
        const bool enter = m_char == QLatin1Char('\n');
        // Any other control character is Ctrl with its letter ('\x05' Ctrl+E).
        const bool ctrl = !enter && m_char.unicode() >= 1 && m_char.unicode() <= 26;
        const int key = enter ? int(Qt::Key_Return) : ctrl ? int(Qt::Key_A) + m_char.unicode() - 1 : int(m_char.toUpper().unicode());
        const QString text = enter ? QStringLiteral("\r") : QString(m_char);
        const Qt::KeyboardModifiers modifiers = ctrl ? Qt::ControlModifier : Qt::NoModifier;
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(target, &press);
        // The press may have moved the focus; the release goes where the press went only
        // while that control still has it, as a window system does.
        if (QWidget *now = QApplication::focusWidget()) {
            QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
            QCoreApplication::sendEvent(now, &release);
        }
    }

private:
    QChar m_char;
    int *m_pending;
};

class TKeyFeeder : public QObject {
public:
    bool event(QEvent *e) override
    {
        if (e->type() != kBurstKey)
            return QObject::event(e);
        static_cast<TQueuedKey *>(e)->deliver();
        return true;
    }
};

} // namespace

void TypeBurst(const QString &text)
{
    TKeyFeeder feeder;
    int pending = int(text.size());
    for (QChar c : text)
        QCoreApplication::postEvent(&feeder, new TQueuedKey(c, &pending));
    // The keys and whatever their handling queued (a lookup's continuation, a held key).
    for (int guard = 0; guard < 10000 && pending > 0; ++guard)
        QCoreApplication::processEvents();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

void TypeWithWaits(const QString &text)
{
    for (QChar c : text) {
        TypeBurst(QString(c));
        // Until a round of the loop finds nothing to do: posted events, zero timers and
        // deferred deletes handled, the next key comes to a window at rest.
        for (int guard = 0; guard < 1000; ++guard) {
            QCoreApplication::sendPostedEvents(nullptr, 0);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (!QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents))
                break;
        }
    }
}

} // namespace mvtest
