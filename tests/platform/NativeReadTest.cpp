// The native read gives what the connection's own queries give: the same rows, texts, numbers
// and nulls, with the same bound values, and its failures as the layer's errors. A series of
// statements reads as their rows one after the other, fails at the statement that fails and,
// left half read, leaves the connection (and its transaction) free for the next statement;
// read ahead on a thread, gives its rows to the read of those statements alone;
// row places order as the database orders its rows.
#include "Database.h"
#include "NativeRead.h"
#include "TestHarness.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace {

class NativeRead : public mvtest::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        conn().run(QStringLiteral("create table tbRead (f_rq varchar(8), f_djh varchar(20), f_flag integer, f_zy varchar(40), f_sl ")
                   + mv::floatTypeName(kind()) + QStringLiteral(")"));
        conn().run(
            QStringLiteral("insert into tbRead values ('20240105', 'R001', 1, '入库 螺丝?', 1.1), ('20240105', 'R002', 2, '', -0.3), "
                           "('20240106', null, 0, null, null), ('20240107', 'R003', 6, '移库(移出) ', 123456789.125), "
                           "('20240107', 'R004', 1, 'x', 1e-7)"));
    }
};

TEST_P(NativeRead, GivesTheRowsTheConnectionGives)
{
    const QString sql = QStringLiteral("select f_rq, f_djh, f_flag, f_zy, f_sl, '?' as f_mark from tbRead "
                                       "where f_rq >= ? and f_flag <> ? order by f_rq, f_djh");
    const QVariantList values = {QStringLiteral("20240105"), 6};
    QSqlQuery q = conn().query(sql, values);
    TNativeRead r(conn(), sql, values);
    int rows = 0;
    while (q.next()) {
        ASSERT_TRUE(r.next()) << "row " << rows;
        for (int c : {0, 1, 3, 5})
            EXPECT_EQ(r.text(c), q.value(c).toString()) << "row " << rows << " column " << c;
        EXPECT_EQ(r.integer(2), q.value(2).toLongLong());
        EXPECT_EQ(r.real(4), q.value(4).toDouble()) << "row " << rows;
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(r.isNull(c), q.isNull(c)) << "row " << rows << " column " << c;
        ++rows;
    }
    EXPECT_FALSE(r.next());
    EXPECT_FALSE(r.next()) << "stays at the end";
    EXPECT_EQ(rows, 4);
}

// A save keeps the rows of a stored bill as the library gave them and stamps them from
// there: the values, their texts and numbers, and the stamp must be those of the
// connection's own read (mv::rowsStamp), edge values included.
TEST_P(NativeRead, KeptRowsAndTheirStampAreThoseOfTheConnectionsRead)
{
    const QString insert = QStringLiteral("insert into tbRead values (?, ?, ?, ?, ?)");
    conn().run(insert, {QStringLiteral("2024  "), QStringLiteral("R5  "), 2147483647, QStringLiteral("入库 螺丝  "), -0.0});
    conn().run(insert, {QString(), QStringLiteral("R6"), -7, QStringLiteral("\u00e9\U0001F600"), 1e5});
    conn().run(insert, {QStringLiteral("20240108"), QStringLiteral("R7"), QVariant(), QVariant(), 1e-5 / 3});
    // The file database keeps bytes as bytes whatever the column's type, an empty run of them too.
    if (kind() == mv::DbKind::Sqlite) {
        conn().run(insert, {QStringLiteral("20240109"), QStringLiteral("R8"), 1, QByteArray("\0\xff", 2), 2.0});
        conn().run(insert, {QStringLiteral("20240109"), QStringLiteral("R9"), 1, QByteArray(""), 3.0});
    }
    const QString sql = QStringLiteral("select * from tbRead order by f_djh, f_rq");
    TNativeRead r(conn(), sql);
    TNativeRows rows(5);
    mv::RowsStamp stamp;
    while (r.next()) {
        rows.append(r);
        stamp.addPart(r.stampPart(5));
    }
    EXPECT_EQ(stamp.result().toHex(), mv::rowsStamp(conn(), sql).toHex());
    QSqlQuery q = conn().query(sql);
    qsizetype row = 0;
    for (; q.next(); ++row) {
        ASSERT_LT(row, rows.size());
        QVariantList values;
        for (int c = 0; c < 5; ++c) {
            values.append(q.value(c));
            EXPECT_EQ(rows.isNull(row, c), q.isNull(c)) << "row " << row << " column " << c;
            // A null is an empty text and a zero, whatever the column's type.
            if (q.isNull(c)) {
                EXPECT_TRUE(rows.text(row, c).isEmpty() && rows.real(row, c) == 0) << "row " << row << " column " << c;
                continue;
            }
            EXPECT_EQ(rows.text(row, c), q.value(c).toString()) << "row " << row << " column " << c;
            EXPECT_EQ(rows.real(row, c), q.value(c).toDouble()) << "row " << row << " column " << c;
            EXPECT_TRUE(rows.value(row, c) == q.value(c)) << "row " << row << " column " << c;
            EXPECT_EQ(rows.value(row, c).metaType(), q.value(c).metaType()) << "row " << row << " column " << c;
        }
        EXPECT_EQ(rows.stampPart(row).toHex(), mv::RowsStamp::rowPart(values).toHex()) << "row " << row;
    }
    EXPECT_EQ(row, rows.size());
}

// A stored bill's rows come from the server as they lie and are put in line order kept: by a
// whole-number column, rows of one number as they came, every value moving with its row.
TEST_P(NativeRead, KeptRowsSortByAWholeNumberKeepingRowsOfOneNumberInTheirOrder)
{
    const auto kept = [&](const QString &sql) {
        TNativeRead r(conn(), sql);
        TNativeRows rows(3);
        while (r.next())
            rows.append(r);
        return rows;
    };
    TNativeRows rows = kept(QStringLiteral("select f_flag, f_djh, f_sl from tbRead where f_djh is not null order by f_djh desc"));
    ASSERT_TRUE(rows.sortByWholeNumber(0));
    QStringList order;
    for (qsizetype r = 0; r < rows.size(); ++r)
        order << QString::number(rows.real(r, 0)) + QLatin1Char(' ') + rows.text(r, 1) + QLatin1Char(' ') + rows.text(r, 2);
    EXPECT_EQ(order, QStringList({QStringLiteral("1 R004 1e-07"), QStringLiteral("1 R001 1.1"), QStringLiteral("2 R002 -0.3"),
                                  QStringLiteral("6 R003 123456789.125")}));
    EXPECT_EQ(rows.stampPart(3), kept(QStringLiteral("select f_flag, f_djh, f_sl from tbRead where f_djh = 'R003'")).stampPart(0));
    // A text or a null among the column's values: nothing moves.
    for (const char *sql : {"select f_djh, f_flag, f_sl from tbRead where f_djh is not null order by f_djh desc",
                            "select case when f_djh is null then null else f_flag end, f_djh, f_sl from tbRead order by f_rq desc"}) {
        TNativeRows other = kept(QString::fromLatin1(sql));
        const QByteArray first = other.stampPart(0);
        EXPECT_FALSE(other.sortByWholeNumber(0)) << sql;
        EXPECT_EQ(other.stampPart(0), first) << sql;
    }
}

TEST_P(NativeRead, SeesTheOpenTransactionAndBindsNumbersAndTexts)
{
    mv::Transaction tx(conn());
    conn().run(QStringLiteral("insert into tbRead values (?, ?, ?, ?, ?)"),
               {QStringLiteral("20240201"), QStringLiteral("R9"), 3, QStringLiteral("损溢(溢) 扳手"), 2.5});
    TNativeRead r(conn(), QStringLiteral("select f_zy, f_sl from tbRead where f_rq = ? and f_sl = ? and f_flag = ?"),
                  {QStringLiteral("20240201"), 2.5, 3});
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.text(0), QStringLiteral("损溢(溢) 扳手"));
    EXPECT_EQ(r.real(1), 2.5);
    EXPECT_FALSE(r.next());
}

TEST_P(NativeRead, FailsAsTheLayerFails)
{
    try {
        TNativeRead r(conn(), QStringLiteral("select nothing from nowhere"));
        ADD_FAILURE() << "the statement went through";
    } catch (const mv::DbError &e) {
        EXPECT_EQ(e.failure(), mv::DbFailure::Other);
        EXPECT_FALSE(e.sql().isEmpty());
        EXPECT_FALSE(e.message().contains(e.sql())) << "what users may read never carries the statement";
    }
}

// The texts of column 0 of a connection's query, in its order.
QStringList firstColumn(mv::Connection &c, const QString &sql, const QVariantList &values = {})
{
    QStringList out;
    QSqlQuery q = c.query(sql, values);
    while (q.next())
        out.append(q.value(0).toString());
    return out;
}

TEST_P(NativeRead, ASeriesReadsItsStatementsRowsOneAfterTheOther)
{
    const QString byFlag = QStringLiteral("select f_djh, f_flag from tbRead where f_flag = ? order by f_djh");
    const QList<TNativeRead::Statement> series = {
        {byFlag, {1}},
        {QStringLiteral("select f_djh, f_flag from tbRead where 1 = 0"), {}},
        {byFlag, {6}},
        {QStringLiteral("select f_zy, ? from tbRead where f_rq = ? and f_sl < ? order by f_djh"), {7, QStringLiteral("20240105"), 0.0}},
        {byFlag, {2}},
    };
    QStringList expected;
    for (const TNativeRead::Statement &s : series)
        expected += firstColumn(conn(), s.sql, s.values);
    ASSERT_EQ(expected,
              (QStringList{QStringLiteral("R001"), QStringLiteral("R004"), QStringLiteral("R003"), QString(), QStringLiteral("R002")}));
    TNativeRead r(conn(), series);
    QStringList read;
    while (r.next())
        read.append(r.text(0));
    EXPECT_EQ(read, expected);
    EXPECT_FALSE(r.next()) << "stays at the end";

    TNativeRead none(conn(), QList<TNativeRead::Statement>{});
    EXPECT_FALSE(none.next());
}

TEST_P(NativeRead, ASeriesFailsAtTheStatementThatFails)
{
    const QString bad = QStringLiteral("select f_rq from tbNowhere");
    TNativeRead r(conn(), {{QStringLiteral("select f_djh from tbRead where f_flag = ?"), {1}}, {bad, {}}});
    QStringList read;
    try {
        while (r.next())
            read.append(r.text(0));
        ADD_FAILURE() << "the second statement went through";
    } catch (const mv::DbError &e) {
        EXPECT_EQ(e.sql(), bad);
        EXPECT_FALSE(e.message().contains(bad));
    }
    EXPECT_EQ(read, (QStringList{QStringLiteral("R001"), QStringLiteral("R004")})) << "the first statement's rows came first";
    EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from tbRead")).toInt(), 5) << "the connection goes on";
}

// A series dropped after its first row, while the server may be running the next statement:
// the connection takes the next statement at once, the connection's own or another read, in
// an open transaction too, which commits.
TEST_P(NativeRead, ASeriesLeftHalfReadLeavesTheConnectionFree)
{
    const TNativeRead::Statement all = {QStringLiteral("select f_djh from tbRead order by f_rq"), {}};
    for (bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "in a transaction" : "alone");
        std::optional<mv::Transaction> tx;
        if (inTransaction)
            tx.emplace(conn());
        const QString number = QString::number(int(inTransaction));
        {
            TNativeRead r(conn(), {all, all, all});
            ASSERT_TRUE(r.next());
        }
        {
            TNativeRead r(conn(), {all, all});
            ASSERT_TRUE(r.next());
            EXPECT_EQ(r.text(0), QStringLiteral("R001"));
        }
        conn().run(QStringLiteral("insert into tbRead(f_rq, f_djh, f_flag) values ('20240301', ?, 1)"), {number});
        TNativeRead r(conn(), QStringLiteral("select f_djh from tbRead where f_rq = '20240301' and f_djh = ?"), {number});
        ASSERT_TRUE(r.next());
        if (tx)
            tx->commit();
    }
    EXPECT_EQ(firstColumn(conn(), QStringLiteral("select f_djh from tbRead where f_rq = '20240301' order by f_djh")),
              (QStringList{QStringLiteral("0"), QStringLiteral("1")}));
}

// A series whose statements after the first are taken in hand on a thread beside the caller:
// the connection's own statements wait for them (on the server, where the thread takes them),
// the rows come whole and in order to the reader that asks for those very statements, a
// reader asking for others gets nothing and the rows are let go, and a statement that fails
// fails the reader's next() as a read's own.
TEST_P(NativeRead, ASeriesReadAheadGivesItsRowsToTheReadOfThoseStatements)
{
    conn().run(QStringLiteral("create table tbBeside (f_n integer)"));
    const QString byFlag = QStringLiteral("select f_djh from tbRead where f_flag = ? order by f_djh");
    // On the server one statement takes a while, so that the statements made meanwhile wait.
    const QString slow = kind() == mv::DbKind::Sqlite
                             ? byFlag
                             : QStringLiteral(
                                 "select f_djh from tbRead where f_flag = ? and (select pg_sleep(0.2)) is not null order by f_djh");
    const QList<TNativeRead::Statement> ahead = {{slow, {6}}, {byFlag, {2}}};
    const auto seriesAfter = [&](const QList<TNativeRead::Statement> &after) {
        auto r = std::make_unique<TNativeRead>(conn(), QList<TNativeRead::Statement>{{byFlag, {1}}} + after);
        QStringList first;
        while (r->nextInStatement())
            first.append(r->text(0));
        EXPECT_EQ(first, (QStringList{QStringLiteral("R001"), QStringLiteral("R004")}));
        EXPECT_FALSE(r->nextInStatement()) << "stays at the end of its statement";
        return r;
    };
    const auto rowsOf = [](TNativeRead &r) {
        QStringList rows;
        while (r.next())
            rows.append(QString::number(r.statement()) + QLatin1Char(':') + r.text(0));
        return rows;
    };
    for (bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "in a transaction" : "alone");
        std::optional<mv::Transaction> tx;
        if (inTransaction)
            tx.emplace(conn());
        TReadAhead read(conn(), seriesAfter(ahead));
        EXPECT_EQ(read.statements().size(), 2);
        conn().run(QStringLiteral("insert into tbBeside values (1)"));
        EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from tbBeside")).toInt(), inTransaction ? 3 : 1);
        std::unique_ptr<TNativeRead> rows = read.take(ahead);
        ASSERT_TRUE(rows);
        EXPECT_EQ(rowsOf(*rows), (QStringList{QStringLiteral("0:R003"), QStringLiteral("1:R002")}));
        EXPECT_FALSE(read.take(ahead)) << "once only";

        TReadAhead other(conn(), seriesAfter(ahead));
        EXPECT_FALSE(other.take({{slow, {6}}, {byFlag, {1}}})) << "another statement's values";
        EXPECT_FALSE(TReadAhead(conn(), seriesAfter(ahead)).take({ahead.first()})) << "fewer statements";
        conn().run(QStringLiteral("insert into tbBeside values (1)"));
        if (tx)
            tx->commit();
    }
    EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from tbBeside")).toInt(), 4) << "both transactions committed";

    // Every statement's rows in hand without a failure (the server's, taken ahead): read on
    // another thread while the connection runs a statement of its own.
    {
        mv::Transaction tx(conn());
        TReadAhead read(conn(), seriesAfter(ahead));
        EXPECT_FALSE(read.takenWhole({ahead.first()})) << "fewer statements";
        if (kind() == mv::DbKind::Sqlite) {
            EXPECT_FALSE(read.takenWhole(ahead)) << "nothing is taken ahead";
        } else {
            ASSERT_TRUE(read.takenWhole(ahead));
            std::unique_ptr<TNativeRead> rows = read.take(ahead);
            ASSERT_TRUE(rows);
            std::future<QStringList> beside = std::async(std::launch::async, [&] { return rowsOf(*rows); });
            conn().run(QStringLiteral("insert into tbBeside values (2)"));
            EXPECT_EQ(beside.get(), (QStringList{QStringLiteral("0:R003"), QStringLiteral("1:R002")}));
            EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from tbBeside")).toInt(), 5);
        }
    }

    // Dropped unread, and failing.
    {
        TReadAhead dropped(conn(), seriesAfter(ahead));
    }
    const QList<TNativeRead::Statement> failing = {{byFlag, {6}}, {QStringLiteral("select f_rq from tbNowhere"), {}}, {byFlag, {2}}};
    {
        mv::Transaction tx(conn());
        TReadAhead read(conn(), seriesAfter(failing));
        EXPECT_FALSE(read.takenWhole(failing)) << "a statement failed";
        std::unique_ptr<TNativeRead> rows = read.take(failing);
        ASSERT_TRUE(rows);
        ASSERT_TRUE(rows->next());
        EXPECT_EQ(rows->text(0), QStringLiteral("R003"));
        try {
            rows->next();
            ADD_FAILURE() << "the failed statement went through";
        } catch (const mv::DbError &e) {
            EXPECT_EQ(e.sql(), failing[1].sql);
        }
    }
    EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from tbBeside")).toInt(), 4) << "the connection goes on";
}

// Rows over several pages of the server's table, one changed after the others (which the
// server stores again elsewhere): ordered by their places as read, they stand as the database
// orders them by place.
TEST_P(NativeRead, PlacesOrderAsTheDatabaseOrdersRows)
{
    conn().run(QStringLiteral("create table tbPlace (f_n integer)"));
    mv::Transaction tx(conn());
    for (int i = 0; i < 700; ++i)
        conn().run(QStringLiteral("insert into tbPlace values (?)"), {(i * 389) % 700});
    conn().run(QStringLiteral("update tbPlace set f_n = -1 where f_n = 0"));
    tx.commit();
    const QString place = mv::rowPlace(QStringLiteral("t"), kind());
    const QStringList expected = firstColumn(conn(), QStringLiteral("select f_n from tbPlace t order by ") + place);
    TNativeRead r(conn(), QStringLiteral("select f_n, ") + place + QStringLiteral(" from tbPlace t"));
    std::vector<std::pair<long long, QString>> read;
    while (r.next())
        read.emplace_back(r.place(1), r.text(0));
    std::sort(read.begin(), read.end());
    QStringList ordered;
    for (const auto &row : read)
        ordered.append(row.second);
    ASSERT_EQ(ordered.size(), 700);
    EXPECT_EQ(ordered, expected);
    EXPECT_EQ(std::adjacent_find(read.begin(), read.end(), [](const auto &a, const auto &b) { return a.first == b.first; }), read.end())
        << "every row has a place of its own";
}

MORVANE_DB_SUITE(NativeRead);

} // namespace
