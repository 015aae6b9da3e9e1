// The stamp of rows a save has just inserted into a table of the file database, worked out
// from the values it bound rather than read back. On a bill of thousands of lines reading
// every row back costs about a quarter of the save; where the file database stores each value
// as it was bound, the values in hand are what a read would give, to the bit.
//
// The file database converts a value by its column's declared type (a number into a text
// column, a text that looks like a number into a numeric one), fills columns left out of the
// statement from their defaults, and a trigger may write the rows again. The plan is made only
// where none of that can happen: every value is of its column's own kind (a text in a text
// column, a double or a whole number in a floating column, a whole number in an integer
// column) or null, the columns left out have no default and no key, and the table has no
// trigger. Otherwise, and on the server, there is none and the rows are read back.
#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

namespace mv {

class Connection;

class WrittenRows {
public:
    // The plan for rows of these columns just inserted into table with TBulkStatement (each
    // value bound as it binds it); nothing where a read could give anything else.
    static std::optional<WrittenRows> plan(Connection &conn, const QString &table, const QStringList &columns,
                                           const QList<QVariantList> &rows);
    qsizetype size() const { return m_rows.size(); }
    // The row's part of a stamp (RowsStamp::rowPart) as a read of every column of the table,
    // in its order, gives it.
    QByteArray rowPart(qsizetype row) const;

private:
    // The kinds of column a value can be stored in as bound.
    enum class Affinity : char { Text, Real, Integer, Other };
    static Affinity affinityOf(const QString &declared);
    static bool storedAsBound(const QVariant &value, Affinity affinity);
    std::vector<int> m_source;          // for each column of the table, the bound column, or -1 (null)
    std::vector<Affinity> m_affinities; // for each bound column
    QList<QVariantList> m_rows;
};

} // namespace mv
