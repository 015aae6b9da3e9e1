// The modem library: dial, answer, send a file, hang up, and reports to the caller's
// message receiver (messages 2036 to 2043).
//
// There is no modem here: the "line" is a loopback TCP connection. A phone number is looked
// up in a phone book (number -> "host:port"; the environment variable MORVANE_HALDEN_LINES
// holds "number=host:port;..."), and answering listens on the answer port (MORVANE_HALDEN_PORT,
// else 6411). Received files land in the receive folder under their own names.
//
// Reports: 2036 a status text (in the message's text), 2037 connected, 2039 data is moving,
// 2041 a file was received, 2042 a file was sent (the other side has it), 2043 the line was
// lost. Hanging up tells the other side, which then reports nothing; a line that drops
// without that reports 2043.
#pragma once

#include "WinMsg.h"

#include <QHash>
#include <QString>
#include <memory>

namespace mv {

enum : unsigned {
    WM_MODEM_STATUS = 2036,
    WM_MODEM_CONNECTED = 2037,
    WM_MODEM_2038 = 2038,
    WM_MODEM_MOVING = 2039,
    WM_MODEM_2040 = 2040,
    WM_MODEM_RECEIVED = 2041,
    WM_MODEM_SENT = 2042,
    WM_MODEM_BROKEN = 2043,
};

// One modem with its line. The program uses the one behind the four plain calls; a test may
// make two and let them call each other.
class HaldenModem {
public:
    HaldenModem();
    ~HaldenModem();
    HaldenModem(const HaldenModem &) = delete;
    HaldenModem &operator=(const HaldenModem &) = delete;

    int newDial(const QString &phone, int mode, MsgHandle window);
    int newAnswer(int mode, MsgHandle window);
    int newSendFile(const QString &path, int mode);
    int Disconnect();

    void setReceiveFolder(const QString &folder);
    void setAnswerPort(int port); // 0: the default; below 0: any free port
    int answerPort() const;
    int boundPort() const; // the port listened on by the last newAnswer
    void setPhoneBook(const QHash<QString, QString> &numbers);

    static HaldenModem &instance();

private:
    struct Line;
    std::shared_ptr<Line> m_line;
    QString m_receiveFolder;
    int m_answerPort = 0;
    int m_boundPort = 0;
    QHash<QString, QString> m_phoneBook;
};

} // namespace mv

// The library's four calls, on the program's one modem. Results: 0 started, -1 failed.
int newDial(const char *phone, int mode, mv::MsgHandle window);
int newAnswer(int mode, mv::MsgHandle window);
int newSendFile(const char *path, int mode);
int Disconnect();
