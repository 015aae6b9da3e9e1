#include "Frm_ReConnected.h"

#include "MDIUserLoginForm.h"
#include "MsgBox.h"
#include "fun_EnterPressesButton.h"
#include "Sorrel.h"
#include "dmd_DataModule.h"
#include "frm_MDIMain.h"
#include "fun_ErrorDisplay.h"
#include "fun_OpenerPatterns.h"
#include "fun_Reconnect.h"
#include "fun_SQLPublic.h"
#include "fun_UserMessages.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <memory>

QPointer<TfrmReConnected> frmReConnected;
QPointer<TAboutBox> AboutBox;

// ---------------------------------------------------------------------------------------
// The reconnect dialog

TfrmReConnected::TfrmReConnected(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("重新连接数据库"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    Edit3 = new QLineEdit(this);
    Edit3->setEchoMode(QLineEdit::Password);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    PressOnEnter(BitBtn1);
    PressOnEnter(BitBtn2);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("服务器："), Edit1);
    form->addRow(QStringLiteral("用户名："), Edit2);
    form->addRow(QStringLiteral("密  码："), Edit3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    Edit1->setFixedWidth(200);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // Enter walks 服务器, 用户名, 密码 and, in the password, the last thing typed, presses 确定,
    // as the start's connection dialog does: an Enter there that only moved the focus looked
    // as if it did nothing.
    EnterAlongChain({Edit1, Edit2, Edit3}, BitBtn1);
    Edit1->setFocus();
}

void TfrmReConnected::FormShow()
{
    Edit1->setText(g_sServerName);
    Edit2->setText(g_sDBUser);
    Edit3->setText(g_sDBPassword);
    Edit1->setFocus();
}

bool TfrmReConnected::FormCloseQuery(bool confirmed)
{
    if (BuildReconnectString(Edit2->text(), Edit3->text(), Edit1->text())) {
        const QString failure = SaveReconnectSettings(Edit1->text(), Edit2->text(), Edit3->text());
        if (failure.isEmpty())
            return true;
        // Values that were not kept would not be the ones the connection is made with: "确定"
        // stays with what was typed, the other ways out leave as they would.
        mv::showError(QStringLiteral("数据库连接设置没有保存：") + failure, QStringLiteral("错误"), this);
        return !confirmed;
    }
    // Only "确定" insists on values that work; the other ways out leave everything as it was,
    // so the dialog can be left while the server cannot be reached.
    if (!confirmed)
        return true;
    mv::messageBox(QStringLiteral("无效的连接参数！"), QStringLiteral("信息"), mv::MB_OK, mv::MB_ICONINFORMATION);
    return false;
}

void TfrmReConnected::done(int result)
{
    bool mayClose = false;
    GuardedCall([&] { mayClose = FormCloseQuery(result == QDialog::Accepted); }, this);
    if (mayClose)
        QDialog::done(result);
}

void TfrmReConnected::closeEvent(QCloseEvent *event)
{
    // The close box goes the way of "取消".
    event->ignore();
    reject();
}

// ---------------------------------------------------------------------------------------
// The about box

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("关于"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ProgramIcon = new QLabel(this);
    const QIcon icon = qApp->windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon) : qApp->windowIcon();
    ProgramIcon->setPixmap(icon.pixmap(32, 32));
    lblName = new QLabel(this);
    lblversion = new QLabel(this);
    OKButton = new QPushButton(QStringLiteral("确定"), this);
    OKButton->setDefault(true);
    auto *version = new QHBoxLayout;
    version->addWidget(new QLabel(QStringLiteral("版本："), this));
    version->addWidget(lblversion);
    version->addStretch();
    auto *text = new QVBoxLayout;
    text->addWidget(lblName);
    text->addLayout(version);
    auto *top = new QHBoxLayout;
    top->addWidget(ProgramIcon, 0, Qt::AlignTop);
    top->addLayout(text);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    FormCreate();
}

void TAboutBox::FormCreate()
{
    lblversion->setText(QStringLiteral("8.2 [14L12]-Y "));
    lblName->setText(g_iDatabaseKind == 0 ? QStringLiteral("Quarn原材料管理软件单机版 ") : QStringLiteral("Quarn原材料管理软件网络版 "));
}

// ---------------------------------------------------------------------------------------
// Openers

namespace {

// One showing of a new reconnect dialog; true when it ended with "确定".
bool showReconnectDialog()
{
    frmReConnected = new TfrmReConnected(nullptr);
    QPointer<TfrmReConnected> dialog = frmReConnected;
    dialog->FormShow();
    const int result = mv::execDialog(dialog);
    if (dialog)
        delete dialog.data();
    return result == QDialog::Accepted;
}

void logOut()
{
    g_sOperatorCode.clear();
    g_sOperatorName.clear();
    if (FrmQuarnTovka)
        FrmQuarnTovka->RefreshStatusBar();
}

} // namespace

void OpenReconnectForm(const QString &)
{
    if (!showReconnectDialog())
        return;
    // Every work window is asked first, as on leaving the program; one that keeps its unsaved
    // data keeps every window, the connection and the operator as they are.
    if (FrmQuarnTovka && !FrmQuarnTovka->CloseWorkWindows())
        return;
    while (!ConnectSqlServer(MainConnection())) {
        // The server was reached with these values, yet its database was not: the user learns
        // why before the dialog comes back.
        ShowUserMessage({ServerFailureMessage(LastServerFailure()), QStringLiteral("错误"), TUserMessage::Error});
        // Given up on: the program stays without a connection and without an operator.
        if (!showReconnectDialog()) {
            logOut();
            return;
        }
    }
    logOut();
    RunOperatorLogin(0);
}

void OpenAboutBox(const QString &)
{
    OpenWithoutRight(AboutBox);
}

void OpenBillLayoutDesign(const QString &rightCode)
{
    if (!CheckRight(rightCode))
        return;
    LogFunctionEnter(MainConnection(), rightCode);
    if (!MainConnection().isOpen())
        OpenDatabase();
    // The designer offers the data items as this release has them; where they cannot be written
    // the stored ones stay and it is not opened.
    if (const TServiceResult seeded = ReseedPrintSources(MainConnection()); !seeded.ok()) {
        mv::messageBox(seeded.message, QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONWARNING);
        LogFunctionExit(MainConnection(), rightCode);
        return;
    }
    // Freed on every way out, a failure of the library's window included.
    auto sorrel = std::make_unique<TclsSorrel>();
    sorrel->SetConnection(&MainConnection());
    sorrel->Design();
    LogFunctionExit(MainConnection(), rightCode);
}
