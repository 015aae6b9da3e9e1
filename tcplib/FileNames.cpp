/*
 * Turns announced GBK names into names fit for saving, and local paths into GBK bytes fit for
 * announcing. Both directions refuse what they cannot carry instead of altering it, apart from
 * dropping folder parts.
 */
#include "FileNames.h"

#include "Gbk.h"
#include "Texts.h"
#include "Wire.h"

namespace tellan {

std::optional<QString> saveNameFromAnnounce(const std::string &gbkName)
{
    // Decode before looking for separators: the second byte of a GBK character may be the
    // byte of "\" or "@".
    QString name = mv::fromGbk(QByteArray(gbkName.data(), qsizetype(gbkName.size())));
    for (QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return std::nullopt;
    }
    qsizetype cut = -1;
    for (QChar separator : {QChar('/'), QChar('\\'), QChar(':')})
        cut = std::max(cut, name.lastIndexOf(separator));
    // For "C:\data\a.txt" the last separator is at 7, leaving "a.txt". Without one, cut is -1 and
    // the whole name stays; "dir/" leaves nothing and is refused.
    name = name.mid(cut + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return std::nullopt;
    return name;
}

QString announcedName(const std::string &path)
{
    std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

AnnounceName announceNameFor(const QString &name, std::int64_t size)
{
    AnnounceName result;
    QByteArray gbk = mv::toGbk(name);
    // Converting back exposes characters that GBK cannot hold, as the result then differs from the
    // name.
    bool carried = !name.isEmpty() && mv::fromGbk(gbk) == name && !gbk.contains('#') && !gbk.contains('%');
    for (char c : gbk) {
        if (static_cast<unsigned char>(c) < 0x20)
            carried = false;
    }
    if (!carried) {
        result.error = text::nameNotCarried();
        return result;
    }
    // Name and size digits share the room: a size of 1048576 takes 7 bytes from it.
    if (std::size_t(gbk.size()) + std::to_string(size).size() > kAnnounceRoom) {
        result.error = text::nameTooLong();
        return result;
    }
    result.gbk.assign(gbk.constData(), std::size_t(gbk.size()));
    return result;
}

} // namespace tellan
