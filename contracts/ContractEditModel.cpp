/*
 * Keeps two copies of a contract in step: the stored document and a view with some characters left
 * out. ShowDocument scans the marks, notes which document positions the view lacks and builds the
 * view; the two position converters rest on that list. An edit goes through RangeInArea, which
 * makes the touched area current, then replaceInArea changes the view and copyAreaToDocument
 * carries the area back. Marks and removed positions are shifted after a length change instead of
 * being scanned again, so edits that bypass this path would leave them stale.
 */
#include "ContractEditModel.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>

namespace dorvell {

namespace {

// What an area never holds: its brackets and line breaks.
QString filtered(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == kAreaOpen || c == kAreaClose || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar::ParagraphSeparator
            || c == QChar::LineSeparator)
            continue;
        out += c;
    }
    return out;
}

// characterCount includes the final paragraph separator, so the last valid caret position is one
// less. charFormat normally describes the character before the caret.
QTextCharFormat formatAt(QTextDocument *doc, int position)
{
    QTextCursor c(doc);
    c.setPosition(qBound(0, position, doc->characterCount() - 1));
    return c.charFormat();
}

} // namespace

ContractEditModel::ContractEditModel(QTextDocument *document, QTextDocument *view) : m_doc(document), m_view(view) {}

void ContractEditModel::rescan()
{
    const MarkScan scan = ScanEntryMarks(m_doc->toPlainText());
    m_marks = scan.marks;
    m_removed.clear();
    m_removed.reserve(size_t(m_marks.size() * 2 + scan.literalDrops.size()));
    // The two characters after the opening bracket are the control word, hidden in the view.
    for (const EntryMark &m : m_marks) {
        m_removed.push_back(m.open + 1);
        m_removed.push_back(m.open + 2);
    }
    for (int drop : scan.literalDrops)
        m_removed.push_back(drop);
    // Ascending order is required by the binary search in DocToViewPos and by the backward
    // deletion in ShowDocument.
    std::sort(m_removed.begin(), m_removed.end());
}

int ContractEditModel::ShowDocument()
{
    rescan();
    QTextCursor all(m_view);
    all.select(QTextCursor::Document);
    all.insertFragment(QTextDocumentFragment(m_doc));
    // The control words and the first of each doubled bracket go; from the end, so the
    // positions still to come stay the document's.
    for (auto it = m_removed.rbegin(); it != m_removed.rend(); ++it) {
        QTextCursor c(m_view);
        c.setPosition(*it);
        c.deleteChar();
    }
    SelectFirstArea();
    bModified = false;
    return iAreaViewStart;
}

// With a bracket at 10, positions 11 and 12 are removed, so document position 13 becomes view
// position 11.
int ContractEditModel::DocToViewPos(int docPos) const
{
    // The characters the copy lacks before this caret position.
    const auto lacking = std::lower_bound(m_removed.begin(), m_removed.end(), docPos) - m_removed.begin();
    return docPos - int(lacking);
}

// Several document positions can share one view position: with 11 and 12 removed, 11, 12 and 13
// all show at 11, and the search picks 13, behind the control word.
int ContractEditModel::ViewToDocPos(int viewPos) const
{
    int low = 0;
    int high = m_doc->characterCount() - 1;
    // The last document position whose view position does not exceed viewPos.
    while (low < high) {
        // Rounding up matters: with high one above low, rounding down would give mid equal to low
        // and the loop would not end.
        const int mid = (low + high + 1) / 2;
        if (DocToViewPos(mid) <= viewPos)
            low = mid;
        else
            high = mid - 1;
    }
    // A position directly behind a closing bracket is moved to just before it.
    if (low > 0 && m_doc->characterAt(low - 1) == kAreaClose)
        --low;
    return low;
}

// With brackets at 10 and 40, position 25 gives index 0 and position 10 gives -1. The position may
// lie beyond that area's end, so callers check the end themselves.
int ContractEditModel::FindAreaStartBefore(int docPos) const
{
    const auto it = std::lower_bound(m_marks.begin(), m_marks.end(), docPos, [](const EntryMark &m, int pos) { return m.open < pos; });
    return int(it - m_marks.begin()) - 1;
}

// Copies the mark into the public fields; the index must be valid. The fields are a snapshot, so
// later shifts of the marks show only after another selection.
void ContractEditModel::SelectArea(int index)
{
    m_current = index;
    const EntryMark &m = m_marks.at(index);
    iAreaFlags = m.flags;
    iAreaStart = m.bodyStart();
    iAreaLength = m.bodyLength();
    iAreaViewStart = DocToViewPos(iAreaStart);
}

void ContractEditModel::SelectFirstArea()
{
    if (m_marks.isEmpty()) {
        m_current = -1;
        iAreaFlags = iAreaStart = iAreaLength = kNoArea;
        iAreaViewStart = 0;
        return;
    }
    SelectArea(0);
}

void ContractEditModel::SelectAreaAtCaret(int viewCaret)
{
    const int index = FindAreaStartBefore(ViewToDocPos(viewCaret));
    if (index < 0)
        SelectFirstArea();
    else
        SelectArea(index);
}

void ContractEditModel::SelectPreviousArea()
{
    if (m_current > 0)
        SelectArea(m_current - 1);
    else
        SelectFirstArea();
}

void ContractEditModel::SelectNextArea()
{
    if (m_current >= 0 && m_current + 1 < m_marks.size())
        SelectArea(m_current + 1);
}

// Both ends of the content count as inside, which allows typing at the end. The area found becomes
// current even when the answer is false because the range runs out of it.
bool ContractEditModel::RangeInArea(int from, int to)
{
    if (m_marks.isEmpty() || from > to)
        return false;
    const int index = FindAreaStartBefore(ViewToDocPos(from));
    if (index < 0)
        return false;
    SelectArea(index);
    return from >= iAreaViewStart && to <= areaViewEnd();
}

int ContractEditModel::ReplaceInView(int from, int to, const QString &text)
{
    if (!RangeInArea(from, to))
        return -1;
    return replaceInArea(from, to, text);
}

// Expects the range to lie in the current area. The view is edited first, the area's rules are
// then applied to the result, and the document is updated last.
int ContractEditModel::replaceInArea(int from, int to, const QString &typed)
{
    const QString text = filtered(typed);
    const int oldLength = iAreaLength;
    const int start = iAreaViewStart;
    // Typed text takes the area's own format: of the character before it, or the first one.
    const QTextCharFormat format = formatAt(m_view, from > start ? from : qMin(start + 1, start + oldLength));
    QTextCursor c(m_view);
    // The edits made through the other cursors up to endEditBlock join this one as a single undo
    // step in the view.
    c.beginEditBlock();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    c.insertText(text, format);
    int length = oldLength - (to - from) + int(text.size());
    int caret = from + int(text.size());
    const auto cut = [&](int keep) {
        QTextCursor d(m_view);
        d.setPosition(start + keep);
        d.setPosition(start + length, QTextCursor::KeepAnchor);
        d.removeSelectedText();
        length = keep;
    };
    // The tail absorbs the difference: in a field of 10, two inserted characters push the last two
    // out, and deleting three adds three spaces at the end.
    if (iAreaFlags & AreaFixedLength) {
        if (length > oldLength) {
            cut(oldLength);
        } else if (length < oldLength) {
            QTextCursor pad(m_view);
            pad.setPosition(start + length);
            pad.insertText(QString(oldLength - length, QLatin1Char(' ')), format);
            length = oldLength;
        }
    }
    if (length > kMaxAreaBody)
        cut(kMaxAreaBody);
    if (length == 0) {
        QTextCursor pad(m_view);
        pad.setPosition(start);
        pad.insertText(QStringLiteral(" "), format);
        length = 1;
    }
    c.endEditBlock();
    // Set before the copy, which takes the new length from this field and the old one from its
    // argument.
    iAreaLength = length;
    copyAreaToDocument(oldLength);
    // Cutting may have removed typed text, so the caret is held to the area's end.
    return qMin(caret, start + length);
}

void ContractEditModel::copyAreaToDocument(int oldLength)
{
    QTextCursor v(m_view);
    v.setPosition(iAreaViewStart);
    v.setPosition(iAreaViewStart + iAreaLength, QTextCursor::KeepAnchor);
    QTextCharFormat underline;
    underline.setFontUnderline(true);
    v.mergeCharFormat(underline);
    // The document still holds the old content, so oldLength sets the range to replace.
    QTextCursor d(m_doc);
    d.setPosition(iAreaStart);
    d.setPosition(iAreaStart + oldLength, QTextCursor::KeepAnchor);
    d.insertFragment(QTextDocumentFragment(v));
    const int delta = iAreaLength - oldLength;
    if (delta != 0)
        shiftAfter(m_current, delta);
    bModified = true;
}

// The area's own opening bracket and control word stay put; what follows its old end moves. With
// close at 20 and delta 3, close becomes 23 and a next mark at 30 moves to 33, its removed
// positions from 31 and 32 to 34 and 35.
void ContractEditModel::shiftAfter(int index, int delta)
{
    const int oldClose = m_marks[index].close;
    m_marks[index].close += delta;
    for (int i = index + 1; i < m_marks.size(); ++i) {
        m_marks[i].open += delta;
        m_marks[i].close += delta;
    }
    for (int &r : m_removed)
        if (r > oldClose)
            r += delta;
}

// The length is unchanged, so only formatting is carried over and no mark moves.
void ContractEditModel::SyncCurrentArea()
{
    if (m_current >= 0)
        copyAreaToDocument(iAreaLength);
}

ContractEditModel::KeyResult ContractEditModel::KeyPress(Key key, int caret, int selStart, int selEnd)
{
    KeyResult r;
    if (m_marks.isEmpty())
        return r;
    r.handled = true;
    const int before = m_current;
    switch (key) {
    case Key::Left:
        // Inside the area the control moves the caret itself; only a bare caret at the very start
        // crosses to the end of the previous area.
        if (caret != iAreaViewStart || selStart != selEnd) {
            r.handled = false;
            break;
        }
        SelectPreviousArea();
        r.caret = m_current != before ? areaViewEnd() : caret;
        break;
    case Key::Right:
        if (caret != areaViewEnd() || selStart != selEnd) {
            r.handled = false;
            break;
        }
        SelectNextArea();
        r.caret = m_current != before ? iAreaViewStart : caret;
        break;
    case Key::Up:
    case Key::PageUp:
        SelectPreviousArea();
        r.caret = iAreaViewStart;
        break;
    case Key::Down:
    case Key::PageDown:
        SelectNextArea();
        r.caret = iAreaViewStart;
        break;
    case Key::Enter:
        SelectNextArea();
        // SelectNextArea has already run, so the caret equals this end only when the last area
        // stayed current; then it remains there.
        r.caret = caret == areaViewEnd() ? caret : iAreaViewStart;
        break;
    case Key::Backspace:
        if (selStart != selEnd) {
            r.caret = ReplaceInView(selStart, selEnd, QString());
        } else if (caret > 0 && !(m_current >= 0 && caret == iAreaViewStart)) {
            // At the area's start nothing is deleted, yet the key counts as handled, so the
            // control cannot remove the bracket.
            r.caret = ReplaceInView(caret - 1, caret, QString());
        }
        break;
    case Key::Delete:
        if (selStart != selEnd)
            r.caret = ReplaceInView(selStart, selEnd, QString());
        else if (!(m_current >= 0 && caret == areaViewEnd()))
            r.caret = ReplaceInView(caret, caret + 1, QString());
        break;
    }
    return r;
}

// A selection reaching outside the area found at its start collapses to that area's first
// character.
int ContractEditModel::Click(int selStart, int selEnd)
{
    if (m_marks.isEmpty())
        return -1;
    SelectAreaAtCaret(selStart);
    if (selStart < iAreaViewStart || selEnd > areaViewEnd())
        return iAreaViewStart;
    return -1;
}

int ContractEditModel::FillAreaValues(const QString &contractName, const QString &partyA, const QString &partyB, const QString &date)
{
    SelectFirstArea();
    const struct {
        int bit;
        const QString &value;
    } kinds[] = {{AreaKindName, contractName}, {AreaKindPartyA, partyA}, {AreaKindPartyB, partyB}, {AreaKindDate, date}};
    // Without marks iAreaStart is -1 and the loop is skipped. At the last area SelectNextArea
    // changes nothing, so an unchanged start ends the loop.
    while (iAreaStart > 0) {
        const int start = iAreaStart;
        // An area with several kind bits is filled once for each, so the last match stays; an
        // empty value leaves a space.
        for (const auto &k : kinds)
            if (iAreaFlags & k.bit)
                replaceInArea(iAreaViewStart, areaViewEnd(), k.value);
        SelectNextArea();
        if (iAreaStart == start)
            break;
    }
    return iAreaViewStart;
}

} // namespace dorvell
