// The data sets: a statement's rows read once and kept, walked forward and back and read by
// field name, on whatever connection they are handed; and the table list of a connection.
// Services use them on the connection they are given; the program's own connection is
// declared apart (dmd_DataModule.h), where only the windows and the program's start reach it.
#pragma once

#include "Database.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>

class QSqlQuery;

// The rows a data set read, kept compact and never changed once read: each value as its type
// and eight bytes, and each text once per column however many rows hold it, so a row of thirty
// columns takes a few hundred bytes rather than a QVariant a value. A grid that shows the rows
// holds the same store instead of a copy of them.
class TRowStore {
public:
    explicit TRowStore(const QStringList &fields);
    ~TRowStore();
    TRowStore(const TRowStore &) = delete;
    TRowStore &operator=(const TRowStore &) = delete;

    const QStringList &fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    int rowCount() const { return m_rows; }
    // The value as it was appended (its type kept); invalid for a null or out of range.
    QVariant value(int row, int column) const;
    QVariantList row(int row) const;

    // Appends a row of fieldCount() values (a null: an invalid or null QVariant).
    void append(const QVariantList &values);
    // Appends the current row of the query.
    void appendFrom(const QSqlQuery &query);
    // Drops what only appending needs.
    void finish();

private:
    // Opens the next row (a new chunk where the last is full); its first cell.
    qsizetype beginRow();
    void put(qsizetype cell, const QVariant &v);
    static constexpr int kChunkRows = 1024;
    struct Chunk;
    QStringList m_fields;
    QList<Chunk *> m_chunks;
    int m_rows = 0;
    QList<QString> m_texts;
    QList<QHash<QString, quint32>> m_textIndex; // per column, while appending
    QList<QVariant> m_others;                   // values of any other type
};

// A read-only data set: runs one query on a connection and holds its rows, so it can be
// walked forward and back, counted and read by field name, as the program's windows and
// routines expect of a static cursor.
class TDataSet {
public:
    explicit TDataSet(mv::Connection *conn = nullptr);

    void setConnection(mv::Connection *conn) { m_conn = conn; }
    mv::Connection *connection() const { return m_conn; }

    // Runs the statement with its bound values, reading its rows forward only into the
    // store, and moves to the first row. Throws mv::DbError on failure (the data set is then
    // closed).
    void open(const QString &sql, const QVariantList &values = {});
    void close();
    // Takes rows read elsewhere (a search whose work tables are gone by now) as if a
    // statement had given them; the data set is then open on the first row.
    void assign(const QStringList &fields, const QList<QVariantList> &rows, const QString &sql = QString());
    // The rows as value lists (made on each call).
    QList<QVariantList> rows() const;
    // The rows as they are kept; shared with whoever holds them, also after the data set
    // is opened again.
    std::shared_ptr<const TRowStore> store() const { return m_store; }
    bool active() const { return m_active; }
    QString commandText() const { return m_sql; }

    bool isEmpty() const { return recordCount() == 0; }
    int recordCount() const { return m_store ? m_store->rowCount() : 0; }
    bool eof() const { return m_row >= recordCount(); }
    bool bof() const { return m_row <= 0; }
    int recNo() const { return m_row; } // 0-based; equals recordCount() at eof
    void first() { m_row = 0; }
    void last() { m_row = recordCount() == 0 ? 0 : recordCount() - 1; }
    void next()
    {
        if (m_row < recordCount())
            ++m_row;
    }
    void prior()
    {
        if (m_row > 0)
            --m_row;
    }

    QStringList fieldNames() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    // Field position by name without regard to case; -1 when there is none.
    int fieldIndex(const QString &name) const;
    // The value of the current row: null (invalid) when there is no current row or the value
    // is null. An unknown field name throws mv::DbError, as a misspelt name is a bug.
    QVariant value(const QString &field) const;
    QVariant value(int index) const;
    // The same as text: empty for null and for no current row.
    QString text(const QString &field) const;
    QString text(int index) const;

private:
    mv::Connection *m_conn;
    QString m_sql;
    QStringList m_fields;
    std::shared_ptr<TRowStore> m_store;
    int m_row = 0;
    bool m_active = false;
};

// The names of the user tables and views of the connection's database, system tables left
// out, ordered by name without regard to case (the server database reports them in lower
// case). Empty when the connection is not open.
QStringList GetTableNames(mv::Connection &conn);
