// The opening payables window "应付帐款初始化": what the company owes each supplier when it
// starts keeping its books here, entered per department as lines of supplier, amount payable
// and remark. Saving adds each amount to the opening payable of its department and supplier.
#pragma once

#include "frm_OpeningBill.h"

#include <QPointer>

class TfrmDuesInit : public TfrmOpeningBill {
    Q_OBJECT
public:
    enum GridColumn { colCode = 0, colName, colAmount, colRemark };

    explicit TfrmDuesInit(QWidget *parent = nullptr);
    // The grid's columns.
    static QList<TColumnDef> Columns();

    QLabel *labjesum;

    QList<TOpeningBillLine> GridLines() const override;
    bool CheckLines() override;
    void ShowRow(int row, const TOpeningBillRow &line) override;
    void RefreshTotals() override;
    QString TotalsFootLine() const override;
};

// The window while it is open.
extern QPointer<TfrmDuesInit> frmDuesInit;
