// The exchange conversations as tables, without threads, sockets or windows.
//
// Each side of a conversation reacts to what reaches it (a command word over TCP, a finished
// receive of the file channel, a report of the modem) with a list of actions; whoever runs
// the actions (ExchangeSession) carries them out in order. An action that can fail (start a
// receive or a send, build a package) carries the actions to run instead of the rest of its
// list when it fails.
#pragma once

#include <QList>
#include <QString>
#include <optional>

// The files and folders of an exchange, below the program's data folder.
enum class ExchangeFile {
    None,
    SetupCfg,           // "Setup.Cfg"
    Probe,              // "zeb.txt", a branch's probe before it is sent
    SendFolder,         // "SendFile"
    SendTables,         // "SendFile/Tables"
    Package,            // "SendFile/SendDataFile.QRC"
    Receive,            // "Receive"
    RecvFile,           // "RecvFile"
    RecvTables,         // "RecvFile/Tables"
    RecvSetupCfg,       // "RecvFile/Setup.Cfg"
    RecvTablesSetupCfg, // "RecvFile/Tables/Setup.Cfg"
    RecvTablesProbe,    // "RecvFile/Tables/zeb.txt"
    ReceiveSetupCfg,    // "Receive/Setup.Cfg"
    ProbeInbox,         // "ProbeInbox": where a head office receives a branch's probe
    ProbeInboxFile,     // "ProbeInbox/zeb.txt"
    SendTablesSetupCfg, // "SendFile/Tables/Setup.Cfg"
    SendTablesProbe,    // "SendFile/Tables/zeb.txt"
};

struct ExchangeAction {
    enum Kind {
        Log,             // text: a line of the log
        SendWord,        // text: a command with its "@"; channel
        StartReceive,    // file: the save folder; state: the ReceiveState to set first
        SendFile,        // file; toLinkPeer: to LinkPeerAddress, else to PeerAddress
        Build,           // text: "archive" or "business"
        Unpack,          // Receive into RecvFile/Tables
        ReadSetupCfg,    // file
        CopySetupCfg,    // Setup.Cfg into file
        WriteProbe,      // file
        ReadProbe,       // file: into ProbeStoreCode
        Load,            // unpacked; checkStoreCode; setDone
        SetReceiveState, // state
        CloseServer,
        CloseClient,
        EnableAnswer,
        SetDone,
        // modem
        ModemSendFile, // file
        ModemDisconnect,
        Light, // state: 1 green, 0 red
        Panel, // state: panel number; text
        SetPackageSent,
        SetModemStep, // state
        Delay,        // state: milliseconds before the rest runs
        ModemDial,    // dial PeerPhone
        End,          // the conversation is over on this side
    };
    Kind kind = Log;
    QString text;
    ExchangeFile file = ExchangeFile::None;
    int state = 0;
    int channel = 0;
    bool toLinkPeer = false;
    bool unpacked = false;
    bool checkStoreCode = false;
    bool setDone = false;
    QList<ExchangeAction> onFailure;

    bool operator==(const ExchangeAction &o) const;
};
using ExchangeActions = QList<ExchangeAction>;

// Every line of the exchange log starts with this.
QString ExchangeLogLine(const QString &text);

// ---------------------------------------------------------------------------------------
// TCP: the four threads.

enum class ExchangeThreadKind {
    FDSend,   // branch, starting: conversation A, channel 1
    ZDAnswer, // head office, answering: conversation A, channel 0
    ZDSend,   // head office, starting: conversation B, channel 1
    FDAnswer, // branch, answering: conversation B, channel 0
};
bool IsAnsweringThread(ExchangeThreadKind kind);
int ThreadChannel(ExchangeThreadKind kind);

// The word of a received command text: the part before its first "@"; nothing for a text
// without "@".
std::optional<QString> ExchangeCommandWord(const QString &text);
// What the thread does when it starts.
ExchangeActions ExchangeOpening(ExchangeThreadKind kind);
// What the thread does on a received command text; nothing for a word it does not react to.
ExchangeActions ExchangeReact(ExchangeThreadKind kind, const QString &commandText);

// What the thread does when the other side has gone quiet in the middle of a conversation.
ExchangeActions ExchangeSilence(ExchangeThreadKind kind);

// The completion step: what the side does when the file channel reports a finished
// receive. role "0" head office, "1" branch.
ExchangeActions ExchangeCompletion(const QString &role, bool answerMode, int receiveState);

// ---------------------------------------------------------------------------------------
// Modem.

struct ModemState {
    QString role = QStringLiteral("0");
    bool answerMode = false;
    bool packageSent = false;
    bool allStores = false;
    int modemStep = 1;
    int talkState = 1;
};

// What the side does on a report 2036 to 2043 of the modem library. talkState changes here;
// the other fields change through the actions.
ExchangeActions ModemReact(ModemState &state, unsigned message, const QString &text = QString());
// The head office's start of conversation B' before dialling (the dial itself is the caller's).
ExchangeActions ModemHeadOfficeStart(bool allStores);
