// Rich text as RTF bytes: the bodies of contract templates and contracts are stored as RTF
// and shown and edited in QTextDocument. This reader and writer cover what contracts use:
// fonts, sizes, colours, bold, italic, underline, strike-through, raised and lowered text,
// paragraph alignment, tabs and line breaks, Unicode characters (\uN) and the code-page
// bytes of the font's character set (\'hh, GBK for Chinese fonts). Everything else in a file
// written by a word processor (style sheets, pictures, fields' instructions, document
// information, lists, page settings) is skipped; its text is kept.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTextFormat>

class QTextDocument;
class QTextCharFormat;

namespace mv {

// Raised (positive) or lowered (negative) text in half-points, as \up and \dn give it. The
// document shows it through the baseline offset; this property keeps the exact value.
constexpr int RtfRaiseProperty = QTextFormat::UserProperty + 0x0101;
void setRtfRaise(QTextCharFormat &format, int halfPoints, double pointSize);
int rtfRaise(const QTextCharFormat &format);

// True when the bytes begin (after blanks) with "{\rtf".
bool looksLikeRtf(const QByteArray &bytes);

// Replaces the document's content by the RTF's. False, with a message in error, when the
// bytes are not RTF; the document is then left as it was.
bool rtfToDocument(const QByteArray &rtf, QTextDocument *doc, QString *error = nullptr);

// The document as RTF: a font table of the families used, a colour table, one paragraph per
// block. Non-ASCII characters are written as \uN followed by their GBK bytes, so readers
// without Unicode support still see the Chinese text.
QByteArray documentToRtf(const QTextDocument *doc);

} // namespace mv

namespace mv {

// The Chinese faces contracts name (宋体, 黑体, 楷体, 仿宋) are not on this machine: they are
// made aliases of installed CJK faces, so texts keep their face names and still show and
// print in a fitting face. Safe to call more than once.
void installChineseFontAliases();
// The faces a font list offers: the installed families, with the aliased faces first.
QStringList chineseFontAliases();

} // namespace mv
