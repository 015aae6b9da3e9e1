#include "frm_Selectdjh.h"

#include "MsgBox.h"
#include "fun_PublicUnit.h"
#include "fun_SearchPublic.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

namespace {

void pickInto(QLineEdit *edit)
{
    edit->setText(ExtractField(PickBillNumber(edit->text()), QLatin1Char(' '), 1));
}

} // namespace

TfrmSelectdjh::TfrmSelectdjh(QWidget *Owner) : QDialog(Owner)
{
    setObjectName(QStringLiteral("frmSelectdjh"));
    setWindowTitle(QStringLiteral("选择打印单据"));
    setFixedSize(290, 130);
    auto row = [&](const QString &caption, int y, QLineEdit *&edit, QToolButton *&button, const char *name, const char *buttonName) {
        auto *label = new QLabel(caption, this);
        label->setGeometry(16, y, 90, 22);
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setGeometry(108, y, 130, 22);
        button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(buttonName));
        button->setText(QStringLiteral("…"));
        button->setGeometry(240, y, 24, 22);
        button->setFocusPolicy(Qt::NoFocus);
    };
    row(QStringLiteral("开始单据号："), 16, EdtDjh1, btn1, "EdtDjh1", "btn1");
    row(QStringLiteral("结束单据号："), 48, EdtDjh2, btn2, "EdtDjh2", "btn2");
    btnok = new QPushButton(QStringLiteral("打印"), this);
    btnok->setObjectName(QStringLiteral("btnok"));
    btnok->setGeometry(56, 90, 75, 26);
    btncancel = new QPushButton(QStringLiteral("取消"), this);
    btncancel->setObjectName(QStringLiteral("btncancel"));
    btncancel->setGeometry(160, 90, 75, 26);
    btncancel->setAutoDefault(false);
    connect(btn1, &QToolButton::clicked, this, [this] { btn1Click(); });
    connect(btn2, &QToolButton::clicked, this, [this] { btn2Click(); });
    connect(btnok, &QPushButton::clicked, this, [this] { btnokClick(); });
    connect(btncancel, &QPushButton::clicked, this, [this] { btncancelClick(); });
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmSelectdjh::btn1Click()
{
    pickInto(EdtDjh1);
}

void TfrmSelectdjh::btn2Click()
{
    pickInto(EdtDjh2);
}

void TfrmSelectdjh::btnokClick()
{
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
