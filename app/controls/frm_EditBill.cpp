/*
 * Registers the dialog and its controls, so the closing keys work wherever the focus is.
 */
#include "frm_EditBill.h"

#include <QLineEdit>
#include <QPushButton>

TfrmEditBill::TfrmEditBill(QWidget *Owner) : TOneNumberDialog(Owner, QStringLiteral("查单"), QStringLiteral("输入单据号："))
{
    edtdjh = m_number;
    CloseByKeysOn({this, edtdjh, btn1, btnok, btncancel});
}
