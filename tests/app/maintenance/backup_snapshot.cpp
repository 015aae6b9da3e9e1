// Draws the backup, restore and print-scheme windows into PNG files, to look at them:
//   xvfb-run -a backup_snapshot <folder>
// A new file database in a temporary folder, period 2024-01 open.
#include "MsgBox.h"
#include "SnapshotDatabase.h"
#include "dmd_DataModule.h"
#include "frm_DataBackup.h"
#include "frm_DataRestore.h"
#include "frm_PrintSchemePackage.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    TSnapshotFolder folder(QStringLiteral("202401"), QString(), QString());
    if (!folder.ok())
        return 1;
    mv::setDialogAnswerer([](const mv::DialogRequest &) { return mv::DialogReply{mv::IDOK, QString()}; });
    auto shoot = [&](QWidget *w, const char *name) {
        w->show();
        SettleWindows();
        w->grab().save(out + QLatin1Char('/') + QString::fromLatin1(name));
    };
    auto *backup = new TfrmDataBackup;
    backup->end.show(QStringLiteral("202403"));
    shoot(backup, "backup.png");
    auto *restore = new TfrmDataRestore;
    shoot(restore, "restore.png");
    restore->CheckBox1->click();
    restore->Edit2->setText(QStringLiteral("/home/user/备份/202401.QRC"));
    shoot(restore, "restore_archive_only.png");
    shoot(new TfrmExportPrintScheme, "scheme_export.png");
    shoot(new TfrmInportPrintScheme, "scheme_import.png");
    return 0;
}
