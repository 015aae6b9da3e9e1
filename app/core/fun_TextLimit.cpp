#include "fun_TextLimit.h"

#include "TextForm.h"

bool TextTooLong(const QString &text, int width)
{
    // A stored text has no more characters than the text has units: a short one needs no count.
    return text.size() > width && mv::storedLength(text) > width;
}

void TTooLongTexts::check(const QString &caption, int line, const QString &text, int width)
{
    if (!TextTooLong(text, width))
        return;
    const QString where = line > 0 ? QStringLiteral("第%1行%2").arg(line).arg(caption) : caption;
    const QString words = where + QStringLiteral("的内容超过%1个字符").arg(width);
    // A head's text stands on every line that carries it: said once.
    if (line > 0 || !m_words.contains(words))
        m_words << words;
}

QString TTooLongTexts::refusal() const
{
    return m_words.isEmpty() ? QString() : QStringLiteral("以下内容太长，不能保存：\n") + m_words.join(QLatin1Char('\n'));
}
