/*
 * Finds, inserts, edits, repairs and reads the bracketed fill-in areas of a contract text. The
 * editing functions reach the text only through EntryText: they select a range, choose the
 * underline, then replace, and that order matters because selecting in DocumentEntryText discards
 * a pending underline. Lookups take a plain string with positions from 1, so the position of a
 * character is also the selection start just behind it. ScanEntryMarks stands apart: it counts
 * from 0 and changes nothing.
 */
#include "EntryArea.h"

#include "mdlContract.h"

#include <QTextCursor>
#include <QTextDocument>

#include <optional>

namespace dorvell {

// ---- the interface over a document ----

struct DocumentEntryText::Impl {
    // Borrowed: the destructor frees only Impl, so the document has to stay alive while this
    // object is used.
    QTextDocument *doc;
    QTextCursor cursor;
    std::optional<bool> pendingUnderline; // "underline on/off" for what is written next
    mutable QString plain;
    // Set by the first plainText() and not cleared again, so from then on edits must go through
    // replaceSelection() or the cached copy no longer matches the document.
    mutable bool plainValid = false;
};

DocumentEntryText::DocumentEntryText(QTextDocument *doc) : d(new Impl{doc, QTextCursor(doc), {}, {}, false}) {}

DocumentEntryText::DocumentEntryText(QTextDocument *doc, const QTextCursor &cursor) : d(new Impl{doc, cursor, {}, {}, false}) {}

DocumentEntryText::~DocumentEntryText()
{
    delete d;
}

QString DocumentEntryText::plainText() const
{
    if (!d->plainValid) {
        // toPlainText() turns paragraph and line separators into one "\n" each, so its
        // positions are the cursor's positions.
        d->plain = d->doc->toPlainText();
        d->plainValid = true;
    }
    return d->plain;
}

int DocumentEntryText::selectionStart() const
{
    return d->cursor.selectionStart();
}

int DocumentEntryText::selectionLength() const
{
    return d->cursor.selectionEnd() - d->cursor.selectionStart();
}

void DocumentEntryText::setSelection(int start, int length)
{
    // characterCount() includes the final paragraph separator, so the last caret position is one
    // less. For "abcd" the count is 5 and last is 4, and setSelection(3, 5) is cut to 3..4; an
    // empty document gives 0.
    const int last = d->doc->characterCount() - 1;
    start = qBound(0, start, last);
    d->cursor.setPosition(start);
    d->cursor.setPosition(qBound(start, start + length, last), QTextCursor::KeepAnchor);
    d->pendingUnderline.reset();
}

void DocumentEntryText::replaceSelection(const QString &text)
{
    const int start = d->cursor.selectionStart();
    const int end = d->cursor.selectionEnd();
    // The format of the first character replaced, or of the one before a bare caret.
    QTextCursor probe(d->doc);
    // charFormat() describes the character before the position, hence start + 1 to get the first
    // selected one. It has to be read before insertText() removes the selection.
    probe.setPosition(end > start ? start + 1 : start);
    QTextCharFormat format = probe.charFormat();
    // The pending value survives the insertion, so consecutive replacements share it until the
    // underline is set again or the selection is moved.
    if (d->pendingUnderline)
        format.setFontUnderline(*d->pendingUnderline);
    d->cursor.setPosition(start);
    d->cursor.setPosition(end, QTextCursor::KeepAnchor);
    d->cursor.insertText(text, format);
    // Patches the cache instead of rebuilding it, with paragraph separators as "\n", the form
    // toPlainText() gives them.
    if (d->plainValid)
        d->plain.replace(start, end - start, QString(text).replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
}

bool DocumentEntryText::selectionUnderline() const
{
    const int start = d->cursor.selectionStart();
    const int end = d->cursor.selectionEnd();
    if (end == start) {
        if (d->pendingUnderline)
            return *d->pendingUnderline;
        QTextCursor probe(d->doc);
        probe.setPosition(start);
        return probe.charFormat().fontUnderline();
    }
    for (int p = start; p < end; ++p) {
        QTextCursor probe(d->doc);
        // Position p + 1 asks for the format of the character at p; a single character without
        // underline makes the answer false.
        probe.setPosition(p + 1);
        if (!probe.charFormat().fontUnderline())
            return false;
    }
    return true;
}

void DocumentEntryText::setSelectionUnderline(bool on)
{
    // Kept even when there is a selection: a following replaceSelection() deletes the characters
    // merged below, and the new text gets its underline from here.
    d->pendingUnderline = on;
    if (d->cursor.hasSelection()) {
        QTextCharFormat f;
        f.setFontUnderline(on);
        d->cursor.mergeCharFormat(f);
    }
}

QTextCursor DocumentEntryText::cursor() const
{
    return d->cursor;
}

// ---- kinds ----

const AreaKindItem *AreaKinds()
{
    static const AreaKindItem items[] = {{"KeyName", "合同名称", AreaKindName},
                                         {"KeyJName", "甲方名称", AreaKindPartyA},
                                         {"KeyYName", "乙方名称", AreaKindPartyB},
                                         {"KeyDate", "订立时间", AreaKindDate}};
    return items;
}

QString AreaKindCaption(int bit)
{
    for (int i = 0; i < 4; ++i)
        if (AreaKinds()[i].bit == bit)
            return QString::fromUtf8(AreaKinds()[i].caption);
    // Kind 0 ends here; its empty caption takes nothing off the limit in InsertEntryArea().
    return QString();
}

// ---- reading ----

namespace {

bool isHexDigit(QChar c, bool upperOnly)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return true;
    if (u >= 'A' && u <= 'F')
        return true;
    return !upperOnly && u >= 'a' && u <= 'f';
}

// The character at position p (from 1); a null character outside the text.
QChar at(const QString &t, int p)
{
    // The null character equals no bracket and no hex digit, so callers can look at p - 1 or p + 1
    // at either end of the text without a check of their own.
    return p >= 1 && p <= t.size() ? t.at(p - 1) : QChar();
}

QString blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

const QString kLostWord = QStringLiteral("录入控制字丢失，添加默认控制字。");

} // namespace

int FindEntryAreaAt(const QString &plain, int s)
{
    if (s <= 0)
        return -1;
    s = qMin(s, int(plain.size()));
    const int l = qMax(s - kMaxArea, 1);
    int a = -1;
    for (int p = s; p >= l; --p) {
        if (at(plain, p) == kAreaOpen && (p == 1 || at(plain, p - 1) != kAreaOpen)) {
            a = p;
            break;
        }
    }
    if (a < 0)
        return -1;
    int b = 0;
    for (int p = s; p >= l; --p) {
        if (at(plain, p) == kAreaClose && (p == 1 || at(plain, p - 1) != kAreaClose)) {
            b = p;
            break;
        }
    }
    // The area holds the caret only if no closing mark lies between its opening mark and the
    // caret. In "ab【10__】" the opening mark is at 3: s = 6 finds no closing mark and returns 3,
    // while s = 8, behind the closing mark, has b = 8 and returns -1.
    return (b == 0 || b < a) ? a : -1;
}

int FindEntryAreaAtCaret(const EntryText &text)
{
    return FindEntryAreaAt(text.plainText(), text.selectionStart());
}

int ReadControlWord(const QString &plain, int a)
{
    if (a >= plain.size())
        return 0;
    int value = 0;
    for (int p = a + 1; p <= a + 2; ++p) {
        const QChar c = at(plain, p);
        // Reading stops at the first character that is no hex digit and keeps what was gathered:
        // "8A" gives 138, "8x" gives 8, and no digit at all gives 0. Lower case is accepted here,
        // unlike in CheckEntryAreas().
        if (c.isNull() || !isHexDigit(c, false))
            break;
        value = value * 16 + QString(c).toInt(nullptr, 16);
    }
    return value;
}

void WriteControlWord(EntryText &text, int a, int value)
{
    const int selStart = text.selectionStart();
    const int selLength = text.selectionLength();
    const int length = int(text.plainText().size());
    // Start a, counted from 0, is the character right behind the opening mark, so the two old
    // digits are replaced; with the mark at the very end of the text the word is inserted instead.
    text.setSelection(a, a < length ? 2 : 0);
    text.setSelectionUnderline(false);
    text.replaceSelection(PadHex2(IntToHex(qint16(value & 0xFF))));
    text.setSelection(selStart, selLength);
}

void InsertEntryArea(EntryText &text, int kind)
{
    // Taken first, because the deletion below empties the selection and the blank line is sized by
    // it.
    const int selected = text.selectionLength();
    text.setSelectionUnderline(false);
    text.replaceSelection(QString());
    text.replaceSelection(QString(kAreaOpen) + PadHex2(IntToHex(qint16(kind))));
    text.setSelectionUnderline(true);
    const QString caption = AreaKindCaption(kind);
    if (kind == AreaKindName)
        text.replaceSelection(caption);
    const int limit = kMaxAreaBody - int(caption.size());
    // At least one underscore is written. For the name kind the four-character caption leaves 251
    // - 4 = 247, so 10 selected characters give 10 underscores and 300 give 247.
    text.replaceSelection(QString(qMin(selected > 0 ? selected : 1, limit), QLatin1Char('_')));
    text.setSelectionUnderline(false);
    text.replaceSelection(QString(kAreaClose));
}

AreaCommandResult AreaKindCommand(EntryText &text, int kind)
{
    AreaCommandResult result;
    const int a = FindEntryAreaAtCaret(text);
    if (a < 0)
        InsertEntryArea(text, kind);
    else
        WriteControlWord(text, a, (ReadControlWord(text.plainText(), a) & 0x0F) | kind);
    result.done = true;
    return result;
}

AreaCommandResult ToggleAreaFlag(EntryText &text, int flag)
{
    AreaCommandResult result;
    const int a = FindEntryAreaAtCaret(text);
    if (a < 0) {
        result.message = QStringLiteral("请选择录入点！");
        return result;
    }
    // Exclusive or flips just the given bit: 10 with the fixed-length flag becomes 12, and a
    // second call brings back 10.
    WriteControlWord(text, a, ReadControlWord(text.plainText(), a) ^ flag);
    result.done = true;
    return result;
}

AreaFlagsState FlagsAtCaret(const EntryText &text)
{
    AreaFlagsState state;
    const QString plain = text.plainText();
    const int a = FindEntryAreaAt(plain, text.selectionStart());
    if (a < 0)
        return state;
    const int v = ReadControlWord(plain, a);
    state.inArea = true;
    state.fixedLength = v & AreaFixedLength;
    state.printLine = v & AreaPrintLine;
    return state;
}

bool CheckEntryAreas(EntryText &text, QStringList *messages)
{
    // t mirrors the text: every change below is made on both.
    QString t = text.plainText();
    // start counts from 0, although the loop's positions count from 1. The document and t must
    // change together, or the positions found later in t would select the wrong characters.
    const auto replace = [&](int start, int length, const QString &with, bool underline) {
        text.setSelection(start, length);
        text.setSelectionUnderline(underline);
        text.replaceSelection(with);
        t.replace(start, length, with);
    };
    const auto note = [&](const QString &m) {
        if (messages)
            messages->append(m);
    };
    int p = 1;
    for (;;) {
        const int n = int(t.size());
        int a = 0;
        for (int i = p; i <= n; ++i) {
            if (at(t, i) != kAreaOpen)
                continue;
            if (at(t, i + 1) == kAreaOpen) {
                ++i; // a pair of opening marks is text
                continue;
            }
            a = i;
            break;
        }
        if (a > 0) {
            if (a == n)
                return false;
            // Only upper-case digits pass. A missing digit is inserted, not overwritten: "【a1】"
            // becomes "【00a1】", and "a1" is then body text that gets blanked below.
            if (!isHexDigit(at(t, a + 1), true)) {
                note(kLostWord);
                replace(a, 0, QStringLiteral("0"), false);
            }
            if (!isHexDigit(at(t, a + 2), true)) {
                note(kLostWord);
                replace(a + 1, 0, QStringLiteral("0"), false);
            }
        }
        int b = 0;
        // Starts again at p, not at a, so that a stray closing mark before the opening one is
        // found and rejected as b < a.
        for (int i = p; i <= int(t.size()); ++i) {
            if (at(t, i) != kAreaClose)
                continue;
            if (at(t, i + 1) == kAreaClose) {
                ++i;
                continue;
            }
            b = i;
            break;
        }
        if (a == 0 && b == 0)
            return true;
        if (a == 0 || b == 0 || b < a)
            return false;
        if (b - a > kMaxArea)
            return false;
        for (int i = a + 1; i <= b - 1; ++i)
            if (at(t, i) == kAreaOpen && at(t, i + 1) != kAreaOpen)
                return false;
        // A distance of 3 means just the two digits lie between the marks; one underlined blank
        // gives the area a body.
        if (b - a == 3) {
            replace(b - 1, 0, QStringLiteral(" "), true);
            ++b;
        }
        const int bodyStart = a + 3; // position from 1
        const int bodyLength = b - bodyStart;
        // The distance check above still lets through 252 body characters, one more than the
        // maximum, so such a body is shortened to 251.
        const int count = qMin(bodyLength, kMaxAreaBody);
        const QString body = blanks(count);
        if (t.mid(bodyStart - 1, bodyLength) == body) {
            // Already blanks: only the underline is made sure of.
            text.setSelection(bodyStart - 1, count);
            if (!text.selectionUnderline())
                text.setSelectionUnderline(true);
        } else {
            replace(bodyStart - 1, bodyLength, body, true);
        }
        // bodyStart + count is where the closing mark now stands, even after a shortening, so the
        // next round starts just behind it.
        p = bodyStart + count + 1;
    }
}

MarkScan ScanEntryMarks(const QString &plain)
{
    MarkScan scan;
    const int n = int(plain.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = plain.at(i);
        if (c == kAreaClose) {
            if (i + 1 < n && plain.at(i + 1) == kAreaClose) {
                scan.literalDrops.append(i);
                ++i;
            }
            continue;
        }
        if (c != kAreaOpen)
            continue;
        if (i + 1 < n && plain.at(i + 1) == kAreaOpen) {
            scan.literalDrops.append(i);
            ++i;
            continue;
        }
        // The search starts past the two control-word characters. In "【10ab】" the marks are at 0
        // and 5, so the body starts at 3 and has length 2.
        const int close = i + 3 < n ? int(plain.indexOf(kAreaClose, i + 3)) : -1;
        if (close < 0)
            continue; // an unfinished mark is text
        EntryMark mark;
        mark.open = i;
        mark.close = close;
        mark.flags = ReadControlWord(plain, i + 1);
        scan.marks.append(mark);
        // The loop's ++i then steps past the closing mark, so brackets inside the area are not
        // scanned on their own.
        i = close;
    }
    return scan;
}

QList<EntryMark> ReadEntryMarks(const QString &plain)
{
    return ScanEntryMarks(plain).marks;
}

} // namespace dorvell
