// Packing and unpacking: the volumes and records on disk, the staging file, the messages,
// and damaged input.
#include "PubTestSupport.h"

#include "PubUi.h"
#include "WinMsg.h"
#include "ZipArchive.h"
#include "ZipCoder.h"
#include "ZipProgressDlg.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QtEndian>
#include <atomic>
#include <functional>
#include <optional>
#include <thread>

using namespace pubtest;
using namespace quarnpub;

namespace {

// Packs files and folders with zip(), unpacks them with unzip(), and compares volumes, restored
// files, result codes and message texts with what is expected. The helpers take a volume apart
// into its header and length-prefixed records, or build records and staging entries by hand, so
// that damaged archives can be made byte by byte. A folder is first joined into one staging file,
// which is then packed like any single file. The last argument chooses the mode: 1 works on a
// folder, 0 and 2 on a single file, and unzip() asks before overwriting with 0 but not with 2. A
// DialogScript has to exist before the call whose message it answers.
struct Header {
    // The value -1 marks a field that was never read. A volume too short for a header therefore
    // fails the comparisons instead of passing as volume 0 or size 0.
    qint32 more = -1, volume = -1, size = -1;
};

// The header is three 4-byte integers, 12 bytes in all. A shorter volume, such as the empty one
// made from an empty source, gives back the -1 defaults.
Header headerOf(const QString &volume)
{
    const QByteArray b = readFile(volume);
    Header h;
    if (b.size() >= 12) {
        // Read as a stream: the optimiser of a sanitized build sees pointer reads into the
        // shared empty buffer otherwise, and refuses them as out of bounds.
        QDataStream in(b);
        // QDataStream reads big-endian unless told otherwise, and the volumes store the low byte
        // first. Without this line a volume number of 1 would read as 16777216.
        in.setByteOrder(QDataStream::LittleEndian);
        in >> h.more >> h.volume >> h.size;
    }
    return h;
}

// The block records after the header of a volume.
QList<QByteArray> recordsOf(const QString &volume)
{
    const QByteArray b = readFile(volume);
    QList<QByteArray> records;
    // Records start right after the 12-byte header. Each is a 4-byte length and that many coded
    // bytes, so a first record of 50 coded bytes puts the next one at 12 + 4 + 50 = 66.
    qsizetype at = 12;
    while (at + 4 <= b.size()) {
        const qint32 n = qFromLittleEndian<qint32>(b.constData() + at);
        records << b.mid(at + 4, n);
        at += 4 + n;
    }
    // A whole volume ends exactly where its last record ends. Stray bytes at the end leave the
    // position short of the size, and a length that reaches too far leaves it beyond.
    EXPECT_EQ(at, b.size()) << volume.toStdString();
    return records;
}

// Puts the length in front of coded bytes, the form recordsOf() takes apart, so a test can place a
// block of its own making behind a header.
QByteArray record(const QByteArray &coded)
{
    QByteArray r(4, '\0');
    qToLittleEndian<qint32>(qint32(coded.size()), r.data());
    return r + coded;
}

QByteArray int32Bytes(qint32 v)
{
    QByteArray r(4, '\0');
    qToLittleEndian<qint32>(v, r.data());
    return r;
}

// Builds one entry of the staging file: 4 bytes of size, 80 bytes of name filled up with spaces,
// then the contents. The entry for a.txt holding hello is 4 + 80 + 5 = 89 bytes. The optional size
// replaces the true one, which lets a test write an entry that lies about its length.
QByteArray stagingEntry(const QByteArray &name, const QByteArray &bytes, std::optional<qint32> size = std::nullopt)
{
    // The cut counts bytes, not characters, so the fill below is never asked for a negative number
    // of spaces.
    QByteArray padded = name.left(80);
    padded.append(80 - padded.size(), ' ');
    return int32Bytes(size.value_or(qint32(bytes.size()))) + padded + bytes;
}

QByteArray encodeBlock(const QByteArray &block)
{
    // The encoder is new for each call, so nothing carries over from an earlier block. The records
    // of a volume can match these results only if zip() also codes each block independently of the
    // ones before it.
    BlockEncoder enc;
    // The buffer has room for the largest coded block, because the coded length is known only
    // after the call. It is cut to that length afterwards.
    QByteArray out(kMaxCodedSize, '\0');
    const int n = enc.EncodeBlock(reinterpret_cast<const std::uint8_t *>(block.constData()), int(block.size()),
                                  reinterpret_cast<std::uint8_t *>(out.data()));
    out.resize(n);
    return out;
}

// Counts progress windows among the top-level widgets of the application, hidden ones included.
// The cast gives null for other widgets, which then add 0.
int progressWindows()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        n += qobject_cast<CZipProgressDlg *>(w) != nullptr;
    return n;
}

} // namespace

TEST(VolumeNames, FollowTheSuffixRuleFromVolumeToVolume)
{
    QStringList names{QStringLiteral("BAK.QRC")};
    // Each name is made from the one before it, so the names have to be built in order. Volume v
    // lands at index v - 1, which is why names[99] belongs to volume 100.
    for (int v = 2; v <= 102; ++v)
        names << nextVolumeName(names.last(), v);
    EXPECT_EQ(names[1], "BAK.001");
    EXPECT_EQ(names[9], "BAK.009");
    EXPECT_EQ(names[10], "BAK.010");
    EXPECT_EQ(names[98], "BAK.098");
    // The number is one less than the volume and is filled with zeros only up to 98. The expected
    // names fit a rule that swaps the last three characters for the number: BAK.098 gives BAK.99,
    // and the next swap takes the dot as well and gives BAK100.
    EXPECT_EQ(names[99], "BAK.99");  // volume 100
    EXPECT_EQ(names[100], "BAK100"); // volume 101
    EXPECT_EQ(names[101], "BAK101");
    EXPECT_EQ(nextVolumeName(QStringLiteral("/备份/数据.QRC"), 2), QStringLiteral("/备份/数据.001"));
    // Only drive A counts as a floppy, in either case and with or without a slash after the colon.
    EXPECT_TRUE(isFloppyPath(QStringLiteral("a:/BAK")));
    EXPECT_TRUE(isFloppyPath(QStringLiteral("A:BAK")));
    EXPECT_FALSE(isFloppyPath(QStringLiteral("b:/BAK")));
}

// Gives the tests below a suite of their own and serves as the base of the parameterised fixture
// further down.
class Archive : public PubTest {};

// The source is 3 * 4096 + 100 = 12388 bytes, so it is coded as three full blocks and one of 100
// bytes. The header holds the size of the source, not of the coded data, and its first field is 0
// because no volume follows.
TEST_F(Archive, SingleFileVolumeHoldsHeaderAndCodedBlocks)
{
    const QByteArray data = mixedData(3 * 4096 + 100, 7);
    writeFile(path("src.dat"), data);
    ASSERT_EQ(zip(path("src.dat"), path("BAK"), 2000000, QStringLiteral("正在压缩..."), 0), 0);

    const Header h = headerOf(path("BAK.QRC"));
    EXPECT_EQ(h.more, 0);
    EXPECT_EQ(h.volume, 1);
    EXPECT_EQ(h.size, data.size());
    const QList<QByteArray> records = recordsOf(path("BAK.QRC"));
    ASSERT_EQ(records.size(), 4);
    // mid() stops at the end of the data, so the last round compares the remaining 100 bytes
    // without a special case.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(records[i], encodeBlock(data.mid(i * 4096, 4096))) << "block " << i;
    EXPECT_FALSE(QFile::exists(path("BAK.001")));

    ASSERT_EQ(unzip(path("BAK"), path("out.dat"), QStringLiteral("正在解压..."), 2), 0);
    EXPECT_EQ(readFile(path("out.dat")), data);
}

// A volume takes a block before its limit is looked at, so even a limit of 0 lets one block in.
// The 3 * 4096 + 5 bytes make four blocks and so four volumes. Several tests below use this to get
// an exact number of volumes from little data.
TEST_F(Archive, VolumeLimitOfZeroPutsEachBlockInAVolumeOfItsOwn)
{
    const QByteArray data = randomBytes(3 * 4096 + 5, 11);
    writeFile(path("src.dat"), data);
    ASSERT_EQ(zip(path("src.dat"), path("BAK"), 0, QString(), 0), 0);

    const QStringList volumes = {"BAK.QRC", "BAK.001", "BAK.002", "BAK.003"};
    for (int i = 0; i < volumes.size(); ++i) {
        const Header h = headerOf(path(volumes[i]));
        // The first field says whether another volume follows: 1 on the first three and 0 on the
        // last. The source size is repeated in every header.
        EXPECT_EQ(h.more, i < 3 ? 1 : 0) << volumes[i].toStdString();
        EXPECT_EQ(h.volume, i + 1);
        EXPECT_EQ(h.size, data.size());
        EXPECT_EQ(recordsOf(path(volumes[i])).size(), 1);
    }
    EXPECT_FALSE(QFile::exists(path("BAK.004")));
    ASSERT_EQ(unzip(path("BAK"), path("out.dat"), QString(), 2), 0);
    EXPECT_EQ(readFile(path("out.dat")), data);
}

TEST_F(Archive, VolumesOfAFloppyLimitHoldJustOverTheLimit)
{
    // Random bytes do not shrink, so the number of volumes can be worked out. Three volumes hold
    // at most 3 * 1404166 = 4212498 bytes of records, less than the 4300000 of the source, so a
    // fourth is needed.
    const QByteArray data = randomBytes(4300000, 3);
    writeFile(path("src.dat"), data);
    ASSERT_EQ(zip(path("src.dat"), path("BAK"), 1400, QString(), 0), 0);

    const QStringList volumes = {"BAK.QRC", "BAK.001", "BAK.002", "BAK.003"};
    for (int i = 0; i < volumes.size(); ++i) {
        const Header h = headerOf(path(volumes[i]));
        EXPECT_EQ(h.more, i < 3 ? 1 : 0);
        EXPECT_EQ(h.volume, i + 1);
        EXPECT_EQ(h.size, data.size());
        const qint64 blocks = QFileInfo(path(volumes[i])).size() - 12;
        if (i < 3) {
            EXPECT_GT(blocks, 1400000);
            // The limit counts thousands of bytes without the 12-byte header, so 1400 means
            // 1400000. It is passed by at most one record, a length of 4 and a coded block of up
            // to 4162 bytes, which gives 1400000 + 4166 = 1404166.
            EXPECT_LE(blocks, 1404166);
        }
    }
    EXPECT_FALSE(QFile::exists(path("BAK.004")));
    ASSERT_EQ(unzip(path("BAK"), path("out.dat"), QString(), 2), 0);
    EXPECT_EQ(readFile(path("out.dat")), data);
}

TEST_F(Archive, HundredthAndHundredFirstVolumesAreNamedWithoutLeadingZeros)
{
    // One byte more than 100 blocks makes block 101, and a limit of 0 turns that into volume 101.
    // It is the smallest source that reaches the name without a dot.
    const QByteArray data = mixedData(100 * 4096 + 1, 5);
    writeFile(path("src.dat"), data);
    ASSERT_EQ(zip(path("src.dat"), path("BAK"), 0, QString(), 0), 0);
    EXPECT_TRUE(QFile::exists(path("BAK.098")));
    EXPECT_TRUE(QFile::exists(path("BAK.99")));
    EXPECT_TRUE(QFile::exists(path("BAK100")));
    EXPECT_FALSE(QFile::exists(path("BAK.100")));
    EXPECT_FALSE(QFile::exists(path("BAK101")));
    EXPECT_EQ(headerOf(path("BAK100")).volume, 101);
    EXPECT_EQ(headerOf(path("BAK100")).more, 0);
    ASSERT_EQ(unzip(path("BAK"), path("out.dat"), QString(), 2), 0);
    // Unpacking has to work out the same odd names on its own, since a volume holds its number but
    // not the name of the next one.
    EXPECT_EQ(readFile(path("out.dat")), data);
}

TEST_F(Archive, EmptySourceGivesAnEmptyVolumeWhichDoesNotUnpack)
{
    writeFile(path("empty.dat"), QByteArray());
    ASSERT_EQ(zip(path("empty.dat"), path("E"), 1400, QString(), 0), 0);
    // Packing succeeds but leaves a file of 0 bytes, without even a header. Unpacking therefore
    // answers -2 for a bad format rather than giving back an empty file.
    EXPECT_EQ(QFileInfo(path("E.QRC")).size(), 0);

    // Subfolders are not packed, so a folder holding nothing else gives an empty staging file and
    // the same empty volume.
    QDir().mkpath(path("onlyfolders/sub"));
    ASSERT_EQ(zip(path("onlyfolders"), path("F"), 1400, QString(), 1), 0);
    EXPECT_EQ(QFileInfo(path("F.QRC")).size(), 0);

    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    EXPECT_EQ(unzip(path("E"), path("out.dat"), QString(), 2), -2);
    EXPECT_EQ(script.texts(), QStringList{"文件格式不对！"});
    EXPECT_EQ(script.captions(), QStringList{"错误"});
    EXPECT_FALSE(QFile::exists(path("out.dat")));
}

TEST_F(Archive, StagingEntriesHoldSizePaddedNameAndBytes)
{
    QDir().mkpath(path("src/sub"));
    writeFile(path("src/b.txt"), "xyz");
    writeFile(path("src/a.txt"), "hello");
    ASSERT_EQ(zip(path("src"), path("S"), 2000000, QString(), 1), 0);
    // Unpacked as a single file, the archive gives back the staging file itself.
    ASSERT_EQ(unzip(path("S"), path("staging.bin"), QString(), 2), 0);
    // Entries come in name order, not in the order the files were written: b.txt was created first
    // but stands second. The subfolder leaves no trace.
    EXPECT_EQ(readFile(path("staging.bin")), stagingEntry("a.txt", "hello") + stagingEntry("b.txt", "xyz"));
    EXPECT_TRUE(fileNames(tempDir()).isEmpty());
}

TEST_F(Archive, FolderWithChineseNamesRoundTripsThroughSeveralVolumes)
{
    QDir().mkpath(path("账套/子目录"));
    // Names are stored with two bytes per Chinese character, so this one takes 45 * 2 + 4 = 94
    // bytes and does not fit the 80-byte field.
    const QString longName = QString(45, QChar(0x5E93)) + QStringLiteral(".txt"); // 94 bytes
    const QString cutName = QStringLiteral("a") + QString(45, QChar(0x5B58));     // 91 bytes
    const QList<QPair<QString, QByteArray>> files = {
        {QStringLiteral("报表一.txt"), mixedData(20000, 1)},
        {QStringLiteral("库存 数据.dat"), randomBytes(9000, 2)},
        {QStringLiteral("空文件"), QByteArray()},
        {QStringLiteral(".隐藏"), QByteArray("hidden files are packed too")},
        {longName, mixedData(5000, 3)},
        {cutName, QByteArray("cut in the middle of a character")},
    };
    for (const auto &f : files)
        writeFile(path("账套/" + f.first), f.second);
    writeFile(path("账套/子目录/不打包.txt"), "subfolders stay out");

    // The limit of 5 is 5000 bytes a volume, so the 9000 random bytes alone spread over more than
    // one. Files and entry headers therefore run across the borders between volumes.
    ASSERT_EQ(zip(path("账套"), path("备份"), 5, QStringLiteral("正在压缩..."), 1), 0);
    EXPECT_TRUE(QFile::exists(path("备份.001")));
    EXPECT_TRUE(QFile::exists(path("备份.002")));
    ASSERT_EQ(unzip(path("备份"), path("恢复"), QStringLiteral("正在解压..."), 1), 0);

    QStringList expected = {QStringLiteral("报表一.txt"), QStringLiteral("库存 数据.dat"),
                            QStringLiteral("空文件"),     QStringLiteral(".隐藏"),
                            QString(40, QChar(0x5E93)),   QStringLiteral("a") + QString(39, QChar(0x5B58))};
    expected.sort();
    EXPECT_EQ(fileNames(path("恢复")), expected);
    // The first four files keep their full names. The fifth is read under its shortened name just
    // below, and the sixth is checked by name only.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(readFile(path("恢复/" + files[i].first)), files[i].second);
    EXPECT_EQ(readFile(path("恢复/" + QString(40, QChar(0x5E93)))), files[4].second);
    EXPECT_FALSE(QFileInfo::exists(path("恢复/子目录")));
    EXPECT_TRUE(fileNames(tempDir()).isEmpty()) << "the staging file is removed";
}

TEST_F(Archive, RestoreClearsOnlyTheFolderItWasAskedToReplace)
{
    QDir().mkpath(path("src"));
    writeFile(path("src/new.txt"), "new");
    ASSERT_EQ(zip(path("src"), path("P"), 2000000, QString(), 1), 0);

    // Named plainly: its files go, its subfolders stay.
    QDir().mkpath(path("dest/keep"));
    writeFile(path("dest/stale.txt"), "stale");
    writeFile(path("dest/keep/inner.txt"), "inner");
    // Mode 1 empties the destination of its own files before the new ones go in, so stale.txt has
    // to vanish while the subfolder and its contents stay.
    ASSERT_EQ(unzip(path("P"), path("dest"), QString(), 1), 0);
    EXPECT_EQ(fileNames(path("dest")), QStringList{"new.txt"});
    EXPECT_EQ(readFile(path("dest/keep/inner.txt")), "inner");

    // Named with a trailing separator: not found, so not cleared, written all the same.
    QDir().mkpath(path("slash"));
    writeFile(path("slash/stale.txt"), "stale");
    ASSERT_EQ(unzip(path("P"), path("slash") + "/", QString(), 1), 0);
    EXPECT_EQ(fileNames(path("slash")), (QStringList{"new.txt", "stale.txt"}));

    // The temporary folder is never cleared, however it is named.
    writeFile(tempDir() + "/other.tmp", "someone else's");
    ASSERT_EQ(unzip(path("P"), tempDir(), QString(), 1), 0);
    ASSERT_EQ(unzip(path("P"), tempDir() + "/", QString(), 1), 0);
    // The staging file is made in this same folder, so the exact list also shows that it was
    // removed after both runs.
    EXPECT_EQ(fileNames(tempDir()), (QStringList{"new.txt", "other.tmp"}));
}

// The staging file lies inside the folder being packed here. If it were not skipped, the archive
// would take in its own half-written staging data as one more file.
TEST_F(Archive, PackingTheTemporaryFolderLeavesOutTheStagingFile)
{
    writeFile(tempDir() + "/x.txt", "x");
    ASSERT_EQ(zip(tempDir(), path("TT"), 2000000, QString(), 1), 0);
    ASSERT_EQ(unzip(path("TT"), path("tt"), QString(), 1), 0);
    EXPECT_EQ(fileNames(path("tt")), QStringList{"x.txt"});
    EXPECT_EQ(fileNames(tempDir()), QStringList{"x.txt"});
}

// A plain subfolder is skipped, but one whose name begins with a dot is also hidden and no longer
// passes as a plain folder. It is handled as a file, cannot be read as one, and ends the packing
// with -11 and a message that names it.
TEST_F(Archive, SubfolderWithFurtherAttributesCountsAsAFileAndFails)
{
    QDir().mkpath(path("src/.cache"));
    writeFile(path("src/a.txt"), "a");
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    EXPECT_EQ(zip(path("src"), path("H"), 1400, QString(), 1), -11);
    ASSERT_EQ(script.count(), 1);
    EXPECT_TRUE(script.texts()[0].contains(".cache"));
    EXPECT_EQ(script.captions()[0], "错误");
    EXPECT_TRUE(fileNames(tempDir()).isEmpty()) << "the staging file is removed";
}

TEST_F(Archive, FloppyPathsPromptBeforeEveryVolume)
{
    // An ordinary folder named a: plays the drive. The prompts depend on how the path is written,
    // so no floppy is needed.
    QDir().mkpath(path("a:"));
    // Three blocks and a limit of 0 make three volumes, and so three prompts in each direction.
    writeFile(path("src.dat"), randomBytes(2 * 4096 + 1, 9));
    mvtest::DialogScript script;
    script.always(mv::IDOK);
    ASSERT_EQ(zip(path("src.dat"), "a:/BAK", 0, QString(), 2), 0);
    EXPECT_EQ(script.texts(), (QStringList{"请放入第1张软盘进行备份...", "请放入第2张软盘进行备份...", "请放入第3张软盘进行备份..."}));
    EXPECT_EQ(script.captions(), (QStringList{"信息", "信息", "信息"}));

    mvtest::DialogScript restore;
    restore.always(mv::IDOK);
    ASSERT_EQ(unzip("a:/BAK", path("out.dat"), QString(), 2), 0);
    // On restoring, the first prompt is worded differently from the later ones, so the texts are
    // compared one by one.
    EXPECT_EQ(restore.texts(), (QStringList{"请放入第1张备份软盘...", "请放入第2张软盘进行恢复...", "请放入第3张软盘进行恢复..."}));
    EXPECT_EQ(readFile(path("out.dat")), readFile(path("src.dat")));
}

TEST_F(Archive, OverwriteQuestionsFollowTheMode)
{
    writeFile(path("src.dat"), "first");
    ASSERT_EQ(zip(path("src.dat"), path("O"), 1400, QString(), 0), 0);
    // Kept to compare with twice: a refused overwrite has to leave these bytes as they are, and
    // the folder archive at the end has to replace them.
    const QByteArray firstArchive = readFile(path("O.QRC"));
    writeFile(path("src.dat"), "second");
    {
        mvtest::DialogScript script;
        script.answer(mv::IDNO);
        // Answering no gives -4 and leaves the target alone. Packing and unpacking share this
        // result but ask with different texts.
        EXPECT_EQ(zip(path("src.dat"), path("O"), 1400, QString(), 0), -4);
        EXPECT_EQ(script.texts(), QStringList{"该文件已存在，是否覆盖?"});
        EXPECT_EQ(script.captions(), QStringList{"问题"});
        EXPECT_EQ(readFile(path("O.QRC")), firstArchive);
    }
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES);
        EXPECT_EQ(zip(path("src.dat"), path("O"), 1400, QString(), 0), 0);
    }
    writeFile(path("out.dat"), "keep me");
    {
        mvtest::DialogScript script;
        script.answer(mv::IDNO);
        EXPECT_EQ(unzip(path("O"), path("out.dat"), QString(), 0), -4);
        EXPECT_EQ(script.texts(), QStringList{"要恢复的文件已存在，是否覆盖?"});
        EXPECT_EQ(readFile(path("out.dat")), "keep me");
    }
    EXPECT_EQ(unzip(path("O"), path("out.dat"), QString(), 2), 0); // no question
    EXPECT_EQ(readFile(path("out.dat")), "second");

    // Folder mode overwrites without asking.
    QDir().mkpath(path("folder"));
    writeFile(path("folder/x"), "x");
    EXPECT_EQ(zip(path("folder"), path("O"), 1400, QString(), 1), 0);
    EXPECT_NE(readFile(path("O.QRC")), firstArchive);
}

TEST_F(Archive, MissingSourcesAndVolumesAreReported)
{
    struct Case {
        const char *what;
        std::function<int()> call;
        QString text;
        QString caption;
        int result;
    };
    // Three blocks in three volumes give M.QRC, M.001 and M.002. Removing the middle one makes
    // unpacking start well and fail at the second volume.
    writeFile(path("src.dat"), randomBytes(3 * 4096, 4));
    ASSERT_EQ(zip(path("src.dat"), path("M"), 0, QString(), 0), 0);
    QFile::remove(path("M.001"));
    // The calls are stored as lambdas because each may run only after its own DialogScript is in
    // place. Packing reports under the caption 信息 and unpacking under 错误, even where both return
    // -1.
    const QList<Case> cases = {
        {"missing file", [&] { return zip(path("nothing.dat"), path("X"), 1, QString(), 0); }, "要备份文件不存在!", "信息", -1},
        {"missing folder", [&] { return zip(path("nofolder"), path("X"), 1, QString(), 1); }, "要备份文件不存在!", "信息", -1},
        {"missing archive", [&] { return unzip(path("nothing"), path("out"), QString(), 1); }, "要恢复的文件不存在！", "错误", -1},
        {"missing second volume", [&] { return unzip(path("M"), path("out.dat"), QString(), 2); }, "要恢复的文件不存在！", "错误", -1},
        {"archive folder missing", [&] { return zip(path("src.dat"), path("nodir/X"), 1, QString(), 0); }, "无法生成文件!", "信息", -2},
        {"target folder missing", [&] { return unzip(path("M"), path("nodir/out.dat"), QString(), 2); },
         "无法生成文件：" + path("nodir/out.dat"), "错误", -10},
    };
    for (const Case &c : cases) {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        EXPECT_EQ(c.call(), c.result) << c.what;
        EXPECT_EQ(script.texts(), QStringList{c.text}) << c.what;
        EXPECT_EQ(script.captions(), QStringList{c.caption}) << c.what;
    }
    // The missing second volume was found after the first had been read, so the absent out.dat
    // shows that a failed unpack leaves no partial output.
    EXPECT_FALSE(QFile::exists(path("out.dat")));
    EXPECT_FALSE(QFile::exists(path("X.QRC")));
    EXPECT_TRUE(fileNames(tempDir()).isEmpty());
}

TEST_F(Archive, DamagedArchivesEndWithAnErrorAndChangeNothing)
{
    const QByteArray data = mixedData(3 * 4096 + 10, 8);
    writeFile(path("src.dat"), data);
    ASSERT_EQ(zip(path("src.dat"), path("G"), 2000000, QString(), 0), 0);
    const QByteArray good = readFile(path("G.QRC"));
    const QList<QByteArray> records = recordsOf(path("G.QRC"));
    const QByteArray header = good.left(12);
    // The position where the length of the last record begins: the size of the file less that
    // record's coded bytes and its 4-byte length. Cutting here removes a whole record, and cutting
    // 2 bytes later splits the length.
    const qsizetype lastRecord = good.size() - 4 - records.last().size();

    QByteArray farReference = header;
    // Bytes 8 to 11 are the size field, the third value of the header. The other two fields stay
    // as zip() wrote them.
    farReference.replace(8, 4, int32Bytes(3));
    farReference += record(QByteArray::fromHex("0141"
                                               "9005"));

    struct Case {
        const char *what;
        QByteArray archive;
    };
    const QList<Case> cases = {
        {"short header", good.left(5)},
        {"cut inside a block", good.left(good.size() - 10)},
        {"cut inside a length", good.left(lastRecord + 2)},
        {"cut after a whole block", good.left(lastRecord)},
        {"coded length beyond 4162", header + int32Bytes(5000) + QByteArray(5000, '\x01')},
        {"negative coded length", header + int32Bytes(-4) + good.mid(16)},
        {"reference past the decoded bytes", farReference},
        {"decodes to more than 4096 bytes", header + record(QByteArray("\x7F\x01").repeated(66))},
    };
    // Each archive is unpacked twice, to a single file and into a folder, with both targets
    // already filled. Mode 2 overwrites without asking, so the old contents survive only if the
    // target is replaced after the whole archive has proved good.
    for (const Case &c : cases) {
        writeFile(path("D.QRC"), c.archive);
        writeFile(path("out.dat"), "old contents");
        QDir().mkpath(path("dest"));
        writeFile(path("dest/existing.txt"), "existing");
        mvtest::DialogScript script;
        script.always(mv::IDOK);
        EXPECT_EQ(unzip(path("D"), path("out.dat"), QString(), 2), -2) << c.what;
        EXPECT_EQ(readFile(path("out.dat")), "old contents") << c.what;
        EXPECT_EQ(unzip(path("D"), path("dest"), QString(), 1), -2) << c.what;
        EXPECT_EQ(fileNames(path("dest")), QStringList{"existing.txt"}) << c.what;
        EXPECT_EQ(script.texts(), (QStringList{"文件格式不对！", "文件格式不对！"})) << c.what;
        EXPECT_TRUE(fileNames(tempDir()).isEmpty()) << c.what;
    }
}

TEST_F(Archive, VolumeOfAnotherArchiveIsNotSplicedIn)
{
    // Both sources have the same size, so the headers of the two archives agree on it. The volume
    // number is what gives the foreign volume away.
    writeFile(path("one.dat"), randomBytes(2 * 4096, 1));
    writeFile(path("two.dat"), randomBytes(2 * 4096, 2));
    ASSERT_EQ(zip(path("one.dat"), path("V"), 0, QString(), 0), 0);
    ASSERT_EQ(zip(path("two.dat"), path("W"), 0, QString(), 0), 0);
    ASSERT_TRUE(QFile::remove(path("V.001")));
    ASSERT_TRUE(QFile::copy(path("W.QRC"), path("V.001"))); // volume number 1 in place of 2
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    EXPECT_EQ(unzip(path("V"), path("out.dat"), QString(), 2), -2);
    EXPECT_EQ(script.texts(), QStringList{"文件格式不对！"});
    EXPECT_FALSE(QFile::exists(path("out.dat")));
}

// A staging file whose second entry is damaged, one row each: the unpack refuses it and
// writes nothing, neither in the destination nor outside it.
struct DamagedEntry {
    // Names the row in the test's parameter, so a failing case can be told from the others.
    const char *name;
    QByteArray staging;
};

const QList<DamagedEntry> &damagedEntries()
{
    // Built on the first call and then kept. The list is needed while the suites are being
    // registered, before main() has run any test, and a local static is ready whenever that
    // happens.
    static const QList<DamagedEntry> cases = [] {
        // A sound entry stands in front of each damaged one. An unpack that wrote entries as it
        // met them would already have put ok.txt in the destination before reaching the damage.
        const QByteArray good = stagingEntry("ok.txt", "fine");
        return QList<DamagedEntry>{
            {"name_climbing_out", good + stagingEntry("../evil.txt", "evil")},
            {"name_with_a_folder", good + stagingEntry("sub/evil.txt", "evil")},
            {"name_of_dots", good + stagingEntry("..", "evil")},
            {"blank_name", good + stagingEntry("", "evil")},
            {"size_past_the_end", good + stagingEntry("evil.txt", "evil", 100)},
            {"negative_size", good + stagingEntry("evil.txt", "evil", -5)},
            {"entry_header_cut_short", good + QByteArray("\x04\0\0\0evi", 7)},
        };
    }();
    return cases;
}

// Joins the folders and helpers of Archive with a parameter, so the rows run in the same
// surroundings as the plain tests.
class DamagedStagingEntries : public Archive, public ::testing::WithParamInterface<DamagedEntry> {};

TEST_P(DamagedStagingEntries, DamagedStagingEntriesNeverWriteOutsideTheDestination)
{
    const DamagedEntry &c = GetParam();
    writeFile(path("staging.bin"), c.staging);
    QFile::remove(path("T.QRC"));
    // The handmade staging file is packed as a single file and unpacked below as a folder. The
    // volume itself is sound, so the refusal has to come from reading the entries.
    ASSERT_EQ(zip(path("staging.bin"), path("T"), 2000000, QString(), 2), 0);
    QDir().mkpath(path("dest"));
    writeFile(path("dest/existing.txt"), "existing");
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    EXPECT_EQ(unzip(path("T"), path("dest"), QString(), 1), -2);
    // The folder is replaced only by a whole archive: a damaged one leaves it as it was.
    EXPECT_EQ(fileNames(path("dest")), QStringList{"existing.txt"});
    EXPECT_EQ(readFile(path("dest/existing.txt")), "existing");
    EXPECT_EQ(QDir(path("dest")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"existing.txt"})
        << "no work folder is left behind";
    EXPECT_EQ(script.texts(), QStringList{"文件格式不对！"});
    EXPECT_FALSE(QFile::exists(path("evil.txt")));
    EXPECT_FALSE(QFile::exists(path("dest/evil.txt")));
    EXPECT_FALSE(QFile::exists(path("dest/sub/evil.txt")));
    EXPECT_TRUE(fileNames(tempDir()).isEmpty());
}

// Each row becomes a test of its own, with a fresh fixture, so a failing row does not hide the
// ones after it.
INSTANTIATE_TEST_SUITE_P(Rows, DamagedStagingEntries, ::testing::ValuesIn(damagedEntries()), mvtest::RowName());

TEST_F(Archive, AnUnpackIntoAFolderReplacesALinkThereInsteadOfWritingThroughIt)
{
    const QByteArray good = stagingEntry("ok.txt", "fine");
    // A link in a folder that is not cleared is replaced, not written through.
    writeFile(path("outside.txt"), "outside");
    QDir().mkpath(path("links"));
    ASSERT_TRUE(QFile::link(path("outside.txt"), path("links/ok.txt")));
    writeFile(path("staging.bin"), good);
    QFile::remove(path("T.QRC"));
    ASSERT_EQ(zip(path("staging.bin"), path("T"), 2000000, QString(), 2), 0);
    // The trailing slash keeps the folder from being cleared. Without it the link would be deleted
    // beforehand, and the test would not show what happens when an entry meets an existing link.
    ASSERT_EQ(unzip(path("T"), path("links") + "/", QString(), 1), 0);
    EXPECT_EQ(readFile(path("outside.txt")), "outside");
    EXPECT_FALSE(QFileInfo(path("links/ok.txt")).isSymLink());
    EXPECT_EQ(readFile(path("links/ok.txt")), "fine");
}

TEST_F(Archive, ProgressGoesToTheWindowAndToTheThreadsReceiver)
{
    // Sixty blocks move the progress by about 1.7 percent each, enough steps for the count and
    // order checked below.
    writeFile(path("src.dat"), mixedData(60 * 4096, 12));
    QList<int> percents;
    QStringList windowTexts;
    // The lambda holds references to the two local lists, so the receiver has to be unregistered
    // before the test returns.
    const mv::MsgHandle receiver = mv::registerReceiver([&](const mv::WinMessage &m) {
        if (m.msg != WM_ZIPPROGRESS)
            return;
        percents << int(m.wParam);
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *dlg = qobject_cast<CZipProgressDlg *>(w); dlg && dlg->isVisible())
                windowTexts << dlg->textLabel()->text();
        }
    });
    setProgressReceiver(receiver);
    ASSERT_EQ(zip(path("src.dat"), path("R"), 2000000, QStringLiteral("正在压缩..."), 0), 0);
    // Lets messages and window removals still waiting in the queue take effect before anything is
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(progressWindows(), 0) << "the window is gone after the call";
    ASSERT_GE(percents.size(), 10);
    EXPECT_EQ(percents.first(), 0);
    EXPECT_EQ(percents.last(), 100);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    ASSERT_FALSE(windowTexts.isEmpty()) << "a progress window showed while packing";
    EXPECT_EQ(windowTexts.first(), QStringLiteral("正在压缩..."));

    percents.clear();
    ASSERT_EQ(unzip(path("R"), path("out.dat"), QStringLiteral("正在解压..."), 2), 0);
    QCoreApplication::processEvents();
    // The thread lets go of the handle before the receiver is removed, so no later call on this
    // thread reports to a handle that no longer exists.
    setProgressReceiver(0);
    mv::unregisterReceiver(receiver);
    ASSERT_FALSE(percents.isEmpty());
    EXPECT_EQ(percents.first(), 0);
    // Unpacking measures the coded bytes it has read against the size of the source. This data
    // shrinks when coded, so the last value stays below 100 even though the unpack is complete.
    EXPECT_LT(percents.last(), 100) << "coded bytes against the source size";
}

TEST_F(Archive, ProgressWindowShowsCaptionPercentAndBlueBar)
{
    auto *dlg = new CZipProgressDlg(QStringLiteral("正在压缩..."));
    dlg->show();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("备份"));
    // Until the first progress message arrives the window shows a standard text. The text given to
    // the constructor appears with that message.
    EXPECT_EQ(dlg->textLabel()->text(), QStringLiteral("正在进行备份..."));
    ASSERT_TRUE(mv::sendMessage(dlg->handle(), 1029, 37, 0));
    EXPECT_EQ(dlg->textLabel()->text(), QStringLiteral("正在压缩..."));
    EXPECT_EQ(dlg->percentLabel()->text(), QStringLiteral("37%"));
    const QImage bar = dlg->bar()->grab().toImage();
    const int y = bar.height() / 2;
    // At 37 percent a point at 20 lies inside the filled part and one at 60 outside. Both are far
    // enough from the edge for borders and rounding not to matter.
    EXPECT_EQ(bar.pixelColor(bar.width() * 20 / 100, y), QColor(0, 0, 255));
    EXPECT_NE(bar.pixelColor(bar.width() * 60 / 100, y), QColor(0, 0, 255));
    // The handle is copied first because the window object must not be touched after
    // DestroyWindow(), which frees it. For the same reason the test has no delete.
    const mv::MsgHandle handle = dlg->handle();
    dlg->DestroyWindow();
    EXPECT_FALSE(mv::postMessage(handle, 1029, 50, 0)) << "destroying the window frees it";
}

TEST_F(Archive, WorkerThreadsPackAndUnpackWithoutWindows)
{
    for (const char *folder : {"w1", "w2"}) {
        QDir().mkpath(path(folder));
        // Seeds run from 10 to 14 for w1 and from 20 to 24 for w2, and the sizes differ by file.
        // Contents mixed up between the two threads would therefore show in the comparison.
        for (int i = 0; i < 5; ++i)
            writeFile(path(QStringLiteral("%1/文件%2.dat").arg(folder).arg(i)), mixedData(30000 + i, uint(i) + (folder[1] - '0') * 10));
    }
    QList<int> percents;
    const mv::MsgHandle receiver = mv::registerReceiver([&](const mv::WinMessage &m) { percents << int(m.wParam); });
    // Starts at 1 so that a call that never ran cannot pass for a success. Each thread writes two
    // elements of its own, so the array needs no lock.
    int results[4] = {1, 1, 1, 1};
    std::atomic<int> finished{0};
    auto work = [&](const char *folder, int *out, bool report) {
        // The receiver belongs to the thread that sets it, so it is set inside the worker. Only
        // the first thread reports, and the second runs without a receiver.
        if (report)
            setProgressReceiver(receiver);
        const QString name = QString::fromLatin1(folder);
        out[0] = zip(path(name), path(name + "pkg"), 2000000, QStringLiteral("正在压缩..."), 1);
        out[1] = unzip(path(name + "pkg"), path(name + "back"), QStringLiteral("正在解压..."), 1);
        ++finished;
    };
    // Two at once, as an exchange thread may pack while the user backs up.
    std::thread a(work, "w1", results, true);
    std::thread b(work, "w2", results + 2, false);
    int shownWindows = 0;
    // This loop does not process events. A worker that waited for the main thread to show a window
    // or handle a message would never finish, and the test would hang here.
    while (finished < 2)
        shownWindows += progressWindows();
    a.join();
    b.join();
    // The progress messages of the worker are delivered on this thread. They have to be handled
    // before the receiver is unregistered, or percents would stay empty.
    QCoreApplication::processEvents();
    mv::unregisterReceiver(receiver);
    EXPECT_EQ(std::vector<int>(results, results + 4), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(shownWindows, 0);
    for (const char *folder : {"w1", "w2"}) {
        const QString name = QString::fromLatin1(folder);
        EXPECT_EQ(fileNames(path(name + "back")), fileNames(path(name)));
        for (const QString &f : fileNames(path(name)))
            EXPECT_EQ(readFile(path(name + "back/" + f)), readFile(path(name + "/" + f)));
    }
    EXPECT_FALSE(percents.isEmpty());
    EXPECT_TRUE(fileNames(tempDir()).isEmpty());

    // A message on a worker thread still reaches the answerer, never a window.
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    int missing = 0;
    std::thread c([&] { missing = unzip(path("nothing"), path("x"), QString(), 1); });
    // The join has to come before missing is read, as it makes the worker's write visible here.
    c.join();
    EXPECT_EQ(missing, -1);
    EXPECT_EQ(script.texts(), QStringList{"要恢复的文件不存在！"});
}
