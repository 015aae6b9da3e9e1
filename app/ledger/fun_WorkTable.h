// Period totals set from grouped rows, one set-based statement at a time.
//
// A total table is brought in line by an update that joins it, key column by key column,
// with rows computed by one grouped select (sums over the daily totals, closing balances of
// the period before, the sums of a period's bills). Only rows whose key the select yields
// change; no row is read into the program.
//
// The file database computes those rows into the work table "Temptable", a TEMP table of
// the connection: no other desktop sees it, a rolled-back transaction takes it back, and it
// is dropped (if it exists) before each use. The server database updates from the select
// as a derived table in the same statement. Both run UPDATE … FROM.
//
// Rows copied between the tables of two periods name their columns: a period upgraded from
// an older release holds the same columns in another order, and "select *" would pour them
// into the wrong places.
//
// Every statement runs through the database layer's step seam (mv::runStep), so a test
// watching the maintenance sees them. The ledger writes the totals of whole periods with
// these; elsewhere they serve other tables only (source_habits_tests refuses a totals table
// handed to them outside the ledger).
#pragma once

#include "Database.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The name of the per-connection work table.
extern const QString g_sWorkTable;

// One update of a table from computed rows.
struct TUpdateFrom {
    QString table;                              // the table updated
    QString alias;                              // its alias in the statement
    QString workAlias;                          // the computed rows' alias
    QStringList keys;                           // key columns, named alike on both sides
    QList<QPair<QString, QString>> assignments; // column of the table := column of the rows
};

// Drops the work table when it exists.
void DropWorkTable(mv::Connection &conn);
// Fills a new work table with the rows of the select (the old one dropped first).
void FillWorkTable(mv::Connection &conn, const QString &select, const QVariantList &values = {});
// The update statement with its rows taken from source (a table name, or a select in
// parentheses).
QString UpdateFromStatement(const TUpdateFrom &update, const QString &source);
// Updates the table from the work table.
void UpdateFromWorkTable(mv::Connection &conn, const TUpdateFrom &update);
// Inserts into the table the rows of source (a table name, the work table among them) whose
// key the table lacks; each column named takes its expression over the source row, alias
// "c" (keys as "c.<key>", others as a constant or "c.<column>").
void InsertMissingKeys(mv::Connection &conn, const QString &table, const QString &source, const QStringList &keys,
                       const QList<QPair<QString, QString>> &columns);
// Updates the table from the rows of the select, in the form of the connection's kind.
void UpdateFromSelect(mv::Connection &conn, const TUpdateFrom &update, const QString &select, const QVariantList &values = {});

// The columns both tables have, in the target's order (names compared without regard to case).
QStringList SharedColumns(mv::Connection &conn, const QString &target, const QString &source);

// "insert into target(cols) select cols from source [where condition]" over the shared
// columns, the condition's values bound.
void CopyTableRows(mv::Connection &conn, const QString &source, const QString &target, const QString &condition = QString(),
                   const QVariantList &values = {});
// The rows of source that meet the condition copied into target as CopyTableRows copies
// them, then deleted from source.
void MoveTableRows(mv::Connection &conn, const QString &source, const QString &target, const QString &condition,
                   const QVariantList &values);
