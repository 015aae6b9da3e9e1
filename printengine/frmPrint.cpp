#include "frmPrint.h"

#include "frmPrn.h"
#include "mdlMain.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace lantra {

frmPrint::frmPrint(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("打印"));
    setObjectName(QStringLiteral("frmPrint"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);

    auto *frame = new QGroupBox(QStringLiteral("参数"), this);
    auto *grid = new QGridLayout(frame);
    txtFromPage = new QLineEdit(frame);
    txtToPage = new QLineEdit(frame);
    txtCopies = new QLineEdit(frame);
    for (QLineEdit *e : {txtFromPage, txtToPage, txtCopies})
        e->setFixedWidth(48);
    auto *range = new QHBoxLayout;
    range->addWidget(txtFromPage);
    range->addWidget(new QLabel(QStringLiteral("页到"), frame));
    range->addWidget(txtToPage);
    range->addWidget(new QLabel(QStringLiteral("页"), frame));
    range->addStretch(1);
    grid->addWidget(new QLabel(QStringLiteral("打印范围：从"), frame), 0, 0);
    grid->addLayout(range, 0, 1);
    auto *copyRow = new QHBoxLayout;
    copyRow->addWidget(txtCopies);
    copyRow->addStretch(1);
    grid->addWidget(new QLabel(QStringLiteral("份    数："), frame), 1, 0);
    grid->addLayout(copyRow, 1, 1);

    ChkJO = new QCheckBox(QStringLiteral("奇偶页打印"), this);
    chkNoLine = new QCheckBox(QStringLiteral("套打"), this);
    fraJO = new QGroupBox(QStringLiteral("奇偶页打印"), this);
    auto *joLayout = new QHBoxLayout(fraJO);
    OptionJO[0] = new QRadioButton(QStringLiteral("打印奇数页"), fraJO);
    OptionJO[1] = new QRadioButton(QStringLiteral("打印偶数页"), fraJO);
    OptionJO[0]->setChecked(true);
    joLayout->addWidget(OptionJO[0]);
    joLayout->addWidget(OptionJO[1]);
    fraJO->hide();

    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdOK->setDefault(true);
    auto *checks = new QHBoxLayout;
    checks->addWidget(ChkJO);
    checks->addWidget(chkNoLine);
    checks->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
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
    txtFromPage->setText(QStringLiteral("1"));
    txtToPage->setText(QString::number(TotalPages));
    txtCopies->setText(QStringLiteral("1"));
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
    if (!CheckPrintEntries(this, txtFromPage, txtToPage, txtCopies, TotalPages, FromPage, ToPage, Copies))
        return;
    // The filter stays in force for the library until a new clsPrint or another choice.
    Library().iPageFilter = !ChkJO->isChecked() ? 0 : OptionJO[0]->isChecked() ? 1 : 2;
    Pkg = chkNoLine->isChecked();
    Ok = true;
    accept();
}

} // namespace lantra
