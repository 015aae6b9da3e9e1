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

struct TSchemaUpgradeResult {
    bool ok = false;
    QString version; // SJKBBH after the run
    // What the window says of a failed run: the database layer's words for what it
    // recognises (a full disk, a file that cannot be written, the server gone, ...), else
    // g_sUpgradeFailed.
    QString message;
    QString error; // the database's message of a failed run, for the log
};

// Progress over the periods: position and maximum.
using TUpgradeProgress = std::function<void(int position, int maximum)>;

// Runs every step above dataVersion (read once by the caller when the window showed).
TSchemaUpgradeResult RunSchemaUpgrade(mv::Connection &conn, const QString &dataVersion, const TUpgradeProgress &progress = {});
