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
// gone) the connection runs nothing else.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

namespace mv {
class Connection;
}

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
    // The row's place in its table as mv::rowPlace reads it, as a number that orders the
    // places as the database does (the file database's row number; the server's page and
    // line on it); 0 for null.
    long long place(int column) const;

    struct Source;

private:
    std::unique_ptr<Source> m_source;
};
