// Draws a flat archive window with a few rows into a PNG so that it can be looked at:
// flat_snapshot <file.png> [positions]. Runs on a database of its own in a temporary
// folder.
#include "SnapshotDatabase.h"
#include "dmd_ArchivesDataModule.h"
#include "dmd_DataModule.h"
#include "frm_StoreRoomArchives.h"
#include "frm_StoreRoomPositionArchives.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"
#include "fun_EnteredText.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The edits clean and select as the program\'s own start makes them.
    InstallEnteredTextCleaning();
    if (argc < 2) {
        std::fprintf(stderr, "usage: flat_snapshot <file.png> [positions]\n");
        return 2;
    }
    const bool positions = argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("positions");
    TSnapshotDatabase db(QStringLiteral("测试单位"), 1000, 600);
    if (!db.ok())
        return 1;
    DM->g_conn.run(QStringLiteral("insert into tb202301_ckda(f_ckbm,f_ckmc,f_fzr,f_dh,f_ip) values"
                                  "('0001','原料库','张三','010-6666','192.168.1.10'),"
                                  "('0002','成品库','李四','010-8888','192.168.1.11'),"
                                  "('0003','辅料库','','','')"));
    DM->g_conn.run(QStringLiteral("insert into tb202301_cwda(f_ckbm,f_cwbm,f_bz) values"
                                  "('0001','A-01','东墙货架'),('0001','A-02',''),('0001','B-01','冷藏')"));
    QWidget *form = positions ? static_cast<QWidget *>(new TfrmStoreRoomPositionArchives(nullptr))
                              : static_cast<QWidget *>(new TfrmStoreRoomArchives(nullptr));
    form->show();
    if (!positions) {
        auto *rooms = static_cast<TfrmStoreRoomArchives *>(form);
        rooms->MoveTo(1, 1);
    }
    const bool saved = SaveWindowPicture(form, QString::fromLocal8Bit(argv[1]));
    delete form;
    FreePOSDM();
    return saved ? 0 : 1;
}
