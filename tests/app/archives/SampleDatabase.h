// The sample database of the archive tools that show a window to look at (the snapshots,
// the demo): a fresh file database of the period 202301 in the folder, the main data module
// on it, the administrator as operator and a work area of 1000 x 620.
#pragma once

#include "dmd_DataModule.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QDir>
#include <QString>

namespace archivetest {

// Opens the database in folder (made the current folder) on dm; false when it cannot be
// opened.
inline bool openSampleDatabase(const QString &folder)
{
    QDir::setCurrent(folder);
    qputenv("MORVANE_REGISTRY", (folder + QStringLiteral("/registry.reg")).toLocal8Bit());
    QDir().mkpath(QStringLiteral("database"));
    if (!DM->g_conn.openFile(folder + QStringLiteral("/database/QuarnCL.db")))
        return false;
    g_sCurPeriod = QStringLiteral("202301");
    g_sCompanyName = QStringLiteral("样例单位");
    g_sStartDate = QStringLiteral("20230101");
    CreateDatabaseObjects(DM->g_conn);
    LoadSysParams();
    g_sOperatorCode = QStringLiteral("ADMIN");
    g_iClientWidth = 1000;
    g_iClientHeight = 620;
    return true;
}

} // namespace archivetest
