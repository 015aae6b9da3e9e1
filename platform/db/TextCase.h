// How a database puts a text in upper case where it compares codes (textKey(): upper(rtrim())),
// so that the program's keys (compareKey()) make one key of exactly the texts the database
// finds equal, and two of any it keeps apart.
//
// Both kinds map each code point alone. The file database's upper() changes the 26 ASCII
// letters and nothing else. The server's upper() follows the character type of its database
// (the locale it was made with): under "C" it too changes ASCII letters only; under a UTF-8
// locale of the C library (C.UTF-8, zh_CN.UTF-8) each letter to its capital by Unicode's simple
// mapping, one code point to one ("ß" stays "ß", where QString::toUpper() gives "SS" and would
// make "ß" and "SS" one key the server keeps apart); under a Turkish one "i" becomes "İ". So a
// server connection reads its database's own mapping when it is opened (Connection::textCase()).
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
    // The usual case of the kind, for callers without a connection at hand: the file database's;
    // for the server Unicode's simple mapping (a database made under a UTF-8 locale). A
    // connection's own (Connection::textCase()) is its server database's exactly: use that.
    TextCase(DbKind kind); // NOLINT(google-explicit-constructor): a kind stands for its usual case
    // The case of the kind made of every code point upper() changes, with what it makes of each.
    TextCase(DbKind kind, std::vector<std::pair<char32_t, QString>> changes);
    // The case of the server database open on db, as its upper() answers: read once for each
    // kind of server database a program meets (its server's version, the database's encoding
    // and locale), in one statement over the code points. Nothing where it cannot be read (the
    // server's words in *error).
    static std::optional<TextCase> ofServer(const QSqlDatabase &db, QString *error);

    DbKind kind() const;
    // The text with every code point as upper() makes it.
    QString upper(QStringView text) const;
    // Whether upper() gives the text as it stands.
    bool keeps(QStringView text) const;
    // What upper() makes of an ASCII character c where that is one UTF-16 unit; 0 where it is not.
    char16_t upperOfAscii(char16_t c) const { return m_asciiUpper[c & 0x7f]; }
    // The ASCII characters upper() makes c of (c among them where upper() keeps it); empty where
    // a code point beyond ASCII becomes c as well, so that the spellings of c cannot all be
    // written in ASCII (under a UTF-8 locale "ı" becomes "I" and "ſ" becomes "S").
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
