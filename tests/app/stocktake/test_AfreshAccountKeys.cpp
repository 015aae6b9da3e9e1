// The re-posting dialog opened by its command and driven by keys: Tab walks from the period to
// 全选, and Space on 全选 ticks the five kinds and unticks them again, as on a check box. On both
// database kinds.
#include "StockTakeTestSupport.h"

#include "frm_AfreshAccount.h"
#include "fun_AfreshAccount.h"
#include "fun_WindowOpeners.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

using namespace stocktest;

namespace {

class AfreshAccountKeys : public StockTakeTest {
protected:
    void SetUp() override
    {
        StockTakeTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        registerWindows();
    }
    void TearDown() override
    {
        ClearWindowOpeners();
        StockTakeTest::TearDown();
    }
};

TEST_P(AfreshAccountKeys, SpaceOnSelectAllTicksAndUnticksTheKinds)
{
    QList<int> ticked;
    bool onSelectAll = false;
    mvtest::DialogScript script;
    script.answerWith([&](const mv::DialogRequest &req) {
        auto *form = qobject_cast<TfrmAfreshAccount *>(req.dialog);
        EXPECT_NE(form, nullptr);
        if (!form)
            return mv::DialogReply{QDialog::Rejected, QString()};
        // As the dialog opens: on the screen, the period in the focus.
        form->show();
        QApplication::setActiveWindow(form);
        form->cbxPhaseNo->setFocus(Qt::ActiveWindowFocusReason);
        QCoreApplication::processEvents();
        // The period, the five kinds, then 全选.
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        onSelectAll = QApplication::focusWidget() == form->BitBtn3;
        ticked << form->TickedKinds();
        for (int i = 0; i < 2; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            ticked << form->TickedKinds();
        }
        // One kind unticked by hand: Space on 全选 ticks all five again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        ticked << form->TickedKinds();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        ticked << form->TickedKinds();
        return mv::DialogReply{QDialog::Rejected, QString()};
    });
    FindWindowOpener("OpenAfreshAccountForm")("0605");
    EXPECT_TRUE(onSelectAll) << "Tab from the period through the five kinds comes to 全选";
    const int all = rkInStore | rkRequisition | rkMove | rkProfitLoss | rkOpening;
    EXPECT_EQ(ticked, (QList<int>{0, all, 0, all & ~rkOpening, all}));
    EXPECT_EQ(frmAfreshAccount, nullptr);
}

} // namespace

MORVANE_DB_SUITE(AfreshAccountKeys);
