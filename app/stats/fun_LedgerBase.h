// What the two string-grid ledgers share, without windows: the grid they fill (titles, the
// rows' cells and one drill-down key per row), the periods of a chosen range in code order,
// and the running balance that every opening row sets back to its period's own opening.
#pragma once

#include "fun_StatSearch.h"

namespace stats {

// The cells of a string-grid ledger; row 0 of the window's grid holds the titles, so data
// row r of the window is cells[r - 1] and its key keys[r - 1].
struct TLedgerGrid {
    QStringList titles;
    QList<QStringList> cells;
    QStringList keys;
    // A row of empty cells, one per title, with its key.
    QStringList &AddRow(const QString &key = QString());
};

// The periods of TbXtJzq from first to last (text comparison), earliest first. Bound.
QStringList ListLedgerPeriods(mv::Connection &conn, const QString &first, const QString &last);
// f_qsrq of the period; empty when there is none.
QString LedgerPeriodStartDate(mv::Connection &conn, const QString &period);
// The same of each period, in one statement.
QStringList LedgerPeriodStartDates(mv::Connection &conn, const QStringList &periods);

// The running figures of a ledger: the turnover totals of every row and the balance, which
// an opening row (kind 0) starts again from its own balance columns.
struct TRunningBalance {
    double inQuantity = 0, inAmount = 0, outQuantity = 0, outAmount = 0;
    double quantity = 0, amount = 0;
    void Take(int kind, double openQuantity, double openAmount, double inQ, double inA, double outQ, double outA);
};

// The three parts of a drill-down key "period.bill.caption"; complete only when none is empty.
struct TLedgerBillKey {
    QString period, number, caption;
    bool complete() const { return !period.isEmpty() && !number.isEmpty() && !caption.isEmpty(); }
};
TLedgerBillKey SplitLedgerKey(const QString &key);

// The codes of the archive (suffix "clda", "gysda") whose columns contain the typed texts
// (each pair: column, text; only pairs with a text count), in code order; empty when no text
// was typed. The texts are bound as "%text%" patterns.
QStringList SearchArchiveCodes(mv::Connection &conn, const QString &period, const QString &suffix, const QString &codeColumn,
                               const QList<QPair<QString, QString>> &criteria);

// Numbers as the chart file and the tick-off messages write them: up to 15 significant
// digits, "." as the decimal point, no grouping, no point for whole values.
QString GeneralNumberText(double value);

} // namespace stats
