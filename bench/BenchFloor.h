// The floors the benchmarks divide by, measured in the same run and written apart from the
// program: the same rows through the SQLite C API (one prepared multi-row INSERT of a few
// hundred rows, reused, in one transaction) or libpq (COPY in one transaction), reads as one
// plain SELECT through the C API or libpq with every value fetched, statements run as they
// stand, and compression as zlib level 1. Nothing here goes through Qt's drivers or the
// program's database layer; a benchmark's connection only tells where its database is (the
// file, or the server database on MORVANE_PG_DSN).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <string>
#include <vector>

namespace mv {
class Connection;
}

namespace benchfloor {

// Where a floor runs: the file of a file database, or the libpq connection string of a
// server database.
struct Target {
    bool server = false;
    std::string file;
    std::string conninfo;
};

// The database a program connection has open.
Target targetOf(const mv::Connection &conn);

// One value of a row: null, a whole number, a real number or a text.
struct Value {
    enum Kind { Null, Integer, Real, Text } kind = Null;
    long long integer = 0;
    double real = 0;
    std::string text;
};

// Rows of one width, converted from the program's values before any clock starts.
class Rows {
public:
    void add(const QVariantList &row);
    // A row given value by value: width values make one row.
    void addValue(Value value, int width)
    {
        m_width = width;
        m_values.push_back(std::move(value));
    }
    int width() const { return m_width; }
    std::size_t count() const { return m_width ? m_values.size() / std::size_t(m_width) : 0; }
    const Value &at(std::size_t row, int column) const { return m_values[row * std::size_t(m_width) + std::size_t(column)]; }

private:
    int m_width = 0;
    std::vector<Value> m_values;
};

// Inserts the rows into table(columns) in one transaction and returns the seconds it took
// (connecting not counted); -1 with *error set when it failed. The statements of before run
// first in the same transaction (a delete of the rows being replaced).
double insertRows(const Target &target, const QString &table, const QStringList &columns, const Rows &rows, QString *error = nullptr,
                  const QStringList &before = {});

// The rows of several tables, each with the statements that go before them, in one
// transaction; seconds, or -1 with *error set.
struct TableInsert {
    QString table;
    QStringList columns;
    Rows rows;
    QStringList before;
};
double insertTables(const Target &target, const std::vector<TableInsert> &tables, QString *error = nullptr);

// Runs one SELECT and fetches every value of every row; returns the seconds it took
// (connecting not counted), -1 on failure. rows and values count what was read; bytes, when
// given, receives every value's text one after another, so that compression can run on the
// same bytes.
struct ReadResult {
    double seconds = -1;
    long long rows = 0;
    long long values = 0;
};
ReadResult selectAll(const Target &target, const QString &sql, QByteArray *bytes = nullptr, QString *error = nullptr);
// The same, the statement first run once untimed on the connection: for a read of a few rows,
// whose time a fresh connection's first look at the schema would otherwise outweigh.
ReadResult selectAllWarm(const Target &target, const QString &sql, QString *error = nullptr);

// Runs one SELECT and keeps its rows (the file database's values as their types, the
// server's as its text) with the names of its columns, to be put somewhere else by
// insertTables; seconds, -1 on failure.
double readRows(const Target &target, const QString &sql, Rows &rows, QStringList &columns, QString *error = nullptr);

// Runs the statements in order in one transaction; returns the seconds, -1 on failure.
double runStatements(const Target &target, const QStringList &statements, QString *error = nullptr);

// Opens the database and runs one statement, reading its rows: what any program's start has
// to do at least. Seconds including the opening, -1 on failure.
double openAndRun(const Target &target, const QString &sql, QString *error = nullptr);

// zlib level 1 over the bytes in memory, the whole output kept; seconds, and the packed size.
double deflateLevel1(const QByteArray &bytes, long long *packedSize = nullptr);

// The median of some figures (the middle one after sorting; of an even count the upper).
double median(std::vector<double> figures);

// A benchmark's one line with its floor: "<what>: 1.23 s against the floor (<floor what>)
// 0.45 s: ratio 2.73 (goal at most 3)". goal <= 0 leaves the goal out.
void printRatio(const char *what, double seconds, const char *floorWhat, double floorSeconds, double goal = 0);

} // namespace benchfloor
