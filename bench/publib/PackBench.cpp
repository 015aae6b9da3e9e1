// Packs and unpacks one mixed file (text, zeros, random bytes in turn) through the exported
// functions, times the block coder alone, and does the same work with zlib at level 1 (a file
// read and a file written on each side; in memory the whole output written), so the figures
// stand side by side. No Qt application object: no progress window is shown.
#include "QuarnPub.h"
#include "ZipCoder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

QByteArray mixedData(qsizetype size)
{
    std::mt19937 rng(64);
    static const char *words[] = {"material ", "0001 ", "12.50\t", "\r\n", "supplier ",
                                  "2003-01-15 ", "store room ", "quantity ", "BATCH-", "KT571 "};
    QByteArray out;
    out.reserve(size);
    int kind = 0;
    while (out.size() < size) {
        const qsizetype piece = std::min<qsizetype>(size - out.size(), 4096 + rng() % 60000);
        if (kind == 0) {
            const qsizetype end = std::min(size, out.size() + piece);
            while (out.size() < end)
                out += words[rng() % 10];
        } else if (kind == 1) {
            out += QByteArray(piece, '\0');
        } else {
            for (qsizetype i = 0; i < piece; ++i)
                out += char(rng());
        }
        kind = (kind + 1) % 3;
    }
    out.truncate(size);
    return out;
}

void row(const char *what, double mb, double secs, qint64 packed, qint64 original)
{
    std::printf("%-34s %9.1f MB/s   %8.3f s", what, mb / secs, secs);
    if (packed >= 0)
        std::printf("   %6.1f%% of the source", 100.0 * double(packed) / double(original));
    std::printf("\n");
}

qint64 archiveSize(const QString &base)
{
    qint64 total = 0;
    const QFileInfo first(base + ".QRC");
    const QStringList all = first.dir().entryList({first.completeBaseName() + ".*"}, QDir::Files);
    for (const QString &name : all)
        total += QFileInfo(first.dir().filePath(name)).size();
    return total;
}

// Deflates (or inflates) one file into another through a stream, 64 KB at a time; the bytes
// written, or -1. Unpacking replaces its file only when it is whole, as QuarnUnZip does
// (through a save file, synced before it takes the name).
qint64 zlibFile(const QString &from, const QString &to, bool pack)
{
    QFile in(from);
    QFile plain(to);
    QSaveFile saved(to);
    QFileDevice &out = pack ? static_cast<QFileDevice &>(plain) : saved;   // a volume is written in place
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    z_stream z{};
    if ((pack ? deflateInit(&z, 1) : inflateInit(&z)) != Z_OK)
        return -1;
    std::vector<char> inBuf(64 * 1024), outBuf(256 * 1024);
    qint64 written = 0;
    int rc = Z_OK;
    bool end = false;
    while (rc != Z_STREAM_END) {
        if (z.avail_in == 0 && !end) {
            const qint64 got = in.read(inBuf.data(), qint64(inBuf.size()));
            if (got < 0)
                break;
            end = got == 0;
            z.next_in = reinterpret_cast<Bytef *>(inBuf.data());
            z.avail_in = uInt(got);
        }
        z.next_out = reinterpret_cast<Bytef *>(outBuf.data());
        z.avail_out = uInt(outBuf.size());
        rc = pack ? deflate(&z, end ? Z_FINISH : Z_NO_FLUSH) : inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
            break;
        const qint64 n = qint64(outBuf.size() - z.avail_out);
        if (out.write(outBuf.data(), n) != n)
            break;
        written += n;
        if (!pack && end && z.avail_in == 0 && rc != Z_STREAM_END && n == 0)
            break;
    }
    pack ? deflateEnd(&z) : inflateEnd(&z);
    const bool closed = pack ? plain.flush() : saved.commit();
    return rc == Z_STREAM_END && closed ? written : -1;
}

} // namespace

int main(int argc, char **argv)
{
    const int megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 64;
    const qsizetype size = qsizetype(megabytes) * 1024 * 1024;
    const double mb = double(size) / (1024.0 * 1024.0);

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    qputenv("TMPDIR", dir.path().toLocal8Bit());
    const QByteArray data = mixedData(size);
    const QString source = dir.filePath("mixed.dat");
    {
        QFile f(source);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
            return 1;
    }
    std::printf("%d MB mixed data (text, zeros, random); 1 MB = 1048576 bytes\n\n", megabytes);

    // The exported functions, file to archive and back, disk included.
    const QByteArray src = QFile::encodeName(source);
    const QByteArray arc = QFile::encodeName(dir.filePath("pack"));
    const QByteArray out = QFile::encodeName(dir.filePath("unpacked.dat"));
    auto t = Clock::now();
    if (QuarnZip(src.constData(), arc.constData(), 2000000, "", 2) != 0)
        return 1;
    row("QuarnZip (file, one volume)", mb, seconds(t), archiveSize(dir.filePath("pack")), size);
    t = Clock::now();
    if (QuarnUnZip(arc.constData(), out.constData(), "", 2) != 0)
        return 1;
    row("QuarnUnZip (file)", mb, seconds(t), -1, size);
    {
        QFile f(dir.filePath("unpacked.dat"));
        if (!f.open(QIODevice::ReadOnly) || f.readAll() != data) {
            std::fprintf(stderr, "unpacked data differ\n");
            return 1;
        }
    }

    // The block coder alone, in memory.
    std::vector<std::uint8_t> coded(std::size_t(size / 4096 + 1) * (quarnpub::kMaxCodedSize + 4));
    std::vector<int> lengths;
    quarnpub::BlockEncoder encoder;
    t = Clock::now();
    std::size_t at = 0;
    for (qsizetype off = 0; off < size; off += quarnpub::kBlockSize) {
        const int n = int(std::min<qsizetype>(quarnpub::kBlockSize, size - off));
        const int c = encoder.EncodeBlock(reinterpret_cast<const std::uint8_t *>(data.constData() + off),
                                          n, coded.data() + at);
        lengths.push_back(c);
        at += std::size_t(c);
    }
    row("block coder, encode in memory", mb, seconds(t), qint64(at + 4 * lengths.size()), size);
    // Every block decodes into its place in one output of the source's size.
    std::vector<std::uint8_t> decoded(static_cast<std::size_t>(size) + quarnpub::kBlockSize);
    t = Clock::now();
    at = 0;
    qint64 decodedTotal = 0;
    for (int c : lengths) {
        int n = 0;
        if (quarnpub::DecodeBlock(coded.data() + at, c, decoded.data() + decodedTotal, &n) != quarnpub::DecodeStatus::Ok)
            return 1;
        decodedTotal += n;
        at += std::size_t(c);
    }
    row("block coder, decode in memory", mb, seconds(t), -1, size);
    if (decodedTotal != size || std::memcmp(decoded.data(), data.constData(), std::size_t(size)) != 0)
        return 1;

    // zlib level 1, file to file, read and written in pieces as the archive functions do.
    const QString zfile = dir.filePath("mixed.z");
    const QString zout = dir.filePath("zunpacked.dat");
    t = Clock::now();
    const qint64 zpacked = zlibFile(source, zfile, true);
    if (zpacked < 0)
        return 1;
    row("zlib level 1, file to file", mb, seconds(t), zpacked, size);
    t = Clock::now();
    if (zlibFile(zfile, zout, false) != size)
        return 1;
    row("zlib level 1, unpack file to file", mb, seconds(t), -1, size);

    // zlib level 1 on the same bytes, whole buffer, in memory.
    uLongf bound = compressBound(uLong(size));
    std::vector<Bytef> z(bound);
    t = Clock::now();
    if (compress2(z.data(), &bound, reinterpret_cast<const Bytef *>(data.constData()), uLong(size), 1) != Z_OK)
        return 1;
    row("zlib level 1, compress in memory", mb, seconds(t), qint64(bound), size);
    std::vector<Bytef> back(static_cast<std::size_t>(size));
    uLongf backSize = uLongf(size);
    t = Clock::now();
    if (uncompress(back.data(), &backSize, z.data(), bound) != Z_OK || backSize != uLongf(size))
        return 1;
    row("zlib level 1, uncompress in memory", mb, seconds(t), -1, size);
    return 0;
}
