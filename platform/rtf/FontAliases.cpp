/*
 * Registers substitute families with QFont for a few Chinese face names and lists those names;
 * both functions walk one table, so a row added there reaches both.
 */
#include "Rtf.h"

#include <QFont>
#include <QStringList>

namespace mv {

namespace {

struct Alias {
    const char *face;
    const char *serif; // the installed faces it stands for, best first
    const char *fallback;
};

const Alias kAliases[] = {{"宋体", "Noto Serif CJK SC", "WenQuanYi Zen Hei"},
                          {"黑体", "Noto Sans CJK SC", "WenQuanYi Zen Hei"},
                          {"楷体", "Noto Serif CJK SC", "WenQuanYi Zen Hei"},
                          {"仿宋", "Noto Serif CJK SC", "WenQuanYi Zen Hei"}};

} // namespace

void installChineseFontAliases()
{
    for (const Alias &a : kAliases) {
        const QString face = QString::fromUtf8(a.face);
        // A face that already has substitutes keeps them: a list set before this call is neither
        // extended nor reordered.
        if (QFont::substitutes(face).isEmpty())
            QFont::insertSubstitutions(face, {QString::fromLatin1(a.serif), QString::fromLatin1(a.fallback)});
    }
}

QStringList chineseFontAliases()
{
    QStringList faces;
    for (const Alias &a : kAliases)
        faces << QString::fromUtf8(a.face);
    return faces;
}

} // namespace mv
