/*
 * Decides what each side of an exchange does next and returns it as a list of actions in running
 * order; nothing here touches a socket, modem or file. Over TCP, ExchangeOpening gives the
 * caller's first steps, ExchangeReact answers each word of the peer, and ExchangeCompletion tells
 * the peer that a file has arrived, which draws its next word. Over a modem no words travel:
 * ModemReact moves on with each message number and the ModemState handed in. That state is the
 * only data changed here.
 */
#include "ExchangeProtocol.h"

using A = ExchangeAction;
using F = ExchangeFile;

// onFailure is compared too, so equality runs down through the nested lists. A field added to
// ExchangeAction must be added here, or actions that differ in it count as equal.
bool ExchangeAction::operator==(const ExchangeAction &o) const
{
    return kind == o.kind && text == o.text && file == o.file && state == o.state && channel == o.channel && toLinkPeer == o.toLinkPeer
           && unpacked == o.unpacked && checkStoreCode == o.checkStoreCode && setDone == o.setDone && onFailure == o.onFailure;
}

QString ExchangeLogLine(const QString &text)
{
    return QStringLiteral("============== ") + text;
}

namespace {

A make(A::Kind kind)
{
    A a;
    a.kind = kind;
    return a;
}

A log(const QString &text)
{
    A a = make(A::Log);
    a.text = ExchangeLogLine(text);
    return a;
}

// The word must carry its closing "@": ExchangeCommandWord finds no command in a text without one,
// so the peer would not react.
A word(const char *w, int channel)
{
    A a = make(A::SendWord);
    a.text = QString::fromLatin1(w);
    a.channel = channel;
    return a;
}

A withFile(A::Kind kind, F file)
{
    A a = make(kind);
    a.file = file;
    return a;
}

// What state means depends on the kind: the panel number for Panel, on or off for Light, the new
// step for SetModemStep.
A withState(A::Kind kind, int state)
{
    A a = make(kind);
    a.state = state;
    return a;
}

// A receive or send that cannot be started answers "ERROR@"; the peer's answer then ends
// both sides.
A receive(F folder, int state, int channel)
{
    // state is the number ExchangeCompletion later tests to choose the answer, so both must change
    // together. The lists put this action before the word that makes the peer send, so the receive
    // is started before data can come.
    A a = withFile(A::StartReceive, folder);
    a.state = state;
    a.channel = channel;
    a.onFailure = {word("ERROR@", channel)};
    return a;
}

// The answering threads pass true for toLinkPeer, the calling threads false.
A send(F file, bool toLinkPeer, int channel)
{
    A a = withFile(A::SendFile, file);
    a.toLinkPeer = toLinkPeer;
    a.channel = channel;
    a.onFailure = {word("ERROR@", channel)};
    return a;
}

A build(const char *list, ExchangeActions onFailure)
{
    A a = make(A::Build);
    a.text = QString::fromLatin1(list);
    a.onFailure = std::move(onFailure);
    return a;
}

A buildTcp(const char *list, const QString &failLine, int channel)
{
    return build(list, {log(failLine), word("ERROR@", channel)});
}

// A file of the package not written (the step logs why): the TCP peer is answered "ERROR@",
// which ends both sides; a modem side gives up as its packing does.
A writeFile(A::Kind kind, F file, ExchangeActions onFailure)
{
    A a = withFile(kind, file);
    a.onFailure = std::move(onFailure);
    return a;
}

A load(bool unpacked, bool checkStoreCode = false, bool setDone = false)
{
    A a = make(A::Load);
    a.unpacked = unpacked;
    a.checkStoreCode = checkStoreCode;
    a.setDone = setDone;
    return a;
}

A panel(int number, const QString &text)
{
    A a = withState(A::Panel, number);
    a.text = text;
    return a;
}

// The word goes back before End because a side whose own step failed has only sent "ERROR@" and
// still runs; this reply is what ends it. End on both sides keeps the two from answering each
// other for ever.
ExchangeActions errorAnswer(ExchangeThreadKind kind)
{
    const int ch = ThreadChannel(kind);
    ExchangeActions list{word("ERROR@", ch), log(QStringLiteral("产生错误"))};
    if (IsAnsweringThread(kind))
        list << make(A::EnableAnswer);
    list << make(A::End);
    return list;
}

// The branch calls and the head office answers in reactZDAnswer. The words run ZD_RECVTEST,
// FD_SENDTEST, ZD_RECVTESTOK, ZD_SENDCFG, FD_RECVCFGOK, FD_DOWN, ZD_RECV, FD_SEND, ZD_RECVOK,
// ZD_DOWN, FD_RECV, ZD_SEND, FD_RECVOK, FD_LOAD. The prefix names the side in whose table the word
// is looked up only in part: ZD_RECVTESTOK, ZD_RECVOK and the FD_..OK words report a finished
// receive to the other side.
ExchangeActions reactFDSend(const QString &w)
{
    const int ch = 1;
    if (w == QLatin1String("FD_SENDTEST"))
        return {log(QStringLiteral("尝试发送")), send(F::Probe, false, ch)};
    if (w == QLatin1String("ZD_RECVTESTOK"))
        return {log(QStringLiteral("接收CFG文件")), receive(F::RecvFile, 1, ch), word("ZD_SENDCFG@", ch)};
    if (w == QLatin1String("FD_DOWN"))
        return {withFile(A::ReadSetupCfg, F::RecvSetupCfg), log(QStringLiteral("数据下载打包")),
                buildTcp("business", QStringLiteral("数据下载失败"), ch), word("ZD_RECV@", ch)};
    if (w == QLatin1String("FD_SEND"))
        return {log(QStringLiteral("发送文件")), send(F::Package, false, ch)};
    if (w == QLatin1String("ZD_RECVOK"))
        return {word("ZD_DOWN@", ch)};
    if (w == QLatin1String("FD_RECV"))
        return {log(QStringLiteral("接收文件")), receive(F::Receive, 2, ch), word("ZD_SEND@", ch)};
    if (w == QLatin1String("FD_LOAD"))
        return {log(QStringLiteral("加载数据")), load(false), make(A::End)};
    return {};
}

ExchangeActions reactZDAnswer(const QString &w)
{
    const int ch = 0;
    if (w == QLatin1String("ZD_RECVTEST"))
        return {log(QStringLiteral("尝试接收，获取对方IP地址")), receive(F::ProbeInbox, 1, ch), word("FD_SENDTEST@", ch)};
    if (w == QLatin1String("ZD_SENDCFG"))
        return {log(QStringLiteral("发送CFG文件")), send(F::SetupCfg, true, ch)};
    if (w == QLatin1String("FD_RECVCFGOK"))
        return {word("FD_DOWN@", ch)};
    if (w == QLatin1String("ZD_RECV"))
        return {log(QStringLiteral("接收文件")), receive(F::Receive, 2, ch), word("FD_SEND@", ch)};
    if (w == QLatin1String("ZD_DOWN"))
        return {log(QStringLiteral("数据下载打包")), buildTcp("archive", QStringLiteral("数据打包失败"), ch), word("FD_RECV@", ch)};
    if (w == QLatin1String("ZD_SEND"))
        return {log(QStringLiteral("发送文件")), send(F::Package, true, ch)};
    // FD_LOAD goes out before the own load, so the branch need not wait for it; neither side
    // learns here whether the other's load succeeded.
    if (w == QLatin1String("FD_RECVOK"))
        return {word("FD_LOAD@", ch), log(QStringLiteral("加载数据")), load(false), make(A::EnableAnswer), make(A::End)};
    return {};
}

// The head office calls and the branch answers in reactFDAnswer: FD_RECV, ZD_SEND, FD_RECVOK,
// FD_DOWN, ZD_RECV, FD_SEND, ZD_RECVOK, ZD_LOAD. The archives go down first, then the branch's
// business package comes up.
ExchangeActions reactZDSend(const QString &w)
{
    const int ch = 1;
    if (w == QLatin1String("ZD_SEND"))
        return {log(QStringLiteral("发送文件")), send(F::Package, false, ch)};
    if (w == QLatin1String("FD_RECVOK"))
        return {word("FD_DOWN@", ch)};
    if (w == QLatin1String("ZD_RECV"))
        return {log(QStringLiteral("正在接收文件......")), receive(F::Receive, 1, ch), word("FD_SEND@", ch)};
    if (w == QLatin1String("ZD_LOAD"))
        return {log(QStringLiteral("加载文件")), load(false, false, true), make(A::End)};
    return {};
}

ExchangeActions reactFDAnswer(const QString &w)
{
    const int ch = 0;
    if (w == QLatin1String("FD_RECV"))
        return {log(QStringLiteral("正在接收文件......")), receive(F::Receive, 1, ch), word("ZD_SEND@", ch)};
    if (w == QLatin1String("FD_DOWN"))
        return {log(QStringLiteral("正在解包")),
                make(A::Unpack),
                withFile(A::ReadSetupCfg, F::RecvTablesSetupCfg),
                log(QStringLiteral("数据下载打包")),
                buildTcp("business", QStringLiteral("数据打包失败"), ch),
                word("ZD_RECV@", ch)};
    if (w == QLatin1String("FD_SEND"))
        return {log(QStringLiteral("发送文件")), send(F::Package, true, ch)};
    // The package was already unpacked at FD_DOWN, hence unpacked is true.
    if (w == QLatin1String("ZD_RECVOK"))
        return {word("ZD_LOAD@", ch), log(QStringLiteral("加载数据")), load(true, true), make(A::EnableAnswer), make(A::End)};
    return {};
}

} // namespace

bool IsAnsweringThread(ExchangeThreadKind kind)
{
    return kind == ExchangeThreadKind::ZDAnswer || kind == ExchangeThreadKind::FDAnswer;
}

// The reaction tables, ExchangeOpening and ExchangeCompletion write these numbers out themselves,
// so a change here must be made there as well.
int ThreadChannel(ExchangeThreadKind kind)
{
    return IsAnsweringThread(kind) ? 0 : 1;
}

// "FD_DOWN@" gives "FD_DOWN", and whatever follows the first "@" is dropped. A lone "@" gives an
// empty word, which no table knows, so it too leads to no action.
std::optional<QString> ExchangeCommandWord(const QString &text)
{
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    if (at < 0)
        return std::nullopt;
    return text.left(at);
}

ExchangeActions ExchangeOpening(ExchangeThreadKind kind)
{
    switch (kind) {
    case ExchangeThreadKind::FDSend: return {writeFile(A::WriteProbe, F::Probe, {word("ERROR@", 1)}), word("ZD_RECVTEST@", 1)};
    case ExchangeThreadKind::ZDSend:
        return {withFile(A::ReadSetupCfg, F::SetupCfg), writeFile(A::CopySetupCfg, F::SendTablesSetupCfg, {word("ERROR@", 1)}),
                log(QStringLiteral("下载打包")), buildTcp("archive", QStringLiteral("数据打包失败"), 1), word("FD_RECV@", 1)};
    default: return {};
    }
}

ExchangeActions ExchangeReact(ExchangeThreadKind kind, const QString &commandText)
{
    const std::optional<QString> w = ExchangeCommandWord(commandText);
    if (!w)
        return {};
    if (*w == QLatin1String("ERROR"))
        return errorAnswer(kind);
    switch (kind) {
    case ExchangeThreadKind::FDSend: return reactFDSend(*w);
    case ExchangeThreadKind::ZDAnswer: return reactZDAnswer(*w);
    case ExchangeThreadKind::ZDSend: return reactZDSend(*w);
    case ExchangeThreadKind::FDAnswer: return reactFDAnswer(*w);
    }
    return {};
}

ExchangeActions ExchangeSilence(ExchangeThreadKind kind)
{
    // End here rather than wait for ever, and tell the other side in case it is still there.
    ExchangeActions list{log(QStringLiteral("对方长时间没有应答，通讯结束")), word("ERROR@", ThreadChannel(kind))};
    if (IsAnsweringThread(kind))
        list << make(A::EnableAnswer);
    list << make(A::End);
    return list;
}

// The same receiveState means different files on different sides: 1 is the probe at an answering
// head office, the Setup.Cfg at a calling branch, and the package on the other two; 2 is the
// package where a first file came before it. The reset to 0 keeps one finished receive from being
// reported twice, as 0 matches no case.
ExchangeActions ExchangeCompletion(const QString &role, bool answerMode, int receiveState)
{
    const bool headOffice = role == QLatin1String("0");
    const A reset = withState(A::SetReceiveState, 0);
    if (headOffice && !answerMode && receiveState == 1)
        return {word("ZD_RECVOK@", 1), reset};
    if (!headOffice && answerMode && receiveState == 1)
        return {log(QStringLiteral("分仓库接收完毕")), word("FD_RECVOK@", 0), reset};
    if (headOffice && answerMode && receiveState == 1)
        return {word("ZD_RECVTESTOK@", 0), reset, make(A::CloseServer), withFile(A::ReadProbe, F::ProbeInboxFile)};
    if (headOffice && answerMode && receiveState == 2)
        return {word("ZD_RECVOK@", 0), reset};
    if (!headOffice && !answerMode && receiveState == 1)
        return {word("FD_RECVCFGOK@", 1), reset, log(QStringLiteral("分仓库接收CFG文件完毕"))};
    if (!headOffice && !answerMode && receiveState == 2)
        return {word("FD_RECVOK@", 1), reset};
    return {};
}

// Packing comes before dialling, so the failure lists need only End; once the line is up, hangUp
// is used instead.
ExchangeActions ModemHeadOfficeStart(bool allStores)
{
    return {log(allStores ? QStringLiteral("下载打包数据") : QStringLiteral("数据下载打包")),
            writeFile(A::CopySetupCfg, F::SendTablesSetupCfg, {make(A::End)}),
            build("archive", {log(QStringLiteral("数据打包失败")), make(A::End)}), log(QStringLiteral("开始拨号......")),
            make(A::ModemDial)};
}

namespace {

ExchangeActions hangUp(std::initializer_list<const char *> lines)
{
    ExchangeActions list;
    for (const char *line : lines)
        list << log(QString::fromUtf8(line));
    list << make(A::ModemDisconnect) << withState(A::Light, 0) << make(A::End);
    return list;
}

} // namespace

// talkState is changed here at once, but modemStep and packageSent change only when the caller
// carries out SetModemStep and SetPackageSent. Skipping those actions would leave the next message
// in the wrong branch.
ExchangeActions ModemReact(ModemState &s, unsigned message, const QString &text)
{
    const bool headOffice = s.role == QLatin1String("0");
    switch (message) {
    case 2036: return {panel(1, text)};
    case 2037: {
        ExchangeActions list{withState(A::Light, 1), panel(3, QStringLiteral(" 连接成功"))};
        if (headOffice && s.answerMode)
            list << log(QStringLiteral("发送CFG文件")) << withFile(A::ModemSendFile, F::SetupCfg);
        else if (headOffice)
            list << log(QStringLiteral("发送文件")) << withFile(A::ModemSendFile, F::Package);
        return list;
    }
    // Logs once per transfer: the first message moves talkState from 1 to 2, later ones return
    // nothing until 2041 or 2042 sets it back to 1.
    case 2039:
        if (s.talkState != 1)
            return {};
        s.talkState = 2;
        return {log(QStringLiteral("数据通讯中......"))};
    case 2043:
        return {make(A::ModemDisconnect), withState(A::Light, 0), panel(3, QStringLiteral(" 连接断开")), log(QStringLiteral("通讯中断")),
                make(A::End)};
    case 2041: {
        s.talkState = 1;
        ExchangeActions list{log(QStringLiteral("数据接收完毕"))};
        const A sendPackage = withFile(A::ModemSendFile, F::Package);
        if (headOffice && s.answerMode) {
            list << log(QStringLiteral("数据下载打包")) << make(A::Unpack) << withFile(A::ReadProbe, F::RecvTablesProbe)
                 << build("archive", hangUp({"数据打包失败", "断开连接重新通讯"})) << log(QStringLiteral("发送文件")) << sendPackage
                 << make(A::SetPackageSent);
        } else if (headOffice) {
            // With one line hangUp gives four actions: log, disconnect, light, End. mid(0, 3)
            // drops the End so that the load still runs; a second line would make it cut off the
            // light as well.
            list << make(A::SetDone) << hangUp({"通讯完毕，拆除连接"}).mid(0, 3) << log(QStringLiteral("加载数据")) << load(false)
                 << make(A::End);
        } else if (s.answerMode) {
            list << log(QStringLiteral("正在解包")) << make(A::Unpack) << withFile(A::ReadSetupCfg, F::RecvTablesSetupCfg)
                 << log(QStringLiteral("数据下载打包"))
                 << build("business", hangUp({"没有数据打包或打包失败，请检查", "通讯完毕，拆除连接"})) << log(QStringLiteral("发送文件"))
                 << sendPackage << make(A::SetPackageSent);
        } else if (s.modemStep == 1) {
            // A calling branch receives twice: first Setup.Cfg at step 1, answered with its own
            // package, then at step 2 the head office's archives, which the next case loads.
            list << withFile(A::ReadSetupCfg, F::ReceiveSetupCfg) << log(QStringLiteral("数据下载打包"))
                 << writeFile(A::WriteProbe, F::SendTablesProbe, hangUp({"断开连接重新通讯"}))
                 << build("business", hangUp({"数据打包失败", "断开连接重新通讯"})) << log(QStringLiteral("发送文件")) << sendPackage
                 << withState(A::SetModemStep, 2);
        } else {
            list << hangUp({"通讯完毕，拆除连接"}).mid(0, 3) << log(QStringLiteral("加载数据")) << load(false) << make(A::End);
        }
        return list;
    }
    case 2042: {
        s.talkState = 1;
        ExchangeActions list{log(QStringLiteral("发送完毕"))};
        // An answering head office also finishes sending Setup.Cfg, with packageSent still false;
        // hanging up then would cut off the exchange before the packages. A caller only logs here,
        // as it still awaits the other side's package.
        if (s.answerMode && s.packageSent) {
            list << log(QStringLiteral("通讯完毕，拆除连接")) << withState(A::Delay, 1000) << make(A::ModemDisconnect)
                 << withState(A::Light, 0) << log(QStringLiteral("加载数据")) << (headOffice ? load(false) : load(true, true))
                 << make(A::EnableAnswer) << make(A::End);
        }
        return list;
    }
    default: return {};
    }
}
