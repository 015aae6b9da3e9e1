/*
 * Gives each database test a temporary folder and a record of program ends before its database
 * opens, and afterwards drops the server database and role the test named, then clears the
 * handlers and the folder before the base class tears down.
 */
#include "CoreTestSupport.h"

#include "fun_SQLPublic.h"
#include "dmd_DataModule.h"

namespace coretest {

void CoreDbTest::BeforeOpen()
{
    // The seed archive is unpacked into the temporary folder: one of its own per test.
    m_tmp.emplace(path(QStringLiteral("tmp")));
    SetProgramEndHandler([this](bool atOnce) { programEnds.append(atOnce); });
}

QString CoreDbTest::newServerDatabase()
{
    m_newServerDatabase = databaseName() + QStringLiteral("_new");
    return m_newServerDatabase;
}

bool CoreDbTest::serverDatabaseExists(const QString &name)
{
    mv::Connection admin(QStringLiteral("probe"));
    const mv::ServerParams p = serverParams(QStringLiteral("postgres"));
    EXPECT_TRUE(admin.openServer(p));
    // PostgreSQL folds unquoted names to lower case, so the name is compared that way.
    return admin.scalar(QStringLiteral("select count(*) from pg_database where datname = ?"), {name.toLower()}).toInt() == 1;
}

void CoreDbTest::TearDown()
{
    // The name stays empty unless newServerDatabase() was called, and then nothing is dropped.
    if (!m_newServerDatabase.isEmpty()) {
        if (DM)
            DM->g_conn.close();
        mvtest::serverAdminExec(QStringLiteral("drop database if exists ") + m_newServerDatabase + QStringLiteral(" with (force)"),
                                nullptr);
    }
    if (!m_serverRole.isEmpty())
        mvtest::serverAdminExec(QStringLiteral("drop role if exists ") + m_serverRole, nullptr);
    apptest::ClearCoreHandlers();
    m_tmp.reset();
    apptest::ProgramDbTest::TearDown();
}

} // namespace coretest
