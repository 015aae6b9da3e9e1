#include "TextForm.h"

#include <cstring>
#include <sqlite3.h>

namespace mv {

namespace {

constexpr char16_t kBom = 0xFEFF;
constexpr char16_t kReversedBom = 0xFFFE;
constexpr char16_t kReplacement = 0xFFFD;

bool isBreak(char16_t ch)
{
    return (ch >= 0x09 && ch <= 0x0D) || ch == 0x85 || ch == 0x2028 || ch == 0x2029;
}

bool isControl(char16_t ch)
{
    return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F);
}

// Whether the unit at i is half of a character without its other half.
bool loneHalf(QStringView text, qsizetype i)
{
    const char16_t ch = text[i].unicode();
    if (QChar::isHighSurrogate(ch))
        return i + 1 >= text.size() || !QChar::isLowSurrogate(text[i + 1].unicode());
    if (QChar::isLowSurrogate(ch))
        return i == 0 || !QChar::isHighSurrogate(text[i - 1].unicode());
    return false;
}

// The text as the file database's library reads its bytes for Qt's driver (as UTF-16).
QString sqliteReading(QByteArrayView bytes)
{
    // A statement of its own on each thread: stamps are made on several at once.
    struct Reader {
        sqlite3 *db = nullptr;
        sqlite3_stmt *stmt = nullptr;
        Reader()
        {
            if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK)
                sqlite3_prepare_v2(db, "select ?", -1, &stmt, nullptr);
        }
        ~Reader()
        {
            sqlite3_finalize(stmt);
            sqlite3_close(db);
        }
    };
    thread_local Reader reader;
    if (!reader.stmt)
        return QString::fromUtf8(bytes);
    QString text;
    if (sqlite3_bind_text(reader.stmt, 1, bytes.size() ? bytes.data() : "", int(bytes.size()), SQLITE_STATIC) == SQLITE_OK
        && sqlite3_step(reader.stmt) == SQLITE_ROW) {
        const void *units = sqlite3_column_text16(reader.stmt, 0);
        const int size = sqlite3_column_bytes16(reader.stmt, 0);
        if (units)
            text = QString(static_cast<const QChar *>(units), size / qsizetype(sizeof(QChar)));
    } else {
        text = QString::fromUtf8(bytes);
    }
    sqlite3_reset(reader.stmt);
    sqlite3_clear_bindings(reader.stmt);
    return text;
}

} // namespace

bool isEnteredText(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        if (isControl(ch) || isBreak(ch) || ch == kBom || ch >= kReversedBom || (QChar::isSurrogate(ch) && loneHalf(text, i)))
            return false;
    }
    return true;
}

QString enteredText(QStringView text)
{
    if (isEnteredText(text))
        return text.toString();
    QString out;
    out.reserve(text.size());
    bool inBreak = false; // within a run of breaks already written as one blank
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        if (isBreak(ch)) {
            if (!inBreak)
                out += QLatin1Char(' ');
            inBreak = true;
            continue;
        }
        if (isControl(ch) || ch == kBom || ch == kReversedBom || ch == 0xFFFF || (QChar::isSurrogate(ch) && loneHalf(text, i)))
            continue;
        inBreak = false;
        out += QChar(ch);
    }
    return out;
}

bool isStoredForm(QStringView text)
{
    if (!text.isEmpty() && text[0] == QChar(kBom))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        if (ch == 0 || ch >= kReversedBom || (QChar::isSurrogate(ch) && loneHalf(text, i)))
            return false;
    }
    return true;
}

QString storedText(const QString &text)
{
    if (isStoredForm(text))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        if (ch == 0)
            continue;
        // Marks only at the start: one behind a dropped NUL would stand there next.
        if ((ch == kBom || ch == kReversedBom) && out.isEmpty())
            continue;
        // The file database's library reads a stored noncharacter as U+FFFD, the server keeps
        // it: stored as U+FFFD on both, they read the same everywhere.
        out += ch >= kReversedBom || (QChar::isSurrogate(ch) && loneHalf(text, i)) ? QChar(kReplacement) : QChar(ch);
    }
    return out;
}

qsizetype storedLength(const QString &text)
{
    // A stored text holds no half of a character without its other half: each low half ends
    // a pair.
    const QString stored = storedText(text);
    qsizetype n = stored.size();
    for (QChar c : stored)
        if (c.isLowSurrogate())
            --n;
    return n;
}

QString storedBytesText(QByteArrayView bytes)
{
    // UTF-8 is read as UTF-8 (what the readings make of a mark or a noncharacter in it, the
    // stamps spell alike); bytes that are no UTF-8 as the library reads them: a stray byte
    // 0x9F as U+009F, where a UTF-8 reading says U+FFFD.
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    return sqliteReading(bytes);
}

bool plainStampText(QStringView text)
{
    if (!text.isEmpty() && text[0] == QChar(kBom))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        if (ch >= kReversedBom || (QChar::isSurrogate(ch) && loneHalf(text, i)))
            return false;
    }
    return true;
}

QByteArray stampText(QStringView text)
{
    if (plainStampText(text))
        return text.toUtf8();
    qsizetype i = 0;
    while (i < text.size() && text[i] == QChar(kBom))
        ++i;
    QString out;
    out.reserve(text.size() - i);
    for (; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        out += ch >= kReversedBom || (QChar::isSurrogate(ch) && loneHalf(text, i)) ? QChar(kReplacement) : QChar(ch);
    }
    return out.toUtf8();
}

namespace {

// A noncharacter U+FFFE or U+FFFF in UTF-8 at p (which has at least three bytes).
bool noncharacterAt(const char *p)
{
    return uchar(p[0]) == 0xEF && uchar(p[1]) == 0xBF && (uchar(p[2]) == 0xBE || uchar(p[2]) == 0xBF);
}

} // namespace

bool plainStampBytes(QByteArrayView bytes)
{
    if (bytes.startsWith(QByteArrayView("\xEF\xBB\xBF", 3)) || !bytes.isValidUtf8())
        return false;
    const char *p = bytes.data();
    const char *end = p + bytes.size();
    while (end - p >= 3) {
        const void *lead = std::memchr(p, 0xEF, std::size_t(end - p - 2));
        if (!lead)
            return true;
        p = static_cast<const char *>(lead);
        if (noncharacterAt(p))
            return false;
        ++p;
    }
    return true;
}

QByteArray stampBytes(QByteArrayView bytes)
{
    if (plainStampBytes(bytes))
        return bytes.toByteArray();
    // Bytes that are no UTF-8 exist only in the file database: read as its library reads
    // them for Qt's driver, they give the text a stamp through Qt spells.
    if (!bytes.isValidUtf8())
        return stampText(sqliteReading(bytes));
    // UTF-8 read as Qt's driver reads it, but byte by byte: the marks at the start dropped,
    // the noncharacters as U+FFFD.
    const QByteArrayView bom("\xEF\xBB\xBF", 3);
    while (bytes.startsWith(bom))
        bytes = bytes.sliced(3);
    QByteArray out;
    out.reserve(bytes.size());
    const char *p = bytes.data();
    const char *end = p + bytes.size();
    while (p < end) {
        if (end - p >= 3 && noncharacterAt(p)) {
            out.append("\xEF\xBF\xBD", 3);
            p += 3;
        } else {
            out.append(*p++);
        }
    }
    return out;
}

} // namespace mv
