// No figure is ever cut: the count sheet's entry and browse windows show 11- and 12-digit
// amounts and 13-digit prices with every figure of the grid and both totals whole, as drawn on
// screen, the widened grid inside its sheet. One row a window kind, on both database kinds.
#include "StockTakeTestSupport.h"

#include "AdvGrids.h"
#include "GridTestSupport.h"
#include "MDIStockTakeForm.h"
#include "frm_InventoryBillSearch.h"
#include "frm_MaterialInventory.h"
#include "fun_InventorySheetView.h"
#include "fun_WindowOpeners.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace {

// A default-made value, with a null grid, means that the window did not open. Each total is paired
// with the grid column it sums.
struct Shown {
    QWidget *window = nullptr;
    TAdvStringGrid *grid = nullptr;
    QList<QPair<int, QLabel *>> totals;
};

// A sheet typed as a store keeper types it: 1000 of 002 at 11010.75 and 3 of 001 at
// 411,522,630.04, each figure with Enter.
Shown sheetTyped()
{
    FindWindowOpener(QStringLiteral("OpenMaterialInventoryForm"))(QStringLiteral("030203"));
    TfrmMaterialInventory *w = frmMaterialInventory.data();
    if (!w)
        return {};
    QApplication::setActiveWindow(w);
    w->activateWindow();
    auto settle = [w] {
        // A typed code can open the lookup list, and Enter picks from it. The limit of four keeps
        // a list that will not close from hanging the test.
        for (int i = 0; i < 4 && w->LookupOpen(); ++i)
            QTest::keyClick(w->FLink->ListView.data(), Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    auto enter = [&](QLineEdit *edit, const QString &text) {
        edit->setFocus();
        // Replaces whatever the field already holds; the same cell editor serves one cell after
        // another.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        settle();
    };
    // The store comes first, before any line is typed.
    enter(w->edtlsdmc, QStringLiteral("01"));
    // The amounts come to 1000 × 11010.75 = 11,010,750.00 and 3 × 411,522,630.04 =
    // 1,234,567,890.12, so the amount total is 1,245,578,640.12, wider than most sheets need.
    for (const auto &[material, quantity, price] : {std::tuple{"002", "1000", "11010.75"}, std::tuple{"001", "3", "411522630.04"}}) {
        enter(w->edtCELLS, QString::fromLatin1(material));
        enter(w->edtCELLS, QString::fromLatin1(quantity));
        enter(w->edtCELLS, QString::fromLatin1(price));
        // Enter alone confirms the amount and moves the shared editor on, so the next round starts
        // at the material of a new line.
        enter(w->edtCELLS, QString()); // the amount as reckoned
    }
    return {w, w->sgdinput, {{TfrmMaterialInventory::icQuantity, w->labslsum}, {TfrmMaterialInventory::icAmount, w->labjesum}}};
}

// The stored sheet 00000009 of the same lines, browsed.
Shown sheetBrowsed()
{
    OpenInventoryBillSearchForm(QStringLiteral("030204"));
    TfrmInventoryBillSearch *w = frmInventoryBillSearch.data();
    if (!w)
        return {};
    // Columns 7 and 9 hold quantity and amount in the browse grid, matching the two totals under
    // it.
    return {w, w->Sheet->sgdinput, {{7, w->Sheet->labslsum}, {9, w->Sheet->labjesum}}};
}

struct FigureWindowRow {
    const char *name;
    bool stored; // the sheet is stored first, else typed
};

const FigureWindowRow kFigureWindows[] = {
    {"count_sheet_entry", false},
    {"count_sheet_browse", true},
};

} // namespace

class StockTakeFigureWindows : public stocktest::StockTakeTest {
protected:
    void SetUp() override
    {
        StockTakeTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        registerWindows();
        g_iClientWidth = 1000;
        g_iClientHeight = 620;
        // Leaves no other count sheet, so the browse window can only show the one from
        // storeSheet().
        main().run("delete from tb202301_clpd");
        main().run("update tb202301_czyda set f_ckbm='' where f_czybm='ADMIN'");
    }
    void TearDown() override
    {
        if (frmMaterialInventory) {
            // Dropping the lines makes the window close without asking, so no dialog script is
            // needed here.
            frmMaterialInventory->Lines.Clear(); // no close question
            frmMaterialInventory->close();
        }
        // The browse window is deleted at once; when the test never opened it, the pointer is null
        // and the delete does nothing.
        delete frmInventoryBillSearch.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClearWindowOpeners();
        StockTakeTest::TearDown();
    }
    void storeSheet()
    {
        // Written straight into the table, with the amounts the entry row reckons by itself:
        // 11,010,750.00 and 1,234,567,890.12. Both windows thus have the same figures to show.
        for (const auto &[line, material, quantity, price, amount] :
             {std::tuple{1, "002", 1000.0, 11010.75, 11010750.0}, std::tuple{2, "001", 3.0, 411522630.04, 1234567890.12}})
            main().run("insert into tb202301_clpd(f_lrrq,f_pdrq,f_clbm,f_pc,f_djh,f_dnxh,f_ckbm,f_cwbm,f_sl,f_dj,f_je,f_jzbz,f_scbz) "
                       "values('20230120','20230120',?,'','00000009',?,'01','A',?,?,?,0,'0')",
                       {QString::fromLatin1(material), line, quantity, price, amount});
    }
};

TEST_P(StockTakeFigureWindows, EveryFigureAndTotalIsShownWhole)
{
    const FigureWindowRow &row = mvtest::currentRow(kFigureWindows);
    // Stored before the window opens, since the browse window loads its sheet on opening.
    if (row.stored)
        storeSheet();
    const Shown s = row.stored ? sheetBrowsed() : sheetTyped();
    ASSERT_NE(s.grid, nullptr);
    s.window->show();
    // Lets the window lay itself out and paint, so that the widths measured below are those on
    // screen.
    QCoreApplication::processEvents();

    // Row 2 is the second line. A grid without lines has no figure to cut and would pass the
    // checks below for nothing.
    ASSERT_FALSE(s.grid->Cells(9, 2).isEmpty()) << "the sheet's lines are shown";
    // The helper names the cut cells; compared with an empty text, a failure prints which ones
    // they are.
    EXPECT_EQ(gridtest::cutFigures(s.grid).join(QStringLiteral(" | ")).toStdString(), "");
    for (const auto &[column, label] : s.totals) {
        // An empty total cannot be cut either, so it is ruled out first.
        EXPECT_FALSE(label->text().isEmpty()) << "column " << column;
        EXPECT_EQ(gridtest::cutTotal(label, s.grid, column).toStdString(), "") << "column " << column;
    }
    // The grid's place is worked out in the window's own coordinates, as the grid may sit inside
    // other widgets.
    const QRect inForm(s.grid->mapTo(s.window, QPoint(0, 0)), s.grid->size());
    EXPECT_LE(inForm.right(), s.window->width()) << "grid " << inForm.right() << ", form " << s.window->width();
}

// Two rows on each database kind, typed and stored, in the order of kFigureWindows.
MORVANE_DB_ROWS(StockTakeFigureWindows, kFigureWindows);
