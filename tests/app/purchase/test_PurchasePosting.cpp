// Payables, receivables and goods in transit on both database kinds: after every step of a
// random run of saves, changes and deletions of invoices, payments and receipts each posted
// column is its opening plus the sums over the live bills, and tbztmx holds the live
// invoices beside the opening rows; steps that are refused or fail leave every table as it was.
#include "PurchaseTestSupport.h"

#include "fun_PurchasePosting.h"
#include "fun_PurchaseStore.h"
#include "var_GlobeUnit.h"

#include <QHash>
#include <QSqlQuery>
#include <random>

using purchtest::PurchaseDbTest;

namespace {

// The fixture seeds opening values and compares a posted column with what it should hold. Both
// parts depend on each other: the numbers inserted here return as the opening tables of the random
// run, so change them together.
class PurchasePosting : public PurchaseDbTest {
protected:
    // Opening values in the very columns the bills post to, and two opening in-transit rows.
    void seedOpening()
    {
        // The bills post to the last two columns, which open at 100 and 40. The 5, 6 and 7 before
        // them belong to columns that no bill here touches, and the random run checks that the
        // last two of these still add up to 13.
        main().run(QStringLiteral(
            "insert into tb202301_yfyhj(f_bmbm,f_gysbm,f_qcswje,f_qcjsje,f_rkje,f_jhfpje,f_fkje) values('01','S1',5,6,7,100,40)"));
        main().run(QStringLiteral(
            "insert into tb202301_yfrhj(f_rq,f_bmbm,f_gysbm,f_brrkje,f_brfpje,f_brfk) values('20230105','01','S1',1,30,20)"));
        main().run(QStringLiteral(
            "insert into tb202301_ysyhj(f_bmbm,f_khbm,f_qcswje,f_qcjsje,f_bqswxsje,f_bqkpje,f_skje) values('02','K1',1,2,3,4,50)"));
        main().run(
            QStringLiteral("insert into tb202301_ysrhj(f_rq,f_bmbm,f_khbm,f_rswxsje,f_rkpje,f_rskje) values('20230106','02','K1',1,2,25)"));
        // These rows have no invoice behind them. They must survive each posting, and their
        // numbers are taken, which the test of refused steps uses with QC01.
        main().run(QStringLiteral("insert into tbztmx(f_djh,f_gysbm,f_djrq,f_zdrbm,f_bmbm,f_gjje,f_jxsj,f_bz) "
                                  "values('QC01','S1','20221230','ADMIN','01',10,1.3,'期初'),"
                                  "('QC02','S2','20221231','ADMIN','02',20,2.6,'期初')"));
    }

    // column -> key ("a|b|c") -> value, for one totals table.
    QHash<QString, double> column(const QString &table, const QStringList &keys, const QString &value)
    {
        QHash<QString, double> out;
        // The key columns come first in the select, so the value sits at index keys.size(). The
        // order of the keys shapes the joined text: date, department and partner give
        // 20230105|01|S1, and the expected sums must be keyed in the same order.
        QSqlQuery q = main().query(QStringLiteral("select ") + keys.join(QLatin1Char(',')) + QLatin1Char(',') + value
                                   + QStringLiteral(" from ") + table);
        while (q.next()) {
            QStringList k;
            for (int i = 0; i < keys.size(); ++i)
                k << q.value(i).toString();
            // Adding instead of assigning means that two rows under one key count together, so a
            // total split over several rows still compares as one figure.
            out[k.join(QLatin1Char('|'))] += q.value(keys.size()).toDouble();
        }
        return out;
    }

    // Checks the rule opening plus live bills for each key. The keys are those stored in the table
    // together with those whose sum is not 0. A stored row without live bills must therefore have
    // fallen back to its opening, or to 0 if it had none, and a sum of 0 does not demand a row.
    void expectColumn(const QString &table, const QStringList &keys, const QString &value, const QHash<QString, double> &opening,
                      const QHash<QString, double> &sums, const QString &when)
    {
        const QHash<QString, double> stored = column(table, keys, value);
        QSet<QString> all;
        for (auto it = stored.begin(); it != stored.end(); ++it)
            all.insert(it.key());
        for (auto it = sums.begin(); it != sums.end(); ++it)
            if (it.value() != 0)
                all.insert(it.key());
        for (const QString &k : all) {
            EXPECT_TRUE(stored.contains(k)) << when.toStdString() << ": no row " << k.toStdString() << " in " << table.toStdString();
            // A key missing from either hash reads as 0. The small tolerance is there because the
            // table reached its value through many additions and subtractions of doubles, while
            // the expected sum is added up afresh.
            EXPECT_NEAR(stored.value(k), opening.value(k) + sums.value(k), 1e-6)
                << when.toStdString() << ": " << table.toStdString() << "." << value.toStdString() << " at " << k.toStdString();
        }
    }
};

// The live bills as the test keeps them.
struct Model {
    // Keyed by bill number, so storing a changed bill replaces the earlier one and only the latest
    // state counts. An invoice is kept with all its lines because its total and its tax are summed
    // from them.
    QMap<QString, TInStoreRecords> invoices;
    QMap<QString, TMoneyBill> payments;
    QMap<QString, TMoneyBill> receipts;
};

// Each step makes one random save, change or deletion, repeats it in the model, and then works out
// every expected total from the model alone. Since nothing is carried over from step to step on
// the expected side, an amount posted twice or not taken back shows up at the step that caused it.
TEST_P(PurchasePosting, TotalsAndInTransitFollowTheLiveBillsThroughARandomRun)
{
    seedOpening();
    // The same figures as in seedOpening, keyed the way column() builds its keys. Keys that are
    // missing here open at 0.
    const QHash<QString, double> openInvoiced{{QStringLiteral("01|S1"), 100}}, openPaid{{QStringLiteral("01|S1"), 40}},
        openDayInvoiced{{QStringLiteral("20230105|01|S1"), 30}}, openDayPaid{{QStringLiteral("20230105|01|S1"), 20}},
        openReceived{{QStringLiteral("02|K1"), 50}}, openDayReceived{{QStringLiteral("20230106|02|K1"), 25}};

    // The fixed seed makes a failing run repeatable. The generator's raw numbers are reduced with
    // a plain remainder, as the standard's distributions may give other results from one library
    // to the next.
    std::mt19937 rng(20230101);
    const auto pick = [&rng](const QStringList &from) { return from[int(rng() % from.size())]; };
    const QStringList dates{QStringLiteral("20230105"), QStringLiteral("20230106"), QStringLiteral("20230120")};
    const QStringList departments{QStringLiteral("01"), QStringLiteral("02")};
    // Gives amounts from -50.00 to 349.99 in steps of a cent: a remainder of 0 becomes -5000 /
    // 100, and 39999 becomes 34999 / 100. The conversion to int comes before the subtraction,
    // since the generator's type is unsigned and would wrap around below 0.
    const auto amount = [&rng]() { return double(int(rng() % 40000) - 5000) / 100; };

    Model m;
    for (int step = 0; step < 45; ++step) {
        // 0 is an invoice, 1 a payment and 2 a receipt.
        const int kind = int(rng() % 3);
        // Just four numbers, N0 to N3, so that the 45 steps keep meeting live bills and deleted
        // numbers are used again. The three kinds share these numbers without disturbing each
        // other.
        const QString number = QStringLiteral("N") + QString::number(rng() % 4);
        const bool live = kind == 0 ? m.invoices.contains(number) : kind == 1 ? m.payments.contains(number) : m.receipts.contains(number);
        // A live bill is deleted about one time in three and changed otherwise. A number that is
        // not live can only be saved as new.
        const bool remove = live && rng() % 3 == 0;
        QString what = QStringLiteral("step %1: %2 %3 %4")
                           .arg(step)
                           .arg(remove ? QStringLiteral("delete")
                                : live ? QStringLiteral("change")
                                       : QStringLiteral("save"))
                           .arg(kind)
                           .arg(number);
        TServiceResult r;
        if (remove) {
            r = purchtest::deleteLoaded(kind == 0 ? pkInvoice : kind == 1 ? pkPayment : pkGathering, number);
            if (kind == 0)
                m.invoices.remove(number);
            else if (kind == 1)
                m.payments.remove(number);
            else
                m.receipts.remove(number);
        } else if (kind == 0) {
            // A change draws date, department and supplier anew. The old amount then has to leave
            // the totals under the old key while the new one goes in under another, not just the
            // difference under one key.
            const QString date = pick(dates), dept = pick(departments), supplier = pick({QStringLiteral("S1"), QStringLiteral("S2")});
            TInStoreRecords b;
            // One to three lines, all with the same head data, which is why the sums below can
            // read the head from the first line.
            for (int i = 0, n = 1 + int(rng() % 3); i < n; ++i)
                *b.Add() = invoiceLine(number, date, dept, supplier, QStringLiteral("001"), 1 + i, amount());
            // An empty edit state saves a new bill. For a live number the state from changing()
            // tells the save which bill it replaces; without it the number would be refused as
            // already taken.
            r = SaveStockInvoice(MainConnection(), b, live ? purchtest::changing(pkInvoice, number) : TPurchaseEditState{});
            m.invoices[number] = b;
        } else {
            TMoneyBill b = money(number, pick(dates), pick(departments),
                                 kind == 1 ? pick({QStringLiteral("S1"), QStringLiteral("S2")})
                                           : pick({QStringLiteral("K1"), QStringLiteral("K2")}),
                                 amount());
            r = SaveMoneyBill(MainConnection(), kind == 1 ? pkPayment : pkGathering, b,
                              live ? purchtest::changing(kind == 1 ? pkPayment : pkGathering, number) : TPurchaseEditState{});
            (kind == 1 ? m.payments : m.receipts)[number] = b;
        }
        // The model has already been updated at this point. A step that does not succeed has to
        // end the test, as model and tables would no longer describe the same bills.
        ASSERT_TRUE(r.ok()) << what.toStdString() << " " << r.message.toStdString() << r.stepMessage.toStdString();

        // Collected anew at each step, once per department and partner for the period and once
        // more with the date for the daily tables.
        QHash<QString, double> invoiced, dayInvoiced, paid, dayPaid, received, dayReceived;
        for (const TInStoreRecords &b : std::as_const(m.invoices)) {
            const TInStoreRecord &f = *b.GetItem(0);
            // Several invoices can fall on one key, so their totals are added. InvoiceTotal
            // includes the tax, which makes 117 of an amount of 100 with a tax of 17.
            invoiced[f.f_bmbm + QLatin1Char('|') + f.f_gysbm] += InvoiceTotal(b);
            dayInvoiced[f.f_rkrq + QLatin1Char('|') + f.f_bmbm + QLatin1Char('|') + f.f_gysbm] += InvoiceTotal(b);
        }
        for (const TMoneyBill &b : std::as_const(m.payments)) {
            paid[b.department + QLatin1Char('|') + b.partner] += b.amount;
            dayPaid[b.f_djrq + QLatin1Char('|') + b.department + QLatin1Char('|') + b.partner] += b.amount;
        }
        for (const TMoneyBill &b : std::as_const(m.receipts)) {
            received[b.department + QLatin1Char('|') + b.partner] += b.amount;
            dayReceived[b.f_djrq + QLatin1Char('|') + b.department + QLatin1Char('|') + b.partner] += b.amount;
        }
        const QStringList payKey{QStringLiteral("f_bmbm"), QStringLiteral("f_gysbm")};
        const QStringList dayPayKey{QStringLiteral("f_rq"), QStringLiteral("f_bmbm"), QStringLiteral("f_gysbm")};
        const QStringList recKey{QStringLiteral("f_bmbm"), QStringLiteral("f_khbm")};
        const QStringList dayRecKey{QStringLiteral("f_rq"), QStringLiteral("f_bmbm"), QStringLiteral("f_khbm")};
        // Invoices and payments go into separate columns of the same payables rows. Checking both
        // after each step also shows when a bill of one kind disturbs the column of the other.
        expectColumn(QStringLiteral("tb202301_yfyhj"), payKey, QStringLiteral("f_jhfpje"), openInvoiced, invoiced, what);
        expectColumn(QStringLiteral("tb202301_yfyhj"), payKey, QStringLiteral("f_fkje"), openPaid, paid, what);
        expectColumn(QStringLiteral("tb202301_yfrhj"), dayPayKey, QStringLiteral("f_brfpje"), openDayInvoiced, dayInvoiced, what);
        expectColumn(QStringLiteral("tb202301_yfrhj"), dayPayKey, QStringLiteral("f_brfk"), openDayPaid, dayPaid, what);
        expectColumn(QStringLiteral("tb202301_ysyhj"), recKey, QStringLiteral("f_skje"), openReceived, received, what);
        expectColumn(QStringLiteral("tb202301_ysrhj"), dayRecKey, QStringLiteral("f_rskje"), openDayReceived, dayReceived, what);
        // Columns the bills never post keep their opening.
        EXPECT_NEAR(value(QStringLiteral("select f_qcjsje+f_rkje from tb202301_yfyhj where f_bmbm='01' and f_gysbm='S1'")).toDouble(), 13,
                    1e-9);

        // tbztmx: the opening rows and one row per live invoice with its sums.
        QStringList expected{QStringLiteral("QC01|10.00|1.30"), QStringLiteral("QC02|20.00|2.60")};
        // Unlike the payables, this table keeps amount and tax apart, each summed over the lines
        // of one invoice. Both sides are written with two decimals so that tiny differences
        // between doubles do not upset the comparison of texts.
        for (const TInStoreRecords &b : std::as_const(m.invoices)) {
            double a = 0, t = 0;
            for (int i = 0; i < b.GetCount(); ++i) {
                a += b.GetItem(i)->f_je;
                t += b.GetItem(i)->f_sj;
            }
            expected << b.GetItem(0)->f_djh + QLatin1Char('|') + QString::number(a, 'f', 2) + QLatin1Char('|') + QString::number(t, 'f', 2);
        }
        QStringList stored;
        QSqlQuery q = main().query(QStringLiteral("select f_djh,f_gjje,f_jxsj from tbztmx"));
        while (q.next())
            stored << q.value(0).toString() + QLatin1Char('|') + QString::number(q.value(1).toDouble(), 'f', 2) + QLatin1Char('|')
                          + QString::number(q.value(2).toDouble(), 'f', 2);
        // The query asks for no order, so both lists are sorted before they are compared.
        expected.sort();
        stored.sort();
        EXPECT_EQ(stored, expected) << what.toStdString();
        // Later steps build on this one and would mostly repeat the same difference, so the run
        // stops at the first step that fails.
        if (HasFailure())
            return;
    }
}

// Deleting has to undo exactly what saving posted. If it took back too much or too little, the
// second save would end on other totals than the first.
TEST_P(PurchasePosting, DeletingAndSavingAgainLeavesTotalsAndInTransitAsTheyWere)
{
    seedOpening();
    // Two lines with opposite signs, so the deletion has to take back the sum over the lines and
    // not just the first one.
    const TInStoreRecords inv = bill({invoiceLine(QStringLiteral("F1"), QStringLiteral("20230105"), QStringLiteral("01"),
                                                  QStringLiteral("S1"), QStringLiteral("001"), 2, 100),
                                      invoiceLine(QStringLiteral("F1"), QStringLiteral("20230105"), QStringLiteral("01"),
                                                  QStringLiteral("S1"), QStringLiteral("002"), 1, -30.5)});
    const TMoneyBill pay = money(QStringLiteral("P1"), QStringLiteral("20230106"), QStringLiteral("01"), QStringLiteral("S1"), 77.7);
    const TMoneyBill rec = money(QStringLiteral("R1"), QStringLiteral("20230106"), QStringLiteral("02"), QStringLiteral("K1"), 12.34);
    ASSERT_TRUE(SaveStockInvoice(MainConnection(), inv, {}).ok());
    ASSERT_TRUE(SaveMoneyBill(MainConnection(), pkPayment, pay, {}).ok());
    ASSERT_TRUE(SaveMoneyBill(MainConnection(), pkGathering, rec, {}).ok());
    // The snapshot without four of its tables, as the comparison is about the totals and goods in
    // transit returning to their state. It is a lambda because it is taken twice and both sides
    // must leave out the same tables.
    const auto totals = [this]() {
        purchtest::Snapshot s = snapshot();
        for (const char *t : {"tb202301_skmx", "tb202301_fkmx", "tb202301_cgddmx", "tb202301_jhfp"})
            s.remove(QString::fromLatin1(t));
        return s;
    };
    const purchtest::Snapshot before = totals();
    ASSERT_TRUE(purchtest::deleteLoaded(pkInvoice, QStringLiteral("F1")).ok());
    ASSERT_TRUE(purchtest::deleteLoaded(pkPayment, QStringLiteral("P1")).ok());
    ASSERT_TRUE(purchtest::deleteLoaded(pkGathering, QStringLiteral("R1")).ok());
    // Checked between deletion and second save, since the new row would hide one that had been
    // left behind.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbztmx where f_djh='F1'")), 0);
    ASSERT_TRUE(SaveStockInvoice(MainConnection(), inv, {}).ok());
    ASSERT_TRUE(SaveMoneyBill(MainConnection(), pkPayment, pay, {}).ok());
    ASSERT_TRUE(SaveMoneyBill(MainConnection(), pkGathering, rec, {}).ok());
    expectSame(before, totals(), QStringLiteral("deleted and saved again"));

    // A change of the receipt now takes back the live amount, not the deleted generation's.
    TMoneyBill changed = rec;
    changed.amount = 1;
    ASSERT_TRUE(SaveMoneyBill(MainConnection(), pkGathering, changed, purchtest::changing(pkGathering, QStringLiteral("R1"))).ok());
    // The receipts open at 50 and the second save brings them to 62.34. The change takes off 12.34
    // and adds 1, which gives 51.
    EXPECT_NEAR(value(QStringLiteral("select f_skje from tb202301_ysyhj where f_bmbm='02' and f_khbm='K1'")).toDouble(), 51, 1e-9);
}

// No opening values are seeded, so the payables hold nothing but the invoices saved here, and the
// expected figures are their plain totals.
TEST_P(PurchasePosting, ACorrectedInvoiceMovesThePayablesByTheDifference)
{
    const QString n = QStringLiteral("FP-117");
    TInStoreRecords first = bill(
        {invoiceLine(n, QStringLiteral("20230105"), QStringLiteral("01"), QStringLiteral("S1"), QStringLiteral("001"), 1, 100)});
    // Sets the tax by hand, so that the total is 100 + 17 = 117 whatever tax the helper gives the
    // line.
    first.GetItem(0)->f_sj = 17;
    ASSERT_TRUE(SaveStockInvoice(MainConnection(), first, {}).ok());
    const auto payable = [this]() {
        return value(QStringLiteral("select f_jhfpje from tb202301_yfyhj where f_bmbm='01' and f_gysbm='S1'")).toDouble();
    };
    EXPECT_NEAR(payable(), 117, 1e-9);
    TInStoreRecords second = bill(
        {invoiceLine(n, QStringLiteral("20230106"), QStringLiteral("01"), QStringLiteral("S1"), QStringLiteral("001"), 1, 150)});
    second.GetItem(0)->f_sj = 25.5;
    second.GetItem(0)->f_bz = QStringLiteral("改过");
    ASSERT_TRUE(SaveStockInvoice(MainConnection(), second, purchtest::changing(pkInvoice, n)).ok());
    // The change takes off 117 and adds 150 + 25.5, which leaves 175.5.
    EXPECT_NEAR(payable(), 175.5, 1e-9);
    // The correction also moves the invoice by a day, so the earlier day has to fall to 0 and the
    // later one has to take the whole new total, not the difference of 58.5.
    EXPECT_NEAR(value(QStringLiteral("select f_brfpje from tb202301_yfrhj where f_rq='20230105'")).toDouble(), 0, 1e-9);
    EXPECT_NEAR(value(QStringLiteral("select f_brfpje from tb202301_yfrhj where f_rq='20230106'")).toDouble(), 175.5, 1e-9);
    EXPECT_EQ(count(QStringLiteral(
                        "select count(*) from tbztmx where f_djh=? and f_gjje=150 and f_jxsj=25.5 and f_djrq='20230106' and f_bz='改过'"),
                    {n}),
              1);
    // The search above would also succeed with a stale second row, so the table is counted as a
    // whole.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbztmx")), 1);

    // A negative invoice subtracts on both kinds.
    ASSERT_TRUE(SaveStockInvoice(MainConnection(),
                                 bill({invoiceLine(QStringLiteral("FN"), QStringLiteral("20230106"), QStringLiteral("01"),
                                                   QStringLiteral("S1"), QStringLiteral("001"), -1, -50)}),
                                 {})
                    .ok());
    // The amount of -50 comes with a tax of -6.5, so the payables fall by 56.5 to 119. Deleting
    // that invoice adds the 56.5 back.
    EXPECT_NEAR(payable(), 175.5 - 56.5, 1e-9);
    ASSERT_TRUE(purchtest::deleteLoaded(pkInvoice, QStringLiteral("FN")).ok());
    EXPECT_NEAR(payable(), 175.5, 1e-9);
}

// Every attempt is framed by two snapshots. The bills saved first give the attempts something to
// collide with, to take back and to change.
TEST_P(PurchasePosting, RefusedOrFailingStepsLeaveEveryTableAsItWas)
{
    seedOpening();
    ASSERT_TRUE(SaveStockInvoice(MainConnection(),
                                 bill({invoiceLine(QStringLiteral("F1"), QStringLiteral("20230120"), QStringLiteral("02"),
                                                   QStringLiteral("S2"), QStringLiteral("001"), 1, 10)}),
                                 {})
                    .ok());
    ASSERT_TRUE(SaveMoneyBill(MainConnection(), pkGathering,
                              money(QStringLiteral("R1"), QStringLiteral("20230106"), QStringLiteral("02"), QStringLiteral("K1"), 5), {})
                    .ok());
    // Taken after the two valid saves. It serves the whole table of cases, because none of them
    // may change anything and so each one starts from the same state.
    purchtest::Snapshot before = snapshot();

    // The call is stored as a function so that it runs inside the loop, after the snapshot, and
    // not while the table is being built.
    struct Case {
        const char *what;
        std::function<TServiceResult()> run;
        TServiceResult::Status status;
        const char *message;
        const char *step;
    };
    // A refusal carries its reason in message and leaves the step text empty. A failure names the
    // operation in message and the step that stopped it in stepMessage. The second case uses f1
    // against the live F1, so numbers that differ only in case count as the same.
    const Case cases[] = {
        {"new invoice on an opening in-transit number",
         [&] {
             return SaveStockInvoice(MainConnection(),
                                     bill({invoiceLine(QStringLiteral("QC01"), QStringLiteral("20230105"), QStringLiteral("01"),
                                                       QStringLiteral("S1"), QStringLiteral("001"), 1, 10)}),
                                     {});
         },
         TServiceResult::Failed, "保存进货发票时错误", "该单据号在在途明细表中已经存在，请更换单据号！"},
        {"new invoice on a live number",
         [&] {
             return SaveStockInvoice(MainConnection(),
                                     bill({invoiceLine(QStringLiteral("f1"), QStringLiteral("20230105"), QStringLiteral("01"),
                                                       QStringLiteral("S1"), QStringLiteral("001"), 1, 10)}),
                                     {});
         },
         TServiceResult::Refused, "进货发票内存在相同单据号", ""},
        {"new receipt on a live number",
         [&] {
             return SaveMoneyBill(MainConnection(), pkGathering,
                                  money(QStringLiteral("R1"), QStringLiteral("20230106"), QStringLiteral("02"), QStringLiteral("K1"), 5),
                                  {});
         },
         TServiceResult::Refused, "已经有此单据", ""},
        {"empty invoice", [&] { return SaveStockInvoice(MainConnection(), TInStoreRecords(), {}); }, TServiceResult::Refused,
         "没有数据，无法保存", ""},
    };
    for (const Case &c : cases) {
        const TServiceResult r = c.run();
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.what;
        EXPECT_EQ(r.stepMessage, QString::fromUtf8(c.step)) << c.what;
        expectSame(before, snapshot(), QString::fromUtf8(c.what));
    }

    // Taking an invoice back without its daily or period payables row is refused.
    for (const auto &[table, message] : {std::pair{"tb202301_yfrhj", "删除失败！退回应付帐款日合计（结算）出错！"},
                                         std::pair{"tb202301_yfyhj", "删除失败！退回应付帐款月合计（结算）出错！"}}) {
        // F1 was posted under department 02, so its rows go while the opening rows under 01 stay.
        // The daily row goes first and is still gone in the second round, which nevertheless
        // expects the message about the period row. The period total is therefore taken back
        // before the daily one.
        main().run(QStringLiteral("delete from ") + QString::fromLatin1(table) + QStringLiteral(" where f_bmbm='02'"));
        // The deletion above has changed a table, so the earlier snapshot no longer serves as the
        // state to return to.
        before = snapshot();
        TServiceResult r = purchtest::deleteLoaded(pkInvoice, QStringLiteral("F1"));
        EXPECT_EQ(r.status, TServiceResult::Failed);
        EXPECT_EQ(r.stepMessage, QString::fromUtf8(message));
        // A change first takes the old invoice back, so it stops at the same step as the deletion.
        // Only the outer message differs, as it names the save.
        r = SaveStockInvoice(MainConnection(),
                             bill({invoiceLine(QStringLiteral("F1"), QStringLiteral("20230120"), QStringLiteral("02"), QStringLiteral("S2"),
                                               QStringLiteral("001"), 1, 20)}),
                             purchtest::changing(pkInvoice, QStringLiteral("F1")));
        EXPECT_EQ(r.message, QStringLiteral("保存进货发票时错误"));
        EXPECT_EQ(r.stepMessage, QString::fromUtf8(message));
        // One comparison covers both the failed deletion and the failed change, since neither may
        // leave a trace.
        expectSame(before, snapshot(), QString::fromUtf8(table));
    }

    // A receipt whose totals rows went meanwhile is deleted without a word.
    main().run(QStringLiteral("delete from tb202301_ysyhj"));
    main().run(QStringLiteral("delete from tb202301_ysrhj"));
    EXPECT_TRUE(purchtest::deleteLoaded(pkGathering, QStringLiteral("R1")).ok());
    // Missing receivables rows are passed over, while missing payables rows stop the step. The
    // count shows that the deletion did not create a row either, which would have held -5.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_ysyhj")), 0);
    // The receipt was deleted just above, and the change further down needs a live one. Saving it
    // also brings back its rows in the emptied totals tables.
    ASSERT_TRUE(SaveMoneyBill(MainConnection(), pkGathering,
                              money(QStringLiteral("R1"), QStringLiteral("20230106"), QStringLiteral("02"), QStringLiteral("K1"), 5), {})
                    .ok());

    // A database failure halfway through a change (the daily receivables are gone) rolls the
    // retirement and the period posting back.
    main().run(QStringLiteral("drop table tb202301_ysrhj"));
    // The snapshot has to follow the drop, because the missing table is part of the state that the
    // failed change must return to.
    before = snapshot();
    // Date, department and customer all differ from the saved receipt, so any part of the change
    // that was kept would show up under other keys.
    const TServiceResult r = SaveMoneyBill(
        MainConnection(), pkGathering,
        money(QStringLiteral("R1"), QStringLiteral("20230107"), QStringLiteral("01"), QStringLiteral("K2"), 9),
        purchtest::changing(pkGathering, QStringLiteral("R1")));
    EXPECT_EQ(r.status, TServiceResult::Failed);
    EXPECT_EQ(r.message, QStringLiteral("保存收款单时错误"));
    expectSame(before, snapshot(), QStringLiteral("database failure"));
    // Unchanged tables alone would not show a transaction left open, and whatever ran next on this
    // connection would become part of it.
    EXPECT_FALSE(main().inTransaction());
}

} // namespace

// Supplies the parameters for the TEST_P cases above. Googletest has no values to run them with
// unless the suite is instantiated.
MORVANE_DB_SUITE(PurchasePosting);
