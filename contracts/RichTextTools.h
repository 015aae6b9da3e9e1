// What both editors do to the selection of their text: typefaces, the Chinese size names,
// the eight colours, bold, italic and underline on mixed selections, alignment, and raising
// and lowering characters. The state of a selection comes from our own scan of its
// fragments, so a mixed selection is told from a uniform one.
#pragma once

#include "DorvellGlobal.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class QTextCursor;
class QTextCharFormat;

namespace dorvell {

struct FontSizeName {
    const char *name;
    double points;
};
DORVELL_EXPORT const QList<FontSizeName> &FontSizeNames(); // 初号 … 八号
DORVELL_EXPORT double FontSizePoints(const QString &name); // 0 when no such name

struct ColourItem {
    const char *key; // "C0" … "C14"
    const char *caption;
    QRgb rgb;
};
DORVELL_EXPORT const QList<ColourItem> &ColourItems();

// The typefaces offered: the screen's families, with 宋体 and the other aliased faces.
DORVELL_EXPORT QStringList ScreenFontNames();

enum class TextStyle { Bold, Italic, Underline };
// Off when the whole selection has it, otherwise on (a mixed selection becomes on).
DORVELL_EXPORT void ToggleStyle(QTextCursor &cursor, TextStyle style);
DORVELL_EXPORT bool SelectionHasStyle(const QTextCursor &cursor, TextStyle style);
DORVELL_EXPORT void AlignParagraphs(QTextCursor &cursor, Qt::Alignment alignment);
DORVELL_EXPORT void SetFontName(QTextCursor &cursor, const QString &face);
DORVELL_EXPORT void SetFontPoints(QTextCursor &cursor, double points);
DORVELL_EXPORT void SetTextColour(QTextCursor &cursor, const QColor &colour);

// The character offset from the base line in twips (positive raised).
DORVELL_EXPORT int CharOffsetTwips(const QTextCharFormat &format);
// Moves the selection's offset by twips; a selection with mixed offsets gets offset 0.
DORVELL_EXPORT void ShiftCharOffset(QTextCursor &cursor, int twips);
// The offset of the selection, or nullopt-like INT_MIN when mixed.
DORVELL_EXPORT int SelectionCharOffset(const QTextCursor &cursor, bool *mixed);

} // namespace dorvell
