// The native read gives what the connection's own queries give: the same rows, texts, numbers
// and nulls, with the same bound values, and its failures as the layer's errors.
#include "Database.h"
#include "NativeRead.h"
#include "TestHarness.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

class NativeRead : public mvtest::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        conn().run(QStringLiteral("create table tbRead (f_rq varchar(8), f_djh varchar(20), f_flag integer, f_zy varchar(40), f_sl ")
                   + mv::floatTypeName(kind()) + QStringLiteral(")"));
        conn().run(QStringLiteral("insert into tbRead values ('20240105', 'R001', 1, '入库 螺丝?', 1.1), ('20240105', 'R002', 2, '', -0.3), "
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

MORVANE_DB_SUITE(NativeRead);

} // namespace
