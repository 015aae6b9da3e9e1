// What the purchasing window suites share beyond the purchasing database: the windows' fixture
// and the dialogs of a save from an entry window.
#include "PurchaseTestSupport.h"

#include "MDIInput_new.h"
#include "frm_IndentInput.h"
#include "frm_StockInvoiceInput.h"
#include "fun_WindowOpeners.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QPointer>

namespace purchtest {

void PurchaseWindowTest::SetUp()
{
    PurchaseDbTest::SetUp();
    // The base SetUp returns early on a failure or skip, but control still comes back here, so the
    // same check is repeated.
    if (HasFatalFailure() || IsSkipped())
        return;
    g_sDBName = QStringLiteral("QuarnCL");
    g_iClientWidth = 1000;
    g_iClientHeight = 620;
    g_iScrollBarWidth = 16;
    g_sPriceType = QStringLiteral("0");
    // An update, so it relies on the ADMIN row already being in the table.
    main().run(QStringLiteral("update tb202301_czyda set f_czymc='管理员',f_ckbm='' where f_czybm='ADMIN'"));
    main().run(QStringLiteral("insert into tb202301_clyda(f_clybm,f_clymc,f_bmbm) values('Y1','张三','01'),('Y2','李四','02')"));
    main().run(QStringLiteral("insert into tb202301_khda(f_bm,f_mc,f_jb,f_mj) values('K1','甲客户',1,1),('K2','乙客户',1,1)"));
    // A receipt's department proposes its own bank and account.
    main().run(QStringLiteral("insert into tb202301_Bmyhda(f_bmbm,f_khh,f_zh,f_dh,f_dz) values('01','工商银行','6222001','','')"));
    ClearWindowOpeners();
    RegisterPurchaseWindows();
}

void PurchaseWindowTest::TearDown()
{
    // Emptying the lines has to come before the windows are deleted below. The pointers are tested
    // because a test may never have opened these windows.
    if (frmIndentInput)
        frmIndentInput->FLines.Clear(); // no close question
    if (frmStockInvoiceInput)
        frmStockInvoiceInput->FLines.Clear();
    // Collected first, so that no window is deleted while the list of top-level widgets is being
    // walked.
    QList<QPointer<QWidget>> open;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TWorkWindow *>(w))
            open << w;
    // Deleting one window may destroy another in the list; its QPointer is then null, and deleting
    // null does nothing.
    for (const QPointer<QWidget> &w : open)
        delete w.data();
    // Objects given to deleteLater() are destroyed now, before the base TearDown, instead of
    // lingering until an event loop runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ClearWindowOpeners();
    g_sDBName.clear();
    PurchaseDbTest::TearDown();
}

void PurchaseWindowTest::activate(QWidget *w)
{
    QApplication::setActiveWindow(w);
    w->activateWindow();
}

void expectSavedThenPrinted(const mvtest::DialogScript &script, Qt::Key action)
{
    EXPECT_EQ(script.texts().value(0), QStringLiteral("数据是否正确，保存否?"));
    // With only one dialog shown this is an empty string, so a missing preview or print dialog
    // fails the checks below.
    const QString printed = script.captions().value(1);
    if (action == Qt::Key_W) {
        EXPECT_TRUE(printed.startsWith(QStringLiteral("票据预览"))) << printed.toStdString();
    } else if (action == Qt::Key_P) {
        EXPECT_EQ(printed, QStringLiteral("票据打印"));
    }
    // Ctrl+S stops at the question, one dialog; any other key expects two.
    EXPECT_EQ(script.count(), action == Qt::Key_S ? 1 : 2) << script.texts().join(QLatin1Char('|')).toStdString();
}

} // namespace purchtest
