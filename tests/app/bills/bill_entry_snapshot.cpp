// Opens the in-store entry window on a small sample database, to look at it:
//   xvfb-run -a bill_entry_snapshot window.png [batch] [positions]   draws it into a PNG
//   bill_entry_snapshot --stay [batch] [positions]                    keeps it open to try
// The database has the ready-made bill layouts, so a bill can be previewed and printed (to a
// PDF file named by MORVANE_SORREL_PDF, or chosen in the print dialog).
// (Built with the tests, never run by ctest.)
#include "AdvGrids.h"
#include "MDIBillsForm.h"
#include "SnapshotDatabase.h"
#include "dmd_DataModule.h"
#include "frm_inputinstore.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"
#include "fun_EnteredText.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The edits clean and select as the program\'s own start makes them.
    InstallEnteredTextCleaning();
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: bill_entry_snapshot out.png|--stay [batch] [positions]\n");
        return 2;
    }
    TSnapshotDatabase db(QStringLiteral("样例单位"), 1000, 620);
    if (!db.ok())
        return 1;
    g_bBatch = args.contains(QStringLiteral("batch"));
    g_bUsePosition = args.contains(QStringLiteral("positions"));
    g_iScrollBarWidth = 16;
    mv::Connection &c = db.conn();
    // The bill layouts a new company database gets, so that preview and print show the bill.
    ImportPrintSeedTables(c);
    c.run(QStringLiteral("insert into tb202301_ckda(f_ckbm,f_ckmc) values('01','原料库'),('02','成品库')"));
    c.run(QStringLiteral("insert into tb202301_cwda(f_ckbm,f_cwbm,f_bz) values('01','A01','一号架'),('01','A02','二号架')"));
    c.run(QStringLiteral("insert into tb202301_bmda(f_bmbm,f_bmmc,f_jb,f_mj) values('001','生产部',1,1),('002','供应部',1,1)"));
    c.run(QStringLiteral(
        "insert into tb202301_gysda(f_gysbm,f_gysmc,f_jb,f_mj) values('001','华北钢材有限公司',1,1),('002','东方油料公司',1,1)"));
    c.run(QStringLiteral("insert into tb202301_clyda(f_clybm,f_clymc,f_bmbm) values('01','张三','001')"));
    const char *materials[][5] = {{"001", "圆钢Φ10", "Φ10×6000", "吨", "捆"},
                                  {"002", "圆钢Φ12", "Φ12×6000", "吨", ""},
                                  {"003", "柴油", "0#", "升", "桶"},
                                  {"004", "润滑油", "L-HM46", "千克", ""}};
    for (auto &m : materials)
        c.run(
            QStringLiteral("insert into tb202301_clda(f_clbm,f_clmc,f_ggxh,f_jldw1,f_jldw2,f_dwbl2,f_clsl,f_jb,f_mj,f_jhcb,f_zhjj,f_cltm) "
                           "values(?,?,?,?,?,10,17,1,1,100,0,'')"),
            {QString::fromUtf8(m[0]), QString::fromUtf8(m[1]), QString::fromUtf8(m[2]), QString::fromUtf8(m[3]), QString::fromUtf8(m[4])});
    RegisterBillWindows();
    OpenInStoreBillForm(QStringLiteral("020101"));
    Tfrminputstore *w = frminputstore;
    if (!w)
        return 1;
    if (args.first() == QLatin1String("--stay"))
        return app.exec();
    // A bill with a few lines typed as the window takes them.
    w->edtbm->setText(QStringLiteral("生产部"));
    w->FDeptCode = QStringLiteral("001");
    w->edtckmc->setText(QStringLiteral("原料库"));
    w->FStoreCode = QStringLiteral("01");
    w->edtywy->setText(QStringLiteral("张三"));
    w->edtgys->setText(QStringLiteral("华北钢材有限公司"));
    w->edtrklx->setText(QStringLiteral("采购入库"));
    w->edtbz->setText(QStringLiteral("合同号 HT-2023-01"));
    for (int i = 0; i < 4; ++i) {
        w->FMaterialInfo = TCailiaoInfo();
        w->FMaterialInfo.f_clbm = QString::fromUtf8(materials[i][0]);
        w->FMaterialInfo.f_clmc = QString::fromUtf8(materials[i][1]);
        w->FMaterialInfo.f_GgXh = QString::fromUtf8(materials[i][2]);
        w->FMaterialInfo.f_jldw1 = QString::fromUtf8(materials[i][3]);
        w->FMaterialInfo.f_clsl = 17;
        w->FCurRow = i + 1;
        w->FBill->Records.Add();
        w->SetCell(icMaterial, i + 1, w->FMaterialInfo.f_clbm + QLatin1Char(' ') + w->FMaterialInfo.f_clmc);
        w->SetCell(icSpec, i + 1, w->FMaterialInfo.f_GgXh);
        w->SetCell(icUnit, i + 1, w->FMaterialInfo.f_jldw1);
        w->FillLineFromMaterial();
        for (auto [col, text] :
             {std::pair<int, QString>{icQuantity, QString::number(2 + i)}, {icPrice, QString::number(4250.5 - i * 300)}}) {
            w->FCurCol = col;
            w->PlaceCellEditor();
            w->edtCELLS->setText(text);
            // The cell takes the figure as the editor leaves it.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(w->edtCELLS, &tab);
        }
    }
    w->FCurRow = 5;
    w->FCurCol = icMaterial;
    w->PlaceCellEditor();
    app.processEvents();
    if (qEnvironmentVariableIsSet("SNAPSHOT_DEBUG")) {
        const QRect cell = w->sgdinput->CellRect(0, 5);
        const QPoint o = w->sgdinput->viewport()->mapTo(w->panparent, QPoint(0, 0));
        std::fprintf(stderr, "cell %d,%d %dx%d origin %d,%d editor %d,%d %dx%d grid %d,%d\n", cell.x(), cell.y(), cell.width(),
                     cell.height(), o.x(), o.y(), w->edtCELLS->x(), w->edtCELLS->y(), w->edtCELLS->width(), w->edtCELLS->height(),
                     w->sgdinput->x(), w->sgdinput->y());
        w->edtCELLS->hide();
    }
    const bool ok = w->grab().save(args.first());
    w->FModifyMode = true;
    w->close();
    return ok ? 0 : 1;
}
