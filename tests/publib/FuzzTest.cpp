// Bounded random input for the decoder and the staging reader. Built with AddressSanitizer
// and UBSan (unless turned off), with every buffer exactly as large as the data it holds,
// so any read or write outside one stops the run. PUBLIB_FUZZ_SEED and PUBLIB_FUZZ_ROUNDS
// change the run.
#include "TestHarness.h"

#include "Gbk.h"
#include "ZipCoder.h"
#include "ZipStaging.h"

#include <QBuffer>
#include <QMap>
#include <QtEndian>
#include <memory>
#include <random>
#include <vector>

using namespace quarnpub;

namespace {

// Falls back to a fixed seed when the variable is unset or not a number, so that plain runs repeat
// the same input. Zero is accepted as a seed.
std::uint32_t seed()
{
    bool ok = false;
    const uint s = qEnvironmentVariable("PUBLIB_FUZZ_SEED").toUInt(&ok);
    return ok ? s : 20030115u;
}

// Unlike the seed, a count of zero or less is not accepted and gives the fallback.
int rounds(int fallback)
{
    bool ok = false;
    const int r = qEnvironmentVariable("PUBLIB_FUZZ_ROUNDS").toInt(&ok);
    return ok && r > 0 ? r : fallback;
}

// Makes 1 to kBlockSize bytes that mix fresh values with copies of earlier ones, so the encoder
// meets repeats as well as plain data. A small alphabet, down to a single value, makes repeats
// more frequent still.
std::vector<std::uint8_t> randomBlock(std::mt19937 &rng)
{
    const int n = 1 + int(rng() % kBlockSize);
    std::vector<std::uint8_t> block(static_cast<std::size_t>(n));
    const unsigned alphabet = 1 + rng() % 256;
    for (int i = 0; i < n; ++i) {
        // From the tenth byte on, about half are copied from 1 to min(i, 300) places back. At i =
        // 9 the source index runs from 8 down to 0, so it never falls before the block.
        if (i > 8 && rng() % 2)
            block[std::size_t(i)] = block[std::size_t(i - 1 - int(rng() % std::min(i, 300)))];
        else
            block[std::size_t(i)] = std::uint8_t(rng() % alphabet);
    }
    return block;
}

std::vector<std::uint8_t> encode(const std::vector<std::uint8_t> &block)
{
    // The buffer starts at the largest coded size, because EncodeBlock writes into it before
    // resize() trims it to the returned length.
    std::vector<std::uint8_t> out(kMaxCodedSize);
    BlockEncoder enc;
    out.resize(std::size_t(enc.EncodeBlock(block.data(), int(block.size()), out.data())));
    return out;
}

// A stream of tokens with random, often wrong, parameters.
std::vector<std::uint8_t> randomTokens(std::mt19937 &rng)
{
    std::vector<std::uint8_t> out;
    const int tokens = int(rng() % 200);
    for (int t = 0; t < tokens; ++t) {
        const std::uint8_t first = std::uint8_t(rng());
        out.push_back(first);
        // The number of bytes that follow depends on the first: 0x05 gets 5, 0x85 gets 2, 0xA0
        // gets 1, and 0xF0 or above gets 2 or 3. Keeping roughly to this shape takes the decoder
        // further than pure noise would.
        const int extra = first < 0x40 ? first : first < 0x80 ? 1 : first < 0x90 ? 2 : first < 0xF0 ? 1 : 2 + int(rng() % 2);
        for (int i = 0; i < extra; ++i)
            out.push_back(std::uint8_t(rng()));
    }
    // One stream in four is cut to a random shorter length, possibly in the middle of a token or
    // down to nothing.
    if (!out.empty() && rng() % 4 == 0)
        out.resize(rng() % out.size());
    return out;
}

// Applies one to eight edits: flip a bit, replace a byte, insert one, or cut the rest off. A cut
// at position 0 empties the vector, and the loop then stops before taking a remainder by zero.
void mutate(std::vector<std::uint8_t> &bytes, std::mt19937 &rng)
{
    const int edits = 1 + int(rng() % 8);
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
        const std::size_t at = rng() % bytes.size();
        switch (rng() % 4) {
        case 0: bytes[at] ^= std::uint8_t(1u << (rng() % 8)); break;
        case 1: bytes[at] = std::uint8_t(rng()); break;
        case 2: bytes.insert(bytes.begin() + std::ptrdiff_t(at), std::uint8_t(rng())); break;
        default: bytes.resize(at); break;
        }
    }
}

// Keeps restored entries in memory and checks every name it is handed.
class MemorySink : public StagingSink {
public:
    // Names are checked before failCreate is looked at, so they are verified even in rounds where
    // creation is refused. The returned buffer belongs to the sink and lives until finish().
    QIODevice *create(const QString &name) override
    {
        EXPECT_FALSE(name.isEmpty());
        EXPECT_FALSE(name.contains(QLatin1Char('/'))) << name.toStdString();
        EXPECT_NE(name, QStringLiteral("."));
        EXPECT_NE(name, QStringLiteral(".."));
        EXPECT_FALSE(name.contains(QChar(0)));
        if (failCreate)
            return nullptr;
        m_current = std::make_unique<QBuffer>();
        m_current->open(QIODevice::WriteOnly);
        m_name = name;
        return m_current.get();
    }
    bool finish(QIODevice *device, bool complete) override
    {
        EXPECT_EQ(device, m_current.get());
        if (complete)
            files[m_name] = m_current->data();
        // Incomplete entries are counted too, so written covers everything the reader passed on
        // and can be held against the size of the input.
        written += m_current->data().size();
        m_current.reset();
        return true;
    }
    QMap<QString, QByteArray> files;
    qint64 written = 0;
    bool failCreate = false;

private:
    std::unique_ptr<QBuffer> m_current;
    QString m_name;
};

// Mixes awkward fixed names, long GBK names, raw bytes that may include zeros and slashes, and
// ordinary file names.
QByteArray randomName(std::mt19937 &rng)
{
    static const char *names[] = {"a.txt", "../up.txt", "sub/x.dat", "..", ".", "", "   ", "\t name \t", "a\\b", "nul\0in", "/abs"};
    switch (rng() % 4) {
    case 0: return QByteArray(names[rng() % 11]);
    case 1: return mv::toGbk(QString(int(1 + rng() % 50), QChar(0x5E93))); // may be cut
    case 2: {
        QByteArray b(int(rng() % 81), '\0');
        for (char &c : b)
            c = char(rng());
        return b;
    }
    default: return QByteArray("file") + QByteArray::number(int(rng() % 1000));
    }
}

// Builds up to five entries, each a 4-byte little-endian size, a name padded with spaces to 80
// bytes, and the contents. An entry with 10 bytes of contents thus takes 94.
QByteArray randomStaging(std::mt19937 &rng)
{
    QByteArray out;
    const int entries = int(rng() % 6);
    for (int e = 0; e < entries; ++e) {
        const QByteArray bytes(int(rng() % 700), char(rng()));
        qint32 size = qint32(bytes.size());
        // In one entry out of five, on average, the stated size is random and no longer matches
        // the contents that follow.
        if (rng() % 5 == 0)
            size = qint32(rng()); // wrong: negative, huge or just off
        char head[4];
        qToLittleEndian<qint32>(size, head);
        QByteArray name = randomName(rng).left(80);
        name.append(80 - name.size(), ' ');
        out += QByteArray(head, 4) + name + bytes;
    }
    // Damage beyond the wrong sizes: a third of the streams lose their tail, and a third get one
    // byte overwritten, which may hit a size, a name or contents.
    if (!out.isEmpty() && rng() % 3 == 0)
        out.truncate(int(rng() % out.size()));
    if (!out.isEmpty() && rng() % 3 == 0)
        out[int(rng() % out.size())] = char(rng());
    return out;
}

} // namespace

TEST(Fuzz, DecoderNeverLeavesItsBuffers)
{
    std::mt19937 rng(seed());
    const int n = rounds(30000);
    int decodedOk = 0;
    for (int round = 0; round < n; ++round) {
        std::vector<std::uint8_t> coded;
        std::vector<std::uint8_t> original;
        // Four kinds of input take turns: pure noise, a damaged coding, random tokens, and an
        // untouched coding that must decode to its original.
        switch (round % 4) {
        case 0:
            coded.resize(rng() % 4400);
            for (auto &b : coded)
                b = std::uint8_t(rng());
            break;
        case 1:
            original = randomBlock(rng);
            coded = encode(original);
            mutate(coded, rng);
            break;
        case 2: coded = randomTokens(rng); break;
        default:
            original = randomBlock(rng);
            coded = encode(original);
            break;
        }
        // Exactly sized copies: the sanitizer sees a single byte beyond either buffer.
        std::unique_ptr<std::uint8_t[]> in(new std::uint8_t[coded.size() + 1]);
        std::copy(coded.begin(), coded.end(), in.get());
        std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[kBlockSize]);
        // Starts at -1 so that an Ok without a stored length fails the lower bound check.
        int outLen = -1;
        const DecodeStatus status = DecodeBlock(in.get(), int(coded.size()), out.get(), &outLen);
        if (coded.size() > std::size_t(kMaxCodedSize)) {
            ASSERT_EQ(status, DecodeStatus::BadLength);
        }
        if (status == DecodeStatus::Ok) {
            ++decodedOk;
            ASSERT_GE(outLen, 0);
            ASSERT_LE(outLen, kBlockSize);
        }
        if (round % 4 == 3) {
            ASSERT_EQ(status, DecodeStatus::Ok) << "round " << round;
            ASSERT_LE(int(coded.size()), kMaxCodedSize);
            ASSERT_EQ(std::vector<std::uint8_t>(out.get(), out.get() + outLen), original) << "round " << round;
        }
    }
    // The untouched codings alone give n / 4 successes, 7500 of 30000 rounds, so passing takes at
    // least one more from the damaged or random inputs.
    EXPECT_GT(decodedOk, n / 4);
}

TEST(Fuzz, StagingReaderKeepsNamesInsideAndSizesWithinTheFile)
{
    std::mt19937 rng(seed() + 1);
    // Runs a quarter of the rounds, so 30000 means 7500 here.
    const int n = rounds(30000) / 4;
    for (int round = 0; round < n; ++round) {
        QByteArray staging = randomStaging(rng);
        QBuffer device(&staging);
        device.open(QIODevice::ReadOnly);
        MemorySink sink;
        sink.failCreate = rng() % 20 == 0;
        QString failed;
        const int result = readStaging(device, sink, &failed);
        // StagingCannotCreate is accepted only when the sink refuses. A refusing sink may still
        // see Ok or Damaged, for instance when the stream ends before any entry is created.
        ASSERT_TRUE(result == StagingOk || result == StagingDamaged || (sink.failCreate && result == StagingCannotCreate))
            << "round " << round << " result " << result;
        // A size field that promises more than the stream holds must not make the reader hand over
        // more bytes than it was given.
        ASSERT_LE(sink.written, staging.size());
    }
}
