// Opens the supplier, item-cost or kit window on a small sample database, to try it by hand
// on a desktop:
//   coded_archives_demo supplier|itemcost|kit
#include "Frm_ItemCostArchives.h"
#include "SnapshotDatabase.h"
#include "dmd_ArchivesDataModule.h"
#include "frm_GoodsSupplierArchives.h"
#include "frm_SetMealArchives.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"
#include "fun_EnteredText.h"

#include <QApplication>
#include <cstdio>

// Fills a fresh sample database, opens the one window named on the command line and runs until it
// is closed. The parameters and rows are in place before the window is built, so it can show them
// from the start.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The edits clean and select as the program\'s own start makes them.
    InstallEnteredTextCleaning();
    // A missing or unknown word opens the supplier window.
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("supplier");
    TSnapshotDatabase db(QStringLiteral("样例单位"), 1000, 620);
    if (!db.ok())
        return 1;
    mv::Connection &c = db.conn();
    // Three characters per level, matching the sample codes: 001 is level 1 and 001001 is level 2.
    // It is stored before LoadSysParams so that the load picks it up.
    SetSysParam(QStringLiteral("CLJB"), QStringLiteral("333"), c);
    LoadSysParams(MainConnection());
    // Code, name, level and leaf flag. The same rows serve as suppliers and as item costs, and one
    // name holds both kinds of quote to show how the windows cope with them.
    const QList<QStringList> rows = {{"001", "华东钢铁集团", "1", "0"},
                                     {"001001", "上海宝山钢材经销部", "2", "1"},
                                     {"001002", "杭州\"新'星\"贸易有限公司", "2", "1"},
                                     {"002", "北方油料公司", "1", "1"}};
    for (const QStringList &r : rows) {
        c.run(QStringLiteral("insert into tb202301_gysda(f_gysbm,f_gysmc,f_dh,f_snw,f_gyslx,f_jb,f_mj) values(?,?,'021-5566',?,'1',?,?)"),
              {r[0], r[1], QStringLiteral("0"), r[2].toInt(), r[3].toInt()});
        c.run(QStringLiteral("insert into tb202301_xmcbda(f_xmbm,f_xmmc,f_bz,f_jb,f_mj) values(?,?,'',?,?)"),
              {r[0], r[1], r[2].toInt(), r[3].toInt()});
    }
    const QList<QStringList> materials = {{"001", "钢材", "1", "0"}, {"001001", "圆钢Φ10", "2", "1"}, {"001002", "圆钢Φ12", "2", "1"}};
    for (const QStringList &m : materials)
        c.run(QStringLiteral("insert into tb202301_clda(f_clbm,f_clmc,f_cltm,f_jb,f_mj,f_jldw1) values(?,?,'',?,?,'吨')"),
              {m[0], m[1], m[2].toInt(), m[3].toInt()});
    // Kit 1 contains a quantity of 2 of material 001001, which was inserted above.
    c.run(QStringLiteral("insert into tb202301_TCda(f_tcbm,f_tcmc) values('1','钢筋套件')"));
    c.run(QStringLiteral("insert into tb202301_TCnr(f_tcbm,f_spbm,f_bzsl) values('1','001001',2)"));

    QWidget *form = nullptr;
    // The window is also stored in its global pointer, by which other code can reach it.
    if (which == QLatin1String("itemcost"))
        form = frmItemCostArchives = new TfrmItemCostArchives(nullptr);
    else if (which == QLatin1String("kit"))
        form = frmSetMealArchives = new TfrmSetMealArchives(nullptr);
    else
        form = frmGoodsSupplierArchives = new TfrmGoodsSupplierArchives(nullptr);
    form->show();
    const int result = app.exec();
    // Runs after the event loop has ended but while the database and the application object still
    // exist.
    FreePOSDM();
    return result;
}
