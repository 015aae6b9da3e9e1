/*
 * Turns a text document into RTF bytes by walking its blocks twice. The first walk gathers the
 * font families and foreground colours of the fragments and numbers them; the header writes both
 * tables, and the second walk refers to them by number. Both walks must derive family and colour
 * in the same way, or a lookup would miss and fall to index 0. Font names and body text share one
 * path, appendText to appendChar, so both are escaped alike.
 */
#include "Rtf.h"

#include "Gbk.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFragment>

#include <charconv>
#include <cmath>

namespace mv {

namespace {

// Looks at the first family alone; an empty list or an empty first name gives the fallback.
QString familyOf(const QTextCharFormat &format, const QString &fallback)
{
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    return fallback;
}

// The two fallback characters after \uN: the character's GBK bytes as \'hh, "?" for
// what GBK lacks. Kept per character, as a contract repeats few thousand characters.
const QByteArray &gbkFallback(char16_t u)
{
    // Shared by all calls without a lock, so documents must not be converted on two threads at
    // once.
    static QHash<char16_t, QByteArray> cache;
    auto it = cache.constFind(u);
    if (it != cache.constEnd())
        return *it;
    QByteArray fallback;
    if (!QChar::isSurrogate(u)) {
        const QByteArray gbk = toGbk(QString(QChar(u)));
        // A lone "?" is taken as "not in GBK". A real question mark does not get here, as
        // appendChar writes printable ASCII itself.
        if (gbk != "?")
            fallback = gbk;
    }
    QByteArray written;
    for (char b : fallback)
        written += "\\'" + QByteArray::number(uchar(b), 16).rightJustified(2, '0');
    for (qsizetype k = fallback.size(); k < 2; ++k)
        written += '?';
    // The reference points into the hash and may not survive the next insertion, so use it at
    // once.
    return *cache.insert(u, written);
}

// One character of text: ASCII as it stands (the three RTF specials escaped), everything
// else as \uN with its GBK bytes as the two-character fallback (\uc2 is set once).
void appendChar(QByteArray &out, char16_t u)
{
    if (u >= 0x20 && u < 0x7F) {
        if (u == '\\' || u == '{' || u == '}')
            out += '\\';
        out += char(u);
        return;
    }
    switch (u) {
    // The space ends the control word; without it a following letter would be read as part of the
    // word.
    case u'\t': out += "\\tab "; return;
    case 0x2028: out += "\\line "; return;
    case 0x00A0: out += "\\~"; return;
    case 0xFFFC: return; // an embedded object: not part of a contract's text
    default: break;
    }
    // Drops the other control characters. The tab is below 0x20 too, so the switch has to come
    // first.
    if (u < 0x20)
        return;
    char digits[16] = {'\\', 'u'};
    const auto end = std::to_chars(digits + 2, digits + sizeof digits, int(qint16(u))).ptr;
    out.append(digits, end - digits);
    out += gbkFallback(u);
}

void appendText(QByteArray &out, const QString &text)
{
    for (QChar ch : text)
        appendChar(out, ch.unicode());
}

// \fs counts half points, so 10.5 points give 21.
int halfPointsOf(const QTextCharFormat &format, double defaultPoints)
{
    const double points = format.fontPointSize() > 0 ? format.fontPointSize() : defaultPoints;
    return int(std::lround(points * 2));
}

} // namespace

QByteArray documentToRtf(const QTextDocument *doc)
{
    const QFont defaultFont = doc->defaultFont();
    const QString defaultFamily = defaultFont.family();
    // A font sized in pixels reports no positive point size, hence the 12.
    const double defaultPoints = defaultFont.pointSizeF() > 0 ? defaultFont.pointSizeF() : 12.0;

    // First pass: the fonts and colours the text uses, in order of first use.
    QStringList fonts{defaultFamily};
    // Index 0 is the document's own font, which \deff0 names as the default.
    QHash<QString, int> fontIndex{{defaultFamily, 0}};
    QList<QRgb> colours;
    QHash<QRgb, int> colourIndex;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const QString family = familyOf(f, defaultFamily);
            if (!fontIndex.contains(family)) {
                fontIndex.insert(family, int(fonts.size()));
                fonts.append(family);
            }
            if (f.hasProperty(QTextFormat::ForegroundBrush)) {
                const QRgb rgb = f.foreground().color().rgb();
                if (!colourIndex.contains(rgb)) {
                    // Colours count from 1, because "\colortbl ;" opens with an empty entry 0, the
                    // automatic colour.
                    colourIndex.insert(rgb, int(colours.size()) + 1);
                    colours.append(rgb);
                }
            }
        }
    }

    QByteArray out;
    out.reserve(doc->characterCount() * 4 + 512);
    out += "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc2\n{\\fonttbl";
    for (int i = 0; i < fonts.size(); ++i) {
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset134 ";
        appendText(out, fonts[i]);
        out += ";}";
    }
    out += "}\n{\\colortbl ;";
    for (QRgb rgb : colours)
        out += "\\red" + QByteArray::number(qRed(rgb)) + "\\green" + QByteArray::number(qGreen(rgb)) + "\\blue"
               + QByteArray::number(qBlue(rgb)) + ';';
    out += "}\n";

    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        // \pard drops the settings of the paragraph before, so each block states its alignment
        // anew.
        out += "\\pard";
        const Qt::Alignment align = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        if (align & Qt::AlignHCenter)
            out += "\\qc";
        else if (align & Qt::AlignRight)
            out += "\\qr";
        else if (align & Qt::AlignJustify)
            out += "\\qj";
        else
            out += "\\ql";
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            // \plain resets the character format, so only the switches that are on need writing.
            out += "\\plain\\f" + QByteArray::number(fontIndex.value(familyOf(f, defaultFamily)));
            out += "\\fs" + QByteArray::number(halfPointsOf(f, defaultPoints));
            if (f.hasProperty(QTextFormat::ForegroundBrush))
                out += "\\cf" + QByteArray::number(colourIndex.value(f.foreground().color().rgb()));
            if (f.fontWeight() >= QFont::DemiBold)
                out += "\\b";
            if (f.fontItalic())
                out += "\\i";
            if (f.fontUnderline())
                out += "\\ul";
            if (f.fontStrikeOut())
                out += "\\strike";
            const int raise = rtfRaise(f);
            if (raise > 0)
                out += "\\up" + QByteArray::number(raise);
            else if (raise < 0)
                out += "\\dn" + QByteArray::number(-raise);
            // Ends the last control word; the reader swallows this space, so it adds nothing to
            // the text.
            out += ' ';
            appendText(out, fragment.text());
        }
        out += "\\par\n";
    }
    out += "}\n";
    return out;
}

} // namespace mv
