// The purchase-side entry windows typed as a fast clerk types: a whole line (an order's or an
// invoice's two lines, a payment's or a receipt's head from the department to the amount) as
// one burst of keys, all queued before the first lookup runs, each going where the focus is
// when its turn comes. Nothing typed ahead is lost in a cell or a field that takes no keys.
#include "PurchaseTestSupport.h"

#include "KeyBurst.h"
#include "MDIInput_new.h"
#include "cls_LinkUnit.h"
#include "frm_IndentInput.h"
#include "frm_MoneyBillInput.h"
#include "frm_StockInvoiceInput.h"
#include "fun_WindowOpeners.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

enum BurstWindow { Order, Invoice, Payment, Receipt };
enum BurstPace { AtOnce, WithWaits };

struct PurchaseBurstRow {
    const char *name;
    BurstWindow window;
    BurstPace pace;
    const char *keys;   // after the window opened from its menu command; "\n" is Enter
    const char *stored; // the stored rows, one per line: "|" between columns
};
// Orders and invoices: the head, then material, Enter, quantity, Enter, price, Enter, twice.
// Payments: department, clerk (whose lookup goes on to the supplier), supplier, its bank and
// account, the way of paying (a list: Enter picks), amount, kind, remark. Receipts walk the
// same, with the department's own bank and account, which the department proposes, between the
// clerk and the client. Figures of nine digits widen their columns as they are typed. On the
// server the window first shows the station-number notice and puts the number before the
// department: the rows' keys then begin with a number of the user's own, typed over the
// proposed one, whose first key takes the notice away.
#define MV_ORDER_HEAD "01\n01\n\nY1\nS1\n\n"
#define MV_INVOICE_HEAD "FP1\n01\nY1\nS1\n"
#define MV_PAYMENT_HEAD "01\nY1\nS1\nICBC\n6222\n\n"
#define MV_RECEIPT_HEAD "01\nY1\nBANK\nACC\nK1\nKB\nKA\n\n"
#define MV_PLAIN_LINES "001\n3\n2.5\n002\n4\n2\n"
#define MV_WIDE_LINES "001\n1\n411522630.04\n002\n3\n69958847.11\n"
const PurchaseBurstRow kPurchaseBurstRows[] = {
    {"order_at_once", Order, AtOnce, MV_ORDER_HEAD MV_PLAIN_LINES, "001|3.00|2.50|7.50\n002|4.00|2.00|8.00"},
    {"order_with_waits", Order, WithWaits, MV_ORDER_HEAD MV_PLAIN_LINES, "001|3.00|2.50|7.50\n002|4.00|2.00|8.00"},
    {"order_wide_at_once", Order, AtOnce, MV_ORDER_HEAD MV_WIDE_LINES,
     "001|1.00|411522630.04|411522630.04\n002|3.00|69958847.11|209876541.33"},
    {"order_wide_with_waits", Order, WithWaits, MV_ORDER_HEAD MV_WIDE_LINES,
     "001|1.00|411522630.04|411522630.04\n002|3.00|69958847.11|209876541.33"},
    {"invoice_at_once", Invoice, AtOnce, MV_INVOICE_HEAD MV_PLAIN_LINES, "001|3.00|2.50|7.50\n002|4.00|2.00|8.00"},
    {"invoice_with_waits", Invoice, WithWaits, MV_INVOICE_HEAD MV_PLAIN_LINES, "001|3.00|2.50|7.50\n002|4.00|2.00|8.00"},
    {"invoice_wide_at_once", Invoice, AtOnce, MV_INVOICE_HEAD MV_WIDE_LINES,
     "001|1.00|411522630.04|411522630.04\n002|3.00|69958847.11|209876541.33"},
    {"invoice_wide_with_waits", Invoice, WithWaits, MV_INVOICE_HEAD MV_WIDE_LINES,
     "001|1.00|411522630.04|411522630.04\n002|3.00|69958847.11|209876541.33"},
    {"payment_at_once", Payment, AtOnce, MV_PAYMENT_HEAD "12.5\n\nR1\n", "01|Y1|S1|ICBC|6222|12.50|R1"},
    {"payment_with_waits", Payment, WithWaits, MV_PAYMENT_HEAD "12.5\n\nR1\n", "01|Y1|S1|ICBC|6222|12.50|R1"},
    {"payment_wide_at_once", Payment, AtOnce, MV_PAYMENT_HEAD "411522630.04\n\nR1\n", "01|Y1|S1|ICBC|6222|411522630.04|R1"},
    {"payment_wide_with_waits", Payment, WithWaits, MV_PAYMENT_HEAD "69958847.11\n\nR1\n", "01|Y1|S1|ICBC|6222|69958847.11|R1"},
    {"receipt_at_once", Receipt, AtOnce, MV_RECEIPT_HEAD "12.5\n\nR1\n", "01|Y1|BANK|ACC|K1|KB|KA|12.50|R1"},
    {"receipt_with_waits", Receipt, WithWaits, MV_RECEIPT_HEAD "12.5\n\nR1\n", "01|Y1|BANK|ACC|K1|KB|KA|12.50|R1"},
    {"receipt_wide_at_once", Receipt, AtOnce, MV_RECEIPT_HEAD "411522630.04\n\nR1\n", "01|Y1|BANK|ACC|K1|KB|KA|411522630.04|R1"},
    {"receipt_wide_with_waits", Receipt, WithWaits, MV_RECEIPT_HEAD "69958847.11\n\nR1\n", "01|Y1|BANK|ACC|K1|KB|KA|69958847.11|R1"},
};

class PurchaseBurst : public purchtest::PurchaseWindowTest {
protected:
    void SetUp() override
    {
        PurchaseWindowTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // As the server edition: the first number of a desktop brings the notice.
        TBillEntryWindow::s_stationNoticeOnAnyDatabase = kind() == mv::DbKind::Postgres;
    }
    void TearDown() override
    {
        TBillEntryWindow::s_stationNoticeOnAnyDatabase = false;
        PurchaseWindowTest::TearDown();
    }
    static void type(BurstPace pace, const QString &keys)
    {
        if (pace == AtOnce)
            mvtest::TypeBurst(keys);
        else
            mvtest::TypeWithWaits(keys);
    }
    // The stored rows of the bill, as the row's stored text writes them.
    QString storedRows(BurstWindow which)
    {
        QString sql;
        switch (which) {
        case Order: sql = QStringLiteral("select f_clbm,f_sl,f_dj,f_je from tb202301_cgddmx where f_scbz='0' order by f_dnxh"); break;
        case Invoice: sql = QStringLiteral("select f_clbm,f_sl,f_dj,f_je from tb202301_jhfp where f_scbz='0' order by f_dnxh"); break;
        case Payment:
            sql = QStringLiteral("select f_fkbm,f_fkjbr,f_gysbm,f_skyh,f_skzh,f_fkje,f_bz from tb202301_fkmx where f_scbz='0'");
            break;
        case Receipt:
            sql = QStringLiteral(
                "select f_skbm,f_skjbr,f_skyh,f_skzh,f_khbm,f_fkyh,f_fkzh,f_skje,f_bz from tb202301_skmx where f_scbz='0'");
            break;
        }
        QSqlQuery q = main().query(sql);
        QStringList rows;
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < q.record().count(); ++c) {
                const QVariant v = q.value(c);
                const bool figure = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
                cells << (figure ? QString::number(v.toDouble(), 'f', 2) : v.toString().trimmed());
            }
            rows << cells.join(QLatin1Char('|'));
        }
        return rows.join(QLatin1Char('\n'));
    }
};

// Each window opened from its menu command and driven by keys alone, typed at once and with
// waits: what is stored is what was typed.
TEST_P(PurchaseBurst, WhatIsTypedIsWhatIsStored)
{
    const PurchaseBurstRow &row = mvtest::currentRow(kPurchaseBurstRows);
    static const char *const opener[] = {"OpenIndentInputForm", "OpenStockInvoiceInputForm", "OpenPaymentBillInputForm",
                                         "OpenGatheringBillInputForm"};
    static const char *const right[] = {"020401", "020501", "080101", ""};
    mvtest::DialogScript script;
    // The station-number notice of the server, where the window proposes the station's first
    // number (an invoice's number is the supplier's).
    const bool notice = TBillEntryWindow::s_stationNoticeOnAnyDatabase && row.window != Invoice;
    FindWindowOpener(QString::fromLatin1(opener[row.window]))(QString::fromLatin1(right[row.window]));
    QWidget *w = row.window == Order     ? static_cast<QWidget *>(frmIndentInput.data())
                 : row.window == Invoice ? static_cast<QWidget *>(frmStockInvoiceInput.data())
                 : row.window == Payment ? static_cast<QWidget *>(frmPaymentbillinput.data())
                                         : static_cast<QWidget *>(frmgatheringbillinput.data());
    ASSERT_NE(w, nullptr);
    activate(w);               // as the window system hands the new window the keyboard
    type(row.pace, QString()); // the opening's own queued work
    // An order's number is typed over the proposed one: after the notice, or by Up from the
    // department where the window starts.
    const bool ownNumber = notice || row.window == Order;
    const auto noticeShown = [w] {
        auto *box = w->findChild<QMessageBox *>(QStringLiteral("StationNumberNotice"));
        return box && box->isVisible();
    };
    if (notice)
        ASSERT_TRUE(noticeShown());
    else if (ownNumber)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    if (ownNumber)
        type(row.pace, QStringLiteral("D00001\n"));
    EXPECT_FALSE(noticeShown());
    type(row.pace, QString::fromUtf8(row.keys));

    script.answer(mv::IDYES);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(script.texts().join(QLatin1Char('/')).toStdString(), "数据是否正确，保存否?");
    EXPECT_EQ(storedRows(row.window).toStdString(), row.stored);
    if (ownNumber) {
        EXPECT_EQ(text(row.window == Order     ? QStringLiteral("select distinct f_djh from tb202301_cgddmx")
                       : row.window == Payment ? QStringLiteral("select f_djh from tb202301_fkmx")
                                               : QStringLiteral("select f_djh from tb202301_skmx"))
                      .toStdString(),
                  "D00001");
    }
}

MORVANE_DB_ROWS(PurchaseBurst, kPurchaseBurstRows);

} // namespace
