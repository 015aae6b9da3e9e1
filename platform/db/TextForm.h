// One form of a text from where it enters to where it is stored and stamped.
//
// Entered: what a user types or pastes, a workbook's cell and a package's field are cleaned
// once where they come in (enteredText): they are one-line values (codes, names, remarks),
// so control characters, byte order marks, noncharacters and halves of characters have no
// place in them. Everything else stays: Chinese, full-width punctuation, characters beyond
// the first plane (emoji) and the blanks a user typed.
//
// Stored: the connection's statements and the bulk statements write the same text on both
// kinds (storedText). The file database drops a byte order mark at the start of a text given
// to it as UTF-16 (and reads a reversed one as the sign to swap every character's bytes), and
// joins half of a character with whatever follows it; the server refuses a NUL. A text goes
// to either way of writing without those, so both store the same bytes, and so both kinds.
//
// Stamped: a stamp of stored rows reads a text either through Qt's drivers or straight from
// the database libraries; the two readings differ where a text holds a byte order mark at its
// start, a noncharacter or bytes that are no UTF-8. A stamp spells a text in one form made
// from either reading (stampText, stampBytes), so a bill loaded and saved unchanged is never
// taken for one changed by another desktop.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace mv {

// The text as it enters the program from a user, a workbook or a package: each run of tabs
// and line breaks (CR, LF, VT, FF, NEL, the line and paragraph separators) becomes one blank;
// every other control character (C0, DEL, C1), byte order mark (U+FEFF), noncharacter U+FFFE
// and U+FFFF, and half of a character without its other half is dropped.
QString enteredText(QStringView text);
// Whether enteredText() gives the text as it stands.
bool isEnteredText(QStringView text);

// The text as both ways of writing store it on both kinds: NULs dropped, a half of a
// character without its other half and the noncharacters U+FFFE and U+FFFF as U+FFFD, and
// byte order marks (U+FEFF, U+FFFE) at its start dropped.
QString storedText(const QString &text);
// Whether storedText() gives the text as it stands: true for every text that entered cleaned.
bool isStoredForm(QStringView text);
// The characters the database keeps of the text, as a column's length counts them on the
// server: the code points of storedText(), a character beyond the first plane one though it
// is two units of a QString.
qsizetype storedLength(const QString &text);

// The text of a stored text's bytes read straight from the database library: UTF-8 as it
// stands, and bytes that are no UTF-8 (only the file database holds such) as the file
// database's library reads them for Qt's driver. Every read of such bytes gives the one text,
// so rows read one way stamp as the same rows read the other.
QString storedBytesText(QByteArrayView bytes);

// A text's spelling in a stamp, from a text read through Qt's drivers: its UTF-8 with byte
// order marks at its start dropped and U+FFFE, U+FFFF and half of a character as U+FFFD.
// plainStampText() is true where that is the text's plain UTF-8.
QByteArray stampText(QStringView text);
bool plainStampText(QStringView text);
// The same spelling from the bytes of a text read straight from the database library (the
// stored bytes; bytes that are no UTF-8 are read as the file database's library reads them
// for Qt's driver). plainStampBytes() is true where the bytes themselves are that spelling.
QByteArray stampBytes(QByteArrayView bytes);
bool plainStampBytes(QByteArrayView bytes);

} // namespace mv
