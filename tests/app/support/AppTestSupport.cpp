/*
 * Brings up the main data module on a test database, fills that database with the program's
 * objects and resets the global settings around each test. On PostgreSQL the filling is normally a
 * copy of a template found by a key of the current settings; in other cases CreateDatabaseObjects
 * runs on the main connection. Both routes read the period, company and start date from globals,
 * so these are set before either begins. Helpers for TMPDIR, decimals and core handlers stand
 * apart from the fixture.
 */
#include "AppTestSupport.h"

#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace apptest {

void ProgramDbTest::SetUp()
{
    if (prepare(true))
        openMain();
}

bool ProgramDbTest::prepare(bool makeServerDatabase)
{
    setUpDatabase(makeServerDatabase);
    // An ASSERT that fails inside a called function leaves only that function, so failure and
    // skipping have to be asked for here.
    if (HasFatalFailure() || IsSkipped())
        return false;
    ResetGlobalSettings();
    // Comes after the reset so that settings a fixture makes in BeforeOpen survive it.
    BeforeOpen();
    if (HasFatalFailure())
        return false;
    m_dm = std::make_unique<TDM>();
    return true;
}

void ProgramDbTest::openMain()
{
    // A failed open is fatal but returns only from here; a caller with more to do on the
    // connection checks HasFatalFailure() first.
    QString error;
    if (kind() == mv::DbKind::Sqlite) {
        ASSERT_TRUE(DM->g_conn.openFile(databaseName(), &error)) << error.toStdString();
    } else {
        ASSERT_TRUE(DM->g_conn.openServer(serverParams(databaseName()), &error)) << error.toStdString();
    }
}

void ProgramDbTest::SetUpProgramDatabase(const QString &period, const QString &startDate)
{
    if (kind() != mv::DbKind::Postgres || !copiesProgramDatabase()) {
        // Named with its class to bypass virtual dispatch: a fixture whose SetUp() calls
        // SetUpProgramDatabase() would otherwise call itself without end.
        ProgramDbTest::SetUp();
        if (!HasFatalFailure() && !IsSkipped())
            createProgramDatabase(period, startDate);
        return;
    }
    if (!prepare(false) || IsSkipped())
        return;
    // Has to precede madeProgramTemplate(), whose key is built from these globals.
    setProgramSettings(period, startDate);
    const QString made = madeProgramTemplate();
    QString error;
    const bool copied = !made.isEmpty() && createServerDatabase(made, &error);
    if (!made.isEmpty() && !copied)
        ADD_FAILURE() << "the program's database was not copied: " << error.toStdString();
    // Where there is no copy, the database is made empty and then the program's in it.
    if (!copied) {
        ASSERT_TRUE(createServerDatabase(QString(), &error)) << error.toStdString();
    }
    openMain();
    if (HasFatalFailure())
        return;
    // A copy already holds the database objects and lacks only what is written outside it; an
    // empty database needs the whole making.
    if (copied)
        writeBesideProgramDatabase();
    else
        CreateDatabaseObjects(main());
}

void ProgramDbTest::TearDown()
{
    // Windows a test closed are gone before the next test looks for its own among the
    // top-level windows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Goes after the deferred deletes, so that window destructors still find the main data module.
    m_dm.reset();
    ResetGlobalSettings();
    mvtest::DatabaseTest::TearDown();
}

QVariant ProgramDbTest::value(const QString &sql, const QVariantList &values)
{
    return main().scalar(sql, values);
}

QString ProgramDbTest::text(const QString &sql, const QVariantList &values)
{
    return value(sql, values).toString();
}

// A missing row gives 0, just as a stored 0 does, because an invalid QVariant converts to 0.
int ProgramDbTest::count(const QString &sql, const QVariantList &values)
{
    return value(sql, values).toInt();
}

void ProgramDbTest::createProgramDatabase(const QString &period, const QString &startDate)
{
    setProgramSettings(period, startDate);
    if (!copyProgramDatabase())
        CreateDatabaseObjects(main());
}

void ProgramDbTest::setProgramSettings(const QString &period, const QString &startDate)
{
    g_sCurPeriod = period;
    g_sCompanyName = QStringLiteral("测试单位");
    g_sStartDate = startDate;
}

QString ProgramDbTest::programDatabaseTemplate(QString *error)
{
    // Everything the making reads: the settings, the server's day and the seed archive it
    // takes the print layouts from. The day is read on the session the test databases are
    // made through: the test's own database may not be there yet.
    const QVariant today = mvtest::serverAdminValue(QStringLiteral("select to_char(localtimestamp, 'YYYYMMDD')"), error);
    if (!today.isValid())
        return QString();
    const QFileInfo seed(PrintSeedArchive() + QStringLiteral(".QRC"));
    // Any part that differs leads to another template: periods 202301 and 202302 never share one.
    // A missing seed archive adds three empty strings, so the key always has eight parts.
    const QString key = QStringList{g_sCurPeriod,
                                    g_sStartDate,
                                    g_sCompanyName,
                                    g_sProgramVersion,
                                    today.toString(),
                                    seed.exists() ? seed.absoluteFilePath() : QString(),
                                    seed.exists() ? QString::number(seed.size()) : QString(),
                                    seed.exists() ? seed.lastModified().toString(Qt::ISODateWithMs) : QString()}
                            .join(QLatin1Char('\n'));
    return mvtest::serverTemplate(
        key, [](mv::Connection &c) { CreateDatabaseObjects(c); }, error);
}

// True means the database was replaced by a copy and is open again. On false the caller makes the
// objects itself through main(). An open transaction rules the copy out, since closing the
// connection would lose it.
bool ProgramDbTest::copyProgramDatabase()
{
    if (kind() != mv::DbKind::Postgres || !copiesProgramDatabase() || main().inTransaction())
        return false;
    // Only a database nothing was put into yet is replaced; the server's date is part of what
    // a new database holds (its first period starts on it).
    const auto pristine = [this] {
        // Counts tables, indexes, views and sequences outside the system schemas; a single table
        // of the test's own is enough to prevent the replacement.
        return count(QStringLiteral("select count(*) from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                                    "where n.nspname !~ '^pg_' and n.nspname <> 'information_schema'"))
               == 0;
    };
    if (!pristine())
        return false;
    const QString made = madeProgramTemplate();
    if (made.isEmpty())
        return false;
    // Made on its own connection: nothing of it may have reached the test's database.
    EXPECT_TRUE(pristine()) << "making the program's database wrote through the main connection";
    // PostgreSQL refuses to drop a database while sessions are connected to it, so the main
    // connection lets go first.
    main().close();
    QString error;
    const bool copied = copyServerTemplate(made, &error);
    QString openError;
    // Reopened whether or not the copy succeeded, because the caller goes on to use main() in both
    // cases.
    if (!main().openServer(serverParams(databaseName()), &openError))
        ADD_FAILURE() << "the main connection did not open again: " << openError.toStdString();
    if (!copied) {
        // A false result with no error text falls back quietly to the direct making; one with a
        // text also fails the test.
        if (!error.isEmpty())
            ADD_FAILURE() << "the program's database was not copied: " << error.toStdString();
        return false;
    }
    writeBesideProgramDatabase();
    return true;
}

QString ProgramDbTest::madeProgramTemplate()
{
    QString error;
    const QString made = programDatabaseTemplate(&error);
    // ADD_FAILURE is not fatal: the test is marked failed, yet the callers carry on and make the
    // database directly.
    if (made.isEmpty())
        ADD_FAILURE() << "the program's database was not made: " << error.toStdString();
    return made;
}

void ProgramDbTest::writeBesideProgramDatabase()
{
    WriteDBConfigValue(QStringLiteral("XTQYRQ"), g_sStartDate);
}

void ProgramDbTest::logInAdministrator()
{
    g_sOperatorCode = QStringLiteral("ADMIN");
    g_sOperatorName = QStringLiteral("管理员");
}

TempFolderRedirect::TempFolderRedirect(const QString &folder) : m_old(qgetenv("TMPDIR"))
{
    QDir().mkpath(folder);
    qputenv("TMPDIR", folder.toLocal8Bit());
}

TempFolderRedirect::~TempFolderRedirect()
{
    // qgetenv gives an empty array for an unset variable, so an empty saved value is put back by
    // unsetting.
    if (m_old.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", m_old);
}

// With Price and 2 the decimals become quantity 5, price 2, tax price 7 and amount 8, so a price
// shown with 5 decimals was read as a quantity. None leaves all four at 5 to 8.
void SetDecimalsApartFor(DecimalKind kind, int decimals)
{
    ResetGlobalSettings();
    g_iQtyDecimals = 5;
    g_iPriceDecimals = 6;
    g_iTaxPriceDecimals = 7;
    g_iAmountDecimals = 8;
    switch (kind) {
    case DecimalKind::Quantity: g_iQtyDecimals = decimals; break;
    case DecimalKind::Price: g_iPriceDecimals = decimals; break;
    case DecimalKind::TaxPrice: g_iTaxPriceDecimals = decimals; break;
    case DecimalKind::Amount: g_iAmountDecimals = decimals; break;
    case DecimalKind::None: break;
    }
}

void ClearCoreHandlers()
{
    SetProgramEndHandler(nullptr);
    SetOperatorLoginRunner(nullptr);
    SetStartPeriodDialogRunner(nullptr);
    SetServerSettingsDialogRunner(nullptr);
}

} // namespace apptest
