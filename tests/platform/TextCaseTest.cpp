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
#include <cstdio>
#include <functional>
#include <memory>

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

QString onlyFile(const QString &folder)
{
    const QStringList files = QDir(folder).entryList(QDir::Files);
    return files.size() == 1 ? folder + QLatin1Char('/') + files.constFirst() : QString();
}

// The kept copy rewritten as something else made it: each line through edit (the first is
// the head), with its sum made anew, so that only the server can tell it is wrong.
void rewriteKept(const QString &file, const std::function<QByteArray(qsizetype, const QByteArray &)> &edit)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = f.readAll().split('\n');
    f.close();
    QByteArray body;
    for (qsizetype i = 0; i + 2 < lines.size(); ++i) { // the sum's line and the empty rest
        const QByteArray line = edit(i, lines[i]);
        if (!line.isNull())
            body += line + '\n';
    }
    body += "sum " + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() + '\n';
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(body);
}

// Read from the server the first time, kept, used the next time, and read again (and kept
// anew) wherever the copy is not the database's: changed by hand, cut short, of another kind
// of database, or made under other versions of the locale data. A copy that lacks or adds a
// change has a right sum and head: the server tells it from the database's case.
TEST_P(KeptCase, IsUsedWhereTheServerConfirmsItAndReadAgainWhereNot)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "the file database's case is SQLite's, nothing read";
    const QString folder = path(QStringLiteral("cases"));
    const QString other = path(QStringLiteral("other"));
    QString error;
    mv::TextCase::Source source = mv::TextCase::Source::Kept;
    // Another kind of database's copy, to stand in for this one's.
    const std::optional<mv::TextCase> template1 = mv::TextCase::readServer(conn().db(), other, &source, &error);
    ASSERT_TRUE(template1) << error.toStdString();
    for (const LocaleCase &locale : kLocales) {
        SCOPED_TRACE(locale.name);
        const QString otherFile = onlyFile(other);
        ASSERT_FALSE(otherFile.isEmpty());
        mv::Connection &c = open(locale);
        if (!m_skip.isEmpty()) {
            std::printf("%s\n", m_skip.toStdString().c_str());
            continue;
        }
        QDir(folder).removeRecursively();
        const auto read = [&](mv::TextCase::Source expected) {
            const std::optional<mv::TextCase> got = mv::TextCase::readServer(c.db(), folder, &source, &error);
            EXPECT_TRUE(got) << error.toStdString();
            EXPECT_EQ(source, expected);
            // The connection's own case, as its open read it.
            EXPECT_TRUE(got && *got == c.textCase());
        };
        read(mv::TextCase::Source::Server);
        const QString file = onlyFile(folder);
        ASSERT_FALSE(file.isEmpty());
        read(mv::TextCase::Source::Kept);

        const auto wrong = [&](const char *what, const std::function<void()> &make) {
            SCOPED_TRACE(what);
            make();
            read(mv::TextCase::Source::Server);
            read(mv::TextCase::Source::Kept); // kept anew, right
        };
        if (locale.locale) {
            wrong("another kind of database's", [&] {
                QFile::remove(file);
                ASSERT_TRUE(QFile::copy(otherFile, file));
            });
            continue;
        }
        wrong("a change left out",
              [&] { rewriteKept(file, [](qsizetype, const QByteArray &l) { return l.startsWith("97 ") ? QByteArray() : l; }); });
        wrong("a change added", [&] { rewriteKept(file, [](qsizetype i, const QByteArray &l) { return i == 0 ? l + "\n12354 X" : l; }); });
        wrong("other versions of the locale data", [&] {
            rewriteKept(file, [](qsizetype i, const QByteArray &l) {
                if (i != 0)
                    return l;
                QList<QByteArray> parts = l.split(' ');
                parts.last() = "0/0";
                return parts.join(' ');
            });
        });
        wrong("cut short", [&] {
            QFile f(file);
            ASSERT_TRUE(f.resize(f.size() / 2));
        });
        // A folder that cannot be made keeps nothing and loses nothing.
        const QString blocked = path(QStringLiteral("blocked"));
        QFile(blocked).open(QIODevice::WriteOnly);
        EXPECT_TRUE(mv::TextCase::readServer(c.db(), blocked + QStringLiteral("/cases"), &source, &error)) << error.toStdString();
        EXPECT_EQ(source, mv::TextCase::Source::Server);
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
