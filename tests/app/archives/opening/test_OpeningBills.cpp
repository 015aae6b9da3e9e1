// Opening stock bills and their postings, on both database kinds: after any sequence of
// saves, changes, deletes and imports the opening pairs of the period totals are the sums
// of the live opening lines; bill numbers follow the registry and the table.
#include "OpeningTestSupport.h"

#include "DesktopSupport.h"
#include "Registry.h"
#include "StoredFormTexts.h"
#include "TextForm.h"
#include "XlsxReader.h"
#include "fun_ArchiveSheetImport.h"
#include "fun_StockGoodsImport.h"
#include "fun_BillLedger.h"
#include "fun_BillSave.h"
#include "fun_DecimalKind.h"
#include "fun_OperatorAdmin.h"
#include "fun_StockGoodsInit.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>
#include <cmath>
#include <cstring>
#include <functional>
#include <latch>
#include <map>
#include <optional>
#include <thread>

using openingtest::OpeningDbTest;

namespace {

class OpeningBills : public OpeningDbTest {
protected:
    QList<TOpeningStockLine> lines(std::initializer_list<TOpeningStockLine> l) { return QList<TOpeningStockLine>(l); }
    TServiceResult::Status save(const QString &bill, const QList<TOpeningStockLine> &l, bool batch)
    {
        return SaveOpeningStock(MainConnection(), kPeriod, bill, l, batch).status;
    }
    TServiceResult::Status change(const QString &from, const QString &to, const QList<TOpeningStockLine> &l, bool batch)
    {
        const TOpeningLoadedBill loaded{from, OpeningStockStamp(MainConnection(), kPeriod, from)};
        return SaveOpeningStock(MainConnection(), kPeriod, to, l, batch, &loaded).status;
    }
    // Deletes the bill as it is stored now.
    static TServiceResult remove(const QString &bill, bool batch)
    {
        return DeleteOpeningBill(MainConnection(), kPeriod, {bill, OpeningStockStamp(MainConnection(), kPeriod, bill)}, batch);
    }
    QList<QVariant> sheetRow(const QString &bill, int line, const QString &store, const QString &position, const QString &material,
                             const QString &batch, double quantity, double amount)
    {
        return {bill,
                line,
                QStringLiteral("20230105"),
                store,
                position,
                material,
                QStringLiteral("个"),
                batch,
                quantity,
                QVariant(),
                quantity == 0 ? 0 : amount / quantity,
                amount,
                QVariant(),
                QVariant(),
                QVariant(),
                QStringLiteral("ADMIN"),
                QStringLiteral("0")};
    }
    void import(const QList<QList<QVariant>> &rows, bool batch, int mode)
    {
        QList<QVariantList> sheet{QVariantList(g_slOpeningStockImportTitles.begin(), g_slOpeningStockImportTitles.end())};
        for (const auto &r : rows)
            sheet.append(r);
        const QString file = path(QStringLiteral("opening.xlsx"));
        archivetest::writeWorkbook(file, sheet);
        const TOpeningImportResult result = ImportOpeningStockFile(MainConnection(), file, kPeriod, batch, mode);
        ASSERT_EQ(result.status, TOpeningImportResult::Done) << result.message.toStdString();
    }
};

// One step of a sequence, run against the routines the window and the import use.
struct Step {
    const char *what;
    std::function<void(bool)> run;
};

TEST_P(OpeningBills, OpeningPairsAreTheSumsOfTheLiveLinesAfterEveryStep)
{
    const QList<Step> steps = {
        {"save a bill of two store rooms",
         [this](bool b) {
             ASSERT_EQ(save(QStringLiteral("00000001"),
                            {line("0001", "A1", "001001", "P1", 10, 100), line("0001", "A1", "001002", "P1", 2, 30),
                             line("0002", "", "001001", "", 1.5, 12.25)},
                            b),
                       TServiceResult::Done);
         }},
        {"save a second bill on the same keys",
         [this](bool b) {
             ASSERT_EQ(save(QStringLiteral("00000002"),
                            {line("0001", "A1", "001001", "P2", 5, 55), line("0001", "a1", "001002", "P1", 3, 45)}, b),
                       TServiceResult::Done);
         }},
        {"change the first bill: other quantities, one line less",
         [this](bool b) {
             ASSERT_EQ(change(QStringLiteral("00000001"), QStringLiteral("00000001"),
                              {line("0001", "A1", "001001", "P1", 7, 77), line("0002", "B2", "002", "", 4, 8)}, b),
                       TServiceResult::Done);
         }},
        {"change the second bill under a new number",
         [this](bool b) {
             ASSERT_EQ(change(QStringLiteral("00000002"), QStringLiteral("00000003"), {line("0001", "A1", "001001", "P2", 6, 60)}, b),
                       TServiceResult::Done);
         }},
        {"a change under a number in use is refused and changes nothing",
         [this](bool b) {
             ASSERT_EQ(change(QStringLiteral("00000003"), QStringLiteral("00000001"), {line("0001", "A1", "001001", "P2", 99, 99)}, b),
                       TServiceResult::Refused);
         }},
        {"a save with a bad amount fails and writes nothing",
         [this](bool b) {
             TOpeningStockLine bad = line("0001", "A1", "001001", "P1", 1, 1);
             bad.amount = QStringLiteral("12x");
             ASSERT_EQ(save(QStringLiteral("00000004"), {line("0002", "", "001002", "", 3, 3), bad}, b), TServiceResult::Failed);
         }},
        {"import two rows, one of them a line of a saved bill (skipped)",
         [this](bool b) {
             import({sheetRow("00000001", 1, "0001", "A1", "001001", "P1", 100, 1000),
                     sheetRow("00000009", 1, "0002", "", "001001", "", 2, 20)},
                    b, imSkip);
         }},
        {"import in cover mode replaces a saved line",
         [this](bool b) { import({sheetRow("00000001", 1, "0001", "A1", "001001", "P1", 8, 88)}, b, imCover); }},
        {"delete the first bill", [](bool b) { ASSERT_TRUE(remove(QStringLiteral("00000001"), b).ok()); }},
        {"delete every other bill",
         [this](bool b) {
             for (const char *bill : {"00000003", "00000009"})
                 ASSERT_TRUE(remove(QString::fromLatin1(bill), b).ok());
             EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clkccsh")), 0);
         }},
    };
    for (bool batch : {false, true}) {
        clearOpening();
        setBatchMode(batch);
        for (const Step &step : steps) {
            const QString when = QStringLiteral("%1 mode, after: %2").arg(batch ? "batch" : "plain", QString::fromUtf8(step.what));
            step.run(batch);
            if (HasFatalFailure())
                return;
            expectTotalsMatchLines(batch, when);
        }
        // The total rows stay when their lines are gone, at zero.
        EXPECT_EQ(pair(QStringLiteral("0001"), QStringLiteral("A1"), QStringLiteral("001001")), QStringLiteral("0/0"));
    }
}

TEST_P(OpeningBills, BothModesPostByBatchAndByMaterial)
{
    ASSERT_EQ(save(QStringLiteral("1"), {line("0001", "", "001001", "P1", 2, 20), line("0001", "", "001001", "", 3, 33)}, true),
              TServiceResult::Done);
    EXPECT_EQ(batchPair(QStringLiteral("0001"), QString(), QStringLiteral("001001"), QStringLiteral("P1")), QStringLiteral("2/20"));
    // A line without a batch is a batch of its own, the empty one.
    EXPECT_EQ(batchPair(QStringLiteral("0001"), QString(), QStringLiteral("001001"), QString()), QStringLiteral("3/33"));
    EXPECT_EQ(pair(QStringLiteral("0001"), QString(), QStringLiteral("001001")), QStringLiteral("5/53"));
    EXPECT_EQ(text(QStringLiteral("select f_pc from tb202301_clkccsh where f_dnxh=2")), QString());

    ASSERT_EQ(save(QStringLiteral("2"), {line("0002", "", "002", "P1", 4, 40)}, false), TServiceResult::Done);
    EXPECT_EQ(pair(QStringLiteral("0002"), QString(), QStringLiteral("002")), QStringLiteral("4/40"));
    EXPECT_EQ(batchPair(QStringLiteral("0002"), QString(), QStringLiteral("002"), QStringLiteral("P1")), QStringLiteral("4/40"));
}

TEST_P(OpeningBills, ExistingTotalsReceiveTheOpeningPairAddedAndKeepTheirOtherPairs)
{
    main().run(QStringLiteral(
        "insert into tb202301_clyhj(f_ckbm,f_cwbm,f_clbm,f_qcsl,f_qcje,f_rksl,f_rkje) values('0001','','001001',1,10,5,50)"));
    main().run(QStringLiteral(
        "insert into tb202301_clypc(f_ckbm,f_cwbm,f_clbm,f_pc,f_qcsl,f_qcje,f_rksl) values('0001','','001001','P1',1,10,5)"));
    TOpeningStockLine l = line("0001", "", "001001", "P1", 2, 20);
    l.inDate = QStringLiteral("20221201");
    l.productionDate = QStringLiteral("20221101");
    l.shelfLife = QStringLiteral("90");
    ASSERT_EQ(save(QStringLiteral("1"), {l}, true), TServiceResult::Done);
    EXPECT_EQ(pair(QStringLiteral("0001"), QString(), QStringLiteral("001001")), QStringLiteral("3/30"));
    EXPECT_EQ(text(QStringLiteral("select f_rksl from tb202301_clyhj")), QStringLiteral("5"));
    EXPECT_EQ(batchPair(QStringLiteral("0001"), QString(), QStringLiteral("001001"), QStringLiteral("P1")), QStringLiteral("3/30"));
    EXPECT_EQ(text(QStringLiteral("select f_rkrq||'/'||f_scrq||'/'||f_bzq from tb202301_clypc")), QStringLiteral("20221201/20221101/90"));
    // The line itself, every column from the entry.
    EXPECT_EQ(text(QStringLiteral("select f_djh||'/'||f_dnxh||'/'||f_cshrq||'/'||f_jldw||'/'||f_zdrbm||'/'||f_scbz from tb202301_clkccsh")),
              QStringLiteral("1/1/20230105/个/ADMIN/0"));
    EXPECT_EQ(value(QStringLiteral("select f_bzsl from tb202301_clkccsh")).toDouble(), 2.0);
}

// A bill's lines and a change of it reach the totals with the figures that adding them line by
// line leaves (the old lines taken back one by one, then the new ones posted), to the last bit,
// each save's written at their decimals.
// A short bill and a long one (whose totals are gathered beside the writing of its rows): the
// same few keys over and over, with figures no binary fraction holds, so that any other order
// of adding than line by line shows. A long change that is refused as stale, or that fails on
// its last line, leaves the bill and its totals as they were.
TEST_P(OpeningBills, ASaveAndAChangePostTheFiguresOfLineByLine)
{
    using Figures = std::map<QString, std::pair<double, double>>;
    Figures expected;
    auto apply = [&](const QList<TOpeningStockLine> &lines, int sign) {
        for (const TOpeningStockLine &l : lines) {
            const double q = l.quantity.toDouble() * sign, a = l.amount.toDouble() * sign;
            for (const QString &key : {QStringLiteral("_clyhj|") + l.store + QLatin1Char('|') + l.position + QLatin1Char('|') + l.material,
                                       QStringLiteral("_clypc|") + l.store + QLatin1Char('|') + l.position + QLatin1Char('|') + l.material
                                           + QLatin1Char('|') + l.batch}) {
                auto &v = expected[key];
                v.first = v.first + q;
                v.second = v.second + a;
            }
        }
    };
    auto stored = [&] {
        Figures figures;
        for (const char *table : {"_clyhj", "_clypc"}) {
            QSqlQuery q = main().query(QStringLiteral("select f_ckbm,f_cwbm,f_clbm,%1,f_qcsl,f_qcje from tb202301%2")
                                           .arg(QString::fromLatin1(table[4] == 'p' ? "f_pc" : "''"), QString::fromLatin1(table)));
            while (q.next()) {
                QString key = QString::fromLatin1(table) + QLatin1Char('|') + q.value(0).toString() + QLatin1Char('|')
                              + q.value(1).toString() + QLatin1Char('|') + q.value(2).toString();
                if (table[4] == 'p')
                    key += QLatin1Char('|') + q.value(3).toString();
                figures[key] = {q.value(4).toDouble(), q.value(5).toDouble()};
            }
        }
        return figures;
    };
    auto expectFigures = [&](const char *when) {
        SCOPED_TRACE(when);
        // What the save left, at the decimals it is written at.
        for (auto &[key, figures] : expected)
            figures = {RoundTo(figures.first, DecimalKind::Quantity), RoundTo(figures.second, DecimalKind::Amount)};
        Figures now = stored();
        ASSERT_EQ(now.size(), expected.size());
        for (const auto &[key, figures] : expected) {
            ASSERT_TRUE(now.count(key)) << key.toStdString();
            EXPECT_EQ(std::memcmp(&now[key], &figures, sizeof figures), 0)
                << key.toStdString() << ": " << now[key].first << "/" << now[key].second << " against " << figures.first << "/"
                << figures.second;
        }
    };
    const auto times = [](const QList<TOpeningStockLine> &lines, int n) {
        QList<TOpeningStockLine> all;
        for (int i = 0; i < n; ++i)
            all += lines;
        return all;
    };
    const QList<TOpeningStockLine> first = {line("0001", "", "001001", "P1", 0.1, 0.2), line("0001", "", "001001", "P1", 0.2, 0.1),
                                            line("0001", "", "001001", "P2", 0.7, 0.3), line("0001", "A", "002", "P1", 1.1, 2.2),
                                            line("0001", "", "001001", "P1", 0.3, 0.7)};
    // The change keeps a key, drops one and brings a new one.
    const QList<TOpeningStockLine> second = {line("0001", "", "001001", "P1", 0.7, 0.1), line("0002", "", "001001", "P1", 0.2, 0.3),
                                             line("0001", "", "001001", "P1", 0.1, 0.7), line("0001", "", "001001", "P2", 0.3, 0.3)};
    for (const int repeat : {1, 80}) {
        SCOPED_TRACE(repeat);
        clearOpening();
        main().run(QStringLiteral("insert into tb202301_clyhj(f_ckbm,f_cwbm,f_clbm,f_qcsl,f_qcje) values('0001','','001001',0.1,0.7)"));
        main().run(
            QStringLiteral("insert into tb202301_clypc(f_ckbm,f_cwbm,f_clbm,f_pc,f_qcsl,f_qcje) values('0001','','001001','P1',0.3,0.1)"));
        expected = {{QStringLiteral("_clyhj|0001||001001"), {0.1, 0.7}}, {QStringLiteral("_clypc|0001||001001|P1"), {0.3, 0.1}}};
        const QList<TOpeningStockLine> firstLines = times(first, repeat), secondLines = times(second, repeat);
        ASSERT_EQ(save(QStringLiteral("1"), firstLines, true), TServiceResult::Done);
        apply(firstLines, 1);
        expectFigures("saved");
        const TOpeningLoadedBill loaded{QStringLiteral("1"), OpeningStockStamp(MainConnection(), kPeriod, QStringLiteral("1"))};
        ASSERT_EQ(change(QStringLiteral("1"), QStringLiteral("1"), secondLines, true), TServiceResult::Done);
        apply(firstLines, -1);
        apply(secondLines, 1);
        expectFigures("changed");

        // Called up before that change: refused, whatever was gathered meanwhile is dropped.
        const TServiceResult stale = SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("1"), firstLines, true, &loaded);
        EXPECT_EQ(stale.status, TServiceResult::Refused);
        EXPECT_EQ(stale.message, StaleRecordMessage());
        expectFigures("after the stale change");
        QList<TOpeningStockLine> bad = firstLines;
        bad.last().amount = QStringLiteral("1,5");
        EXPECT_EQ(change(QStringLiteral("1"), QStringLiteral("1"), bad, true), TServiceResult::Failed);
        expectFigures("after the failed change");
        EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clkccsh where f_djh='1'")), secondLines.size());

        // Changed to lines of another store room alone: the stored lines' store rooms are
        // read and taken back all the same.
        const QList<TOpeningStockLine> third = times({line("0003", "", "001001", "P1", 0.4, 0.9)}, repeat);
        ASSERT_EQ(change(QStringLiteral("1"), QStringLiteral("1"), third, true), TServiceResult::Done);
        apply(secondLines, -1);
        apply(third, 1);
        expectFigures("changed to another store room");
    }
}

// A user mends one line of a long opening bill: the rows of the lines left as they were stay
// where they are stored, the changed, dropped and added lines alone are written, and the
// totals are still those of the lines.
TEST_P(OpeningBills, AChangeWritesTheRowsOfTheLinesItChangesAlone)
{
    const QList<TOpeningStockLine> first = {line("0001", "A", "001001", "P1", 1, 10), line("0001", "A", "001002", "P1", 2, 20),
                                            line("0001", "B", "001001", "P2", 3, 30), line("0002", "", "002", "", 4, 40)};
    ASSERT_EQ(save(QStringLiteral("1"), first, true), TServiceResult::Done);
    // A later bill, so that rows written again cannot come back to the numbers they had.
    ASSERT_EQ(save(QStringLiteral("2"), {line("0002", "", "001001", "", 5, 50)}, true), TServiceResult::Done);
    const auto places = [&] {
        std::map<int, QString> byLine;
        QSqlQuery q = main().query(QStringLiteral("select a.f_dnxh,") + mv::rowPlace(QStringLiteral("a"), kind())
                                   + QStringLiteral(" from tb202301_clkccsh a where a.f_djh='1'"));
        while (q.next())
            byLine[q.value(0).toInt()] = q.value(1).toString();
        return byLine;
    };
    const std::map<int, QString> before = places();
    ASSERT_EQ(before.size(), 4u);

    QList<TOpeningStockLine> second = first;
    second[1] = line("0001", "A", "001002", "P1", 2.5, 25);
    second[3] = line("0002", "", "003", "", 4, 40);
    second.append(line("0001", "", "001001", "", 6, 60));
    ASSERT_EQ(change(QStringLiteral("1"), QStringLiteral("1"), second, true), TServiceResult::Done);
    const std::map<int, QString> after = places();
    ASSERT_EQ(after.size(), 5u);
    EXPECT_EQ(after.at(1), before.at(1));
    EXPECT_EQ(after.at(3), before.at(3));
    // The file database writes the changed and the replaced line over their stored rows; the
    // server deletes and inserts them.
    const bool inPlace = kind() == mv::DbKind::Sqlite;
    EXPECT_EQ(after.at(2) == before.at(2), inPlace);
    EXPECT_EQ(after.at(4) == before.at(4), inPlace);
    EXPECT_EQ(text(QStringLiteral("select f_clbm from tb202301_clkccsh where f_djh='1' and f_dnxh=4")), QStringLiteral("003"));
    EXPECT_EQ(value(QStringLiteral("select f_sl from tb202301_clkccsh where f_djh='1' and f_dnxh=2")).toDouble(), 2.5);
    expectTotalsMatchLines(true, QStringLiteral("after one line changed, one replaced, one added"));
    // Whichever way, the rows hold to the bit, each value of the kind it is stored as, what a
    // fresh save of the same lines writes.
    const auto stored = [&](const char *number) {
        return mvtest::billRowsImage(main(), QStringLiteral("tb202301_clkccsh"), QString::fromLatin1(number));
    };
    ASSERT_EQ(save(QStringLiteral("3"), second, true), TServiceResult::Done);
    EXPECT_EQ(stored("1"), stored("3"));
    ASSERT_TRUE(remove(QStringLiteral("3"), true).ok());

    // Saved again as it is, nothing is written again; cut back to one line, the rest goes.
    ASSERT_EQ(change(QStringLiteral("1"), QStringLiteral("1"), second, true), TServiceResult::Done);
    EXPECT_EQ(places(), after);
    ASSERT_EQ(change(QStringLiteral("1"), QStringLiteral("1"), {first[0]}, true), TServiceResult::Done);
    EXPECT_EQ(places(), (std::map<int, QString>{{1, before.at(1)}}));
    expectTotalsMatchLines(true, QStringLiteral("after the bill was cut back to its first line"));
}

// Rows as an import may leave them (a line marked deleted, a number spelt another way, figures
// no binary fraction holds) are taken back and replaced by a change, and removed by a delete:
// the save's own read of the rows gives the stamp the window loaded, so the bill is not refused
// as changed by someone else, and no row is left behind to collide with a new line. A line
// marked deleted is never brought back in place still marked, nor left beside its new row.
TEST_P(OpeningBills, ABillOfRowsWrittenElsewhereIsChangedAndDeletedWhole)
{
    // The rows are written without their totals: what a delete leaves of the stock is not
    // what is tried here.
    g_bNegativeStock = true;
    const char *live = "('B7',1,'20230105','0001','','001001','个','',2,2,5,10,'','',0,'ADMIN','0')";
    const struct {
        const char *what;
        QStringList rows;
        bool change;
        double firstQuantity; // of the first new line (2: as stored)
    } cases[] = {
        {"changed",
         {live, "('b7 ',2,'20230105','0001','','002','个','',-0.1,-0.1,3.3333333333333335,0.30000000000000004,'','',0,'ADMIN','1')"},
         true,
         2},
        {"deleted",
         {live, "('b7 ',2,'20230105','0001','','002','个','',-0.1,-0.1,3.3333333333333335,0.30000000000000004,'','',0,'ADMIN','1')"},
         false,
         2},
        // The new second line holds what the marked row holds, but for the mark.
        {"changed_over_a_line_marked_under_the_number",
         {live, "('B7',2,'20230105','0001','','002','个','',1,1,3,3,'','',0,'ADMIN','1')"},
         true,
         3},
        {"changed_over_its_first_line_marked_under_another_spelling",
         {live, "('b7 ',1,'20230105','0001','','002','个','',1,1,3,3,'','',0,'ADMIN','1')"},
         true,
         3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        clearOpening();
        main().run(
            QStringLiteral("insert into tb202301_clkccsh(f_djh,f_dnxh,f_cshrq,f_ckbm,f_cwbm,f_clbm,f_jldw,f_pc,f_sl,f_bzsl,f_dj,f_je,"
                           "f_rkrq,f_scrq,f_bzq,f_zdrbm,f_scbz) values")
            + c.rows.join(QLatin1Char(',')));
        const QByteArray stamp = OpeningStockStamp(MainConnection(), kPeriod, QStringLiteral("B7"));
        ASSERT_FALSE(stamp.isEmpty());
        EXPECT_EQ(TStoredBill(main(), QStringLiteral("tb202301_clkccsh"), QStringLiteral("B7"), true).stamp(), stamp);
        TServiceResult r;
        if (c.change) {
            const TOpeningLoadedBill loaded{QStringLiteral("B7"), stamp};
            r = SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("B7"),
                                 {line("0001", "", "001001", "", c.firstQuantity, 5 * c.firstQuantity), line("0001", "", "002", "", 1, 3)},
                                 false, &loaded);
        } else {
            r = remove(QStringLiteral("B7"), false);
        }
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clkccsh")), c.change ? 2 : 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clkccsh where f_scbz='0' and f_djh='B7'")), c.change ? 2 : 0);
        if (c.change) {
            EXPECT_EQ(value(QStringLiteral("select f_sl from tb202301_clkccsh where f_djh='B7' and f_dnxh=1")).toDouble(), c.firstQuantity);
            // A row kept as it was written elsewhere stamps as read.
            EXPECT_EQ(r.stamp, OpeningStockStamp(MainConnection(), kPeriod, QStringLiteral("B7")));
        }
        expectTotalsMatchLines(false, QString::fromLatin1(c.what));
    }
}

TEST_P(OpeningBills, ARefusedOrFailedChangeKeepsTheOldBillAndItsTotals)
{
    ASSERT_EQ(save(QStringLiteral("A"), {line("0001", "", "001001", "", 2, 20)}, false), TServiceResult::Done);
    ASSERT_EQ(save(QStringLiteral("B"), {line("0001", "", "002", "", 1, 5)}, false), TServiceResult::Done);
    EXPECT_EQ(change(QStringLiteral("A"), QStringLiteral("B"), {line("0001", "", "001001", "", 9, 90)}, false), TServiceResult::Refused);
    TOpeningStockLine bad = line("0001", "", "001001", "", 9, 90);
    bad.shelfLife = QStringLiteral("1.5");
    const TOpeningLoadedBill old{QStringLiteral("A"), OpeningStockStamp(MainConnection(), kPeriod, QStringLiteral("A"))};
    const TServiceResult failed = SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("A"), {bad}, false, &old);
    EXPECT_EQ(failed.status, TServiceResult::Failed);
    EXPECT_EQ(failed.message, QStringLiteral("数据写库错误"));
    EXPECT_EQ(pair(QStringLiteral("0001"), QString(), QStringLiteral("001001")), QStringLiteral("2/20"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clkccsh where f_djh='A'")), 1);
    expectTotalsMatchLines(false, QStringLiteral("after the refusals"));
}

// The window that saved a bill changes it again with the stamp the save handed back, without
// calling it up anew; the stamp is the stored bill's.
TEST_P(OpeningBills, ASaveHandsBackTheStampItsNextChangeHandsIn)
{
    TServiceResult r = SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("1"), {line("0001", "", "001001", "", 1, 10)}, false);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    for (double quantity : {2.0, 3.0}) {
        ASSERT_FALSE(r.stamp.isEmpty());
        EXPECT_EQ(r.stamp, OpeningStockStamp(MainConnection(), kPeriod, QStringLiteral("1")));
        const TOpeningLoadedBill held{QStringLiteral("1"), r.stamp};
        r = SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("1"), {line("0001", "", "001001", "", quantity, 10 * quantity)},
                             false, &held);
        ASSERT_TRUE(r.ok()) << quantity << ": " << r.message.toStdString();
    }
    EXPECT_EQ(r.stamp, OpeningStockStamp(MainConnection(), kPeriod, QStringLiteral("1")));
    EXPECT_EQ(pair(QStringLiteral("0001"), QString(), QStringLiteral("001001")), QStringLiteral("3/30"));
    expectTotalsMatchLines(false, QStringLiteral("after the saves with the stamps handed back"));
}

// How a save changes a stored bill of a number of lines (none: the save makes a new bill): the
// lines it saves, from the stored ones. Their figures are binary fractions at their decimals,
// so that the totals taken back come to what the lines left sum to, to the last bit.
struct SavedStampRow {
    const char *name;
    int stored;
    std::function<QList<TOpeningStockLine>(QList<TOpeningStockLine>)> change;
};

TOpeningStockLine numberedLine(int i, double quantity)
{
    TOpeningStockLine l;
    l.openingDate = QStringLiteral("20230105");
    l.store = QStringLiteral("0001");
    l.position = QStringLiteral("P%1").arg(i % 7);
    l.material = QStringLiteral("001001");
    l.unit = QStringLiteral("个");
    l.quantity = QString::number(quantity, 'g', 17);
    l.price = QStringLiteral("2.5");
    l.amount = QString::number(quantity * 2.5, 'g', 17);
    l.shelfLife = QStringLiteral("0");
    l.maker = QStringLiteral("ADMIN");
    return l;
}

QList<TOpeningStockLine> numberedLines(int n, int from = 1)
{
    QList<TOpeningStockLine> lines;
    for (int i = from; i < from + n; ++i)
        lines.append(numberedLine(i, i + 0.5));
    return lines;
}

// A short bill's stamp is made where it is saved, a long one's (300 lines) beside the save.
const SavedStampRow kSavedStampRows[] = {
    {"a new short bill", 0, [](QList<TOpeningStockLine>) { return numberedLines(3); }},
    {"a new long bill", 0, [](QList<TOpeningStockLine>) { return numberedLines(300); }},
    {"saved again unchanged", 300, [](QList<TOpeningStockLine> l) { return l; }},
    {"one line changed of a short bill", 3,
     [](QList<TOpeningStockLine> l) {
         l[1] = numberedLine(2, 9.5);
         return l;
     }},
    {"one line changed", 300,
     [](QList<TOpeningStockLine> l) {
         l[149] = numberedLine(150, 0.5);
         return l;
     }},
    {"every line changed", 300, [](QList<TOpeningStockLine>) { return numberedLines(300, 1000); }},
    {"the last lines deleted", 300, [](QList<TOpeningStockLine> l) { return l.mid(0, 200); }},
    {"a line in the middle deleted", 300,
     [](QList<TOpeningStockLine> l) {
         l.removeAt(150);
         return l;
     }},
    {"every line deleted but one", 300, [](QList<TOpeningStockLine> l) { return l.mid(0, 1); }},
    {"lines added", 300, [](QList<TOpeningStockLine> l) { return l + numberedLines(20, 500); }},
};

class OpeningSavedStamp : public OpeningDbTest {};

// The stamp a save hands back, made of the rows it wrote and those it kept, is the stamp a read
// of the bill gives: the window's, when it calls the bill up, and the one a later save compares
// under the bill's lock. A save with it is accepted; once another desktop has saved the bill,
// refused, and nothing is changed.
TEST_P(OpeningSavedStamp, IsTheStampOfTheBillReadBack)
{
    const SavedStampRow &row = mvtest::currentRow(kSavedStampRows);
    const QString number = QStringLiteral("S1");
    const QList<TOpeningStockLine> stored = numberedLines(row.stored);
    std::optional<TOpeningLoadedBill> loaded;
    if (row.stored > 0) {
        ASSERT_TRUE(SaveOpeningStock(MainConnection(), kPeriod, number, stored, false).ok());
        loaded = TOpeningLoadedBill{number, OpeningStockStamp(MainConnection(), kPeriod, number)};
    }
    const QList<TOpeningStockLine> lines = row.change(stored);
    const TServiceResult saved = SaveOpeningStock(MainConnection(), kPeriod, number, lines, false, loaded ? &*loaded : nullptr);
    ASSERT_TRUE(saved.ok()) << saved.message.toStdString();
    ASSERT_EQ(count(QStringLiteral("select count(*) from tb202301_clkccsh where f_djh='S1'")), lines.size());
    ASSERT_FALSE(saved.stamp.isEmpty());
    EXPECT_EQ(saved.stamp, OpeningStockStamp(MainConnection(), kPeriod, number));
    EXPECT_EQ(saved.stamp, TStoredBill(main(), QStringLiteral("tb202301_clkccsh"), number, true).stamp());

    QList<TOpeningStockLine> mine = lines;
    mine[0] = numberedLine(1, 77);
    const TOpeningLoadedBill held{number, saved.stamp};
    const TServiceResult again = SaveOpeningStock(MainConnection(), kPeriod, number, mine, false, &held);
    ASSERT_TRUE(again.ok()) << again.message.toStdString();
    EXPECT_EQ(again.stamp, OpeningStockStamp(MainConnection(), kPeriod, number));
    {
        std::unique_ptr<mv::Connection> other = openSecond(QStringLiteral("other"));
        const TOpeningLoadedBill theirs{number, OpeningStockStamp(*other, kPeriod, number)};
        ASSERT_TRUE(SaveOpeningStock(*other, kPeriod, number, lines.mid(0, 1), false, &theirs).ok());
    }
    const QByteArray before = OpeningStockStamp(MainConnection(), kPeriod, number);
    const TOpeningLoadedBill stale{number, again.stamp};
    const TServiceResult refused = SaveOpeningStock(MainConnection(), kPeriod, number, mine, false, &stale);
    EXPECT_EQ(refused.status, TServiceResult::Refused);
    EXPECT_EQ(refused.message, StaleRecordMessage());
    EXPECT_EQ(OpeningStockStamp(MainConnection(), kPeriod, number), before);
    expectTotalsMatchLines(false, QStringLiteral("after the saves"));
}

MORVANE_DB_ROWS(OpeningSavedStamp, kSavedStampRows);

// Another desktop changed the bill this window called up, so that the operator who made it
// made nothing any more, and removed that operator: the window's change is told that the bill
// was changed, not that its maker is gone (which only follows from that change).
TEST_P(OpeningBills, ABillChangedMeanwhileIsToldBeforeItsMakerIsGone)
{
    const QString another = QStringLiteral("0007");
    main().run(QStringLiteral("insert into tb202301_czyda(f_czybm,f_czymc,f_czykl,f_ckbm) values(?,'另一人',?,'')"), {another, another});
    TOpeningStockLine mine = line("0001", "", "001001", "", 1, 10);
    mine.maker = another;
    ASSERT_EQ(save(QStringLiteral("1"), {mine}, false), TServiceResult::Done);
    const TOpeningLoadedBill loaded{QStringLiteral("1"), OpeningStockStamp(MainConnection(), kPeriod, QStringLiteral("1"))};
    {
        std::unique_ptr<mv::Connection> other = openSecond(QStringLiteral("other"));
        const TOpeningLoadedBill theirs{QStringLiteral("1"), OpeningStockStamp(*other, kPeriod, QStringLiteral("1"))};
        ASSERT_TRUE(SaveOpeningStock(*other, kPeriod, QStringLiteral("1"), {line("0001", "", "001001", "", 2, 20)}, false, &theirs).ok());
        const TServiceResult removed = OperatorAdmin::DeleteOperator(*other, kPeriod, another);
        ASSERT_TRUE(removed.ok()) << removed.message.toStdString();
    }
    mine.quantity = QStringLiteral("5");
    mine.amount = QStringLiteral("50");
    const TServiceResult stale = SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("1"), {mine}, false, &loaded);
    EXPECT_EQ(stale.status, TServiceResult::Refused);
    EXPECT_EQ(stale.message, StaleRecordMessage());
    // Called up again, the change meets the rule of its own.
    const TOpeningLoadedBill reloaded{QStringLiteral("1"), OpeningStockStamp(MainConnection(), kPeriod, QStringLiteral("1"))};
    const TServiceResult gone = SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("1"), {mine}, false, &reloaded);
    EXPECT_EQ(gone.status, TServiceResult::Refused);
    EXPECT_EQ(gone.message, OperatorGoneMessage(another));
    EXPECT_EQ(pair(QStringLiteral("0001"), QString(), QStringLiteral("001001")), QStringLiteral("2/20"));
    expectTotalsMatchLines(false, QStringLiteral("after the refusals"));
}

// Another desktop holds a total row this save needs and then waits for this save's bill lock:
// the server ends this save as the deadlock's victim, and the save runs again once the other
// desktop is through, instead of failing.
//
// The server looks for a deadlock once, deadlock_timeout after a wait begins, and the one who
// finds it is the victim. So the waits are ordered: a third desktop (the gate) holds the
// operator row the save takes right after the bill lock; the save waits there holding the bill
// lock; only then does the other desktop ask for the bill lock, and only once the server shows
// it waiting does the gate let the save on to the total row. The save's wait there begins
// after the other desktop's, and the other desktop never looks for a deadlock, so the save
// finds it however slowly either side runs.
TEST_P(OpeningBills, ASaveEndedByADeadlockRunsAgain)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "deadlocks between desktops: the server database";
    ASSERT_EQ(save(QStringLiteral("1"), {line("0001", "", "001001", "", 1, 10)}, false), TServiceResult::Done);
    const int self = main().scalar(QStringLiteral("select pg_backend_pid()")).toInt();
    // This save looks for the deadlock soon after each wait begins.
    main().run(QStringLiteral("set deadlock_timeout = '100ms'"));
    const qint64 billLock = BillLockKey(main().textCase(), kPeriod, QStringLiteral("_clkccsh"), QStringLiteral("2"));
    int otherPid = 0;
    apptest::HoldingDesktop other(
        databaseName(), self,
        [&](mv::Connection &conn) {
            otherPid = conn.scalar(QStringLiteral("select pg_backend_pid()")).toInt();
            // The longest wait the server allows: this desktop never looks for the deadlock.
            conn.run(QStringLiteral("set deadlock_timeout = '2147483647ms'"));
            conn.run(QStringLiteral("update tb202301_clyhj set f_qcsl=f_qcsl where f_ckbm='0001' and f_clbm='001001'"));
        },
        [&](mv::Connection &conn) { conn.query(QStringLiteral("select pg_advisory_xact_lock(?)"), {billLock}); });
    // The gate: the operator row of the save's maker, held until the other desktop waits.
    QString gateError;
    std::latch gateHeld(1);
    std::thread gate([&] {
        apptest::DesktopConnection desk(QStringLiteral("gate"), databaseName(), &gateError);
        apptest::DesktopConnection watch(QStringLiteral("gateWatch"), databaseName(), &gateError);
        bool held = false;
        try {
            if (gateError.isEmpty()) {
                mv::Transaction tx(desk.conn);
                desk.conn.scalar(QStringLiteral("select f_czybm from tb202301_czyda where f_czybm='ADMIN' for update"));
                held = true;
                gateHeld.count_down();
                if (!apptest::WaitUntilWaitingForLock(watch.conn, otherPid))
                    gateError = QStringLiteral("the other desktop never waited for the bill lock");
                tx.commit();
            }
        } catch (const mv::DbError &e) {
            gateError = e.message();
        }
        if (!held)
            gateHeld.count_down();
    });
    gateHeld.wait();
    const TServiceResult result = SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("2"), {line("0001", "", "001001", "", 2, 20)},
                                                   false);
    gate.join();
    const QString otherError = other.finish();
    main().run(QStringLiteral("reset deadlock_timeout"));
    EXPECT_TRUE(gateError.isEmpty()) << gateError.toStdString();
    EXPECT_TRUE(otherError.isEmpty()) << otherError.toStdString();
    EXPECT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_EQ(pair(QStringLiteral("0001"), QString(), QStringLiteral("001001")), QStringLiteral("3/30"));
    expectTotalsMatchLines(false, QStringLiteral("after the deadlock"));
}

TEST_P(OpeningBills, BillNumbersFollowTheRegistryAndTheTable)
{
    QString notKept;
    // First use on a desktop: the value is created empty and the user types a number.
    EXPECT_EQ(ProposeOpeningBillNumber(MainConnection(), kPeriod, kind(), QString(), notKept), QString());
    {
        mv::Registry reg;
        ASSERT_TRUE(reg.openKey(QStringLiteral("BILLNUM"), false));
        EXPECT_TRUE(reg.valueExists(QStringLiteral("STOCKGOODSINIT")));
        EXPECT_EQ(reg.readString(QStringLiteral("STOCKGOODSINIT")), QString());
    }
    EXPECT_EQ(ProposeOpeningBillNumber(MainConnection(), kPeriod, kind(), QString(), notKept), QString());

    ASSERT_EQ(save(QStringLiteral("00000099"), {line("0001", "", "001001", "", 1, 1)}, false), TServiceResult::Done);
    ASSERT_EQ(StoreLastOpeningBillNumber(QStringLiteral("00000099")), QString());
    EXPECT_EQ(ProposeOpeningBillNumber(MainConnection(), kPeriod, kind(), QString(), notKept), QStringLiteral("00000100"));

    // A bill saved on another desktop: the file database sees it in the table, the server
    // database goes by this desktop's own counter.
    ASSERT_EQ(save(QStringLiteral("00000120"), {line("0001", "", "002", "", 1, 1)}, false), TServiceResult::Done);
    EXPECT_EQ(ProposeOpeningBillNumber(MainConnection(), kPeriod, mv::DbKind::Sqlite, QString(), notKept), QStringLiteral("00000121"));
    EXPECT_EQ(ProposeOpeningBillNumber(MainConnection(), kPeriod, mv::DbKind::Postgres, QString(), notKept), QStringLiteral("00000100"));
    EXPECT_EQ(ProposeOpeningBillNumber(MainConnection(), kPeriod, kind(), QString(), notKept),
              kind() == mv::DbKind::Sqlite ? QStringLiteral("00000121") : QStringLiteral("00000100"));

    // "99" is followed by "100", and "100" is the highest number after it is saved.
    clearOpening();
    ASSERT_EQ(save(QStringLiteral("99"), {line("0001", "", "001001", "", 1, 1)}, false), TServiceResult::Done);
    EXPECT_EQ(ProposeOpeningBillNumber(MainConnection(), kPeriod, mv::DbKind::Sqlite, QString(), notKept), QStringLiteral("100"));
    ASSERT_EQ(save(QStringLiteral("100"), {line("0001", "", "002", "", 1, 1)}, false), TServiceResult::Done);
    EXPECT_EQ(HighestOpeningBillNumber(MainConnection(), kPeriod), QStringLiteral("100"));
    EXPECT_EQ(ProposeOpeningBillNumber(MainConnection(), kPeriod, mv::DbKind::Sqlite, QString(), notKept), QStringLiteral("101"));

    // Once the value is emptied again, the user is asked whatever the table holds.
    ASSERT_EQ(StoreLastOpeningBillNumber(QString()), QString());
    EXPECT_EQ(ProposeOpeningBillNumber(MainConnection(), kPeriod, mv::DbKind::Sqlite, QString(), notKept), QString());
    EXPECT_EQ(notKept, QString());
}

// The highest number of the table, the longest counting as the highest, whatever order the
// bills were stored in and however many lines each has; trailing blanks do not count.
TEST_P(OpeningBills, TheHighestNumberIsTheLongestThenTheGreatest)
{
    const struct {
        std::vector<const char *> numbers;
        const char *highest;
    } cases[] = {
        {{}, ""},
        {{"00000002", "00000010", "00000001"}, "00000010"},
        {{"99", "100", "9", "098"}, "100"},
        {{"100 ", "99"}, "100"},
        {{"12 ", "123", "99"}, "123"},
        {{"B1", "A9", "A10"}, "A10"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.highest);
        clearOpening();
        for (const char *n : c.numbers)
            for (int line = 1; line <= 3; ++line)
                main().run(QStringLiteral("insert into tb202301_clkccsh(f_djh,f_dnxh,f_cshrq,f_ckbm,f_cwbm,f_clbm) "
                                          "values(?,?,'20230105','0001','','001001')"),
                           {QString::fromLatin1(n), line});
        EXPECT_EQ(HighestOpeningBillNumber(MainConnection(), kPeriod), QString::fromLatin1(c.highest));
    }
}

// A bill number finds the rows the database's comparison of codes finds (case aside,
// trailing blanks ignored), no more and no fewer, whatever its spelling: the form the table's
// key serves and the row-by-row comparison for the numbers that form does not cover.
TEST_P(OpeningBills, ANumberFindsTheRowsOfEverySpellingOfIt)
{
    const QStringList stored{"00000001", "00000001    ", "0000000", "00000001x", "000000010", "ab1",  "AB1 ",
                             "aB1",      "ab1x",         "Ab12",    "abcd",      "ABCD  ",    "Is1",  "iS1 ",
                             "单01",     "单01 ",        "a b",     "A B  ",     "A-1",       "a-1 ", "000000000001"};
    // Written last line first, so that they lie out of line order.
    for (int i = int(stored.size()) - 1; i >= 0; --i)
        main().run(QStringLiteral(
                       "insert into tb202301_clkccsh(f_djh,f_dnxh,f_cshrq,f_ckbm,f_cwbm,f_clbm) values(?,?,'20230101','0001','','001001')"),
                   {stored[i], i});
    // Typed numbers and the stored spellings each must find.
    const struct {
        const char *typed;
        int found;
    } cases[] = {{"00000001", 2},     {"00000001   ", 2}, {"0000000", 1}, {"000000010", 1}, {"AB1", 3},  {"ab1  ", 3},
                 {"Ab12", 1},         {"ABCD", 2},        {"is1", 2},     {"单01", 2},      {"a B ", 2}, {"A-1", 2},
                 {"000000000001", 1}, {"0000000001", 0},  {"ab", 0},      {"", 0}};
    const QString table = QStringLiteral("tb202301_clkccsh");
    const auto lineNumbers = [&](const QString &where, const QVariantList &values) {
        QList<int> found;
        QSqlQuery q = main().query(QStringLiteral("select f_dnxh from ") + table + QStringLiteral(" a where ") + where
                                       + QStringLiteral(" order by f_dnxh"),
                                   values);
        while (q.next())
            found.append(q.value(0).toInt());
        return found;
    };
    for (const auto &c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        const TOpeningNumberRows rows = OpeningNumberRows(main(), table, typed, QStringLiteral("a"));
        const QList<int> found = lineNumbers(rows.where, rows.values);
        EXPECT_EQ(found, lineNumbers(mv::textEquals(QStringLiteral("a.f_djh")), {typed})) << c.typed;
        EXPECT_EQ(found.size(), c.found) << c.typed;
        // The save's own read of the bill finds them as well, in line order whatever their
        // spellings.
        const TOpeningNumberRows plain = OpeningNumberRows(main(), table, typed);
        const TStoredBill bill(main(), table, plain.where, plain.values, true);
        QList<int> read;
        for (qsizetype r = 0; r < bill.rows.size(); ++r)
            read.append(int(bill.rows.real(r, int(StoredColumnAt(bill, QStringLiteral("f_dnxh"))))));
        EXPECT_EQ(read, found) << c.typed;
    }
    // A number of digits is looked up through the key, not compared row by row.
    EXPECT_NE(OpeningNumberRows(main(), table, QStringLiteral("00000001")).where, mv::textEquals(QStringLiteral("f_djh")));
    // A new bill under another spelling of a stored number is refused, and a called-up bill's
    // stamp covers every spelling of its number.
    EXPECT_EQ(save(QStringLiteral("Ab1 "), {line("0001", "", "001001", "", 1, 1)}, false), TServiceResult::Refused);
    EXPECT_EQ(OpeningStockStamp(MainConnection(), kPeriod, QStringLiteral("AB1")),
              mv::rowsStamp(main(), QStringLiteral("select * from tb202301_clkccsh where f_djh in ('ab1','AB1 ','aB1')")));
}

// The numbers of the cells are read as QString reads them, to the bit; a text QString does
// not read as a finite number fails the save.
TEST(OpeningNumbers, TextsReadAsQStringReadsThem)
{
    const char *const texts[] = {"12",  "-0", "0",   "0.1", "49.48", "-0.25", "007",  "123456789012345678901234567890.5",
                                 "1e3", "+5", " 7 ", "5.",  ".5",    "-.5",   "1,5",  "1.2.3",
                                 "--1", "-",  "abc", "inf", "nan",   "1e999", "0x10", "12345678901234567890123456789012345678901.5"};
    for (const char *t : texts) {
        const QString text = QString::fromLatin1(t);
        bool ok = false;
        const double expected = text.trimmed().toDouble(&ok);
        if (ok && std::isfinite(expected)) {
            const double read = OpeningNumber(text, "数量");
            EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << t << ": " << read << " against " << expected;
        } else {
            EXPECT_THROW(OpeningNumber(text, "数量"), mv::DbError) << t;
        }
    }
    EXPECT_EQ(OpeningNumber(QStringLiteral("  "), "数量", true), 0.0);
    EXPECT_THROW(OpeningNumber(QString(), "数量"), mv::DbError);
}

TEST(OpeningBillNumbers, NextNumberKeepsTheWidth)
{
    const struct {
        const char *from;
        const char *next;
    } cases[] = {{"00000001", "00000002"},         {"00000099", "00000100"}, {"99", "100"}, {"0", "1"}, {"abc", ""}, {"", ""},
                 {"999999999999", "1000000000000"}};
    for (const auto &c : cases)
        EXPECT_EQ(NextBillNumberAfter(QString::fromLatin1(c.from)), QString::fromLatin1(c.next)) << c.from;
}

MORVANE_DB_SUITE(OpeningBills);

// A batch or position the database stores in another form (mv::storedText) keys the opening
// pairs as stored: saved, changed and deleted, the totals stay the sums of the live lines, one
// row a key.
class OpeningStoredForms : public OpeningDbTest {};

TEST_P(OpeningStoredForms, ABillOfATextStoredInAnotherFormKeepsTheTotalsEqualToItsLines)
{
    const TStoredFormText &row = mvtest::currentRow(kStoredFormTexts);
    setBatchMode(true);
    const QString text = QStringView(row.text).toString();
    const QString position = row.position ? text : QString();
    const QString batch = row.position ? QStringLiteral("P1") : text;
    const QString bill = QStringLiteral("1");
    auto stored = [&] {
        return batchPair(QStringLiteral("0001"), mv::storedText(position), QStringLiteral("001001"), mv::storedText(batch));
    };
    auto save = [&](double quantity) {
        const QByteArray stamp = OpeningStockStamp(MainConnection(), kPeriod, bill);
        const TOpeningLoadedBill loaded{bill, stamp};
        const TServiceResult result = SaveOpeningStock(MainConnection(), kPeriod, bill,
                                                       {line("0001", position, "001001", batch, quantity, 10 * quantity)}, true,
                                                       stamp.isEmpty() ? nullptr : &loaded);
        EXPECT_TRUE(result.ok()) << result.message.toStdString();
    };
    save(5);
    EXPECT_EQ(stored(), QStringLiteral("5/50"));
    expectTotalsMatchLines(true, QStringLiteral("saved"));
    save(7);
    EXPECT_EQ(stored(), QStringLiteral("7/70"));
    expectTotalsMatchLines(true, QStringLiteral("changed"));
    ASSERT_TRUE(DeleteOpeningBill(MainConnection(), kPeriod, {bill, OpeningStockStamp(MainConnection(), kPeriod, bill)}, true).ok());
    EXPECT_EQ(stored(), QStringLiteral("0/0"));
    expectTotalsMatchLines(true, QStringLiteral("deleted"));
}

// Every text field of an opening stock bill at its column's limit and one over, counted in the
// characters the database keeps (TextTooLong): a character beyond the first plane is one though
// two units of the text, a byte order mark before the text is not stored. At the limit the bill
// is saved, the text stored whole and posted on both kinds; one over is refused before anything
// is written, in words that name the field. The opening date, the store room and the maker are
// the head of the window's bill, on every line, and are named once.
struct StockFieldRow {
    const char *name;
    const char *caption; // as the refusal names it
    bool head;
    int width;
    const char *column;
    QString TOpeningStockLine::*field; // null: the bill number
};

const StockFieldRow kStockFields[] = {
    {"bill_number", "单据号", true, 12, "f_djh", nullptr},
    {"opening_date", "初始化日期", true, 8, "f_cshrq", &TOpeningStockLine::openingDate},
    {"store", "仓库编码", true, 12, "f_ckbm", &TOpeningStockLine::store},
    {"position", "仓位编码", false, 12, "f_cwbm", &TOpeningStockLine::position},
    {"material", "材料编码", false, 20, "f_clbm", &TOpeningStockLine::material},
    {"unit", "计量单位", false, 10, "f_jldw", &TOpeningStockLine::unit},
    {"batch", "批次", false, 20, "f_pc", &TOpeningStockLine::batch},
    {"in_date", "入库日期", false, 8, "f_rkrq", &TOpeningStockLine::inDate},
    {"production_date", "生产日期", false, 8, "f_scrq", &TOpeningStockLine::productionDate},
    {"maker", "制单人编码", true, 12, "f_zdrbm", &TOpeningStockLine::maker},
};

class OpeningStockTooLong : public OpeningDbTest {};

TEST_P(OpeningStockTooLong, IsCountedAsStoredAndRefusedOneOverBeforeAnythingIsWritten)
{
    const StockFieldRow &row = mvtest::currentRow(kStockFields);
    setBatchMode(true);
    const QString emoji = QStringLiteral("\U0001F600");
    const QString mark(QChar(0xFEFF));
    const QString table = mv::periodTable(kPeriod, QStringLiteral("_clkccsh"));
    // A bill of two lines with the field set to the text: on the second line, or on both where
    // it is the head's.
    const auto save = [&](const QString &number, const QString &text) {
        QList<TOpeningStockLine> l{line("0001", "", "001001", "B1", 2, 20), line("0001", "", "001002", "B2", 3, 30)};
        for (qsizetype i = row.head ? 0 : 1; row.field && i < l.size(); ++i)
            l[i].*row.field = text;
        return SaveOpeningStock(MainConnection(), kPeriod, row.field ? number : text, l, true);
    };
    const QString said = QStringLiteral("以下内容太长，不能保存：\n") + (row.head ? QString() : QStringLiteral("第2行"))
                         + QString::fromUtf8(row.caption) + QStringLiteral("的内容超过%1个字符").arg(row.width);

    for (const QString &over : {emoji.repeated(row.width + 1), mark + QStringLiteral("批").repeated(row.width + 1)}) {
        const TServiceResult r = save(QStringLiteral("9"), over);
        EXPECT_EQ(r.status, TServiceResult::Refused) << over.size() << " units";
        EXPECT_EQ(r.message, said);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from ") + table), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from ") + mv::periodTable(kPeriod, QStringLiteral("_clyhj"))), 0);

    // At the limit: saved, the text kept whole (without the mark, which is not stored) and the
    // totals the sums of the lines.
    const struct {
        const char *number;
        QString given;
        QString stored;
    } fits[] = {{"11", emoji.repeated(row.width), emoji.repeated(row.width)},
                {"12", mark + QStringLiteral("批").repeated(row.width), QStringLiteral("批").repeated(row.width)}};
    for (const auto &f : fits) {
        SCOPED_TRACE(f.number);
        if (row.field == &TOpeningStockLine::maker)
            main().run(QStringLiteral("insert into tb202301_czyda(f_czybm,f_czymc) values(?,?)"), {f.stored, QStringLiteral("长码")});
        const TServiceResult r = save(QString::fromLatin1(f.number), f.given);
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_EQ(text(QStringLiteral("select ") + QLatin1String(row.column) + QStringLiteral(" from ") + table
                           + QStringLiteral(" where f_djh=? and f_dnxh=2"),
                       {row.field ? QString::fromLatin1(f.number) : f.stored}),
                  f.stored);
    }
    expectTotalsMatchLines(true, QStringLiteral("saved at the limit"));
}

} // namespace

MORVANE_DB_ROWS(OpeningStoredForms, kStoredFormTexts);
MORVANE_DB_ROWS(OpeningStockTooLong, kStockFields);
