// The query windows as a user drives them: the menu command with its condition dialog and
// default dates, the first run, later "条件" (prefilled, cancelled, refused dates), the
// summed footers, the title sort, the presets, drill-down through the seam, the book-stock
// filter, a rejected statement, printing an empty result, and the rights and log rows.
#include "QueryTestSupport.h"

#include "DBGridEh.h"
#include "GridTestSupport.h"
#include "MDISearchForm.h"
#include "frm_QueryPairs.h"
#include "frm_chooseUnit.h"
#include "fun_QuerySeams.h"
#include "fun_SearchPublic.h"
#include "fun_WindowOpeners.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace {

class QueryWindowsTest : public QueryFixtureTest {
protected:
    void SetUp() override
    {
        QueryFixtureTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        g_sDBName = QStringLiteral("QuarnCL");
        g_iQtyDecimals = g_iPriceDecimals = g_iTaxPriceDecimals = g_iAmountDecimals = 2;
        logInAdministrator();
        SetBillQueryOpener([this](const QString &caption, const QString &periods, const QString &billNo) {
            m_drills << caption + QLatin1Char('|') + periods + QLatin1Char('|') + billNo;
        });
    }
    void TearDown() override
    {
        SetBillQueryOpener({});
        for (const QString &name : m_opened)
            if (QPointer<TQueryResultWindow> w = LastSearchWindow(name))
                delete w.data();
        QueryFixtureTest::TearDown();
    }
    // Runs the command; the dialog is answered by fill (which returns false to cancel).
    TQueryResultWindow *open(void (*opener)(const QString &), const QString &name, const QString &right,
                             const std::function<bool(TQueryConditionDialog &)> &fill)
    {
        mvtest::DialogScript script;
        script.answerWith([&](const mv::DialogRequest &r) {
            auto *dlg = dynamic_cast<TQueryConditionDialog *>(r.dialog);
            EXPECT_TRUE(dlg);
            m_defaults = dlg ? QStringList{dlg->edtBeginDate->text(), dlg->edtEndDate ? dlg->edtEndDate->text() : QString()}
                             : QStringList();
            return mv::DialogReply{dlg && fill(*dlg) ? int(QDialog::Accepted) : int(QDialog::Rejected), QString()};
        });
        opener(right);
        m_opened << name;
        return LastSearchWindow(name);
    }
    // A later "条件" answered by fill.
    QStringList again(TQueryResultWindow &w, const std::function<bool(TQueryConditionDialog &)> &fill, int messages = 0)
    {
        mvtest::DialogScript script;
        script.answerWith([&](const mv::DialogRequest &r) {
            auto *dlg = dynamic_cast<TQueryConditionDialog *>(r.dialog);
            return mv::DialogReply{dlg && fill(*dlg) ? int(QDialog::Accepted) : int(QDialog::Rejected), QString()};
        });
        for (int i = 0; i < messages; ++i)
            script.answer(mv::IDOK);
        w.btnsearchClick();
        QStringList texts;
        for (const mv::DialogRequest &r : script.shown())
            if (r.kind == mv::DialogKind::MessageBox)
                texts << r.text;
        return texts;
    }
    static bool range(TQueryConditionDialog &d, const char *begin = "2024.01.01", const char *end = "2024.03.31")
    {
        d.edtBeginDate->setText(QLatin1String(begin));
        if (d.edtEndDate)
            d.edtEndDate->setText(QLatin1String(end));
        return true;
    }
    static QStringList column(TQueryResultWindow &w, const QString &field)
    {
        QStringList out;
        for (int r = 0; r < w.sgdview->RecordCount(); ++r)
            out << w.sgdview->FieldValue(r, field).toString();
        return out;
    }
    static QString footer(TQueryResultWindow &w, const QString &caption)
    {
        return w.sgdview->FooterText(FindGridColumnByCaption(caption, w.sgdview));
    }

    QStringList m_drills;
    QStringList m_defaults;
    QStringList m_opened;
};

TEST_P(QueryWindowsTest, InStoreCommandRunsConditionsSumsSortsAndDrills)
{
    TQueryResultWindow *w = open(OpenInStoreSearchForm, QStringLiteral("OpenInStoreSearchForm"), QStringLiteral("020103"),
                                 [](TQueryConditionDialog &d) { return range(d); });
    ASSERT_TRUE(w);
    const QString today = GetTodayText(MainConnection());
    EXPECT_EQ(m_defaults, QStringList({today.left(8) + QStringLiteral("01"), today}));
    EXPECT_EQ(column(*w, QStringLiteral("f_djh")), QStringList({"R001", "R002", "R003", "R004"}));
    EXPECT_EQ(footer(*w, QStringLiteral("无税金额")), QStringLiteral("53.00"));
    EXPECT_EQ(w->LastPeriods(), QStringLiteral("202401;202402;202403"));
    EXPECT_TRUE(w->Memo1->toPlainText().startsWith(QStringLiteral("     开始日期：2024.01.01") + QString(50, QLatin1Char(' '))
                                                   + QStringLiteral("结束日期：2024.03.31")));
    // The window's right is found though its seeded caption ends in a blank; its entry is logged.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202401_czrz where f_qxbm='020103'")), 1);

    // The title sorts the rows read, first ascending, then the other way.
    const int je = FindGridColumnByCaption(QStringLiteral("无税金额"), w->sgdview);
    w->sgdviewTitleBtnClick(je);
    EXPECT_EQ(column(*w, QStringLiteral("f_djh")).first(), QStringLiteral("R003"));
    w->sgdviewTitleBtnClick(je);
    EXPECT_EQ(column(*w, QStringLiteral("f_djh")).last(), QStringLiteral("R003"));

    // Drill-down opens the bill in the period of its date.
    w->sgdview->setCurrentIndex(w->sgdview->model()->index(column(*w, QStringLiteral("f_djh")).indexOf("R003"), 0));
    w->sgdviewDblClick();
    EXPECT_EQ(m_drills, QStringList({"入库单查询|202402|R003"}));

    // A later "条件" comes prefilled; a list of store rooms with "%" and "'" typed elsewhere.
    again(*w, [](TQueryConditionDialog &d) {
        EXPECT_EQ(d.edtBeginDate->text(), QStringLiteral("2024.01.01"));
        d.Check(QStringLiteral("ckbm"))->setChecked(true);
        d.Edit(QStringLiteral("ckbm"))->setText(QStringLiteral("0101,02"));
        return true;
    });
    EXPECT_EQ(column(*w, QStringLiteral("f_djh")), QStringList({"R002", "R003"}));
    EXPECT_TRUE(w->Memo1->toPlainText().contains(QStringLiteral("仓库编码：0101,02")));
    again(*w, [](TQueryConditionDialog &d) {
        EXPECT_TRUE(d.Check(QStringLiteral("ckbm"))->isChecked());
        EXPECT_EQ(d.Edit(QStringLiteral("ckbm"))->text(), QStringLiteral("0101,02"));
        d.Check(QStringLiteral("bz"))->setChecked(true);
        d.Edit(QStringLiteral("bz"))->setText(QStringLiteral("'"));
        return true;
    });
    EXPECT_EQ(column(*w, QStringLiteral("f_djh")), QStringList({"R003"}));

    // Cancelled: the rows stay, the conditions go, the dates stay for the next dialog.
    again(*w, [](TQueryConditionDialog &) { return false; });
    EXPECT_EQ(w->sgdview->RecordCount(), 1);
    EXPECT_TRUE(w->Held().get(QStringLiteral("bz")).value.isEmpty());
    EXPECT_EQ(w->Held().beginDate, QStringLiteral("20240101"));

    // Dates the wrong way round: the old rows stay under the new date line.
    const QStringList texts = again(
        *w, [](TQueryConditionDialog &d) { return range(d, "2024.03.01", "2024.01.01"); }, 1);
    EXPECT_EQ(texts, QStringList({"起始日期不能大于结束日期!"}));
    EXPECT_EQ(w->sgdview->RecordCount(), 1);
}

TEST_P(QueryWindowsTest, InTheFirstMonthTheRangeBeginsAtTheFirstPeriodsStart)
{
    // The earliest period starts today: the first of the month lies before every period.
    const QString today = GetTodayText(MainConnection());
    main().run(QStringLiteral("update tbxtjzq set f_qsrq = ? where f_jzq = (select min(f_jzq) from tbxtjzq)"),
               {NormalizeDateText(today, QStringLiteral("."))});
    ASSERT_TRUE(open(OpenInStoreSearchForm, QStringLiteral("OpenInStoreSearchForm"), QStringLiteral("020103"),
                     [](TQueryConditionDialog &d) { return range(d); }));
    EXPECT_EQ(m_defaults, QStringList({today, today}));
}

TEST_P(QueryWindowsTest, PresetsSummariesAndRejectedStatement)
{
    TQueryResultWindow *w = open(OpenInStoreSearchForm, QStringLiteral("OpenInStoreSearchForm"), QStringLiteral("020103"),
                                 [](TQueryConditionDialog &d) {
                                     d.cbo_gyshz->click();
                                     return range(d);
                                 });
    ASSERT_TRUE(w);
    EXPECT_EQ(column(*w, QStringLiteral("f_gysmc")), QStringList({"乙供应", "甲供应"}));
    EXPECT_EQ(footer(*w, QStringLiteral("无税金额")), QStringLiteral("53.00"));
    QStringList shown;
    for (int i = 0; i < w->sgdview->ColumnCount(); ++i)
        if (w->sgdview->Column(i)->Visible())
            shown << w->sgdview->Column(i)->Title.Caption;
    EXPECT_EQ(shown, QStringList({"供应商名称", "无税金额", "税金", "含税金额"}));
    // A summary row opens no bill.
    w->sgdview->setCurrentIndex(w->sgdview->model()->index(0, 7));
    w->sgdviewDblClick();
    EXPECT_TRUE(m_drills.isEmpty());

    // The supplier summary joins no materials: a material-name condition is refused by the
    // database, the grid empties, and the run ends with its message; the dialog is gone
    // once, not freed a second time on the way out.
    QPointer<QDialog> dialog;
    const QStringList texts = again(
        *w,
        [&dialog](TQueryConditionDialog &d) {
            dialog = &d;
            EXPECT_TRUE(d.cbo_gyshz->isChecked());
            d.Check(QStringLiteral("clmc"))->setChecked(true);
            d.Edit(QStringLiteral("clmc"))->setText(QStringLiteral("螺"));
            return true;
        },
        1);
    EXPECT_EQ(texts, QStringList({"数据库查询异常!"}));
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(w->sgdview->RecordCount(), 0);

    // Printing an empty result is refused by the print bridge.
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    w->PrintResultGrid(0);
    EXPECT_EQ(script.texts(), QStringList({"没有可以打印的信息"}));
    EXPECT_EQ(w->sgdview->Column(0)->Footer.ValueType, fvtNon);
}

TEST_P(QueryWindowsTest, OtherPairsOpenWithTheirDefaultsAndFooters)
{
    // Cancelled: no window.
    EXPECT_FALSE(open(OpenOutStoreSearchForm, QStringLiteral("OpenOutStoreSearchForm"), QStringLiteral("020203"),
                      [](TQueryConditionDialog &) { return false; }));

    TQueryResultWindow *move = open(OpenMoveStoreSearchForm, QStringLiteral("OpenMoveStoreSearchForm"), QStringLiteral("020303"),
                                    [](TQueryConditionDialog &d) { return range(d); });
    ASSERT_TRUE(move);
    const QString clock = QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd"));
    EXPECT_EQ(m_defaults, QStringList({clock.left(8) + QStringLiteral("01"), clock}));
    // The footers are prepared: "合计" under the first column.
    EXPECT_EQ(move->sgdview->FooterText(0), QStringLiteral("合计"));

    TQueryResultWindow *pl = open(OpenProfitAndLossSearchForm, QStringLiteral("OpenProfitAndLossSearchForm"), QStringLiteral("030103"),
                                  [](TQueryConditionDialog &d) {
                                      d.cmbType->setCurrentText(QStringLiteral("盘点转损溢"));
                                      return range(d);
                                  });
    ASSERT_TRUE(pl);
    EXPECT_TRUE(pl->Memo1->toPlainText().contains(QStringLiteral("损溢类型：盘点转损溢")));
    EXPECT_EQ(pl->Held().typeCode, 9);
    // Moving the summed column to the front keeps "合计" in the first column's footer.
    const int je = FindGridColumnByCaption(QStringLiteral("金额"), pl->sgdview);
    pl->sgdviewColumnMoved(je, 0);
    EXPECT_EQ(pl->sgdview->Column(0)->Title.Caption, QStringLiteral("单据号"));
    EXPECT_EQ(pl->sgdview->Column(1)->Title.Caption, QStringLiteral("金额"));
    EXPECT_EQ(pl->sgdview->FooterText(0), QStringLiteral("合计"));

    // Two runs of one command open two windows.
    TQueryResultWindow *first = pl;
    TQueryResultWindow *second = open(OpenProfitAndLossSearchForm, QStringLiteral("OpenProfitAndLossSearchForm"), QStringLiteral("030103"),
                                      [](TQueryConditionDialog &d) { return range(d); });
    EXPECT_NE(first, second);
    delete first;
}

TEST_P(QueryWindowsTest, BookStockFilterAndCountSheetDrill)
{
    const QString p = QStringLiteral("202401");
    main().run(QStringLiteral(
        "insert into tb202401_pdxz(f_pdrq,f_ckbm,f_cwbm,f_clbm,f_pc,f_zmsl,f_zmdj,f_zmje) values('20240104','01','','M1','',10,2,20)"));
    main().run(QStringLiteral(
        "insert into tb202401_pdxz(f_pdrq,f_ckbm,f_cwbm,f_clbm,f_pc,f_zmsl,f_zmdj,f_zmje) values('20240104','02','','M2','',0,0,0)"));
    main().run(QStringLiteral("insert into tb202401_clpd(f_lrrq,f_pdrq,f_djh,f_dnxh,f_ckbm,f_cwbm,f_clbm,f_pc,f_sl,f_dj,f_je,f_bz,f_scbz) "
                              "values('20240105','20240104','P001',1,'01','','M1','',8,2,16,'','0')"));

    TQueryResultWindow *book = open(OpenStocktakingDownloadSearchForm, QStringLiteral("OpenStocktakingDownloadSearchForm"),
                                    QStringLiteral("030202"), [](TQueryConditionDialog &d) { return range(d, "2024.01.04"); });
    ASSERT_TRUE(book);
    EXPECT_EQ(m_defaults.first(), GetTodayText(MainConnection()));
    EXPECT_EQ(book->sgdview->RecordCount(), 2);
    book->btnfilterClick();
    EXPECT_EQ(column(*book, QStringLiteral("f_clbm")), QStringList({"M1"}));
    again(*book, [](TQueryConditionDialog &d) {
        EXPECT_EQ(d.edtBeginDate->text(), QStringLiteral("2024.01.04"));
        return true;
    });
    EXPECT_EQ(book->sgdview->RecordCount(), 1);
    book->btnfilterClick();
    EXPECT_EQ(book->sgdview->RecordCount(), 2);
    // A cancelled dialog clears the ticks, but the next one still shows the codes last used.
    again(*book, [](TQueryConditionDialog &d) {
        d.Check(QStringLiteral("clbm"))->setChecked(true);
        d.Edit(QStringLiteral("clbm"))->setText(QStringLiteral("M1"));
        return true;
    });
    again(*book, [](TQueryConditionDialog &) { return false; });
    again(*book, [](TQueryConditionDialog &d) {
        EXPECT_EQ(d.Edit(QStringLiteral("clbm"))->text(), QStringLiteral("M1"));
        EXPECT_FALSE(d.Check(QStringLiteral("clbm"))->isChecked());
        return false;
    });
    EXPECT_EQ(book->sgdview->FooterText(0), QStringLiteral("合计"));

    // The count sheet keyed in on the 5th for the 4th opens in the period of the 4th.
    TQueryResultWindow *sheets = open(OpenStocktakingSearchForm, QStringLiteral("OpenStocktakingSearchForm"), QStringLiteral("030205"),
                                      [](TQueryConditionDialog &d) { return range(d, "2024.01.05"); });
    ASSERT_TRUE(sheets);
    EXPECT_TRUE(sheets->Memo1->toPlainText().startsWith(QStringLiteral("     盘点日期：2024.01.05")));
    ASSERT_EQ(sheets->sgdview->RecordCount(), 1);
    // The count-sheet dialog shows "正常" whatever the last category was.
    again(*sheets, [](TQueryConditionDialog &d) {
        d.cmbscbz->setCurrentText(QStringLiteral("作废"));
        return true;
    });
    EXPECT_EQ(sheets->sgdview->RecordCount(), 0);
    again(*sheets, [](TQueryConditionDialog &d) {
        EXPECT_EQ(d.cmbscbz->currentText(), QStringLiteral("正常"));
        return true;
    });
    ASSERT_EQ(sheets->sgdview->RecordCount(), 1);
    sheets->sgdview->setCurrentIndex(sheets->sgdview->model()->index(0, 0));
    sheets->sgdviewDblClick();
    EXPECT_EQ(m_drills, QStringList({"盘点表查询|202401|P001"}));
}

TEST_P(QueryWindowsTest, RefusedRightOpensNothingAndCloseLogsExit)
{
    g_sOperatorCode = QStringLiteral("0001");
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        OpenInStoreSearchForm(QStringLiteral("020103"));
        EXPECT_EQ(script.texts(), QStringList({"您没有进行这项操作的权限！"}));
    }
    EXPECT_FALSE(LastSearchWindow(QStringLiteral("OpenInStoreSearchForm")));
    logInAdministrator();
    // Captions with trailing blanks, in the rights table or on the menu, find their codes.
    EXPECT_EQ(GetRightCodeByName(MainConnection(), QStringLiteral("入库明细查询")), QStringLiteral("020103"));
    EXPECT_EQ(GetRightCodeByName(MainConnection(), QStringLiteral("帐面库存查询  ")), QStringLiteral("030202"));

    TQueryResultWindow *w = open(OpenStocktakingProfitAndLossSearchForm, QStringLiteral("OpenStocktakingProfitAndLossSearchForm"),
                                 QStringLiteral("030207"), [](TQueryConditionDialog &d) { return range(d, "2024.01.04"); });
    ASSERT_TRUE(w);
    w->close();
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202401_czrz where f_qxbm='030207' and f_tcsj<>''")), 1);
}

TEST_P(QueryWindowsTest, PaymentAndInTransitWindows)
{
    main().run(QStringLiteral(
        "insert into tbztmx(f_djh,f_gysbm,f_djrq,f_zdrbm,f_bmbm,f_gjje,f_jxsj,f_bz) values('F001','S1','20240115','','',100,13,'')"));
    TQueryResultWindow *transit = open(OpenHalfwaySearchForm, QStringLiteral("OpenHalfwaySearchForm"), QStringLiteral("0207"),
                                       [](TQueryConditionDialog &d) {
                                           // No store-room row: the operator's store room is not asked for.
                                           EXPECT_FALSE(d.Check(QStringLiteral("ckbm")));
                                           return range(d);
                                       });
    ASSERT_TRUE(transit);
    EXPECT_EQ(column(*transit, QStringLiteral("f_djh")), QStringList({"F001"}));
    EXPECT_EQ(footer(*transit, QStringLiteral("金额")), QStringLiteral("100.00"));
    transit->sgdviewDblClick();
    EXPECT_TRUE(m_drills.isEmpty());

    main().run(QStringLiteral(
        "insert into tb202402_fkmx(f_djh,f_djrq,f_gysbm,f_fkfs,f_fkje,f_fkzl,f_scbz) values('P001','20240210','S2',1,50,2,'0')"));
    TQueryResultWindow *pay = open(OpenPaymentSearchForm, QStringLiteral("OpenPaymentSearchForm"), QStringLiteral("080103"),
                                   [](TQueryConditionDialog &d) {
                                       EXPECT_EQ(d.Coded(QStringLiteral("fkfs"))->currentText(), QStringLiteral("现金"));
                                       EXPECT_EQ(d.Coded(QStringLiteral("fklx"))->currentText(), QStringLiteral("货款"));
                                       d.Coded(QStringLiteral("fkfs"))->setCurrentText(QStringLiteral("支票"));
                                       d.Coded(QStringLiteral("fklx"))->setCurrentText(QStringLiteral("预收款"));
                                       return range(d);
                                   });
    ASSERT_TRUE(pay);
    EXPECT_EQ(column(*pay, QStringLiteral("f_fkfs")), QStringList({"支票"}));
    EXPECT_TRUE(pay->Memo1->toPlainText().contains(QStringLiteral("付款类型：预收款")));
    pay->sgdview->setCurrentIndex(pay->sgdview->model()->index(0, 0));
    pay->sgdviewDblClick();
    EXPECT_EQ(m_drills, QStringList({"付款单查询|202402|P001"}));
    // The next dialog shows the boxes as they were; a caption that is none of the items
    // asks for no method.
    again(*pay, [](TQueryConditionDialog &d) {
        EXPECT_EQ(d.Coded(QStringLiteral("fkfs"))->currentText(), QStringLiteral("支票"));
        d.Coded(QStringLiteral("fkfs"))->setCurrentText(QString());
        d.Coded(QStringLiteral("fklx"))->setCurrentText(QStringLiteral("货款"));
        return true;
    });
    EXPECT_EQ(pay->sgdview->RecordCount(), 0);
    EXPECT_FALSE(pay->Memo1->toPlainText().contains(QStringLiteral("付款方式")));
}

TEST_P(QueryWindowsTest, ChosenLayoutOpensTheNextWindowAndBookStockDrawingRunsFromItsCommand)
{
    TQueryResultWindow *first = open(OpenMoveStoreSearchForm, QStringLiteral("OpenMoveStoreSearchForm"), QStringLiteral("020303"),
                                     [](TQueryConditionDialog &d) { return range(d); });
    ASSERT_TRUE(first);
    {
        mvtest::DialogScript script;
        script.answerWith([](const mv::DialogRequest &r) {
            auto *chooser = dynamic_cast<TfrmChoose *>(r.dialog);
            EXPECT_TRUE(chooser);
            // "备注" hidden and moved to the front.
            for (int i = 0; chooser && i < chooser->Lv->topLevelItemCount(); ++i)
                if (chooser->Lv->topLevelItem(i)->text(0) == QStringLiteral("备注")) {
                    chooser->Lv->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
                    chooser->Lv->setCurrentItem(chooser->Lv->topLevelItem(i));
                    while (chooser->MoveChooserItem(0)) {
                    }
                }
            if (chooser)
                chooser->BtnSaveClick();
            return mv::DialogReply{QDialog::Accepted, QString()};
        });
        first->btnchooseClick();
    }
    delete first;
    TQueryResultWindow *next = open(OpenMoveStoreSearchForm, QStringLiteral("OpenMoveStoreSearchForm"), QStringLiteral("020303"),
                                    [](TQueryConditionDialog &d) { return range(d); });
    ASSERT_TRUE(next);
    // The footers are prepared after the layout: "备注" has no sum, so it stays first.
    EXPECT_EQ(next->sgdview->Column(0)->Title.Caption, QStringLiteral("备注"));
    EXPECT_FALSE(next->sgdview->Column(0)->Visible());

    QString drawnOn;
    SetStocktakingDownloadRunner([&drawnOn](const QString &today) { drawnOn = today; });
    FindWindowOpener(QStringLiteral("OpenStocktakingDownloadForm"))(QStringLiteral("030201"));
    SetStocktakingDownloadRunner({});
    EXPECT_FALSE(HasWindowOpener(QStringLiteral("OpenStocktakingDownloadForm")));
    EXPECT_EQ(drawnOn, GetTodayText(MainConnection()));
}

// A detail query of 11- and 12-digit amounts and 13-digit prices shows every figure and
// every total whole, as drawn: its number columns widen to their widest figure.
TEST_P(QueryWindowsTest, BigFiguresAndTheirTotalsAreShownWhole)
{
    g_iPriceDecimals = 4;
    addInStore("202401", "R006", "20240113", "M1", "S1", "01", 1000, 11010.75, 11010750, 10, 1101075, "", "0");
    addInStore("202401", "R007", "20240114", "M2", "S1", "01", 3, 411522630.04, 1234567890.12, 10, 123456789.01, "", "0");
    TQueryResultWindow *w = open(OpenInStoreSearchForm, QStringLiteral("OpenInStoreSearchForm"), QStringLiteral("020103"),
                                 [](TQueryConditionDialog &d) { return range(d); });
    ASSERT_TRUE(w);
    w->resize(1600, 700); // every column in view
    w->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(column(*w, QStringLiteral("f_djh")).size(), 6);
    EXPECT_EQ(gridtest::cutDataFigures(w->sgdview).join(QStringLiteral(" | ")).toStdString(), "");
}

MORVANE_DB_SUITE(QueryWindowsTest);

} // namespace
