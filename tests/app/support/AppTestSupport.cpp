#include "AppTestSupport.h"

#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QDir>

namespace apptest {

void ProgramDbTest::SetUp()
{
    mvtest::DatabaseTest::SetUp();
    if (HasFatalFailure() || IsSkipped())
        return;
    ResetGlobalSettings();
    BeforeOpen();
    if (HasFatalFailure())
        return;

    m_dm = std::make_unique<TDM>();
    QString error;
    if (kind() == mv::DbKind::Jet) {
        ASSERT_TRUE(DM->g_conn.openFile(databaseName(), &error)) << error.toStdString();
    } else {
        mv::ServerParams p = mv::ServerParams::fromDsn(serverDsn());
        p.database = databaseName();
        ASSERT_TRUE(DM->g_conn.openServer(p, &error)) << error.toStdString();
    }
}

void ProgramDbTest::TearDown()
{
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

int ProgramDbTest::count(const QString &sql, const QVariantList &values)
{
    return value(sql, values).toInt();
}

void ProgramDbTest::createProgramDatabase(const QString &period, const QString &startDate)
{
    g_sCurPeriod = period;
    g_sCompanyName = QStringLiteral("测试单位");
    g_sStartDate = startDate;
    CreateDatabaseObjects(main());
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
    if (m_old.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", m_old);
}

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
