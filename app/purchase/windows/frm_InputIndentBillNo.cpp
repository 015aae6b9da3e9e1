/*
 * Turns the inherited order-number dialog into one that asks for the number of whichever bill the
 * caller names.
 */
#include "frm_InputIndentBillNo.h"

#include "MsgBox.h"
#include "fun_SearchPublic.h"
#include "var_GlobeUnit.h"

#include <QLabel>
#include <QLineEdit>

TFrmInputIndentBillNo::TFrmInputIndentBillNo(QWidget *Owner) : TfrmSelectIndent(Owner)
{
    setWindowTitle(QStringLiteral("商品订货单单号"));
    Label1->setText(QStringLiteral("订货单单号："));
    edtddh = EdtDjh;
    edtddh->setObjectName(QStringLiteral("edtddh"));
}

bool AskStoredBillNumber(QWidget *owner, const QString &caption, const QString &label, const QString &tableSuffix, QString *number)
{
    // Set before the dialog is built, and left set after it closes.
    g_sBillTableSuffix = tableSuffix;
    TFrmInputIndentBillNo dialog(owner);
    dialog.setWindowTitle(caption);
    dialog.Label1->setText(label);
    // Cancelling leaves the caller's number untouched.
    if (mv::execDialog(&dialog) != QDialog::Accepted)
        return false;
    *number = dialog.edtddh->text().trimmed();
    return true;
}
