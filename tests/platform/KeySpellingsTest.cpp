// Finding the rows of a compared key through an index on the plain columns: every row the
// comparison of codes finds (case aside, trailing blanks ignored) and no other, on both kinds,
// and through the index wherever the key's spellings can be written out.
#include "KeySpellings.h"
#include "TestHarness.h"

#include <QSqlQuery>
#include <algorithm>
#include <QStringList>

using mvtest::DatabaseTest;

namespace {

// A key of one or two parts (joined by "|"), the stored rows it must find, those it must not,
// and whether its spellings are written out on each kind (else the comparison alone).
struct KeyCase {
    const char *name;
    const char *key;
    std::vector<const char *> found;
    std::vector<const char *> missed;
    bool listedOnFile;
    bool listedOnServer;
};

const KeyCase kKeyCases[] = {
    {"digits", "00000001", {"00000001", "00000001  "}, {"0000000", "000000010", "00000001x", "00000001 x", " 00000001"}, true, true},
    {"typed_with_blanks", "00000001   ", {"00000001", "00000001  "}, {"0000000"}, true, true},
    {"other_digits", "0012", {"0012", "0012      "}, {"00120", "0012x", "012", "0012 1", "0012\t"}, true, true},
    {"letters_in_either_case", "AB1", {"ab1", "AB1 ", "aB1", "Ab1   "}, {"ab1x", "ab 1", "Ab12", "AB"}, true, true},
    {"typed_lower", "ab-1", {"AB-1", "aB-1 "}, {"AB_1", "AB-"}, true, true},
    {"control_character", "a\t1", {"A\t1", "a\t1 "}, {"a 1", "A\t", "a\t1\t"}, true, true},
    {"inner_blank", "a B ", {"a b", "A B  "}, {"AB", " A B", "A  B"}, true, true},
    {"too_many_letters", "ABCD", {"abcd", "ABCD  "}, {"ABC", "abcde"}, false, false},
    // Letters the server's upper() also makes of characters beyond ASCII.
    {"server_folds_these", "is1", {"Is1", "iS1 "}, {"is"}, true, false},
    // A ligature is one code point, which upper() leaves as it is: not the letters it joins.
    {"ligature_is_no_letters", "flt", {"FLT", "fLt "}, {"\xef\xac\x82t", "\xef\xac\x82T"}, true, true},
    {"beyond_ascii", "单01", {"单01", "单01 "}, {"单0", "单010"}, false, false},
    {"longer_than_the_column", "0123456789A", {}, {"0123456789"}, true, true},
    {"empty", "", {"", "  "}, {"0"}, true, true},
    {"two_parts",
     "20240105|AB",
     {"20240105|ab", "20240105  |AB ", "20240105|Ab"},
     {"20240105 x|ab", "20240106|ab", "20240105|abc", "2024010|AB"},
     true,
     true},
    {"two_parts_letters_first", "D5|01", {"d5|01", "D5 |01  "}, {"d5|1", "d|01", "d5x|01"}, true, true},
    {"two_parts_second_unlisted", "20240105|单", {"20240105 |单"}, {"20240105|单单"}, true, true},
};

class KeySpellings : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        conn().run(QStringLiteral("create table tbkeys (f_a varchar(10), f_b varchar(12), f_n integer)"));
        conn().run(QStringLiteral("create index ix_tbkeys on tbkeys (f_a, f_b)"));
    }
    QList<int> numbers(const QString &where, const QVariantList &values)
    {
        QList<int> out;
        QSqlQuery q = conn().query(QStringLiteral("select f_n from tbkeys where ") + where + QStringLiteral(" order by f_n"), values);
        while (q.next())
            out << q.value(0).toInt();
        return out;
    }
    // Whether the index finds the rows, rather than every row being read and compared.
    bool indexServes(const QString &where, const QVariantList &values)
    {
        QStringList plan;
        if (kind() == mv::DbKind::Sqlite) {
            QSqlQuery q = conn().query(QStringLiteral("explain query plan select f_n from tbkeys where ") + where, values);
            while (q.next())
                plan << q.value(3).toString();
            for (const QString &step : plan)
                if (step.startsWith(QStringLiteral("SCAN")))
                    return false;
            return plan.join(QLatin1Char('\n')).contains(QStringLiteral("SEARCH"));
        }
        mv::Transaction tx(conn());
        conn().run(QStringLiteral("set local enable_seqscan = off"));
        // The server explains no statement with parameters: the values go in as literals.
        QString statement = where;
        qsizetype at = 0;
        for (const QVariant &v : values) {
            at = statement.indexOf(QLatin1Char('?'), at);
            const QString literal = QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
            statement.replace(at, 1, literal);
            at += literal.size();
        }
        QSqlQuery q = conn().query(QStringLiteral("explain select f_n from tbkeys where ") + statement);
        while (q.next())
            plan << q.value(0).toString();
        return plan.join(QLatin1Char('\n')).contains(QStringLiteral("Index Cond"));
    }
};

TEST_P(KeySpellings, AKeyFindsEveryStoredSpellingOfItAndNoOtherRow)
{
    const KeyCase &c = mvtest::currentRow(kKeyCases);
    const QStringList key = QString::fromUtf8(c.key).split(QLatin1Char('|'));
    const QStringList columns = QStringList{QStringLiteral("f_a"), QStringLiteral("f_b")}.mid(0, key.size());
    QList<int> expected;
    int n = 0;
    for (const auto *rows : {&c.found, &c.missed})
        for (const char *stored : *rows) {
            QStringList parts = QString::fromUtf8(stored).split(QLatin1Char('|'));
            if (parts.size() < 2)
                parts << QStringLiteral("x");
            conn().run(QStringLiteral("insert into tbkeys values (?, ?, ?)"), {parts[0], parts[1], ++n});
            if (rows == &c.found)
                expected << n;
        }
    // Rows of other keys, so a plan has something to pass over.
    for (int i = 0; i < 200; ++i)
        conn().run(QStringLiteral("insert into tbkeys values (?, ?, ?)"), {QString::number(30000000 + i), QStringLiteral("01"), 1000 + i});
    conn().updateStatistics(QStringLiteral("tbkeys"));

    const QList<int> widths = conn().textColumnWidths(QStringLiteral("tbkeys"), columns);
    mv::KeyRows rows;
    bool listed = true;
    if (key.size() == 1) {
        rows = mv::textKeyRows(columns[0], key[0], conn().textCase(), widths[0]);
        listed = rows.where != mv::textEquals(columns[0]);
    } else {
        // As the totals poster does: the first part where it can be listed, the second with it
        // where it can be too, else compared beside.
        QList<mv::KeyPart> parts;
        for (qsizetype i = 0; i < key.size(); ++i) {
            const mv::KeyPart part{columns[i], mv::compareKey(key[i], conn().textCase()), widths[i]};
            if (!mv::keyPartListable(part, conn().textCase()))
                break;
            parts << part;
        }
        listed = !parts.isEmpty();
        if (listed)
            rows = mv::listedKeyRows(parts, conn().textCase());
        for (qsizetype i = parts.size(); i < key.size(); ++i) {
            rows.where += (rows.where.isEmpty() ? QString() : QStringLiteral(" and ")) + mv::textEquals(columns[i]);
            rows.values << key[i];
        }
    }
    EXPECT_EQ(listed, kind() == mv::DbKind::Sqlite ? c.listedOnFile : c.listedOnServer);
    EXPECT_EQ(numbers(rows.where, rows.values), expected);
    // On the server the spellings of a key of digits alone are exactly its rows, and the
    // comparison, worked out on every row they find, is left out.
    if (key.size() == 1 && listed) {
        const QString k = mv::compareKey(key[0], conn().textCase());
        const bool digits = !k.isEmpty() && std::all_of(k.cbegin(), k.cend(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; });
        EXPECT_EQ(rows.where.contains(mv::textEquals(columns[0])), !(digits && kind() == mv::DbKind::Postgres)) << rows.where.toStdString();
    }
    // The comparison alone finds the same rows.
    QString compared;
    for (const QString &column : columns)
        compared += (compared.isEmpty() ? QString() : QStringLiteral(" and ")) + mv::textEquals(column);
    EXPECT_EQ(numbers(compared, QVariantList(key.cbegin(), key.cend())), expected);
    // The comparison alone is what no index on the plain columns serves.
    EXPECT_EQ(indexServes(rows.where, rows.values), listed) << rows.where.toStdString();
}

// Several keys of one column at once (a store room's stock of a few materials): every row any
// of them finds and no other; on the server their spellings are listed only where each key's
// can be, on the file database never.
// Where every key is of digits alone, the list stands without the comparison on the server.
struct AmongCase {
    const char *name;
    std::vector<const char *> keys;
    bool listedOnServer;
    bool listAloneOnServer;
};

const AmongCase kAmongCases[] = {
    {"digits_and_letters", {"digits", "letters_in_either_case", "typed_lower"}, true, false},
    {"one_beyond_ascii", {"digits", "beyond_ascii"}, false, false},
    {"one_folded_by_the_server", {"typed_with_blanks", "server_folds_these"}, false, false},
    {"every_key_digits", {"digits", "other_digits"}, true, true},
};

class KeysAmong : public KeySpellings {};

TEST_P(KeysAmong, SeveralKeysFindEveryRowOfAnyOfThemAndNoOther)
{
    const AmongCase &c = mvtest::currentRow(kAmongCases);
    QStringList keys;
    QList<int> expected;
    int n = 0;
    for (const char *name : c.keys) {
        const auto kc = std::find_if(std::begin(kKeyCases), std::end(kKeyCases),
                                     [&](const KeyCase &k) { return qstrcmp(k.name, name) == 0; });
        ASSERT_NE(kc, std::end(kKeyCases)) << name;
        keys << QString::fromUtf8(kc->key);
        for (const auto *rows : {&kc->found, &kc->missed})
            for (const char *stored : *rows) {
                conn().run(QStringLiteral("insert into tbkeys values (?, 'x', ?)"), {QString::fromUtf8(stored), ++n});
                if (rows == &kc->found)
                    expected << n;
            }
    }
    const mv::KeyRows rows = mv::textKeyAmongRows(QStringLiteral("f_a"), keys, conn().textCase(),
                                                  conn().textColumnWidths(QStringLiteral("tbkeys"), {QStringLiteral("f_a")})[0]);
    EXPECT_EQ(rows.where.startsWith(QStringLiteral("f_a in (")), kind() == mv::DbKind::Postgres && c.listedOnServer)
        << rows.where.toStdString();
    EXPECT_EQ(!rows.where.contains(mv::textKey(QStringLiteral("f_a"))), kind() == mv::DbKind::Postgres && c.listAloneOnServer)
        << rows.where.toStdString();
    EXPECT_EQ(numbers(rows.where, rows.values), expected);
}

} // namespace

MORVANE_DB_ROWS(KeySpellings, kKeyCases);
MORVANE_DB_ROWS(KeysAmong, kAmongCases);
