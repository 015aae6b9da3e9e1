// What every change of a stored bill goes through besides the poster: the bill lock, taken
// before anything of the bill is read, and the take-back of its live lines from the totals.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QSqlQuery;
class TStockPoster;
namespace mv {
class Connection;
enum class DbKind;
}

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
qint64 BillLockKey(mv::DbKind kind, const QString &period, const QString &suffix, const QString &number);

// Takes a stored bill back: runs the query of its live rows (number bound) and hands each row
// to queue, which queues its take-back on the poster (and runs nothing on the connection: the
// rows are read as they come), then flushes it (a poster deferring
// take-backs keeps them for the postings of the new lines). False when the bill has
// no live row.
bool ReverseBillRows(mv::Connection &conn, TStockPoster &poster, const QString &sql, const QString &number,
                     const std::function<void(const QSqlQuery &row)> &queue);
