// No figure is ever cut: every entry and browse window of the four stock bills shows a bill of
// 11- and 12-digit amounts and 13-digit prices with every figure of its grid and every total
// under it whole, as drawn on screen, and the widened grid stays inside its form. One row a
// window kind, on both database kinds.
#include "BillTestSupport.h"

#include "AdvGrids.h"
#include "GridTestSupport.h"
#include "MDIBillsForm.h"
#include "frm_BillBrowse.h"
#include "frm_StockBillWindow.h"
#include "frm_indecreaseinstore.h"
#include "frm_inputinstore.h"
#include "frm_moveinstore.h"
#include "frm_outputinstore.h"
#include "fun_InStore.h"
#include "fun_WindowOpeners.h"
#include "fun_indecrease.h"
#include "fun_move.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

using billtest::BillDbTest;
using billtest::kPeriod;

namespace {

// 1000 at 11010.75 (11,010,750.00) and 3 at 411,522,630.04 (1,234,567,890.12): the totals
// reach 1,245,578,640.12.
constexpr double kBigAmount = 11010750;
constexpr double kHugeAmount = 1234567890.12;

TServiceResult saveInStore()
{
    TInStoreRecords r;
    *r.Add() = BillDbTest::inLine("F1", "20230105", "01", "A", "001", "P1", 1000, kBigAmount);
    *r.Add() = BillDbTest::inLine("F1", "20230105", "01", "A", "002", "", 3, kHugeAmount);
    return SaveInStoreBill(MainConnection(), r, false, {}, false);
}

TServiceResult saveOutStore()
{
    ToutStoreRecords r;
    *r.Add() = BillDbTest::outLine("F1", "20230107", "01", "A", "001", "P1", 1000, kBigAmount);
    *r.Add() = BillDbTest::outLine("F1", "20230107", "01", "A", "002", "", 3, kHugeAmount);
    return SaveOutStoreBill(MainConnection(), r, {});
}

TServiceResult saveMove()
{
    TmoveStoreRecords r;
    *r.Add() = BillDbTest::moveLine("F1", "20230108", "01", "A", "02", "B", "001", "P1", 1000, kBigAmount);
    *r.Add() = BillDbTest::moveLine("F1", "20230108", "01", "A", "02", "B", "002", "", 3, kHugeAmount);
    return SaveMoveBill(MainConnection(), r, {});
}

TServiceResult saveProfitLoss()
{
    TsyStoreRecords r;
    *r.Add() = BillDbTest::plLine("F1", "20230109", "01", "A", "001", "P1", 1000, kBigAmount);
    *r.Add() = BillDbTest::plLine("F1", "20230109", "01", "A", "002", "", 3, kHugeAmount);
    return SaveProfitLossBill(MainConnection(), r, {});
}

// A window showing the bill: the form, its grid and its totals, each over its column.
struct Shown {
    std::unique_ptr<QWidget> window;
    TAdvStringGrid *grid = nullptr;
    QList<QPair<int, QLabel *>> totals;
};

// An entry window showing the stored bill F1 as 修改 loads it.
template <class TWindow>
Shown entryLoaded(const std::function<QList<QPair<int, QLabel *>>(TWindow *)> &totals)
{
    auto *w = new TWindow;
    Shown s{std::unique_ptr<QWidget>(w), w->sgdinput, totals(w)};
    w->show();
    w->FormActivate();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->LoadBill(QStringLiteral("F1")));
    w->FModifyMode = true; // no close question at the end
    return s;
}

QList<QPair<int, QLabel *>> stockTotals(TStockBillWindow *w)
{
    return {{w->Cols.quantity, w->labslhj}, {w->Cols.amount, w->labjehj}};
}

QList<QPair<int, QLabel *>> inStoreTotals(Tfrminputstore *w)
{
    return {{icQuantity, w->labslhj}, {icAmount, w->labjehj}, {icTax, w->labsjsum}};
}

// A browse window drilled down to the stored bill F1; the totals stand under the quantity and
// amount columns (and the in-store tax).
Shown browsed(TBillKind kind, int quantity, int amount, int tax = -1)
{
    TfrmBillBrowse *w = OpenBillDrillDown(kind, kPeriod, QStringLiteral("F1"));
    Shown s{std::unique_ptr<QWidget>(w), w->sgdinput, {{quantity, w->labslhj}, {amount, w->labjehj}}};
    if (tax >= 0)
        s.totals.append({tax, w->labsjsum});
    w->show();
    QCoreApplication::processEvents();
    return s;
}

// The in-store bill typed as a store keeper types it: head, then material, quantity and price
// with Enter each; the price of 11010.75 gives 11,010,750.00 and a second line 1,234,567,890.12.
Shown inStoreTyped()
{
    // The columns a line is typed through: material, quantity, price.
    g_bUsePosition = false;
    g_bBatch = false;
    auto *w = new Tfrminputstore;
    Shown s{std::unique_ptr<QWidget>(w), w->sgdinput, inStoreTotals(w)};
    w->show();
    w->FormActivate();
    QCoreApplication::processEvents();
    auto settle = [w] {
        for (int i = 0; i < 4 && w->LookupOpen(); ++i)
            QTest::keyClick(w->FLink->ListView.data(), Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    auto typeAndEnter = [&](QWidget *edit, const QString &text) {
        edit->setFocus();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        settle();
    };
    typeAndEnter(w->edtbm, QStringLiteral("01"));
    typeAndEnter(w->edtckmc, QStringLiteral("01"));
    typeAndEnter(w->edtywy, QStringLiteral("Y1"));
    typeAndEnter(w->edtgys, QStringLiteral("S1"));
    typeAndEnter(w->edtrklx, QStringLiteral("1"));
    for (const auto &[material, quantity, price] : {std::tuple{"001", "1000", "11010.75"}, std::tuple{"002", "3", "411522630.04"}}) {
        typeAndEnter(w->edtCELLS, QString::fromLatin1(material));
        typeAndEnter(w->edtCELLS, QString::fromLatin1(quantity));
        typeAndEnter(w->edtCELLS, QString::fromLatin1(price));
    }
    w->FModifyMode = true;
    return s;
}

struct FigureWindowRow {
    const char *name;
    std::function<TServiceResult()> save; // the stored bill F1; none for a typed bill
    std::function<Shown()> show;
};

const FigureWindowRow kFigureWindows[] = {
    {"in_store_entry_typed", {}, inStoreTyped},
    {"in_store_entry_loaded", saveInStore, [] { return entryLoaded<Tfrminputstore>(inStoreTotals); }},
    {"out_store_entry", saveOutStore, [] { return entryLoaded<Tfrmoutputinstore>(stockTotals); }},
    {"move_entry", saveMove, [] { return entryLoaded<Tfrmmoveinstore>(stockTotals); }},
    {"profit_and_loss_entry", saveProfitLoss, [] { return entryLoaded<Tfrmindecreaseinstore>(stockTotals); }},
    {"in_store_browse", saveInStore, [] { return browsed(bkInStore, 5, 7, 9); }},
    {"out_store_browse", saveOutStore, [] { return browsed(bkOutStore, 5, 7); }},
    {"move_browse", saveMove, [] { return browsed(bkMove, 4, 6); }},
    {"profit_and_loss_browse", saveProfitLoss, [] { return browsed(bkProfitLoss, 6, 8); }},
};

} // namespace

class BillFigureWindows : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        g_sDBName = QStringLiteral("QuarnCL");
        g_iClientWidth = 1000;
        g_iClientHeight = 620;
        g_iScrollBarWidth = 16;
        g_sPriceType = QStringLiteral("0");
        g_bNegativeStock = true;
        // Every column shown: none gives its width to another.
        g_bUsePosition = true;
        g_bBatch = true;
        main().run(QStringLiteral("update tbxtjzq set f_qsrq='20230101' where f_jzq=?"), {kPeriod});
        main().run(QStringLiteral("insert into tb202301_clyda(f_clybm,f_clymc,f_bmbm) values('Y1','张三','01')"));
        main().run(QStringLiteral("delete from tb202301_rklxda"));
        main().run(QStringLiteral("insert into tb202301_rklxda(f_rklxbm,f_rklxmc,f_bz) values(1,'采购入库','')"));
        ClearWindowOpeners();
        RegisterBillWindows();
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClearWindowOpeners();
        BillDbTest::TearDown();
    }
};

TEST_P(BillFigureWindows, EveryFigureAndTotalIsShownWhole)
{
    const FigureWindowRow &row = mvtest::currentRow(kFigureWindows);
    if (row.save) {
        ASSERT_TRUE(row.save().ok());
    }
    const Shown s = row.show();
    ASSERT_NE(s.grid, nullptr);
    QCoreApplication::processEvents();

    ASSERT_FALSE(s.grid->Cells(7, 1).isEmpty() && s.grid->Cells(6, 1).isEmpty()) << "the bill's lines are shown";
    EXPECT_EQ(gridtest::figureFaults(s.window.get(), s.grid, s.totals).join(QLatin1Char('\n')).toStdString(), "");
}

MORVANE_DB_ROWS(BillFigureWindows, kFigureWindows);
