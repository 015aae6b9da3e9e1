#include "frm_SelectIndent.h"

#include "SmallPickerSupport.h"
#include "fun_PublicUnit.h"
#include "fun_SearchPublic.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmSelectIndent::TfrmSelectIndent(QWidget *Owner) : QDialog(Owner)
{
    setWindowTitle(QStringLiteral("选择订货单单号"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(270, 96);
    Label1 = new QLabel(QStringLiteral("订货单单号："), this);
    Label1->setGeometry(12, 16, 84, 22);
    EdtDjh = new QLineEdit(this);
    EdtDjh->setGeometry(96, 16, 130, 22);
    btn1 = new QPushButton(QStringLiteral("…"), this);
    btn1->setGeometry(228, 16, 24, 22);
    btn1->setAutoDefault(false);
    btnok = new QPushButton(QStringLiteral("确认"), this);
    btnok->setGeometry(52, 56, 75, 25);
    btncancel = new QPushButton(QStringLiteral("取消"), this);
    btncancel->setGeometry(144, 56, 75, 25);
    KeepCaretAtEnd(EdtDjh);
    EdtDjh->installEventFilter(this);
    connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
    connect(btnok, &QPushButton::clicked, this, [this] { btnokClick(); });
    connect(btncancel, &QPushButton::clicked, this, [this] { btncancelClick(); });
}

void TfrmSelectIndent::btn1Click()
{
    const QString picked = PickBillNumber(EdtDjh->text());
    EdtDjh->setText(ExtractField(picked, QLatin1Char(' '), 1));
}

void TfrmSelectIndent::btnokClick()
{
    accept();
}

void TfrmSelectIndent::btncancelClick()
{
    reject();
}

void TfrmSelectIndent::EdtDjhKeyDown(int &Key, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        Key = 0;
        accept();
    } else if (Key == Qt::Key_Escape) {
        Key = 0;
        reject();
    }
}

bool TfrmSelectIndent::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EdtDjh && event->type() == QEvent::KeyPress) {
        int key = static_cast<QKeyEvent *>(event)->key();
        EdtDjhKeyDown(key, static_cast<QKeyEvent *>(event)->modifiers());
        if (key == 0)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
