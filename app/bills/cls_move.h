// Move bills in memory: one TmoveStoreRecord per line, moved out of the source store room
// and position (yc) into the target (yr).
#pragma once

#include "cls_BillRecords.h"

#include <QString>

struct TmoveStoreRecord : TBillLine {
    QString f_ykrq; // bill date "YYYYMMDD"
    int f_dnxh = 0; // line number as stored
    QString f_yrckmc;
    QString f_yrck; // target store room
    QString f_ycckmc;
    QString f_ycck; // source store room
    QString f_yrcw; // target position
    QString f_yccw; // source position
    double f_je = 0;
    double f_kcsl = 0; // on hand at the source when the quantity was entered (the cell's hint and Enter check)
    double f_ysl = 0;  // standard quantity when the bill was loaded for change
};

using TmoveStoreRecords = TBillRecords<TmoveStoreRecord>;
