// In-store bills in memory: one TInStoreRecord per line, the header values repeated in every
// line. Purchase orders and purchase invoices are held in the same records.
#pragma once

#include "cls_BillRecords.h"

#include <QString>

struct TInStoreRecord : TBillLine {
    QString f_rkrq; // in-store date "YYYYMMDD" (invoices: the invoice date)
    QString f_ddrq; // order date (purchase orders)
    QString f_dhrq; // arrival date (purchase orders)
    QString f_bmbm; // department
    QString f_bmmc;
    QString f_gysbm; // supplier
    QString f_gysmc;
    QString f_gyslx;
    QString f_khh;
    QString f_zh;
    QString f_sh;
    QString f_dz;
    QString f_dh;
    double f_jhcb = 0;
    int f_rklxbm = 0; // in-store type
    QString f_rklxmc;
    QString f_ckbm; // store room
    QString f_ckmc;
    QString f_cwbm;  // position
    double f_je = 0; // amount without tax
    QString f_scrq;  // production date
    int f_bzq = 0;   // shelf life
    QString f_ywybm; // material man
    QString f_clymc;
    QString f_ddh;  // purchase order the line was taken from
    QString f_qrbz; // "1" awaiting confirmation, "0" posted
    QString f_qrrq;
    QString f_qrr;
};

using TInStoreRecords = TBillRecords<TInStoreRecord>;
