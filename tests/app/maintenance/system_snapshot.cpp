// Draws the upgrade window, the parameters editor with its code-level dialog, the reconnect
// dialog and the about box into PNG files, to look at them:
//   xvfb-run -a system_snapshot <folder>
#include "Frm_ReConnected.h"
#include "Frm_Update.h"
#include "dmd_DataModule.h"
#include "frm_SetLevel.h"
#include "frm_SysMsgUnit.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

// Handling one event can post others, such as layout and then paint, so a single pass might leave
// a window half drawn.
void settle()
{
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
}

// The window stays open afterwards, so the same one can be drawn again in a later state.
void shoot(QWidget *w, const QString &file)
{
    w->show();
    settle();
    w->grab().save(file);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The default folder is read before the current folder changes; later it would name the
    // temporary folder, which is removed when work goes out of scope.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    qputenv("MORVANE_REGISTRY", (work.path() + QStringLiteral("/snap.reg")).toLocal8Bit());
    TDM dm;
    // SQLite creates a missing database file but not a missing folder.
    QDir().mkpath(QStringLiteral("database"));
    if (!DM->g_conn.openFile(QStringLiteral("database/QuarnCL.db")))
        return 1;
    g_sCurPeriod = QStringLiteral("202401");
    g_sCompanyName = QStringLiteral("样例单位");
    g_sStartDate = QStringLiteral("20240101");
    CreateDatabaseObjects(DM->g_conn);
    g_sDBName = QStringLiteral("QuarnCL");

    // Records 8.1.19 and drops a table that belongs to 8.1.20, so the upgrade has a step to run.
    // Both come before the window is made.
    SetSysParam(QStringLiteral("SJKBBH"), QStringLiteral("8.1.19"));
    DM->g_conn.run(QStringLiteral("drop table tbzgmxmx"));
    auto *update = new TfrmUpdate;
    update->FormShow();
    shoot(update, out + QStringLiteral("/update_ready.png"));
    update->BitBtn1Click();
    shoot(update, out + QStringLiteral("/update_done.png"));

    auto *params = new TFrmSysMsg;
    // File numbers start at 1: page index 0 is saved as sysmsg_page1.png and index 2 as
    // sysmsg_page3.png.
    for (int page = 0; page < 3; ++page) {
        params->PageControl1->setCurrentIndex(page);
        shoot(params, out + QStringLiteral("/sysmsg_page%1.png").arg(page + 1));
    }
    // The dialog is given a field of params and params itself, so that window must still exist
    // here.
    auto *levels = new TFrmSetLevel(params->edtCLJB, QStringLiteral("材料"), QStringLiteral("_clda"), 20, params);
    levels->spe[3]->setValue(9);
    levels->spe[4]->setValue(2);
    shoot(levels, out + QStringLiteral("/setlevel.png"));

    g_sServerName = QStringLiteral("127.0.0.1:5432");
    g_sDBUser = QStringLiteral("sa");
    auto *reconnect = new TfrmReConnected;
    reconnect->FormShow();
    shoot(reconnect, out + QStringLiteral("/reconnect.png"));

    auto *about = new TAboutBox;
    shoot(about, out + QStringLiteral("/about.png"));
    return 0;
}
