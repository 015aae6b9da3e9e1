/*
 * Sets up the one-number dialog for order numbers; EdtDjh aliases its edit.
 */
#include "frm_SelectIndent.h"

#include <QLineEdit>
#include <QPushButton>

TfrmSelectIndent::TfrmSelectIndent(QWidget *Owner)
    : TOneNumberDialog(Owner, QStringLiteral("选择订货单单号"), QStringLiteral("订货单单号："))
{
    EdtDjh = m_number;
    CloseByKeysOn({EdtDjh});
}
