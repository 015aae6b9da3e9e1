/*
 * Drives the opening windows through the focused control, as a user at the keyboard would, and
 * reads the result back from the tables. A test opens a window, then types a line, or stores one
 * beforehand and calls it up, and compares the stored figures with the starting ones. The Window
 * value selects the opener, the keys, the table and the columns throughout; the two stock values
 * share one window and one table and differ in batch mode. Since keys go wherever the focus is, a
 * window or dialog has to be active before anything is typed.
 */
#include "OpeningEntryKeys.h"

#include "KeyBurst.h"
#include "TestHarness.h"

#include "MDIArchivesForm.h"
#include "dmd_DataModule.h"
#include "frm_DuesInit.h"
#include "frm_InTransitGoodsInit.h"
#include "frm_StockGoodsInit.h"
#include "frm_ValuationGoodsInit.h"
#include "fun_EnteredText.h"
#include "fun_StockGoodsInit.h"
#include "fun_WindowOpeners.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QDialog>
#include <QTest>

namespace openingtest {

// Meant for the three bill windows only: a stock value would come out as Valuation, so callers ask
// isStock first.
TOpeningBillKind billKindOf(Window w)
{
    return w == Window::Payables    ? TOpeningBillKind::Dues
           : w == Window::InTransit ? TOpeningBillKind::InTransit
                                    : TOpeningBillKind::Valuation;
}

void OpeningEntryTest::SetUp()
{
    OpeningDbTest::SetUp();
    if (HasFatalFailure() || IsSkipped())
        return;
    main().run(QStringLiteral("insert into tb202301_bmda(f_bmbm,f_bmmc,f_jb,f_mj) values('001','采购部',1,1)"));
    main().run(QStringLiteral("insert into tb202301_gysda(f_gysbm,f_gysmc,f_jb,f_mj) values('001','钢厂',1,1)"));
    g_bUsePosition = false;
    InstallEnteredTextCleaning(); // as the program does at its start
    // open() finds the windows by the names registered here; TearDown clears them again.
    RegisterArchiveWindows();
}

void OpeningEntryTest::TearDown()
{
    // The pointer becomes null by itself when the window is destroyed, so a test may have closed
    // it already. The script answers yes to whatever is asked on closing, for instance about an
    // unfinished line.
    if (m_window) {
        mvtest::DialogScript script;
        script.always(mv::IDYES);
        m_window->close();
    }
    // Objects given to deleteLater are not destroyed by ordinary event processing here, so their
    // deletion is forced before the base tears down.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ClearWindowOpeners();
    OpeningDbTest::TearDown();
}

void OpeningEntryTest::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // The focus is looked up afresh for each key, so a key that moves it sends the next one to the
    // new control. The assertion below leaves only this function, not the test that called it.
    QWidget *at = QApplication::focusWidget();
    ASSERT_NE(at, nullptr);
    QTest::keyClick(at, key, modifiers);
    QCoreApplication::processEvents();
}

TOpeningEntryWindow *OpeningEntryTest::open(Window w)
{
    // Set before the opener runs, so that the window is created in the right mode.
    setBatchMode(w == Window::StockBatch);
    const char *opener = isStock(w)               ? "OpenStockGoodsInitForm"
                         : w == Window::Payables  ? "OpenDuesInitForm"
                         : w == Window::InTransit ? "OpenInTransitGoodsInitForm"
                                                  : "OpenValuationGoodsInitForm";
    {
        // Where there is no number to propose the window asks for one.
        mvtest::DialogScript script;
        script.always(mv::IDOK);
        FindWindowOpener(QString::fromLatin1(opener))(QStringLiteral("0609"));
    }
    m_window = isStock(w)               ? static_cast<TOpeningEntryWindow *>(frmStockGoodsInit.data())
               : w == Window::Payables  ? static_cast<TOpeningEntryWindow *>(frmDuesInit.data())
               : w == Window::InTransit ? static_cast<TOpeningEntryWindow *>(frmInTransitGoodsInit.data())
                                        : static_cast<TOpeningEntryWindow *>(frmValuationGoodsInit.data());
    // Null tells the caller that no window was opened or, below, that it did not become active in
    // time.
    if (!m_window)
        return nullptr;
    QApplication::setActiveWindow(m_window);
    if (!QTest::qWaitForWindowActive(m_window))
        return nullptr;
    // The focus stays in the number field when no number was settled; 7 and Enter then settle it,
    // away from the number 1 that storeLine uses.
    if (m_window->edtDjh->hasFocus())
        mvtest::TypeWithWaits(QStringLiteral("7\n"));
    return m_window;
}

// Saves through the same functions the tests call directly, not through a window, so the line is
// there before one is opened.
void OpeningEntryTest::storeLine(Window w)
{
    if (isStock(w)) {
        TOpeningStockLine l = line(QStringLiteral("0002"), QString(), QStringLiteral("002"), QStringLiteral("P1"), 3, 6);
        l.unit = QStringLiteral("吨");
        l.quantity = QStringLiteral("3");
        l.price = QStringLiteral("2");
        l.amount = QStringLiteral("6");
        l.productionDate = QStringLiteral("20221201");
        l.shelfLife = QStringLiteral("30");
        if (w == Window::Stock)
            l.batch.clear();
        ASSERT_TRUE(SaveOpeningStock(main(), kPeriod, QStringLiteral("1"), {l}, w == Window::StockBatch).ok());
        return;
    }
    // One line serves all three kinds; for the payables stored() reads back only the amount, not
    // the tax.
    TOpeningBillLine l;
    l.lineNo = 1;
    l.supplier = QStringLiteral("001");
    l.amount = QStringLiteral("5");
    l.tax = QStringLiteral("1");
    l.document = QStringLiteral("1001");
    l.documentDate = QStringLiteral("20221231");
    const TOpeningBillHead head{QStringLiteral("1"), QStringLiteral("20230101"), QStringLiteral("001"), g_sOperatorCode};
    ASSERT_TRUE(SaveOpeningBill(main(), billKindOf(w), kPeriod, head, {l}).ok());
}

// The stock amount is not typed: quantity 3 and price 2 are entered, and startingFigures expects
// 6. In the bills the second of the two closing line ends passes a field with nothing typed.
void OpeningEntryTest::typeLine(Window w)
{
    switch (w) {
    case Window::Stock: mvtest::TypeWithWaits(QStringLiteral("0002\n002\n3\n2\n")); break;
    case Window::StockBatch: mvtest::TypeWithWaits(QStringLiteral("0002\n002\nP1\n2022.12.01\n30\n3\n2\n")); break;
    case Window::Payables: mvtest::TypeWithWaits(QStringLiteral("001\n001\n5\n\n")); break;
    default: mvtest::TypeWithWaits(QStringLiteral("001\n1001\n2022.12.31\n钢厂\n5\n1\n\n")); break;
    }
}

QStringList OpeningEntryTest::callUp()
{
    mvtest::DialogScript script;
    // Answers the first dialog only: it is shown and made active here, gets its keys, and its own
    // result is handed back as the reply. Later messages fall to the OK below.
    script.answerWith([](const mv::DialogRequest &r) {
        r.dialog->show();
        QApplication::setActiveWindow(r.dialog);
        EXPECT_TRUE(QTest::qWaitForWindowActive(r.dialog));
        mvtest::TypeWithWaits(QStringLiteral("1\n"));
        return mv::DialogReply{r.dialog->result(), QString()};
    });
    script.always(mv::IDOK);
    // Remembered before the key is pressed, because the dialog takes the focus away.
    QWidget *window = QApplication::focusWidget() ? QApplication::focusWidget()->window() : nullptr;
    press(Qt::Key_U, Qt::ControlModifier);
    // The window comes back to the front as the dialog closes.
    if (window) {
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    }
    // The first text belongs to the number dialog itself; an empty list means that no message
    // followed it.
    return script.texts().mid(1);
}

int OpeningEntryTest::storedRows(Window w)
{
    return count(QStringLiteral("select count(*) from tb202301")
                 + (isStock(w) ? QStringLiteral("_clkccsh") : OpeningBillTableSuffix(billKindOf(w))));
}

Figures OpeningEntryTest::stored(Window w)
{
    Figures f;
    // With exactly one row the selects below need no condition; with none or several the empty
    // result differs from every set of starting figures.
    if (storedRows(w) != 1)
        return f;
    using S = TfrmStockGoodsInit;
    const auto figure = [this](const char *column, const QString &table) {
        return value(QStringLiteral("select ") + QLatin1String(column) + QStringLiteral(" from ") + table).toDouble();
    };
    if (isStock(w)) {
        const QString table = QStringLiteral("tb202301_clkccsh");
        f[S::colQuantity] = figure("f_sl", table);
        f[S::colPrice] = figure("f_dj", table);
        f[S::colAmount] = figure("f_je", table);
        if (w == Window::StockBatch)
            f[S::colShelfLife] = figure("f_bzq", table);
        return f;
    }
    const QString table = QStringLiteral("tb202301") + OpeningBillTableSuffix(billKindOf(w));
    if (w == Window::Payables) {
        f[TfrmDuesInit::colAmount] = figure("f_yfje", table);
        return f;
    }
    f[TfrmGoodsOpeningBill::colAmount] = figure("f_je", table);
    f[TfrmGoodsOpeningBill::colTax] = figure("f_jxsj", table);
    return f;
}

// Keyed by the same columns as stored(), so the two maps can be compared directly. The numbers
// must change together with those in storeLine and typeLine.
Figures OpeningEntryTest::startingFigures(Window w)
{
    using S = TfrmStockGoodsInit;
    if (w == Window::Stock)
        return {{S::colQuantity, 3}, {S::colPrice, 2}, {S::colAmount, 6}};
    if (w == Window::StockBatch)
        return {{S::colShelfLife, 30}, {S::colQuantity, 3}, {S::colPrice, 2}, {S::colAmount, 6}};
    if (w == Window::Payables)
        return {{TfrmDuesInit::colAmount, 5}};
    return {{TfrmGoodsOpeningBill::colAmount, 5}, {TfrmGoodsOpeningBill::colTax, 1}};
}

} // namespace openingtest
