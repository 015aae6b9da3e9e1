#include "KeyBurst.h"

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
        const int key = enter ? int(Qt::Key_Return) : int(m_char.toUpper().unicode());
        const QString text = enter ? QStringLiteral("\r") : QString(m_char);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(target, &press);
        // The press may have moved the focus; the release goes where the press went only
        // while that control still has it, as a window system does.
        if (QWidget *now = QApplication::focusWidget()) {
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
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
    for (QChar c : text)
        TypeBurst(QString(c));
}

} // namespace mvtest
