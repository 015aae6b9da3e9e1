/*
 * Lets the user pick an accounting system, list its account sets and save one of them as the
 * connection setting. Two panels share the work: one takes an installation folder, the other a
 * server with user and password, and m_kind (0 or 1) says which is in use. Listing connects
 * DM->conn_Account with the entered values and remembers them in m_folder or m_listed; OK saves
 * those remembered values, not the edits. This holds together because changing an edit empties its
 * list, and OK refuses an empty list.
 */
#include "frm_FinancingPathSetup.h"

#include "MsgBox.h"
#include "dmd_DataModule.h"
#include "fun_SQLPublic.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

QPointer<TFrmFinancingPathSetup> FrmFinancingPathSetup;

namespace {

// Indexed by the id of the first two radio buttons, so the order must match theirs.
const QString kDefaultFolders[2] = {QStringLiteral("C:/Quarn/Vossik"), QStringLiteral("C:/Berk")};
// Appended to the folder for connecting and saving. The constructor cuts it off again by its
// length of 10 characters, so the two must change together.
const QString kDataBase = QStringLiteral("/DataBase/");
const QString kConnectFailed = QStringLiteral("您提供的数据服务器连接信息错误，连接失败！");

} // namespace

TFrmFinancingPathSetup::TFrmFinancingPathSetup(QWidget *parent) : TWorkWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("财务系统路径设置"));
    auto *outer = new QVBoxLayout(this);
    auto *rgp = new QGroupBox(QStringLiteral("连接方式"), this);
    auto *rl = new QVBoxLayout(rgp);
    m_group = new QButtonGroup(this);
    const QString texts[3] = {QStringLiteral("与Quarn会计核算软件单机版连接"), QStringLiteral("与Orskel会计核算软件单机版连接"),
                              QStringLiteral("与Quarn会计核算软件网络版连接")};
    for (int i = 0; i < 3; ++i) {
        Choice[i] = new QRadioButton(texts[i], rgp);
        // The id equals the array index; RgpConnectClick relies on it to tell the folder kinds (0
        // and 1) from the server kind (2).
        m_group->addButton(Choice[i], i);
        rl->addWidget(Choice[i]);
    }
    outer->addWidget(rgp);

    PnlSingle = new QWidget(this);
    auto *sl = new QGridLayout(PnlSingle);
    edtPath = new QLineEdit(PnlSingle);
    btnSelectFile = new QPushButton(QStringLiteral("..."), PnlSingle);
    BtnGetSingle = new QPushButton(QStringLiteral("提取帐套"), PnlSingle);
    CbxSingle = new QComboBox(PnlSingle);
    sl->addWidget(new QLabel(QStringLiteral("安装路径："), PnlSingle), 0, 0);
    sl->addWidget(edtPath, 0, 1);
    sl->addWidget(btnSelectFile, 0, 2);
    sl->addWidget(BtnGetSingle, 1, 0);
    sl->addWidget(CbxSingle, 1, 1, 1, 2);
    outer->addWidget(PnlSingle);

    PnlServer = new QWidget(this);
    auto *vl = new QGridLayout(PnlServer);
    EdtServer = new QLineEdit(PnlServer);
    EdtUser = new QLineEdit(PnlServer);
    EdtPass = new QLineEdit(PnlServer);
    EdtPass->setEchoMode(QLineEdit::Password);
    BtnGetServer = new QPushButton(QStringLiteral("提取帐套"), PnlServer);
    CbxServer = new QComboBox(PnlServer);
    vl->addWidget(new QLabel(QStringLiteral("服务器名："), PnlServer), 0, 0);
    vl->addWidget(EdtServer, 0, 1);
    vl->addWidget(new QLabel(QStringLiteral("用户名："), PnlServer), 1, 0);
    vl->addWidget(EdtUser, 1, 1);
    vl->addWidget(new QLabel(QStringLiteral("口令："), PnlServer), 2, 0);
    vl->addWidget(EdtPass, 2, 1);
    vl->addWidget(BtnGetServer, 3, 0);
    vl->addWidget(CbxServer, 3, 1);
    outer->addWidget(PnlServer);

    auto *buttons = new QHBoxLayout;
    btnok = new QPushButton(QStringLiteral("确定"), this);
    btncancel = new QPushButton(QStringLiteral("取消"), this);
    buttons->addStretch();
    buttons->addWidget(btnok);
    buttons->addWidget(btncancel);
    outer->addLayout(buttons);

    // A list always belongs to the values in the edits: any change clears it.
    connect(edtPath, &QLineEdit::textChanged, this, [this] { CbxSingle->clear(); });
    for (QLineEdit *e : {EdtServer, EdtUser, EdtPass}) {
        connect(e, &QLineEdit::textChanged, this, [this] { CbxServer->clear(); });
        e->installEventFilter(this);
    }
    // idClicked comes from clicks, not from setChecked, so the preselection below does not run
    // RgpConnectClick and has to set m_kind and hide the other panel itself.
    connect(m_group, &QButtonGroup::idClicked, this, &TFrmFinancingPathSetup::RgpConnectClick);
    connect(BtnGetServer, &QPushButton::clicked, this, [this] { ListAccountSetsSqlServer(); });
    connect(BtnGetSingle, &QPushButton::clicked, this, [this] { ListAccountSetsAccess(); });
    connect(btnSelectFile, &QPushButton::clicked, this, &TFrmFinancingPathSetup::btnSelectFileClick);
    connect(btnok, &QPushButton::clicked, this, &TFrmFinancingPathSetup::btnokClick);
    connect(btncancel, &QPushButton::clicked, this, &TFrmFinancingPathSetup::btncancelClick);

    // The saved settings choose the panel and list the sets.
    const bool saved = links::ReadAccountSettings(m_saved);
    if (saved && m_saved.dbType == 1) {
        m_kind = 1;
        Choice[2]->setChecked(true);
        // The edits are filled before listing, since each change of text would clear a list
        // already fetched.
        EdtServer->setText(m_saved.server);
        EdtUser->setText(m_saved.user);
        EdtPass->setText(m_saved.password);
        PnlSingle->hide();
        if (ListAccountSetsSqlServer())
            SelectSaved(CbxServer);
    } else if (saved) {
        m_kind = 0;
        Choice[m_saved.accessId == 1 ? 1 : 0]->setChecked(true);
        // Removes the trailing "/DataBase/" to show the bare folder: "C:/A/DataBase/" has 14
        // characters, so the first 4 remain, "C:/A".
        edtPath->setText(m_saved.path.isEmpty() ? kDefaultFolders[0] : m_saved.path.left(m_saved.path.size() - 10));
        PnlServer->hide();
        if (ListAccountSetsAccess())
            SelectSaved(CbxSingle);
    } else {
        // With nothing saved no connection is tried; the list stays empty until the user asks for
        // it.
        m_kind = 0;
        Choice[0]->setChecked(true);
        edtPath->setText(kDefaultFolders[0]);
        PnlServer->hide();
    }
    m_shown = true;
}

// Matches on the first four characters of an item, the same part btnokClick stores as setId.
// Without a match the first item, chosen by FillList, stays selected. It therefore has to run
// after the list is filled.
void TFrmFinancingPathSetup::SelectSaved(QComboBox *box)
{
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i).left(4) == m_saved.setId)
            box->setCurrentIndex(i);
}

void TFrmFinancingPathSetup::RgpConnectClick(int index)
{
    // The connection is shared and may still be open to the kind being left, so it is closed
    // before the switch.
    DM->conn_Account.close();
    if (index < 2) {
        PnlServer->hide();
        PnlSingle->show();
        if (m_shown)
            CbxSingle->clear();
        edtPath->setText(kDefaultFolders[index]);
        edtPath->setFocus();
        edtPath->end(false);
        m_kind = 0;
    } else {
        PnlSingle->hide();
        PnlServer->show();
        if (m_shown)
            CbxServer->clear();
        EdtServer->setFocus();
        EdtServer->end(false);
        m_kind = 1;
    }
}

// Expects DM->conn_Account to be connected already. A database error partway leaves the list empty
// instead of half filled, and btnokClick then refuses to save.
void TFrmFinancingPathSetup::FillList(QComboBox *box, int dbType)
{
    box->clear();
    try {
        for (const links::AccountSet &s : links::ListAccountSets(DM->conn_Account, dbType))
            box->addItem(s.item());
    } catch (const mv::DbError &) {
        box->clear();
    }
    if (box->count() > 0)
        box->setCurrentIndex(0);
}

bool TFrmFinancingPathSetup::ListAccountSetsSqlServer()
{
    // Server and user must hold more than spaces. The password is not tested here and is later
    // taken exactly as typed, without trimming.
    if (EdtServer->text().trimmed().isEmpty() || EdtUser->text().trimmed().isEmpty()) {
        mv::showInfo(QStringLiteral("请将服务器名，用户名及口令填写完整！"), QStringLiteral("提示"), this);
        EdtServer->setFocus();
        return false;
    }
    // Starts from fresh settings so nothing of an earlier attempt survives. They are stored before
    // connecting, but a failed attempt leaves the list empty, so btnokClick cannot save them.
    m_listed = links::AccountSettings();
    m_listed.dbType = 1;
    m_listed.server = EdtServer->text().trimmed();
    m_listed.user = EdtUser->text().trimmed();
    m_listed.password = EdtPass->text();
    CbxServer->clear();
    if (!links::ConnectAccountSystem(DM->conn_Account, m_listed)) {
        mv::showInfo(kConnectFailed, QStringLiteral("提示"), this);
        EdtServer->setFocus();
        return false;
    }
    FillList(CbxServer, 1);
    return true;
}

bool TFrmFinancingPathSetup::ListAccountSetsAccess()
{
    const QString folder = edtPath->text().trimmed();
    if (folder.isEmpty()) {
        mv::showInfo(QStringLiteral("请给出安装路径！"), QStringLiteral("提示"), this);
        edtPath->setFocus();
        return false;
    }
    // The trimmed folder is kept for btnokClick, which builds the saved path from it: "C:/A"
    // becomes "C:/A/DataBase/", the same path connected to here.
    m_folder = folder;
    CbxSingle->clear();
    links::AccountSettings s;
    s.dbType = 0;
    s.path = folder + kDataBase;
    if (!links::ConnectAccountSystem(DM->conn_Account, s)) {
        mv::showInfo(kConnectFailed, QStringLiteral("提示"), this);
        edtPath->setFocus();
        return false;
    }
    FillList(CbxSingle, 0);
    return true;
}

void TFrmFinancingPathSetup::btnSelectFileClick()
{
    const QString folder = mv::askFolder(this, QString(), edtPath->text());
    // An empty answer keeps the present path. A different folder clears the list through
    // textChanged, so the sets must be fetched again.
    if (!folder.isEmpty())
        edtPath->setText(folder);
}

void TFrmFinancingPathSetup::btnokClick()
{
    QComboBox *box = m_kind == 1 ? CbxServer : CbxSingle;
    // A filled list is the proof that the connection worked with the present values; without one,
    // focus goes to the button that fetches it.
    if (box->count() == 0) {
        mv::showInfo(QStringLiteral("请提取帐套！"), QStringLiteral("提示"), this);
        (m_kind == 1 ? BtnGetServer : BtnGetSingle)->setFocus();
        return;
    }
    // For a server the listed settings already carry server, user and password; for a folder the
    // path and accessId are filled in below.
    links::AccountSettings s = m_kind == 1 ? m_listed : links::AccountSettings();
    s.dbType = m_kind == 1 ? 1 : 0;
    s.setId = box->currentText().left(4);
    if (m_kind != 1) {
        s.path = m_folder + kDataBase;
        // Tells the two folder kinds apart, which share dbType 0; the constructor reads it back to
        // check the right button.
        s.accessId = Choice[1]->isChecked() ? 1 : 0;
    }
    // Settings that were not kept would be the old ones at the next start: the window stays.
    if (const QString failure = links::WriteAccountSettings(s); !failure.isEmpty()) {
        mv::showError(QStringLiteral("财务系统路径设置没有保存：") + failure, QStringLiteral("错误"), this);
        return;
    }
    mv::showInfo(QStringLiteral("设置成功！"), QStringLiteral("提示"));
    close();
}

void TFrmFinancingPathSetup::btncancelClick()
{
    close();
}

void TFrmFinancingPathSetup::FormClose()
{
    LogFunctionExit(MainConnection(), GetRightCodeByName(MainConnection(), windowTitle()));
}

bool TFrmFinancingPathSetup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == EdtServer || watched == EdtUser || watched == EdtPass)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Shift and the keypad flag are let through, the latter because the keypad's Enter carries
        // it. Combinations with Ctrl, Alt or others go straight to the base class.
        if (key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))
            return TWorkWindow::eventFilter(watched, event);
        // Remembered so that the handlers need no return value: a changed focus shows that the key
        // was handled. Up in the server edit, for instance, moves nothing and goes on to the base
        // class.
        QWidget *before = focusWidget();
        if (watched == EdtServer)
            EdtServerKeyDown(key->key());
        else if (watched == EdtUser)
            EdtUserKeyDown(key->key());
        else
            EdtPassKeyDown(key->key());
        // A key that moved the focus (or pressed the button) is used up.
        if (focusWidget() != before)
            return true;
    }
    return TWorkWindow::eventFilter(watched, event);
}

namespace {
bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
} // namespace

void TFrmFinancingPathSetup::EdtServerKeyDown(int key)
{
    if (isEnter(key) || key == Qt::Key_Down)
        EdtUser->setFocus();
}

void TFrmFinancingPathSetup::EdtUserKeyDown(int key)
{
    if (isEnter(key) || key == Qt::Key_Down)
        EdtPass->setFocus();
    else if (key == Qt::Key_Up)
        EdtServer->setFocus();
}

void TFrmFinancingPathSetup::EdtPassKeyDown(int key)
{
    if (isEnter(key)) {
        // Focus moves before the click because a failed listing puts it back on the server edit;
        // in the reverse order the button would take it away again. Either way it has left the
        // password edit, so eventFilter uses up the key.
        BtnGetServer->setFocus();
        BtnGetServer->click();
    } else if (key == Qt::Key_Down) {
        BtnGetServer->setFocus();
    }
}
