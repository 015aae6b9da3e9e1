// Joining a DOS backup set written on numbered floppies.
#include "PubTestSupport.h"

#include "Gbk.h"
#include "QuarnPub.h"

#include <QDir>
#include <QFile>

using namespace pubtest;

namespace {

// One file of a set: its name as written into the directory, and its size, which is also the
// number of bytes it takes up in the joined data.
struct Member {
    QByteArray name;
    qint64 size;
};

// Builds the 900 bytes that open every volume: a 30-byte header, then 12 + 16 + 2 = 30 bytes per
// member for name, size and line end. That leaves room for (900 - 30) / 30 = 29 members; whatever
// goes beyond is cut off.
QByteArray directoryArea(const QList<Member> &members)
{
    QByteArray area = QByteArray("SET HEADER").leftJustified(30, ' ');
    for (const Member &m : members) {
        // Names are padded or cut to 12 bytes so that the size column keeps its place;
        // "YE200301.LIB" fills the field exactly.
        area += m.name.leftJustified(12, ' ', true);
        area += QByteArray::number(m.size).rightJustified(16, ' ');
        area += "\r\n";
    }
    return area.leftJustified(900, ' ', true);
}

int convert(const QString &set)
{
    return ZwDosToWin(mv::toGbk(set).constData());
}

} // namespace

class DosBackup : public PubTest {
protected:
    // Writes the set: the directory of the members, then their bytes joined and split over
    // volumes of at most perVolume data bytes.
    QByteArray writeSet(const QString &set, const QList<Member> &members, qint64 perVolume)
    {
        QByteArray joined;
        int seed = 1;
        // Another seed for each member gives each its own bytes, so data taken from the wrong
        // offset shows up in the comparison.
        for (const Member &m : members)
            joined += randomBytes(m.size, uint(seed++));
        const QByteArray area = directoryArea(members);
        int k = 1;
        // The test on k writes volume .001 even when the members hold no data. Each volume repeats
        // the full directory area, so with 900 data bytes a full volume is 1800 bytes long.
        for (qint64 at = 0; at < joined.size() || k == 1; at += perVolume, ++k)
            writeFile(set + QStringLiteral(".%1").arg(k, 3, 10, QLatin1Char('0')), area + joined.mid(at, perVolume));
        return joined;
    }
};

TEST_F(DosBackup, JoinsTheVolumesAndWritesTheFourDataFiles)
{
    const QString set = path("ZW200301");
    // The sizes add up to 1715 bytes, split into 900 and 815, so OTHER.DAT at 10 to 1009 runs
    // across the volume border. The lower-case name and the one with a leading space must be
    // recognised too.
    const QList<Member> members = {{"YE200301.LIB", 10}, {"OTHER.DAT", 1000}, {"pz200301.lib", 700}, {" YES.LIB", 5}, {"ZZ200301.LIB", 0}};
    const QByteArray joined = writeSet(set, members, 900);
    ASSERT_TRUE(QFile::exists(set + ".002"));

    EXPECT_EQ(convert(set), 1 | 2 | 8);
    EXPECT_EQ(readFile(tempDir() + "/YE200301.TMP"), joined.mid(0, 10));
    // The offset is 10 + 1000: OTHER.DAT gets no file of its own, but its bytes still have to be
    // skipped.
    EXPECT_EQ(readFile(tempDir() + "/PZ200301.TMP"), joined.mid(1010, 700));
    EXPECT_EQ(readFile(tempDir() + "/YES.TMP"), joined.mid(1710, 5));
    EXPECT_EQ(fileNames(tempDir()), (QStringList{"PZ200301.TMP", "YE200301.TMP", "YES.TMP"}))
        << "no empty data file, and the work file is removed";
}

TEST_F(DosBackup, SetNamingNoneOfTheFilesStillSucceeds)
{
    const QString set = path("ZW200302");
    writeSet(set, {{"A.DAT", 100}}, 900);
    EXPECT_EQ(convert(set), 0);
    EXPECT_TRUE(fileNames(tempDir()).isEmpty());
}

TEST_F(DosBackup, FailuresGiveTheirCodes)
{
    writeFile(path("SHORT199901.001"), QByteArray(500, ' '));
    // 2000 bytes make volumes of 900, 900 and 200, so removing .002 leaves a gap between two
    // volumes that exist.
    writeSet(path("GAP199902"), {{"YE199902.LIB", 2000}}, 900);
    QFile::remove(path("GAP199902.002"));
    writeSet(path("CUT199903"), {{"YE199903.LIB", 2000}}, 900);
    writeFile(path("CUT199903.002"), QByteArray(100, ' '));

    struct Case {
        const char *what;
        QString set;
        int result;
    };
    const QList<Case> cases = {
        {"path shorter than 10", QStringLiteral("ZW2003"), -1},
        {"first volume missing", path("NONE200301"), -2},
        {"directory area too short", path("SHORT199901"), -4},
        {"later volume missing, no floppy", path("GAP199902"), -6},
        {"later volume shorter than its directory", path("CUT199903"), -7},
    };
    for (const Case &c : cases)
        EXPECT_EQ(convert(c.set), c.result) << c.what;
}

TEST_F(DosBackup, FloppySetAsksForEachFurtherDisk)
{
    // The set is addressed by the relative path "a:/", so the folder made here has to lie in the
    // current directory.
    QDir().mkpath(path("a:"));
    const QByteArray joined = writeSet(QStringLiteral("a:/ZW200305"), {{"YE200305.LIB", 1500}}, 900);
    // The 1500 bytes fill two volumes, 900 and 600. The second is kept in memory and taken away,
    // as if its disk were not in the drive.
    const QByteArray second = readFile(QStringLiteral("a:/ZW200305.002"));
    QFile::remove(QStringLiteral("a:/ZW200305.002"));

    {
        mvtest::DialogScript script;
        script.answer(mv::IDCANCEL);
        EXPECT_EQ(convert(QStringLiteral("a:/ZW200305")), -6);
        // The year and month in the question come from the set's name: ZW200305 gives 2003 and 05.
        EXPECT_EQ(script.texts(), QStringList{"请插入2003年05月第2张备份盘！"});
        EXPECT_EQ(script.captions(), QStringList{"信息"});
        EXPECT_EQ(script.shown().first().buttons, mv::MB_OKCANCEL);
    }
    // OK with no disk in asks again; then the disk is there.
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    // The file is put back while the second question is open, before OK is returned, so the next
    // attempt finds it.
    script.answerWith([&](const mv::DialogRequest &) {
        writeFile(QStringLiteral("a:/ZW200305.002"), second);
        return mv::DialogReply{mv::IDOK, {}};
    });
    EXPECT_EQ(convert(QStringLiteral("a:/ZW200305")), 1);
    EXPECT_EQ(script.count(), 2);
    EXPECT_EQ(readFile(tempDir() + "/YE200305.TMP"), joined);
}
