// A received package is outside input: the peer may run another version of the program, and a
// package can be made or changed by hand. Before a load writes anything, every table file it
// will read is read whole and held to the rules the program keeps for what a user types:
//
// - a figure (a column the receiver keeps as a number) is a number as a typed figure is one
//   (ReadTypedFigure): finite, no text that is no figure, and within what a figure holds
//   (fewer than sixteen digits before the point; a whole number where the column is one);
// - a code (store room, position, material, batch, department, supplier) and a bill number are
//   trimmed as a typed one is, and a code takes the spelling the receiver already stores it in
//   (the database compares codes without regard to case or trailing blanks, and the totals are
//   summed by the stored text), else the spelling the package first gives it;
// - a date of a line or a daily total is a real date YYYYMMDD, and where the load replaces the
//   rows of the package's dates (in-store and out-store lines, daily totals) one of those dates.
//
// A file that breaks a rule refuses the whole package, naming the file, the row and the column.
// A file brought to form is written again where it lay, so that every reader of the load reads
// the rows in that form.
#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace mv {
class Connection;
}

class TReceivedForm {
public:
    TReceivedForm(mv::Connection &conn, const QString &startDate, const QString &endDate);

    // The refusal of a package whose range is not two real dates, the first not after the second.
    static std::optional<QString> rangeRefusal(const QString &startDate, const QString &endDate);

    // Checks the file of the receiver's period table (suffix as "clrk") and brings it to form:
    // the refusal's words, or none. fileName is the name the index gives it. Throws mv::DbError
    // where the receiver's codes cannot be read.
    std::optional<QString> bringToForm(const QString &path, const QString &fileName, const QString &period, const QString &suffix);

private:
    // The spelling of a code that the receiver keeps in the column of its period's table (a
    // suffix, "_ckda"; none: the code as it is) for the code's compared key.
    QString spelling(const QString &period, const char *table, const char *column, const QString &code);

    mv::Connection &m_conn;
    QString m_start, m_end;
    // Of each period and kind of code: the spelling of each compared key.
    QHash<QString, QHash<QString, QString>> m_spellings;
};
