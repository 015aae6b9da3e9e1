/*
 * Builds the bill-range dialog and lets it be accepted only when both boxes hold text. The range
 * stays in the two public edits, to be read while the dialog still exists.
 */
#include "frm_Selectdjh.h"

#include "MsgBox.h"
#include "fun_EnterPressesButton.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

TfrmSelectdjh::TfrmSelectdjh(QWidget *Owner) : TBillNumberDialog(Owner, QStringLiteral("选择打印单据"), QSize(290, 130), "frmSelectdjh")
{
    EdtDjh1 = AddEditRow(this, QStringLiteral("开始单据号："), QRect(16, 16, 90, 22), QRect(108, 16, 130, 22), "EdtDjh1");
    btn1 = AddToolButtonBeside(EdtDjh1, 24, "btn1");
    EdtDjh2 = AddEditRow(this, QStringLiteral("结束单据号："), QRect(16, 48, 90, 22), QRect(108, 48, 130, 22), "EdtDjh2");
    btn2 = AddToolButtonBeside(EdtDjh2, 24, "btn2");
    btnok = AddButton(QStringLiteral("打印"), QRect(56, 90, 75, 26), "btnok");
    btncancel = AddButton(QStringLiteral("取消"), QRect(160, 90, 75, 26), "btncancel");
    // Push buttons in a QDialog are auto-default unless told otherwise; this keeps Enter in an
    // edit from choosing "取消".
    btncancel->setAutoDefault(false);
    // Enter in the first number goes on to the last one; Enter there prints.
    EnterAlongChain({EdtDjh1, EdtDjh2}, btnok);
    connect(btn1, &QToolButton::clicked, this, [this] { btn1Click(); });
    connect(btn2, &QToolButton::clicked, this, [this] { btn2Click(); });
    connect(btnok, &QPushButton::clicked, this, [this] { btnokClick(); });
    connect(btncancel, &QPushButton::clicked, this, [this] { btncancelClick(); });
    // Centres the dialog in the area the task bar leaves free. With 1920 by 1040 available from
    // the origin, the centres are (959, 519) and (144, 64), so it moves to (815, 455). Without a
    // screen it stays put.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmSelectdjh::btnokClick()
{
    // One empty box is enough to keep the dialog open with its text intact, because accept is not
    // reached. The order of the two numbers is not compared here.
    if (EdtDjh1->text().isEmpty() || EdtDjh2->text().isEmpty()) {
        mv::messageBox(QStringLiteral("开始或结束单据号不能为空"), QStringLiteral("提示窗口"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
        return;
    }
    accept();
}

void TfrmSelectdjh::btncancelClick()
{
    reject();
}
