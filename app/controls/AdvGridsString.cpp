// The string grid: stored cell texts, row and column views, row operations and row colours.
#include "AdvGrids.h"
#include "AdvGridsFit.h"

#include <algorithm>

namespace {

void gridIndexError()
{
    throw EInvalidGridOperation(QStringLiteral("Grid index out of range"));
}

// Gives the first multiple of block strictly above index, so a list of that size always has a slot
// for index. With block 16, index 15 gives 16 and index 16 gives 32. The index must not be
// negative, and block must not be zero.
int roundUp(int index, int block)
{
    return (index / block + 1) * block;
}

// Takes the item at from out and puts it in at to, the items between closing up; the list
// has grown to hold both.
template <class Items>
void moveItem(Items &items, int from, int to)
{
    // Each rotation touches just the span between the two positions. With A B C D, moving 1 to 3
    // gives A C D B, and moving 3 to 1 gives A D B C.
    auto b = items.begin();
    if (from < to)
        std::rotate(b + from, b + from + 1, b + to + 1);
    else
        std::rotate(b + to, b + from, b + from + 1);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Storage

void TStringSparseList::Grow(int index)
{
    // Growth goes in whole blocks, so filling cells from left to right does not resize on every
    // write. The list never shrinks here.
    if (index >= int(FItems.size()))
        FItems.resize(size_t(roundUp(index, FBlock)));
}

// A position past the stored end reads as blank, so the list only needs to reach as far as the
// last block written.
QString TStringSparseList::Get(int index) const
{
    if (index < 0 || index >= int(FItems.size()))
        return QString();
    return FItems[size_t(index)].Text;
}

void TStringSparseList::Put(int index, const QString &value)
{
    if (index < 0)
        return;
    // A blank past the end already reads as blank, so storing it would only cost memory.
    if (value.isEmpty() && index >= int(FItems.size()))
        return;
    Grow(index);
    FItems[size_t(index)].Text = value;
}

void *TStringSparseList::GetObject(int index) const
{
    if (index < 0 || index >= int(FItems.size()))
        return nullptr;
    return FItems[size_t(index)].Object;
}

void TStringSparseList::PutObject(int index, void *value)
{
    if (index < 0)
        return;
    if (!value && index >= int(FItems.size()))
        return;
    Grow(index);
    FItems[size_t(index)].Object = value;
}

void TStringSparseList::Clear()
{
    FItems.clear();
}

void TStringSparseList::Move(int from, int to)
{
    if (from == to || from < 0 || to < 0)
        return;
    // Both positions must exist before the rotation. With 16 items and block 16, moving 2 to 20
    // first grows the list to 32, and the added blank items take part in the shift.
    Grow(std::max(from, to));
    moveItem(FItems, from, to);
}

void TSparseList::Grow(int index)
{
    if (index >= int(FItems.size()))
        FItems.resize(size_t(roundUp(index, FBlock)));
}

// Null means the row holds nothing, either because it lies past the stored end or because its slot
// was never filled. Callers treat both as a row of blanks.
TStringSparseList *TSparseList::Get(int index) const
{
    if (index < 0 || index >= int(FItems.size()))
        return nullptr;
    return FItems[size_t(index)].get();
}

// The index must not be negative; SetCells and SetObjects check that before calling. Each row list
// sits behind its own pointer, so it keeps its address when FItems grows.
TStringSparseList *TSparseList::GetOrCreate(int index)
{
    Grow(index);
    auto &slot = FItems[size_t(index)];
    if (!slot)
        slot = std::make_unique<TStringSparseList>(FCellBlock);
    return slot.get();
}

void TSparseList::Clear(int index)
{
    // Frees the row's texts and objects together but keeps the empty slot, so the rows after it
    // keep their indexes.
    if (index >= 0 && index < int(FItems.size()))
        FItems[size_t(index)].reset();
}

void TSparseList::Move(int from, int to)
{
    if (from == to || from < 0 || to < 0)
        return;
    Grow(std::max(from, to));
    // Only the owning pointers change places, so no cell is copied. Empty slots move too, which
    // keeps blank rows in order.
    moveItem(FItems, from, to);
}

// ---------------------------------------------------------------------------------------------
// Row and column views

TAdvStringGridStrings::TAdvStringGridStrings(TAdvStringGrid *grid, bool isRow, int index) : FGrid(grid), FIsRow(isRow), FIndex(index) {}

int TAdvStringGridStrings::Count() const
{
    // Asked from the grid on every call, so a view kept by a caller follows later changes in the
    // grid's size.
    return FIsRow ? FGrid->ColCount() : FGrid->RowCount();
}

void TAdvStringGridStrings::CheckIndex(int index) const
{
    // Views are stricter than the grid's own getters, which return blank or null for a bad index
    // instead of throwing.
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

QString TAdvStringGridStrings::Get(int index) const
{
    CheckIndex(index);
    return FIsRow ? FGrid->GetCells(index, FIndex) : FGrid->GetCells(FIndex, index);
}

void TAdvStringGridStrings::Put(int index, const QString &value)
{
    CheckIndex(index);
    if (FIsRow)
        FGrid->SetCells(index, FIndex, value);
    else
        FGrid->SetCells(FIndex, index, value);
}

void *TAdvStringGridStrings::GetObject(int index) const
{
    CheckIndex(index);
    return FIsRow ? FGrid->GetObjects(index, FIndex) : FGrid->GetObjects(FIndex, index);
}

void TAdvStringGridStrings::PutObject(int index, void *value)
{
    CheckIndex(index);
    if (FIsRow)
        FGrid->SetObjects(index, FIndex, value);
    else
        FGrid->SetObjects(FIndex, index, value);
}

void TAdvStringGridStrings::Clear()
{
    // The bracket defers the repaints caused by each Put, leaving one for the whole view at the
    // end.
    BeginUpdate();
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        Put(i, QString());
        PutObject(i, nullptr);
    }
    EndUpdate();
}

// Fills the first blank cell and returns its index, or -1 if none is blank. The view cannot grow,
// as its length is the grid's.
int TAdvStringGridStrings::Add(const QString &value)
{
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        if (Get(i).isEmpty()) {
            // An empty value is stored as a space, so the cell counts as taken and the next Add
            // goes on to another one.
            Put(i, value.isEmpty() ? QStringLiteral(" ") : value);
            return i;
        }
    }
    return -1;
}

void TAdvStringGridStrings::Insert(int, const QString &)
{
    throw EInvalidGridOperation(QStringLiteral("Cannot insert or delete rows from grid"));
}

void TAdvStringGridStrings::Delete(int)
{
    throw EInvalidGridOperation(QStringLiteral("Cannot insert or delete rows from grid"));
}

void TAdvStringGridStrings::Assign(const TAdvStringGridStrings &source)
{
    BeginUpdate();
    // Only the common length is copied. From a source of 3 into a view of 5, cells 3 and 4 keep
    // what they had.
    const int n = std::min(Count(), source.Count());
    for (int i = 0; i < n; ++i) {
        Put(i, source.Get(i));
        PutObject(i, source.GetObject(i));
    }
    EndUpdate();
}

// Only texts are replaced here; the objects stored beside them stay.
void TAdvStringGridStrings::Assign(const QStringList &source)
{
    BeginUpdate();
    const int n = std::min(Count(), int(source.size()));
    for (int i = 0; i < n; ++i)
        Put(i, source.at(i));
    EndUpdate();
}

void TAdvStringGridStrings::BeginUpdate()
{
    FGrid->BeginViewUpdate();
}

void TAdvStringGridStrings::EndUpdate()
{
    FGrid->EndViewUpdate();
}

QStringList TAdvStringGridStrings::ToStringList() const
{
    QStringList out;
    const int n = Count();
    for (int i = 0; i < n; ++i)
        out << Get(i);
    return out;
}

// ---------------------------------------------------------------------------------------------
// TAdvStringGrid

TAdvStringGrid::TAdvStringGrid(QWidget *parent) : TAdvDrawGrid(parent) {}

TAdvStringGrid::~TAdvStringGrid()
{
    // The editor goes first, while the grid it writes into is still whole.
    if (FInplaceEdit) {
        FInplaceEdit->blockSignals(true);
        delete FInplaceEdit;
        FInplaceEdit = nullptr;
    }
}

QString TAdvStringGrid::GetCells(int ACol, int ARow) const
{
    // Indexes are not compared with the grid's column and row counts, so a text stored outside the
    // present size can still be read.
    if (ACol < 0 || ARow < 0)
        return QString();
    const TStringSparseList *row = FData.Get(ARow);
    return row ? row->Get(ACol) : QString();
}

void TAdvStringGrid::SetCells(int ACol, int ARow, const QString &Value)
{
    if (ACol < 0 || ARow < 0)
        gridIndexError();
    if (Value.isEmpty()) {
        TStringSparseList *row = FData.Get(ARow);
        // The row holds nothing, so the cell is blank already and neither a new row list nor a
        // repaint is needed.
        if (!row)
            return;
        row->Put(ACol, QString());
    } else {
        // Must come before GetOrCreate, which hands the block size to a row list it creates. A
        // text in column 20 makes a new row list 32 cells long at block 16, or 256 cells long in a
        // grid of over 512 columns.
        FData.SetCellBlock(FColCount > 512 ? 256 : 16);
        FData.GetOrCreate(ARow)->Put(ACol, Value);
    }
    CellChanged(ACol, ARow);
}

void *TAdvStringGrid::GetObjects(int ACol, int ARow) const
{
    if (ACol < 0 || ARow < 0)
        return nullptr;
    const TStringSparseList *row = FData.Get(ARow);
    return row ? row->GetObject(ACol) : nullptr;
}

void TAdvStringGrid::SetObjects(int ACol, int ARow, void *Value)
{
    if (ACol < 0 || ARow < 0)
        gridIndexError();
    // Clearing an object never creates a row list. Unlike SetCells, this method does not call
    // CellChanged, so setting an object causes no repaint.
    if (!Value) {
        if (TStringSparseList *row = FData.Get(ARow))
            row->PutObject(ACol, nullptr);
        return;
    }
    FData.GetOrCreate(ARow)->PutObject(ACol, Value);
}

// Only ever makes a column wider, and returns true only if it did. Hidden columns and those of
// zero width are left alone, so a long text cannot bring them back into view.
bool TAdvStringGrid::WidenColumn(int ACol, int AWidth)
{
    if (ACol < 0 || ACol >= FColCount)
        return false;
    if (ACol < FColumns->Count() && !FColumns->GetColumn(ACol)->Visible())
        return false;
    const int width = ColWidths(ACol);
    if (width <= 0 || AWidth <= width)
        return false;
    SetColWidths(ACol, AWidth);
    // The handler gets the increase, not the new width: going from 64 to 80 reports 16.
    if (OnFigureWidened)
        OnFigureWidened(this, ACol, AWidth - width);
    return true;
}

void TAdvStringGrid::CellChanged(int ACol, int ARow)
{
    // Texts stored below the last row are not shown, so they must not widen a column.
    if (ARow < FRowCount)
        WidenColumnToCellFigure(this, ACol, GetCells(ACol, ARow));
    if (FUpdating > 0)
        FNeedsRepaint = true;
    else
        InvalidateCell(ACol, ARow);
    // A cell changed by the program under the open editor shows in the editor at once.
    if (ACol == FCurrent.X && ARow == FCurrent.Y && FEditUpdate == 0)
        InvalidateEditor();
}

// Views are made on first use and owned by the grid, so repeated calls return the same pointer,
// which stays valid as FRowViews grows. The index is not checked against the row count.
TAdvStringGridStrings *TAdvStringGrid::Rows(int index)
{
    if (index < 0)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    if (index >= int(FRowViews.size()))
        FRowViews.resize(size_t(index) + 1);
    auto &view = FRowViews[size_t(index)];
    if (!view)
        view = std::make_unique<TAdvStringGridStrings>(this, true, index);
    return view.get();
}

TAdvStringGridStrings *TAdvStringGrid::Cols(int index)
{
    if (index < 0)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    if (index >= int(FColViews.size()))
        FColViews.resize(size_t(index) + 1);
    auto &view = FColViews[size_t(index)];
    if (!view)
        view = std::make_unique<TAdvStringGridStrings>(this, false, index);
    return view.get();
}

void TAdvStringGrid::BeginViewUpdate()
{
    ++FUpdating;
}

void TAdvStringGrid::EndViewUpdate()
{
    // Brackets may nest, and only the outermost one repaints, and only if a cell changed
    // meanwhile. A surplus call does nothing.
    if (FUpdating > 0 && --FUpdating == 0 && FNeedsRepaint) {
        FNeedsRepaint = false;
        InvalidateGrid();
    }
}

bool TAdvStringGrid::SelectCell(int ACol, int ARow)
{
    return TAdvDrawGrid::SelectCell(ACol, ARow);
}

QString TAdvStringGrid::GetEditText(int ACol, int ARow)
{
    QString value = GetCells(ACol, ARow);
    if (OnGetEditText)
        OnGetEditText(this, ACol, ARow, value);
    return value;
}

void TAdvStringGrid::SetEditText(int ACol, int ARow, const QString &Value)
{
    if (Value != GetCells(ACol, ARow)) {
        // Marks the write as coming from the editor, so CellChanged does not refresh the editor
        // from the cell while the user types.
        ++FEditUpdate;
        try {
            SetCells(ACol, ARow, Value);
        } catch (...) {
            // The count must drop on failure too, or later changes by the program would no longer
            // reach the open editor.
            --FEditUpdate;
            throw;
        }
        --FEditUpdate;
    }
    TAdvDrawGrid::SetEditText(ACol, ARow, Value);
}

void TAdvStringGrid::ColumnMoved(int FromIndex, int ToIndex)
{
    // Runs over all stored rows, including those past the row count, so their cells stay under the
    // right columns too.
    for (int r = 0; r < FData.Capacity(); ++r) {
        if (TStringSparseList *row = FData.Get(r))
            row->Move(FromIndex, ToIndex);
    }
    TAdvDrawGrid::ColumnMoved(FromIndex, ToIndex);
}

void TAdvStringGrid::RowMoved(int FromIndex, int ToIndex)
{
    FData.Move(FromIndex, ToIndex);
    TAdvDrawGrid::RowMoved(FromIndex, ToIndex);
}

void TAdvStringGrid::DetachEditor()
{
    // What the editor holds is already in its cell; the cell is about to move under it.
    UpdateText();
    // No cell has index -1, so the editor is no longer tied to a position that is about to hold
    // another row.
    FInplaceCol = -1;
    FInplaceRow = -1;
}

void TAdvStringGrid::InsertRow(int ARow)
{
    // Kept from before the resize, since it is also the index of the row that SetRowCount adds.
    // ARow may equal it, which inserts after the last row.
    const int oldCount = FRowCount;
    if (ARow < 0 || ARow > oldCount)
        gridIndexError();
    DetachEditor();
    SetRowCount(oldCount + 1);
    // The rows from ARow down move one row down; the stored row just past the old last row
    // is overwritten, as a copy downwards would do.
    FData.Move(oldCount, ARow);
    // With rows A B C D and ARow 1, the move brings slot 4 to slot 1, giving a blank or leftover
    // row, then B C D. Clearing slot 1 drops any leftover.
    FData.Clear(ARow);
    InvalidateGrid();
    SetRow(ARow);
    InvalidateEditor();
    setFocus(Qt::OtherFocusReason);
}

void TAdvStringGrid::AppendRow()
{
    SetRowCount(FRowCount + 1);
    SetRow(FRowCount - 1);
    setFocus(Qt::OtherFocusReason);
}

void TAdvStringGrid::RemoveRow(int ARow)
{
    // Fixed rows and rows outside the grid are ignored silently, whereas InsertRow throws on a bad
    // index.
    if (ARow < FFixedRows || ARow > FRowCount - 1)
        return;
    DetachEditor();
    if (ARow == FRowCount - 1) {
        FData.Clear(ARow);
        InvalidateRow(ARow);
        // The only row below the fixed ones is blanked but kept. With one fixed row, removing row
        // 1 of 2 leaves the count at 2, while removing row 2 of 3 lowers it to 2 and selects row
        // 1.
        if (ARow >= FFixedRows + 1) {
            SetRowCount(FRowCount - 1);
            SetRow(FRowCount - 1);
            InvalidateCell(FCurrent.X, FCurrent.Y);
        }
    } else {
        // The rows below move up, the stored row just past the last one included.
        const int pastLast = FRowCount;
        // With A B C D, removing row 1 moves B to slot 4 and shifts C and D up. Clearing slot 4
        // then drops B, and rows stored further down stay where they are.
        FData.Move(ARow, pastLast);
        FData.Clear(pastLast);
        SetRowCount(FRowCount - 1);
    }
    InvalidateGrid();
    InvalidateEditor();
}

void TAdvStringGrid::SetRowColor(int ARow, const QColor &AColor)
{
    // The old entry goes first, so a row coloured twice keeps only the latest colour.
    RowColors.remove(ARow);
    RowColors.insert(ARow, AColor);
    InvalidateGrid();
}
