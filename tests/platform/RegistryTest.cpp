#include "Registry.h"
#include "SmallDisk.h"
#include "TestHarness.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <functional>

#include <sys/stat.h>

class RegistryTest : public mvtest::WorkspaceTest {};

TEST_F(RegistryTest, ValuesRoundTripWithCaseInsensitiveNames)
{
    mv::Registry reg;
    EXPECT_FALSE(reg.openKey(QStringLiteral("DBConfig"), false));
    ASSERT_TRUE(reg.openKey(QStringLiteral("DBConfig"), true));
    EXPECT_TRUE(reg.writeString(QStringLiteral("ServerName"), QStringLiteral("服务器\\1 \"a\"")));
    EXPECT_TRUE(reg.writeInteger(QStringLiteral("Port"), -5));
    reg.closeKey();

    mv::Registry again;
    ASSERT_TRUE(again.openKey(QStringLiteral("\\Software\\Quarn\\Morvane\\dbconfig"), false));
    EXPECT_EQ(again.currentPath(), QStringLiteral("DBConfig"));
    EXPECT_EQ(again.readString(QStringLiteral("SERVERNAME")), QStringLiteral("服务器\\1 \"a\""));
    EXPECT_EQ(again.readInteger(QStringLiteral("port")), -5);
    EXPECT_EQ(again.readInteger(QStringLiteral("missing")), std::nullopt);
    EXPECT_EQ(again.readString(QStringLiteral("missing")), QString());
    // Writing under another spelling updates the value, it does not add one.
    EXPECT_TRUE(again.writeString(QStringLiteral("servername"), QStringLiteral("b")));
    EXPECT_EQ(again.getValueNames(), (QStringList{QStringLiteral("ServerName"), QStringLiteral("Port")}));
    EXPECT_TRUE(again.deleteValue(QStringLiteral("PORT")));
    EXPECT_FALSE(again.valueExists(QStringLiteral("Port")));
    // Several at once: each keeps its kind, and a known one its first spelling.
    EXPECT_TRUE(again.writeValues({{QStringLiteral("SERVERNAME"), QStringLiteral("c")}, {QStringLiteral("Port"), QString(), 7}}));
    EXPECT_EQ(again.getValueNames(), (QStringList{QStringLiteral("ServerName"), QStringLiteral("Port")}));
    EXPECT_EQ(again.readString(QStringLiteral("ServerName")), QStringLiteral("c"));
    EXPECT_EQ(again.readInteger(QStringLiteral("Port")), 7);
    EXPECT_TRUE(again.failure().isEmpty());
}

TEST_F(RegistryTest, SubkeysListAndDeleteWithTheirChildren)
{
    mv::Registry reg;
    ASSERT_TRUE(reg.openKey(QStringLiteral("Columns/Rkdmx/ColWidths"), true));
    // Column captions are value names and may hold any character.
    EXPECT_TRUE(reg.writeInteger(QStringLiteral("单价/元"), 80));
    ASSERT_TRUE(reg.openKey(QStringLiteral("Columns\\StoreSearch\\ColIndex"), true));
    ASSERT_TRUE(reg.openKey(QStringLiteral("Columns"), false));
    EXPECT_EQ(reg.getKeyNames(), (QStringList{QStringLiteral("Rkdmx"), QStringLiteral("StoreSearch")}));
    ASSERT_TRUE(reg.openKey(QStringLiteral("columns\\rkdmx\\colwidths"), false));
    EXPECT_EQ(reg.readInteger(QStringLiteral("单价/元")), 80);

    EXPECT_TRUE(reg.deleteKey(QStringLiteral("COLUMNS\\RKDMX")));
    EXPECT_FALSE(reg.keyExists(QStringLiteral("Columns\\Rkdmx\\ColWidths")));
    EXPECT_TRUE(reg.keyExists(QStringLiteral("Columns\\StoreSearch")));
    EXPECT_FALSE(reg.deleteKey(QStringLiteral("Columns\\Rkdmx")));
}

TEST_F(RegistryTest, ValueWrittenInAnotherProcessIsReadHereAndBack)
{
    QProcess p;
    p.start(QStringLiteral(MVREGTOOL),
            {QStringLiteral("write"), QStringLiteral("BillId"), QStringLiteral("inputbillno"), QStringLiteral("00000012")});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0);

    mv::Registry reg;
    ASSERT_TRUE(reg.openKey(QStringLiteral("billid"), false));
    EXPECT_EQ(reg.readString(QStringLiteral("InputBillNo")), QStringLiteral("00000012"));
    ASSERT_TRUE(reg.writeString(QStringLiteral("outputbillno"), QStringLiteral("出库0001")));

    p.start(QStringLiteral(MVREGTOOL), {QStringLiteral("read"), QStringLiteral("BillId"), QStringLiteral("OUTPUTBILLNO")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), QStringLiteral("出库0001"));
}

TEST_F(RegistryTest, ForeignLinesInTheFileAreIgnored)
{
    QFile f(registryPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("garbage line\n[HKEY_LOCAL_MACHINE\\Software\\Other]\n\"X\"=\"1\"\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Quarn\\Morvane\\PATH]\n\"BackupPath\"=\"/tmp/bak\"\n"
            "\"Broken\"=dword:zz\n\"Open\"=\"unterminated\n");
    f.close();
    mv::Registry reg;
    ASSERT_TRUE(reg.openKey(QStringLiteral("PATH"), false));
    EXPECT_EQ(reg.readString(QStringLiteral("BackupPath")), QStringLiteral("/tmp/bak"));
    EXPECT_EQ(reg.getValueNames(), QStringList{QStringLiteral("BackupPath")});
    EXPECT_FALSE(reg.keyExists(QStringLiteral("X")));
}

namespace {
// The file's rights as the system keeps them (user, group, others).
mode_t rights(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : mode_t(-1);
}
} // namespace

TEST_F(RegistryTest, EveryWriteLeavesTheFileToItsOwnerOnly)
{
    // A new file, made while the process would let everyone read and write what it creates.
    const mode_t before = ::umask(0);
    mv::Registry reg;
    const bool made = reg.openKey(QStringLiteral("DBConfig"), true)
                      && reg.writeString(QStringLiteral("UserPassword"), QStringLiteral("s3cret"));
    ::umask(before);
    ASSERT_TRUE(made);
    EXPECT_EQ(rights(registryPath()), mode_t(0600));

    // The file of an older install that everyone could read: closed at its next write, and
    // what it held is read as before.
    ASSERT_EQ(::chmod(QFile::encodeName(registryPath()).constData(), 0644), 0);
    ASSERT_TRUE(reg.writeInteger(QStringLiteral("DBCreate"), 0));
    EXPECT_EQ(rights(registryPath()), mode_t(0600));
    EXPECT_EQ(reg.readString(QStringLiteral("UserPassword")), QStringLiteral("s3cret"));
    EXPECT_EQ(reg.readInteger(QStringLiteral("DBCreate")), 0);
}

// Every change of the settings onto a full disk, and onto a settings file made read-only in a
// folder that can still be written: the call says it failed, in the words of the fault (the
// disk is full; the file itself, not its folder, may not be written), and the settings file it
// would have replaced stays as it was, not emptied; nothing of the new one is left.
namespace {

struct RefusedChange {
    const char *name;
    std::function<bool(mv::Registry &)> change;
};

const RefusedChange kRefusedChanges[] = {
    {"write_string", [](mv::Registry &r) { return r.writeString(QStringLiteral("ServerName"), QStringLiteral("新服务器")); }},
    {"write_integer", [](mv::Registry &r) { return r.writeInteger(QStringLiteral("Port"), 5433); }},
    {"new_key", [](mv::Registry &r) { return r.openKey(QStringLiteral("Columns\\Rkdmx"), true); }},
    {"delete_value", [](mv::Registry &r) { return r.deleteValue(QStringLiteral("ServerName")); }},
    {"delete_key", [](mv::Registry &r) { return r.deleteKey(QStringLiteral("BillId")); }},
    {"write_values",
     [](mv::Registry &r) {
         return r.writeValues({{QStringLiteral("ServerName"), QStringLiteral("新服务器")}, {QStringLiteral("Port"), QString(), 5433}});
     }},
};

class RegistryRefusingChanges : public mvtest::WorkspaceTest, public ::testing::WithParamInterface<RefusedChange> {
protected:
    void check(mvtest::RefusingSettings::Way way)
    {
        // The settings of the last good run, then the same file refusing every change.
        {
            mv::Registry reg;
            ASSERT_TRUE(reg.openKey(QStringLiteral("BillId"), true));
            ASSERT_TRUE(reg.writeString(QStringLiteral("InputBillNo"), QStringLiteral("00000012")));
            ASSERT_TRUE(reg.openKey(QStringLiteral("DBConfig"), true));
            ASSERT_TRUE(reg.writeString(QStringLiteral("ServerName"), QStringLiteral("127.0.0.1")));
        }
        QFile old(registryPath());
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        const QByteArray before = old.readAll();
        old.close();
        mvtest::RefusingSettings refusing(way, path(QStringLiteral("disk")));
        if (!refusing.skipReason.isEmpty())
            GTEST_SKIP() << refusing.skipReason.toStdString();

        mv::Registry reg;
        ASSERT_TRUE(reg.openKey(QStringLiteral("DBConfig"), false));
        EXPECT_FALSE(GetParam().change(reg));
        EXPECT_EQ(reg.failure(), refusing.failureText());
        EXPECT_EQ(refusing.now(), before);
        const QFileInfo file(mv::Registry::filePath());
        EXPECT_EQ(file.dir().entryList({file.fileName() + QLatin1Char('*')}, QDir::Files | QDir::Hidden), QStringList{file.fileName()})
            << "nothing of the new file is left beside it";
    }
};

TEST_P(RegistryRefusingChanges, OnAFullDisk)
{
    check(mvtest::RefusingSettings::FullDisk);
}

TEST_P(RegistryRefusingChanges, OnAReadOnlyFile)
{
    check(mvtest::RefusingSettings::ReadOnlyFile);
}

INSTANTIATE_TEST_SUITE_P(Rows, RegistryRefusingChanges, ::testing::ValuesIn(kRefusedChanges), mvtest::RowName());

} // namespace
