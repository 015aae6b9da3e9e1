// Period restore: the archives of the period backup put back into the live database, in
// one transaction for the whole run.
//
// A period restore takes every period of a range from "<folder>/<period>.QRC". The tables
// of the restored period are replaced; so are the shared tables when the period is the
// current one or the user asked for them ("是否环境恢复"), and the period then becomes the
// current one. A table the archive holds but the database lacks is created first. Tables
// the archive does not hold are left alone, and a member without rows empties its table, so
// what the archive holds comes back exactly. An archive written before the departments' bank
// accounts and tbzgmxmx were backed up restores as well: those tables keep their rows.
//
// The archive-only restore ("仅恢复挡案信息") copies from one archive only the master-data
// tables and the kit contents into the current period's tables of the same kinds, and the
// code-level parameters (names holding "JB") into TbSysMsg.
#pragma once

#include "Database.h"
#include "cls_DataSet.h"

#include <QString>
#include <QStringList>
#include <functional>

struct TRestoreResult {
    bool ok = false;
    QString message;          // why it failed, shown before "恢复数据失败！"; may be empty
    QString newCurrentPeriod; // the period that became the current one; empty when none
};

// Called before each manifest line is worked on, with the line; what it throws rolls the
// run back like any other failure (the window steps its gauge here).
using TRestoreStep = std::function<void(const QString &line)>;

// Creates the period table whose upper-cased name holds one of the 38 kind texts.
// False when no text matches.
bool RecreateTableBySuffix(const QString &upperName, const QString &period, mv::Connection &conn);
// Copies the values of the saved parameters whose names hold "JB" into TbSysMsg; parameters
// the live table lacks are not added.
void MergeSysMsgFromBackup(const QString &memberFile, mv::Connection &conn);

// The archives a period restore of the range reads, "<folder>/<period>.QRC" in period order;
// empty when the range is refused or an archive is missing, with the reason in *message.
QStringList RestoreArchives(const QString &folder, const QString &start, const QString &end, QString *message);
// The question asked once before a period restore replaces anything: the periods and the
// backup they come from.
QString RestoreQuestion(const QStringList &archives);
// The archive an archive-only restore reads, with its path and period taken from the file's
// own name; false, with the reason in *message, for a file that is no period archive.
bool ArchiveOnlySource(const QString &archiveFile, QString *archiveBase, QString *period, QString *message);
// The question asked before an archive-only restore: the backup and the period whose master
// data it replaces.
QString ArchiveOnlyQuestion(const QString &archiveFile, const QString &currentPeriod);

TRestoreResult RestorePeriodData(mv::Connection &conn, const QString &folder, const QString &start, const QString &end, bool environment,
                                 const QString &currentPeriod, const TRestoreStep &step = {});
TRestoreResult RestoreArchiveOnly(mv::Connection &conn, const QString &archiveFile, const QString &currentPeriod,
                                  const TRestoreStep &step = {});
