// Draws the opening stock window, with a few lines entered, into a PNG so that it can be
// looked at: opening_snapshot <file.png> [batch]. Runs on a database of its own in a
// temporary folder.
#include "AdvGrids.h"
#include "dmd_ArchivesDataModule.h"
#include "dmd_DataModule.h"
#include "frm_StockGoodsInit.h"
#include "fun_SQLPublic.h"
#include "fun_StockGoodsInit.h"
#include "MsgBox.h"
#include "SnapshotDatabase.h"
#include "var_GlobeUnit.h"
#include "fun_EnteredText.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

// Exits with 0 when the picture was saved, 1 when the database did not open or the picture was not
// saved, and 2 when no file name was given.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The edits clean and select as the program\'s own start makes them.
    InstallEnteredTextCleaning();
    if (argc < 2) {
        std::fprintf(stderr, "usage: opening_snapshot <file.png> [batch]\n");
        return 2;
    }
    // Any other second argument, "Batch" included, leaves plain mode on.
    const bool batch = argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("batch");
    // Declared before dm, so it is destroyed after it: the folder is removed only once the data
    // module that opened a file in it is gone.
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    // Set ahead of the data module and the bill number store, so the variable is in place before
    // they run.
    qputenv("MORVANE_REGISTRY", dir.filePath(QStringLiteral("Morvane.reg")).toLocal8Bit());
    TDM dm;
    DM = &dm;
    if (!DM->g_conn.openFile(dir.filePath(QStringLiteral("QuarnCL.db"))))
        return 1;
    g_sCurPeriod = QStringLiteral("202301");
    g_sCompanyName = QStringLiteral("测试单位");
    g_sStartDate = QStringLiteral("20230101");
    CreateDatabaseObjects(DM->g_conn);
    // Stored before LoadSysParams, so the load finds the mode chosen on the command line.
    SetSysParam(QStringLiteral("PCHS"), batch ? QStringLiteral("1") : QStringLiteral("0"), MainConnection());
    LoadSysParams(MainConnection());
    // Set again so that the period is 202301 whatever the load left in it; the store room below
    // goes into that period's table.
    g_sCurPeriod = QStringLiteral("202301");
    g_bUsePosition = batch;
    g_sOperatorCode = QStringLiteral("ADMIN");
    g_sOperatorName = QStringLiteral("管理员");
    g_iClientWidth = 1000;
    g_iClientHeight = 600;
    // A failure here is only reported, and the drawing goes on. The form then shows 00000002, the
    // number after the one stored.
    if (const QString failure = StoreLastOpeningBillNumber(QStringLiteral("00000001")); !failure.isEmpty())
        qWarning().noquote() << failure;
    DM->g_conn.run(QStringLiteral("insert into tb202301_ckda(f_ckbm,f_ckmc) values('0001','原料库')"));

    // Nothing waits for a hand on the keyboard: every question is answered with OK.
    mv::setDialogAnswerer([](const mv::DialogRequest &) { return mv::DialogReply{mv::IDOK, {}}; });
    auto *form = new TfrmStockGoodsInit(nullptr);
    form->show();
    form->edtDjh->setText(QStringLiteral("00000002"));
    form->EntryStoreCode = QStringLiteral("0001");
    form->EntryStoreName = QStringLiteral("原料库");
    form->edtCkmc->setText(QStringLiteral("原料库"));
    const char *lines[][8] = {{"圆钢", "Φ10", "根", "A-01", "P2301", "2022.12.01", "30", "120.00"},
                              {"方钢", "20×20", "根", "A-02", "P2301", "2022.11.15", "", "45.50"},
                              {"柴油", "0#", "吨", "B-01", "", "", "", "3.25"}};
    // One price for each row of lines, in the same order; the loop's bound of 3 must match both
    // arrays.
    const char *prices[] = {"4.2500", "6.8000", "7350.0000"};
    for (int r = 0; r < 3; ++r) {
        // Entries 0 to 4 go to the grid columns of the same index, 5 and 6 to named columns, and 7
        // is the quantity set below. Rows are filled from 1, leaving row 0 alone.
        for (int c = 0; c < 7; ++c)
            form->SetCell(c == 5   ? TfrmStockGoodsInit::colProductionDate
                          : c == 6 ? TfrmStockGoodsInit::colShelfLife
                                   : c,
                          r + 1, QString::fromUtf8(lines[r][c]));
        form->SetCell(TfrmStockGoodsInit::colQuantity, r + 1, QString::fromUtf8(lines[r][7]));
        form->SetCell(TfrmStockGoodsInit::colPrice, r + 1, QString::fromLatin1(prices[r]));
        // The first row gives 120.00 * 4.2500 = 510.00, the third 3.25 * 7350.0000 = 23887.50.
        const double amount = QString::fromUtf8(lines[r][7]).toDouble() * QString::fromLatin1(prices[r]).toDouble();
        form->SetCell(TfrmStockGoodsInit::colAmount, r + 1, QString::number(amount, 'f', 2));
    }
    form->RefreshTotals();
    // Column and row are chosen before the editor is placed, so the target is the quantity 45.50
    // of the second line.
    form->CurCol = TfrmStockGoodsInit::colQuantity;
    form->CurRow = 2;
    form->PlaceCellEditor();
    // The result is kept rather than returned at once, so the cleanup also runs when saving fails.
    const bool saved = SaveWindowPicture(form, QString::fromLocal8Bit(argv[1]));
    form->ClearEntry();
    // The form goes while DM still points to the data module; the pointer is cleared last because
    // dm itself lives until main returns.
    delete form;
    FreePOSDM();
    DM = nullptr;
    return saved ? 0 : 1;
}
