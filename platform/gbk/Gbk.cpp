#include "Gbk.h"

#include <QList>

#include <iconv.h>
#include <cerrno>
#include <cstring>

namespace mv {

namespace {

// One conversion with iconv; on a character the target cannot hold (or a byte sequence the
// source does not allow) the replacement goes out and the input moves on by `skip` bytes.
QByteArray convert(const char *to, const char *from, const QByteArray &in, const QByteArray &replacement, size_t unitSize)
{
    QByteArray out;
    if (in.isEmpty())
        return out;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return out;
    out.resize(in.size() * 2 + 16);
    char *inPtr = const_cast<char *>(in.constData());
    size_t inLeft = size_t(in.size());
    size_t used = 0;
    while (inLeft > 0) {
        char *outPtr = out.data() + used;
        size_t outLeft = size_t(out.size()) - used;
        size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        used = size_t(out.size()) - outLeft;
        if (rc != size_t(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ or EINVAL (a truncated sequence at the end): replace and move on.
        if (size_t(out.size()) - used < size_t(replacement.size()) + 16)
            out.resize(out.size() * 2);
        std::memcpy(out.data() + used, replacement.constData(), size_t(replacement.size()));
        used += size_t(replacement.size());
        size_t skip = errno == EINVAL ? inLeft : std::min(unitSize, inLeft);
        inPtr += skip;
        inLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    out.resize(qsizetype(used));
    return out;
}

} // namespace

QByteArray toGbk(const QString &text)
{
    // UTF-32 input moves one character at a time past what GBK cannot hold.
    QList<uint> ucs4 = text.toUcs4();
    QByteArray in(reinterpret_cast<const char *>(ucs4.constData()), ucs4.size() * qsizetype(sizeof(uint)));
    return convert("GBK", "UTF-32LE", in, QByteArray("?"), 4);
}

QString fromGbk(const QByteArray &bytes)
{
    static const QByteArray replacement = QString(QChar(0xFFFD)).toUtf8();
    QByteArray utf8 = convert("UTF-8", "GBK", bytes, replacement, 1);
    return QString::fromUtf8(utf8);
}

QString fromGbk(const char *zeroTerminated)
{
    if (!zeroTerminated)
        return QString();
    return fromGbk(QByteArray(zeroTerminated));
}

} // namespace mv
