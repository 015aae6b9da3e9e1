/*
 * Supplies the grid layout, the checks and the conversion between grid rows and bill lines for
 * opening bills of goods, on top of the general opening bill window. ShowRow puts stored lines
 * into the grid, CheckLines judges what was entered, and GridLines turns the rows back into lines.
 * The supplier's name and code sit in separate columns, the code in a hidden one, and both
 * directions must keep them in step. The in-transit window at the end adds only its captions and
 * notices.
 */
#include "frm_InTransitGoodsInit.h"

#include "AdvGrids.h"
#include "fun_PublicUnit.h"

#include <QLabel>

QPointer<TfrmInTransitGoodsInit> frmInTransitGoodsInit;

namespace {

const char kInTransitDocument[] = "进货发票号";
const char kInTransitDate[] = "发票日期";

} // namespace

// The entries must stand in the order of the GridColumn enum, since cells are addressed by those
// numbers. The last entry, zero wide, is colSupplierCode. Being static, this can be called while
// the base class is still under construction.
QList<TfrmOpeningBill::TColumnDef> TfrmGoodsOpeningBill::Columns(const char *documentCaption, const char *dateCaption)
{
    return {{documentCaption, 117, Qt::AlignLeft, TCellKind::Document, 8},
            {dateCaption, 88, Qt::AlignLeft, TCellKind::Date, 10},
            {"供应商名称", 150, Qt::AlignRight, TCellKind::SupplierName, 40},
            {"无税金额", 81, Qt::AlignRight, TCellKind::Amount, 15},
            {"进项税金", 78, Qt::AlignRight, TCellKind::Tax, 15},
            {"备注", 200, Qt::AlignLeft, TCellKind::Remark, 199},
            {"", 0, Qt::AlignLeft, TCellKind::Hidden, 0}};
}

QList<TfrmOpeningBill::TColumnDef> TfrmInTransitGoodsInit::Columns()
{
    return TfrmGoodsOpeningBill::Columns(kInTransitDocument, kInTransitDate);
}

TfrmGoodsOpeningBill::TfrmGoodsOpeningBill(TOpeningBillKind kind, const QString &caption, const char *documentCaption,
                                           const char *dateCaption, const QString &missingText, const QString &badDateText, QWidget *parent)
    : TfrmOpeningBill(kind, caption, Columns(documentCaption, dateCaption), parent), m_documentCaption(QString::fromUtf8(documentCaption)),
      m_missingText(missingText), m_badDateText(badDateText)
{
    labwsje = AddTotalLabel("labwsje", colAmount);
    labJxsj = AddTotalLabel("labJxsj", colTax);
}

// Stops with 1 at the first line that has a blank among the four required cells; spaces count as
// blank. Rows that IsLine rejects are passed over, so empty rows between lines do no harm. The
// remark may stay empty.
int TfrmGoodsOpeningBill::CheckLinesComplete() const
{
    bool any = false;
    for (int r = 1; r < sgdinput->RowCount(); ++r) {
        if (!IsLine(r))
            continue;
        any = true;
        for (int c : {colDate, colSupplier, colAmount, colTax})
            if (Cell(c, r).trimmed().isEmpty())
                return 1;
    }
    return any ? 0 : 2;
}

// Repeated document numbers are looked for first, and completeness only once there are none.
bool TfrmGoodsOpeningBill::CheckLines()
{
    if (CheckDuplicates(colDocument, m_documentCaption))
        return false;
    switch (CheckLinesComplete()) {
    case 1: info(QStringLiteral("有数据没有填写完整，请检查！")); return false;
    case 2: info(m_missingText); return false;
    default: return true;
    }
}

QList<TOpeningBillLine> TfrmGoodsOpeningBill::GridLines() const
{
    // Goods in transit number their lines by grid row; provisionally valued goods count them.
    const bool counted = Kind == TOpeningBillKind::Valuation;
    QList<TOpeningBillLine> lines;
    for (int r = 1; r < sgdinput->RowCount(); ++r) {
        if (!IsLine(r))
            continue;
        TOpeningBillLine line;
        // With lines in grid rows 1 and 3, goods in transit get the numbers 1 and 3, provisionally
        // valued goods 1 and 2.
        line.lineNo = counted ? int(lines.size()) + 1 : r;
        line.document = Cell(colDocument, r).trimmed();
        line.documentDate = DateToCompact(Cell(colDate, r));
        line.supplier = Cell(colSupplierCode, r).trimmed();
        line.amount = Cell(colAmount, r);
        line.tax = Cell(colTax, r);
        line.remark = Cell(colRemark, r);
        lines.append(line);
    }
    return lines;
}

void TfrmGoodsOpeningBill::ShowRow(int row, const TOpeningBillRow &line)
{
    SetCell(colDocument, row, line.document.trimmed());
    SetCell(colDate, row, CompactToDotted(line.documentDate));
    // A supplier no longer in the archive shows its code, which the row keeps.
    SetCell(colSupplier, row, line.supplierName.isEmpty() ? line.supplier : line.supplierName);
    SetCell(colSupplierCode, row, line.supplier);
    SetCell(colAmount, row, FormatDecimal(DecimalKind::Amount, line.amount));
    SetCell(colTax, row, FormatDecimal(DecimalKind::Amount, line.tax));
    SetCell(colRemark, row, line.remark);
}

void TfrmGoodsOpeningBill::RefreshTotals()
{
    SetTotal(labwsje, SumColumn(colAmount));
    SetTotal(labJxsj, SumColumn(colTax));
}

// Reads the label texts rather than the grid, so RefreshTotals must have run after the last
// change.
QString TfrmGoodsOpeningBill::TotalsFootLine() const
{
    return QStringLiteral("无税金额合计：") + labwsje->text() + QStringLiteral("  进项税金合计：") + labJxsj->text();
}

TfrmInTransitGoodsInit::TfrmInTransitGoodsInit(QWidget *parent)
    : TfrmGoodsOpeningBill(TOpeningBillKind::InTransit, QStringLiteral("在途材料初始化"), kInTransitDocument, kInTransitDate,
                           QStringLiteral("没有输入进货发票号，请检查！"), QStringLiteral("发票日期格式不对，格式如：2003.01.01"), parent)
{
    setObjectName(QStringLiteral("frmInTransitGoodsInit"));
}
