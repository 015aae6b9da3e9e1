#include "KeysAhead.h"

#include "KeysAheadNative.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <optional>

// Qt's entry for a key from the window system, the one its test library hands keys in by
// (declared in <QtTest/qtestkeyboard.h>): a key handed on takes Qt's whole way in, its
// shortcuts and an open list among it.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow *w, QEvent::Type t, int k, Qt::KeyboardModifiers mods, const QString &text, bool autorep,
                                    ushort count);

namespace mv {

namespace {

const char *const kRefusal = "mvRefusal";

// A key Qt delivers that may open a dialog or a window before the keys after it arrive.
bool mayStartSomething(const HeldKey &key)
{
    if (key.type != QEvent::KeyPress)
        return false;
    if (key.modifiers & (Qt::ControlModifier | Qt::AltModifier))
        return true;
    return key.text.isEmpty() || !key.text.at(0).isPrint();
}

QWindow *topLevel(QWindow *window)
{
    while (window && window->parent())
        window = window->parent();
    return window;
}

class TKeysAhead : public QObject {
public:
    static TKeysAhead &instance()
    {
        static QPointer<TKeysAhead> one;
        if (!one) {
            one = new TKeysAhead;
            one->setParent(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(one);
        }
        return *one;
    }

    bool offer(QWindow *target, const HeldKey &key)
    {
        expireWaits();
        m_inRun = m_lastKey.isValid() && !m_lastKey.hasExpired(kRunGapMs);
        m_lastKey.start();
        const bool lost = !target || !target->isVisible() || ModalKeepingKeysFrom(target);
        if (m_held.isEmpty() && m_waits.isEmpty() && m_holds == 0 && !lost) {
            if (mayStartSomething(key)) {
                TWait wait{key.key, {}};
                wait.since.start();
                m_waits.append(wait);
            }
            return false;
        }
        m_held.append(key);
        schedule();
        return true;
    }

    bool waiting() const { return !m_held.isEmpty() || !m_waits.isEmpty(); }

    bool holdsText() const
    {
        return std::any_of(m_held.begin(), m_held.end(), [](const HeldKey &key) { return key.type == QEvent::KeyPress && TypesText(key); });
    }

    void hold() { ++m_holds; }

    void release()
    {
        if (m_holds > 0 && --m_holds == 0)
            schedule();
    }

    void keep(const HeldKey &key)
    {
        m_held.append(key);
        schedule();
    }

    void keepBefore(const QList<HeldKey> &keys)
    {
        m_held = keys + m_held;
        schedule();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt delivering a key that the window system handed it: the keys after it go on.
        const QEvent::Type type = event->type();
        if (m_handingOn) {
            // The key handed on here reaches its window (or its shortcut) before anything it
            // starts: what follows is the window system's again.
            if (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::Shortcut)
                m_handingOn = false;
            return false;
        }
        const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
        if (key && m_inRun && !m_lastKey.hasExpired(kRunGapMs) && event->spontaneous() && watched->isWindowType()) {
            // A refusal takes none of the keys of a run typed on before it was read: a key the
            // window system handed in less than a moment after the one before is dropped there
            // too.
            QWidget *modal = QApplication::activeModalWidget();
            if (IsRefusal(modal) && modal->windowHandle() == watched)
                return true;
        }
        if (m_waits.isEmpty())
            return false;
        if (type == QEvent::InputMethod) {
            // An input method took the key to compose with.
            m_waits.clear();
            schedule();
        } else if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride) && event->spontaneous() && watched->isWindowType()) {
            const int code = static_cast<QKeyEvent *>(event)->key();
            for (int i = 0; i < m_waits.size(); ++i)
                if (m_waits[i].key == code) {
                    m_waits.removeAt(i);
                    break;
                }
            if (m_waits.isEmpty())
                schedule();
        }
        return false;
    }

private:
    struct TWait {
        int key;
        QElapsedTimer since;
    };

    // A key waited for that Qt never delivered (it went elsewhere than expected), or a key
    // that finds no window to take it: after this long the keys go on all the same.
    static constexpr int kWaitLimitMs = 1000;
    // How soon to look again meanwhile.
    static constexpr int kWaitStepMs = 2;
    // Keys closer together than this are one run, typed on without reading the screen.
    static constexpr int kRunGapMs = 500;

    void expireWaits()
    {
        while (!m_waits.isEmpty() && m_waits.first().since.hasExpired(kWaitLimitMs))
            m_waits.removeFirst();
    }

    void schedule()
    {
        if (m_scheduled || m_held.isEmpty() || m_holds > 0)
            return;
        m_scheduled = true;
        QMetaObject::invokeMethod(
            this, [this] { handOnNext(); }, Qt::QueuedConnection);
    }

    void handOnNext()
    {
        m_scheduled = false;
        expireWaits();
        if (m_held.isEmpty() || m_holds > 0)
            return;
        const std::optional<QWindow *> window = m_waits.isEmpty() ? destination() : std::nullopt;
        if (!window) {
            // Qt has yet to deliver a key before it, or no window is there to take it yet: look
            // again shortly. A key that finds no window for too long goes nowhere, as it would
            // have.
            if (!m_waits.isEmpty() || !m_homeless.isValid() || !m_homeless.hasExpired(kWaitLimitMs)) {
                if (m_waits.isEmpty() && !m_homeless.isValid())
                    m_homeless.start();
                m_scheduled = true;
                QTimer::singleShot(kWaitStepMs, this, [this] { handOnNext(); });
                return;
            }
        }
        m_homeless.invalidate();
        const HeldKey key = m_held.takeFirst();
        // The next goes on from the loop of a dialog this key may open.
        schedule();
        if (window && *window) {
            m_handingOn = true;
            HandKeyIn(*window, key);
            m_handingOn = false;
        }
    }

    // Where the key would go typed slowly, now: the modal dialog that is up, else the window
    // that is active (to its control with the focus, or its open list); nullptr when it is to
    // be dropped (a refusal is up). None yet while no window that is shown is active (a dialog
    // has just gone, and the window under it has not come back) or the modal dialog is going.
    static std::optional<QWindow *> destination()
    {
        QWidget *active = QApplication::activeWindow();
        QWindow *window = active && active->isVisible() ? active->windowHandle() : nullptr;
        if (QWindow *focus = QGuiApplication::focusWindow(); !window && focus && focus->isVisible())
            window = focus;
        if (!window)
            return std::nullopt;
        // A key held is one typed ahead: a refusal takes none, whether it has the keyboard or
        // keeps the window under it from the keys.
        QWidget *dialog = QApplication::activeModalWidget();
        if (IsRefusal(dialog) && (dialog->windowHandle() == window || ModalKeepingKeysFrom(window)))
            return nullptr;
        if (!ModalKeepingKeysFrom(window))
            return window;
        // A dialog on its way out (hidden, not yet let go of as the modal one): not yet.
        if (!dialog || !dialog->isVisible() || !dialog->windowHandle())
            return std::nullopt;
        // The dialog takes the keyboard now, not as the window system gets round to it: its
        // control is entered (and what it holds selected) before the keys, not over them.
        if (QApplication::activeWindow() != dialog)
            QApplication::setActiveWindow(dialog);
        KeyControl(dialog);
        return dialog->windowHandle();
    }

    QList<HeldKey> m_held;
    QList<TWait> m_waits;
    QElapsedTimer m_homeless; // since when the first key held has found no window to take it
    QElapsedTimer m_lastKey;  // since the last key the window system handed in
    bool m_inRun = false;     // that key came less than kRunGapMs after the one before
    int m_holds = 0;
    bool m_scheduled = false;
    bool m_handingOn = false; // a key held is on its way in: not one Qt was left to deliver
};

} // namespace

QWindow *ModalKeepingKeysFrom(QWindow *window)
{
    QWindow *modal = QGuiApplication::modalWindow();
    window = topLevel(window);
    if (!modal || !window)
        return nullptr;
    // The modal window itself, and the windows over it (its own dialogs and lists).
    for (QWindow *w = window; w; w = w->transientParent())
        if (w == modal)
            return nullptr;
    if (modal->modality() == Qt::WindowModal) {
        // It keeps the keys only from the windows it stands over.
        for (QWindow *w = modal->transientParent(); w; w = w->transientParent())
            if (topLevel(w) == window)
                return modal;
        return nullptr;
    }
    return modal;
}

bool OfferKeyAhead(QWindow *target, const HeldKey &key)
{
    return TKeysAhead::instance().offer(target, key);
}

void HandKeyIn(QWindow *window, const HeldKey &key)
{
    if (window)
        qt_handleKeyEvent(window, key.type, key.key, key.modifiers, key.text, key.autoRepeat, key.count);
}

bool KeysAheadWaiting()
{
    return TKeysAhead::instance().waiting();
}

bool KeysAheadTypeText()
{
    return TKeysAhead::instance().holdsText();
}

bool TypesText(const HeldKey &key)
{
    return !(key.modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && !key.text.isEmpty() && key.text.at(0).isPrint()
           && !key.text.at(0).isSpace();
}

void HoldKeysAhead()
{
    TKeysAhead::instance().hold();
}

void ReleaseKeysAhead()
{
    TKeysAhead::instance().release();
}

void HoldKeyAhead(const HeldKey &key)
{
    TKeysAhead::instance().keep(key);
}

void HoldKeysTypedBefore(const QList<HeldKey> &keys)
{
    if (!keys.isEmpty())
        TKeysAhead::instance().keepBefore(keys);
}

void PassKeyboardBack(QWidget *dialog, QWidget *owner)
{
    if (!dialog || !owner || !owner->isVisible() || !dialog->windowHandle())
        return;
    if (QGuiApplication::focusWindow() != dialog->windowHandle() && QApplication::activeWindow() != dialog)
        return;
    NativePassKeyboard(owner->windowHandle());
}

void InstallKeysAhead()
{
    TKeysAhead::instance();
    InstallNativeKeysAhead();
}

void MarkRefusal(QWidget *dialog)
{
    if (dialog)
        dialog->setProperty(kRefusal, true);
}

bool IsRefusal(const QWidget *dialog)
{
    return dialog && dialog->property(kRefusal).toBool();
}

} // namespace mv
