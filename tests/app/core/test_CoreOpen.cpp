// Opening, creating and dropping the database: the file database in the working folder and
// the server database, with the dialogs answered through the seams.
#include "CoreTestSupport.h"
#include "SmallDisk.h"

#include "fun_ErrorDisplay.h"
#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "fun_UserMessages.h"
#include "var_GlobeUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace coretest {
namespace {

// The file database: the fixture's own file goes, so the program finds the working folder
// as on a first start.
class FileDatabase : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        if (kind() != mv::DbKind::Sqlite)
            GTEST_SKIP() << "the file database";
        conn().close();
        main().close();
        QDir(path(QStringLiteral("database"))).removeRecursively();
    }
    void answerStartPeriod(bool ok, const QString &period = QStringLiteral("200301"))
    {
        SetStartPeriodDialogRunner([this, ok, period] {
            ++startDialogs;
            if (!ok)
                return false;
            g_sCurPeriod = period;
            g_sCompanyName = QStringLiteral("星河公司");
            return true;
        });
    }
    int startDialogs = 0;
};

TEST_P(FileDatabase, FirstStartCreatesTheFileFromTheDialogsPeriod)
{
    answerStartPeriod(true, QStringLiteral("200301"));
    ASSERT_TRUE(OpenAccessDatabase(MainConnection(), ShowUserMessage));
    EXPECT_EQ(startDialogs, 1);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("database/QuarnCL.db"))));
    EXPECT_TRUE(programEnds.isEmpty());
    EXPECT_EQ(g_sDBName, QStringLiteral("QuarnCL"));
    EXPECT_EQ(g_sCurPeriod, QStringLiteral("200301"));
    EXPECT_EQ(g_sCompanyName, QStringLiteral("星河公司"));
    EXPECT_EQ(g_sStartDate, QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    EXPECT_EQ(text(QStringLiteral("select f_jzq from tbxtjzq")), QStringLiteral("200301"));
    EXPECT_TRUE(main().tableExists(QStringLiteral("tb200301_clrk")));
    EXPECT_FALSE(main().inTransaction());

    // The next start opens it without asking.
    main().close();
    ResetGlobalSettings();
    ASSERT_TRUE(OpenAccessDatabase(MainConnection(), ShowUserMessage));
    EXPECT_EQ(startDialogs, 1);
    EXPECT_EQ(g_sCurPeriod, QStringLiteral("200301"));
    EXPECT_EQ(g_sDBName, QStringLiteral("QuarnCL"));
}

// The settings file may not be written: the database is made all the same, and the start
// date the settings would have kept beside it is said not kept, once.
TEST_P(FileDatabase, ASettingsFileThatTakesNothingIsToldAfterTheDatabaseIsMade)
{
    answerStartPeriod(true);
    mvtest::ReadOnlySettingsFile readOnly;
    if (!readOnly.failure().isEmpty())
        GTEST_SKIP() << readOnly.failure().toStdString();
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    ASSERT_TRUE(OpenAccessDatabase(MainConnection(), ShowUserMessage));
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("数据库设置没有保存：") + readOnly.failureText()});
    EXPECT_EQ(script.captions(), QStringList{QStringLiteral("错误")});
    EXPECT_TRUE(main().tableExists(QStringLiteral("tb200301_clrk")));
    EXPECT_TRUE(programEnds.isEmpty());
}

TEST_P(FileDatabase, CancelInTheStartPeriodDialogEndsTheProgram)
{
    answerStartPeriod(false);
    EXPECT_FALSE(OpenAccessDatabase(MainConnection(), ShowUserMessage));
    EXPECT_EQ(programEnds, QList<bool>{false});
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("database/QuarnCL.db"))));
    EXPECT_TRUE(g_sDBName.isEmpty());
}

// A file that opens but whose parameters cannot be read may be the user's only copy of the
// data: the start says so, never that it be deleted, leaves the file to the byte as it was,
// and ends the program at once.
enum class Damage { ParametersDropped, OtherTables, Garbage };

struct UnreadableFile {
    const char *name;
    Damage damage;
};

const UnreadableFile kUnreadableFiles[] = {
    {"parameter_table_dropped", Damage::ParametersDropped},
    {"tables_of_another_program", Damage::OtherTables},
    {"garbage_bytes", Damage::Garbage},
};

class UnreadableFiles : public FileDatabase {
protected:
    // Makes the file database of the working folder, damaged.
    void makeFile(Damage damage)
    {
        const QString file = path(QStringLiteral("database/QuarnCL.db"));
        switch (damage) {
        case Damage::ParametersDropped:
            // A database the program made, whose parameter table is gone since.
            answerStartPeriod(true);
            ASSERT_TRUE(OpenAccessDatabase(MainConnection(), ShowUserMessage));
            MainConnection().run(QStringLiteral("drop table tbSysMsg"));
            MainConnection().close();
            ResetGlobalSettings();
            break;
        case Damage::OtherTables: {
            mv::Connection c(QStringLiteral("otherfile"));
            ASSERT_TRUE(c.openFile(file));
            c.run(QStringLiteral("create table other (a integer)"));
            break;
        }
        case Damage::Garbage: {
            QDir().mkpath(path(QStringLiteral("database")));
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            QByteArray bytes;
            for (int i = 0; i < 10000; ++i)
                bytes.append(char((i * 7919 + 13) % 251));
            f.write(bytes);
            break;
        }
        }
    }
};

TEST_P(UnreadableFiles, TheStartSaysTheFileCannotBeReadAndLeavesItAsItIs)
{
    QDir().mkpath(path(QStringLiteral("database")));
    makeFile(mvtest::currentRow(kUnreadableFiles).damage);
    if (HasFatalFailure())
        return;
    const QString file = path(QStringLiteral("database/QuarnCL.db"));
    const auto bytes = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    ASSERT_FALSE(before.isEmpty());
    programEnds.clear();

    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    EXPECT_FALSE(OpenDatabase(MainConnection(), ShowUserMessage));
    ASSERT_EQ(script.count(), 1);
    EXPECT_EQ(script.texts().first(),
              QStringLiteral("数据库文件“%1”无法读取，已原样保留，未做任何改动。\n请从备份恢复数据，或与系统管理员联系。")
                  .arg(QDir::toNativeSeparators(AccessDatabasePath())));
    EXPECT_FALSE(script.texts().first().contains(QStringLiteral("删除")));
    EXPECT_EQ(programEnds, QList<bool>{true});
    EXPECT_FALSE(main().isOpen());
    EXPECT_TRUE(g_sDBName.isEmpty());
    EXPECT_EQ(bytes(), before) << "the file is left as it was";
}

TEST_P(FileDatabase, AFailedCreationRollsBackAndEndsTheProgramAtOnce)
{
    answerStartPeriod(true, QStringLiteral("2003-1")); // not a period code
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    EXPECT_FALSE(OpenAccessDatabase(MainConnection(), ShowUserMessage));
    ASSERT_EQ(script.count(), 1);
    EXPECT_EQ(script.texts().first(), QStringLiteral("数据库建立失败,请删除数据库文件重试！"));
    EXPECT_EQ(programEnds, QList<bool>{true});
    // The file stays, and holds nothing.
    ASSERT_TRUE(QFile::exists(path(QStringLiteral("database/QuarnCL.db"))));
    EXPECT_FALSE(main().tableExists(QStringLiteral("tbzgmxmx")));
}

// A file that is there but cannot be opened (here a folder of that name): the start-up's
// error box says so in Chinese and names the file; the library's words go to the log.
TEST_P(FileDatabase, AFileThatCannotBeOpenedIsToldInTheUsersWords)
{
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("database/QuarnCL.db"))));
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    // As the main window runs the start-up: what it throws is shown in its error box.
    EXPECT_FALSE(GuardedCall([] { OpenAccessDatabase(MainConnection(), ShowUserMessage); }));
    ASSERT_EQ(script.count(), 1);
    EXPECT_EQ(script.texts().first(),
              QStringLiteral("无法打开数据库文件“%1”（详细原因已记入日志）").arg(QDir::toNativeSeparators(AccessDatabasePath())));
    EXPECT_FALSE(main().isOpen());
}

TEST_P(FileDatabase, DropDeletesTheFileOfTheWorkingFolder)
{
    answerStartPeriod(true);
    ASSERT_TRUE(OpenAccessDatabase(MainConnection(), ShowUserMessage));
    EXPECT_TRUE(DropDatabase(g_sDBName));
    EXPECT_FALSE(main().isOpen());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("database/QuarnCL.db"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("database/QuarnCL.db-queue"))));
    // A second drop has nothing to delete: that is reported, not passed off as done.
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    EXPECT_FALSE(DropDatabase(QStringLiteral("QuarnCL")));
    ASSERT_EQ(script.count(), 1);
    EXPECT_EQ(script.texts().first(), QStringLiteral("无法删除数据库\"QuarnCL\",请稍候重试!"));
    EXPECT_EQ(script.captions().first(), QStringLiteral("信息 "));
}

// The server database: the test's own database names, so runs in parallel never meet.
class ServerDatabase : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        if (kind() != mv::DbKind::Postgres)
            GTEST_SKIP() << "the server database";
        const mv::ServerParams dsn = mv::ServerParams::fromDsn(serverDsn());
        m_name = newServerDatabase();
        WriteDBConfigValue(QStringLiteral("DBType"), QStringLiteral("1"));
        WriteDBConfigValue(QStringLiteral("DBServerName"), dsn.host + QLatin1Char(':') + QString::number(dsn.port));
        WriteDBConfigValue(QStringLiteral("DBName"), m_name);
        WriteDBConfigValue(QStringLiteral("UserName"), dsn.user);
        WriteDBConfigValue(QStringLiteral("UserPassword"), dsn.password);
        g_sCurPeriod = QStringLiteral("202401");
        g_sCompanyName = QStringLiteral("服务器单位");
    }
    bool databaseExists(const QString &name) { return serverDatabaseExists(name); }
    QString m_name;
};

TEST_P(ServerDatabase, CreateMakesTheDatabaseWithItsTablesAndDropRemovesIt)
{
    EXPECT_TRUE(CreateSqlServerDatabase(MainConnection()));
    EXPECT_TRUE(databaseExists(m_name));
    EXPECT_EQ(ReadDBConfigValue(QStringLiteral("DBCreate")), QStringLiteral("0"));
    EXPECT_EQ(g_iDBCreate, 0);
    ASSERT_TRUE(main().isOpen());
    EXPECT_EQ(count(QStringLiteral("select count(*) from TbQx")), 105);
    EXPECT_EQ(text(QStringLiteral("select f_jzq from tbxtjzq")), QStringLiteral("202401"));
    EXPECT_EQ(GetSysParam(QStringLiteral("DWMC"), MainConnection()), QStringLiteral("服务器单位"));

    // The database exists now: a second call only connects.
    EXPECT_TRUE(CreateSqlServerDatabase(MainConnection()));
    EXPECT_EQ(count(QStringLiteral("select count(*) from TbQx")), 105);

    // Another desktop still connected does not keep the database from going.
    mv::Connection other(QStringLiteral("otherdesk"));
    ASSERT_TRUE(other.openServer(ServerParamsForDatabase(m_name)));
    EXPECT_TRUE(DropDatabase(m_name));
    EXPECT_FALSE(databaseExists(m_name));
}

TEST_P(ServerDatabase, FailingTablesAreReportedAndTheEmptyDatabaseGoes)
{
    g_sCurPeriod = QStringLiteral("24-01");
    EXPECT_FALSE(CreateSqlServerDatabase(MainConnection()));
    EXPECT_FALSE(databaseExists(m_name));
    EXPECT_EQ(ReadDBConfigValue(QStringLiteral("DBCreate")), QStringLiteral("1"));
}

TEST_P(ServerDatabase, OpenCreatesTheDatabaseThroughTheDialog)
{
    QList<bool> dialogs;
    SetServerSettingsDialogRunner([&](bool creating) {
        dialogs.append(creating);
        return true;
    });
    ASSERT_TRUE(OpenSqlServerDatabase(MainConnection(), ShowUserMessage));
    EXPECT_EQ(dialogs, QList<bool>{true}); // the server answers, the database is missing
    EXPECT_EQ(g_sDBName, QStringLiteral("QuarnCL"));
    EXPECT_EQ(g_sCurPeriod, QStringLiteral("202401"));
    EXPECT_TRUE(programEnds.isEmpty());
    // Server time is what the program dates with.
    const QDateTime now = GetCurrentDateTime(MainConnection());
    EXPECT_LE(qAbs(now.secsTo(QDateTime::currentDateTime())), 5);
}

// The settings on a full disk: the database is made, and the settings of its making that were
// not kept (DBCreate, the start date) are said once, with the one reason.
TEST_P(ServerDatabase, SettingsNotKeptWhileTheDatabaseIsMadeAreToldOnce)
{
    SetServerSettingsDialogRunner([](bool) { return true; });
    mvtest::FullSettingsDisk disk(path(QStringLiteral("disk")));
    if (!disk.skipReason.isEmpty())
        GTEST_SKIP() << disk.skipReason.toStdString();
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    ASSERT_TRUE(OpenSqlServerDatabase(MainConnection(), ShowUserMessage));
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("数据库设置没有保存：") + disk.failureText()});
    EXPECT_TRUE(databaseExists(m_name));
    EXPECT_EQ(disk.now(), disk.earlier);
    EXPECT_EQ(TakeDBConfigNotKept(), QString());
}

TEST_P(ServerDatabase, ANewDatabaseWaitsForTheCompanysName)
{
    g_sCompanyName.clear();
    QList<bool> dialogs;
    SetServerSettingsDialogRunner([&](bool creating) {
        dialogs.append(creating);
        // OK without a company name first (the connection form has none), then with one.
        if (dialogs.size() == 2)
            g_sCompanyName = QStringLiteral("星河公司");
        return true;
    });
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    ASSERT_TRUE(OpenSqlServerDatabase(MainConnection(), ShowUserMessage));
    EXPECT_EQ(dialogs, (QList<bool>{true, true}));
    ASSERT_EQ(script.count(), 1);
    EXPECT_TRUE(script.texts()[0].contains(QStringLiteral("请确认启用期"))) << script.texts()[0].toStdString();
    EXPECT_EQ(GetSysParam(QStringLiteral("DWMC"), MainConnection()), QStringLiteral("星河公司"));
}

TEST_P(ServerDatabase, NothingIsCreatedFromAStartPeriodTheDialogDidNotShow)
{
    // The first dialog is the connecting form (the saved server does not answer): what it
    // sends, company name included, finds the server without the database.
    WriteDBConfigValue(QStringLiteral("DBServerName"), QStringLiteral("127.0.0.1:1"));
    const mv::ServerParams dsn = mv::ServerParams::fromDsn(serverDsn());
    QList<bool> dialogs;
    QList<bool> existedAtDialog;
    SetServerSettingsDialogRunner([&](bool creating) {
        dialogs.append(creating);
        existedAtDialog.append(databaseExists(m_name));
        g_sServerName = dsn.host + QLatin1Char(':') + QString::number(dsn.port);
        WriteDBConfigValue(QStringLiteral("DBServerName"), g_sServerName);
        g_sCompanyName = QStringLiteral("星河公司");
        g_sCurPeriod = creating ? QStringLiteral("202512") : QStringLiteral("202601");
        return true;
    });
    mvtest::DialogScript script;
    script.always(mv::IDOK);
    ASSERT_TRUE(OpenSqlServerDatabase(MainConnection(), ShowUserMessage));
    EXPECT_EQ(dialogs, (QList<bool>{false, true}));
    EXPECT_EQ(existedAtDialog, (QList<bool>{false, false}));
    EXPECT_EQ(text(QStringLiteral("select f_jzq from tbxtjzq")), QStringLiteral("202512"));
    EXPECT_TRUE(programEnds.isEmpty());
}

TEST_P(ServerDatabase, WrongConnectionDataBringsTheDialogBackUntilItIsCancelled)
{
    // A port on which no server listens.
    WriteDBConfigValue(QStringLiteral("DBServerName"), QStringLiteral("127.0.0.1:1"));
    int dialogs = 0;
    SetServerSettingsDialogRunner([&](bool creating) {
        EXPECT_FALSE(creating);
        // Five tries, then 取消.
        return ++dialogs <= 5;
    });
    mvtest::DialogScript script;
    script.always(mv::IDOK);
    EXPECT_FALSE(OpenSqlServerDatabase(MainConnection(), ShowUserMessage));
    EXPECT_EQ(dialogs, 6);
    EXPECT_EQ(programEnds, QList<bool>{false});
    // Why the saved settings fail, then why each try failed: in the user's words, nothing of
    // the client library's English, and nothing said of a creation that was never tried.
    ASSERT_EQ(script.count(), 6);
    for (const QString &said : script.texts()) {
        EXPECT_TRUE(said.startsWith(QStringLiteral("连接不到数据库服务器“127.0.0.1:1”"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("refused"), Qt::CaseInsensitive)) << said.toStdString();
    }
}

// A socket that takes connections and never says a word: a server that hangs.
class SilentServer {
public:
    SilentServer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(m_fd, 8);
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    ~SilentServer() { ::close(m_fd); }
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

// Saved settings that fail at the start, one row each: a port nobody listens on, a user the
// server does not know, a server that never answers.
struct FailingStart {
    const char *name;
    enum { ClosedPort, UnknownUser, SilentPort } where;
};

const FailingStart kFailingStarts[] = {
    {"closed_port", FailingStart::ClosedPort}, {"unknown_user", FailingStart::UnknownUser}, {"no_answer", FailingStart::SilentPort}};

class FailingStarts : public ServerDatabase {};

TEST_P(FailingStarts, SavedSettingsThatFailAtStartSayWhyBeforeTheDialog)
{
    const mv::ServerParams dsn = mv::ServerParams::fromDsn(serverDsn());
    SilentServer silent;
    QString server = dsn.host + QLatin1Char(':') + QString::number(dsn.port);
    QString user = dsn.user;
    ServerFailure::Kind kind = ServerFailure::Unreachable;
    QString says; // a piece of what the user reads
    switch (mvtest::currentRow(kFailingStarts).where) {
    case FailingStart::ClosedPort:
        server = QStringLiteral("127.0.0.1:1");
        says = QStringLiteral("那里没有运行数据库服务器");
        break;
    case FailingStart::UnknownUser:
        user = QStringLiteral("nobody_here");
        kind = ServerFailure::WrongLogin;
        says = QStringLiteral("拒绝了用户“nobody_here”的登录：用户名或口令不对");
        break;
    case FailingStart::SilentPort:
        server = QStringLiteral("127.0.0.1:") + QString::number(silent.port());
        kind = ServerFailure::NoAnswer;
        says = QStringLiteral("在%1秒内没有应答").arg(mv::ServerParams{}.connectTimeout);
        break;
    }
    WriteDBConfigValue(QStringLiteral("DBServerName"), server);
    WriteDBConfigValue(QStringLiteral("UserName"), user);
    QList<bool> dialogs;
    SetServerSettingsDialogRunner([&](bool creating) {
        dialogs.append(creating);
        // The dialog finds the saved settings in the program's settings.
        EXPECT_EQ(g_sServerName, server);
        EXPECT_EQ(g_sDBUser, user);
        return false;
    });
    mvtest::DialogScript script;
    script.always(mv::IDOK);
    EXPECT_FALSE(OpenSqlServerDatabase(MainConnection(), ShowUserMessage));
    EXPECT_EQ(LastServerFailure().kind, kind);
    ASSERT_EQ(script.count(), 1);
    EXPECT_TRUE(script.texts()[0].contains(QStringLiteral("“") + server + QStringLiteral("”")));
    EXPECT_TRUE(script.texts()[0].contains(says)) << script.texts()[0].toStdString();
    EXPECT_EQ(dialogs, QList<bool>{false});
    EXPECT_EQ(programEnds, QList<bool>{false});
    EXPECT_EQ(ReadDBConfigValue(QStringLiteral("DBCreate")), QStringLiteral("1"));
}

TEST_P(ServerDatabase, CancelInTheServerDialogEndsTheProgram)
{
    SetServerSettingsDialogRunner([](bool) { return false; });
    EXPECT_FALSE(OpenSqlServerDatabase(MainConnection(), ShowUserMessage));
    EXPECT_EQ(programEnds, QList<bool>{false});
    EXPECT_FALSE(databaseExists(m_name));
}

TEST_P(ServerDatabase, DroppingWhatIsNotThereIsReported)
{
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    LoadDBConfig();
    main().close();
    ASSERT_TRUE(main().openServer(ServerParamsForDatabase(QString())));
    EXPECT_FALSE(DropDatabase(m_name));
    ASSERT_EQ(script.count(), 1);
    EXPECT_EQ(script.texts().first(), QStringLiteral("无法删除数据库\"") + m_name + QStringLiteral("\",请稍候重试!"));
}

MORVANE_DB_SUITE(FileDatabase);
MORVANE_DB_SUITE(ServerDatabase);
MORVANE_DB_ROWS(FailingStarts, kFailingStarts);
MORVANE_DB_ROWS(UnreadableFiles, kUnreadableFiles);

} // namespace
} // namespace coretest
