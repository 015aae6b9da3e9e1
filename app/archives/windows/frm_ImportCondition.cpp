/*
 * Builds a small modal question with two exclusive choices for repeated codes and an OK and a
 * Cancel button. The buttons only end the dialog through accept and reject; no choice is stored or
 * acted on here, so a caller has to read the radio buttons after the dialog closes and before it
 * is destroyed.
 */
#include "frm_ImportCondition.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

TfrmImportCondition::TfrmImportCondition(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImportCondition"));
    setWindowTitle(QStringLiteral("导入选项"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *group = new QGroupBox(this);
    // Both radio buttons have the group box as parent, which makes them exclusive: checking one
    // clears the other.
    rbSkip = new QRadioButton(QStringLiteral("编号重复时跳过"), group);
    rbSkip->setObjectName(QStringLiteral("rbSkip"));
    rbCover = new QRadioButton(QStringLiteral("编号重复时覆盖"), group);
    rbCover->setObjectName(QStringLiteral("rbCover"));
    rbSkip->setChecked(true);
    auto *options = new QVBoxLayout(group);
    options->addWidget(rbSkip);
    options->addWidget(rbCover);

    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(240, 130)));
    // Centring needs the final width and height, so it follows setFixedSize. On a 1920 by 1080
    // area starting at 0,0 a 240 by 130 dialog moves to 839,474.
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}
