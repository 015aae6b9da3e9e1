/*
 * Reads and changes the formats under a cursor, and holds the tables of size names and colours. A
 * change that is the same for the whole selection is merged in one call, which leaves the other
 * properties alone; size and offset go through mapFormats, since their values depend on each
 * fragment. Questions about a selection go through forEachFormat. ShiftCharOffset writes an offset
 * in three forms that have to agree: exact twips, RTF half-points and Qt's baseline offset.
 */
#include "RichTextTools.h"

#include "Rtf.h"
#include "mdlContract.h"

#include <QFontDatabase>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>

namespace dorvell {

namespace {

// The exact offset in twips; the RTF keeps it as half-points (\up, \dn).
constexpr int RaiseTwipsProperty = QTextFormat::UserProperty + 0x0102;

// Calls f with the format of every fragment the selection covers (the format at the caret
// for an empty selection).
void forEachFormat(const QTextCursor &cursor, const std::function<void(const QTextCharFormat &)> &f)
{
    if (!cursor.hasSelection()) {
        f(cursor.charFormat());
        return;
    }
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    const QTextDocument *doc = cursor.document();
    for (QTextBlock block = doc->findBlock(start); block.isValid() && block.position() < end; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // The first and last blocks can hold fragments outside the selection. With a selection
            // from 5 to 8, a fragment from 0 to 5 only touches it and is skipped.
            if (fragment.position() + fragment.length() <= start || fragment.position() >= end)
                continue;
            f(fragment.charFormat());
        }
    }
}

// Applies f to the format of each fragment of the selection on its own.
void mapFormats(QTextCursor &cursor, const std::function<void(QTextCharFormat &)> &f)
{
    if (!cursor.hasSelection()) {
        QTextCharFormat format = cursor.charFormat();
        f(format);
        cursor.setCharFormat(format);
        return;
    }
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    QTextDocument *doc = cursor.document();
    struct Piece {
        int from, to;
        QTextCharFormat format;
    };
    // The pieces are gathered before any is changed, because setting a format can split or join
    // fragments and upset the iterators of the walk.
    QList<Piece> pieces;
    for (QTextBlock block = doc->findBlock(start); block.isValid() && block.position() < end; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Clipped to the selection: for a selection from 3 to 8, a fragment from 0 to 5 gives
            // the piece from 3 to 5.
            const int from = qMax(start, fragment.position());
            const int to = qMin(end, fragment.position() + fragment.length());
            if (from < to)
                pieces.append({from, to, fragment.charFormat()});
        }
    }
    // Makes all the pieces one step for undo.
    cursor.beginEditBlock();
    for (Piece &p : pieces) {
        f(p.format);
        QTextCursor c(doc);
        c.setPosition(p.from);
        c.setPosition(p.to, QTextCursor::KeepAnchor);
        // Replaces the format instead of merging it, so a property that f cleared really goes
        // away. This is why each piece carries its fragment's full format.
        c.setCharFormat(p.format);
    }
    cursor.endEditBlock();
}

bool hasStyle(const QTextCharFormat &f, TextStyle style)
{
    switch (style) {
    // Semi-bold already counts as bold, so ToggleStyle turns it to normal weight.
    case TextStyle::Bold: return f.fontWeight() >= QFont::DemiBold;
    case TextStyle::Italic: return f.fontItalic();
    case TextStyle::Underline: return f.fontUnderline();
    }
    return false;
}

} // namespace

const QList<FontSizeName> &FontSizeNames()
{
    static const QList<FontSizeName> sizes = {{"初号", 42},  {"小初", 36},  {"一号", 26},  {"小一", 24}, {"二号", 22},   {"小二", 18},
                                              {"三号", 16},  {"小三", 15},  {"四号", 14},  {"小四", 12}, {"五号", 10.5}, {"小五", 9},
                                              {"六号", 7.5}, {"小六", 6.5}, {"七号", 5.5}, {"八号", 5}};
    return sizes;
}

double FontSizePoints(const QString &name)
{
    for (const FontSizeName &s : FontSizeNames())
        if (name == QString::fromUtf8(s.name))
            return s.points;
    return 0;
}

const QList<ColourItem> &ColourItems()
{
    // 白色 is the light grey the first version offered under that name.
    static const QList<ColourItem> colours = {{"C0", "黑色", qRgb(0, 0, 0)},      {"C9", "蓝色", qRgb(0, 0, 255)},
                                              {"C10", "绿色", qRgb(0, 255, 0)},   {"C11", "青色", qRgb(0, 255, 255)},
                                              {"C12", "红色", qRgb(255, 0, 0)},   {"C13", "洋红", qRgb(255, 0, 255)},
                                              {"C14", "黄色", qRgb(255, 255, 0)}, {"C7", "白色", qRgb(192, 192, 192)}};
    return colours;
}

QStringList ScreenFontNames()
{
    mv::installChineseFontAliases();
    QStringList names = mv::chineseFontAliases();
    // The aliased faces come first, and a family already in the list is not added again.
    for (const QString &family : QFontDatabase::families())
        if (!names.contains(family))
            names.append(family);
    return names;
}

bool SelectionHasStyle(const QTextCursor &cursor, TextStyle style)
{
    bool all = true;
    // Starts from true, so a selection without fragments, such as one over empty paragraphs,
    // counts as having the style.
    forEachFormat(cursor, [&](const QTextCharFormat &f) { all = all && hasStyle(f, style); });
    return all;
}

void ToggleStyle(QTextCursor &cursor, TextStyle style)
{
    const bool on = !SelectionHasStyle(cursor, style);
    QTextCharFormat f;
    switch (style) {
    case TextStyle::Bold: f.setFontWeight(on ? QFont::Bold : QFont::Normal); break;
    case TextStyle::Italic: f.setFontItalic(on); break;
    case TextStyle::Underline: f.setFontUnderline(on); break;
    }
    cursor.mergeCharFormat(f);
}

void AlignParagraphs(QTextCursor &cursor, Qt::Alignment alignment)
{
    QTextBlockFormat f;
    f.setAlignment(alignment);
    cursor.mergeBlockFormat(f);
}

void SetFontName(QTextCursor &cursor, const QString &face)
{
    // Installed here too, so that the face does not depend on ScreenFontNames having run.
    mv::installChineseFontAliases();
    QTextCharFormat f;
    f.setFontFamilies(QStringList{face});
    cursor.mergeCharFormat(f);
}

void SetFontPoints(QTextCursor &cursor, double points)
{
    // Done per fragment because each one's own raise is read and written again for the new size; a
    // single merged format could not hold different raises.
    mapFormats(cursor, [points](QTextCharFormat &f) {
        f.setFontPointSize(points);
        mv::setRtfRaise(f, mv::rtfRaise(f), points); // the offset keeps its height
    });
}

void SetTextColour(QTextCursor &cursor, const QColor &colour)
{
    QTextCharFormat f;
    f.setForeground(colour);
    cursor.mergeCharFormat(f);
}

int CharOffsetTwips(const QTextCharFormat &format)
{
    // The exact value goes before the half-points, which are coarser: 15 twips are 1.5
    // half-points, stored as 2, and would read back as 20.
    if (format.hasProperty(RaiseTwipsProperty))
        return format.intProperty(RaiseTwipsProperty);
    return mv::rtfRaise(format) * 10; // half-points
}

int SelectionCharOffset(const QTextCursor &cursor, bool *mixed)
{
    bool first = true;
    int value = 0;
    *mixed = false;
    forEachFormat(cursor, [&](const QTextCharFormat &f) {
        const int v = CharOffsetTwips(f);
        if (first)
            value = v;
        else if (v != value)
            *mixed = true;
        first = false;
    });
    // The 0 for mixed offsets looks the same as text on the base line, so callers have to test
    // mixed, which must not be null.
    return *mixed ? 0 : value;
}

void ShiftCharOffset(QTextCursor &cursor, int twips)
{
    bool mixed = false;
    const int current = SelectionCharOffset(cursor, &mixed);
    // Evenly raised text at 15 moved by 15 goes to 30; a selection holding both 15 and 30 goes to
    // 0 throughout.
    const int target = mixed ? 0 : current + twips;
    mapFormats(cursor, [target](QTextCharFormat &f) {
        // A format without a point size is reckoned at 9 points, which also keeps the division
        // below from meeting zero.
        const double points = f.fontPointSize() > 0 ? f.fontPointSize() : 9.0;
        mv::setRtfRaise(f, int(RoundHalfEven(target / 10.0)), points);
        // Back on the base line both properties are removed rather than set to 0, so
        // CharOffsetTwips falls back to the RTF raise.
        if (target == 0) {
            f.clearProperty(RaiseTwipsProperty);
            f.clearProperty(QTextFormat::TextBaselineOffset);
        } else {
            f.setProperty(RaiseTwipsProperty, target);
            // A percentage of the font size: 15 twips are 0.75 points, at 9 points about 8.33.
            f.setBaselineOffset(target / 20.0 / points * 100.0);
        }
    });
}

} // namespace dorvell
