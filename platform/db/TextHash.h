#pragma once

#include <QStringView>
#include <cstddef>
#include <cstring>

namespace mv {

// The hash of a text for tables of a bill's thousands of lines and keys: Qt's own hash of a
// text costs more there than the rest of the work of a line. Four code units a step.
inline std::size_t textHash(QStringView text) noexcept
{
    const char16_t *p = text.utf16();
    const qsizetype n = text.size();
    quint64 h = 0x9e3779b97f4a7c15ull ^ quint64(n);
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        quint64 w;
        std::memcpy(&w, p + i, sizeof w);
        h = (h ^ w) * 0xff51afd7ed558ccdull;
        h ^= h >> 32;
    }
    for (; i < n; ++i)
        h = (h ^ p[i]) * 0x100000001b3ull;
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 32;
    return std::size_t(h);
}

// As the hash of std::unordered_map<QString, T, mv::TextHash>.
struct TextHash {
    std::size_t operator()(QStringView text) const noexcept { return textHash(text); }
};

} // namespace mv
