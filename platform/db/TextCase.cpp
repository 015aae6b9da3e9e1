#include "TextCase.h"

#include "Database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSqlError>
#include <QSqlDriver>
#include <QSqlQuery>
#include <libpq-fe.h>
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
    // A code point beyond ASCII that becomes ASCII letters (under ICU "ﬀ" becomes "FF") is a
    // spelling of each of them no list of ASCII spellings holds.
    std::array<bool, 128> reachedBeyond{};
    for (const auto &[from, to] : map->changes) {
        if (from < 128 || !std::all_of(to.begin(), to.end(), [](QChar x) { return x.unicode() < 128; }))
            continue;
        for (QChar x : to)
            reachedBeyond[x.unicode()] = true;
    }
    for (char16_t c = 0; c < 128; ++c) {
        const QString upper(QChar{c});
        if (reachedBeyond[c])
            continue;
        QString spellings;
        for (char16_t x = 0; x < 128; ++x)
            if (map->ascii[x] ? *map->ascii[x] == upper : x == c)
                spellings += QChar{x};
        map->spellings[c] = spellings;
    }
    return map;
}

const std::shared_ptr<const TextCase::Map> &fileMap()
{
    // SQLite's upper(): the ASCII letters.
    static const std::shared_ptr<const TextCase::Map> file = [] {
        Changes changes;
        for (char16_t c = u'a'; c <= u'z'; ++c)
            changes.emplace_back(c, QString(QChar(c - u'a' + u'A')));
        return makeMap(DbKind::Sqlite, std::move(changes));
    }();
    return file;
}

// The code points Unicode gives an upper case, where a database of a UTF-8 locale may well
// change them: the letters with a capital of their own, the small ones without (which some
// mappings write in title case or as two letters, "ᾳ", "ß") and the title-case ones, which the
// full mapping makes two letters ("ᾈ" becomes "ἈΙ" under ICU) where the simple one keeps them.
// Every cased letter lies in the first two planes.
const std::vector<char32_t> &unicodeCasedPoints()
{
    static const std::vector<char32_t> points = [] {
        std::vector<char32_t> out;
        for (char32_t c = 1; c < 0x20000; ++c) {
            if (QChar::isSurrogate(c))
                continue;
            const QChar::Category category = QChar::category(c);
            if (QChar::toUpper(c) != c || category == QChar::Letter_Lowercase || category == QChar::Letter_Titlecase)
                out.push_back(c);
        }
        return out;
    }();
    return points;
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
#define MV_SERVER_KIND_COLUMNS                                                                                                             \
    "version(), getdatabaseencoding(), coalesce((select jsonb_object_agg(key, value) from jsonb_each(to_jsonb(d)) "                        \
    "where key in ('datctype', 'datcollate', 'datlocprovider', 'daticulocale', 'datlocale', 'daticurules', 'datcollversion'))::text, "     \
    "''), current_setting('server_version_num')::int"
#define MV_SERVER_KIND_FROM " from pg_database d where datname = current_database()"
const char *const kServerKind = "select " MV_SERVER_KIND_COLUMNS MV_SERVER_KIND_FROM;
const char *const kChangedPoints =
    "select i, upper(chr(i)) from generate_series(1, 262143) i where (i < 55296 or i > 57343) and upper(chr(i)) collate \"C\" <> "
    "chr(i) collate \"C\" union all select i, upper(chr(i)) from generate_series(917504, 1114111) i where upper(chr(i)) collate \"C\" "
    "<> chr(i) collate \"C\"";
const char *const kChangedAscii =
    "select i, upper(chr(i)) from generate_series(1, 127) i where upper(chr(i)) collate \"C\" <> chr(i) collate \"C\"";
// The versions of the locale data a database's upper() follows, which change under an unchanged
// server when the C library or ICU is upgraded: the database's own collation's (from 15 on) and
// the C library's (from 10 on; a locale named C.* reports none of its own). Then upper() of each
// code point of the list, an array in the list's order, whose text (arrayTexts()) sets every
// element apart, quoted where it holds a line end, a separator or a quote, so that no text
// upper() makes can run into the next. Columns of a statement; the list is written into it,
// digits and commas alone.
QString versionsAndUppers(int serverVersion, const std::vector<char32_t> &points)
{
    const QString database = serverVersion >= 150000 ? QStringLiteral("(select pg_database_collation_actual_version(oid) from "
                                                                      "pg_database where datname = current_database())")
                                                     : QStringLiteral("''");
    const QString library = serverVersion >= 100000 ? QStringLiteral("(select pg_collation_actual_version(oid) from pg_collation where "
                                                                     "collprovider = 'c' and collcollate not in ('C', 'POSIX') "
                                                                     "and collcollate not like 'C.%' limit 1)")
                                                    : QStringLiteral("''");
    QString list;
    list.reserve(qsizetype(points.size()) * 6 + 2);
    list += QLatin1Char('{');
    for (char32_t p : points)
        list += QString::number(uint(p)) + QLatin1Char(',');
    list.back() = QLatin1Char('}');
    return QStringLiteral("coalesce(%1, '') || '/' || coalesce(%2, ''), array(select upper(chr(p)) from unnest('%3'::int[]) with "
                          "ordinality u(p, o) order by o)::text")
        .arg(database, library, list);
}

// A kept copy: a first line naming the format, the kind of database and the versions of its
// locale data (percent-encoded), a line for each code point upper() changes (the point and its
// upper case, percent-encoded), and a last line with the SHA-256 of all before it, so that a
// copy cut short or changed by hand is not taken for one.
constexpr char kKeptFormat[] = "morvane-text-case 1";

QString keptFile(const QString &folder, const QString &serverKind)
{
    return folder + QStringLiteral("/text-case-")
           + QString::fromLatin1(QCryptographicHash::hash(serverKind.toUtf8(), QCryptographicHash::Sha256).toHex().left(32))
           + QStringLiteral(".txt");
}

QByteArray keptHead(const QString &serverKind, const QString &versions)
{
    return QByteArray(kKeptFormat) + ' ' + serverKind.toUtf8().toPercentEncoding() + ' ' + versions.toUtf8().toPercentEncoding() + '\n';
}

// The copy's head (keptHead()) and changes; nothing where the file is missing, cut short or
// altered.
std::optional<std::pair<QByteArray, Changes>> readKept(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray all = f.readAll();
    const qsizetype sumAt = all.lastIndexOf("sum ");
    if (sumAt <= 0 || all[sumAt - 1] != '\n' || !all.endsWith('\n'))
        return std::nullopt;
    const QByteArray body = all.left(sumAt);
    if (all.mid(sumAt + 4).trimmed() != QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex())
        return std::nullopt;
    const QList<QByteArray> lines = body.split('\n');
    std::pair<QByteArray, Changes> out{lines.constFirst() + '\n', {}};
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QList<QByteArray> parts = lines[i].split(' ');
        bool ok = false;
        const uint point = parts.constFirst().toUInt(&ok);
        if (parts.size() != 2 || !ok || point == 0 || point > QChar::LastValidCodePoint || QChar::isSurrogate(point))
            return std::nullopt;
        out.second.emplace_back(char32_t(point), QString::fromUtf8(QByteArray::fromPercentEncoding(parts[1])));
    }
    return out;
}

// Writes the copy whole or not at all: another program reading it meanwhile finds the old
// copy or the new one. What stands under the copy's name and cannot be read or written over
// (a copy whose permissions were taken away, which a copy written over it would take on, or an
// empty folder) is taken away first, so that the copy is written again rather than the case
// read from the server at every start. A folder that cannot be written keeps nothing, and
// nothing is lost.
void keep(const QString &file, const QByteArray &head, const Changes &changes)
{
    QByteArray body = head;
    for (const auto &[point, upper] : changes)
        body += QByteArray::number(uint(point)) + ' ' + upper.toUtf8().toPercentEncoding() + '\n';
    body += "sum " + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() + '\n';
    const QFileInfo old(file);
    if (old.isDir() && !old.isSymLink())
        QDir().rmdir(file);
    else if (old.exists() && !(old.isFile() && old.isReadable() && old.isWritable()))
        QFile::remove(file);
    QDir().mkpath(old.absolutePath());
    QSaveFile out(file);
    if (out.open(QIODevice::WriteOnly) && out.write(body) == body.size())
        out.commit();
}

// The code points every kept copy is confirmed by, in order: every one Unicode gives an upper
// case (unicodeCasedPoints()), which holds every one the databases met change (the C library's
// UTF-8 locales and ICU), and every ASCII character, the line feed among them, but NUL, which no
// text holds (chr() makes none).
const std::vector<char32_t> &basePoints()
{
    static const std::vector<char32_t> points = [] {
        std::vector<char32_t> out = unicodeCasedPoints();
        for (char32_t c = 1; c < 128; ++c)
            out.push_back(c);
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }();
    return points;
}

// The code points a kept copy is confirmed by: the base and every one it changes.
std::vector<char32_t> confirmedPoints(const Changes &kept)
{
    std::vector<char32_t> points = basePoints();
    const size_t base = points.size();
    for (const auto &change : kept)
        if (!std::binary_search(points.begin(), points.begin() + qsizetype(base), change.first))
            points.push_back(change.first);
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

// The elements of a text array as the server writes one ("{A,\"\\n\",\"\\\"\"}"): each in double
// quotes where it is empty or holds a blank, a line end, a comma, a brace, a quote or a
// backslash, those last two then after a backslash; nothing where the text is not such an
// array or an element is null (NULL unquoted).
std::optional<QStringList> arrayTexts(QStringView array)
{
    if (array.size() < 2 || array.front() != u'{' || array.back() != u'}')
        return std::nullopt;
    QStringList out;
    const qsizetype end = array.size() - 1;
    if (end == 1)
        return out;
    for (qsizetype i = 1;; ++i) { // i: an element's first character
        QString text;
        if (i < end && array[i] == u'"') {
            while (++i < end && array[i] != u'"') {
                if (array[i] == u'\\' && ++i == end)
                    return std::nullopt;
                text += array[i];
            }
            if (++i > end)
                return std::nullopt;
        } else {
            const qsizetype from = i;
            while (i < end && array[i] != u',')
                ++i;
            text = array.mid(from, i - from).toString();
            if (text.isEmpty() || text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
                return std::nullopt;
        }
        out << text;
        if (i == end)
            return out;
        if (array[i] != u',')
            return std::nullopt;
    }
}

} // namespace

TextCase::TextCase(std::shared_ptr<const Map> map) : m_map(std::move(map)), m_asciiUpper(m_map->asciiUpper.data()) {}

TextCase TextCase::ofFile()
{
    return TextCase(fileMap());
}

TextCase::TextCase(DbKind kind, std::vector<std::pair<char32_t, QString>> changes) : TextCase(makeMap(kind, std::move(changes))) {}

QString TextCase::keptFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/morvane");
}

namespace {

// What tells one kind of server database from another (kServerKind).
struct ServerKind {
    QString text;
    QString encoding;
    int version = 0;
};

// The locale data's versions and upper() of each of the points (versionsAndUppers()).
struct Uppers {
    std::vector<char32_t> points;
    QString versions;
    QStringList uppers;
};

ServerKind kindOf(const QSqlQuery &q)
{
    ServerKind kind;
    kind.encoding = q.value(1).toString();
    kind.text = q.value(0).toString() + QLatin1Char('\n') + kind.encoding + QLatin1Char('\n') + q.value(2).toString();
    kind.version = q.value(3).toInt();
    return kind;
}

std::optional<ServerKind> readKind(QSqlQuery &q)
{
    if (!q.exec(QLatin1String(kServerKind)) || !q.next())
        return std::nullopt;
    return kindOf(q);
}

// The server's version and whether its database is UTF-8, as the client library learnt them
// when the connection began, without a statement; nothing where the driver's handle is not
// the client library's.
std::optional<std::pair<int, bool>> greetingOf(const QSqlDatabase &db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return std::nullopt;
    PGconn *pg = *static_cast<PGconn *const *>(h.constData());
    const char *encoding = pg ? PQparameterStatus(pg, "server_encoding") : nullptr;
    if (!pg || !encoding || PQserverVersion(pg) <= 0)
        return std::nullopt;
    return std::make_pair(PQserverVersion(pg), qstrcmp(encoding, "UTF8") == 0);
}

// The kind and, on a UTF-8 database, the uppers of the base points in the same statement: what
// a first connection asks, one round trip where a kept copy holds no point beyond the base.
std::optional<ServerKind> readKindAndUppers(QSqlQuery &q, const QSqlDatabase &db, std::optional<Uppers> *asked)
{
    const std::optional<std::pair<int, bool>> greeting = greetingOf(db);
    if (!greeting || !greeting->second)
        return readKind(q);
    // chr() beyond ASCII is asked of a UTF-8 database alone.
    if (!q.exec(QStringLiteral("select " MV_SERVER_KIND_COLUMNS ", ") + versionsAndUppers(greeting->first, basePoints())
                + QStringLiteral(MV_SERVER_KIND_FROM))
        || !q.next())
        return std::nullopt;
    const ServerKind kind = kindOf(q);
    if (kind.version == greeting->first)
        *asked = Uppers{basePoints(), q.value(4).toString(), arrayTexts(q.value(5).toString()).value_or(QStringList())};
    return kind;
}

Changes readChanges(QSqlQuery &q, const char *statement, bool *ok)
{
    Changes changes;
    *ok = q.exec(QLatin1String(statement));
    while (*ok && q.next())
        changes.emplace_back(char32_t(q.value(0).toUInt()), q.value(1).toString());
    return changes;
}

// The case of a database of the kind (readServer()); null where a statement failed. asked: the
// uppers a first statement brought already (readKindAndUppers()).
std::shared_ptr<const TextCase::Map> readMap(QSqlQuery &q, const ServerKind &kind, const QString &folder, TextCase::Source *source,
                                             const std::optional<Uppers> &asked)
{
    bool ok = false;
    if (kind.encoding != QLatin1String("UTF8")) {
        // A hundred and twenty-seven code points: nothing worth keeping.
        Changes changes = readChanges(q, kChangedAscii, &ok);
        return ok ? makeMap(DbKind::Postgres, std::move(changes)) : nullptr;
    }
    const QString file = folder.isEmpty() ? QString() : keptFile(folder, kind.text);
    std::optional<std::pair<QByteArray, Changes>> kept = file.isEmpty() ? std::nullopt : readKept(file);
    Uppers answer;
    answer.points = confirmedPoints(kept ? kept->second : Changes());
    if (asked && asked->points == answer.points) {
        answer = *asked;
    } else {
        if (!q.exec(QStringLiteral("select ") + versionsAndUppers(kind.version, answer.points)) || !q.next())
            return nullptr;
        answer.versions = q.value(0).toString();
        answer.uppers = arrayTexts(q.value(1).toString()).value_or(QStringList());
    }
    const QByteArray head = keptHead(kind.text, answer.versions);
    if (kept && kept->first == head) {
        std::shared_ptr<const TextCase::Map> map = makeMap(DbKind::Postgres, std::move(kept->second));
        bool same = answer.uppers.size() == qsizetype(answer.points.size());
        for (size_t i = 0; same && i < answer.points.size(); ++i) {
            const QString point = pointText(answer.points[i]);
            qsizetype units = 0;
            const QString *to = changeAt(*map, point, 0, &units);
            same = answer.uppers[qsizetype(i)] == (to ? *to : point);
        }
        if (same) {
            if (source)
                *source = TextCase::Source::Kept;
            return map;
        }
    }
    Changes changes = readChanges(q, kChangedPoints, &ok);
    if (!ok)
        return nullptr;
    std::shared_ptr<const TextCase::Map> map = makeMap(DbKind::Postgres, std::move(changes));
    if (!file.isEmpty())
        keep(file, head, map->changes);
    return map;
}

} // namespace

std::optional<TextCase> TextCase::readServer(const QSqlDatabase &db, const QString &keptFolder, Source *source, QString *error)
{
    if (source)
        *source = Source::Server;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    std::optional<Uppers> asked;
    const std::optional<ServerKind> kind = readKindAndUppers(q, db, &asked);
    std::shared_ptr<const Map> map = kind ? readMap(q, *kind, keptFolder, source, asked) : nullptr;
    if (!map) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    return TextCase(std::move(map));
}

std::optional<TextCase> TextCase::ofServer(const QSqlDatabase &db, QString *error)
{
    // Every connection of a program to a database of one kind finds the case read once. The
    // kind is asked each time, one short statement, for a database may be made anew under the
    // same name with another locale; a program's first connection asks it together with the
    // uppers that confirm a kept copy.
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const Map>> known;
    bool first = false;
    {
        QMutexLocker lock(&mutex);
        first = known.isEmpty();
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    std::optional<Uppers> asked;
    const std::optional<ServerKind> kind = first ? readKindAndUppers(q, db, &asked) : readKind(q);
    if (kind) {
        QMutexLocker lock(&mutex);
        if (const auto it = known.constFind(kind->text); it != known.cend())
            return TextCase(*it);
    }
    std::shared_ptr<const Map> map = kind ? readMap(q, *kind, keptFolder(), nullptr, asked) : nullptr;
    if (!map) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    QMutexLocker lock(&mutex);
    known.insert(kind->text, map);
    return TextCase(std::move(map));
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
