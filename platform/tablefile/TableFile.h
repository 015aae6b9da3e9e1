// Table files: the rows of a query or table saved to a file and read back exactly.
//
// Used wherever tables travel as files: the seed bill layouts of a new database, period
// backup and restore, print-scheme export and import, and the exchange packages.
// The format is written down in TableFile.cpp.
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSqlQuery;

namespace mv {

class Connection;

// Column types as the file keeps them.
enum class ColumnType : quint8 { Text = 1, Integer = 2, Float = 3, Blob = 4, Bool = 5 };

struct TableColumn {
    QString name;
    ColumnType type = ColumnType::Text;
};

// A table read from a file: columns, then rows in the order they were saved.
// A null value is an invalid (null) QVariant.
struct TableData {
    QList<TableColumn> columns;
    QList<QVariantList> rows;
    int columnIndex(const QString &name) const;   // without regard to case; -1 if missing
};

// Saves every row of the query (executed, positioned before its first row) to path,
// replacing a file of that name. Returns false with a message on failure; a half-written
// file never replaces an old one.
bool saveTableFile(QSqlQuery &query, const QString &path, QString *error = nullptr);
bool saveTableFile(const TableData &data, const QString &path, QString *error = nullptr);
// Saves "select * from table" on the connection.
bool saveTable(Connection &conn, const QString &table, const QString &path,
               QString *error = nullptr);

// Reads a table file whole. A damaged or foreign file is refused: false, a message, and
// data left empty.
bool readTableFile(const QString &path, TableData &data, QString *error = nullptr);

// Inserts the rows into an existing table, matching columns by name (without regard to
// case); file columns the table lacks are skipped. All rows or none: runs in one
// transaction of its own, or inside the caller's when one is open.
bool insertTableRows(Connection &conn, const QString &table, const TableData &data,
                     QString *error = nullptr);

// What a live column takes in place of a null: an empty text in a text column, 0 in a
// number column; an invalid QVariant (the column stays null) for any other type.
QVariant fillForNull(QMetaType type);

// Deletes every row of the table, then inserts the rows: the table's columns in their order,
// each from the file's column of the same name (without regard to case), a null filled by
// fillForNull(). A live column without a file column of its name fails while it stands
// among the first as many columns as the file has; the columns after them are new ones the
// file never had and keep their default. Every value is bound. Runs inside the caller's
// transaction; throws DbError.
void replaceTableRows(Connection &conn, const QString &table, const TableData &data);

} // namespace mv
