// One side of the store data exchange at work: it carries out the actions of the exchange
// tables (ExchangeProtocol.h) over the TCP library and the modem library, keeps the values
// of the conversation and reports what the window shows (log lines, the status bar, the
// status light, the Answer button, the end of a conversation) by signals.
//
// The session lives on the user-interface thread and runs every action there, packing,
// unpacking and loading on the connection it is handed included. An exchange thread only
// polls its command channel: it hands each word it reacts to over to the session and waits
// until the session has carried the word's actions out, so a thread never touches the
// connection and the log keeps the order of the conversation.
#pragma once

#include "ExchangeProtocol.h"
#include "WinMsg.h"
#include "cls_Com.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

namespace mv {
class Connection;
class HaldenModem;
} // namespace mv

constexpr int kExchangeCommandPort = 6311;
constexpr int kExchangeFilePort = 6001;

// The texts of the progress of a transfer: "已接收 37%". A size of 0 (an empty file) counts
// as done.
QString TransferPercentText(const QString &prefix, qint64 count, qint64 size);

// The 451-byte settings record Setup.Cfg, its texts GBK.
QByteArray MakeSetupCfg(const QString &startDate, const QString &endDate, const QString &storeCode, const QString &storeName,
                        const QString &businessList, const QString &archiveList);
struct SetupCfgValues {
    QString startDate, endDate, storeCode, businessList, archiveList;
};
SetupCfgValues ParseSetupCfg(const QByteArray &record);

// The probe zeb.txt: "@" + code + "@" and CR LF; reading drops the first and last character
// of the first line.
QByteArray MakeProbe(const QString &storeCode);
QString ParseProbe(const QByteArray &content);

class ExchangeThread;

class ExchangeSession : public QObject {
    Q_OBJECT
public:
    // role "0" head office, "1" branch; folder: where the exchange folders live.
    ExchangeSession(const QString &role, const QString &folder, QObject *parent = nullptr);
    ~ExchangeSession() override;

    QString role() const { return m_role; }
    bool isHeadOffice() const { return m_role == QLatin1String("0"); }
    QString path(ExchangeFile file) const;
    mv::MsgHandle handle() const { return m_handle; }

    // Creates the exchange folders (and drops a stale unpacked index); removes them again.
    void makeFolders();
    void removeFolders();

    // What the session works with; the defaults (but the connection) are the program's.
    QString ownStoreCode;
    TLsdRecords *stores = nullptr;        // head office: the store list
    mv::Connection *connection = nullptr; // the window hands the program's connection
    mv::HaldenModem *modem = nullptr;     // nullptr: the program's modem
    // A peer that sends no command and moves no file this long ends the conversation; a
    // package of a million lines takes minutes to build or load.
    int silenceLimitMs = 600000;
    // Counts the progress reports of the file channel: a transfer under way is no silence.
    std::atomic<quint64> activity{0};

    // Values of the conversation.
    std::atomic<int> receiveState{0};
    QString linkPeerAddress;
    QString probeStoreCode;
    bool answerMode = false;
    bool exchangeDone = false;
    bool conversationRunning = false;
    ModemState modemState;

    // Writes Setup.Cfg whole: empty when done, else why not in the user's words (the file as
    // it was).
    [[nodiscard]] QString writeSetupCfg(const TLsdRecord *store);
    bool readSetupCfg(const QString &path);
    // Loads the received package under the store code of this side (see there).
    bool loadReceivedPackage(bool unpacked, bool checkStoreCode);

    // TCP, the starting side: connects the command channel to PeerAddress (false, logged,
    // when nobody answers there), then begins the conversation's thread.
    bool tcpConnect();
    void tcpBegin(ExchangeThreadKind kind);
    // TCP, the answering side: listens for the command channel and starts the answering
    // thread; false, logged, when it cannot listen.
    bool tcpAnswer();

    // TCP: starts the thread of that kind (an earlier thread of the same side is stopped).
    void startThread(ExchangeThreadKind kind);
    // Asks every thread to stop and waits for them; they stop within a poll.
    void stopThreads();
    bool threadRunning() const;

    // Stops everything that still runs for this side: the file receiver and sender, the
    // exchange thread and a modem line this session used.
    void closeLines();

    // Modem: the starts of a conversation.
    void modemAnswer();
    void modemBranchDial();
    void modemHeadOfficeStart(bool allStores);

    // Runs the actions; done (when given) runs after the last, also after a failure, and
    // learns whether they ended the conversation.
    void runActions(ExchangeActions actions, std::function<void(bool ended)> done = {});
    // A message of the TCP library (1335) or the modem library (2036 to 2043).
    void handleMessage(const mv::WinMessage &message);

    qint64 receiveSize = 0;
    qint64 sendSize = 0;

signals:
    void logLine(const QString &line);
    void panelText(int panel, const QString &text);
    void lightChanged(bool green);
    void answerEnabled();
    void conversationEnded(bool exchangeDone);

private:
    bool runOne(const ExchangeAction &a, bool &ended);
    // True for an empty failure; otherwise the failure goes to the log lines, false.
    bool writtenOrSaid(const QString &failure);
    void endConversation();
    mv::Connection &conn() const;
    mv::HaldenModem &theModem() const;

    QString m_role;
    QString m_folder;
    mv::MsgHandle m_handle = 0;
    int m_currentChannel = 0;
    bool m_modemUsed = false;
    // What the last load replaced (TransferResult::replaced), logged after its words.
    QString m_replacedWords;
    std::unique_ptr<ExchangeThread> m_thread;
};

// The poller of one command channel (see ExchangeSession).
class ExchangeThread : public QThread {
    Q_OBJECT
public:
    ExchangeThread(ExchangeSession *session, ExchangeThreadKind kind, int silenceLimitMs);
    ~ExchangeThread() override;
    ExchangeThreadKind kind() const { return m_kind; }
    void requestStop();

protected:
    void run() override;

private:
    bool handOver(ExchangeActions actions);

    ExchangeSession *m_session;
    ExchangeThreadKind m_kind;
    int m_silenceLimitMs;
    std::shared_ptr<struct ExchangeThreadLink> m_link;
};
