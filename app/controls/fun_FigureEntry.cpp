#include "fun_FigureEntry.h"

#include "MsgBox.h"
#include "fun_DecimalKind.h"
#include "fun_EnteredText.h"

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSet>
#include <QSignalBlocker>

namespace {

class TEnteringSelects : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            // A dialog or a work window opening: the edit it opens with in the focus is
            // entered. A dialog opens at every showing; a work window once.
            if (auto *frame = qobject_cast<QWidget *>(watched);
                frame && isFrame(frame) && !m_opened.contains(frame) && (qobject_cast<QDialog *>(frame) || !m_seen.contains(frame))) {
                if (!m_seen.contains(frame))
                    connect(frame, &QObject::destroyed, this, [this](QObject *gone) {
                        m_opened.remove(gone);
                        m_seen.remove(gone);
                    });
                m_opened.insert(frame);
                m_seen.insert(frame);
            }
        } else if (event->type() == QEvent::FocusIn) {
            // The window itself takes the focus first as it opens, and the focus it hands on
            // comes with the window's activation, the same reason as a return to it from a
            // message: the first widget of the frame to take it is the one entered.
            auto *widget = qobject_cast<QWidget *>(watched);
            QWidget *frame = widget ? frameOf(widget->parentWidget()) : nullptr;
            const bool opening = widget && !isFrame(widget) && frame && m_opened.remove(frame);
            if (auto *edit = qobject_cast<QLineEdit *>(watched))
                entered(edit, static_cast<QFocusEvent *>(event)->reason(), opening);
        } else if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_F2 && key->modifiers() == Qt::NoModifier)
                if (auto *edit = qobject_cast<QLineEdit *>(watched)) {
                    // Editing in place: the caret behind the value, nothing selected.
                    edit->deselect();
                    edit->setCursorPosition(int(edit->text().size()));
                    return true;
                }
        }
        return false;
    }

private:
    // The edit that had the focus last: coming back to it from its lookup list, a message or
    // another window is no entering of a value, and what was typed into it goes on.
    QPointer<QLineEdit> m_last;
    // Dialogs and work windows shown whose first focus is still to come, and the work windows
    // ever shown.
    QSet<QObject *> m_opened;
    QSet<QObject *> m_seen;

    // A dialog, a work window's frame in the work area, or a window of its own (not a popup
    // or a tip).
    static bool isFrame(const QWidget *w)
    {
        if (qobject_cast<const QDialog *>(w) || qobject_cast<const QMdiSubWindow *>(w))
            return true;
        const Qt::WindowType type = w->windowType();
        return w->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen;
    }
    static QWidget *frameOf(QWidget *w)
    {
        for (; w; w = w->parentWidget())
            if (isFrame(w))
                return w;
        return nullptr;
    }

    void entered(QLineEdit *edit, Qt::FocusReason reason, bool opening)
    {
        const bool back = m_last == edit && !opening;
        m_last = edit;
        if (back || edit->isReadOnly() || edit->text().isEmpty())
            return;
        if (opening && reason != Qt::MouseFocusReason) {
            edit->selectAll();
            return;
        }
        switch (reason) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
        case Qt::OtherFocusReason: edit->selectAll(); break;
        default: break; // a click places the caret itself; a window or popup coming back is no entering
        }
    }
};

} // namespace

void EnterEditorText(QLineEdit *editor)
{
    if (!editor)
        return;
    if (editor->text().isEmpty()) {
        editor->deselect();
        return;
    }
    editor->selectAll();
}

void ReturnToRefusedText(QLineEdit *editor)
{
    if (!editor || !editor->isVisible())
        return;
    editor->setFocus(Qt::OtherFocusReason);
    editor->selectAll();
}

bool ArrowEditsInPlace(QLineEdit *editor, int key)
{
    if (!editor || editor->isReadOnly() || (key != Qt::Key_Left && key != Qt::Key_Right) || !editor->hasSelectedText())
        return false;
    const int to = key == Qt::Key_Left ? editor->selectionStart() : editor->selectionEnd();
    editor->deselect();
    editor->setCursorPosition(to);
    return true;
}

TCellText JudgeCellText(QLineEdit *editor, const QString &placed, bool figureCell)
{
    const QString text = editor->text();
    if (text == placed)
        return TCellText::Placed;
    if (!figureCell)
        return TCellText::Typed;
    if (text.trimmed().isEmpty()) {
        // What the window puts back is no typing: no rule of the cell runs on it.
        const QSignalBlocker block(editor);
        editor->setText(placed);
        editor->selectAll();
        return TCellText::Placed;
    }
    return ReadTypedFigure(text.trimmed()) ? TCellText::Typed : TCellText::NoFigure;
}

QString NotFigureText(const QString &title, const QString &text)
{
    return title + QStringLiteral("“") + text.trimmed() + QStringLiteral("”不是数字，请重新输入！");
}

void RefuseTypedFigure(QWidget *owner, QLineEdit *editor, const QString &title)
{
    const QString text = editor ? editor->text() : QString();
    mv::messageBox(NotFigureText(title, text), QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONINFORMATION, owner);
    ReturnToRefusedText(editor);
}

void InstallEnteringSelects()
{
    InstallApplicationFilterOnce(QStringLiteral("mvEnteringSelects"), [] { return new TEnteringSelects(qApp); });
}
