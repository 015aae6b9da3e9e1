// The totals poster on both database kinds: a key reaches the stored row it compares equal to
// (letters without case, trailing blanks ignored) and the row keeps its stored spelling; a
// stored figure that is not a plain number (a text on the file database) takes its postings
// in the database, a stored key kept as bytes takes them as well; the rows of
// many store rooms are read and the rows created go in one order of keys for every desktop,
// the order of the key's parts joined.
#include "BillTestSupport.h"

#include "Database.h"
#include "fun_StockPosting.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

using billtest::BillDbTest;
using billtest::kPeriod;

namespace {

class StockPoster : public BillDbTest {
protected:
    QString periodTable() const { return mv::periodTable(kPeriod, QStringLiteral("_clyhj")); }
    void storeRow(const QString &store, const QString &position, const QString &material, const QVariant &quantity, double amount)
    {
        main().run(QStringLiteral("insert into ") + periodTable()
                       + QStringLiteral("(f_ckbm,f_cwbm,f_clbm,f_rksl,f_rkje) values(?,?,?,?,?)"),
                   {store, position, material, quantity, amount});
    }
    // Posts 2 and 0.5 in store room 01, position A, to each material in turn, in one flush.
    void postToMaterials(std::initializer_list<const char *> materials)
    {
        mv::Transaction tx(main());
        TStockPoster poster(main(), kPeriod);
        for (const char *material : materials)
            poster.Post(ttPeriod, StockKey(ttPeriod, {}, QStringLiteral("01"), QStringLiteral("A"), QString::fromLatin1(material), {}),
                        QStringLiteral("rk"), 2.0, 0.5);
        poster.Flush();
        tx.commit();
    }
    // Every row of the period totals: its key joined by "|", its in-store quantity and amount.
    QMap<QString, QString> rows()
    {
        QMap<QString, QString> out;
        QSqlQuery q = main().query(QStringLiteral("select f_ckbm,f_cwbm,f_clbm,f_rksl,f_rkje from ") + periodTable());
        while (q.next())
            out.insert(q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|') + q.value(2).toString(),
                       QString::number(q.value(3).toDouble(), 'g', 17) + QLatin1Char('/')
                           + QString::number(q.value(4).toDouble(), 'g', 17));
        return out;
    }
};

TEST_P(StockPoster, AKeyReachesTheStoredRowItComparesEqualToAndKeepsItsSpelling)
{
    struct Case {
        const char *stored;
        const char *posted;
    };
    const Case cases[] = {{"abc", "ABC"}, {"DEF  ", "def"}, {"Ghi", "gHI "}, {"x-1", "X-1"}};
    for (const Case &c : cases)
        storeRow(QStringLiteral("01"), QStringLiteral("A"), QString::fromLatin1(c.stored), 1.0, 10.0);
    {
        mv::Transaction tx(main());
        TStockPoster poster(main(), kPeriod);
        for (const Case &c : cases) {
            // Through a list key and a line's key alike, and a take-back in between.
            poster.Post(ttPeriod, StockKey(ttPeriod, {}, QStringLiteral("01"), QStringLiteral("a"), QString::fromLatin1(c.posted), {}),
                        QStringLiteral("rk"), 2.0, 0.5);
            const QString posted = QString::fromLatin1(c.posted);
            const TStockPoster::LineKey key = poster.Key({{}, u"01 ", u"A", posted, {}, {}, {}}, ttPeriod);
            poster.Reverse(ttPeriod, key, QStringLiteral("rk"), 0.25, 0.125);
            poster.Post(ttPeriod, key, QStringLiteral("rk"), 4.0, 0.25);
        }
        // A key no row compares equal to gets a row, spelled as its first posting.
        poster.Reverse(ttPeriod, StockKey(ttPeriod, {}, QStringLiteral("01"), QStringLiteral("B"), QStringLiteral("new"), {}),
                       QStringLiteral("rk"), 9.0, 9.0);
        poster.Post(ttPeriod, StockKey(ttPeriod, {}, QStringLiteral("01 "), QStringLiteral("b"), QStringLiteral("New"), {}),
                    QStringLiteral("rk"), 3.0, 3.0);
        poster.Post(ttPeriod, StockKey(ttPeriod, {}, QStringLiteral("01"), QStringLiteral("B"), QStringLiteral("NEW"), {}),
                    QStringLiteral("rk"), 1.0, 1.0);
        poster.Flush();
        tx.commit();
    }
    const QString figures = QString::number(1.0 + 2.0 - 0.25 + 4.0, 'g', 17) + QLatin1Char('/')
                            + QString::number(10.0 + 0.5 - 0.125 + 0.25, 'g', 17);
    QMap<QString, QString> expected;
    for (const Case &c : cases)
        expected.insert(QStringLiteral("01|A|") + QString::fromLatin1(c.stored), figures);
    expected.insert(QStringLiteral("01 |b|New"), QStringLiteral("4/4"));
    EXPECT_EQ(rows(), expected);
}

TEST_P(StockPoster, AStoredFigureThatIsNoPlainNumberTakesItsPostingsAsTheDatabaseAddsThem)
{
    // Only the file database keeps a text in a column of numbers.
    if (kind() != mv::DbKind::Jet)
        GTEST_SKIP() << "the server's figures are numbers";
    storeRow(QStringLiteral("01"), QStringLiteral("A"), QStringLiteral("M1"), QString(QLatin1String("")), 10.0);
    storeRow(QStringLiteral("01"), QStringLiteral("A"), QStringLiteral("M2"), 1.0, 10.0);
    postToMaterials({"M1", "M2", "m1"});
    // An empty text adds as 0 in the database, as line-by-line posting adds it.
    const QMap<QString, QString> expected{{QStringLiteral("01|A|M1"), QStringLiteral("4/11")},
                                          {QStringLiteral("01|A|M2"), QStringLiteral("3/10.5")}};
    EXPECT_EQ(rows(), expected);
    QSqlQuery q = main().query(QStringLiteral("select typeof(f_rksl) from ") + periodTable() + QStringLiteral(" where f_clbm='M1'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("real"));
}

TEST_P(StockPoster, AStoredRowWhoseKeyIsKeptAsBytesTakesItsPostings)
{
    // Only the file database keeps bytes in a column of texts.
    if (kind() != mv::DbKind::Jet)
        GTEST_SKIP() << "the server's keys are texts";
    main().run(QStringLiteral("insert into ") + periodTable() + QStringLiteral("(f_ckbm,f_cwbm,f_clbm,f_rksl,f_rkje) values(?,?,?,?,?)"),
               {QStringLiteral("01"), QStringLiteral("A"), QByteArray("M1"), 1.0, 10.0});
    storeRow(QStringLiteral("01"), QStringLiteral("A"), QStringLiteral("M2"), 1.0, 10.0);
    postToMaterials({"M1", "M2"});
    const QMap<QString, QString> expected{{QStringLiteral("01|A|M1"), QStringLiteral("3/10.5")},
                                          {QStringLiteral("01|A|M2"), QStringLiteral("3/10.5")}};
    EXPECT_EQ(rows(), expected);
    QSqlQuery q = main().query(QStringLiteral("select typeof(f_clbm) from ") + periodTable() + QStringLiteral(" where f_rksl=3 order by 1"));
    QStringList kinds;
    while (q.next())
        kinds << q.value(0).toString();
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("blob"), QStringLiteral("text")}));
}

TEST_P(StockPoster, ALaterFlushFindsTheRowsOfAStoreRoomReadBefore)
{
    storeRow(QStringLiteral("01"), QStringLiteral("A"), QStringLiteral("M1"), 1.0, 10.0);
    storeRow(QStringLiteral("01"), QStringLiteral("A"), QStringLiteral("m2 "), 1.0, 10.0);
    {
        mv::Transaction tx(main());
        TStockPoster poster(main(), kPeriod);
        auto post = [&](const char *material, double quantity) {
            poster.Post(ttPeriod, StockKey(ttPeriod, {}, QStringLiteral("01"), QStringLiteral("A"), QString::fromLatin1(material), {}),
                        QStringLiteral("rk"), quantity, 0.5);
        };
        post("M1", 2.0);
        poster.Flush();
        // The store room's rows were read for M1; M2's row is found all the same.
        post("M2", 4.0);
        post("M1", 8.0);
        poster.Flush();
        tx.commit();
    }
    const QMap<QString, QString> expected{{QStringLiteral("01|A|M1"), QStringLiteral("11/11")},
                                          {QStringLiteral("01|A|m2 "), QStringLiteral("5/10.5")}};
    EXPECT_EQ(rows(), expected);
}

TEST_P(StockPoster, ABatchRowWhoseDatesAreOfAnotherKindTakesThePostedOnes)
{
    const QString table = mv::periodTable(kPeriod, QStringLiteral("_clypc"));
    const bool file = kind() == mv::DbKind::Jet;
    struct Case {
        const char *material;
        const char *column;
        QVariant stored; // in place of the date the posting brings
    };
    // Only the file database keeps a number in a column of texts, or a text in one of numbers.
    QList<Case> cases = {{"M0", nullptr, {}}, {"M1", "f_scrq", QVariant(QMetaType::fromType<QString>())}};
    if (file)
        cases += {{"M2", "f_rkrq", QVariant(qlonglong(20230105))}, {"M3", "f_bzq", QVariant(QStringLiteral("90"))}};
    for (const Case &c : cases) {
        main().run(QStringLiteral("insert into ") + table
                       + QStringLiteral("(f_ckbm,f_cwbm,f_clbm,f_pc,f_rksl,f_rkje,f_rkrq,f_scrq,f_bzq) "
                                        "values('01','A',?,'P1',1,10,'20230105','20221101',90)"),
                   {QString::fromLatin1(c.material)});
        if (c.column)
            main().run(QStringLiteral("update ") + table + QStringLiteral(" set ") + QString::fromLatin1(c.column)
                           + QStringLiteral("=? where f_clbm=?"),
                       {c.stored, QString::fromLatin1(c.material)});
    }
    {
        mv::Transaction tx(main());
        TStockPoster poster(main(), kPeriod);
        const TBatchDates dates{QStringLiteral("20230105"), QStringLiteral("20221101"), 90};
        // Figures left to the bit as they are: a row is written only for its dates.
        for (const Case &c : cases) {
            const QStringList key = StockKey(ttPeriodBatch, {}, QStringLiteral("01"), QStringLiteral("A"),
                                             QString::fromLatin1(c.material), QStringLiteral("P1"));
            poster.Post(ttPeriodBatch, key, QStringLiteral("rk"), 2.0, 0.5, &dates);
            poster.Reverse(ttPeriodBatch, key, QStringLiteral("rk"), 2.0, 0.5);
        }
        poster.Flush();
        tx.commit();
    }
    const QString kinds = file ? QStringLiteral("typeof(f_rkrq)||typeof(f_scrq)||typeof(f_bzq)") : QStringLiteral("''");
    QSqlQuery q = main().query(QStringLiteral("select f_clbm,f_rksl,f_rkje,f_rkrq,f_scrq,f_bzq,") + kinds + QStringLiteral(" from ") + table
                               + QStringLiteral(" order by f_clbm"));
    int seen = 0;
    while (q.next()) {
        ++seen;
        const QString material = q.value(0).toString();
        EXPECT_EQ(q.value(1).toDouble(), 1.0) << qPrintable(material);
        EXPECT_EQ(q.value(2).toDouble(), 10.0) << qPrintable(material);
        EXPECT_EQ(q.value(3).toString(), QStringLiteral("20230105")) << qPrintable(material);
        EXPECT_EQ(q.value(4).toString(), QStringLiteral("20221101")) << qPrintable(material);
        EXPECT_EQ(q.value(5).toInt(), 90) << qPrintable(material);
        if (file) {
            EXPECT_EQ(q.value(6).toString(), QStringLiteral("texttextinteger")) << qPrintable(material);
        }
    }
    EXPECT_EQ(seen, cases.size());
}

TEST_P(StockPoster, RowsOfManyStoreRoomsAreCreatedInTheOrderOfTheirJoinedKeys)
{
    // Store room 02 has a row already: its key is read, not created.
    storeRow(QStringLiteral("02"), QStringLiteral("A"), QStringLiteral("M1"), 1.0, 1.0);
    const bool file = kind() == mv::DbKind::Jet;
    main().run(file ? QStringLiteral("create table mv_created (n integer primary key, k varchar(200))")
                    : QStringLiteral("create table mv_created (n serial primary key, k varchar(200))"));
    const QString logged = QStringLiteral("new.f_ckbm || '|' || new.f_cwbm || '|' || new.f_clbm");
    if (file) {
        main().run(QStringLiteral("create trigger mv_log after insert on %1 begin insert into mv_created (k) values (%2); end")
                       .arg(periodTable(), logged));
    } else {
        main().run(QStringLiteral("create function mv_log() returns trigger language plpgsql as "
                                  "$$ begin insert into mv_created (k) values (%1); return new; end $$")
                       .arg(logged));
        main().run(QStringLiteral("create trigger mv_log before insert on %1 for each row execute function mv_log()").arg(periodTable()));
    }
    // A position that begins another and a character below the joining one (a tab) order
    // differently as joined keys than part by part.
    const QList<QStringList> keys = {
        {QStringLiteral("03"), QStringLiteral("A"), QStringLiteral("M2")},
        {QStringLiteral("01"), QStringLiteral("AB"), QStringLiteral("M1")},
        {QStringLiteral("02"), QStringLiteral("A"), QStringLiteral("M1")},
        {QStringLiteral("01"), QStringLiteral("A\t"), QStringLiteral("M9")},
        {QStringLiteral("01"), QStringLiteral("A"), QStringLiteral("M5")},
        {QStringLiteral("02"), QStringLiteral("A"), QStringLiteral("M0")},
        {QStringLiteral("01"), QStringLiteral("A!"), QStringLiteral("M1")},
        {QStringLiteral("0"), QStringLiteral("Z"), QStringLiteral("M1")},
    };
    {
        mv::Transaction tx(main());
        TStockPoster poster(main(), kPeriod);
        for (const QStringList &k : keys)
            poster.Post(ttPeriod, k, QStringLiteral("rk"), 1.0, 1.0);
        poster.Flush();
        tx.commit();
    }
    QStringList joined;
    for (const QStringList &k : keys)
        if (k != QStringList{QStringLiteral("02"), QStringLiteral("A"), QStringLiteral("M1")})
            joined << k.join(QChar(0x1f));
    std::sort(joined.begin(), joined.end());
    QStringList expected;
    for (const QString &k : joined)
        expected << k.split(QChar(0x1f)).join(QLatin1Char('|'));
    QStringList created;
    QSqlQuery q = main().query(QStringLiteral("select k from mv_created order by n"));
    while (q.next())
        created << q.value(0).toString();
    EXPECT_EQ(created, expected);
    EXPECT_EQ(rows().value(QStringLiteral("02|A|M1")), QStringLiteral("2/2"));
}

} // namespace

MORVANE_DB_SUITE(StockPoster);
