// What each bill line table does to the stock: one entry for each side of a line and each
// pair of the totals it reaches. The re-post sums the live lines of an entry into its pair;
// a change of lines that is no bill's own save (a received package replacing a store room's
// lines) works out from the same entries what each row it removes or brings did to the stock.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

struct TStockLineKind {
    // Which of a table's live rows an entry counts.
    enum Rows {
        Every,
        Posted,  // not awaiting confirmation (f_qrbz other than "1", or null): an in-store line
                 // awaiting it never reached the totals
        Loss,    // f_sl below zero: a loss, stored below zero
        Surplus, // f_sl above zero
    };

    QString suffix; // the line table ("_clrk")
    QString dateColumn;
    QString storeColumn, positionColumn;
    QString quantityColumn, amountColumn;
    // +1 where the row's figures are given to the stock of its side, -1 where they are taken.
    int gives;
    Rows rows;
    // The pair of the totals ("rk": f_rksl and f_rkje) and the sign its figures take the row's
    // with: a loss stored below zero is a positive figure of its pair.
    QString pair;
    int pairSign;
    // The re-post's gauge after the day, day batch, period and period batch steps (0: unchanged).
    int gauge[4];

    // The column whose value tells whether a row counts (Rows), or empty.
    QString stateColumn() const;
    // The condition of the rows that count, in SQL on the table's own columns; empty for every row.
    QString condition() const;
    // Whether a row whose state column holds state (stateColumn()) counts.
    bool counts(const QVariant &state) const;
};

// Every entry, in the order the re-post takes them.
const QList<TStockLineKind> &StockLineKinds();
// The entries of one line table (suffix with or without its "_", any case).
QList<TStockLineKind> StockLineKindsOf(const QString &suffix);
// Whether the table's lines reach the stock.
bool IsStockLineTable(const QString &suffix);
// The columns the entries of the table read: the dates, sides, figures and states, each once.
QStringList StockLineColumns(const QString &suffix);

// The opening stock's lines ("_clkccsh"): each gives its f_bzsl and f_je to its store room and
// position, the period's opening ("qc"). Not one of StockLineKinds(): the re-post builds the
// opening from these lines together with the previous period's closing and the stock-take's
// differences, apart from the entries it sums one by one.
const TStockLineKind &OpeningStockLineKind();
// The entries of a table whose stored lines the stock holds: StockLineKindsOf(suffix), or the
// opening stock's entry for its table; none for any other table.
QList<TStockLineKind> StockHoldingKindsOf(const QString &suffix);
