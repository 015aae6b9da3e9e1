// The editing model of the contract editor, without any window: the document (the contract
// as stored, marks and control words included) and the visible copy (the document without
// the control words, doubled brackets shown once). Only the contents of the entry areas
// change, and every change is made through this model: it keeps the areas' rules (no
// brackets or line breaks, fixed length, at most 251 characters, an emptied area one space)
// and copies the changed area into the document with its formatting.
#pragma once

#include "DorvellGlobal.h"
#include "EntryArea.h"

#include <QList>
#include <QString>
#include <vector>

class QTextDocument;

namespace dorvell {

inline constexpr int kNoArea = -1;

class DORVELL_EXPORT ContractEditModel {
public:
    ContractEditModel(QTextDocument *document, QTextDocument *view);

    QTextDocument *document() const { return m_doc; }
    QTextDocument *view() const { return m_view; }

    // The current area: its control word, its first content character in the document and
    // in the visible copy, its length; -1 (and view start 0) when the document has no mark.
    int iAreaFlags = kNoArea;
    int iAreaStart = kNoArea;
    int iAreaLength = kNoArea;
    int iAreaViewStart = 0;
    // Set by every change of the document; cleared by ShowDocument and a save.
    bool bModified = false;

    // The document again in the visible copy, the first area current. Returns the caret.
    int ShowDocument();
    bool hasAreas() const { return !m_marks.isEmpty(); }
    int areaCount() const { return int(m_marks.size()); }
    int currentIndex() const { return m_current; }
    int areaViewEnd() const { return iAreaViewStart + iAreaLength; }

    int DocToViewPos(int docPos) const;
    int ViewToDocPos(int viewPos) const;
    // Index of the last mark whose "【" lies before the document position; -1 when none.
    int FindAreaStartBefore(int docPos) const;

    void SelectFirstArea();
    void SelectArea(int index);
    void SelectAreaAtCaret(int viewCaret);
    void SelectPreviousArea();
    void SelectNextArea();

    // A change asked for by the user: the visible range [from, to) replaced by text (typing,
    // paste, drop, input method, deletion). Refused (-1) unless the range lies inside one
    // area's content; otherwise applied under the area's rules, and the caret returned.
    int ReplaceInView(int from, int to, const QString &text);
    // True when the visible range lies inside one area's content; that area becomes current.
    // Style commands act only then, and SyncCurrentArea copies their result to the document.
    bool RangeInArea(int from, int to);
    void SyncCurrentArea();

    // What a key does; handled false leaves the key to the control.
    enum class Key { Left, Right, Up, PageUp, Down, PageDown, Backspace, Delete, Enter };
    struct KeyResult {
        bool handled = false;
        int caret = -1; // where the caret goes (nothing selected), -1 to leave it
    };
    KeyResult KeyPress(Key key, int caret, int selStart, int selEnd);
    // A click that left the selection [selStart, selEnd): the caret to keep it in an area.
    int Click(int selStart, int selEnd);
    // 填值: each area by its kind bits; returns the caret.
    int FillAreaValues(const QString &contractName, const QString &partyA, const QString &partyB, const QString &date);

    // The document's marks as last read (document positions).
    const QList<EntryMark> &marks() const { return m_marks; }

private:
    void rescan();
    void shiftAfter(int index, int delta);
    int replaceInArea(int from, int to, const QString &text);
    void copyAreaToDocument(int oldLength);
    QTextDocument *m_doc;
    QTextDocument *m_view;
    QList<EntryMark> m_marks;
    std::vector<int> m_removed; // document positions the visible copy lacks, ascending
    int m_current = -1;
};

} // namespace dorvell
