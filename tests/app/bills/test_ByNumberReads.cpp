// The everyday reads and writes of one bill by its number find its rows through an index,
// not by comparing the number of every row of the table: a typed number in another case or
// with trailing blanks still finds its bill, and numbers that only look alike do not. Each
// row of the table is one such read, with its bill stored among a few hundred others.
#include "BillTestSupport.h"

#include "Database.h"
#include "ScanWatch.h"
#include "fun_BillBrowse.h"
#include "fun_BillLoad.h"
#include "fun_InStore.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>
#include <functional>
#include <optional>

using billtest::BillDbTest;
using billtest::kPeriod;

namespace {

// A read of the bill of the number typed, on the table it reads, and what it says (or for a
// write, the count of rows the statement after tells once the table is no longer watched): for
// the stored bill (found) and for a number stored nowhere (missing).
struct ByNumberRead {
    const char *name;
    const char *table;
    std::function<QString(mv::Connection &, const QString &typed)> read;
    const char *found;
    const char *missing;
    const char *after = nullptr;
};

TInStoreRecords inStoreLines(const QString &number)
{
    TInStoreRecords lines;
    TInStoreRecord l = BillDbTest::inLine(number, QStringLiteral("20230110"), QStringLiteral("01"), QString(), QStringLiteral("001"),
                                          QString(), 1, 10);
    l.f_ddh = number;
    *lines.Add() = l;
    return lines;
}

const ByNumberRead kReads[] = {
    {"in_store_bill_in_date_range", "tb202301_clrk",
     [](mv::Connection &, const QString &typed) {
         return BillInDateRange({QStringLiteral("_clrk"), QStringLiteral("f_rkrq")}, kPeriod, typed, QStringLiteral("20230101"),
                                QStringLiteral("20230131"))
                    ? QStringLiteral("in range")
                    : QStringLiteral("none");
     },
     "in range", "none"},
    {"valuation_number_taken", "tbzgmx",
     [](mv::Connection &conn, const QString &typed) {
         return ValuationNumberTaken(conn, typed) ? QStringLiteral("taken") : QStringLiteral("free");
     },
     "taken", "free"},
    // A bill whose row is there already adds its lines to it; another gets a row.
    {"valuation_entries_added", "tbzgmx",
     [](mv::Connection &conn, const QString &typed) {
         AddValuationEntries(conn, inStoreLines(typed));
         return QString();
     },
     "304", "305", "select count(*) from tbzgmx"},
    {"in_store_bill_taken_back", "tbzgmx",
     [](mv::Connection &conn, const QString &typed) {
         ReverseInStoreBill(conn, kPeriod, typed);
         return QString();
     },
     "303", "304", "select count(*) from tbzgmx"},
    {"indent_lines_marked_received", "tb202301_cgddmx",
     [](mv::Connection &conn, const QString &typed) {
         MarkIndentLinesReceived(conn, inStoreLines(typed));
         return QString();
     },
     "4", "1", "select count(*) from tb202301_cgddmx where f_rkbz=1"},
    {"indent_lines_loaded", "tb202301_cgddmx",
     [](mv::Connection &, const QString &typed) {
         TInStoreRecords lines;
         LoadPurchaseOrderLines(typed, lines);
         return QString::number(lines.GetCount());
     },
     "1", "0"},
};

class ByNumberReads : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        mv::Transaction tx(main());
        // The bill "aB1 " (two live lines and a deleted copy), numbers that only look like it,
        // and three hundred other bills.
        QStringList numbers{QStringLiteral("aB1 "), QStringLiteral("aB12"), QStringLiteral(" aB1"), QStringLiteral("aB1x")};
        for (int i = 0; i < 300; ++i)
            numbers << QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0'));
        for (const QString &n : numbers) {
            for (const char *deleted : {"0", "1"})
                for (int line = 1; line <= 2; ++line) {
                    main().run(QStringLiteral("insert into tb202301_clrk(f_djh,f_dnxh,f_rkrq,f_ckbm,f_cwbm,f_clbm,f_pc,f_sl,f_bzsl,f_dj,"
                                              "f_je,f_bmbm,f_gysbm,f_zdrbm,f_scbz) values(?,?,'20230110','01','','001','',1,1,1,1,"
                                              "'01','S1','ADMIN',?)"),
                               {n, line, QString::fromLatin1(deleted)});
                    // The order's first line received already, the second and the deleted copy not.
                    main().run(QStringLiteral("insert into tb202301_cgddmx(f_djh,f_dnxh,f_gysbm,f_ddrq,f_dhrq,f_ckbm,f_bmbm,f_clbm,"
                                              "f_rklxbm,f_cwbm,f_sl,f_bzsl,f_dj,f_je,f_rkbz,f_bz,f_scbz) values(?,?,'S1','20230105',"
                                              "'20230110','01','01','001','1','',1,1,1,1,?,'',?)"),
                               {n, line, line == 1 && deleted[0] == '0' ? 1 : 0, QString::fromLatin1(deleted)});
                }
            main().run(QStringLiteral("insert into tbzgmx(f_djh,f_gysbm,f_djrq,f_zdrbm,f_bmbm,f_gjje,f_jxsj,f_bz) "
                                      "values(?,'S1','20230110','ADMIN','01',1,0,'')"),
                       {n});
        }
        // Numbers other than the bill's carry none of its received marks.
        main().run(QStringLiteral("update tb202301_cgddmx set f_rkbz=0 where f_djh<>'aB1 '"));
        tx.commit();
        for (const char *t : {"tb202301_clrk", "tb202301_cgddmx", "tbzgmx"})
            main().updateStatistics(QString::fromLatin1(t));
    }
};

TEST_P(ByNumberReads, FindTheBillThroughAnIndexInAnySpellingAndNoOtherBill)
{
    const ByNumberRead &r = mvtest::currentRow(kReads);
    const struct {
        const char *typed;
        const char *outcome;
    } typed[] = {{"AB1", r.found}, {"ab1   ", r.found}, {"aB1", r.found}, {"AB1Y", r.missing}, {"AB", r.missing}};
    for (const auto &t : typed) {
        SCOPED_TRACE(t.typed);
        // Each in a transaction of its own, taken back, so each finds the rows as stored.
        mv::Transaction tx(main());
        std::optional<mvtest::ScanWatch> watch(std::in_place, main(), QString::fromLatin1(r.table));
        QString outcome = r.read(main(), QString::fromLatin1(t.typed));
        // The bill's few rows and those written, never the table's hundreds.
        const long long scanned = watch->count();
        watch.reset();
        if (r.after)
            outcome = main().scalar(QString::fromLatin1(r.after)).toString();
        EXPECT_EQ(outcome, QString::fromLatin1(t.outcome));
        if (kind() == mv::DbKind::Jet)
            EXPECT_EQ(scanned, 0);
        else
            EXPECT_LT(scanned, 30);
    }
}

} // namespace

MORVANE_DB_ROWS(ByNumberReads, kReads);
