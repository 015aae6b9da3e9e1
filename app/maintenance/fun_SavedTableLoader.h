// The saved table loader: the rows of one table file put into one live table in place of
// the rows it had. The period restore and the print-scheme import call it inside their
// own transaction; it opens none, shows nothing and throws mv::DbError on every failure,
// so the caller rolls back.
//
// Columns are matched by name. The live table's columns are walked in order; each takes the
// saved column of its name, and a null there gets an empty text (text columns) or 0 (number
// columns). A live column without a saved column of its name is an error while it stands
// among the first as many columns as the file has; columns beyond them are new ones the
// saved table never had and keep their default. A file with more columns than the live
// table is an error. Every value is bound; blobs and identity keys go in with their row, and
// on the server database an identity sequence is moved past the largest key afterwards.
#pragma once

#include "Database.h"
#include "TableFile.h"
#include "cls_DataSet.h"

#include <QString>

// The live table of that name, spelt as the database lists it, found without regard to
// case; empty when there is none or the name is not a plain table name.
QString LiveTableName(const QString &table, mv::Connection &conn);

// Replaces every row of the live table by the saved rows; saved without rows empties it.
void RestoreTableRows(const QString &table, const mv::TableData &saved, mv::Connection &conn);
// Reads the table file and restores its rows into the table.
void RestoreSavedTable(const QString &table, const QString &memberFile, mv::Connection &conn);
