// The shape of a table as the connection's catalogue reports it (columns with type, null
// flag and default; primary key with its name; indexes), and the table changes the file
// database cannot make with ALTER TABLE: changing a column, dropping and adding a key
// constraint. On the file database these rebuild the table under its own name inside the
// caller's transaction (new table, rows copied by column name, old table dropped, new one
// renamed, indexes made again); on the server database they are plain ALTER TABLE
// statements. Names are compared without regard to case.
#pragma once

#include "Database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace mv {

// Every statement of a schema change runs through runStep, so that one seam sees them all:
// the hook is called with each statement before it runs (or with the name of a step that
// waits or runs elsewhere, through noteStep); what it throws ends the step as the
// statement's own failure would. Empty: nothing is called. The system maintenance runs its
// own statements through the same hook.
using StepHook = std::function<void(const QString &sql)>;
void setStepHook(StepHook hook);
void noteStep(const QString &what);
// Runs one statement of a step; a failure throws DbError.
void runStep(Connection &conn, const QString &sql, const QVariantList &values = {});

// A column type of the schema's form for the kind: int -> integer; float -> double (file) or
// double precision (server); image -> blob or bytea; varchar(n) unchanged.
QString columnType(const QString &type, DbKind kind);
// One column definition of the schema's form ("f_x float default 0", "f_y int null") for the
// kind, "f_x double default 0 not null"; a definition it cannot read throws DbError.
QString columnDefinition(const QString &columnText, DbKind kind);

struct TColumnShape {
    QString name;
    QString type; // as the catalogue gives it ("varchar(200)", "double precision")
    bool notNull = false;
    QString defaultText; // the default's SQL text; empty when the column has none
    // While rebuilds wait: the value the rows will have, as an expression over the table's
    // present columns; empty for the column's own value.
    QString source;
};

struct TTableShape {
    QString name;                // as the catalogue spells it
    QList<TColumnShape> columns; // in table order
    QString keyName;             // empty when the table has no primary key
    QStringList keyColumns;
    QStringList indexStatements; // "create index ..." of the indexes other than the key
    QStringList indexNames;
    // The file database's stored statement; while rebuilds wait, the statement the table will
    // be made with when only columns were added since it was read, empty when the shape
    // above makes it.
    QString createSql;

    int columnIndex(const QString &column) const;
};

// True when the table's list of columns holds the name, compared in upper case; a missing
// table has no columns. Whether a table is there: Connection::tableExists.
bool FieldExists(mv::Connection &conn, const QString &table, const QString &field);

// The table's shape; throws mv::DbError when the table does not exist.
TTableShape ReadTableShape(mv::Connection &conn, const QString &table);

// Gives the column the type and null flag of the definition ("varchar(200) not null",
// "float default 0 not null"); a default in the definition replaces the column's, none keeps
// it. The file database does not enforce lengths, so there a change of type alone is no
// change and the table is rebuilt only for the null flag or the default.
void AlterColumn(mv::Connection &conn, const QString &table, const QString &column, const QString &definition);
// Drops the named key constraint; a table without a constraint of that name fails.
void DropKeyConstraint(mv::Connection &conn, const QString &table, const QString &name);
// Adds a primary key of that name; a table that has one fails.
void AddPrimaryKey(mv::Connection &conn, const QString &table, const QString &name, const QStringList &columns);
// Drops the named key constraint and adds it again on the columns: on the file database in one
// rebuild. A table without a constraint of that name fails.
void ReplaceKeyConstraint(mv::Connection &conn, const QString &table, const QString &name, const QStringList &columns);
// Adds a column from a definition of the schema's form ("f_sj float default 0").
void AddColumn(mv::Connection &conn, const QString &table, const QString &definition);
// " update table set column=expression", of the rows where the column is null when onlyNulls;
// the expression names the table's columns. Where the table's rebuild waits, the values are
// given in the rebuild's copy: a statement on the table before the flush sees the rows as
// they were.
void UpdateColumn(mv::Connection &conn, const QString &table, const QString &column, const QString &expression, bool onlyNulls);

// While one lives, the file database's changes of a table on its connection wait: each table
// changed is rebuilt once, when flush() runs, in the shape all the changes give it, with the
// values UpdateColumn gave its rows computed in the copy and its indexes made after the rows
// are in. An added column is no ALTER TABLE (which makes the file database read every table's
// definition again) but part of the rebuild; the stored statement comes out as the ALTER
// TABLE would have left it, worked out on a scratch copy of the one table. Reading a waiting
// table's shape or columns gives what it will have. The server database has no rebuilds;
// there nothing waits. Destroyed without flush(), the waiting rebuilds are dropped, as the
// caller's transaction is rolled back.
class TDeferredRebuilds {
public:
    explicit TDeferredRebuilds(mv::Connection &conn);
    ~TDeferredRebuilds();
    void flush();
    TDeferredRebuilds(const TDeferredRebuilds &) = delete;
    TDeferredRebuilds &operator=(const TDeferredRebuilds &) = delete;

private:
    bool m_owner = false;
};

// The catalogue's names in lower case, in one statement: each table and index (on the server
// also each view) whose name matches one of the relation patterns, with an empty column; and
// each column of the tables whose names match one of the table patterns, as (table, column).
// The patterns are LIKE patterns, a backslash escaping the character after it.
QList<QPair<QString, QString>> catalogueNames(Connection &conn, const QStringList &relationPatterns, const QStringList &tablePatterns);

} // namespace mv
