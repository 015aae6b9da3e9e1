#include "frmPrint.h"

#include "mdlMain.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace lantra {

frmPrint::frmPrint(QWidget *parent) : PrintRangeDialog(parent, QStringLiteral("frmPrint"))
{
    placeRangeRows(nullptr, nullptr, nullptr);
    ChkJO = new QCheckBox(QStringLiteral("奇偶页打印"), this);
    makeButtons();
    fraJO = new QGroupBox(QStringLiteral("奇偶页打印"), this);
    auto *joLayout = new QHBoxLayout(fraJO);
    OptionJO[0] = new QRadioButton(QStringLiteral("打印奇数页"), fraJO);
    OptionJO[1] = new QRadioButton(QStringLiteral("打印偶数页"), fraJO);
    OptionJO[0]->setChecked(true);
    joLayout->addWidget(OptionJO[0]);
    joLayout->addWidget(OptionJO[1]);
    fraJO->hide();
    // The odd or even choice is walked to between "套打" and "确定", where it stands.
    setTabOrder(chkNoLine, OptionJO[0]);
    setTabOrder(OptionJO[0], OptionJO[1]);
    auto *checks = new QHBoxLayout;
    checks->addWidget(ChkJO);
    checks->addWidget(chkNoLine);
    checks->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_frame);
    layout->addLayout(checks);
    layout->addWidget(fraJO);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ChkJO, &QCheckBox::toggled, this, [this] { ChkJO_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, &frmPrint::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        Ok = false;
        reject();
    });
}

void frmPrint::Form_Load()
{
    showWholeRange();
    // The box starts from the preview's own setting, so a print without a change comes out
    // as the preview shows it.
    chkNoLine->setChecked(Pkg);
    Ok = false;
    adjustSize();
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect screen = s->geometry();
        move((screen.width() - width()) / 2, (screen.height() - height()) / 2);
    }
}

void frmPrint::ChkJO_Click()
{
    fraJO->setVisible(ChkJO->isChecked());
}

void frmPrint::cmdOK_Click()
{
    if (!takeEntries())
        return;
    // The filter stays in force for the library until a new clsPrint or another choice.
    Library().iPageFilter = !ChkJO->isChecked() ? 0 : OptionJO[0]->isChecked() ? 1 : 2;
    accept();
}

} // namespace lantra
