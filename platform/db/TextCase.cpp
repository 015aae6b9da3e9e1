#include "TextCase.h"

#include "Database.h"

#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <array>

namespace mv {

struct TextCase::Map {
    DbKind kind;
    std::vector<std::pair<char32_t, QString>> changes; // by code point
    std::array<const QString *, 128> ascii{};          // what each ASCII character becomes; null where kept
    bool beyondAscii = false;                          // whether a code point beyond ASCII changes
    std::array<QString, 128> spellings;                // asciiSpellings()
    std::array<char16_t, 128> asciiUpper{};            // TextCase::upperOfAscii()
};

namespace {

using Changes = std::vector<std::pair<char32_t, QString>>;

// The text of one code point (QString::fromUcs4 would take a byte order mark for one of the
// text's encoding and drop it).
QString pointText(char32_t point)
{
    if (!QChar::requiresSurrogates(point))
        return QString(QChar(char16_t(point)));
    const QChar pair[2] = {QChar(QChar::highSurrogate(point)), QChar(QChar::lowSurrogate(point))};
    return QString(pair, 2);
}

std::shared_ptr<const TextCase::Map> makeMap(DbKind kind, Changes changes)
{
    std::sort(changes.begin(), changes.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    // A code point given twice counts once; one given as itself is no change.
    changes.erase(std::unique(changes.begin(), changes.end(), [](const auto &a, const auto &b) { return a.first == b.first; }),
                  changes.end());
    changes.erase(std::remove_if(changes.begin(), changes.end(), [](const auto &c) { return c.second == pointText(c.first); }),
                  changes.end());
    auto map = std::make_shared<TextCase::Map>();
    map->kind = kind;
    map->changes = std::move(changes);
    for (char16_t c = 0; c < 128; ++c)
        map->asciiUpper[c] = c;
    for (const auto &[from, to] : map->changes) {
        if (from < 128) {
            map->ascii[from] = &to;
            map->asciiUpper[from] = to.size() == 1 ? to[0].unicode() : 0;
        } else {
            map->beyondAscii = true;
        }
    }
    for (char16_t c = 0; c < 128; ++c) {
        const QString upper(QChar{c});
        const bool reachedBeyond = std::any_of(map->changes.begin(), map->changes.end(),
                                               [&](const auto &change) { return change.first >= 128 && change.second == upper; });
        if (reachedBeyond)
            continue;
        QString spellings;
        for (char16_t x = 0; x < 128; ++x)
            if (map->ascii[x] ? *map->ascii[x] == upper : x == c)
                spellings += QChar{x};
        map->spellings[c] = spellings;
    }
    return map;
}

const std::shared_ptr<const TextCase::Map> &usualMap(DbKind kind)
{
    // The file database: SQLite's upper(), the ASCII letters.
    static const std::shared_ptr<const TextCase::Map> file = [] {
        Changes changes;
        for (char16_t c = u'a'; c <= u'z'; ++c)
            changes.emplace_back(c, QString(QChar(c - u'a' + u'A')));
        return makeMap(DbKind::Sqlite, std::move(changes));
    }();
    // The server under a UTF-8 locale: every code point to its simple capital. Qt leaves a
    // small letter whose full capital is two letters as it is (the Greek ones with
    // ypogegrammeni, "ᾳ"); its simple capital is its title case ("ᾼ").
    static const std::shared_ptr<const TextCase::Map> server = [] {
        Changes changes;
        for (char32_t c = 0; c <= QChar::LastValidCodePoint; ++c) {
            if (QChar::isSurrogate(c))
                continue;
            char32_t upper = QChar::toUpper(c);
            if (upper == c && QChar::category(c) == QChar::Letter_Lowercase)
                upper = QChar::toTitleCase(c);
            if (upper != c)
                changes.emplace_back(c, pointText(upper));
        }
        return makeMap(DbKind::Postgres, std::move(changes));
    }();
    return kind == DbKind::Sqlite ? file : server;
}

// What upper() makes of the code point at i (one unit, or the two of a pair: *units), null where
// it keeps it.
const QString *changeAt(const TextCase::Map &m, QStringView text, qsizetype i, qsizetype *units)
{
    const char16_t c = text[i].unicode();
    *units = 1;
    if (c < 128)
        return m.ascii[c];
    if (!m.beyondAscii)
        return nullptr;
    char32_t point = c;
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
        point = QChar::surrogateToUcs4(c, text[i + 1].unicode());
        *units = 2;
    }
    const auto it = std::lower_bound(m.changes.begin(), m.changes.end(), point,
                                     [](const auto &change, char32_t p) { return change.first < p; });
    return it != m.changes.end() && it->first == point ? &it->second : nullptr;
}

// The statements that tell one kind of server database from another (the server's version
// and build, the database's encoding and locale) and that list the code points whose upper()
// is another text. Code points are read one by one but for the planes 4 to 13, where no
// character is assigned; a database of another encoding than UTF-8 knows only ASCII by code
// point (chr()), and keeps the rest as they come for the program's purposes.
const char *const kServerKind =
    "select version(), getdatabaseencoding(), coalesce((select jsonb_object_agg(key, value) from jsonb_each(to_jsonb(d)) "
    "where key in ('datctype', 'datcollate', 'datlocprovider', 'daticulocale', 'datlocale', 'daticurules', 'datcollversion'))::text, "
    "'') from pg_database d where datname = current_database()";
const char *const kChangedPoints =
    "select i, upper(chr(i)) from generate_series(1, 262143) i where (i < 55296 or i > 57343) and upper(chr(i)) collate \"C\" <> "
    "chr(i) collate \"C\" union all select i, upper(chr(i)) from generate_series(917504, 1114111) i where upper(chr(i)) collate \"C\" "
    "<> chr(i) collate \"C\"";
const char *const kChangedAscii =
    "select i, upper(chr(i)) from generate_series(1, 127) i where upper(chr(i)) collate \"C\" <> chr(i) collate \"C\"";

} // namespace

TextCase::TextCase(std::shared_ptr<const Map> map) : m_map(std::move(map)), m_asciiUpper(m_map->asciiUpper.data()) {}

TextCase::TextCase(DbKind kind) : TextCase(usualMap(kind)) {}

TextCase::TextCase(DbKind kind, std::vector<std::pair<char32_t, QString>> changes) : TextCase(makeMap(kind, std::move(changes))) {}

std::optional<TextCase> TextCase::ofServer(const QSqlDatabase &db, QString *error)
{
    QSqlQuery q(db);
    const auto failed = [&] {
        if (error)
            *error = q.lastError().text();
        return std::optional<TextCase>();
    };
    if (!q.exec(QLatin1String(kServerKind)) || !q.next())
        return failed();
    const QString encoding = q.value(1).toString();
    const QString serverKind = q.value(0).toString() + QLatin1Char('\n') + encoding + QLatin1Char('\n') + q.value(2).toString();
    // Every connection of a program to a database of that kind finds the mapping read once.
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const Map>> known;
    {
        QMutexLocker lock(&mutex);
        if (const auto it = known.constFind(serverKind); it != known.cend())
            return TextCase(*it);
    }
    q.setForwardOnly(true);
    if (!q.exec(QLatin1String(encoding == QLatin1String("UTF8") ? kChangedPoints : kChangedAscii)))
        return failed();
    Changes changes;
    while (q.next())
        changes.emplace_back(char32_t(q.value(0).toUInt()), q.value(1).toString());
    const std::shared_ptr<const Map> map = makeMap(DbKind::Postgres, std::move(changes));
    QMutexLocker lock(&mutex);
    known.insert(serverKind, map);
    return TextCase(map);
}

DbKind TextCase::kind() const
{
    return m_map->kind;
}

QString TextCase::upper(QStringView text) const
{
    const Map &m = *m_map;
    QString out;
    bool changed = false;
    qsizetype copied = 0; // text before this is in out
    for (qsizetype i = 0, units = 1; i < text.size(); i += units) {
        if (const QString *to = changeAt(m, text, i, &units)) {
            if (!changed)
                out.reserve(text.size() + 4);
            changed = true;
            out.append(text.mid(copied, i - copied)).append(*to);
            copied = i + units;
        }
    }
    if (!changed)
        return text.toString();
    return out.append(text.mid(copied));
}

bool TextCase::keeps(QStringView text) const
{
    for (qsizetype i = 0, units = 1; i < text.size(); i += units)
        if (changeAt(*m_map, text, i, &units))
            return false;
    return true;
}

QString TextCase::asciiSpellings(char16_t c) const
{
    return c < 128 ? m_map->spellings[c] : QString();
}

const std::vector<std::pair<char32_t, QString>> &TextCase::changes() const
{
    return m_map->changes;
}

bool operator==(const TextCase &a, const TextCase &b)
{
    return a.m_map == b.m_map || (a.m_map->kind == b.m_map->kind && a.m_map->changes == b.m_map->changes);
}

} // namespace mv
