#include "fun_EnteredText.h"

#include "TextForm.h"
#include "fun_FigureEntry.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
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
        if (!mv::isEnteredText(input)) {
            const qsizetype caret = mv::enteredText(QStringView(input).left(std::clamp<qsizetype>(pos, 0, input.size()))).size();
            input = mv::enteredText(input);
            pos = int(std::min(caret, input.size()));
        }
        return m_rule ? m_rule->validate(input, pos) : Acceptable;
    }
    void setRule(const QRegularExpression &rule)
    {
        if (!m_rule)
            m_rule = new QRegularExpressionValidator(this);
        m_rule->setRegularExpression(rule);
    }

private:
    QRegularExpressionValidator *m_rule = nullptr;
};

TEnteredTextValidator *installCleaning(QLineEdit *edit)
{
    auto *cleaning = new TEnteredTextValidator(edit);
    edit->setValidator(cleaning);
    // The edit takes a cleaned text as it takes a text set, not edited; it was the user's edit
    // all the same (the grids mark their cell changed by it).
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit] { edit->setModified(true); });
    return cleaning;
}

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
    installCleaning(edit);
}

void CleanEnteredText(QLineEdit *edit, const QRegularExpression &rule)
{
    if (!edit)
        return;
    auto *current = const_cast<QValidator *>(edit->validator());
    auto *cleaning = dynamic_cast<TEnteredTextValidator *>(current);
    if (!cleaning) {
        // A plain rule set before gives way to the cleaning one that holds the rule too.
        if (current && current->parent() == edit)
            delete current;
        cleaning = installCleaning(edit);
    }
    cleaning->setRule(rule);
}

void InstallApplicationFilterOnce(const QString &name, const std::function<QObject *()> &make)
{
    if (!qApp || qApp->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return;
    QObject *filter = make();
    filter->setObjectName(name);
    qApp->installEventFilter(filter);
}

void InstallEnteredTextCleaning()
{
    InstallApplicationFilterOnce(QStringLiteral("mvEnteredTextFilter"), [] { return new TEnteredTextFilter(qApp); });
    InstallEnteringSelects();
}
