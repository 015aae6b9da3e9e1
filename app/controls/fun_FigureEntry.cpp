#include "fun_FigureEntry.h"

#include "MsgBox.h"

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSet>

namespace {

class TEnteringSelects : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            // A dialog opening: the edit it opens with in the focus is entered.
            if (auto *dialog = qobject_cast<QDialog *>(watched); dialog && !m_opened.contains(dialog)) {
                m_opened.insert(dialog);
                connect(dialog, &QObject::destroyed, this, [this](QObject *gone) { m_opened.remove(gone); });
            }
        } else if (event->type() == QEvent::FocusIn) {
            // The window itself takes the focus first as it opens; the widget it hands it to
            // is the one entered.
            auto *widget = qobject_cast<QWidget *>(watched);
            const bool opening = widget && !widget->isWindow() && m_opened.remove(widget->window());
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
    // Dialogs shown whose first focus is still to come (its reason is the window's
    // activation, the same as a return to it from a message).
    QSet<QObject *> m_opened;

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

QString NotFigureText(const QString &title, const QString &text)
{
    return title + QStringLiteral("“") + text.trimmed() + QStringLiteral("”不是数字，请重新输入！");
}

void RefuseTypedFigure(QWidget *owner, QLineEdit *editor, const QString &title)
{
    const QString text = editor ? editor->text() : QString();
    mv::messageBox(NotFigureText(title, text), QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONINFORMATION, owner);
    if (editor && editor->isVisible()) {
        editor->setFocus(Qt::OtherFocusReason);
        editor->selectAll();
    }
}

void InstallEnteringSelects()
{
    const QString name = QStringLiteral("mvEnteringSelects");
    if (!qApp || qApp->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new TEnteringSelects(qApp);
    filter->setObjectName(name);
    qApp->installEventFilter(filter);
}
