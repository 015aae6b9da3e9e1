// The poster on the daily totals (stock, batch, payables) on both database kinds: it reads
// only the stored rows of the dates its keys touch, through the date's index, and still finds
// every row the comparison of codes finds (letters without case, trailing blanks ignored):
// such a row is added to, never doubled; rows of other dates are left as they were, and the
// figures are the ones line-by-line posting leaves, at their decimals.
#include "BillTestSupport.h"

#include "Database.h"
#include "ScanWatch.h"
#include "fun_DecimalKind.h"
#include "fun_StockPosting.h"

#include <QSqlQuery>

using billtest::BillDbTest;
using billtest::kPeriod;
using mvtest::ScanWatch;

namespace {

class StockPosterDays : public BillDbTest {
protected:
    static QString name(TTotalsTable t) { return TotalsTableName(kPeriod, t); }
    static QStringList keyColumns(TTotalsTable t)
    {
        switch (t) {
        case ttDay: return {"f_rq", "f_ckbm", "f_cwbm", "f_clbm"};
        case ttDayBatch: return {"f_rq", "f_ckbm", "f_cwbm", "f_clbm", "f_pc"};
        default: return {"f_rq", "f_bmbm", "f_gysbm"};
        }
    }
    // The column a test posts to: a stock table's in-store quantity, the payables' in-store amount.
    static QString figure(TTotalsTable t) { return t == ttDayPayable ? QStringLiteral("f_brrkje") : QStringLiteral("f_rksl"); }
    void store(TTotalsTable t, const QStringList &key, double value)
    {
        const QStringList columns = keyColumns(t) << figure(t);
        QVariantList values;
        for (const QString &part : key)
            values << part;
        values << value;
        main().run(QStringLiteral("insert into ") + name(t) + QLatin1Char('(') + columns.join(QLatin1Char(','))
                       + QStringLiteral(") values(") + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))
                       + QLatin1Char(')'),
                   values);
    }
    // Every row of the table: its key joined by "|" (blanks kept) and its figure's 17 digits.
    QMap<QString, QString> rows(TTotalsTable t)
    {
        QMap<QString, QString> out;
        QSqlQuery q = main().query(QStringLiteral("select ") + keyColumns(t).join(QLatin1Char(',')) + QLatin1Char(',') + figure(t)
                                   + QStringLiteral(" from ") + name(t));
        const int parts = int(keyColumns(t).size());
        while (q.next()) {
            QStringList key;
            for (int i = 0; i < parts; ++i)
                key << q.value(i).toString();
            out.insert(key.join(QLatin1Char('|')), QString::number(q.value(parts).toDouble(), 'g', 17));
        }
        return out;
    }
    static QString digits(double v) { return QString::number(v, 'g', 17); }
    void post(TStockPoster &poster, TTotalsTable t, const QStringList &key, double value)
    {
        poster.PostColumns(t, key, {{figure(t), value}});
    }
    void reverse(TStockPoster &poster, TTotalsTable t, const QStringList &key, double value)
    {
        poster.ReverseColumns(t, key, {{figure(t), value}});
    }
};

TEST_P(StockPosterDays, ARowOfTheDateSpeltOtherwiseIsAddedToAndOtherDatesAreLeftAsTheyWere)
{
    const bool file = kind() == mv::DbKind::Sqlite;
    // What each stored row holds, what is posted to it (a key spelt otherwise), and whether
    // the comparison of codes finds it. The server's daily stock table keeps 8 characters of
    // date, the batch table 12: the blanks go where they fit.
    struct Case {
        TTotalsTable table;
        QStringList stored;
        QStringList posted;
        bool found;
        bool fileOnly;
    };
    const QList<Case> cases = {
        {ttDay, {"20240105", "ab", "A", "M1"}, {"20240105", "AB", "a", "m1"}, true, false},
        {ttDay, {"20240105  ", "01", "A", "M2"}, {"20240105", "01 ", "A", "M2"}, true, true},
        // Within the dates' range of bytes on the file database, yet another date.
        {ttDay, {"20240105 x", "01", "A", "M3"}, {"20240105", "01", "A", "M3"}, false, true},
        {ttDay, {"20240106", "Ab", "A", "M1"}, {"20240106 ", "aB", "A", "M1"}, true, false},
        {ttDay, {"20240105", "02  ", "A", "M5"}, {"20240105", "02", "A", "M5"}, true, false},
        // A date with letters: each of its few spellings is listed with the store room.
        {ttDay, {"d5", "01", "A", "M4"}, {"D5", "01", "A", "M4"}, true, false},
        {ttDayBatch, {"20240105   ", "xy", "A", "M1", "P1"}, {"20240105", "XY", "A", "M1", "p1"}, true, false},
        {ttDayBatch, {"20240105 x", "xy", "A", "M2", "P1"}, {"20240105", "xy", "A", "M2", "P1"}, false, false},
        {ttDayPayable, {"20240105", "01", "s1"}, {"20240105 ", "01", "S1 "}, true, false},
    };
    // Rows of other dates, of the same store rooms and supplier, that nothing is posted to.
    const QList<QPair<TTotalsTable, QStringList>> others = {
        {ttDay, {"20240104", "ab", "A", "M1"}},   {ttDay, {"2024010", "01", "A", "M2"}},
        {ttDay, {"20240104", "02", "A", "M5"}},   {ttDayBatch, {"20240104", "xy", "A", "M1", "P1"}},
        {ttDayPayable, {"20240103", "01", "s1"}},
    };
    QMap<TTotalsTable, QMap<QString, QString>> expected;
    for (const Case &c : cases) {
        if (c.fileOnly && !file)
            continue;
        store(c.table, c.stored, 0.1);
        expected[c.table].insert(c.stored.join(QLatin1Char('|')), digits(0.1));
    }
    for (const auto &[table, key] : others) {
        store(table, key, 0.7);
        expected[table].insert(key.join(QLatin1Char('|')), digits(0.7));
    }
    {
        mv::Transaction tx(main());
        TStockPoster poster(main(), kPeriod);
        // Two flushes, the second reading the dates again: a row is listed once.
        for (int round = 0; round < 2; ++round) {
            for (const Case &c : cases) {
                if (c.fileOnly && !file)
                    continue;
                post(poster, c.table, c.posted, 0.2);
                reverse(poster, c.table, c.posted, 0.3);
                post(poster, c.table, c.posted, 0.1);
            }
            poster.Flush();
        }
        tx.commit();
    }
    for (const Case &c : cases) {
        if (c.fileOnly && !file)
            continue;
        // Line by line: each addition in its order, the figure written at its decimals at each
        // flush; a row not found is made by the first posting.
        double v = c.found ? 0.1 : 0.0;
        for (int round = 0; round < 2; ++round)
            v = RoundTo(((v + 0.2) - 0.3) + 0.1, c.table == ttDayPayable ? DecimalKind::Amount : DecimalKind::Quantity);
        expected[c.table].insert((c.found ? c.stored : c.posted).join(QLatin1Char('|')), digits(v));
    }
    for (TTotalsTable t : {ttDay, ttDayBatch, ttDayPayable})
        EXPECT_EQ(rows(t), expected.value(t)) << name(t).toStdString();
}

TEST_P(StockPosterDays, AFlushReadsOnlyTheRowsOfItsDatesThroughTheDateIndex)
{
    // Thirty days of one store room and supplier before the bill's day.
    constexpr int kOtherRows = 300;
    for (TTotalsTable t : {ttDay, ttDayBatch, ttDayPayable}) {
        mv::Transaction tx(main());
        for (int i = 0; i < kOtherRows; ++i) {
            const QString date = QStringLiteral("202401%1").arg(i % 30 + 1, 2, 10, QLatin1Char('0'));
            const QString code = QStringLiteral("M%1").arg(i);
            store(t,
                  t == ttDay        ? QStringList{date, "01", "A", code}
                  : t == ttDayBatch ? QStringList{date, "01", "A", code, "P1"}
                                    : QStringList{date, code, "S1"},
                  1.0);
        }
        tx.commit();
        main().updateStatistics(name(t));
    }
    for (TTotalsTable t : {ttDay, ttDayBatch, ttDayPayable}) {
        SCOPED_TRACE(name(t).toStdString());
        mv::Transaction tx(main());
        TStockPoster poster(main(), kPeriod);
        ScanWatch watch(main(), name(t));
        for (const QString &code : {QStringLiteral("M0"), QStringLiteral("M30"), QStringLiteral("N1")})
            post(poster, t,
                 t == ttDay        ? QStringList{"20240101", "01", "A", code}
                 : t == ttDayBatch ? QStringList{"20240101", "01", "A", code, "P1"}
                                   : QStringList{"20240101", code, "S1"},
                 2.0);
        poster.Flush();
        // The day's ten rows and the rows written, never the month's three hundred.
        if (kind() == mv::DbKind::Sqlite)
            EXPECT_EQ(watch.count(), 0);
        else
            EXPECT_LT(watch.count(), 30);
        tx.commit();
    }
    EXPECT_EQ(rows(ttDay).value(QStringLiteral("20240101|01|A|M30")), QStringLiteral("3"));
    EXPECT_EQ(rows(ttDayPayable).value(QStringLiteral("20240101|N1|S1")), QStringLiteral("2"));
}

} // namespace

MORVANE_DB_SUITE(StockPosterDays);
