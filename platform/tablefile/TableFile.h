// Table files: the rows of a query or table saved to a file and read back exactly.
//
// Used wherever tables travel as files: the seed bill layouts of a new database, period
// backup and restore, print-scheme export and import, and the exchange packages.
// The format is written down in TableFile.cpp.
#pragma once

#include "FileFault.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <memory>

class QSqlQuery;

namespace mv {

class Connection;

// Column types as the file keeps them.
enum class ColumnType : quint8 { Text = 1, Integer = 2, Float = 3, Blob = 4, Bool = 5 };

// The type a file keeps a value or a column of the Qt type as.
ColumnType columnTypeOf(QMetaType type);

struct TableColumn {
    QString name;
    ColumnType type = ColumnType::Text;
};

// The rows of a table, kept in the file's own compact coding (a value takes as many bytes
// as in the file, plus a small index), so a table loads in memory near the size of its file
// rather than thirty-odd bytes a value. A row is decoded into a QVariantList when it is
// asked for: integers come back as qint64, texts as QString, and dates and other values
// as the text they were saved as, exactly what a saved and reread file gives.
class TableRows {
public:
    TableRows() = default;
    TableRows(std::initializer_list<QVariantList> rows);
    TableRows(const QList<QVariantList> &rows);

    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    void clear();
    void reserve(qsizetype) {}
    // Appends a row. Every row holds as many values as the first one appended; a shorter
    // row is filled with nulls, a longer one cut.
    void append(const QVariantList &row);
    QVariantList at(qsizetype index) const;
    QVariantList operator[](qsizetype index) const { return at(index); }
    // Values a row holds; -1 while there are no rows.
    int width() const { return m_width; }
    // The bytes the rows take in memory, index included.
    qsizetype memoryBytes() const;
    bool operator==(const TableRows &other) const;

    class const_iterator {
    public:
        QVariantList operator*() const;
        const_iterator &operator++();
        bool operator==(const const_iterator &o) const { return m_index == o.m_index; }
        bool operator!=(const const_iterator &o) const { return m_index != o.m_index; }

    private:
        friend class TableRows;
        const TableRows *m_rows = nullptr;
        qsizetype m_index = 0;
        qsizetype m_offset = 0;
    };
    const_iterator begin() const;
    const_iterator end() const;

private:
    friend struct TableRowsAccess; // the file reader and writer, in TableFile.cpp
    qsizetype offsetOf(qsizetype index) const;
    qsizetype skipRow(qsizetype offset) const;
    QVariantList decodeRow(qsizetype offset) const;

    static constexpr qsizetype kStride = 16; // one index entry per this many rows
    QByteArray m_bytes;                      // the values of every row, coded as in the file
    QList<qint64> m_index;                   // offset of rows 0, kStride, 2 kStride, ...
    qsizetype m_count = 0;
    int m_width = -1;
};

// A table read from a file: columns, then rows in the order they were saved.
// A null value is an invalid (null) QVariant.
struct TableData {
    QList<TableColumn> columns;
    TableRows rows;
    int columnIndex(const QString &name) const; // without regard to case; -1 if missing
};

// A table file read a row at a time: the file is checked whole when it is opened (checksum
// and every value, as readTableFile checks it) without keeping its rows, then its rows come
// one by one from a piece of the file, so a table of any size is read in the memory of that
// piece. The rows are the values readTableFile gives.
class TableFileReader {
public:
    TableFileReader();
    ~TableFileReader();
    TableFileReader(const TableFileReader &) = delete;
    TableFileReader &operator=(const TableFileReader &) = delete;

    // Opens and checks the file, then stands before its first row. A damaged or foreign file
    // is refused: false and a message.
    bool open(const QString &path, QString *error = nullptr);
    const QList<TableColumn> &columns() const { return m_columns; }
    int columnIndex(const QString &name) const; // without regard to case; -1 if missing
    qint64 rowCount() const { return m_rows; }
    bool isEmpty() const { return m_rows == 0; }
    // The next row into row; false after the last one, or when the file can no longer be
    // read as it was checked (error() then says so): cut short, or changed, which the
    // checksum over the rows read shows at the last row, before that row is handed out.
    bool next(QVariantList &row);
    // Each text value next() hands out as form gives it (a received package's texts enter
    // the program so); by default as the file holds it.
    void setTextForm(QString (*form)(QStringView)) { m_textForm = form; }
    // Stands before the first row again; false when the file can no longer be read.
    bool rewind();
    QString error() const { return m_error; }

private:
    struct Piece;
    bool fail(const QString &message, QString *error = nullptr);
    QString m_path;
    QList<TableColumn> m_columns;
    qint64 m_rows = 0;
    qint64 m_read = 0;      // rows handed out since the first
    qint64 m_rowsStart = 0; // where the first row stands in the file
    quint32 m_trailer = 0;  // the checksum the file held when it was opened
    std::unique_ptr<Piece> m_piece;
    QString m_error;
    QString (*m_textForm)(QStringView) = nullptr;
};

// Saves every row of the query (executed, positioned before its first row) to path,
// replacing a file of that name. Returns false with a message on failure; a half-written
// file never replaces an old one. A file that could not be written says why in the user's
// words (a full disk, a folder that cannot be written, ...), and *fault tells which; the
// system's own words go to the log. A read of the query's rows that breaks off throws DbError
// with its kind.
bool saveTableFile(QSqlQuery &query, const QString &path, QString *error = nullptr, FileFault *fault = nullptr);
bool saveTableFile(const TableData &data, const QString &path, QString *error = nullptr, FileFault *fault = nullptr);
// Saves "select * from table" on the connection: false with a message when the table is
// missing or the file cannot be written; a failure of the database (the select, or a read
// that breaks off) throws DbError with its kind, so the caller says why in the user's words.
bool saveTable(Connection &conn, const QString &table, const QString &path, QString *error = nullptr, FileFault *fault = nullptr);

// Reads a table file whole. A damaged or foreign file is refused: false, a message, and
// data left empty.
bool readTableFile(const QString &path, TableData &data, QString *error = nullptr);

// Inserts the rows into an existing table, matching columns by name (without regard to
// case); file columns the table lacks are skipped. All rows or none: runs in one
// transaction of its own (a failure: false and a message), or inside the caller's when one
// is open, where a failure of the database throws DbError for the caller's unit of work.
bool insertTableRows(Connection &conn, const QString &table, const TableData &data, QString *error = nullptr);
// The same with the rows of a reader, from where it stands to its last.
bool insertTableRows(Connection &conn, const QString &table, TableFileReader &reader, QString *error = nullptr);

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
