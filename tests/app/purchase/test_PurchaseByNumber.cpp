// The purchase side's reads and writes of one bill by its number find its rows through an
// index, not by comparing the number of every row of the table: a typed number in another
// case or with trailing blanks still finds its bill, and numbers that only look alike do not.
// Each row of the table is one such read, with its bill stored among a few hundred others.
#include "PurchaseTestSupport.h"

#include "Database.h"
#include "ScanWatch.h"
#include "fun_PurchaseBills.h"
#include "fun_PurchasePosting.h"
#include "fun_PurchaseStore.h"
#include "fun_StockPosting.h"

using purchtest::kPeriod;
using purchtest::PurchaseDbTest;

namespace {

using mvtest::ByNumberRead;

TInStoreRecords invoice(const QString &number)
{
    TInStoreRecords bill;
    TInStoreRecord l;
    l.f_djh = number;
    l.f_gysbm = QStringLiteral("S1");
    l.f_bmbm = QStringLiteral("01");
    l.f_rkrq = QStringLiteral("20230110");
    *bill.Add() = l;
    return bill;
}

const ByNumberRead kReads[] = {
    {"stored_invoice_live", "tb202301_jhfp",
     [](mv::Connection &conn, const QString &typed) {
         return QString::number(ReadStoredInvoice(conn, kPeriod, typed, QStringLiteral("0")).GetCount());
     },
     "2", "0"},
    {"stored_invoice_retired", "tb202301_jhfp",
     [](mv::Connection &conn, const QString &typed) {
         return QString::number(ReadStoredInvoice(conn, kPeriod, typed, QStringLiteral("1")).GetCount());
     },
     "1", "0"},
    {"receipt_posted", "tb202301_skmx",
     [](mv::Connection &conn, const QString &typed) {
         TStockPoster poster(conn, kPeriod);
         return QueueMoneyBillTotals(conn, poster, pkGathering, typed, true) ? QStringLiteral("posted") : QStringLiteral("none");
     },
     "posted", "none"},
    {"receipt_taken_back", "tb202301_skmx",
     [](mv::Connection &conn, const QString &typed) {
         TStockPoster poster(conn, kPeriod);
         return QueueMoneyBillTotals(conn, poster, pkGathering, typed, false) ? QStringLiteral("taken back") : QStringLiteral("none");
     },
     "taken back", "none"},
    {"in_transit_added", "tbztmx",
     [](mv::Connection &conn, const QString &typed) {
         return AddInTransitEntry(conn, invoice(typed)) ? QStringLiteral("added") : QStringLiteral("refused");
     },
     "refused", "added"},
    {"in_transit_deleted", "tbztmx",
     [](mv::Connection &conn, const QString &typed) {
         DeleteInTransitEntries(conn, invoice(typed));
         return QString();
     },
     "303", "304", "select count(*) from tbztmx"},
    // The invoice's stamp holds its row of goods in transit.
    {"invoice_stamp", "tbztmx",
     [](mv::Connection &conn, const QString &typed) {
         const QByteArray lines = mv::liveBillStamp(conn, QStringLiteral("tb202301_jhfp"), typed);
         const QByteArray stamp = PurchaseBillStamp(conn, pkInvoice, kPeriod, typed);
         return stamp.isEmpty()               ? QStringLiteral("none")
                : stamp.size() > lines.size() ? QStringLiteral("with goods in transit")
                                              : QStringLiteral("lines only");
     },
     "with goods in transit", "none"},
    // The retired generation goes, the live one takes its place.
    {"invoice_retired", "tb202301_jhfp",
     [](mv::Connection &conn, const QString &typed) {
         RetirePurchaseBill(conn, pkInvoice, typed);
         return QString();
     },
     "305", "304", "select count(*) from tb202301_jhfp where f_scbz='1'"},
};

class PurchaseByNumber : public PurchaseDbTest {
protected:
    void SetUp() override
    {
        PurchaseDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        mv::Transaction tx(main());
        // The bill "aB1 " (two live lines and a retired one), numbers that only look like it,
        // and three hundred other bills.
        for (const QString &n : mvtest::lookAlikeBillNumbers()) {
            for (const auto &[line, generation] : {std::pair{1, "0"}, {2, "0"}, {1, "1"}})
                main().run(QStringLiteral("insert into tb202301_jhfp(f_djh,f_dnxh,f_gysbm,f_djrq,f_ckbm,f_bmbm,f_clbm,f_jxsj,f_stdsl,f_bz,"
                                          "f_scbz) values(?,?,'S1','20230110','01','01','001',0,0,'',?)"),
                           {n, line, QString::fromLatin1(generation)});
            for (const char *generation : {"0", "1"})
                main().run(QStringLiteral("insert into tb202301_skmx(f_djh,f_djrq,f_skbm,f_khbm,f_skje,f_scbz) values(?,'20230110','01',"
                                          "'K1',5,?)"),
                           {n, QString::fromLatin1(generation)});
            main().run(QStringLiteral("insert into tbztmx(f_djh,f_gysbm,f_djrq,f_zdrbm,f_bmbm,f_gjje,f_jxsj,f_bz) values(?,'S1','20230110',"
                                      "'ADMIN','01',1,0,'')"),
                       {n});
        }
        tx.commit();
        for (const char *t : {"tb202301_jhfp", "tb202301_skmx", "tbztmx"})
            main().updateStatistics(QString::fromLatin1(t));
    }
};

TEST_P(PurchaseByNumber, FindTheBillThroughAnIndexInAnySpellingAndNoOtherBill)
{
    mvtest::expectReadThroughIndex(main(), mvtest::currentRow(kReads));
}

} // namespace

MORVANE_DB_ROWS(PurchaseByNumber, kReads);
