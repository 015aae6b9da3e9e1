// How long a text is where a save writes it, and the refusal of the texts too long for their
// columns.
//
// A column's limit counts the characters the database keeps of a text: the code points of its
// stored form (mv::storedText: a NUL, or a byte order mark at its start, is not stored; a
// character beyond the first plane is one character, though two units of a QString). The
// server stores a text of that many characters and refuses a longer one with a bare failure;
// the file database would keep a longer one whole. A save that checks lengths checks them so,
// before anything is written, alike on both kinds, with the width the schema declares
// (PeriodTextWidth, GlobalTextWidth).
#pragma once

#include <QString>
#include <QStringList>

// True when the text as stored holds more than width characters.
bool TextTooLong(const QString &text, int width);

// The texts of a save too long for where they go, gathered one by one before anything is
// written, in the words of every too-long refusal; a head's text is said once, however many
// lines carry it.
class TTooLongTexts {
public:
    // Notes the text when it is too long for width (TextTooLong): caption is what the user
    // knows it by, line the line it stands on (0 for the bill's head).
    void check(const QString &caption, int line, const QString &text, int width);
    // "第3行材料编码的内容超过20个字符", or "单据号的内容超过12个字符" for the head, in the order
    // noted; empty when every text fits.
    const QStringList &words() const { return m_words; }
    // The refusal of the save: "以下内容太长，不能保存：" and the words a line each; empty when
    // every text fits.
    QString refusal() const;

private:
    QStringList m_words;
};
