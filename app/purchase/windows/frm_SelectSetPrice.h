// The kit dialog of the order entry "选择套件": the kit's code (Enter looks it up into the
// window's kit data set and shows code and name), its name and the number of kits (Enter
// closes with OK). It is the in-store kit dialog under the order window's names.
#pragma once

#include "frm_InputSetPiece.h"

class TfrmSelectSetPrice : public TfrmInputSetPiece {
public:
    TfrmSelectSetPrice(QWidget *Owner, TDataSet *KitData, double *KitCount);

    QLineEdit *edttcBm = nullptr; // "套件编码："
    QLineEdit *edttcMc = nullptr; // "套件名称："
    QLineEdit *Edttcsl = nullptr; // "套件数量："
};

// Runs the dialog over the window's kit data set; true on OK, with the number of kits (0 when
// the count is empty or no number).
bool AskKit(QWidget *owner, TDataSet *kitData, double *kits);
