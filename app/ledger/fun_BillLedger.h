// What every change of a stored bill goes through besides the poster: the bill lock, taken
// before anything of the bill is read, and the take-back of its live lines from the totals.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class TNativeRows;
class TStockPoster;
namespace mv {
class Connection;
enum class DbKind;
} // namespace mv

// The bill lock: taken before the first read of a stored bill by everything that changes it
// (save over it, delete, confirm) and by a save under a new number, held until the
// transaction ends. It is keyed by period, bill kind (the line table's suffix, "_clrk") and
// the number as the database compares it, and it outlives the bill's rows: a second desktop
// changing, deleting or confirming the same bill waits, then reads what the first left, so
// nothing is taken back or posted twice and two spellings of one number ("R0001", "r0001")
// never both become live bills. On the server it is a transaction-scoped advisory lock; the
// file database lets one transaction write at a time (each begins with the write lock), so
// there the lock is already held. Throws DbError outside a transaction.
void LockBill(mv::Connection &conn, const QString &period, const QString &suffix, const QString &number);
// The locks of several numbers (a change that moves a bill to another number), always taken
// in the same order, so that two desktops never wait for each other.
void LockBills(mv::Connection &conn, const QString &period, const QString &suffix, const QStringList &numbers);
// The advisory lock's key: a stable 64-bit hash of the period, kind and compared number.
qint64 BillLockKey(const mv::TextCase &textCase, const QString &period, const QString &suffix, const QString &number);

// The stock lock: taken by a save that checks stock on hand (out-store and move bills) after
// its bill locks and before it reads the stock again, held until the transaction ends. It is
// keyed by period, store room, material and batch (empty where stock is not kept by batch), as
// the database compares them, so two desktops taking the last stock of one material check it
// one after the other, each seeing what the other saved. All the keys of a save are taken in
// one call, in one order, so two bills of the same materials never wait for each other. As
// with the bill lock, the file database already holds its write lock. Throws DbError outside
// a transaction.
struct TStockLockKey {
    QString store;
    QString material;
    QString batch;
};
void LockStocks(mv::Connection &conn, const QString &period, const QList<TStockLockKey> &stocks);
qint64 StockLockKey(const mv::TextCase &textCase, const QString &period, const QString &store, const QString &material,
                    const QString &batch);

// The operator lock: taken by a save that writes rows naming the operator who made them
// (f_zdrbm, f_zdr), before it writes them, and held until the transaction ends. On the server
// each operator's row of the period's operator table is read with a key share lock: saves of
// one operator's bills do not wait for each other, while a delete of the operator, which
// takes the row for update before it looks for the operator's bills, either waits for the
// save and then finds its bill, or makes the save wait and leaves it no operator. The file
// database's write lock already keeps them apart. One statement for all the codes; empty
// codes are left out. Gives the codes that name no stored operator: the save refuses
// (OperatorGoneMessage) before it writes. Throws DbError outside a transaction.
QStringList LockOperators(mv::Connection &conn, const QString &period, const QStringList &codes);
// The distinct values of the operator column of rows about to be written (no column: none).
QStringList RowOperators(const QStringList &columns, const QList<QVariantList> &rows, const QString &column = QStringLiteral("f_zdrbm"));
// What such a save says: the operator who made the bill is no longer stored.
QString OperatorGoneMessage(const QString &code);

// What a change, delete or confirmation of a stored record says when the record is no longer
// as the window loaded it (mv::rowsStamp differs): another desktop deleted, confirmed or
// changed it meanwhile. Nothing is written and the window keeps what it holds.
QString StaleRecordMessage();

// One stored line as a take-back reads it: the columns it names, in that order, as text
// (empty for null) or as a number (0 for null).
class TStoredLine {
public:
    virtual ~TStoredLine() = default;
    virtual QString text(int column) const = 0;
    virtual double real(int column) const = 0;
};

// Takes a stored bill back: reads the named columns of its live rows in the table (number
// bound) in line order, straight from the database library, and hands each row to queue,
// which queues its take-back on the poster (and runs nothing on the connection while the rows
// are read), then flushes the poster (a poster deferring take-backs keeps them for the
// postings of the new lines). False when the bill has no live row.
bool ReverseBillRows(mv::Connection &conn, TStockPoster &poster, const QString &table, const QStringList &columns, const QString &number,
                     const std::function<void(const TStoredLine &row)> &queue);
// The same for live rows read already (a save reads the stored bill once, under its lock, for
// its stock check, its take-back and its comparison): rows hold every column of the table
// (tableColumns, in order) in line order; queue sees the named columns. It only hands the rows
// to queue: the save flushes its poster with the postings of the new lines, and queues the
// take-back on a thread of its own beside its reads, so nothing here touches a connection.
bool ReverseReadRows(const QStringList &tableColumns, const TNativeRows &rows, const QStringList &columns,
                     const std::function<void(const TStoredLine &row)> &queue);
