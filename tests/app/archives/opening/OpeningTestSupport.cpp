/*
 * Gives each test a database with two store rooms and four materials, builds opening lines for
 * tests to use, and checks both total tables against sums worked out afresh from the opening
 * lines. The queries and writes go through the one main() connection that the base fixture
 * provides, so SetUp has to succeed before the other database helpers are used. The full check
 * matches rows in memory on normalised keys, while the pair lookups read one row by the values
 * given.
 */
#include "OpeningTestSupport.h"

#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QMap>
#include <QSet>

namespace openingtest {

namespace {

// Trailing blanks and letter case do not count, so {"0001", "a-01 ", "001"} gives "0001|A-01|001".
// An empty part keeps its place between the bars, and leading blanks stay.
QString key(const QStringList &parts)
{
    QStringList k;
    for (const QString &p : parts) {
        QString t = p;
        while (t.endsWith(QLatin1Char(' ')))
            t.chop(1);
        k.append(t.toUpper());
    }
    return k.join(QLatin1Char('|'));
}

// Comparing at four fixed decimals hides the noise of summing doubles: 0.1 + 0.2 and 0.3 both give
// "0.3000".
QString number(double v)
{
    return QString::number(v, 'f', 4);
}

} // namespace

void OpeningDbTest::SetUp()
{
    ArchiveDbTest::SetUp();
    // A fatal failure or skip in the base SetUp only returns from that function, so without this
    // test the inserts would still run.
    if (HasFatalFailure() || IsSkipped())
        return;
    main().run(QStringLiteral("insert into tb202301_ckda(f_ckbm,f_ckmc) values('0001','原料库'),('0002','成品库')"));
    addMaterial(QStringLiteral("001"), QStringLiteral("钢材"), 1, 0);
    addMaterial(QStringLiteral("001001"), QStringLiteral("圆钢"), 2, 1);
    addMaterial(QStringLiteral("001002"), QStringLiteral("方钢"), 2, 1);
    addMaterial(QStringLiteral("002"), QStringLiteral("油料"), 1, 1);
    // Only 001001 gets a specification and a shelf life; the next statement gives the unit 吨 to
    // the other materials.
    main().run(QStringLiteral("update tb202301_clda set f_jldw1='根',f_ggxh='Φ10',f_bzq=30 where f_clbm='001001'"));
    main().run(QStringLiteral("update tb202301_clda set f_jldw1='吨' where f_clbm<>'001001'"));
    g_iClientWidth = 1000;
    g_iClientHeight = 620;
}

void OpeningDbTest::TearDown()
{
    ArchiveDbTest::TearDown();
}

void OpeningDbTest::setBatchMode(bool batch)
{
    // The stored parameter and the global flag change together, so code reading either one sees
    // the same mode.
    SetSysParam(QStringLiteral("PCHS"), batch ? QStringLiteral("1") : QStringLiteral("0"), main());
    g_bBatch = batch;
}

TOpeningStockLine OpeningDbTest::line(const QString &store, const QString &position, const QString &material, const QString &batch,
                                      double quantity, double amount)
{
    TOpeningStockLine l;
    l.openingDate = QStringLiteral("20230105");
    l.store = store;
    l.position = position;
    l.material = material;
    l.unit = QStringLiteral("个");
    l.batch = batch;
    // Twelve significant digits keep the text short but may round: quantity 3 and amount 10 give
    // the price "3.33333333333". A quantity of zero gives the price "0" instead of a division by
    // zero.
    l.quantity = QString::number(quantity, 'g', 12);
    l.price = QString::number(quantity == 0 ? 0 : amount / quantity, 'g', 12);
    l.amount = QString::number(amount, 'g', 12);
    l.shelfLife = QStringLiteral("0");
    l.maker = QStringLiteral("ADMIN");
    return l;
}

void OpeningDbTest::expectTotalsMatchLines(bool batch, const QString &when)
{
    SCOPED_TRACE(when.toStdString());
    QMap<QString, QPair<double, double>> byMaterial;
    QMap<QString, QPair<double, double>> byBatch;
    {
        // The inner block destroys this data set before compare opens its own on the same
        // connection.
        TDataSet q(&main());
        q.open(QStringLiteral("select f_ckbm,f_cwbm,f_clbm,f_pc,f_bzsl,f_je from tb202301_clkccsh where f_scbz='0'"));
        for (q.first(); !q.eof(); q.next()) {
            const double sl = q.value(4).toDouble();
            const double je = q.value(5).toDouble();
            // A key seen for the first time starts at 0/0. Quantities 10 in batch P1 and 5 in P2
            // of one material add up to 15 here, but stay 10 and 5 in byBatch.
            auto &m = byMaterial[key({q.text(0), q.text(1), q.text(2)})];
            m.first += sl;
            m.second += je;
            auto &b = byBatch[key({q.text(0), q.text(1), q.text(2), q.text(3)})];
            b.first += sl;
            b.second += je;
        }
    }
    auto compare = [&](const QString &table, const QMap<QString, QPair<double, double>> &expected, bool withBatch) {
        QSet<QString> seen;
        TDataSet q(&main());
        // The empty literal stands in for the batch column, so quantity and amount are at indexes
        // 4 and 5 for both tables.
        q.open(QStringLiteral("select f_ckbm,f_cwbm,f_clbm,") + (withBatch ? QStringLiteral("f_pc") : QStringLiteral("''"))
               + QStringLiteral(",f_qcsl,f_qcje from ") + table);
        for (q.first(); !q.eof(); q.next()) {
            QStringList parts{q.text(0), q.text(1), q.text(2)};
            if (withBatch)
                parts << q.text(3);
            const QString k = key(parts);
            // Two rows whose keys differ only in case or trailing blanks count as one total held
            // twice.
            EXPECT_FALSE(seen.contains(k)) << table.toStdString() << " holds " << k.toStdString() << " twice";
            seen.insert(k);
            // A key without live lines yields 0/0, so a total row may outlive its lines only with
            // both values at zero.
            const auto want = expected.value(k);
            EXPECT_EQ(number(q.value(4).toDouble()), number(want.first)) << table.toStdString() << " " << k.toStdString();
            EXPECT_EQ(number(q.value(5).toDouble()), number(want.second)) << table.toStdString() << " " << k.toStdString();
        }
        // The loop above sees only rows that exist; this one finds keys whose total row was never
        // made.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            EXPECT_TRUE(seen.contains(it.key())) << table.toStdString() << " lacks " << it.key().toStdString();
    };
    compare(QStringLiteral("tb202301_clyhj"), byMaterial, false);
    compare(QStringLiteral("tb202301_clypc"), byBatch, true);
    // The batch rows take the lines' dates in batch mode alone.
    if (!batch) {
        EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clypc where coalesce(f_scrq,'')<>'' or coalesce(f_bzq,0)<>0")), 0);
    }
}

QString OpeningDbTest::pair(const QString &store, const QString &position, const QString &material)
{
    TDataSet q(&main());
    q.open(QStringLiteral("select f_qcsl,f_qcje from tb202301_clyhj where f_ckbm=? and f_cwbm=? and f_clbm=?"),
           {store, position, material});
    // The empty result tells a missing row from one holding zeros, which reads "0/0"; 12.5 and 100
    // read "12.5/100".
    if (q.isEmpty())
        return QString();
    return QString::number(q.value(0).toDouble(), 'g', 12) + QLatin1Char('/') + QString::number(q.value(1).toDouble(), 'g', 12);
}

QString OpeningDbTest::batchPair(const QString &store, const QString &position, const QString &material, const QString &batch)
{
    TDataSet q(&main());
    // A row whose f_pc is null is not found, even for an empty batch, because = does not hold for
    // null in SQL.
    q.open(QStringLiteral("select f_qcsl,f_qcje from tb202301_clypc where f_ckbm=? and f_cwbm=? and f_clbm=? and f_pc=?"),
           {store, position, material, batch});
    if (q.isEmpty())
        return QString();
    return QString::number(q.value(0).toDouble(), 'g', 12) + QLatin1Char('/') + QString::number(q.value(1).toDouble(), 'g', 12);
}

void OpeningDbTest::clearOpening()
{
    // The three tables are emptied together, since non-zero totals left without lines would fail
    // expectTotalsMatchLines.
    for (const char *table : {"tb202301_clkccsh", "tb202301_clyhj", "tb202301_clypc"})
        main().run(QStringLiteral("delete from ") + QString::fromLatin1(table));
}

} // namespace openingtest
