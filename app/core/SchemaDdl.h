// Table definitions written once and turned into the statements of either database kind.
//
// A definition lists its columns as "name type [null] [default value]" separated by ";",
// with the types of the original schema: varchar(n), int, float, image (mv::columnDefinition
// turns each into the kind's). Key and index names may hold "{P}", which stands for the
// period code (or other infix) of a per-period table.
#pragma once

#include "Database.h"

#include <QString>
#include <QStringList>
#include <span>

namespace schema {

struct IndexDef {
    const char *name = nullptr;
    const char *columns = nullptr;
};

struct TableDef {
    const char *name; // table name, or the suffix ("_Clrk") of a per-period table
    const char *columns;
    const char *keyName; // nullptr: no primary key
    const char *keyColumns;
    IndexDef indexes[4];
};

// The column names of a definition, in order.
QStringList columnNames(const TableDef &def);
// The width n of a column "varchar(n)" of the definition (its name compared without regard to
// case); 0 for a column of another type or none of that name.
int textWidth(const TableDef &def, const QString &column);
// The width of the column of the first definition whose name is table (case aside); 0 as above.
int textWidth(std::span<const TableDef *const> defs, const QString &table, const QString &column);
// "create table" and "create index" statements for the table under the given name, with
// "{P}" of key and index names replaced by infix.
QStringList createStatements(const TableDef &def, const QString &tableName, const QString &infix, mv::DbKind kind);
// Runs those statements; the first failure throws mv::DbError.
void createTable(mv::Connection &conn, const TableDef &def, const QString &tableName, const QString &infix = QString());

} // namespace schema
