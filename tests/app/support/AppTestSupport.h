// What the application's database suites share: a fresh database of each kind with the
// main data module connected to it and clean settings; the program's database made for a
// period; the administrator logged in; the temporary folder moved into the test's own
// working folder; and the dialog and end handlers of the core put back.
#pragma once

#include "TestHarness.h"

#include "dmd_DataModule.h"
#include "fun_DecimalKind.h"
#include "var_GlobeUnit.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>

namespace apptest {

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
    // On the server the database is a copy of one made the same way for an earlier test of the
    // program, where nothing was put into the test's database yet (see copyProgramDatabase).
    void createProgramDatabase(const QString &period, const QString &startDate);
    // SetUp() and then createProgramDatabase(period, startDate), for a fixture that puts
    // nothing into its database before: on the server the test's database is made once, as
    // the copy, instead of made empty and replaced.
    void SetUpProgramDatabase(const QString &period, const QString &startDate);
    // False in the suites of the making itself, which must see every step of it run.
    virtual bool copiesProgramDatabase() const { return true; }
    // The server database kept for the program that createProgramDatabase() copies for the
    // settings of now (g_sCurPeriod, g_sStartDate, g_sCompanyName), made when there is none
    // yet; empty with *error when it could not be made.
    QString programDatabaseTemplate(QString *error);
    // The preset administrator as the operator of the session.
    static void logInAdministrator();

private:
    // Up to the main data module, not yet connected; false on a fatal failure. The test's
    // server database is left to the caller when makeServerDatabase is false.
    bool prepare(bool makeServerDatabase);
    void openMain();
    void setProgramSettings(const QString &period, const QString &startDate);
    // programDatabaseTemplate() with its failure recorded.
    QString madeProgramTemplate();
    // What making a database writes beside it.
    static void writeBesideProgramDatabase();
    bool copyProgramDatabase();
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

// Clean settings with the decimals of every kind set apart (5 to 8, which no case uses), then
// the given kind's own: a value a routine reads as another kind shows more decimals.
void SetDecimalsApartFor(DecimalKind kind, int decimals);

// A table of named cases whose rows each name a decimal kind and its decimals (`kind`,
// `decimals`): every row runs with those settings (SetDecimalsApartFor), reset afterwards.
template <class Row>
class KindDecimalsTest : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override { SetDecimalsApartFor(this->GetParam().kind, this->GetParam().decimals); }
    void TearDown() override { ResetGlobalSettings(); }
};

// Removes the program-end handler and the login, start-period and server dialog runners.
void ClearCoreHandlers();

} // namespace apptest
