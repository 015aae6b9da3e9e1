// File names between the file system (UTF-8 here) and the wire (GBK).
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

namespace tellan {

// The name under which an announced file is stored in the save folder, or nothing when the
// announce names no usable file. A peer's name is never trusted: a folder part or a drive
// in it is dropped, so the file always lands directly in the save folder, and a name that
// is empty, "." or "..", or holds control characters is refused.
std::optional<QString> saveNameFromAnnounce(const std::string &gbkName);

// The name a sender announces for a path: what follows the path's last "/".
QString announcedName(const std::string &path);

// The GBK bytes of a name for the announce, or the error text when the name cannot travel:
// a name GBK cannot hold, one holding the announce's delimiters, or one too long for the
// 50-byte header beside its size digits.
struct AnnounceName {
    std::string gbk;
    QString error;
};
AnnounceName announceNameFor(const QString &name, std::int64_t size);

} // namespace tellan
