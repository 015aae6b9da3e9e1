// The statements of system maintenance: the carry-over, the carry-back and the clearing of
// old periods run their statements through RunMaintenanceStep, and the ledger its writes of
// the totals they ask for through the same seam (mv::runStep), so that one seam sees every
// step (tests make any one of them fail).
//
// The work table, the updates from computed rows and the copies of rows between the tables
// of two periods are the ledger's (fun_WorkTable), which writes the totals tables with them.
#pragma once

#include "Database.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

// Called with each statement before it runs; what it throws ends the step as the statement's
// own failure would. Empty: nothing is called. It is the database layer's step hook
// (mv::setStepHook), so the schema changes of the upgrade show their statements to it too.
using TMaintenanceStepHook = std::function<void(const QString &sql)>;
void SetMaintenanceStepHook(TMaintenanceStepHook hook);

// A step that runs through another routine (the table creators, the parameter write): the
// hook sees its name before it runs.
void NoteMaintenanceStep(const QString &what);

// Runs one statement of a maintenance step; a failure throws mv::DbError.
void RunMaintenanceStep(mv::Connection &conn, const QString &sql, const QVariantList &values = {});

// A table name as an identifier in SQL, quoted so that the name from the catalogue is taken
// exactly as it stands.
QString QuotedTableName(const QString &name);

// "drop table if exists": a table that cannot be dropped (a view of that name, a lock) is
// passed over, under a savepoint inside a transaction so that the transaction goes on.
bool DropTableQuietly(mv::Connection &conn, const QString &table);

// The user tables (and views) of the connection whose names contain the period code; the
// code must be six digits, so that an empty or damaged code never matches every table.
QStringList TablesOfPeriod(mv::Connection &conn, const QString &period);

// What the user reads of a failure of a run that only reads the database (a backup, an
// export): the database layer's words for what it recognises, the error's own words for a
// check of the run (no statement), else stepMessage. The driver's words go to the log.
QString MaintenanceFailureText(const mv::DbError &error, const QString &stepMessage);
