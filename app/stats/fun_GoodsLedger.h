// The material stock ledger without windows: an opening line per period, then the in-store,
// out-store, profit, loss, move-in and move-out lines of the live bill lines, read in one
// ordered statement forward only, each line going straight into the grid with the running
// balance, the totals row and the drill-down keys. Every chosen code and typed text is bound.
#pragma once

#include "fun_LedgerBase.h"

#include <functional>

namespace stats {

struct TGoodsLedgerConditions {
    QStringList materialCodes; // an empty code stands for all materials
    QStringList periods;       // earliest first
    QString storeCode;         // prefix; the operator's own store room as the frame says
    QString positionCode;      // prefix; empty: every position
    bool allDetails = false;   // "所有明细": every line of all materials
    bool costWithTax = false;  // g_bCostWithTax
};

// One line of the ledger as it comes from the database: kind 0 is a period's opening (its
// number the period, its figures the opening balance), kinds 1 to 6 the movements.
struct TGoodsLedgerLine {
    QString date, number, summary;
    int kind = 0;
    double inQuantity = 0, inAmount = 0, outQuantity = 0, outAmount = 0;
    double openQuantity = 0, openAmount = 0;
};

// Reads the ledger's lines ordered by date and kind (lines of one date and kind in the order
// the lines were made: material by chosen material, period by period, then as stored),
// handing each to take as it comes. currentCode is the material whose size and model the
// print shows: left as it was for all materials with all details. No period: no lines.
// isLeaf tells a leaf material from a class (IsLeafMaterial). Throws mv::DbError.
void ReadGoodsLedgerLines(mv::Connection &conn, const TGoodsLedgerConditions &conditions, QString &currentCode,
                          const std::function<bool(const QString &)> &isLeaf, const std::function<void(const TGoodsLedgerLine &)> &take);

// The grid of the lines, filled one line at a time: year is characters 1-4 of the first
// period's start date.
class TGoodsLedgerGridFill {
public:
    TGoodsLedgerGridFill(const QString &year, bool negativePrice);
    void Add(const TGoodsLedgerLine &line);
    // The grid with its totals row (none without lines).
    TLedgerGrid Finish();

private:
    TLedgerGrid m_grid;
    TRunningBalance m_run;
    QString m_period;
    QString m_date, m_month, m_day;
    // The key of the last row: the period's, or its bill number and kind with it.
    QString m_key, m_keyNumber;
    int m_keyKind = -1;
    bool m_negativePrice;
};

// The grid of lines already read.
TLedgerGrid FillGoodsLedgerGrid(const QList<TGoodsLedgerLine> &lines, const QString &year, bool negativePrice);

// Reads the lines of the conditions straight into their grid. Throws mv::DbError.
TLedgerGrid BuildGoodsLedgerGrid(mv::Connection &conn, const TGoodsLedgerConditions &conditions, QString &currentCode,
                                 const std::function<bool(const QString &)> &isLeaf, const QString &year, bool negativePrice);

// Whether the dates of the periods' lines (with their start dates, "YYYYMMDD") lie apart, each
// period's all before the next one's; false where a line has no date or a date of another form.
bool GoodsLedgerPeriodsApart(mv::Connection &conn, const QStringList &periods, const QStringList &starts);

// The caption of the bill query a row of the kind opens (kinds 1 to 6); empty for others.
QString GoodsLedgerQueryCaption(int kind);

// The size and model of a leaf material of the current archive; empty for a class or none.
QString GetLeafSpecification(mv::Connection &conn, const QString &currentPeriod, const QString &code);

// The material before (forward false) or after the code in the archive's code order, as
// {code, name}; empty when there is none. Classes and leaves alike.
QStringList StepMaterial(mv::Connection &conn, const QString &currentPeriod, const QString &code, bool forward);

} // namespace stats
