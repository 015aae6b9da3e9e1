#include "ZipCoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace quarnpub {

void BlockEncoder::begin(const std::uint8_t *src, int n)
{
    m_src = src;
    m_n = n;
    m_outLen = 0;
    // Slots beyond the count of each value are never read, so only the counts need clearing.
    std::memset(m_written, 0, sizeof(m_written));
}

MatchEntry BlockEncoder::entry(std::uint8_t value) const
{
    MatchEntry e{};
    const unsigned written = m_written[value];
    e.count = int(std::min(written, 5u));
    const unsigned first = written - unsigned(e.count);
    for (int i = 0; i < e.count; ++i)
        e.pos[i] = m_ring[value][(first + unsigned(i)) % kRing];
    return e;
}

// Counts equal bytes from s on, at most 63, never counting the block's last byte: that byte
// always leaves as a literal, so a run touching the end stops one short of it.
int BlockEncoder::CountRun(int s) const
{
    const int limit = std::min(m_n - 1, s + 63);
    const std::uint8_t c = m_src[s];
    int k = s;
    while (k < limit && m_src[k] == c)
        ++k;
    return k > s ? k - s : 0;
}

// The match may overlap the bytes it is compared with (q + k reaching s and beyond); the
// decoder's byte-by-byte copy reproduces exactly that. The source itself is only read, so
// it is compared eight bytes at a time.
int BlockEncoder::MatchLength(int s, int q) const
{
    if (m_src[s] != m_src[q])
        return 0;
    const int limit = m_n - 1 - s; // the block's last byte is never part of a match
    int k = 0;
    while (k + 8 <= limit) {
        std::uint64_t a, b;
        std::memcpy(&a, m_src + s + k, 8);
        std::memcpy(&b, m_src + q + k, 8);
        const std::uint64_t diff = a ^ b;
        if (diff != 0)
            return k + int(std::countr_zero(diff) / 8); // little-endian: the first differing byte
        k += 8;
    }
    while (k < limit && m_src[s + k] == m_src[q + k])
        ++k;
    return k;
}

void BlockEncoder::RememberPosition(int p)
{
    remember(m_src[p], p);
}

// The entry is the last five written, so a sixth position drops the oldest without moving
// the others; the ring's three spare slots keep a write from touching the five in use.
[[gnu::always_inline]] inline void BlockEncoder::remember(std::uint8_t value, int p)
{
    const unsigned w = m_written[value];
    m_ring[value][w % kRing] = std::uint16_t(p);
    m_written[value] = std::uint16_t(w + 1);
}

int BlockEncoder::FindLongestMatch(int s, int *reference)
{
    return longestMatch(s, reference);
}

// The search itself, inlined into the coding loop: it runs at every literal.
[[gnu::always_inline]] inline int BlockEncoder::longestMatch(int s, int *reference)
{
    const std::uint8_t c = m_src[s];
    std::uint16_t *ring = m_ring[c];
    const unsigned written = m_written[c];
    const int count = int(std::min(written, 5u));
    const unsigned first = written - unsigned(count);
    int best = 0;
    int choice = -1;
    for (int i = 0; i < count; ++i) {
        const int q = ring[(first + unsigned(i)) % kRing];
        // One comparison rules out a position that cannot beat the best length so far, nor
        // reach the two bytes a match needs (every position here starts with the same byte).
        const int at = best > 1 ? best : 1;
        if (s + at >= m_n - 1 || m_src[q + at] != m_src[s + at])
            continue;
        const int len = MatchLength(s, q);
        if (len > best && len >= 2) {
            best = len;
            choice = i;
        }
    }
    if (choice < 0)
        return 0;
    // The chosen position becomes the newest, whether or not the coder uses the match.
    const std::uint16_t ref = ring[(first + unsigned(choice)) % kRing];
    for (int j = choice; j < count - 1; ++j)
        ring[(first + unsigned(j)) % kRing] = ring[(first + unsigned(j) + 1) % kRing];
    ring[(first + unsigned(count) - 1) % kRing] = ref;
    if (reference)
        *reference = ref;
    return best;
}

void BlockEncoder::PutLiterals(int from, int count)
{
    PutCodeByte(std::uint8_t(count));
    std::memcpy(m_out + m_outLen, m_src + from, std::size_t(count));
    m_outLen += count;
}

void BlockEncoder::PutRun(int count, std::uint8_t value)
{
    PutCodeByte(std::uint8_t(0x40 | count));
    PutCodeByte(value);
}

void BlockEncoder::PutLongLength(int length)
{
    if (length < 128) {
        PutCodeByte(std::uint8_t(length));
    } else {
        PutCodeByte(std::uint8_t(0x80 | (length >> 8)));
        PutCodeByte(std::uint8_t(length & 0xFF));
    }
}

inline void BlockEncoder::PutMatch(int length, int reference)
{
    if (length <= 8) {
        PutCodeByte(std::uint8_t(0x80 | ((length - 2) << 4) | (reference >> 8)));
        PutCodeByte(std::uint8_t(reference & 0xFF));
    } else {
        PutCodeByte(std::uint8_t(0xF0 | (reference >> 8)));
        PutCodeByte(std::uint8_t(reference & 0xFF));
        PutLongLength(length);
    }
}

int BlockEncoder::EncodeBlock(const std::uint8_t *src, int n, std::uint8_t *out)
{
    begin(src, n);
    m_out = out;
    int s = 0;
    int pending = 0; // literal bytes just before s, not written yet
    while (s < n) {
        const int run = CountRun(s);
        if (run >= 3) {
            if (pending > 0)
                PutLiterals(s - pending, pending);
            PutRun(run, src[s]);
            pending = 0;
            s += run;
            continue;
        }
        int ref = 0;
        const int len = m_written[src[s]] > 0 ? longestMatch(s, &ref) : 0;
        if (len <= 2) {
            remember(src[s], s);
            ++pending;
            ++s;
            if (pending == 63) {
                PutLiterals(s - 63, 63);
                pending = 0;
            }
            continue;
        }
        if (pending == 1 && len == 3) {
            // The one literal rides inside the reference.
            PutCodeByte(std::uint8_t(0x80 | (ref >> 8)));
            PutCodeByte(std::uint8_t(ref & 0xFF));
            PutCodeByte(src[s - 1]);
        } else {
            if (pending > 0)
                PutLiterals(s - pending, pending);
            PutMatch(len, ref);
        }
        pending = 0;
        // Each byte is read once: the one after p is the next p's own.
        std::uint8_t b = src[s];
        for (int p = s; p < s + len; ++p) {
            const std::uint8_t next = src[p + 1];
            if (next != b)
                remember(b, p);
            b = next;
        }
        s += len;
    }
    if (pending > 0)
        PutLiterals(s - pending, pending);
    return m_outLen;
}

DecodeStatus DecodeBlock(const std::uint8_t *coded, int n, std::uint8_t *out, int *outLen)
{
    *outLen = 0;
    if (n < 0 || n > kMaxCodedSize)
        return DecodeStatus::BadLength;
    int i = 0;
    int d = 0;
    while (i < n) {
        const std::uint8_t t = coded[i++];
        if (t < 0x40) {
            const int count = t;
            if (n - i < count)
                return DecodeStatus::Truncated;
            if (kBlockSize - d < count)
                return DecodeStatus::Overflow;
            std::memcpy(out + d, coded + i, std::size_t(count));
            i += count;
            d += count;
            continue;
        }
        if (t < 0x80) {
            if (i >= n)
                return DecodeStatus::Truncated;
            const std::uint8_t value = coded[i++];
            const int count = t & 0x3F;
            if (kBlockSize - d < count)
                return DecodeStatus::Overflow;
            std::memset(out + d, value, std::size_t(count));
            d += count;
            continue;
        }
        if (i >= n)
            return DecodeStatus::Truncated;
        int from = ((t & 0x0F) << 8) | coded[i++];
        int length = 0;
        if (t < 0x90) {
            if (i >= n)
                return DecodeStatus::Truncated;
            if (d >= kBlockSize)
                return DecodeStatus::Overflow;
            out[d++] = coded[i++];
            length = 3;
        } else if (t < 0xF0) {
            length = ((t >> 4) & 7) + 2;
        } else {
            if (i >= n)
                return DecodeStatus::Truncated;
            const std::uint8_t b = coded[i++];
            if (b < 0x80) {
                length = b;
            } else {
                if (i >= n)
                    return DecodeStatus::Truncated;
                length = ((b & 0x7F) << 8) | coded[i++];
            }
        }
        if (length == 0)
            continue;
        if (from >= d)
            return DecodeStatus::BadReference;
        if (kBlockSize - d < length)
            return DecodeStatus::Overflow;
        // Byte by byte from the lowest position up: a copy may repeat what it just wrote.
        // Eight bytes at a time give the same bytes wherever the source lies at least eight
        // behind (each piece reads only what is already written); the last piece may write
        // a few bytes past the copy, inside the block, which what follows overwrites.
        if (d - from >= 8 && d + length + 8 <= kBlockSize) {
            for (int k = 0; k < length; k += 8)
                std::memcpy(out + d + k, out + from + k, 8);
            d += length;
        } else {
            for (int k = 0; k < length; ++k)
                out[d++] = out[from++];
        }
    }
    *outLen = d;
    return DecodeStatus::Ok;
}

} // namespace quarnpub
