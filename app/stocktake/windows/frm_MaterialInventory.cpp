/*
 * Enters, changes, saves and prints a stock count sheet whose lines live in Lines, with grid row r
 * showing item r - 1. Typed text first lands in a cell; Enter (MoveToNextCell) or leaving the cell
 * (CommitEditedCell) then checks it and takes it into the line, working out price and amount.
 * Materials, store rooms and positions come from lookups that finish in a callback. Saving copies
 * the head into the lines and passes them to SaveSheet with ModifyMode, LoadedNumber and
 * LoadedStamp, which tell a new sheet from a called-up one; LoadSheet and ClearSheet set these
 * together.
 */
#include "frm_MaterialInventory.h"

#include "dmd_DataModule.h"

#include "AdvGrids.h"
#include "MsgBox.h"
#include "frm_InputCalendar.h"
#include "frm_MDIMain.h"
#include "fun_BillShare.h"
#include "fun_ErrorDisplay.h"
#include "fun_FigureEntry.h"
#include "fun_BillLedger.h"
#include "fun_BillLines.h"
#include "fun_InventorySheet.h"
#include "fun_PublicUnit.h"
#include "fun_SearchPublic.h"
#include "fun_SorrelUnit.h"
#include "fun_StationNumberNotice.h"
#include "var_GlobeUnit.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

QPointer<TfrmMaterialInventory> frmMaterialInventory;

namespace {

// The grid's rows as the entry-window base starts them (a title row and six line rows).
constexpr int kGridRows = 12; // a title row and 11 lines before the grid scrolls

// A pixel size of 0 keeps the default font, and bold then has no effect. The label is sized to its
// text at once, so one created empty needs its width set later, as the date labels do.
QLabel *label(QWidget *parent, const QString &text, int x, int y, int pixel = 0, bool bold = false)
{
    auto *l = new QLabel(text, parent);
    if (pixel > 0) {
        QFont f = l->font();
        f.setPixelSize(pixel);
        f.setBold(bold);
        l->setFont(f);
    }
    l->adjustSize();
    l->move(x, y);
    return l;
}

// Frameless and 20 pixels high, to sit on the paper form like a written entry.
QLineEdit *edit(QWidget *parent, int x, int y, int width, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setFrame(false);
    e->setMaxLength(maxLength);
    e->setGeometry(x, y, width, 20);
    return e;
}

// A cell's figure read as typed figures are; a text that is none (a count being put right)
// adds nothing to the totals.
double number(const QString &text)
{
    return CellNumber(text).value_or(0);
}

// "YYYYMMDD" as the sheet shows it, "YYYY.MM.DD"; anything else as it is.
QString DisplayDate(const QString &date)
{
    return date.size() == 8 ? date.mid(0, 4) + '.' + date.mid(4, 2) + '.' + date.mid(6, 2) : date;
}

} // namespace

// The order matters: columns are hidden and widened first, then the grid is sized to them, and
// only then are the head and foot placed, since their positions are worked out from the grid's
// width and height.
TfrmMaterialInventory::TfrmMaterialInventory(QWidget *parent)
    : TBillEntryWindow(parent, QStringLiteral("盘点表录入"), QStringLiteral("Inventory"))
{
    frmMaterialInventory = this;
    btninsert = AddToolButton(QStringLiteral("插行"), "btninsert", QStringLiteral("Ctrl+I"), [this] { btninsertClick(); });
    btndelete = AddToolButton(QStringLiteral("删行"), "btndelete", QStringLiteral("Ctrl+D"), [this] { btndeleteClick(); });
    btnsave = AddToolButton(QStringLiteral("保存"), "btnsave", QStringLiteral("Ctrl+S"), [this] { btnsaveClick(); });
    btnSelBill = AddToolButton(
        QStringLiteral("修改"), "btnSelBill", QStringLiteral("Ctrl+E"), [this] { btnSelBillClick(); }, true);
    btnpreview = AddToolButton(QStringLiteral("预览"), "btnpreview", QStringLiteral("Ctrl+W"), [this] { btnpreviewClick(); });
    btnprint = AddToolButton(
        QStringLiteral("打印"), "btnprint", QStringLiteral("Ctrl+P"), [this] { btnprintClick(); }, true);
    AddInputMeansButton(true);
    AddCloseButton();
    SetCloseQuestionCaption(QStringLiteral("退出？"));
    SetShortcuts({{Qt::Key_I, true, btninsert},
                  {Qt::Key_D, true, btndelete},
                  {Qt::Key_S, true, btnsave},
                  {Qt::Key_E, true, btnSelBill},
                  {Qt::Key_W, true, btnpreview},
                  {Qt::Key_P, true, btnprint},
                  {Qt::Key_M, true, btnInput},
                  {Qt::Key_X, true, btnClose}});

    SetBaseGridRows(kGridRows);
    SetupGrid({{QStringLiteral("材料名称"), 153, Qt::AlignLeft},
               {QStringLiteral("规格型号"), 59, Qt::AlignLeft},
               {QStringLiteral("单位"), 38, Qt::AlignHCenter},
               {QStringLiteral("仓位"), 63, Qt::AlignLeft},
               {QStringLiteral("批次"), 66, Qt::AlignLeft},
               {QStringLiteral("生产日期"), 64, Qt::AlignLeft},
               {QStringLiteral("保质期"), 48, Qt::AlignRight},
               {QStringLiteral("数量"), 48, Qt::AlignRight},
               {QStringLiteral("单价"), 59, Qt::AlignRight},
               {QStringLiteral("金额"), 64, Qt::AlignRight}});
    // The hidden position and batch columns give their width to the material's name.
    if (!g_bUsePosition)
        HideColumn(icPosition, icMaterial, icMaterial);
    if (!g_bBatch) {
        HideColumn(icBatch, icMaterial, icMaterial);
        HideColumn(icProduction, icQuantity, icPrice);
        HideColumn(icShelfLife, icPrice, icAmount);
    }
    // A whole production date and a four-decimal price of thousands are shown whole: the
    // material's name gives up what their paper widths lack in this font.
    for (const auto &[column, widest] : {std::pair{icProduction, "2026.12.31"}, std::pair{icPrice, "99999.9999"}}) {
        // A column without width is a hidden one; widening it would bring it back into view.
        if (sgdinput->ColWidths(column) <= 0)
            continue;
        const QFontMetrics metrics(sgdinput->Columns()->GetColumn(column)->Font());
        // The 6 pixels are room beside the text. If the sample date measures 70 and the column has
        // 64, 12 are lacking: the column grows to 76 and the material's name shrinks by 12, so the
        // total width stays the same.
        const int lacking = metrics.horizontalAdvance(QLatin1String(widest)) + 6 - sgdinput->ColWidths(column);
        if (lacking > 0) {
            sgdinput->SetColWidths(column, sgdinput->ColWidths(column) + lacking);
            sgdinput->SetColWidths(icMaterial, sgdinput->ColWidths(icMaterial) - lacking);
        }
    }
    SizeGridToColumns();

    m_title = label(panparent, QStringLiteral("材料盘点表"), 0, 8, 22, true);
    const int left = 16, right = left + sgdinput->width();
    m_title->move(left + (sgdinput->width() - m_title->width()) / 2, 8);
    const int head = 50;
    label(panparent, QStringLiteral("盘点日期："), left, head + 2);
    labnian = label(panparent, QString(), left + 64, head + 2);
    label(panparent, QStringLiteral("年"), left + 100, head + 2);
    labyue = label(panparent, QString(), left + 118, head + 2);
    label(panparent, QStringLiteral("月"), left + 136, head + 2);
    labri = label(panparent, QString(), left + 154, head + 2);
    label(panparent, QStringLiteral("日"), left + 172, head + 2);
    for (QLabel *l : {labnian, labyue, labri})
        l->setFixedWidth(30);
    btnGjrq = new QToolButton(panparent);
    btnGjrq->setText(QStringLiteral("…"));
    btnGjrq->setFocusPolicy(Qt::NoFocus);
    btnGjrq->setGeometry(left + 190, head, 20, 20);
    connect(btnGjrq, &QToolButton::clicked, this, [this] { GuardedCall([this] { btnGjrqClick(); }, this); });
    // Never shown: it carries the date to the calendar dialog and the picked date back, see
    // btnGjrqClick.
    edtdate = new QLineEdit(panparent);
    edtdate->hide();
    label(panparent, QStringLiteral("仓库名称"), left + 230, head + 2);
    edtlsdmc = edit(panparent, left + 290, head, 140, 40);
    m_numberCaption = label(panparent, QStringLiteral("№："), right - 150, head + 2, 14, true);
    edtdjh = edit(panparent, right - 118, head, 118, 12);
    sgdinput->move(left, head + 30);
    const int foot = sgdinput->y() + sgdinput->height() + 4;
    label(panparent, QStringLiteral("合                    计"), left + 4, foot + 2);
    labslsum = label(panparent, QString(), 0, foot + 2);
    labjesum = label(panparent, QString(), 0, foot + 2);
    for (QLabel *l : {labslsum, labjesum})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PlaceTotals(left, foot + 2, {{icQuantity, labslsum}, {icAmount, labjesum}});
    label(panparent, QStringLiteral("制单人："), left, foot + 28);
    labzdrmc = label(panparent, g_sOperatorName, left + 56, foot + 28);
    labzdrmc->setFixedWidth(100);
    label(panparent, QStringLiteral("备      注"), left + 170, foot + 28);
    edtbz = edit(panparent, left + 240, foot + 26, right - left - 240, 200);
    labHint->move(left, foot + 52);

    // The head fields are chained number, store room, grid, with the remark below the grid.
    AddHeadField({edtdjh, nullptr, nullptr, edtlsdmc, nullptr});
    AddHeadField({edtlsdmc, edtdjh, edtdjh, sgdinput, [this] {
                      // The store room is already set and read-only for a bound operator, so no
                      // lookup is needed.
                      if (!OperatorStore.isEmpty()) {
                          EnterGrid();
                          return;
                      }
                      FLink->LookupStoreRoom(0, edtlsdmc->text().trimmed(), FLookupData.get(), panparent, edtlsdmc->x(),
                                             edtlsdmc->y() + edtlsdmc->height(), 120, 120, FStoreInfo, edtlsdmc, edtlsdmc, clInfoBk);
                      // The grid is entered only once a store code is known, because prices,
                      // positions and batches are read for that store room.
                      AfterLookup([this] {
                          CommitLookups();
                          if (!StoreCode.isEmpty())
                              EnterGrid();
                      });
                  }});
    AddHeadField({edtbz, nullptr, sgdinput, nullptr, [] {}});
    SetCellEditorPrevious(edtlsdmc);

    const QString start = GetCurPeriodStart(MainConnection()).toString(QStringLiteral("yyyyMMdd"));
    // Dates written as "YYYYMMDD" compare as text in calendar order. With a period start of
    // 20260301 and today 20260215 the sheet opens on 20260301, so the proposed date is not before
    // the current period.
    SetCountDate(qMax(start, GetCurrentDateTime(MainConnection()).toString(QStringLiteral("yyyyMMdd"))));
    edtdjh->setText(ProposeSheetNumber());
    QString storeName;
    OperatorStore = GetOperatorStoreRoom(MainConnection(), g_sOperatorCode, &storeName);
    // An empty OperatorStore means the operator is not bound and picks the store room himself; the
    // other methods test it the same way.
    if (!OperatorStore.isEmpty()) {
        StoreCode = OperatorStore;
        edtlsdmc->setText(storeName);
        edtlsdmc->setReadOnly(true);
    }
    FinishSetup();
    ShowTotals();
    // The sheet fills the work area, as the archive windows do, and takes that place again
    // whenever it is shown; its paper form stands in the middle.
    m_sheetWidth = right + left;
    resize(qMax(760, right + 32), foot + 110 + ToolBar->sizeHint().height());
    SetFillsWorkArea(this);
}

// The base handles the new size first, so that centreSheet reads the panel's width afterwards.
void TfrmMaterialInventory::resizeEvent(QResizeEvent *event)
{
    TBillEntryWindow::resizeEvent(event);
    centreSheet();
}

// Puts the title, number, remark and totals back in line with the grid after its width has
// changed. It uses the grid's present position, which already includes the centring offset.
void TfrmMaterialInventory::LayoutAroundGrid()
{
    // Until the constructor has made the title, the widgets moved below do not exist either.
    if (!m_title)
        return;
    const int left = sgdinput->x(), right = left + sgdinput->width();
    m_title->move(left + (sgdinput->width() - m_title->width()) / 2, m_title->y());
    m_numberCaption->move(right - 150, m_numberCaption->y());
    edtdjh->move(right - 118, edtdjh->y());
    edtbz->resize(right - edtbz->x(), edtbz->height());
    PlaceTotals(left, labslsum->y(), {{icQuantity, labslsum}, {icAmount, labjesum}});
    // Taking the offset off the grid's left edge gives back the plain margin: at x 150 with an
    // offset of 134 it is 16, so the sheet is the grid's width plus 32.
    m_sheetWidth = sgdinput->width() + 2 * (left - m_sheetOffset);
    centreSheet();
}

// Shifts the panel's children by the difference between the new and the last offset. A sheet 732
// wide on a panel of 1000 stands at offset 134; when the panel grows to 1100 the offset becomes
// 184 and the children move 50 to the right. On a panel narrower than the sheet the offset is 0,
// so the left edge stays in reach.
void TfrmMaterialInventory::centreSheet()
{
    const int offset = qMax(0, (panparent->width() - m_sheetWidth) / 2);
    if (offset == m_sheetOffset)
        return;
    // Everything on the panel, the cell editor and a dropped list included, moves together.
    for (QWidget *child : panparent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->move(child->x() + offset - m_sheetOffset, child->y());
    // Must be kept in step with the move just made, or the next resize would shift the sheet by a
    // wrong amount.
    m_sheetOffset = offset;
}

// Sets the first focus once. Later activations leave the focus alone, so coming back to the window
// does not pull the operator out of the cell he was typing in.
void TfrmMaterialInventory::FormActivate()
{
    if (m_activated)
        return;
    m_activated = true;
    // On a server every desktop numbers its own sheets: the first number is the cue to set one.
    // The field opens with what it holds selected: typed keys replace it.
    if (StationNumberNoticeDue(edtdjh->text())) {
        ShowStationNumberNotice();
        edtdjh->setFocus();
        EnterEditorText(edtdjh);
        return;
    }
    // A bound store room shows read-only there; Enter goes on into the grid.
    edtlsdmc->setFocus();
    EnterEditorText(edtlsdmc);
}

TfrmMaterialInventory::~TfrmMaterialInventory()
{
    // A newer window may have put itself into the global pointer, which must then stay.
    if (frmMaterialInventory == this)
        frmMaterialInventory = nullptr;
}

// The three labels hold the count date. SetCountDate cuts them with their leading zeros,
// "20260305" into "2026", "03" and "05", so joining them gives the same eight digits back.
QString TfrmMaterialInventory::CountDate() const
{
    return labnian->text() + labyue->text() + labri->text();
}

void TfrmMaterialInventory::SetCountDate(const QString &date)
{
    labnian->setText(date.mid(0, 4));
    labyue->setText(date.mid(4, 2));
    labri->setText(date.mid(6, 2));
}

// Passes the shown date to the calendar through the hidden edit and takes the picked one from it,
// as long as it is not before the start of the current period.
void TfrmMaterialInventory::btnGjrqClick()
{
    const QString shown = CountDate();
    edtdate->setText(shown.mid(0, 4) + QLatin1Char('.') + shown.mid(4, 2) + QLatin1Char('.') + shown.mid(6, 2));
    std::unique_ptr<TfrmInputCalendar> calendar(TfrmInputCalendar::CreateForEdit(this, edtdate));
    calendar->move(mapToGlobal(btnGjrq->geometry().bottomLeft()) + QPoint(0, 30));
    mv::execDialog(calendar.get());
    const QString t = edtdate->text();
    // Skips the separators at positions 4 and 7: "2026.03.05" becomes "20260305". If the dialog
    // left the edit as it was, the result equals the shown date and nothing changes.
    const QString picked = t.mid(0, 4) + t.mid(5, 2) + t.mid(8, 2);
    if (picked.size() != 8 || picked == shown)
        return;
    if (picked < ReadPeriodStartDate(MainConnection(), g_sCurPeriod)) {
        mv::messageBox(QStringLiteral("选择的日期小于当前期的最小日期！"), QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
        return;
    }
    SetCountDate(picked);
}

// Row 0 is the title row and row 1 shows item 0. The title row and the blank rows below the last
// line give null, which callers must test for.
TInventoryRecord *TfrmMaterialInventory::lineOfRow(int row) const
{
    return row >= 1 && row <= Lines.GetCount() ? Lines.GetItem(row - 1) : nullptr;
}

// Takes the store room picked in the lookup into the head. Without a pick the earlier store room
// stays.
void TfrmMaterialInventory::CommitLookups()
{
    if (!FStoreInfo.f_ckbm.isEmpty()) {
        edtlsdmc->setText(FStoreInfo.f_ckmc);
        StoreCode = FStoreInfo.f_ckbm;
    }
}

// ---------------------------------------------------------------------------------------------
// The cells

void TfrmMaterialInventory::ApplyCellEdit()
{
    // The cell took the text: it holds it until Enter, or the editor leaving, takes it into
    // the line.
    switch (FCurCol) {
    // The remaining columns are filled from the line and take no typed text here.
    case icMaterial:
    case icPosition:
    case icBatch:
    case icQuantity:
    case icPrice: SetCell(FCurCol, FCurRow, edtCELLS->text()); break;
    default: break;
    }
}

bool TfrmMaterialInventory::ColumnKeyAllowed(int col, QChar key) const
{
    // 8 is Backspace and 13 is Enter.
    const bool control = key == QChar(8) || key == QChar(13);
    const bool digit = key >= QLatin1Char('0') && key <= QLatin1Char('9');
    switch (col) {
    // The unit is changed by CellSpace, not by typing.
    case icUnit: return false;
    case icQuantity:
    case icPrice: return control || digit || key == QLatin1Char('-') || key == QLatin1Char('.');
    // Enter alone gets through, so that it can end the line; the amount itself is not typed.
    case icAmount: return key == QChar(13);
    default: return true;
    }
}

void TfrmMaterialInventory::UpdateCellHint()
{
    // The hint belongs to the unit column and shows only while the cell editor has the focus.
    const bool unit = FCurCol == icUnit;
    labHint->setText(unit ? QStringLiteral("提示：按空格键选择相应的计量单位") : QString());
    labHint->adjustSize();
    labHint->setVisible(unit && edtCELLS->hasFocus());
}

QWidget *TfrmMaterialInventory::EditAboveGrid() const
{
    return edtlsdmc;
}

QWidget *TfrmMaterialInventory::EditBelowGrid() const
{
    return edtbz;
}

// Writes the whole row from the record, so typed text that was not yet taken into the line is
// lost. Blank rows are left untouched, and callers that need them empty must clear them first.
void TfrmMaterialInventory::showLine(int row)
{
    const TInventoryRecord *l = lineOfRow(row);
    if (!l)
        return;
    SetCell(icMaterial, row, l->f_clmc);
    SetCell(icSpec, row, l->f_ggxh);
    // A unit number of 0 means no choice was made, as on a sheet loaded from storage; the first
    // unit's name is shown then. StampSheetHeader follows the same rule.
    SetCell(icUnit, row, l->f_dwxh == 0 ? l->f_jldw1 : l->UnitName());
    SetCell(icPosition, row, l->f_cwbm);
    SetCell(icBatch, row, l->f_pc);
    SetCell(icProduction, row, DisplayDate(l->f_scrq));
    // Without a batch a shelf life has no meaning, so the cell stays blank instead of showing 0.
    SetCell(icShelfLife, row, l->f_pc.isEmpty() ? QString() : QString::number(l->f_bzq));
    SetCell(icQuantity, row, FormatDecimal(DecimalKind::Quantity, l->f_sl));
    SetCell(icPrice, row, FormatDecimal(DecimalKind::Price, l->f_dj));
    SetCell(icAmount, row, FormatDecimal(DecimalKind::Amount, l->f_je));
}

// Proposes a price for the line's chosen unit. The book price is per base unit and comes first; if
// it is 0, f_zhjj takes its place. A book price of 2.5 and a unit ratio of 12 propose 30. If both
// are 0, the cell keeps what it had.
void TfrmMaterialInventory::ProposePrice(int row)
{
    TInventoryRecord *l = lineOfRow(row);
    if (!l)
        return;
    l->f_bzdj = GetBookUnitPrice(MainConnection(), g_bBatch, StoreCode, l->f_pc, l->f_clbm);
    const double ratio = l->UnitRatio();
    if (l->f_bzdj != 0)
        SetCell(icPrice, row, FormatDecimal(DecimalKind::Price, l->f_bzdj * ratio));
    else if (l->f_zhjj != 0)
        SetCell(icPrice, row, FormatDecimal(DecimalKind::Price, l->f_zhjj * ratio));
    // Read back from the cell, so the line holds the price as it is displayed and not its
    // unrounded value.
    if (!Cell(icPrice, row).trimmed().isEmpty())
        l->f_dj = number(Cell(icPrice, row));
}

// Adds up the cells rather than the records. Blank rows count as 0, and row 0 is left out because
// it holds the titles.
void TfrmMaterialInventory::ShowTotals()
{
    double quantity = 0, amount = 0;
    for (int r = 1; r < sgdinput->RowCount(); ++r) {
        quantity += number(Cell(icQuantity, r));
        amount += number(Cell(icAmount, r));
    }
    labslsum->setText(FormatDecimal(DecimalKind::Quantity, quantity));
    labjesum->setText(FormatDecimal(DecimalKind::Amount, amount));
    FitTotals();
}

// Finishes a material lookup for the row it was started on. Without a pick the editor returns to
// the material cell and the line stays as it was.
void TfrmMaterialInventory::pickedMaterial(int row)
{
    FCurRow = row;
    if (FMaterialInfo.f_clbm.isEmpty()) {
        FCurCol = icMaterial;
        PlaceCellEditor();
        return;
    }
    // A material on a row without a line starts a new line at the end of the sheet.
    TInventoryRecord *l = lineOfRow(row);
    if (!l) {
        l = Lines.Add();
        FCurRow = row = Lines.GetCount();
    }
    const TCailiaoInfo &m = FMaterialInfo;
    l->f_clbm = m.f_clbm;
    l->f_clmc = m.f_clmc;
    l->f_clhh = m.f_clhh;
    l->f_clcd = m.f_clcd;
    l->f_ggxh = m.f_GgXh;
    l->f_cltm = m.f_cltm;
    l->f_clsl = m.f_clsl;
    l->f_jldw1 = m.f_jldw1;
    l->f_jldw2 = m.f_Jldw2;
    l->f_jldw3 = m.f_Jldw3;
    l->f_dwbl2 = m.f_dwbl2;
    l->f_dwbl3 = m.f_dwbl3;
    l->f_zhjj = m.f_zhjj;
    // 1 to 3 is a unit choice that CellSpace can change; a new material starts with its first
    // unit.
    l->f_dwxh = 1;
    // Emptied so that a later lookup without a pick is not taken for this material again. Because
    // m refers to the same object, nothing may be read from it after this.
    FMaterialInfo = TCailiaoInfo();
    SetCell(icMaterial, row, l->f_clmc);
    SetCell(icSpec, row, l->f_ggxh);
    SetCell(icUnit, row, l->f_jldw1);
    // With positions or batches in use the price waits: the position lookup proposes it when there
    // are no batches, otherwise commitBatch does.
    if (!g_bUsePosition && !g_bBatch)
        ProposePrice(row);
    // The unit is chosen with Space: a count typed right after the material belongs to the
    // next cell that takes typing, the one Enter from the unit leads to.
    FCurCol = columnAfterUnit();
    PlaceCellEditor();
}

// The first column in use among position, batch and quantity.
int TfrmMaterialInventory::columnAfterUnit() const
{
    return g_bUsePosition ? icPosition : (g_bBatch ? icBatch : icQuantity);
}

// Takes the batch into the line and fetches its production date and shelf life. Returns false for
// a blank row or an empty batch, which keeps Enter on the cell.
bool TfrmMaterialInventory::commitBatch(int row)
{
    TInventoryRecord *l = lineOfRow(row);
    const QString batch = Cell(icBatch, row).trimmed();
    if (!l || batch.isEmpty())
        return false;
    l->f_pc = batch;
    // The batch is looked up under the line's position as well, so the position has to be in the
    // record before this; the column order sees to it.
    const TBatchInfo info = ReadBatchInfo(MainConnection(), StoreCode, l->f_cwbm, l->f_clbm, batch);
    l->f_scrq = info.productionDate;
    l->f_bzq = info.shelfLife;
    // Only the batch's own cells and the proposed price: a quantity not yet counted stays
    // empty for typing, not "0.00" with the caret behind it.
    SetCell(icBatch, row, l->f_pc);
    SetCell(icProduction, row, DisplayDate(l->f_scrq));
    SetCell(icShelfLife, row, QString::number(l->f_bzq));
    ProposePrice(row);
    return true;
}

// Takes in a cell that is left by other means than Enter, without moving the editor. Material and
// position are not handled here, since Enter settles those through a lookup.
void TfrmMaterialInventory::CommitEditedCell()
{
    const int row = FCurRow;
    TInventoryRecord *l = lineOfRow(row);
    if (!l)
        return;
    switch (FCurCol) {
    case icBatch:
        // A batch passed over unchanged keeps the price typed for it.
        if (Cell(icBatch, row).trimmed() != l->f_pc)
            commitBatch(row);
        break;
    case icQuantity:
        // A first count with no amount yet is priced as Enter through the proposed price
        // prices it.
        if (commitQuantity(row) && Cell(icAmount, row).trimmed().isEmpty())
            commitPrice(row);
        break;
    case icPrice: commitPrice(row); break;
    case icAmount: commitAmount(row); break;
    default: break;
    }
}

// Quantity and price are the typed figures; the amount is worked out from them.
QList<TFigureEntry> TfrmMaterialInventory::FigureEntries() const
{
    return {GridFigure(icQuantity, DecimalKind::Quantity), GridFigure(icPrice, DecimalKind::Price)};
}

// Reads a cell as a figure. An empty result means the operator has already been told, so callers
// return without touching the line and show no message of their own.
std::optional<double> TfrmMaterialInventory::figureOf(int col, int row)
{
    const QString text = Cell(col, row).trimmed();
    if (const std::optional<double> v = CellNumber(text))
        return v;
    // Never 0 in its place: the cell says so and the editor stays on it to be put right.
    mv::messageBox(NotFigureText(sgdinput->Columns()->GetColumn(col)->Title()->Caption(), text), QStringLiteral("错误"), mv::MB_OK,
                   mv::MB_ICONINFORMATION, this);
    RefuseEditedCell();
    // Selected, to be typed over.
    if (col == FCurCol && row == FCurRow && edtCELLS->isVisible()) {
        edtCELLS->setFocus();
        edtCELLS->selectAll();
    }
    return std::nullopt;
}

// Returns false for an empty cell, a line without material or a text that is no figure, and the
// line then keeps its old quantity.
bool TfrmMaterialInventory::commitQuantity(int row)
{
    TInventoryRecord *l = lineOfRow(row);
    if (!l || l->f_clbm.isEmpty() || Cell(icQuantity, row).trimmed().isEmpty())
        return false;
    const std::optional<double> typed = figureOf(icQuantity, row);
    if (!typed)
        return false;
    const double quantity = RoundTo(*typed, DecimalKind::Quantity);
    // Compared before the line is overwritten, since the amount below depends on whether the count
    // really changed.
    const bool changed = quantity != l->f_sl;
    l->f_sl = quantity;
    // The count in base units: 3 of a unit with ratio 12 are 36.
    l->f_bzsl = RoundTo(quantity * l->UnitRatio(), DecimalKind::Quantity);
    SetCell(icQuantity, row, FormatDecimal(DecimalKind::Quantity, quantity));
    // An amount not yet shown is left to commitPrice. One already shown follows the new count: 4
    // at 2.50 is 10, and a count of 5 makes it 12.50. A count entered again unchanged leaves the
    // amount alone.
    if (!Cell(icAmount, row).trimmed().isEmpty() && changed && l->f_dj > 0) {
        l->f_je = RoundTo(quantity * l->f_dj, DecimalKind::Amount);
        SetCell(icAmount, row, FormatDecimal(DecimalKind::Amount, l->f_je));
    }
    ShowTotals();
    return true;
}

// Takes the price into the line and works out the amount. An empty price passes as true with no
// amount set, and endLine then holds back a counted line. A line without a quantity is refused.
bool TfrmMaterialInventory::commitPrice(int row)
{
    TInventoryRecord *l = lineOfRow(row);
    if (Cell(icPrice, row).trimmed().isEmpty())
        return true;
    if (!l || l->f_sl == 0)
        return false;
    const std::optional<double> typed = figureOf(icPrice, row);
    if (!typed)
        return false;
    const double price = RoundTo(*typed, DecimalKind::Price);
    l->f_dj = price;
    // The price per base unit, from which CellSpace works out the price when the unit changes: 30
    // for a unit of ratio 12 gives 2.5.
    l->f_bzdj = RoundTo(price / l->UnitRatio(), DecimalKind::Price);
    l->f_je = RoundTo(price * l->f_sl, DecimalKind::Amount);
    SetCell(icPrice, row, FormatDecimal(DecimalKind::Price, price));
    SetCell(icAmount, row, FormatDecimal(DecimalKind::Amount, l->f_je));
    ShowTotals();
    return true;
}

// Takes the amount into the line and works the price back from it, so that quantity times price
// agrees with it again. A false return means the text was no figure.
bool TfrmMaterialInventory::commitAmount(int row)
{
    TInventoryRecord *l = lineOfRow(row);
    if (!l)
        return true;
    // An empty amount is none, 0; a text that is no figure is not.
    const std::optional<double> typed = Cell(icAmount, row).trimmed().isEmpty() ? std::optional<double>(0) : figureOf(icAmount, row);
    if (!typed)
        return false;
    const double amount = RoundTo(*typed, DecimalKind::Amount);
    // An unchanged amount returns here, so a typed price is not replaced by one worked back from a
    // rounded amount.
    if (amount == l->f_je)
        return true;
    l->f_je = amount;
    if (l->f_sl != 0) {
        // A positive amount makes a negative count positive: -4 with an amount of 10 becomes 4 at
        // 2.5.
        if (amount > 0 && l->f_sl < 0)
            l->f_sl = -l->f_sl;
        else if (amount < 0 && l->f_sl > 0 && g_bNegativePrice)
            l->f_sl = -l->f_sl;
        l->f_dj = RoundTo(amount / l->f_sl, DecimalKind::Price);
    } else {
        // With no quantity there is nothing to divide by.
        l->f_dj = 0;
    }
    showLine(row);
    ShowTotals();
    return true;
}

// Closes a finished line and sets the current cell to the material of the next row. It does not
// place the editor; the caller does that. On false the current cell is unchanged.
bool TfrmMaterialInventory::endLine(int row)
{
    const TInventoryRecord *l = lineOfRow(row);
    if (!l || Cell(icMaterial, row).trimmed().isEmpty())
        return false;
    // A counted line without an amount waits for its price.
    if (l->f_sl != 0 && Cell(icAmount, row).trimmed().isEmpty())
        return false;
    if (!commitAmount(row))
        return false;
    AddGridRow();
    FCurRow = row + 1;
    FCurCol = icMaterial;
    return true;
}

// Handles Enter in a cell. A case that breaks has set the next cell, and the editor is placed
// there at the end. A case that returns either leaves the editor where it is, because the input
// was refused, or has started a lookup whose callback places it.
void TfrmMaterialInventory::MoveToNextCell()
{
    const int row = FCurRow;
    switch (FCurCol) {
    case icMaterial: {
        const QString text = edtCELLS->text().trimmed();
        if (text.isEmpty())
            return;
        // Enter on an unchanged material passes over it, so the line keeps its unit and price and
        // no lookup opens.
        if (lineOfRow(row) && CellUnchanged()) {
            FCurCol = columnAfterUnit();
            break;
        }
        LookupMaterialAt(row, text, 183, FMaterialInfo);
        // The row is captured by value, since the current cell may be another one by the time the
        // lookup ends.
        AfterLookup([this, row] { pickedMaterial(row); });
        return;
    }
    case icUnit: FCurCol = columnAfterUnit(); break;
    case icPosition: {
        // Positions belong to a store room, and the pick needs a line to go into.
        if (StoreCode.isEmpty() || !lineOfRow(row))
            return;
        if (CellUnchanged()) {
            FCurCol = g_bBatch ? icBatch : icQuantity;
            break;
        }
        LookupPositionAt(row, icPosition, StoreCode, FPositionInfo);
        AfterLookup([this, row] {
            // The line is fetched afresh here instead of being captured as a pointer, which a
            // change to Lines in the meantime could leave dangling.
            if (TInventoryRecord *l = lineOfRow(row); l && !FPositionInfo.f_cwbm.isEmpty()) {
                l->f_cwbm = FPositionInfo.f_cwbm;
                SetCell(icPosition, row, l->f_cwbm);
                if (!g_bBatch)
                    ProposePrice(row);
            }
            // The editor moves on even without a pick; CheckSheet refuses a position left blank
            // when the sheet is saved.
            FCurRow = row;
            FCurCol = g_bBatch ? icBatch : icQuantity;
            PlaceCellEditor();
        });
        return;
    }
    case icBatch:
        if (!commitBatch(row))
            return;
        FCurCol = icQuantity;
        break;
    case icQuantity:
    case icPrice: {
        if (!(FCurCol == icQuantity ? commitQuantity(row) : commitPrice(row)))
            return;
        // The amount is worked out, never typed: past the price Enter ends the line.
        const int next = NextTypedColumn(FCurCol);
        // A negative column means nothing further on this row is typed, so the line is finished.
        if (next >= 0)
            FCurCol = next;
        else if (!endLine(row))
            return;
        break;
    }
    case icAmount:
        if (!endLine(row))
            return;
        break;
    default: FCurCol = ColumnRightOf(FCurCol); break;
    }
    PlaceCellEditor();
}

bool TfrmMaterialInventory::CellSpace()
{
    // False hands the Space back as ordinary typing; true, further down, means it was used up
    // here.
    if (FCurCol != icUnit)
        return false;
    TInventoryRecord *l = lineOfRow(FCurRow);
    // Lines loaded from a stored sheet carry no unit choice and keep their first unit.
    if (!l || l->f_dwxh < 1 || l->f_dwxh > 3)
        return true;
    // Steps through units 1, 2 and 3 and back to 1, passing over a unit without a positive ratio.
    // With f_dwbl2 at 0 and f_dwbl3 at 24 the choice goes 1, 3, 1.
    if (l->f_dwxh == 1)
        l->f_dwxh = l->f_dwbl2 > 0 ? 2 : (l->f_dwbl3 > 0 ? 3 : 1);
    else if (l->f_dwxh == 2)
        l->f_dwxh = l->f_dwbl3 > 0 ? 3 : 1;
    else
        l->f_dwxh = 1;
    SetCell(icUnit, FCurRow, l->UnitName());
    // The price per base unit, as typed or proposed, is carried over to the new unit: 2.5 becomes
    // 30 at a ratio of 12. f_zhjj serves when there is none, and 0 when both are missing.
    const double base = l->f_bzdj > 0 ? l->f_bzdj : (l->f_zhjj > 0 ? l->f_zhjj : 0);
    l->f_dj = RoundTo(RoundTo(base, DecimalKind::Price) * l->UnitRatio(), DecimalKind::Price);
    SetCell(icPrice, FCurRow, FormatDecimal(DecimalKind::Price, l->f_dj));
    // The counted number stays and now means the new unit, so the base quantity and the amount
    // follow it. A line not yet counted or priced gets the new price alone.
    if (!Cell(icQuantity, FCurRow).trimmed().isEmpty() && !Cell(icAmount, FCurRow).trimmed().isEmpty()) {
        l->f_bzsl = l->UnitRatio() * l->f_sl;
        l->f_je = RoundTo(l->f_sl * l->f_dj, DecimalKind::Amount);
        SetCell(icAmount, FCurRow, FormatDecimal(DecimalKind::Amount, l->f_je));
        ShowTotals();
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Rows

void TfrmMaterialInventory::btninsertClick()
{
    // With no lines there is nothing to insert before; a first line comes from picking a material.
    if (Lines.GetCount() == 0)
        return;
    // The new line goes before the current one, or to the end when the cursor stands below the
    // last: with three lines and the cursor on row 9 the index is 3.
    const int index = std::min(FCurRow - 1, Lines.GetCount());
    Lines.Insert(index);
    // The rows are rewritten from the records, because the lines from the insertion point on have
    // moved down by one.
    for (int r = Lines.GetCount(); r >= 1; --r) {
        for (int c = 0; c < sgdinput->ColCount(); ++c)
            SetCell(c, r, QString());
        showLine(r);
    }
    // The title row plus one row per line, but not below the starting size: 4 lines keep 12 rows,
    // 15 lines need 16.
    SetGridRows(std::max(kGridRows, Lines.GetCount() + 1));
    FCurCol = icMaterial;
    PlaceCellEditor();
}

void TfrmMaterialInventory::btndeleteClick()
{
    if (Lines.GetCount() == 0 || !lineOfRow(FCurRow))
        return;
    Lines.Delete(FCurRow - 1);
    // The whole grid is emptied first; otherwise the former last line would still stand below the
    // lines that moved up.
    for (int r = 1; r < sgdinput->RowCount(); ++r)
        for (int c = 0; c < sgdinput->ColCount(); ++c)
            SetCell(c, r, QString());
    for (int r = 1; r <= Lines.GetCount(); ++r)
        showLine(r);
    SetGridRows(std::max(kGridRows, Lines.GetCount() + 1));
    ShowTotals();
    // The cursor goes to the line above, or stays on row 1.
    if (FCurRow > 1)
        --FCurRow;
    FCurCol = icMaterial;
    PlaceCellEditor();
}

// ---------------------------------------------------------------------------------------------
// Saving, loading, printing

int TfrmMaterialInventory::visibleNumber(int col) const
{
    // Counts from 1 and leaves out hidden columns, so that the message names the column as the
    // operator sees it. With the position hidden, the batch is the fourth column and not the
    // fifth.
    int n = 0;
    for (int c = 0; c <= col; ++c)
        if (sgdinput->Columns()->GetColumn(c)->Visible())
            ++n;
    return n;
}

// Checks that the store room and the needed cells are filled, and stops at the first gap with the
// editor on it. It looks at the text shown, so a 0 counts as filled, while an inserted line left
// blank fails on its material.
bool TfrmMaterialInventory::CheckSheet()
{
    if (StoreCode.isEmpty() || edtlsdmc->text().trimmed().isEmpty()) {
        mv::messageBox(QStringLiteral("仓库没填写"), QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
        return false;
    }
    // No message here, because both save paths have already told the operator about an empty
    // sheet.
    if (Lines.GetCount() == 0)
        return false;
    QList<int> required{icMaterial};
    if (g_bUsePosition)
        required << icPosition;
    if (g_bBatch)
        required << icBatch;
    required << icQuantity << icPrice << icAmount;
    for (int row = 1; row <= Lines.GetCount(); ++row)
        for (int col : required)
            if (Cell(col, row).trimmed().isEmpty()) {
                mv::messageBox(QStringLiteral("第") + QString::number(row) + QStringLiteral("行，第") + QString::number(visibleNumber(col))
                                   + QStringLiteral("列没填写"),
                               QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
                FCurRow = row;
                FCurCol = col;
                PlaceCellEditor();
                return false;
            }
    return true;
}

// Copies the head into every line, since the sheet is stored as lines that each repeat it;
// LoadSheet reads it back from the first one. It must run after the last change to the head and
// before SaveSheet.
void TfrmMaterialInventory::StampSheetHeader()
{
    const QString number = edtdjh->text().trimmed();
    const QString remark = CleanRemark(edtbz->text(), TRemarkQuote::Typographic);
    for (int i = 0; i < Lines.GetCount(); ++i) {
        TInventoryRecord &l = *Lines.GetItem(i);
        l.f_ckbm = StoreCode;
        l.f_ckmc = edtlsdmc->text().trimmed();
        // A changed sheet keeps the operator who made it, not the one who changes it now.
        l.f_zdrbm = ModifyMode ? MakerCode : g_sOperatorCode;
        l.f_czymc = ModifyMode ? labzdrmc->text() : g_sOperatorName;
        l.f_pdrq = CountDate();
        l.f_lrrq = CountDate();
        l.f_djh = number;
        l.f_bz = remark;
        l.f_jldw = l.f_dwxh == 0 ? l.f_jldw1 : l.UnitName();
    }
}

// Checks, stamps and saves the sheet, and reports a failure or refusal itself. Callers need only
// the result: on false the typed sheet is still in the window.
bool TfrmMaterialInventory::storeSheet()
{
    if (!CheckSheet())
        return false;
    StampSheetHeader();
    // The loaded number and stamp go along to say which stored sheet is being changed and in what
    // state it was read. After success the new stamp replaces the old one, so the sheet can be
    // saved again from this window.
    const TServiceResult r = SaveSheet(MainConnection(), Lines, {ModifyMode, LoadedNumber, LoadedStamp}, g_bBatch);
    if (r.status == TServiceResult::Failed)
        mv::messageBox(r.message, QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONWARNING, this);
    else if (r.status == TServiceResult::Refused)
        mv::messageBox(r.message, r.message == StaleRecordMessage() ? QStringLiteral("提示") : QString(), mv::MB_OK, mv::MB_ICONINFORMATION,
                       this);
    else
        LoadedStamp = r.stamp;
    TellNotKept(r.notKept);
    return r.ok();
}

void TfrmMaterialInventory::btnsaveClick()
{
    if (Lines.GetCount() == 0) {
        mv::messageBox(QStringLiteral("你还没有录入数据"), QStringLiteral("警告"), mv::MB_OK, mv::MB_ICONWARNING, this);
        return;
    }
    if (mv::messageBox(QStringLiteral("数据是否正确，保存否？"), QStringLiteral("提示"), mv::MB_YESNO, mv::MB_ICONQUESTION, this)
        != mv::IDYES)
        return;
    // Cleared after a successful save only, so a refused sheet can be put right and saved again.
    if (storeSheet())
        ClearSheet();
}

// Saves before printing, so what is previewed or printed is a stored sheet.
void TfrmMaterialInventory::saveAndPrint(bool toPrinter)
{
    if (Lines.GetCount() == 0) {
        mv::messageBox(toPrinter ? QStringLiteral("没有数据，无法打印") : QStringLiteral("没有数据，无法预览"), QStringLiteral("提示"),
                       mv::MB_OK, mv::MB_ICONINFORMATION, this);
        return;
    }
    if (!storeSheet())
        return;
    // Saved: from here on it is the stored sheet, whatever the print does.
    ModifyMode = true;
    // Saving again must now change this sheet instead of adding a second one. The maker is taken
    // from the stamped lines, because StampSheetHeader reads MakerCode once ModifyMode is set.
    LoadedNumber = edtdjh->text().trimmed();
    MakerCode = Lines.GetItem(0)->f_zdrbm;
    // If the print does not go through, the sheet stays in the window as a called-up one.
    if (PrintBill(toPrinter, BuildPrintHead(Lines, g_sOperatorName), BuildPrintLines(Lines), QStringLiteral("盘点表")))
        ClearSheet();
}

void TfrmMaterialInventory::btnpreviewClick()
{
    saveAndPrint(false);
}

void TfrmMaterialInventory::btnprintClick()
{
    saveAndPrint(true);
}

void TfrmMaterialInventory::btnSelBillClick()
{
    // A called-up sheet left as it came gives way to another unasked.
    if (BillChanged()) {
        mv::messageBox(QStringLiteral("请先保存您已输入的盘点材料"), QStringLiteral("警告"), mv::MB_OK, mv::MB_ICONWARNING, this);
        return;
    }
    g_sPickBillTable = QStringLiteral("_clpd");
    TfrmInventoryUpdateSel dialog(edtdjh->text().trimmed(), this);
    // Emptied first, so that a cancelled dialog ends below instead of loading the sheet chosen
    // last time.
    SelectedNumber.clear();
    if (mv::execDialog(&dialog) == QDialog::Accepted)
        SelectedNumber = dialog.edtdjh->text().trimmed();
    if (SelectedNumber.isEmpty())
        return;
    const int r = LoadSheet(g_sCurPeriod, SelectedNumber);
    if (r < 0)
        mv::messageBox(QStringLiteral("取盘点表时异常"), QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONWARNING, this);
    else if (r == 0)
        mv::messageBox(QStringLiteral("没有找到此盘点表或权限不够"), QStringLiteral("信息"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
}

// Calls up a stored sheet for changing. A result other than 1 is passed on before anything is
// touched, so the window keeps its present contents.
int TfrmMaterialInventory::LoadSheet(const QString &period, const QString &number)
{
    TInventoryRecords lines;
    // An operator bound to a store room changes only sheets of his own.
    QByteArray stamp;
    // The leading :: calls the free function; without it the name would mean this method.
    const int r = ::LoadSheet(MainConnection(), period, number, true, OperatorStore.isEmpty() ? QString() : g_sOperatorCode, lines, nullptr,
                              &stamp);
    if (r != 1)
        return r;
    Lines = lines;
    ModifyMode = true;
    LoadedNumber = number;
    LoadedStamp = stamp;
    // The head is the same on each line, so the first one supplies it. A result of 1 is relied on
    // to bring at least one line.
    const TInventoryRecord &first = *Lines.GetItem(0);
    StoreCode = first.f_ckbm;
    edtlsdmc->setText(first.f_ckmc);
    SetCountDate(first.f_pdrq);
    edtdjh->setText(first.f_djh);
    edtbz->setText(first.f_bz);
    MakerCode = first.f_zdrbm;
    labzdrmc->setText(first.f_czymc);
    // The grid gets its rows before they are filled, and the rows beyond the sheet are blanked of
    // what stood there.
    SetGridRows(std::max(kGridRows, Lines.GetCount() + 1));
    for (int row = 1; row < sgdinput->RowCount(); ++row)
        for (int c = 0; c < sgdinput->ColCount(); ++c)
            SetCell(c, row, QString());
    for (int row = 1; row <= Lines.GetCount(); ++row)
        showLine(row);
    ShowTotals();
    // The editor stood over a cell of what was shown before. In the grid it goes to the first
    // line's material with its text selected, as every bill comes; else it goes until the grid
    // is entered again, rather than stand empty over a filled cell.
    FCurRow = 1;
    FCurCol = icMaterial;
    if (focusWidget() == edtCELLS)
        PlaceCellEditor();
    else
        edtCELLS->hide();
    // Comes last, after the head, cells and totals are set, so that filling the window does not
    // count as a change by the operator when BillChanged is asked.
    MarkBillLoaded();
    return 1;
}

// Makes the window ready for a new sheet with a freshly proposed number. The count date is kept,
// so several sheets of one count can follow each other.
void TfrmMaterialInventory::ClearSheet()
{
    ForgetTypedHead();
    Lines.Clear();
    ModifyMode = false;
    LoadedNumber.clear();
    LoadedStamp.clear();
    MakerCode.clear();
    edtbz->clear();
    // A called-up sheet showed its own maker here; a new one belongs to the present operator.
    labzdrmc->setText(g_sOperatorName);
    for (int row = 1; row < sgdinput->RowCount(); ++row)
        for (int c = 0; c < sgdinput->ColCount(); ++c)
            SetCell(c, row, QString());
    SetGridRows(kGridRows);
    ShowTotals();
    edtdjh->setText(ProposeSheetNumber());
    ClearCellEditor();
    FCurRow = 1;
    FCurCol = icMaterial;
    if (!OperatorStore.isEmpty()) {
        QString storeName;
        // Read again, because a called-up sheet puts its own store room into the head.
        StoreCode = GetOperatorStoreRoom(MainConnection(), g_sOperatorCode, &storeName);
        edtlsdmc->setText(storeName);
        PlaceCellEditor();
    } else {
        // Forgotten, the last pick too: entering the store edit takes a pick into the head.
        FStoreInfo = TCangKuInfo();
        StoreCode.clear();
        edtlsdmc->clear();
        edtlsdmc->setFocus();
    }
}

// ---------------------------------------------------------------------------------------------
// The number dialog

TfrmInventoryUpdateSel::TfrmInventoryUpdateSel(const QString &number, QWidget *parent) : QDialog(parent)
{
    // The dialog only collects a number: the caller reads edtdjh after acceptance and loads the
    // sheet itself.
    setWindowTitle(QStringLiteral("选择盘点单据号"));
    auto *group = new QGroupBox(QStringLiteral("请输入盘点单据号"), this);
    auto *row = new QHBoxLayout(group);
    edtdjh = new QLineEdit(number, group);
    // The same limit as the number field of the entry window.
    edtdjh->setMaxLength(12);
    btn1 = new QToolButton(group);
    btn1->setText(QStringLiteral("..."));
    row->addWidget(new QLabel(QStringLiteral("单据号："), group));
    row->addWidget(edtdjh);
    row->addWidget(btn1);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    connect(btn1, &QToolButton::clicked, this, [this] { GuardedCall([this] { btn1Click(); }, this); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TfrmInventoryUpdateSel::btn1Click()
{
    // Keeps the part before the first space, the number itself: "A12 2026.03.05" gives "A12". An
    // empty answer empties the field.
    edtdjh->setText(PickBillNumber(edtdjh->text().trimmed()).section(QLatin1Char(' '), 0, 0));
}
