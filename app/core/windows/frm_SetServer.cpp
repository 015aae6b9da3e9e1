#include "frm_SetServer.h"

#include "MsgBox.h"
#include "fun_ErrorDisplay.h"
#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "fun_UserMessages.h"
#include "var_GlobeUnit.h"
#include "dmd_DataModule.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

QPointer<TFrmSetServer> FrmSetServer;

TFrmSetServer::TFrmSetServer(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("设置数据库连接信息"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    resize(370, 252);

    edtDBServer = new QLineEdit(this);
    edtDBServer->setMinimumWidth(230);
    edtDBName = new QLineEdit(QStringLiteral("QuarnCL"), this);
    edtDBName->setEnabled(false);
    edtUser = new QLineEdit(QStringLiteral("sa"), this);
    edtPwd = new QLineEdit(this);
    edtPwd->setEchoMode(QLineEdit::Password);

    Panel1 = new QWidget(this);
    speQyn = new QSpinBox(Panel1);
    speQyn->setRange(1980, 2050);
    speQyn->setValue(2002);
    speQyy = new QSpinBox(Panel1);
    speQyy->setRange(1, 99);
    speQyy->setValue(1);
    auto *periodRow = new QHBoxLayout(Panel1);
    periodRow->setContentsMargins(0, 0, 0, 0);
    auto *labQyrq = new QLabel(QStringLiteral("启 用 期："), Panel1);
    labQyrq->setObjectName(QStringLiteral("labQyrq"));
    periodRow->addWidget(labQyrq);
    periodRow->addWidget(speQyn);
    periodRow->addWidget(new QLabel(QStringLiteral("年"), Panel1));
    periodRow->addWidget(speQyy);
    periodRow->addWidget(new QLabel(QStringLiteral("期"), Panel1));
    periodRow->addStretch();

    GroupBox1 = new QGroupBox(QStringLiteral("信息"), this);
    edtDWMC = new QLineEdit(GroupBox1);
    edtDBpath = new QLineEdit(GroupBox1);
    edtDBpath->setEnabled(false);
    SpeedButton1 = new QToolButton(GroupBox1);
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setAutoRaise(true);
    auto *groupGrid = new QGridLayout(GroupBox1);
    groupGrid->addWidget(new QLabel(QStringLiteral("单位名称："), GroupBox1), 0, 0);
    groupGrid->addWidget(edtDWMC, 0, 1, 1, 2);
    auto *labDBpath = new QLabel(QStringLiteral("存放路径："), GroupBox1);
    labDBpath->setObjectName(QStringLiteral("labDBpath"));
    groupGrid->addWidget(labDBpath, 1, 0);
    groupGrid->addWidget(edtDBpath, 1, 1);
    groupGrid->addWidget(SpeedButton1, 1, 2);
    // The server keeps its database in its own place: a folder of this desktop has no
    // meaning here, so the row is not shown.
    for (QWidget *w : std::initializer_list<QWidget *>{labDBpath, edtDBpath, SpeedButton1})
        w->setVisible(false);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("服务器名："), this), 0, 0);
    grid->addWidget(edtDBServer, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("数据库名："), this), 1, 0);
    grid->addWidget(edtDBName, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("用 户 名："), this), 2, 0);
    grid->addWidget(edtUser, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("口    令："), this), 3, 0);
    grid->addWidget(edtPwd, 3, 1);

    btnOK = new QPushButton(QStringLiteral("确认"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnOK->setAutoDefault(true);
    btnCancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addWidget(Panel1);
    outer->addWidget(GroupBox1);
    outer->addLayout(buttons);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(edtDBServer, edtDBName);
    setTabOrder(edtDBName, edtUser);
    setTabOrder(edtUser, edtPwd);
    setTabOrder(edtPwd, speQyn);
    setTabOrder(speQyn, speQyy);
    setTabOrder(speQyy, edtDWMC);
    setTabOrder(edtDWMC, edtDBpath);
    setTabOrder(edtDBpath, SpeedButton1);
    setTabOrder(SpeedButton1, btnOK);
    setTabOrder(btnOK, btnCancel);

    for (QWidget *e : std::initializer_list<QWidget *>{edtDBServer, edtDBName, edtUser, edtPwd, edtDWMC, speQyn, speQyy})
        e->installEventFilter(this);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { GuardedCall([this] { SpeedButton1Click(); }, this); });
    connect(btnOK, &QPushButton::clicked, this, [this] { GuardedCall([this] { btnOKClick(); }, this); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    Panel1->setVisible(false);
    // The company name is asked only for a database that is made.
    GroupBox1->setVisible(false);
    FormCreate();
    edtDBServer->setFocus();
}

TFrmSetServer::~TFrmSetServer() = default;

void TFrmSetServer::FormCreate()
{
    // No "database" folder: the server edition keeps no file in the working folder.
    edtDBServer->setText(GetComputerNameText());
    speQyn->setValue(QDate::currentDate().year());
    edtDBpath->setText(QCoreApplication::applicationDirPath() + QStringLiteral("/Database/"));
    // What is saved (or was typed at the last try) comes back, so a refused try is
    // corrected rather than typed again.
    if (!g_sServerName.trimmed().isEmpty())
        edtDBServer->setText(g_sServerName);
    if (!g_sDBUser.trimmed().isEmpty())
        edtUser->setText(g_sDBUser);
    edtPwd->setText(g_sDBPassword);
    if (!g_sCompanyName.isEmpty())
        edtDWMC->setText(g_sCompanyName);
    static const QRegularExpression period(QStringLiteral("^\\d{6}$"));
    if (period.match(g_sCurPeriod).hasMatch()) {
        speQyn->setValue(g_sCurPeriod.left(4).toInt());
        speQyy->setValue(g_sCurPeriod.mid(4, 2).toInt());
    }
}

bool TFrmSetServer::IsCreating() const
{
    return !Panel1->isHidden();
}

void TFrmSetServer::SetCreating(bool creating)
{
    Panel1->setVisible(creating);
    GroupBox1->setVisible(creating);
    setWindowTitle(creating ? QStringLiteral("创建数据库") : QStringLiteral("设置数据库连接信息"));
}

void TFrmSetServer::SpeedButton1Click()
{
    QString folder = mv::askFolder(this, QStringLiteral("选择数据库文件存放目录:"), edtDBpath->text());
    if (folder.isEmpty())
        return;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    edtDBpath->setText(folder);
}

void TFrmSetServer::btnOKClick()
{
    // A new database takes its company name from here.
    if (!Panel1->isHidden()) {
        if (const QString refusal = CompanyNameRefusal(edtDWMC->text()); !refusal.isEmpty()) {
            mv::messageBox(refusal, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
            edtDWMC->setFocus();
            return;
        }
    }
    const QString server = edtDBServer->text().trimmed();
    const QString database = edtDBName->text().trimmed();
    const QString user = edtUser->text().trimmed();
    const QString password = edtPwd->text().trimmed();
    // The settings are kept whole before anything is tried with them: values that the next
    // start would not read back are said not saved, and the dialog stays with what was typed
    // (Cancel then leaves everything as it was).
    const QString failure = WriteDBConfigValues({{QStringLiteral("DBServerName"), server},
                                                 {QStringLiteral("DBName"), database},
                                                 {QStringLiteral("UserName"), user},
                                                 {QStringLiteral("UserPassword"), password},
                                                 {QStringLiteral("DBType"), QString::number(g_iDBType)},
                                                 {QStringLiteral("DBDateStart"), g_sStartDate},
                                                 {QStringLiteral("DBCreate"), QString::number(g_iDBCreate)}});
    if (!failure.isEmpty()) {
        mv::showError(QStringLiteral("数据库连接设置没有保存：") + failure, QStringLiteral("错误"), this);
        return;
    }
    g_sServerName = server;
    g_sDBName = database;
    g_sDBUser = user;
    g_sDBPassword = password;
    g_sCurPeriod = PadWithZeros(4, QString::number(speQyn->value())) + PadWithZeros(2, QString::number(speQyy->value()));
    g_sDataFolder = edtDBpath->text();
    g_sCompanyName = edtDWMC->text();
    if (!TryOnOk) {
        accept();
        return;
    }
    // A server that does not answer is waited for a few seconds: the pointer says so.
    struct WaitCursor {
        WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
        ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    };
    const TServerTry attempt = [this] {
        const WaitCursor waiting;
        return TryOnOk(IsCreating());
    }();
    switch (attempt.outcome) {
    case TServerTry::Connected:
        // A setting kept on the way that was not kept is said; the database is open all the same.
        if (!attempt.message.text.isEmpty())
            ShowUserMessageOver(attempt.message, this);
        accept();
        return;
    case TServerTry::ConfirmStart:
        // The database is still to be made: its start period is shown now, and the next OK
        // confirms it.
        SetCreating(true);
        ShowUserMessageOver(attempt.message, this);
        speQyn->setFocus(Qt::TabFocusReason);
        return;
    case TServerTry::Failed: break;
    }
    // The dialog stays with what was typed; the keyboard goes where the fault most likely is.
    ShowUserMessageOver(attempt.message, this);
    QLineEdit *fault = edtDBServer;
    switch (LastServerFailure().kind) {
    case ServerFailure::WrongLogin: fault = edtPwd; break;
    case ServerFailure::NotAllowed:
    case ServerFailure::NoRight: fault = edtUser; break;
    default: break;
    }
    fault->setFocus();
    fault->selectAll();
}

bool TFrmSetServer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && RunShortcut(FieldKeys(watched), static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

TShortcutTable TFrmSetServer::FieldKeys(QObject *field)
{
    // As the Tab key does: the text of the field reached is selected, so typing replaces it.
    const auto to = [](QWidget *next) -> std::function<bool()> {
        return [next] {
            next->setFocus(Qt::TabFocusReason);
            return true;
        };
    };
    if (field == edtDBServer || field == edtDBName)
        return EnterKeys(to(edtUser)) + TShortcutTable{{Qt::Key_Down, false, nullptr, to(edtUser)}};
    if (field == edtUser)
        return EnterKeys(to(edtPwd))
               + TShortcutTable{{Qt::Key_Down, false, nullptr, to(edtPwd)}, {Qt::Key_Up, false, nullptr, to(edtDBServer)}};
    // With the start period shown, the period and the company's name follow; connecting to
    // a database that is there asks neither, and the password leads to OK.
    if (field == edtPwd)
        return EnterKeys(to(IsCreating() ? static_cast<QWidget *>(speQyn) : btnOK))
               + TShortcutTable{{Qt::Key_Up, false, nullptr, to(edtUser)}};
    if (field == speQyn)
        return EnterKeys(to(speQyy));
    if (field == speQyy)
        return EnterKeys(to(edtDWMC));
    if (field == edtDWMC)
        return EnterKeys(to(btnOK));
    return {};
}

void TFrmSetServer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool ShowServerSettingsDialog(bool creating)
{
    if (!FrmSetServer)
        FrmSetServer = new TFrmSetServer(nullptr);
    FrmSetServer->SetCreating(creating);
    FrmSetServer->TryOnOk = [](bool startConfirmed) { return TryServerSettings(MainConnection(), startConfirmed); };
    const int result = mv::execDialog(FrmSetServer);
    delete FrmSetServer.data();
    return result == QDialog::Accepted;
}
