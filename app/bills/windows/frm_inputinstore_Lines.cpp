// The in-store entry window's line grid: what Enter does in each column (material and
// position lookups, the batch's production date, the next cell), the keys of the columns,
// units, hints, totals, the price entry switch and the row commands. The arithmetic is
// TInStoreLineRules.
#include "frm_inputinstore.h"

#include "AdvGrids.h"
#include "MsgBox.h"
#include "frm_InputDate.h"
#include "fun_BillLineFill.h"
#include "fun_BillSave.h"
#include "fun_BillShare.h"
#include "fun_PublicUnit.h"
#include "var_GlobeUnit.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

int Tfrminputstore::LineCount() const
{
    return FBill ? FBill->Records.GetCount() : 0;
}

bool Tfrminputstore::usesBatch() const
{
    return g_bBatch;
}

void Tfrminputstore::ApplyCellEdit()
{
    RefreshTotals(m_rules->ApplyCellEdit(FCurRow, FCurCol, edtCELLS->text()));
}

bool Tfrminputstore::ColumnKeyAllowed(int col, QChar key) const
{
    const bool control = key == QChar(8) || key == QChar(13);
    const bool digit = key >= QLatin1Char('0') && key <= QLatin1Char('9');
    switch (col) {
    case icUnit: return false;
    case icQuantity:
    case icAmount: return control || digit || key == QLatin1Char('-') || key == QLatin1Char('.');
    case icPrice:
    case icTaxRate:
    case icTax: return control || digit || key == QLatin1Char('.');
    default: return true;
    }
}

QList<TFigureEntry> Tfrminputstore::FigureEntries() const
{
    return {GridFigure(icQuantity, DecimalKind::Quantity), GridFigure(icPrice, FTaxInclusive ? DecimalKind::TaxPrice : DecimalKind::Price),
            GridFigure(icAmount, DecimalKind::Amount), GridFigure(icTaxRate, DecimalKind::None), GridFigure(icTax, DecimalKind::Amount)};
}

bool Tfrminputstore::CellSpace()
{
    if (FCurCol != icUnit)
        return false;
    m_rules->CycleUnit(FCurRow);
    return true;
}

int Tfrminputstore::ColumnLeftOf(int col) const
{
    return col == icUnit ? icMaterial : TBillEntryWindow::ColumnLeftOf(col);
}

int Tfrminputstore::ColumnRightOf(int col) const
{
    return col == icMaterial ? icUnit : TBillEntryWindow::ColumnRightOf(col);
}

QWidget *Tfrminputstore::EditAboveGrid() const
{
    return edtrklx;
}

QWidget *Tfrminputstore::EditBelowGrid() const
{
    return edtbz;
}

void Tfrminputstore::UpdateCellHint()
{
    const TInStoreRecord *line = m_rules->LineOfRow(FCurRow);
    QString hint;
    if (FCurCol == icUnit)
        hint = QStringLiteral("提示：请按空格选择计量单位！");
    else if (FCurCol == icBatch)
        hint = QStringLiteral("提示：输入批次后按回车确认弹出输入生产日期和保质期对话框！");
    else if (line && FCurCol == icQuantity)
        hint = QStringLiteral("提示：当前录入的标准数量为：") + FormatDecimal(DecimalKind::Quantity, typedStandardQuantity(*line))
               + line->f_jldw1;
    else if (line)
        hint = QStringLiteral("提示：计划成本：") + GeneralNumberText(line->f_jhcb);
    labHint->setText(hint);
    labHint->setVisible(!hint.isEmpty() && edtCELLS->hasFocus());
}

double Tfrminputstore::typedStandardQuantity(const TInStoreRecord &line) const
{
    // The hint follows the keys, worked out apart: the line takes the figure only as the cell
    // accepts it.
    if (edtCELLS->isModified())
        if (const std::optional<double> typed = CellNumber(edtCELLS->text()))
            return StandardQuantityOf(line, *typed).value_or(line.f_bzsl);
    return line.f_bzsl;
}

void Tfrminputstore::RefreshTotals(int parts)
{
    if (parts == 0)
        return;
    const TBillTotals t = m_rules->Totals();
    if (parts & tpQuantity)
        labslhj->setText(t.quantity);
    if (parts & tpAmount)
        labjehj->setText(t.amount);
    if (parts & tpTax)
        labsjsum->setText(t.tax);
    if (parts & tpGrand) {
        labjshjsmallsum->setText(t.grand);
        labjshjbigsum->setText(t.grandInWords);
    }
    FitTotals();
}

// ---------------------------------------------------------------------------------------------
// Enter

void Tfrminputstore::MoveToNextCell()
{
    const int row = FCurRow;
    switch (FCurCol) {
    case icMaterial: {
        if (row > LineCount() + 1)
            return;
        if (m_rules->LineOfRow(row) && CellUnchanged()) {
            FCurCol = columnAfterUnit();
            break;
        }
        LookupMaterialAt(row, edtCELLS->text(), 183, FMaterialInfo);
        AfterLookup([this, row] { pickedMaterial(row); });
        return;
    }
    case icSpec: FCurCol = icUnit; break;
    case icUnit: FCurCol = columnAfterUnit(); break;
    case icPosition: {
        if (FStoreCode.isEmpty()) {
            edtckmc->setFocus();
            return;
        }
        LookupPositionAt(row, icPosition, FStoreCode, FPositionInfo);
        AfterLookup([this, row] {
            // A lookup left without a pick keeps the position the line had, and the cursor; a
            // store room with no position to list takes the line without one, and Enter goes on.
            if (FPositionInfo.f_cwbm.isEmpty() && !FLink->NoneToList())
                return;
            SetCell(icPosition, row, FPositionInfo.f_cwbm);
            if (TInStoreRecord *line = m_rules->LineOfRow(row))
                line->f_cwbm = FPositionInfo.f_cwbm;
            FCurRow = row;
            FCurCol = usesBatch() ? icBatch : icQuantity;
            PlaceCellEditor();
        });
        return;
    }
    case icBatch: {
        TInStoreRecord *line = m_rules->LineOfRow(row);
        if (!edtCELLS->text().isEmpty() && line) {
            TfrmInputDate dialog(this);
            dialog.gbxInf->setTitle(QStringLiteral("材料名称：") + line->f_clmc);
            const QString date = line->f_scrq.isEmpty() ? GetCurrentDateTime(MainConnection()).toString(QStringLiteral("yyyyMMdd"))
                                                        : line->f_scrq;
            dialog.edtscrq->setText(date.mid(0, 4) + QLatin1Char('.') + date.mid(4, 2) + QLatin1Char('.') + date.mid(6, 2));
            dialog.edtbzq->setText(QString::number(line->f_bzq));
            if (mv::execDialog(&dialog) == QDialog::Accepted) {
                line->f_scrq = dialog.ProductionDate;
                line->f_bzq = dialog.ShelfLifeDays;
            }
            if (IsClosed())
                return;
        }
        FCurCol = icQuantity;
        break;
    }
    case icQuantity: FCurCol = icPrice; break;
    default:
        // After the price (and from amount, tax rate and tax) Enter starts the next line.
        AddGridRow();
        FCurRow = row + 1;
        FCurCol = icMaterial;
        break;
    }
    PlaceCellEditor();
}

void Tfrminputstore::pickedMaterial(int row)
{
    if (FMaterialInfo.f_clmc.isEmpty()) {
        // Nothing picked: the cursor stays, and a click elsewhere keeps its focus.
        return;
    }
    FCurRow = row;
    if (LineCount() > 0)
        FAppendLine = LineCount() < row;
    if (FAppendLine || LineCount() == 0)
        FBill->Records.Add();
    SetCell(icSpec, row, FMaterialInfo.f_GgXh);
    SetCell(icMaterial, row, FMaterialInfo.f_clbm + QLatin1Char(' ') + FMaterialInfo.f_clmc);
    SetCell(icUnit, row, FMaterialInfo.f_jldw1);
    FillLineFromMaterial();
    // The unit is chosen with Space: what is typed right after the material belongs to the
    // next cell that takes typing, the one Enter from the unit leads to.
    FCurCol = columnAfterUnit();
    PlaceCellEditor();
}

int Tfrminputstore::columnAfterUnit() const
{
    return g_bUsePosition ? icPosition : (usesBatch() ? icBatch : icQuantity);
}

void Tfrminputstore::FillLineFromMaterial()
{
    TInStoreRecord *l = m_rules->LineOfRow(FCurRow);
    if (!l)
        return;
    const TCailiaoInfo &m = FMaterialInfo;
    FillLineFromMaterialInfo(*l, m);
    l->f_jhcb = m.f_jhcb;
    l->f_bzq = m.f_bzq;
    SetCell(icTaxRate, FCurRow, GeneralNumberText(m.f_clsl));
    // A material picked on a line that has a quantity counts it in its own units.
    if (!Cell(icQuantity, FCurRow).isEmpty())
        m_rules->StoreCellIntoLine(FCurRow, icQuantity);
}

// ---------------------------------------------------------------------------------------------
// Rows and price entry

void Tfrminputstore::btninsertClick()
{
    if (FCurRow < 1)
        return;
    m_rules->InsertRow(FCurRow);
    PlaceCellEditor();
}

void Tfrminputstore::btnDeleteClick()
{
    if (FCurRow < 1)
        return;
    m_rules->DeleteRow(FCurRow);
    if (FCurRow > 1)
        --FCurRow;
    PlaceCellEditor();
    RefreshTotals(tpAllTotals);
}

void Tfrminputstore::setTaxTitles()
{
    const bool with = FTaxInclusive != 0;
    sgdinput->Columns()->GetColumn(icPrice)->Title()->SetCaption(with ? QStringLiteral("含税单价") : QStringLiteral("无税单价"));
    sgdinput->Columns()->GetColumn(icAmount)->Title()->SetCaption(with ? QStringLiteral("含税金额") : QStringLiteral("无税金额"));
}

void Tfrminputstore::setTaxEntry(int taxInclusive)
{
    FTaxInclusive = taxInclusive;
    m_rules->SetTaxInclusive(taxInclusive != 0);
    setTaxTitles();
    if (LineCount() > 0) {
        // The editor takes the cell's new text without running the rule over it again.
        ReloadCellEditor();
        RefreshTotals(tpAllTotals);
    }
}

void Tfrminputstore::btnNoTaxClick()
{
    setTaxEntry(0);
}

void Tfrminputstore::btnYesTaxClick()
{
    setTaxEntry(1);
}
