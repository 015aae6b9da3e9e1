// What the client library and the server say of a connection that did not come about, sorted
// into what the user is told; the words are libpq's and the server's own.
#include "TestHarness.h"

#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QRegularExpression>

namespace {

// Feeds connection error texts, English and Chinese, through the classifier and the message
// builder and checks both results. Each table row pairs one raw text with the kind it must be
// sorted into, and the parameterized test runs once per row. The test first compares the kind,
// then fills the global connection settings, builds the user's message from them and resets them.
// The finished message must name the server and carry no leftover Latin words.
struct FailureText {
    const char *name;
    // Held as UTF-8 bytes, which the test decodes with fromUtf8; the Chinese rows depend on that.
    const char *said;
    ServerFailure::Kind kind;
};

// The shared opening "connection to server at" decides nothing, since rows with it expect
// different kinds: "timeout expired" gives NoAnswer, "No route to host" gives Unreachable. Nor is
// "does not exist" enough alone: after a role it means WrongLogin, after a database
// MissingDatabase.
const FailureText kFailureTexts[] = {
    {"wrong_password",
     "connection to server at \"10.0.0.5\", port 5432 failed: FATAL:  password authentication failed for user \"morvane\"",
     ServerFailure::WrongLogin},
    {"no_password", "connection to server at \"10.0.0.5\", port 5432 failed: fe_sendauth: no password supplied", ServerFailure::WrongLogin},
    {"unknown_role", "connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  role \"nobody\" does not exist",
     ServerFailure::WrongLogin},
    {"not_in_hba",
     "connection to server at \"10.0.0.5\", port 5432 failed: FATAL:  no pg_hba.conf entry for host \"10.0.0.9\", user \"a\", database "
     "\"quarncl\", no encryption",
     ServerFailure::NotAllowed},
    {"missing_database", "connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  database \"quarncl\" does not exist",
     ServerFailure::MissingDatabase},
    {"refused",
     "connection to server at \"127.0.0.1\", port 1 failed: Connection refused\n\tIs the server running on that host and accepting TCP/IP "
     "connections?",
     ServerFailure::Unreachable},
    {"unknown_host", "could not translate host name \"dbhost\" to address: Name or service not known", ServerFailure::Unreachable},
    {"no_route", "connection to server at \"10.9.9.9\", port 5432 failed: No route to host", ServerFailure::Unreachable},
    {"silent", "connection to server at \"10.0.0.5\", port 5432 failed: timeout expired", ServerFailure::NoAnswer},
    {"starting", "connection to server at \"10.0.0.5\", port 5432 failed: FATAL:  the database system is starting up", ServerFailure::Busy},
    {"full", "connection to server at \"10.0.0.5\", port 5432 failed: FATAL:  sorry, too many clients already", ServerFailure::Busy},
    {"no_createdb", "ERROR:  permission denied to create database\n(42501) QPSQL: Unable to create query", ServerFailure::NoRight},
    {"other", "SSL SYSCALL error: EOF detected", ServerFailure::Refused},
    // A desktop whose client library speaks Chinese, and a server that does.
    {"zh_refused", "连接到\"127.0.0.1\"上的服务器，端口1失败：拒绝连接\n\t服务器是否在该主机上运行并接受TCP/IP连接?",
     ServerFailure::Unreachable},
    {"zh_unknown_host", "无法解释主机名 \"dbhost\" 到地址: 未知的名称或服务", ServerFailure::Unreachable},
    {"zh_silent", "连接到\"10.0.0.5\"上的服务器，端口5432失败：超时满", ServerFailure::NoAnswer},
    {"zh_wrong_password", "连接到\"10.0.0.5\"上的服务器，端口5432失败：致命错误:  用户 \"morvane\" Password 认证失败",
     ServerFailure::WrongLogin},
    {"zh_unknown_role", "致命错误:  角色 \"nobody\" 不存在", ServerFailure::WrongLogin},
    {"zh_missing_database", "致命错误:  数据库 \"quarncl\" 不存在", ServerFailure::MissingDatabase},
    {"zh_no_createdb", "错误:  创建数据库权限不够", ServerFailure::NoRight},
};

class ServerFailures : public ::testing::TestWithParam<FailureText> {};

TEST_P(ServerFailures, SortedAndToldInChineseWithoutTheServersWords)
{
    const FailureText &row = GetParam();
    const QString said = QString::fromUtf8(row.said);
    EXPECT_EQ(ClassifyServerFailure(said), row.kind);
    // These globals must be set before the message is built, because the quoted server name
    // checked below comes from here and not from the raw text, which may name another host.
    g_sServerName = QStringLiteral("10.0.0.5:5432");
    g_sDBUser = QStringLiteral("morvane");
    g_sDBName = QStringLiteral("QuarnCL");
    const QString told = ServerFailureMessage({ClassifyServerFailure(said), said, QString()});
    // Reset as soon as the message is held in a local string, so these values don't leak into
    // later tests.
    ResetGlobalSettings();
    EXPECT_TRUE(told.contains(QStringLiteral("“10.0.0.5:5432”"))) << told.toStdString();
    // Names typed by the user are the only Latin text left.
    QString rest = told;
    // Removal is case-sensitive: a message showing the name as "QuarnCL" would keep its seven
    // letters and fail below, so only the lower-case form passes.
    rest.remove(QStringLiteral("10.0.0.5:5432")).remove(QStringLiteral("morvane")).remove(QStringLiteral("quarncl"));
    rest.remove(QStringLiteral("CREATEDB")).remove(QStringLiteral("pg_hba.conf"));
    // Runs of one or two letters pass, but a leaked "FATAL" would fail.
    EXPECT_FALSE(rest.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}")))) << told.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Texts, ServerFailures, ::testing::ValuesIn(kFailureTexts), mvtest::RowName());

} // namespace
