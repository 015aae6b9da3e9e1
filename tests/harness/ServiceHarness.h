// What every test of the program stands on, without any window: a working folder and a
// registry file of its own for each test, fresh databases of both kinds, tables of named
// cases. The service suites link it with a main on QCoreApplication (mv_servicetest), so a
// service test that reached a widget or a message box would not build; the window suites
// get it through TestHarness.h (mv_testharness).
#pragma once

#include "Database.h"
#include "ReadOnlyFolder.h"

#include <gtest/gtest.h>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace mvtest {

// Each test gets its own temporary working folder (the current folder while it runs) and
// its own registry file (MORVANE_REGISTRY).
class WorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QString workDir() const;
    QString registryPath() const;
    QString path(const QString &relative) const; // inside the working folder
private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldCwd;
    QByteArray m_oldRegistry;
    QByteArray m_oldTmp;
    bool m_hadTmp = false;
};

// A fresh database of each kind. Suites derive from DatabaseTest and are instantiated with
// MORVANE_DB_SUITE(SuiteName); ctest runs the SQLite and the PostgreSQL instances as
// separate tests. Without MORVANE_PG_DSN the PostgreSQL ones are skipped.
// The failures DatabaseTest::makeFailure() makes each kind give, as the rows of a table.
struct TFailureRow {
    const char *name;
    mv::DbFailure failure;
    // ReadOnly made by the database file's folder, which takes no new file (the journal of a
    // write), while the file itself can still be written.
    bool folder = false;
};
inline const TFailureRow kFileFailureRows[] = {
    {"read_only", mv::DbFailure::ReadOnly}, {"disk_full", mv::DbFailure::DiskFull}, {"read_only_folder", mv::DbFailure::ReadOnly, true}};
inline const TFailureRow kServerFailureRows[] = {{"server_gone", mv::DbFailure::ConnectionLost}};

class DatabaseTest : public WorkspaceTest, public ::testing::WithParamInterface<mv::DbKind> {
protected:
    void SetUp() override;
    void TearDown() override;
    // The test's own connection to its fresh database.
    mv::Connection &conn();
    mv::DbKind kind() const { return GetParam(); }
    // Opens another connection to the same fresh database (a second desktop).
    std::unique_ptr<mv::Connection> openSecond(const QString &name);
    // The fresh server database's name (PostgreSQL), or the SQLite file's path.
    QString databaseName() const { return m_dbName; }
    // Makes the connection to the fresh database fail from now on as a user's computer can:
    // ReadOnly (the file database's file cannot be written), DiskFull (the file may not grow
    // by one page) or ConnectionLost (the server ends the session, asked from a second
    // connection, and no new session let in, so the connection cannot quietly open another).
    // undoFailure() gives the file database its writes back and lets the server take sessions
    // again, so the state can then be read.
    void makeFailure(mv::Connection &victim, mv::DbFailure failure);
    // The row's failure: by its folder (makeFolderReadOnly) where the row says so.
    void makeFailure(mv::Connection &victim, const TFailureRow &row);
    // The file database's folder made so that no file can be made in it (ReadOnlyFolder);
    // the file itself can still be written.
    void makeFolderReadOnly(mv::Connection &victim);
    void undoFailure(mv::Connection &victim);
    // The row of a MORVANE_DB_ROWS_BY_KIND(Suite, mvtest::kFileFailureRows,
    // mvtest::kServerFailureRows) suite the running test was made for.
    const TFailureRow &failureRow() const;
    // The test's fresh server database replaced by a copy of a template database
    // (serverTemplate()); the test's own connection, where open, is opened again on the copy.
    // False on the file database, and with *error when the server refused. Every other session
    // on the test's database must be closed first and opened again after.
    bool copyServerTemplate(const QString &templateName, QString *error);
    // SetUp(), on the server without making the test's database when makeServerDatabase is
    // false: the fixture makes it (createServerDatabase) before anything opens it.
    void setUpDatabase(bool makeServerDatabase);
    // Makes the test's server database, a copy of the template database when one is named;
    // false with *error when the server refused.
    bool createServerDatabase(const QString &templateName, QString *error);

public:
    static QString serverDsn(); // MORVANE_PG_DSN, empty when unset
    // The test server's settings (serverDsn()) for one of its databases.
    static mv::ServerParams serverParams(const QString &database);

private:
    std::unique_ptr<mv::Connection> m_conn;
    bool m_serverOpened = false;
    QString m_dbName;
    std::unique_ptr<class ServerGone> m_gone;
    std::unique_ptr<ReadOnlyFolder> m_folder;
};

// What both test mains do before their application object: the offscreen platform, and a
// registry file that catches anything read before a test sets its own.
void prepareTestEnvironment();
// RUN_ALL_TESTS, reporting a run in which every test was skipped (the PostgreSQL suites
// without a server) to ctest as skipped instead of passed on nothing.
int runAllTests();

// A value read, to the last bit, with the kind it is read as.
QString valueImage(const QVariant &value);
// The rows stored under a bill number in a table of bill lines, in line order, each as one
// text of every column but the number: each value to the last bit, with the kind it is
// stored as (valueImage()), so that two bills saved two ways can be compared row for row.
QStringList billRowsImage(mv::Connection &conn, const QString &table, const QString &number);

// A server database made by `make` once a program for the key, kept until the program's tests
// end as a template that copyServerTemplate() copies: its name, or empty with *error when it
// could not be made (nothing then kept). The server copies a database far faster than it makes
// one table by table.
QString serverTemplate(const QString &key, const std::function<void(mv::Connection &)> &make, QString *error);

// Runs one statement on the test server's maintenance database (creating and dropping
// databases); false with the message when it fails.
bool serverAdminExec(const QString &sql, QString *error);
// The first column of the first row of a query there; invalid with the message when it fails.
QVariant serverAdminValue(const QString &sql, QString *error);

// The test server as a desktop meets it when the server has gone away: the session of the
// server process pid is ended (and waited for), and the database takes no new session while
// the object lives. Without that, a connection whose session was ended opens a new one,
// quietly, before its next statement.
class ServerGone {
public:
    ServerGone(const QString &database, int pid);
    ~ServerGone();
    ServerGone(const ServerGone &) = delete;
    ServerGone &operator=(const ServerGone &) = delete;

private:
    QString m_database;
};

std::string kindName(const ::testing::TestParamInfo<mv::DbKind> &info);

#define MORVANE_DB_SUITE(Suite)                                                                                                            \
    INSTANTIATE_TEST_SUITE_P(Sqlite, Suite, ::testing::Values(mv::DbKind::Sqlite));                                                        \
    INSTANTIATE_TEST_SUITE_P(Postgres, Suite, ::testing::Values(mv::DbKind::Postgres))

// A table of named cases as test rows: a row is anything with a `name`; gtest allows only
// letters, digits and '_' in a test name, so every other character becomes '_'.
std::string rowIdentifier(std::string_view name);

// The parameter names of a table's rows, in the table's order.
template <class Table>
auto rowNames(const Table &table)
{
    std::vector<std::string> names;
    for (const auto &row : table)
        names.push_back(rowIdentifier(row.name));
    return [names](const ::testing::TestParamInfo<mv::DbKind> &info) { return names[info.index]; };
}

// The test name of a row that is itself the parameter (a suite without a database:
// INSTANTIATE_TEST_SUITE_P(Rows, Suite, ::testing::ValuesIn(table), mvtest::RowName())).
struct RowName {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row> &info) const
    {
        return rowIdentifier(info.param.name);
    }
};

// The row of the table that the running test was instantiated for ("Test/<row>"); the
// table must outlive the reference (an array or a function's static, not a temporary).
template <class Table>
const auto &currentRow(const Table &table)
{
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string row = test.substr(test.rfind('/') + 1);
    for (const auto &r : table)
        if (rowIdentifier(r.name) == row)
            return r;
    throw std::logic_error("no row named by " + test);
}

// A database suite whose tests run once for every row of a table of named cases on each kind
// ("Sqlite/Suite.Test/<row>", "Postgres/Suite.Test/<row>"), so a failing row names itself and
// the other rows still run; a test finds its row with mvtest::currentRow(table).
#define MORVANE_DB_ROWS(Suite, table)                                                                                                      \
    INSTANTIATE_TEST_SUITE_P(Sqlite, Suite, ::testing::ValuesIn(std::vector<mv::DbKind>(std::size(table), mv::DbKind::Sqlite)),            \
                             ::mvtest::rowNames(table));                                                                                   \
    INSTANTIATE_TEST_SUITE_P(Postgres, Suite, ::testing::ValuesIn(std::vector<mv::DbKind>(std::size(table), mv::DbKind::Postgres)),        \
                             ::mvtest::rowNames(table))

// The same with a table of its own for each kind, where the rows differ by what the kind can
// make happen (a read-only file on the file database, a session ended on the server); a test
// finds its row with mvtest::currentRow(kind() == mv::DbKind::Sqlite ? fileTable : serverTable).
#define MORVANE_DB_ROWS_BY_KIND(Suite, fileTable, serverTable)                                                                             \
    INSTANTIATE_TEST_SUITE_P(Sqlite, Suite, ::testing::ValuesIn(std::vector<mv::DbKind>(std::size(fileTable), mv::DbKind::Sqlite)),        \
                             ::mvtest::rowNames(fileTable));                                                                               \
    INSTANTIATE_TEST_SUITE_P(Postgres, Suite, ::testing::ValuesIn(std::vector<mv::DbKind>(std::size(serverTable), mv::DbKind::Postgres)),  \
                             ::mvtest::rowNames(serverTable))

} // namespace mvtest
