/*
 * Edits the digits of each code level in a row of spin boxes. m_scheme holds the truth: a change
 * goes into it through speChange, and ShowRemainingLength writes the whole scheme back to the
 * boxes, since one level can alter others. The target edit is touched only when "确定" finds the
 * scheme acceptable.
 */
#include "frm_SetLevel.h"

#include "MsgBox.h"
#include "dmd_DataModule.h"
#include "fun_ErrorDisplay.h"
#include "var_GlobeUnit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

QPointer<TFrmSetLevel> FrmSetLevel;

TFrmSetLevel::TFrmSetLevel(QLineEdit *target, const QString &name, const QString &tableSuffix, int maximum, QWidget *owner)
    : QDialog(owner), m_target(target)
{
    // Comes before the widgets because the scheme decides what the boxes show and which of them
    // are enabled.
    const int locked = HighestUsedLevel(MainConnection(), g_sCurPeriod, tableSuffix);
    m_scheme = MakeLevelScheme(target->text(), locked, maximum);

    setWindowTitle(QStringLiteral("设置") + name + QStringLiteral("级别"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);

    Label1 = new QLabel(name + QStringLiteral("级别最大长度为: ") + QString::number(maximum), this);
    auto *grid = new QGridLayout;
    for (int i = 0; i < kMaxLevels; ++i) {
        grid->addWidget(new QLabel(i == 0 ? QStringLiteral("级别:1") : QString::number(i + 1), this), 0, i, Qt::AlignCenter);
        spe[size_t(i)] = new QSpinBox(this);
        spe[size_t(i)]->setRange(0, 9);
        grid->addWidget(spe[size_t(i)], 1, i);
        // Levels count from 1, the array from 0: spe[2] reports its changes as level 3.
        const int level = i + 1;
        connect(spe[size_t(i)], &QSpinBox::valueChanged, this, [this, level](int digits) { speChange(level, digits); });
    }
    Label9 = new QLabel(this);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setDefault(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(grid);
    layout->addWidget(Label9);
    layout->addWidget(BitBtn1, 0, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { GuardedCall([this] { BitBtn1Click(); }, this); });
    // Needs every box and Label9 to exist, so it comes last.
    ShowRemainingLength();
}

void TFrmSetLevel::speChange(int level, int digits)
{
    // setValue in ShowRemainingLength sends valueChanged too. Without this test, a half-written
    // row would be taken for user input and change the scheme.
    if (m_showing)
        return;
    m_scheme.setLevel(level, digits);
    ShowRemainingLength();
}

void TFrmSetLevel::ShowRemainingLength()
{
    m_showing = true;
    for (int i = 0; i < kMaxLevels; ++i) {
        spe[size_t(i)]->setValue(m_scheme.levels[size_t(i)]);
        spe[size_t(i)]->setEnabled(m_scheme.enabled[size_t(i)]);
    }
    m_showing = false;
    const int remaining = m_scheme.remaining();
    Label9->setText(QStringLiteral("剩余长度：") + QString::number(remaining));
    // Exactly 0 left is still black; red starts at -1.
    Label9->setStyleSheet(remaining < 0 ? QStringLiteral("color: red") : QStringLiteral("color: black"));
}

void TFrmSetLevel::BitBtn1Click()
{
    const QString refusal = CheckLevelScheme(m_scheme);
    if (!refusal.isEmpty()) {
        mv::messageBox(refusal, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION);
        return;
    }
    // m_target belongs to the caller and must outlive the dialog. Setting its text sends
    // textChanged, which lets the owner notice the new scheme.
    m_target->setText(m_scheme.text());
    accept();
}
