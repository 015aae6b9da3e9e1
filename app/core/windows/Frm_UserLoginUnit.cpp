#include "Frm_UserLoginUnit.h"

#include "MsgBox.h"
#include "fun_ErrorDisplay.h"
#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QPointer<TFrmLogin> FrmLogin;

namespace {

const QString kCaption = QStringLiteral("操作员登陆");

void refuse(QWidget *owner, const QString &text)
{
    mv::messageBox(text, kCaption, mv::MB_OK, mv::MB_ICONERROR, owner);
}

} // namespace

TFrmLogin::TFrmLogin(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);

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

    edtbm->lineEdit()->installEventFilter(this);
    edtKl->installEventFilter(this);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmLogin::~TFrmLogin() = default;

void TFrmLogin::FormShow()
{
    edtbm->clear();
    // The administrator is typed, never offered.
    QSqlQuery q = MainConnection().query(QStringLiteral(" select f_czybm from ")
                                         + mv::periodTable(g_sCurPeriod, QStringLiteral("_Czyda")));
    while (q.next()) {
        const QString code = q.value(0).toString();
        if (UpperCaseAscii(code.trimmed()) != QLatin1String("ADMIN"))
            edtbm->addItem(code);
    }
    g_bFirstRun = GetSysParam(QStringLiteral("FIRSTRUN")) == QLatin1String("1");
    if (g_bFirstRun) {
        edtbm->setEditText(QStringLiteral("739"));
        edtKl->setText(QStringLiteral("739"));
        btnOK->setFocus();
    } else {
        edtbm->setEditText(QString());
        edtKl->clear();
        edtbm->setFocus();
    }
}

void TFrmLogin::btnOKClick()
{
    const QString typed = edtbm->currentText();
    const QString code = UpperCaseAscii(typed.trimmed());
    const QString password = edtKl->text();
    try {
        if (code != QLatin1String("ADMIN")) {
            QSqlQuery q = MainConnection().query(
                QStringLiteral("Select f_czybm,f_czykl,f_czymc from ")
                    + mv::periodTable(g_sCurPeriod, QStringLiteral("_czyda")) + QStringLiteral(" where ")
                    + mv::textEquals(QStringLiteral("f_czybm")),
                {typed});
            if (!q.next()) {
                refuse(this, QStringLiteral("工号错误!           "));
                done(mrNo);
                return;
            }
            const QString stored = q.value(1).toString();
            const QString name = q.value(2).toString();
            q.finish();
            // Passwords of ordinary operators compare exactly: case and blanks count.
            if (stored != password) {
                refuse(this, QStringLiteral("密码错误!            "));
                done(mrNo);
                return;
            }
            const QString storeCode = GetOperatorStoreCode(code);
            g_sOperatorCode = code;
            g_sOperatorName = name;
            g_sOperatorStoreCode = storeCode;
            done(Accepted);
            return;
        }
        const QString stored = GetSysParam(QStringLiteral("PWD")).trimmed();
        const QString given = password.trimmed();
        const bool accepted = stored.isEmpty() ? given == QLatin1String("KT571") : given == stored;
        if (!accepted) {
            refuse(this, QStringLiteral("密码错误!            "));
            done(mrNo);
            return;
        }
        g_sOperatorCode = code;
        g_sOperatorName = QStringLiteral("管理员");
        g_sOperatorStoreCode.clear();
        done(Accepted);
    } catch (const std::exception &e) {
        // A check that could not be made logs nobody in: the try counts as refused.
        refuse(this, QStringLiteral("无法核对工号和口令：") + ErrorText(e));
        done(mrNo);
    }
}

bool TFrmLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter && watched == edtbm->lineEdit()) {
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
