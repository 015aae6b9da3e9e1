// The small dialog in which a bill form asks for a purchase-order number. Enter in the
// number edit closes it with OK, Esc there with Cancel; the button beside the edit picks a
// live number of the table g_sBillTableSuffix names. The caller may set the caption and
// Label1, and reads EdtDjh after OK.
#pragma once

#include "frm_BillNumberDialog.h"

class TfrmSelectIndent : public TOneNumberDialog {
public:
    explicit TfrmSelectIndent(QWidget *Owner = nullptr);

    QLineEdit *EdtDjh = nullptr;

    void EdtDjhKeyDown(int &Key, Qt::KeyboardModifiers) { CloseByKey(Key); }
};
