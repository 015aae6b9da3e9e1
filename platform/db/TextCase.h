// How a database puts a text in upper case where it compares codes (textKey(): upper(rtrim())),
// so that the program's keys (compareKey()) make one key of exactly the texts the database
// finds equal, and two of any it keeps apart.
//
// Both kinds map each code point alone. The file database's upper() changes the 26 ASCII
// letters and nothing else. The server's upper() follows the character type of its database
// (the locale it was made with): under "C" it too changes ASCII letters only; under a UTF-8
// locale of the C library (C.UTF-8, zh_CN.UTF-8) each letter to its capital by Unicode's simple
// mapping, one code point to one ("ß" stays "ß", where QString::toUpper() gives "SS" and would
// make "ß" and "SS" one key the server keeps apart); under a Turkish one "i" becomes "İ"; under
// an ICU collation by Unicode's full mapping ("ß" and "ﬀ" become "SS" and "FF"). So a server
// connection reads its database's own mapping when it is opened (Connection::textCase()).
#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QSqlDatabase;

namespace mv {

enum class DbKind;

class TextCase {
public:
    // The file database's case: SQLite's upper(), the ASCII letters. A connection's own
    // (Connection::textCase()) is its database's exactly: use that wherever a code is keyed.
    static TextCase ofFile();
    // The case of the kind made of every code point upper() changes, with what it makes of each.
    TextCase(DbKind kind, std::vector<std::pair<char32_t, QString>> changes);
    // The case of the server database open on db, as its upper() answers: read once for each
    // kind of server database a program meets (readServer()). Nothing where it cannot be read
    // (the server's words in *error).
    static std::optional<TextCase> ofServer(const QSqlDatabase &db, QString *error);

    // Where readServer() found the case: a copy kept by an earlier program and confirmed by the
    // server, or read from the server whole.
    enum class Source { Kept, Server };
    // The case of the server database open on db, every time anew. Reading it whole asks the
    // server's upper() of every code point, which costs the server a few hundred milliseconds
    // (more under an ICU collation), so the case read is kept in keptFolder, one file for each
    // kind of database (the server's version and build, the database's encoding, locale
    // provider, locale and collation and the versions of the locale data it uses). A kept copy
    // is used only where its kind is the database's in every part and the server's upper() makes
    // what the copy says of every code point the copy changes, of every ASCII character but NUL
    // (the line feed among them), of every one Unicode maps to another upper case, by the simple
    // mapping or the full, and of every lower-case and title-case letter; any other copy, and one
    // that cannot be read, is read again and written anew. An empty folder keeps nothing.
    static std::optional<TextCase> readServer(const QSqlDatabase &db, const QString &keptFolder, Source *source, QString *error);
    // The folder a program keeps the cases it read in: the user's cache folder (made when
    // missing); empty where the machine gives none.
    static QString keptFolder();

    DbKind kind() const;
    // The text with every code point as upper() makes it.
    QString upper(QStringView text) const;
    // Whether upper() gives the text as it stands.
    bool keeps(QStringView text) const;
    // What upper() makes of an ASCII character c where that is one UTF-16 unit; 0 where it is not.
    char16_t upperOfAscii(char16_t c) const { return m_asciiUpper[c & 0x7f]; }
    // The ASCII characters upper() makes c of (c among them where upper() keeps it); empty where
    // a code point beyond ASCII becomes c as well, or ASCII letters c is among, so that the
    // spellings of c cannot all be written in ASCII (under a UTF-8 locale "ı" becomes "I" and
    // "ſ" becomes "S"; under ICU "ﬀ" becomes "FF").
    QString asciiSpellings(char16_t c) const;
    // The code points upper() changes, in order, with what it makes of each.
    const std::vector<std::pair<char32_t, QString>> &changes() const;

    // The same mapping.
    friend bool operator==(const TextCase &a, const TextCase &b);
    friend bool operator!=(const TextCase &a, const TextCase &b) { return !(a == b); }

    struct Map;

private:
    explicit TextCase(std::shared_ptr<const Map> map);
    std::shared_ptr<const Map> m_map;
    const char16_t *m_asciiUpper; // the map's, by ASCII character
};

} // namespace mv
