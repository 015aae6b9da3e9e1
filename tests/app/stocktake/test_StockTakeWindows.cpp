// The stock-taking windows driven as a user drives them, offscreen: the check, the
// adjustment, the re-posting dialog and the book-stock dialog, opened by their openers'
// names where they have one.
#include "StockTakeTestSupport.h"

#include "MDIStockTakeForm.h"
#include "frm_AfreshAccount.h"
#include "frm_CheckInventory.h"
#include "frm_InventoryMoveProLoss.h"
#include "frm_MDIMain.h"
#include "frm_stocktakingdownload.h"
#include "fun_WindowOpeners.h"
#include "var_GlobeUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

using namespace stocktest;

namespace {

class StockTakeWindowTest : public StockTakeTest {
protected:
    void SetUp() override
    {
        StockTakeTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        RegisterStockTakeWindows();
        g_sDBName = QStringLiteral("QuarnCL");   // the rights check sees an open database
        main().run("insert into tb202301_pdxz(f_pdrq,f_ckbm,f_cwbm,f_clbm,f_pc,f_zmsl,f_zmje,f_zmdj) values('20230120','01','A','001','',5,10,2)");
        main().run("insert into tb202301_clpd(f_lrrq,f_pdrq,f_clbm,f_pc,f_djh,f_dnxh,f_ckbm,f_cwbm,f_sl,f_dj,f_je,f_jzbz,f_scbz) "
                   "values('20230120','20230120','001','','00000001',1,'01','A',3,2,6,0,'0')");
    }
    void TearDown() override
    {
        for (QWidget *w : {static_cast<QWidget *>(frmCheckInventory.data()), static_cast<QWidget *>(frmInventoryMoveProLoss.data())})
            delete w;
        ClearWindowOpeners();
        StockTakeTest::TearDown();
    }
    template <class Form>
    void runGauge(Form *form)
    {
        ASSERT_TRUE(form->Timer1->isActive());
        EXPECT_FALSE(form->BitBtn1->isEnabled());
        while (form->Timer1->isActive())
            form->Timer1Timer();
        EXPECT_EQ(form->Gauge1->value(), 100);
        EXPECT_TRUE(form->BitBtn1->isEnabled());
    }
};

TEST_P(StockTakeWindowTest, TheCheckWindowRefusesEmptyInputAndRebuildsTheDifferences)
{
    for (const char *name : {"OpenCheckInventoryForm", "OpenInventoryMoveProLossForm", "OpenAfreshAccountForm"})
        EXPECT_TRUE(HasWindowOpener(name)) << name;
    FindWindowOpener("OpenCheckInventoryForm")("030206");
    TfrmCheckInventory *form = frmCheckInventory;
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "盘点核对处理");
    mvtest::DialogScript script;
    script.always(mv::IDOK);
    form->edtlsd->clear();
    form->BitBtn1Click();
    form->edtpdrq->clear();
    form->BitBtn1Click();
    EXPECT_EQ(script.texts(), (QStringList{"仓库不能为空", "盘点日期不能为空"}));
    EXPECT_EQ(count("select count(*) from tb202301_pdsy"), 0);

    form->edtpdrq->setText("2023.01.20");
    form->edtlsd->setText("01");
    form->BitBtn1Click();
    EXPECT_EQ(form->Timer1->interval(), 5);
    EXPECT_EQ(rows("tb202301_pdsy", "f_clbm,f_zmsl,f_spsl"), QStringList{"001|5.0000|3.0000"});
    runGauge(form);
    EXPECT_EQ(script.texts().last(), "核对完毕");
}

TEST_P(StockTakeWindowTest, TheAdjustmentWindowChecksItsInputAsksBeforeTheOpeningAndPostsOnce)
{
    OpenInventoryMoveProLossForm("030208");
    TfrmInventoryMoveProLoss *form = frmInventoryMoveProLoss;
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->edtnumber->text(), "20");
    form->edtpdrq->setText("2023.01.20");
    form->edtlsd->setText("01");
    mvtest::DialogScript script;
    script.answer(mv::IDOK).answer(mv::IDOK).answer(mv::IDNO).answer(mv::IDYES);
    form->edtnumber->setText("0");
    form->BitBtn1Click();
    form->edtnumber->setText("x");
    form->BitBtn1Click();
    form->edtnumber->setText("20");
    form->cbboxjzfa->setCurrentIndex(1);
    EXPECT_FALSE(form->edtnumber->isEnabled()) << "the lines per bill are for bills only";
    form->BitBtn1Click();   // No
    EXPECT_EQ(count("select count(*) from tb202301_pdsy"), 0);
    form->BitBtn1Click();   // Yes
    EXPECT_EQ(value("select f_qcsl from tb202301_clyhj").toDouble(), -2.0);
    script.always(mv::IDOK);
    runGauge(form);
    form->cbboxjzfa->setCurrentIndex(0);
    form->BitBtn1Click();
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_EQ(script.texts(), (QStringList{"单据行数必须大于0", "请在单据行数项输入整数", "此操作将结转到期初，确信？",
                                           "此操作将结转到期初，确信？", "盘点调整完毕", "盘点损溢表内无符合调整条件的记录"}));
    EXPECT_EQ(count("select count(*) from tb202301_clsy"), 0);
}

TEST_P(StockTakeWindowTest, TheRepostingDialogListsPeriodsTicksAllAndReports)
{
    mvtest::DialogScript script;
    QString selected;
    int kinds = 0, gauge = -1;
    script.answerWith([&](const mv::DialogRequest &req) {
        auto *form = qobject_cast<TfrmAfreshAccount *>(req.dialog);
        EXPECT_NE(form, nullptr);
        selected = form->cbxPhaseNo->currentText();
        form->BitBtn1Click();   // nothing ticked: an empty run
        form->BitBtn3Click();
        kinds = form->TickedKinds();
        form->BitBtn1Click();
        gauge = form->ggProgress->value();
        return mv::DialogReply{QDialog::Rejected, QString()};
    });
    script.always(mv::IDOK);
    main().run("update tb202301_clyhj set f_rksl=5");
    FindWindowOpener("OpenAfreshAccountForm")("0605");
    EXPECT_EQ(selected, "202301");
    EXPECT_EQ(kinds, 31);
    EXPECT_EQ(gauge, 0);
    EXPECT_EQ(script.texts().mid(1), (QStringList{"更新数据成功！!", "更新数据成功！!"}));
    EXPECT_EQ(frmAfreshAccount, nullptr);
    EXPECT_EQ(count("select count(*) from tb202301_czrz where f_qxbm='0605'"), 0) << "no log row";
}

TEST_P(StockTakeWindowTest, TheBookStockDialogRefusesTomorrowAndDrawsToday)
{
    main().run("insert into tb202301_clyhj(f_ckbm,f_cwbm,f_clbm,f_qcsl,f_qcje) values('01','A','002',4,8)");
    main().run("update tbxtjzq set f_qsrq='20230101'");
    mvtest::DialogScript script;
    script.answerWith([&](const mv::DialogRequest &req) {
        auto *form = qobject_cast<Tfrmstoretakingdownload *>(req.dialog);
        EXPECT_NE(form, nullptr);
        form->edtDate->setText(QDate::currentDate().addDays(1).toString("yyyy.MM.dd"));
        form->btnOkClick();
        form->edtDate->setText("2023.13.40");
        form->btnOkClick();
        form->edtDate->setText(QDate::currentDate().toString("yyyy.MM.dd"));
        form->btnOkClick();
        EXPECT_EQ(form->State(), Tfrmstoretakingdownload::rsDone);
        return mv::DialogReply{QDialog::Accepted, QString()};
    });
    script.always(mv::IDOK);
    ShowStocktakingDownloadForm();
    EXPECT_EQ(script.texts().mid(1), (QStringList{"输入的日期不能大于当前日期!", "盘点日期输入错误,请重新输入", "帐面数据已提取完毕"}));
    EXPECT_EQ(count("select count(*) from tb202301_pdxz where f_clbm='002'"), 1);
}

MORVANE_DB_SUITE(StockTakeWindowTest);

} // namespace
