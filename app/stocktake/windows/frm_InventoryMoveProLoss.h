// The adjustment window "自动调整库存损溢": the differences of a count date and store room
// (and material prefix) become automatic profit-and-loss bills of at most the typed number
// of lines, or go into the opening stock.
#pragma once

#include "frm_StockTakeRun.h"

#include <QPointer>

class QComboBox;
class QLabel;

class TfrmInventoryMoveProLoss : public TStockTakeRunForm {
    Q_OBJECT
public:
    explicit TfrmInventoryMoveProLoss(QWidget *parent = nullptr);
    QComboBox *cbboxjzfa = nullptr; // "转本期损溢", "转期初库存"
    QLineEdit *edtnumber = nullptr; // lines per bill
    QLabel *Label6 = nullptr;

    void cbboxjzfaChange();
    void BitBtn1Click() override;
};

extern QPointer<TfrmInventoryMoveProLoss> frmInventoryMoveProLoss;
