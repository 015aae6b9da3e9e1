// The opening window of provisionally valued goods "暂估材料初始化"; see
// frm_InTransitGoodsInit.h. Its lines are numbered 1, 2, 3 … without the gaps of empty rows.
#pragma once

#include "frm_InTransitGoodsInit.h"

class TfrmValuationGoodsInit : public TfrmGoodsOpeningBill {
    Q_OBJECT
public:
    explicit TfrmValuationGoodsInit(QWidget *parent = nullptr);
    // The grid's columns.
    static QList<TColumnDef> Columns();
};

// The window while it is open.
extern QPointer<TfrmValuationGoodsInit> frmValuationGoodsInit;
