// The small dialog in which the order, invoice, receipt and payment windows ask for the
// number of a stored bill to change: "商品订货单单号" with "订货单单号：" until the caller names
// its own bill. It is the order-number dialog of the bill windows under this name: Enter
// closes it with OK, Esc with Cancel, and the button beside the edit picks a live number of
// the table g_sBillTableSuffix names (for orders only those not yet taken, newest first).
#pragma once

#include "frm_SelectIndent.h"

class TFrmInputIndentBillNo : public TfrmSelectIndent {
public:
    explicit TFrmInputIndentBillNo(QWidget *Owner = nullptr);

    QLineEdit *edtddh = nullptr; // the number
};

// Asks for a number with the caller's caption and label ("采购订单", "采购单号：") over the
// table suffix; false when cancelled, else the trimmed number.
bool AskStoredBillNumber(QWidget *owner, const QString &caption, const QString &label, const QString &tableSuffix, QString *number);
