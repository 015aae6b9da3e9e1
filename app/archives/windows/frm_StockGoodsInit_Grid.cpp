// The line grid of the opening stock window: the floating cell editor, what each column
// takes from it, the keys that walk the cells, the row commands and the running totals.
#include "frm_StockGoodsInit.h"
#include "fun_OpeningWindows.h"

#include "AdvGrids.h"
#include "fun_BillLines.h"
#include "fun_BillShare.h"
#include "MsgBox.h"
#include "fun_PublicUnit.h"
#include "fun_ShortcutKeys.h"
#include "var_GlobeUnit.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <cmath>
#include <optional>

void TfrmStockGoodsInit::SetCell(int col, int row, const QString &text)
{
    if (row < sgdinput->RowCount())
        sgdinput->SetCells(col, row, text);
}

bool TfrmStockGoodsInit::IsLine(int row) const
{
    return row >= 1 && row < sgdinput->RowCount() && !Cell(colName, row).isEmpty();
}

// ---------------------------------------------------------------------------------------
// Dates

bool TfrmStockGoodsInit::IsDottedDate(const QString &text)
{
    return (text.size() >= 5 && text[4] == QLatin1Char('.')) || (text.size() >= 8 && text[7] == QLatin1Char('.'));
}

// ---------------------------------------------------------------------------------------
// The cell editor

void TfrmStockGoodsInit::PlaceCellEditor()
{
    if (CurRow < 1 || CurRow >= sgdinput->RowCount())
        return;
    // Laid again over the cell being typed in (a column widened for a figure, the window
    // resized, a commit that keeps the cell): the editor follows the cell and keeps the
    // user's text, caret and selection, so the next key lands where the last one did.
    // The cell's rules come first: a length limit set on the editor sets its text again and
    // so drops its caret and selection.
    if (CellTyped()) {
        const QString typed = edtCELLS->text();
        const int caret = edtCELLS->cursorPosition();
        const int selStart = edtCELLS->selectionStart();
        const int selLength = int(edtCELLS->selectedText().size());
        SetCellEditRules();
        LayOpeningEditor(sgdinput, edtCELLS, pnlInStoreInput, CurCol, CurRow);
        edtCELLS->setText(typed);
        if (selStart >= 0 && selLength > 0)
            edtCELLS->setSelection(selStart, selLength);
        else
            edtCELLS->setCursorPosition(caret);
        return;
    }
    // What the cell holds (a proposed shelf life, a computed amount, a loaded line) comes
    // selected, so typing replaces it as in a spreadsheet.
    SetCellEditRules();
    LayCellEditor(pnlInStoreInput);
    m_laidFigures = {Cell(colQuantity, CurRow), Cell(colPrice, CurRow), Cell(colAmount, CurRow)};
}

QList<TFigureEntry> TfrmStockGoodsInit::FigureColumns(bool shelfLifeShown)
{
    QList<TFigureEntry> entries;
    if (shelfLifeShown)
        entries.append({QString::fromUtf8(kColumns[colShelfLife].caption), DecimalKind::None, colShelfLife, nullptr});
    entries.append({QString::fromUtf8(kColumns[colQuantity].caption), DecimalKind::Quantity, colQuantity, nullptr});
    entries.append({QString::fromUtf8(kColumns[colPrice].caption), DecimalKind::Price, colPrice, nullptr});
    entries.append({QString::fromUtf8(kColumns[colAmount].caption), DecimalKind::Amount, colAmount, nullptr});
    return entries;
}

QList<TFigureEntry> TfrmStockGoodsInit::FigureEntries() const
{
    return FigureColumns(sgdinput->Columns()->GetColumn(colShelfLife)->Visible());
}

void TfrmStockGoodsInit::SetCellEditRules()
{
    switch (CurCol) {
    case colName:
        edtCELLS->setReadOnly(false);
        edtCELLS->setMaxLength(20);
        break;
    case colSpec:
    case colUnit: edtCELLS->setReadOnly(true); break;
    case colBatch:
        edtCELLS->setReadOnly(false);
        edtCELLS->setMaxLength(20);
        break;
    case colInDate:
    case colProductionDate:
        edtCELLS->setReadOnly(false);
        edtCELLS->setMaxLength(10);
        break;
    case colCode: break;
    default:
        // The position, the shelf life and the figures have a limit of their own: one left
        // over from a date passed on the way would cut a figure typed ("411522630.04" to
        // "411522630.") without a word.
        edtCELLS->setReadOnly(false);
        edtCELLS->setMaxLength(20);
        break;
    }
}

bool TfrmStockGoodsInit::edtCELLSKeyPress(QChar key)
{
    if (key == QLatin1Char('\''))
        return false;
    const bool control = key == QChar(8) || key == QChar(13);
    const bool digit = key >= QLatin1Char('0') && key <= QLatin1Char('9');
    if (CurCol == colInDate || CurCol == colProductionDate || CurCol == colPrice)
        return control || digit || key == QLatin1Char('.');
    if (CurCol == colQuantity || CurCol == colAmount)
        return control || digit || key == QLatin1Char('.') || key == QLatin1Char('-');
    return true;
}

void TfrmStockGoodsInit::edtCELLSChange()
{
    // The batch is taken in as it is typed; a shelf life, quantity, price or amount only as
    // its cell is left (a key that moves, a click, a tool button or its key), so that nothing
    // of a figure being typed reaches the line.
    if (CurCol == colBatch) {
        const int column = CurCol;
        CommitCell(column);
        CurCol = column;
    }
}

void TfrmStockGoodsInit::sgdinputMouseDown(int col, int row, Qt::MouseButton)
{
    // An editor the press took the focus from has already given its cell what it held (a
    // figure that is none has kept the cursor in its cell before this runs).
    if (edtCELLS->isVisible() && CurCol >= colBatch && CurCol <= colAmount)
        CommitCell(CurCol);
    if (col < 0 || row < 1)
        return;
    CurCol = col;
    CurRow = row;
    PlaceCellEditor();
}

bool TfrmStockGoodsInit::CommitTypedCell()
{
    // A date or a figure typed but not yet confirmed with Enter is part of the line that is
    // saved or printed, and stays in its cell when the editor is left; a badly formed date
    // stops a save or a print after its message rather than let the old date go out.
    if (!edtCELLS->isVisible())
        return true;
    // A quantity, price or amount that is no figure is not saved as what its cell last took.
    if (RefusesEditedCell())
        return false;
    if (CurCol == colShelfLife || CurCol == colQuantity || CurCol == colPrice || CurCol == colAmount) {
        const int column = CurCol;
        CommitCell(column);
        CurCol = column;
        return true;
    }
    if (CurCol != colInDate && CurCol != colProductionDate)
        return true;
    CommitCell(CurCol);
    const QString typed = edtCELLS->text().trimmed();
    return typed.isEmpty() || Cell(CurCol, CurRow) == typed;
}

// ---------------------------------------------------------------------------------------
// Committing a cell

bool TfrmStockGoodsInit::CommitCell(int column)
{
    if (m_committing)
        return true;
    const TCommitting committing(m_committing);
    const QString text = edtCELLS->text();
    const QString typed = text.trimmed();
    const int row = CurRow;
    switch (column) {
    case colName: CommitMaterial(row, typed); return true;
    case colPosition: CommitPosition(row, typed); return true;
    case colBatch: SetCell(column, row, text); return true;
    case colShelfLife:
        // A whole number of days, rounded as typed; a text that is no figure leaves the cell
        // as it was (and is told when the cell is left), and so does the cell emptied.
        if (LaidColumn() == column && LaidRow() == row && !CellTyped())
            return true;
        if (typed.isEmpty())
            SetCell(column, row, QString());
        else if (const auto days = ReadTypedFigure(typed))
            SetCell(column, row, FormatDecimal(DecimalKind::None, *days));
        else if (LaidColumn() == column && LaidRow() == row)
            SetCell(column, row, LaidText());
        return true;
    case colInDate:
    case colProductionDate: CommitDate(column, row, typed); return true;
    case colQuantity:
    case colPrice:
    case colAmount:
        // The figures are taken as the cell is left: each text is applied to the line as it
        // stood when the editor came to the cell, so what a partly typed figure gave (a
        // price from the "8" of "8.03") does not stay behind.
        if (LaidColumn() == column && LaidRow() == row) {
            SetCell(colQuantity, row, m_laidFigures.value(0));
            SetCell(colPrice, row, m_laidFigures.value(1));
            SetCell(colAmount, row, m_laidFigures.value(2));
            RefreshTotals();
        }
        // A figure left as it stood changes nothing: an amount the user typed is not
        // recomputed by passing its price, nor a typed price by passing its amount (an
        // emptied one got back what it held as the cell was left: RefusesEditedCell).
        if (!CellTyped()) {
            if (column == colQuantity || Cell(column, row).isEmpty() || !Cell(colQuantity, row).isEmpty())
                return true;
            CurCol = colQuantity;
            return false;
        }
        if (column == colQuantity) {
            CommitQuantity(row, typed);
            return true;
        }
        return column == colPrice ? CommitPrice(row, typed) : CommitAmount(row, typed);
    default: return true;
    }
}

void TfrmStockGoodsInit::CommitMaterial(int row, const QString &typed)
{
    if (!typed.isEmpty() && HasNonAsciiChar(typed))
        LookupMode = 1;
    // The list drops under the cell, wherever the editor happens to be.
    const QPoint listAt = ListPositionUnder(colName, row);
    Link->LookupMaterial(LookupMode, typed, ScratchSet.get(), pnlInStoreInput, listAt.x(), listAt.y(), 200, 200, MaterialResult, edtCELLS,
                         edtCELLS, kOpeningInfoBk);
    auto apply = [this, row] {
        if (MaterialResult.f_clbm.isEmpty())
            return;
        SetCell(colCode, row, MaterialResult.f_clbm);
        SetCell(colName, row, MaterialResult.f_clmc);
        SetCell(colUnit, row, MaterialResult.f_jldw1);
        SetCell(colSpec, row, MaterialResult.f_GgXh);
        SetCell(colShelfLife, row, QString::number(MaterialResult.f_bzq));
    };
    FinishLookup(row, apply, [this] { return NextInputColumn(colName); });
}

void TfrmStockGoodsInit::CommitPosition(int row, const QString &typed)
{
    const QPoint listAt = ListPositionUnder(colPosition, row);
    Link->LookupStorePosition(1, typed, ScratchSet.get(), pnlInStoreInput, listAt.x(), listAt.y(), 200, 200, PositionResult, edtCELLS,
                              edtCELLS, EntryStoreCode, kOpeningInfoBk);
    auto apply = [this, row] {
        if (!PositionResult.f_cwbm.isEmpty())
            SetCell(colPosition, row, PositionResult.f_cwbm);
    };
    FinishLookup(row, apply, [this] { return NextInputColumn(colPosition); });
}

void TfrmStockGoodsInit::CommitDate(int column, int row, const QString &typed)
{
    if (typed.isEmpty()) {
        SetCell(column, row, QString());
        return;
    }
    if (IsDottedDate(typed)) {
        SetCell(column, row, typed);
        return;
    }
    CurCol = column;
    mv::messageBox(column == colInDate ? QStringLiteral("入库日期格式不对，格式如：2003.01.01，请输入！")
                                       : QStringLiteral("生产日期格式不对，格式如：2003.01.01，请输入！"),
                   QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
}

void TfrmStockGoodsInit::CommitQuantity(int row, const QString &typed)
{
    if (typed.isEmpty()) {
        SetCell(colQuantity, row, QString());
        RefreshTotals();
        return;
    }
    const auto q = CellNumber(typed);
    if (!q)
        return;
    SetCell(colQuantity, row, *q == 0 ? QString() : FormatDecimal(DecimalKind::Quantity, *q));
    if (!Cell(colPrice, row).isEmpty()) {
        const double quantity = CellNumber(Cell(colQuantity, row)).value_or(0);
        const double price = CellNumber(Cell(colPrice, row)).value_or(0);
        SetCell(colAmount, row, FormatDecimal(DecimalKind::Amount, quantity * price));
    }
    RefreshTotals();
}

bool TfrmStockGoodsInit::CommitPrice(int row, const QString &typed)
{
    if (typed.isEmpty()) {
        SetCell(colPrice, row, QString());
        return true;
    }
    const auto p = CellNumber(typed);
    if (!p)
        return true;
    SetCell(colPrice, row, FormatDecimal(DecimalKind::Price, *p));
    if (Cell(colQuantity, row).isEmpty()) {
        CurCol = colQuantity;
        return false;
    }
    const double quantity = CellNumber(Cell(colQuantity, row)).value_or(0);
    SetCell(colAmount, row, FormatDecimal(DecimalKind::Amount, quantity * *p));
    RefreshTotals();
    return true;
}

bool TfrmStockGoodsInit::CommitAmount(int row, const QString &typed)
{
    if (typed.isEmpty()) {
        SetCell(colAmount, row, QString());
        RefreshTotals();
        return true;
    }
    if (Cell(colQuantity, row).isEmpty()) {
        CurCol = colQuantity;
        return false;
    }
    const auto typedAmount = CellNumber(typed);
    const auto q = CellNumber(Cell(colQuantity, row));
    if (!typedAmount || !q)
        return true;
    const double price = CellNumber(Cell(colPrice, row)).value_or(0);
    const double amount = RoundTo(*typedAmount, DecimalKind::Amount);
    // Compared as shown: 3 at 2.675 is 8.03, and a typed 8.03 keeps the price.
    if (RoundTo(*q * price, DecimalKind::Amount) != amount && *q != 0) {
        // The price follows the amount; the quantity takes the amount's sign.
        const double p2 = RoundTo(amount / *q, DecimalKind::Price);
        SetCell(colAmount, row, QString::number(amount, 'g', 15));
        SetCell(colPrice, row, FormatDecimal(DecimalKind::Price, p2 < 0 && g_bNegativePrice ? -p2 : p2));
        if ((amount > 0 && *q <= 0) || (amount < 0 && *q >= 0))
            SetCell(colQuantity, row, FormatDecimal(DecimalKind::Quantity, -*q));
        RefreshTotals();
    }
    SetCell(colAmount, row, FormatDecimal(DecimalKind::Amount, *typedAmount));
    RefreshTotals();
    return true;
}

// ---------------------------------------------------------------------------------------
// Keys

bool TfrmStockGoodsInit::sgdinputKeyDown(int key)
{
    const TShortcutTable keys = {{Qt::Key_Return, false, nullptr, [this] { return MovedBy([this] { EnterKey(); }); }},
                                 {Qt::Key_Enter, false, nullptr, [this] { return MovedBy([this] { EnterKey(); }); }},
                                 {Qt::Key_Left, false, nullptr, [this] { return MovedBy([this] { LeftKey(); }); }},
                                 {Qt::Key_Right, false, nullptr, [this] { return MovedBy([this] { RightKey(); }); }},
                                 {Qt::Key_Up, false, nullptr, [this] { return MovedBy([this] { RowKey(-1); }); }},
                                 {Qt::Key_Down, false, nullptr, [this] { return MovedBy([this] { RowKey(+1); }); }}};
    return RunShortcut(keys, key);
}

bool TfrmStockGoodsInit::MovedBy(const std::function<void()> &move)
{
    move();
    // An open list has the keyboard; the lookup moves on when it closes.
    if (!m_lookupPending)
        PlaceCellEditor();
    return true;
}

void TfrmStockGoodsInit::EnterKey()
{
    const int from = CurCol;
    if (RefusesEditedCell())
        return;
    switch (from) {
    case colName:
        // A line's material left as it stood is not looked up again: Enter goes on.
        if (!CellTyped() && !Cell(colCode, CurRow).isEmpty()) {
            CurCol = NextInputColumn(colName);
            break;
        }
        if (CommitCell(from))
            CurCol = NextInputColumn(colName);
        break;
    case colSpec: CurCol = colUnit; break;
    case colUnit: CurCol = NextInputColumn(colName); break;
    case colPosition:
        if (CommitCell(from))
            CurCol = NextInputColumn(colPosition);
        break;
    case colBatch:
        if (CommitCell(from))
            CurCol = colProductionDate;
        break;
    case colPrice:
        // After the price the line is done, as in the other entry windows: Enter starts the
        // next line, the amount following the price. A line without a price goes on to its
        // amount, which gives the price.
        if (CommitCell(from)) {
            if (Cell(colPrice, CurRow).isEmpty())
                CurCol = colAmount;
            else
                MoveToNextRow();
        }
        break;
    case colAmount:
        if (CommitCell(from))
            MoveToNextRow();
        break;
    default:
        if (from >= colInDate && from <= colQuantity && CommitCell(from))
            CurCol = from + 1;
        break;
    }
}

void TfrmStockGoodsInit::LeftKey()
{
    const int from = CurCol;
    if (RefusesEditedCell())
        return;
    switch (from) {
    case colSpec:
    case colUnit:
    case colPosition: CurCol = from - 1; break;
    case colBatch: CurCol = UsePositions() ? colPosition : colUnit; break;
    case colProductionDate: CurCol = colBatch; break;
    case colShelfLife:
    case colPrice:
    case colAmount:
        CommitCell(from);
        CurCol = from - 1;
        break;
    case colQuantity:
        CommitCell(from);
        CurCol = BatchMode() ? colShelfLife : UsePositions() ? colPosition : colUnit;
        break;
    default: break;
    }
}

void TfrmStockGoodsInit::RightKey()
{
    const int from = CurCol;
    if (RefusesEditedCell())
        return;
    switch (from) {
    case colName:
    case colSpec: CurCol = from + 1; break;
    case colUnit: CurCol = NextInputColumn(colName); break;
    case colPosition: CurCol = NextInputColumn(colPosition); break;
    case colBatch: CurCol = colProductionDate; break;
    case colAmount:
        CommitCell(from);
        CurCol = colAmount;
        break;
    default:
        if (from >= colProductionDate && from <= colPrice) {
            CommitCell(from);
            CurCol = from + 1;
        }
        break;
    }
}

void TfrmStockGoodsInit::RowKey(int step)
{
    const bool down = step > 0;
    if (down ? CurRow >= sgdinput->RowCount() - 1 : CurRow <= 1)
        return;
    // The row changes, the column stays, whatever the commit did with it.
    const int from = CurCol;
    if (RefusesEditedCell())
        return;
    if (from >= colBatch && from <= colAmount)
        CommitCell(from);
    CurCol = from;
    CurRow += step;
    if (!down && CurRow < sgdinput->TopRow())
        sgdinput->SetTopRow(CurRow);
    if (down && CurRow >= sgdinput->TopRow() + sgdinput->VisibleRowCount())
        sgdinput->SetTopRow(sgdinput->TopRow() + 1);
}

int TfrmStockGoodsInit::NextInputColumn(int from) const
{
    const bool P = UsePositions();
    const bool B = BatchMode();
    return from == colPosition ? (B ? colBatch : colQuantity) : (P ? colPosition : B ? colBatch : colQuantity);
}

// ---------------------------------------------------------------------------------------
// Rows

void TfrmStockGoodsInit::MoveToNextRow()
{
    if (CurRow == sgdinput->RowCount() - 1) {
        sgdinput->SetRowCount(sgdinput->RowCount() + 1);
        ClearRow(sgdinput->RowCount() - 1);
        // The vertical scroll bar appears: the amount column makes room for it.
        if (sgdinput->RowCount() == 14)
            LayoutPanel();
    }
    ++CurRow;
    CurCol = colName;
}

void TfrmStockGoodsInit::btninsertClick()
{
    sgdinput->InsertRow(CurRow);
    for (int c = 0; c < colCount; ++c)
        SetCell(c, CurRow, QString());
    // An empty tail row is used up instead of growing the grid.
    const int last = sgdinput->RowCount() - 1;
    if (sgdinput->RowCount() > 13 && Cell(colName, last).isEmpty() && Cell(colSpec, last).isEmpty())
        sgdinput->RemoveRow(last);
    LayoutPanel();
    CurCol = colName;
    ForgetLaidCell();
    PlaceCellEditor();
}

void TfrmStockGoodsInit::btndeleteClick()
{
    if (CurRow < 1 || CurRow >= sgdinput->RowCount())
        return;
    sgdinput->RemoveRow(CurRow);
    RefillRows();
    LayoutPanel();
    RefreshTotals();
    if (CurRow > 1)
        --CurRow;
    if (CurRow >= sgdinput->RowCount())
        CurRow = sgdinput->RowCount() - 1;
    ForgetLaidCell();
    PlaceCellEditor();
}

void TfrmStockGoodsInit::ClearEntry()
{
    ClearGrid();
    LayoutPanel();
    ClearTotals();
    edtCkmc->setText(BoundStoreName.isEmpty() ? QString() : BoundStoreName);
    CurCol = colName;
    CurRow = 1;
    ForgetLaidCell();
    edtCkmc->setFocus();
}

// ---------------------------------------------------------------------------------------
// Totals

double TfrmStockGoodsInit::SumQuantity() const
{
    double sum = 0;
    for (int r = 1; r < sgdinput->RowCount(); ++r)
        if (!Cell(colQuantity, r).trimmed().isEmpty())
            sum += CellNumber(Cell(colQuantity, r)).value_or(0);
    return sum;
}

double TfrmStockGoodsInit::SumAmount() const
{
    double sum = 0;
    for (int r = 1; r < sgdinput->RowCount(); ++r)
        if (!Cell(colAmount, r).trimmed().isEmpty())
            sum += CellNumber(Cell(colAmount, r)).value_or(0);
    return sum;
}

void TfrmStockGoodsInit::RefreshTotals()
{
    labslsum->setText(FormatDecimal(DecimalKind::Quantity, SumQuantity()));
    labjesum->setText(FormatDecimal(DecimalKind::Amount, SumAmount()));
    FitTotals();
}
