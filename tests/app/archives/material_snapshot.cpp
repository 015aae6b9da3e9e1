// Draws the material archive window with a few materials, one of them selected with its
// photo, into a PNG, to look at it:
//   xvfb-run -a material_snapshot material_window.png [browse|archive] [code]
#include "Cls_MaterialArchives.h"
#include "SnapshotDatabase.h"
#include "dmd_ArchivesDataModule.h"
#include "dmd_DataModule.h"
#include "frm_MaterialArchives.h"
#include "frm_ScanMaterial.h"
#include "fun_MaterialPhoto.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"
#include "fun_EnteredText.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>

// Returns 2 when no output path is given, 1 when the database cannot be set up or the PNG cannot
// be written, and 0 otherwise. Any second argument other than "browse" draws the archive window.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The edits clean and select as the program\'s own start makes them.
    InstallEnteredTextCleaning();
    if (argc < 2) {
        std::fprintf(stderr, "usage: material_snapshot out.png [browse]\n");
        return 2;
    }
    const bool browse = argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("browse");
    TSnapshotDatabase db(QStringLiteral("样例单位"), 1000, 620);
    if (!db.ok())
        return 1;

    // Each row holds code, name, level (f_jb) and f_mj, which is 1 exactly for the codes with no
    // others beneath them. A code has three digits per level, so 001001001 is on level 3 under
    // 001001 and 001.
    const QList<QStringList> rows = {{"001", "钢材", "1", "0"},          {"001001", "圆钢", "2", "0"},   {"001001001", "圆钢Φ10", "3", "1"},
                                     {"001001002", "圆钢Φ12", "3", "1"}, {"001002", "方钢", "2", "1"},   {"002", "油料", "1", "0"},
                                     {"002001", "柴油", "2", "1"},       {"002002", "润滑油", "2", "1"}, {"003", "五金配件", "1", "1"}};
    for (const QStringList &r : rows)
        DM->g_conn.run(QStringLiteral("insert into tb202301_clda (f_clbm, f_clmc, f_cltm, f_jb, f_mj, f_clhh, f_jldw1, "
                                      "f_ggxh, f_clcd, f_zhjj, f_zgkc, f_bzq) values (?, ?, '6901234567', ?, ?, 'GB-702', "
                                      "'吨', 'Φ10×6000', '鞍山', 4250.5, 120, 0)"),
                       {r[0], r[1], r[2].toInt(), r[3].toInt()});
    QImage photo(320, 240, QImage::Format_RGB32);
    photo.fill(QColor(70, 90, 110));
    {
        // The painter lives in its own block so that it has finished with the image before the
        // bytes are taken from it.
        QPainter p(&photo);
        p.setBrush(QColor(180, 180, 190));
        for (int i = 0; i < 6; ++i)
            p.drawEllipse(QPoint(60 + i * 40, 120), 18, 18);
    }
    DM->g_conn.run(QStringLiteral("update tb202301_clda set f_zp=? where f_clbm='001001001'"), {BitmapFileBytes(photo)});

    // The casts give both branches one pointer type, which the conditional operator needs.
    TMaterialTreeForm *form = browse ? static_cast<TMaterialTreeForm *>(new TfrmScanMaterial)
                                     : static_cast<TMaterialTreeForm *>(new TfrmMaterialArchives);
    form->show();
    const QString code = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("001001001");
    // The level follows from the code's length: nine digits give 9 / 3 = 3, the f_jb of that row.
    form->LocateCode(code, int(code.size()) / 3);
    // Lets the pending show and layout events run, so that the grab gets the window with its row
    // selected.
    app.processEvents();
    const bool ok = form->grab().save(QString::fromLocal8Bit(argv[1]));
    form->close();
    FreePOSDM();
    return ok ? 0 : 1;
}
