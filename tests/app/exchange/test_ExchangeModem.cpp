// The modem path end to end: the stand-in modem library over loopback, and a head office
// and a branch, each with its own folder and database, exchanging packages over it.
#include "ExchangeSession.h"
#include "ExchangeTestSupport.h"
#include "Halden.h"
#include "TestHarness.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace extest;

namespace {

// Waits for the condition, handling the queued reports meanwhile (a test, not a window).
bool waitFor(const std::function<bool()> &condition, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    // The condition runs again on each pass, so it must be free of side effects. Event handling
    // belongs inside the loop: the messages a test waits for are delivered on this thread, and
    // sleeping alone would keep them queued until the time ran out.
    while (!condition() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    // Asked once more so that a condition that came true in the last pass still counts; a timeout
    // shows as false.
    return condition();
}

// Records what a modem reports, in order of arrival. A message and its text share an index in the
// two lists. The receiver captures this object's address, so a Reports must not be copied or moved
// while registered.
struct Reports {
    QList<unsigned> messages;
    QStringList texts;
    mv::MsgHandle handle;
    Reports()
    {
        handle = mv::registerReceiver([this](const mv::WinMessage &m) {
            messages << m.msg;
            texts << m.text;
        });
    }
    // Unregisters before the lists die. The tests declare their Reports after the modems, so these
    // are destroyed first and no modem can report into a dead list.
    ~Reports() { mv::unregisterReceiver(handle); }
};

class HaldenTest : public mvtest::WorkspaceTest {};

TEST_F(HaldenTest, FilesCrossTheLineAndAHangUpIsNoBreak)
{
    mv::HaldenModem answerer, caller;
    Reports a, c;
    // The port is not known in advance. It is read back with boundPort(), so newAnswer() has to
    // succeed before the phone book can be filled.
    answerer.setAnswerPort(-1);
    answerer.setReceiveFolder(path(QStringLiteral("a/Receive")));
    caller.setReceiveFolder(path(QStringLiteral("c/Receive")));
    ASSERT_EQ(answerer.newAnswer(0, a.handle), 0);
    caller.setPhoneBook({{QStringLiteral("8001"), QStringLiteral("127.0.0.1:") + QString::number(answerer.boundPort())}});
    ASSERT_EQ(caller.newDial(QStringLiteral("8001"), 0, c.handle), 0);
    // Both ends must have reported 2037 before a file is offered, otherwise the send could run
    // ahead of the connection.
    ASSERT_TRUE(waitFor([&] { return a.messages.contains(2037) && c.messages.contains(2037); }));

    QFile f(path(QStringLiteral("Setup.Cfg")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(451, '\x5a'));
    // Closing flushes the bytes to disk; the modem is given just the name and reads the file
    // itself.
    f.close();
    // The answering side sends here, so the direction of a file does not depend on who dialled. A
    // result of 0 means the send was accepted; its completion is reported later.
    ASSERT_EQ(answerer.newSendFile(f.fileName(), 0), 0);
    ASSERT_TRUE(waitFor([&] { return c.messages.contains(2041) && a.messages.contains(2042); }));
    QFile got(path(QStringLiteral("c/Receive/Setup.Cfg")));
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(got.readAll(), QByteArray(451, '\x5a'));
    // 2042 only after the other side had the file; data moving was reported on both sides.
    EXPECT_LT(c.messages.indexOf(2039), c.messages.indexOf(2041));
    EXPECT_TRUE(a.messages.contains(2039));

    caller.Disconnect();
    // The condition can never hold, so this spends the full 300 ms handling events. A late 2043
    // would have time to arrive before the two checks below; the false result is expected and
    // ignored.
    waitFor([] { return false; }, 300);
    EXPECT_FALSE(a.messages.contains(2043));
    EXPECT_FALSE(c.messages.contains(2043));
}

TEST_F(HaldenTest, ALostLineAndANumberNobodyAnswersReportABreak)
{
    mv::HaldenModem answerer, caller;
    Reports a, c;
    answerer.setAnswerPort(-1);
    answerer.setReceiveFolder(path(QStringLiteral("a")));
    ASSERT_EQ(answerer.newAnswer(0, a.handle), 0);
    // A caller that drops the line without hanging up.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(quint16(answerer.boundPort()));
    ASSERT_EQ(::connect(s, reinterpret_cast<sockaddr *>(&to), sizeof to), 0);
    // The raw socket speaks no greeting: connecting is enough for the answering side to report
    // 2037.
    ASSERT_TRUE(waitFor([&] { return a.messages.contains(2037); }));
    // Half a file, then the line goes: nothing is left in the receive folder.
    const char partial[] = "F\x07\0\0\0zeb.txt\x10\0\0\0\0\0\0\0@0";
    ::send(s, partial, sizeof partial - 1, 0);
    ::close(s);
    ASSERT_TRUE(waitFor([&] { return a.messages.contains(2043); }));
    EXPECT_FALSE(a.messages.contains(2041));
    // Lists files under any name, so a partly written file left under another name than the
    // announced one would fail the test too.
    EXPECT_TRUE(QDir(path(QStringLiteral("a"))).entryList(QDir::Files).isEmpty());

    // Nothing is expected to listen on port 1 of the loopback address, so the dial is turned down
    // without a wait for a remote host.
    caller.setPhoneBook({{QStringLiteral("9"), QStringLiteral("127.0.0.1:1")}});
    caller.newDial(QStringLiteral("9"), 0, c.handle);
    ASSERT_TRUE(waitFor([&] { return c.messages.contains(2043); }));
    EXPECT_FALSE(c.messages.contains(2037));
    caller.newDial(QStringLiteral("unknown"), 0, c.handle);
    // The list still holds the 2043 of the previous dial, so contains() would be true at once; the
    // second break shows in the count.
    ASSERT_TRUE(waitFor([&] { return c.messages.count(2043) == 2; }));
}

// ---------------------------------------------------------------------------------------

const QString kOffice = QStringLiteral("01");
const QString kBranch = QStringLiteral("02");

// Runs a head office on conn() and a branch on branchDb() in one process and one thread. Bills
// exist at the branch alone and the archive row at the office alone, so equal tables afterwards
// prove that data crossed in each direction.
class ModemExchangeTest : public OfficeAndBranchTest {
protected:
    void SetUp() override
    {
        OfficeAndBranchTest::SetUp();
        // A fatal failure or a skip in the base SetUp() returns from that function alone; without
        // this check the rows below would go into databases that may not be open.
        if (HasFatalFailure() || IsSkipped())
            return;
        // Both bill dates, the 12th and 13th, lie within the exchange period of 10 to 20 January
        // set further down, so both are due to be packed.
        addInLine(branchDb(), kJan, QStringLiteral("20050112"), kBranch, QStringLiteral("R001"), 1, 12.5);
        addInLine(branchDb(), kJan, QStringLiteral("20050113"), kBranch, QStringLiteral("R002"), 1, 3.0);
        insertRow(conn(), kJan, QStringLiteral("clda"),
                  {{QStringLiteral("f_clbm"), QStringLiteral("0001")},
                   {QStringLiteral("f_clmc"), QStringLiteral("螺丝")},
                   {QStringLiteral("f_cltm"), QStringLiteral("")},
                   {QStringLiteral("f_jb"), 1}});

        // The list holds the branch and nothing else, which is what makes code 09 unknown in the
        // refusal test.
        stores.AddLsdRecord()->Ckbm = kBranch;
        office = std::make_unique<ExchangeSession>(QStringLiteral("0"), path(QStringLiteral("office")));
        branch = std::make_unique<ExchangeSession>(QStringLiteral("1"), path(QStringLiteral("branch")));
        office->ownStoreCode = kOffice;
        office->stores = &stores;
        office->connection = &conn();
        office->modem = &officeModem;
        branch->ownStoreCode = kBranch;
        branch->connection = &branchDb();
        branch->modem = &branchModem;
        for (ExchangeSession *s : {office.get(), branch.get()}) {
            s->makeFolders();
            QObject::connect(s, &ExchangeSession::logLine,
                             [s, this](const QString &l) { (s == office.get() ? officeLog : branchLog) << l; });
            // Ends are counted whatever their outcome, since the flag is dropped; the tests judge
            // success by logs and tables.
            QObject::connect(s, &ExchangeSession::conversationEnded,
                             [s, this](bool) { ++(s == office.get() ? officeEnded : branchEnded); });
        }
        ExchangeStartDate = QStringLiteral("20050110");
        ExchangeEndDate = QStringLiteral("20050120");
        // Archives such as clda travel from the office to the branch, bills such as clrk from the
        // branch to the office.
        ArchiveTableList = QStringLiteral("clda;");
        BusinessTableList = QStringLiteral("clrk;");
        officeModem.setAnswerPort(-1);
        branchModem.setAnswerPort(-1);
    }
    void TearDown() override
    {
        // The sessions hold pointers to the modems, the store list and the connections, and their
        // callbacks write to the logs, so they go before the base class takes the databases down.
        office.reset();
        branch.reset();
        OfficeAndBranchTest::TearDown();
    }
    QString officeRows() { return dumpTable(conn(), mv::periodTable(kJan, QStringLiteral("clrk"))).join('\n'); }
    QString branchArchive() { return dumpTable(branchDb(), mv::periodTable(kJan, QStringLiteral("clda"))).join('\n'); }
    void dialTo(mv::HaldenModem &caller, const mv::HaldenModem &answerer)
    {
        // PeerPhone and the phone book entry must carry the same number. The answering modem must
        // already be listening, because its port is read here.
        PeerPhone = QStringLiteral("8001");
        caller.setPhoneBook({{PeerPhone, QStringLiteral("127.0.0.1:") + QString::number(answerer.boundPort())}});
    }
    bool bothEnded()
    {
        return waitFor([this] { return officeEnded > 0 && branchEnded > 0; });
    }

    TLsdRecords stores;
    mv::HaldenModem officeModem, branchModem;
    std::unique_ptr<ExchangeSession> office, branch;
    // Declared after the sessions, so destroyed before them; this is why TearDown() resets the
    // sessions explicitly.
    QStringList officeLog, branchLog;
    int officeEnded = 0, branchEnded = 0;
};

TEST_P(ModemExchangeTest, BranchStartsAndBothLoad)
{
    // The head office answers with the settings record it wrote last.
    ASSERT_EQ(office->writeSetupCfg(nullptr), QString());
    office->modemAnswer();
    dialTo(branchModem, officeModem);
    branch->modemBranchDial();
    ASSERT_TRUE(bothEnded()) << officeLog.join('\n').toStdString() << "\n--\n" << branchLog.join('\n').toStdString();
    EXPECT_TRUE(officeLog.contains(ExchangeLogLine(QStringLiteral("文件加载完毕")))) << officeLog.join('\n').toStdString();
    EXPECT_TRUE(branchLog.contains(ExchangeLogLine(QStringLiteral("文件加载完毕")))) << branchLog.join('\n').toStdString();
    // After the words of the load, which of the head office's bills of the branch it replaced;
    // the branch's archives replace no bill.
    const qsizetype loaded = officeLog.indexOf(ExchangeLogLine(QStringLiteral("文件加载完毕")));
    // Fatal, because the next checks read the entry after the load line and would run past the end
    // of the list.
    ASSERT_LT(loaded + 1, officeLog.size());
    EXPECT_TRUE(officeLog[loaded + 1].startsWith(ExchangeLogLine(QStringLiteral("仓库") + kBranch + QStringLiteral("在"))))
        << officeLog.join('\n').toStdString();
    EXPECT_TRUE(officeLog[loaded + 1].contains(QStringLiteral("的单据已替换：入库单"))) << officeLog.join('\n').toStdString();
    EXPECT_FALSE(branchLog.join('\n').contains(QStringLiteral("单据已替换"))) << branchLog.join('\n').toStdString();
    // The office took this code from the package it received, not from its own settings.
    EXPECT_EQ(office->probeStoreCode, kBranch);
    EXPECT_EQ(dumpTable(conn(), mv::periodTable(kJan, QStringLiteral("clrk"))),
              dumpTable(branchDb(), mv::periodTable(kJan, QStringLiteral("clrk"))));
    EXPECT_EQ(dumpTable(branchDb(), mv::periodTable(kJan, QStringLiteral("clda"))),
              dumpTable(conn(), mv::periodTable(kJan, QStringLiteral("clda"))));
}

TEST_P(ModemExchangeTest, HeadOfficeStartsAndMarksTheStoreDone)
{
    branch->modemAnswer();
    // Written for the listed branch and read back before dialling, so the session holds the values
    // of the store it is about to call.
    ASSERT_EQ(office->writeSetupCfg(stores.GetLsdRecord(0)), QString());
    ASSERT_TRUE(office->readSetupCfg(office->path(ExchangeFile::SetupCfg)));
    dialTo(officeModem, branchModem);
    office->modemHeadOfficeStart(false);
    ASSERT_TRUE(bothEnded()) << officeLog.join('\n').toStdString() << "\n--\n" << branchLog.join('\n').toStdString();
    EXPECT_TRUE(office->exchangeDone);
    // Counted rather than searched for, so a second load of the same package would fail.
    EXPECT_EQ(officeLog.count(ExchangeLogLine(QStringLiteral("文件加载完毕"))), 1);
    EXPECT_EQ(branchLog.count(ExchangeLogLine(QStringLiteral("文件加载完毕"))), 1);
    EXPECT_FALSE(officeRows().isEmpty());
    EXPECT_EQ(dumpTable(branchDb(), mv::periodTable(kJan, QStringLiteral("clda"))),
              dumpTable(conn(), mv::periodTable(kJan, QStringLiteral("clda"))));
}

TEST_P(ModemExchangeTest, AStoreThatIsNotListedOrABrokenLineLoadsNothing)
{
    // The branch claims a code the head office does not list: the office refuses its package.
    branch->ownStoreCode = QStringLiteral("09");
    ASSERT_EQ(office->writeSetupCfg(nullptr), QString());
    office->modemAnswer();
    dialTo(branchModem, officeModem);
    branch->modemBranchDial();
    ASSERT_TRUE(bothEnded());
    EXPECT_TRUE(officeLog.contains(ExchangeLogLine(QStringLiteral("分仓库编码09不在仓库列表中，不能加载"))));
    EXPECT_TRUE(officeLog.contains(ExchangeLogLine(QStringLiteral("文件加载失败"))));
    EXPECT_TRUE(officeRows().isEmpty());

    // Nobody answers: the line breaks and nothing is packed on the other side.
    const QString archive = branchArchive();
    // Cleared because the first conversation already raised both counts and the wait below would
    // otherwise return at once.
    officeEnded = branchEnded = 0;
    PeerPhone = QStringLiteral("7");
    branchModem.setPhoneBook({{PeerPhone, QStringLiteral("127.0.0.1:1")}});
    branch->modemBranchDial();
    // The office takes no part in this call, so waiting for both ends would time out.
    ASSERT_TRUE(waitFor([this] { return branchEnded > 0; }));
    EXPECT_EQ(branchLog.last(), ExchangeLogLine(QStringLiteral("通讯中断")));
    // Compared with a copy taken just before the dial, so it does not matter what the first
    // conversation left in the table.
    EXPECT_EQ(branchArchive(), archive);
}

MORVANE_DB_SUITE(ModemExchangeTest);

} // namespace
