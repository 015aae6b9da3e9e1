// The tick-off of goods in transit against provisionally valued goods ("在途暂估勾兑"):
// the invoices and the in-store bills of one supplier and department, each with a tick; the
// ticked sums must agree, then both sides are deleted in one transaction.
#pragma once

#include "frm_WorkWindow.h"

#include <QPointer>

class QComboBox;
class QPushButton;
class QTreeWidget;

class TfrmHalfwayAndTempEstimateTickoff : public TWorkWindow {
public:
    explicit TfrmHalfwayAndTempEstimateTickoff(QWidget *parent = nullptr);
    QComboBox *cbbGys = nullptr, *cbbBm = nullptr;
    QTreeWidget *fpgrid = nullptr, *rkdGrid = nullptr;
    QPushButton *btnTickoff = nullptr, *btnCancel = nullptr, *btnExit = nullptr;
    QString DepartmentPrefix, SupplierPrefix;

    void LoadTickoffLists();
    void btnTickoffClick();
    void btnCancelClick();
    // Reverses the tick of the list's selected item.
    void fpgridDblClick(QTreeWidget *list);
    void FormClose() override;
};

extern QPointer<TfrmHalfwayAndTempEstimateTickoff> frmHalfwayAndTempEstimateTickoff;
void OpenTickoffForm(const QString &rightCode);
