/*
 * Copies the material part of a bill line from one of two sources, a material record or a row of a
 * kit. Both routines set the same fields of the line, so a field added to one belongs in the other
 * too.
 */
#include "fun_BillLineFill.h"

#include "cls_BillRecords.h"
#include "cls_LinkUnit.h"
#include "dmd_DataModule.h"

void FillLineFromMaterialInfo(TBillLine &line, const TCailiaoInfo &m)
{
    // Goes with f_jldw taken from unit 1 below; the unit number and the unit name have to change
    // together.
    line.f_dwxh = 1;
    line.f_clbm = m.f_clbm;
    line.f_clmc = m.f_clmc;
    line.f_jldw = m.f_jldw1;
    line.f_clsl = m.f_clsl;
    line.f_clhh = m.f_clhh;
    line.f_cltm = m.f_cltm;
    line.f_clcd = m.f_clcd;
    line.f_ggxh = m.f_GgXh;
    line.f_jldw1 = m.f_jldw1;
    line.f_jldw2 = m.f_Jldw2;
    line.f_jldw3 = m.f_Jldw3;
    line.f_dwbl2 = m.f_dwbl2;
    line.f_dwbl3 = m.f_dwbl3;
}

void FillLineFromKitRow(TBillLine &line, const TDataSet &row)
{
    // Columns are read by name from the row the caller has moved to; a null value becomes empty
    // text or 0.
    auto text = [&row](const char *f) { return row.value(QString::fromLatin1(f)).toString(); };
    auto real = [&row](const char *f) { return row.value(QString::fromLatin1(f)).toDouble(); };
    line.f_dwxh = 1;
    line.f_clbm = text("f_clbm");
    line.f_clmc = text("f_clmc");
    line.f_jldw = text("f_jldw1");
    line.f_clsl = real("f_clsl");
    line.f_clhh = text("f_clhh");
    line.f_cltm = text("f_cltm");
    line.f_clcd = text("f_clcd");
    line.f_ggxh = text("f_ggxh");
    line.f_jldw1 = text("f_jldw1");
    line.f_jldw2 = text("f_jldw2");
    line.f_jldw3 = text("f_jldw3");
    line.f_dwbl2 = real("f_dwbl2");
    line.f_dwbl3 = real("f_dwbl3");
}
