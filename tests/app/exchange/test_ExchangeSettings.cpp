// The exchange settings: "Comm.ini" through the INI reader and writer, the head office's
// address under COMM, the removal of the exchange folders and the TCP library reached by
// name (absent, then put in place while the program runs).
#include "DataTransferUnit.h"
#include "ExchangeSession.h"
#include "IniFile.h"
#include "Registry.h"
#include "SmallDisk.h"
#include "TestHarness.h"
#include "cls_Com.h"
#include "fun_TellanBinding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <functional>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class ExchangeSettingsTest : public mvtest::WorkspaceTest {
protected:
    QByteArray fileBytes(const QString &file)
    {
        QFile f(path(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeFile(const QString &file, const QByteArray &bytes)
    {
        QFile f(path(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(ExchangeSettingsTest, TableChoiceKeepsTheFileAsWritten)
{
    const QString ini = path(QStringLiteral("Comm.ini"));
    // No file: nothing chosen.
    EXPECT_EQ(ReadCommTableChoice(ini, 0), QString());
    EXPECT_EQ(ReadCommTableChoice(ini, 1), QString());

    writeFile(QStringLiteral("Comm.ini"),
              "; written by hand\r\n[CHBOX_CLCK]\r\nChecked = 1\r\nTableName=clck\r\n\r\n[Other]\r\nX=\xd6\xd0\r\n");
    EXPECT_EQ(ReadCommTableChoice(ini, 1), QStringLiteral("clck;"));

    QList<QPair<QString, bool>> checks;
    for (const CommTableChoice &c : CommTableChoices())
        checks.append({CommSectionName(c), c.suffix == QByteArray("clda") || c.suffix == QByteArray("tcda")
                                               || c.suffix == QByteArray("clyhj") || c.suffix == QByteArray("clrk")});
    ASSERT_TRUE(WriteCommChecks(ini, checks));
    EXPECT_EQ(ReadCommTableChoice(ini, 0), QStringLiteral("clda;tcda;"));
    EXPECT_EQ(ReadCommTableChoice(ini, 1), QStringLiteral("clrk;clyhj;"));

    // The lines already there keep their place and spelling; every section is written.
    const QByteArray written = fileBytes(QStringLiteral("Comm.ini"));
    EXPECT_TRUE(written.startsWith("; written by hand\r\n[CHBOX_CLCK]\r\nChecked=0\r\nTableName=clck\r\nHB=1\r\n"
                                   "\r\n[Other]\r\nX=\xd6\xd0\r\n[chbox_clda]\r\nHB=0\r\nTableName=clda\r\nChecked=1\r\n"))
        << written.toStdString();
    const TIniFile file(ini);
    EXPECT_EQ(file.sections().size(), 16);
    for (const CommTableChoice &c : CommTableChoices()) {
        const QString section = CommSectionName(c);
        EXPECT_EQ(file.readInteger(section, QStringLiteral("HB"), -1), c.merged ? 1 : 0) << c.suffix;
        EXPECT_EQ(file.readString(section, QStringLiteral("TableName")), QString::fromLatin1(c.suffix));
    }
    int merged = 0;
    for (const CommTableChoice &c : CommTableChoices())
        merged += c.merged ? 1 : 0;
    EXPECT_EQ(merged, 4);
    EXPECT_EQ(file.readString(QStringLiteral("other"), QStringLiteral("x")), QStringLiteral("中"));
}

TEST_F(ExchangeSettingsTest, HeadOfficeAddressUnderComm)
{
    // A fresh desktop: the key and an empty value are made.
    EXPECT_EQ(ReadCommSetting(QStringLiteral("IP")), QString());
    mv::Registry reg;
    ASSERT_TRUE(reg.openKey(QStringLiteral("COMM"), false));
    EXPECT_TRUE(reg.valueExists(QStringLiteral("IP")));
    EXPECT_FALSE(reg.valueExists(QStringLiteral("TEL")));
    EXPECT_TRUE(WriteCommSetting(QStringLiteral("TEL"), QStringLiteral("  0571-1234 ")));
    EXPECT_EQ(ReadCommSetting(QStringLiteral("TEL")), QStringLiteral("0571-1234"));
    EXPECT_EQ(reg.readString(QStringLiteral("TEL")), QStringLiteral("  0571-1234 "));
}

TEST_F(ExchangeSettingsTest, FolderTreesAreRemovedWhole)
{
    EXPECT_EQ(DeleteFolderTree(path(QStringLiteral("missing"))), 0);
    const QString root = path(QStringLiteral("RecvFile"));
    QDir().mkpath(root + QStringLiteral("/Tables/deeper"));
    for (const char *name : {"/Setup.Cfg", "/.hidden", "/Tables/tb200501_clrk", "/Tables/deeper/x"}) {
        QFile f(root + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Named with a trailing separator it is not found, so it stays.
    EXPECT_EQ(DeleteFolderTree(root + '/'), 0);
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/Setup.Cfg")));
    EXPECT_EQ(DeleteFolderTree(root), 1);
    EXPECT_FALSE(QFileInfo::exists(root));
    EXPECT_TRUE(QFileInfo::exists(workDir()));

    // The temporary folder is never removed, whatever a caller hands over.
    const QString temp = path(QStringLiteral("temp"));
    QDir().mkpath(temp);
    const QByteArray old = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.toLocal8Bit());
    QFile(temp + QStringLiteral("/keep")).open(QIODevice::WriteOnly);
    EXPECT_EQ(DeleteFolderTree(temp), 1);
    EXPECT_TRUE(QFileInfo::exists(temp + QStringLiteral("/keep")));
    old.isEmpty() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", old);
}

int freePort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&sa), &len);
    ::close(fd);
    return ntohs(sa.sin_port);
}

// Polls until the condition holds; the library's threads do the work meanwhile.
bool within(const std::function<bool()> &condition)
{
    for (int i = 0; i < 200; ++i) {
        if (condition())
            return true;
        QThread::msleep(10);
    }
    return false;
}

TEST_F(ExchangeSettingsTest, TcpLibraryIsReachedByNameOnceItIsThere)
{
    const QString library = path(QStringLiteral("program/libTellan.so"));
    QDir().mkpath(path(QStringLiteral("program")));
    SetTellanLibraryPath(library);
    const int port = freePort();

    // Not there: every wrapper gives -9 or the empty text and calls nothing.
    EXPECT_EQ(TcpListenX(port), kTellanMissing);
    EXPECT_EQ(TcpConnectX(port, QStringLiteral("127.0.0.1")), kTellanMissing);
    EXPECT_EQ(TcpSendX(1, QStringLiteral("ZD_RECVTEST@")), kTellanMissing);
    EXPECT_EQ(TcpRecvX(0), QString());
    EXPECT_EQ(TcpRecvData(0, port, workDir()), kTellanMissing);
    EXPECT_EQ(TcpSendData(0, port, QStringLiteral("127.0.0.1"), library), kTellanMissing);
    EXPECT_EQ(TcpCloseServer(), kTellanMissing);
    EXPECT_EQ(TcpCloseClient(), kTellanMissing);
    EXPECT_EQ(TcpCloseSX(), kTellanMissing);
    EXPECT_FALSE(TellanLoaded());

    // Put in place while the program runs: the next call loads it.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TELLAN_LIBRARY_FILE), library));
    ASSERT_EQ(TcpListenX(port), 0);
    EXPECT_TRUE(TellanLoaded());
    ASSERT_EQ(TcpConnectX(port, QStringLiteral("127.0.0.1")), 0);
    ASSERT_TRUE(within([] { return TcpSendX(0, QString()) == 0; }));
    TcpRecvX(1);
    ASSERT_EQ(TcpSendX(1, QStringLiteral("总部数据@")), 0);
    QString received;
    EXPECT_TRUE(within([&] {
        received = TcpRecvX(0);
        return !received.isEmpty();
    }));
    EXPECT_EQ(received, QStringLiteral("总部数据@"));
    EXPECT_EQ(TcpCloseSX(), 0);
    // Gone from the folder, it stays loaded.
    QFile::remove(library);
    EXPECT_TRUE(TellanLoaded());
    EXPECT_NE(TcpCloseClient(), kTellanMissing);
}

// The exchange's own files written into a folder on a full disk: the call says why in the
// user's words, and a settings file it would have replaced stays as it was, not emptied.
struct FullDiskWrite {
    const char *name;
    const char *file;
    // An earlier file of the name is kept; else the step clears its folder whatever happens.
    bool keepsEarlier;
    std::function<bool(const QString &folder, QString *error)> write;
};

const FullDiskWrite kFullDiskWrites[] = {
    {"comm_settings", "Comm.ini", true,
     [](const QString &folder, QString *error) {
         return WriteCommChecks(QDir(folder).filePath(QStringLiteral("Comm.ini")), {{QStringLiteral("chbox_clda"), true}}, error);
     }},
    {"transfer_index", "ddd.txt", false,
     [](const QString &folder, QString *error) {
         const QString send = QDir(folder).filePath(QStringLiteral("../send"));
         QDir().mkpath(send);
         return PackTransferFolder(QStringLiteral("20240101"), QStringLiteral("20240131"), folder, send, {}, error);
     }},
};

class ExchangeFilesOnAFullDisk : public ExchangeSettingsTest, public ::testing::WithParamInterface<FullDiskWrite> {};

TEST_P(ExchangeFilesOnAFullDisk, SaysWhyAndLeavesTheEarlierFileAsItWas)
{
    const FullDiskWrite &c = GetParam();
    const QString folder = path(QStringLiteral("disk"));
    const QByteArray earlier = "[chbox_clda]\r\nHB=0\r\nTableName=clda\r\nChecked=0\r\n";
    mvtest::SmallDisk disk(folder, false, {{QString::fromUtf8(c.file), earlier}});
    if (!disk.skipReason.isEmpty())
        GTEST_SKIP() << disk.skipReason.toStdString();
    const QString file = QDir(folder).filePath(QString::fromUtf8(c.file));

    QString error;
    EXPECT_FALSE(c.write(folder, &error));
    EXPECT_EQ(error, QStringLiteral("无法写入文件“%1”：文件夹“%2”磁盘空间不足").arg(file, folder));
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    left.removeAll(QStringLiteral("filler"));
    if (c.keepsEarlier) {
        EXPECT_EQ(left, QStringList{QString::fromUtf8(c.file)});
        QFile f(file);
        EXPECT_EQ(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(), earlier);
    } else {
        EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("send/") + kTransferPackageFile)));
}

INSTANTIATE_TEST_SUITE_P(Rows, ExchangeFilesOnAFullDisk, ::testing::ValuesIn(kFullDiskWrites), mvtest::RowName());

// The files an exchange writes as it goes, on a full disk: the head office's settings record
// says why it was not written (the earlier one stays), and the steps that copy it into the
// package or write the branch's probe stop there, logging why, so nothing is packed or sent
// without them.
TEST_F(ExchangeSettingsTest, TheSessionsOwnFilesOnAFullDiskStopTheirStepAndSayWhy)
{
    const QString folder = path(QStringLiteral("disk"));
    const QByteArray earlier(451, ' ');
    mvtest::SmallDisk disk(folder, false, {{QStringLiteral("Setup.Cfg"), earlier}});
    if (!disk.skipReason.isEmpty())
        GTEST_SKIP() << disk.skipReason.toStdString();
    ExchangeSession session(QStringLiteral("0"), folder);
    session.makeFolders();
    const auto fullDisk = [&](ExchangeFile file) {
        const QString path = session.path(file);
        return QStringLiteral("无法写入文件“%1”：文件夹“%2”磁盘空间不足").arg(path, QFileInfo(path).absolutePath());
    };
    EXPECT_EQ(session.writeSetupCfg(nullptr), fullDisk(ExchangeFile::SetupCfg));
    QFile cfg(session.path(ExchangeFile::SetupCfg));
    EXPECT_EQ(cfg.open(QIODevice::ReadOnly) ? cfg.readAll() : QByteArray(), earlier);

    QStringList lines;
    QObject::connect(&session, &ExchangeSession::logLine, [&](const QString &l) { lines << l; });
    for (const auto &[kind, file] : {std::pair{ExchangeAction::CopySetupCfg, ExchangeFile::SendTablesSetupCfg},
                                     std::pair{ExchangeAction::WriteProbe, ExchangeFile::SendTablesProbe}}) {
        lines.clear();
        ExchangeAction step;
        step.kind = kind;
        step.file = file;
        ExchangeAction next;
        next.text = QStringLiteral("下一步");
        session.runActions({step, next});
        EXPECT_EQ(lines, QStringList{ExchangeLogLine(fullDisk(file))});
        EXPECT_FALSE(QFile::exists(session.path(file)));
    }
}

} // namespace
