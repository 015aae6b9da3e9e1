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
#include "fun_StockQuery.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>

using billtest::BillDbTest;
using billtest::kPeriod;

namespace {

using mvtest::ByNumberRead;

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
         return BillInDateRange(MainConnection(), {QStringLiteral("_clrk"), QStringLiteral("f_rkrq")}, kPeriod, typed,
                                QStringLiteral("20230101"), QStringLiteral("20230131"))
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
     [](mv::Connection &conn, const QString &typed) {
         TInStoreRecords lines;
         LoadPurchaseOrderLines(conn, typed, lines);
         return QString::number(lines.GetCount());
     },
     "1", "0"},
    // A store room's stock, its code typed as the bill's number is: the rooms' codes are the
    // numbers stored.
    {"store_stock_quantities", "tb202301_clyhj",
     [](mv::Connection &conn, const QString &typed) {
         const QHash<QString, double> stock = GetStoreStockQuantities(conn, false, typed);
         double quantity = 0;
         for (double q : stock)
             quantity += q;
         return QStringLiteral("%1 %2").arg(stock.size()).arg(quantity);
     },
     "1 5", "0 0"},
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
        for (const QString &n : mvtest::lookAlikeBillNumbers()) {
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
            main().run(QStringLiteral("insert into tb202301_clyhj(f_ckbm,f_cwbm,f_clbm,f_rksl,f_rkje) values(?,'','001',5,50)"), {n});
            main().run(QStringLiteral("insert into tbzgmx(f_djh,f_gysbm,f_djrq,f_zdrbm,f_bmbm,f_gjje,f_jxsj,f_bz) "
                                      "values(?,'S1','20230110','ADMIN','01',1,0,'')"),
                       {n});
        }
        // Numbers other than the bill's carry none of its received marks.
        main().run(QStringLiteral("update tb202301_cgddmx set f_rkbz=0 where f_djh<>'aB1 '"));
        tx.commit();
        for (const char *t : {"tb202301_clrk", "tb202301_cgddmx", "tb202301_clyhj", "tbzgmx"})
            main().updateStatistics(QString::fromLatin1(t));
    }
};

TEST_P(ByNumberReads, FindTheBillThroughAnIndexInAnySpellingAndNoOtherBill)
{
    mvtest::expectReadThroughIndex(main(), mvtest::currentRow(kReads));
}

} // namespace

MORVANE_DB_ROWS(ByNumberReads, kReads);
