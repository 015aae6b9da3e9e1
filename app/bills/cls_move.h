// Move bills in memory: one TmoveStoreRecord per line, moved out of the source store room
// and position (yc) into the target (yr).
#pragma once

#include "cls_BillRecords.h"

#include <QString>

struct TmoveStoreRecord {
    QString f_ykrq;          // bill date "YYYYMMDD"
    QString f_clbm;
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
    double f_zhjj = 0;
    QString f_djh;
    int f_dnxh = 0;          // line number as stored
    QString f_yrckmc;
    QString f_yrck;          // target store room
    QString f_ycckmc;
    QString f_ycck;          // source store room
    QString f_yrcw;          // target position
    QString f_yccw;          // source position
    QString f_jldw;
    QString f_pc;            // batch, the same on both sides
    double f_bzsl = 0;
    double f_sl = 0;
    double f_dj = 0;
    double f_hsdj = 0;
    double f_je = 0;
    double f_hsje = 0;
    double f_sj = 0;
    double f_kcsl = 0;       // on hand at the source when the quantity was entered
    double f_ysl = 0;        // standard quantity when the bill was loaded for change
    QString f_bz;
    QString f_zdrbm;
    QString f_czymc;
    QString f_scbz = QStringLiteral("0");
    int f_dwxh = 1;
};

using TmoveStoreRecords = TBillRecords<TmoveStoreRecord>;
