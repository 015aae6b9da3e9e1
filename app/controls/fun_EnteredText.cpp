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
    if (!edit || edit->validator())
        return;
    edit->setValidator(new TEnteredTextValidator(edit));
    // The edit takes a cleaned text as it takes a text set, not edited; it was the user's edit
    // all the same (the grids mark their cell changed by it).
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit] { edit->setModified(true); });
}

void InstallEnteredTextCleaning()
{
    const QString name = QStringLiteral("mvEnteredTextFilter");
    if (!qApp || qApp->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new TEnteredTextFilter(qApp);
    filter->setObjectName(name);
    qApp->installEventFilter(filter);
}
