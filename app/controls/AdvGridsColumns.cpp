// Column items of the grid: captions, alignment, font, input limit, read-only, visible, merge.
#include "AdvGrids.h"

// ---------------------------------------------------------------------------------------------
// TColumnTitle

TColumnTitle::TColumnTitle(TColumn *column) : FColumn(column) {}

// Only a caption that was set on the source is copied; a source whose caption was left alone
// leaves this caption and its flag as they are.
void TColumnTitle::Assign(const TColumnTitle &source)
{
    if (source.FColumn->AssignedValues() & TColumn::cvTitleCaption)
        SetCaption(source.FCaption);
}

QString TColumnTitle::GetCaption() const
{
    return FCaption;
}

void TColumnTitle::SetCaption(const QString &value)
{
    // The first assignment goes through even when the text equals the field, so that the caption
    // is marked as assigned; only a repeated one is dropped.
    bool wasAssigned = FColumn->AssignedValues() & TColumn::cvTitleCaption;
    if (wasAssigned && value == FCaption)
        return;
    FCaption = value;
    FColumn->MarkAssigned(TColumn::cvTitleCaption);
    FColumn->Changed();
}

// ---------------------------------------------------------------------------------------------
// TColumn

TColumn::TColumn(TGridColumns *collection) : FCollection(collection), FTitle(std::make_unique<TColumnTitle>(this))
{
    if (TAdvCustomGrid *grid = Grid())
        FFont = grid->font();
    // The item joins the list before the counts are compared: with 3 columns and 3 items already
    // there, the new one makes 3 < 4 and the grid grows to 4.
    FCollection->FItems.append(this);
    // A grid never has fewer columns than items.
    if (TAdvCustomGrid *grid = Grid()) {
        if (grid->ColCount() < FCollection->Count())
            grid->SetColCount(FCollection->Count());
    }
}

TColumn::~TColumn()
{
    // The collection's destructor clears this pointer first; the list and the grid are then left
    // alone.
    if (!FCollection)
        return;
    FCollection->FItems.removeOne(this);
    TAdvCustomGrid *grid = FCollection->Grid();
    // The grid is cut to the items left. When the last item goes, the column count stays and the
    // grid is only invalidated.
    if (grid && FCollection->Count() > 0)
        grid->SetColCount(FCollection->Count());
    else if (grid)
        grid->InvalidateGrid();
}

int TColumn::Index() const
{
    return FCollection ? int(FCollection->FItems.indexOf(const_cast<TColumn *>(this))) : -1;
}

TAdvCustomGrid *TColumn::Grid() const
{
    return FCollection ? FCollection->Grid() : nullptr;
}

void TColumn::Changed()
{
    if (FCollection)
        FCollection->ItemChanged();
}

void TColumn::Assign(const TColumn &source)
{
    if (!FCollection) {
        return;
    }
    // Each setter reports a change of its own; the update bracket folds them into one ItemChanged
    // at the end.
    FCollection->BeginUpdate();
    if (source.FAssignedValues & cvAlignment)
        SetAlignment(source.FAlignment);
    if (source.FAssignedValues & cvFont)
        SetFont(source.FFont);
    if (source.FAssignedValues & cvWidth)
        SetWidth(source.FWidth);
    FCollection->EndUpdate();
}

Qt::Alignment TColumn::Alignment() const
{
    return (FAssignedValues & cvAlignment) ? FAlignment : Qt::Alignment(Qt::AlignLeft);
}

void TColumn::SetAlignment(Qt::Alignment value)
{
    // Vertical bits are dropped, and what is neither right nor centred, such as justify, becomes
    // left. This comes before the comparison, so justify on a column already set to left is no
    // change.
    value &= Qt::AlignHorizontal_Mask;
    if (!(value & (Qt::AlignRight | Qt::AlignHCenter)))
        value = Qt::AlignLeft;
    if ((FAssignedValues & cvAlignment) && value == FAlignment)
        return;
    FAlignment = value;
    MarkAssigned(cvAlignment);
    Changed();
}

// The getter refreshes FFont without setting cvFont, so later changes of the grid's font still
// come through until SetFont is called.
QFont TColumn::Font() const
{
    if (!(FAssignedValues & cvFont)) {
        // Until the item has a font of its own it follows the grid's.
        if (TAdvCustomGrid *grid = Grid()) {
            if (FFont != grid->font())
                FFont = grid->font();
        }
    }
    return FFont;
}

void TColumn::SetFont(const QFont &value)
{
    if ((FAssignedValues & cvFont) && value == FFont)
        return;
    FFont = value;
    MarkAssigned(cvFont);
    Changed();
}

int TColumn::Width() const
{
    return (FAssignedValues & cvWidth) ? FWidth : 0;
}

void TColumn::SetWidth(int value)
{
    if ((FAssignedValues & cvWidth) && value == FWidth)
        return;
    FWidth = value;
    MarkAssigned(cvWidth);
    Changed();
}

bool TColumn::ReadOnly() const
{
    return (FAssignedValues & cvReadOnly) ? FReadOnly : false;
}

void TColumn::SetReadOnly(bool value)
{
    if ((FAssignedValues & cvReadOnly) && value == FReadOnly)
        return;
    FReadOnly = value;
    MarkAssigned(cvReadOnly);
    Changed();
}

bool TColumn::GetVisible() const
{
    return (FAssignedValues & cvVisible) ? FVisible : true;
}

void TColumn::SetVisible(bool value)
{
    if ((FAssignedValues & cvVisible) && value == FVisible)
        return;
    TAdvCustomGrid *grid = Grid();
    int index = Index();
    QString key = QString::number(index);
    if (grid && index >= 0) {
        // GetVisible still gives the old state here, because FVisible is set only at the end; a
        // column already hidden does not store its hidden width.
        if (!value && GetVisible()) {
            // Remember what the column looked like, so showing it again restores it.
            int width = grid->GetColWidths(index);
            FHiddenWidths.append({key, width});
            // This must be read before the next line locks the column, or showing it again could
            // not tell whether it was editable.
            FReadOnlyBeforeHide = ReadOnly();
            SetReadOnly(true);
            grid->SetColWidths(index, -1);
        } else if (value) {
            for (int i = 0; i < FHiddenWidths.size(); ++i) {
                if (FHiddenWidths[i].first == key) {
                    int width = FHiddenWidths[i].second;
                    FHiddenWidths.removeAt(i);
                    grid->SetColWidths(index, width);
                    if (!FReadOnlyBeforeHide)
                        SetReadOnly(false);
                    break;
                }
            }
        }
    }
    FVisible = value;
    MarkAssigned(cvVisible);
    Changed();
}

bool TColumn::Merge() const
{
    return (FAssignedValues & cvMerge) ? FMerge : false;
}

void TColumn::SetMerge(bool value)
{
    if ((FAssignedValues & cvMerge) && value == FMerge)
        return;
    if (GetVisible()) {
        // A merged column shows runs of equal texts as one cell, so it cannot be typed into.
        if (value) {
            // The old flag is kept before the column is locked, so that ending the merge unlocks
            // only a column that was editable.
            FReadOnlyBeforeMerge = ReadOnly();
            SetReadOnly(true);
        } else if (!FReadOnlyBeforeMerge) {
            SetReadOnly(false);
        }
    }
    FMerge = value;
    MarkAssigned(cvMerge);
    Changed();
}

// ---------------------------------------------------------------------------------------------
// TGridColumns

TGridColumns::TGridColumns(TAdvCustomGrid *grid) : FGrid(grid) {}

TGridColumns::~TGridColumns()
{
    // The grid is going away: free the items without touching it.
    for (TColumn *column : std::as_const(FItems)) {
        // Without a collection ~TColumn returns at once and does not take itself out of the list
        // this loop runs over.
        column->FCollection = nullptr;
        delete column;
    }
    FItems.clear();
}

TColumn *TGridColumns::Add()
{
    // The constructor appends the item to FItems. The collection owns it from then on and frees it
    // in Delete, Clear or its destructor.
    return new TColumn(this);
}

TColumn *TGridColumns::GetColumn(int index) const
{
    if (index < 0 || index >= FItems.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FItems.at(index);
}

void TGridColumns::Delete(int index)
{
    delete GetColumn(index);
}

void TGridColumns::Clear()
{
    BeginUpdate();
    // ~TColumn removes the item from FItems, which is what brings this loop to its end.
    while (!FItems.isEmpty())
        delete FItems.last();
    EndUpdate();
}

void TGridColumns::Assign(const TGridColumns &source)
{
    // Clear would delete the very items that are to be copied.
    if (&source == this)
        return;
    BeginUpdate();
    Clear();
    for (TColumn *item : source.FItems)
        Add()->Assign(*item);
    EndUpdate();
}

void TGridColumns::EndUpdate()
{
    // Brackets nest: only the call that brings the count to 0 reports, and only if something
    // changed meanwhile. A call without a matching BeginUpdate does nothing.
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FChangedWhileUpdating) {
        FChangedWhileUpdating = false;
        ItemChanged();
    }
}

void TGridColumns::ItemChanged()
{
    if (FUpdateCount > 0) {
        FChangedWhileUpdating = true;
        return;
    }
    if (FGrid) {
        FGrid->InvalidateGrid();
        // A changed limit or read-only flag holds for the open editor at once.
        FGrid->ApplyColumnLimits();
    }
}
