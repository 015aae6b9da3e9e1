// The floors the benchmarks divide by, measured in the same run and written apart from the
// program: the same rows through the SQLite C API (one prepared multi-row INSERT of a few
// hundred rows, reused, in one transaction) or libpq (COPY in one transaction), reads as one
// plain SELECT through the C API or libpq with every value fetched, statements run as they
// stand, and compression as zlib level 1. Nothing here goes through Qt's drivers or the
// program's database layer; a benchmark's connection only tells where its database is (the
// file, or the server database on MORVANE_PG_DSN).
//
// Every floor runs warm, as the program's long-open connection does: on its connection the
// same work is done once untimed first (a write rolled back), so that neither the first look
// at the schema nor cold caches stand in a floor.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <string>
#include <utility>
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

// Rows of one table found by their key: each row holds the key's values, then the other
// columns' (none where the rows only name what a step reads or deletes).
struct KeyedRows {
    QString table;
    QStringList keys;
    QStringList columns;
    Rows rows;
};

// The change of a stored bill as the floor does it, every row worked out before any clock:
//   1. the stored bill read by its key (the number), every value fetched;
//   2. the totals rows the change touches read, one SELECT a table by their keys: the rows
//      it alters (totalsRead) and the rows the stored and new lines reach whose figures come
//      out as they were (totalsExamined), which a change knows to leave only from their
//      figures, so they are read as well;
//   3. the bill's changed rows rewritten (billGone deleted, billNew inserted) or, the other
//      way, updated in place in the columns that change (billChanged; no rows there: a new
//      bill, which only an insert writes);
//   4. every totals row the change alters brought to its final figures: deleted by its key
//      (totalsGone) and inserted whole (totalsWhole), or updated in place in its changed
//      columns (totalsChanged).
// A third way writes the rows of 3 and 4 that stay in place by where they lie (the file's
// rowid, the server's ctid), read with them in 1 and 2.
struct ChangeWork {
    KeyedRows billRead;
    std::vector<KeyedRows> totalsRead;
    std::vector<KeyedRows> totalsExamined;
    KeyedRows billGone;
    TableInsert billNew;
    KeyedRows billChanged;
    std::vector<KeyedRows> totalsGone;
    std::vector<TableInsert> totalsWhole;
    std::vector<KeyedRows> totalsChanged;
};

// The bill's steps of a change: its stored rows and the rows saved over them, of one width
// and column order; bill names the bill's rows (its key columns and their one row of values,
// the number), line the column that numbers the lines. Rows in the same place that differ
// are the changed ones; where every row changes, the bill goes by its number. No stored rows:
// a new bill, nothing read or deleted.
void setBillChange(ChangeWork &work, const QString &table, const QStringList &columns, const Rows &stored, const Rows &fresh,
                   const KeyedRows &bill, const QString &line);

// A totals table's step of a change: the rows it alters (keys first, then their final
// figures in columns). Their whole rows come from the table as it stands now, read here
// before any clock; false with *error set when a row is not there.
bool addTotalsChange(ChangeWork &work, const Target &target, const QString &table, const QStringList &keys, const QStringList &columns,
                     const Rows &changed, QString *error = nullptr);

// The totals rows of a table (their keys) that the change reads but leaves as they were.
void addTotalsExamined(ChangeWork &work, const QString &table, const QStringList &keys, const Rows &keyRows);

// One run of a change in one transaction, its writes done one way: the seconds of what every
// way does (begin, the reads, commit), of the bill's writes and of the totals' writes; fixed
// < 0 with *error set when it failed.
//   Rewrite: the changed rows deleted and inserted;
//   InPlace: updated in place by their keys;
//   ByPlace: updated by their places, which the reads give with the rows (the stored bill by
//     its number; each totals table read both by its keys and as the whole scope its keys'
//     first column names, timed apart, the faster counted; scopeFirst says which goes first).
enum class ChangeWay { Rewrite, InPlace, ByPlace };
struct ChangeTimes {
    double fixed = -1;
    double bill = 0;
    double totals = 0;
    int keyReads = 0;   // ByPlace: totals tables whose faster read was by their keys
    int scopeReads = 0; // ... and by the scope
};
ChangeTimes runChange(const Target &target, const ChangeWork &work, ChangeWay way, QString *error = nullptr, bool scopeFirst = false);

// The floor of a change run every way in the same run: step by step (the reads and commit,
// the bill's writes, the totals' writes) the fastest way's time; won, when given, receives
// each step's way (its index in ways).
double changeFloor(const std::vector<ChangeTimes> &ways, int *won = nullptr);

// The SELECTs of what a save leaves, every column: the bill's rows of its number in order,
// and every row of each totals table (name, key) in its key's order.
QStringList savedSelects(const QString &billTable, const QString &number, const QString &order,
                         const std::vector<std::pair<QString, QStringList>> &totals);

// What a save leaves: the rows of each SELECT, in order.
std::vector<Rows> readImage(const Target &target, const QStringList &selects, QString *error = nullptr);

// The floor of a change in milliseconds, runs times, each run every way, each way from the
// state before the save that restore puts back; the first run of each way checked to leave
// what the save left (saved, read by selects). Empty with *error set when a run failed or
// left other rows. won, when given, receives in a few words which way won each step, how many
// runs each.
std::vector<double> changeFloorRuns(const Target &target, const ChangeWork &work, int runs, const std::function<void()> &restore,
                                    const QStringList &selects, const std::vector<Rows> &saved, QString *error = nullptr,
                                    std::string *won = nullptr);

// What the floor of a change does, in a few words for its line.
std::string describeChange(const ChangeWork &work);

// Whether two reads hold the same rows, value by value and real numbers to the bit; where,
// when given, tells the first difference.
bool sameRows(const Rows &a, const Rows &b, QString *where = nullptr);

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
ReadResult selectAllWarm(const Target &target, const QString &sql, QString *error = nullptr);
// Several SELECTs on one connection, each warm, every value fetched; on the server each read
// the faster of two plain ways, the rows of a query and COPY (…) TO STDOUT. The seconds of
// all together.
ReadResult selectTables(const Target &target, const QStringList &sqls, QString *error = nullptr);

// Runs one SELECT and keeps its rows (the file database's values as their types, the
// server's as its text) with the names of its columns, to be put somewhere else by
// insertTables; seconds, -1 on failure.
double readRows(const Target &target, const QString &sql, Rows &rows, QStringList &columns, QString *error = nullptr);

// Runs the statements in order in one transaction; returns the seconds, -1 on failure.
// afterWarm run untimed between the warm run and the timed one, outside the transaction (on
// the server, a VACUUM of what the rolled-back warm run left dead).
double runStatements(const Target &target, const QStringList &statements, QString *error = nullptr, const QStringList &afterWarm = {});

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
