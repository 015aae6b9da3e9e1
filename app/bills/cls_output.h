// Out-store bills (requisitions) in memory: one ToutStoreRecord per line, the header values
// repeated in every line.
#pragma once

#include "cls_BillRecords.h"

#include <QString>

struct ToutStoreRecord {
    QString f_ckrq;          // bill date "YYYYMMDD"
    QString f_bmbm;          // department
    QString f_bmmc;
    QString f_xmbm;          // project
    QString f_xmmc;
    QString f_clbm;          // material
    QString f_clmc;          // named in the stock-check message
    QString f_clhh;
    QString f_cltm;
    QString f_clcd;
    QString f_ggxh;
    QString f_jldw1;
    QString f_jldw2;
    QString f_jldw3;
    double f_dwbl2 = 0;
    double f_dwbl3 = 0;
    double f_clsl = 0;
    double f_jhcb = 0;
    double f_zhjj = 0;
    int f_cklxbm = 0;        // out-store type
    QString f_cklxmc;
    QString f_djh;           // bill number
    QString f_ckbm;          // store room
    QString f_ckmc;
    QString f_cwbm;          // position
    QString f_jldw;
    QString f_pc;            // batch
    double f_bzsl = 0;       // standard quantity
    double f_sl = 0;
    double f_dj = 0;
    double f_hsdj = 0;
    double f_cb = 0;         // cost amount
    double f_hsje = 0;
    double f_sj = 0;
    double f_kcsl = 0;       // on hand in the store room when the quantity was entered
    double f_ysl = 0;        // standard quantity when the bill was loaded for change
    QString f_bz;
    QString f_zdrbm;         // maker
    QString f_czymc;
    QString f_clybm;         // material clerk
    QString f_clymc;
    QString f_scbz = QStringLiteral("0");
    int f_dwxh = 1;
};

using ToutStoreRecords = TBillRecords<ToutStoreRecord>;
