// What the load of a package does to the stock and the payables, and which bills it replaces.
//
// The load replaces stored lines by received ones: the sending store's in-store and out-store
// lines of the package's dates, and every move and profit-and-loss line where it brings such
// tables. Those lines were posted when they were saved; the received ones were posted at the
// branch only. So the lines the load removes and those it brings are gathered before it
// writes, the change is judged by the one stock check (the current period's, as every writer's),
// and once the rows are written the ledger brings the stock totals of every key touched (by
// the lines, or by received totals rows) back to what the lines give, in that period and each
// one after it; the payables of the in-store lines are taken back and posted; the provisional
// rows (tbzgmx) of the in-store bills replaced go with them.
#pragma once

#include "fun_TouchedStock.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace mv {
class Connection;
class TableFileReader;
} // namespace mv

class TTransferLedger {
public:
    TTransferLedger(mv::Connection &conn, const QString &storeCode, const QString &startDate, const QString &endDate);

    // The receiver's rows of the period's table (suffix "clrk", "clck", "clyk" or "clsy") that
    // the load is about to delete, read now: the live ones count. The in-store and out-store
    // lines are the sending store's of the dates, the others every row of the table.
    void removing(const QString &period, const QString &suffix);
    // The rows of a received file of such a table, read from the first.
    void receiving(const QString &period, const QString &suffix, mv::TableFileReader &rows);
    // The keys of received stock totals rows (any of the four tables), read from the first.
    void receivingTotals(const QString &period, mv::TableFileReader &rows);

    // The stock check of what the load leaves in the current period (the lines of that period
    // and of earlier ones, whose closing is its opening), under the stock locks: the refusal
    // with the figures ("…，不能加载！"), or none.
    std::optional<QString> stockRefusal();
    // After the load has written its rows: the payables, the provisional rows of the in-store
    // bills replaced, and the stock totals of the keys touched. Throws mv::DbError.
    void post();

    // "仓库02在20050110至20050205的单据已替换：入库单2张、出库单1张" where the package brought
    // in-store or out-store lines (also none: "…入库单0张…"); empty otherwise.
    QString replacedWords() const;

private:
    struct Effect {
        QString period;
        QString store, position, material, batch;
        double quantity = 0; // taken from the stock (given: below zero)
        double amount = 0;
    };
    struct Payable {
        QString period, date, department, supplier;
        double value = 0;
        bool takeBack = false;
    };
    using TGet = std::function<QVariant(const QString &column)>;
    void addRow(const QString &period, const QString &suffix, bool removed, const TGet &get);
    void touch(const QString &period, const TTouchedStock &key);

    mv::Connection &m_conn;
    QString m_store, m_start, m_end;
    QList<Effect> m_effects;
    QList<Payable> m_payables;
    QList<TTouchedStock> m_touched;
    QString m_firstPeriod;
    // Of each kind ("clrk", "clck"): the numbers replaced, period by period; present once the
    // package brought lines of the kind.
    QMap<QString, QSet<QString>> m_replaced;
    QHash<QString, QSet<QString>> m_replacedInStore; // period -> in-store numbers replaced
};
