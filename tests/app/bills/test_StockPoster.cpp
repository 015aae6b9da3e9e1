// The totals poster on both database kinds: a key reaches the stored row it compares equal to
// (letters without case, trailing blanks ignored) and the row keeps its stored spelling; a
// stored figure that is not a plain number (a text on the file database) takes its postings
// in the database, a stored key kept as bytes takes them as well; the rows of
// many store rooms are read and the rows created go in one order of keys for every desktop,
// the order of the key's parts joined. On the server many new rows go as one stream: they
// store the bytes the row statements store, and where another desktop creates one of their
// keys meanwhile the save still leaves every figure as line-by-line posting does, at its
// decimals.
#include "BillTestSupport.h"
#include "DesktopSupport.h"

#include "BulkStatement.h"
#include "Database.h"
#include "StoredFormTexts.h"
#include "TextForm.h"
#include "fun_DecimalKind.h"
#include "fun_InStore.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"
#include "fun_StockPosting.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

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
    // Posts quantity and 0.5 in store room 01, position A, to the material.
    static void postTo(TStockPoster &poster, const char *material, double quantity)
    {
        poster.Post(ttPeriod, StockKey(ttPeriod, {}, QStringLiteral("01"), QStringLiteral("A"), QString::fromLatin1(material), {}),
                    QStringLiteral("rk"), quantity, 0.5);
    }
    // Posts 2 and 0.5 in store room 01, position A, to each material in turn, in one flush.
    void postToMaterials(std::initializer_list<const char *> materials)
    {
        mv::Transaction tx(main());
        TStockPoster poster(main(), kPeriod);
        for (const char *material : materials)
            postTo(poster, material, 2.0);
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
    // The lines' keys taken in by the poster, or before it is made (TStockKeyParts, as a save
    // does beside its reads), in their order and then backwards.
    for (const int ahead : {0, 1, -1}) {
        SCOPED_TRACE(ahead);
        main().run(QStringLiteral("delete from ") + periodTable());
        for (const Case &c : cases)
            storeRow(QStringLiteral("01"), QStringLiteral("A"), QString::fromLatin1(c.stored), 1.0, 10.0);
        {
            TStockKeyParts parts(main().textCase());
            std::vector<TStockPoster::LineKey> keys;
            QStringList posted;
            for (const Case &c : cases)
                posted << QString::fromLatin1(c.posted);
            if (ahead < 0)
                std::reverse(posted.begin(), posted.end());
            for (const QString &material : posted)
                keys.push_back(parts.Key({{}, u"01 ", u"A", material, {}, {}, {}}, ttPeriod));
            mv::Transaction tx(main());
            std::optional<TStockPoster> made;
            if (ahead)
                made.emplace(main(), kPeriod, parts);
            else
                made.emplace(main(), kPeriod);
            TStockPoster &poster = *made;
            for (qsizetype i = 0; i < posted.size(); ++i) {
                // Through a list key and a line's key alike, and a take-back in between.
                poster.Post(ttPeriod, StockKey(ttPeriod, {}, QStringLiteral("01"), QStringLiteral("a"), posted[i], {}),
                            QStringLiteral("rk"), 2.0, 0.5);
                const TStockPoster::LineKey key = ahead ? keys[size_t(i)] : poster.Key({{}, u"01 ", u"A", posted[i], {}, {}, {}}, ttPeriod);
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
        // The amount at its decimals: 10.625 is written as 10.63.
        const QString figures = QString::number(1.0 + 2.0 - 0.25 + 4.0, 'g', 17) + QLatin1Char('/')
                                + QString::number(RoundTo(10.0 + 0.5 - 0.125 + 0.25, DecimalKind::Amount), 'g', 17);
        QMap<QString, QString> expected;
        for (const Case &c : cases)
            expected.insert(QStringLiteral("01|A|") + QString::fromLatin1(c.stored), figures);
        expected.insert(QStringLiteral("01 |b|New"), QStringLiteral("4/4"));
        EXPECT_EQ(rows(), expected);
    }
}

TEST_P(StockPoster, AStoredFigureThatIsNoPlainNumberTakesItsPostingsAsTheDatabaseAddsThem)
{
    // Only the file database keeps a text in a column of numbers.
    if (kind() != mv::DbKind::Sqlite)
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
    if (kind() != mv::DbKind::Sqlite)
        GTEST_SKIP() << "the server's keys are texts";
    main().run(QStringLiteral("insert into ") + periodTable() + QStringLiteral("(f_ckbm,f_cwbm,f_clbm,f_rksl,f_rkje) values(?,?,?,?,?)"),
               {QStringLiteral("01"), QStringLiteral("A"), QByteArray("M1"), 1.0, 10.0});
    storeRow(QStringLiteral("01"), QStringLiteral("A"), QStringLiteral("M2"), 1.0, 10.0);
    postToMaterials({"M1", "M2"});
    const QMap<QString, QString> expected{{QStringLiteral("01|A|M1"), QStringLiteral("3/10.5")},
                                          {QStringLiteral("01|A|M2"), QStringLiteral("3/10.5")}};
    EXPECT_EQ(rows(), expected);
    QSqlQuery q = main().query(QStringLiteral("select typeof(f_clbm) from ") + periodTable()
                               + QStringLiteral(" where f_rksl=3 order by 1"));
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
        auto post = [&](const char *material, double quantity) { postTo(poster, material, quantity); };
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

// Rows read before the flush (ReadFirstRows) are written by it as read; where more was queued
// since, the flush reads them again, so a key queued after the read still finds its row.
TEST_P(StockPoster, RowsReadBeforeTheFlushAreReadAgainWhereMoreWasQueuedSince)
{
    storeRow(QStringLiteral("01"), QStringLiteral("A"), QStringLiteral("M1"), 1.0, 10.0);
    storeRow(QStringLiteral("01"), QStringLiteral("A"), QStringLiteral("M2"), 1.0, 10.0);
    // Each way twice: with the writes worked out ahead (on the server) and without.
    const QMap<QString, QString> expected{{QStringLiteral("01|A|M1"), QStringLiteral("9/12")},
                                          {QStringLiteral("01|A|M2"), QStringLiteral("9/11")},
                                          {QStringLiteral("01|A|M3"), QStringLiteral("16/1")}};
    for (bool prepared : {false, true})
        for (bool moreQueued : {false, true}) {
            SCOPED_TRACE(std::string(prepared ? "worked out ahead, " : "") + (moreQueued ? "more queued after" : "nothing queued after"));
            mv::Transaction tx(main());
            TStockPoster poster(main(), kPeriod);
            auto post = [&](const char *material, double quantity) { postTo(poster, material, quantity); };
            post("M1", 2.0);
            poster.ReadFirstRows();
            if (prepared)
                poster.PrepareFlush();
            if (moreQueued) {
                post("M2", 4.0);
                post("M3", 8.0);
            }
            poster.Flush();
            tx.commit();
        }
    EXPECT_EQ(rows(), expected);
}

// On the server the stored rows are written with the planner kept to their places for that
// one statement: the transaction's later statements are planned with the settings as they
// were, a setting of the transaction's own among them.
TEST_P(StockPoster, TheServersPlannerSettingsAreAsBeforeOnceStoredRowsAreWritten)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "the server's planner";
    storeRow(QStringLiteral("01"), QStringLiteral("A"), QStringLiteral("M1"), 1.0, 10.0);
    storeRow(QStringLiteral("01"), QStringLiteral("A"), QStringLiteral("M2"), 1.0, 10.0);
    const QString settings = QStringLiteral("select current_setting('enable_hashjoin') || current_setting('enable_mergejoin') || "
                                            "current_setting('enable_indexscan') || current_setting('enable_bitmapscan') || "
                                            "current_setting('enable_seqscan')");
    {
        mv::Transaction tx(main());
        main().run(QStringLiteral("set local enable_seqscan to off"));
        TStockPoster poster(main(), kPeriod);
        for (int flush = 0; flush < 2; ++flush) {
            for (const char *material : {"M1", "M2"})
                poster.Post(ttPeriod, StockKey(ttPeriod, {}, QStringLiteral("01"), QStringLiteral("A"), QString::fromLatin1(material), {}),
                            QStringLiteral("rk"), 2.0, 0.5);
            poster.Flush();
            EXPECT_EQ(main().scalar(settings).toString(), QStringLiteral("ononononoff")) << flush;
        }
        tx.commit();
    }
    const QMap<QString, QString> expected{{QStringLiteral("01|A|M1"), QStringLiteral("5/11")},
                                          {QStringLiteral("01|A|M2"), QStringLiteral("5/11")}};
    EXPECT_EQ(rows(), expected);
}

// On the server a bill changed in every line rewrites every totals row it touches, most rows
// of their pages: each new row version stays in its row's page, no index entry added (a page
// filled to 70% held the new versions of fewer than half its rows).
TEST_P(StockPoster, EveryRowRewrittenAtOnceStaysInItsPage)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "row versions: the server database";
    constexpr int kKeys = 400;
    for (double quantity : {1.0, 2.0}) {
        mv::Transaction tx(main());
        TStockPoster poster(main(), kPeriod);
        for (int i = 0; i < kKeys; ++i)
            for (TTotalsTable t : {ttPeriod, ttPeriodBatch})
                poster.Post(t,
                            StockKey(t, {}, QStringLiteral("01"), QStringLiteral("A"), QStringLiteral("M%1").arg(i), QStringLiteral("P1")),
                            QStringLiteral("rk"), quantity, quantity * 3.5);
        poster.Flush();
        // The second save rewrites the rows the first made.
        if (quantity == 2.0)
            for (const char *suffix : {"_clyhj", "_clypc"}) {
                const QVariantList table{mv::periodTable(kPeriod, QLatin1String(suffix)).toLower()};
                EXPECT_EQ(main().scalar(QStringLiteral("select pg_stat_get_xact_tuples_updated(cast(? as regclass))"), table).toInt(),
                          kKeys)
                    << suffix;
                EXPECT_EQ(main().scalar(QStringLiteral("select pg_stat_get_xact_tuples_hot_updated(cast(? as regclass))"), table).toInt(),
                          kKeys)
                    << suffix;
            }
        tx.commit();
    }
}

// On the server the stored rows are written in the order of their places as read, a few rows
// or many (the server then joins them another way), not in the order of their keys: two saves
// wait for each other rather than lock each other out. The rows are stored in an order of keys
// of their own, so that the two orders differ.
TEST_P(StockPoster, StoredRowsAreWrittenInTheOrderOfTheirPlacesFewOrMany)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "row places: the server database";
    main().run(QStringLiteral("create table mv_written (n serial, k varchar(30))"));
    main().run(QStringLiteral("create function mv_log() returns trigger language plpgsql as $$ begin insert into mv_written(k) "
                              "values (new.f_clbm); return new; end $$"));
    main().run(QStringLiteral("create trigger mv_log after update on ") + periodTable()
               + QStringLiteral(" for each row execute function mv_log()"));
    for (int keys : {3, 100, 600}) {
        SCOPED_TRACE(keys);
        main().run(QStringLiteral("delete from ") + periodTable());
        main().run(QStringLiteral("delete from mv_written"));
        for (int i = 0; i < keys; ++i)
            storeRow(QStringLiteral("01"), QStringLiteral("A"), QStringLiteral("M%1").arg((i * 37) % keys, 4, 10, QLatin1Char('0')), 1.0,
                     10.0);
        QStringList byPlace;
        QSqlQuery q = main().query(QStringLiteral("select f_clbm from ") + periodTable() + QStringLiteral(" order by ctid"));
        while (q.next())
            byPlace << q.value(0).toString();
        {
            mv::Transaction tx(main());
            TStockPoster poster(main(), kPeriod);
            for (int i = 0; i < keys; ++i)
                poster.Post(ttPeriod,
                            StockKey(ttPeriod, {}, QStringLiteral("01"), QStringLiteral("A"),
                                     QStringLiteral("M%1").arg(i, 4, 10, QLatin1Char('0')), {}),
                            QStringLiteral("rk"), 2.0, 0.5);
            poster.Flush();
            tx.commit();
        }
        QStringList written;
        q = main().query(QStringLiteral("select k from mv_written order by n"));
        while (q.next())
            written << q.value(0).toString();
        EXPECT_EQ(written, byPlace);
        EXPECT_EQ(main()
                      .scalar(QStringLiteral("select count(*) from ") + periodTable() + QStringLiteral(" where f_rksl=3 and f_rkje=10.5"))
                      .toInt(),
                  keys);
    }
}

TEST_P(StockPoster, ABatchRowWhoseDatesAreOfAnotherKindTakesThePostedOnes)
{
    const QString table = mv::periodTable(kPeriod, QStringLiteral("_clypc"));
    const bool file = kind() == mv::DbKind::Sqlite;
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
            const QStringList key = StockKey(ttPeriodBatch, {}, QStringLiteral("01"), QStringLiteral("A"), QString::fromLatin1(c.material),
                                             QStringLiteral("P1"));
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
    const bool file = kind() == mv::DbKind::Sqlite;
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

// Enough new keys in one table that they go as one stream rather than as one statement.
constexpr int kStreamedKeys = 130;

TEST_P(StockPoster, StreamedNewRowsStoreTheBytesTheRowStatementsStore)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "the stream is the server's";
    const QString table = mv::periodTable(kPeriod, QStringLiteral("_clypc"));
    main().run(QStringLiteral("create table mv_reference (like ") + table + QStringLiteral(" including all)"));
    // Doubles of every sort (each goes at its decimals, whose text must give back every bit),
    // texts with trailing blanks (past the column's length too), Chinese, and the stream's own
    // characters.
    const double figures[] = {0.1, 0.2, 1.0 / 3, 1e-310, -0.0, 5e-324, DBL_MAX, -123456.789, 2.5, 1e22};
    const QString positions[] = {QStringLiteral("A  "), QStringLiteral("P") + QString(14, QLatin1Char(' ')), QStringLiteral("货位\t\\1"),
                                 QStringLiteral("B")};
    struct Expected {
        QStringList key;
        double quantity, amount;
        std::optional<TBatchDates> dates;
    };
    std::vector<Expected> expected;
    {
        mv::Transaction tx(main());
        TStockPoster poster(main(), kPeriod);
        for (int i = 0; i < kStreamedKeys; ++i) {
            Expected e;
            e.key = {i % 3 == 0 ? QStringLiteral("01") : QStringLiteral("仓库二"), positions[i % 4],
                     QStringLiteral("材料%1").arg(i) + (i % 5 == 0 ? QStringLiteral(" ") : QString()),
                     i % 2 == 0 ? QStringLiteral("批次 ") : QString()};
            const double q = figures[i % 10], a = figures[(i + 3) % 10];
            std::optional<TBatchDates> dates;
            if (i % 3 != 0)
                dates = TBatchDates{QStringLiteral("2023010%1").arg(i % 9 + 1), QStringLiteral("生产 %1 ").arg(i % 7), i};
            poster.Post(ttPeriodBatch, e.key, QStringLiteral("rk"), q, a, dates ? &*dates : nullptr);
            e.quantity = q;
            e.amount = a;
            e.dates = dates;
            if (i % 2 == 0) {
                const double q2 = figures[(i + 7) % 10], a2 = figures[(i + 1) % 10];
                poster.Post(ttPeriodBatch, e.key, QStringLiteral("rk"), q2, a2);
                e.quantity = e.quantity + q2;
                e.amount = e.amount + a2;
            }
            // Written at their decimals, whichever way.
            e.quantity = RoundTo(e.quantity, DecimalKind::Quantity);
            e.amount = RoundTo(e.amount, DecimalKind::Amount);
            expected.push_back(e);
        }
        poster.Flush();
        tx.commit();
    }
    {
        mv::Transaction tx(main());
        TBulkStatement insert(main(),
                              QStringLiteral("insert into mv_reference (f_ckbm,f_cwbm,f_clbm,f_pc,f_rksl,f_rkje,f_rkrq,f_scrq,f_bzq) "
                                             "values (?,?,?,?,?,?,?,?,?)"));
        for (const Expected &e : expected) {
            for (const QString &part : e.key)
                insert.add(part);
            insert.add(e.quantity);
            insert.add(e.amount);
            insert.add(e.dates ? e.dates->inDate : QString());
            insert.add(e.dates ? e.dates->productionDate : QString());
            insert.add(e.dates ? e.dates->shelfLife : 0);
            insert.exec();
        }
        tx.commit();
    }
    // A row's text holds every column as stored: a double as the shortest text that gives back
    // its bits, a text with its blanks.
    auto rowsOf = [&](const QString &name) {
        QStringList out;
        QSqlQuery q = main().query(QStringLiteral("select r::text from ") + name + QStringLiteral(" r order by 1"));
        while (q.next())
            out << q.value(0).toString();
        return out;
    };
    const QStringList streamed = rowsOf(table);
    EXPECT_EQ(streamed.size(), kStreamedKeys);
    EXPECT_EQ(streamed, rowsOf(QStringLiteral("mv_reference")));
}

// On the server stored rows are written with their figures as the postings leave them, by one
// statement, while they still hold the figures the save read; a row another desktop changed
// meanwhile takes the postings on what it left, in the database.
TEST_P(StockPoster, StoredRowsStillAsReadAreWrittenAtOnceAndARowChangedMeanwhileTakesThePostingsOnIt)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "two desktops at once: the server database";
    const QString table = mv::periodTable(kPeriod, QStringLiteral("_clypc"));
    // Which statement wrote each row: the one for all rows, or a chain of postings.
    main().run(QStringLiteral("create table mv_written (k varchar(60), way varchar(10))"));
    main().run(QStringLiteral("create function mv_log() returns trigger language plpgsql as $$ begin insert into mv_written "
                              "values (new.f_cwbm || '|' || new.f_clbm, case when current_query() like '%unnest%' then 'at once' "
                              "when current_query() like '%(values%' then 'chain' else 'other' end); return new; end $$"));
    main().run(QStringLiteral("create trigger mv_log after update on ") + table
               + QStringLiteral(" for each row execute function mv_log()"));
    // Spellings an array's text must carry as they are.
    const QStringList positions = {QStringLiteral("a\"b"), QStringLiteral("c\\d"),  QStringLiteral("e,f"), QStringLiteral("{g}"),
                                   QStringLiteral("NULL"), QStringLiteral("货位 "), QStringLiteral("x")};
    const QString changed = QStringLiteral("x|M6");
    struct Row {
        QStringList key;
        double quantity, amount;
    };
    // With the writes worked out before the other desktop's change (PrepareFlush) and without.
    for (bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "worked out ahead" : "worked out at the flush");
        main().run(QStringLiteral("delete from ") + table);
        main().run(QStringLiteral("delete from mv_written"));
        std::vector<Row> rows;
        for (int i = 0; i < int(positions.size()); ++i) {
            Row r{{QStringLiteral("01"), positions[i], QStringLiteral("M%1").arg(i), i % 2 ? QStringLiteral("批 ") : QString()},
                  0.1 * i,
                  1.0 / (i + 3)};
            main().run(QStringLiteral("insert into ") + table
                           + QStringLiteral("(f_ckbm,f_cwbm,f_clbm,f_pc,f_rksl,f_rkje) values(?,?,?,?,?,?)"),
                       {r.key[0], r.key[1], r.key[2], r.key[3], r.quantity, r.amount});
            rows.push_back(r);
        }
        const int pid = main().scalar(QStringLiteral("select pg_backend_pid()")).toInt();
        QString waitingStatement;
        apptest::HoldingDesktop other(
            databaseName(), pid,
            [&](mv::Connection &c) { c.run(QStringLiteral("lock table ") + table + QStringLiteral(" in share row exclusive mode")); },
            [&](mv::Connection &c) {
                waitingStatement = c.scalar(QStringLiteral("select query from pg_stat_activity where pid=?"), {pid}).toString();
                c.run(QStringLiteral("update ") + table + QStringLiteral(" set f_rksl=7.25 where f_cwbm='x'"));
            });
        const TBatchDates dates{QStringLiteral("20230105"), QStringLiteral("生产 1 "), 30};
        QMap<QString, QString> expected;
        {
            mv::Transaction tx(main());
            TStockPoster poster(main(), kPeriod);
            for (Row &r : rows) {
                const double q1 = 0.2, a1 = 0.7, q2 = 1e-310, a2 = 1.0 / 3;
                poster.Post(ttPeriodBatch, r.key, QStringLiteral("rk"), q1, a1, &dates);
                poster.Post(ttPeriodBatch, r.key, QStringLiteral("rk"), q2, a2);
                const QString k = r.key[1] + QLatin1Char('|') + r.key[2];
                const double stored = k == changed ? 7.25 : r.quantity;
                // At their decimals, the chain's figures rounded by the database as the program rounds.
                expected.insert(k, QString::number(RoundTo(stored + q1 + q2, DecimalKind::Quantity), 'g', 17) + QLatin1Char('/')
                                       + QString::number(RoundTo(r.amount + a1 + a2, DecimalKind::Amount), 'g', 17)
                                       + QStringLiteral("/20230105/生产 1 /30"));
            }
            if (prepared) {
                poster.ReadFirstRows();
                poster.PrepareFlush();
            }
            poster.Flush();
            tx.commit();
        }
        ASSERT_TRUE(other.finish().isEmpty());
        EXPECT_TRUE(waitingStatement.startsWith(QStringLiteral("update "))) << waitingStatement.toStdString();
        QMap<QString, QString> stored;
        QSqlQuery q = main().query(QStringLiteral("select f_cwbm || '|' || f_clbm, f_rksl, f_rkje, f_rkrq, f_scrq, f_bzq from ") + table);
        while (q.next())
            stored.insert(q.value(0).toString(), QString::number(q.value(1).toDouble(), 'g', 17) + QLatin1Char('/')
                                                     + QString::number(q.value(2).toDouble(), 'g', 17) + QLatin1Char('/')
                                                     + q.value(3).toString() + QLatin1Char('/') + q.value(4).toString() + QLatin1Char('/')
                                                     + q.value(5).toString());
        EXPECT_EQ(stored, expected);
        // The changed row was written by the other desktop, then by the chain.
        QMap<QString, QString> ways;
        for (const QString &k : expected.keys())
            ways.insert(k, k == changed ? QStringLiteral("chain,other") : QStringLiteral("at once"));
        QMap<QString, QString> written;
        q = main().query(QStringLiteral("select k, string_agg(way, ',' order by way) from mv_written group by k"));
        while (q.next())
            written.insert(q.value(0).toString(), q.value(1).toString());
        EXPECT_EQ(written, ways);
    }
}

// What happens on the server while the save's stream of new rows waits for another desktop
// that holds the table: that desktop creates and commits one of the keys, or the save's
// session ends.
struct GateRow {
    const char *name;
    bool sessionEnds;
    bool prepared; // the writes worked out before the stream (PrepareFlush)
};
const GateRow kGateRows[] = {{"another_desktop_creates_a_key", false, false},
                             {"another_desktop_creates_a_key_worked_out_ahead", false, true},
                             {"the_session_ends", true, false}};

class StockPosterGate : public StockPoster {};

TEST_P(StockPosterGate, AKeyCreatedMeanwhileLeavesTheFiguresOfLineByLineAndALostSessionIsReportedAsSuch)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "two desktops at once: the server database";
    const GateRow &row = mvtest::currentRow(kGateRows);
    const QString taken = QStringLiteral("M050");
    auto key = [](int i) { return QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0')); };
    const int pid = main().scalar(QStringLiteral("select pg_backend_pid()")).toInt();
    QString waitingStatement;
    std::optional<mvtest::ServerGone> gone;
    apptest::HoldingDesktop other(
        databaseName(), pid,
        [&](mv::Connection &c) { c.run(QStringLiteral("lock table ") + periodTable() + QStringLiteral(" in share row exclusive mode")); },
        [&](mv::Connection &c) {
            waitingStatement = c.scalar(QStringLiteral("select query from pg_stat_activity where pid=?"), {pid}).toString();
            if (row.sessionEnds) {
                gone.emplace(databaseName(), pid);
                return;
            }
            c.run(QStringLiteral("insert into ") + periodTable() + QStringLiteral("(f_ckbm,f_cwbm,f_clbm,f_rksl,f_rkje) values(?,?,?,?,?)"),
                  {QStringLiteral("01"), QStringLiteral("A"), taken, 0.3, 0.05});
        });
    QMap<QString, QString> expected;
    std::optional<mv::DbFailure> failure;
    try {
        mv::Transaction tx(main());
        TStockPoster poster(main(), kPeriod);
        for (int i = 0; i < kStreamedKeys; ++i) {
            const QStringList k{QStringLiteral("01"), QStringLiteral("A"), key(i)};
            const double q1 = 0.1 * i, a1 = 1.0 / (i + 3), q2 = 0.2, a2 = 0.7 + i;
            poster.Post(ttPeriod, k, QStringLiteral("rk"), q1, a1);
            poster.Post(ttPeriod, k, QStringLiteral("rk"), q2, a2);
            // Line by line: the first posting creates the row (on the other desktop's where it
            // came first), each later one adds to it; the figure is written at its decimals.
            const bool afterOther = key(i) == taken;
            const double q = RoundTo(afterOther ? 0.3 + q1 + q2 : q1 + q2, DecimalKind::Quantity);
            const double a = RoundTo(afterOther ? 0.05 + a1 + a2 : a1 + a2, DecimalKind::Amount);
            expected.insert(QStringLiteral("01|A|") + key(i), QString::number(q, 'g', 17) + QLatin1Char('/') + QString::number(a, 'g', 17));
        }
        if (row.prepared) {
            poster.ReadFirstRows();
            poster.PrepareFlush();
        }
        poster.Flush();
        // The transaction goes on after the stream was taken back.
        main().run(QStringLiteral("update ") + periodTable() + QStringLiteral(" set f_cksl=1 where f_clbm=?"), {key(0)});
        tx.commit();
    } catch (const mv::DbError &e) {
        failure = e.failure();
    }
    ASSERT_TRUE(other.finish().isEmpty());
    EXPECT_TRUE(waitingStatement.startsWith(QStringLiteral("copy "))) << waitingStatement.toStdString();
    gone.reset();
    if (row.sessionEnds) {
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(*failure, mv::DbFailure::ConnectionLost);
        EXPECT_TRUE(rows().isEmpty());
        return;
    }
    ASSERT_FALSE(failure.has_value()) << int(*failure);
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(main().scalar(QStringLiteral("select sum(f_cksl) from ") + periodTable()).toInt(), 1);
}

// A text the database stores in another form (mv::storedText) keys the totals as stored: an
// in-store bill of such a batch or position saved, changed and deleted leaves every total equal
// to the recount of its lines, one row a key.
class StoredFormKeys : public BillDbTest {};

TEST_P(StoredFormKeys, ABillOfATextStoredInAnotherFormKeepsTheTotalsEqualToItsLines)
{
    const TStoredFormText &c = mvtest::currentRow(kStoredFormTexts);
    const QString text = QStringView(c.text).toString();
    const QString position = c.position ? text : QStringLiteral("A");
    const QString batch = c.position ? QStringLiteral("P1") : text;
    const QString number = QStringLiteral("R0001");
    auto save = [&](double quantity, const TBillEditState &edit) {
        TInStoreRecords b;
        *b.Add() = inLine(number, "20230105", "01", position, "001", batch, quantity, 10 * quantity);
        const TServiceResult result = SaveInStoreBill(MainConnection(), b, false, edit, false);
        EXPECT_TRUE(result.ok()) << result.message.toStdString();
    };
    const QVariantList key{QStringLiteral("01"), mv::storedText(position), QStringLiteral("001"), mv::storedText(batch)};
    const QStringList keyColumns{QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm"), QStringLiteral("f_clbm"), QStringLiteral("f_pc")};
    auto rowsOf = [&](const char *suffix) { return count(QStringLiteral("select count(*) from tb202301") + QLatin1String(suffix)); };

    save(5, {});
    EXPECT_EQ(pairOf(QStringLiteral("_clypc"), QStringLiteral("rk"), keyColumns, key), QStringLiteral("5/50"));
    expectOnHandMatchesRecount(QStringLiteral("saved"));
    save(7, {true, number});
    EXPECT_EQ(pairOf(QStringLiteral("_clypc"), QStringLiteral("rk"), keyColumns, key), QStringLiteral("7/70"));
    EXPECT_EQ(rowsOf("_clypc"), 1);
    EXPECT_EQ(rowsOf("_clrpc"), 1);
    expectOnHandMatchesRecount(QStringLiteral("changed"));
    // The stock check finds the 7 of the batch as stored: a requisition of all of them passes.
    g_bNegativeStock = false;
    g_bBatch = true;
    ToutStoreRecords out;
    *out.Add() = outLine(QStringLiteral("C0001"), "20230106", "01", position, "001", batch, 7, 70);
    const TServiceResult issued = SaveOutStoreBill(MainConnection(), out, {});
    EXPECT_TRUE(issued.ok()) << issued.message.toStdString();
    expectOnHandMatchesRecount(QStringLiteral("issued"));
    deleteBill(QStringLiteral("_clck"), QStringLiteral("C0001"));
    deleteBill(QStringLiteral("_clrk"), number);
    EXPECT_EQ(pairOf(QStringLiteral("_clypc"), QStringLiteral("rk"), keyColumns, key), QStringLiteral("0/0"));
    EXPECT_EQ(rowsOf("_clypc"), 1);
    expectOnHandMatchesRecount(QStringLiteral("deleted"));
}

} // namespace

MORVANE_DB_SUITE(StockPoster);
MORVANE_DB_ROWS(StoredFormKeys, kStoredFormTexts);
MORVANE_DB_ROWS(StockPosterGate, kGateRows);
