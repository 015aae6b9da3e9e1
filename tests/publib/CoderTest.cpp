// The block coder: the bytes it chooses, and decoding that never leaves its buffers.
#include "PubTestSupport.h"
#include "ZipCoder.h"

#include <functional>
#include <random>
#include <string>

using namespace quarnpub;
using pubtest::bytesOf;

namespace {

// Uses a new encoder for each call, so no match table carries over between examples. The buffer
// has the worst-case size and is cut to the returned length.
std::vector<std::uint8_t> encode(const std::vector<std::uint8_t> &block)
{
    std::vector<std::uint8_t> out(kMaxCodedSize);
    BlockEncoder encoder;
    const int n = encoder.EncodeBlock(block.data(), int(block.size()), out.data());
    out.resize(std::size_t(n));
    return out;
}

std::vector<std::uint8_t> textBlock(const std::string &text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Decodes into a buffer of exactly one block. The count starts at -1 and is clamped, so a decoder
// that returns without setting it yields an empty result. Callers that need only the status pass
// null for out.
DecodeStatus decode(const std::vector<std::uint8_t> &coded, std::vector<std::uint8_t> *out)
{
    std::vector<std::uint8_t> buffer(kBlockSize);
    int n = -1;
    const DecodeStatus status = DecodeBlock(coded.data(), int(coded.size()), buffer.data(), &n);
    buffer.resize(std::size_t(std::max(n, 0)));
    if (out)
        *out = buffer;
    return status;
}

// A block in which no two positions start the same pair of bytes: nothing to match, no run.
std::vector<std::uint8_t> noRepeatBlock(int n)
{
    // De Bruijn sequence over 256 symbols of order 2.
    std::vector<std::uint8_t> seq;
    // a[1] and a[2] hold the word being built, and a[0] stays 0 as the start value for the
    // recursion. The words come out in order as 0, then 0 1, 0 2 up to 0 255, then 1, 1 2, 1 3 and
    // so on; joined, they hold each pair of bytes once. The whole sequence has 65536 bytes, so n
    // must not be larger, or the resize below would pad with zeros.
    std::vector<int> a(3 * 256, 0);
    std::function<void(int, int)> db = [&](int t, int p) {
        // Ends the recursion once enough symbols are out. A step adds one or two, so the sequence
        // may end slightly too long and is cut to n afterwards.
        if (int(seq.size()) >= n + 2)
            return;
        if (t > 2) {
            if (2 % p == 0)
                for (int j = 1; j <= p; ++j)
                    seq.push_back(std::uint8_t(a[j]));
        } else {
            a[t] = a[t - p];
            db(t + 1, p);
            for (int j = a[t - p] + 1; j < 256; ++j) {
                a[t] = j;
                db(t + 1, t);
            }
        }
    };
    db(1, 1);
    seq.resize(std::size_t(n));
    return seq;
}

} // namespace

struct CodedExample {
    const char *what;
    std::vector<std::uint8_t> block;
    std::vector<std::uint8_t> coded;
};

// Pins the token forms. 0x01 to 0x3F start a literal run of that many bytes, and 0x40 plus a count
// starts a byte run. 0x90 to 0xE0 in the high half stand for matches of 3 to 8, 0x80 for a match
// of 3 preceded by one literal, and 0xF0 for a match whose length follows. A reference names a
// position counted from the start of the block, not a distance back: in the last example both
// later copies of abcd point to 0.
TEST(BlockCoder, CodesTheDocumentedExamplesAndChoices)
{
    std::vector<std::uint8_t> equal(kBlockSize, 0x20);
    std::vector<std::uint8_t> equalCoded;
    // 65 runs of 63 cover 4095 bytes. The last byte can't join a run, so it follows as a literal
    // run of one, which makes 65 * 2 + 2 = 132 coded bytes.
    for (int i = 0; i < 65; ++i) {
        equalCoded.push_back(0x7F);
        equalCoded.push_back(0x20);
    }
    equalCoded.push_back(0x01);
    equalCoded.push_back(0x20);

    const std::vector<CodedExample> examples = {
        {"one byte: a literal run of one", bytesOf({0x5A}), bytesOf({0x01, 0x5A})},
        {"4096 equal bytes: 65 runs of 63 and the last byte alone", equal, equalCoded},
        {"abcabcabcabc: the match stops before the last byte", textBlock("abcabcabcabc"),
         bytesOf({0x03, 'a', 'b', 'c', 0xE0, 0x00, 0x01, 'c'})},
        {"one pending literal and a match of 3 share one token", textBlock("abcZZZYabc!"),
         bytesOf({0x03, 'a', 'b', 'c', 0x43, 'Z', 0x80, 0x00, 'Y', 0x01, '!'})},
        {"two pending literals go out as a run before a match of 3", textBlock("abcZZZXYabc!"),
         bytesOf({0x03, 'a', 'b', 'c', 0x43, 'Z', 0x02, 'X', 'Y', 0x90, 0x00, 0x01, '!'})},
        {"a match of 2 is never used", textBlock("abZZZab!"), bytesOf({0x02, 'a', 'b', 0x43, 'Z', 0x03, 'a', 'b', '!'})},
        {"a run reaching the end stops one byte short", textBlock("xQQQQ"), bytesOf({0x01, 'x', 0x43, 'Q', 0x01, 'Q'})},
        {"two bytes: no run, only literals", textBlock("QQ"), bytesOf({0x02, 'Q', 'Q'})},
        {"of equal lengths the older position is the reference", textBlock("abcdZZZabcdYYYabcd"),
         bytesOf({0x04, 'a', 'b', 'c', 'd', 0x43, 'Z', 0xA0, 0x00, 0x43, 'Y', 0x90, 0x00, 0x01, 'd'})},
    };
    // Each example is checked in both directions, so a wrong expectation can't pass just because
    // coder and decoder agree with each other.
    for (const CodedExample &ex : examples) {
        EXPECT_EQ(encode(ex.block), ex.coded) << ex.what;
        std::vector<std::uint8_t> back;
        EXPECT_EQ(decode(ex.coded, &back), DecodeStatus::Ok) << ex.what;
        EXPECT_EQ(back, ex.block) << ex.what;
    }
    EXPECT_EQ(equalCoded.size(), 132u);
}

// Lengths 3 to 8 fit in the token, so 9 is the first that needs a length byte and 127 the last
// that fits in one. From 128 on the first byte has its top bit set and carries the high part, and
// the second carries the low eight bits: 128 is 80 80 and 255 is 80 FF in hex.
TEST(BlockCoder, LongMatchLengthTakesTwoBytesFrom128On)
{
    struct Case {
        int length;
        std::vector<std::uint8_t> lengthBytes;
    };
    const std::vector<Case> cases = {{9, bytesOf({9})}, {127, bytesOf({0x7F})}, {128, bytesOf({0x80, 0x80})}, {255, bytesOf({0x80, 0xFF})}};
    for (const Case &c : cases) {
        // A pattern of distinct bytes, the same pattern again, and an end byte that breaks
        // the match: one literal part, one long reference, one literal.
        std::vector<std::uint8_t> block;
        for (int i = 0; i < c.length; ++i)
            block.push_back(std::uint8_t(i));
        const std::vector<std::uint8_t> pattern = block;
        block.insert(block.end(), pattern.begin(), pattern.end());
        block.push_back(0xFF);
        const std::vector<std::uint8_t> coded = encode(block);

        // Only the tail is compared, because the pattern in front is split into literal runs of at
        // most 63 and their number depends on the length. The tail is the long reference to
        // position 0, then the end byte as a literal.
        std::vector<std::uint8_t> reference = {0xF0, 0x00};
        reference.insert(reference.end(), c.lengthBytes.begin(), c.lengthBytes.end());
        reference.push_back(0x01);
        reference.push_back(0xFF);
        // Fatal, because the iterator arithmetic below would otherwise reach before the start of
        // coded.
        ASSERT_GE(coded.size(), reference.size());
        EXPECT_EQ(std::vector<std::uint8_t>(coded.end() - std::ptrdiff_t(reference.size()), coded.end()), reference)
            << "length " << c.length;
        std::vector<std::uint8_t> back;
        EXPECT_EQ(decode(coded, &back), DecodeStatus::Ok);
        EXPECT_EQ(back, block);
    }
}

TEST(BlockCoder, MatchTableKeepsFiveNewestAndMovesTheChoiceToTheNewestPlace)
{
    const std::vector<std::uint8_t> src = textBlock("abaxayazawabaqa!");
    BlockEncoder enc;
    // The encoder is driven by hand here: begin sets the source that the positions refer to, so it
    // comes before RememberPosition and FindLongestMatch.
    enc.begin(src.data(), int(src.size()));
    for (int p : {0, 2, 4, 6, 8, 10})
        enc.RememberPosition(p);
    // Six positions went in and the entry holds five, oldest first, so 0 has dropped out. This is
    // a copy, taken before the search below.
    const MatchEntry a = enc.entry('a');
    ASSERT_EQ(a.count, 5);
    EXPECT_EQ(std::vector<int>(a.pos, a.pos + 5), (std::vector<int>{2, 4, 6, 8, 10}));

    // "aq" at 12 matches one byte at most: nothing is chosen and the entry stays as it was.
    int ref = -1;
    EXPECT_EQ(enc.FindLongestMatch(12, &ref), 0);
    const MatchEntry after = enc.entry('a');
    EXPECT_EQ(std::vector<int>(after.pos, after.pos + 5), (std::vector<int>{2, 4, 6, 8, 10}));

    // A match of exactly 2, which the coder will not use, is still chosen and moved to the
    // newest place.
    const std::vector<std::uint8_t> src2 = textBlock("abXabYab!");
    BlockEncoder enc2;
    enc2.begin(src2.data(), int(src2.size()));
    enc2.RememberPosition(0);
    enc2.RememberPosition(3);
    // Positions 0 and 3 both match "ab" for 2 bytes and the older one wins. Moving it to the end
    // turns {0, 3} into {3, 0}, so an entry is ordered by last use and its positions need not
    // ascend.
    EXPECT_EQ(enc2.FindLongestMatch(6, &ref), 2);
    const MatchEntry a2 = enc2.entry('a');
    EXPECT_EQ(ref, 0);
    ASSERT_EQ(a2.count, 2);
    EXPECT_EQ(std::vector<int>(a2.pos, a2.pos + 2), (std::vector<int>{3, 0}));

    // Of the positions a match covers, one followed by the same byte is not remembered;
    // literals are remembered whatever follows them.
    const std::vector<std::uint8_t> src3 = textBlock("xaabZZZxaab!");
    BlockEncoder enc3;
    std::vector<std::uint8_t> out(kMaxCodedSize);
    // The literals x, a, a, b at 0 to 3 put 1 and 2 into the entry. The match at 7 covers 7 to 10:
    // position 8 is followed by another a and is skipped, while 9 is followed by b and is kept.
    enc3.EncodeBlock(src3.data(), int(src3.size()), out.data());
    const MatchEntry a3 = enc3.entry('a');
    ASSERT_EQ(a3.count, 3);
    EXPECT_EQ(std::vector<int>(a3.pos, a3.pos + 3), (std::vector<int>{1, 2, 9}));
}

TEST(BlockCoder, RunAndMatchNeverCountTheLastByte)
{
    const std::vector<std::uint8_t> src = textBlock("aaaaaaa");
    BlockEncoder enc;
    enc.begin(src.data(), int(src.size()));
    // Position 6 is the last byte and is left out, so from 0 the run counts positions 0 to 5.
    // Starting on the last byte gives 0.
    EXPECT_EQ(enc.CountRun(0), 6);
    EXPECT_EQ(enc.CountRun(5), 1);
    EXPECT_EQ(enc.CountRun(6), 0);
    EXPECT_EQ(enc.MatchLength(3, 0), 3); // overlapping, stops before position 6
    EXPECT_EQ(enc.MatchLength(6, 0), 0);

    std::vector<std::uint8_t> longRun(200, 7);
    enc.begin(longRun.data(), int(longRun.size()));
    // 63 is the largest count that the six low bits of a run token can hold, so a longer run is
    // split over several tokens.
    EXPECT_EQ(enc.CountRun(0), 63);
}

// 4096 bytes make 65 full literal runs of 63 and one byte more. Each full run costs 64 coded
// bytes, so the last token stands at 64 * 65 = 4160 and the total is 4162, which is kMaxCodedSize.
TEST(BlockCoder, BlockWithoutRepeatsCodesToTheLargestSize)
{
    const std::vector<std::uint8_t> block = noRepeatBlock(kBlockSize);
    const std::vector<std::uint8_t> coded = encode(block);
    EXPECT_EQ(int(coded.size()), kMaxCodedSize);
    EXPECT_EQ(coded[0], 63);
    EXPECT_EQ(coded[64 * 65], 1); // the last literal run holds one byte
    std::vector<std::uint8_t> back;
    EXPECT_EQ(decode(coded, &back), DecodeStatus::Ok);
    EXPECT_EQ(back, block);
}

TEST(BlockCoder, DecodingTheCoderOutputGivesTheBlockBack)
{
    std::mt19937 rng(1998);
    for (int round = 0; round < 400; ++round) {
        const int n = 1 + int(rng() % kBlockSize);
        std::vector<std::uint8_t> block(std::size_t(n), 0);
        const int alphabet = 1 + int(rng() % 256);
        const int kind = round % 4;
        for (int i = 0; i < n; ++i) {
            // The four kinds are bytes from a limited alphabet, small values that often repeat,
            // copies from up to 20 bytes back mixed with random bytes, and purely random bytes.
            // The copies need i >= 20, since the furthest source is i - 20.
            if (kind == 0)
                block[std::size_t(i)] = std::uint8_t(rng() % unsigned(alphabet));
            else if (kind == 1)
                block[std::size_t(i)] = std::uint8_t((i / (1 + rng() % 4)) % 7);
            else if (kind == 2 && i >= 20 && rng() % 3)
                block[std::size_t(i)] = block[std::size_t(i - 1 - int(rng() % 20))];
            else
                block[std::size_t(i)] = std::uint8_t(rng());
        }
        const std::vector<std::uint8_t> coded = encode(block);
        ASSERT_LE(int(coded.size()), kMaxCodedSize);
        std::vector<std::uint8_t> back;
        // Fatal, so the first bad round ends the test. The seed is fixed, so the round number in
        // the message is enough to get the same block again.
        ASSERT_EQ(decode(coded, &back), DecodeStatus::Ok) << "round " << round;
        ASSERT_EQ(back, block) << "round " << round;
    }
}

TEST(BlockCoder, DecoderAcceptsTheTokensTheCoderNeverWrites)
{
    struct Case {
        std::vector<std::uint8_t> coded;
        std::string decoded;
    };
    // An empty byte run still consumes its value byte. In the fourth case 80 05 spells length 5 in
    // two bytes, and the copy from 0 starts with only one byte decoded: it has to go byte by byte,
    // reading what it has just written, to give six a's.
    const std::vector<Case> cases = {
        {bytesOf({0x00}), ""},
        {bytesOf({0x40, 'x'}), ""},
        {bytesOf({0x41, 'x', 0x42, 'y'}), "xyy"},
        {bytesOf({0x01, 'a', 0xF0, 0x00, 0x80, 0x05}), "aaaaaa"},
        {bytesOf({0x01, 'a', 0x80, 0x01, 'b'}), "abbbb"},    // copies the literal it carried
        {bytesOf({0x02, 'a', 'b', 0xF0, 0x00, 0x00}), "ab"}, // a reference of length 0
    };
    for (const Case &c : cases) {
        std::vector<std::uint8_t> back;
        ASSERT_EQ(decode(c.coded, &back), DecodeStatus::Ok);
        EXPECT_EQ(std::string(back.begin(), back.end()), c.decoded);
    }
}

TEST(BlockCoder, DecoderReportsDamagedBlocks)
{
    std::vector<std::uint8_t> fullRuns;
    for (int i = 0; i < 65; ++i) {
        fullRuns.push_back(0x7F);
        fullRuns.push_back(0x00);
    }
    // The runs give 4095 bytes. The first added literal fills the block to 4096, which is still
    // allowed, and the second is the one that must be refused.
    std::vector<std::uint8_t> tooMany = fullRuns;
    tooMany.push_back(0x01);
    tooMany.push_back(0x00);
    tooMany.push_back(0x01);
    tooMany.push_back(0x00);

    struct Case {
        const char *what;
        std::vector<std::uint8_t> coded;
        DecodeStatus status;
    };
    // A reference must name a position below the number of bytes decoded so far: after one byte,
    // position 0 is valid and 1 is not. The oversized input is all zeros, which are valid empty
    // literal runs, so only its length can be the reason for refusal. In the last case 90 00
    // spells length 4096, which with the byte already decoded makes 4097.
    const std::vector<Case> cases = {
        {"coded length beyond 4162", std::vector<std::uint8_t>(kMaxCodedSize + 1, 0), DecodeStatus::BadLength},
        {"literal run past the end", bytesOf({0x05, 1, 2}), DecodeStatus::Truncated},
        {"byte run without its value", bytesOf({0x41}), DecodeStatus::Truncated},
        {"reference without position", bytesOf({0x01, 'a', 0x90}), DecodeStatus::Truncated},
        {"reference with literal, literal missing", bytesOf({0x01, 'a', 0x80, 0x00}), DecodeStatus::Truncated},
        {"long reference without length", bytesOf({0x01, 'a', 0xF0, 0x00}), DecodeStatus::Truncated},
        {"long reference, second length byte missing", bytesOf({0x01, 'a', 0xF0, 0x00, 0x81}), DecodeStatus::Truncated},
        {"reference before anything decoded", bytesOf({0x90, 0x00}), DecodeStatus::BadReference},
        {"reference to the next position", bytesOf({0x01, 'a', 0x90, 0x01}), DecodeStatus::BadReference},
        {"reference far ahead", bytesOf({0x01, 'a', 0x9F, 0xFF}), DecodeStatus::BadReference},
        {"runs beyond 4096 bytes", tooMany, DecodeStatus::Overflow},
        {"copy beyond 4096 bytes", bytesOf({0x01, 'a', 0xF0, 0x00, 0x90, 0x00}), DecodeStatus::Overflow},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(decode(c.coded, nullptr), c.status) << c.what;
    }
    // Calls DecodeBlock directly, because the helper takes its length from a vector and can't pass
    // a negative one.
    int n = 0;
    std::uint8_t out[kBlockSize];
    const std::uint8_t one = 1;
    EXPECT_EQ(DecodeBlock(&one, -1, out, &n), DecodeStatus::BadLength);
}
