#include "Frm_Update.h"

#include "MsgBox.h"
#include "dmd_DataModule.h"
#include "fun_ErrorDisplay.h"
#include "fun_SQLPublic.h"
#include "fun_SchemaUpgrade.h"
#include "var_GlobeUnit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

QPointer<TfrmUpdate> FrmUpdate;

TfrmUpdate::TfrmUpdate(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("数据库升级"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);

    Label2 = new QLabel(QStringLiteral("是否升级系统数据？"), this);
    Label1 = new QLabel(QStringLiteral("当前程序的版本()与数据版本()不一致"), this);
    Label3 = new QLabel(this);
    pb = new QProgressBar(this);
    pb->setRange(0, 100);
    pb->setValue(0);
    pb->setTextVisible(false);
    BitBtn1 = new QPushButton(QStringLiteral("升级"), this);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn1->setAutoDefault(false);
    BitBtn2->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label2);
    layout->addWidget(Label1);
    layout->addWidget(pb);
    layout->addWidget(Label3);
    layout->addLayout(buttons);
    pb->setFixedWidth(360);
    // A failure's reason may run longer than the bar.
    Label3->setWordWrap(true);
    Label3->setFixedWidth(360);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { GuardedCall([this] { BitBtn1Click(); }, this); });
    // Escape and the close box end the window with Cancel, as "取消" does.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmUpdate::FormShow()
{
    m_dataVersion = GetSysParam(QStringLiteral("SJKBBH"), MainConnection());
    Label1->setText(QStringLiteral("当前程序的版本(") + g_sProgramVersion + QStringLiteral(")与数据版本(") + m_dataVersion
                    + QStringLiteral(")不一致"));
}

void TfrmUpdate::BitBtn1Click()
{
    if (m_done) {
        accept();
        return;
    }
    BitBtn1->setEnabled(false);
    BitBtn2->setEnabled(false);
    // The run holds the user-interface thread; the bar only shows where it stands when it
    // is drawn next.
    const TSchemaUpgradeResult r = RunSchemaUpgrade(MainConnection(), m_dataVersion, [this](int position, int maximum) {
        pb->setMaximum(maximum);
        pb->setValue(position);
    });
    if (r.ok) {
        m_done = true;
        pb->setValue(pb->maximum());
        // A database another desktop upgraded meanwhile is said to be current already.
        Label3->setText(r.message.isEmpty() ? QStringLiteral("完成升级！") : r.message);
        Label3->setStyleSheet(QStringLiteral("color: blue"));
        BitBtn1->setText(QStringLiteral("确定"));
        BitBtn1->setEnabled(true);
        return;
    }
    Label3->setText(r.message);
    Label3->setStyleSheet(QStringLiteral("color: red"));
    // The database's own words stay out of the window; the log of the run keeps them.
    qWarning("schema upgrade failed at version %s: %s", qPrintable(r.version), qPrintable(r.error));
    BitBtn2->setEnabled(true);
}

bool ShowUpgradeDialog()
{
    if (!FrmUpdate)
        FrmUpdate = new TfrmUpdate(nullptr);
    QPointer<TfrmUpdate> window = FrmUpdate;
    window->FormShow();
    const int result = mv::execDialog(window);
    // A window the modal seam answered without closing it goes here.
    if (window)
        delete window.data();
    return result == QDialog::Accepted;
}
