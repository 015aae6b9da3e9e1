// Every small dialog with edits, walked once as a store keeper walks it without looking: a
// value typed into each edit and Enter after it. Enter in an edit moves on to the next edit,
// so nothing typed is lost behind a dialog that already closed or ran; Enter in the last one
// presses the dialog's button.
#include "BillTestSupport.h"

#include "dmd_DataModule.h"
#include "frm_CarryOver.h"
#include "frm_CheckInventory.h"
#include "frm_InputSetPiece.h"
#include "frm_StockStatWindows.h"
#include "frm_EditBill.h"
#include "frm_InputDate.h"
#include "frm_InputIndentBillNo.h"
#include "frm_InventoryMoveProLoss.h"
#include "frm_MaterialInventory.h"
#include "frm_SearchCondition.h"
#include "frm_SelectIndent.h"
#include "frm_Selectdjh.h"
#include "frm_stocktakingdownload.h"

#include <QComboBox>
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// A dialog as the walk sees it: the window, its edits (and lists) in Enter order with what is
// typed into each edit, and the button the last Enter presses.
struct TWalk {
    using Stops = QList<std::pair<QWidget *, QString>>;
    // Takes over the window, while the stops and the button stay plain pointers into it, valid
    // only as long as it lives. The data set may be left out, as most rows do, and is then null.
    TWalk(std::unique_ptr<QWidget> w, Stops e, QAbstractButton *b, std::shared_ptr<TDataSet> d = {})
        : window(std::move(w)), edits(std::move(e)), button(b), data(std::move(d))
    {
    }
    std::unique_ptr<QWidget> window;
    Stops edits;
    QAbstractButton *button = nullptr;
    std::shared_ptr<TDataSet> data; // what the dialog reads into, while it lives
};

// One row of the walk. The dialog is built by a function rather than stored, so nothing is created
// while the static table is set up; the test calls make in its body, once the fixture has run.
struct DialogRow {
    const char *name;
    std::function<TWalk()> make;
};

// Finds the button of a dialog that keeps it in a button box: the first one the box lists. Gives
// null when there is no box or the box is empty, which the test's check on the button turns into a
// failure.
QAbstractButton *acceptButton(QWidget *dialog)
{
    auto *box = dialog->findChild<QDialogButtonBox *>();
    return box ? box->buttons().value(0) : nullptr;
}

const DialogRow kDialogs[] = {
    {"batch_print_range",
     [] {
         auto *d = new TfrmSelectdjh;
         return TWalk{std::unique_ptr<QWidget>(d), {{d->EdtDjh1, "00000001"}, {d->EdtDjh2, "00000003"}}, d->btnok};
     }},
    {"bill_search",
     [] {
         auto *d = new Tfrmsearchcondition;
         return TWalk{std::unique_ptr<QWidget>(d),
                      {{d->edtDjrqBegin, "2023.01.01"}, {d->edtDjrqEnd, "2023.01.31"}, {d->edtBillNo, "00000001"}},
                      d->BitBtn1};
     }},
    {"bill_to_change",
     [] {
         auto *d = new TfrmEditBill;
         return TWalk{std::unique_ptr<QWidget>(d), {{d->edtdjh, "00000001"}}, d->btnok};
     }},
    {"order_to_pull",
     [] {
         auto *d = new TfrmSelectIndent;
         return TWalk{std::unique_ptr<QWidget>(d), {{d->EdtDjh, "D001"}}, d->btnok};
     }},
    {"order_number",
     [] {
         auto *d = new TFrmInputIndentBillNo;
         return TWalk{std::unique_ptr<QWidget>(d), {{d->EdtDjh, "D001"}}, d->btnok};
     }},
    {"production_date",
     [] {
         auto *d = new TfrmInputDate;
         return TWalk{std::unique_ptr<QWidget>(d), {{d->edtscrq, "2023.01.05"}, {d->edtbzq, "30"}}, d->btnOK};
     }},
    {"count_sheet_to_change",
     [] {
         auto *d = new TfrmInventoryUpdateSel(QString());
         return TWalk{std::unique_ptr<QWidget>(d), {{d->edtdjh, "00000001"}}, acceptButton(d)};
     }},
    {"book_stock",
     [] {
         auto *d = new Tfrmstoretakingdownload;
         return TWalk{std::unique_ptr<QWidget>(d), {{d->edtDate, "2023.01.05"}, {d->edtCkbm, "01"}, {d->edtClbm, "001"}}, d->btnOk};
     }},
    {"kit",
     [] {
         // The kit and its content line go into the database before the dialog is made, so the
         // code T1 typed into the first edit names an existing kit.
         MainConnection().run(QStringLiteral("insert into tb202301_tcda(f_tcbm,f_tcmc) values('T1','焊接套件')"));
         MainConnection().run(QStringLiteral("insert into tb202301_tcnr(f_tcbm,f_spbm,f_bzsl) values('T1','001',2)"));
         auto data = std::make_shared<TDataSet>(&MainConnection());
         // Static because the dialog is handed its address and is used after this function has
         // returned; a plain local would be gone by then.
         static double count = 0;
         auto *d = new TfrmInputSetPiece(nullptr, TSetPieceHost{data.get(), &count});
         return TWalk{std::unique_ptr<QWidget>(d), {{d->edtBm, "T1"}, {d->EdtNumber, "2"}}, d->btnOk, data};
     }},
    {"statistics_conditions",
     [] {
         auto *d = new TfrmJCCStatCondition;
         // Starts without stops. They are gathered below in the order findChildren yields the
         // edits, so that order has to agree with the one Enter follows. Disabled edits are left
         // out because they cannot take the focus.
         TWalk walk{std::unique_ptr<QWidget>(d), {}, d->btnOk};
         // Every edit that is switched on, rows first, then the two dates.
         for (QLineEdit *e : d->findChildren<QLineEdit *>())
             if (e->isEnabled())
                 walk.edits.append({e, e == d->edtBeginDate ? "2023.01.01" : e == d->edtEndDate ? "2023.01.31" : "0"});
         return walk;
     }},
    {"carry_over",
     [] {
         auto *w = new TFrmCarry;
         return TWalk{std::unique_ptr<QWidget>(w), {{w->edtCarryDate, "2023.01.31"}}, w->BitBtn1};
     }},
    {"stock_take_check",
     [] {
         auto *w = new TfrmCheckInventory;
         return TWalk{std::unique_ptr<QWidget>(w), {{w->edtpdrq, "2023.01.05"}, {w->edtlsd, "01"}, {w->edtsp, "001"}}, w->BitBtn1};
     }},
    {"stock_take_adjustment",
     [] {
         auto *w = new TfrmInventoryMoveProLoss;
         // The list is a stop with an empty text: the walk checks that Enter reaches it and leaves
         // it again, but types nothing there.
         return TWalk{std::unique_ptr<QWidget>(w),
                      {{w->edtpdrq, "2023.01.05"}, {w->edtlsd, "01"}, {w->edtsp, "001"}, {w->cbboxjzfa, ""}, {w->edtnumber, "10"}},
                      w->BitBtn1};
     }},
};

class DialogKeys : public billtest::BillDbTest {};

// Builds the row's dialog, then for each stop checks the focus, types and sends Enter. With two
// edits, the first Enter must only move the focus and the second must press the button or accept
// the dialog.
TEST_P(DialogKeys, EnterMovesThroughTheEditsAndTheLastPressesTheButton)
{
    const DialogRow &row = mvtest::currentRow(kDialogs);
    TWalk walk = row.make();
    ASSERT_FALSE(walk.edits.isEmpty());
    ASSERT_NE(walk.button, nullptr);
    QPointer<QWidget> window(walk.window.get());
    // The walk owns the window through a unique_ptr, so closing must not delete it as well; that
    // would destroy it twice.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    QSignalSpy pressed(walk.button, &QAbstractButton::clicked);
    // Null for a window that is not a QDialog; the checks on result() are then passed over and
    // only the click counts.
    auto *dialog = qobject_cast<QDialog *>(window.data());
    // Whatever the button does with the values (a run, a notice) is answered and left alone.
    mvtest::DialogScript script;
    script.always(mv::IDOK);
    window->show();
    QApplication::setActiveWindow(window);
    walk.edits.first().first->setFocus();

    for (int i = 0; i < walk.edits.size(); ++i) {
        const auto &[stop, text] = walk.edits[i];
        // Each pass checks where the Enter of the pass before landed; the first checks the
        // setFocus above.
        ASSERT_EQ(QApplication::focusWidget(), stop)
            << "Enter did not reach stop " << i << " but "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        if (auto *edit = qobject_cast<QLineEdit *>(stop)) {
            // Typing replaces whatever the edit already held, so its text can be compared exactly
            // at the end.
            edit->selectAll();
            QTest::keyClicks(edit, text);
        }
        // Looked at before this pass sends its Enter, so a click counted here came from an earlier
        // stop or from the typing itself.
        ASSERT_EQ(pressed.count(), 0) << "the button was pressed before the last edit";
        ASSERT_TRUE(dialog == nullptr || dialog->result() == 0) << "the dialog closed before the last edit";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    // The stops are raw pointers into the window, so it must still exist before their texts are
    // read.
    ASSERT_TRUE(window);
    // Either sign is enough: exactly one click, or a dialog that ended as accepted without its
    // button emitting clicked.
    EXPECT_TRUE(pressed.count() == 1 || (dialog && dialog->result() == QDialog::Accepted)) << "the last Enter pressed nothing";
    for (const auto &[stop, text] : walk.edits) {
        if (auto *edit = qobject_cast<QLineEdit *>(stop)) {
            EXPECT_EQ(edit->text(), text) << "what was typed stays";
        }
    }
    // Stops the form's timer so it does not fire again after the checks, before the walk destroys
    // the window.
    if (auto *run = qobject_cast<TStockTakeRunForm *>(window.data()))
        run->Timer1->stop();
}

MORVANE_DB_ROWS(DialogKeys, kDialogs);

} // namespace
