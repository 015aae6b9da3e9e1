// The material stock ledger without windows: the work table of one run (an opening row per
// period, then the in-store, out-store, profit, loss, move-in and move-out rows of the live
// lines), and the grid filled from it with the running balance, the totals row and the
// drill-down keys. Every chosen code and typed text is bound; the work table is a TEMP
// table of the run's transaction, which is always rolled back.
#pragma once

#include "fun_LedgerBase.h"

#include <functional>

namespace stats {

struct TGoodsLedgerConditions {
    QStringList materialCodes;     // an empty code stands for all materials
    QStringList periods;           // earliest first
    QString storeCode;             // prefix; the operator's own store room as the frame says
    QString positionCode;          // prefix; empty: every position
    bool allDetails = false;       // "所有明细": every line of all materials
    bool costWithTax = false;      // g_bCostWithTax
};

// The work table's rows ordered by date and kind (fields f_rq, f_djh, f_flag, f_zy, f_zjsl,
// f_zjje, f_jssl, f_jsje, f_jysl, f_jyje). currentCode is the material whose size and model
// the print shows: left as it was for all materials with all details. No period: no rows.
// isLeaf tells a leaf material from a class (IsLeafMaterial). Throws mv::DbError.
TStatRows BuildGoodsLedgerRows(mv::Connection &conn, const TGoodsLedgerConditions &conditions, const QString &workBase,
                               QString &currentCode, const std::function<bool(const QString &)> &isLeaf);

// The grid of the rows: year is characters 1-4 of the first period's start date.
TLedgerGrid FillGoodsLedgerGrid(const TStatRows &rows, const QString &year, bool negativePrice);

// The caption of the bill query a row of the kind opens (kinds 1 to 6); empty for others.
QString GoodsLedgerQueryCaption(int kind);

// The size and model of a leaf material of the current archive; empty for a class or none.
QString GetLeafSpecification(mv::Connection &conn, const QString &currentPeriod, const QString &code);

// The material before (forward false) or after the code in the archive's code order, as
// {code, name}; empty when there is none. Classes and leaves alike.
QStringList StepMaterial(mv::Connection &conn, const QString &currentPeriod, const QString &code, bool forward);

} // namespace stats
