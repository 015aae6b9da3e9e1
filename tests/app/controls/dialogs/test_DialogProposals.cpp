// Every small dialog that opens with a proposed value in an edit, shown as its caller shows it:
// the proposal comes selected, so a number typed replaces it instead of running on behind it.
// And 入库单录入's 修改 as a user drives it: the next number proposed, another typed over it, and
// that bill called up.
#include "BillTestSupport.h"

#include "KeyBurst.h"

#include "MDIBillsForm.h"
#include "dmd_DataModule.h"
#include "frm_EditBill.h"
#include "frm_InputDate.h"
#include "frm_InputIndentBillNo.h"
#include "frm_InputSetPiece.h"
#include "frm_MDIMain.h"
#include "frm_MaterialInventory.h"
#include "frm_SearchCondition.h"
#include "frm_SelectIndent.h"
#include "frm_Selectdjh.h"
#include "frm_inputinstore.h"
#include "fun_EnteredText.h"
#include "fun_InStore.h"
#include "fun_WindowOpeners.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// A dialog as its caller opens it, the edit that holds the proposal, and the keys that reach
// the edit once the dialog is open (empty: it has the focus as the dialog opens).
struct TProposal {
    std::unique_ptr<QDialog> dialog;
    QLineEdit *edit = nullptr;
    QString reach;
    std::shared_ptr<TDataSet> data; // what the dialog reads into, while it lives
};

struct ProposalRow {
    const char *name;
    std::function<TProposal()> make;
};

// The dialog with the value its caller proposes in the edit.
TProposal proposing(QDialog *dialog, QLineEdit *edit, const QString &value = QStringLiteral("00000005"))
{
    edit->setText(value);
    return TProposal{std::unique_ptr<QDialog>(dialog), edit, {}, {}};
}

const ProposalRow kProposals[] = {
    {"bill_to_change",
     [] {
         auto *d = new TfrmEditBill;
         return proposing(d, d->edtdjh);
     }},
    {"order_to_pull",
     [] {
         auto *d = new TfrmSelectIndent;
         return proposing(d, d->EdtDjh);
     }},
    {"order_number",
     [] {
         auto *d = new TFrmInputIndentBillNo;
         return proposing(d, d->edtddh);
     }},
    {"batch_print_range",
     [] {
         auto *d = new TfrmSelectdjh;
         return proposing(d, d->EdtDjh1);
     }},
    {"bill_search",
     [] {
         // As the browse windows ask: the range filled in, the focus on the number.
         auto *d = new Tfrmsearchcondition;
         d->edtDjrqBegin->setText(QStringLiteral("2023.01.01"));
         d->edtDjrqEnd->setText(QStringLiteral("2023.01.31"));
         d->edtBillNo->setFocus();
         return proposing(d, d->edtBillNo);
     }},
    {"production_date",
     [] {
         auto *d = new TfrmInputDate;
         return proposing(d, d->edtscrq, QStringLiteral("2023.01.05"));
     }},
    {"count_sheet_to_change",
     [] {
         auto *d = new TfrmInventoryUpdateSel(QStringLiteral("00000005"));
         return proposing(d, d->edtdjh);
     }},
    // The kit count proposes 1 once the kit is chosen.
    {"kit_count",
     [] {
         MainConnection().run(QStringLiteral("insert into tb202301_tcda(f_tcbm,f_tcmc) values('T1','焊接套件')"));
         MainConnection().run(QStringLiteral("insert into tb202301_tcnr(f_tcbm,f_spbm,f_bzsl) values('T1','001',2)"));
         auto data = std::make_shared<TDataSet>(&MainConnection());
         static double count = 0;
         auto *d = new TfrmInputSetPiece(nullptr, TSetPieceHost{data.get(), &count});
         return TProposal{std::unique_ptr<QDialog>(d), d->EdtNumber, QStringLiteral("T1\n"), data};
     }},
};

class DialogProposals : public billtest::BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        InstallEnteredTextCleaning(); // as the program does at its start
    }
};

TEST_P(DialogProposals, AFigureTypedReplacesTheProposal)
{
    const ProposalRow &row = mvtest::currentRow(kProposals);
    TProposal p = row.make();
    mvtest::DialogScript script;
    script.always(mv::IDOK);
    p.dialog->show();
    QApplication::setActiveWindow(p.dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.dialog.get()));
    if (!p.reach.isEmpty())
        mvtest::TypeWithWaits(p.reach);
    ASSERT_EQ(QApplication::focusWidget(), p.edit);
    ASSERT_FALSE(p.edit->text().isEmpty()) << "a value is proposed";
    EXPECT_EQ(p.edit->selectedText(), p.edit->text()) << "the proposal comes selected";
    mvtest::TypeWithWaits(QStringLiteral("3"));
    EXPECT_EQ(p.edit->text(), QStringLiteral("3"));
}

MORVANE_DB_ROWS(DialogProposals, kProposals);

// 入库单录入 opened from its menu; after a bill is called up with 修改, the next 修改 proposes
// the number after it, and the number of another bill typed over the proposal calls that one up.
class InStoreChangeNumber : public billtest::BillDbTest {};

TEST_P(InStoreChangeNumber, ANumberTypedOverTheProposalCallsUpThatBill)
{
    prepareBillWindows();
    InstallEnteredTextCleaning();
    for (const char *number : {"00000003", "00000004"}) {
        TInStoreRecords r;
        *r.Add() = inLine(QString::fromLatin1(number), QStringLiteral("20230105"), QStringLiteral("01"), QStringLiteral("A"),
                          QStringLiteral("001"), QStringLiteral("P1"), 10, 100);
        ASSERT_TRUE(SaveInStoreBill(MainConnection(), r, false, {}, false).ok());
    }
    ClearWindowOpeners();
    RegisterBillWindows();
    std::unique_ptr<TFrmQuarnTovka> mainWindow(billtest::openMainWindow());
    {
        mvtest::DialogScript script;
        script.always(mv::IDOK);
        mainWindow->ActionByCaption(QStringLiteral("入库单录入"))->trigger();
        QCoreApplication::processEvents();
    }
    auto *w = qobject_cast<Tfrminputstore *>(
        mainWindow->mdiArea->subWindowList().value(0) ? mainWindow->mdiArea->subWindowList().value(0)->widget() : nullptr);
    ASSERT_TRUE(w);
    QApplication::setActiveWindow(mainWindow.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow.get()));
    // 修改 by Ctrl+E, its dialog answered by keys; the proposal it showed, and the texts.
    const auto change = [&](const QString &keys, QString *proposal) {
        QStringList texts;
        const mv::DialogAnswerer outer = mv::setDialogAnswerer([&](const mv::DialogRequest &r) {
            if (r.kind != mv::DialogKind::Modal) {
                // "当前数据未保存,是否放弃?" and any message after the dialog.
                texts << r.text;
                return mv::DialogReply{mv::IDYES, QString()};
            }
            auto *d = static_cast<TfrmEditBill *>(r.dialog);
            d->show();
            QApplication::setActiveWindow(d);
            EXPECT_TRUE(QTest::qWaitForWindowActive(d));
            *proposal = d->edtdjh->text();
            mvtest::TypeWithWaits(keys);
            return mv::DialogReply{d->result(), QString()};
        });
        QWidget *at = QApplication::focusWidget() ? QApplication::focusWidget() : w;
        QTest::keyClick(at, Qt::Key_E, Qt::ControlModifier);
        QCoreApplication::processEvents();
        mv::setDialogAnswerer(outer);
        QApplication::setActiveWindow(mainWindow.get());
        return texts;
    };
    QString proposal;
    change(QStringLiteral("00000004\n"), &proposal);
    ASSERT_EQ(w->edtdjh->text(), QStringLiteral("00000004"));
    const QStringList texts = change(QStringLiteral("00000003\n"), &proposal);
    EXPECT_EQ(proposal, QStringLiteral("00000005")) << "the number after the bill called up is proposed";
    EXPECT_FALSE(texts.contains(QStringLiteral("此单据不存在或您没权限修改!"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w->edtdjh->text(), QStringLiteral("00000003"));
    {
        mvtest::DialogScript script;
        script.always(mv::IDYES);
        for (QMdiSubWindow *sub : mainWindow->mdiArea->subWindowList())
            sub->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ClearWindowOpeners();
}

MORVANE_DB_SUITE(InStoreChangeNumber);

} // namespace
