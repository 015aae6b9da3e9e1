#include "BulkStatement.h"
#include "Database.h"
#include "ReadOnlyFolder.h"
#include "TextForm.h"
#include "TestHarness.h"

#include <QSqlError>
#include <QSqlQuery>
#include <functional>
#include <memory>

using mvtest::DatabaseTest;

class DbLayer : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        conn().run(QStringLiteral("create table TbQx (f_Qxbm varchar(20) not null, f_Qxmc varchar(50) not null, "
                                  "f_Sl double precision)"));
    }
    int count(const QString &where = QString(), const QVariantList &v = {})
    {
        return conn().scalar(QStringLiteral("select count(*) from TbQx ") + where, v).toInt();
    }
    // How the statement failed; the test fails when it went through.
    mv::DbFailure failureOf(const QString &sql)
    {
        try {
            conn().run(sql);
        } catch (const mv::DbError &e) {
            return e.failure();
        }
        ADD_FAILURE() << "went through: " << sql.toStdString();
        return mv::DbFailure::Other;
    }
};

TEST_P(DbLayer, BoundValuesKeepTextAndNumbersExactly)
{
    const QString name = QStringLiteral("材料'档案\"; drop table TbQx; --");
    conn().run(QStringLiteral("insert into TbQx values (?, ?, ?)"), {QStringLiteral("0201"), name, 0.1 + 0.2});
    QSqlQuery q = conn().query(QStringLiteral("select f_Qxmc, f_Sl from TbQx where f_Qxbm = ?"), {QStringLiteral("0201")});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), name);
    EXPECT_EQ(q.value(1).toDouble(), 0.1 + 0.2);
    // Field names answer in any case on both kinds.
    EXPECT_EQ(q.value(QStringLiteral("F_QXMC")).toString(), name);
    // A null QString is an empty text, never SQL NULL (the columns are NOT NULL).
    EXPECT_NO_THROW(conn().run(QStringLiteral("insert into TbQx values (?, ?, ?)"), {QStringLiteral("03"), QString(), QVariant()}));
    EXPECT_EQ(count(QStringLiteral("where f_Qxmc = '' and f_Sl is null")), 1);
}

TEST_P(DbLayer, TextComparisonIgnoresCaseAndTrailingBlanks)
{
    conn().run(QStringLiteral("insert into TbQx values (?, ?, 0)"), {QStringLiteral("0201"), QStringLiteral("入库单 ")});
    conn().run(QStringLiteral("insert into TbQx values (?, ?, 0)"), {QStringLiteral("ab01"), QStringLiteral("材料档案")});
    const QString sql = QStringLiteral("select f_Qxbm from TbQx where ") + mv::textEquals(QStringLiteral("f_Qxmc"));
    // A caption stored with a trailing blank still matches the caption of the command.
    EXPECT_EQ(conn().scalar(sql, {QStringLiteral("入库单")}).toString(), QStringLiteral("0201"));
    const QString byCode = QStringLiteral("select f_Qxmc from TbQx where ") + mv::textEquals(QStringLiteral("f_Qxbm"));
    EXPECT_EQ(conn().scalar(byCode, {QStringLiteral("AB01")}).toString(), QStringLiteral("材料档案"));
    EXPECT_EQ(conn().scalar(byCode, {QStringLiteral("Ab01  ")}).toString(), QStringLiteral("材料档案"));
    EXPECT_FALSE(conn().scalar(byCode, {QStringLiteral(" ab01")}).isValid()); // leading blanks count

    // A code kept in a numeric column compares the same way.
    conn().run(QStringLiteral("create table tbNum (f_lxbm integer)"));
    conn().run(QStringLiteral("insert into tbNum values (5)"));
    EXPECT_EQ(
        conn()
            .scalar(QStringLiteral("select count(*) from tbNum where ") + mv::textEquals(QStringLiteral("f_lxbm")), {QStringLiteral("5 ")})
            .toInt(),
        1);
}

// The program's key of a code (compareKey, by the connection's case) against the database's
// own comparison (textKey: upper(rtrim())) of every code point, in one statement: on the
// server as its locale has upper() make it (one code point to one: "ß" stays "ß", so "ß" and
// "SS" are two codes), on the file database its ASCII letters alone. The few code points no
// text is stored as (a byte order mark at its start, U+FFFE, U+FFFF: mv::storedText) are left
// out: a statement makes them, a bound value never.
TEST_P(DbLayer, AKeyIsEveryCodePointAsTheDatabaseComparesIt)
{
    const QString points = kind() == mv::DbKind::Postgres
                               ? QStringLiteral("select i, %1 from generate_series(1, 1114111) i where i < 55296 or i > 57343")
                                     .arg(mv::textKey(QStringLiteral("chr(i)")))
                               : QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 1114111) "
                                                "select i, %1 from n where i < 55296 or i > 57343")
                                     .arg(mv::textKey(QStringLiteral("char(i)")));
    // QString::fromUcs4() would take U+FEFF for a byte order mark and drop it.
    const auto pointText = [](char32_t point) {
        const QChar pair[2] = {QChar(QChar::highSurrogate(point)), QChar(QChar::lowSurrogate(point))};
        return QChar::requiresSurrogates(point) ? QString(pair, 2) : QString(QChar(char16_t(point)));
    };
    const mv::TextCase textCase = conn().textCase();
    QSqlQuery q = conn().longRead(points);
    int compared = 0;
    QStringList differ;
    while (q.next()) {
        const char32_t point = char32_t(q.value(0).toUInt());
        const QString text = pointText(point);
        ++compared;
        if (!mv::isStoredForm(text))
            continue;
        const QString key = mv::compareKey(text, textCase);
        if (key != q.value(1).toString() && differ.size() < 10)
            differ << QStringLiteral("U+%1: %2, database %3").arg(uint(point), 4, 16, QLatin1Char('0')).arg(key, q.value(1).toString());
    }
    EXPECT_EQ(compared, 1112063);
    EXPECT_TRUE(differ.isEmpty()) << differ.join(QLatin1Char('\n')).toStdString();
}

TEST_P(DbLayer, LikePatternsMatchTypedWildcardsLiterally)
{
    for (const char *c : {"A%1", "AB1", "A_1", "AX1", "a\\b"})
        conn().run(QStringLiteral("insert into TbQx values (?, 'x', 0)"), {QString::fromUtf8(c)});
    auto matches = [&](const QString &typed, mv::LikeMode mode) {
        QSqlQuery q = conn().query(QStringLiteral("select f_Qxbm from TbQx where ") + mv::textLike(QStringLiteral("f_Qxbm"))
                                       + QStringLiteral(" order by f_Qxbm"),
                                   {mv::likePattern(typed, mode)});
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    };
    EXPECT_EQ(matches(QStringLiteral("a%"), mv::LikeMode::Prefix), QStringList{QStringLiteral("A%1")});
    EXPECT_EQ(matches(QStringLiteral("_"), mv::LikeMode::Contains), QStringList{QStringLiteral("A_1")});
    EXPECT_EQ(matches(QStringLiteral("a"), mv::LikeMode::Prefix).size(), 5);
    EXPECT_EQ(matches(QStringLiteral("A\\B"), mv::LikeMode::Exact), QStringList{QStringLiteral("a\\b")});
    // A NUL typed (pasted) into a text is a character no stored text holds: it matches
    // nothing, where it would cut the pattern short on the file database and be refused by
    // the server.
    const QString nul(QChar(0));
    for (const QString &typed : {nul, QStringLiteral("A") + nul, nul + QStringLiteral("1"), QStringLiteral("A%1") + nul})
        for (mv::LikeMode mode : {mv::LikeMode::Prefix, mv::LikeMode::Contains, mv::LikeMode::Exact})
            EXPECT_EQ(matches(typed, mode), QStringList()) << typed.size() << " characters, mode " << int(mode);
}

TEST_P(DbLayer, TransactionGuardRollsBackOnEarlyReturnAndException)
{
    auto earlyReturn = [&] {
        mv::Transaction tx(conn());
        conn().run(QStringLiteral("insert into TbQx values ('01', 'a', 0)"));
        return; // no commit
    };
    earlyReturn();
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(count(), 0);

    EXPECT_THROW(
        {
            mv::Transaction tx(conn());
            conn().run(QStringLiteral("insert into TbQx values ('01', 'a', 0)"));
            conn().run(QStringLiteral("insert into NoSuchTable values (1)"));
            tx.commit();
        },
        mv::DbError);
    EXPECT_EQ(count(), 0);

    {
        mv::Transaction tx(conn());
        conn().run(QStringLiteral("insert into TbQx values ('01', 'a', 0)"));
        tx.commit();
    }
    EXPECT_EQ(count(), 1);
}

TEST_P(DbLayer, InnerGuardsJoinTheOuterTransactionAndTakeBackOnlyTheirOwnWork)
{
    {
        mv::Transaction outer(conn());
        conn().run(QStringLiteral("insert into TbQx values ('01', 'a', 0)"));
        {
            mv::Transaction inner(conn()); // a service called from another service
            EXPECT_TRUE(inner.joined());
            conn().run(QStringLiteral("insert into TbQx values ('02', 'b', 0)"));
            inner.commit();
        }
        EXPECT_TRUE(conn().inTransaction());
        EXPECT_THROW(
            {
                mv::Transaction inner(conn());
                conn().run(QStringLiteral("insert into TbQx values ('03', 'c', 0)"));
                conn().run(QStringLiteral("insert into NoSuchTable values (1)"));
                inner.commit();
            },
            mv::DbError);
        // The failed inner work is gone, the rest goes on (on the server too).
        conn().run(QStringLiteral("insert into TbQx values ('04', 'd', 0)"));
        outer.commit();
    }
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(count(QStringLiteral("where f_Qxbm='03'")), 0);

    // An inner guard's commit is not the outer one's: rolling the outer back takes all back.
    {
        mv::Transaction outer(conn());
        mv::Transaction inner(conn());
        conn().run(QStringLiteral("insert into TbQx values ('05', 'e', 0)"));
        inner.commit();
    }
    EXPECT_EQ(count(QStringLiteral("where f_Qxbm='05'")), 0);

    // A transaction left open (a guard that outlives its work, as a failed step's may) is
    // rolled back by the unit of work that begins afresh.
    auto left = std::make_unique<mv::Transaction>(conn());
    conn().run(QStringLiteral("insert into TbQx values ('06', 'f', 0)"));
    {
        mv::Transaction fresh = mv::Transaction::afresh(conn());
        EXPECT_FALSE(fresh.joined());
        fresh.commit();
    }
    EXPECT_EQ(count(QStringLiteral("where f_Qxbm='06'")), 0);
}

TEST_P(DbLayer, FailuresAreToldApartAndRetriedOnlyWhenTheServerEndedTheTransaction)
{
    conn().run(QStringLiteral("create unique index ux_qx on TbQx(f_Qxbm)"));
    conn().run(QStringLiteral("insert into TbQx values ('01', 'a', 0)"));
    EXPECT_EQ(failureOf(QStringLiteral("insert into TbQx values ('01', 'b', 0)")), mv::DbFailure::Constraint);
    EXPECT_TRUE(mv::failureMessage(mv::DbFailure::Constraint).isEmpty());
    EXPECT_EQ(failureOf(QStringLiteral("select * from NoSuchTable")), mv::DbFailure::Other);

    int attempts = 0;
    EXPECT_THROW(mv::retryOnConflict(
                     [&] {
                         ++attempts;
                         throw mv::DbError(QStringLiteral("deadlock detected"), mv::DbFailure::Conflict);
                     },
                     3),
                 mv::DbError);
    EXPECT_EQ(attempts, 3);
    attempts = 0;
    mv::retryOnConflict([&] {
        if (++attempts < 2)
            throw mv::DbError(QStringLiteral("could not serialize access"), mv::DbFailure::Conflict);
    });
    EXPECT_EQ(attempts, 2);
    attempts = 0;
    EXPECT_THROW(mv::retryOnConflict([&] {
                     ++attempts;
                     throw mv::DbError(QStringLiteral("disk full"), mv::DbFailure::DiskFull);
                 }),
                 mv::DbError);
    EXPECT_EQ(attempts, 1);
}

TEST_P(DbLayer, IgnoredErrorsDoNotSpoilTheTransaction)
{
    mv::Transaction tx(conn());
    conn().run(QStringLiteral("insert into TbQx values ('01', 'a', 0)"));
    QString error;
    EXPECT_FALSE(conn().execIgnoringErrors(QStringLiteral("drop table NoSuchTable"), {}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("drop table NoSuchTable"))) << error.toStdString();
    EXPECT_TRUE(conn().execIgnoringErrors(QStringLiteral("insert into TbQx values ('02', 'b', 0)")));
    conn().run(QStringLiteral("insert into TbQx values ('03', 'c', 0)"));
    tx.commit();
    EXPECT_EQ(count(), 3);
}

TEST_P(DbLayer, SecondConnectionSeesOnlyCommittedRows)
{
    auto other = openSecond(QStringLiteral("desk2"));
    ASSERT_TRUE(other->isOpen());
    EXPECT_EQ(other->kind(), kind());
    {
        mv::Transaction tx(conn());
        conn().run(QStringLiteral("insert into TbQx values ('01', 'a', 0)"));
        if (kind() == mv::DbKind::Postgres) { // the file database locks readers out instead
            EXPECT_EQ(other->scalar(QStringLiteral("select count(*) from TbQx")).toInt(), 0);
        }
        tx.commit();
    }
    EXPECT_EQ(other->scalar(QStringLiteral("select count(*) from TbQx")).toInt(), 1);
}

TEST_P(DbLayer, AnotherDesktopReadsWhileALongSaveWrites)
{
    if (kind() != mv::DbKind::Sqlite)
        GTEST_SKIP() << "the server's readers never wait for a writer";
    auto other = openSecond(QStringLiteral("desk2"));
    conn().run(QStringLiteral("insert into TbQx values ('01', 'a', 0)"));
    conn().run(QStringLiteral("create table TbBig (f_b blob)"));
    mv::Transaction tx(conn());
    // About 4 MB of rows, twice what the page cache holds, as a bill of thousands of lines.
    conn().run(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 4000) "
                              "insert into TbBig select randomblob(1000) from n"));
    EXPECT_EQ(other->scalar(QStringLiteral("select count(*) from TbQx")).toInt(), 1);
    tx.commit();
}

TEST_P(DbLayer, QueriesOpenAtOnceEachKeepAllTheirRows)
{
    for (int i = 0; i < 16; ++i)
        conn().run(QStringLiteral("insert into TbQx values (?, 'x', ?)"), {QString::number(i), i});
    QSqlQuery outer = conn().query(QStringLiteral("select f_Qxbm from TbQx order by f_Sl"));
    int rows = 0;
    while (outer.next()) {
        QSqlQuery inner = conn().query(QStringLiteral("select count(*) from TbQx where f_Sl >= ?"), {rows});
        ASSERT_TRUE(inner.next());
        EXPECT_EQ(inner.value(0).toInt(), 16 - rows);
        ++rows;
    }
    EXPECT_EQ(rows, 16);
}

TEST_P(DbLayer, CatalogQueries)
{
    EXPECT_TRUE(conn().tableExists(QStringLiteral("tbqx")));
    EXPECT_TRUE(conn().tableExists(QStringLiteral("TbQx")));
    EXPECT_FALSE(conn().tableExists(QStringLiteral("TbNone")));
    QStringList cols = conn().columnNames(QStringLiteral("TbQx"));
    ASSERT_EQ(cols.size(), 3);
    EXPECT_EQ(cols[0].toLower(), QStringLiteral("f_qxbm"));
    EXPECT_TRUE(conn().columnNames(QStringLiteral("TbQx; drop table TbQx")).isEmpty());
    // A column dropped again is gone from the list, the order stays; an index is no table.
    conn().run(QStringLiteral("alter table TbQx add f_tmp int"));
    conn().run(QStringLiteral("alter table TbQx drop column f_tmp"));
    conn().run(QStringLiteral("create index ix_tbqx_cols on TbQx (f_qxbm)"));
    EXPECT_EQ(conn().columnNames(QStringLiteral("tbqx")), cols);
    EXPECT_TRUE(conn().columnNames(QStringLiteral("ix_tbqx_cols")).isEmpty());
    // The widths of character columns only: a number's precision is no width of a text.
    conn().run(QStringLiteral("create table TbWidths (f_v varchar(12), f_c char(8), f_n numeric(14,2), f_t text)"));
    const QList<int> widths = conn().textColumnWidths(
        QStringLiteral("TbWidths"),
        {QStringLiteral("F_C"), QStringLiteral("f_v"), QStringLiteral("f_n"), QStringLiteral("f_t"), QStringLiteral("f_none")});
    const QList<int> expected = conn().kind() == mv::DbKind::Sqlite ? QList<int>{-1, -1, -1, -1, -1} : QList<int>{8, 12, -1, -1, -1};
    EXPECT_EQ(widths, expected);
}

TEST_P(DbLayer, ErrorsKeepTheStatementForTheLogOnly)
{
    const QString sql = QStringLiteral("select f_Qxmc from NoSuchTable where f_Qxbm = ?");
    try {
        conn().query(sql, {QStringLiteral("01")});
        ADD_FAILURE() << "a missing table was read";
    } catch (const mv::DbError &e) {
        EXPECT_FALSE(e.message().isEmpty());
        EXPECT_FALSE(e.message().contains(QStringLiteral("where f_Qxbm")));
        EXPECT_FALSE(QString::fromStdString(e.what()).contains(QStringLiteral("where f_Qxbm")));
        EXPECT_EQ(e.sql(), sql);
        EXPECT_TRUE(e.logText().startsWith(e.message()));
        EXPECT_TRUE(e.logText().contains(sql));
    }
    for (const char *bad : {"insert into NoSuchTable values (1)", "update TbQx set nocolumn = 1", "not sql at all"})
        EXPECT_THROW(conn().run(QString::fromLatin1(bad)), mv::DbError) << bad;
    EXPECT_FALSE(conn().scalar(QStringLiteral("select f_Qxbm from TbQx")).isValid());
}

// The bulk statements as well: the database's words and the statement go to the log, never
// to the user as the program's own words.
TEST_P(DbLayer, BulkStatementErrorsKeepTheStatementForTheLogOnly)
{
    const QString sql = QStringLiteral("insert into TbQx (f_Qxbm, f_Qxmc) values (?, ?)");
    mv::Transaction tx(conn());
    TBulkStatement bulk(conn(), sql);
    bulk.add(QStringLiteral("01"));
    bulk.add(QVariant()); // not null
    try {
        bulk.exec();
        ADD_FAILURE() << "a null went into a column that takes none";
    } catch (const mv::DbError &e) {
        EXPECT_EQ(e.sql(), sql);
        EXPECT_FALSE(e.message().contains(QStringLiteral("insert into")));
        EXPECT_TRUE(e.logText().contains(sql));
    }
}

// The catalogue of a server connection that is gone is no empty catalogue: asking for a table,
// its columns or the tables says the connection is lost, whether the connection has noticed
// it yet or not.
TEST_P(DbLayer, ACatalogueOfALostServerIsNoEmptyOne)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "a lost connection: the server database";
    const std::function<void(mv::Connection &)> asks[] = {
        [](mv::Connection &c) { c.tableExists(QStringLiteral("TbQx")); },
        [](mv::Connection &c) { c.columnNames(QStringLiteral("TbQx")); },
        [](mv::Connection &c) { c.tableNames(); },
    };
    for (const bool noticed : {false, true}) {
        for (const auto &ask : asks) {
            SCOPED_TRACE(noticed ? "the connection noticed the loss" : "the loss not yet noticed");
            mv::Connection lost(QStringLiteral("mvlost"));
            ASSERT_TRUE(lost.openServer(serverParams(databaseName())));
            mvtest::ServerGone gone(databaseName(), lost.scalar(QStringLiteral("select pg_backend_pid()")).toInt());
            if (noticed) {
                // The client library has read the server's farewell: the driver says the
                // connection is not open.
                QSqlQuery(lost.db()).exec(QStringLiteral("select 1"));
                ASSERT_FALSE(lost.db().isOpen());
            }
            try {
                ask(lost);
                ADD_FAILURE() << "the catalogue of a lost connection answered";
            } catch (const mv::DbError &e) {
                EXPECT_EQ(e.failure(), mv::DbFailure::ConnectionLost) << e.logText().toStdString();
            }
        }
    }
    // A connection closed on purpose has no tables, as before.
    mv::Connection closed(QStringLiteral("mvclosed"));
    EXPECT_FALSE(closed.tableExists(QStringLiteral("TbQx")));
    EXPECT_TRUE(closed.columnNames(QStringLiteral("TbQx")).isEmpty());
    EXPECT_TRUE(closed.tableNames().isEmpty());
}

MORVANE_DB_SUITE(DbLayer);

TEST(DbPeriod, OnlySixDigitPeriodsMakeTableNames)
{
    EXPECT_EQ(mv::periodTable(QStringLiteral("202612"), QStringLiteral("_clrk")), QStringLiteral("tb202612_clrk"));
    EXPECT_EQ(mv::periodTable(QStringLiteral("202601"), QStringLiteral("clyhj")), QStringLiteral("tb202601_clyhj"));
    for (const char *bad : {"", "20261", "2026123", "2026a1", "202612;", "２０２６１２", "2026 1"}) {
        EXPECT_FALSE(mv::isPeriodCode(QString::fromUtf8(bad))) << bad;
        EXPECT_THROW(mv::periodTable(QString::fromUtf8(bad), QStringLiteral("_clrk")), mv::DbError) << bad;
    }
    EXPECT_THROW(mv::periodTable(QStringLiteral("202612"), QStringLiteral("_clrk; drop")), mv::DbError);
}

TEST(DbOpen, UnopenableDatabaseGivesAMessage)
{
    mv::Connection c(QStringLiteral("broken"));
    QString error;
    EXPECT_FALSE(c.openFile(QStringLiteral("/nonexistent/dir/QuarnCL.db"), &error));
    // In the user's words, with the file; the library's own words go to the log.
    EXPECT_EQ(error, QStringLiteral("无法打开数据库文件“/nonexistent/dir/QuarnCL.db”（详细原因已记入日志）"));
    EXPECT_FALSE(c.isOpen());
    EXPECT_THROW(c.run(QStringLiteral("select 1")), mv::DbError);
    EXPECT_THROW(c.query(QStringLiteral("select 1")), mv::DbError);

    mv::ServerParams p;
    p.port = 1; // nothing listens there
    p.user = QStringLiteral("nobody");
    error.clear();
    EXPECT_FALSE(c.openServer(p, &error));
    EXPECT_FALSE(error.isEmpty());
}

// A database file that can be written, in a folder that cannot: reads go on, every write is
// told as a file that cannot be written, and once the folder takes files again so do writes.
class FileFolder : public DatabaseTest {};

TEST_P(FileFolder, WritesInAFolderThatCannotBeWrittenAreReadOnly)
{
    conn().run(QStringLiteral("create table t (a integer)"));
    conn().run(QStringLiteral("insert into t values (1)"));
    auto failureOf = [this](const std::function<void()> &write) {
        try {
            write();
        } catch (const mv::DbError &e) {
            EXPECT_EQ(e.userMessage(), QStringLiteral("数据库文件不能写入，数据没有保存！")) << e.logText().toStdString();
            return e.failure();
        }
        ADD_FAILURE() << "the write went through";
        return mv::DbFailure::Other;
    };
    {
        mvtest::ReadOnlyFolder folder(path(QStringLiteral("database")));
        ASSERT_TRUE(folder.failure().isEmpty()) << folder.failure().toStdString();
        EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from t")).toInt(), 1);
        EXPECT_EQ(failureOf([this] { conn().run(QStringLiteral("insert into t values (2)")); }), mv::DbFailure::ReadOnly);
        EXPECT_EQ(failureOf([this] {
                      mv::Transaction tx(conn());
                      conn().run(QStringLiteral("update t set a = 3"));
                      tx.commit();
                  }),
                  mv::DbFailure::ReadOnly);
    }
    conn().run(QStringLiteral("insert into t values (2)"));
    EXPECT_EQ(conn().scalar(QStringLiteral("select sum(a) from t")).toInt(), 3);
}

INSTANTIATE_TEST_SUITE_P(Sqlite, FileFolder, ::testing::Values(mv::DbKind::Sqlite));

// The file database's codes as the driver gives them. A database that cannot be opened at the
// open is what it is; a journal that cannot be made or removed at a statement is a folder
// that cannot be written.
struct TFileCode {
    const char *name;
    const char *code;
    const char *driverWords; // what the driver says of the step that failed
    mv::DbFailure failure;
};

const TFileCode kFileCodes[] = {
    {"cantopen_at_a_write", "14", "Unable to fetch row", mv::DbFailure::ReadOnly},
    {"cantopen_at_a_commit", "14", "Unable to commit transaction", mv::DbFailure::ReadOnly},
    {"cantopen_at_the_open", "14", "Error opening database", mv::DbFailure::Other},
    {"readonly_directory", "1544", "Unable to fetch row", mv::DbFailure::ReadOnly},
    {"journal_not_removed", "2570", "Unable to commit transaction", mv::DbFailure::ReadOnly},
    {"read_error", "266", "Unable to fetch row", mv::DbFailure::Other},
    {"plain_error", "1", "Unable to execute statement", mv::DbFailure::Other},
};

class FileCodes : public ::testing::TestWithParam<TFileCode> {};

TEST_P(FileCodes, AreSortedByWhereTheyCame)
{
    const TFileCode &c = GetParam();
    // The driver marks every one as a connection error.
    const QSqlError error(QString::fromLatin1(c.driverWords), QStringLiteral("unable to open database file"), QSqlError::ConnectionError,
                          QString::fromLatin1(c.code));
    EXPECT_EQ(mv::classifyError(error, mv::DbKind::Sqlite), c.failure);
}

INSTANTIATE_TEST_SUITE_P(Rows, FileCodes, ::testing::ValuesIn(kFileCodes), mvtest::RowName());

TEST(DbOpen, DsnIsParsed)
{
    auto p = mv::ServerParams::fromDsn(QStringLiteral("host=127.0.0.1 port=54329  user=postgres dbname=x password=p"));
    EXPECT_EQ(p.host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(p.port, 54329);
    EXPECT_EQ(p.user, QStringLiteral("postgres"));
    EXPECT_EQ(p.database, QStringLiteral("x"));
    EXPECT_EQ(p.password, QStringLiteral("p"));
}
