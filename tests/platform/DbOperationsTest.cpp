// The operations whose SQL the layer writes for each kind: every row runs its operation on
// both kinds and must give the same result; and the failures a caller tells apart.
#include "Database.h"
#include "TestHarness.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>

namespace {

QString rowsOf(QSqlQuery q)
{
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << q.value(i).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out.join(QLatin1Char(';'));
}

// A bill table as the program keeps them: a number, a line number, a deleted flag.
void makeBillTable(mv::Connection &c)
{
    c.run(QStringLiteral("create table tb202601_clrk (f_djh varchar(20), f_dnxh integer, f_scbz varchar(1), f_rkrq varchar(8), "
                         "primary key (f_djh, f_dnxh, f_scbz))"));
    c.run(QStringLiteral("insert into tb202601_clrk values ('R001', 1, '0', '20260131'), ('R001', 2, '0', '20260131'), "
                         "('R001', 1, '1', '20260131'), ('r002 ', 1, '1', '20260301')"));
}

struct OperationRow {
    const char *name;
    std::function<QString(mv::Connection &)> run;
    const char *expected;
};

const OperationRow kOperations[] = {
    {"text head",
     [](mv::Connection &c) {
         return c
             .scalar(QStringLiteral("select ") + mv::textHead(QStringLiteral("cast(? as varchar(20))"), 3, c.kind()),
                     {QStringLiteral("材料0102")})
             .toString();
     },
     "材料0"},
    {"days between dates kept as text",
     [](mv::Connection &c) {
         // The bound day comes first in the statement, the text date in the select below it.
         return c
             .scalar(QStringLiteral("select ")
                         + mv::daysBetween(mv::dayOfText(QStringLiteral("x.d"), c.kind()), mv::boundDay(c.kind()), c.kind())
                         + QStringLiteral(" from (select cast(? as varchar(8)) as d) x"),
                     {QStringLiteral("2026-02-01"), QStringLiteral("20260301")})
             .toString();
     },
     "28"},
    {"a day plus days as text",
     [](mv::Connection &c) {
         return c
             .scalar(QStringLiteral("select ") + mv::dayText(mv::dayOfText(QStringLiteral("x.d"), c.kind()), QStringLiteral("30"), c.kind())
                         + QStringLiteral(" from (select cast(? as varchar(8)) as d) x"),
                     {QStringLiteral("20240201")})
             .toString();
     },
     "2024-03-02"},
    {"float and blob columns keep their values",
     [](mv::Connection &c) {
         c.run(QStringLiteral("create table tbTyped (f_je ") + mv::floatTypeName(c.kind()) + QStringLiteral(", f_tp ")
               + mv::blobTypeName(c.kind()) + QLatin1Char(')'));
         c.run(QStringLiteral("insert into tbTyped values (?, ?)"), {0.1 + 0.2, QByteArray("\x00\xff\x01", 3)});
         QSqlQuery q = c.query(QStringLiteral("select f_je, f_tp from tbTyped"));
         q.next();
         return QString::number(q.value(0).toDouble() == 0.1 + 0.2) + QLatin1Char('|')
                + QString::fromLatin1(q.value(1).toByteArray().toHex());
     },
     "1|00ff01"},
    {"temporary table goes, the table of that name stays",
     [](mv::Connection &c) {
         c.run(QStringLiteral("create table Temptable (a integer)"));
         c.run(QStringLiteral("create temp table Temptable (a integer)"));
         c.run(QStringLiteral("insert into Temptable values (1)"));
         c.dropTempTable(QStringLiteral("Temptable"));
         c.dropTempTable(QStringLiteral("Temptable")); // none left: no error
         c.run(QStringLiteral("insert into Temptable values (2)"));
         return rowsOf(c.query(QStringLiteral("select a from ") + QStringLiteral("Temptable")));
     },
     "2"},
    {"live rows of a bill",
     [](mv::Connection &c) {
         makeBillTable(c);
         return rowsOf(c.query(QStringLiteral("select r.f_dnxh from tb202601_clrk r where ") + mv::liveBillRows(QStringLiteral("r"))
                                   + QStringLiteral(" order by r.f_dnxh"),
                               {QStringLiteral("r001 ")}))
                + QLatin1Char('/') + QString::number(mv::liveBillExists(c, QStringLiteral("tb202601_clrk"), QStringLiteral("R002")))
                + QString::number(mv::liveBillExists(c, QStringLiteral("tb202601_clrk"), QStringLiteral("R001")));
     },
     "1;2/01"},
    {"a bill's stamp changes with its live rows only, not with their order",
     [](mv::Connection &c) {
         makeBillTable(c);
         const QString t = QStringLiteral("tb202601_clrk");
         const QByteArray loaded = mv::liveBillStamp(c, t, QStringLiteral("R001"));
         QString out;
         // A deleted row of the same number and another bill leave it alone.
         c.run(QStringLiteral("update tb202601_clrk set f_rkrq = '20260201' where f_scbz = '1'"));
         out += QLatin1Char(mv::liveBillStamp(c, t, QStringLiteral("r001")) == loaded ? '=' : '!');
         // The same rows written again in the other order.
         c.run(QStringLiteral("delete from tb202601_clrk where f_djh = 'R001' and f_scbz = '0'"));
         c.run(QStringLiteral("insert into tb202601_clrk values ('R001', 2, '0', '20260131'), ('R001', 1, '0', '20260131')"));
         out += QLatin1Char(mv::liveBillStamp(c, t, QStringLiteral("R001")) == loaded ? '=' : '!');
         // An empty text is not a null.
         c.run(QStringLiteral("update tb202601_clrk set f_rkrq = null where f_dnxh = 2 and f_scbz = '0'"));
         const QByteArray withNull = mv::liveBillStamp(c, t, QStringLiteral("R001"));
         c.run(QStringLiteral("update tb202601_clrk set f_rkrq = '' where f_dnxh = 2 and f_scbz = '0'"));
         out += QLatin1Char(mv::liveBillStamp(c, t, QStringLiteral("R001")) == withNull ? '=' : '!');
         // Deleted: no stamp.
         c.run(QStringLiteral("update tb202601_clrk set f_scbz = '2' where f_scbz = '0'"));
         out += mv::liveBillStamp(c, t, QStringLiteral("R001")).isEmpty() ? QStringLiteral("0") : QStringLiteral("1");
         return out;
     },
     "==!0"},
    {"table names in lower-case order",
     [](mv::Connection &c) {
         c.run(QStringLiteral("create table tbB (a integer)"));
         c.run(QStringLiteral("create table TBa (a integer)"));
         c.run(QStringLiteral("create view tbC as select a from tbB"));
         return c.tableNames().join(QLatin1Char(',')).toLower();
     },
     "tba,tbb,tbc"},
    {"a table or a view is there in any case; a missing or unsafe name is not",
     [](mv::Connection &c) {
         c.run(QStringLiteral("create table tbB (a integer)"));
         c.run(QStringLiteral("create view tbC as select a from tbB"));
         QString out;
         for (const char *name : {"tbB", "TBB", "tbc", "TbC", "tbNone", "tbB; drop table tbB", "tb%", "tb_", ""})
             out += c.tableExists(QString::fromLatin1(name)) ? QLatin1Char('1') : QLatin1Char('0');
         return out + QLatin1Char('/') + c.scalar(QStringLiteral("select count(*) from tbB")).toString();
     },
     "111100000/0"},
    {"primary keys in key order",
     [](mv::Connection &c) {
         makeBillTable(c);
         c.run(QStringLiteral("create table tbNoKey (a integer)"));
         c.run(QStringLiteral("create table tbOneKey (b integer, a integer primary key)"));
         const auto keys = c.primaryKeys({QStringLiteral("tb202601_clrk"), QStringLiteral("tbNoKey"), QStringLiteral("TBONEKEY")});
         QStringList out;
         for (auto it = keys.begin(); it != keys.end(); ++it)
             out << it.key() + QLatin1Char('=') + it.value().join(QLatin1Char(',')).toLower();
         return out.join(QLatin1Char(';'));
     },
     "tb202601_clrk=f_djh,f_dnxh,f_scbz;tbonekey=a"},
    {"statistics, locks and sequences leave the rows as they are",
     [](mv::Connection &c) {
         makeBillTable(c);
         mv::Transaction tx(c);
         c.updateStatistics(QStringLiteral("tb202601_clrk"));
         c.lockKeys({7, -3, 7});
         c.moveIdentitiesPastRows(QStringLiteral("tb202601_clrk"));
         tx.commit();
         return c.scalar(QStringLiteral("select count(*) from tb202601_clrk")).toString();
     },
     "4"},
};

class DbOperations : public mvtest::DatabaseTest {};

TEST_P(DbOperations, GiveTheSameResultOnBothKinds)
{
    const OperationRow &row = mvtest::currentRow(kOperations);
    EXPECT_EQ(row.run(conn()), QString::fromUtf8(row.expected));
}

MORVANE_DB_ROWS(DbOperations, kOperations);

class DbKindOnly : public mvtest::DatabaseTest {};

// What only the server has: other desktops, a clock of its own, identity sequences. The file
// database answers with nothing and does nothing.
TEST_P(DbKindOnly, ServerSessionsClockAndIdentities)
{
    const bool server = kind() == mv::DbKind::Postgres;
    auto other = openSecond(QStringLiteral("desk2"));
    ASSERT_TRUE(other->isOpen());
    const QStringList sessions = conn().otherSessionNames();
    if (server) {
        EXPECT_TRUE(sessions.contains(mv::connectionApplicationName())) << sessions.join(',').toStdString();
    } else {
        EXPECT_TRUE(sessions.isEmpty());
    }

    const QString now = conn().serverNowText();
    EXPECT_EQ(now.isEmpty(), !server);
    if (server) {
        EXPECT_TRUE(QDateTime::fromString(now, QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid()) << now.toStdString();
    }

    // Rows restored with their own numbers: the next row the program adds gets a free one.
    conn().run(server ? QStringLiteral("create table tbIds (id integer generated by default as identity primary key, v integer)")
                      : QStringLiteral("create table tbIds (id integer primary key autoincrement, v integer)"));
    conn().run(QStringLiteral("insert into tbIds (id, v) values (1, 1), (2, 2), (5, 5)"));
    conn().moveIdentitiesPastRows(QStringLiteral("tbids"));
    conn().run(QStringLiteral("insert into tbIds (v) values (6)"));
    EXPECT_EQ(conn().scalar(QStringLiteral("select id from tbIds where v = 6")).toInt(), 6);
}

// A key locked by one desktop keeps another desktop's lock of it waiting until the first
// transaction ends; the file database keeps the second writer out with its write lock.
TEST_P(DbKindOnly, LockedKeysKeepTheOtherDesktopOut)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "the file database's write lock keeps a second writer out";
    auto other = openSecond(QStringLiteral("desk2"));
    mv::Transaction tx(conn());
    conn().lockKeys({42});
    EXPECT_FALSE(other->scalar(QStringLiteral("select pg_try_advisory_xact_lock(42)")).toBool());
    EXPECT_TRUE(other->scalar(QStringLiteral("select pg_try_advisory_xact_lock(43)")).toBool());
    tx.commit();
    EXPECT_TRUE(other->scalar(QStringLiteral("select pg_try_advisory_xact_lock(42)")).toBool());
}

struct FailureRow {
    const char *name;
    // Makes the statement fail in its own way on the connection (a second one of the test
    // database) and returns the statement to run.
    std::function<QString(mv::Connection &victim, mv::Connection &main)> arrange;
    mv::DbFailure expected;
};

const FailureRow kFailures[] = {
    {"constraint violation",
     [](mv::Connection &, mv::Connection &main) {
         main.run(QStringLiteral("create table tbKey (k varchar(4) primary key)"));
         main.run(QStringLiteral("insert into tbKey values ('01')"));
         return QStringLiteral("insert into tbKey values ('01')");
     },
     mv::DbFailure::Constraint},
    {"not null violation",
     [](mv::Connection &, mv::Connection &main) {
         main.run(QStringLiteral("create table tbKey (k varchar(4) not null)"));
         return QStringLiteral("insert into tbKey values (null)");
     },
     mv::DbFailure::Constraint},
    {"lost connection",
     [](mv::Connection &victim, mv::Connection &) {
         // A session found ended before a statement is opened again; one that ends under a
         // statement fails it.
         if (victim.kind() == mv::DbKind::Postgres)
             return QStringLiteral("select pg_terminate_backend(pg_backend_pid())");
         victim.close(); // the file closed under the desktop
         return QStringLiteral("select 1");
     },
     mv::DbFailure::ConnectionLost},
    {"mistake in the statement", [](mv::Connection &, mv::Connection &) { return QStringLiteral("select nothing from nowhere"); },
     mv::DbFailure::Other},
};

class DbFailures : public mvtest::DatabaseTest {};

TEST_P(DbFailures, AreToldApart)
{
    const FailureRow &row = mvtest::currentRow(kFailures);
    auto victim = openSecond(QStringLiteral("victim"));
    ASSERT_TRUE(victim->isOpen());
    const QString sql = row.arrange(*victim, conn());
    try {
        victim->run(sql);
        ADD_FAILURE() << "the statement went through";
    } catch (const mv::DbError &e) {
        EXPECT_EQ(e.failure(), row.expected) << e.logText().toStdString();
        // What users may read never carries the statement.
        if (!e.sql().isEmpty()) {
            EXPECT_FALSE(e.message().contains(e.sql()));
        }
    }
}

MORVANE_DB_ROWS(DbFailures, kFailures);

// A statement whose connection is gone is a lost connection whatever words the driver gives
// for it (Qt's and the client library's are translated where the program runs in Chinese, and
// Qt says nothing at all of a statement run on a connection that is not open).
struct GoneRow {
    const char *name;
    // Fails a statement on the victim, whose connection is gone, as the case has it.
    std::function<void(mv::Connection &victim)> fail;
};

void closeUnder(mv::Connection &victim)
{
    QSqlDatabase::database(victim.name(), false).close();
}

const GoneRow kGone[] = {
    {"held statement run after its connection closed",
     [](mv::Connection &victim) {
         QSqlQuery held = victim.prepared(QStringLiteral("select count(*) from tbGone where k = ?"));
         closeUnder(victim);
         victim.execPrepared(held, {1});
     }},
    {"words not known of a connection that is gone",
     [](mv::Connection &victim) {
         closeUnder(victim);
         victim.failStatement(QSqlError(QString(), QStringLiteral("与服务器的连接意外中断"), QSqlError::StatementError, QString()),
                              QStringLiteral("select 1"));
     }},
    {"the layer's own words of a connection not open",
     [](mv::Connection &victim) {
         const QSqlError notOpen(QString(), QStringLiteral("数据库未连接"), QSqlError::StatementError, QString());
         throw mv::DbError(notOpen.text(), mv::classifyError(notOpen, victim.kind()));
     }},
};

class DbConnectionGone : public mvtest::DatabaseTest {};

TEST_P(DbConnectionGone, IsALostConnection)
{
    const GoneRow &row = mvtest::currentRow(kGone);
    conn().run(QStringLiteral("create table tbGone (k integer)"));
    auto victim = openSecond(QStringLiteral("victim"));
    mv::Transaction tx(*victim);
    try {
        row.fail(*victim);
        ADD_FAILURE() << "the statement went through";
    } catch (const mv::DbError &e) {
        EXPECT_EQ(e.failure(), mv::DbFailure::ConnectionLost) << e.logText().toStdString();
    }
}

MORVANE_DB_ROWS(DbConnectionGone, kGone);

// The server ends the session while a transaction is open: the statements after it fail as a
// lost connection, whatever their words.
TEST_P(DbKindOnly, StatementsAfterTheSessionEndedInATransactionAreALostConnection)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "a file database has no session to lose";
    auto victim = openSecond(QStringLiteral("victim"));
    mv::Transaction tx(*victim);
    ASSERT_TRUE(conn()
                    .scalar(QStringLiteral("select pg_terminate_backend(cast(? as integer), 10000)"),
                            {victim->scalar(QStringLiteral("select pg_backend_pid()"))})
                    .toBool());
    for (int i = 0; i < 2; ++i) {
        try {
            victim->failStatement(QSqlError(QString(), QStringLiteral("没有到服务器的连接"), QSqlError::StatementError, QString()),
                                  QStringLiteral("select 1"));
        } catch (const mv::DbError &e) {
            EXPECT_EQ(e.failure(), mv::DbFailure::ConnectionLost) << e.logText().toStdString();
        }
        try {
            victim->run(QStringLiteral("select 1"));
            ADD_FAILURE() << "a statement went through on the ended session";
        } catch (const mv::DbError &e) {
            EXPECT_EQ(e.failure(), mv::DbFailure::ConnectionLost) << e.logText().toStdString();
        }
    }
}

// Two desktops changing one row: the server ends one transaction as a serialization
// failure, which the unit of work retries; the file database has no such failure (its
// writers wait for each other).
TEST_P(DbKindOnly, SerializationFailureIsAConflict)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "the file database lets one writer at a time in";
    conn().run(QStringLiteral("create table tbRow (k integer primary key, v integer)"));
    conn().run(QStringLiteral("insert into tbRow values (1, 0)"));
    auto other = openSecond(QStringLiteral("desk2"));
    mv::Transaction tx(conn());
    conn().run(QStringLiteral("set transaction isolation level repeatable read"));
    EXPECT_EQ(conn().scalar(QStringLiteral("select v from tbRow where k = 1")).toInt(), 0);
    other->run(QStringLiteral("update tbRow set v = 2 where k = 1"));
    try {
        conn().run(QStringLiteral("update tbRow set v = 1 where k = 1"));
        ADD_FAILURE() << "the second change went through";
    } catch (const mv::DbError &e) {
        EXPECT_EQ(e.failure(), mv::DbFailure::Conflict) << e.logText().toStdString();
        EXPECT_FALSE(e.userMessage().isEmpty());
    }
}

MORVANE_DB_SUITE(DbKindOnly);

} // namespace

namespace {

// A stamp handed out by one build of the program is compared by another (two desktops), so a
// row's part stays the hash of each value written as its length, "|", then "n" or its type's
// number, ":" and its text.
QByteArray spelledRowPart(const QVariantList &values)
{
    QCryptographicHash row(QCryptographicHash::Sha1);
    for (const QVariant &v : values) {
        const QByteArray part = v.isNull() ? QByteArray("n") : QByteArray::number(v.metaType().id()) + ':' + v.toString().toUtf8();
        row.addData(QByteArray::number(part.size()) + '|' + part);
    }
    return row.result();
}

TEST(RowsStamp, ARowsPartIsTheHashOfEachValueSpelledWithItsType)
{
    const QList<QVariantList> rows = {
        {},
        {QVariant(), QVariant(QMetaType::fromType<QString>()), QString(), QStringLiteral("入库单 B0001  ")},
        {0, -1, qlonglong(-9223372036854775807LL - 1), qlonglong(1234567890123LL), 2147483647},
        {0.0, -0.0, 0.1, 1e300, -2.5e-310, 100.0, 3.0 / 7.0},
        {true, QByteArray("\x01\x02"), QStringLiteral("20230102")},
    };
    for (const QVariantList &row : rows)
        EXPECT_EQ(mv::RowsStamp::rowPart(row).toHex(), spelledRowPart(row).toHex()) << QVariant(row).toString().toStdString();
    // Null, an empty text and a zero stay apart.
    EXPECT_NE(mv::RowsStamp::rowPart({QVariant()}), mv::RowsStamp::rowPart({QString()}));
    EXPECT_NE(mv::RowsStamp::rowPart({QString()}), mv::RowsStamp::rowPart({0}));
}

// The stamp is the hash of the rows' parts in the order texts of bytes sort: the same rows
// added in any order give it.
TEST(RowsStamp, TheStampIsTheHashOfTheRowsPartsInSortedOrder)
{
    mv::RowsStamp forward, backward;
    QList<QByteArray> parts;
    for (int i = 0; i < 300; ++i)
        parts.append(mv::RowsStamp::rowPart({i, QString::number(i * 7), i * 0.25}));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        forward.addPart(parts[i]);
        backward.addPart(parts[parts.size() - 1 - i]);
    }
    std::sort(parts.begin(), parts.end());
    QCryptographicHash all(QCryptographicHash::Sha1);
    for (const QByteArray &part : parts)
        all.addData(part);
    EXPECT_EQ(forward.result().toHex(), all.result().toHex());
    EXPECT_EQ(backward.result(), forward.result());
    EXPECT_TRUE(mv::RowsStamp().result().isEmpty());
}

// The stamp spells doubles without the variant's text: every kind of double must still come
// out as the variant spells it (the shorter of plain and exponent form, a zero of either
// sign as "0"), or two desktops would see the same bill as changed.
TEST(RowsStamp, DoublesAreSpelledAsTheVariantSpellsThem)
{
    QVariantList edge;
    for (double d : {0.0,
                     -0.0,
                     1.0,
                     -1.0,
                     180.0,
                     1e4,
                     1e5,
                     123456.0,
                     1e15,
                     1e16,
                     1e21,
                     123456789012345678.0,
                     0.1,
                     1e-3,
                     1e-4,
                     1.5e-5,
                     0.000123,
                     12.37,
                     -12.37,
                     3.0 / 7.0,
                     1e300,
                     -1e-300,
                     5e-324,
                     2.5e-310,
                     1.7976931348623157e308,
                     std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()})
        edge.append(d);
    EXPECT_EQ(mv::RowsStamp::rowPart(edge).toHex(), spelledRowPart(edge).toHex());
    // Random bit patterns (every exponent, subnormals), amounts in cents and whole numbers.
    std::mt19937_64 random(20240105);
    for (int i = 0; i < 20000; ++i) {
        const quint64 bits = random();
        double any;
        std::memcpy(&any, &bits, sizeof any);
        const QVariantList row{any, double(qint64(random() % 100000000)) / 100.0, double(random() % 1000000) * 10.0};
        ASSERT_EQ(mv::RowsStamp::rowPart(row).toHex(), spelledRowPart(row).toHex()) << QVariant(row).toString().toStdString();
    }
}

// A row read straight from the database library is stamped from its values as they came; its
// part must be that of the variants the connection's reads make of them. Texts pass as
// their bytes unless reading them as UTF-8 changes them.
TEST(RowsStamp, ANativeRowsPartIsThatOfItsVariants)
{
    const QByteArray chinese = QStringLiteral("入库单 螺丝  ").toUtf8();
    const QByteArray bom("\xEF\xBB\xBF"
                         "abc");
    const QByteArray broken("a\xFF\xC3(b");
    const QByteArray surrogate("\xED\xA0\x80x");
    const QByteArray nul("a\0b", 3);
    auto value = [](int type, long long integer = 0, double real = 0, QByteArrayView bytes = {}) {
        return mv::NativeValue{type, integer, real, bytes};
    };
    const QList<QList<mv::NativeValue>> rows = {
        {},
        {value(QMetaType::UnknownType), value(QMetaType::QString), value(QMetaType::QString, 0, 0, chinese)},
        {value(QMetaType::QString, 0, 0, nul)},
        {value(QMetaType::Int, -2147483647 - 1), value(QMetaType::LongLong, -9223372036854775807LL - 1), value(QMetaType::Bool, 1),
         value(QMetaType::Bool, 0)},
        {value(QMetaType::Double, 0, -0.0), value(QMetaType::Double, 0, 1e5), value(QMetaType::Double, 0, 12.37),
         value(QMetaType::Double, 0, std::numeric_limits<double>::quiet_NaN())},
        {value(QMetaType::QByteArray, 0, 0, QByteArrayView("\x01\x02", 2)), value(QMetaType::QByteArray, 0, 0, broken)},
    };
    for (const QList<mv::NativeValue> &row : rows) {
        QVariantList variants;
        for (const mv::NativeValue &v : row)
            variants.append(mv::variantOf(v));
        EXPECT_EQ(mv::RowsStamp::rowPart(row.constData(), row.size()).toHex(), spelledRowPart(variants).toHex())
            << QVariant(variants).toString().toStdString();
    }
    // A text that Qt's drivers read otherwise than QString::fromUtf8 does (a byte order mark
    // the file database's reading keeps, bytes that are no UTF-8) has the part of its text in
    // the one form both readings give: that of the text through Qt's reading of the file.
    const mv::NativeValue marked[] = {value(QMetaType::QString, 0, 0, bom)};
    EXPECT_EQ(mv::RowsStamp::rowPart(marked, 1).toHex(), mv::RowsStamp::rowPart({QStringLiteral("\uFEFFabc")}).toHex());
    EXPECT_EQ(mv::RowsStamp::rowPart(marked, 1).toHex(), mv::RowsStamp::rowPart({QStringLiteral("abc")}).toHex());
    const mv::NativeValue halves[] = {value(QMetaType::QString, 0, 0, surrogate), value(QMetaType::QString, 0, 0, broken)};
    EXPECT_EQ(mv::RowsStamp::rowPart(halves, 2).toHex(),
              mv::RowsStamp::rowPart({QStringLiteral("\uFFFDx"), QString::fromUtf8(broken)}).toHex());
}

} // namespace
