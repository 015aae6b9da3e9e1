/*
 * Restores either a range of periods from a folder or the master data of a single archive file,
 * and CheckBox1 decides which. Its click handler swaps the enabled inputs, and BitBtn1Click reads
 * the same tick again to choose the checks, the question and the service call. The service answers
 * with a result record; a failure leaves the window open for another try, while success may first
 * move the program's current period and then closes the window.
 */
#include "frm_DataRestore.h"

#include "MsgBox.h"
#include "frm_MDIMain.h"
#include "fun_BackupArchive.h"
#include "fun_ErrorDisplay.h"
#include "fun_PeriodRestore.h"
#include "var_GlobeUnit.h"
#include "dmd_DataModule.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

QPointer<TfrmDataRestore> frmDataRestore;

TfrmDataRestore::TfrmDataRestore(QWidget *parent)
    : TPeriodRangeDialog(parent, QStringLiteral("数据恢复"), QStringLiteral("恢复时间："), QStringLiteral("期至"), true),
      edtBackupPath(m_folder)
{
    // The two rows added here, 2 and 3, have to be in the grid before finishLayout is called.
    CheckBox1 = new QCheckBox(QStringLiteral("仅恢复挡案信息"), this);
    CheckBox2 = new QCheckBox(QStringLiteral("是否环境恢复"), this);
    m_grid->addWidget(CheckBox1, 2, 0, 1, 4);
    m_grid->addWidget(CheckBox2, 2, 5, 1, 5);
    Edit2 = new QLineEdit(this);
    Button2 = new QPushButton(QStringLiteral("浏览"), this);
    // Matches the unticked CheckBox1 of a new window: the same state CheckBox1Click sets when the
    // tick is taken away.
    Edit2->setEnabled(false);
    Button2->setEnabled(false);
    m_grid->addWidget(new QLabel(QStringLiteral("备份数据："), this), 3, 0);
    m_grid->addWidget(Edit2, 3, 1, 1, 9);
    m_grid->addWidget(Button2, 3, 10);
    finishLayout();
    // The step callback brings no total, so the bar keeps this fixed scale and BitBtn1Click counts
    // the steps itself.
    ProgressBar1->setRange(0, 100);

    connect(Button2, &QPushButton::clicked, this, [this] { GuardedCall([this] { Button2Click(); }, this); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    // Down walks on from the check boxes too, Up goes back; from the archive box Enter goes to
    // "确定".
    WalkWithKeys(CheckBox1);
    WalkWithKeys(CheckBox2);
    WalkWithKeys(Edit2, BitBtn1);
}

void TfrmDataRestore::FormShow()
{
    start.show(g_sCurPeriod);
    end.show(g_sCurPeriod);
    // Only a null string brings up the message; an empty one goes into the edit without a word.
    // The window opens in both cases.
    const QString folder = ReadBackupFolder(QStringLiteral("PATH"));
    if (folder.isNull())
        mv::messageBox(QStringLiteral("没有备份的数据，无法恢复！"), QStringLiteral("信息"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
    edtBackupPath->setText(QDir::toNativeSeparators(folder));
    start.edtYear->setFocus();
}

void TfrmDataRestore::Button2Click()
{
    const QString file = mv::askOpenFileName(this, QString(), edtBackupPath->text(), QStringLiteral("(*.QRC)"));
    if (!file.isEmpty())
        Edit2->setText(QDir::toNativeSeparators(file));
}

// Connected to clicked, which only a user's click sends. Code that calls setChecked on CheckBox1
// has to call this as well, or the inputs stay in the other mode.
void TfrmDataRestore::CheckBox1Click()
{
    const bool archiveOnly = CheckBox1->isChecked();
    Edit2->setEnabled(archiveOnly);
    Button2->setEnabled(archiveOnly);
    start.setEnabled(!archiveOnly);
    end.setEnabled(!archiveOnly);
    for (QWidget *w : std::initializer_list<QWidget *>{edtBackupPath, Button1, CheckBox2})
        w->setEnabled(!archiveOnly);
}

void TfrmDataRestore::BitBtn1Click()
{
    if (CheckBox2->isChecked() && edtBackupPath->text().isEmpty()) {
        mv::showInfo(QStringLiteral("请选择备份数据路径！"));
        edtBackupPath->setFocus();
        return;
    }
    if (CheckBox1->isChecked() && Edit2->text().trimmed().isEmpty()) {
        mv::showInfo(QStringLiteral("请选择备份数！"));
        Edit2->setFocus();
        return;
    }
    // Nothing is replaced before the user said so once, the period and the backup named:
    // 否 is the default, so an Enter too many keeps the data.
    // A source the restore refuses asks nothing: the restore says why, changing nothing.
    QString question;
    if (!CheckBox1->isChecked())
        question = RestoreQuestion(RestoreArchives(QDir::fromNativeSeparators(edtBackupPath->text()), start.code(), end.code(), nullptr));
    else if (ArchiveOnlySource(Edit2->text(), nullptr, nullptr, nullptr))
        question = ArchiveOnlyQuestion(QDir::fromNativeSeparators(Edit2->text()), g_sCurPeriod);
    // Any answer other than 是 leaves before the restore is called. An empty question shows no box
    // and goes straight on to the restore.
    if (!question.isEmpty()
        && mv::messageBox(question, QStringLiteral("询问"), mv::MB_YESNO | mv::MB_DEFBUTTON2, mv::MB_ICONQUESTION, this) != mv::IDYES)
        return;
    int position = 0;
    const TRestoreStep step = [this, &position](const QString &) {
        ProgressBar1->show();
        // One step counts as one percent, whatever the real number of steps: 30 steps end at 30,
        // and from step 100 on the bar stays at 100.
        ProgressBar1->setValue(qMin(100, ++position));
        ProgressBar1->repaint();
    };
    const TRestoreResult r = CheckBox1->isChecked()
                                 ? RestoreArchiveOnly(MainConnection(), QDir::fromNativeSeparators(Edit2->text()), g_sCurPeriod, step)
                                 : RestorePeriodData(MainConnection(), QDir::fromNativeSeparators(edtBackupPath->text()), start.code(),
                                                     end.code(), CheckBox2->isChecked(), g_sCurPeriod, step);
    ProgressBar1->hide();
    if (!r.ok) {
        if (!r.message.isEmpty())
            mv::showInfo(r.message);
        mv::showInfo(QStringLiteral("恢复数据失败！"));
        return;
    }
    // An empty string means that the current period stays. The global is set before the status bar
    // is refreshed, so a refresh that reads it finds the new period; the main window may be gone,
    // hence the test.
    if (!r.newCurrentPeriod.isEmpty()) {
        g_sCurPeriod = r.newCurrentPeriod;
        if (FrmQuarnTovka)
            FrmQuarnTovka->RefreshStatusBar();
    }
    mv::showInfo(QStringLiteral("恢复数据成功！"));
    close();
}
