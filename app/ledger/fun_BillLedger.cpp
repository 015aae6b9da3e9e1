#include "fun_BillLedger.h"

#include "Database.h"
#include "fun_StockPosting.h"

#include <QSqlQuery>
#include <algorithm>

qint64 BillLockKey(mv::DbKind kind, const QString &period, const QString &suffix, const QString &number)
{
    // FNV-1a over the UTF-8 of the three parts: the same key on every desktop and release.
    const QByteArray text = (period + QChar(0x1f) + suffix + QChar(0x1f) + mv::compareKey(number, kind)).toUtf8();
    quint64 h = 14695981039346656037ULL;
    for (char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    return static_cast<qint64>(h);
}

void LockBills(mv::Connection &conn, const QString &period, const QString &suffix, const QStringList &numbers)
{
    if (!conn.inTransaction())
        throw mv::DbError(QStringLiteral("bill lock outside a transaction"));
    QList<qint64> keys;
    for (const QString &number : numbers)
        keys.append(BillLockKey(conn.kind(), period, suffix, number));
    conn.lockKeys(keys);
}

void LockBill(mv::Connection &conn, const QString &period, const QString &suffix, const QString &number)
{
    LockBills(conn, period, suffix, {number});
}

bool ReverseBillRows(mv::Connection &conn, TStockPoster &poster, const QString &sql, const QString &number,
                     const std::function<void(const QSqlQuery &row)> &queue)
{
    // Read as the rows come: queue only queues, nothing else runs on the connection meanwhile.
    QSqlQuery q = conn.prepared(sql);
    conn.execPrepared(q, {number});
    bool any = false;
    while (q.next()) {
        any = true;
        queue(q);
    }
    poster.Flush();
    return any;
}
