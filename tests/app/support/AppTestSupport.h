// What the application's database suites share: a fresh database of each kind with the
// main data module connected to it and clean settings; the program's database made for a
// period; the administrator logged in; the temporary folder moved into the test's own
// working folder; and the dialog and end handlers of the core put back.
#pragma once

#include "TestHarness.h"

#include "dmd_DataModule.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>

namespace apptest {

// The failures ProgramDbTest::makeFailure() makes each kind give, as the rows of a table
// (MORVANE_DB_ROWS_BY_KIND(Suite, kFileFailureRows, kServerFailureRows)).
struct TFailureRow {
    const char *name;
    mv::DbFailure failure;
};
inline const TFailureRow kFileFailureRows[] = {{"read_only", mv::DbFailure::ReadOnly}, {"disk_full", mv::DbFailure::DiskFull}};
inline const TFailureRow kServerFailureRows[] = {{"server_gone", mv::DbFailure::ConnectionLost}};

class ProgramDbTest : public mvtest::DatabaseTest {
protected:
    // Clean settings, then BeforeOpen, then the main data module on the fixture's database.
    void SetUp() override;
    // The main data module goes, then the settings are reset.
    void TearDown() override;
    // Runs after the settings were reset and before the main data module is created.
    virtual void BeforeOpen() {}

    mv::Connection &main() { return DM->g_conn; }
    // First column of the first row; invalid when there is none.
    QVariant value(const QString &sql, const QVariantList &values = {});
    QString text(const QString &sql, const QVariantList &values = {});
    int count(const QString &sql, const QVariantList &values = {});

    // Parameters, rights and the first period of a new database, made on the main
    // connection for the period (the company "测试单位", starting on the date).
    void createProgramDatabase(const QString &period, const QString &startDate);
    // The preset administrator as the operator of the session.
    static void logInAdministrator();

    // Makes the main connection fail from now on as a user's computer can: ReadOnly (the
    // file database's file cannot be written), DiskFull (the file may not grow by one page)
    // or ConnectionLost (the server ends the session, asked from a second connection).
    // undoFailure() gives the file database its writes back; a session the server ended
    // stays gone, so the state is then read on a second connection (openSecond()).
    void makeFailure(mv::DbFailure failure);
    void undoFailure();
    // The failure row the running test of a MORVANE_DB_ROWS_BY_KIND(Suite, kFileFailureRows,
    // kServerFailureRows) suite was made for.
    const TFailureRow &failureRow() const;

private:
    std::unique_ptr<TDM> m_dm;
};

// Points TMPDIR at a folder (made when missing) while it lives; the old value comes back.
class TempFolderRedirect {
public:
    explicit TempFolderRedirect(const QString &folder);
    ~TempFolderRedirect();
    TempFolderRedirect(const TempFolderRedirect &) = delete;
    TempFolderRedirect &operator=(const TempFolderRedirect &) = delete;

private:
    QByteArray m_old;
};

// Removes the program-end handler and the login, start-period and server dialog runners.
void ClearCoreHandlers();

} // namespace apptest
