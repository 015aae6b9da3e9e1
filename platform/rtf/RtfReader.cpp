/*
 * Reads RTF bytes into a QTextDocument in one pass. The reader keeps a stack of states, one per
 * open group; control words change the top one and a closing brace restores the one below. Text
 * bytes gather undecoded until the font may change, are then decoded with that font's code page,
 * and join a run that is inserted when its look changes or the paragraph ends. Fonts and colours
 * are looked up by number at that moment, so their tables must come before the text that uses
 * them.
 */
#include "Rtf.h"

#include "Gbk.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <cstring>
#include <limits>
#include <optional>

namespace mv {

void setRtfRaise(QTextCharFormat &format, int halfPoints, double pointSize)
{
    // Both properties go together; a baseline offset left behind would still show the text raised
    // while rtfRaise() reports 0.
    if (halfPoints == 0) {
        format.clearProperty(RtfRaiseProperty);
        format.clearProperty(QTextFormat::TextBaselineOffset);
        return;
    }
    format.setProperty(RtfRaiseProperty, halfPoints);
    // The offset is a percentage of the font size: 6 half-points at 12 pt are 3 pt, so 25. Without
    // a size only the exact value is kept.
    if (pointSize > 0)
        format.setBaselineOffset(halfPoints / 2.0 / pointSize * 100.0);
}

int rtfRaise(const QTextCharFormat &format)
{
    // intProperty() gives 0 for a format without the property, which here means text on the
    // baseline.
    return format.intProperty(RtfRaiseProperty);
}

bool looksLikeRtf(const QByteArray &bytes)
{
    qsizetype i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == '\t'))
        ++i;
    // mid() stops at the end of the bytes, so input that is too short or all blanks compares
    // unequal and gives false.
    return bytes.mid(i, 5) == "{\\rtf";
}

namespace {

// Character sets of the font table as code pages.
enum class CodePage { Gbk, Ansi, Big5, ShiftJis, Korean, Latin1 };

CodePage codePageOfCharset(int charset, CodePage ansi)
{
    switch (charset) {
    case 134: return CodePage::Gbk;
    case 136: return CodePage::Big5;
    case 128: return CodePage::ShiftJis;
    case 129: return CodePage::Korean;
    case 0: return CodePage::Ansi;
    case 1: return ansi; // the default character set: the document's code page
    // Character sets not listed are read one byte to one character, so no byte is lost.
    default: return CodePage::Latin1;
    }
}

QString decodeBytes(const QByteArray &bytes, CodePage page)
{
    const char *name = nullptr;
    switch (page) {
    case CodePage::Gbk: return fromGbk(bytes);
    case CodePage::Latin1: return QString::fromLatin1(bytes);
    case CodePage::Ansi: name = "windows-1252"; break;
    case CodePage::Big5: name = "Big5"; break;
    case CodePage::ShiftJis: name = "Shift_JIS"; break;
    case CodePage::Korean: name = "EUC-KR"; break;
    }
    // Which names QStringDecoder knows depends on how Qt was built. For an unknown one Latin-1
    // gives one character per byte, so text may become unreadable but does not vanish. The decoder
    // lives for this call only: both bytes of a double-byte character must be in the same call.
    QStringDecoder decoder(name);
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

struct Font {
    QString name;
    CodePage page = CodePage::Ansi;
};

// What a group carries: character and paragraph properties and how text is read.
struct State {
    // -1 until \f is seen; the \deff font is then used, looked up only when needed, so \deff may
    // stand before the font table.
    int font = -1;
    // Half-points, as \fs counts: 24 is 12 pt.
    int halfPoints = 24;
    int colour = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int raise = 0;
    int unicodeSkip = 1;
    // Word processors give double-byte (Chinese) text its own "associated" font, size and
    // styles, used where \dbch marks the text as double-byte.
    int assocFont = -1;
    // 0 means none given: double-byte text then takes halfPoints.
    int assocHalfPoints = 0;
    bool assocBold = false;
    bool assocItalic = false;
    bool doubleByte = false;
    Qt::Alignment alignment = Qt::AlignLeft;
    // Copied into nested groups like the rest of the state, so everything inside a skipped group
    // is skipped too.
    enum Destination { Text, Skip, FontTable, Font, ColourTable } dest = Text;
};

// Destinations whose content is not text of the document.
bool isSkippedDestination(QByteArrayView word)
{
    // Whole words are compared, so each variant needs its own entry. "fldinst" is listed but
    // "fldrslt" is not: a field loses its instruction and keeps its result text.
    static const char *const names[] = {"info",
                                        "stylesheet",
                                        "pict",
                                        "object",
                                        "header",
                                        "headerl",
                                        "headerr",
                                        "headerf",
                                        "footer",
                                        "footerl",
                                        "footerr",
                                        "footerf",
                                        "footnote",
                                        "listtable",
                                        "listoverridetable",
                                        "pntext",
                                        "pntxta",
                                        "pntxtb",
                                        "fldinst",
                                        "revtbl",
                                        "rsidtbl",
                                        "xe",
                                        "tc",
                                        "filetbl",
                                        "themedata",
                                        "colorschememapping",
                                        "latentstyles",
                                        "datastore",
                                        "xmlnstbl",
                                        "generator",
                                        "pgdsctbl",
                                        "bkmkstart",
                                        "bkmkend",
                                        "annotation",
                                        "atnid",
                                        "atnauthor",
                                        "field_instructions"};
    for (const char *n : names)
        if (word == QByteArrayView(n))
            return true;
    return false;
}

// The properties the text is shown with.
struct Look {
    int font;
    int halfPoints;
    bool bold;
    bool italic;
    bool operator==(const Look &) const = default;
};

// Every reader of font, size, bold or italic goes through here, so decoding and formatting agree.
// With \fs24\afs28, text after \dbch has 28 half-points (14 pt) and other text 24; bold and italic
// hold if either set has them.
Look lookOf(const State &s)
{
    if (!s.doubleByte)
        return {s.font, s.halfPoints, s.bold, s.italic};
    return {s.assocFont >= 0 ? s.assocFont : s.font, s.assocHalfPoints > 0 ? s.assocHalfPoints : s.halfPoints, s.bold || s.assocBold,
            s.italic || s.assocItalic};
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Lets the caller tell a bad digit from 0.
    return -1;
}

// One object reads one input: run() does not reset the tables, counters or flags, so a second run
// would start with the fonts and colours of the first.
class Reader {
public:
    Reader(const QByteArray &rtf, QTextDocument *doc) : m_in(rtf), m_doc(doc), m_cursor(doc) {}

    void run()
    {
        m_doc->clear();
        m_cursor = QTextCursor(m_doc);
        // All insertions form one edit block, so the document is updated once at the end. A return
        // added before endEditBlock() would leave the block open.
        m_cursor.beginEditBlock();
        // The state below the outermost group. endGroup() never pops it, so st() stays valid even
        // when there are too many closing braces.
        m_stack.push_back(State());
        const qsizetype n = m_in.size();
        qsizetype i = 0;
        bool destinationMark = false; // "\*" seen: the group is skipped unless known
        while (i < n) {
            const char c = m_in[i];
            if (c == '{') {
                flushBytes();
                // The group starts as a copy of its parent, and popping it undoes its changes: in
                // "{\b x}y" only the x is bold.
                m_stack.push_back(m_stack.back());
                destinationMark = false;
                m_groupStart = true;
                ++i;
                continue;
            }
            if (c == '}') {
                endGroup();
                m_groupStart = false;
                ++i;
                continue;
            }
            if (c == '\\') {
                i = controlWord(i, destinationMark);
                continue;
            }
            m_groupStart = false;
            if (c == '\r' || c == '\n') {
                ++i;
                continue;
            }
            textByte(c);
            ++i;
        }
        // Input cut off before its closing braces still has bytes and a run waiting; they are
        // kept.
        flushBytes();
        finish();
        m_cursor.endEditBlock();
    }

private:
    State &st() { return m_stack.back(); }

    void endGroup()
    {
        // Must come before the pop: the bytes of "{\f1\'d6\'d0}" need the code page of font 1, not
        // that of the outer group.
        flushBytes();
        m_skip = 0; // the fallback of \uN never reaches past its group
        if (m_stack.size() > 1) {
            const State closing = m_stack.back();
            m_stack.pop_back();
            // Catches a font entry that has no ";" before its brace. After a ";" the entry is
            // already stored and endFont() does nothing.
            if (closing.dest == State::Font && m_stack.back().dest == State::FontTable)
                endFont();
        }
    }

    // Reads the control word or symbol at i (a backslash); returns the index after it.
    qsizetype controlWord(qsizetype i, bool &destinationMark)
    {
        const qsizetype n = m_in.size();
        // Saved before the flag is changed below, as the word read here must know whether it
        // opened the group.
        const bool groupStart = m_groupStart;
        ++i;
        if (i >= n)
            return i;
        const char c = m_in[i];
        // "{\*\word": the group still starts at the word after the star.
        m_groupStart = groupStart && c == '*';
        if (!isalpha(static_cast<unsigned char>(c))) {
            ++i;
            switch (c) {
            case '\'': {
                if (i + 2 <= n) {
                    const int high = hexDigit(m_in[i]);
                    const int low = hexDigit(m_in[i + 1]);
                    // Both characters are consumed even if they are not hex digits; then no byte
                    // is added. \'d6 gives 13 and 6, so byte 214.
                    i += 2;
                    if (high >= 0 && low >= 0)
                        textByte(char(high * 16 + low));
                }
                break;
            }
            case '\\':
            case '{':
            case '}': textByte(c); break;
            case '~': textChar(QChar(0x00A0)); break;
            case '_': textChar(QChar(0x2011)); break;
            case '*': destinationMark = true; break;
            // A backslash before a line break acts as \par. For "\r\n" the "\r" makes the
            // paragraph and run() passes over the "\n", so only one is made.
            case '\r':
            case '\n': paragraph(); break;
            default: break; // \- (optional hyphen), \: and the like
            }
            return i;
        }
        const qsizetype start = i;
        while (i < n && isalpha(static_cast<unsigned char>(m_in[i])))
            ++i;
        const QByteArrayView word(m_in.constData() + start, i - start);
        std::optional<int> param;
        if (i < n && (m_in[i] == '-' || isdigit(static_cast<unsigned char>(m_in[i])))) {
            const bool negative = m_in[i] == '-';
            if (negative)
                ++i;
            // A number too long for 32 bits is nonsense; it counts as 0.
            qint64 value = 0;
            // At most ten digits are added up, which a qint64 holds; further ones are only stepped
            // over. 3000000000 has ten digits but is above the int limit, so it becomes 0.
            int digits = 0;
            while (i < n && isdigit(static_cast<unsigned char>(m_in[i]))) {
                if (++digits <= 10)
                    value = value * 10 + (m_in[i] - '0');
                ++i;
            }
            if (digits > 10 || value > std::numeric_limits<int>::max())
                value = 0;
            param = int(negative ? -value : value);
        }
        // One space ends the word and belongs to it; a second one is text.
        if (i < n && m_in[i] == ' ')
            ++i;
        if (destinationMark && groupStart) {
            destinationMark = false;
            // A destination that only this writer's readers know: its content is not text.
            flushBytes();
            st().dest = State::Skip;
            return i;
        }
        destinationMark = false;
        apply(word, param, groupStart);
        return i;
    }

    void apply(QByteArrayView w, std::optional<int> p, bool groupStart)
    {
        State &s = st();
        if (s.dest == State::Skip)
            return;
        // A word without a number counts as 1, which makes a bare \b switch bold on and \b0 switch
        // it off.
        const int v = p.value_or(1);
        if (s.dest == State::FontTable || s.dest == State::Font) {
            if (w == "f") {
                flushBytes();
                s.dest = State::Font;
                m_fontId = v;
                // Stays -1 when no \fcharset follows; fontPage() then takes the document's code
                // page.
                m_fontCharset = -1;
                m_fontName.clear();
            } else if (w == "fcharset") {
                m_fontCharset = v;
            } else if (w == "u") {
                fontUnicode(v);
            } else if (groupStart || w == "panose" || w == "falt") {
                // A group such as {\panose ...} can stand without its star; its content would
                // otherwise be joined to the font name.
                if (isSkippedDestination(w) || w == "panose" || w == "falt")
                    s.dest = State::Skip;
            }
            return;
        }
        if (s.dest == State::ColourTable) {
            // The components only wait here; textByte() stores the colour when it meets the ";".
            if (w == "red")
                m_red = v;
            else if (w == "green")
                m_green = v;
            else if (w == "blue")
                m_blue = v;
            return;
        }
        if (w == "u") {
            // The most frequent word of a Chinese text comes first.
            flushBytes();
            textChar(QChar(char16_t(quint16(qint16(v)))));
            m_skip = s.unicodeSkip;
            return;
        }
        if (w == "fonttbl") {
            flushBytes();
            s.dest = State::FontTable;
            return;
        }
        if (w == "colortbl") {
            flushBytes();
            s.dest = State::ColourTable;
            m_red = m_green = m_blue = -1;
            return;
        }
        if (isSkippedDestination(w)) {
            flushBytes();
            s.dest = State::Skip;
            return;
        }
        if (m_skip > 0) {
            // A control word stands for one character of the fallback after \uN.
            --m_skip;
            return;
        }
        if (w == "ansicpg") {
            // Used for fonts without a character set of their own and for numbers missing from the
            // font table. Pages not listed here are read as windows-1252.
            m_ansi = v == 936   ? CodePage::Gbk
                     : v == 950 ? CodePage::Big5
                     : v == 932 ? CodePage::ShiftJis
                     : v == 949 ? CodePage::Korean
                                : CodePage::Ansi;
            return;
        }
        if (w == "deff") {
            m_defaultFont = v;
            return;
        }
        if (w == "uc") {
            s.unicodeSkip = qMax(0, v);
            return;
        }
        if (w == "par") {
            paragraph();
            return;
        }
        if (w == "line") {
            textChar(QChar::LineSeparator);
            return;
        }
        if (w == "tab") {
            textChar(QLatin1Char('\t'));
            return;
        }
        if (w == "emdash") {
            textChar(QChar(0x2014));
            return;
        }
        if (w == "endash") {
            textChar(QChar(0x2013));
            return;
        }
        if (w == "lquote") {
            textChar(QChar(0x2018));
            return;
        }
        if (w == "rquote") {
            textChar(QChar(0x2019));
            return;
        }
        if (w == "ldblquote") {
            textChar(QChar(0x201C));
            return;
        }
        if (w == "rdblquote") {
            textChar(QChar(0x201D));
            return;
        }
        if (w == "bullet") {
            textChar(QChar(0x2022));
            return;
        }
        // The words below may change the font, and the waiting bytes belong to the old one, so
        // they are decoded first.
        flushBytes();
        if (w == "pard") {
            s.alignment = Qt::AlignLeft;
            return;
        }
        if (w == "ql") {
            s.alignment = Qt::AlignLeft;
            return;
        }
        if (w == "qc") {
            s.alignment = Qt::AlignHCenter;
            return;
        }
        if (w == "qr") {
            s.alignment = Qt::AlignRight;
            return;
        }
        if (w == "qj") {
            s.alignment = Qt::AlignJustify;
            return;
        }
        if (w == "plain") {
            const Qt::Alignment a = s.alignment;
            const int uc = s.unicodeSkip;
            const State::Destination d = s.dest;
            s = State();
            s.alignment = a;
            s.unicodeSkip = uc;
            s.dest = d;
            return;
        }
        if (w == "f") {
            s.font = v;
            return;
        }
        if (w == "fs") {
            // A size of 0 or less cannot be shown, so it falls back to the initial 12 pt.
            s.halfPoints = v > 0 ? v : 24;
            return;
        }
        if (w == "af") {
            s.assocFont = v;
            return;
        }
        if (w == "afs") {
            s.assocHalfPoints = v > 0 ? v : 0;
            return;
        }
        if (w == "ab") {
            s.assocBold = v != 0;
            return;
        }
        if (w == "ai") {
            s.assocItalic = v != 0;
            return;
        }
        if (w == "dbch") {
            s.doubleByte = true;
            return;
        }
        if (w == "loch" || w == "hich") {
            s.doubleByte = false;
            return;
        }
        if (w == "cf") {
            s.colour = v;
            return;
        }
        if (w == "b") {
            s.bold = v != 0;
            return;
        }
        if (w == "i") {
            s.italic = v != 0;
            return;
        }
        if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "ulth" || w == "uldash") {
            // Every underline style listed becomes a plain underline; a 0 after the word ends it.
            s.underline = v != 0;
            return;
        }
        if (w == "ulnone") {
            s.underline = false;
            return;
        }
        if (w == "strike" || w == "striked") {
            s.strike = v != 0;
            return;
        }
        if (w == "up") {
            s.raise = p.value_or(6);
            return;
        }
        if (w == "dn") {
            s.raise = -p.value_or(6);
            return;
        }
        if (w == "super" || w == "sub" || w == "nosupersub") {
            return;
        }
    }

    // The font table: the name runs up to ";".
    void fontText(char c)
    {
        if (c == ';') {
            endFont();
            return;
        }
        m_fontBytes.append(c);
    }

    void fontUnicode(int v)
    {
        // The bytes read so far are decoded before the new character is added, which keeps the
        // name in order when both forms are mixed.
        m_fontName += decodeBytes(m_fontBytes, fontPage());
        m_fontBytes.clear();
        m_fontName += QChar(char16_t(quint16(qint16(v))));
        m_skip = st().unicodeSkip;
    }

    CodePage fontPage() const { return m_fontCharset < 0 ? m_ansi : codePageOfCharset(m_fontCharset, m_ansi); }

    void endFont()
    {
        // -1 means no entry is open, so the call from endGroup() after a ";" does not store an
        // empty font over the good one.
        if (m_fontId < 0)
            return;
        m_fontName += decodeBytes(m_fontBytes, fontPage());
        m_fontBytes.clear();
        Font f;
        f.name = m_fontName.trimmed();
        f.page = fontPage();
        m_fonts.insert(m_fontId, f);
        m_fontId = -1;
        m_fontName.clear();
    }

    // Plain characters and \'hh bytes both arrive here, and the destination of the current group
    // decides where they go.
    void textByte(char c)
    {
        State &s = st();
        if (s.dest == State::Skip)
            return;
        if (s.dest == State::FontTable || s.dest == State::Font) {
            if (m_skip > 0) {
                --m_skip;
                return;
            }
            fontText(c);
            return;
        }
        if (s.dest == State::ColourTable) {
            if (c == ';') {
                std::optional<QColor> colour;
                // An entry without components is stored empty, yet still takes its number: in
                // "{\colortbl;\red255\green0\blue0;}" entry 0 is empty and \cf1 is red.
                if (m_red >= 0 || m_green >= 0 || m_blue >= 0)
                    colour = QColor(qMax(0, m_red), qMax(0, m_green), qMax(0, m_blue));
                m_colours.append(colour);
                m_red = m_green = m_blue = -1;
            }
            return;
        }
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        // Not decoded yet: a Chinese character comes as two \'hh, and half of one cannot be
        // decoded.
        m_bytes.append(c);
    }

    void textChar(QChar ch)
    {
        State &s = st();
        if (s.dest != State::Text)
            return;
        // Waiting bytes stand before this character in the text, so they must reach the run first.
        flushBytes();
        addText(QStringView(&ch, 1));
    }

    CodePage currentPage()
    {
        const Look look = lookOf(st());
        const int font = look.font >= 0 ? look.font : m_defaultFont;
        auto it = m_fonts.constFind(font);
        // A font number missing from the table falls back to the document's code page.
        return it == m_fonts.constEnd() ? m_ansi : it->page;
    }

    // Decodes with the state that is on top now, so it has to be called before the font or the
    // group changes, not after.
    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        const QByteArray bytes = m_bytes;
        m_bytes.clear();
        addText(decodeBytes(bytes, currentPage()));
    }

    QTextCharFormat formatOf(const State &s)
    {
        QTextCharFormat f;
        const Look look = lookOf(s);
        const int font = look.font >= 0 ? look.font : m_defaultFont;
        auto it = m_fonts.constFind(font);
        if (it != m_fonts.constEnd() && !it->name.isEmpty())
            f.setFontFamilies(QStringList{it->name});
        const double points = look.halfPoints / 2.0;
        f.setFontPointSize(points);
        // Colour 0, a number beyond the table and an empty entry set no foreground, so the text
        // keeps the default colour.
        if (s.colour > 0 && s.colour < m_colours.size() && m_colours[s.colour])
            f.setForeground(*m_colours[s.colour]);
        if (look.bold)
            f.setFontWeight(QFont::Bold);
        if (look.italic)
            f.setFontItalic(true);
        if (s.underline)
            f.setFontUnderline(true);
        if (s.strike)
            f.setFontStrikeOut(true);
        if (s.raise != 0)
            setRtfRaise(f, s.raise, points);
        return f;
    }

    // Must compare everything formatOf() shows: a property missing here would let text join a run
    // with a different look. Alignment is left out because it belongs to the block.
    static bool sameLook(const State &a, const State &b)
    {
        return lookOf(a) == lookOf(b) && a.colour == b.colour && a.underline == b.underline && a.strike == b.strike && a.raise == b.raise;
    }

    void addText(QStringView text)
    {
        if (text.isEmpty())
            return;
        const State &s = st();
        if (!m_runText.isEmpty() && !sameLook(s, m_runState))
            flushRun();
        if (m_runText.isEmpty())
            m_runState = s;
        m_runText += text;
        // Remembered for finish(): by then the groups are closed and their alignment is gone from
        // the stack.
        m_alignment = s.alignment;
        m_paragraphHasText = true;
    }

    void flushRun()
    {
        if (m_runText.isEmpty())
            return;
        // Formatted with the state saved when the run began; the current one may already belong to
        // the text that follows.
        m_cursor.insertText(m_runText, formatOf(m_runState));
        m_runText.clear();
    }

    void paragraph()
    {
        State &s = st();
        if (s.dest != State::Text)
            return;
        flushBytes();
        flushRun();
        QTextBlockFormat bf = m_cursor.blockFormat();
        // The alignment in force at the paragraph mark applies to the whole paragraph, so it is
        // set once its text is in and before the next block opens.
        bf.setAlignment(s.alignment);
        m_cursor.setBlockFormat(bf);
        m_cursor.insertBlock();
        m_paragraphs += 1;
        m_paragraphHasText = false;
        m_alignment = s.alignment;
    }

    void finish()
    {
        flushRun();
        // "a\par" leaves two blocks, the second empty, and that one is removed. If text follows
        // the last mark, or there was no mark at all, paragraph() never set that block's
        // alignment, so it is set here.
        if (m_paragraphs > 0 && !m_paragraphHasText) {
            // The paragraph mark that ends the last paragraph opens no new one.
            m_cursor.movePosition(QTextCursor::End);
            m_cursor.deletePreviousChar();
        } else {
            QTextBlockFormat bf = m_cursor.blockFormat();
            bf.setAlignment(m_alignment);
            m_cursor.setBlockFormat(bf);
        }
    }

    // A reference, not a copy: the bytes must outlive the reader.
    const QByteArray &m_in;
    QTextDocument *m_doc;
    QTextCursor m_cursor;
    QList<State> m_stack;
    QHash<int, Font> m_fonts;
    QList<std::optional<QColor>> m_colours;
    CodePage m_ansi = CodePage::Ansi;
    int m_defaultFont = 0;
    int m_skip = 0;
    bool m_groupStart = false;
    QByteArray m_bytes;
    // Decoded text not yet inserted; all of it has the look of m_runState.
    QString m_runText;
    State m_runState;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_paragraphHasText = false;
    int m_paragraphs = 0;
    // The font being read from the font table.
    int m_fontId = -1;
    int m_fontCharset = -1;
    QByteArray m_fontBytes;
    QString m_fontName;
    // -1 means the component was not given for the current entry.
    int m_red = -1, m_green = -1, m_blue = -1;
};

} // namespace

bool rtfToDocument(const QByteArray &rtf, QTextDocument *doc, QString *error)
{
    if (!looksLikeRtf(rtf)) {
        if (error)
            *error = QStringLiteral("不是RTF格式的文本");
        return false;
    }
    Reader reader(rtf, doc);
    reader.run();
    // Only the opening bytes can cause a refusal. Reader reports no errors, so damaged RTF after
    // them still gives true with whatever text was found.
    return true;
}

} // namespace mv
