// The file channel: handshake, announce, chunks, confirmation and the progress reports,
// between two copies of the library and against a peer driven by hand on the wire.
#include "TcpTestSupport.h"

#include <QDir>
#include <algorithm>
#include <functional>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

using namespace tcptest;

namespace {

// The report texts are compared whole with what lastText gives back, so a changed wording in the
// library fails these tests. kMissing also steers a test: UnannounceableFiles makes no file for
// the row that expects it.
const QString kReceived = QStringLiteral("文件接收完毕");
const QString kSent = QStringLiteral("文件发送成功");
const QString kNoAnswer = QStringLiteral("超时，对方没有应答");
const QString kRefused = QStringLiteral("校验没通过");
const QString kMissing = QStringLiteral("文件不存在");

// The handshake as it stands on the wire: "CS@0@", blanks up to 50 bytes, the token.
const std::string kHandshake = "CS@0@" + std::string(45, ' ') + "MVRKQZ";

// Fixture for both ends of the file channel. Tests work under SendFile/ and Receive/, and play
// either side by hand through a raw peer or listener on the same port. The two start helpers bring
// a transfer to the point where the test takes over the conversation.
class FileTransferTest : public TellanTest {
protected:
    // Both folders exist before a test body runs, so a receive finds its save folder. The one case
    // that needs a missing folder names "nowhere" instead.
    void SetUp() override
    {
        TellanTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Receive"))));
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("SendFile"))));
    }

    // Set when the fixture object is built, which is before SetUp. GoogleTest builds a new object
    // for each test, so each test, and each row of a parameter table, asks for its own port.
    int port = freePort();
    // Returns a temporary, so the constData() taken from it in a RecvData call is valid only to
    // the end of that statement. Don't keep the pointer.
    QByteArray receiveFolder() { return path(QStringLiteral("Receive")).toUtf8(); }
    QString received(const QString &name) { return path(QStringLiteral("Receive/") + name); }

    // Writes a file under SendFile/ and returns its path in UTF-8, ready for SendData. The same
    // size and seed give the same bytes. A failed write is reported with EXPECT because the ASSERT
    // macros return without a value and cannot stand in a function that returns one.
    QByteArray makeFile(const QString &name, std::size_t size, unsigned seed = 7)
    {
        QByteArray bytes = randomBytes(size, seed);
        EXPECT_TRUE(writeFile(path(QStringLiteral("SendFile/") + name), bytes));
        return path(QStringLiteral("SendFile/") + name).toUtf8();
    }

    // Starts a receive into Receive/ and connects a hand-driven sender to it, which gives
    // the token first unless told not to.
    RawPeer startReceiveWithRawSender(ProgressLog &log, bool greet = true)
    {
        // RecvData has to come before connectTo, which needs a listener on the port. The wait for
        // the peer report then makes sure the library has taken the connection before anything is
        // sent on it.
        EXPECT_EQ(RecvData(log.handle(), port, receiveFolder().constData()), 0);
        RawPeer peer = RawPeer::connectTo(port);
        EXPECT_TRUE(peer.valid());
        EXPECT_TRUE(log.waitFor(TCP_PROGRESS_PEER));
        if (greet) {
            EXPECT_TRUE(peer.send(kHandshake));
            // The answer is read here, 5 bytes of code and 3 of result, so that the caller's next
            // read starts at the next frame. TCP keeps no frame borders, and an answer left unread
            // would shift the later comparisons.
            EXPECT_EQ(peer.readExactly(8, 2s).toStdString(), "SC@1@!1!");
        }
        return peer;
    }

    // Starts a send to a hand-driven receiver and takes its connection.
    RawPeer startSendToRawReceiver(RawListener &listener, ProgressLog &log, const QByteArray &file)
    {
        // The listener must already hold the port, since SendData gives -2 when nobody listens.
        // The connection waits in the listener's queue until accept takes it, so one thread can
        // play both sides in turn.
        EXPECT_EQ(SendData(log.handle(), port, "127.0.0.1", file.constData()), 0);
        return listener.accept();
    }

    // Takes the numbers out of the reports in the order they came, so that a test can compare a
    // whole course of counts, such as {1024, 1025}, at once.
    static std::vector<long long> numbers(const std::vector<Report> &reports)
    {
        std::vector<long long> out;
        for (const Report &r : reports)
            out.push_back(r.number);
        return out;
    }
};

} // namespace

TEST_F(FileTransferTest, SeveralMegabytesWithAChineseNameCrossWithTheirReports)
{
    const QString name = QStringLiteral("分仓库数据包.QRC");
    // The size is no multiple of 1024, so the last chunk is a short one: 3145851 bytes are 3072
    // full chunks and 123 bytes, which makes 3073 chunks when rounded up.
    const std::size_t size = 3 * 1024 * 1024 + 123;
    QByteArray file = makeFile(name, size);
    ProgressLog receiverLog, senderLog;

    // The receiver starts first, because SendData fails with -2 as long as nobody listens on the
    // port.
    ASSERT_EQ(RecvData(receiverLog.handle(), port, receiveFolder().constData()), 0);
    ASSERT_EQ(SendData(senderLog.handle(), port, "127.0.0.1", file.constData()), 0);
    ASSERT_TRUE(receiverLog.waitFor(TCP_PROGRESS_RECV_DONE, 60s));
    ASSERT_TRUE(senderLog.waitFor(TCP_PROGRESS_SEND_DONE, 10s));
    // Gives late reports time to arrive. Without it, a report that wrongly follows the final one
    // could be missed by the checks of codes.back() below.
    pump(50ms);

    EXPECT_EQ(fileBytes(received(name)), fileBytes(QString::fromUtf8(file)));

    // Receiver: the peer, the size, a growing count up to the size, then done.
    std::vector<int> codes = receiverLog.codes();
    // Four is the least a transfer with data gives: peer, size, one count, done. It has to be an
    // ASSERT, as the lines below index the second report.
    ASSERT_GE(codes.size(), 4u);
    EXPECT_EQ(codes.front(), TCP_PROGRESS_PEER);
    EXPECT_EQ(receiverLog.reports().front().text, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(codes[1], TCP_PROGRESS_RECV_SIZE);
    EXPECT_EQ(receiverLog.reports()[1].number, (long long)size);
    EXPECT_EQ(codes.back(), TCP_PROGRESS_RECV_DONE);
    EXPECT_EQ(receiverLog.lastText(TCP_PROGRESS_RECV_DONE), kReceived);
    // The counts come at the window's pace, not one per chunk: a few thousand chunks that
    // cross the loopback in a moment give far fewer reports.
    const std::size_t chunks = (size + 1023) / 1024;
    std::vector<long long> counts = numbers(receiverLog.withCode(TCP_PROGRESS_RECV_COUNT));
    ASSERT_FALSE(counts.empty());
    // With greater_equal, adjacent_find looks for a neighbour pair whose left value is not the
    // smaller one. Finding none means strict growth, so a count reported twice fails as well. With
    // 3073 chunks, the limit further down asks for fewer than 1536 reports.
    EXPECT_TRUE(std::adjacent_find(counts.begin(), counts.end(), std::greater_equal<long long>()) == counts.end())
        << "the count only grows";
    EXPECT_EQ(counts.back(), (long long)size);
    EXPECT_LT(counts.size(), chunks / 2);

    // Sender: the size, counts in steps of 1024 bytes (the first chunk's, the last always),
    // then success.
    codes = senderLog.codes();
    EXPECT_EQ(codes.front(), TCP_PROGRESS_SEND_SIZE);
    EXPECT_EQ(senderLog.reports().front().number, (long long)size);
    EXPECT_EQ(codes.back(), TCP_PROGRESS_SEND_DONE);
    EXPECT_EQ(senderLog.lastText(TCP_PROGRESS_SEND_DONE), kSent);
    std::vector<long long> sent = numbers(senderLog.withCode(TCP_PROGRESS_SEND_COUNT));
    ASSERT_FALSE(sent.empty());
    EXPECT_LT(sent.size(), chunks / 2);
    EXPECT_EQ(sent.front(), 1024);
    EXPECT_TRUE(std::adjacent_find(sent.begin(), sent.end(), std::greater_equal<long long>()) == sent.end());
    // The loop stops before the last count, which is the file size and need not be a multiple of
    // 1024: here 3145851 leaves 123. Writing i + 1 on the left keeps the unsigned comparison from
    // wrapping round.
    for (std::size_t i = 0; i + 1 < sent.size(); ++i)
        EXPECT_EQ(sent[i] % 1024, 0) << sent[i];
    EXPECT_EQ(sent.back(), (long long)size);

    // Sender and receiver work on threads of their own, yet their reports have to reach the log on
    // the caller's thread. Both logs are checked, because the two sides report separately.
    for (const ProgressLog *log : {&receiverLog, &senderLog}) {
        for (const Report &r : log->reports())
            EXPECT_TRUE(r.onCallerThread) << "report " << r.code << " on a library thread";
    }
    EXPECT_FALSE(receiverLog.has(TCP_PROGRESS_ERROR));
    EXPECT_FALSE(senderLog.has(TCP_PROGRESS_ERROR));
}

// The sender's bytes on the wire, checked by a receiver driven by hand: handshake, announce
// with the GBK name, chunks of 1024 and the rest, and the close after the confirmation.
TEST_F(FileTransferTest, SenderWireFormatAndChunks)
{
    const QString name = QStringLiteral("报表1.txt");
    // The two sizes stand on either side of the chunk border. 1024 bytes are one full chunk and
    // give the count 1024 alone; 1025 bytes need a second chunk of one byte and give 1024, then
    // 1025.
    for (std::size_t size : {std::size_t(1024), std::size_t(1025)}) {
        SCOPED_TRACE(size);
        QByteArray file = makeFile(name, size, unsigned(size));
        RawListener listener(port);
        ASSERT_TRUE(listener.valid());
        ProgressLog log;
        RawPeer peer = startSendToRawReceiver(listener, log, file);
        ASSERT_TRUE(peer.valid());

        // 56 bytes are the 5 of the code, 45 blanks and the 6 of the token. The sender speaks
        // first and waits for the answer before it announces.
        EXPECT_EQ(peer.readExactly(56).toStdString(), kHandshake);
        ASSERT_TRUE(peer.send(std::string("SC@1@!1!")));
        // The frame is measured in bytes after the conversion to GBK, where each of the two
        // Chinese characters takes two. For size 1024 that is 6 + 9 + 2 + 4 + 1 = 22 bytes, which
        // is what the read has to ask for.
        QByteArray announce = "CS@2@#" + gbk(name) + "#%" + QByteArray::number(qulonglong(size)) + "%";
        EXPECT_EQ(peer.readExactly(std::size_t(announce.size())), announce);
        ASSERT_TRUE(peer.send(std::string("SC@3@")));
        EXPECT_EQ(peer.readExactly(size), fileBytes(QString::fromUtf8(file)));
        EXPECT_TRUE(peer.readSome(100ms).isEmpty()) << "nothing beyond the file";
        ASSERT_TRUE(peer.send(std::string("SC@4@")));
        EXPECT_TRUE(log.waitFor(TCP_PROGRESS_SEND_DONE));
        EXPECT_TRUE(peer.closedByPeer(2s)) << "the sender closes after the confirmation";

        std::vector<long long> sent = numbers(log.withCode(TCP_PROGRESS_SEND_COUNT));
        std::vector<long long> expected = size == 1024 ? std::vector<long long>{1024} : std::vector<long long>{1024, 1025};
        EXPECT_EQ(sent, expected);
        EXPECT_EQ(log.withCode(TCP_PROGRESS_SEND_SIZE).at(0).number, (long long)size);
        EXPECT_EQ(log.lastText(TCP_PROGRESS_SEND_DONE), kSent);
        // The library's threads must have ended before the next pass, which puts a new listener on
        // the same port and starts another send.
        ASSERT_TRUE(tellan::testing::waitForThreads(5s));
    }
}

// The receiver's answers, checked by a sender driven by hand.
TEST_F(FileTransferTest, ReceiverAnswersHandshakesAndTakesAnAnnouncedFile)
{
    ProgressLog log;
    RawPeer peer = startReceiveWithRawSender(log);
    ASSERT_TRUE(peer.valid());
    EXPECT_EQ(log.lastText(TCP_PROGRESS_PEER), QStringLiteral("127.0.0.1"));

    // All rows go over one connection, so they also show that a refused token leaves it open. The
    // last rows are refused, yet the announce further down is taken: a wrong token does not take
    // back an acceptance given earlier on the same connection.
    struct Case {
        std::string frame;
        std::string answer;
    } cases[] = {
        {kHandshake, "SC@1@!1!"},
        {"CS@0@" + std::string(45, ' ') + "MVRKQ", "SC@1@!0!"},    // short token
        {"CS@0@" + std::string(45, ' ') + "MVRKQZMV", "SC@1@!0!"}, // long token
        {"CS@0@" + std::string(45, ' ') + "mvrkqz", "SC@1@!0!"},
        {"CS@0@", "SC@1@!0!"}, // no payload
    };
    // Each answer is read before the next frame goes out. A handshake carries no length, so two of
    // them sent in a row could arrive as one block and be judged as one long token.
    for (const Case &c : cases) {
        ASSERT_TRUE(peer.send(c.frame));
        EXPECT_EQ(peer.readExactly(8, 2s).toStdString(), c.answer) << c.frame;
    }
    // Frames without a known code are passed over.
    ASSERT_TRUE(peer.send(std::string("CS@x@")));
    EXPECT_TRUE(peer.readSome(100ms).isEmpty());

    const QString name = QStringLiteral("收货单.txt");
    ASSERT_TRUE(peer.send("CS@2@#" + gbk(name) + "#%11%"));
    EXPECT_EQ(peer.readExactly(5).toStdString(), "SC@3@");
    ASSERT_TRUE(log.waitFor(TCP_PROGRESS_RECV_SIZE));
    EXPECT_EQ(log.withCode(TCP_PROGRESS_RECV_SIZE).at(0).number, 11);
    ASSERT_TRUE(peer.send(std::string("hello ")));
    // The second part waits until the first has been counted. Sent at once, both could arrive
    // together and give the single count 11 instead of 6 and then 11.
    ASSERT_TRUE(waitUntil([&] { return log.withCode(TCP_PROGRESS_RECV_COUNT).size() == 1; }));
    ASSERT_TRUE(peer.send(std::string("world")));
    EXPECT_EQ(peer.readExactly(5).toStdString(), "SC@4@");
    ASSERT_TRUE(log.waitFor(TCP_PROGRESS_RECV_DONE));
    EXPECT_EQ(numbers(log.withCode(TCP_PROGRESS_RECV_COUNT)), (std::vector<long long>{6, 11}));
    EXPECT_EQ(log.lastText(TCP_PROGRESS_RECV_DONE), kReceived);
    EXPECT_EQ(fileBytes(received(name)), QByteArray("hello world"));
}

// Only a peer that gave the right token on its connection can announce a file: anything
// announced before is passed over and nothing is written.
TEST_F(FileTransferTest, AnAnnounceBeforeAMatchingHandshakeIsPassedOver)
{
    ProgressLog log;
    RawPeer peer = startReceiveWithRawSender(log, false);
    ASSERT_TRUE(peer.send(std::string("CS@2@#early.txt#%4%")));
    EXPECT_TRUE(peer.readSome(200ms).isEmpty());
    // The wrong token is as long as the right one, so it is refused for its content and not for
    // its length. The same announce is then repeated to show that a refused handshake opens
    // nothing.
    ASSERT_TRUE(peer.send("CS@0@" + std::string(45, ' ') + "WRONG!"));
    EXPECT_EQ(peer.readExactly(8, 2s).toStdString(), "SC@1@!0!");
    ASSERT_TRUE(peer.send(std::string("CS@2@#early.txt#%4%")));
    EXPECT_TRUE(peer.readSome(200ms).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(received(QStringLiteral("early.txt"))));
    EXPECT_FALSE(log.has(TCP_PROGRESS_RECV_SIZE));

    // The right token on the same connection now opens the way. The earlier announces left no
    // trace, so the file name can be announced again and is taken as new.
    ASSERT_TRUE(peer.send(kHandshake));
    EXPECT_EQ(peer.readExactly(8, 2s).toStdString(), "SC@1@!1!");
    ASSERT_TRUE(peer.send(std::string("CS@2@#early.txt#%4%")));
    EXPECT_EQ(peer.readExactly(5).toStdString(), "SC@3@");
    ASSERT_TRUE(peer.send(std::string("data")));
    EXPECT_EQ(peer.readExactly(5).toStdString(), "SC@4@");
    EXPECT_EQ(fileBytes(received(QStringLiteral("early.txt"))), QByteArray("data"));
}

TEST_F(FileTransferTest, AnnounceWithoutSizeReplacesAnExistingFile)
{
    // The old file is longer than the new one, 5000 bytes against 1024. If it were overwritten in
    // place and not emptied first, its tail would remain and the comparison at the end would fail.
    ASSERT_TRUE(writeFile(received(QStringLiteral("b.txt")), QByteArray(5000, 'o')));
    ProgressLog log;
    RawPeer peer = startReceiveWithRawSender(log);
    ASSERT_TRUE(peer.send(std::string("CS@2@#b.txt#%%")));
    EXPECT_EQ(peer.readExactly(5).toStdString(), "SC@3@");
    ASSERT_TRUE(log.waitFor(TCP_PROGRESS_RECV_SIZE));
    EXPECT_EQ(log.withCode(TCP_PROGRESS_RECV_SIZE).at(0).number, 1024) << "no size: 1024";
    // Checked before any data is sent: the old content goes when the announce is taken, not when
    // the transfer completes.
    EXPECT_EQ(QFileInfo(received(QStringLiteral("b.txt"))).size(), 0) << "the old file is gone";

    // Bytes beyond the announced size are not part of the file.
    QByteArray data = randomBytes(1024, 3);
    // One send carries 1029 bytes, so the end of the file can fall inside a block the receiver
    // reads. It has to cut there, store 1024 bytes and still confirm.
    ASSERT_TRUE(peer.send(data + "EXTRA"));
    EXPECT_EQ(peer.readExactly(5).toStdString(), "SC@4@");
    ASSERT_TRUE(log.waitFor(TCP_PROGRESS_RECV_DONE));
    EXPECT_EQ(fileBytes(received(QStringLiteral("b.txt"))), data);
}

// A name announced by a peer never writes outside the save folder: a folder part or a
// drive is dropped, an unusable name is refused. One row a name.
namespace {

// One announced name and what must become of it. An empty storedAs selects the refusal branch of
// the test, so a row cannot expect an empty name to be stored.
struct AnnouncedName {
    const char *name;
    const char *announced; // nullptr: the absolute path of abs.txt in the work folder
    const char *storedAs;  // empty: refused
};

// What is kept is the part after the last separator or drive colon: "inner/../../escape3.txt"
// becomes "escape3.txt", while "inner/" leaves nothing and is refused. The literal with the
// control character is split in two because \x takes in all hex digits that follow, so "\x01b"
// would be one character.
const AnnouncedName kAnnouncedNames[] = {
    {"parent_folder", "../escape1.txt", "escape1.txt"},
    {"parent_folder_backslash", "..\\escape2.txt", "escape2.txt"},
    {"down_and_up_past_the_folder", "inner/../../escape3.txt", "escape3.txt"},
    {"drive_and_backslash", "c:\\escape4.txt", "escape4.txt"},
    {"drive_without_separator", "c:escape5.txt", "escape5.txt"},
    {"absolute_path", nullptr, "abs.txt"},
    {"dot_dot", "..", ""},
    {"dot", ".", ""},
    {"empty", "", ""},
    {"folder_only", "inner/", ""},
    {"control_character",
     "a\x01"
     "b",
     ""},
    {"carriage_return", "x.txt\r", ""},
};

class AnnouncedNames : public FileTransferTest, public ::testing::WithParamInterface<AnnouncedName> {};

} // namespace

TEST_P(AnnouncedNames, AnnouncedNamesNeverLeaveTheSaveFolder)
{
    // The folder really exists, so "inner/" names a real place, and a file that landed in it would
    // show in the last check.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Receive/inner"))));
    const AnnouncedName &c = GetParam();
    const QByteArray announced = c.announced ? QByteArray(c.announced) : path(QStringLiteral("abs.txt")).toUtf8();
    // Name and size digits together may take 41 bytes, and the size "4" takes one of them. With
    // the 9 fixed bytes of the frame that makes an announce of at most 50. Only the absolute path
    // depends on where the work folder lies.
    ASSERT_LE(announced.size() + 1, 41) << "work folder path too long for this case";
    const QString storedAs = QString::fromLatin1(c.storedAs);

    ProgressLog log;
    RawPeer peer = startReceiveWithRawSender(log);
    ASSERT_TRUE(peer.send("CS@2@#" + announced + "#%4%"));
    if (storedAs.isEmpty()) {
        EXPECT_TRUE(peer.closedByPeer(2s)) << "an unusable name is refused";
        ASSERT_TRUE(log.waitFor(TCP_PROGRESS_ERROR));
        EXPECT_FALSE(log.has(TCP_PROGRESS_RECV_SIZE));
    } else {
        EXPECT_EQ(peer.readExactly(5).toStdString(), "SC@3@");
        ASSERT_TRUE(peer.send(std::string("data")));
        EXPECT_EQ(peer.readExactly(5).toStdString(), "SC@4@");
        ASSERT_TRUE(log.waitFor(TCP_PROGRESS_RECV_DONE));
        EXPECT_EQ(fileBytes(received(storedAs)), QByteArray("data"));
    }
    // The receive is ended and its threads awaited before the folders are looked at, so nothing
    // can still be written after the check.
    ASSERT_EQ(CloseServer(), 0);
    ASSERT_TRUE(tellan::testing::waitForThreads(5s));
    // Nothing was written beside the save folder or above it.
    QStringList outside = QDir(workDir()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    // The registry file belongs to the work folder and is not counted. An escaping name would show
    // up in this list: from Receive/, both "../escape1.txt" and "inner/../../escape3.txt" lead to
    // the work folder, and so does the absolute path.
    outside.removeAll(QStringLiteral("registry.reg"));
    EXPECT_TRUE(outside.isEmpty()) << outside.join(',').toStdString();
    EXPECT_TRUE(QDir(path(QStringLiteral("Receive/inner"))).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rows, AnnouncedNames, ::testing::ValuesIn(kAnnouncedNames), mvtest::RowName());

TEST_F(FileTransferTest, ALinkStandingUnderTheNameIsReplacedNotFollowed)
{
    ASSERT_TRUE(writeFile(path(QStringLiteral("target.txt")), "keep"));
    // The link leads from the save folder to a file outside it. If the receiver opened the name as
    // it stands, "new" would be written through the link and "keep" would be lost.
    ASSERT_EQ(::symlink(path(QStringLiteral("target.txt")).toUtf8().constData(), received(QStringLiteral("link.txt")).toUtf8().constData()),
              0);
    ProgressLog log;
    RawPeer peer = startReceiveWithRawSender(log);
    ASSERT_TRUE(peer.send(std::string("CS@2@#link.txt#%3%")));
    EXPECT_EQ(peer.readExactly(5).toStdString(), "SC@3@");
    ASSERT_TRUE(peer.send(std::string("new")));
    EXPECT_EQ(peer.readExactly(5).toStdString(), "SC@4@");
    EXPECT_EQ(fileBytes(path(QStringLiteral("target.txt"))), QByteArray("keep"));
    EXPECT_FALSE(QFileInfo(received(QStringLiteral("link.txt"))).isSymLink());
    EXPECT_EQ(fileBytes(received(QStringLiteral("link.txt"))), QByteArray("new"));
}

// What the sender does with each answer of a receiver driven by hand, up to its end.
// The sender meets a receiver that fails it at one step or another, one row a step: every
// failure ends with its report and a closed connection, never with a success.
namespace {

// How the hand-driven receiver breaks off. The names follow the point reached: before any answer,
// at the token, after the announce, during the data or after it. The switch in the test plays each
// one out.
enum SenderStep { Silent, Refuse, NoResultThenClose, GarbageAfterData, CloseMidData, SilentAfterData, CompleteTooEarly };

struct SenderFailure {
    const char *name;
    SenderStep step;
    bool bigFile;  // 4 MB, so that the receiver can close in the middle of it; else 3000 bytes
    QString error; // the code 8 text expected
};

// The expected text tells the kinds of failure apart. Silence gives kNoAnswer at the handshake as
// well as after the data, a closed connection gives the text of a broken one, and a confirmation
// that comes too soon has a text of its own.
const SenderFailure kSenderFailures[] = {
    {"no_answer_to_the_handshake", Silent, false, kNoAnswer},
    {"token_refused", Refuse, false, kRefused},
    {"answer_without_result_counts_as_accepted", NoResultThenClose, false, QStringLiteral("连接已断开，文件发送失败")},
    {"a_code_that_is_not_a_number_is_no_confirmation", GarbageAfterData, false, QStringLiteral("连接已断开，文件发送失败")},
    {"peer_closes_in_the_middle_of_the_data", CloseMidData, true, QStringLiteral("连接已断开，文件发送失败")},
    {"peer_stops_answering_after_the_data", SilentAfterData, false, kNoAnswer},
    {"confirmation_before_any_data", CompleteTooEarly, false, QStringLiteral("对方提前结束，文件发送失败")},
};

class SenderFailures : public FileTransferTest, public ::testing::WithParamInterface<SenderFailure> {};

} // namespace

TEST_P(SenderFailures, SenderFailuresEndWithTheirReports)
{
    // Set before the send starts. The shortened limits let the rows with a silent receiver end
    // well within the 5 seconds the test waits for the error.
    setLimits(300ms, 500ms);
    const SenderFailure &c = GetParam();
    const QByteArray file = c.bigFile ? makeFile(QStringLiteral("big.QRC"), 4 * 1024 * 1024) : makeFile(QStringLiteral("pkg.QRC"), 3000);
    RawListener listener(port);
    ASSERT_TRUE(listener.valid());
    ProgressLog log;
    RawPeer peer = startSendToRawReceiver(listener, log, file);
    ASSERT_TRUE(peer.valid());
    EXPECT_EQ(peer.readExactly(56).size(), 56);
    switch (c.step) {
    // Nothing is sent and the connection stays open, so the sender has to give up by itself.
    case Silent: break;
    case Refuse: peer.send(std::string("SC@1@!0!")); break;
    case NoResultThenClose:
        peer.send(std::string("SC@1@"));
        EXPECT_TRUE(peer.readExactly(5, 2s).startsWith("CS@2@")) << "announce follows";
        peer.close();
        break;
    // Both rows take the whole file and withhold the confirmation. SilentAfterData then leaves the
    // connection open until the sender's limit runs out. GarbageAfterData waits 200 ms, less than
    // either limit set above, so that its close comes before the sender gives up and the error is
    // that of a broken connection.
    case GarbageAfterData:
    case SilentAfterData:
        peer.send(std::string("SC@1@!1!"));
        peer.readSome(2s);
        peer.send(std::string("SC@3@"));
        EXPECT_EQ(peer.readExactly(3000).size(), 3000);
        if (c.step == GarbageAfterData) {
            peer.send(std::string("SC@x@"));
            pump(200ms);
            EXPECT_FALSE(log.has(TCP_PROGRESS_SEND_DONE));
            peer.close();
        }
        break;
    case CloseMidData:
        peer.send(std::string("SC@1@!1!"));
        peer.readSome(2s);
        peer.send(std::string("SC@3@"));
        // 10000 of 4194304 bytes are read before the close, so the sender still has most of the
        // file ahead of it. With 3000 bytes it could have handed over everything already, and the
        // break would not fall within the data.
        EXPECT_EQ(peer.readExactly(10000).size(), 10000);
        peer.close();
        break;
    case CompleteTooEarly:
        peer.send(std::string("SC@1@!1!"));
        peer.readSome(2s);
        // The confirmation comes where the ready frame "SC@3@" is due. The sender must not take it
        // for success, as no byte of the file has gone out.
        peer.send(std::string("SC@4@"));
        break;
    }
    ASSERT_TRUE(log.waitFor(TCP_PROGRESS_ERROR, 5s));
    EXPECT_EQ(log.lastText(TCP_PROGRESS_ERROR), c.error);
    EXPECT_FALSE(log.has(TCP_PROGRESS_SEND_DONE)) << "a failed send is never a success";
    EXPECT_EQ(log.codes().back(), TCP_PROGRESS_ERROR) << "the sender ends on its error";
    // Rows that closed the peer themselves have no connection left to watch. In the others the
    // sender has to close it.
    if (peer.valid()) {
        EXPECT_TRUE(peer.closedByPeer(2s)) << "the sender closes its connection";
    }
    ASSERT_TRUE(tellan::testing::waitForThreads(5s));
}

INSTANTIATE_TEST_SUITE_P(Rows, SenderFailures, ::testing::ValuesIn(kSenderFailures), mvtest::RowName());

// Files the sender cannot announce, one row each: it says why and sends no announce.
namespace {

struct Unannounceable {
    const char *name;
    QString file;
    QString error;
};

// A name with # or % cannot go out because these characters mark off the fields of the announce:
// "#a#b.txt#%3000%" would no longer show where the name ends.
const Unannounceable kUnannounceable[] = {
    {"missing_file", QStringLiteral("missing.QRC"), kMissing},
    {"name_too_long", QString(38, QLatin1Char('n')), QStringLiteral("文件名太长，不能发送")}, // 38 + 4 digits > 41
    {"hash_in_the_name", QStringLiteral("a#b.txt"), QStringLiteral("文件名含有不能发送的字符")},
    {"percent_in_the_name", QStringLiteral("50%.txt"), QStringLiteral("文件名含有不能发送的字符")},
};

class UnannounceableFiles : public FileTransferTest, public ::testing::WithParamInterface<Unannounceable> {};

} // namespace

TEST_P(UnannounceableFiles, SenderRefusesFilesItCannotAnnounce)
{
    const Unannounceable &c = GetParam();
    // The row of the missing file is known by its expected error, and its path is passed without
    // making the file. The others get 3000 bytes, whose four size digits count towards the length
    // of the announce.
    QByteArray file = c.error == kMissing ? path(QStringLiteral("SendFile/") + c.file).toUtf8() : makeFile(c.file, 3000);
    RawListener listener(port);
    ProgressLog log;
    // SendData returns 0 here even when the file is missing. The sender connects and greets first,
    // and the fault comes later as a report, once the token has been accepted.
    RawPeer peer = startSendToRawReceiver(listener, log, file);
    ASSERT_TRUE(peer.valid());
    EXPECT_EQ(peer.readExactly(56).size(), 56);
    ASSERT_TRUE(peer.send(std::string("SC@1@!1!")));
    ASSERT_TRUE(log.waitFor(TCP_PROGRESS_ERROR, 5s));
    EXPECT_EQ(log.lastText(TCP_PROGRESS_ERROR), c.error);
    EXPECT_FALSE(log.has(TCP_PROGRESS_SEND_SIZE));
    EXPECT_TRUE(peer.closedByPeer(2s)) << "no announce went out";
    ASSERT_TRUE(tellan::testing::waitForThreads(5s));
}

INSTANTIATE_TEST_SUITE_P(Rows, UnannounceableFiles, ::testing::ValuesIn(kUnannounceable), mvtest::RowName());

TEST_F(FileTransferTest, SenderAnnouncesTheLongestNameThatFits)
{
    // The longest name that fits: 37 bytes beside 4 size digits.
    QByteArray fits = makeFile(QString(37, QLatin1Char('f')), 3000);
    RawListener listener(port);
    ProgressLog log;
    RawPeer peer = startSendToRawReceiver(listener, log, fits);
    EXPECT_EQ(peer.readExactly(56).size(), 56);
    ASSERT_TRUE(peer.send(std::string("SC@1@!1!")));
    // 50 bytes are "CS@2@#" with 6, the name with 37, "#%" with 2, the digits with 4 and the
    // closing % with 1. One more byte in the name is the "name_too_long" row above.
    QByteArray announce = peer.readExactly(50);
    EXPECT_EQ(announce, "CS@2@#" + QByteArray(37, 'f') + "#%3000%");
}

TEST_F(FileTransferTest, ReceiverFailuresEndWithTheirReports)
{
    setLimits(300ms, 500ms);

    // The sender's connection breaks in the middle of the data: the count stays, the file
    // keeps what arrived.
    {
        ProgressLog log;
        RawPeer peer = startReceiveWithRawSender(log);
        ASSERT_TRUE(peer.send(std::string("CS@2@#cut.bin#%5000%")));
        EXPECT_EQ(peer.readExactly(5).toStdString(), "SC@3@");
        ASSERT_TRUE(peer.send(randomBytes(2000, 1)));
        // The break must come after the count has reached 2000. Only then does the later check
        // show that the failure left the count as it was.
        ASSERT_TRUE(waitUntil([&] {
            auto c = log.withCode(TCP_PROGRESS_RECV_COUNT);
            return !c.empty() && c.back().number == 2000;
        }));
        peer.close();
        ASSERT_TRUE(log.waitFor(TCP_PROGRESS_ERROR, 5s));
        EXPECT_EQ(log.lastText(TCP_PROGRESS_ERROR), QStringLiteral("连接已断开，文件接收不完整"));
        std::vector<Report> counts = log.withCode(TCP_PROGRESS_RECV_COUNT);
        EXPECT_EQ(counts.back().number, 2000) << "the count is reported unchanged";
        EXPECT_FALSE(log.has(TCP_PROGRESS_RECV_DONE));
        EXPECT_EQ(fileBytes(received(QStringLiteral("cut.bin"))), randomBytes(2000, 1));
        pump(100ms);
        EXPECT_EQ(log.codes().back(), TCP_PROGRESS_ERROR) << "one failure, no flood of reports";
        // The blocks share one port, so each receive is closed and its threads awaited before the
        // next block listens again.
        ASSERT_EQ(CloseServer(), 0);
        ASSERT_TRUE(tellan::testing::waitForThreads(5s));
    }
    // The sender stops sending in the middle of the data.
    {
        ProgressLog log;
        RawPeer peer = startReceiveWithRawSender(log);
        ASSERT_TRUE(peer.send(std::string("CS@2@#stall.bin#%5000%")));
        EXPECT_EQ(peer.readExactly(5).toStdString(), "SC@3@");
        // 100 of 5000 bytes arrive and the connection stays open, so it is the receiver's time
        // limit that ends the wait.
        ASSERT_TRUE(peer.send(randomBytes(100, 2)));
        ASSERT_TRUE(log.waitFor(TCP_PROGRESS_ERROR, 5s));
        EXPECT_EQ(log.lastText(TCP_PROGRESS_ERROR), kNoAnswer);
        EXPECT_TRUE(peer.closedByPeer(2s));
        ASSERT_EQ(CloseServer(), 0);
        ASSERT_TRUE(tellan::testing::waitForThreads(5s));
    }
    // The save folder does not exist: no ready frame, the connection goes down.
    {
        ProgressLog log;
        // Started without the helper, which uses the existing folder. RecvData accepts a folder
        // that is not there and the handshake succeeds too; the failure appears when the announce
        // asks for the file to be stored.
        ASSERT_EQ(RecvData(log.handle(), port, path(QStringLiteral("nowhere")).toUtf8().constData()), 0);
        RawPeer peer = RawPeer::connectTo(port);
        ASSERT_TRUE(peer.send(kHandshake));
        EXPECT_EQ(peer.readExactly(8, 2s).toStdString(), "SC@1@!1!");
        ASSERT_TRUE(peer.send(std::string("CS@2@#x.bin#%10%")));
        EXPECT_TRUE(peer.closedByPeer(2s));
        ASSERT_TRUE(log.waitFor(TCP_PROGRESS_ERROR, 5s));
        EXPECT_EQ(log.lastText(TCP_PROGRESS_ERROR), QStringLiteral("文件保存失败"));
        EXPECT_FALSE(log.has(TCP_PROGRESS_RECV_SIZE));
        ASSERT_EQ(CloseServer(), 0);
    }
}

TEST_F(FileTransferTest, SetUpFailuresGiveTheirCodes)
{
    ProgressLog log;
    QByteArray file = makeFile(QStringLiteral("a.bin"), 10);
    EXPECT_EQ(SendData(log.handle(), port, "127.0.0.1", file.constData()), -2) << "no listener";
    EXPECT_EQ(SendData(log.handle(), port, "", file.constData()), -2) << "no host";
    // Placed after the two sends, since the first of them needs a port on which nobody listens.
    // From here on the port is taken, which is what RecvData has to run into.
    RawListener holder(port);
    ASSERT_TRUE(holder.valid());
    EXPECT_EQ(RecvData(log.handle(), port, receiveFolder().constData()), -3) << "port taken";
    pump(50ms);
    EXPECT_TRUE(log.reports().empty()) << "set-up failures report nothing";
}

// CloseServer ends a receive that waits for its peer; the port is free again and the next
// transfer between two copies of the library runs as usual.
TEST_F(FileTransferTest, CloseServerEndsAWaitingReceiveAndFreesThePort)
{
    ProgressLog log;
    ASSERT_EQ(RecvData(log.handle(), port, receiveFolder().constData()), 0);
    pump(50ms);
    ASSERT_EQ(CloseServer(), 0);
    ASSERT_TRUE(tellan::testing::waitForThreads(5s));
    // A receive ended by CloseServer while it waits for a peer gives no report at all, not even an
    // error.
    EXPECT_TRUE(log.reports().empty());
    ASSERT_EQ(RecvData(log.handle(), port, receiveFolder().constData()), 0);
    // The second start takes the place of the one still waiting. It must not fail with -3 on the
    // port held by its own predecessor.
    ASSERT_EQ(RecvData(log.handle(), port, receiveFolder().constData()), 0) << "again over it";

    QByteArray file = makeFile(QStringLiteral("zeb.txt"), 7);
    ProgressLog senderLog;
    ASSERT_EQ(SendData(senderLog.handle(), port, "localhost", file.constData()), 0);
    ASSERT_TRUE(log.waitFor(TCP_PROGRESS_RECV_DONE));
    ASSERT_TRUE(senderLog.waitFor(TCP_PROGRESS_SEND_DONE));
    EXPECT_EQ(fileBytes(received(QStringLiteral("zeb.txt"))), fileBytes(QString::fromUtf8(file)));
}

// An empty file completes on both sides rather than leaving both waiting.
TEST_F(FileTransferTest, AnEmptyFileCompletes)
{
    QByteArray file = makeFile(QStringLiteral("empty.txt"), 0);
    ProgressLog receiverLog, senderLog;
    ASSERT_EQ(RecvData(receiverLog.handle(), port, receiveFolder().constData()), 0);
    ASSERT_EQ(SendData(senderLog.handle(), port, "127.0.0.1", file.constData()), 0);
    ASSERT_TRUE(receiverLog.waitFor(TCP_PROGRESS_RECV_DONE));
    ASSERT_TRUE(senderLog.waitFor(TCP_PROGRESS_SEND_DONE));
    EXPECT_TRUE(QFileInfo::exists(received(QStringLiteral("empty.txt"))));
    EXPECT_EQ(QFileInfo(received(QStringLiteral("empty.txt"))).size(), 0);
    // There is no chunk, so the sender has no count to give and goes from the size straight to
    // success. The receiver reports the announced size 0 as it is, unlike an announce with no
    // digits, which stands for 1024.
    EXPECT_FALSE(senderLog.has(TCP_PROGRESS_SEND_COUNT));
    EXPECT_EQ(receiverLog.withCode(TCP_PROGRESS_RECV_SIZE).at(0).number, 0);
}

// CloseClient stops a send under way: no further reports, the receiver sees the break.
TEST_F(FileTransferTest, CloseClientStopsASendUnderWay)
{
    // Far more than the 4096 bytes read below, so that the send is still under way when
    // CloseClient is called.
    QByteArray file = makeFile(QStringLiteral("big.bin"), 8 * 1024 * 1024);
    RawListener listener(port);
    ProgressLog log;
    RawPeer peer = startSendToRawReceiver(listener, log, file);
    EXPECT_EQ(peer.readExactly(56).size(), 56);
    peer.send(std::string("SC@1@!1!"));
    peer.readSome(2s);
    peer.send(std::string("SC@3@"));
    EXPECT_EQ(peer.readExactly(4096).size(), 4096);
    ASSERT_EQ(CloseClient(), 0);
    EXPECT_TRUE(peer.closedByPeer(5s));
    ASSERT_TRUE(tellan::testing::waitForThreads(5s));
    // The first pause lets reports that were already on their way arrive. The number seen after it
    // must then stay the same through the second pause.
    pump(50ms);
    std::size_t seen = log.reports().size();
    pump(100ms);
    EXPECT_EQ(log.reports().size(), seen);
    EXPECT_FALSE(log.has(TCP_PROGRESS_SEND_DONE));
    EXPECT_FALSE(log.has(TCP_PROGRESS_ERROR)) << "a stopped send is not a failure to report";
}
