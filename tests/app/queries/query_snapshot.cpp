// Draws an in-store condition dialog and its result window into PNG files, to look at them:
//   xvfb-run -a query_snapshot <folder> [database file with bills, for every other pair]
// A new file database in a temporary folder with a few in-store lines whose remarks hold
// "'", "%" and "_"; the dialog asks for a remark with all three.
#include "DBGridEh.h"
#include "MsgBox.h"
#include "SnapshotDatabase.h"
#include "dmd_DataModule.h"
#include "frm_QueryPairs.h"
#include "frm_logsearch.h"
#include "fun_SQLPublic.h"
#include "frmPreview.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QLineEdit>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    TSnapshotFolder folder(QStringLiteral("202401"), QStringLiteral("样例单位"), QStringLiteral("20240101"));
    if (!folder.ok())
        return 1;
    g_sDBName = QStringLiteral("QuarnCL");
    g_sOperatorCode = QStringLiteral("ADMIN");
    g_iQtyDecimals = g_iPriceDecimals = g_iTaxPriceDecimals = g_iAmountDecimals = 2;
    mv::Connection &c = DM->g_conn;
    c.run(QStringLiteral("update tbxtjzq set f_qsrq='20240101'"));
    c.run(QStringLiteral(
        "insert into tb202401_clda(f_clbm,f_clmc,f_clsl,f_jldw1,f_jb,f_mj,f_cltm,f_ggxh) values('0101','螺丝',13,'个',1,1,'','M8_20')"));
    c.run(QStringLiteral("insert into tb202401_gysda(f_gysbm,f_gysmc,f_jb) values('001','甲''乙供应',1)"));
    c.run(QStringLiteral("insert into tb202401_ckda(f_ckbm,f_ckmc) values('01','主库')"));
    const char *remarks[] = {"含50%_的'货'", "含50%的货", "普通"};
    for (int i = 0; i < 3; ++i)
        c.run(QStringLiteral("insert into tb202401_clrk(f_djh,f_dnxh,f_rkrq,f_clbm,f_gysbm,f_ckbm,f_cwbm,f_sl,f_bzsl,f_dj,f_je,"
                             "f_clsl,f_sj,f_bz,f_scbz,f_bmbm,f_rklxbm) values(?,1,?,'0101','001','01','',?,?,2,?,13,?,?,'0','',0)"),
              {QStringLiteral("R00") + QString::number(i + 1), QStringLiteral("2024011") + QString::number(i), 10.0 * (i + 1),
               10.0 * (i + 1), 20.0 * (i + 1), 2.6 * (i + 1), QString::fromUtf8(remarks[i])});

    auto dlg = std::make_unique<Tfrmclinstoresearchcondition>(nullptr);
    dlg->edtBeginDate->setText(QStringLiteral("2024.01.01"));
    dlg->edtEndDate->setText(QStringLiteral("2024.01.31"));
    dlg->Check(QStringLiteral("bz"))->setChecked(true);
    dlg->Edit(QStringLiteral("bz"))->setText(QStringLiteral("50%_的'"));
    dlg->show();
    SettleWindows();
    dlg->grab().save(out + QStringLiteral("/instore_condition.png"));
    dlg->hide();
    dlg->setResult(QDialog::Accepted);

    auto *window = new Tfrmclinstoresearch(nullptr);
    window->resize(1000, 360);
    window->TakeFirstDialog(std::move(dlg));
    window->show();
    window->btnsearchClick();
    SettleWindows();
    window->grab().save(out + QStringLiteral("/instore_result.png"));
    // The summed columns at the right, with their footers.
    for (int i = 0; i < 15; ++i)
        window->sgdview->Column(i)->SetVisible(i == 0);
    SettleWindows();
    window->grab().save(out + QStringLiteral("/instore_sums.png"));
    // The result as the print preview shows it.
    mv::setDialogAnswerer([out](const mv::DialogRequest &r) {
        if (auto *preview = qobject_cast<lantra::frmPreview *>(r.dialog)) {
            preview->resize(900, 600);
            preview->show();
            SettleWindows();
            preview->grab().save(out + QStringLiteral("/instore_preview.png"));
            preview->hide();
        }
        return mv::DialogReply{QDialog::Rejected, QString()};
    });
    window->PrintResultGrid(0);
    mv::setDialogAnswerer(nullptr);
    window->close();

    // The payment dialog with its method and kind boxes, and the log window.
    auto pay = std::make_unique<Tfrmpaymentsearchcondition>(nullptr);
    pay->show();
    SettleWindows();
    pay->grab().save(out + QStringLiteral("/payment_condition.png"));
    auto *log = new Tfrmlogsearch(nullptr);
    log->resize(800, 300);
    log->show();
    SettleWindows();
    log->grab().save(out + QStringLiteral("/log_window.png"));
    log->close();

    // With a database file of bills: every pair's dialog as it opens, and its result over
    // this month, from the dialog accepted as it stands.
    if (argc > 2) {
        DM->g_conn.close();
        if (!DM->g_conn.openFile(QString::fromLocal8Bit(argv[2])))
            return 1;
        g_sCurPeriod = DM->g_conn.scalar(QStringLiteral("select f_csz from tbsysmsg where upper(f_csmc)='DQYWQ'")).toString();
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd"));
        const std::pair<const char *, TResultSpec (*)()> pairs[] = {
            {"outstore", OutStoreResultSpec},        {"move", MoveStoreResultSpec},
            {"profitloss", ProfitAndLossResultSpec}, {"bookstock", BookStockResultSpec},
            {"countsheet", StocktakingResultSpec},   {"countdiff", StocktakingProfitLossResultSpec},
            {"halfway", HalfwayResultSpec},          {"tempestimate", TempEstimateResultSpec},
            {"inithalfway", InitHalfwayResultSpec},  {"inittemp", InitTempEstimateResultSpec},
            {"payment", PaymentResultSpec},          {"indent", IndentBillResultSpec},
            {"invoice", BuyInvoiceResultSpec},       {"initpayment", InitPaymentResultSpec},
            {"initstock", InitStockResultSpec}};
        for (const auto &[name, specOf] : pairs) {
            const TResultSpec spec = specOf();
            auto d = std::make_unique<TQueryConditionDialog>(spec.conditions, nullptr);
            // Stock-taking asks for today's count; the others for this year.
            d->edtBeginDate->setText(spec.conditions.singleDate ? today : today.left(4) + QStringLiteral(".01.01"));
            if (d->edtEndDate)
                d->edtEndDate->setText(today.left(4) + QStringLiteral(".12.31"));
            d->show();
            SettleWindows();
            d->grab().save(out + QLatin1Char('/') + QLatin1String(name) + QStringLiteral("_condition.png"));
            d->hide();
            d->setResult(QDialog::Accepted);
            auto *w = new TQueryResultWindow(spec, nullptr);
            w->resize(1200, 300);
            w->TakeFirstDialog(std::move(d));
            w->show();
            w->btnsearchClick();
            SettleWindows();
            w->grab().save(out + QLatin1Char('/') + QLatin1String(name) + QStringLiteral("_result.png"));
            w->close();
        }
    }
    return 0;
}
