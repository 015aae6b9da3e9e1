/*
 * Carries out the two sides' exchange conversations: action lists from the protocol tables are run
 * here against files, database, TCP channels and modem. A worker thread polls the command channel,
 * turns each word it reacts to into actions and queues them to the session's own thread, waiting
 * until they are done. Reports of the file channel and the modem arrive in handleMessage and start
 * further lists from there. Settings travel in the fixed Setup.Cfg record, a branch's store code
 * in the probe file. A worker must be stopped before the session it points to goes away.
 */
#include "ExchangeSession.h"

#include "DataTransferUnit.h"
#include "FileFault.h"
#include "Gbk.h"
#include "Halden.h"
#include "fun_TellanBinding.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <cmath>

namespace {

// The fields below fill the record without a gap: the last one starts at byte 251 and is 200 wide,
// 251 + 200 = 451. Changing an offset or a width breaks the reading of files written by the other
// side.
constexpr int kSetupCfgSize = 451;
struct CfgField {
    int offset;
    int width;
};
constexpr CfgField kStart{0, 8}, kEnd{8, 8}, kCode{16, 15}, kName{31, 20}, kBusiness{51, 200}, kArchive{251, 200};

// The record must already have its full size, since the bytes are copied in place without a bounds
// check.
void putField(QByteArray &record, CfgField field, const QString &text)
{
    // The width counts GBK bytes, not characters: the 20 bytes of kName hold ten Chinese
    // characters. Longer text is cut, so it cannot run into the next field.
    const QByteArray bytes = mv::toGbk(text).left(field.width);
    std::copy(bytes.begin(), bytes.end(), record.begin() + field.offset);
}

// A field ends at its first zero byte. Text that fills the whole width has no zero behind it and
// is taken up to the width.
QString getField(const QByteArray &record, CfgField field)
{
    QByteArray bytes = record.mid(field.offset, field.width);
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return mv::fromGbk(bytes);
}

QString line(const QString &text)
{
    return ExchangeLogLine(text);
}

} // namespace

// Rounds to the nearest whole percent: 2 of 3 bytes gives 66.67 and so "67%". The calculation in
// double keeps count * 100 from overflowing for large files.
QString TransferPercentText(const QString &prefix, qint64 count, qint64 size)
{
    // An empty file has nothing left to move: it is all there.
    const qint64 percent = size <= 0 ? 100 : qint64(std::llround(double(count) * 100.0 / double(size)));
    return prefix + QString::number(percent) + QLatin1Char('%');
}

QByteArray MakeSetupCfg(const QString &startDate, const QString &endDate, const QString &storeCode, const QString &storeName,
                        const QString &businessList, const QString &archiveList)
{
    // Starting from zeros gives a field shorter than its width its end mark, and leaves an empty
    // value as an empty field.
    QByteArray record(kSetupCfgSize, '\0');
    putField(record, kStart, startDate);
    putField(record, kEnd, endDate);
    putField(record, kCode, storeCode);
    putField(record, kName, storeName);
    putField(record, kBusiness, businessList);
    putField(record, kArchive, archiveList);
    return record;
}

// Accepts data of any length. The store name is in the record but is not handed back.
SetupCfgValues ParseSetupCfg(const QByteArray &data)
{
    QByteArray record = data.left(kSetupCfgSize);
    // Padding a short record lets each field be read at its fixed offset. With 100 bytes of data
    // the business list comes from bytes 51 to 99 and the archive list is empty. The cut above
    // keeps the padding length from going negative.
    record.append(QByteArray(kSetupCfgSize - record.size(), '\0'));
    return {getField(record, kStart), getField(record, kEnd), getField(record, kCode), getField(record, kBusiness),
            getField(record, kArchive)};
}

QByteArray MakeProbe(const QString &storeCode)
{
    return mv::toGbk(QStringLiteral("@") + storeCode + QStringLiteral("@\r\n"));
}

// Takes the first line without its line end and drops one character at each end: "@0012@\r\n"
// becomes "@0012@" and then "0012". The dropped characters are not compared with "@"; a line of
// fewer than two characters gives an empty code.
QString ParseProbe(const QByteArray &content)
{
    QByteArray first = content;
    const qsizetype end = first.indexOf('\n');
    if (end >= 0)
        first.truncate(end);
    if (first.endsWith('\r'))
        first.chop(1);
    const QString text = mv::fromGbk(first);
    return text.size() >= 2 ? text.mid(1, text.size() - 2) : QString();
}

// ---------------------------------------------------------------------------------------

ExchangeSession::ExchangeSession(const QString &role, const QString &folder, QObject *parent)
    : QObject(parent), m_role(role), m_folder(folder)
{
    modemState.role = role;
    // The handle is what the file channel and the modem are given to report to, so it has to exist
    // before a conversation starts.
    m_handle = mv::registerReceiver([this](const mv::WinMessage &m) { handleMessage(m); }, this);
}

ExchangeSession::~ExchangeSession()
{
    // The worker reads members of this session, so it must have finished before they are
    // destroyed.
    stopThreads();
    mv::unregisterReceiver(m_handle);
}

QString ExchangeSession::path(ExchangeFile file) const
{
    const QDir root(m_folder);
    switch (file) {
    case ExchangeFile::None: return QString();
    case ExchangeFile::SetupCfg: return root.filePath(QStringLiteral("Setup.Cfg"));
    case ExchangeFile::Probe: return root.filePath(QStringLiteral("zeb.txt"));
    case ExchangeFile::SendFolder: return root.filePath(QStringLiteral("SendFile"));
    case ExchangeFile::SendTables: return root.filePath(QStringLiteral("SendFile/Tables"));
    case ExchangeFile::Package: return root.filePath(QStringLiteral("SendFile/SendDataFile.QRC"));
    case ExchangeFile::Receive: return root.filePath(QStringLiteral("Receive"));
    case ExchangeFile::RecvFile: return root.filePath(QStringLiteral("RecvFile"));
    case ExchangeFile::RecvTables: return root.filePath(QStringLiteral("RecvFile/Tables"));
    case ExchangeFile::RecvSetupCfg: return root.filePath(QStringLiteral("RecvFile/Setup.Cfg"));
    case ExchangeFile::RecvTablesSetupCfg: return root.filePath(QStringLiteral("RecvFile/Tables/Setup.Cfg"));
    case ExchangeFile::RecvTablesProbe: return root.filePath(QStringLiteral("RecvFile/Tables/zeb.txt"));
    case ExchangeFile::ReceiveSetupCfg: return root.filePath(QStringLiteral("Receive/Setup.Cfg"));
    case ExchangeFile::ProbeInbox: return root.filePath(QStringLiteral("ProbeInbox"));
    case ExchangeFile::ProbeInboxFile: return root.filePath(QStringLiteral("ProbeInbox/zeb.txt"));
    case ExchangeFile::SendTablesSetupCfg: return root.filePath(QStringLiteral("SendFile/Tables/Setup.Cfg"));
    case ExchangeFile::SendTablesProbe: return root.filePath(QStringLiteral("SendFile/Tables/zeb.txt"));
    }
    // Reached only by a value outside the enumeration. Leaving out a default case lets the
    // compiler warn when a new ExchangeFile has no path.
    return QString();
}

void ExchangeSession::makeFolders()
{
    for (ExchangeFile f : {ExchangeFile::SendFolder, ExchangeFile::RecvFile, ExchangeFile::SendTables, ExchangeFile::RecvTables,
                           ExchangeFile::Receive, ExchangeFile::ProbeInbox})
        QDir().mkpath(path(f));
    // An index left from an earlier exchange would otherwise lie among the tables of the next
    // package.
    QFile::remove(QDir(path(ExchangeFile::RecvTables)).filePath(kTransferIndexFile));
}

// Clears the working folders and the branch's unsent probe. The Tables folders go before the
// folders that contain them; Setup.Cfg in the program's data folder stays.
void ExchangeSession::removeFolders()
{
    for (ExchangeFile f : {ExchangeFile::RecvTables, ExchangeFile::SendTables, ExchangeFile::SendFolder, ExchangeFile::RecvFile,
                           ExchangeFile::Receive, ExchangeFile::ProbeInbox})
        DeleteFolderTree(path(f));
    QFile::remove(path(ExchangeFile::Probe));
}

// Building or loading a package comes through here, so a session without a database can still talk
// and fails with DbError only when it needs the tables.
mv::Connection &ExchangeSession::conn() const
{
    if (!connection)
        throw mv::DbError(QStringLiteral("数据库未连接"));
    return *connection;
}

mv::HaldenModem &ExchangeSession::theModem() const
{
    return modem ? *modem : mv::HaldenModem::instance();
}

// Returns the failure text of the save, empty when the file was written. Without a store, the code
// and name fields stay empty.
QString ExchangeSession::writeSetupCfg(const TLsdRecord *store)
{
    const QByteArray record = MakeSetupCfg(ExchangeStartDate, ExchangeEndDate, store ? store->Ckbm : QString(),
                                           store ? store->Ckmc : QString(), BusinessTableList, ArchiveTableList);
    return mv::saveWholeFile(path(ExchangeFile::SetupCfg), record);
}

// Turns the failure text of a save into the true or false that runOne returns, logging the text on
// the way.
bool ExchangeSession::writtenOrSaid(const QString &failure)
{
    if (!failure.isEmpty())
        emit logLine(line(failure));
    return failure.isEmpty();
}

// When the file cannot be opened, the dates, lists and peer code keep their earlier values,
// because nothing is assigned before that point.
bool ExchangeSession::readSetupCfg(const QString &cfgPath)
{
    QFile file(cfgPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const SetupCfgValues v = ParseSetupCfg(file.read(kSetupCfgSize));
    ExchangeStartDate = v.startDate;
    ExchangeEndDate = v.endDate;
    ArchiveTableList = v.archiveList;
    BusinessTableList = v.businessList;
    PeerStoreCode = v.storeCode;
    return true;
}

// Checks whose package this is, unpacks it unless that was done before, and loads it into the
// database. False means nothing was loaded or the load failed; on success m_replacedWords holds
// what the load reports as replaced.
bool ExchangeSession::loadReceivedPackage(bool unpacked, bool checkStoreCode)
{
    emit logLine(QString());
    if (!isHeadOffice() && checkStoreCode && PeerStoreCode != ownStoreCode) {
        emit logLine(line(QStringLiteral("总部传送的仓库编码与本仓库编码不匹配，不能加载")));
        return false;
    }
    if (!unpacked) {
        if (!QFileInfo::exists(QDir(path(ExchangeFile::Receive)).filePath(kTransferPackageFile)))
            return false;
        const TransferResult r = UnpackTransferPackage(path(ExchangeFile::Receive), path(ExchangeFile::RecvTables));
        for (const QString &l : r.log)
            emit logLine(l);
    }
    // The code names the store whose data the package carries. A branch uses its own; a head
    // office uses the probe's code when it answered and the code from Setup.Cfg when it started
    // the conversation.
    QString code = ownStoreCode;
    if (isHeadOffice()) {
        code = answerMode ? probeStoreCode : PeerStoreCode;
        // The package replaces the bill rows of the store it names: only a branch of the list,
        // never the head office's own rows.
        bool listed = false;
        // Without a store list the loop does not run, the code counts as unlisted and the head
        // office refuses the package.
        for (int i = 0; stores && i < stores->LsdRecordCount(); ++i)
            listed = listed || stores->GetLsdRecord(i)->Ckbm == code;
        if (code.isEmpty() || code == ownStoreCode || !listed) {
            emit logLine(line(QStringLiteral("分仓库编码") + code + QStringLiteral("不在仓库列表中，不能加载")));
            return false;
        }
    }
    const TransferResult r = LoadTransferPackage(code, path(ExchangeFile::RecvTables), conn());
    for (const QString &l : r.log)
        emit logLine(l);
    if (const QString error = TransferErrorForLog(r); !error.isEmpty())
        emit logLine(line(error));
    m_replacedWords = r.ok ? r.replaced : QString();
    return r.ok;
}

void ExchangeSession::endConversation()
{
    // Cleared before the signal, so a slot that asks whether a conversation is running, or starts
    // the next one, finds the finished state.
    conversationRunning = false;
    emit conversationEnded(exchangeDone);
}

// Runs the list in order until an action fails; the failed action's onFailure list then replaces
// the rest. done receives whether an End was among the actions run. The list is taken by value, so
// it stays unchanged while actions emit signals.
void ExchangeSession::runActions(ExchangeActions actions, std::function<void(bool)> done)
{
    bool ended = false;
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const ExchangeAction &a = actions[i];
        if (a.kind == ExchangeAction::Delay) {
            // The rest of the list and done move into the timer, so a worker waiting for done
            // stays blocked through the pause as well. With this as context, the timer does not
            // fire once the session is destroyed.
            ExchangeActions rest = actions.mid(i + 1);
            QTimer::singleShot(a.state, this, [this, rest, done] { runActions(rest, done); });
            return;
        }
        if (!runOne(a, ended)) {
            bool failureEnded = false;
            // Results of the failure actions are ignored: each of them is run, and an onFailure
            // list of their own is not looked at.
            for (const ExchangeAction &f : a.onFailure)
                runOne(f, failureEnded);
            ended = ended || failureEnded;
            break;
        }
    }
    if (done)
        done(ended);
}

// Returns false only where the rest of the list must not run: a receive, send or build that did
// not succeed, or a file that was not written whole. ended is set by End alone and otherwise left
// as it was.
bool ExchangeSession::runOne(const ExchangeAction &a, bool &ended)
{
    using A = ExchangeAction;
    switch (a.kind) {
    case A::Log: emit logLine(a.text); return true;
    case A::SendWord:
        m_currentChannel = a.channel;
        TcpSendX(a.channel, a.text);
        return true;
    case A::StartReceive:
        TcpCloseServer();
        // Set before the receive starts, because the completion report looks up its reaction by
        // this state and may follow at once.
        receiveState.store(a.state);
        return TcpRecvData(m_handle, kExchangeFilePort, path(a.file)) == 0;
    case A::SendFile:
        TcpCloseClient();
        return TcpSendData(m_handle, kExchangeFilePort, a.toLinkPeer ? linkPeerAddress : PeerAddress, path(a.file)) == 0;
    case A::Build: {
        const QString list = a.text == QLatin1String("archive") ? ArchiveTableList : BusinessTableList;
        // A branch sends its own store room's lines and totals: all the head office takes of it.
        const TransferResult r = BuildTransferPackage(ExchangeStartDate, ExchangeEndDate, list, path(ExchangeFile::SendTables),
                                                      path(ExchangeFile::SendFolder), conn(), isHeadOffice() ? QString() : ownStoreCode);
        for (const QString &l : r.log)
            emit logLine(l);
        if (!r.ok && !r.error.isEmpty())
            emit logLine(line(r.error));
        return r.ok;
    }
    case A::Unpack: {
        const TransferResult r = UnpackTransferPackage(path(ExchangeFile::Receive), path(ExchangeFile::RecvTables));
        for (const QString &l : r.log)
            emit logLine(l);
        return true;
    }
    case A::ReadSetupCfg: readSetupCfg(path(a.file)); return true;
    // A file of the package that is not written whole stops the conversation, saying why:
    // the peer would otherwise take the old one, or none, for it.
    case A::CopySetupCfg: {
        QFile cfg(path(ExchangeFile::SetupCfg));
        const QByteArray record = cfg.open(QIODevice::ReadOnly) ? cfg.readAll() : QByteArray();
        // The file's error state covers both a failed open and a read that broke off; an empty
        // record alone would not tell them from an empty file.
        if (cfg.error() != QFileDevice::NoError) {
            emit logLine(line(QStringLiteral("无法读取文件“%1”").arg(QDir::toNativeSeparators(cfg.fileName()))));
            return false;
        }
        return writtenOrSaid(mv::saveWholeFile(path(a.file), record));
    }
    case A::WriteProbe: return writtenOrSaid(mv::saveWholeFile(path(a.file), MakeProbe(ownStoreCode)));
    case A::ReadProbe: {
        QFile probe(path(a.file));
        // An unreadable probe clears the code instead of keeping the one of an earlier branch; an
        // answering head office then refuses to load, since it rejects an empty code.
        probeStoreCode = probe.open(QIODevice::ReadOnly) ? ParseProbe(probe.readAll()) : QString();
        return true;
    }
    case A::Load: {
        // For this mismatch loadReceivedPackage has already logged the reason, so the general
        // failure line is left out below.
        const bool mismatch = !isHeadOffice() && a.checkStoreCode && PeerStoreCode != ownStoreCode;
        // The load can return early without touching these words, so those of an earlier package
        // are cleared first.
        m_replacedWords.clear();
        const bool ok = loadReceivedPackage(a.unpacked, a.checkStoreCode);
        if (!mismatch)
            emit logLine(line(ok ? QStringLiteral("文件加载完毕") : QStringLiteral("文件加载失败")));
        // Which of this side's bills the package replaced, after the words of the load.
        if (ok && !m_replacedWords.isEmpty())
            emit logLine(line(m_replacedWords));
        if (ok && a.setDone)
            exchangeDone = true;
        // A failed load does not stop the list, so the closing actions behind it still run. Only
        // exchangeDone depends on the result.
        return true;
    }
    case A::SetReceiveState: receiveState.store(a.state); return true;
    case A::CloseServer: TcpCloseServer(); return true;
    case A::CloseClient: TcpCloseClient(); return true;
    case A::EnableAnswer: emit answerEnabled(); return true;
    case A::SetDone: exchangeDone = true; return true;
    case A::ModemSendFile: theModem().newSendFile(path(a.file), 0); return true;
    case A::ModemDisconnect: theModem().Disconnect(); return true;
    case A::ModemDial:
        m_modemUsed = true;
        theModem().setReceiveFolder(path(ExchangeFile::Receive));
        theModem().newDial(PeerPhone, 0, m_handle);
        return true;
    case A::Light: emit lightChanged(a.state != 0); return true;
    case A::Panel: emit panelText(a.state, a.text); return true;
    case A::SetPackageSent: modemState.packageSent = true; return true;
    case A::SetModemStep: modemState.modemStep = a.state; return true;
    // runActions handles a Delay in the main list itself. One inside an onFailure list gets here
    // and passes without a pause.
    case A::Delay: return true;
    case A::End:
        ended = true;
        endConversation();
        return true;
    }
    return true;
}

// Receives the reports of the file channel under message 1335, told apart by wParam, and those of
// the modem under 2036 to 2043, both ends included.
void ExchangeSession::handleMessage(const mv::WinMessage &m)
{
    if (m.msg == 1335) {
        // Any report of the file channel counts as a sign of life, so a long transfer without
        // command words does not run into the worker's silence limit.
        activity.fetch_add(1);
        switch (m.wParam) {
        // The size is reported apart from the progress and kept, because the later progress
        // reports carry only the byte count.
        case 1: receiveSize = m.lParam; break;
        case 2: emit panelText(1, TransferPercentText(QStringLiteral("已接收 "), m.lParam, receiveSize)); break;
        case 3: runActions(ExchangeCompletion(m_role, answerMode, receiveState.load())); break;
        case 4: linkPeerAddress = m.text; break;
        case 5: sendSize = m.lParam; break;
        case 6: emit panelText(1, TransferPercentText(QStringLiteral("已发送 "), m.lParam, sendSize)); break;
        case 7: TcpCloseClient(); break;
        case 8:
            // The file channel gave up: the conversation cannot go on, so both sides are told
            // to end it rather than wait for a file that will never come.
            if (m_thread && m_thread->isRunning()) {
                emit logLine(line(m.text));
                TcpSendX(ThreadChannel(m_thread->kind()), QStringLiteral("ERROR@"));
            }
            break;
        default: break;
        }
        return;
    }
    if (m.msg >= 2036 && m.msg <= 2043) {
        // The reaction depends on role and mode, so both are refreshed from the session before
        // each report is handled.
        modemState.role = m_role;
        modemState.answerMode = answerMode;
        runActions(ModemReact(modemState, m.msg, m.text));
    }
}

// ---------------------------------------------------------------------------------------
// Threads.

struct ExchangeThreadLink {
    // Set from outside the worker. It ends the polling loop and the wait in handOver, and makes a
    // queued list that has not begun return without running.
    std::atomic<bool> stop{false};
    // True from the queuing of a list until its last action has run, delays included.
    std::atomic<bool> busy{false};
    // Set once a list handed over by the worker contained End; it is not reset, since a worker
    // serves one conversation.
    std::atomic<bool> ended{false};
};

ExchangeThread::ExchangeThread(ExchangeSession *session, ExchangeThreadKind kind, int silenceLimitMs)
    : m_session(session), m_kind(kind), m_silenceLimitMs(silenceLimitMs), m_link(std::make_shared<ExchangeThreadLink>())
{
}

ExchangeThread::~ExchangeThread()
{
    requestStop();
    wait();
}

void ExchangeThread::requestStop()
{
    m_link->stop.store(true);
}

// Runs the actions in the session's thread and waits for them here. Returns false when the worker
// should finish, because the conversation ended or a stop was requested.
bool ExchangeThread::handOver(ExchangeActions actions)
{
    // The queued call holds its own reference, so the flags outlive a worker that is deleted
    // before the call is delivered.
    std::shared_ptr<ExchangeThreadLink> link = m_link;
    // Must be set before queuing: set later, it could overwrite the false of a list that has
    // already finished, and the wait below would not end.
    link->busy.store(true);
    ExchangeSession *session = m_session;
    QMetaObject::invokeMethod(
        session,
        [session, link, actions] {
            if (link->stop.load()) {
                link->busy.store(false);
                return;
            }
            session->runActions(actions, [link](bool ended) {
                if (ended)
                    link->ended.store(true);
                link->busy.store(false);
            });
        },
        Qt::QueuedConnection);
    // The wait also watches stop, because stopThreads blocks the session's thread until the worker
    // ends. A blocking connection would deadlock there, each thread waiting for the other.
    while (link->busy.load() && !link->stop.load())
        QThread::msleep(1);
    return !link->ended.load() && !link->stop.load();
}

void ExchangeThread::run()
{
    const int channel = ThreadChannel(m_kind);
    // The starting side expects a reply, so its silence limit counts from the beginning. An
    // answering side may wait without limit until the first word it reacts to.
    bool started = !IsAnsweringThread(m_kind);
    if (!handOver(ExchangeOpening(m_kind)))
        return;
    QElapsedTimer quiet;
    quiet.start();
    // Only a change of the counter matters, not its value: the session's thread adds to it and the
    // worker restarts its clock when it differs from the last one seen.
    quint64 seen = m_session->activity.load();
    while (!m_link->stop.load()) {
        const quint64 now = m_session->activity.load();
        if (now != seen) {
            seen = now;
            quiet.restart();
        }
        const QString text = TcpRecvX(channel);
        // A word without a reaction gives an empty list and is treated like no word at all, so it
        // does not extend the silence limit.
        ExchangeActions actions = text.isEmpty() ? ExchangeActions() : ExchangeReact(m_kind, text);
        if (!actions.isEmpty()) {
            started = true;
            quiet.restart();
            if (!handOver(actions))
                return;
            continue;
        }
        if (started && quiet.elapsed() > m_silenceLimitMs) {
            // The other side has gone quiet in the middle of a conversation: end it here
            // rather than wait for ever, and tell the other side in case it is still there.
            const ExchangeActions silence = ExchangeSilence(m_kind);
            handOver(silence);
            return;
        }
        // Polling without a fixed pause, but without holding a core for the whole wait.
        QThread::usleep(500);
    }
}

// Opens the command connection only. The conversation starts with tcpBegin, which does not check
// the connection itself, so it belongs after a true result here.
bool ExchangeSession::tcpConnect()
{
    if (TcpConnectX(kExchangeCommandPort, PeerAddress) != 0) {
        emit logLine(line(QStringLiteral("连接不成功")));
        return false;
    }
    emit lightChanged(true);
    emit panelText(3, QStringLiteral(" 连接成功"));
    return true;
}

void ExchangeSession::tcpBegin(ExchangeThreadKind kind)
{
    emit logLine(line(QStringLiteral("连接成功,开始通讯")));
    startThread(kind);
}

bool ExchangeSession::tcpAnswer()
{
    // An earlier command connection or listener is closed first, so the port can be listened on
    // again.
    TcpCloseSX();
    if (TcpListenX(kExchangeCommandPort) != 0) {
        emit logLine(line(QStringLiteral("应答失败！请重新应答")));
        return false;
    }
    emit logLine(line(QStringLiteral("应答成功，等待数据通讯......")));
    emit lightChanged(true);
    emit panelText(3, QStringLiteral(" 连接..."));
    if (isHeadOffice()) {
        // A branch would be sent the settings of an earlier exchange, or none.
        if (const QString failure = writeSetupCfg(nullptr); !failure.isEmpty()) {
            TcpCloseSX();
            emit logLine(line(failure));
            emit lightChanged(false);
            return false;
        }
    }
    // Started last, after the head office's Setup.Cfg is written, because the conversation may
    // send that file as soon as a branch calls.
    startThread(isHeadOffice() ? ExchangeThreadKind::ZDAnswer : ExchangeThreadKind::FDAnswer);
    return true;
}

void ExchangeSession::startThread(ExchangeThreadKind kind)
{
    // There is one worker at a time. The old one has to be gone before the state below is set for
    // the new conversation.
    stopThreads();
    receiveState.store(0);
    // Later decisions rest on this flag, such as the completion step and which store code a head
    // office loads under.
    answerMode = IsAnsweringThread(kind);
    conversationRunning = true;
    m_currentChannel = ThreadChannel(kind);
    m_thread = std::make_unique<ExchangeThread>(this, kind, silenceLimitMs);
    m_thread->start();
}

void ExchangeSession::stopThreads()
{
    if (!m_thread)
        return;
    // A worker that finished by itself is still held here, so the closing message appears only
    // when there is something to wait for.
    if (m_thread->isRunning())
        emit logLine(line(QStringLiteral("正在关闭相关程序，请稍候......")));
    m_thread->requestStop();
    // Blocks the session's thread until the worker has left its loop; the stop flag set just
    // before also releases one that is waiting in handOver.
    m_thread->wait();
    m_thread.reset();
}

void ExchangeSession::closeLines()
{
    TcpCloseServer();
    TcpCloseClient();
    stopThreads();
    // The modem is touched only if this session used it, so closing a pure TCP exchange neither
    // hangs up nor asks for the shared modem instance.
    if (m_modemUsed)
        theModem().Disconnect();
    m_modemUsed = false;
}

bool ExchangeSession::threadRunning() const
{
    return m_thread && m_thread->isRunning();
}

// ---------------------------------------------------------------------------------------
// Modem.

void ExchangeSession::modemAnswer()
{
    answerMode = true;
    modemState.answerMode = true;
    modemState.packageSent = false;
    modemState.modemStep = 1;
    modemState.talkState = 1;
    conversationRunning = true;
    m_modemUsed = true;
    theModem().setReceiveFolder(path(ExchangeFile::Receive));
    theModem().newAnswer(0, m_handle);
    emit logLine(line(QStringLiteral("应答成功，等待接收数据......")));
}

void ExchangeSession::modemBranchDial()
{
    answerMode = false;
    modemState.answerMode = false;
    modemState.modemStep = 1;
    modemState.talkState = 1;
    conversationRunning = true;
    m_modemUsed = true;
    theModem().setReceiveFolder(path(ExchangeFile::Receive));
    theModem().newDial(PeerPhone, 0, m_handle);
}

void ExchangeSession::modemHeadOfficeStart(bool allStores)
{
    answerMode = false;
    modemState.answerMode = false;
    modemState.allStores = allStores;
    modemState.talkState = 1;
    conversationRunning = true;
    runActions(ModemHeadOfficeStart(allStores));
}
