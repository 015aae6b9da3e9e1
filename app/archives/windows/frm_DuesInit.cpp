/*
 * Fills in what the opening-bill base window leaves to the payables case: the column layout, the
 * conversion between grid rows and bill lines, the line checks, and the amount total that the
 * footer reads back.
 */
#include "frm_DuesInit.h"

#include "AdvGrids.h"
#include "fun_PublicUnit.h"

#include <QLabel>

QPointer<TfrmDuesInit> frmDuesInit;

QList<TfrmOpeningBill::TColumnDef> TfrmDuesInit::Columns()
{
    // The order must match GridColumn, because cells are addressed through colCode to colRemark.
    return {{"供应商编码", 117, Qt::AlignLeft, TCellKind::SupplierCode, 20},
            {"供应商名称", 246, Qt::AlignLeft, TCellKind::ShownOnly, 0},
            {"应付金额", 142, Qt::AlignRight, TCellKind::Amount, 15},
            {"备     注", 200, Qt::AlignLeft, TCellKind::Remark, 199}};
}

TfrmDuesInit::TfrmDuesInit(QWidget *parent) : TfrmOpeningBill(TOpeningBillKind::Dues, QStringLiteral("应付帐款初始化"), Columns(), parent)
{
    setObjectName(QStringLiteral("frmDuesInit"));
    labjesum = AddTotalLabel("labjesum", colAmount);
}

QList<TOpeningBillLine> TfrmDuesInit::GridLines() const
{
    QList<TOpeningBillLine> lines;
    for (int r = 1; r < sgdinput->RowCount(); ++r) {
        if (!IsLine(r))
            continue;
        TOpeningBillLine line;
        // The grid row itself, not a running count: with row 2 skipped, rows 1 and 3 give 1 and 3.
        line.lineNo = r;
        line.supplier = Cell(colCode, r).trimmed();
        line.amount = Cell(colAmount, r);
        line.remark = Cell(colRemark, r);
        lines.append(line);
    }
    return lines;
}

bool TfrmDuesInit::CheckLines()
{
    if (!HasLines()) {
        info(QStringLiteral("没有选择供应商，请选择！"));
        return false;
    }
    // A supplier code entered on two lines fails the check.
    return !CheckDuplicates(colCode, QStringLiteral("供应商编码"));
}

void TfrmDuesInit::ShowRow(int row, const TOpeningBillRow &line)
{
    SetCell(colCode, row, line.supplier);
    SetCell(colName, row, line.supplierName);
    SetCell(colAmount, row, FormatDecimal(DecimalKind::Amount, line.amount));
    SetCell(colRemark, row, line.remark);
}

void TfrmDuesInit::RefreshTotals()
{
    SetTotal(labjesum, SumColumn(colAmount));
}

QString TfrmDuesInit::TotalsFootLine() const
{
    // Uses the label's text, so the footer carries the sum from the last RefreshTotals.
    return QStringLiteral("应付金额合计：") + labjesum->text();
}
