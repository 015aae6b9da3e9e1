// A count sheet in memory: one TInventoryRecord per counted line, in sheet order. The entry
// and browse windows fill it from the grid or from the period's "_clpd" rows; the sheet
// store (fun_InventorySheet) saves and loads it.
#pragma once

#include "cls_BillRecords.h"

#include <QString>

struct TInventoryRecord {
    QString f_clbm;    // material
    QString f_clmc;    // its name
    QString f_clhh;    // article number
    QString f_clcd;    // origin
    QString f_ggxh;    // size and model
    double f_clsl = 0; // tax rate in percent
    QString f_jldw1;   // first unit
    QString f_jldw2;
    double f_dwbl2 = 0; // first units per second unit, 0 without one
    QString f_jldw3;
    double f_dwbl3 = 0;
    QString f_cltm;  // barcode
    QString f_djh;   // sheet number
    int f_dnxh = 0;  // line number
    QString f_pdrq;  // count date "YYYYMMDD"
    QString f_lrrq;  // entry date, written as the count date
    QString f_zdrbm; // maker
    QString f_czymc; // maker's name
    QString f_ckbm;  // store room
    QString f_ckmc;
    QString f_cwbm;    // store position
    int f_dwxh = 0;    // 1, 2 or 3: the unit typed in; 0 for a line loaded from "_clpd" (first unit)
    QString f_jldw;    // name of the chosen unit, set when saved
    double f_sl = 0;   // counted quantity in the chosen unit
    double f_bzsl = 0; // the same in the first unit
    double f_dj = 0;   // price per chosen unit while edited; per first unit once saved or loaded
    double f_je = 0;   // amount
    double f_zhjj = 0; // last purchase price
    double f_bzdj = 0; // price per first unit
    QString f_pc;      // batch
    QString f_scrq;    // production date of the batch
    int f_bzq = 0;     // shelf life in days
    QString f_bz;      // remark

    // First units per unit of the line's choice (1 for the first unit and for loaded lines).
    double UnitRatio() const
    {
        if (f_dwxh == 2)
            return f_dwbl2;
        if (f_dwxh == 3)
            return f_dwbl3;
        return 1;
    }
    QString UnitName() const
    {
        if (f_dwxh == 2)
            return f_jldw2;
        if (f_dwxh == 3)
            return f_jldw3;
        return f_jldw1;
    }
};

using TInventoryRecords = TBillRecords<TInventoryRecord>;
