// What the load of a package does to the stock and the payables, and which bills it replaces.
//
// The load replaces stored lines by received ones, only those its sender owns: the sending
// store's in-store and out-store lines of the package's dates, and its moves (either side its
// store room) and profit-and-loss lines of each period whose table the package brings. Those lines were posted when they were saved; the received ones were posted at the
// sender only. So the ledger deletes the lines the load replaces itself, the delete handing
// back exactly the rows it removed (a bill another desktop saves meanwhile is either among them
// or stays whole), takes in the received ones, and judges the change by the one stock check (the
// current period's, as every writer's) before a received row is written. Once the rows are
// written it brings the stock totals of every key touched (by the lines, or by received totals
// rows) back to what the lines give, in that period and each one after it; the payables of the
// in-store lines are taken back and posted as the in-store save does it; the provisional rows
// (tbzgmx) of the in-store bills replaced go with them. What each line table does to the stock
// is the ledger's one table of line kinds (StockLineKinds), which the re-post sums as well.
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
struct TableData;
} // namespace mv

class TTransferLedger {
public:
    TTransferLedger(mv::Connection &conn, const QString &storeCode, const QString &startDate, const QString &endDate);

    // Deletes the receiver's rows of the period's line table (suffix "clrk", "clck", "clyk" or
    // "clsy") that the load replaces, live and deleted alike, and takes in what the live ones
    // among them did: the in-store and out-store lines of the sending store and dates, the
    // moves from or to the sending store and its profit-and-loss lines.
    void remove(const QString &period, const QString &suffix);
    // The received rows of such a table.
    void receiving(const QString &period, const QString &suffix, const mv::TableData &rows);
    // The keys of received stock totals rows (any of the four tables).
    void receivingTotals(const QString &period, const mv::TableData &rows);

    // The stock check of what the load leaves in the current period (the lines of that period
    // and of earlier ones, whose closing is its opening), under the stock locks: what the load
    // removes and brings at one stock is one change of it, so a refusal quotes the stock as it
    // stands and what the load takes of it in all ("…小于减少数量…，不能加载！"), or none.
    std::optional<QString> stockRefusal();
    // After the load has written its rows: the payables, the provisional rows of the in-store
    // bills replaced, and the stock totals of the keys touched. Throws mv::DbError.
    void post();

    // The bills the load replaced, each kind it replaced: "仓库02在20050110至20050205的单据已替换：
    // 入库单2张、出库单1张" where the package brought in-store or out-store lines (also none:
    // "…入库单0张…"), then "；仓库02在会计期间200501的单据已替换：移库单3张、损溢单1张" where it
    // replaced the store's moves or profit-and-loss lines; empty where it replaced none of them.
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
    // Of each kind ("clrk", "clck", "clyk", "clsy"): the numbers replaced, period by period;
    // present once the load replaced the kind's lines.
    QMap<QString, QSet<QString>> m_replaced;
    QSet<QString> m_wholePeriods;                    // periods whose moves or profit-and-loss lines were replaced
    QHash<QString, QSet<QString>> m_replacedInStore; // period -> in-store numbers replaced
};
