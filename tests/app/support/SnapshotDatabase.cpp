/*
 * Prepares a throwaway company database and the program's globals so that windows can be shown and
 * drawn to image files. The folder class creates the files and database objects, and the derived
 * class adds parameters, operator and work area. Callers check ok() first, because a failed open
 * skips the remaining setup.
 */
#include "SnapshotDatabase.h"

#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

TSnapshotFolder::TSnapshotFolder(const QString &period, const QString &company, const QString &startDate)
{
    QDir::setCurrent(m_dir.path());
    qputenv("MORVANE_REGISTRY", m_dir.filePath(QStringLiteral("Morvane.reg")).toLocal8Bit());
    QDir().mkpath(QStringLiteral("database"));
    m_dm = std::make_unique<TDM>();
    m_ok = m_dm->g_conn.openFile(m_dir.filePath(QStringLiteral("database/QuarnCL.db")));
    if (!m_ok)
        return;
    g_sCurPeriod = period;
    g_sCompanyName = company;
    g_sStartDate = startDate;
    CreateDatabaseObjects(m_dm->g_conn);
}

// Members go in reverse order, so the data module is destroyed before its temporary folder is
// removed.
TSnapshotFolder::~TSnapshotFolder() = default;

TSnapshotDatabase::TSnapshotDatabase(const QString &company, int clientWidth, int clientHeight)
    : TSnapshotFolder(QStringLiteral("202301"), company, QStringLiteral("20230101"))
{
    if (!ok())
        return;
    g_sDBName = QStringLiteral("QuarnCL");
    LoadSysParams(MainConnection());
    // Assigned again after LoadSysParams, so the period holds whatever was loaded.
    g_sCurPeriod = QStringLiteral("202301");
    g_sOperatorCode = QStringLiteral("ADMIN");
    g_sOperatorName = QStringLiteral("管理员");
    g_iClientWidth = clientWidth;
    g_iClientHeight = clientHeight;
}

void SettleWindows()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

bool SaveWindowPicture(QWidget *window, const QString &file)
{
    QEventLoop loop;
    bool saved = false;
    // Queued before exec(), which returns only after the grab, so the captured locals are still
    // alive.
    QTimer::singleShot(300, &loop, [&] {
        saved = window->grab().save(file);
        loop.quit();
    });
    loop.exec();
    return saved;
}
