#include "fun_EnteredText.h"

#include "TextForm.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QValidator>
#include <algorithm>

namespace {

// An edit hands every change of its text to its validator, which may give the text back
// changed; the edit then holds the changed text, and tells of that one alone.
class TEnteredTextValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override
    {
        if (mv::isEnteredText(input))
            return Acceptable;
        const qsizetype caret = mv::enteredText(QStringView(input).left(std::clamp<qsizetype>(pos, 0, input.size()))).size();
        input = mv::enteredText(input);
        pos = int(std::min(caret, input.size()));
        return Acceptable;
    }
};

class TEnteredTextFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish)
            if (auto *edit = qobject_cast<QLineEdit *>(watched))
                CleanEnteredText(edit);
        return false;
    }
};

} // namespace

void CleanEnteredText(QLineEdit *edit)
{
    if (edit && !edit->validator())
        edit->setValidator(new TEnteredTextValidator(edit));
}

void InstallEnteredTextCleaning()
{
    if (!qApp || qApp->findChild<TEnteredTextFilter *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    qApp->installEventFilter(new TEnteredTextFilter(qApp));
}
