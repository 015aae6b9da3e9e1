#include "CoreTestSupport.h"

#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QDir>

namespace coretest {

void CoreDbTest::SetUp()
{
    mvtest::DatabaseTest::SetUp();
    if (HasFatalFailure() || IsSkipped())
        return;
    ResetGlobalSettings();
    // The seed archive is unpacked into the temporary folder: one of its own per test.
    m_oldTmp = qgetenv("TMPDIR");
    QDir().mkpath(path(QStringLiteral("tmp")));
    qputenv("TMPDIR", path(QStringLiteral("tmp")).toLocal8Bit());
    SetProgramEndHandler([this](bool atOnce) { programEnds.append(atOnce); });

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

void CoreDbTest::TearDown()
{
    m_dm.reset();
    SetProgramEndHandler(nullptr);
    SetOperatorLoginRunner(nullptr);
    SetStartPeriodDialogRunner(nullptr);
    SetServerSettingsDialogRunner(nullptr);
    ResetGlobalSettings();
    if (m_oldTmp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", m_oldTmp);
    mvtest::DatabaseTest::TearDown();
}

QVariant CoreDbTest::value(const QString &sql, const QVariantList &values)
{
    return main().scalar(sql, values);
}

QString CoreDbTest::text(const QString &sql, const QVariantList &values)
{
    return value(sql, values).toString();
}

int CoreDbTest::count(const QString &sql, const QVariantList &values)
{
    return value(sql, values).toInt();
}

void CoreDbTest::createNewDatabase(const QString &period)
{
    g_sCurPeriod = period;
    g_sCompanyName = QStringLiteral("测试单位");
    g_sStartDate = QStringLiteral("20230105");
    CreateDatabaseObjects(main());
}

} // namespace coretest
