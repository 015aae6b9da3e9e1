// A server database's case under each locale a database may be made with (the C library's
// C.UTF-8 of the test server's template, "C", and ICU's root locale where the server has ICU):
// the copy a program keeps of it is used where the server confirms it and read again where not,
// and codes are keyed and found as the database compares them.
#include "Database.h"
#include "KeySpellings.h"
#include "TestHarness.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <unistd.h>

using mvtest::DatabaseTest;

namespace {

struct LocaleCase {
    const char *name;
    // The clause of "create database" that gives the locale; null: the server's template.
    const char *locale;
    // Whether "ä1" and "Ä1" are one code, and "ﬀ01" and "FF01".
    bool foldsUmlaut;
    bool foldsLigature;
};

const LocaleCase kLocales[] = {
    {"template_utf8", nullptr, true, false},
    {"c_locale", "locale 'C' encoding 'UTF8' template template0", false, false},
    {"icu_root", "locale_provider icu icu_locale 'und' locale 'C.UTF-8' encoding 'UTF8' template template0", true, true},
};

class ServerLocales : public DatabaseTest {
protected:
    void TearDown() override
    {
        m_conn.reset();
        for (const QString &database : std::as_const(m_databases))
            mvtest::serverAdminExec(QStringLiteral("drop database if exists ") + database + QStringLiteral(" with (force)"), nullptr);
        DatabaseTest::TearDown();
    }
    // A connection to a database of the locale: the test's own for the template's, else one
    // made for the test. Sets m_skip where the server cannot make it (no ICU).
    mv::Connection &open(const LocaleCase &locale)
    {
        m_skip.clear();
        if (!locale.locale)
            return conn();
        m_conn.reset();
        const QString database = databaseName() + QStringLiteral("_l%1").arg(m_databases.size());
        QString error;
        if (!mvtest::serverAdminExec(QStringLiteral("create database ") + database + QLatin1Char(' ') + QLatin1String(locale.locale),
                                     &error)) {
            if (error.contains(QStringLiteral("ICU")))
                m_skip = QStringLiteral("the server has no ICU: ") + error;
            else
                ADD_FAILURE() << error.toStdString();
            return conn();
        }
        m_databases << database;
        m_conn = std::make_unique<mv::Connection>(database);
        if (!m_conn->openServer(serverParams(database), &error))
            ADD_FAILURE() << error.toStdString();
        return *m_conn;
    }
    QString m_skip;

private:
    QStringList m_databases;
    std::unique_ptr<mv::Connection> m_conn;
};

class KeptCase : public ServerLocales {};

const LocaleCase &localeNamed(const char *name)
{
    for (const LocaleCase &locale : kLocales)
        if (qstrcmp(locale.name, name) == 0)
            return locale;
    throw std::logic_error(name);
}

QString onlyFile(const QString &folder)
{
    const QStringList files = QDir(folder).entryList(QDir::Files);
    return files.size() == 1 ? folder + QLatin1Char('/') + files.constFirst() : QString();
}

// The kept copy rewritten as something else made it: each line through edit (the first is
// the head), with its sum made anew, so that only the server can tell it is wrong. False where
// edit left every line as it was.
bool rewriteKept(const QString &file, const std::function<QByteArray(qsizetype, const QByteArray &)> &edit)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QList<QByteArray> lines = f.readAll().split('\n');
    f.close();
    QByteArray body;
    bool edited = false;
    for (qsizetype i = 0; i + 2 < lines.size(); ++i) { // the sum's line and the empty rest
        const QByteArray line = edit(i, lines[i]);
        edited = edited || line != lines[i];
        if (!line.isNull())
            body += line + '\n';
    }
    body += "sum " + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() + '\n';
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(body) == body.size() && edited;
}

// The copy with a line added after its head, the upper case of a code point (percent-encoded).
bool addChange(const QString &file, const QByteArray &change)
{
    return rewriteKept(file, [&](qsizetype i, const QByteArray &l) { return i == 0 ? l + '\n' + change : l; });
}

// The copy without the changes of the code points in the ranges (first and last).
bool leaveOut(const QString &file, const std::vector<std::pair<uint, uint>> &ranges)
{
    return rewriteKept(file, [&](qsizetype i, const QByteArray &l) {
        const uint point = l.split(' ').constFirst().toUInt();
        const bool out = i > 0
                         && std::any_of(ranges.begin(), ranges.end(), [&](const auto &r) { return point >= r.first && point <= r.second; });
        return out ? QByteArray() : l;
    });
}

// A kept copy that is not its database's, and a text its case would key otherwise than the
// database does.
struct WrongCopy {
    const char *name;
    const char *locale; // the kLocales row whose database it is made for
    const char16_t *text;
    // Makes the copy wrong; otherKind gives another kind of database's copy. False where it could not.
    std::function<bool(const QString &file, const std::function<QString()> &otherKind)> make;
};

const WrongCopy kWrongCopies[] = {
    {"a change left out", "template_utf8", u"a1",
     [](const QString &file, const auto &) {
         return leaveOut(file, {{97, 97}});
     }},
    {"a change added", "template_utf8", u"\u3042", [](const QString &file, const auto &) { return addChange(file, "12354 X"); }},
    // Line ends, which an answer read line by line would hide.
    {"the line feed made Z", "template_utf8", u"A\n1", [](const QString &file, const auto &) { return addChange(file, "10 Z"); }},
    {"the carriage return made Z", "template_utf8", u"A\r1", [](const QString &file, const auto &) { return addChange(file, "13 Z"); }},
    {"other versions of the locale data", "template_utf8", u"a1",
     [](const QString &file, const auto &) {
         return rewriteKept(file, [](qsizetype i, const QByteArray &l) {
             if (i != 0)
                 return l;
             QList<QByteArray> parts = l.split(' ');
             parts.last() = "0/0";
             return parts.join(' ');
         });
     }},
    {"cut short", "template_utf8", u"a1",
     [](const QString &file, const auto &) {
         QFile f(file);
         return f.resize(f.size() / 2);
     }},
    {"another kind under C", "c_locale", u"ä1",
     [](const QString &file, const auto &otherKind) { return QFile::remove(file) && QFile::copy(otherKind(), file); }},
    {"another kind under ICU", "icu_root", u"\uFB0001",
     [](const QString &file, const auto &otherKind) { return QFile::remove(file) && QFile::copy(otherKind(), file); }},
    // The title-case letters ICU makes two letters (ᾈ: ἈΙ), where the simple mapping keeps them.
    {"the title-case letters left out under ICU", "icu_root", u"\u1F88\u1FBC\u1FCC\u1FFC",
     [](const QString &file, const auto &) {
         return leaveOut(file,
                         {{0x1F88, 0x1F8F}, {0x1F98, 0x1F9F}, {0x1FA8, 0x1FAF}, {0x1FBC, 0x1FBC}, {0x1FCC, 0x1FCC}, {0x1FFC, 0x1FFC}});
     }},
    // Copies that cannot be read: written again, not read from the server at every start.
    {"a folder in its place", "template_utf8", u"a1",
     [](const QString &file, const auto &) { return QFile::remove(file) && QDir().mkdir(file); }},
    {"no permission to read it", "template_utf8", u"a1",
     [](const QString &file, const auto &) { return QFile::setPermissions(file, QFileDevice::WriteOwner); }},
};

// The file database reads no case: these rows are the server's alone.
class WrongKeptCopy : public ServerLocales {};

// Read from the server the first time, kept, used the next time, and where the copy is then
// made another than the database's (even with a right head and sum, which only the server can
// tell) or cannot be read: read again once, so that every code is keyed as the database keys
// it, and kept anew, used the next time.
TEST_P(WrongKeptCopy, IsReadAgainOnceAndKeptAnew)
{
    const WrongCopy &row = mvtest::currentRow(kWrongCopies);
    if (qstrcmp(row.name, "no permission to read it") == 0 && geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const QString folder = path(QStringLiteral("cases"));
    QString error;
    mv::TextCase::Source source = mv::TextCase::Source::Kept;
    // The template's copy, to stand in for another kind of database's.
    const auto otherKind = [&] {
        const QString other = path(QStringLiteral("other"));
        EXPECT_TRUE(mv::TextCase::readServer(conn().db(), other, &source, &error)) << error.toStdString();
        return onlyFile(other);
    };
    mv::Connection &c = open(localeNamed(row.locale));
    if (!m_skip.isEmpty())
        GTEST_SKIP() << m_skip.toStdString();
    const auto read = [&](mv::TextCase::Source expected) {
        const std::optional<mv::TextCase> got = mv::TextCase::readServer(c.db(), folder, &source, &error);
        EXPECT_TRUE(got) << error.toStdString();
        EXPECT_EQ(source, expected);
        // The connection's own case, as its open read it, keys the text as the database does.
        EXPECT_TRUE(got && *got == c.textCase());
        const QString text = QString::fromUtf16(row.text);
        QSqlQuery q = c.query(QStringLiteral("select upper(?)"), {text});
        EXPECT_TRUE(q.next());
        EXPECT_EQ(got ? got->upper(text) : QString(), q.value(0).toString());
    };
    read(mv::TextCase::Source::Server);
    const QString file = onlyFile(folder);
    ASSERT_FALSE(file.isEmpty());
    read(mv::TextCase::Source::Kept);
    ASSERT_TRUE(row.make(file, otherKind));
    read(mv::TextCase::Source::Server);
    read(mv::TextCase::Source::Kept);
}

INSTANTIATE_TEST_SUITE_P(Postgres, WrongKeptCopy,
                         ::testing::ValuesIn(std::vector<mv::DbKind>(std::size(kWrongCopies), mv::DbKind::Postgres)),
                         ::mvtest::rowNames(kWrongCopies));

// A folder that cannot be made keeps nothing and loses nothing.
TEST_P(KeptCase, AFolderThatCannotBeMadeKeepsNothing)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "the file database's case is SQLite's, nothing read";
    const QString blocked = path(QStringLiteral("blocked"));
    ASSERT_TRUE(QFile(blocked).open(QIODevice::WriteOnly));
    mv::TextCase::Source source = mv::TextCase::Source::Kept;
    QString error;
    for (int start = 0; start < 2; ++start) {
        EXPECT_TRUE(mv::TextCase::readServer(conn().db(), blocked + QStringLiteral("/cases"), &source, &error)) << error.toStdString();
        EXPECT_EQ(source, mv::TextCase::Source::Server);
    }
}

// Texts with line ends, a title-case letter and letters the locales map apart are keyed as
// the database's own textKey() keys them, on each kind and under each locale.
TEST_P(KeptCase, TextsAreKeyedAsTheDatabaseKeysThem)
{
    const QStringList texts{QStringLiteral("A\n1"),     QStringLiteral("a\r\n1 "), QStringLiteral("\t\u1F88\u1FFC"),
                            QStringLiteral("ä1\u00DF"), QStringLiteral("\uFB00z"), QStringLiteral("\U0001E922")};
    for (const LocaleCase &locale : kLocales) {
        SCOPED_TRACE(locale.name);
        mv::Connection &c = kind() == mv::DbKind::Postgres ? open(locale) : conn();
        if (!m_skip.isEmpty()) {
            std::printf("%s\n", m_skip.toStdString().c_str());
            continue;
        }
        for (const QString &text : texts) {
            QSqlQuery q = c.query(QStringLiteral("select ") + mv::textKey(QStringLiteral("?")), {text});
            ASSERT_TRUE(q.next());
            EXPECT_EQ(mv::compareKey(text, c.textCase()), q.value(0).toString()) << text.toStdString();
        }
        if (kind() != mv::DbKind::Postgres)
            break;
    }
}

// A database of another encoding than UTF-8 knows ASCII alone by code point: its case is what
// upper() makes of ASCII, and nothing is kept of it.
TEST_P(KeptCase, ADatabaseOfAnotherEncodingHasTheCaseOfAsciiAndKeepsNothing)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "the file database's case is SQLite's";
    const LocaleCase latin1{"latin1", "locale 'C' encoding 'LATIN1' template template0", false, false};
    mv::Connection &c = open(latin1);
    ASSERT_TRUE(m_skip.isEmpty()) << m_skip.toStdString();
    const QString folder = path(QStringLiteral("cases"));
    mv::TextCase::Source source = mv::TextCase::Source::Kept;
    QString error;
    const std::optional<mv::TextCase> got = mv::TextCase::readServer(c.db(), folder, &source, &error);
    ASSERT_TRUE(got) << error.toStdString();
    EXPECT_EQ(source, mv::TextCase::Source::Server);
    EXPECT_TRUE(*got == c.textCase());
    EXPECT_EQ(got->upper(QStringLiteral("ab-ä1")), QStringLiteral("AB-ä1"));
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

// The keys of the locale: "Ä1" and "ä1" one code where the database's upper() makes them so
// and two under "C"; a ligature one code with its letters under ICU, which makes "ﬀ" "FF".
// Every spelling of a code is found by its own code and by no other, listed or compared alone.
TEST_P(KeptCase, CodesAreKeyedAndFoundAsTheDatabaseComparesThem)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "the file database's case is SQLite's";
    for (const LocaleCase &locale : kLocales) {
        SCOPED_TRACE(locale.name);
        mv::Connection &c = open(locale);
        if (!m_skip.isEmpty()) {
            std::printf("%s\n", m_skip.toStdString().c_str());
            continue;
        }
        c.run(QStringLiteral("create table tbcodes (f_bm varchar(10), f_n integer)"));
        c.run(QStringLiteral("create index ix_tbcodes on tbcodes (f_bm)"));
        const QStringList codes{QStringLiteral("Ä1"), QStringLiteral("ä1"), QStringLiteral("\uFB0001"), QStringLiteral("FF01"),
                                QStringLiteral("ff01 ")};
        for (int i = 0; i < codes.size(); ++i)
            c.run(QStringLiteral("insert into tbcodes values (?, ?)"), {codes[i], i});
        const auto found = [&](const QString &code) {
            const mv::KeyRows rows = mv::storedKeyRows(c, QStringLiteral("tbcodes"), QStringLiteral("f_bm"), code);
            QList<int> out;
            QSqlQuery q = c.query(QStringLiteral("select f_n from tbcodes where ") + rows.where + QStringLiteral(" order by f_n"),
                                  rows.values);
            while (q.next())
                out << q.value(0).toInt();
            return out;
        };
        const QList<int> umlaut = locale.foldsUmlaut ? QList<int>{0, 1} : QList<int>{};
        EXPECT_EQ(found(QStringLiteral("Ä1")), locale.foldsUmlaut ? umlaut : QList<int>{0});
        EXPECT_EQ(found(QStringLiteral("ä1")), locale.foldsUmlaut ? umlaut : QList<int>{1});
        EXPECT_EQ(mv::compareKey(QStringLiteral("ä1"), c.textCase()) == mv::compareKey(QStringLiteral("Ä1"), c.textCase()),
                  locale.foldsUmlaut);
        EXPECT_EQ(found(QStringLiteral("\uFB0001")), locale.foldsLigature ? QList<int>({2, 3, 4}) : QList<int>{2});
        EXPECT_EQ(found(QStringLiteral("fF01")), locale.foldsLigature ? QList<int>({2, 3, 4}) : QList<int>({3, 4}));
        EXPECT_EQ(mv::compareKey(QStringLiteral("\uFB0001"), c.textCase()) == QStringLiteral("FF01"), locale.foldsLigature);
    }
}

} // namespace

MORVANE_DB_SUITE(KeptCase);
