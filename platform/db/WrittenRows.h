// The stamp of rows a save has just inserted into a table, worked out from the values it bound
// rather than read back. On a bill of thousands of lines reading every row back costs about a
// quarter of the save; where the database stores each value as it was bound, the values in
// hand are what a read would give, to the bit.
//
// The file database converts a value by its column's declared type (a number into a text
// column, a text that looks like a number into a numeric one); the server converts by the
// column's type as well, cuts trailing blanks beyond a text column's length, and sends its
// doubles back as digits that give the same double only where its settings ask for enough of
// them. Either fills columns left out of the statement from their defaults, and a trigger (or,
// on the server, a rule) may write the rows again. The plan is made only where none of that can
// happen: every value is of its column's own kind (a text in a text column no longer than the
// column holds, a double or a whole number in a floating column, a whole number in an integer
// column) or null, the columns left out have no default and no key (nor, on the server, an
// identity or a generated value), the table has no trigger and no rule, and the server reads
// and writes UTF-8 and sends every double to its last bit. Otherwise there is none and the rows
// are read back.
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
    // The plan for rows of these columns just inserted into table with InsertBillRows or
    // TBulkStatement (each value bound as they bind it); nothing where a read could give
    // anything else.
    static std::optional<WrittenRows> plan(Connection &conn, const QString &table, const QStringList &columns,
                                           const QList<QVariantList> &rows);
    qsizetype size() const { return m_rows.size(); }
    // The row's part of a stamp (RowsStamp::rowPart) as a read of every column of the table,
    // in its order, gives it.
    QByteArray rowPart(qsizetype row) const;

private:
    // The kinds of column a value can be stored in as bound.
    enum class Affinity : char { Text, Real, Integer, Other };
    struct Column {
        Affinity affinity = Affinity::Other;
        int integerType = 0;   // the type a whole number is read back as (QMetaType)
        qsizetype length = -1; // the characters a text column holds, -1 for any number
    };
    static Affinity affinityOf(const QString &declared);
    static std::optional<Column> serverColumn(int typeOid, int typeModifier);
    static bool storedAsBound(const QVariant &value, const Column &column, bool file);
    // The table's columns in order, each placed (for the bound column of its name, or -1):
    // false where the plan cannot be made.
    bool placeFileColumns(Connection &conn, const QString &table, const QStringList &columns, std::vector<bool> &bound);
    bool placeServerColumns(Connection &conn, const QString &table, const QStringList &columns, std::vector<bool> &bound);
    std::vector<int> m_source;     // for each column of the table, the bound column, or -1 (null)
    std::vector<Column> m_columns; // for each bound column
    QList<QVariantList> m_rows;
    bool m_file = true;
};

} // namespace mv
