// No figure is ever cut: every entry and browse window of the four stock bills shows a bill of
// 11- and 12-digit amounts and 13-digit prices with every figure of its grid and every total
// under it whole, as drawn on screen, and the widened grid stays inside its form. One row a
// window kind, on both database kinds.
#include "BillWindowSupport.h"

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
#include "frm_EditBill.h"
#include "fun_WindowOpeners.h"
#include "KeyBurst.h"
#include "frm_MDIMain.h"
#include "fun_indecrease.h"
#include "fun_move.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>

#include <cmath>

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
        prepareBillWindows();
        // Every column shown: none gives its width to another.
        g_bUsePosition = true;
        g_bBatch = true;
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

// --- typed from the menu

namespace {

// A bill typed into its window opened from the main window's menu, by keys alone, at once and
// at an ordinary pace: the head as the window's Enter walks it, then material 002 and 3 of it;
// the in-store bill at 411,522,630.04, the stock bills costed from the 3 in stock for
// 1,234,567,890.12.
struct TypedFigureRow {
    const char *name;
    const char *caption;
    const char *head;   // "\n" is Enter; typed at an ordinary pace, through the head's lists
    const char *line;   // the line, typed ahead in one burst or at an ordinary pace
    const char *suffix; // its line table
    // kBurst: the head at an ordinary pace, the line in one burst; kWaits: all at an ordinary
    // pace; kAhead: head and line typed ahead together, as the window system hands keys on
    enum Pace { kBurst, kWaits, kAhead } pace;
};

const TypedFigureRow kTypedFigureRows[] = {
    {"in_store_burst", "入库单录入", "01\n01\n\nY1\nS1\n1\n", "002\n3\n411522630.04\n", "_clrk", TypedFigureRow::kBurst},
    {"in_store_ahead", "入库单录入", "01\n01\n\nY1\nS1\n1\n", "002\n3\n411522630.04\n", "_clrk", TypedFigureRow::kAhead},
    {"in_store_with_waits", "入库单录入", "01\n01\n\nY1\nS1\n1\n", "002\n3\n411522630.04\n", "_clrk", TypedFigureRow::kWaits},
    {"requisition_burst", "领料单录入", "01\n\n01\n\nY1\n\n\n", "002\n3\n", "_clck", TypedFigureRow::kBurst},
    {"requisition_ahead", "领料单录入", "01\n\n01\n\nY1\n\n\n", "002\n3\n", "_clck", TypedFigureRow::kAhead},
    {"requisition_with_waits", "领料单录入", "01\n\n01\n\nY1\n\n\n", "002\n3\n", "_clck", TypedFigureRow::kWaits},
    {"move_burst", "移库单录入", "01\n\n02\n\n", "002\n3\n", "_clyk", TypedFigureRow::kBurst},
    {"move_ahead", "移库单录入", "01\n\n02\n\n", "002\n3\n", "_clyk", TypedFigureRow::kAhead},
    {"move_with_waits", "移库单录入", "01\n\n02\n\n", "002\n3\n", "_clyk", TypedFigureRow::kWaits},
    {"profit_and_loss_burst", "损溢单录入", "01\n\n\n\n", "002\n3\n", "_clsy", TypedFigureRow::kBurst},
    {"profit_and_loss_ahead", "损溢单录入", "01\n\n\n\n", "002\n3\n", "_clsy", TypedFigureRow::kAhead},
    {"profit_and_loss_with_waits", "损溢单录入", "01\n\n\n\n", "002\n3\n", "_clsy", TypedFigureRow::kWaits},
};

// Where a widget shown by the form is not inside the visible window: cut at the frame, or
// beyond the work area with no scroll bar to reach it.
QStringList outsideVisibleWindow(QMdiArea *area, QMdiSubWindow *frame, const QList<QWidget *> &shown)
{
    QStringList faults;
    const QRect inner = frame->contentsRect();
    const QRect view = area->viewport()->rect();
    const bool scrolls = area->horizontalScrollBar()->isVisible();
    for (QWidget *w : shown) {
        if (!w || !w->isVisible())
            continue;
        const QRect onFrame(w->mapTo(frame, QPoint(0, 0)), w->size());
        if (!inner.contains(onFrame))
            faults << QStringLiteral("%1 cut at the frame").arg(w->objectName());
        const QRect onArea(w->mapTo(area->viewport(), QPoint(0, 0)), w->size());
        if (!view.contains(onArea) && !scrolls)
            faults << QStringLiteral("%1 beyond the work area, with no scroll bar").arg(w->objectName());
    }
    return faults;
}

} // namespace

class TypedBillFigures : public billtest::BillMenuTest {
protected:
    void SetUp() override
    {
        BillMenuTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // 3 of 002 in store room 01 for 1,234,567,890.12.
        TInStoreRecords r;
        *r.Add() = BillDbTest::inLine("R1", "20230102", "01", "", "002", "", 3, kHugeAmount);
        ASSERT_TRUE(SaveInStoreBill(MainConnection(), r, false, {}, false).ok());
    }
    // Ctrl+S, answering its question yes.
    static void saveWithCtrlS()
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES).always(mv::IDOK);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
    // Keys typed ahead go to the window the system takes for focused: the main window.
    bool mainWindowActive()
    {
        QApplication::setActiveWindow(mainWindow.get());
        return QTest::qWaitForWindowActive(mainWindow.get());
    }
};

TEST_P(TypedBillFigures, ABillTypedWithWideFiguresIsStoredAsTypedAndShownWholeInTheWindow)
{
    const TypedFigureRow &row = mvtest::currentRow(kTypedFigureRows);
    QMdiSubWindow *frame = openFromMenu(row.caption);
    ASSERT_NE(frame, nullptr);
    auto *w = dynamic_cast<TPaperBillWindow *>(frame->widget());
    ASSERT_NE(w, nullptr);
    {
        mvtest::DialogScript script;
        script.always(mv::IDOK);
        if (row.pace == TypedFigureRow::kAhead) {
            ASSERT_TRUE(mainWindowActive());
            EXPECT_EQ(mvtest::TypeAhead(QString::fromUtf8(row.head) + QString::fromUtf8(row.line)), QStringList());
        } else {
            mvtest::TypeWithWaits(QString::fromUtf8(row.head));
            if (row.pace == TypedFigureRow::kBurst)
                mvtest::TypeBurst(QString::fromUtf8(row.line));
            else
                mvtest::TypeWithWaits(QString::fromUtf8(row.line));
        }
        EXPECT_EQ(script.texts(), QStringList()) << "typed without a message";
    }
    ASSERT_EQ(w->LineCount(), 1);
    QCoreApplication::processEvents();

    // Every figure and total inside the visible window.
    QList<QPair<int, QLabel *>> totals;
    QList<QWidget *> shown{w->sgdinput, w->edtdjh, w->labslhj, w->labjehj};
    if (auto *in = dynamic_cast<Tfrminputstore *>(w)) {
        totals = inStoreTotals(in);
        shown << in->labsjsum << in->labjshjsmallsum;
    } else {
        totals = stockTotals(static_cast<TStockBillWindow *>(w));
    }
    EXPECT_EQ(gridtest::figureFaults(w, w->sgdinput, totals).join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(outsideVisibleWindow(mainWindow->mdiArea, frame, shown).join(QLatin1Char('\n')).toStdString(), "");

    // Saved with Ctrl+S: the stored line is the one typed.
    saveWithCtrlS();
    const QString table = QStringLiteral("tb202301") + QString::fromLatin1(row.suffix);
    EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where f_scbz='0' and f_clbm='002' and f_djh<>'R1'").arg(table)), 1);
    EXPECT_DOUBLE_EQ(
        std::abs(value(QStringLiteral("select f_sl from %1 where f_scbz='0' and f_clbm='002' and f_djh<>'R1'").arg(table)).toDouble()), 3);
    if (QLatin1String(row.suffix) == QLatin1String("_clrk")) {
        EXPECT_DOUBLE_EQ(
            value(QStringLiteral("select f_dj from %1 where f_scbz='0' and f_clbm='002' and f_djh<>'R1'").arg(table)).toDouble(),
            411522630.04);
        EXPECT_DOUBLE_EQ(
            value(QStringLiteral("select f_je from %1 where f_scbz='0' and f_clbm='002' and f_djh<>'R1'").arg(table)).toDouble(),
            kHugeAmount);
    }
}

MORVANE_DB_ROWS(TypedBillFigures, kTypedFigureRows);

// A type code that names no type drops the list of types. Keys typed on before the user has
// seen the list are typing, not a choice in it: they go into the type cell, the list closes,
// and no line is begun under a type the user did not pick.
struct TypeTypedOverRow {
    const char *name;
    const char *caption;
    const char *head; // up to the type cell, "\n" is Enter
    const char *typeEdit;
    const char *typeCode; // a type's code
};
const TypeTypedOverRow kTypeTypedOverRows[] = {
    {"in_store", "入库单录入", "01\n01\n\nY1\nS1\n", "edtrklx", "1"},
    {"requisition", "领料单录入", "01\n\n01\n\nY1\n\n", "edtcklx", "0"},
};

class TypeListTypedOver : public TypedBillFigures {};

TEST_P(TypeListTypedOver, KeysTypedOnStayInTheTypeCell)
{
    const TypeTypedOverRow &row = mvtest::currentRow(kTypeTypedOverRows);
    QMdiSubWindow *frame = openFromMenu(row.caption);
    auto *w = frame ? dynamic_cast<TPaperBillWindow *>(frame->widget()) : nullptr;
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(mainWindowActive());
    // 9 names no type; the material and quantity after it are typed on unseen.
    EXPECT_EQ(mvtest::TypeAhead(QString::fromUtf8(row.head) + QStringLiteral("9\n002\n3\n")), QStringList());
    auto *edit = w->findChild<QLineEdit *>(QString::fromLatin1(row.typeEdit));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("90023"));
    EXPECT_EQ(w->LineCount(), 0);
    EXPECT_EQ(w->edtCELLS->text(), QString());
    // Esc back to the cell, the wrong code rubbed out, a type's code: the line follows.
    EXPECT_EQ(mvtest::TypeAhead(QStringLiteral("\x1b{Backspace}{Backspace}{Backspace}{Backspace}{Backspace}")
                                + QString::fromUtf8(row.typeCode) + QStringLiteral("\n002\n3\n")),
              QStringList());
    EXPECT_FALSE(edit->text().isEmpty());
    EXPECT_NE(edit->text(), QString::fromUtf8(row.typeCode)) << "the type's name is shown";
    const bool inStore = dynamic_cast<Tfrminputstore *>(w) != nullptr;
    const int material = inStore ? int(icMaterial) : static_cast<TStockBillWindow *>(w)->Cols.material;
    const int quantity = inStore ? int(icQuantity) : static_cast<TStockBillWindow *>(w)->Cols.quantity;
    EXPECT_TRUE(w->Cell(material, 1).startsWith(QStringLiteral("002"))) << w->Cell(material, 1).toStdString();
    EXPECT_DOUBLE_EQ(w->Cell(quantity, 1).toDouble(), 3);
}

MORVANE_DB_ROWS(TypeListTypedOver, kTypeTypedOverRows);

// --- a proposed price typed over

namespace {

// A price cell that holds what the window proposed, a requisition's cost from stock or the
// price of a bill called up with 修改, has it selected when the editor comes to it: the figure
// typed replaces it, and that figure is what is stored.
struct ProposedPriceRow {
    const char *name;
    const char *caption;
    std::function<TServiceResult()> save; // the bill 修改 calls up; none for a new bill
    const char *keys;                     // typed at an ordinary pace, "\n" is Enter
    const char *suffix;
    const char *amountField;
    const char *material;
    double price;
    double amount;
};

// The in-store bill F1 with its head whole, so that it saves again once changed.
TServiceResult saveInStoreWithHead()
{
    TInStoreRecords r;
    for (auto [material, quantity, amount] : {std::tuple{"001", 1000.0, kBigAmount}, std::tuple{"002", 3.0, kHugeAmount}}) {
        TInStoreRecord &l = *r.Add();
        l = BillDbTest::inLine("F1", "20230105", "01", "", QString::fromLatin1(material), "", quantity, amount);
        l.f_ywybm = QStringLiteral("Y1");
        l.f_rklxbm = 1;
    }
    return SaveInStoreBill(MainConnection(), r, false, {}, false);
}

const ProposedPriceRow kProposedPriceRows[] = {
    // Enter from the loaded material goes to its quantity, Enter again to its price.
    {"in_store_called_up_price", "入库单录入", saveInStoreWithHead, "\n\n5\n", "_clrk", "f_je", "001", 5, 5000},
    // The price and the amount costed from the 3 in stock, both open to typing; Enter after
    // the price starts the next line, the amount following the price.
    {"requisition_costed_price", "领料单录入", {}, "01\n\n01\n\nY1\n\n\n002\n2\n5\n", "_clck", "f_cb", "002", 5, 10},
};

} // namespace

class ProposedPrices : public TypedBillFigures {};

TEST_P(ProposedPrices, AProposedPriceTypedOverIsStoredAsTyped)
{
    const ProposedPriceRow &row = mvtest::currentRow(kProposedPriceRows);
    const bool editOutPrice = g_bEditOutPrice;
    g_bEditOutPrice = true;
    QMdiSubWindow *frame = openFromMenu(row.caption);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(dynamic_cast<TPaperBillWindow *>(frame->widget()), nullptr);
    if (row.save) {
        ASSERT_TRUE(row.save().ok());
        mvtest::DialogScript script;
        script.answerWith([](const mv::DialogRequest &r) {
            QTest::keyClicks(static_cast<TfrmEditBill *>(r.dialog)->edtdjh, QStringLiteral("F1"));
            return mv::DialogReply{QDialog::Accepted, {}};
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
    {
        mvtest::DialogScript script;
        script.always(mv::IDOK);
        mvtest::TypeWithWaits(QString::fromUtf8(row.keys));
        EXPECT_EQ(script.texts(), QStringList()) << "typed without a message";
    }
    saveWithCtrlS();
    g_bEditOutPrice = editOutPrice;
    const QString where = QStringLiteral(" from tb202301%1 where f_scbz='0' and f_clbm='%2' and f_djh<>'R1'")
                              .arg(QString::fromLatin1(row.suffix), QString::fromLatin1(row.material));
    EXPECT_EQ(count(QStringLiteral("select count(*)") + where), 1);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select f_dj") + where).toDouble(), row.price);
    EXPECT_DOUBLE_EQ(std::abs(value(QStringLiteral("select ") + QLatin1String(row.amountField) + where).toDouble()), row.amount);
}

MORVANE_DB_ROWS(ProposedPrices, kProposedPriceRows);
