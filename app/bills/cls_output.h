// Out-store bills (requisitions) in memory: one ToutStoreRecord per line, the header values
// repeated in every line.
#pragma once

#include "cls_BillRecords.h"

#include <QString>

struct ToutStoreRecord : TBillLine {
    QString f_ckrq; // bill date "YYYYMMDD"
    QString f_bmbm; // department
    QString f_bmmc;
    QString f_xmbm; // project
    QString f_xmmc;
    double f_jhcb = 0;
    int f_cklxbm = 0; // out-store type
    QString f_cklxmc;
    QString f_ckbm; // store room
    QString f_ckmc;
    QString f_cwbm;    // position
    double f_cb = 0;   // cost amount
    double f_kcsl = 0; // on hand in the store room when the quantity was entered (the cell's hint and Enter check)
    double f_ysl = 0;  // standard quantity when the bill was loaded for change
    QString f_clybm;   // material clerk
    QString f_clymc;
    // Not stored: where prices may be typed, the line whose price is the user's (typed, or
    // stored with the bill called up), as KeptPriceKey gives it; empty while the price is the
    // cost proposed. A new quantity leaves such a price as it stands.
    QString priceKeptFor;
};

using ToutStoreRecords = TBillRecords<ToutStoreRecord>;
