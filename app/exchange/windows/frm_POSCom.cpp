/*
 * Runs the data exchange window for the head office and for a branch; the role is fixed when the
 * window is built and decides what its buttons do. Sending and answering are handed to the
 * ExchangeSession, whose signals bring back log lines, panel texts, the light and the end of a
 * conversation. The head office can work through its stores one by one, each end starting the
 * next. Packages made or loaded by hand go without a conversation and run on this thread. Closing
 * ends in FormClose, which stops the lines and removes the session's folders.
 */
#include "frm_POSCom.h"

#include "DataTransferUnit.h"
#include "MsgBox.h"
#include "frm_HandSetup.h"
#include "frm_MDIMain.h"
#include "frm_Setup.h"
#include "fun_SQLPublic.h"
#include "fun_UserMessages.h"
#include "fun_TellanBinding.h"
#include "fun_WindowOpeners.h"
#include "var_GlobeUnit.h"
#include "dmd_DataModule.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Becomes null by itself when the window is deleted on closing, which is how openComForm knows
// that it has to build a new one.
QPointer<TfrmPOSCom> frmPOSCom;
bool HeadOfficeMode = false;

namespace {

QString line(const QString &text)
{
    return ExchangeLogLine(text);
}

QToolButton *addButton(QToolBar *bar, const QString &caption)
{
    auto *button = new QToolButton(bar);
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(button);
    return button;
}

// Busy cursor for a step that runs on this thread; restored on every way out.
struct WaitCursor {
    // Qt keeps override cursors on a stack, so each one set needs exactly one restore. The block
    // around a step ends this object before a message box opens, otherwise the box would show the
    // busy cursor.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// An empty folder stands for the program folder. The role is set before the session is made
// because the session takes it over at construction; the session then works on this window's own
// store list through a pointer, so changes to State.Stores reach it at once. FormCreate comes
// last, when the controls it may report to exist and the signals are connected.
TfrmPOSCom::TfrmPOSCom(bool headOffice, const QString &folder, QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("数据通讯处理"));
    State.Role = headOffice ? QStringLiteral("0") : QStringLiteral("1");
    Session = new ExchangeSession(State.Role, folder.isEmpty() ? ExchangeProgramFolder() : folder, this);
    Session->stores = &State.Stores;
    Session->connection = &MainConnection();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    labHead = new QLabel(QStringLiteral("labHead"), this);
    labHead->hide();
    ToolBar1 = new QToolBar(this);
    btnSend = addButton(ToolBar1, QStringLiteral("发送"));
    btnAnswer = addButton(ToolBar1, QStringLiteral("应答"));
    btnSetup = addButton(ToolBar1, QStringLiteral("设置"));
    ToolBar1->addSeparator();
    btnHandDown = addButton(ToolBar1, QStringLiteral("下载"));
    btnHandLoad = addButton(ToolBar1, QStringLiteral("加载"));
    ToolBar1->addSeparator();
    btnclose = addButton(ToolBar1, QStringLiteral("退出"));
    // A key clicks its button, so a button that is disabled (应答 while an answer waits) takes
    // no key either; the hints are made from the same table.
    m_keys = {{Qt::Key_I, true, btnSend}, {Qt::Key_S, true, btnAnswer}, {Qt::Key_D, true, btnSetup}, {Qt::Key_X, true, btnclose}};
    NameShortcutsInToolTips(m_keys, {btnSend, btnAnswer, btnSetup, btnHandDown, btnHandLoad, btnclose});
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #ffffe1; }"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    StaBar = new QStatusBar(this);
    StaBar->setSizeGripEnabled(false);
    // The least widths of the four panels in pixels. Panel 1 alone takes the spare width, and
    // panel 2 only has to hold the 16 pixel light.
    const int widths[4] = {100, 250, 20, 60};
    for (int i = 0; i < 4; ++i) {
        Panels[i] = new QLabel(StaBar);
        Panels[i]->setMinimumWidth(widths[i]);
        StaBar->addWidget(Panels[i], i == 1 ? 1 : 0);
    }
    Panels[3]->setText(QStringLiteral("  状态"));
    StatusLight = new QLabel(Panels[2]);
    StatusLight->setGeometry(1, 1, 16, 16);
    StatusLight->setEnabled(false);
    setLight(false);
    layout->addWidget(labHead);
    layout->addWidget(ToolBar1);
    layout->addWidget(Memo1, 1);
    layout->addWidget(StaBar);
    resize(482, 286);
    // The keys reach the window first from whichever control has the focus (the log, a button).
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);

    connect(btnSend, &QToolButton::clicked, this, &TfrmPOSCom::btnSendClick);
    connect(btnAnswer, &QToolButton::clicked, this, &TfrmPOSCom::btnAnswerClick);
    connect(btnSetup, &QToolButton::clicked, this, &TfrmPOSCom::btnSetupClick);
    connect(btnHandDown, &QToolButton::clicked, this, &TfrmPOSCom::btnHandDownClick);
    connect(btnHandLoad, &QToolButton::clicked, this, &TfrmPOSCom::btnHandLoadClick);
    connect(btnclose, &QToolButton::clicked, this, &TfrmPOSCom::btncloseClick);
    connect(Session, &ExchangeSession::logLine, this, &TfrmPOSCom::AddLog);
    connect(Session, &ExchangeSession::panelText, this, &TfrmPOSCom::setPanel);
    connect(Session, &ExchangeSession::lightChanged, this, &TfrmPOSCom::setLight);
    // Undoes the disabling done in btnAnswerClick; apart from an answer over TCP that fails to
    // start, this signal is what makes the button usable again.
    connect(Session, &ExchangeSession::answerEnabled, this, [this] { btnAnswer->setEnabled(true); });
    connect(Session, &ExchangeSession::conversationEnded, this, &TfrmPOSCom::conversationEnded);
    FormCreate();
}

// The child widgets and the session are still alive in this body, since Qt deletes children later,
// in the base class destructor. FormClose can therefore still write to the log and call the
// session.
TfrmPOSCom::~TfrmPOSCom()
{
    FormClose();
}

// The head office reads its stores and table choices and takes the first store as the peer; with
// an empty list the peer fields stay as they are. A branch gets its peer's phone and address in
// btnSetupClick instead. Both roles begin with today as the date range and with transport "0",
// which is the modem, until the settings window says otherwise.
void TfrmPOSCom::FormCreate()
{
    Session->makeFolders();
    Session->ownStoreCode = g_sCompanyCode;
    if (!State.isBranch()) {
        LoadStoreList(g_sCompanyCode, State.Stores, MainConnection());
        ArchiveTableList = ReadCommTableChoice(CommIniPath(), 0);
        BusinessTableList = ReadCommTableChoice(CommIniPath(), 1);
        if (const TLsdRecord *first = State.Stores.GetLsdRecord(0)) {
            PeerAddress = first->Ip;
            PeerStoreCode = first->Ckbm;
            PeerPhone = first->Dh;
        }
    }
    ExchangeStartDate = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    ExchangeEndDate = ExchangeStartDate;
    State.AllStores = false;
    State.Transport = QStringLiteral("0");
    Session->linkPeerAddress.clear();
    Session->modemState.talkState = 1;
}

void TfrmPOSCom::AddLog(const QString &text)
{
    Memo1->appendPlainText(text);
}

// The colour is also kept in the property "green", so the state can be read without looking into
// the style sheet.
void TfrmPOSCom::setLight(bool green)
{
    StatusLight->setStyleSheet(green ? QStringLiteral("background: #00c000; border-radius: 8px;")
                                     : QStringLiteral("background: #e00000; border-radius: 8px;"));
    StatusLight->setProperty("green", green);
}

// Panel numbers come from the session's signal; one outside 0 to 3 is ignored rather than used as
// an array index.
void TfrmPOSCom::setPanel(int panel, const QString &text)
{
    if (panel >= 0 && panel < 4)
        Panels[panel]->setText(text);
}

void TfrmPOSCom::ShowPeerStoreInfo(int index)
{
    const TLsdRecord *s = State.Stores.GetLsdRecord(index);
    if (!s)
        return;
    for (const QString &l :
         {QStringLiteral("\r"), QStringLiteral("***************对方仓库信息****************"), QStringLiteral("** 仓库名称：") + s->Ckmc,
          QStringLiteral("** 仓库编码：") + s->Ckbm, QStringLiteral("** 仓库IP地址：") + s->Ip, QStringLiteral("** 仓库电话：") + s->Dh,
          QStringLiteral("** 仓库负责人：") + s->Fzr, QStringLiteral("*********************************************"),
          QStringLiteral("\r")})
        AddLog(l);
}

void TfrmPOSCom::ShowHeadOfficeInfo()
{
    for (const QString &l : {QStringLiteral("\r"), QStringLiteral("***************总部基本信息****************"),
                             QStringLiteral("** 总部IP地址：") + PeerAddress, QStringLiteral("** 总 部 电话：") + PeerPhone,
                             QStringLiteral("*******************************************"), QStringLiteral("\r")})
        AddLog(l);
}

// Starts the exchange with one store and returns whether it was started, not how it went: true
// means that the outcome comes later through conversationEnded, false that the caller may go on to
// another store at once. The settings file is written for this store first and then read back into
// the session, so both steps must come before the modem or TCP start.
bool TfrmPOSCom::sendToStore(int index, bool allStores)
{
    const TLsdRecord *store = State.Stores.GetLsdRecord(index);
    Session->exchangeDone = false;
    // The store would be sent the settings of an earlier exchange, or none: it is not started.
    if (const QString failure = Session->writeSetupCfg(store); !failure.isEmpty()) {
        AddLog(ExchangeLogLine(failure));
        return false;
    }
    ShowPeerStoreInfo(index);
    Session->readSetupCfg(Session->path(ExchangeFile::SetupCfg));
    PeerPhone = store->Dh;
    PeerAddress = store->Ip;
    if (State.Transport != QLatin1String("1")) {
        Session->modemHeadOfficeStart(allStores);
        return true;
    }
    if (!Session->tcpConnect())
        return false;
    Session->tcpBegin(ExchangeThreadKind::ZDSend);
    return true;
}

// Takes stores off the queue until one can be started. With 0 and 2 queued and store 0 failing to
// start, store 2 is tried in the same call; if it starts, m_storeWaiting becomes 2 and the loop is
// left. With nothing left to start, m_storeWaiting is -1, which means that no queued store is
// under way.
void TfrmPOSCom::sendNextStore()
{
    // One store at a time: the next one starts when the conversation with this one ends.
    while (!m_storeQueue.isEmpty() && !m_closed) {
        const int index = m_storeQueue.takeFirst();
        if (sendToStore(index, true)) {
            m_storeWaiting = index;
            return;
        }
    }
    m_storeWaiting = -1;
}

// Goes on with the queue, and only for a store started from it: a single send leaves
// m_storeWaiting at -1 and is ignored here. A store is marked done only after a successful end, so
// a failed one keeps Done at 0 and is queued again by the next send to all stores.
void TfrmPOSCom::conversationEnded(bool done)
{
    if (m_storeWaiting < 0)
        return;
    if (done)
        State.Stores.GetLsdRecord(m_storeWaiting)->Done = 1;
    m_storeWaiting = -1;
    sendNextStore();
}

// A head office sends either to all stores not yet done or to the one peer store; a branch always
// sends to the head office. While a queued store is under way a head office starts nothing, as a
// second start would mix two conversations in the one session.
void TfrmPOSCom::btnSendClick()
{
    Session->answerMode = false;
    Session->exchangeDone = false;
    Session->modemState.talkState = 1;
    if (!State.isBranch()) {
        if (m_storeWaiting >= 0)
            return;
        if (State.AllStores) {
            // The queue holds positions in the store list, not codes, so it is built anew for each
            // send.
            m_storeQueue.clear();
            for (int i = 0; i < State.Stores.LsdRecordCount(); ++i)
                if (State.Stores.GetLsdRecord(i)->Done == 0)
                    m_storeQueue << i;
            sendNextStore();
            return;
        }
        for (int i = 0; i < State.Stores.LsdRecordCount(); ++i) {
            const TLsdRecord *s = State.Stores.GetLsdRecord(i);
            if (s->Ckbm == PeerStoreCode && s->Done == 0) {
                sendToStore(i, false);
                return;
            }
        }
        return;
    }
    if (State.Transport != QLatin1String("1")) {
        ShowHeadOfficeInfo();
        Session->modemBranchDial();
        return;
    }
    if (!Session->tcpConnect())
        return;
    ShowHeadOfficeInfo();
    Session->tcpBegin(ExchangeThreadKind::FDSend);
}

// The button is disabled before the answer starts so that a second click cannot start another.
// When the TCP answer cannot start it is enabled again here; otherwise it waits for the session's
// answerEnabled signal.
void TfrmPOSCom::btnAnswerClick()
{
    btnAnswer->setEnabled(false);
    Session->modemState.talkState = 1;
    if (State.Transport != QLatin1String("1")) {
        Session->modemAnswer();
        return;
    }
    if (!Session->tcpAnswer())
        btnAnswer->setEnabled(true);
}

void TfrmPOSCom::btnSetupClick()
{
    TfrmSetup setup(State, this);
    if (mv::execDialog(&setup) != QDialog::Accepted)
        return;
    btnSend->setEnabled(true);
    setPanel(0, State.Transport == QLatin1String("1") ? QStringLiteral(" 通讯方式:TCP/IP") : QStringLiteral(" 通讯方式:MODEM"));
    if (State.isBranch()) {
        PeerPhone = setup.edtTel->text();
        PeerAddress = setup.edtIP->text();
        // Phone and address are already in use by this window at this point, so a failed write
        // costs only their being kept for later. When writing TEL fails, IP is not written either.
        try {
            WriteCommSetting(QStringLiteral("TEL"), PeerPhone);
            WriteCommSetting(QStringLiteral("IP"), PeerAddress);
        } catch (const ERegistryError &e) {
            mv::showError(e.message(), QStringLiteral("错误"), this);
        }
    } else {
        BusinessTableList = setup.BusinessTables;
        ArchiveTableList = setup.ArchiveTables;
    }
}

// A branch is asked for tables and dates, while the head office takes its archive tables and the
// exchange dates without asking. Cancelling either the chooser or the folder question ends the
// step before anything is built.
void TfrmPOSCom::btnHandDownClick()
{
    QString start = ExchangeStartDate;
    QString end = ExchangeEndDate;
    QString list = ArchiveTableList;
    if (State.isBranch()) {
        TfrmHandSetup chooser(this);
        if (mv::execDialog(&chooser) != QDialog::Accepted)
            return;
        list = chooser.ChosenTables();
        start = chooser.StartDate();
        end = chooser.EndDate();
    }
    QString folder = mv::askFolder(this, QStringLiteral("选择压缩文件存放路径"), QString());
    if (folder.isEmpty())
        return;
    // Takes all separators off the end, so "/data/out//" becomes "/data/out"; the size check keeps
    // a lone "/" from becoming empty.
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    bool ok = false;
    {
        WaitCursor wait;
        ok = BuildTransferPackage(start, end, list, Session->path(ExchangeFile::SendTables), folder, MainConnection(),
                                  State.isBranch() ? g_sCompanyCode : QString())
                 .ok;
    }
    mv::messageBox(ok ? QStringLiteral("数据下载成功") : QStringLiteral("数据下载失败"), QStringLiteral("提示"), mv::MB_OK,
                   mv::MB_ICONINFORMATION, this);
}

// Returns the code of the store the user picks, or an empty text on cancel. Owner codes and list
// codes are both folded by compareKey with the database's text case before they are compared, so a
// difference the database ignores does not lose the proposal.
QString TfrmPOSCom::askHandLoadStore(const QStringList &owners)
{
    QStringList items;
    QSet<QString> owning;
    for (const QString &o : owners)
        owning.insert(mv::compareKey(o, MainConnection().textCase()));
    // The position of the first store that owns lines of the package. Every store adds one item,
    // so the position fits the item list too; with no match the -1 is raised to 0 and the first
    // store is preselected.
    int proposed = -1;
    for (int i = 0; i < State.Stores.LsdRecordCount(); ++i) {
        const TLsdRecord *s = State.Stores.GetLsdRecord(i);
        // The store room the package's lines belong to is proposed.
        if (proposed < 0 && owning.contains(mv::compareKey(s->Ckbm, MainConnection().textCase())))
            proposed = i;
        items << s->Ckbm + QLatin1Char(' ') + s->Ckmc;
    }
    bool ok = false;
    const QString chosen = mv::askItem(this, QStringLiteral("加载"), QStringLiteral("数据来自哪个分仓库："), items, qMax(proposed, 0), &ok);
    // Takes the text before the first blank, so "02 东店" gives "02". This holds as long as codes
    // contain no blank.
    return ok ? chosen.section(QLatin1Char(' '), 0, 0) : QString();
}

// Unpacks first, then asks for the store, then loads, because the owners proposed to the user are
// read from the unpacked tables. The load reads the same folder, so nothing may change it in
// between. A branch is not asked and loads under its own code.
void TfrmPOSCom::btnHandLoadClick()
{
    const QString file = mv::askOpenFileName(this, QStringLiteral("打开文件"), QString(), QStringLiteral("*.QRC"));
    if (file.isEmpty())
        return;
    const QString packageFolder = file.left(file.size() - kTransferPackageFile.size() - 1);
    const QString tables = Session->path(ExchangeFile::RecvTables);
    TransferResult unpacked;
    {
        WaitCursor wait;
        unpacked = UnpackTransferPackage(packageFolder, tables);
    }
    // A package that cannot be unpacked has no store room to ask about and nothing to load.
    if (!unpacked.ok) {
        AddLog(line(unpacked.error));
        mv::messageBox(QStringLiteral("手工加载失败\n") + unpacked.error, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
        return;
    }
    QString code = g_sCompanyCode;
    if (!State.isBranch()) {
        // A package made by hand does not say which branch made it: the store room its lines
        // belong to is proposed, the user says, and only a branch of the list other than this
        // office is taken. The load refuses lines of any other store room than the one chosen.
        code = askHandLoadStore(TransferPackageOwners(tables, MainConnection()));
        if (code.isEmpty())
            return;
        bool listed = false;
        // Looks for the code in the list by exact comparison, since the code goes on to the load
        // as it stands.
        for (int i = 0; i < State.Stores.LsdRecordCount(); ++i)
            listed = listed || State.Stores.GetLsdRecord(i)->Ckbm == code;
        if (!listed || code == g_sCompanyCode) {
            AddLog(line(QStringLiteral("分仓库编码") + code + QStringLiteral("不在仓库列表中，不能加载")));
            mv::messageBox(QStringLiteral("手工加载失败"), QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
            return;
        }
    }
    TransferResult r;
    {
        WaitCursor wait;
        r = LoadTransferPackage(code, tables, MainConnection());
        for (const QString &l : r.log)
            AddLog(l);
        // Why the load failed goes to the log, as the exchange's own loads put it there, and
        // which bills a load replaced after it.
        if (const QString error = TransferErrorForLog(r); !error.isEmpty())
            AddLog(line(error));
        if (r.ok && !r.replaced.isEmpty())
            AddLog(line(r.replaced));
    }
    // The box says it too: the bills replaced, or why nothing was loaded.
    const QString more = r.ok ? r.replaced : r.error;
    // The second line is left out when there is nothing to add, as after a load that replaced no
    // bills.
    mv::messageBox((r.ok ? QStringLiteral("加载成功") : QStringLiteral("手工加载失败"))
                       + (more.isEmpty() ? QString() : QLatin1Char('\n') + more),
                   QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
}

void TfrmPOSCom::btncloseClick()
{
    close();
}

// A shortcut found in the table is swallowed here, so the focused control never sees that key; all
// other events go on as usual.
bool TfrmPOSCom::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && RunShortcut(m_keys, static_cast<QKeyEvent *>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

// Covers keys sent to the window itself, which is not among the children that carry the event
// filter.
void TfrmPOSCom::keyPressEvent(QKeyEvent *event)
{
    if (!RunShortcut(m_keys, event))
        QWidget::keyPressEvent(event);
}

// Closes both TCP ends at once. The rest of the clearing up waits for the destructor, which
// follows because the window is set to be deleted on close.
void TfrmPOSCom::closeEvent(QCloseEvent *event)
{
    TcpCloseServer();
    TcpCloseClient();
    event->accept();
}

// m_closed makes a second call harmless and is set before the lines are closed: should closing
// them report the end of a conversation, sendNextStore then starts no further store. The folders
// go only after the lines are closed, so that no running exchange loses its files.
void TfrmPOSCom::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    m_storeQueue.clear();
    Session->closeLines();
    AddLog(line(QStringLiteral("删除临时文件......")));
    Session->removeFolders();
    // The right code is looked up by the window title, so the title set in openComForm has to be
    // one that GetRightCodeByName knows.
    LogFunctionExit(MainConnection(), GetRightCodeByName(MainConnection(), windowTitle()));
}

// ---------------------------------------------------------------------------------------

namespace {

// Without the right nothing is opened or changed. One window serves both commands: while it exists
// it is only shown again, and the entry is logged just when a window is built, to pair with the
// exit logged by FormClose.
void openComForm(const QString &rightCode, bool headOffice)
{
    if (!CheckRight(rightCode))
        return;
    HeadOfficeMode = headOffice;
    if (!frmPOSCom) {
        frmPOSCom = new TfrmPOSCom(HeadOfficeMode);
        frmPOSCom->setWindowTitle(headOffice ? QStringLiteral("总部数据通讯") : QStringLiteral("分仓库数据通讯"));
        LogFunctionEnter(MainConnection(), rightCode);
    }
    ShowWorkWindow(frmPOSCom);
}

} // namespace

void OpenHeadOfficeComForm(const QString &rightCode)
{
    openComForm(rightCode, true);
}

void OpenBranchComForm(const QString &rightCode)
{
    openComForm(rightCode, false);
}

// Ties each opener to a name given as text. Renaming a function does not change its registered
// name, so whoever asks for a window by name depends on these strings.
void RegisterExchangeWindows()
{
    RegisterWindowOpener(QStringLiteral("OpenHeadOfficeComForm"), &OpenHeadOfficeComForm);
    RegisterWindowOpener(QStringLiteral("OpenBranchComForm"), &OpenBranchComForm);
}
