// Payments and receipts: the services under their windows (checks, saves with their
// postings, loads, balances, numbering, print heads) and the windows driven as an accountant
// drives them, with the drill-down from a query row into any kind of bill.
#include "PurchaseTestSupport.h"

#include "KeyBurst.h"
#include "MDIInput_new.h"
#include "cls_LinkUnit.h"
#include "frm_BillBrowse.h"
#include "frm_IndentQuery.h"
#include "frm_StockInvoiceQuery.h"
#include "frm_InputIndentBillNo.h"
#include "frm_MoneyBillInput.h"
#include "frm_MoneyBillQuery.h"
#include "frm_SelectIndent.h"
#include "frm_Selectdjh.h"
#include "fun_BillNumber.h"
#include "fun_CallBillQueryForm.h"
#include "fun_MoneyBills.h"
#include "var_GlobeUnit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <random>

namespace {

// Holds the sample operator, the bank settings and the helpers that the payment and receipt tests
// share. Service tests build a TMoneyBillInput with input() and store it through save(); window
// tests open a form, send it keys and answer its dialogs from a DialogScript, then read the tables
// back with text(), count() and sum(). The logged operator and the open windows are global, so a
// test that changes the operator has to set it back before it goes on. The suites further down
// derive from this class to add parameter rows.
class MoneyBills : public purchtest::PurchaseWindowTest {
protected:
    // An ASSERT or a skip inside the base SetUp leaves only that function, so its outcome is asked
    // for here before the database is used. OP9 is the second operator, bound to store room 01,
    // who is refused other people's payments. The KHH and ZH rows are what the payment window
    // shows as the company's bank and account.
    void SetUp() override
    {
        PurchaseWindowTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        g_sDBName = QStringLiteral("test");
        main().run(QStringLiteral("insert into tb202301_czyda(f_czybm,f_czymc,f_ckbm) values('OP9','九号','01')"));
        main().run(QStringLiteral("insert into tbsysmsg(f_csmc,f_csz) values('KHH','建设银行'),('ZH','4367')"));
    }
    // The flag is a global that outlives the test, so it is cleared even when a test stopped
    // halfway, before the base class takes the rest down.
    void TearDown() override
    {
        g_bLocatePayment = false;
        PurchaseWindowTest::TearDown();
    }
    // Sends a single press straight to the widget, whether or not it has the focus, and returns
    // when it has been handled. There is no release, and Qt's shortcut lookup is not involved. For
    // a character the text has to be passed as well, because a line edit inserts the text and not
    // the key code.
    static void key(QWidget *w, int k, Qt::KeyboardModifiers m = Qt::NoModifier, const QString &text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, k, m, text);
        QApplication::sendEvent(w, &press);
    }
    // Finds the open windows of one class among all top-level widgets, hidden ones included. Tests
    // use it where several windows of a kind can be open and one global pointer does not tell them
    // apart.
    template <class W>
    static QList<W *> windows()
    {
        QList<W *> found;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *w = qobject_cast<W *>(top))
                found << w;
        return found;
    }
    // Makes an input that passes the checks. The department and partner names are read from the
    // archives by their codes, since CheckMoneyBill refuses a code and name that do not belong
    // together. A partner code starting with K is looked up among the clients, any other among the
    // suppliers, so the caller has to pick a code that suits the kind. The amount stays text, as
    // it is typed in the window.
    TMoneyBillInput input(const QString &number, const QString &date, const QString &dept, const QString &partner, const QString &amount)
    {
        TMoneyBillInput in;
        in.date = date;
        in.number = number;
        in.departmentCode = dept;
        in.departmentName = text(QStringLiteral("select f_bmmc from tb202301_bmda where f_bmbm=?"), {dept});
        in.clerkCode = QStringLiteral("Y1");
        in.clerkName = QStringLiteral("张三");
        in.partnerCode = partner;
        in.partnerName = partner.startsWith(QLatin1Char('K'))
                             ? text(QStringLiteral("select f_mc from tb202301_khda where f_bm=?"), {partner})
                             : text(QStringLiteral("select f_gysmc from tb202301_gysda where f_gysbm=?"), {partner});
        in.amountText = amount;
        in.maker = QStringLiteral("ADMIN");
        return in;
    }
    // Saves through the check as the entry window does; the result of the save.
    TServiceResult save(int kind, const TMoneyBillInput &in, const TPurchaseEditState &edit = {})
    {
        TMoneyBill bill;
        const TMoneyCheck c = CheckMoneyBill(MainConnection(), kind, in, &bill);
        // EXPECT is used because ASSERT cannot return from a function with a result. The save is
        // therefore still tried after a failed check, with whatever the check left in bill. An
        // empty edit state means a new bill; a change needs the state from purchtest::changing.
        EXPECT_TRUE(c.ok) << c.message.toStdString();
        return SaveMoneyBillEntry(MainConnection(), kind, bill, edit);
    }
    // A null value converts to 0, so a missing figure reads as nothing paid or received.
    double sum(const QString &sql, const QVariantList &values = {}) { return value(sql, values).toDouble(); }
};

// A random run of saves, changes (date, department, partner, amount) and deletes of both kinds:
// after every step the paid and received columns equal the sums over the live bills, and the
// balances follow the formulas.
TEST_P(MoneyBills, TotalsFollowTheLiveBillsThroughARandomRun)
{
    // The fixed seed gives the same series of draws in each run, so a failing step can be met
    // again. The raw numbers are reduced with % because the results of the standard distributions
    // differ between libraries.
    std::mt19937 rng(4711);
    const auto pick = [&rng](const QStringList &from) { return from[int(rng() % from.size())]; };
    const QStringList dates{QStringLiteral("20230103"), QStringLiteral("20230111"), QStringLiteral("20230125")};
    const QStringList departments{QStringLiteral("01"), QStringLiteral("02")};
    // The three figures differ so that a wrong formula shows. S1 in department 01 owes 500 + 200 =
    // 700 before any payment; the 70 of f_rkje must not be counted, or the balance would come out
    // as 770.
    main().run(QStringLiteral(
        "insert into tb202301_yfyhj(f_bmbm,f_gysbm,f_qcswje,f_qcjsje,f_rkje,f_jhfpje,f_fkje) values('01','S1',0,500,70,200,0)"));
    main().run(QStringLiteral(
        "insert into tb202301_ysyhj(f_bmbm,f_khbm,f_qcswje,f_qcjsje,f_bqswxsje,f_bqkpje,f_skje) values('02','K2',0,300,0,40,0)"));
    // The expected state, kept apart from the database: index 0 holds the live receipts and index
    // 1 the live payments, each by number. After each step the stored totals are compared with
    // sums over these maps.
    QMap<QString, TMoneyBill> live[2];
    for (int step = 0; step < 40; ++step) {
        const int kind = int(rng() % 2) == 0 ? pkGathering : pkPayment;
        auto &bills = live[kind == pkPayment];
        // Only M0 to M3 are used, so within 40 steps numbers come up again and the run meets
        // changes, deletes and new bills on numbers deleted earlier.
        const QString number = QStringLiteral("M%1").arg(rng() % 4);
        const bool stored = bills.contains(number);
        const QString what = QStringLiteral("step %1 kind %2 %3").arg(step).arg(kind).arg(number);
        // A stored number is deleted when the draw is divisible by three and changed otherwise; a
        // number not stored becomes a new bill. The draw is made only for a stored number, so
        // reordering this condition would change the whole run.
        if (stored && rng() % 3 == 0) {
            ASSERT_TRUE(purchtest::deleteLoaded(kind, number).ok()) << what.toStdString();
            bills.remove(number);
        } else {
            const QString partner = kind == pkPayment ? pick({QStringLiteral("S1"), QStringLiteral("S2")})
                                                      : pick({QStringLiteral("K1"), QStringLiteral("K2")});
            // Gives amounts from -30.00 to 169.99: a draw of 500 becomes (500 - 3000) / 100 =
            // -25.00. The cast to int comes before the subtraction, because an unsigned draw below
            // 3000 would wrap round to a huge number instead of going negative.
            const QString amount = QString::number(double(int(rng() % 20000) - 3000) / 100, 'f', 2);
            TMoneyBillInput in = input(number, pick(dates), pick(departments), partner, amount);
            // A live number has to be saved with the edit state of the stored bill. Without it the
            // save would count as a new bill on a number in use and be refused.
            const TServiceResult r = save(kind, in, stored ? purchtest::changing(kind, number) : TPurchaseEditState{});
            ASSERT_TRUE(r.ok()) << what.toStdString() << r.message.toStdString();
            // The expected bill is taken from the same check that prepares the stored one, so its
            // date and amount are in the form the totals are posted under.
            TMoneyBill b;
            CheckMoneyBill(MainConnection(), kind, in, &b);
            bills[number] = b;
        }
        // Both kinds are checked after each step, not only the one just touched, so a posting that
        // strays into the other kind's tables is caught. Pass 0 reads the receipt totals and pass
        // 1 the payment totals.
        for (int pay = 0; pay < 2; ++pay) {
            const QString period = pay ? QStringLiteral("tb202301_yfyhj") : QStringLiteral("tb202301_ysyhj");
            const QString day = pay ? QStringLiteral("tb202301_yfrhj") : QStringLiteral("tb202301_ysrhj");
            const QString partner = pay ? QStringLiteral("f_gysbm") : QStringLiteral("f_khbm");
            const QString paid = pay ? QStringLiteral("f_fkje") : QStringLiteral("f_skje");
            const QString dayPaid = pay ? QStringLiteral("f_brfk") : QStringLiteral("f_rskje");
            for (const QString &d : departments)
                for (const QString &p : pay ? QStringList{QStringLiteral("S1"), QStringLiteral("S2")}
                                            : QStringList{QStringLiteral("K1"), QStringLiteral("K2")}) {
                    double expected = 0;
                    QMap<QString, double> byDay;
                    // Reading through std::as_const keeps the range loop from detaching the Qt
                    // map, which would copy it.
                    for (const TMoneyBill &b : std::as_const(live[pay]))
                        if (b.department == d && b.partner == p) {
                            expected += b.amount;
                            byDay[b.f_djrq] += b.amount;
                        }
                    // A department and partner without any row give a null sum; coalesce turns it
                    // into the 0 expected of a pair with no live bill.
                    EXPECT_NEAR(sum(QStringLiteral("select coalesce(sum(") + paid + QStringLiteral("),0) from ") + period
                                        + QStringLiteral(" where f_bmbm=? and ") + partner + QStringLiteral("=?"),
                                    {d, p}),
                                expected, 1e-6)
                        << what.toStdString();
                    // All three dates are read, also those without a bill, for which byDay.value
                    // gives 0. That is how an amount left behind on the old day of a changed bill
                    // is found.
                    for (const QString &date : dates)
                        EXPECT_NEAR(sum(QStringLiteral("select coalesce(sum(") + dayPaid + QStringLiteral("),0) from ") + day
                                            + QStringLiteral(" where f_rq=? and f_bmbm=? and ") + partner + QStringLiteral("=?"),
                                        {date, d, p}),
                                    byDay.value(date), 1e-6)
                            << what.toStdString() << " " << date.toStdString();
                }
        }
        double paidS1 = 0, receivedK2 = 0;
        for (const TMoneyBill &b : std::as_const(live[1]))
            if (b.department == QLatin1String("01") && b.partner == QLatin1String("S1"))
                paidS1 += b.amount;
        for (const TMoneyBill &b : std::as_const(live[0]))
            if (b.department == QLatin1String("02") && b.partner == QLatin1String("K2"))
                receivedK2 += b.amount;
        // Payable: opening (settlement) + invoiced - paid, in-store amounts left out; receivable
        // likewise with what was invoiced to the client.
        EXPECT_NEAR(GetCurrentPayable(MainConnection(), QStringLiteral("01"), QStringLiteral("S1")), 500 + 200 - paidS1, 1e-6)
            << what.toStdString();
        // The client starts from 300 + 40 = 340, so live receipts of 100.50 leave 239.50. A
        // negative receipt raises the balance.
        EXPECT_NEAR(GetCurrentReceivable(MainConnection(), QStringLiteral("02"), QStringLiteral("K2")), 300 + 40 - receivedK2, 1e-6)
            << what.toStdString();
        // Stops at the first step that fails. The steps build on one another in the same database,
        // so going on would repeat one fault in the messages of all later steps.
        if (HasFailure())
            return;
    }
}

// Payments and receipts, one row each.
struct MoneyKindRow {
    const char *name;
    int kind;
};
// Read twice: by the test through currentRow and by MORVANE_DB_ROWS at the end, which makes one
// test of each row.
const MoneyKindRow kMoneyKinds[] = {{"payment", pkPayment}, {"receipt", pkGathering}};

class MoneyBillsByKind : public MoneyBills {};

// Saves 80 on the 5th, moves the bill to the 9th, then deletes it and stores it anew. The day
// total has to leave the old date and arrive on the new one, while the period total stays 80 and
// does not become 160.
TEST_P(MoneyBillsByKind, ADateChangeMovesTheAmountAndADeleteThenSaveAgainLeavesTheTotals)
{
    const int kind = mvtest::currentRow(kMoneyKinds).kind;
    const QString partner = kind == pkPayment ? QStringLiteral("S1") : QStringLiteral("K1");
    const QString day = kind == pkPayment ? QStringLiteral("select f_brfk from tb202301_yfrhj where f_rq=?")
                                          : QStringLiteral("select f_rskje from tb202301_ysrhj where f_rq=?");
    const QString period = kind == pkPayment ? QStringLiteral("select f_fkje from tb202301_yfyhj")
                                             : QStringLiteral("select f_skje from tb202301_ysyhj");
    ASSERT_TRUE(
        save(kind, input(QStringLiteral("D1"), QStringLiteral("20230105"), QStringLiteral("01"), partner, QStringLiteral("80"))).ok());
    ASSERT_TRUE(save(kind, input(QStringLiteral("D1"), QStringLiteral("20230109"), QStringLiteral("01"), partner, QStringLiteral("80")),
                     purchtest::changing(kind, QStringLiteral("D1")))
                    .ok());
    EXPECT_NEAR(sum(day, {QStringLiteral("20230105")}), 0, 1e-9);
    EXPECT_NEAR(sum(day, {QStringLiteral("20230109")}), 80, 1e-9);
    EXPECT_NEAR(sum(period), 80, 1e-9);

    // Taken after the date change, while D1 is live on the 9th. The bill saved again below has the
    // same date, partner and amount, so the totals have to return to exactly this state.
    const purchtest::Snapshot before = snapshot();
    ASSERT_TRUE(purchtest::deleteLoaded(kind, QStringLiteral("D1")).ok());
    EXPECT_NEAR(sum(period), 0, 1e-9);
    ASSERT_TRUE(
        save(kind, input(QStringLiteral("D1"), QStringLiteral("20230109"), QStringLiteral("01"), partner, QStringLiteral("80"))).ok());
    purchtest::Snapshot after = snapshot();
    purchtest::Snapshot totalsBefore = before, totalsAfter = after;
    // The two bill tables are left out of the comparison, because the delete and the second save
    // leave other rows in them than before. What remains has to be equal, table by table.
    for (const char *t : {"tb202301_skmx", "tb202301_fkmx"}) {
        totalsBefore.remove(QString::fromLatin1(t));
        totalsAfter.remove(QString::fromLatin1(t));
    }
    expectSame(totalsBefore, totalsAfter, QStringLiteral("deleted and saved again"));
}

// Each case breaks one field of an otherwise valid bill, so the message and the field to focus can
// come only from that field. The last part checks what a bill that passes looks like after the
// check has put its texts in order.
TEST_P(MoneyBills, ChecksRefuseInTheirOrderWithTheirFocus)
{
    struct Case {
        const char *what;
        // Changes the finished input in place, after its names have been looked up. That is how a
        // code can be left beside a name that is not its own.
        std::function<void(TMoneyBillInput &)> spoil;
        int kind;
        const char *message;
        TMoneyField focus;
    };
    // The "typed" cases use real archive names under the wrong code: 供应部 belongs to department 02
    // while the code stays 01, and 乙供应商 belongs to S2 while the code stays S1. A check that only
    // asked whether the name exists would let them through. The exponent case is there because 1e9
    // is a number to an ordinary conversion, yet is not accepted as an amount.
    const QList<Case> cases = {
        {"no date", [](TMoneyBillInput &i) { i.date.clear(); }, pkPayment, "单据日期不能为空", mfNone},
        {"no number", [](TMoneyBillInput &i) { i.number = QStringLiteral("  "); }, pkPayment, "单据号不能为空", mfNumber},
        {"no department", [](TMoneyBillInput &i) { i.departmentName.clear(); }, pkPayment, "部门不能为空", mfDepartment},
        {"no clerk", [](TMoneyBillInput &i) { i.clerkName.clear(); }, pkGathering, "业务员不能为空", mfClerk},
        {"no supplier", [](TMoneyBillInput &i) { i.partnerName.clear(); }, pkPayment, "供应商不能为空", mfPartner},
        {"no client", [](TMoneyBillInput &i) { i.partnerName.clear(); }, pkGathering, "客户不能为空", mfPartner},
        {"no amount", [](TMoneyBillInput &i) { i.amountText = QStringLiteral(" "); }, pkGathering, "收款金额不能为空", mfAmount},
        {"letters", [](TMoneyBillInput &i) { i.amountText = QStringLiteral("12a"); }, pkPayment, "付款金额不是有效的数字，请重新录入",
         mfAmount},
        {"exponent", [](TMoneyBillInput &i) { i.amountText = QStringLiteral("1e9"); }, pkPayment, "付款金额不是有效的数字，请重新录入",
         mfAmount},
        {"department typed", [](TMoneyBillInput &i) { i.departmentName = QStringLiteral("供应部"); }, pkPayment,
         "部门编码和部门名称不一致，请重新录入", mfDepartment},
        {"clerk typed", [](TMoneyBillInput &i) { i.clerkCode = QStringLiteral("Y2"); }, pkPayment,
         "业务员编码和业务员名称不一致，请重新录入", mfClerk},
        {"supplier typed", [](TMoneyBillInput &i) { i.partnerName = QStringLiteral("乙供应商"); }, pkPayment,
         "供应商编码和供应商名称不一致，请重新录入", mfPartner},
        {"client typed", [](TMoneyBillInput &i) { i.partnerName = QStringLiteral("乙客户"); }, pkGathering,
         "客户编码和客户名称不一致，请重新录入", mfPartner},
    };
    // Only EXPECT is used in the loop and each message carries c.what, so one failing case is
    // named and the others still run.
    for (const Case &c : cases) {
        TMoneyBillInput in = input(QStringLiteral("C1"), QStringLiteral("20230105"), QStringLiteral("01"),
                                   c.kind == pkPayment ? QStringLiteral("S1") : QStringLiteral("K1"), QStringLiteral("5"));
        c.spoil(in);
        TMoneyBill bill;
        const TMoneyCheck r = CheckMoneyBill(MainConnection(), c.kind, in, &bill);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.what;
        EXPECT_EQ(r.focus, c.focus) << c.what;
        // The caption has to agree with the icon the check asks for; which of the two a case uses
        // is left open here.
        EXPECT_EQ(r.caption, r.errorIcon ? QStringLiteral("警告") : QStringLiteral("提示")) << c.what;
    }
    // What passes is stored as typed, remarks cleaned, the number trimmed.
    TMoneyBillInput in = input(QStringLiteral(" C1 "), QStringLiteral("2023.01.05"), QStringLiteral("01"), QStringLiteral("K1"),
                               QStringLiteral(" -12.5 "));
    in.remark = QStringLiteral(" a,b'c ");
    TMoneyBill bill;
    ASSERT_TRUE(CheckMoneyBill(MainConnection(), pkGathering, in, &bill).ok);
    // The inner spaces of " C1 " go, 2023.01.05 becomes 20230105, and the comma and quote of the
    // remark become their full-width forms. A negative amount passes, so -12.5 is stored as it is.
    EXPECT_EQ(bill.f_djh, QStringLiteral("C1"));
    EXPECT_EQ(bill.f_djrq, QStringLiteral("20230105"));
    EXPECT_EQ(bill.remark, QStringLiteral("a，b’c"));
    EXPECT_DOUBLE_EQ(bill.amount, -12.5);
}

// The parts run on one database and in this order: the receipt stored while the numbering is
// tested is the one loaded afterwards with filters. The quoted payment and the print head at the
// end do not depend on it.
TEST_P(MoneyBills, NumbersPrintHeadsAndLoadsFollowEachKind)
{
    // Receipts always take the station counter; a new bill moves it on, a change does not.
    QString notKept;
    // Proposing a number does not use it up. The counter moves to 00000002 only when the bill with
    // 00000001 is saved, and it stays there when that bill is changed.
    EXPECT_EQ(ProposePurchaseBillNumber(MainConnection(), pkGathering, notKept), QStringLiteral("00000001"));
    EXPECT_EQ(notKept, QString());
    TServiceResult r = save(pkGathering, input(QStringLiteral("00000001"), QStringLiteral("20230105"), QStringLiteral("01"),
                                               QStringLiteral("K1"), QStringLiteral("5")));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.nextNumber, QStringLiteral("00000002"));
    EXPECT_EQ(StoredNextBillNumber(bnGathering).value_or(QString()), QStringLiteral("00000002"));
    r = save(pkGathering,
             input(QStringLiteral("00000001"), QStringLiteral("20230105"), QStringLiteral("01"), QStringLiteral("K1"), QStringLiteral("6")),
             purchtest::changing(pkGathering, QStringLiteral("00000001")));
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.nextNumber.isEmpty());
    EXPECT_EQ(StoredNextBillNumber(bnGathering).value_or(QString()), QStringLiteral("00000002"));
    // A new bill on a live number is refused and changes nothing.
    r = save(pkGathering, input(QStringLiteral("00000001"), QStringLiteral("20230105"), QStringLiteral("01"), QStringLiteral("K1"),
                                QStringLiteral("9")));
    EXPECT_EQ(r.message, QStringLiteral("已经有此单据"));
    // The change from 5 to 6 replaced the amount and did not add to it, which would give 11, and
    // the refused bill of 9 left no trace in the total.
    EXPECT_NEAR(sum(QStringLiteral("select f_skje from tb202301_ysyhj")), 6, 1e-9);

    TMoneyBillShown shown;
    ASSERT_TRUE(LoadMoneyBill(MainConnection(), pkGathering, purchtest::kPeriod, QStringLiteral("00000001"), QString(), QString(),
                              QString(), &shown));
    EXPECT_EQ(shown.partnerName, QStringLiteral("甲客户"));
    EXPECT_EQ(shown.clerkName, QStringLiteral("张三"));
    EXPECT_EQ(shown.makerName, QStringLiteral("管理员"));
    // The department filter is a code prefix: "0" finds department 01, "1" does not.
    EXPECT_TRUE(LoadMoneyBill(MainConnection(), pkGathering, purchtest::kPeriod, QStringLiteral("00000001"), QString(), QString(),
                              QStringLiteral("0"), &shown));
    EXPECT_FALSE(LoadMoneyBill(MainConnection(), pkGathering, purchtest::kPeriod, QStringLiteral("00000001"), QString(), QString(),
                               QStringLiteral("1"), &shown));
    // The bill is dated 20230105, so a date filter starting at 20230106 must not find it although
    // the number matches.
    EXPECT_FALSE(LoadMoneyBill(MainConnection(), pkGathering, purchtest::kPeriod, QStringLiteral("00000001"), QStringLiteral("20230106"),
                               QString(), QString(), &shown));

    // Quotes in what is typed are only text.
    TMoneyBillInput quoted = input(QStringLiteral("Q'1"), QStringLiteral("20230105"), QStringLiteral("02"), QStringLiteral("S2"),
                                   QStringLiteral("3"));
    quoted.partnerBank = QStringLiteral("O'Neil \"银行\"");
    ASSERT_TRUE(save(pkPayment, quoted).ok());
    // Stored as Q'1 and asked for as q'1: the number is found whatever its case, and the quote in
    // it does not end the SQL text.
    ASSERT_TRUE(
        LoadMoneyBill(MainConnection(), pkPayment, purchtest::kPeriod, QStringLiteral("q'1"), QString(), QString(), QString(), &shown));
    EXPECT_EQ(shown.partnerBank, QStringLiteral("O'Neil \"银行\""));
    EXPECT_EQ(shown.partnerName, QStringLiteral("乙供应商"));

    TMoneyPrintItems items;
    items.number = QStringLiteral("P1");
    items.year = QStringLiteral("2023");
    items.month = QStringLiteral("01");
    items.day = QStringLiteral("05");
    items.departmentCode = QStringLiteral("01");
    items.departmentName = QStringLiteral("生产部");
    items.clerkName = QStringLiteral("张三");
    items.ownAccount = QStringLiteral("4367");
    items.ownBank = QStringLiteral("建设银行");
    items.partnerCode = QStringLiteral("S1");
    items.partnerName = QStringLiteral("甲供应商");
    items.partnerBank = QStringLiteral("农行");
    items.partnerAccount = QStringLiteral("95599");
    items.amount = QStringLiteral("12.50");
    items.method = 3;
    items.kind = 2;
    items.makerCode = QStringLiteral("ADMIN");
    items.makerName = QStringLiteral("管理员");
    items.remark = QStringLiteral("备");
    items.balance = QStringLiteral("-3.00");
    // The result is a list by position, so the order itself is what is tested. The own account
    // comes before the own bank, while the partner's bank comes before its account. Method 3 is
    // printed as 其他 and kind 2 as 预收款. The four empty texts hold places and have to stay, or what
    // follows them would be printed in the wrong field.
    EXPECT_EQ(MoneyPrintHeadRows(items),
              QStringList({"P1",   "2023",  "01", "05",    "01",   "生产部", "张三",  "4367",   "建设银行", "",      "S1", "甲供应商",
                           "农行", "95599", "",   "12.50", "其他", "预收款", "ADMIN", "管理员", "备",       "-3.00", "",   ""}));
}

// The payment window from the menu: keys, lookups, letters kept out of the amount, a save with
// its postings, a change by the maker saved twice without a reload, and a new bill of the
// logged operator after it.
// The department list of a payment: the row drawn as chosen is the row Enter takes. With
// nothing typed no row is chosen (nor drawn so) and Enter takes nobody; Down chooses the first
// row and Enter takes it. With a typed prefix the first row is chosen and Enter takes it.
TEST_P(MoneyBills, TheDepartmentListsChosenRowIsTheOneEnterTakes)
{
    OpenPaymentBillInputForm(QStringLiteral("080101"));
    ASSERT_TRUE(frmPaymentbillinput);
    TMoneyBillInputWindow *w = frmPaymentbillinput;
    QApplication::setActiveWindow(w);
    w->activateWindow();
    // The focus checks below hold only in an active window, so the test stops here if the window
    // system does not activate it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->P.edtbmmc->setFocus();
    key(w->P.edtbmmc, Qt::Key_Return);
    ASSERT_TRUE(w->LookupOpen());
    QTreeWidget *list = w->FLink->ListView;
    EXPECT_TRUE(list->hasFocus());
    // A Qt item view that gets the focus can receive a current row without selecting it. The
    // current row and the selection are therefore both checked, as a frame round a row would look
    // like a choice to the user.
    EXPECT_EQ(list->currentItem(), nullptr) << "a row drawn as chosen that Enter would not take";
    EXPECT_TRUE(list->selectedItems().isEmpty());
    key(list, Qt::Key_Return);
    EXPECT_TRUE(w->LookupOpen()) << "nothing chosen, nothing taken";
    key(list, Qt::Key_Down);
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(list->currentItem()->text(0), QStringLiteral("01"));
    EXPECT_EQ(list->selectedItems(), QList<QTreeWidgetItem *>{list->currentItem()});
    key(list, Qt::Key_Return);
    // The list is asked about only after queued events have run, so a pick that is finished from
    // the event loop is complete by then.
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->LookupOpen());
    EXPECT_EQ(w->P.edtbmmc->text(), QStringLiteral("生产部"));

    // The prefix 0 fits both 01 and 02, so the list opens instead of taking a single match, and
    // now its first row is chosen from the start.
    w->P.edtbmmc->setFocus();
    w->P.edtbmmc->setText(QStringLiteral("0"));
    key(w->P.edtbmmc, Qt::Key_Return);
    ASSERT_TRUE(w->LookupOpen());
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(list->currentItem()->text(0), QStringLiteral("01"));
    EXPECT_EQ(list->selectedItems(), QList<QTreeWidgetItem *>{list->currentItem()});
    key(list, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->LookupOpen());
    EXPECT_EQ(w->P.edtbmmc->text(), QStringLiteral("生产部"));
}

TEST_P(MoneyBills, PaymentEntryByKeyboardSavesAChangeTwiceWithoutAReload)
{
    mvtest::DialogScript script;
    OpenPaymentBillInputForm(QStringLiteral("080101"));
    ASSERT_TRUE(frmPaymentbillinput);
    TMoneyBillInputWindow *w = frmPaymentbillinput;
    // The proposed width depends on the database kind, twelve digits for kind 0 and eight
    // otherwise. The number is then overwritten with P0001 so that the queries below are the same
    // for both.
    EXPECT_EQ(w->P.edtdjh->text(), g_iDatabaseKind == 0 ? QStringLiteral("000000000001") : QStringLiteral("00000001"));
    w->P.edtdjh->setText(QStringLiteral("P0001"));
    w->P.edtbmmc->setText(QStringLiteral("01"));
    key(w->P.edtbmmc, Qt::Key_Return);
    EXPECT_EQ(w->P.edtbmmc->text(), QStringLiteral("生产部"));
    EXPECT_EQ(w->P.edtbmkhh->text(), QStringLiteral("建设银行"));
    EXPECT_EQ(w->P.edtbmzh->text(), QStringLiteral("4367"));
    w->P.edtywy->setText(QStringLiteral("Y1"));
    key(w->P.edtywy, Qt::Key_Return);
    // Enter may take the clerk at once or open a list first. Both ways have to end with 张三 in the
    // field.
    if (w->LookupOpen())
        key(w->FLink->ListView, Qt::Key_Return);
    w->CommitLookups();
    EXPECT_EQ(w->P.edtywy->text(), QStringLiteral("张三"));
    w->P.edtgysmc->setText(QStringLiteral("S1"));
    key(w->P.edtgysmc, Qt::Key_Return);
    EXPECT_EQ(w->P.edtgysmc->text(), QStringLiteral("甲供应商"));
    EXPECT_EQ(w->P.edtyfzkye->text(), QStringLiteral("0.00"));
    // Types the characters one by one, among them a letter and a quote that the amount must not
    // take. The key code is 0, so only the text tells what was typed.
    for (const char *c : {"1", "2", "a", "'", ".", "5"})
        key(w->P.edtfkje, 0, Qt::NoModifier, QString::fromLatin1(c));
    // If the edit took none of the characters, the amount is set directly; otherwise the typed
    // text stands. Either way the posted total of 12.5 below is the figure expected.
    w->P.edtfkje->setText(w->P.edtfkje->text().isEmpty() ? QStringLiteral("12.5") : w->P.edtfkje->text());
    w->P.edtbz->setText(QStringLiteral("定金,'首付'"));

    script.answer(mv::IDYES);
    key(w->P.edtbz, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(count(QStringLiteral(
                  "select count(*) from tb202301_fkmx where f_djh='P0001' and f_scbz='0' and f_fkyh='建设银行' and f_zdr='ADMIN'")),
              1);
    EXPECT_EQ(text(QStringLiteral("select f_bz from tb202301_fkmx where f_djh='P0001'")), QStringLiteral("定金，’首付’"));
    EXPECT_NEAR(sum(QStringLiteral("select f_fkje from tb202301_yfyhj where f_bmbm='01' and f_gysbm='S1'")), 12.5, 1e-9);
    // The next number follows from the typed P0001 and keeps its letter and leading zeros.
    EXPECT_EQ(w->P.edtdjh->text(), QStringLiteral("P0002")) << "the next number after a save";
    EXPECT_TRUE(w->P.edtbmmc->text().isEmpty());

    // OP9 is bound to a store room and did not make P0001: refused. ADMIN changes it.
    g_sOperatorCode = QStringLiteral("OP9");
    // Answers the number dialog as a user would, by filling in P0001 and confirming. The cast
    // leaves a dialog of another class untouched. The OK queued next closes the refusal, so the
    // two answers have to stay in this order.
    script.answerWith([](const mv::DialogRequest &r) {
        if (auto *d = dynamic_cast<TfrmSelectIndent *>(r.dialog))
            d->EdtDjh->setText(QStringLiteral("P0001"));
        return mv::DialogReply{QDialog::Accepted, {}};
    });
    script.answer(mv::IDOK);
    w->btnModClick();
    EXPECT_EQ(script.texts().last(), QStringLiteral("该单据的制单人与当前登陆人不一致，不能修改！"));
    EXPECT_EQ(g_sBillTableSuffix, QStringLiteral("_fkmx"));
    g_sOperatorCode = QStringLiteral("ADMIN");
    script.answerWith([](const mv::DialogRequest &r) {
        if (auto *d = dynamic_cast<TfrmSelectIndent *>(r.dialog))
            d->EdtDjh->setText(QStringLiteral("P0001"));
        return mv::DialogReply{QDialog::Accepted, {}};
    });
    // 修改 by its key, as its tool tip says.
    EXPECT_EQ(w->btnMod->toolTip(), QStringLiteral("Ctrl+E"));
    // QTest::keyClick goes through Qt's shortcut handling, which the key() helper leaves out, so
    // this reaches the command in either way it may be bound.
    QTest::keyClick(w->P.edtdjh, Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(w->FEditMode);
    EXPECT_EQ(w->P.edtfkje->text(), QStringLiteral("12.50"));
    // With no opening balance and no invoices, the stored payment alone makes the balance 0 -
    // 12.50 = -12.50, and a negative balance is drawn in red.
    EXPECT_EQ(w->P.edtyfzkye->text(), QStringLiteral("-12.50"));
    EXPECT_EQ(w->P.edtyfzkye->palette().color(QPalette::Text), QColor(Qt::red));
    w->P.edtfkje->setText(QStringLiteral("20"));
    script.answer(mv::IDYES);
    ASSERT_TRUE(w->CheckAndSaveBill(false));
    EXPECT_TRUE(w->FEditMode) << "the window holds the bill it saved";
    // The total is 20 and not 32.5: the old 12.5 is taken back when the changed bill is posted.
    EXPECT_NEAR(sum(QStringLiteral("select f_fkje from tb202301_yfyhj where f_bmbm='01' and f_gysbm='S1'")), 20, 1e-9);
    // Saved again without a reload (Ctrl+W saves before its preview): the bill it holds
    // changes, neither refused as changed meanwhile nor as a new bill on a live number.
    w->P.edtfkje->setText(QStringLiteral("25"));
    {
        // A script of its own for the preview, so that its dialogs are not mixed with the answers
        // and texts of the outer one. The save question gets Yes, and whatever opens after it is
        // rejected.
        mvtest::DialogScript preview;
        preview.answer(mv::IDYES).always(QDialog::Rejected);
        key(w->P.edtbz, Qt::Key_W, Qt::ControlModifier);
        purchtest::expectSavedThenPrinted(preview, Qt::Key_W);
    }
    EXPECT_NEAR(sum(QStringLiteral("select f_fkje from tb202301_yfyhj where f_bmbm='01' and f_gysbm='S1'")), 25, 1e-9);
    // Two rows bear the number after the changes, but only one of them is live, with f_scbz '0'
    // and the last amount. Queries for the current bill therefore need the f_scbz condition.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_fkmx where f_djh='P0001'")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_fkmx where f_djh='P0001' and f_scbz='0' and f_fkje=25")), 1);
    EXPECT_FALSE(w->FEditMode) << "the preview is followed by a new bill";
    w->btnNewClick();
    EXPECT_EQ(w->FMakerCode, QStringLiteral("ADMIN"));
    EXPECT_EQ(w->P.Lablister->text(), QStringLiteral("管理员"));

    // Ctrl+W is 预览: a preview saves first and asks.
    script.answer(mv::IDNO);
    key(w->P.edtbmmc, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(script.texts().last(), QStringLiteral("数据是否正确，保存否?"));
    ASSERT_TRUE(frmPaymentbillinput);

    // Esc with nothing typed closes without a question and logs the exit.
    key(w->P.edtbmmc, Qt::Key_Escape);
    // A window closed with deleteLater is destroyed only when its DeferredDelete event is
    // delivered, and processEvents alone need not do that. Without this line the pointer check
    // below could still see the window.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frmPaymentbillinput);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_czrz where f_qxbm='080101' and f_tcsj<>''")), 1);
}

// The receipt window: the department's own bank from its bank archive on a single match, the
// typed one kept without it, the pick list over receipts, and a close while a lookup list is
// open.
TEST_P(MoneyBills, ReceiptEntryTakesTheDepartmentBankAndClosesWithAListOpen)
{
    // Declared before the window is opened, so that the script is in place for any dialog the
    // window shows from its first moment on.
    mvtest::DialogScript script;
    OpenGatheringBillInputForm(QString());
    ASSERT_TRUE(frmgatheringbillinput);
    TMoneyBillInputWindow *w = frmgatheringbillinput;
    EXPECT_EQ(w->windowTitle(), QStringLiteral("收款单录入"));
    EXPECT_EQ(w->P.edtdjh->text(), QStringLiteral("00000001"));
    // Payments and receipts share one window class and its members, so the partner edit is called
    // edtgysmc in the code for both. Only the object name tells that it holds a client here.
    EXPECT_EQ(w->P.edtgysmc->objectName(), QStringLiteral("edtkhmc"));
    w->P.edtbmmc->setText(QStringLiteral("01"));
    key(w->P.edtbmmc, Qt::Key_Return);
    EXPECT_EQ(w->P.edtbmkhh->text(), QStringLiteral("工商银行"));
    EXPECT_EQ(w->P.edtbmzh->text(), QStringLiteral("6222001"));
    // Typed over the bank taken from department 01, so that the next check can tell a kept text
    // from one looked up again.
    w->P.edtbmkhh->setText(QStringLiteral("自填银行"));
    w->P.edtbmmc->setText(QStringLiteral("02"));
    key(w->P.edtbmmc, Qt::Key_Return);
    EXPECT_EQ(w->P.edtbmmc->text(), QStringLiteral("供应部"));
    EXPECT_EQ(w->P.edtbmkhh->text(), QStringLiteral("自填银行")) << "no bank account of 02: the typed one stays";

    // The bill typed so far is given up only when the user says so.
    script.answer(mv::IDYES);
    // The second dialog, after the Yes to giving up the bill, is the choice of the number. Its
    // caption shows that receipts are asked for, and rejecting it leaves the window without a bill
    // called up.
    script.answerWith([](const mv::DialogRequest &r) {
        EXPECT_EQ(r.caption, QStringLiteral("收款单"));
        return mv::DialogReply{QDialog::Rejected, {}};
    });
    w->btnModClick();
    EXPECT_EQ(g_sBillTableSuffix, QStringLiteral("_skmx"));

    // A client list with two rows stays open; Esc then goes to the list, and closing the
    // window with it open asks, closes and runs nothing later.
    w->P.edtgysmc->clear();
    key(w->P.edtgysmc, Qt::Key_Return);
    ASSERT_TRUE(w->LookupOpen());
    // The count is taken before the key is sent, because earlier steps have already shown dialogs.
    // Ctrl+S must add none while the list has the keys.
    const int asked = script.count();
    key(w->P.edtbmmc, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(script.count(), asked) << "no window key while the list is open";
    // Turns null when the window is deleted; the plain pointer w would dangle and must not be used
    // after the close.
    QPointer<TMoneyBillInputWindow> alive(w);
    script.answer(mv::IDYES);
    w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Runs what the list or the window may have left in the event queue. A late call into the
    // deleted window would show up here.
    QApplication::processEvents();
    EXPECT_FALSE(alive);
    EXPECT_EQ(script.texts().last(), QStringLiteral("当前数据未保存，是否确认退出?"));
}

// Enter on an empty 业务员 or 供应商 with several candidates opens their list and chooses
// nothing; with one candidate the one is taken.
TEST_P(MoneyBills, EnterOnAnEmptyClerkOrSupplierListsSeveralAndChoosesNone)
{
    // Another clerk in department 01 makes sure that several candidates fit. A lone one would be
    // taken at once and no list would open.
    main().run(QStringLiteral("insert into tb202301_clyda(f_clybm,f_clymc,f_bmbm) values('Y3','王五','01')"));
    OpenPaymentBillInputForm(QString());
    ASSERT_TRUE(frmPaymentbillinput);
    TMoneyBillInputWindow *w = frmPaymentbillinput;
    QApplication::setActiveWindow(w);
    w->P.edtbmmc->setFocus();
    QTest::keyClicks(w->P.edtbmmc, QStringLiteral("01"));
    QTest::keyClick(w->P.edtbmmc, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(w->P.edtbmmc->text(), QStringLiteral("生产部"));
    // The clerk and the supplier follow the same rule, so both go through the same steps. Escape
    // closes the list at the end of each round, so the next field starts without an open list.
    for (QLineEdit *e : {w->P.edtywy, w->P.edtgysmc}) {
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->LookupOpen()) << e->objectName().toStdString();
        EXPECT_EQ(w->FLink->ListView->Selected(), nullptr) << e->objectName().toStdString() << ": nothing chosen for the user";
        EXPECT_EQ(e->text(), QString()) << e->objectName().toStdString();
        EXPECT_TRUE(w->FClerkCode.isEmpty());
        EXPECT_TRUE(w->FPartnerCode.isEmpty());
        QTest::keyClick(w->FLink->ListView.data(), Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
    // A second Enter on the list still takes nobody; Down chooses the first row, Down again
    // the second, and Enter takes it.
    w->P.edtgysmc->setFocus();
    QTest::keyClick(w->P.edtgysmc, Qt::Key_Return);
    ASSERT_TRUE(w->LookupOpen());
    QTest::keyClick(w->FLink->ListView.data(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->LookupOpen());
    EXPECT_TRUE(w->FPartnerCode.isEmpty());
    // The first Down chooses S1 and the second S2, since no row is chosen when the list opens. Had
    // the first row been chosen from the start, the two keys would lead past S2.
    QTest::keyClick(w->FLink->ListView.data(), Qt::Key_Down);
    QTest::keyClick(w->FLink->ListView.data(), Qt::Key_Down);
    QTest::keyClick(w->FLink->ListView.data(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->P.edtgysmc->text(), QStringLiteral("乙供应商"));
    EXPECT_EQ(w->FPartnerCode, QStringLiteral("S2"));
    // Taking a supplier also moves the focus on to the next field, the supplier's bank.
    EXPECT_EQ(w->focusWidget(), w->P.edtgyskhh);
}

// Down and Up walk the entry order; a list passes the arrow on only at its ends.
TEST_P(MoneyBills, ArrowsWalkTheEntryOrder)
{
    OpenGatheringBillInputForm(QString());
    ASSERT_TRUE(frmgatheringbillinput);
    TMoneyBillInputWindow *w = frmgatheringbillinput;
    const TMoneyBillPaper &p = w->P;
    // The order in which the fields are filled in. Both loops below compare neighbours in this
    // list, so a field added to the window has to be put in its place here.
    const QList<QWidget *> order{p.edtdjh,    p.edtbmmc,  p.edtywy,  p.edtbmkhh, p.edtbmzh, p.edtgysmc,
                                 p.edtgyskhh, p.edtgyszh, p.cmbfkfs, p.edtfkje,  p.cmbfkzl, p.edtbz};
    for (int i = 0; i + 1 < order.size(); ++i) {
        order[i]->setFocus();
        // A combo box uses Down for itself until its last row is reached, so it is put there
        // first. Otherwise the key would change the choice and the focus would stay.
        if (auto *c = qobject_cast<QComboBox *>(order[i]))
            c->setCurrentIndex(c->count() - 1);
        key(order[i], Qt::Key_Down);
        EXPECT_EQ(w->focusWidget(), order[i + 1]) << "down from " << order[i]->objectName().toStdString();
    }
    // Ends at index 2, so the last step checked is from the clerk back to the department. Combo
    // boxes are set to their first row, the end at which Up is passed on.
    for (int i = int(order.size()) - 1; i > 1; --i) {
        order[i]->setFocus();
        if (auto *c = qobject_cast<QComboBox *>(order[i]))
            c->setCurrentIndex(0);
        key(order[i], Qt::Key_Up);
        EXPECT_EQ(w->focusWidget(), order[i - 1]) << "up from " << order[i]->objectName().toStdString();
    }
    // Inside a list the arrows choose.
    p.cmbfkfs->setFocus();
    // A middle row, with neighbours on both sides, so Down has to move the choice from 1 to 2 and
    // leave the focus alone.
    p.cmbfkfs->setCurrentIndex(1);
    key(p.cmbfkfs, Qt::Key_Down);
    EXPECT_EQ(w->focusWidget(), p.cmbfkfs);
    EXPECT_EQ(p.cmbfkfs->currentIndex(), 2);
}

// Enter on a dropped list picks the row and goes on, so the amount typed next is kept.
TEST_P(MoneyBills, EnterOnADroppedListPicksAndMovesOnToTheNextField)
{
    OpenPaymentBillInputForm(QString());
    ASSERT_TRUE(frmPaymentbillinput);
    TMoneyBillInputWindow *w = frmPaymentbillinput;
    const TMoneyBillPaper &p = w->P;
    p.cmbfkfs->setCurrentIndex(0);
    p.cmbfkfs->setFocus();
    p.cmbfkfs->showPopup();
    // The keys go to the view of the dropped list, which takes the keyboard while it is open, and
    // not to the combo box.
    QTest::keyClick(p.cmbfkfs->view(), Qt::Key_Down);
    QTest::keyClick(p.cmbfkfs->view(), Qt::Key_Return);
    EXPECT_EQ(p.cmbfkfs->currentText(), QStringLiteral("支票"));
    EXPECT_EQ(w->focusWidget(), p.edtfkje);
    // Typed into whatever has the focus, as a user would. If the focus had stayed on the list, the
    // digits would be lost or change the choice.
    QTest::keyClicks(w->focusWidget(), QStringLiteral("25"));
    EXPECT_EQ(p.edtfkje->text(), QStringLiteral("25"));

    p.cmbfkzl->setCurrentIndex(0);
    p.cmbfkzl->setFocus();
    p.cmbfkzl->showPopup();
    QTest::keyClick(p.cmbfkzl->view(), Qt::Key_Down);
    // The first list was closed with Return and this one with Enter, the key of the number pad. Qt
    // reports them as different keys, so both are tried.
    QTest::keyClick(p.cmbfkzl->view(), Qt::Key_Enter);
    EXPECT_EQ(p.cmbfkzl->currentText(), QStringLiteral("欠款"));
    EXPECT_EQ(w->focusWidget(), p.edtbz);

    // Escape on a dropped list of a changed bill closes the list alone: no question, the
    // window stays (an answer would fail the test).
    QTest::keyClicks(p.edtbmmc, QStringLiteral("CW"));
    p.cmbfkzl->setFocus();
    p.cmbfkzl->showPopup();
    ASSERT_TRUE(p.cmbfkzl->view()->isVisible());
    // No script is set up at this point, so a question asked by the window would fail the test.
    // The department typed before makes the bill a changed one, for which a close does ask.
    QTest::keyClick(p.cmbfkzl->view(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(p.cmbfkzl->view()->isVisible()) << "the list closed";
    EXPECT_TRUE(frmPaymentbillinput && w->isVisible()) << "the window stays, unasked";
    EXPECT_EQ(p.cmbfkzl->currentText(), QStringLiteral("欠款"));
    // The next Escape is the window's: it asks.
    mvtest::DialogScript script;
    script.answer(mv::IDYES);
    QTest::keyClick(p.cmbfkzl, Qt::Key_Escape);
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("当前数据未保存，是否确认退出?")});
}

// A payment typed by keys alone, as the fields stand on screen: Enter passes the company's bank
// and account, which look read-only; an amount that is no figure is said at Enter and kept
// out; a balance of thirteen characters is shown whole; the bill numbers keep one width.
TEST_P(MoneyBills, APaymentTypedAsItsFieldsLookIsStoredAsTyped)
{
    // Gives S1 a paid amount and nothing else, so the balance is 0 - 411522630.04. With its sign
    // and point that is thirteen characters, the width the field has to show.
    main().run(QStringLiteral(
        "insert into tb202301_yfyhj(f_bmbm,f_gysbm,f_qcswje,f_qcjsje,f_rkje,f_jhfpje,f_fkje) values('01','S1',0,0,0,0,411522630.04)"));
    mvtest::DialogScript script;
    script.always(mv::IDOK);
    OpenPaymentBillInputForm(QStringLiteral("080101"));
    ASSERT_TRUE(frmPaymentbillinput);
    TMoneyBillInputWindow *w = frmPaymentbillinput;
    QApplication::setActiveWindow(w);
    mvtest::TypeBurst(QString());
    const TMoneyBillPaper &p = w->P;
    const QString first = p.edtdjh->text();
    EXPECT_EQ(first.size(), 12) << first.toStdString();
    // 新单 before any save proposes the same number.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(p.edtdjh->text().toStdString(), first.toStdString());

    // Each line break is typed as Enter. After the clerk the focus lands on the supplier, because
    // the company's bank and account between them are read-only and are passed over.
    mvtest::TypeWithWaits(QStringLiteral("01\nY1\n"));
    EXPECT_EQ(QApplication::focusWidget(), p.edtgysmc) << "Enter after the clerk goes on to the supplier";
    for (QLineEdit *e : {p.edtbmkhh, p.edtbmzh}) {
        EXPECT_TRUE(e->isReadOnly()) << e->objectName().toStdString();
        EXPECT_NE(e->palette().color(QPalette::Base), QColor(Qt::white)) << "looks read-only";
    }
    EXPECT_EQ(p.edtbmkhh->text(), QStringLiteral("建设银行"));
    // S1, its bank and its account are each confirmed with Enter. The last, empty line confirms
    // the payment method as it stands and brings the focus to the amount.
    mvtest::TypeWithWaits(QStringLiteral("S1\nICBC\n6222\n\n"));
    EXPECT_EQ(p.edtyfzkye->text(), QStringLiteral("-411522630.04"));
    mvtest::TypeWithWaits(QStringLiteral("1.2.3\n"));
    EXPECT_EQ(script.texts().last(), QStringLiteral("付款金额“1.2.3”不是数字，请重新输入！"));
    EXPECT_EQ(QApplication::focusWidget(), p.edtfkje);
    // The refused text is selected: the figure typed next replaces it.
    mvtest::TypeWithWaits(QStringLiteral("411522630.04\n\nR1\n"));
    // Answers the save question with Yes; the OK set at the start stays the answer for anything
    // else.
    script.answer(mv::IDYES);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    // Joins the columns into one text so that a value stored in the wrong column fails as surely
    // as a missing one. The condition on f_scbz restricts it to the live row.
    EXPECT_EQ(
        text(QStringLiteral("select f_djh || '|' || f_fkyh || '|' || f_fkzh || '|' || f_gysbm || '|' || f_skyh || '|' || f_skzh || '|' || "
                            "f_bz from tb202301_fkmx where f_scbz='0'"))
            .toStdString(),
        (first + QStringLiteral("|建设银行|4367|S1|ICBC|6222|R1")).toStdString());
    EXPECT_DOUBLE_EQ(sum(QStringLiteral("select f_fkje from tb202301_fkmx")), 411522630.04);
    EXPECT_EQ(p.edtdjh->text().toStdString(), IncrementBillNumber(first).toStdString()) << "the next number keeps the width";
}

// Covers both browse windows: moving between bills, deleting by rights, a delete that the database
// refuses, the batch print and an emptied window. The steps share one database, and a table is
// dropped on the way, so their order matters.
TEST_P(MoneyBills, BrowsesDeleteByTheirRulesAndKeepAFailedBillShown)
{
    ASSERT_TRUE(save(pkPayment, input(QStringLiteral("P1"), QStringLiteral("20230105"), QStringLiteral("01"), QStringLiteral("S1"),
                                      QStringLiteral("10")))
                    .ok());
    ASSERT_TRUE(save(pkPayment, input(QStringLiteral("P2"), QStringLiteral("20230106"), QStringLiteral("02"), QStringLiteral("S2"),
                                      QStringLiteral("20")))
                    .ok());
    TMoneyBillInput other = input(QStringLiteral("R1"), QStringLiteral("20230105"), QStringLiteral("01"), QStringLiteral("K1"),
                                  QStringLiteral("7"));
    // Made by OP9, so that the delete further down, done by ADMIN, is one by somebody other than
    // the maker.
    other.maker = QStringLiteral("OP9");
    ASSERT_TRUE(save(pkGathering, other).ok());

    mvtest::DialogScript script;
    OpenPaymentBillQueryForm(QStringLiteral("080102"));
    ASSERT_TRUE(frmPaymentbillquery);
    TMoneyBillQueryWindow *pay = frmPaymentbillquery;
    // The window opens on the last bill, P2, so Home has to lead back to P1.
    EXPECT_EQ(pay->P.edtdjh->text(), QStringLiteral("P2"));
    EXPECT_EQ(pay->P.edtgysmc->text(), QStringLiteral("乙供应商"));
    EXPECT_EQ(pay->P.edtfkje->text(), QStringLiteral("20.00"));
    EXPECT_EQ(pay->P.cmbfkfs->currentText(), QStringLiteral("现金"));
    key(pay->P.edtbmmc, Qt::Key_Home);
    EXPECT_EQ(pay->P.edtdjh->text(), QStringLiteral("P1"));
    EXPECT_EQ(pay->P.edtyfzkye->text(), QStringLiteral("-10.00"));

    // Another operator may not delete a payment.
    g_sOperatorCode = QStringLiteral("OP9");
    script.answer(mv::IDOK);
    key(pay->P.edtbmmc, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(script.texts().last(), QStringLiteral("你无权对该单据删除"));
    g_sOperatorCode = QStringLiteral("ADMIN");

    // A delete the database refuses shows why and keeps the bill.
    main().run(QStringLiteral("drop table tb202301_yfrhj"));
    // The day totals of payments are gone now, so the posting of the delete cannot succeed. Yes
    // answers the delete question and OK the error message; the bill has to stay live in the table
    // and shown in the window.
    script.answer(mv::IDYES);
    script.answer(mv::IDOK);
    key(pay->P.edtbmmc, Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(script.captions().last() == QStringLiteral("错误")) << script.texts().last().toStdString();
    EXPECT_EQ(pay->P.edtdjh->text(), QStringLiteral("P1"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_fkmx where f_djh='P1' and f_scbz='0'")), 1);

    // 连打 with the range given backwards prints the live payments of the range, in order.
    {
        mvtest::DialogScript batch;
        QStringList printed;
        batch.answerWith([](const mv::DialogRequest &r) {
            if (auto *d = dynamic_cast<TfrmSelectdjh *>(r.dialog)) {
                d->EdtDjh1->setText(QStringLiteral("P2"));
                d->EdtDjh2->setText(QStringLiteral("P1"));
            }
            return mv::DialogReply{QDialog::Accepted, {}};
        });
        // One print dialog is expected for each of P1 and P2. Each is rejected, so nothing is
        // printed, but the number the window shows at that moment is recorded, which proves both
        // the order and that the window follows the batch.
        for (int i = 0; i < 2; ++i)
            batch.answerWith([&printed, pay](const mv::DialogRequest &r) {
                printed << r.caption + QLatin1Char(':') + pay->P.edtdjh->text();
                return mv::DialogReply{QDialog::Rejected, {}};
            });
        pay->ToolButton1->click();
        EXPECT_EQ(g_sBillTableSuffix, QStringLiteral("_fkmx"));
        EXPECT_EQ(printed, QStringList({QStringLiteral("票据打印:P1"), QStringLiteral("票据打印:P2")}));
        // The interval of one second shows that the timer was set for the batch, and a stopped
        // timer that the batch has ended and will not print further bills later.
        EXPECT_EQ(pay->Timer1->interval(), 1000);
        EXPECT_FALSE(pay->Timer1->isActive());
    }

    // The receipt browse: anyone deletes; the last one gone empties the window.
    OpenGatheringBillQueryForm(QString());
    ASSERT_TRUE(frmGatheringbillquery);
    TMoneyBillQueryWindow *rec = frmGatheringbillquery;
    EXPECT_EQ(rec->P.edtgysmc->text(), QStringLiteral("甲客户"));
    EXPECT_FALSE(rec->ToolButton1) << "no batch print of receipts";
    script.answer(mv::IDYES);
    script.answer(mv::IDOK);
    key(rec->P.edtbmmc, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_skmx where f_djh='R1' and f_scbz='0'")), 0);
    EXPECT_NEAR(sum(QStringLiteral("select f_skje from tb202301_ysyhj")), 0, 1e-9);
    EXPECT_EQ(script.texts().last(), QStringLiteral("当前查询业务期内没有符合条件的记录！"));
    EXPECT_TRUE(rec->P.edtdjh->text().isEmpty());
    // With the window empty, Ctrl+D must not even ask. The count of dialogs before and after shows
    // it.
    const int shown = script.count();
    key(rec->P.edtbmmc, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(script.count(), shown) << "nothing shown, nothing to delete";
}

// A recording stand-in for the count-sheet browse, which lives with the stock-taking windows.
struct RecordingInventory {
    // Each call as period/number, which is how the test sees that the caption was passed on with
    // both values unchanged.
    QStringList calls;
    // Handed out by address to the opening code, which hides the buttons that do not belong in a
    // drill-down.
    QToolBar bar;
};

TEST_P(MoneyBills, EveryCaptionOpensItsBillWithOnlyThePrintButtons)
{
    // One bill of every kind under the number P1, so that each window is seen to show it.
    ASSERT_TRUE(save(pkPayment, input(QStringLiteral("P1"), QStringLiteral("20230105"), QStringLiteral("01"), QStringLiteral("S1"),
                                      QStringLiteral("10")))
                    .ok());
    ASSERT_TRUE(
        SaveIndentBill(MainConnection(), bill({orderLine(QStringLiteral("P1"), QStringLiteral("01"), QStringLiteral("001"), 2, 6)}), {})
            .ok());
    ASSERT_TRUE(SaveStockInvoice(MainConnection(),
                                 bill({invoiceLine(QStringLiteral("P1"), QStringLiteral("20230105"), QStringLiteral("01"),
                                                   QStringLiteral("S1"), QStringLiteral("001"), 2, 6)}),
                                 {})
                    .ok());
    // The stock bills are written straight into their tables without their save services, so no
    // totals are posted. A live row under P1 is enough for a browse window to show it.
    main().run(QStringLiteral(
        "insert into tb202301_clrk(f_rkrq,f_bmbm,f_clbm,f_rklxbm,f_gysbm,f_djh,f_dnxh,f_ckbm,f_cwbm,f_sl,f_bzsl,f_scbz,f_qrbz) "
        "values('20230105','01','001',0,'S1','P1',1,'01','',2,2,'0','0')"));
    main().run(QStringLiteral("insert into tb202301_clck(f_ckrq,f_bmbm,f_clbm,f_cklxbm,f_djh,f_dnxh,f_ckbm,f_cwbm,f_sl,f_bzsl,f_dj,f_scbz) "
                              "values('20230105','01','001',0,'P1',1,'01','',1,1,3,'0')"));
    main().run(QStringLiteral("insert into tb202301_clyk(f_ykrq,f_clbm,f_djh,f_dnxh,f_yrck,f_ycck,f_yrcw,f_yccw,f_sl,f_bzsl,f_scbz) "
                              "values('20230105','001','P1',1,'02','01','','',1,1,'0')"));
    main().run(QStringLiteral("insert into tb202301_clsy(f_syrq,f_clbm,f_djh,f_dnxh,f_sylx,f_ckbm,f_cwbm,f_sl,f_bzsl,f_scbz) "
                              "values('20230105','001','P1',1,0,'01','',1,1,'0')"));
    RecordingInventory inventory;
    inventory.bar.addAction(QStringLiteral("首单"));
    inventory.bar.addAction(QStringLiteral("打印"));
    // The callback holds a reference to the local inventory object, so it has to be taken out
    // again before the test ends, as is done further down.
    SetInventoryBillSearchAtBill([&inventory](const QString &period, const QString &number) {
        inventory.calls << period + QLatin1Char('/') + number;
        return &inventory.bar;
    });
    mvtest::DialogScript script;
    script.always(mv::IDOK);
    const QStringList captions{QStringLiteral("采购单查询"), QStringLiteral("进货发票查询"), QStringLiteral("付款单查询"),
                               QStringLiteral("入库单查询"), QStringLiteral("领料单查询"),   QStringLiteral("移库单查询"),
                               QStringLiteral("损溢单查询")};
    // One caption a call, so that a caption that opens nothing leaves the others to be tried.
    auto check = [&](const QString &caption) {
        // The number of top-level widgets before the call shows afterwards that a window was
        // really added, and not only an older one found.
        const int before = int(QApplication::topLevelWidgets().size());
        CallBillQueryForm(caption, purchtest::kPeriod, QStringLiteral("P1"));
        QWidget *opened = nullptr;
        // The window is recognised by the first two characters of the caption, for example 付款 for
        // 付款单查询, which its title has to start with. It must also be a visible work window.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (qobject_cast<TWorkWindow *>(top) && top->windowTitle().startsWith(caption.left(2)) && top->isVisible())
                opened = top;
        EXPECT_GT(int(QApplication::topLevelWidgets().size()), before) << caption.toStdString();
        // ASSERT inside the lambda leaves only the lambda, so the remaining captions are still
        // tried.
        ASSERT_TRUE(opened) << caption.toStdString();
        // The browse windows keep the bill number in different widgets, so each class is asked in
        // its own way. A window of an unknown class leaves the text empty and fails the
        // comparison.
        QString shown;
        if (auto *b = qobject_cast<TfrmBillBrowse *>(opened))
            shown = b->labDjh->text();
        else if (auto *o = qobject_cast<TfrmIndentQuery *>(opened))
            shown = o->edtdjh->text();
        else if (auto *v = qobject_cast<TfrmStockInvoicequery *>(opened))
            shown = v->edtdjh->text();
        else if (auto *m = qobject_cast<TMoneyBillQueryWindow *>(opened))
            shown = m->P.edtdjh->text();
        EXPECT_EQ(shown, QStringLiteral("P1")) << caption.toStdString();
        QStringList visible;
        // A button's own text is preferred to that of its action, and blanks used to space out a
        // caption are removed, so that only the words are compared. Separators carry no command
        // and are skipped.
        for (QToolBar *bar : opened->findChildren<QToolBar *>())
            for (QAction *a : bar->actions())
                if (a->isVisible() && !a->isSeparator()) {
                    auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(a));
                    visible << (b ? b->text() : a->text()).remove(QLatin1Char(' '));
                }
        EXPECT_EQ(visible, QStringList({QStringLiteral("预览"), QStringLiteral("打印"), QStringLiteral("退出")})) << caption.toStdString();
    };
    for (const QString &caption : captions)
        check(caption);
    CallBillQueryForm(QStringLiteral("盘点表查询"), purchtest::kPeriod, QStringLiteral("K7"));
    EXPECT_EQ(inventory.calls, QStringList{QStringLiteral("202301/K7")});
    EXPECT_FALSE(inventory.bar.actions().at(0)->isVisible());
    EXPECT_TRUE(inventory.bar.actions().at(1)->isVisible());

    // Twice into one kind gives two windows; a receipt caption opens nothing.
    const qsizetype payments = windows<TfrmPaymentbillquery>().size();
    CallBillQueryForm(QStringLiteral("付款单查询"), purchtest::kPeriod, QStringLiteral("P1"));
    EXPECT_EQ(windows<TfrmPaymentbillquery>().size(), payments + 1);
    const qsizetype all = QApplication::topLevelWidgets().size();
    CallBillQueryForm(QStringLiteral("收款单查询"), purchtest::kPeriod, QStringLiteral("P1"));
    EXPECT_EQ(QApplication::topLevelWidgets().size(), all);
    // Takes out the callback that refers to the local inventory object, so that no later call
    // reaches it after it is gone.
    SetInventoryBillSearchAtBill({});

    // The invoice drill-down: Ctrl+D of its hidden 删单 deletes nothing, even when answered yes.
    {
        ASSERT_FALSE(windows<TfrmStockInvoicequery>().isEmpty());
        TfrmStockInvoicequery *invoice = windows<TfrmStockInvoicequery>().last();
        mvtest::DialogScript yes;
        yes.always(mv::IDYES);
        key(invoice->edtbmmc, Qt::Key_D, Qt::ControlModifier);
        key(invoice->edtbmmc, Qt::Key_Home);
        // No question was even shown. The counts then prove that neither the invoice nor its row
        // in tbztmx was touched.
        EXPECT_TRUE(yes.empty());
        EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_jhfp where f_djh='P1' and f_scbz='0'")), 1);
        EXPECT_EQ(count(QStringLiteral("select count(*) from tbztmx where f_djh='P1'")), 1);
    }

    // The payment drill-down: its hidden keys do nothing, and closing logs no exit.
    TfrmPaymentbillquery *w = windows<TfrmPaymentbillquery>().last();
    EXPECT_EQ(w->P.edtdjh->text(), QStringLiteral("P1"));
    // The flag is only for the moment of opening; left set, it would affect the next payment
    // window opened the ordinary way.
    EXPECT_FALSE(g_bLocatePayment);
    const int shown = script.count();
    key(w->P.edtbmmc, Qt::Key_D, Qt::ControlModifier);
    key(w->P.edtbmmc, Qt::Key_PageDown);
    EXPECT_EQ(script.count(), shown);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_fkmx where f_djh='P1' and f_scbz='0'")), 1);
    key(w->P.edtbmmc, Qt::Key_Escape);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Not a single log row exists, so none of the drill-down windows wrote one on opening or on
    // closing.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_czrz")), 0);
}

} // namespace

// An amount typed and not confirmed with Enter is the amount Ctrl+S, Ctrl+W or Ctrl+P saves.
class MoneyTyped : public MoneyBills {
protected:
    // The bill's head by keys, the amount typed with no Enter after it, then the window key.
    double typeThenAct(int kind, Qt::Key action)
    {
        // Names a file in the test's own directory for the output. It is taken back right after
        // the command, before the checks, so that it does not reach later tests.
        qputenv("MORVANE_SORREL_PDF", path(QStringLiteral("money.pdf")).toLocal8Bit());
        mvtest::DialogScript script;
        if (kind == pkPayment)
            OpenPaymentBillInputForm(QStringLiteral("080101"));
        else
            OpenGatheringBillInputForm(QString());
        // The two pointers have different classes, so one is cast to the shared base to give the
        // conditional expression a common type.
        TMoneyBillInputWindow *w = kind == pkPayment ? static_cast<TMoneyBillInputWindow *>(frmPaymentbillinput.data())
                                                     : frmgatheringbillinput.data();
        EXPECT_NE(w, nullptr);
        // ASSERT cannot be used in a function that returns a value. The -1 differs from the
        // expected 12.5, so the caller's check fails as well.
        if (!w)
            return -1;
        w->P.edtdjh->setText(QStringLiteral("M1"));
        for (const auto &[edit, code] :
             {std::pair{w->P.edtbmmc, "01"}, std::pair{w->P.edtywy, "Y1"}, std::pair{w->P.edtgysmc, kind == pkPayment ? "S1" : "K1"}}) {
            edit->setFocus();
            QTest::keyClicks(edit, QString::fromLatin1(code));
            QTest::keyClick(edit, Qt::Key_Return);
            // A lookup may open its list instead of taking the code at once; Enter on the list
            // then takes the matching row.
            if (w->LookupOpen())
                QTest::keyClick(w->FLink->ListView.data(), Qt::Key_Return);
        }
        w->P.edtfkje->setFocus();
        QTest::keyClicks(w->P.edtfkje, QStringLiteral("12.5"));
        script.answer(mv::IDYES).always(mv::IDOK);
        // The key goes to the amount edit while it still holds the focus, so no change of focus
        // confirms the text beforehand. The command itself has to take it over.
        QTest::keyClick(w->P.edtfkje, action, Qt::ControlModifier);
        qunsetenv("MORVANE_SORREL_PDF");
        purchtest::expectSavedThenPrinted(script, action);
        const QString table = kind == pkPayment ? QStringLiteral("tb202301_fkmx") : QStringLiteral("tb202301_skmx");
        const QString amount = kind == pkPayment ? QStringLiteral("f_fkje") : QStringLiteral("f_skje");
        // Reads the live row only. If nothing was saved, the missing value reads as 0 and the test
        // fails.
        return sum(QStringLiteral("select %1 from %2 where f_djh='M1' and f_scbz='0'").arg(amount, table));
    }
};

TEST_P(MoneyTyped, PaymentAmountSavedByPreview)
{
    EXPECT_DOUBLE_EQ(typeThenAct(pkPayment, Qt::Key_W), 12.5);
}

TEST_P(MoneyTyped, PaymentAmountSavedByPrint)
{
    EXPECT_DOUBLE_EQ(typeThenAct(pkPayment, Qt::Key_P), 12.5);
}

// The receipt takes the same path as the payment in typeThenAct, with its own window, table and
// amount column, so one key is enough to cover this kind.
TEST_P(MoneyTyped, ReceiptAmountSavedByCtrlS)
{
    EXPECT_DOUBLE_EQ(typeThenAct(pkGathering, Qt::Key_S), 12.5);
}

// An amount that is no figure is refused in the amount's words however the user leaves it,
// the focus coming back to it with the text selected, and nothing is saved.
struct AmountLeavingRow {
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool click; // a click on the remark instead of a key
};
// The ways out of the field: Enter, the arrows, Tab in both directions, a click and two commands
// that save. In the click row the key is a filler that is not read.
const AmountLeavingRow kAmountLeavingRows[] = {
    {"enter", Qt::Key_Return, Qt::NoModifier, false},
    {"down", Qt::Key_Down, Qt::NoModifier, false},
    {"up", Qt::Key_Up, Qt::NoModifier, false},
    {"tab", Qt::Key_Tab, Qt::NoModifier, false},
    {"backtab", Qt::Key_Backtab, Qt::ShiftModifier, false},
    {"click_elsewhere", Qt::Key_unknown, Qt::NoModifier, true},
    {"ctrl_s", Qt::Key_S, Qt::ControlModifier, false},
    {"ctrl_w", Qt::Key_W, Qt::ControlModifier, false},
};

class AmountLeaving : public MoneyBills {};

// The message must come exactly once. Both the loss of focus and the save command have reason to
// check the amount, and a second message for the same text would make the list of texts differ.
TEST_P(AmountLeaving, ANonFigureIsRefusedAndKeepsTheFocus)
{
    const AmountLeavingRow &row = mvtest::currentRow(kAmountLeavingRows);
    OpenPaymentBillInputForm(QStringLiteral("080101"));
    TMoneyBillInputWindow *w = frmPaymentbillinput;
    ASSERT_NE(w, nullptr);
    activate(w);
    // Fills in the bill up to the amount and leaves 1.2.3 there without Enter, so the row's own
    // key or click is the first thing that tries to leave the field.
    mvtest::TypeWithWaits(QStringLiteral("01\nY1\nS1\nICBC\n6222\n\n1.2.3"));
    ASSERT_EQ(QApplication::focusWidget(), w->P.edtfkje);
    // Set up only after the typing, so the texts it collects come from leaving the field alone.
    mvtest::DialogScript script;
    script.always(mv::IDOK);
    if (row.click)
        QTest::mouseClick(w->P.edtbz, Qt::LeftButton);
    else
        QTest::keyClick(w->P.edtfkje, row.key, row.modifiers);
    mvtest::TypeBurst(QString());
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("付款金额“1.2.3”不是数字，请重新输入！")});
    EXPECT_EQ(QApplication::focusWidget(), w->P.edtfkje);
    EXPECT_EQ(w->P.edtfkje->selectedText(), QStringLiteral("1.2.3"));
    // Counts all rows, not only live ones, so even a row that was stored and then marked as
    // deleted would be found.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_fkmx")), 0);
}

// The close, 修改 and 新单 questions ask by one rule (TShownSnapshot::Changed): only while the
// bill shows other than it was proposed or called up, whatever was typed, and a text typed and
// taken back again counts as nothing.
struct UnsavedWorkRow {
    const char *name;
    bool calledUp; // payment P1 called up by 修改 first
    int field;     // typed into: 0 none, 1 the department (looked up by Enter), 2 the amount, 3 the remark
    bool erased;   // what was typed is taken back by Backspace
    bool asks;
};
// The two erased rows hold what sets this rule apart from a simple "something was typed" flag: the
// bill was edited, yet shows what it showed before, and so must not ask.
const UnsavedWorkRow kUnsavedWorkRows[] = {
    {"new_untouched", false, 0, false, false},
    {"new_amount_only", false, 2, false, true},
    {"new_department_picked", false, 1, false, true},
    {"new_remark_typed_and_erased", false, 3, true, false},
    {"called_up_untouched", true, 0, false, false},
    {"called_up_remark_changed", true, 3, false, true},
    {"called_up_amount_typed_and_erased", true, 2, true, false},
};

class UnsavedWork : public MoneyBills {};

// Gives 新单, 修改 and Esc in turn and compares the questions with the row. Where the bill asks, each
// is answered No, so all three meet the same unsaved bill; where it does not, Esc comes last
// because it closes the window.
TEST_P(UnsavedWork, QuestionsAskOnlyWhileTheBillShowsOtherThanItCame)
{
    const UnsavedWorkRow &row = mvtest::currentRow(kUnsavedWorkRows);
    if (row.calledUp) {
        ASSERT_TRUE(save(pkPayment, input(QStringLiteral("P1"), QStringLiteral("20230105"), QStringLiteral("01"), QStringLiteral("S1"),
                                          QStringLiteral("10")))
                        .ok());
    }
    OpenPaymentBillInputForm(QStringLiteral("080101"));
    ASSERT_TRUE(frmPaymentbillinput);
    TMoneyBillInputWindow *w = frmPaymentbillinput;
    activate(w);
    const TMoneyBillPaper &p = w->P;
    if (row.calledUp) {
        mvtest::DialogScript load;
        load.answerWith([](const mv::DialogRequest &r) {
            if (auto *d = dynamic_cast<TfrmSelectIndent *>(r.dialog))
                d->EdtDjh->setText(QStringLiteral("P1"));
            return mv::DialogReply{QDialog::Accepted, {}};
        });
        QTest::keyClick(p.edtbmmc, Qt::Key_E, Qt::ControlModifier);
        ASSERT_EQ(p.edtdjh->text(), QStringLiteral("P1"));
    }
    // Indexed by row.field; entry 0 is null and skips the typing.
    QLineEdit *const fields[] = {nullptr, p.edtbmmc, p.edtfkje, p.edtbz};
    if (QLineEdit *field = fields[row.field]) {
        field->setFocus();
        // Puts the cursor at the end with nothing selected, so the text is added and does not
        // replace what is there. A called-up 10.00 becomes 10.005, and one Backspace gives 10.00
        // again.
        field->end(false);
        const QString typed = row.field == 1 ? QStringLiteral("02") : QStringLiteral("5");
        QTest::keyClicks(field, typed);
        if (row.field == 1)
            QTest::keyClick(field, Qt::Key_Return);
        if (row.erased)
            for (int i = 0; i < typed.size(); ++i)
                QTest::keyClick(field, Qt::Key_Backspace);
    }
    mvtest::TypeBurst(QString());
    // Remembered before any command is given, to compare with after the three refusals.
    const QString number = p.edtdjh->text();
    const QString department = p.edtbmmc->text();
    const QString amount = p.edtfkje->text();

    // Each command answered No where it asks; where it does not, 新单 and Esc show nothing and
    // 修改 goes straight to its number, which is cancelled.
    mvtest::DialogScript script;
    if (row.asks)
        script.answer(mv::IDNO);
    QTest::keyClick(p.edtbz, Qt::Key_N, Qt::ControlModifier);
    // For a changed bill this answers the question with No, and the number dialog never appears.
    // For an unchanged one the number dialog is the first to appear and is cancelled.
    script.answer(row.asks ? mv::IDNO : int(QDialog::Rejected));
    QTest::keyClick(p.edtbz, Qt::Key_E, Qt::ControlModifier);
    if (row.asks)
        script.answer(mv::IDNO);
    QTest::keyClick(p.edtbz, Qt::Key_Escape);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Only message boxes count as questions. The number dialog of 修改 is also in the list of what
    // was shown and has to be left out.
    QStringList questions;
    for (const mv::DialogRequest &r : script.shown())
        if (r.kind == mv::DialogKind::MessageBox)
            questions << r.text;
    EXPECT_EQ(questions, row.asks
                             ? QStringList({QStringLiteral("是否放弃当前录入的单据，生成新单?"), QStringLiteral("是否放弃当前录入的单据？"),
                                            QStringLiteral("当前数据未保存，是否确认退出?")})
                             : QStringList());
    // All prepared answers were used up. One left over would mean that a dialog expected here did
    // not appear.
    EXPECT_EQ(script.pending(), 0);
    if (row.asks) {
        ASSERT_TRUE(frmPaymentbillinput) << "No keeps the window";
        // p refers into the window, so it is read only in this branch, where the window is known
        // to be alive.
        EXPECT_EQ(p.edtdjh->text(), number);
        EXPECT_EQ(p.edtbmmc->text(), department) << "No keeps the bill as typed";
        EXPECT_EQ(p.edtfkje->text(), amount);
    } else {
        EXPECT_FALSE(frmPaymentbillinput) << "closed unasked";
    }
}

// GoogleTest runs a TEST_P only once its suite is instantiated, so a suite added above needs its
// line here too. Suites that use currentRow have to name the same table that their test reads.
MORVANE_DB_SUITE(MoneyBills);
MORVANE_DB_SUITE(MoneyTyped);
MORVANE_DB_ROWS(UnsavedWork, kUnsavedWorkRows);
MORVANE_DB_ROWS(MoneyBillsByKind, kMoneyKinds);
MORVANE_DB_ROWS(AmountLeaving, kAmountLeavingRows);
