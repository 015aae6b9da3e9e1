// In-store bills in memory: one TInStoreRecord per line, the header values repeated in every
// line. Purchase orders and purchase invoices are held in the same records.
#pragma once

#include "cls_BillRecords.h"

#include <QString>

struct TInStoreRecord {
    QString f_rkrq;          // in-store date "YYYYMMDD" (invoices: the invoice date)
    QString f_ddrq;          // order date (purchase orders)
    QString f_dhrq;          // arrival date (purchase orders)
    QString f_bmbm;          // department
    QString f_bmmc;
    QString f_gysbm;         // supplier
    QString f_gysmc;
    QString f_gyslx;
    QString f_khh;
    QString f_zh;
    QString f_sh;
    QString f_dz;
    QString f_dh;
    QString f_clbm;          // material
    QString f_clmc;
    QString f_clhh;
    QString f_cltm;
    QString f_clcd;
    QString f_ggxh;
    QString f_jldw1;
    QString f_jldw2;
    QString f_jldw3;
    double f_dwbl2 = 0;
    double f_dwbl3 = 0;
    double f_clsl = 0;       // tax rate in percent
    double f_jhcb = 0;
    int f_rklxbm = 0;        // in-store type
    QString f_rklxmc;
    QString f_djh;           // bill number
    QString f_ckbm;          // store room
    QString f_ckmc;
    QString f_cwbm;          // position
    QString f_jldw;          // unit of f_sl
    QString f_pc;            // batch
    double f_bzsl = 0;       // standard quantity
    double f_sl = 0;         // quantity in f_jldw
    double f_dj = 0;         // price without tax per f_jldw
    double f_hsdj = 0;
    double f_je = 0;         // amount without tax
    double f_hsje = 0;
    double f_sj = 0;         // tax
    QString f_scrq;          // production date
    int f_bzq = 0;           // shelf life
    QString f_bz;            // remark
    QString f_zdrbm;         // maker
    QString f_czymc;
    QString f_ywybm;         // material man
    QString f_clymc;
    QString f_scbz = QStringLiteral("0");
    double f_zhjj = 0;       // price per standard unit
    int f_dwxh = 1;          // which unit f_sl is in: 1, 2 or 3
    QString f_ddh;           // purchase order the line was taken from
    QString f_qrbz;          // "1" awaiting confirmation, "0" posted
    QString f_qrrq;
    QString f_qrr;
};

using TInStoreRecords = TBillRecords<TInStoreRecord>;
