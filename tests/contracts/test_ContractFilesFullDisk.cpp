// The files the contract library writes, into a folder on a full disk: the user reads which
// file and why in Chinese, an exported contract of the same name stays as it was, and no
// print program is started on a document that was not written.
#include "ContractTestSupport.h"
#include "SmallDisk.h"

#include "WindowParts.h"
#include "mdlPrintProgram.h"

#include <QDir>
#include <QFile>
#include <QTextDocument>

#include <functional>

using namespace dorvell;

namespace {

struct FullDiskWrite {
    const char *name;
    bool temporary;    // the library's own temporary folder, else a folder the user chose
    const char *after; // what the message says after the file's failure
    std::function<void()> write;
};

const FullDiskWrite kFullDiskWrites[] = {
    {"rtf_export", false, "",
     [] {
         QTextDocument document(QStringLiteral("钢材合同"));
         ExportRtf(nullptr, QStringLiteral("钢材合同"), &document);
     }},
    {"print_document", true, "，不能打印。",
     [] { EXPECT_FALSE(StartPrintProgram(QStringLiteral("钢材合同"), QByteArray("{\\rtf1 x}"), kPrintSwitch, {}).ok); }},
};

class ContractFilesOnAFullDisk : public mvtest::WorkspaceTest, public ::testing::WithParamInterface<FullDiskWrite> {};

TEST_P(ContractFilesOnAFullDisk, SaysWhichFileAndWhyAndKeepsTheEarlierFile)
{
    const FullDiskWrite &c = GetParam();
    contracttest::StandIn standIn(path(QStringLiteral("bin")));
    const QString disk = c.temporary ? QDir::tempPath() : path(QStringLiteral("disk"));
    const QByteArray earlier = "{\\rtf1 earlier}";
    mvtest::SmallDisk small(disk, false, {{QStringLiteral("钢材合同.rtf"), earlier}});
    if (!small.skipReason.isEmpty())
        GTEST_SKIP() << small.skipReason.toStdString();
    const QString chosen = QDir(disk).filePath(QStringLiteral("钢材合同.rtf"));

    mvtest::DialogScript script;
    if (!c.temporary)
        script.answer(mv::IDOK, chosen); // where to export
    script.answer(mv::IDOK);
    c.write();
    ASSERT_EQ(script.pending(), 0);
    const QString folder = c.temporary ? PrintFileFolder() : disk;
    const QString file = c.temporary ? QDir(folder).filePath(QStringLiteral("钢材合同")) : chosen;
    EXPECT_EQ(script.texts().last(), (c.temporary ? QString() : QStringLiteral("导出失败。"))
                                         + QStringLiteral("无法写入文件“%1”：文件夹“%2”磁盘空间不足").arg(file, folder)
                                         + QString::fromUtf8(c.after));
    QFile kept(chosen);
    EXPECT_EQ(kept.open(QIODevice::ReadOnly) ? kept.readAll() : QByteArray(), earlier);
    if (c.temporary) {
        EXPECT_FALSE(QFile::exists(file));
    }
    EXPECT_TRUE(standIn.starts().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rows, ContractFilesOnAFullDisk, ::testing::ValuesIn(kFullDiskWrites), mvtest::RowName());

} // namespace
