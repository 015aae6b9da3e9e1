/*
 * Turns command texts and file-channel messages into bytes and back. A command travels as a
 * zero-padded record that makeCommandRecord fills and commandText reads. For a frame,
 * FileFrame::read cuts and trims the header once; field then picks out the text between two equal
 * delimiters, and code and size hand that text to parseWholeNumber, so a malformed header ends in
 * an empty result instead of an error. The builders at the end write the same delimiter layout.
 */
#include "Wire.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tellan {

std::optional<CommandRecord> makeCommandRecord(std::string_view text)
{
    if (text.size() > kMaxCommandText)
        return std::nullopt;
    // The braces zero the whole array, so a text of the full 255 bytes still has a zero after it.
    CommandRecord record{};
    std::memcpy(record.data(), text.data(), text.size());
    return record;
}

std::string commandText(const char *record, std::size_t size)
{
    const char *end = static_cast<const char *>(std::memchr(record, '\0', size));
    return std::string(record, end ? std::size_t(end - record) : size);
}

namespace {

bool blankOrControl(char c)
{
    // Without the cast, a signed char such as 0xB0 from a GBK name would be negative and pass as
    // blank, and trimming would eat into the name.
    return static_cast<unsigned char>(c) <= 0x20;
}

} // namespace

FileFrame FileFrame::read(const char *data, std::size_t size)
{
    FileFrame frame;
    std::size_t headerSize = std::min(size, kFrameHeaderSize);
    std::string_view header(data, headerSize);
    while (!header.empty() && blankOrControl(header.front()))
        header.remove_prefix(1);
    while (!header.empty() && blankOrControl(header.back()))
        header.remove_suffix(1);
    frame.m_header.assign(header);
    // A read of 50 bytes or fewer has no payload; the 56 bytes of a handshake leave the 6 token
    // bytes here.
    if (size > kFrameHeaderSize)
        frame.m_payload.assign(data + kFrameHeaderSize, size - kFrameHeaderSize);
    return frame;
}

std::string FileFrame::field(char delimiter) const
{
    std::size_t first = m_header.find(delimiter);
    if (first == std::string::npos)
        return {};
    std::size_t second = m_header.find(delimiter, first + 1);
    if (second == std::string::npos)
        return {};
    // In "CS@2@" the '@' signs are at 2 and 4, so this takes one character from 3: "2".
    return m_header.substr(first + 1, second - first - 1);
}

std::optional<long long> FileFrame::code() const
{
    return parseWholeNumber(field('@'));
}

std::optional<std::int64_t> FileFrame::size() const
{
    std::optional<long long> n = parseWholeNumber(field('%'));
    if (!n || *n < 0)
        return std::nullopt;
    return std::int64_t(*n);
}

std::optional<long long> parseWholeNumber(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    unsigned long long value = 0;
    // The negative range reaches one further than the positive one, so the limit on the digits
    // depends on the sign.
    const unsigned long long limit = negative ? static_cast<unsigned long long>(std::numeric_limits<long long>::max()) + 1
                                              : static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        unsigned digit = unsigned(c - '0');
        // Tested before multiplying, so value cannot wrap. For a positive number ending in digit 8
        // the bound is 922337203685477579, which refuses 9223372036854775808.
        if (value > (limit - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    // The lowest value is returned by name because its magnitude does not fit a long long and
    // could not be negated.
    if (negative)
        return value == static_cast<unsigned long long>(std::numeric_limits<long long>::max()) + 1 ? std::numeric_limits<long long>::min()
                                                                                                   : -static_cast<long long>(value);
    return static_cast<long long>(value);
}

std::string handshakeFrame()
{
    std::string frame = "CS@0@";
    // The padding makes the token start exactly where read begins the payload; read trims the
    // spaces off again.
    frame.resize(kFrameHeaderSize, ' ');
    frame.append(kHandshakeToken);
    return frame;
}

std::string handshakeAnswerFrame(bool accepted)
{
    return accepted ? "SC@1@!1!" : "SC@1@!0!";
}

std::string announceFrame(std::string_view gbkName, std::int64_t size)
{
    std::string frame = "CS@2@#";
    frame.append(gbkName);
    frame.append("#%");
    frame.append(std::to_string(size));
    frame.append("%");
    return frame;
}

std::string readyFrame()
{
    return "SC@3@";
}

std::string completeFrame()
{
    return "SC@4@";
}

} // namespace tellan
