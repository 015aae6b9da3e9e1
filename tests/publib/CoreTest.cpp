// The archive code without its dialogs, as the services link it: it packs and unpacks in a
// program without any widget, and what it says goes through the face installed in its place,
// the plain one taking the answer that changes nothing.
#include "PubFace.h"
#include "SmallDisk.h"
#include "TestHarness.h"
#include "ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <utility>

namespace {

using quarnpub::MessageKind;

// Records every message and answers each question as told.
class RecordingFace : public quarnpub::Face {
public:
    explicit RecordingFace(bool answer) : m_answer(answer) { quarnpub::setFace(this); }
    ~RecordingFace() override { quarnpub::setFace(nullptr); }
    bool show(MessageKind kind, const QString &text) override
    {
        shown.append({kind, text});
        return m_answer;
    }
    std::unique_ptr<quarnpub::ProgressView> openProgress(const QString &caption) override
    {
        captions.append(caption);
        return nullptr;
    }
    QList<std::pair<MessageKind, QString>> shown;
    QStringList captions;

private:
    bool m_answer;
};

class ArchiveCore : public mvtest::WorkspaceTest {
protected:
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString &name)
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QByteArray data()
    {
        QByteArray bytes;
        for (int i = 0; i < 50000; ++i)
            bytes.append(char((i * 7) % 251));
        return bytes;
    }
};

TEST_F(ArchiveCore, PacksAndUnpacksWithoutAnyWindow)
{
    write(QStringLiteral("src.dat"), data());
    ASSERT_EQ(quarnpub::PackArchive(path(QStringLiteral("src.dat")), path(QStringLiteral("R")), 2000000, QStringLiteral("正在压缩..."), 2),
              0);
    ASSERT_EQ(quarnpub::UnpackArchive(path(QStringLiteral("R")), path(QStringLiteral("out.dat")), QStringLiteral("正在解压..."), 2), 0);
    EXPECT_EQ(read(QStringLiteral("out.dat")), data());
}

TEST_F(ArchiveCore, SaysWhatItHasToSayThroughTheInstalledFace)
{
    write(QStringLiteral("src.dat"), data());
    ASSERT_EQ(quarnpub::PackArchive(path(QStringLiteral("src.dat")), path(QStringLiteral("R")), 2000000, QString(), 2), 0);
    write(QStringLiteral("out.dat"), "keep");
    {
        RecordingFace face(false);
        EXPECT_EQ(quarnpub::UnpackArchive(path(QStringLiteral("R")), path(QStringLiteral("out.dat")), QStringLiteral("正在解压..."), 0),
                  -4);
        EXPECT_EQ(quarnpub::UnpackArchive(path(QStringLiteral("none")), path(QStringLiteral("x.dat")), QString(), 2), -1);
        const QList<std::pair<MessageKind, QString>> expected = {{MessageKind::Question, QStringLiteral("要恢复的文件已存在，是否覆盖?")},
                                                                 {MessageKind::Error, QStringLiteral("要恢复的文件不存在！")}};
        EXPECT_EQ(face.shown, expected);
        EXPECT_EQ(face.captions, QStringList{QStringLiteral("正在解压...")});
    }
    EXPECT_EQ(read(QStringLiteral("out.dat")), "keep") << "answered No: the file stays";
    // Without a face of its own nobody is asked, and the answer is the one that changes nothing.
    EXPECT_EQ(quarnpub::UnpackArchive(path(QStringLiteral("R")), path(QStringLiteral("out.dat")), QString(), 0), -4);
    EXPECT_EQ(read(QStringLiteral("out.dat")), "keep");
}

// A file unpacked onto a full disk: the unpack fails with its message and says where and why,
// and the file it was to replace stays as it was, not emptied.
TEST_F(ArchiveCore, AFileUnpackedOntoAFullDiskLeavesTheEarlierFileAsItWas)
{
    write(QStringLiteral("src.dat"), "the archived contents");
    ASSERT_EQ(quarnpub::PackArchive(path(QStringLiteral("src.dat")), path(QStringLiteral("R")), 2000000, QString(), 2), 0);
    const QString folder = path(QStringLiteral("disk"));
    mvtest::SmallDisk disk(folder, false, {{QStringLiteral("out.dat"), "keep"}});
    if (!disk.skipReason.isEmpty())
        GTEST_SKIP() << disk.skipReason.toStdString();
    const QString target = QDir(folder).filePath(QStringLiteral("out.dat"));

    RecordingFace face(true);
    quarnpub::ArchiveFailure why;
    EXPECT_EQ(quarnpub::UnpackArchive(path(QStringLiteral("R")), target, QString(), 2, &why), -12);
    const QList<std::pair<MessageKind, QString>> expected = {{MessageKind::Error, QStringLiteral("磁盘空间不够!")}};
    EXPECT_EQ(face.shown, expected);
    EXPECT_EQ(why.place, quarnpub::ArchiveFailure::Target);
    EXPECT_EQ(why.fault, mv::FileFault::DiskFull);
    QFile kept(target);
    EXPECT_EQ(kept.open(QIODevice::ReadOnly) ? kept.readAll() : QByteArray(), "keep");
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    left.removeAll(QStringLiteral("filler"));
    EXPECT_EQ(left, QStringList{QStringLiteral("out.dat")});
}

} // namespace
