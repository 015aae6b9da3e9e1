#include "frm_EditBill.h"

#include "SmallPickerSupport.h"
#include "fun_PublicUnit.h"
#include "fun_SearchPublic.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmEditBill::TfrmEditBill(QWidget *Owner) : QDialog(Owner)
{
    setWindowTitle(QStringLiteral("查单"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(270, 96);
    Label1 = new QLabel(QStringLiteral("输入单据号："), this);
    Label1->setGeometry(12, 16, 84, 22);
    edtdjh = new QLineEdit(this);
    edtdjh->setGeometry(96, 16, 130, 22);
    btn1 = new QPushButton(QStringLiteral("…"), this);
    btn1->setGeometry(228, 16, 24, 22);
    btn1->setAutoDefault(false);
    btnok = new QPushButton(QStringLiteral("确认"), this);
    btnok->setGeometry(52, 56, 75, 25);
    btncancel = new QPushButton(QStringLiteral("取消"), this);
    btncancel->setGeometry(144, 56, 75, 25);
    KeepCaretAtEnd(edtdjh);
    for (QWidget *w : {static_cast<QWidget *>(edtdjh), static_cast<QWidget *>(btn1), static_cast<QWidget *>(btnok),
                       static_cast<QWidget *>(btncancel)})
        w->installEventFilter(this);
    connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
    connect(btnok, &QPushButton::clicked, this, [this] { btnokClick(); });
    connect(btncancel, &QPushButton::clicked, this, [this] { btncancelClick(); });
}

void TfrmEditBill::btn1Click()
{
    const QString picked = PickBillNumber(edtdjh->text());
    edtdjh->setText(ExtractField(picked, QLatin1Char(' '), 1));
}

void TfrmEditBill::btnokClick()
{
    accept();
}

void TfrmEditBill::btncancelClick()
{
    reject();
}

void TfrmEditBill::FormKeyDown(int &Key, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        Key = 0;
        accept();
    } else if (Key == Qt::Key_Escape) {
        Key = 0;
        reject();
    }
}

bool TfrmEditBill::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        int key = static_cast<QKeyEvent *>(event)->key();
        FormKeyDown(key, static_cast<QKeyEvent *>(event)->modifiers());
        if (key == 0)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmEditBill::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    FormKeyDown(key, event->modifiers());
    if (key == 0)
        return;
    QDialog::keyPressEvent(event);
}
