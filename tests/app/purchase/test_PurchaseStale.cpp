// Two desktops on one stored purchase order, invoice, payment or receipt: what one desktop
// loaded is never saved over, or deleted, once the other has deleted, changed, ticked off or
// taken the bill meanwhile; what a desktop saved it saves again without a reload. And a
// database that cannot take a save or a delete says why in the words of its failure.
#include "PurchaseTestSupport.h"

#include "MDIInput_new.h"
#include "frm_MoneyBillInput.h"
#include "frm_SelectIndent.h"
#include "fun_BillLedger.h"
#include "fun_InStore.h"
#include "fun_MoneyBills.h"
#include "fun_PurchaseLoad.h"
#include "fun_UnitOfWork.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlQuery>
#include <optional>

using purchtest::PurchaseDbTest;

namespace {

const QString kNumber = QStringLiteral("B1");

// The stored bill of every test, in versions that differ in every figure that posts.
class StaleDbTest : public PurchaseDbTest {
protected:
    static TServiceResult saveVersion(int kind, int version, const TPurchaseEditState &edit)
    {
        const bool odd = version % 2 == 1;
        const QString date = QStringLiteral("202301%1").arg(10 + version);
        const QString department = odd ? QStringLiteral("01") : QStringLiteral("02");
        switch (kind) {
        case pkIndent:
            return SaveIndentBill(MainConnection(),
                                  bill({orderLine(kNumber, QStringLiteral("01"), QStringLiteral("001"), version, 10.0 * version),
                                        orderLine(kNumber, QStringLiteral("01"), QStringLiteral("002"), 1, 5)}),
                                  edit);
        case pkInvoice:
            return SaveStockInvoice(MainConnection(),
                                    bill({invoiceLine(kNumber, date, department, odd ? QStringLiteral("S1") : QStringLiteral("S2"),
                                                      QStringLiteral("001"), version, 100.0 * version),
                                          invoiceLine(kNumber, date, department, odd ? QStringLiteral("S1") : QStringLiteral("S2"),
                                                      QStringLiteral("002"), 1, 7)}),
                                    edit);
        default: {
            const QString partner = kind == pkPayment ? (odd ? QStringLiteral("S1") : QStringLiteral("S2"))
                                                      : (odd ? QStringLiteral("K1") : QStringLiteral("K2"));
            return SaveMoneyBill(MainConnection(), kind, money(kNumber, date, department, partner, 100.0 * version), edit);
        }
        }
    }
    // The stamp the entry windows' loader hands out with the bill; empty when there is none.
    static QByteArray load(int kind)
    {
        QByteArray stamp;
        TInStoreRecords lines;
        TMoneyBillShown shown;
        bool found = false;
        if (kind == pkIndent)
            found = LoadIndentLines(MainConnection(), g_sCurPeriod, kNumber, QString(), QString(), QString(), &lines, &stamp);
        else if (kind == pkInvoice)
            found = LoadInvoiceLines(MainConnection(), g_sCurPeriod, kNumber, QString(), QString(), QString(), &lines, &stamp);
        else if ((found = LoadMoneyBill(MainConnection(), kind, g_sCurPeriod, kNumber, QString(), QString(), QString(), &shown)))
            stamp = shown.stamp;
        return found ? stamp : QByteArray();
    }
    static TPurchaseEditState changing(const QByteArray &stamp) { return {true, kNumber, stamp}; }

    // Every payable, receivable and in-transit figure equals a recount of the live bills.
    void expectTotalsMatchRecount(const QString &when)
    {
        struct Recount {
            const char *what;
            const char *stored;  // key, key, figure
            const char *recount; // the same from the live bills
            bool everyKey;       // a recounted key needs its stored row (else only stored rows are checked)
        };
        static const Recount recounts[] = {
            {"invoiced", "select f_bmbm, f_gysbm, f_jhfpje from tb202301_yfyhj",
             "select f_bmbm, f_gysbm, sum(f_je)+sum(f_jxsj) from tb202301_jhfp where f_scbz='0' group by f_bmbm, f_gysbm", true},
            {"invoiced by day", "select f_rq || f_bmbm, f_gysbm, f_brfpje from tb202301_yfrhj",
             "select f_djrq || f_bmbm, f_gysbm, sum(f_je)+sum(f_jxsj) from tb202301_jhfp where f_scbz='0' group by f_djrq, f_bmbm, f_gysbm",
             true},
            {"paid", "select f_bmbm, f_gysbm, f_fkje from tb202301_yfyhj",
             "select f_fkbm, f_gysbm, sum(f_fkje) from tb202301_fkmx where f_scbz='0' group by f_fkbm, f_gysbm", true},
            {"paid by day", "select f_rq || f_bmbm, f_gysbm, f_brfk from tb202301_yfrhj",
             "select f_djrq || f_fkbm, f_gysbm, sum(f_fkje) from tb202301_fkmx where f_scbz='0' group by f_djrq, f_fkbm, f_gysbm", true},
            {"received", "select f_bmbm, f_khbm, f_skje from tb202301_ysyhj",
             "select f_skbm, f_khbm, sum(f_skje) from tb202301_skmx where f_scbz='0' group by f_skbm, f_khbm", true},
            {"received by day", "select f_rq || f_bmbm, f_khbm, f_rskje from tb202301_ysrhj",
             "select f_djrq || f_skbm, f_khbm, sum(f_skje) from tb202301_skmx where f_scbz='0' group by f_djrq, f_skbm, f_khbm", true},
            // A ticked-off invoice has left the goods in transit for good.
            {"in transit", "select f_djh, f_gysbm, f_gjje from tbztmx",
             "select f_djh, f_gysbm, sum(f_je) from tb202301_jhfp where f_scbz='0' group by f_djh, f_gysbm", false},
        };
        const auto read = [this](const char *sql) {
            QHash<QString, double> figures;
            QSqlQuery q = main().query(QString::fromLatin1(sql));
            while (q.next())
                figures[q.value(0).toString() + QLatin1Char('|') + q.value(1).toString()] += q.value(2).toDouble();
            return figures;
        };
        for (const Recount &r : recounts) {
            const QHash<QString, double> stored = read(r.stored);
            const QHash<QString, double> recounted = read(r.recount);
            for (auto it = stored.begin(); it != stored.end(); ++it)
                EXPECT_NEAR(it.value(), recounted.value(it.key()), 1e-6)
                    << when.toStdString() << ": " << r.what << " " << it.key().toStdString();
            if (r.everyKey) {
                for (auto it = recounted.begin(); it != recounted.end(); ++it)
                    EXPECT_TRUE(stored.contains(it.key())) << when.toStdString() << ": " << r.what << " " << it.key().toStdString();
            }
        }
    }
};

// ---------------------------------------------------------------------------------------------
// What the other desktop did in between

enum class TOther { Deleted, Changed, TickedOff, TakenIntoInStore };

struct TStaleCase {
    const char *name;
    int kind;
    TOther other;
};

const TStaleCase kStaleCases[] = {
    {"order_deleted", pkIndent, TOther::Deleted},
    {"order_changed", pkIndent, TOther::Changed},
    {"order_taken_by_an_in_store_bill", pkIndent, TOther::TakenIntoInStore},
    {"invoice_deleted", pkInvoice, TOther::Deleted},
    {"invoice_changed", pkInvoice, TOther::Changed},
    {"invoice_ticked_off", pkInvoice, TOther::TickedOff},
    {"payment_deleted", pkPayment, TOther::Deleted},
    {"payment_changed", pkPayment, TOther::Changed},
    {"receipt_deleted", pkGathering, TOther::Deleted},
    {"receipt_changed", pkGathering, TOther::Changed},
};

class PurchaseStale : public StaleDbTest {};

TEST_P(PurchaseStale, AChangeOrDeleteOfABillChangedMeanwhileIsRefusedAndWritesNothing)
{
    const TStaleCase &c = mvtest::currentRow(kStaleCases);
    // A new bill gives back the stamp its loader will hand out.
    const TServiceResult first = saveVersion(c.kind, 1, {});
    ASSERT_TRUE(first.ok()) << first.message.toStdString() << first.stepMessage.toStdString();
    const QByteArray loaded = load(c.kind);
    ASSERT_FALSE(loaded.isEmpty());
    EXPECT_EQ(first.stamp, loaded);

    // The other desktop loads the bill as well and acts on it.
    {
        std::unique_ptr<mv::Connection> other = openSecond(QStringLiteral("other"));
        TConnectionScope scope(*other);
        const QByteArray theirs = load(c.kind);
        ASSERT_EQ(theirs, loaded);
        switch (c.other) {
        case TOther::Deleted: ASSERT_TRUE(DeletePurchaseBill(MainConnection(), c.kind, kNumber, theirs).ok()); break;
        case TOther::Changed: ASSERT_TRUE(saveVersion(c.kind, 2, changing(theirs)).ok()); break;
        case TOther::TickedOff: other->run(QStringLiteral("delete from tbztmx where f_djh=?"), {kNumber}); break;
        case TOther::TakenIntoInStore: {
            TInStoreRecords inStore;
            inStore.Add()->f_ddh = kNumber;
            const TServiceResult taken = RunUnitOfWork(
                *other,
                [&](mv::Connection &conn) {
                    return MarkIndentLinesReceived(conn, inStore) ? TServiceResult::done() : TServiceResult::failed(QString());
                },
                QString());
            ASSERT_TRUE(taken.ok());
            break;
        }
        }
    }
    expectTotalsMatchRecount(QStringLiteral("after the other desktop"));
    const purchtest::Snapshot before = snapshot();

    // This desktop's change and delete of what it loaded are refused, and so is a change that
    // hands back no stamp at all.
    // The delete of a window that lets only the maker delete is told the same: what another
    // desktop did comes before the question who made the bill (a bill deleted has no maker).
    const QString maker = QStringLiteral("ADMIN");
    for (const auto &[what, result] :
         {std::pair{"change", saveVersion(c.kind, 3, changing(loaded))},
          std::pair{"change without a stamp", saveVersion(c.kind, 3, changing(QByteArray()))},
          std::pair{"delete", DeletePurchaseBill(MainConnection(), c.kind, kNumber, loaded)},
          std::pair{"delete by its maker", DeletePurchaseBill(MainConnection(), c.kind, kNumber, loaded, maker)}}) {
        EXPECT_EQ(result.status, TServiceResult::Refused) << what;
        EXPECT_EQ(result.message, StaleRecordMessage()) << what;
        EXPECT_TRUE(result.stamp.isEmpty()) << what;
    }
    EXPECT_EQ(PurchaseDeleteRefusal(MainConnection(), c.kind, kNumber, loaded, maker), StaleRecordMessage());
    expectSame(before, snapshot(), QString::fromLatin1(c.name));
    expectTotalsMatchRecount(QStringLiteral("after the refusals"));
    EXPECT_FALSE(main().inTransaction());

    // Reloaded, the change goes through; saved again with the stamp it gave back, without a
    // reload, it goes through again.
    if (c.other == TOther::Changed || c.other == TOther::TakenIntoInStore) {
        const TServiceResult again = saveVersion(c.kind, 3, changing(load(c.kind)));
        ASSERT_TRUE(again.ok()) << again.message.toStdString();
        const TServiceResult twice = saveVersion(c.kind, 4, changing(again.stamp));
        ASSERT_TRUE(twice.ok()) << twice.message.toStdString();
        EXPECT_EQ(twice.stamp, load(c.kind));
        expectTotalsMatchRecount(QStringLiteral("after the saves"));
        if (c.other == TOther::TakenIntoInStore) {
            EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_cgddmx where f_scbz='0' and f_rkbz=1")), 2)
                << "the order stays taken";
        }
    }
}

MORVANE_DB_ROWS(PurchaseStale, kStaleCases);

// ---------------------------------------------------------------------------------------------
// A database that cannot take the write says why, in its failure's own words

enum class TWrite { New, Change, Delete };

struct TFailureCase {
    const char *name;
    int kind;
    TWrite write;
};

const TFailureCase kFailureCases[] = {
    {"order_new", pkIndent, TWrite::New},
    {"order_change", pkIndent, TWrite::Change},
    {"order_delete", pkIndent, TWrite::Delete},
    {"invoice_new", pkInvoice, TWrite::New},
    {"invoice_change", pkInvoice, TWrite::Change},
    {"invoice_delete", pkInvoice, TWrite::Delete},
    {"payment_new", pkPayment, TWrite::New},
    {"payment_change", pkPayment, TWrite::Change},
    {"payment_delete", pkPayment, TWrite::Delete},
    {"receipt_new", pkGathering, TWrite::New},
    {"receipt_change", pkGathering, TWrite::Change},
    {"receipt_delete", pkGathering, TWrite::Delete},
};

// Makes the database refuse writes while it lives: the file database made read-only, or the
// server's session of the desktop ended by another (the desktop's services then run on that
// session); the words the user reads of it in expected.
class RefusingDatabase {
public:
    RefusingDatabase(mv::Connection &main, std::unique_ptr<mv::Connection> lost, const QString &database)
        : m_main(main), m_lost(std::move(lost))
    {
        if (main.kind() == mv::DbKind::Sqlite) {
            main.run(QStringLiteral("pragma query_only=1"));
            expected = QStringLiteral("数据库文件不能写入，数据没有保存！");
        } else {
            const int pid = m_lost->scalar(QStringLiteral("select pg_backend_pid()")).toInt();
            // No new session is let in either, so the connection cannot quietly open another.
            m_gone.emplace(database, pid);
            m_scope.emplace(*m_lost);
            expected = QStringLiteral("与数据库服务器的连接已断开，数据没有保存。请用“我的操作 → 重新连接数据库”重新连接。");
        }
    }
    ~RefusingDatabase()
    {
        m_scope.reset();
        m_gone.reset();
        if (m_main.kind() == mv::DbKind::Sqlite)
            m_main.run(QStringLiteral("pragma query_only=0"));
    }
    QString expected;

private:
    mv::Connection &m_main;
    std::unique_ptr<mv::Connection> m_lost;
    std::optional<mvtest::ServerGone> m_gone;
    std::optional<TConnectionScope> m_scope;
};

class PurchaseWriteFailures : public StaleDbTest {};

// The file database made read-only; the server's session of the desktop ended by another.
TEST_P(PurchaseWriteFailures, SaysTheFailureAndLeavesNothingBehind)
{
    const TFailureCase &c = mvtest::currentRow(kFailureCases);
    if (c.write != TWrite::New) {
        ASSERT_TRUE(saveVersion(c.kind, 1, {}).ok());
    }
    const QByteArray loaded = load(c.kind);
    const purchtest::Snapshot before = snapshot();

    TServiceResult r;
    QString expected;
    {
        RefusingDatabase refusing(main(), openSecond(QStringLiteral("lost")), databaseName());
        expected = refusing.expected;
        r = c.write == TWrite::New      ? saveVersion(c.kind, 1, {})
            : c.write == TWrite::Change ? saveVersion(c.kind, 2, changing(loaded))
                                        : DeletePurchaseBill(MainConnection(), c.kind, kNumber, loaded);
    }
    EXPECT_EQ(r.status, TServiceResult::Failed);
    EXPECT_EQ(r.message, expected);
    EXPECT_TRUE(r.stepMessage.isEmpty()) << r.stepMessage.toStdString();
    expectSame(before, snapshot(), QString::fromLatin1(c.name));
    // The window kept its stamp: once the database takes writes again, its change goes through.
    if (c.write == TWrite::Change) {
        EXPECT_TRUE(saveVersion(c.kind, 2, changing(loaded)).ok());
    }
}

MORVANE_DB_ROWS(PurchaseWriteFailures, kFailureCases);

// The payment window, changing a stored payment when the database refuses the save: it says
// only what the failure is (never the database's own text), keeps the change, and saves it with
// the next Ctrl+S once the database takes writes again.
class PaymentWindowFailure : public StaleDbTest {
protected:
    void SetUp() override
    {
        StaleDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        g_sDBName = QStringLiteral("test");
        main().run(QStringLiteral("insert into tb202301_clyda(f_clybm,f_clymc,f_bmbm) values('Y1','张三','01')"));
        main().run(QStringLiteral("insert into tbsysmsg(f_csmc,f_csz) values('KHH','建设银行'),('ZH','4367')"));
    }
    void TearDown() override
    {
        delete frmPaymentbillinput.data();
        g_sDBName.clear();
        StaleDbTest::TearDown();
    }
    static void ctrlS(TMoneyBillInputWindow *w)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
        QApplication::sendEvent(w->P.edtbz, &press);
    }
};

TEST_P(PaymentWindowFailure, SaysOnlyTheFailureAndKeepsTheChange)
{
    ASSERT_TRUE(saveVersion(pkPayment, 1, {}).ok());
    main().run(QStringLiteral("update tb202301_fkmx set f_fkjbr='Y1'"));
    OpenPaymentBillInputForm(QStringLiteral("080101"));
    ASSERT_TRUE(frmPaymentbillinput);
    TMoneyBillInputWindow *w = frmPaymentbillinput;
    {
        mvtest::DialogScript script;
        script.answerWith([](const mv::DialogRequest &r) {
            if (auto *d = dynamic_cast<TfrmSelectIndent *>(r.dialog))
                d->EdtDjh->setText(kNumber);
            return mv::DialogReply{QDialog::Accepted, {}};
        });
        w->btnModClick();
    }
    ASSERT_TRUE(w->FEditMode);
    w->P.edtfkje->setText(QStringLiteral("30"));
    const purchtest::Snapshot before = snapshot();
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES).always(mv::IDOK);
        RefusingDatabase refusing(main(), openSecond(QStringLiteral("lost")), databaseName());
        ctrlS(w);
        // With the server gone, the window's read before its save may already meet the lost
        // connection, which says so without speaking of a save.
        const QStringList texts = script.texts();
        ASSERT_EQ(texts.size(), 2);
        EXPECT_EQ(texts[0], QStringLiteral("数据是否正确，保存否?"));
        EXPECT_TRUE(texts[1] == refusing.expected
                    || (kind() != mv::DbKind::Sqlite && texts[1] == mv::failureMessage(mv::DbFailure::ConnectionLost)))
            << texts[1].toStdString();
    }
    expectSame(before, snapshot(), QStringLiteral("refused save"));
    EXPECT_TRUE(w->FEditMode);
    EXPECT_EQ(w->P.edtfkje->text(), QStringLiteral("30"));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES);
        ctrlS(w);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_fkmx where f_scbz='0' and f_fkje=30")), 1);
    expectTotalsMatchRecount(QStringLiteral("after the save"));
}

MORVANE_DB_SUITE(PaymentWindowFailure);

} // namespace
