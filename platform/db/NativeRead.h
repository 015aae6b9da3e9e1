// A long read of one statement's rows, forward only, straight from the database library:
// the file database's statement stepped in place, the server's result taken whole in text
// form. Qt's drivers turn every value of every row into a variant first, which on a read of
// a hundred thousand lines costs more than the database's own work; a reader that takes a
// few columns a row as text or numbers goes without. Values are bound in order ("?") as the
// connection binds them: texts, numbers, nulls.
//
// A series of statements reads as one run of rows, each statement's after the one before;
// the server is sent the next statement as soon as the rows of one are in hand, so that it
// runs it while the caller takes those rows. Until the last row is read (or the reader is
// gone) the connection runs nothing else, unless every row is in hand (rowsInHand()).
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <future>
#include <memory>
#include <vector>

#include "Database.h"

class TNativeRead {
public:
    // Runs the statement; throws mv::DbError as the connection's statements do.
    TNativeRead(mv::Connection &conn, const QString &sql, const QVariantList &values = {});
    struct Statement {
        QString sql;
        QVariantList values;
    };
    // The statements' rows one after the other; none: no rows.
    TNativeRead(mv::Connection &conn, const QList<Statement> &statements);
    ~TNativeRead();
    TNativeRead(const TNativeRead &) = delete;
    TNativeRead &operator=(const TNativeRead &) = delete;

    // The next row; false after the last. Throws mv::DbError.
    bool next();
    // The next row of the statement being read; false after its last, without taking the rows
    // of the statement after it (next() goes on to those).
    bool nextInStatement();
    // Whether every row is in hand (the server's, of the last statement): the connection is
    // free for other statements from here on, and the rows may be read on another thread.
    bool rowsInHand() const;
    // A column of the current row: its text (empty for null), its number (0 for null or a
    // text that is none), and whether it is null.
    QString text(int column) const;
    double real(int column) const;
    long long integer(int column) const;
    bool isNull(int column) const;
    // The value as the connection's own reads give it (QSqlQuery::value): null as an invalid
    // variant; on the file database by the stored value's kind (whole number, double, text,
    // bytes), on the server by the column's type (whole numbers, floating and numeric as
    // double, a truth value; anything else as text).
    QVariant value(int column) const;
    // A column of the current row as the library holds it: its bytes last until the next row.
    mv::NativeValue native(int column) const;
    // The number of columns of the statement's rows (of the statement being read).
    int columns() const;
    // The statement whose row the read stands on, by its place in the series (0 for the first).
    int statement() const;
    // The current row's part of a stamp (mv::RowsStamp::rowPart) over its first width columns.
    QByteArray stampPart(int width) const;
    // The row's place in its table as mv::rowPlace reads it, as a number that orders the
    // places as the database does (the file database's row number; the server's page and
    // line on it); 0 for null.
    long long place(int column) const;

    struct Source;

private:
    friend class TNativeRows;
    friend class TReadAhead;
    std::unique_ptr<Source> m_source;
};

// The statements of a series after the one its read stands at the end of, taken in hand on a
// thread of their own while the caller goes on with what it read: the server runs each while
// the caller works, instead of after it. That thread touches the database library alone;
// until it has every statement's rows, the connection's own statements (and its transaction's
// end) wait for it. The caller reads the rows where the reads it would make are those very
// statements, each statement's as soon as they are in hand; else they are let go.
class TReadAhead {
public:
    // read: a series standing after the last row of a statement (nextInStatement() false).
    // Nothing is taken ahead where nothing follows, nor on the file database, whose statements
    // run as their rows are read.
    TReadAhead(mv::Connection &conn, std::unique_ptr<TNativeRead> read);
    ~TReadAhead();
    TReadAhead(const TReadAhead &) = delete;
    TReadAhead &operator=(const TReadAhead &) = delete;

    // The statements taken ahead, in order.
    QList<TNativeRead::Statement> statements() const;
    // Where statements are those taken ahead, text and values alike: the read, standing before
    // the first row of the first of them, its statement() counted from it, its next() waiting
    // for a statement's rows where they are not yet in hand; else nothing, and the rows are
    // let go. Once only. A failure of the server's in them is thrown by the read's next(), as
    // a read's own.
    std::unique_ptr<TNativeRead> take(const QList<TNativeRead::Statement> &statements);
    // Whether statements are those taken ahead and every one's rows are in hand without a
    // failure, waiting until they are: the read take() gives then reads them without the
    // connection, and may read them on another thread while the connection runs other
    // statements. Nothing else may use this meanwhile.
    bool takenWhole(const QList<TNativeRead::Statement> &statements) const;

private:
    bool same(const QList<TNativeRead::Statement> &statements) const;
    std::unique_ptr<TNativeRead> m_read;
};

// Rows read whole and kept as the database library gave them: each value's type with its
// number or its text's UTF-8 bytes, without a variant or a QString a value. A save reads a
// stored bill of thousands of lines so, and compares, stamps and takes back from it.
class TNativeRows {
public:
    explicit TNativeRows(int width = 0) : m_width(width) {}
    // Room for about rows rows, where the caller knows how many are coming: a read of
    // thousands otherwise moves what it has kept to more room, fresh memory each time, as
    // it goes.
    void reserve(qsizetype rows);
    // Keeps the row the read stands on (its first width columns).
    void append(const TNativeRead &read);
    qsizetype size() const { return m_width ? qsizetype(m_cells.size()) / m_width : 0; }
    bool isEmpty() const { return m_cells.empty(); }
    int width() const { return m_width; }

    mv::NativeValue at(qsizetype row, int column) const;
    int type(qsizetype row, int column) const { return cell(row, column).type; }
    bool isNull(qsizetype row, int column) const { return cell(row, column).type == QMetaType::UnknownType; }
    // The value as TNativeRead::value gave it, and what that variant's toString() and
    // toDouble() give.
    QVariant value(qsizetype row, int column) const { return mv::variantOf(at(row, column)); }
    QString text(qsizetype row, int column) const;
    double real(qsizetype row, int column) const;
    // The row's part of a stamp (mv::RowsStamp::rowPart).
    QByteArray stampPart(qsizetype row) const;
    // Puts the rows in the order of the column's whole numbers, rows of one number in the order
    // they stand; false, nothing moved, where a value of the column is no whole number. Rows
    // mostly come in that order already, and are then left as they are.
    bool sortByWholeNumber(int column);

private:
    struct Cell {
        int type = 0;
        int size = 0; // of a text's bytes
        union {
            long long integer;
            double real;
            qsizetype offset; // of a text's bytes in m_texts
        };
    };
    const Cell &cell(qsizetype row, int column) const { return m_cells[std::size_t(row * m_width + column)]; }
    // Keeps a value: a text's or bytes' bytes copied after the others.
    Cell keep(const mv::NativeValue &v);
    int m_width = 0;
    qsizetype m_expected = 0; // the rows reserve() was told of
    std::vector<Cell> m_cells;
    std::vector<char> m_texts;
};
