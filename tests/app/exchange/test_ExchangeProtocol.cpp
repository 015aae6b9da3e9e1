// The exchange conversations as tables: both sides of each conversation run against each
// other with a scripted line in between, with failures injected at every step.
#include "ExchangeProtocol.h"
#include "ExchangeSession.h"

#include <gtest/gtest.h>

#include <QSet>
#include <deque>
#include <functional>

namespace {

using A = ExchangeAction;

QString logged(const char *text)
{
    return ExchangeLogLine(QString::fromUtf8(text));
}

// The other fields keep their defaults. This matters where the result is compared with a whole
// action, as in the contains() check for a broken line.
A act(A::Kind kind, const QString &text = QString())
{
    A a;
    a.kind = kind;
    a.text = text;
    return a;
}

// One side of a conversation as the tables drive it; files and words reach the other side
// through the shared event queue.
struct Side {
    QString name;
    // "0" is the head office and "1" a branch, the same values ExchangeCompletion() and ModemState
    // take.
    QString role;
    bool answerMode = false;
    // Zero means no file is awaited. StartReceive sets it, and ExchangeCompletion() picks the next
    // step by it when the file is in.
    int receiveState = 0;
    ModemState modem;
    QStringList log;
    int builds = 0;
    int loads = 0;
    bool ended = false;
    bool answerEnabled = false;
    bool done = false;
    // Filled before the run starts; runOne() looks here before carrying out an action.
    QSet<int> failingKinds; // actions of these kinds fail
    // Not owned. Both sides must be linked to each other before the first action runs, because
    // sending a word or a file follows this pointer.
    Side *peer = nullptr;
};

// An event is addressed to the side that has to react. The word is filled for Word, the message
// for Modem, and a Completion carries neither.
struct Event {
    Side *side;
    enum { Word, Completion, Modem } kind;
    QString word;
    unsigned message = 0;
};

// Carries out the action lists of both sides and queues what each causes at the other. Nothing is
// delivered while a list is still running: run() queues, and pump() hands the events out later in
// the order they arose.
class Line {
public:
    std::deque<Event> events;
    QStringList words;      // every word in the order sent
    // Counted from 0 over the words of both sides together: 2 spoils the third word sent, whoever
    // sends it. With -1 no word matches, as the size of the list is never negative.
    int replaceWordAt = -1; // this word goes out as "ERROR@"
    // The starter is tcpA; the other side gets kindB.
    std::optional<ExchangeThreadKind> kindOf(const Side *s) const { return s == tcpA ? kindA : kindB; }
    Side *tcpA = nullptr;
    ExchangeThreadKind kindA{}, kindB{};

    void run(Side &s, const ExchangeActions &actions)
    {
        for (const A &a : actions) {
            if (!runOne(s, a)) {
                // The failure actions replace the rest of the list. Their own results are ignored,
                // so one that fails does not stop those after it.
                for (const A &f : a.onFailure)
                    runOne(s, f);
                return;
            }
        }
    }

    bool runOne(Side &s, const A &a)
    {
        // Checked before the switch, so a failing action leaves no trace: a failed Build is not
        // counted and a failed SendFile queues nothing.
        if (s.failingKinds.contains(a.kind))
            return false;
        switch (a.kind) {
        case A::Log: s.log << a.text; break;
        case A::SendWord: {
            QString w = a.text;
            // The size before appending is the index of the word about to go out. The replacement
            // is both recorded and delivered, so the peer never sees the original.
            if (words.size() == replaceWordAt)
                w = QStringLiteral("ERROR@");
            words << w;
            events.push_back({s.peer, Event::Word, w});
            break;
        }
        case A::StartReceive: s.receiveState = a.state; break;
        case A::SendFile:
            // Guards the order of the conversation: the receiver must have run its StartReceive
            // before the sender is told to send.
            EXPECT_NE(s.peer->receiveState, 0) << s.name.toStdString() << " sends a file nobody waits for";
            // The receiver alone is told that the file is complete; the sender learns of it from
            // the word the receiver sends next.
            events.push_back({s.peer, Event::Completion, {}});
            break;
        case A::SetReceiveState: s.receiveState = a.state; break;
        case A::Build: ++s.builds; break;
        case A::Load:
            ++s.loads;
            if (a.setDone)
                s.done = true;
            break;
        case A::EnableAnswer: s.answerEnabled = true; break;
        case A::SetDone: s.done = true; break;
        case A::End: s.ended = true; break;
        case A::ModemDial:
            // The dial succeeds at once and both ends hear of it, the caller first.
            events.push_back({&s, Event::Modem, {}, 2037});
            events.push_back({s.peer, Event::Modem, {}, 2037});
            break;
        case A::ModemSendFile:
            // One transfer as both ends see it: moving on each side, received at the peer, and
            // last 2042 at the sender. The receiver therefore handles the file before the sender
            // takes its next step.
            events.push_back({&s, Event::Modem, {}, 2039});
            events.push_back({s.peer, Event::Modem, {}, 2039});
            events.push_back({s.peer, Event::Modem, {}, 2041});
            events.push_back({&s, Event::Modem, {}, 2042});
            break;
        case A::SetPackageSent: s.modem.packageSent = true; break;
        case A::SetModemStep: s.modem.modemStep = a.state; break;
        // Kinds without a case succeed and do nothing, which still lets failingKinds make
        // WriteProbe or CopySetupCfg fail. ModemDisconnect lands here too, so the peer gets no
        // 2043 from this line.
        default: break;
        }
        return true;
    }

    void pump(const std::function<void(Side &, const Event &)> &deliver)
    {
        // The bound stops two sides that answer each other forever; the check after the loop then
        // fails because events are left over.
        for (int guard = 0; !events.empty() && guard < 1000; ++guard) {
            // Copied and removed before delivery, since the reaction usually appends new events to
            // the same queue.
            const Event e = events.front();
            events.pop_front();
            deliver(*e.side, e);
        }
        EXPECT_TRUE(events.empty());
    }
};

// The sides and the line point at one another after runTcp(), so a run must stay where it was
// created.
struct TcpRun {
    Side starter, answerer;
    Line line;
};

// Conversation A (a branch starts) or B (the head office starts), run to its end.
void runTcp(TcpRun &r, bool conversationA)
{
    const ExchangeThreadKind startKind = conversationA ? ExchangeThreadKind::FDSend : ExchangeThreadKind::ZDSend;
    const ExchangeThreadKind answerKind = conversationA ? ExchangeThreadKind::ZDAnswer : ExchangeThreadKind::FDAnswer;
    r.starter.name = QStringLiteral("starter");
    r.answerer.name = QStringLiteral("answerer");
    r.starter.role = conversationA ? QStringLiteral("1") : QStringLiteral("0");
    r.answerer.role = conversationA ? QStringLiteral("0") : QStringLiteral("1");
    r.answerer.answerMode = true;
    r.starter.peer = &r.answerer;
    r.answerer.peer = &r.starter;
    r.line.tcpA = &r.starter;
    r.line.kindA = startKind;
    r.line.kindB = answerKind;
    // The starter speaks first; whatever follows is a reaction to a delivered event.
    r.line.run(r.starter, ExchangeOpening(startKind));
    r.line.pump([&](Side &s, const Event &e) {
        // A finished file goes by role, mode and receive state, a word by the kind of thread.
        // Words that reach a side after its end are dropped.
        if (e.kind == Event::Completion) {
            r.line.run(s, ExchangeCompletion(s.role, s.answerMode, s.receiveState));
        } else if (!s.ended) {
            r.line.run(s, ExchangeReact(*r.line.kindOf(&s), e.word));
        }
    });
}

TEST(ExchangeProtocol, ConversationsRunToTheirEnd)
{
    const struct {
        bool a;
        const char *words;
    } cases[] = {
        {true, "ZD_RECVTEST@ FD_SENDTEST@ ZD_RECVTESTOK@ ZD_SENDCFG@ FD_RECVCFGOK@ FD_DOWN@ ZD_RECV@ FD_SEND@ "
               "ZD_RECVOK@ ZD_DOWN@ FD_RECV@ ZD_SEND@ FD_RECVOK@ FD_LOAD@"},
        {false, "FD_RECV@ ZD_SEND@ FD_RECVOK@ FD_DOWN@ ZD_RECV@ FD_SEND@ ZD_RECVOK@ ZD_LOAD@"},
    };
    for (const auto &c : cases) {
        TcpRun r;
        runTcp(r, c.a);
        // Compares the whole exchange in one string, so a missing, extra or swapped word fails.
        EXPECT_EQ(r.line.words.join(QLatin1Char(' ')), QString::fromLatin1(c.words));
        EXPECT_TRUE(r.starter.ended && r.answerer.ended);
        EXPECT_EQ(r.starter.builds, 1);
        EXPECT_EQ(r.answerer.builds, 1);
        EXPECT_EQ(r.starter.loads, 1);
        EXPECT_EQ(r.answerer.loads, 1);
        EXPECT_TRUE(r.answerer.answerEnabled);
        // Only a head office that started and loaded marks the store done.
        EXPECT_EQ(r.starter.done, !c.a);
        EXPECT_EQ(r.answerer.log.last(), logged("加载数据"));
    }
    TcpRun a;
    runTcp(a, true);
    EXPECT_EQ(a.starter.log, (QStringList{logged("尝试发送"), logged("接收CFG文件"), logged("分仓库接收CFG文件完毕"),
                                          logged("数据下载打包"), logged("发送文件"), logged("接收文件"), logged("加载数据")}));
    EXPECT_EQ(a.answerer.log, (QStringList{logged("尝试接收，获取对方IP地址"), logged("发送CFG文件"), logged("接收文件"),
                                           logged("数据下载打包"), logged("发送文件"), logged("加载数据")}));
}

TEST(ExchangeProtocol, AnErrorAtAnyStepEndsBothSides)
{
    for (bool conversationA : {true, false}) {
        // The number of words in each conversation listed in the previous test; it has to change
        // with those lists.
        const int words = conversationA ? 14 : 8;
        // The last word of a conversation follows the loads; an error in its place still
        // ends both sides.
        for (int i = 0; i < words; ++i) {
            TcpRun r;
            r.line.replaceWordAt = i;
            runTcp(r, conversationA);
            SCOPED_TRACE(testing::Message() << (conversationA ? "A" : "B") << " word " << i);
            EXPECT_TRUE(r.starter.ended);
            EXPECT_TRUE(r.answerer.ended);
            // By the time the last word is due the answering side has loaded, so it may show a
            // load in place of the error line.
            EXPECT_TRUE(r.starter.log.contains(logged("产生错误")) || r.starter.loads == 1);
            EXPECT_TRUE(r.answerer.log.contains(logged("产生错误")) || r.answerer.loads == 1);
            EXPECT_TRUE(r.answerer.answerEnabled);
            EXPECT_FALSE(r.starter.done);
            // Only the last word comes after a load.
            EXPECT_EQ(r.starter.loads + r.answerer.loads, i == words - 1 ? 1 : 0);
        }
    }
}

TEST(ExchangeProtocol, AFailedStepEndsBothSidesWithItsLine)
{
    const struct {
        bool a;
        bool starterFails;
        A::Kind kind;
        // The extra line expected from the failing side; null where the common error line is all
        // that is checked. Of the packing failures, the starting branch words its own differently.
        const char *line;
    } cases[] = {
        {true, true, A::Build, "数据下载失败"},
        {true, false, A::Build, "数据打包失败"},
        {false, true, A::Build, "数据打包失败"},
        {false, false, A::Build, "数据打包失败"},
        {true, true, A::StartReceive, nullptr},
        {true, false, A::SendFile, nullptr},
        {false, false, A::StartReceive, nullptr},
        {false, true, A::SendFile, nullptr},
        // A file of the package that could not be written (the step logs why).
        {true, true, A::WriteProbe, nullptr},
        {false, true, A::CopySetupCfg, nullptr},
    };
    for (const auto &c : cases) {
        TcpRun r;
        (c.starterFails ? r.starter : r.answerer).failingKinds.insert(c.kind);
        runTcp(r, c.a);
        SCOPED_TRACE(testing::Message() << (c.a ? "A " : "B ") << c.starterFails << ' ' << int(c.kind));
        EXPECT_TRUE(r.starter.ended && r.answerer.ended);
        EXPECT_TRUE(r.starter.log.contains(logged("产生错误")));
        // The two sides share nothing but the event queue, so the healthy one can know of the
        // failure only through what was sent to it.
        EXPECT_TRUE(r.answerer.log.contains(logged("产生错误")));
        EXPECT_EQ(r.starter.loads + r.answerer.loads, 0);
        EXPECT_TRUE(r.answerer.answerEnabled);
        if (c.line) {
            EXPECT_TRUE((c.starterFails ? r.starter : r.answerer).log.contains(logged(c.line)));
        }
    }
}

TEST(ExchangeProtocol, OnlyItsOwnWordsMoveAThread)
{
    // The command is what stands before the first @; the rest is ignored. Without an @ the text is
    // incomplete and yields no value.
    EXPECT_EQ(ExchangeCommandWord(QStringLiteral("FD_DOWN@rest@")), QStringLiteral("FD_DOWN"));
    EXPECT_FALSE(ExchangeCommandWord(QStringLiteral("FD_DOWN")).has_value());
    // Empty, unfinished, wrongly cased, padded and unknown texts, as well as a word meant for the
    // other side, leave the thread where it is.
    for (const char *text : {"", "FD_DOWN", "fd_down@", "FD_DOWN @", "HELLO@", "ZD_RECVTEST@", "@"})
        EXPECT_TRUE(ExchangeReact(ExchangeThreadKind::FDSend, QString::fromLatin1(text)).isEmpty()) << text;
    // FD_RECV@ is the word this thread opens with itself, so hearing it back must not move it.
    EXPECT_TRUE(ExchangeReact(ExchangeThreadKind::ZDSend, QStringLiteral("FD_RECV@")).isEmpty());
    EXPECT_FALSE(ExchangeReact(ExchangeThreadKind::ZDSend, QStringLiteral("ERROR@junk")).isEmpty());
    // A silent peer ends the conversation and is told so.
    const ExchangeActions silence = ExchangeSilence(ExchangeThreadKind::FDAnswer);
    // Fatal, because the lines below index into the list.
    ASSERT_GE(silence.size(), 3);
    EXPECT_EQ(silence[1].text, QStringLiteral("ERROR@"));
    EXPECT_EQ(silence.last().kind, A::End);
}

TEST(ExchangeProtocol, CompletionStepByRoleModeAndState)
{
    const struct {
        const char *role;
        bool answer;
        int state;
        const char *word;
        // In this table the starting side answers on channel 1 and the answering side on channel
        // 0.
        int channel;
    } cases[] = {
        {"0", false, 1, "ZD_RECVOK@", 1}, {"1", true, 1, "FD_RECVOK@", 0},     {"0", true, 1, "ZD_RECVTESTOK@", 0},
        {"0", true, 2, "ZD_RECVOK@", 0},  {"1", false, 1, "FD_RECVCFGOK@", 1}, {"1", false, 2, "FD_RECVOK@", 1},
        {"0", false, 2, nullptr, 0},      {"1", true, 2, nullptr, 0},          {"0", true, 0, nullptr, 0},
    };
    for (const auto &c : cases) {
        const ExchangeActions list = ExchangeCompletion(QString::fromLatin1(c.role), c.answer, c.state);
        SCOPED_TRACE(testing::Message() << c.role << c.answer << c.state);
        if (!c.word) {
            // The state does not occur for this role and mode, or no file was awaited, so a stray
            // completion must cause nothing.
            EXPECT_TRUE(list.isEmpty());
            continue;
        }
        bool sent = false, reset = false;
        for (const A &a : list) {
            // Word and channel must match in one and the same action. For role "0" answering in
            // state 1, that is ZD_RECVTESTOK@ on channel 0.
            sent = sent || (a.kind == A::SendWord && a.text == QLatin1String(c.word) && a.channel == c.channel);
            // The state has to fall back to 0, so that a repeated completion finds nothing awaited
            // and the next file needs its own StartReceive.
            reset = reset || (a.kind == A::SetReceiveState && a.state == 0);
        }
        EXPECT_TRUE(sent && reset);
    }
}

// ---------------------------------------------------------------------------------------
// Modem.

struct ModemRun {
    Side office, branch;
    Line line;
};

void runModem(ModemRun &r, bool branchStarts)
{
    r.office.role = QStringLiteral("0");
    r.branch.role = QStringLiteral("1");
    r.office.peer = &r.branch;
    r.branch.peer = &r.office;
    Side &answerer = branchStarts ? r.office : r.branch;
    answerer.answerMode = true;
    for (Side *s : {&r.office, &r.branch}) {
        // ModemReact() is given the ModemState and not the Side, so role and mode have to be
        // copied into it before the first event.
        s->modem.role = s->role;
        s->modem.answerMode = s->answerMode;
    }
    // A starting branch just dials and waits for events, while the head office has steps of its
    // own to run first, among them copying the settings file.
    if (branchStarts)
        r.line.run(r.branch, {act(A::ModemDial)});
    else
        r.line.run(r.office, ModemHeadOfficeStart(false));
    r.line.pump([&](Side &s, const Event &e) {
        // Messages still queued for a side that has ended are dropped, so late reports cannot
        // restart it.
        if (!s.ended)
            r.line.run(s, ModemReact(s.modem, e.message));
    });
}

TEST(ExchangeProtocol, ModemConversationsRunToTheirEnd)
{
    for (bool branchStarts : {true, false}) {
        ModemRun r;
        runModem(r, branchStarts);
        SCOPED_TRACE(branchStarts ? "A'" : "B'");
        EXPECT_TRUE(r.office.ended && r.branch.ended);
        EXPECT_EQ(r.office.builds, 1);
        EXPECT_EQ(r.branch.builds, 1);
        EXPECT_EQ(r.office.loads, 1);
        EXPECT_EQ(r.branch.loads, 1);
        EXPECT_EQ(r.office.done, !branchStarts);
        EXPECT_TRUE((branchStarts ? r.office : r.branch).answerEnabled);
        // A transfer gives each side one 2039, so the count shows how many files crossed: three
        // when the branch starts, as the settings file goes over by itself first, and two when the
        // head office starts.
        EXPECT_EQ(r.office.log.count(logged("数据通讯中......")), branchStarts ? 3 : 2);
        EXPECT_TRUE(r.office.log.contains(logged(branchStarts ? "发送CFG文件" : "开始拨号......")));
    }
}

TEST(ExchangeProtocol, ModemFailuresHangUp)
{
    // A packing failure on either side hangs up; the other side sees the line drop. So does a
    // file of the package that could not be written: the head office's settings before it
    // dials, the branch's probe.
    const struct {
        A::Kind kind;
        bool branchStarts, officeFails;
    } failures[] = {{A::Build, true, true},   {A::Build, true, false},        {A::Build, false, true},
                    {A::Build, false, false}, {A::CopySetupCfg, false, true}, {A::WriteProbe, true, false}};
    for (const auto &f : failures) {
        ModemRun r;
        (f.officeFails ? r.office : r.branch).failingKinds.insert(f.kind);
        runModem(r, f.branchStarts);
        SCOPED_TRACE(testing::Message() << int(f.kind) << ' ' << f.branchStarts << ' ' << f.officeFails);
        Side &failing = f.officeFails ? r.office : r.branch;
        // Only the failing side is checked for its end, because the scripted line does not pass a
        // hang-up on to the peer.
        EXPECT_TRUE(failing.ended);
        EXPECT_EQ(r.office.loads + r.branch.loads, 0);
        // Holds for a failed Build, which is not counted, and for a failed settings copy or probe,
        // which must stop the list before the Build is reached.
        EXPECT_EQ(failing.builds, 0) << "nothing packed after the failure";
    }
    ModemState s;
    const ExchangeActions broken = ModemReact(s, 2043);
    EXPECT_EQ(broken.first().kind, A::ModemDisconnect);
    EXPECT_TRUE(broken.contains(act(A::Log, logged("通讯中断"))));
    EXPECT_TRUE(ModemReact(s, 2038).isEmpty());
    EXPECT_TRUE(ModemReact(s, 2040).isEmpty());
    // The first 2039 gives one action and is remembered in the state, so the next one in the same
    // transfer gives none and the log is not flooded.
    EXPECT_EQ(ModemReact(s, 2039).size(), 1);
    EXPECT_TRUE(ModemReact(s, 2039).isEmpty());
    // The text that comes with 2036 is passed on unchanged.
    EXPECT_EQ(ModemReact(s, 2036, QStringLiteral("拨号")).first().text, QStringLiteral("拨号"));
}

// ---------------------------------------------------------------------------------------

TEST(ExchangeProtocol, ProgressTextsAndFiles)
{
    EXPECT_EQ(ExchangeLogLine(QStringLiteral("发送文件")), QStringLiteral("============== 发送文件"));
    // A total of zero counts as complete instead of being divided by.
    EXPECT_EQ(TransferPercentText(QStringLiteral("已接收 "), 0, 0), QStringLiteral("已接收 100%"));
    EXPECT_EQ(TransferPercentText(QStringLiteral("已发送 "), 1, 3), QStringLiteral("已发送 33%"));
    // Rounded to the nearest percent: 2 of 3 is 66.7 and shows as 67, while 1 of 3 is 33.3 and
    // shows as 33.
    EXPECT_EQ(TransferPercentText(QStringLiteral("已发送 "), 2, 3), QStringLiteral("已发送 67%"));

    const QByteArray cfg = MakeSetupCfg(QStringLiteral("20050101"), QStringLiteral("20050131"), QStringLiteral("0123456789ABCDEFG"),
                                        QStringLiteral("东城仓库"), QStringLiteral("clrk;"), QStringLiteral("clda;"));
    // The fields sit at fixed places: two dates of 8 bytes, the store code at 16 with 15, the name
    // at 31 with 20, and two lists of 200 at 51 and 251, which makes 451.
    ASSERT_EQ(cfg.size(), 451);
    EXPECT_EQ(cfg.mid(0, 16), QByteArray("2005010120050131"));
    EXPECT_EQ(cfg.mid(16, 15), QByteArray("0123456789ABCDE")); // cut to its field, no zero
    // Widths count bytes, not characters: the four characters of the name take eight bytes, and
    // the zero follows as the ninth.
    EXPECT_EQ(cfg.mid(31, 9), QByteArray("\xb6\xab\xb3\xc7\xb2\xd6\xbf\xe2\0", 9));
    EXPECT_EQ(cfg.mid(51, 6), QByteArray("clrk;\0", 6));
    EXPECT_EQ(cfg.mid(251, 6), QByteArray("clda;\0", 6));
    const SetupCfgValues v = ParseSetupCfg(cfg);
    // A code that fills its field has no zero after it, so reading must stop at the field's width
    // or it would run on into the name.
    EXPECT_EQ(v.storeCode, QStringLiteral("0123456789ABCDE"));
    EXPECT_EQ(v.businessList, QStringLiteral("clrk;"));
    EXPECT_EQ(v.archiveList, QStringLiteral("clda;"));
    // Input too short to hold a field gives empty values.
    EXPECT_EQ(ParseSetupCfg(QByteArray()).startDate, QString());

    EXPECT_EQ(MakeProbe(QStringLiteral("02")), QByteArray("@02@\r\n"));
    EXPECT_EQ(ParseProbe(MakeProbe(QStringLiteral("分1"))), QStringLiteral("分1"));
    // One @ without a closing partner encloses no code, so the result is empty.
    EXPECT_EQ(ParseProbe(QByteArray("@")), QString());
}

} // namespace
