// Draws the stock-taking windows into PNG files, to look at them:
//   xvfb-run -a stocktake_snapshot <folder> [seconds]
// With seconds the windows stay on the screen that long, for a look at the whole desktop.
// A new file database in a temporary folder, period 2023-01 with a count and a snapshot.
#include "SnapshotDatabase.h"
#include "dmd_DataModule.h"
#include "MsgBox.h"
#include "frm_AfreshAccount.h"
#include "frm_CheckInventory.h"
#include "frm_InventoryBillSearch.h"
#include "frm_InventoryMoveProLoss.h"
#include "frm_MDIMain.h"
#include "MDIBillsForm.h"
#include "MDIStockTakeForm.h"
#include <QAction>
#include "frm_MaterialInventory.h"
#include "frm_stocktakingdownload.h"
#include "fun_InventorySheet.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"
#include "fun_EnteredText.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QThread>

// Runs in a fixed order: fill the database, build and show the windows, grab each into its PNG,
// open two commands from the main window, print one sheet, wait if asked, then close down. The
// database rows must be in place before the windows that read them are made.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The edits clean and select as the program\'s own start makes them.
    InstallEnteredTextCleaning();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    // A missing or non-numeric argument gives 0, and the wait loop near the end is then passed
    // over.
    const int seconds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 0;
    TSnapshotFolder folder(QStringLiteral("202301"), QStringLiteral("样例单位"), QStringLiteral("20230101"));
    // Without a usable database the program ends with code 1 before any window is made.
    if (!folder.ok())
        return 1;
    g_sOperatorCode = QStringLiteral("ADMIN");
    g_sOperatorName = QStringLiteral("管理员");
    g_iQtyDecimals = g_iPriceDecimals = g_iAmountDecimals = 2;
    g_sDBName = QStringLiteral("QuarnCL");
    DM->g_conn.run(QStringLiteral("update tbxtjzq set f_qsrq='20230101'"));
    DM->g_conn.run(QStringLiteral("insert into tb202301_ckda(f_ckbm,f_ckmc) values('01','原料库')"));

    DM->g_conn.run(QStringLiteral(
        "insert into tb202301_clda(f_clbm,f_clmc,f_cltm,f_ggxh,f_jldw1,f_jb,f_mj,f_zhjj) values('001','螺纹钢','','Φ12','吨',1,1,0),"
        "('002','水泥','','P.O42.5','袋',1,1,0)"));
    for (int i = 1; i <= 3; ++i)
        DM->g_conn.run(
            QStringLiteral(
                "insert into tb202301_clpd(f_lrrq,f_pdrq,f_clbm,f_pc,f_djh,f_dnxh,f_ckbm,f_cwbm,f_sl,f_dj,f_je,f_jzbz,"
                "f_scbz,f_zdrbm,f_bz) values('20230120','20230120',?,'','00000002',?,'01','',?,12.5,?,0,'0','ADMIN','月末盘点')"),
            {i == 2 ? QStringLiteral("002") : QStringLiteral("001"), i, 10.0 * i, 125.0 * i});
    auto *browse = new TfrmInventoryBillSearch;
    browse->resize(900, 560);
    browse->move(760, 10);
    browse->show();

    g_iClientWidth = 1000;
    g_iClientHeight = 620;
    auto *entry = new TfrmMaterialInventory;
    {
        // The entry window is filled from here, not by its own load command: store code and name,
        // then the lines, then the grid cells, and the totals last, when the lines are in place.
        entry->StoreCode = QStringLiteral("01");
        entry->edtlsdmc->setText(QStringLiteral("原料库"));
        TInventoryRecords lines;
        ::LoadSheet(MainConnection(), QStringLiteral("202301"), QStringLiteral("00000002"), false, QString(), lines);
        entry->Lines = lines;
        // Lines count from 0 but the cells start at row 1, so grid row r shows item r - 1.
        for (int r = 1; r <= lines.GetCount(); ++r) {
            const TInventoryRecord &l = *lines.GetItem(r - 1);
            entry->SetCell(0, r, l.f_clmc);
            entry->SetCell(1, r, l.f_ggxh);
            entry->SetCell(2, r, l.f_jldw1);
            entry->SetCell(7, r, QString::number(l.f_sl, 'f', 2));
            entry->SetCell(8, r, QString::number(l.f_dj, 'f', 2));
            entry->SetCell(9, r, QString::number(l.f_je, 'f', 2));
        }
        entry->ShowTotals();
    }
    entry->move(10, 520);
    entry->show();

    auto *check = new TfrmCheckInventory;
    check->edtlsd->setText(QStringLiteral("01"));
    check->move(10, 10);
    check->show();
    auto *adjust = new TfrmInventoryMoveProLoss;
    adjust->edtlsd->setText(QStringLiteral("01"));
    // The method choice and the bar at 40 are set by hand for the picture; no adjustment runs
    // here, and likewise no re-posting behind the 65 below.
    adjust->cbboxjzfa->setCurrentIndex(1);
    adjust->Gauge1->setValue(40);
    adjust->move(420, 10);
    adjust->show();
    auto *repost = new TfrmAfreshAccount;
    repost->FillPeriodList();
    repost->ggProgress->setValue(65);
    repost->move(10, 330);
    repost->show();
    auto *download = new Tfrmstoretakingdownload;
    download->move(420, 330);
    download->show();
    // Comes after the last show and before the first grab, so that all six pictures are taken of
    // windows already on the screen.
    SettleWindows();
    check->grab().save(out + QStringLiteral("/check.png"));
    adjust->grab().save(out + QStringLiteral("/adjust.png"));
    repost->grab().save(out + QStringLiteral("/repost.png"));
    download->grab().save(out + QStringLiteral("/download.png"));
    browse->grab().save(out + QStringLiteral("/browse.png"));
    entry->grab().save(out + QStringLiteral("/entry.png"));
    // The menu's commands in the main window, as a user opens them.
    RegisterBillWindows();
    // Both sets of openers are registered before the menu actions are triggered further down.
    RegisterStockTakeWindows();
    auto *mainWindow = new TFrmQuarnTovka(nullptr);
    mainWindow->RemoveActivationHandler();
    mainWindow->setGeometry(0, 0, 1280, 800);
    mainWindow->show();
    mainWindow->UpdateActions();
    SettleWindows();
    // A caption with no action is passed over, so the menu picture is still drawn. The captions
    // are plain char texts and need fromUtf8 to become the Chinese menu names.
    for (const char *caption : {"盘点表查询", "盘点核对处理"})
        if (QAction *a = mainWindow->ActionByCaption(QString::fromUtf8(caption)))
            a->trigger();
    SettleWindows();
    mainWindow->grab().save(out + QStringLiteral("/menu.png"));

    // One sheet printed to a PDF through the bill-print library, to look at as a picture.
    qputenv("MORVANE_SORREL_PDF", (out + QStringLiteral("/sheet.pdf")).toLocal8Bit());
    // Printing may ask questions, and nobody is there to answer. A request that carries a dialog
    // is accepted, and one without a dialog is answered with OK.
    mv::setDialogAnswerer([](const mv::DialogRequest &r) {
        return mv::DialogReply{r.dialog ? int(QDialog::Accepted) : int(mv::IDOK), QString()};
    });
    browse->btnPrintClick();
    // The scripted answers end before the wait, which is meant for a person looking at the screen.
    mv::setDialogAnswerer(nullptr);
    QElapsedTimer t;
    t.start();
    // With 5 seconds the loop runs until 5000 ms have passed. Handling events keeps the windows
    // repainting, and the 50 ms sleep keeps the loop from using a whole processor.
    while (t.elapsed() < seconds * 1000) {
        QApplication::processEvents();
        QThread::msleep(50);
    }
    // Set again before the windows are taken down, so that a question asked while they close
    // cannot hold up the end of the program.
    mv::setDialogAnswerer([](const mv::DialogRequest &) { return mv::DialogReply{mv::IDOK, QString()}; });
    delete check;
    delete adjust;
    delete repost;
    delete download;
    mainWindow->CloseWithoutQuestion();
    delete mainWindow;
    delete browse;
    entry->Lines.Clear();
    delete entry;
    return 0;
}
