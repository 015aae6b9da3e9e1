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
#include <QTest>

using purchtest::PurchaseDbTest;

namespace {

enum BurstWindow { Order, Invoice, Payment, Receipt };

struct PurchaseBurstRow {
    const char *name;
    BurstWindow window;
    const char *keys; // "\n" is Enter
};
// Bills: material, Enter, quantity, Enter, price, Enter, twice. Money bills: department,
// clerk (whose lookup goes on to the partner), the partner, its bank and account, the way of
// paying, the amount.
const PurchaseBurstRow kPurchaseBurstRows[] = {
    {"order", Order, "001\n3\n2.5\n002\n4\n2\n"},
    {"invoice", Invoice, "001\n3\n2.5\n002\n4\n2\n"},
    {"payment", Payment, "01\nY1\nS1\n\n\n\n12.5\n"},
    {"receipt", Receipt, "01\nY1\nK1\n\n\n\n12.5\n"},
};

class PurchaseBurst : public PurchaseDbTest {
protected:
    void SetUp() override
    {
        PurchaseDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        g_sDBName = QStringLiteral("QuarnCL");
        g_iClientWidth = 1000;
        g_iClientHeight = 620;
        g_iScrollBarWidth = 16;
        g_sPriceType = QStringLiteral("0");
        main().run(QStringLiteral("update tb202301_czyda set f_czymc='管理员',f_ckbm='' where f_czybm='ADMIN'"));
        main().run(QStringLiteral("insert into tb202301_clyda(f_clybm,f_clymc,f_bmbm) values('Y1','张三','01'),('Y2','李四','02')"));
        main().run(QStringLiteral("insert into tb202301_khda(f_bm,f_mc,f_jb,f_mj) values('K1','甲客户',1,1),('K2','乙客户',1,1)"));
        ClearWindowOpeners();
        RegisterPurchaseWindows();
    }
    void TearDown() override
    {
        if (frmIndentInput)
            frmIndentInput->FLines.Clear(); // no close question
        if (frmStockInvoiceInput)
            frmStockInvoiceInput->FLines.Clear();
        QList<QPointer<QWidget>> open;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TWorkWindow *>(w))
                open << w;
        for (const QPointer<QWidget> &w : open)
            delete w.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClearWindowOpeners();
        g_sDBName.clear();
        PurchaseDbTest::TearDown();
    }
    static void activate(QWidget *w)
    {
        QApplication::setActiveWindow(w);
        w->activateWindow();
    }
    static void typeAndEnter(TPurchaseEntryWindow *w, QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        for (int i = 0; i < 4 && w->LookupOpen(); ++i)
            QTest::keyClick(w->FLink->ListView.data(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // The head typed field by field; the editor ends in the grid's first cell.
    TPurchaseEntryWindow *openBill(BurstWindow which)
    {
        if (which == Order) {
            FindWindowOpener(QStringLiteral("OpenIndentInputForm"))(QStringLiteral("020401"));
            TfrmIndentInput *w = frmIndentInput.data();
            if (!w)
                return nullptr;
            activate(w);
            typeAndEnter(w, w->edtbm, QStringLiteral("01"));
            typeAndEnter(w, w->edtckmc, QStringLiteral("01"));
            typeAndEnter(w, w->edtywy, QStringLiteral("Y1"));
            typeAndEnter(w, w->edtgys, QStringLiteral("S1"));
            typeAndEnter(w, w->edtdhzq, QString());
            return w;
        }
        FindWindowOpener(QStringLiteral("OpenStockInvoiceInputForm"))(QStringLiteral("020501"));
        TfrmStockInvoiceInput *w = frmStockInvoiceInput.data();
        if (!w)
            return nullptr;
        activate(w);
        w->edtdjh->setText(QStringLiteral("FP1"));
        typeAndEnter(w, w->edtbm, QStringLiteral("01"));
        typeAndEnter(w, w->edtywy, QStringLiteral("Y1"));
        typeAndEnter(w, w->edtgysmc, QStringLiteral("S1"));
        w->EnterGrid();
        return w;
    }
};

TEST_P(PurchaseBurst, AWholeLineTypedInOneBurstIsKept)
{
    const PurchaseBurstRow &row = mvtest::currentRow(kPurchaseBurstRows);
    if (row.window == Order || row.window == Invoice) {
        TPurchaseEntryWindow *w = openBill(row.window);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->edtCELLS->hasFocus());
        ASSERT_EQ(w->FCurCol, int(pcName));

        mvtest::TypeBurst(QString::fromUtf8(row.keys));

        ASSERT_EQ(w->FLines.GetCount(), 2);
        const QStringList expected{QStringLiteral("材料001|3.00|2.50|7.50"), QStringLiteral("材料002|4.00|2.00|8.00")};
        for (int r = 1; r <= 2; ++r)
            EXPECT_EQ(
                QStringList({w->Cell(pcName, r), w->Cell(pcQuantity, r), w->Cell(pcPrice, r), w->Cell(pcAmount, r)}).join(QLatin1Char('|')),
                expected[r - 1])
                << "row " << r;
        EXPECT_EQ(w->FCurRow, 3);
        EXPECT_EQ(w->FCurCol, int(pcName));
        return;
    }
    if (row.window == Payment)
        OpenPaymentBillInputForm(QStringLiteral("080101"));
    else
        OpenGatheringBillInputForm(QString());
    TMoneyBillInputWindow *w = row.window == Payment ? static_cast<TMoneyBillInputWindow *>(frmPaymentbillinput.data())
                                                     : static_cast<TMoneyBillInputWindow *>(frmgatheringbillinput.data());
    ASSERT_NE(w, nullptr);
    activate(w);
    w->P.edtbmmc->setFocus();
    ASSERT_TRUE(w->P.edtbmmc->hasFocus());

    mvtest::TypeBurst(QString::fromUtf8(row.keys));

    EXPECT_EQ(w->P.edtbmmc->text(), QStringLiteral("生产部"));
    EXPECT_EQ(w->P.edtywy->text(), QStringLiteral("张三"));
    EXPECT_EQ(w->P.edtgysmc->text(), row.window == Payment ? QStringLiteral("甲供应商") : QStringLiteral("甲客户"));
    EXPECT_EQ(w->P.edtfkje->text(), QStringLiteral("12.50")) << "the amount, formatted as it is left";
    EXPECT_EQ(w->focusWidget(), w->P.cmbfkzl) << "Enter after the amount goes on to the kind of payment";
}

MORVANE_DB_ROWS(PurchaseBurst, kPurchaseBurstRows);

} // namespace
