#include "KeyBurst.h"

#include "HeldKey.h"
#include "KeysAhead.h"
#include "MsgBox.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <QKeyEvent>
#include <QWidget>

namespace mvtest {

namespace {

const QEvent::Type kBurstKey = QEvent::Type(QEvent::registerEventType());

// The key a character of a typed text stands for: '\n' Enter, '\x1b' Escape, another control
// character Ctrl with its letter ('\x05' Ctrl+E), any other character the key that types it.
mv::HeldKey keyOf(QChar c, QEvent::Type type)
{
    mv::HeldKey key;
    key.type = type;
    if (c == QLatin1Char('\n')) {
        key.key = Qt::Key_Return;
        key.text = QStringLiteral("\r");
    } else if (c == QLatin1Char('\x1b')) {
        key.key = Qt::Key_Escape;
        key.text = QString(c);
    } else if (c.unicode() >= 1 && c.unicode() <= 26) {
        key.key = int(Qt::Key_A) + c.unicode() - 1;
        key.modifiers = Qt::ControlModifier;
        key.text = QString(c);
    } else {
        key.key = int(c.toUpper().unicode());
        key.text = QString(c);
    }
    return key;
}

// The keys of a text, {Name} read by its name.
QList<mv::HeldKey> keysOf(const QString &text)
{
    QList<mv::HeldKey> keys;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('{')) {
            const int end = int(text.indexOf(QLatin1Char('}'), i));
            const QKeyCombination named = QKeySequence::fromString(text.mid(i + 1, end - i - 1))[0];
            mv::HeldKey key;
            key.key = named.key();
            key.modifiers = named.keyboardModifiers();
            keys << key;
            i = end;
            continue;
        }
        keys << keyOf(text[i], QEvent::KeyPress);
    }
    return keys;
}

// A key queued before the loop runs, handled at its turn.
class TQueuedKey : public QEvent {
public:
    explicit TQueuedKey(int *pending) : QEvent(kBurstKey), m_pending(pending) {}
    void deliver() const
    {
        --*m_pending;
        arrive();
    }

protected:
    virtual void arrive() const = 0;

private:
    int *m_pending;
};

// Pressed and released on the control with the focus at its turn.
class TFocusKey : public TQueuedKey {
public:
    TFocusKey(QChar c, int *pending) : TQueuedKey(pending), m_char(c) {}

protected:
    void arrive() const override
    {
        QWidget *target = QApplication::focusWidget();
        if (!target)
            return;
        const mv::HeldKey press = keyOf(m_char, QEvent::KeyPress);
        press.sendTo(target);
        // The press may have moved the focus; the release goes where the press went only
        // while that control still has it, as a window system does.
        if (QWidget *now = QApplication::focusWidget())
            keyOf(m_char, QEvent::KeyRelease).sendTo(now);
    }

private:
    QChar m_char;
};

// A press or release the window system hands on at its turn: to the window it takes for
// focused, through the program's watch of its keys, else by Qt's own way in.
class TWindowSystemKey : public TQueuedKey {
public:
    TWindowSystemKey(const mv::HeldKey &key, int *pending) : TQueuedKey(pending), m_key(key) {}

protected:
    void arrive() const override
    {
        QWindow *target = QGuiApplication::focusWindow();
        if (!mv::OfferKeyAhead(target, m_key))
            mv::HandKeyIn(target, m_key);
    }

private:
    mv::HeldKey m_key;
};

// Once every key is in and none waits to go on: a box still up is read and closed, and the
// typing ends.
const QEvent::Type kTypedIn = QEvent::Type(QEvent::registerEventType());

class TKeyFeeder : public QObject {
public:
    TKeyFeeder(const int *pending, QStringList *leftUp) : m_pending(pending), m_leftUp(leftUp) {}
    bool m_done = false;

    bool event(QEvent *e) override
    {
        if (e->type() == kBurstKey) {
            static_cast<TQueuedKey *>(e)->deliver();
            return true;
        }
        if (e->type() != kTypedIn)
            return QObject::event(e);
        if (*m_pending > 0 || mv::KeysAheadWaiting()) {
            // Looked at again once the loop has turned (the keys ahead go on from timers too).
            QTimer::singleShot(1, this, [this] { QCoreApplication::postEvent(this, new QEvent(kTypedIn)); });
            return true;
        }
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            m_leftUp->append(box ? box->text() : dialog->windowTitle());
            dialog->done(QDialog::Rejected);
            QCoreApplication::postEvent(this, new QEvent(kTypedIn));
            return true;
        }
        m_done = true;
        return true;
    }

private:
    const int *m_pending;
    QStringList *m_leftUp;
};

} // namespace

QStringList TypeAhead(const QString &keys)
{
    // No answerer: the dialogs are the program's own, shown and typed into.
    const mv::DialogAnswerer answerer = mv::setDialogAnswerer({});
    QStringList leftUp;
    int pending = 0;
    TKeyFeeder feeder(&pending, &leftUp);
    for (const mv::HeldKey &press : keysOf(keys)) {
        mv::HeldKey release = press;
        release.type = QEvent::KeyRelease;
        for (const mv::HeldKey &k : {press, release}) {
            ++pending;
            QCoreApplication::postEvent(&feeder, new TWindowSystemKey(k, &pending));
        }
    }
    QCoreApplication::postEvent(&feeder, new QEvent(kTypedIn));
    for (int guard = 0; guard < 100000 && !feeder.m_done; ++guard)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    mv::setDialogAnswerer(answerer);
    return leftUp;
}

void TypeBurst(const QString &text)
{
    TKeyFeeder feeder(nullptr, nullptr);
    int pending = int(text.size());
    for (QChar c : text)
        QCoreApplication::postEvent(&feeder, new TFocusKey(c, &pending));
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
