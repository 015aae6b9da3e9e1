// What every statistics search shares, without windows.
//
// A search takes the conditions a window saved, builds one statement with bound values and
// returns the rows, fully read. Searches that need scratch tables make them as TEMP tables of
// the connection (TStatWorkTables), which go when the search ends, so no work table outlives
// a search on either database kind. The two kinds get one code path:
// TStatSql writes the few fragments that differ (the days between dates) and uses the
// forms both understand everywhere else (coalesce, case, "||").
//
// Condition texts are never SQL text: a text condition is a prefix match bound as a pattern
// in which "%", "_" and "\" stand for themselves, and a "'" finds what it says.
#pragma once

#include "Database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>

namespace stats {

// One condition of a dialog: its check box and its text.
struct TStatCondition {
    bool checked = false;
    QString text;
    // Counts only when ticked and not empty.
    bool inForce() const { return checked && !text.isEmpty(); }
};

// A statement and its bound values, in the order of their marks.
struct TStatStatement {
    QString sql;
    QVariantList values;
};

// The rows of a search, read in full.
struct TStatRows {
    QStringList fields;
    QList<QVariantList> rows;
    // The workbase of the search's scratch tables (empty when it made none): tests check that
    // none of them is left.
    QString workBase;

    int field(const QString &name) const; // -1 when absent (case ignored)
    QVariant value(int row, const QString &name) const;
    double number(int row, const QString &name) const;
    QString text(int row, const QString &name) const;
    // Keeps the rows for which keep() is true.
    void filter(const std::function<bool(const TStatRows &, int row)> &keep);
};

// Runs the statement and reads every row. Throws mv::DbError.
TStatRows ReadRows(mv::Connection &conn, const TStatStatement &statement);

// The fragments of one database kind.
class TStatSql {
public:
    explicit TStatSql(mv::DbKind kind) : m_kind(kind) {}
    mv::DbKind kind() const { return m_kind; }

    // sum(x) that gives 0 instead of null over no rows or null values.
    static QString NullSum(const QString &x);
    // " and column like ?" with a prefix pattern of the text appended to values.
    QString PrefixLike(const QString &column, const QString &text, QVariantList &values) const;
    // The same with "%text%".
    QString ContainsLike(const QString &column, const QString &text, QVariantList &values) const;
    // The date "YYYYMMDD" held in a text column as the day number the date arithmetic below
    // counts in (Julian day on the file database, a date on the server).
    QString DayValue(const QString &yyyymmdd) const;
    // A bound "yyyy-mm-dd" text as that day value (the mark is "?").
    QString BoundDayValue() const;
    // The day value plus n days as "YYYY-MM-DD".
    QString DayText(const QString &dayValue, const QString &days) const;
    // The number of days from the second day value to the first (a whole number).
    QString DaysBetween(const QString &laterDay, const QString &earlierDay) const;

private:
    mv::DbKind m_kind;
};

// The store-room condition every stock search applies: the operator's own store room when
// UseOperatorStoreFilter says so (g_sOperatorStore), else the condition's code; always a
// prefix match.
QString StoreRoomFilter(const TStatSql &sql, const QString &column, const TStatCondition &store, QVariantList &values);

// The conditions in force, each a prefix match of its column, in the order given.
struct TPrefixCondition {
    QString column;
    const TStatCondition *condition;
};
QString PrefixConditions(const TStatSql &sql, const QList<TPrefixCondition> &conditions, QVariantList &values);
// The store-room name in force: a prefix match of the name column and, again, the operator's
// store room on the code column.
QString StoreNameFilter(const TStatSql &sql, const QString &nameColumn, const QString &codeColumn, const TStatCondition &name,
                        QVariantList &values);

// The periods of TbXtJzq whose span overlaps the range ("YYYYMMDD"), earliest first on both
// kinds (the first one gives the opening stock); empty when none does.
QStringList PeriodsInRange(mv::Connection &conn, const QString &beginDate, const QString &endDate);

// The base name of a search's work tables: "temp" + operator code + "YYYYMMDDHHMMSS", with
// anything in the operator code that is not a letter or digit made "_" (it becomes part
// of a table name).
QString MakeWorkBase(const QString &operatorCode, const QString &stamp);
// The same for the logged operator and now (the server's clock with a server database).
QString NewWorkBase(mv::Connection &conn);

// A work table that could not be made or filled (the windows tell it apart from a failed
// result query).
class TStatFillError : public mv::DbError {
public:
    using mv::DbError::DbError;
    // The failure of the statement that made or filled the table, its kind kept.
    explicit TStatFillError(const mv::DbError &failure) : mv::DbError(failure) {}
};

// The scratch tables of one search: TEMP tables of the connection, removed when the object
// goes, whatever happened. On the server (and inside a transaction the caller holds) they are
// made in a transaction that the object rolls back. On the file database they are made and
// dropped outside any transaction: a transaction there, even one that keeps nothing, would
// take the file's write lock at its start and keep every other program's save waiting for
// the whole search; outside one, each statement holds the file only while it reads.
class TStatWorkTables {
public:
    TStatWorkTables(mv::Connection &conn, const QString &workBase); // throws mv::DbError
    ~TStatWorkTables();
    TStatWorkTables(const TStatWorkTables &) = delete;
    TStatWorkTables &operator=(const TStatWorkTables &) = delete;

    QString base() const { return m_base; }
    // Creates base + suffix with the column list; returns the table's name. Throws
    // TStatFillError.
    QString Create(const QString &suffix, const QString &columns);
    // An index of the table on the columns, for the lookups a search makes in it.
    void Index(const QString &table, const QString &columns);

private:
    mv::Connection &m_conn;
    QString m_base;
    std::optional<mv::Transaction> m_transaction;
    QStringList m_made; // the tables made outside a transaction, dropped at the end
};

} // namespace stats
