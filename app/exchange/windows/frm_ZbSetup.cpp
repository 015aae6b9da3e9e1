/*
 * Builds one check box for each table that can travel and keeps the ticks in the settings file.
 * The boxes are made once from CommTableChoices; each show reads their ticks from the file, and OK
 * writes them back. A box's object name ties it to its entry in the file, for reading and writing
 * alike.
 */
#include "frm_ZbSetup.h"

#include "MsgBox.h"
#include "cls_Com.h"
#include "frm_ChoiceBoxes.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmZbSetup::TfrmZbSetup(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("传送数据设置"));
    auto *grid = new QGridLayout;
    Label1 = new QLabel(QStringLiteral("总部下发数据："), this);
    Label2 = new QLabel(QStringLiteral("分仓库上传数据："), this);
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(Label2, 0, 2, 1, 2);
    // Counts the boxes placed so far for each kind, so kind must be 0 or 1.
    int row[2] = {0, 0};
    for (const CommTableChoice &c : CommTableChoices()) {
        QCheckBox *box = CreateChoiceBox(this, c);
        boxes.append(box);
        // Two columns of boxes under each label.
        const int at = row[c.kind]++;
        // Row 0 holds the labels. The fourth box of kind 1 has at = 3 and lands in row 1 + 1 = 2,
        // column 2 + 1 = 3.
        grid->addWidget(box, 1 + at / 2, c.kind * 2 + at % 2);
    }
    Button1 = new QPushButton(QStringLiteral("确 定"), this);
    Button2 = new QPushButton(QStringLiteral("取 消"), this);
    auto *main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addSpacing(8);
    main->addLayout(OkCancelRow(this, Button1, Button2, false));
    connect(Button1, &QPushButton::clicked, this, &TfrmZbSetup::Button1Click);
}

void TfrmZbSetup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Reading at every show drops ticks that were changed but not saved.
void TfrmZbSetup::FormShow()
{
    LoadTableChoiceChecks(CommIniPath());
}

void TfrmZbSetup::LoadTableChoiceChecks(const QString &path)
{
    for (QCheckBox *box : boxes)
        box->setChecked(ReadCommChecked(path, box->objectName()));
}

bool TfrmZbSetup::SaveTableChoiceChecks(const QString &path, QString *error)
{
    QList<QPair<QString, bool>> checks;
    for (const QCheckBox *box : boxes)
        checks.append({box->objectName(), box->isChecked()});
    return WriteCommChecks(path, checks, error);
}

// On failure the dialog stays open with its ticks, so the user can try again.
void TfrmZbSetup::Button1Click()
{
    if (QString why; !SaveTableChoiceChecks(CommIniPath(), &why)) {
        mv::showError(QStringLiteral("通讯数据设置没有保存：") + why, QStringLiteral("错误"), this);
        return;
    }
    accept();
}
