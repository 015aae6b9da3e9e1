/*
 * Puts the current period and a proposed folder into the boxes, then hands the chosen range and
 * folder to BackupPeriodData and reports the outcome; while that call runs, it calls back here to
 * ask about an existing archive and to move the progress bar.
 */
#include "frm_DataBackup.h"

#include "MsgBox.h"
#include "fun_BackupArchive.h"
#include "fun_PeriodBackup.h"
#include "var_GlobeUnit.h"
#include "dmd_DataModule.h"

#include <QDir>
#include <QProgressBar>

QPointer<TfrmDataBackup> frmDataBackup;

// edtPath is a second name for the folder edit the base class made, not a widget of its own. The
// base part is complete before the member is initialised, so m_folder can be read here.
TfrmDataBackup::TfrmDataBackup(QWidget *parent)
    : TPeriodRangeDialog(parent, QStringLiteral("数据备份"), QStringLiteral("备份时间： "), QStringLiteral("期至 "), false),
      edtPath(m_folder)
{
    finishLayout();
}

void TfrmDataBackup::FormShow()
{
    start.show(g_sCurPeriod);
    end.show(g_sCurPeriod);
    QString notKept;
    edtPath->setText(QDir::toNativeSeparators(ProposeBackupFolder(QStringLiteral("PATH"), notKept)));
    if (!notKept.isEmpty())
        mv::showError(QStringLiteral("备份路径没有保存：") + notKept, QStringLiteral("错误"), this);
}

void TfrmDataBackup::BitBtn1Click()
{
    if (edtPath->text().isEmpty()) {
        mv::showInfo(QStringLiteral("请选择备份数据路径！"));
        edtPath->setFocus();
        return;
    }
    // The backup goes on: only the next window would not show this folder.
    if (const QString failure = WriteBackupFolder(QStringLiteral("PATH"), edtPath->text()); !failure.isEmpty())
        mv::showError(QStringLiteral("备份路径没有保存：") + failure, QStringLiteral("错误"), this);
    const TBackupResult r = BackupPeriodData(
        MainConnection(), QDir::fromNativeSeparators(edtPath->text()), start.code(), end.code(),
        [this](const QString &period) {
            // An old archive goes only on a deliberate 是: 否 is the default.
            return mv::messageBox(QStringLiteral("备份期") + period + QStringLiteral("的备份数据已存在，是否覆盖？"),
                                  QStringLiteral("提示"), mv::MB_YESNO | mv::MB_DEFBUTTON2, mv::MB_ICONINFORMATION, this)
                   == mv::IDYES;
        },
        [this](int position, int maximum) {
            // The callback runs inside the click, so the event loop is not turning; repaint draws
            // the bar at once, where update would wait until the backup is over.
            ProgressBar1->setMaximum(maximum);
            ProgressBar1->setValue(position);
            ProgressBar1->show();
            ProgressBar1->repaint();
        });
    ProgressBar1->hide();
    // The message does not depend on the code: a run with code 0 and a message shows two boxes,
    // this one first.
    if (!r.message.isEmpty())
        mv::showInfo(r.message);
    if (r.code == 0)
        mv::showInfo(QStringLiteral("备份成功！"));
}
