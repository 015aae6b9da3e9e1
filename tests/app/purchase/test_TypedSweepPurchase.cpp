// Every figure cell and field of the purchase-side entry windows, swept as a user types into
// them: the order and the invoice (each figure column of the line grid) and the payment and the
// receipt (the amount), each opened as its menu command opens it and driven by keys alone, on a
// new bill and on a bill called up with 修改. The cells come from the window's own list of what
// takes a figure (FigureEntries), so a column added later is swept without a line here: a row
// names a window, a bill, the place of the cell in that list and what is typed.
//
// What is typed over the value the cell holds: a figure, "1.2.3" (refused in the cell's words,
// the focus kept, nothing stored), 411522630.04 (stored whole), a half one decimal beyond the
// cell's decimals (rounded away from zero), and nothing, the cell passed with Enter (nothing
// changes). The bill is saved with Ctrl+S, called up again, and what the cell shows and what
// the table holds are compared with what was typed. A figure of no configured decimals (the
// invoice's tax rate, a percent) is kept as typed.
#include "PurchaseTestSupport.h"

#include "KeyBurst.h"
#include "MDIInput_new.h"
#include "frm_IndentInput.h"
#include "frm_InputIndentBillNo.h"
#include "frm_MoneyBillInput.h"
#include "frm_StockInvoiceInput.h"
#include "fun_BillShare.h"
#include "fun_FigureEntry.h"
#include "fun_MoneyBills.h"
#include "fun_WindowOpeners.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

enum SweepWindow { Order, Invoice, Payment, Receipt };
enum SweepBill { NewBill, CalledUp };
enum SweepCase { Over, NotFigure, Wide, Half, PassThrough };

struct SweepWindowDef {
    const char *name;
    SweepWindow window;
    const char *opener;
    const char *right;
    const char *table;
    // Rows for this many cells: more than the window has, so that a cell added later is swept;
    // a window with more fails its rows until the number grows.
    int cells;
};
const SweepWindowDef kSweepWindows[] = {
    {"order", Order, "OpenIndentInputForm", "020401", "tb202301_cgddmx", 6},
    {"invoice", Invoice, "OpenStockInvoiceInputForm", "020501", "tb202301_jhfp", 8},
    {"payment", Payment, "OpenPaymentBillInputForm", "080101", "tb202301_fkmx", 4},
    {"receipt", Receipt, "OpenGatheringBillInputForm", "", "tb202301_skmx", 4},
};

struct SweepCaseDef {
    const char *name;
    SweepCase typed;
};
const SweepCaseDef kSweepCases[] = {
    {"figure_over", Over}, {"not_a_figure", NotFigure}, {"wide", Wide}, {"half", Half}, {"passed_with_enter", PassThrough}};

struct SweepRow {
    std::string name;
    const SweepWindowDef *window;
    SweepBill bill;
    int cell; // the place in the window's FigureEntries()
    SweepCase typed;
};

const std::vector<SweepRow> &sweepRows()
{
    static const std::vector<SweepRow> rows = [] {
        std::vector<SweepRow> r;
        for (const SweepWindowDef &w : kSweepWindows)
            for (SweepBill bill : {NewBill, CalledUp})
                for (int cell = 0; cell < w.cells; ++cell)
                    for (const SweepCaseDef &c : kSweepCases)
                        r.push_back({std::string(w.name) + (bill == NewBill ? "_new_cell" : "_called_up_cell") + std::to_string(cell) + "_"
                                         + c.name,
                                     &w, bill, cell, c.typed});
        return r;
    }();
    return rows;
}

// The figure cells each window has, once a row of it has opened it: the rows past them are
// skipped before a database is made for them.
QMap<int, int> &knownCellCounts()
{
    static QMap<int, int> counts;
    return counts;
}

// What a cell of the kind shows of a figure: its decimals, or the figure as typed.
QString shownAs(DecimalKind kind, double value)
{
    return kind == DecimalKind::None ? PlainNumber(value) : FormatDecimal(kind, value);
}

// What the cell keeps of a figure typed: rounded to its decimals, or as typed.
double keptOf(DecimalKind kind, double typed)
{
    return kind == DecimalKind::None ? typed : RoundTo(typed, kind);
}

// The keys of each window's bill: an order's and an invoice's head and one line (material
// 001, quantity 3, price 2.5); a payment's and a receipt's head and the amount 12.5, the focus
// left in the amount.
QString billKeys(SweepWindow window)
{
    switch (window) {
    case Order: return QStringLiteral("01\n01\n\nY1\nS1\n\n001\n3\n2.5\n");
    case Invoice: return QStringLiteral("FP1\n01\nY1\nS1\n001\n3\n2.5\n");
    case Payment: return QStringLiteral("01\nY1\nS1\nICBC\n6222\n\n12.5");
    case Receipt: return QStringLiteral("01\nY1\nBANK\nACC\nK1\nKB\nKA\n\n12.5");
    }
    return {};
}

class PurchaseTypedSweep : public purchtest::PurchaseWindowTest {
protected:
    void SetUp() override
    {
        const SweepRow &row = mvtest::currentRow(sweepRows());
        const QMap<int, int> &known = knownCellCounts();
        if (known.contains(row.window->window) && row.cell >= known.value(row.window->window)) {
            m_skippedEarly = true;
            GTEST_SKIP() << row.window->name << " has " << known.value(row.window->window) << " figure cells";
        }
        PurchaseWindowTest::SetUp();
    }
    void TearDown() override
    {
        if (!m_skippedEarly)
            PurchaseWindowTest::TearDown();
    }

    // The bill a row calls up: one line or one amount, saved as its window saves it, dated
    // the period's first day.
    static QString storeBill(SweepWindow window)
    {
        const QString date = GetPeriodStartDate(MainConnection(), g_sCurPeriod);
        TServiceResult r;
        switch (window) {
        case Order: {
            TInStoreRecord line = orderLine(QStringLiteral("D1"), QStringLiteral("01"), QStringLiteral("001"), 3, 7.5);
            line.f_ddrq = date;
            line.f_dhrq = date;
            r = SaveIndentBill(MainConnection(), bill({line}), {});
            break;
        }
        case Invoice:
            r = SaveStockInvoice(
                MainConnection(),
                bill({invoiceLine(QStringLiteral("FP1"), date, QStringLiteral("01"), QStringLiteral("S1"), QStringLiteral("001"), 3, 7.5)}),
                {});
            break;
        case Payment:
        case Receipt: {
            TMoneyBill m = money(QStringLiteral("M1"), date, QStringLiteral("01"),
                                 window == Payment ? QStringLiteral("S1") : QStringLiteral("K1"), 12.5);
            m.clerk = QStringLiteral("Y1");
            r = SaveMoneyBillEntry(MainConnection(), window == Payment ? pkPayment : pkGathering, m, {});
            break;
        }
        }
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        return window == Order ? QStringLiteral("D1") : window == Invoice ? QStringLiteral("FP1") : QStringLiteral("M1");
    }

    static TWorkWindow *windowOf(SweepWindow window)
    {
        switch (window) {
        case Order: return frmIndentInput.data();
        case Invoice: return frmStockInvoiceInput.data();
        case Payment: return frmPaymentbillinput.data();
        case Receipt: return frmgatheringbillinput.data();
        }
        return nullptr;
    }

    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *at = QApplication::focusWidget();
        ASSERT_NE(at, nullptr);
        QTest::keyClick(at, key, modifiers);
        mvtest::TypeBurst(QString());
    }

    static QString numberOf(TWorkWindow *w)
    {
        if (auto *g = qobject_cast<TPurchaseEntryWindow *>(w))
            return g->edtdjh->text().trimmed();
        return static_cast<TMoneyBillInputWindow *>(w)->P.edtdjh->text().trimmed();
    }

    // 修改 clicked and the number typed into its dialog.
    static void callUp(TWorkWindow *w, const QString &number)
    {
        QToolButton *button = nullptr;
        if (auto *o = qobject_cast<TfrmIndentInput *>(w))
            button = o->btnmod;
        else if (auto *i = qobject_cast<TfrmStockInvoiceInput *>(w))
            button = i->ToolButton5;
        else
            button = static_cast<TMoneyBillInputWindow *>(w)->btnMod;
        mvtest::DialogScript script;
        script.answerWith([number](const mv::DialogRequest &r) {
            QTest::keyClicks(static_cast<TFrmInputIndentBillNo *>(r.dialog)->edtddh, number);
            return mv::DialogReply{QDialog::Accepted, {}};
        });
        script.always(mv::IDOK);
        QTest::mouseClick(button, Qt::LeftButton);
        mvtest::TypeBurst(QString());
        EXPECT_EQ(script.count(), 1) << script.texts().join(QLatin1Char('|')).toStdString();
    }

    // The editor brought onto the cell of the line, or the focus onto the field, by the keys a
    // user presses: Up to the line, End and Right (Home and Left) along it; Down, and Enter on
    // a list, along the head.
    static void reach(TWorkWindow *w, const TFigureEntry &entry)
    {
        if (auto *g = qobject_cast<TPurchaseEntryWindow *>(w)) {
            for (int i = 0; i < 20 && g->FCurRow > 1; ++i)
                press(Qt::Key_Up);
            for (int i = 0; i < 20 && g->FCurCol != entry.column; ++i) {
                const bool right = g->FCurCol < entry.column;
                press(right ? Qt::Key_End : Qt::Key_Home);
                press(right ? Qt::Key_Right : Qt::Key_Left);
            }
            ASSERT_EQ(g->FCurRow, 1);
            ASSERT_EQ(g->FCurCol, entry.column);
            ASSERT_TRUE(g->edtCELLS->hasFocus());
            return;
        }
        for (int i = 0; i < 20 && QApplication::focusWidget() != entry.field; ++i)
            press(qobject_cast<QLineEdit *>(QApplication::focusWidget()) ? Qt::Key_Down : Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), entry.field);
    }

    // What each cell shows now, in the order of the list.
    static QStringList shown(TWorkWindow *w, const QList<TFigureEntry> &entries)
    {
        QStringList texts;
        auto *g = qobject_cast<TPurchaseEntryWindow *>(w);
        for (const TFigureEntry &e : entries)
            texts << (e.field ? e.field->text() : g->Cell(e.column, 1));
        return texts;
    }
    // The figures those texts read as ("12.5" typed, "12.50" shown once left: one figure).
    static QList<std::optional<double>> figures(const QStringList &texts)
    {
        QList<std::optional<double>> read;
        for (const QString &t : texts)
            read << ReadTypedFigure(t);
        return read;
    }

    // Every figure of the table's live rows.
    QList<double> storedFigures(const char *table)
    {
        QSqlQuery q = main().query(QStringLiteral("select * from ") + QString::fromLatin1(table) + QStringLiteral(" where f_scbz='0'"));
        QList<double> figures;
        while (q.next())
            for (int c = 0; c < q.record().count(); ++c) {
                const QVariant v = q.value(c);
                if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
                    figures << v.toDouble();
            }
        return figures;
    }

    bool m_skippedEarly = false;
};

TEST_P(PurchaseTypedSweep, WhatIsTypedIsWhatIsStored)
{
    const SweepRow &row = mvtest::currentRow(sweepRows());
    const SweepWindow which = row.window->window;
    QString number = row.bill == CalledUp ? storeBill(which) : QString();
    ASSERT_FALSE(HasFailure());
    FindWindowOpener(QString::fromLatin1(row.window->opener))(QString::fromLatin1(row.window->right));
    QPointer<TWorkWindow> w = windowOf(which);
    ASSERT_TRUE(w);
    activate(w);
    mvtest::TypeBurst(QString());

    if (row.bill == NewBill) {
        mvtest::DialogScript script;
        mvtest::TypeWithWaits(billKeys(which));
        EXPECT_EQ(script.count(), 0) << script.texts().join(QLatin1Char('|')).toStdString();
        number = numberOf(w);
    } else {
        callUp(w, number);
    }
    ASSERT_FALSE(HasFatalFailure());

    const QList<TFigureEntry> entries = w->FigureEntries();
    knownCellCounts()[which] = int(entries.size());
    ASSERT_LE(entries.size(), row.window->cells) << "the sweep has rows for fewer cells than the window has";
    if (row.cell >= entries.size())
        GTEST_SKIP() << row.window->name << " has " << entries.size() << " figure cells";
    const TFigureEntry entry = entries[row.cell];
    SCOPED_TRACE(entry.title.toStdString());
    reach(w, entry);
    ASSERT_FALSE(HasFatalFailure());
    const QStringList before = shown(w, entries);
    const purchtest::Snapshot stored = snapshot();

    QString typed;
    switch (row.typed) {
    case Over: typed = QStringLiteral("4"); break;
    case NotFigure: typed = QStringLiteral("1.2.3"); break;
    case Wide: typed = QStringLiteral("411522630.04"); break;
    case Half: typed = QStringLiteral("1.") + QString(DecimalsOf(entry.kind), QLatin1Char('0')) + QLatin1Char('5'); break;
    case PassThrough: break;
    }
    mvtest::DialogScript script;
    script.always(mv::IDOK);
    if (!typed.isEmpty()) {
        // Over the value the cell holds: selected as a user selects it in an edit.
        press(Qt::Key_Home);
        press(Qt::Key_End, Qt::ShiftModifier);
    }
    mvtest::TypeBurst(typed + QLatin1Char('\n'));

    if (row.typed == NotFigure) {
        const QString refusal = NotFigureText(entry.title, typed);
        EXPECT_EQ(script.texts(), QStringList{refusal});
        auto *focus = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(focus, nullptr) << "the focus stays in the cell";
        EXPECT_EQ(focus->text(), typed);
        EXPECT_EQ(focus->selectedText(), typed) << "selected to be typed over";
        if (auto *g = qobject_cast<TPurchaseEntryWindow *>(w)) {
            EXPECT_EQ(focus, g->edtCELLS);
            EXPECT_EQ(g->FCurCol, entry.column);
            EXPECT_EQ(g->FCurRow, 1);
        } else {
            EXPECT_EQ(focus, entry.field);
        }
        // Ctrl+S says it again, asks nothing more and stores nothing.
        press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(script.texts(), (QStringList{refusal, refusal}));
        expectSame(stored, snapshot(), QStringLiteral("a text that is no figure"));
        return;
    }

    script.answer(mv::IDYES);
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("数据是否正确，保存否?")});
    callUp(w, number);
    ASSERT_FALSE(HasFatalFailure());
    const QStringList after = shown(w, entries);
    if (row.typed == PassThrough) {
        EXPECT_EQ(figures(after), figures(before)) << "passing a cell changes nothing: " << before.join(QLatin1Char('|')).toStdString()
                                                   << " became " << after.join(QLatin1Char('|')).toStdString();
        return;
    }
    const double kept = keptOf(entry.kind, ReadTypedFigure(typed).value());
    EXPECT_EQ(after.value(row.cell), shownAs(entry.kind, kept));
    const QList<double> figures = storedFigures(row.window->table);
    EXPECT_TRUE(std::any_of(figures.begin(), figures.end(),
                            [kept](double f) { return std::fabs(f - kept) <= 1e-9 * std::max(1.0, std::fabs(kept)); }))
        << "stored " << kept << " exactly";
    // The figures the line was made with stay as typed: the quantity, and the price unless the
    // amount was typed over (the price then follows it).
    if (!qobject_cast<TPurchaseEntryWindow *>(w))
        return;
    for (int k = 0; k < entries.size(); ++k) {
        const int col = entries[k].column;
        const bool given = col == pcQuantity || (col == pcPrice && entry.column != pcAmount);
        if (given && k != row.cell) {
            EXPECT_EQ(ReadTypedFigure(after.value(k)), ReadTypedFigure(before.value(k)))
                << entries[k].title.toStdString() << " stays as it was typed: " << before.value(k).toStdString() << " became "
                << after.value(k).toStdString();
        }
    }
}

MORVANE_DB_ROWS(PurchaseTypedSweep, sweepRows());

} // namespace
