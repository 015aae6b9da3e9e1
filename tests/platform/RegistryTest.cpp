#include "Registry.h"
#include "TestHarness.h"

#include <QFile>
#include <QProcess>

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
