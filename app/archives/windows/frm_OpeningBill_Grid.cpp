// The line grid of the opening-bill window: the editor laid over the current cell, what
// each kind of column takes from it, the keys and clicks that walk the cells, and the rows.
#include "frm_OpeningBill.h"

#include "AdvGrids.h"
#include "MsgBox.h"
#include "fun_DecimalKind.h"
#include "fun_EnteredText.h"
#include "fun_PublicUnit.h"
#include "fun_ShortcutKeys.h"
#include "var_GlobeUnit.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <cmath>
#include <optional>

void TfrmOpeningBill::SetCell(int col, int row, const QString &text)
{
    if (row >= 1 && row < sgdinput->RowCount())
        sgdinput->SetCells(col, row, text);
}

int TfrmOpeningBill::ColumnOf(TCellKind kind) const
{
    for (int c = 0; c < ColCount(); ++c)
        if (KindOf(c) == kind)
            return c;
    return -1;
}

bool TfrmOpeningBill::IsLine(int row) const
{
    return row >= 1 && row < sgdinput->RowCount() && !Cell(0, row).trimmed().isEmpty();
}

double TfrmOpeningBill::SumColumn(int column) const
{
    double sum = 0;
    for (int r = 1; r < sgdinput->RowCount(); ++r)
        sum += CellNumber(Cell(column, r)).value_or(0);
    return sum;
}

// ---------------------------------------------------------------------------------------
// The editor

void TfrmOpeningBill::PlaceCellEditor()
{
    if (CurRow < 1 || CurRow >= sgdinput->RowCount())
        return;
    UpdateEditorRules();
    LayCellEditor(pnlInput);
}

QList<TFigureEntry> TfrmOpeningBill::FigureColumns(const QList<TColumnDef> &columns)
{
    QList<TFigureEntry> entries;
    for (int c = 0; c < int(columns.size()); ++c)
        if (columns[c].kind == TCellKind::Amount || columns[c].kind == TCellKind::Tax)
            entries.append({QString::fromUtf8(columns[c].caption).trimmed(), DecimalKind::Amount, c, nullptr});
    return entries;
}

QList<TFigureEntry> TfrmOpeningBill::FigureEntries() const
{
    return FigureColumns(m_columns);
}

void TfrmOpeningBill::UpdateEditorRules()
{
    const TColumnDef &c = m_columns[CurCol];
    // A supplier's code is typed (digits only) and looked up on Enter, as the key filter and
    // the lookup with the editor's text have it; only the columns a lookup fills are shown.
    edtCELLS->setReadOnly(c.kind == TCellKind::ShownOnly);
    if (c.maxLength > 0)
        edtCELLS->setMaxLength(c.maxLength);
    // The key filter keeps letters out of the number cells; the rule keeps them out of a
    // paste, which is cleaned first as in every field of the window (a pasted tab or line
    // break a blank, a control character or half a character gone).
    static const QRegularExpression digits(QStringLiteral("[0-9]*"));
    static const QRegularExpression date(QStringLiteral("[0-9.]*"));
    static const QRegularExpression number(QStringLiteral("[-0-9.]*"));
    static const QRegularExpression noQuote(QStringLiteral("[^']*"));
    const QRegularExpression *rule = &noQuote;
    if (c.kind == TCellKind::Document || c.kind == TCellKind::SupplierCode)
        rule = &digits;
    else if (c.kind == TCellKind::Date)
        rule = &date;
    else if (c.kind == TCellKind::Amount || c.kind == TCellKind::Tax)
        rule = &number;
    CleanEnteredText(edtCELLS, *rule);
}

bool TfrmOpeningBill::edtCELLSKeyPress(QChar key)
{
    if (key == QLatin1Char('\''))
        return false;
    if (!key.isPrint())
        return true;
    const bool digit = key >= QLatin1Char('0') && key <= QLatin1Char('9');
    switch (KindOf(CurCol)) {
    case TCellKind::SupplierCode:
    case TCellKind::Document: return digit;
    case TCellKind::Date: return digit || key == QLatin1Char('.');
    case TCellKind::Amount:
    case TCellKind::Tax: return digit || key == QLatin1Char('.') || key == QLatin1Char('-');
    default: return true;
    }
}

void TfrmOpeningBill::edtCELLSChange()
{
    // A document number is taken in as it is typed; an amount or a tax only as its cell is
    // left, so that nothing of a figure being typed reaches the line.
    if (KindOf(CurCol) == TCellKind::Document)
        CommitCell(CurCol);
}

void TfrmOpeningBill::WriteRemark()
{
    if (CurCol >= 0 && CurCol < ColCount() && KindOf(CurCol) == TCellKind::Remark)
        SetCell(CurCol, CurRow, edtCELLS->text().trimmed());
}

bool TfrmOpeningBill::CommitTypedCell()
{
    // A remark, a date or a figure typed but not yet confirmed with Enter is part of the line
    // that is saved or printed, and stays in its cell when the editor is left (numbers are
    // taken as they are typed); a badly formed date stops a save or a print after its message
    // rather than let the old one go out.
    if (!edtCELLS->isVisible() || CurCol < 0 || CurCol >= ColCount())
        return true;
    // An amount or a tax that is no figure is not saved as what its cell last took.
    if (RefusesEditedCell())
        return false;
    if (KindOf(CurCol) == TCellKind::Remark)
        WriteRemark();
    if (KindOf(CurCol) == TCellKind::Amount || KindOf(CurCol) == TCellKind::Tax)
        return CommitCell(CurCol);
    return KindOf(CurCol) != TCellKind::Date || CommitCell(CurCol);
}

// ---------------------------------------------------------------------------------------
// Committing a cell

bool TfrmOpeningBill::CommitCell(int column)
{
    if (m_committing)
        return true;
    const TCommitting committing(m_committing);
    const QString typed = edtCELLS->text().trimmed();
    const int row = CurRow;
    const QPoint listAt = ListPositionUnder(column, row);
    switch (KindOf(column)) {
    case TCellKind::SupplierCode: {
        Link->LookupSupplier(0, typed, ScratchSet.get(), pnlInput, listAt.x(), listAt.y(), 200, 200, SupplierResult, edtCELLS, edtCELLS,
                             kOpeningInfoBk);
        const int nameCol = ColumnOf(TCellKind::ShownOnly);
        FinishLookup(
            row,
            [this, row, column, nameCol] {
                if (SupplierResult.f_gysbm.isEmpty())
                    return;
                SetCell(column, row, SupplierResult.f_gysbm);
                SetCell(nameCol, row, SupplierResult.f_gysmc);
            },
            [this, at = CurCol] { return NextColumn(at); });
        return true;
    }
    case TCellKind::SupplierName: {
        Link->LookupSupplier(1, typed, ScratchSet.get(), pnlInput, listAt.x(), listAt.y(), 200, 200, SupplierResult, edtCELLS, edtCELLS,
                             kOpeningInfoBk);
        // The code picked with the name stays with the row: two suppliers may share a name.
        const int codeCol = ColumnOf(TCellKind::Hidden);
        FinishLookup(
            row,
            [this, row, column, codeCol] {
                if (SupplierResult.f_gysbm.isEmpty())
                    return;
                SetCell(column, row, SupplierResult.f_gysmc);
                SetCell(codeCol, row, SupplierResult.f_gysbm);
            },
            [this, at = CurCol] { return NextColumn(at); });
        return true;
    }
    case TCellKind::Document:
    case TCellKind::Remark: SetCell(column, row, typed); return true;
    case TCellKind::Date:
        if (typed.isEmpty())
            return true;
        if (IsRealDottedDate(typed)) {
            SetCell(column, row, typed);
            return true;
        }
        info(BadDateText());
        return false;
    case TCellKind::Amount:
    case TCellKind::Tax: {
        // Taken as the cell is left; the editor laid on the cell, or passing it, changes nothing.
        const bool laidHere = LaidColumn() == column && LaidRow() == row;
        if (laidHere && !CellTyped())
            return true;
        const bool tax = KindOf(column) == TCellKind::Tax;
        const int amountCol = ColumnOf(TCellKind::Amount);
        const std::optional<double> figure = ReadTypedFigure(typed);
        double value = 0;
        if (typed.isEmpty() || (tax && Cell(amountCol, row).trimmed().isEmpty())) {
            SetCell(column, row, QString());
        } else if (figure && (!tax || SignedOpeningTax(CellNumber(Cell(amountCol, row)).value_or(0), typed, &value))) {
            SetCell(column, row, FormatDecimal(DecimalKind::Amount, tax ? value : *figure));
        } else if (laidHere) {
            // No figure: nothing of it stays, not even the figure its first characters made
            // ("1.2" of "1.2.3"); the cell says so when it is left.
            SetCell(column, row, LaidText());
        }
        RefreshTotals();
        return true;
    }
    default: return true;
    }
}

// ---------------------------------------------------------------------------------------
// Keys and clicks

int TfrmOpeningBill::NextColumn(int col) const
{
    // Enter passes over the columns a lookup fills.
    for (int c = col + 1; c < ColCount(); ++c)
        if (KindOf(c) != TCellKind::Hidden && KindOf(c) != TCellKind::ShownOnly)
            return c;
    return col;
}

int TfrmOpeningBill::PreviousColumn(int col) const
{
    for (int c = col - 1; c >= 0; --c)
        if (KindOf(c) != TCellKind::Hidden)
            return c;
    return col;
}

bool TfrmOpeningBill::sgdinputKeyDown(int key)
{
    if (m_lookupPending)
        return true;
    const TShortcutTable keys = {
        {Qt::Key_Return, false, nullptr, [this] { return EnterKey(); }},   {Qt::Key_Enter, false, nullptr, [this] { return EnterKey(); }},
        {Qt::Key_Right, false, nullptr, [this] { return ColumnKey(+1); }}, {Qt::Key_Left, false, nullptr, [this] { return ColumnKey(-1); }},
        {Qt::Key_Up, false, nullptr, [this] { return RowKey(-1); }},       {Qt::Key_Down, false, nullptr, [this] { return RowKey(+1); }}};
    return RunShortcut(keys, key);
}

bool TfrmOpeningBill::LookupFills(int col) const
{
    return KindOf(col) == TCellKind::SupplierCode || KindOf(col) == TCellKind::SupplierName;
}

bool TfrmOpeningBill::NothingToCommit(int col) const
{
    // A lookup fills it, or it only shows.
    return LookupFills(col) || KindOf(col) == TCellKind::ShownOnly;
}

void TfrmOpeningBill::LeaveCell(int col)
{
    if (KindOf(col) == TCellKind::Remark)
        WriteRemark();
    else if (!NothingToCommit(col))
        CommitCell(col);
}

bool TfrmOpeningBill::EnterKey()
{
    if (RefusesEditedCell())
        return true;
    const int from = CurCol;
    if (KindOf(from) == TCellKind::Remark) {
        WriteRemark();
        GotoNextRow();
    } else if (LookupFills(from)) {
        CommitCell(from);
        if (m_lookupPending)
            return true;
        CurCol = NextColumn(from);
    } else if (NothingToCommit(from) || CommitCell(from)) {
        CurCol = NextColumn(from);
    } else {
        // A refused date stays in the editor to be put right.
        return true;
    }
    PlaceCellEditor();
    return true;
}

bool TfrmOpeningBill::ColumnKey(int step)
{
    // In the payables window the arrows move between cells only from the ends of the text.
    if (Kind == TOpeningBillKind::Dues && edtCELLS->cursorPosition() != (step > 0 ? edtCELLS->text().size() : 0))
        return false;
    if (RefusesEditedCell())
        return true;
    const int from = CurCol;
    LeaveCell(from);
    if (step < 0) {
        CurCol = PreviousColumn(from);
    } else if (KindOf(from) != TCellKind::Remark) {
        CurCol = qMin(from + 1, ColCount() - 1);
        if (KindOf(CurCol) == TCellKind::Hidden)
            CurCol = from;
    }
    PlaceCellEditor();
    return true;
}

bool TfrmOpeningBill::RowKey(int step)
{
    const bool down = step > 0;
    if ((down && CurRow >= sgdinput->RowCount() - 1) || (!down && CurRow <= 1))
        return true;
    if (RefusesEditedCell())
        return true;
    LeaveCell(CurCol);
    CurRow += step;
    if (down && CurRow >= sgdinput->TopRow() + sgdinput->VisibleRowCount())
        sgdinput->SetTopRow(sgdinput->TopRow() + 1);
    if (!down && CurRow < sgdinput->TopRow())
        sgdinput->SetTopRow(CurRow);
    PlaceCellEditor();
    return true;
}

void TfrmOpeningBill::sgdinputMouseDown(int col, int row, Qt::MouseButton button)
{
    if (m_lookupPending)
        return;
    // In the payables window the right button only brings the editor back to its cell.
    if (Kind == TOpeningBillKind::Dues && button == Qt::RightButton) {
        PlaceCellEditor();
        return;
    }
    // A figure that is none has kept the cursor in its cell before this runs.
    if (edtCELLS->isVisible()) {
        const TCellKind kind = KindOf(CurCol);
        if (kind == TCellKind::Remark)
            WriteRemark();
        else if (kind == TCellKind::Document || kind == TCellKind::Date || kind == TCellKind::Amount || kind == TCellKind::Tax)
            CommitCell(CurCol);
    }
    if (col < 0 || row < 1 || col >= ColCount() || row >= sgdinput->RowCount() || KindOf(col) == TCellKind::Hidden)
        return;
    CurCol = col;
    CurRow = row;
    PlaceCellEditor();
}

// ---------------------------------------------------------------------------------------
// Rows

void TfrmOpeningBill::AppendRow()
{
    sgdinput->SetRowCount(sgdinput->RowCount() + 1);
    ClearRow(sgdinput->RowCount() - 1);
    if (sgdinput->RowCount() == 14)
        UpdateLastColumnWidth();
}

void TfrmOpeningBill::GotoNextRow()
{
    if (CurRow >= sgdinput->RowCount() - 1) {
        AppendRow();
        sgdinput->SetTopRow(sgdinput->TopRow() + 1);
    } else if (CurRow >= sgdinput->TopRow() + 11) {
        sgdinput->SetTopRow(sgdinput->TopRow() + 1);
    }
    ++CurRow;
    CurCol = 0;
}

void TfrmOpeningBill::btninsertClick()
{
    if (CurRow < 1 || CurRow >= sgdinput->RowCount())
        return;
    sgdinput->InsertRow(CurRow);
    ClearRow(CurRow);
    // An empty last row is used up instead of growing the grid.
    const int last = sgdinput->RowCount() - 1;
    const int second = Kind == TOpeningBillKind::Dues ? ColumnOf(TCellKind::Amount) : ColumnOf(TCellKind::SupplierName);
    if (sgdinput->RowCount() > 13 && Cell(0, last).isEmpty() && Cell(second, last).isEmpty())
        sgdinput->RemoveRow(last);
    UpdateLastColumnWidth();
    CurCol = 0;
    PlaceCellEditor();
}

void TfrmOpeningBill::btndeleteClick()
{
    if (CurRow < 1 || CurRow >= sgdinput->RowCount())
        return;
    sgdinput->RemoveRow(CurRow);
    RefillRows();
    UpdateLastColumnWidth();
    RefreshTotals();
    if (CurRow > 1)
        --CurRow;
    PlaceCellEditor();
}

void TfrmOpeningBill::ClearBill()
{
    ClearGrid();
    UpdateLastColumnWidth();
    RefreshTotals();
    ClearTotals();
    edtBmmc->clear();
    labZdr->setText(g_sOperatorName);
    CurCol = 0;
    CurRow = 1;
    edtBmmc->setFocus();
}
