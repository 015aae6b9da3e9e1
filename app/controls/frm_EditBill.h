// The small dialog in which a bill form asks for the number of a bill to look up. Enter
// anywhere closes it with OK (also with an empty number), Esc with Cancel; the button beside
// the edit picks a live bill number of the table g_sBillTableSuffix names. The caller sets
// the caption (such as "入库单单据号"), may preset edtdjh, and reads edtdjh after OK.
#pragma once

#include "frm_BillNumberDialog.h"

class TfrmEditBill : public TOneNumberDialog {
public:
    explicit TfrmEditBill(QWidget *Owner = nullptr);

    QLineEdit *edtdjh = nullptr;

    // The form sees every key first: Enter closes with OK, Esc with Cancel.
    void FormKeyDown(int &Key, Qt::KeyboardModifiers) { CloseByKey(Key); }
};
