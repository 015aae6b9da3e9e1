// Random bytes into the frame and record readers, directly and through live connections.
// Built with the address and undefined-behaviour sanitizers; fixed seeds, bounded counts.
#include "FileNames.h"
#include "TcpTestSupport.h"
#include "Wire.h"

#include <QDir>
#include <random>

using namespace tcptest;
using namespace tellan;

namespace {

// Random bytes, weighted toward the characters that the readers look for.
std::string randomFrameBytes(std::mt19937 &rng, std::size_t maxSize)
{
    // The array holds a NUL of its own in the middle, so its length comes from sizeof; the minus 1
    // below drops only the closing terminator.
    static const char interesting[] = "@#%!CS SC0123456789./\\:\x01\r\n\0\xB1\x5C\x40";
    // The size runs from 0 to maxSize inclusive, so empty input occurs too.
    std::size_t size = rng() % (maxSize + 1);
    std::string out(size, '\0');
    for (char &c : out) {
        if (rng() % 2)
            c = interesting[rng() % (sizeof interesting - 1)];
        else
            c = char(rng() & 0xFF);
    }
    return out;
}

// A frame built like a real one, with random parts.
std::string shapedFrame(std::mt19937 &rng)
{
    // Case 1 has a closed name field and a number, case 2 opens the name field without adding a
    // closing mark, and the default has no set shape.
    switch (rng() % 4) {
    case 0: return "CS@0@" + std::string(rng() % 60, ' ') + randomFrameBytes(rng, 10);
    case 1: return "CS@2@#" + randomFrameBytes(rng, 45) + "#%" + std::to_string(rng() % 3000) + "%";
    case 2: return "CS@2@#" + randomFrameBytes(rng, 20) + randomFrameBytes(rng, 20);
    default: return randomFrameBytes(rng, 120);
    }
}

void checkSaveName(const std::string &announced)
{
    // Refusing a name is a valid outcome. An accepted one must be a single entry directly inside a
    // folder, so it can hold no separators, colon or control characters and cannot be a dot entry.
    std::optional<QString> name = saveNameFromAnnounce(announced);
    if (!name)
        return;
    EXPECT_FALSE(name->isEmpty());
    EXPECT_NE(*name, QStringLiteral("."));
    EXPECT_NE(*name, QStringLiteral(".."));
    for (QChar c : *name) {
        EXPECT_FALSE(c == '/' || c == '\\' || c == ':' || c.unicode() < 0x20) << "unsafe name " << name->toStdString();
    }
}

} // namespace

TEST(WireFuzz, FrameReaderKeepsItsBoundsOnRandomBytes)
{
    std::mt19937 rng(20240611);
    for (int i = 0; i < 30000; ++i) {
        std::string bytes = i % 2 ? shapedFrame(rng) : randomFrameBytes(rng, 200);
        FileFrame frame = FileFrame::read(bytes.data(), bytes.size());
        ASSERT_LE(frame.header().size(), kFrameHeaderSize);
        // Only bytes past the first 50 are payload: 120 bytes leave 70, and 50 or fewer leave
        // none.
        ASSERT_EQ(frame.payload().size(), bytes.size() > 50 ? bytes.size() - 50 : 0u);
        for (char delimiter : {'@', '#', '%', '!'})
            ASSERT_EQ(frame.field(delimiter).find(delimiter), std::string::npos);
        if (frame.code()) {
            ASSERT_FALSE(frame.field('@').empty());
        }
        if (std::optional<std::int64_t> size = frame.size()) {
            ASSERT_GE(*size, 0);
        }
        checkSaveName(frame.field('#'));
        // The whole input is tried as a name too, so the check also sees delimiters that field()
        // would have cut away.
        checkSaveName(bytes);

        std::string joined;
        // The pieces must join back into the input, which shows that none is lost, repeated or
        // moved.
        forEachReceiverFrame(bytes, [&](std::string_view piece) {
            ASSERT_FALSE(piece.empty());
            joined.append(piece);
        });
        ASSERT_EQ(joined, bytes);
    }
}

TEST(WireFuzz, RecordReaderKeepsItsBoundsOnRandomBytes)
{
    std::mt19937 rng(77);
    for (int i = 0; i < 20000; ++i) {
        std::string bytes = randomFrameBytes(rng, 300);
        std::string text = commandText(bytes.data(), bytes.size());
        ASSERT_LE(text.size(), bytes.size());
        ASSERT_EQ(text.find('\0'), std::string::npos);
        std::optional<CommandRecord> record = makeCommandRecord(text);
        // A record exists exactly when the text fits. It must then end in NUL even at full length,
        // and read back as the same text.
        ASSERT_EQ(record.has_value(), text.size() <= kMaxCommandText);
        if (record) {
            ASSERT_EQ(record->back(), '\0');
            ASSERT_EQ(commandText(record->data(), record->size()), text);
        }
    }
    // This is one above the largest long long, while the same digits with a minus are the smallest
    // and must parse. Parsing the digits as positive and then negating would overflow.
    EXPECT_FALSE(parseWholeNumber("9223372036854775808"));
    EXPECT_EQ(parseWholeNumber("-9223372036854775808"), std::numeric_limits<long long>::min());
    EXPECT_EQ(parseWholeNumber("+12"), 12);
    EXPECT_FALSE(parseWholeNumber(" 12"));
    EXPECT_FALSE(parseWholeNumber("-"));
}

class LiveFuzz : public TellanTest {};

// Random frames into a live receiver: it may refuse, time out or take a file, but never
// crashes, hangs or writes outside its save folder.
TEST_F(LiveFuzz, ReceiverTakesRandomFrames)
{
    setLimits(200ms, 200ms);
    // The receiver gets the inner folder, so a file that escapes by one level shows up in save,
    // where the check at the end allows only inner.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("save/inner"))));
    const QByteArray folder = path(QStringLiteral("save/inner")).toUtf8();
    std::mt19937 rng(4242);
    ProgressLog log;
    for (int round = 0; round < 40; ++round) {
        int port = freePort();
        ASSERT_EQ(RecvData(log.handle(), port, folder.constData()), 0);
        RawPeer peer = RawPeer::connectTo(port);
        ASSERT_TRUE(peer.valid());
        int frames = 1 + int(rng() % 6);
        for (int f = 0; f < frames && peer.valid(); ++f) {
            if (!peer.send(shapedFrame(rng)))
                break;
            // Takes up any reply for a few milliseconds. The content is ignored, since any answer
            // is allowed.
            peer.readSome(5ms);
        }
        if (rng() % 2)
            peer.send(randomFrameBytes(rng, 4000));
        // In the other rounds the connection is still open on this side when CloseServer runs, so
        // closing is tried on both kinds.
        if (rng() % 2)
            peer.close();
        pump(10ms);
        ASSERT_EQ(CloseServer(), 0);
        ASSERT_TRUE(tellan::testing::waitForThreads(5s));
    }
    // Lets the last progress messages arrive before the reports are checked.
    pump(50ms);
    for (const Report &r : log.reports()) {
        EXPECT_GE(r.code, 1);
        EXPECT_LE(r.code, 8);
    }
    EXPECT_EQ(QDir(path(QStringLiteral("save"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("inner")});
    QStringList top = QDir(workDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // These two entries may exist at the top of the work folder; anything else besides save fails
    // the test.
    top.removeAll(QStringLiteral("registry.reg"));
    top.removeAll(QStringLiteral("tmp"));
    EXPECT_EQ(top, QStringList{QStringLiteral("save")});
}

// Records cut at random places and bunched at random arrive whole and in order; random
// bytes never give a text longer than a record.
TEST_F(LiveFuzz, CommandReaderTakesRecordsCutAtRandom)
{
    int port = freePort();
    ASSERT_EQ(ListenX(port), 0);
    RawPeer peer = RawPeer::connectTo(port);
    ASSERT_TRUE(peer.valid());
    // A successful connect shows only that the kernel queued the connection. Waiting for a send to
    // succeed makes sure the library has taken it.
    ASSERT_TRUE(waitUntil([] { return SendX(0, "") == 0; }, 5s));
    std::mt19937 rng(99);

    std::vector<std::string> texts;
    std::string stream;
    for (int i = 0; i < 300; ++i) {
        // Lengths and byte values both run from 1 to 255. A NUL would end the text early inside
        // its padding, and an empty text could not be told from RecvX having nothing to give.
        std::string text(1 + rng() % 255, 'a');
        for (char &c : text)
            c = char(1 + rng() % 255);
        texts.push_back(text);
        // Each record fills 256 bytes on the wire, so a text of 3 bytes is followed by 253 NULs.
        text.resize(256, '\0');
        stream += text;
    }
    std::vector<std::string> got;
    std::size_t at = 0;
    while (at < stream.size()) {
        // Pieces run from 1 to 700 bytes, from a fragment of a record to two whole ones plus 188
        // bytes.
        std::size_t piece = std::min<std::size_t>(1 + rng() % 700, stream.size() - at);
        ASSERT_TRUE(peer.send(stream.substr(at, piece)));
        at += piece;
        // Polls one to four times after each piece, so reads fall at varying points within partly
        // sent records.
        for (int polls = rng() % 4; polls >= 0; --polls) {
            std::string t = RecvX(0);
            if (!t.empty())
                got.push_back(t);
        }
    }
    // Collects what is still on its way, at most one record per pass. The result is ignored
    // because the comparison below also catches missing records.
    waitUntil(
        [&] {
            std::string t = RecvX(0);
            if (!t.empty())
                got.push_back(t);
            return got.size() >= texts.size();
        },
        5s);
    EXPECT_EQ(got, texts);

    // Comes after the order check, because random lengths can leave the stream in the middle of a
    // record. From here on only the length of the text is checked.
    for (int i = 0; i < 200; ++i) {
        peer.send(randomFrameBytes(rng, 600));
        ASSERT_LE(std::strlen(RecvX(0)), kRecordSize);
    }
}
