#include "frm_DataBackup.h"

#include "MsgBox.h"
#include "fun_BackupArchive.h"
#include "fun_ErrorDisplay.h"
#include "fun_OpenerPatterns.h"
#include "fun_PeriodBackup.h"
#include "var_GlobeUnit.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

QPointer<TfrmDataBackup> frmDataBackup;

TfrmDataBackup::TfrmDataBackup(QWidget *parent) : TLogsExitDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("数据备份"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("备份时间： "), this), 0, 0);
    start.build(this, grid, 0, 1, false);
    grid->addWidget(new QLabel(QStringLiteral("年  第"), this), 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("期至 "), this), 0, 5);
    end.build(this, grid, 0, 6, false);
    grid->addWidget(new QLabel(QStringLiteral("年  第 "), this), 0, 8);
    grid->addWidget(new QLabel(QStringLiteral("期 "), this), 0, 10);
    edtPath = new QLineEdit(this);
    Button1 = new QPushButton(QStringLiteral("浏览"), this);
    grid->addWidget(new QLabel(QStringLiteral("备份数据路径： "), this), 1, 0);
    grid->addWidget(edtPath, 1, 1, 1, 9);
    grid->addWidget(Button1, 1, 10);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ProgressBar1, 1);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button1, &QPushButton::clicked, this, [this] { GuardedCall([this] { Button1Click(); }, this); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { GuardedCall([this] { BitBtn1Click(); }, this); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { close(); });
    // Enter walks the boxes to "确定"; no button is the window's default, so a key in a box
    // never starts a backup.
    for (QWidget *box : std::initializer_list<QWidget *>{start.edtYear, start.cmbPhase, end.edtYear, end.cmbPhase})
        WalkWithKeys(box);
    WalkWithKeys(edtPath, BitBtn1);
}

void TfrmDataBackup::showEvent(QShowEvent *event)
{
    TLogsExitDialog::showEvent(event);
    GuardedCall([this] { FormShow(); }, this);
}

void TfrmDataBackup::FormShow()
{
    start.show(g_sCurPeriod);
    end.show(g_sCurPeriod);
    edtPath->setText(QDir::toNativeSeparators(ReadBackupFolder(QStringLiteral("PATH"), true)));
}

void TfrmDataBackup::Button1Click()
{
    edtPath->setText(QDir::toNativeSeparators(mv::askFolder(this, QString(), QString())));
    BitBtn1->setFocus();
}

void TfrmDataBackup::BitBtn1Click()
{
    if (edtPath->text().isEmpty()) {
        mv::showInfo(QStringLiteral("请选择备份数据路径！"));
        edtPath->setFocus();
        return;
    }
    WriteBackupFolder(QStringLiteral("PATH"), edtPath->text());
    const TBackupResult r = BackupPeriodData(
        QDir::fromNativeSeparators(edtPath->text()), start.code(), end.code(),
        [this](const QString &period) {
            // An old archive goes only on a deliberate 是: 否 is the default.
            return mv::messageBox(QStringLiteral("备份期") + period + QStringLiteral("的备份数据已存在，是否覆盖？"),
                                  QStringLiteral("提示"), mv::MB_YESNO | mv::MB_DEFBUTTON2, mv::MB_ICONINFORMATION, this)
                   == mv::IDYES;
        },
        [this](int position, int maximum) {
            ProgressBar1->setMaximum(maximum);
            ProgressBar1->setValue(position);
            ProgressBar1->show();
            ProgressBar1->repaint();
        });
    ProgressBar1->hide();
    if (!r.message.isEmpty())
        mv::showInfo(r.message);
    if (r.code == 0)
        mv::showInfo(QStringLiteral("备份成功！"));
}
