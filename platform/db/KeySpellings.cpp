#include "KeySpellings.h"
#include "RowFlag.h"

#include <algorithm>

namespace mv {

namespace {

// Letters a key may hold and still be listed: their spellings double with each.
constexpr int kMostLetters = 3;
// Trailing blanks listed on the server after the key; a wider column is compared row by row.
constexpr int kMostBlanks = 40;

// On the file database a spelling followed by blanks lies in [s, s + "!"): a blank is the
// character before "!", and it orders by bytes. A code kept as bytes, which nothing writes,
// sorts after every text and is not found, as writes by "=" do not find it either.
QString afterBlanks(const QString &spelling)
{
    return spelling + QLatin1Char('!');
}

// The file database's condition on the parts from first on.
QString rangedParts(const QList<KeyPart> &parts, const QList<QStringList> &spellings, qsizetype first, QVariantList &values)
{
    const QString &column = parts[first].column;
    const bool last = first + 1 == parts.size();
    QStringList any;
    for (const QString &s : spellings[first]) {
        if (last) {
            any << column + QStringLiteral(" >= ? and ") + column + QStringLiteral(" < ?");
            values << s << afterBlanks(s);
            continue;
        }
        // The spelling itself with the later parts' ranges, so that an index on both finds
        // them; its padded spellings, found rarely, with any later parts.
        values << s;
        const QString rest = rangedParts(parts, spellings, first + 1, values);
        any << column + QStringLiteral(" = ? and ") + rest + QStringLiteral(" or ") + column + QStringLiteral(" > ? and ") + column
                   + QStringLiteral(" < ?");
        values << s << afterBlanks(s);
    }
    if (any.size() == 1 && last)
        return any.constFirst();
    return QLatin1Char('(') + any.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

// On the server: the column among the spellings, each followed by every count of blanks a
// column of width characters leaves room for.
QString paddedIn(const QString &column, const QStringList &spellings, int width, QVariantList &values)
{
    QStringList marks;
    for (const QString &s : spellings)
        for (QString spelling = s;; spelling += QLatin1Char(' ')) {
            marks << QStringLiteral("?");
            values << spelling;
            if (spelling.size() >= width)
                break;
        }
    return column + QStringLiteral(" in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Whether a key's listed spellings on the server are exactly the rows its comparison finds: a
// key of ASCII digits alone, which no character's upper-case form is and whose only other
// spellings are its trailing blanks, which the list holds up to the column's width. The
// comparison is then left out, as the server works it out on every row the list finds.
bool listExact(const QString &compared, const TextCase &textCase)
{
    if (textCase.kind() != DbKind::Postgres || compared.isEmpty())
        return false;
    return std::all_of(compared.cbegin(), compared.cend(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

} // namespace

QStringList keySpellings(const QString &compared, const TextCase &textCase)
{
    // Each character's spellings where it has more than one.
    QList<std::pair<qsizetype, QString>> letters;
    for (qsizetype i = 0; i < compared.size(); ++i) {
        const char16_t c = compared[i].unicode();
        const QString spellings = c == 0 ? QString() : textCase.asciiSpellings(c);
        if (spellings.isEmpty())
            return {};
        if (spellings.size() > 1 || spellings[0] != compared[i])
            letters.append({i, spellings});
    }
    if (letters.size() > kMostLetters)
        return {};
    QStringList out{compared};
    for (const auto &[at, spellings] : letters) {
        QStringList more;
        for (const QString &s : std::as_const(out))
            for (QChar c : spellings) {
                QString spelling = s;
                spelling[at] = c;
                more.append(spelling);
            }
        out = more;
    }
    return out;
}

bool keyPartListable(const KeyPart &part, const TextCase &textCase)
{
    if (textCase.kind() == DbKind::Postgres && (part.width < 0 || part.width - part.compared.size() > kMostBlanks))
        return false;
    return !keySpellings(part.compared, textCase).isEmpty();
}

KeyRows listedKeyRows(const QList<KeyPart> &parts, const TextCase &textCase)
{
    KeyRows rows;
    QList<QStringList> spellings;
    for (const KeyPart &part : parts)
        spellings << keySpellings(part.compared, textCase);
    if (textCase.kind() == DbKind::Sqlite) {
        rows.where = rangedParts(parts, spellings, 0, rows.values);
    } else {
        QStringList lists;
        for (qsizetype i = 0; i < parts.size(); ++i)
            lists << paddedIn(parts[i].column, spellings[i], parts[i].width, rows.values);
        rows.where = lists.join(QStringLiteral(" and "));
    }
    // The comparison stands beside the spellings, which only narrow the rows it is made on,
    // but where they are exactly its rows.
    for (const KeyPart &part : parts) {
        if (listExact(part.compared, textCase))
            continue;
        rows.where += QStringLiteral(" and ") + textEquals(part.column);
        rows.values << part.compared;
    }
    return rows;
}

KeyRows textKeyRows(const QString &column, const QString &value, const TextCase &textCase, int width)
{
    const KeyPart part{column, compareKey(value, textCase), width};
    if (keyPartListable(part, textCase))
        return listedKeyRows({part}, textCase);
    return {textEquals(column), {value}};
}

KeyRows textKeyAmongRows(const QString &column, const QStringList &values, const TextCase &textCase, int width)
{
    KeyRows rows;
    QStringList marks;
    for (const QString &v : values) {
        marks << textKey(QStringLiteral("?"));
        rows.values << v;
    }
    rows.where = textKey(column) + QStringLiteral(" in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    if (textCase.kind() != DbKind::Postgres)
        return rows;
    QStringList spellings;
    bool exact = true;
    for (const QString &v : values) {
        const KeyPart part{column, compareKey(v, textCase), width};
        if (!keyPartListable(part, textCase))
            return rows;
        spellings << keySpellings(part.compared, textCase);
        exact = exact && listExact(part.compared, textCase);
    }
    QVariantList listed;
    const QString in = paddedIn(column, spellings, width, listed);
    if (exact)
        return {in, listed};
    return {in + QStringLiteral(" and ") + rows.where, listed + rows.values};
}

int keyColumnWidth(Connection &conn, const QString &table, const QString &column)
{
    if (conn.kind() == DbKind::Sqlite)
        return -1;
    return conn.textColumnWidths(table, {column}).constFirst();
}

KeyRows storedKeyRows(Connection &conn, const QString &table, const QString &column, const QString &value, const QString &alias)
{
    return StoredKeyColumn(conn, table, column).rows(value, alias);
}

StoredKeyColumn::StoredKeyColumn(Connection &conn, const QString &table, const QString &column)
    : m_case(conn.textCase()), m_column(column), m_width(keyColumnWidth(conn, table, column))
{
}

KeyRows StoredKeyColumn::rows(const QString &value, const QString &alias) const
{
    return textKeyRows(alias.isEmpty() ? m_column : alias + QLatin1Char('.') + m_column, value, m_case, m_width);
}

KeyRows billGenerationRows(const QString &number, const QString &generation, const QString &alias)
{
    const QString prefix = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    if (generation == QLatin1String(MV_ROW_LIVE))
        return {liveBillRows(alias), {number}};
    if (generation == QLatin1String(MV_ROW_DELETED))
        return {textEquals(prefix + QStringLiteral("f_djh")) + QStringLiteral(" and ") + prefix
                    + QStringLiteral("f_scbz='" MV_ROW_DELETED "'"),
                {number}};
    return {textEquals(prefix + QStringLiteral("f_djh")) + QStringLiteral(" and ") + prefix + QStringLiteral("f_scbz=?"),
            {number, generation}};
}

} // namespace mv
