// Period backup: one archive per period, "<period>.QRC" in the chosen folder, holding a
// manifest "<period>.Txt" and one table file per saved table: the period's tables of the 38
// backed-up kinds (the departments' bank accounts among them), TbXtJzq cut off at the period,
// TbSysMsg naming the period as the current one, and the 25 tables every period shares
// (tbzgmxmx among them). The live database is only read.
#pragma once

#include "Database.h"
#include "cls_DataSet.h"

#include <QString>
#include <QStringList>
#include <functional>

// The manifest's first line.
extern const QString kBackupManifestHeader; // "Quarn数据备份"
// The 38 kinds of period table a backup keeps, in the order they are compared.
extern const QStringList g_slBackupPeriodKinds;

// One of the 25 shared tables (name upper-cased).
bool IsSharedBackupTable(const QString &upperName);
// "TB" + period + "_" + one of the 38 kinds, without regard to case.
bool IsBackupPeriodTable(const QString &name, const QString &period);

// Checks a period range and lists its codes, start to end, months running 1 to 12. Empty
// when the range is refused, and then message holds why ("输入的终止期不对，请检查！",
// "输入的起始期不对，请检查！", "起始业务期大于终止业务期！\n请重新选择！"); badEnd tells
// which box is at fault for the first two.
QStringList BuildBackupPeriodList(const QString &start, const QString &end, QString *message, bool *badEnd = nullptr);
// TbXtJzq has the period.
bool PeriodExists(const QString &period, mv::Connection &conn);

// Writes the manifest and the members of one period into the folder, a staging folder in the
// temporary folder (a file not written there is told by the temporary folder). Throws
// mv::DbError.
void StageBackupPeriod(mv::Connection &conn, const QString &period, const QStringList &tableNames, const QString &folder,
                       const std::function<void()> &step = {});

struct TBackupResult {
    int code = 2;        // 0 at least one period backed up, 1 every overwrite declined, 2 failed
    QString message;     // shown when not empty (a refusal or why it failed)
    QStringList written; // the periods whose archives were written
};

// Asked for a period whose archive exists: true to overwrite it.
using TOverwriteQuestion = std::function<bool(const QString &period)>;
// One step per listed table of a period: position and maximum.
using TBackupProgress = std::function<void(int position, int maximum)>;

// Backs up the periods start to end into the folder. A period is counted only once its
// archive is written; a failure stops the run, and archives of earlier periods remain.
TBackupResult BackupPeriodData(mv::Connection &conn, const QString &folder, const QString &start, const QString &end,
                               const TOverwriteQuestion &overwrite, const TBackupProgress &progress = {});
