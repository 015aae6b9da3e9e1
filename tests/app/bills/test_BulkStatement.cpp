// The bulk statements that write bill lines and totals store what the connection's own
// binding stores, value for value, on both database kinds: texts of every kind of character
// (on the file database to the byte), empty and null texts, doubles to the bit, whole numbers
// and SQL NULL. A bill's rows (on the server a stream of rows) store what the statements
// store, and fail as they fail.
#include "BillTestSupport.h"

#include "Database.h"
#include "BulkStatement.h"
#include "DesktopSupport.h"
#include "NativeHandles.h"
#include "NativeRead.h"
#include "WrittenRows.h"
#include "ServiceHarness.h"
#include "fun_BillSave.h"
#include "fun_InStore.h"

#include <QSqlQuery>
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstring>
#include <limits>
#include <optional>
#include <sqlite3.h>

using billtest::BillDbTest;

namespace {

class BulkStatement : public BillDbTest {};

TEST_P(BulkStatement, StoresWhatTheConnectionsBindingStores)
{
    const bool file = kind() == mv::DbKind::Sqlite;
    main().run(QStringLiteral("create table mv_bulk (k int, t varchar(40), d float, i int)"));
    QList<QVariantList> rows = {
        {QStringLiteral("材料甲"), 0.1, 7},          {QStringLiteral("ascii text  "), 1e300, -3},
        {QString::fromUtf8("😀 多文字 x"), -0.07, 0}, {QString(QLatin1String("")), 2.0, 2147483647},
        {QString(), 0.30000000000000004, 1},         {QStringLiteral("null"), QVariant(), QVariant()},
        {QStringLiteral("int in float"), 5, 9},      {QStringLiteral("text in int"), 1.5, QStringLiteral("12")},
    };
    // Half a character beyond the first plane: the file database converts it as it always has.
    if (file)
        rows.append({QString(QChar(0xD83D)) + QStringLiteral("x"), 3.0, 4});
    mv::Transaction tx(main());
    TBulkStatement bulk(main(), QStringLiteral("insert into mv_bulk (k, t, d, i) values (?, ?, ?, ?), (?, ?, ?, ?)"));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        main().run(QStringLiteral("insert into mv_bulk (k, t, d, i) values (?, ?, ?, ?)"), QVariantList{int(2 * r)} + rows[r]);
        // Two rows a statement: the second is this row again.
        bulk.exec(QVariantList{int(2 * r + 1)} + rows[r] + QVariantList{int(100000 + r)} + rows[r]);
    }
    tx.commit();
    const QString text = file ? QStringLiteral("hex(t)") : QStringLiteral("t");
    QSqlQuery q = main().query(QStringLiteral("select k, ") + text + QStringLiteral(", d, i, t is null from mv_bulk order by k"));
    QList<QVariantList> stored;
    while (q.next())
        stored.append({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4)});
    ASSERT_EQ(stored.size(), 3 * rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QVariantList &plain = stored[2 * r], &bulkRow = stored[2 * r + 1], &second = stored[2 * rows.size() + r];
        for (const QVariantList *other : {&bulkRow, &second}) {
            SCOPED_TRACE(QStringLiteral("row %1").arg(r).toStdString());
            EXPECT_EQ((*other)[1].toString(), plain[1].toString());
            EXPECT_EQ((*other)[1].isNull(), plain[1].isNull());
            const double a = plain[2].toDouble(), b = (*other)[2].toDouble();
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << a << " " << b;
            EXPECT_EQ((*other)[2].isNull(), plain[2].isNull());
            EXPECT_EQ((*other)[3], plain[3]);
            EXPECT_EQ((*other)[4].toInt(), plain[4].toInt());
        }
    }
}

TEST_P(BulkStatement, AFailureIsTheDatabasesClassifiedError)
{
    main().run(QStringLiteral("create table mv_bulk (k int primary key)"));
    mv::Transaction tx(main());
    TBulkStatement bulk(main(), QStringLiteral("insert into mv_bulk (k) values (?)"));
    bulk.exec({1});
    try {
        bulk.exec({1});
        FAIL() << "a second row of one key was written";
    } catch (const mv::DbError &e) {
        EXPECT_EQ(e.failure(), mv::DbFailure::Constraint);
    }
}

// Values that the stream's text form must carry unchanged: its own escapes and markers in
// texts, texts of several scripts with trailing blanks, empty beside null, doubles at their
// edges (a negative zero is stored as the statements store it), whole numbers at theirs.
QList<QVariantList> hostileRows()
{
    const QString longText = QString(120, QChar(0x6750)) + QStringLiteral("\\t\t\n") + QString(100, QLatin1Char('x'))
                             + QStringLiteral("  ");
    return {
        {QStringLiteral("材料 甲  "), -0.0, 0, qint64(0)},
        {QStringLiteral("back\\slash \\N \\. end\\"), 1e-310, INT_MAX, qint64(LLONG_MAX)},
        {QStringLiteral("tab\tnew\nline\rreturn\r\n"), 0.1 + 0.2, INT_MIN, qint64(LLONG_MIN)},
        {QStringLiteral("\\N"), DBL_MAX, -1, QVariant()},
        {QStringLiteral("\\."), -DBL_MAX, 1, qint64(-1)},
        {QStringLiteral("quote ' and \" and ;--"), DBL_MIN, 2, qint64(2)},
        {QString(QLatin1String("")), 4.9406564584124654e-324, 3, qint64(3)},
        {QString(), 12.369999999999999, QVariant(), qint64(4)},
        {QVariant(), QVariant(), 5, qint64(5)},
        {QString::fromUtf8("😀 多文字\x01\x1f x"), -1e-5, 6, qint64(6)},
        {longText, 1e21, 7, qint64(7)},
        // A NUL has no place in a stored text: every way of writing drops it, on both kinds.
        {QStringLiteral("before") + QChar(0) + QStringLiteral("after"), 33.5939483642578125, 8, qint64(8)},
    };
}

QList<QVariantList> storedRows(mv::Connection &conn, const QString &table)
{
    const QString text = conn.kind() == mv::DbKind::Sqlite ? QStringLiteral("hex(t)") : QStringLiteral("t");
    QSqlQuery q = conn.query(QStringLiteral("select k, ") + text + QStringLiteral(", d, i, b, t is null, d is null from ") + table
                             + QStringLiteral(" order by k"));
    QList<QVariantList> rows;
    while (q.next())
        rows.append({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5), q.value(6)});
    return rows;
}

TEST_P(BulkStatement, BillRowsStoreWhatTheStatementsStore)
{
    const bool file = kind() == mv::DbKind::Sqlite;
    const QList<QVariantList> rows = hostileRows();
    for (const char *table : {"mv_by_statement", "mv_by_rows"})
        main().run(QStringLiteral("create table ") + QString::fromLatin1(table)
                   + QStringLiteral(" (k int primary key, t varchar(400), d float, i int, b bigint)"));
    const QStringList columns = {QStringLiteral("k"), QStringLiteral("t"), QStringLiteral("d"), QStringLiteral("i"), QStringLiteral("b")};
    QList<QVariantList> numbered;
    for (qsizetype r = 0; r < rows.size(); ++r)
        numbered.append(QVariantList{int(r)} + rows[r]);
    mv::Transaction tx(main());
    TBulkStatement statement(main(), QStringLiteral("insert into mv_by_statement (k, t, d, i, b) values (?, ?, ?, ?, ?)"));
    for (const QVariantList &row : numbered)
        statement.exec(row);
    InsertBillRows(main(), QStringLiteral("mv_by_rows"), columns, numbered);
    tx.commit();
    const QList<QVariantList> expected = storedRows(main(), QStringLiteral("mv_by_statement"));
    const QList<QVariantList> stored = storedRows(main(), QStringLiteral("mv_by_rows"));
    ASSERT_EQ(expected.size(), rows.size());
    ASSERT_EQ(stored.size(), rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(QStringLiteral("row %1").arg(r).toStdString());
        for (int c : {1, 3, 4, 5, 6}) {
            EXPECT_EQ(stored[r][c].toString(), expected[r][c].toString()) << "column " << c;
            EXPECT_EQ(stored[r][c].isNull(), expected[r][c].isNull()) << "column " << c;
        }
        const double a = expected[r][2].toDouble(), b = stored[r][2].toDouble();
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << a << " " << b;
    }
    // Read back as stored: a double to its bit, a text to its last character.
    EXPECT_EQ(stored[2][2].toDouble(), 0.1 + 0.2);
    if (!file) {
        EXPECT_EQ(stored[1][1].toString(), rows[1][0].toString());
        EXPECT_EQ(stored[2][1].toString(), rows[2][0].toString());
        EXPECT_EQ(stored[10][1].toString(), rows[10][0].toString());
        EXPECT_EQ(stored[11][1].toString(), QStringLiteral("beforeafter"));
    }
}

// The stamp parts of rows inserted as a bill's rows are, worked out from the values bound,
// are those of the rows as read, to the bit, on both kinds: texts of every kind (on the file
// database but those beyond the first plane), doubles at their edges (a negative zero, not a
// number, the least and greatest), whole numbers in a floating column and at their edges,
// empty and null texts, a column left out.
TEST_P(BulkStatement, WrittenRowsGiveTheStampOfTheirRead)
{
    main().run(QStringLiteral("create table mv_written (k int primary key, t varchar(400), d float, i int, b bigint, n varchar(8) null)"));
    const QStringList columns = {QStringLiteral("k"), QStringLiteral("t"), QStringLiteral("d"), QStringLiteral("i"), QStringLiteral("b")};
    QList<QVariantList> rows;
    for (const QVariantList &row : hostileRows()) {
        const QString text = row[0].toString();
        if (kind() != mv::DbKind::Sqlite || std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); }))
            rows.append(row);
    }
    rows.append({QString(), std::numeric_limits<double>::quiet_NaN(), 1, qint64(1)});
    rows.append({QString::fromUtf8("控制\x01\x1f\x7f 字"), 1.0, 1, qint64(1)});
    rows.append({QStringLiteral("whole number in a floating column"), 5, 1, qint64(1)});
    rows.append({QStringLiteral("大数"), qint64(1) << 60, 1, qint64(1)});
    // A text of as many characters as its column holds, one of them beyond the first plane on
    // the server (two units of the text, one character to the server).
    rows.append({kind() == mv::DbKind::Sqlite ? QString(400, QChar(0x6750)) : QString(399, QLatin1Char('x')) + QString::fromUtf8("😀"), 2.5,
                 1, qint64(1)});
    QList<QVariantList> numbered;
    for (qsizetype r = 0; r < rows.size(); ++r)
        numbered.append(QVariantList{int(r)} + rows[r]);
    mv::Transaction tx(main());
    InsertBillRows(main(), QStringLiteral("mv_written"), columns, numbered);
    const std::optional<mv::WrittenRows> plan = mv::WrittenRows::plan(main(), QStringLiteral("mv_written"), columns, numbered);
    ASSERT_TRUE(plan);
    QList<QByteArray> read, written;
    TNativeRead q(main(), QStringLiteral("select k, t, d, i, b, n from mv_written"));
    while (q.next())
        read.append(q.stampPart(6));
    for (qsizetype r = 0; r < plan->size(); ++r)
        written.append(plan->rowPart(r));
    std::sort(read.begin(), read.end());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written.size(), numbered.size());
    EXPECT_EQ(written, read);
}

// A table and a row where the database may store a value otherwise than bound, or fill a
// column itself: there is no plan, and the rows are read back.
struct NoPlanRow {
    const char *name;
    const char *columns; // the table's: k, then the column the row binds besides k
    QVariantList row;    // of k and that column
    QStringList after;   // statements run once the table is made
};

const NoPlanRow kFileNoPlanRows[] = {
    {"a text in a whole-number column", "k int, i int", {1, QStringLiteral("12")}, {}},
    {"a double in a whole-number column", "k int, i int", {1, 2.0}, {}},
    {"a number in a text column", "k int, t varchar(8)", {1, 5}, {}},
    {"a double in a numeric column", "k int, m numeric(12,2)", {1, 1.5}, {}},
    {"bytes", "k int, t blob", {1, QByteArray("x")}, {}},
    {"a character beyond the first plane", "k int, t varchar(8)", {1, QString::fromUtf8("😀")}, {}},
    {"a column left to its default", "k int, t varchar(8), d float default 0", {1, QStringLiteral("x")}, {}},
    {"a trigger",
     "k int, t varchar(8)",
     {1, QStringLiteral("x")},
     {QStringLiteral("create trigger mv_case_after after insert on mv_case begin update mv_case set t = 'y'; end")}},
};

const NoPlanRow kServerNoPlanRows[] = {
    // The server cuts the blanks beyond the column's length, and stores "ab ".
    {"a text beyond its columns length cut at its blanks", "k int, t varchar(3)", {1, QStringLiteral("ab   ")}, {}},
    {"a text in a whole-number column", "k int, i int", {1, QStringLiteral("12")}, {}},
    {"a double in a whole-number column", "k int, i int", {1, 2.0}, {}},
    {"a number in a text column", "k int, t varchar(8)", {1, 5}, {}},
    {"a double in a numeric column", "k int, m numeric(12,2)", {1, 1.5}, {}},
    {"a double in a single-precision column", "k int, r real", {1, 0.1}, {}},
    {"a fixed-width text column", "k int, t char(8)", {1, QStringLiteral("x")}, {}},
    {"bytes", "k int, t bytea", {1, QByteArray("x")}, {}},
    {"a column left to its default", "k int, t varchar(8), d float default 0", {1, QStringLiteral("x")}, {}},
    {"a column left to its identity", "k int, t varchar(8), g int generated by default as identity", {1, QStringLiteral("x")}, {}},
    {"a generated column", "k int, t varchar(8), g int generated always as (k + 1) stored", {1, QStringLiteral("x")}, {}},
    {"a trigger",
     "k int, t varchar(8)",
     {1, QStringLiteral("x")},
     {QStringLiteral("create function mv_case_y() returns trigger language plpgsql as $$ begin new.t = 'y'; return new; end $$"),
      QStringLiteral("create trigger mv_case_before before insert on mv_case for each row execute function mv_case_y()")}},
    {"a rule",
     "k int, t varchar(8)",
     {1, QStringLiteral("x")},
     {QStringLiteral("create rule mv_case_nothing as on insert to mv_case do instead nothing")}},
};

class NoWrittenRows : public mvtest::DatabaseTest {};

TEST_P(NoWrittenRows, WhereTheDatabaseMayStoreAValueOtherwise)
{
    const NoPlanRow &c = kind() == mv::DbKind::Sqlite ? mvtest::currentRow(kFileNoPlanRows) : mvtest::currentRow(kServerNoPlanRows);
    conn().run(QStringLiteral("create table mv_case (") + QString::fromLatin1(c.columns) + QLatin1Char(')'));
    for (const QString &sql : c.after)
        conn().run(sql);
    const QString other = QString::fromLatin1(c.columns).section(QLatin1Char(' '), 2, 2);
    const QStringList columns{QStringLiteral("k"), other};
    mv::Transaction tx(conn());
    EXPECT_FALSE(mv::WrittenRows::plan(conn(), QStringLiteral("mv_case"), columns, {c.row}));
}

MORVANE_DB_ROWS_BY_KIND(NoWrittenRows, kFileNoPlanRows, kServerNoPlanRows);

// A bill's rows refused or cut off halfway fail as the statements fail: the kind of failure
// the user's message is chosen by.
TEST_P(BulkStatement, BillRowsFailAsStatementsFail)
{
    TInStoreRecords in;
    *in.Add() = inLine(QStringLiteral("R0001"), "20230110", "01", "A", "001", "P1", 1, 10);
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), in, false, {}, false).ok());
    const QStringList columns = QStringLiteral("f_rkrq,f_bmbm,f_gysbm,f_clbm,f_ckbm,f_cwbm,f_djh,f_dnxh,f_scbz").split(QLatin1Char(','));
    auto rowsOf = [](const QString &number) {
        QList<QVariantList> rows;
        for (int i = 0; i < 300; ++i)
            rows.append({QStringLiteral("20230110"), QStringLiteral("01"), QStringLiteral("S1"), QStringLiteral("001"),
                         QStringLiteral("01"), QStringLiteral("A"), number, i, QStringLiteral("0")});
        return rows;
    };
    const QString holdersRow = QStringLiteral("insert into tb202301_clrk(f_rkrq,f_bmbm,f_gysbm,f_clbm,f_ckbm,f_cwbm,f_djh,f_dnxh,"
                                              "f_scbz) values('20230110','01','S1','001','01','A',?,0,'0')");
    {
        // A second live bill of one compared number.
        mv::Transaction tx(main());
        try {
            InsertBillRows(main(), QStringLiteral("tb202301_clrk"), columns, rowsOf(QStringLiteral("r0001 ")));
            ADD_FAILURE() << "a second live bill of one number was written";
        } catch (const mv::DbError &e) {
            EXPECT_EQ(e.failure(), mv::DbFailure::Constraint);
            EXPECT_TRUE(e.message().contains(QLatin1String("ux_tb202301_clrk_live"))) << e.message().toStdString();
        }
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clrk")), 1);
    if (kind() != mv::DbKind::Postgres)
        return;
    // The session ends while its rows wait for another desktop's row of the same number.
    const int self = main().scalar(QStringLiteral("select pg_backend_pid()")).toInt();
    mv::DbFailure failure = mv::DbFailure::Other;
    {
        mv::Transaction tx(main());
        apptest::HoldingDesktop other(
            databaseName(), self, [&](mv::Connection &conn) { conn.run(holdersRow, {QStringLiteral("X0001")}); },
            [&](mv::Connection &) { mvtest::ServerGone gone(databaseName(), self); });
        try {
            InsertBillRows(main(), QStringLiteral("tb202301_clrk"), columns, rowsOf(QStringLiteral("X0001")));
        } catch (const mv::DbError &e) {
            failure = e.failure();
        }
        const QString otherError = other.finish();
        EXPECT_TRUE(otherError.isEmpty()) << otherError.toStdString();
    }
    EXPECT_EQ(failure, mv::DbFailure::ConnectionLost);
}

// Another desktop writes a live bill of the number after this save found it free: the save
// waits for it, then says the number is in use, having written nothing.
TEST_P(BulkStatement, ANumberTakenWhileTheRowsWaitIsInUse)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "desktops at once: the server database";
    const int self = main().scalar(QStringLiteral("select pg_backend_pid()")).toInt();
    apptest::HoldingDesktop other(databaseName(), self, [&](mv::Connection &conn) {
        conn.run(QStringLiteral("insert into tb202301_clrk(f_rkrq,f_bmbm,f_gysbm,f_clbm,f_ckbm,f_cwbm,f_djh,f_dnxh,f_scbz) "
                                "values('20230110','01','S1','001','01','A','r0001',0,'0')"));
    });
    TInStoreRecords in;
    for (int i = 0; i < 50; ++i)
        *in.Add() = inLine(QStringLiteral("R0001"), "20230110", "01", "A", "001", "P1", 1, 10);
    const TServiceResult r = SaveInStoreBill(MainConnection(), in, false, {}, false);
    const QString otherError = other.finish();
    EXPECT_TRUE(otherError.isEmpty()) << otherError.toStdString();
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.message, QStringLiteral("单据号“R0001”已经被使用，请换一个单据号！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clrk")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clyhj")), 0);
}

// An array of many rows' values gives the server what each value gives as a parameter of its
// own: doubles to the bit (a negative zero as 0, a not-a-number as the server's own), texts of
// the array text's own characters and up to a first NUL, whole numbers at their edges, a row's
// place and version. Inside a transaction the arrays go in the server's binary form, outside it
// as text through the connection's own statement: both give the same.
TEST_P(BulkStatement, AnArrayGivesTheServerWhatEachValueGivesAlone)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "arrays: the server database";
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const QList<double> doubles = {0.1, 1.0 / 3, 1e-310, 4.9406564584124654e-324, DBL_MAX,    -DBL_MAX, -0.0, 0.0, inf, -inf,
                                   nan, -nan,    1e21,   33.5939483642578125,     -123456.789};
    const QStringList texts = {QStringLiteral("a\"b"),
                               QStringLiteral("c\\d"),
                               QStringLiteral("e,f"),
                               QStringLiteral("{g}"),
                               QStringLiteral("NULL"),
                               QStringLiteral(" 生产 1 "),
                               QString::fromUtf8("😀 x\t\n"),
                               QString(),
                               QStringLiteral("before") + QChar(0) + QStringLiteral("after")};
    const QList<int> ints = {0, -1, 90, INT_MAX, INT_MIN};
    const QList<qint64> places = {(qint64(0) << 16) | 1, (qint64(7) << 16) | 65535, (qint64(4294967295) << 16) | 3};
    const QList<qint64> versions = {3, 734, 4294967295};
    // Each value alone, as a statement sends it, and the array's elements, as the server gives
    // them back as text.
    QStringList expected;
    {
        mv::Transaction tx(main());
        auto alone = [&](const QString &sql, const auto &value) {
            TBulkStatement statement(main(), sql);
            statement.add(value);
            expected << statement.execRows({}).value(0).value(0);
        };
        for (double d : doubles)
            alone(QStringLiteral("select encode(float8send(cast(? as float8)),'hex')"), d);
        for (const QString &t : texts)
            alone(QStringLiteral("select cast(? as text)"), t);
        for (int i : ints)
            alone(QStringLiteral("select cast(cast(? as integer) as text)"), i);
    }
    for (qint64 p : places)
        expected << QStringLiteral("(%1,%2)").arg(p >> 16).arg(p & 0xffff);
    for (qint64 v : versions)
        expected << QString::number(v);
    // Doubles of one sign bit and payload a not-a-number of its own is sent as.
    ASSERT_EQ(expected[10], QStringLiteral("7ff8000000000000"));
    for (bool inTransaction : {true, false}) {
        SCOPED_TRACE(inTransaction ? "binary" : "text");
        std::optional<mv::Transaction> tx;
        if (inTransaction)
            tx.emplace(main());
        TServerArray d, t, i, p, v;
        for (double x : doubles)
            d.add(x);
        for (const QString &x : texts)
            t.add(x);
        for (int x : ints)
            i.add(x);
        for (qint64 x : places)
            p.addPlace(x);
        for (qint64 x : versions)
            v.addVersion(x);
        TBulkStatement statement(main(), QStringLiteral("select encode(float8send(x),'hex') from unnest(?::float8[]) x union all "
                                                        "select x from unnest(?::text[]) x union all "
                                                        "select x::text from unnest(?::integer[]) x union all "
                                                        "select x::text from unnest(?::tid[]) x union all "
                                                        "select x::text from unnest(?::xid[]) x"));
        for (const TServerArray *a : {&d, &t, &i, &p, &v})
            statement.add(*a);
        QStringList got;
        for (const QStringList &row : statement.execRows({}))
            got << row.value(0);
        EXPECT_EQ(got.join(QLatin1Char('|')).toStdString(), expected.join(QLatin1Char('|')).toStdString());
    }
}

// A statement between two others (on the server, in one round trip): all three run in their
// order, the one after also where the statement gives no rows; where one fails the save gets
// the server's classified failure, having written nothing, and the connection goes on serving
// statements; a session the server ended meanwhile is reported as lost.
TEST_P(BulkStatement, AStatementBetweenTwoOthersRunsInTheirOrderAndFailsAsItsFailingOne)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "a setting for one statement: the server database";
    main().run(QStringLiteral("create table mv_between (k int primary key, t varchar(20))"));
    main().run(QStringLiteral("insert into mv_between values (1, 'held')"));
    const QString set = QStringLiteral("select set_config('morvane.test','%1',true)");
    const QString failing = QStringLiteral("select 1/0");
    struct Case {
        const char *name;
        QString before, after;
        int key;
        bool gone;
        std::optional<mv::DbFailure> failure;
        QList<QStringList> rows;
    };
    const QString insert = QStringLiteral("insert into mv_between (k, t) values (?, current_setting('morvane.test')) on conflict (k) "
                                          "do nothing returning t");
    const Case cases[] = {
        {"in_order", set.arg(QLatin1String("before")), set.arg(QLatin1String("after")), 2, false, {}, {{QStringLiteral("before")}}},
        {"no_rows", set.arg(QLatin1String("before")), set.arg(QLatin1String("after")), 1, false, {}, {}},
        {"alone", QString(), QString(), 3, false, {}, {{QStringLiteral("start")}}},
        {"before_fails", failing, set.arg(QLatin1String("after")), 4, false, mv::DbFailure::Other, {}},
        {"after_fails", set.arg(QLatin1String("before")), failing, 5, false, mv::DbFailure::Other, {}},
        {"session_gone", set.arg(QLatin1String("before")), set.arg(QLatin1String("after")), 6, true, mv::DbFailure::ConnectionLost, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<mv::DbFailure> failure;
        QList<QStringList> rows;
        QString after;
        {
            std::optional<mvtest::ServerGone> gone;
            try {
                mv::Transaction tx(main());
                main().run(set.arg(QLatin1String("start")));
                TBulkStatement statement(main(), insert);
                statement.add(c.key);
                if (c.gone)
                    gone.emplace(databaseName(), main().scalar(QStringLiteral("select pg_backend_pid()")).toInt());
                rows = statement.execRowsBetween(c.before, c.after);
                after = main().scalar(QStringLiteral("select current_setting('morvane.test')")).toString();
                tx.commit();
            } catch (const mv::DbError &e) {
                failure = e.failure();
            }
        }
        EXPECT_EQ(failure, c.failure);
        if (c.failure) {
            // Nothing written, and the connection serves the next statement.
            EXPECT_EQ(main().scalar(QStringLiteral("select count(*) from mv_between where k=?"), {c.key}).toInt(), 0);
            continue;
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(after, c.after.isEmpty() ? QStringLiteral("start") : QStringLiteral("after"));
    }
    EXPECT_EQ(main().scalar(QStringLiteral("select string_agg(k || t, ',' order by k) from mv_between")).toString(),
              QStringLiteral("1held,2before,3start"));
}

// The statements of the session whose text holds the words: the server lists the ones it
// keeps prepared, the file database's library the ones not finalized. The file database keeps
// the statements let go for the next save; the server releases them (kept, they would run
// with plans made for the tables as they were).
int preparedStatements(mv::Connection &conn, const QString &words)
{
    if (conn.kind() == mv::DbKind::Sqlite) {
        sqlite3 *db = mvnative::driverHandle<sqlite3>(conn, {"sqlite3*"});
        int count = 0;
        for (sqlite3_stmt *st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st))
            count += QString::fromUtf8(sqlite3_sql(st)).contains(words);
        return count;
    }
    return conn.scalar(QStringLiteral("select count(*) from pg_prepared_statements where position(? in statement) > 0"), {words}).toInt();
}

class KeptStatements : public BulkStatement {
protected:
    void SetUp() override
    {
        BulkStatement::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        main().run(QStringLiteral("create table mv_kept (k int primary key, t varchar(20))"));
    }
    QStringList keys()
    {
        QSqlQuery q = main().query(QStringLiteral("select k, t from mv_kept order by k"));
        QStringList rows;
        while (q.next())
            rows.append(q.value(0).toString() + q.value(1).toString());
        return rows;
    }
    const QString insert = QStringLiteral("insert into mv_kept (k, t) values (?, ?), (?, ?)");
};

// A statement let go stays prepared for the next save, even after a rolled-back one, without
// the values it held; two users of one text at once each get their own.
TEST_P(KeptStatements, ReusedAcrossSavesAndNeverSharedAtOnce)
{
    {
        mv::Transaction tx(main());
        TBulkStatement first(main(), insert);
        first.exec({1, QStringLiteral("x"), 2, QStringLiteral("x")});
    }
    {
        mv::Transaction tx(main());
        TBulkStatement half(main(), insert);
        half.add(9);
        half.add(QStringLiteral("left"));
    }
    const bool keeps = kind() == mv::DbKind::Sqlite;
    EXPECT_EQ(preparedStatements(main(), QStringLiteral("mv_kept")), keeps ? 1 : 0);
    {
        mv::Transaction tx(main());
        TBulkStatement a(main(), insert);
        TBulkStatement b(main(), insert);
        a.exec({1, QStringLiteral("a"), 2, QStringLiteral("a")});
        b.add(3);
        a.add(5);
        b.add(QStringLiteral("b"));
        a.add(QStringLiteral("a"));
        b.exec({4, QStringLiteral("b")});
        a.exec({6, QStringLiteral("a")});
        tx.commit();
    }
    EXPECT_EQ(keys(), QStringList({"1a", "2a", "3b", "4b", "5a", "6a"}));
    EXPECT_EQ(preparedStatements(main(), QStringLiteral("mv_kept")), keeps ? 2 : 0);
}

// A few dozen at most: the one unused longest goes.
TEST_P(KeptStatements, AtMostAFewDozenAreKept)
{
    mv::Transaction tx(main());
    for (int i = 0; i < TBulkStatement::kKeptStatements + 10; ++i)
        TBulkStatement(main(), QStringLiteral("insert into mv_kept (k, t) values (?, '%1')").arg(i)).exec({i});
    tx.commit();
    EXPECT_EQ(preparedStatements(main(), QStringLiteral("mv_kept")), kind() == mv::DbKind::Sqlite ? TBulkStatement::kKeptStatements : 0);
    EXPECT_EQ(keys().size(), TBulkStatement::kKeptStatements + 10);
}

// A table made again with another type of column: the statement of the same text gives the
// new table's values.
TEST_P(KeptStatements, AChangedTableIsNotRunByAnOldPlan)
{
    const QString sql = QStringLiteral("insert into mv_kept (k, t) values (?, ?) returning t");
    {
        mv::Transaction tx(main());
        TBulkStatement statement(main(), sql);
        EXPECT_EQ(statement.execRows({1, QStringLiteral("a")}), QList<QStringList>({{"a"}}));
        tx.commit();
    }
    main().run(QStringLiteral("drop table mv_kept"));
    main().run(QStringLiteral("create table mv_kept (k int primary key, t int)"));
    mv::Transaction tx(main());
    TBulkStatement statement(main(), sql);
    EXPECT_EQ(statement.execRows({2, 7}), QList<QStringList>({{"7"}}));
    tx.commit();
}

// A session the server ended and the connection opened again has none of the old session's
// statements: the next save prepares its own and writes its rows, and releases it on the new
// session.
TEST_P(KeptStatements, ASessionOpenedAgainPreparesAfresh)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "a lost session: the server database";
    {
        mv::Transaction tx(main());
        TBulkStatement statement(main(), insert);
        statement.exec({1, QStringLiteral("a"), 2, QStringLiteral("a")});
        tx.commit();
    }
    {
        mvtest::ServerGone gone(databaseName(), main().scalar(QStringLiteral("select pg_backend_pid()")).toInt());
    }
    {
        mv::Transaction tx(main());
        TBulkStatement statement(main(), insert);
        statement.exec({3, QStringLiteral("b"), 4, QStringLiteral("b")});
        tx.commit();
    }
    EXPECT_EQ(keys(), QStringList({"1a", "2a", "3b", "4b"}));
    EXPECT_EQ(preparedStatements(main(), QStringLiteral("mv_kept")), 0);
}

} // namespace

MORVANE_DB_SUITE(BulkStatement);
MORVANE_DB_SUITE(KeptStatements);
