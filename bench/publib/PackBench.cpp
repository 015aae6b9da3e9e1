// Packs and unpacks one mixed file (text, zeros, random bytes in turn) and one table file of
// in-store lines through the exported functions, times the block coder alone, and does the
// same work with zlib at level 1 (a file read and a file written on each side; in memory the
// whole output written), so the figures stand side by side. A core application only: no
// progress window is shown.
#include "QuarnPub.h"
#include "ZipCoder.h"
#include "TableFile.h"
#include "Database.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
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
    static const char *words[] = {"material ",   "0001 ",       "12.50\t",   "\r\n",   "supplier ",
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
    QFileDevice &out = pack ? static_cast<QFileDevice &>(plain) : saved; // a volume is written in place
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

// A table file as the backup writes it: in-store lines of one period saved from a table of
// the program's column layout. Repeated codes, dates and amounts with short differences
// between rows, which is what the archives mostly hold.
QByteArray tableFileData(qsizetype size, const QString &dir)
{
    const QString path = dir + QStringLiteral("/clrk.tbl");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (!db.open())
            return {};
        QSqlQuery q(db);
        q.exec(QStringLiteral("create table clrk (f_rkrq varchar(12), f_bmbm varchar(20), f_clbm varchar(20), f_rklxbm int default 0, "
                              "f_gysbm varchar(20), f_djh varchar(12), f_dnxh int, f_ckbm varchar(12), f_cwbm varchar(12), "
                              "f_pc varchar(20) default '', f_sl float default 0, f_bzsl float default 0, f_jldw varchar(10) default '', "
                              "f_dj float default 0, f_je float default 0, f_clsl float default 0, f_scrq varchar(12) default '', "
                              "f_bzq int default 0, f_bz varchar(200) default '', f_zdrbm varchar(12) default '', "
                              "f_ywybm varchar(20) default '', f_scbz varchar(1) default '0', f_sj float default 0, "
                              "f_gdje float default 0, f_sfgd int default 0)"));
        q.exec(QStringLiteral("begin"));
        q.prepare(QStringLiteral("insert into clrk (f_rkrq,f_bmbm,f_clbm,f_gysbm,f_djh,f_dnxh,f_ckbm,f_cwbm,f_pc,f_sl,"
                                 "f_dj,f_je,f_sj,f_bz,f_jldw,f_zdrbm) values (?,'01',?,'G001',?,?,'02','A-01','P1',?,?,?,?,"
                                 "'入库',?,'001')"));
        // The lines of the backup benchmark: few materials, bills of 500 lines, day by day.
        const qsizetype lines = size / 230 + 1; // about 230 bytes a line in the file
        for (qsizetype i = 0; i < lines; ++i) {
            const double qty = 1 + double(i % 17);
            q.addBindValue(QStringLiteral("202401%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("%1").arg(i % 5000 + 1, 9, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("%1").arg(i / 500 + 1, 8, 10, QLatin1Char('0')));
            q.addBindValue(int(i % 500 + 1));
            q.addBindValue(qty);
            q.addBindValue(12.5);
            q.addBindValue(qty * 12.5);
            q.addBindValue(qty * 2.125);
            q.addBindValue(QStringLiteral("件"));
            q.exec();
        }
        q.exec(QStringLiteral("commit"));
        q.exec(QStringLiteral("select * from clrk"));
        QString error;
        if (!mv::saveTableFile(q, path, &error))
            return {};
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Packs and unpacks data through the exported functions and the coder alone, then does the
// same with zlib level 1; prints the rows and one line of ratios against their floors.
bool compare(const char *label, const QByteArray &data, const QTemporaryDir &dir)
{
    const qsizetype size = data.size();
    const double mb = double(size) / (1024.0 * 1024.0);
    const QString source = dir.filePath("source.dat");
    {
        QFile f(source);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
            return false;
    }
    std::printf("%s: %.1f MB (1 MB = 1048576 bytes)\n", label, mb);

    // The exported functions, file to archive and back, disk included.
    const QByteArray src = QFile::encodeName(source);
    const QByteArray arc = QFile::encodeName(dir.filePath("pack"));
    const QByteArray out = QFile::encodeName(dir.filePath("unpacked.dat"));
    QFile::remove(dir.filePath("pack.QRC"));
    QFile::remove(dir.filePath("unpacked.dat"));
    auto t = Clock::now();
    if (QuarnZip(src.constData(), arc.constData(), 2000000, "", 2) != 0)
        return false;
    const double packSecs = seconds(t);
    row("QuarnZip (file, one volume)", mb, packSecs, archiveSize(dir.filePath("pack")), size);
    t = Clock::now();
    if (QuarnUnZip(arc.constData(), out.constData(), "", 2) != 0)
        return false;
    const double unpackSecs = seconds(t);
    row("QuarnUnZip (file)", mb, unpackSecs, -1, size);
    {
        QFile f(dir.filePath("unpacked.dat"));
        if (!f.open(QIODevice::ReadOnly) || f.readAll() != data) {
            std::fprintf(stderr, "unpacked data differ\n");
            return false;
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
        const int c = encoder.EncodeBlock(reinterpret_cast<const std::uint8_t *>(data.constData() + off), n, coded.data() + at);
        lengths.push_back(c);
        at += std::size_t(c);
    }
    const double encodeSecs = seconds(t);
    row("block coder, encode in memory", mb, encodeSecs, qint64(at + 4 * lengths.size()), size);
    // Every block decodes into its place in one output of the source's size.
    std::vector<std::uint8_t> decoded(static_cast<std::size_t>(size) + quarnpub::kBlockSize);
    t = Clock::now();
    at = 0;
    qint64 decodedTotal = 0;
    for (int c : lengths) {
        int n = 0;
        if (quarnpub::DecodeBlock(coded.data() + at, c, decoded.data() + decodedTotal, &n) != quarnpub::DecodeStatus::Ok)
            return false;
        decodedTotal += n;
        at += std::size_t(c);
    }
    const double decodeSecs = seconds(t);
    row("block coder, decode in memory", mb, decodeSecs, -1, size);
    if (decodedTotal != size || std::memcmp(decoded.data(), data.constData(), std::size_t(size)) != 0)
        return false;

    // zlib level 1, file to file, read and written in pieces as the archive functions do.
    const QString zfile = dir.filePath("source.z");
    const QString zout = dir.filePath("zunpacked.dat");
    t = Clock::now();
    const qint64 zpacked = zlibFile(source, zfile, true);
    if (zpacked < 0)
        return false;
    const double zpackSecs = seconds(t);
    row("zlib level 1, file to file", mb, zpackSecs, zpacked, size);
    t = Clock::now();
    if (zlibFile(zfile, zout, false) != size)
        return false;
    const double zunpackSecs = seconds(t);
    row("zlib level 1, unpack file to file", mb, zunpackSecs, -1, size);

    // zlib level 1 on the same bytes, whole buffer, in memory.
    uLongf bound = compressBound(uLong(size));
    std::vector<Bytef> z(bound);
    t = Clock::now();
    if (compress2(z.data(), &bound, reinterpret_cast<const Bytef *>(data.constData()), uLong(size), 1) != Z_OK)
        return false;
    const double zencodeSecs = seconds(t);
    row("zlib level 1, compress in memory", mb, zencodeSecs, qint64(bound), size);
    std::vector<Bytef> back(static_cast<std::size_t>(size));
    uLongf backSize = uLongf(size);
    t = Clock::now();
    if (uncompress(back.data(), &backSize, z.data(), bound) != Z_OK || backSize != uLongf(size))
        return false;
    const double zdecodeSecs = seconds(t);
    row("zlib level 1, uncompress in memory", mb, zdecodeSecs, -1, size);
    // Speed against zlib's speed: above 1 is faster than zlib.
    std::printf("%s: pack %.2fx zlib level 1 (floor 0.6), unpack %.2fx (floor 1); in memory encode %.2fx, "
                "decode %.2fx\n\n",
                label, zpackSecs / packSecs, zunpackSecs / unpackSecs, zencodeSecs / encodeSecs, zdecodeSecs / decodeSecs);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // As the program's own main block does.
    mv::keepFreedMemory();
    QCoreApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 64;
    const qsizetype size = qsizetype(megabytes) * 1024 * 1024;

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    qputenv("TMPDIR", dir.path().toLocal8Bit());
    const QByteArray table = tableFileData(size, dir.path());
    if (table.isEmpty())
        return 1;
    if (!compare("mixed data (text, zeros, random)", mixedData(size), dir) || !compare("table file (in-store lines)", table, dir))
        return 1;
    return 0;
}
