/*
 * Builds the password dialog once for repeated showings: FormShow prepares each one, Enter walks
 * from field to field through eventFilter, and the OK button leads to BitBtn1Click. That hands the
 * three texts to ChangeOwnPassword and turns its answer into one of three ends: stay open after a
 * failed write, close with mrNo after a refusal, close with Accepted after success.
 */
#include "Frm_ChangePassword.h"

#include "MsgBox.h"
#include "fun_ErrorDisplay.h"
#include "fun_OperatorLogin.h"
#include "var_GlobeUnit.h"
#include "dmd_DataModule.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Turns null by itself when the dialog is destroyed, for example with its parent, so it never
// dangles.
QPointer<TFrmChangePassWord> FrmChangePassWord;

namespace {

QLineEdit *passwordEdit(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    // The login box's password field has the same limit of 12; a longer password set here could
    // not be typed there.
    e->setMaxLength(12);
    e->setEchoMode(QLineEdit::Password);
    return e;
}

} // namespace

TFrmChangePassWord::TFrmChangePassWord(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    edtOldpassword = passwordEdit(this);
    edtNewPassword = passwordEdit(this);
    edtAffirmPassWord = passwordEdit(this);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    // With the focus on this button Enter presses it; the key filter below is not installed on it.
    BitBtn1->setAutoDefault(true);
    BitBtn2->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("原密码："), this), 0, 0);
    grid->addWidget(edtOldpassword, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("新密码："), this), 1, 0);
    grid->addWidget(edtNewPassword, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("确认新密码："), this), 2, 0);
    grid->addWidget(edtAffirmPassWord, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(buttons);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    for (QLineEdit *e : {edtOldpassword, edtNewPassword, edtAffirmPassWord})
        e->installEventFilter(this);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { GuardedCall([this] { BitBtn1Click(); }, this); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmChangePassWord::~TFrmChangePassWord() = default;

void TFrmChangePassWord::FormShow()
{
    // Built at each showing, not in the constructor, because another operator may have logged in
    // since the last one.
    setWindowTitle(QStringLiteral("修改用户") + g_sOperatorName + QStringLiteral("的密码"));
    edtOldpassword->clear();
    edtNewPassword->clear();
    edtAffirmPassWord->clear();
    edtOldpassword->setFocus();
}

void TFrmChangePassWord::BitBtn1Click()
{
    const TServiceResult result = ChangeOwnPassword(edtOldpassword->text(), edtNewPassword->text(), edtAffirmPassWord->text(),
                                                    MainConnection());
    // A write the database refused is an error, not a wrong entry: the dialog stays, with what
    // was typed, for another try or 取消.
    if (result.status == TServiceResult::Failed) {
        mv::messageBox(result.message, QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONWARNING, this);
        return;
    }
    if (!result.ok()) {
        mv::messageBox(result.message, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
        // Closes with 7, which differs from QDialog's Accepted (1) and Rejected (0), so the caller
        // can tell a refusal from 取消.
        done(mrNo);
        return;
    }
    done(Accepted);
}

bool TFrmChangePassWord::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            QWidget *next = watched == edtOldpassword      ? static_cast<QWidget *>(edtNewPassword)
                            : watched == edtNewPassword    ? static_cast<QWidget *>(edtAffirmPassWord)
                            : watched == edtAffirmPassWord ? static_cast<QWidget *>(BitBtn1)
                                                           : nullptr;
            if (next) {
                next->setFocus();
                // Swallows the key: passed on, QDialog would take Enter as a press of its default
                // button and could submit the form half filled.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
