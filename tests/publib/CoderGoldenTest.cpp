// The coder's exact output on whole sources, pinned by a digest of every coded block: the
// bytes other installations read back must not move when the coder is made faster.
#include "TableFile.h"
#include "ZipCoder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>

using namespace quarnpub;

namespace {

// In-store lines as the backup saves them, through the table-file writer.
QByteArray tableFile()
{
    // The lambda runs once, on the first call, and later calls share its bytes. If the file can't
    // be saved or opened it gives an empty array, which the size check in the test reports.
    static const QByteArray bytes = [] {
        mv::TableData data;
        const char *names[] = {"f_rkrq", "f_bmbm", "f_clbm", "f_rklxbm", "f_gysbm", "f_djh", "f_dnxh", "f_ckbm",
                               "f_cwbm", "f_pc",   "f_sl",   "f_dj",     "f_je",    "f_bz",  "f_scbz", "f_sj"};
        const mv::ColumnType types[] = {mv::ColumnType::Text,  mv::ColumnType::Text, mv::ColumnType::Text,    mv::ColumnType::Integer,
                                        mv::ColumnType::Text,  mv::ColumnType::Text, mv::ColumnType::Integer, mv::ColumnType::Text,
                                        mv::ColumnType::Text,  mv::ColumnType::Text, mv::ColumnType::Float,   mv::ColumnType::Float,
                                        mv::ColumnType::Float, mv::ColumnType::Text, mv::ColumnType::Text,    mv::ColumnType::Float};
        for (int c = 0; c < 16; ++c)
            data.columns.append({QString::fromLatin1(names[c]), types[c]});
        // The standard fixes what mt19937 yields for a seed, while library distributions may
        // differ between implementations, so the draws are reduced with % alone. Another seed, or
        // one draw more or less, changes the digest.
        std::mt19937 rng(4401);
        for (int i = 0; i < 6000; ++i) {
            const double qty = 1 + i % 17;
            const double price = i % 7 == 0 ? double(rng() % 100000) / 100.0 : 12.5;
            data.rows.append({QStringLiteral("202401%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')), QStringLiteral("01"),
                              QStringLiteral("%1").arg(i % 5000 + 1, 9, 10, QLatin1Char('0')), qint64(0), QStringLiteral("G001"),
                              QStringLiteral("%1").arg(i / 500 + 1, 8, 10, QLatin1Char('0')), qint64(i % 500 + 1), QStringLiteral("02"),
                              QStringLiteral("A-01"), i % 3 ? QVariant(QStringLiteral("P1")) : QVariant(), qty, price, qty * price,
                              QStringLiteral("入库"), QStringLiteral("0"), qty * price * 0.17});
        }
        // Declared before the QFile, so it is destroyed after it: the file is closed by the time
        // the directory is removed.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("clrk"));
        QFile f(path);
        if (!mv::saveTableFile(data, path) || !f.open(QIODevice::ReadOnly))
            return QByteArray();
        return f.readAll();
    }();
    return bytes;
}

// Text, zeros and random bytes in pieces of changing length, as an archive of mixed files.
QByteArray mixed()
{
    std::mt19937 rng(64);
    static const char *words[] = {"material ",   "0001 ",       "12.50\t",   "\r\n",   "supplier ",
                                  "2003-01-15 ", "store room ", "quantity ", "BATCH-", "KT571 "};
    QByteArray out;
    int kind = 0;
    while (out.size() < 300000) {
        const int piece = 100 + int(rng() % 9000);
        if (kind == 0) {
            // A text piece ends on a whole word, so it can pass its drawn length by up to 10
            // bytes.
            const qsizetype end = out.size() + piece;
            while (out.size() < end)
                out += words[rng() % 10];
        } else if (kind == 1) {
            out += QByteArray(piece, '\0');
        } else {
            for (int i = 0; i < piece; ++i)
                out += char(rng());
        }
        kind = (kind + 1) % 3;
    }
    return out;
}

// Repeats of every period from 1 to 300 over a small alphabet, with now and then a changed
// byte: long references (two length bytes past 128), short ones, runs and the table full.
QByteArray periodic()
{
    std::mt19937 rng(7);
    QByteArray out;
    // The step grows with the period (15, 16, 18, ... 32, 35), which gives 57 periods of 3000
    // bytes each, the 171000 bytes expected below.
    for (int period = 1; period <= 300; period += 1 + period / 16) {
        QByteArray unit;
        for (int i = 0; i < period; ++i)
            unit += char('a' + rng() % 6);
        // The second draw happens only when a byte is changed. The index runs on regardless, so
        // the repeat stays in phase after a changed byte.
        for (int i = 0; i < 3000; ++i)
            out += rng() % 97 == 0 ? char(rng()) : unit[i % period];
    }
    return out;
}

// One encoder codes all the blocks in order, so anything a block left behind that altered the next
// one would show in the digest.
QByteArray codedDigest(const QByteArray &source)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    BlockEncoder encoder;
    std::uint8_t coded[kMaxCodedSize];
    for (qsizetype at = 0; at < source.size(); at += kBlockSize) {
        const int n = int(std::min<qsizetype>(kBlockSize, source.size() - at));
        const int c = encoder.EncodeBlock(reinterpret_cast<const std::uint8_t *>(source.constData() + at), n, coded);
        // The length goes in as four bytes, low byte first, so that block borders count too. Two
        // bytes are enough for the largest coded size, 4162, which gives 42 10 00 00 in hex.
        const char length[4] = {char(c & 0xFF), char((c >> 8) & 0xFF), 0, 0};
        hash.addData(QByteArrayView(length, 4));
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(coded), c));
    }
    return hash.result().toHex();
}

// Holds a function instead of the bytes, so that registering the cases builds no source.
struct GoldenCase {
    const char *name;
    QByteArray (*source)();
    qsizetype size;
    const char *digest;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GoldenCase.
void PrintTo(const GoldenCase &c, std::ostream *os)
{
    *os << c.name;
}

class CoderGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(CoderGolden, CodesEveryBlockAsBefore)
{
    const GoldenCase &c = GetParam();
    const QByteArray source = c.source();
    // Checked first and fatally: a wrong size means that the source moved, not the coder.
    ASSERT_EQ(source.size(), c.size);
    EXPECT_EQ(codedDigest(source).toStdString(), c.digest);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, CoderGolden,
    ::testing::Values(GoldenCase{"TableFile", tableFile, 888188, "4f833b1675bc04a0ef8b3d8e1e94f98ca3b15f1b866da80a214329e7242e0138"},
                      GoldenCase{"Mixed", mixed, 301429, "feb74f3979e9817f6255e8ee0d8c7c77679332ddd7dcc2be30d5074f7a2615d0"},
                      GoldenCase{"Periodic", periodic, 171000, "fa02074aac361978e526c7b5bcae12249194a376f107920ec76c24dc010cb58d"}),
    [](const ::testing::TestParamInfo<GoldenCase> &info) { return std::string(info.param.name); });

} // namespace
