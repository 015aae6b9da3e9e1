// What the database suites of the core share: a fresh database of each kind with the main
// data module connected to it, clean settings and a recorder of program ends.
#pragma once

#include "AppTestSupport.h"

#include <QList>
#include <optional>

namespace coretest {

class CoreDbTest : public apptest::ProgramDbTest {
protected:
    void BeforeOpen() override;
    void TearDown() override;

    // Parameters, rights and the first period of a new database, made on the main
    // connection for the period (the company "测试单位", start date 20230105).
    void createNewDatabase(const QString &period = QStringLiteral("202301")) { createProgramDatabase(period, kStartDate); }
    // SetUp() and then createNewDatabase(period) (SetUpProgramDatabase).
    void SetUpNewDatabase(const QString &period = QStringLiteral("202301")) { SetUpProgramDatabase(period, kStartDate); }
    static inline const QString kStartDate = QStringLiteral("20230105");

    QList<bool> programEnds; // each end asked for: true when at once

    // A database the start is to make on the test server: "<the test's database>_new", so
    // runs in parallel never meet. The fixture names it; TearDown drops it (with the
    // connections still on it) and the login made by a test, if any.
    QString newServerDatabase();
    bool serverDatabaseExists(const QString &name);
    QString m_newServerDatabase;
    QString m_serverRole;

private:
    std::optional<apptest::TempFolderRedirect> m_tmp;
};

} // namespace coretest
