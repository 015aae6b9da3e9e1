// What the saves of the four stock bills share: the edit state they are given, their
// results, the one transaction each save runs in, and bulk writing of line rows.
//
// A save returns -1 when the bill was written and posted, -2 when the stock check refused it
// (out-store and move bills), and otherwise the step that failed: 0 the line table (taking
// an edited bill back, deleting its rows, writing the lines and what goes with them), 1 daily
// totals, 2 period totals, 3 daily batch totals, 4 period batch totals, for in-store bills
// also 5 daily payables and 6 period payables. After anything but -1 the database is as it
// was before the save, and the message for the user is in *message.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class TStockPoster;
namespace mv {
class Connection;
enum class DbKind;
}

constexpr int kBillSaved = -1;
constexpr int kBillStockRefused = -2;

// What the entry window knows of the bill it saves: whether it shows a stored bill opened
// for change, and the number that bill is stored under.
struct TBillEditState {
    bool editing = false;
    QString storedNumber;
};

// The message of a failed step: step 0 has the bill kind's own, the posting steps share theirs.
QString BillStepMessage(int step, const QString &lineTableMessage);

// Runs body in one transaction on the main connection (a transaction found open is rolled
// back first). body sets step before each step it starts; a database error rolls back and
// returns the step reached, with the step's message (or, when the bill number is taken, a
// message saying so) in *message.
// body's poster (current period) outlives the transaction, so its prepared statements are
// released after the rollback, not inside an aborted transaction.
int RunBillSave(const std::function<void(mv::Connection &, TStockPoster &, int &step)> &body, const QString &lineTableMessage,
                QString *message);

// Refuses the save when number is the number of live rows of the table, unless it is the
// stored bill being changed (whose rows the save has just removed).
void CheckBillNumberFree(mv::Connection &conn, const QString &table, const QString &number, const TBillEditState &edit);

// Deletes the live rows of the number.
void DeleteLiveBillRows(mv::Connection &conn, const QString &table, const QString &number);

// Inserts rows (one value per column each) with a few statements for many rows.
void InsertBillRows(mv::Connection &conn, const QString &table, const QStringList &columns, const QList<QVariantList> &rows);

// "材料“name”的库存数量为available 小于<word>数量quantity，不能开单！"
QString StockRefusalMessage(const QString &material, double available, double quantity, const QString &word);

// Numbers as the messages write them: up to 15 significant digits, no grouping.
QString GeneralNumberText(double value);

// The standard quantities a stored bill holds, summed by store room, material and, with
// batch accounting, batch (storeColumn names the store room column: "f_ckbm", or "f_ycck"
// for the source of a move). Keys from StockCreditKey.
QHash<QString, double> StoredBillQuantities(mv::Connection &conn, const QString &table, const QString &storeColumn,
                                            const QString &number, bool withBatch);
QString StockCreditKey(mv::DbKind kind, const QString &store, const QString &material, const QString &batch, bool withBatch);

// The connection the bill routines of this thread work on: the main connection, unless a
// TBillConnectionScope of this thread names another (a second desktop's connection in a
// test, a worker thread's own connection).
mv::Connection &BillConnection();

class TBillConnectionScope {
public:
    explicit TBillConnectionScope(mv::Connection &conn);
    ~TBillConnectionScope();
    TBillConnectionScope(const TBillConnectionScope &) = delete;
    TBillConnectionScope &operator=(const TBillConnectionScope &) = delete;

private:
    mv::Connection *m_previous;
};
