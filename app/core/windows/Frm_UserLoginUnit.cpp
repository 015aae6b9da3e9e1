#include "Frm_UserLoginUnit.h"

#include "FixedValues.h"
#include "MsgBox.h"
#include "fun_OperatorLogin.h"
#include "dmd_DataModule.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

QPointer<TFrmLogin> FrmLogin;

namespace {

const QString kCaption = QStringLiteral("操作员登陆");

} // namespace

TFrmLogin::TFrmLogin(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    edtbm = new QComboBox(this);
    edtbm->setEditable(true);
    edtbm->setInsertPolicy(QComboBox::NoInsert);
    edtbm->setMinimumWidth(160);
    edtKl = new QLineEdit(this);
    edtKl->setMaxLength(12);
    edtKl->setEchoMode(QLineEdit::Password);
    btnOK = new QPushButton(QStringLiteral("确定 "), this);
    btnClose = new QPushButton(QStringLiteral("取消"), this);
    btnOK->setAutoDefault(true);
    btnClose->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("工号："), this), 0, 0);
    grid->addWidget(edtbm, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("口令："), this), 1, 0);
    grid->addWidget(edtKl, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnClose);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(buttons);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // The combo box keeps the focus and hands its line edit only the keys it does not use
    // itself; Return is not among them, so the combo box is watched as well.
    edtbm->installEventFilter(this);
    edtbm->lineEdit()->installEventFilter(this);
    edtKl->installEventFilter(this);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmLogin::~TFrmLogin() = default;

void TFrmLogin::FormShow()
{
    edtbm->clear();
    edtbm->addItems(LoginOperatorCodes(MainConnection()));
    if (ReadFirstRun(MainConnection())) {
        edtbm->setEditText(QStringLiteral(MV_PRESET_OPERATOR));
        edtKl->setText(QStringLiteral(MV_PRESET_PASSWORD));
        m_first = btnOK;
    } else {
        edtbm->setEditText(QString());
        edtKl->clear();
        m_first = edtbm;
    }
    m_first->setFocus();
}

void TFrmLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The box comes up at start-up right after other dialogs (the connection, the start
    // period) have gone, when the window manager may still hold the keyboard for a window
    // of theirs or for the main window: the user types as soon as the box is seen, so it asks
    // for the keyboard itself and puts the focus where this showing starts, whatever control
    // had it when the box was last closed.
    if (m_first)
        m_first->setFocus(Qt::ActiveWindowFocusReason);
    raise();
    activateWindow();
}

void TFrmLogin::btnOKClick()
{
    const LoginResult result = CheckOperatorLogin(edtbm->currentText(), edtKl->text(), MainConnection());
    if (!result.accepted()) {
        mv::messageBox(result.message, kCaption, mv::MB_OK, mv::MB_ICONERROR, this);
        done(mrNo);
        return;
    }
    done(Accepted);
}

bool TFrmLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter && (watched == edtbm || watched == edtbm->lineEdit())) {
            edtKl->setFocus();
            return true;
        }
        if (enter && watched == edtKl) {
            btnOK->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
