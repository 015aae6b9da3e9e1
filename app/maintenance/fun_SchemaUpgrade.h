// The upgrade of a database written by an older release to the program's schema.
//
// The database records its release in the parameter SJKBBH. Every step whose release is
// higher than that runs, in release order, each ending by writing its release to SJKBBH.
// The steps run in three transaction groups: 8.1.1 to 8.1.18 together, 8.1.19 alone and
// 8.1.20 alone; a failure rolls back its own group only, so the database stays at the last
// complete group and the next start offers the upgrade again from there.
#pragma once

#include "Database.h"

#include <QString>
#include <QStringList>
#include <functional>

// The period codes of TbXtJzq, in the order the database gives them.
QStringList LoadPeriodList(mv::Connection &conn);

// Remarks of the table widened to 200 characters, not null; nothing when the table or its
// f_bz is missing.
void WidenRemarkColumn(mv::Connection &conn, const QString &table);

// Fills the missing tax amounts of the period's in-store lines: amount x tax rate / 100,
// to two decimals, in one statement.
void FixInStoreTaxAmounts(mv::Connection &conn, const QString &period);

// The releases of the steps, in the order they run.
QStringList SchemaUpgradeReleases();

extern const QString g_sUpgradeFailed; // "升级失败！"
// Said by a run that found nothing to do: the database already has the program's version.
extern const QString g_sSchemaAlreadyCurrent; // "数据库已是最新版本，不需要升级！"

struct TSchemaUpgradeResult {
    bool ok = false; // also when nothing was due (message then g_sSchemaAlreadyCurrent)
    QString version; // SJKBBH after the run
    // What the window says of a failed run: the database layer's words for what it
    // recognises (a full disk, a file that cannot be written, the server gone, ...), else
    // g_sUpgradeFailed.
    QString message;
    QString error; // the database's message of a failed run, for the log
};

// Progress over the periods: position and maximum.
using TUpgradeProgress = std::function<void(int position, int maximum)>;

// Runs every step above dataVersion (read once by the caller when the window showed), or
// above the stored SJKBBH when another desktop has upgraded the database further since; a
// database already at the last release is left as it is, and the run says so.
TSchemaUpgradeResult RunSchemaUpgrade(mv::Connection &conn, const QString &dataVersion, const TUpgradeProgress &progress = {});
