// A received package is outside input: the peer may run another version of the program, and a
// package can be made or changed by hand. Its table files are read once, whole, and before a
// load writes anything every row is held to the rules the program keeps for what a user types
// and for what a branch may send:
//
// - a figure (a column the receiver keeps as a number) is a number as a typed figure is one
//   (ReadTypedFigure): finite, no text that is no figure, and within what a figure holds
//   (fewer than sixteen digits before the point; a whole number where the column is one); in a
//   line table, which the load writes as they come, it is never empty where every line holds one;
// - a code (store room, position, material, batch, department, supplier) and a bill number are
//   trimmed as a typed one is, and a code takes the one spelling the receiver stores it in
//   anywhere (an archive, a totals or a line table of any period: the database compares codes
//   without regard to case or trailing blanks, and the totals are summed by the stored text),
//   else the spelling the package first gives it in any of its files;
// - an archive holds each code once;
// - a date of a line or a daily total is a real date YYYYMMDD inside its table's period, and
//   where the load replaces the rows of the package's dates (in-store and out-store lines,
//   daily totals) one of those dates;
// - a line, move, profit-and-loss line or stock totals row belongs to the sending store room
//   (a move: one of its two sides): the load replaces only what its sender owns.
//
// A row that breaks a rule refuses the whole package, naming the file, the row and the column.
#pragma once

#include "TableFile.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace mv {
class Connection;
class TextCase;
} // namespace mv

// One table file of a package as the index names it, read whole.
struct TReceivedTable {
    QString period;
    QString suffix; // lower case, without "_"
    QString table;  // "tb" + period + "_" + suffix
    QString file;   // the name as the index spells it
    mv::TableData data;
};

class TReceivedForm {
public:
    // store: the sending store room, whose rows the load replaces.
    TReceivedForm(mv::Connection &conn, const QString &startDate, const QString &endDate, const QString &store);

    // The refusal of a package whose range is not two real dates, the first not after the second.
    static std::optional<QString> rangeRefusal(const QString &startDate, const QString &endDate);

    // Checks every table (each of one of the receiver's periods) and brings its rows to form in
    // place: the refusal's words, or none. Throws mv::DbError where the receiver's codes or
    // periods cannot be read.
    std::optional<QString> bringToForm(QList<TReceivedTable> &tables);

    // The store rooms every line and stock totals row of the tables belongs to (a move to either
    // of its sides), each as the package first spells it; empty where the tables hold no such
    // row or no store room owns them all.
    static QStringList owners(const QList<TReceivedTable> &tables, const mv::TextCase &textCase);

    // Whether the rows of the table (suffix as "clrk") belong to a store room.
    static bool isOwnedTable(const QString &suffix);
    // The condition, in SQL on the table's own columns, of the rows of such a table that belong
    // to the store room (a move: either side), compared as the database compares codes; its
    // values are added to values.
    static QString ownedBy(const QString &suffix, const QString &store, QVariantList &values);

private:
    std::optional<QString> checkTable(TReceivedTable &t, QList<QVariantList> &rows);
    void lookUpSpellings();

    mv::Connection &m_conn;
    QString m_start, m_end, m_storeKey, m_store;
    QHash<QString, std::pair<QString, QString>> m_periodDates; // period -> first and last day
    // Of each kind of code: the spelling of each compared key, the receiver's where it stores
    // one, else the package's first.
    QHash<int, QHash<QString, QString>> m_spellings;
};
