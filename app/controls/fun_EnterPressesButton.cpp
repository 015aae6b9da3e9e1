/*
 * Turns Enter into a button press or a step along a chain of widgets. Two event filters do the
 * listening: one sits on the button itself, the other on each widget of a chain, and both are
 * children of the button, so they live as long as it does. The chain filter only gathers the
 * widgets still alive and leaves the decision to StepAlongChain, which callers may also use
 * directly.
 */
#include "fun_EnterPressesButton.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {

bool isEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

class TEnterPresses : public QObject {
public:
    explicit TEnterPresses(QAbstractButton *button) : QObject(button) { button->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The type is tested first because the cast holds for key events alone.
        if (event->type() != QEvent::KeyPress || !isEnter(static_cast<QKeyEvent *>(event)))
            return false;
        auto *button = static_cast<QAbstractButton *>(watched);
        if (button->isEnabled())
            button->click();
        // Enter is used up even when the button is disabled, so the button never handles it
        // itself.
        return true;
    }
};

class TEnterChain : public QObject {
public:
    TEnterChain(const QList<QWidget *> &chain, QAbstractButton *button) : QObject(button), m_button(button)
    {
        for (QWidget *w : chain) {
            m_chain.append(w);
            w->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        // Rebuilt at each key press without the widgets destroyed since, because StepAlongChain
        // dereferences its entries unchecked.
        QList<QWidget *> chain;
        for (const QPointer<QWidget> &w : m_chain)
            if (w)
                chain.append(w.data());
        return StepAlongChain(chain, m_button.data(), qobject_cast<QWidget *>(watched), static_cast<QKeyEvent *>(event));
    }

private:
    QList<QPointer<QWidget>> m_chain;
    QPointer<QAbstractButton> m_button;
};

} // namespace

void PressOnEnter(QAbstractButton *button)
{
    new TEnterPresses(button);
}

void EnterAlongChain(const QList<QWidget *> &chain, QAbstractButton *button)
{
    if (button)
        new TEnterChain(chain, button);
}

bool StepAlongChain(const QList<QWidget *> &chain, QAbstractButton *button, QWidget *focused, const QKeyEvent *event)
{
    const int at = int(chain.indexOf(focused));
    // Shift+Enter still counts as Enter; with Ctrl or Alt the key is left alone.
    if (at < 0 || !isEnter(event) || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    for (int i = at + 1; i < chain.size(); ++i)
        if (!chain[i]->isHidden() && chain[i]->isEnabled()) {
            // As Tab enters it: a text already there is selected, so what is typed replaces it.
            chain[i]->setFocus(Qt::TabFocusReason);
            return true;
        }
    if (button && button->isEnabled())
        button->click();
    return true;
}
