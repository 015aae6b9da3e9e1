// Profit-and-loss bills in memory: one TsyStoreRecord per line. A surplus line carries
// non-negative quantities and amount, a loss line non-positive ones.
#pragma once

#include "cls_BillRecords.h"

#include <QString>

// Directions as the entry window shows them.
extern const QString g_sSurplusText; // "溢余"
extern const QString g_sLossText;    // "损耗"

struct TsyStoreRecord : TBillLine {
    QString f_syrq; // bill date "YYYYMMDD"
    int f_sylx = 0; // 0 盘点损溢, 1 进货损溢, 2 加工损溢, 3 其它损溢, 9 自动转损溢
    int f_dnxh = 0; // line number as stored
    QString f_ckbm;
    QString f_ckmc;
    QString f_cwbm;
    double f_je = 0;   // signed
    double f_kcsl = 0; // on hand in the line unit, the entry window's hint
    QString f_syfx;    // direction, g_sSurplusText or g_sLossText
};

using TsyStoreRecords = TBillRecords<TsyStoreRecord>;

// True when the line posts as a surplus: by the sign of its standard quantity, and of its
// amount when the quantity is 0. Posting and reversal both decide by it, from the values
// the line table keeps.
bool IsSurplusLine(double standardQuantity, double amount);
