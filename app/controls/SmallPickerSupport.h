// What the small dialogs of bill entry share: their edits put the caret after the last
// character whenever they receive the focus.
#pragma once

#include <QEvent>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QTimer>

class TCaretAtEnd : public QObject {
public:
    explicit TCaretAtEnd(QLineEdit *edit) : QObject(edit) { edit->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn) {
            // The edit selects its text on a tab into it after this filter ran; the caret
            // goes to the end once that is done.
            QPointer<QLineEdit> edit(static_cast<QLineEdit *>(watched));
            QTimer::singleShot(0, edit, [edit] {
                if (edit) {
                    edit->deselect();
                    edit->end(false);
                }
            });
        }
        return false;
    }
};

inline void KeepCaretAtEnd(QLineEdit *edit)
{
    new TCaretAtEnd(edit);
}
