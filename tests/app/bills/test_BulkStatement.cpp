// The bulk statements that write bill lines and totals store what the connection's own
// binding stores, value for value, on both database kinds: texts of every kind of character
// (on the file database to the byte), empty and null texts, doubles to the bit, whole numbers
// and SQL NULL.
#include "BillTestSupport.h"

#include "Database.h"
#include "BulkStatement.h"

#include <QSqlQuery>
#include <cstring>

using billtest::BillDbTest;

namespace {

class BulkStatement : public BillDbTest {};

TEST_P(BulkStatement, StoresWhatTheConnectionsBindingStores)
{
    const bool file = kind() == mv::DbKind::Jet;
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

} // namespace

MORVANE_DB_SUITE(BulkStatement);
