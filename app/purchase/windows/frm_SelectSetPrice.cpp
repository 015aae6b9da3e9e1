/*
 * Runs the kit dialog modally and writes the caller's count only after OK, so a cancelled dialog
 * leaves it untouched; the constructor merely gives the base dialog's own edits a second set of
 * pointers and object names.
 */
#include "frm_SelectSetPrice.h"

#include "MsgBox.h"

#include <QLineEdit>

TfrmSelectSetPrice::TfrmSelectSetPrice(QWidget *Owner, TDataSet *KitData, double *KitCount)
    : TfrmInputSetPiece(Owner, TSetPieceHost{KitData, KitCount})
{
    edttcBm = edtBm;
    edttcMc = edtMc;
    Edttcsl = EdtNumber;
    edttcBm->setObjectName(QStringLiteral("edttcBm"));
    edttcMc->setObjectName(QStringLiteral("edttcMc"));
    Edttcsl->setObjectName(QStringLiteral("Edttcsl"));
}

bool AskKit(QWidget *owner, TDataSet *kitData, double *kits)
{
    double count = 0;
    TfrmSelectSetPrice dialog(owner, kitData, &count);
    if (mv::execDialog(&dialog) != QDialog::Accepted)
        return false;
    *kits = dialog.Edttcsl->text().trimmed().toDouble();
    return true;
}
