// What travels on the wire: command records and the frames of the file channel.
// Pure byte handling, no sockets, so every reader here can be fed any bytes at all.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tellan {

// ---- CommandRecord ---------------------------------------------------------------------

constexpr std::size_t kRecordSize = 256;
constexpr std::size_t kMaxCommandText = kRecordSize - 1; // a record always ends in a zero

using CommandRecord = std::array<char, kRecordSize>;

// The record for a text, or nothing when the text does not fit (a cut command would be a
// different command).
std::optional<CommandRecord> makeCommandRecord(std::string_view text);

// The text a record carries: its bytes up to the first zero, or all of them.
std::string commandText(const char *record, std::size_t size);

// ---- FileFrame -------------------------------------------------------------------------

constexpr std::size_t kFrameHeaderSize = 50;
constexpr std::string_view kHandshakeToken = "MVRKQZ";
// The name and the size digits of an announce share what is left of the header.
constexpr std::size_t kAnnounceRoom = kFrameHeaderSize - 9; // "CS@2@#" "#%" "%"

constexpr int kCodeHandshake = 0;
constexpr int kCodeHandshakeAnswer = 1;
constexpr int kCodeAnnounce = 2;
constexpr int kCodeReady = 3;
constexpr int kCodeComplete = 4;

// One read from the file connection seen as a frame: the header is the first 50 bytes
// (all of them when fewer arrived), trimmed of blanks and control characters at both ends;
// the payload is what follows the first 50 bytes.
class FileFrame {
public:
    static FileFrame read(const char *data, std::size_t size);

    const std::string &header() const { return m_header; }
    const std::string &payload() const { return m_payload; }

    // The text between the first and the second delimiter in the header; empty when the
    // delimiter occurs fewer than two times.
    std::string field(char delimiter) const;
    // The code field ('@') as a whole number; nothing when it is not one.
    std::optional<long long> code() const;
    // The size field ('%') as a count of bytes; nothing when it is empty, not a number or
    // negative.
    std::optional<std::int64_t> size() const;

private:
    std::string m_header;
    std::string m_payload;
};

// A decimal whole number with an optional sign and nothing else; nothing on overflow.
std::optional<long long> parseWholeNumber(std::string_view text);

// Frames, byte for byte.
std::string handshakeFrame();                    // 56 bytes
std::string handshakeAnswerFrame(bool accepted); // "SC@1@!1!" / "SC@1@!0!"
std::string announceFrame(std::string_view gbkName, std::int64_t size);
std::string readyFrame();    // "SC@3@"
std::string completeFrame(); // "SC@4@"

// The receiver's frames can arrive several in one read; each begins with "SC@". Bytes
// before the first "SC@" form a piece of their own.
template <typename Fn>
void forEachReceiverFrame(std::string_view bytes, Fn &&fn)
{
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t next = bytes.find("SC@", start + 1);
        if (next == std::string_view::npos)
            next = bytes.size();
        fn(bytes.substr(start, next - start));
        start = next;
    }
}

} // namespace tellan
