// Opens one stock bill entry window on a sample database with stock on hand, to try it by
// hand on a desktop (built with the tests, never run by ctest):
//   stock_bill_try out|move|loss [positions] [batches]
// The window runs until it is closed; bills print into stock_bill.pdf in the current folder.
#include "MDIBillsForm.h"
#include "SnapshotDatabase.h"
#include "dmd_DataModule.h"
#include "frm_indecreaseinstore.h"
#include "frm_moveinstore.h"
#include "frm_outputinstore.h"
#include "fun_BillSave.h"
#include "fun_InStore.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"
#include "fun_EnteredText.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

// Builds a throwaway scene for one window: the switches and the sample cards come first, then one
// in-store bill puts stock on hand, and the chosen window opens on it. The order matters, because
// the stock lines read the position and batch switches and refer to the cards inserted before
// them. Exit code 2 means a missing kind, 1 a failed setup; otherwise the code is the event
// loop's.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The edits clean and select as the program\'s own start makes them.
    InstallEnteredTextCleaning();
    // QApplication has already taken its own switches, such as -platform, out of argc and argv, so
    // argv[1] is the kind even when they are given.
    if (argc < 2) {
        std::fprintf(stderr, "usage: stock_bill_try out|move|loss [positions] [batches]\n");
        return 2;
    }
    const QString kind = QString::fromLocal8Bit(argv[1]);
    QStringList options;
    for (int i = 2; i < argc; ++i)
        options << QString::fromLocal8Bit(argv[i]);
    const QString pdf = QDir::current().absoluteFilePath(QStringLiteral("stock_bill.pdf"));
    // The path is made absolute here, so a later change of the current folder does not move the
    // output.
    qputenv("MORVANE_SORREL_PDF", pdf.toLocal8Bit());
    TSnapshotDatabase db(QStringLiteral("样例单位"), 1000, 700);
    if (!db.ok())
        return 1;
    g_sOperatorName = QStringLiteral("系统管理员");
    g_iQtyDecimals = 2;
    g_iPriceDecimals = 2;
    g_iAmountDecimals = 2;
    g_iTaxPriceDecimals = 2;
    // Options match as whole words in either order; words that match neither are ignored.
    g_bUsePosition = options.contains(QStringLiteral("positions"));
    g_bBatch = options.contains(QStringLiteral("batches"));

    mv::Connection &c = db.conn();
    c.run(QStringLiteral("insert into tb202301_ckda(f_ckbm,f_ckmc) values('01','原料库'),('02','成品库')"));
    c.run(QStringLiteral("insert into tb202301_cwda(f_ckbm,f_cwbm,f_bz) values('01','A1',''),('01','A2',''),('02','B1','')"));
    c.run(QStringLiteral("insert into tb202301_bmda(f_bmbm,f_bmmc,f_jb,f_mj) values('01','生产部',1,1),('02','供应部',1,1)"));
    c.run(QStringLiteral("insert into tb202301_clyda(f_clybm,f_clymc,f_bmbm) values('Y1','张三','01')"));
    c.run(QStringLiteral("insert into tb202301_gysda(f_gysbm,f_gysmc,f_jb,f_mj) values('S1','甲供应商',1,1)"));
    c.run(QStringLiteral("insert into tb202301_clda(f_clbm,f_clmc,f_cltm,f_ggxh,f_jldw1,f_jldw2,f_dwbl2,f_jb,f_mj,f_zhjj,f_clsl) values"
                         "('001','圆钢','','Φ10','根','捆',12,1,1,8.5,13),('002','柴油','','0#','升','',0,1,1,7.2,13),"
                         "('003','螺栓','','M8','个','盒',100,1,1,0.3,17)"));
    TInStoreRecords in;
    const struct {
        const char *material;
        double quantity, amount;
    } stock[] = {{"001", 120, 1032}, {"002", 500, 3600}, {"003", 2000, 640}};
    // All three lines carry number R1 and are saved together below as one bill.
    for (const auto &s : stock) {
        TInStoreRecord *l = in.Add();
        l->f_rkrq = QStringLiteral("20230102");
        l->f_djh = QStringLiteral("R1");
        l->f_ckbm = QStringLiteral("01");
        // A1 is one of the positions inserted for store room 01; with positions off the field
        // stays empty.
        l->f_cwbm = g_bUsePosition ? QStringLiteral("A1") : QString();
        l->f_pc = g_bBatch ? QStringLiteral("P2301") : QString();
        l->f_scrq = QStringLiteral("20221201");
        l->f_bzq = 30;
        l->f_clbm = QString::fromLatin1(s.material);
        l->f_jldw = QStringLiteral("个");
        l->f_sl = l->f_bzsl = s.quantity;
        l->f_je = s.amount;
        // The price follows from the other two figures: 1032 / 120 gives 8.6 for material 001. A
        // new stock row therefore needs a quantity other than zero.
        l->f_dj = s.amount / s.quantity;
        l->f_bmbm = QStringLiteral("01");
        l->f_gysbm = QStringLiteral("S1");
        l->f_zdrbm = QStringLiteral("ADMIN");
    }
    if (!SaveInStoreBill(MainConnection(), in, false, {}, false).ok())
        return 1;

    TStockBillWindow *w = nullptr;
    // Any word other than out and move, loss included, opens the third window.
    if (kind == QLatin1String("out"))
        w = new Tfrmoutputinstore;
    else if (kind == QLatin1String("move"))
        w = new Tfrmmoveinstore;
    else
        w = new Tfrmindecreaseinstore;
    w->show();
    w->FormActivate();
    return app.exec();
}
