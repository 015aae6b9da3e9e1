// Block coder of the .QRC archives: literal runs, runs of one repeated byte and references
// back into the same block. The coder's choices decide the bytes that other installations
// read and write, so they are kept exactly; see ZipCoder.cpp.
#pragma once

#include <cstdint>

namespace quarnpub {

// A source block is at most this long; the last block of a source holds the rest.
constexpr int kBlockSize = 4096;
// The longest a block can code to: 65 literal runs of 63 bytes and one of 1 byte, each
// with its count byte.
constexpr int kMaxCodedSize = 4162;

// One entry of the match table as the rules describe it: the positions at which a byte
// value was last seen, oldest first, at most five.
struct MatchEntry {
    std::int32_t count;
    std::int32_t pos[5];
};

class BlockEncoder {
public:
    // Codes src[0, n) (1 <= n <= kBlockSize) into out, which holds kMaxCodedSize bytes.
    // Returns the coded length.
    int EncodeBlock(const std::uint8_t *src, int n, std::uint8_t *out);

    // The inner steps, public so that their rules can be checked one by one.
    int CountRun(int s) const;
    int MatchLength(int s, int q) const;
    void RememberPosition(int p);
    int FindLongestMatch(int s, int *reference);
    MatchEntry entry(std::uint8_t value) const;
    // Prepares the coder for a block without coding it (used by the step checks).
    void begin(const std::uint8_t *src, int n);

private:
    int longestMatch(int s, int *reference);
    void remember(std::uint8_t value, int p);
    void PutLiterals(int from, int count);
    void PutRun(int count, std::uint8_t value);
    void PutMatch(int length, int reference);
    void PutLongLength(int length);
    void PutCodeByte(std::uint8_t b) { m_out[m_outLen++] = b; }

    // The match table kept as a ring per byte value: the newest five of the positions
    // written are the entry, oldest first; the count of positions ever written for the value
    // in this block picks the slots. Remembering is then one store and an increment, never a
    // move of the older positions (positions fit 16 bits: a block is at most 4096 bytes).
    static constexpr int kRing = 8;
    std::uint16_t m_ring[256][kRing];
    std::uint16_t m_written[256];
    const std::uint8_t *m_src = nullptr;
    int m_n = 0;
    std::uint8_t *m_out = nullptr;
    int m_outLen = 0;
};

enum class DecodeStatus {
    Ok,
    BadLength,    // the coded length is negative or beyond kMaxCodedSize
    Truncated,    // a token runs past the coded bytes
    BadReference, // a copy from a position not decoded yet
    Overflow      // the tokens produce more than kBlockSize bytes
};

// Decodes coded[0, n) into out, which holds kBlockSize bytes; *outLen receives the number
// of decoded bytes. Damaged input is reported, never followed outside either buffer.
DecodeStatus DecodeBlock(const std::uint8_t *coded, int n, std::uint8_t *out, int *outLen);

} // namespace quarnpub
