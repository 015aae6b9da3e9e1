// No figure is ever cut: the order and invoice entry and browse windows show a bill of 11- and
// 12-digit amounts and 13-digit prices with every figure of the grid and every total under it
// whole, as drawn on screen, the widened grid inside its form. One row a window kind, on both
// database kinds.
#include "PurchaseTestSupport.h"

#include "AdvGrids.h"
#include "GridTestSupport.h"
#include "MDIInput_new.h"
#include "cls_PurchaseLineCalc.h"
#include "frm_IndentInput.h"
#include "frm_IndentQuery.h"
#include "frm_SelectIndent.h"
#include "frm_StockInvoiceInput.h"
#include "frm_StockInvoiceQuery.h"
#include "fun_WindowOpeners.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <functional>

using purchtest::PurchaseDbTest;

namespace {

// 1000 at 11010.75 (11,010,750.00) and 3 at 411,522,630.04 (1,234,567,890.12).
constexpr double kBigAmount = 11010750;
constexpr double kHugeAmount = 1234567890.12;

// What a window function hands back. A default-made one, with a null grid, means the window did
// not come up. Each entry of totals pairs a grid column with the label that shows that column's
// sum.
struct Shown {
    QWidget *window = nullptr;
    TAdvStringGrid *grid = nullptr;
    QList<QPair<int, QLabel *>> totals;
};

// The builders of the fixture's lines.
struct Lines : PurchaseDbTest {
    using PurchaseDbTest::bill;
    using PurchaseDbTest::invoiceLine;
    using PurchaseDbTest::orderLine;
};

// Both lines carry the number F1, so they form one order. A failed save is only recorded and the
// test runs on; the check for a filled first row in the test body then guards the measuring.
void saveOrder()
{
    const TInStoreRecords lines = Lines::bill(
        {Lines::orderLine(QStringLiteral("F1"), QStringLiteral("01"), QStringLiteral("001"), 1000, kBigAmount),
         Lines::orderLine(QStringLiteral("F1"), QStringLiteral("01"), QStringLiteral("002"), 3, kHugeAmount)});
    EXPECT_TRUE(SaveIndentBill(lines, {}).ok());
}

void saveInvoice()
{
    const QString date = QStringLiteral("20230105");
    const TInStoreRecords lines = Lines::bill({Lines::invoiceLine(QStringLiteral("F1"), date, QStringLiteral("01"), QStringLiteral("S1"),
                                                                  QStringLiteral("001"), 1000, kBigAmount),
                                               Lines::invoiceLine(QStringLiteral("F1"), date, QStringLiteral("01"), QStringLiteral("S1"),
                                                                  QStringLiteral("002"), 3, kHugeAmount)});
    EXPECT_TRUE(SaveStockInvoice(lines, {}).ok());
}

// The order entry window with the stored order F1 called up for change (修改).
Shown orderEntry()
{
    saveOrder();
    FindWindowOpener(QStringLiteral("OpenIndentInputForm"))(QStringLiteral("020401"));
    TfrmIndentInput *w = frmIndentInput.data();
    if (!w)
        return {};
    // The script must stand before the click, because the dialog is answered while click() is
    // still running. The first reply casts the dialog without a check, so the order selection has
    // to be the first dialog to ask for an answer.
    mvtest::DialogScript script;
    script.answerWith([](const mv::DialogRequest &r) {
        static_cast<TfrmSelectIndent *>(r.dialog)->EdtDjh->setText(QStringLiteral("F1"));
        return mv::DialogReply{QDialog::Accepted, {}};
    });
    script.always(mv::IDOK);
    w->btnmod->click();
    return {w, w->sgdinput, {{pcQuantity, w->labslsum}, {pcAmount, w->labjesum}}};
}

Shown invoiceEntry()
{
    saveInvoice();
    FindWindowOpener(QStringLiteral("OpenStockInvoiceInputForm"))(QStringLiteral("020501"));
    TfrmStockInvoiceInput *w = frmStockInvoiceInput.data();
    if (!w)
        return {};
    // The invoice is loaded directly by its number, so no dialog script is needed here, unlike in
    // the order entry.
    w->LoadStockInvoice(QStringLiteral("F1"));
    return {w, w->sgdinput, {{pcQuantity, w->labslsum}, {pcAmount, w->labjesum}, {ivcTax, w->labsjsum}}};
}

Shown orderBrowse()
{
    saveOrder();
    OpenIndentQueryForm(QStringLiteral("020402"));
    TfrmIndentQuery *w = frmIndentQuery.data();
    if (!w)
        return {};
    // These columns are plain numbers, so they must be changed by hand if the browse grid's
    // columns move: 3 goes with the quantity total, 5 with the amount total.
    return {w, w->sgdinput, {{3, w->labslsum}, {5, w->labjesum}}};
}

Shown invoiceBrowse()
{
    saveInvoice();
    OpenStockInvoiceQueryForm(QStringLiteral("020502"));
    TfrmStockInvoicequery *w = frmStockInvoicequery.data();
    if (!w)
        return {};
    return {w, w->sgdinput, {{ivcQuantity, w->labslsum}, {ivcAmount, w->labjesum}, {ivcTax, w->labsjsum}}};
}

struct FigureWindowRow {
    const char *name;
    // Called only from the test body, after SetUp, so the static table can be built before there
    // is a database or any window.
    std::function<Shown()> show;
};

const FigureWindowRow kFigureWindows[] = {
    {"order_entry", orderEntry},
    {"invoice_entry", invoiceEntry},
    {"order_browse", orderBrowse},
    {"invoice_browse", invoiceBrowse},
};

} // namespace

class PurchaseFigureWindows : public PurchaseDbTest {
protected:
    void SetUp() override
    {
        PurchaseDbTest::SetUp();
        // A fatal failure or a skip in the base SetUp leaves only that function, so it is checked
        // again here before the database is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        g_sDBName = QStringLiteral("test");
        g_iClientWidth = 1000;
        g_iClientHeight = 620;
        g_iScrollBarWidth = 16;
        g_sPriceType = QStringLiteral("0");
        main().run(QStringLiteral("update tb202301_czyda set f_czymc='管理员',f_ckbm='' where f_czybm='ADMIN'"));
        ClearWindowOpeners();
        RegisterPurchaseWindows();
    }
    void TearDown() override
    {
        // A row opens one window, so the other pointers are normally null. The casts give both
        // entries one common type for the list.
        for (TPurchaseEntryWindow *w :
             {static_cast<TPurchaseEntryWindow *>(frmIndentInput.data()), static_cast<TPurchaseEntryWindow *>(frmStockInvoiceInput.data())})
            if (w) {
                w->FLines.Clear(); // no close question
                w->close();
            }
        delete frmIndentQuery.data();
        delete frmStockInvoicequery.data();
        // Deferred deletes wait for an event loop, and none runs between tests. They are delivered
        // here so that closed windows are gone before the base class tears down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClearWindowOpeners();
        g_sDBName.clear();
        PurchaseDbTest::TearDown();
    }
};

TEST_P(PurchaseFigureWindows, EveryFigureAndTotalIsShownWhole)
{
    const FigureWindowRow &row = mvtest::currentRow(kFigureWindows);
    const Shown s = row.show();
    // Stops here before s.window, which is null too when the opening failed, is used.
    ASSERT_NE(s.grid, nullptr);
    s.window->show();
    // Lets the pending show and layout events run, so that the sizes measured below are those on
    // screen.
    QCoreApplication::processEvents();

    ASSERT_FALSE(s.grid->Cells(5, 1).isEmpty()) << "the bill's lines are shown";
    EXPECT_EQ(gridtest::cutFigures(s.grid).join(QStringLiteral(" | ")).toStdString(), "");
    for (const auto &[column, label] : s.totals) {
        // An empty label has nothing to cut, so the next check alone would prove little.
        EXPECT_FALSE(label->text().isEmpty()) << "column " << column;
        EXPECT_EQ(gridtest::cutTotal(label, s.grid, column).toStdString(), "") << "column " << column;
    }
    // The grid may sit inside nested panels, so its corner is mapped to window coordinates first.
    // QRect::right() is left + width - 1: a grid at 10 and 980 wide gives 989.
    const QRect inForm(s.grid->mapTo(s.window, QPoint(0, 0)), s.grid->size());
    EXPECT_LE(inForm.right(), s.window->width()) << "grid " << inForm.right() << ", form " << s.window->width();
}

MORVANE_DB_ROWS(PurchaseFigureWindows, kFigureWindows);
