// Entry areas: the fill-in marks of a template's or contract's text.
//
//   【 <control word: two upper-case hex digits> <body, underlined> 】
//
// The high digit of the control word is the kind (8 contract name, 4 party A, 2 party B,
// 1 signing date), the low digit the flags (2 fixed length, 1 print the underline). The
// marks are ordinary characters; a doubled bracket is literal text and opens or closes no
// area. Positions count from 1 over the plain text, and a selection start from 0, both
// counting a paragraph break as one character.
//
// The operations work on a small text interface, so they run on a document without any
// window; the template editor drives them on its text control.
#pragma once

#include "DorvellGlobal.h"

#include <QString>
#include <QStringList>

class QTextDocument;
class QTextCursor;

namespace dorvell {

inline constexpr QChar kAreaOpen = QChar(0x3010);  // 【
inline constexpr QChar kAreaClose = QChar(0x3011); // 】

// The control word's bits.
enum EntryControlWord : int {
    AreaKindName = 0x80,
    AreaKindPartyA = 0x40,
    AreaKindPartyB = 0x20,
    AreaKindDate = 0x10,
    AreaFixedLength = 0x02,
    AreaPrintLine = 0x01,
};

inline constexpr int kMaxAreaBody = 251;
inline constexpr int kMaxArea = 255;

// What the operations need of a text control.
class DORVELL_EXPORT EntryText {
public:
    virtual ~EntryText() = default;
    virtual QString plainText() const = 0;
    virtual int selectionStart() const = 0;
    virtual int selectionLength() const = 0;
    virtual void setSelection(int start, int length) = 0;
    // The new text takes the formatting at the selection's start; the caret ends after it.
    virtual void replaceSelection(const QString &text) = 0;
    // Underline of the whole selection (of what is typed next, for a bare caret).
    virtual bool selectionUnderline() const = 0;
    virtual void setSelectionUnderline(bool on) = 0;
};

// The interface over a QTextDocument and a cursor of it.
class DORVELL_EXPORT DocumentEntryText : public EntryText {
public:
    explicit DocumentEntryText(QTextDocument *doc);
    DocumentEntryText(QTextDocument *doc, const QTextCursor &cursor);
    ~DocumentEntryText() override;

    QString plainText() const override;
    int selectionStart() const override;
    int selectionLength() const override;
    void setSelection(int start, int length) override;
    void replaceSelection(const QString &text) override;
    bool selectionUnderline() const override;
    void setSelectionUnderline(bool on) override;

    // The cursor with the selection as the operations left it.
    QTextCursor cursor() const;

private:
    struct Impl;
    Impl *d;
};

// The kinds as the editor's menu offers them: key, caption, bit.
struct AreaKindItem {
    const char *key;
    const char *caption;
    int bit;
};
DORVELL_EXPORT const AreaKindItem *AreaKinds(); // four items
DORVELL_EXPORT QString AreaKindCaption(int bit);

// Position (from 1) of the opening mark of the area that holds the caret, or -1.
DORVELL_EXPORT int FindEntryAreaAtCaret(const EntryText &text);
// The same on a plain text with the selection start s.
DORVELL_EXPORT int FindEntryAreaAt(const QString &plain, int s);
// The control word of the area whose opening mark is at position a.
DORVELL_EXPORT int ReadControlWord(const QString &plain, int a);
// Writes the control word at position a, keeping the user's selection.
DORVELL_EXPORT void WriteControlWord(EntryText &text, int a, int value);

// Inserts an area in place of the selection: kind 0 a plain one, else one of the kind bits.
DORVELL_EXPORT void InsertEntryArea(EntryText &text, int kind);

// What an editor command did.
struct AreaCommandResult {
    bool done = false;
    QString message; // to show when not empty
};
// 录入 and its menu: with the caret in no area inserts one, in an area sets the kind
// (kind 0 clears it).
DORVELL_EXPORT AreaCommandResult AreaKindCommand(EntryText &text, int kind);
// 定长 / 划线: toggles the flag of the area at the caret.
DORVELL_EXPORT AreaCommandResult ToggleAreaFlag(EntryText &text, int flag);

// Repairs and normalises every area; true when the text is well formed. The repair
// messages are appended to messages in order.
DORVELL_EXPORT bool CheckEntryAreas(EntryText &text, QStringList *messages = nullptr);

// The flag buttons at the caret: enabled inside an area, pressed by its flags.
struct AreaFlagsState {
    bool inArea = false;
    bool fixedLength = false;
    bool printLine = false;
};
DORVELL_EXPORT AreaFlagsState FlagsAtCaret(const EntryText &text);

// One area of a well-formed text as the contract side reads it.
struct EntryMark {
    int open = 0;  // 0-based position of "【"
    int close = 0; // 0-based position of "】"
    int flags = 0;
    int bodyStart() const { return open + 3; }
    int bodyLength() const { return close - open - 3; }
};
// The one reading of the marks that the contract side uses, left to right: a doubled bracket
// ("【【" or "】】") is one literal bracket, whose first character the shown text drops; any
// other "【" that is not the last character and has a "】" after its two control-word
// characters opens a mark, which the first such "】" closes.
struct MarkScan {
    QList<EntryMark> marks;
    QList<int> literalDrops; // 0-based positions of the dropped first bracket of each pair
};
DORVELL_EXPORT MarkScan ScanEntryMarks(const QString &plain);
// The marks alone.
DORVELL_EXPORT QList<EntryMark> ReadEntryMarks(const QString &plain);

} // namespace dorvell
