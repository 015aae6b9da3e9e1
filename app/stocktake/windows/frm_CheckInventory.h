// The stock-take check window "盘点核对处理": for a count date and store room (and a material
// prefix) the differences are rebuilt from the count sheets and the book snapshot.
#pragma once

#include "frm_StockTakeRun.h"

#include <QPointer>

class TfrmCheckInventory : public TStockTakeRunForm {
    Q_OBJECT
public:
    explicit TfrmCheckInventory(QWidget *parent = nullptr);
    void BitBtn1Click() override;
};

extern QPointer<TfrmCheckInventory> frmCheckInventory;
