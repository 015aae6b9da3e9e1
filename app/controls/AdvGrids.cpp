// The grid itself: cell geometry, scrolling, the current cell and selection, keyboard, mouse,
// focus and the hand-over to the in-place editor.
#include "AdvGrids.h"

#include <QApplication>
#include <QDateTime>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <climits>

namespace {

// A size array may not grow beyond what the grid can address.
constexpr qint64 MaxSizeArray = 134217725;

const QColor DefaultBtnFace(240, 240, 240);
const QColor DefaultWindow(255, 255, 255);
const QColor Silver(0xC0, 0xC0, 0xC0);
const QColor Gray(0x80, 0x80, 0x80);

// Scroll bars of a multi-column grid have 128 positions, mapped onto the cells.
constexpr int ScrollSteps = 127;

// Throws and so does not return: callers such as SetColWidths index their array right after the
// check and rely on that.
void gridIndexError()
{
    throw EInvalidGridOperation(QStringLiteral("Grid index out of range"));
}

// The size of a column or row: its own where one was set, else the default.
int sizeAt(const std::vector<int> &sizes, int index, int defaultSize)
{
    // A size array stays empty until a single size is set, so an index beyond the array means the
    // default applies.
    if (index < 0 || index >= int(sizes.size()))
        return defaultSize;
    return sizes[size_t(index)];
}

// A new default size for every column (or row), the sizes of single ones dropped; false when
// that changes nothing.
bool resetSizes(int &defaultSize, std::vector<int> &sizes, int value)
{
    // The same default given again still counts as a change while single sizes exist, because they
    // are dropped: with a default of 64 and column 2 at 100, setting 64 brings column 2 back to
    // 64.
    if (value == defaultSize && sizes.empty())
        return false;
    defaultSize = value;
    sizes.clear();
    return true;
}

// Stores the value of a property; true when it was another, so the grid updates only then.
template <class T>
bool assignChanged(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction

TAdvCustomGrid::TAdvCustomGrid(QWidget *parent)
    : QAbstractScrollArea(parent), FOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect),
      FColor(DefaultWindow), FFixedColor(DefaultBtnFace), FTitleColor(DefaultBtnFace), FLineColor(Silver)
{
    FColumns.reset(CreateColumns());
    // Current cell, anchor and first scrolled cell start on the first cell after the fixed ones,
    // so the selection is one cell and the view is unscrolled.
    FCurrent = {FFixedCols, FFixedRows};
    FAnchor = FCurrent;
    FTopLeft = FCurrent;
    setFocusPolicy(Qt::StrongFocus);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // Qt does not clear the viewport before a paint, so the painting has to cover the whole area
    // itself, also the part past the last cell.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    // Moves must arrive with no button down too: the gsNormal case of mouseMoveEvent changes the
    // cursor over a line that can be dragged.
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // actionTriggered comes after the bar's sliderPosition has changed but before its value does,
    // which lets ScrollBarAction read the position and put another in its place.
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) { ScrollBarAction(true, action); });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) { ScrollBarAction(false, action); });
    // The release matters to grids without goThumbTracking, where a drag takes effect when the
    // knob is let go.
    connect(horizontalScrollBar(), &QScrollBar::sliderReleased, this, [this] { ScrollBarReleased(true); });
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] { ScrollBarReleased(false); });
    resize(FColCount * FDefaultColWidth, FRowCount * FDefaultRowHeight);
    UpdateScrollRange();
}

TAdvCustomGrid::~TAdvCustomGrid()
{
    // The editor and the columns refer back to the grid; drop them while it is still whole.
    if (FInplaceEdit) {
        FInplaceEdit->blockSignals(true);
        delete FInplaceEdit;
        // Methods such as GroupHasFocus and UpdateText test this pointer, so it must not keep the
        // deleted editor while the rest is taken down.
        FInplaceEdit = nullptr;
    }
    FColumns.reset();
}

TGridColumns *TAdvCustomGrid::CreateColumns()
{
    return new TGridColumns(this);
}

TInplaceEdit *TAdvCustomGrid::CreateEditor()
{
    return new TInplaceEdit(this);
}

// ---------------------------------------------------------------------------------------------
// Geometry

void TAdvCustomGrid::InvalidateGeometry()
{
    // Drops the cached figures; the next DrawInfo call works them out again. Whatever changes a
    // size, a count, the first cell, the line options or the view's size has to call this before
    // the geometry is read.
    FDrawInfoValid = false;
}

const TGridDrawInfo &TAdvCustomGrid::DrawInfo() const
{
    // The result refers to the one cache, so a caller that keeps the reference over a scroll finds
    // the new figures in it after the next recalculation.
    if (FDrawInfoValid)
        return FDrawInfoCache;
    auto calcAxis = [this](TGridAxisDrawInfo &a, bool horz) {
        const TGridOptions lineOpts = horz ? (goFixedVertLine | goVertLine) : (goFixedHorzLine | goHorzLine);
        // The vertical lines add to the horizontal axis and the horizontal lines to the vertical
        // one. One of the two options, fixed or normal, is enough to give the whole axis its line
        // width.
        a.EffectiveLineWidth = (FOptions & lineOpts) ? FGridLineWidth : 0;
        a.FixedCellCount = horz ? FFixedCols : FFixedRows;
        a.FirstGridCell = horz ? FTopLeft.X : FTopLeft.Y;
        a.GridCellCount = horz ? FColCount : FRowCount;
        a.GridExtent = horz ? viewport()->width() : viewport()->height();
        // A grid of one column scrolls sideways by pixels, through FColOffset, since there is no
        // other column to scroll to.
        a.StartOffset = (horz && FColCount == 1) ? FColOffset : 0;
        const int lw = a.EffectiveLineWidth;
        int pos = 0;
        for (int i = 0; i < a.FixedCellCount; ++i)
            pos += std::max(0, (horz ? GetColWidths(i) : GetRowHeights(i)) + lw);
        a.FixedBoundary = pos;
        // Taken off after FixedBoundary is stored: the fixed band stays in place and the cells
        // behind it start further left.
        pos -= a.StartOffset;
        a.GridBoundary = std::min(a.FixedBoundary, a.GridExtent);
        // One before the first cell means that no cell fits in full; the visible counts then come
        // out as 0.
        a.LastFullVisibleCell = a.FirstGridCell - 1;
        a.FullVisBoundary = a.GridBoundary;
        for (int i = a.FirstGridCell; i < a.GridCellCount; ++i) {
            if (pos >= a.GridExtent)
                break;
            const int ext = horz ? GetColWidths(i) : GetRowHeights(i);
            // An extent of -1 with a line of 1 gives a span of 0, so such a cell takes no room.
            // The max keeps a lower figure from pulling later cells back.
            const int span = std::max(0, ext + lw);
            const int cellEnd = pos + std::max(0, ext);
            pos += span;
            a.GridBoundary = std::min(pos, a.GridExtent);
            // A cell is fully visible when its content fits, even if its line is cut off. With no
            // fixed columns and columns of 50 with a line of 1, a view of 101 shows cells 0 and 1
            // in full (cell 1 ends at 101); a view of 100 shows only cell 0 in full, while
            // GridBoundary still takes in the part of cell 1.
            if (cellEnd > a.GridExtent)
                break;
            a.LastFullVisibleCell = i;
            a.FullVisBoundary = a.GridBoundary;
        }
    };
    calcAxis(FDrawInfoCache.Horz, true);
    calcAxis(FDrawInfoCache.Vert, false);
    FDrawInfoValid = true;
    return FDrawInfoCache;
}

void TAdvCustomGrid::CalcDrawInfo(TGridDrawInfo &info) const
{
    info = DrawInfo();
}

// Gives the pixel at which a cell begins, or INT_MIN when it is scrolled away or begins past the
// edge of the view. Fixed cells are summed from 0 and do not depend on the scroll position; the
// others are summed from the first scrolled cell.
int TAdvCustomGrid::CellStart(bool horz, int index) const
{
    const TGridDrawInfo &info = DrawInfo();
    const TGridAxisDrawInfo &a = horz ? info.Horz : info.Vert;
    const int lw = a.EffectiveLineWidth;
    auto extent = [&](int i) { return horz ? GetColWidths(i) : GetRowHeights(i); };
    if (index < a.FixedCellCount) {
        int pos = 0;
        for (int i = 0; i < index; ++i)
            pos += std::max(0, extent(i) + lw);
        return pos < a.GridExtent ? pos : INT_MIN;
    }
    if (index < a.FirstGridCell)
        return INT_MIN;
    int pos = a.FixedBoundary - a.StartOffset;
    for (int i = a.FirstGridCell; i < index; ++i) {
        pos += std::max(0, extent(i) + lw);
        if (pos >= a.GridExtent)
            return INT_MIN;
    }
    return pos < a.GridExtent ? pos : INT_MIN;
}

// The cell's content area without its grid line, cut at the right and bottom edge of the view. An
// empty rectangle stands for a bad index, a hidden cell or one out of view, and callers test for
// that. The left edge is not cut: a single column scrolled by 30 pixels gives x = -30.
QRect TAdvCustomGrid::BoxRect(int ACol, int ARow) const
{
    if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount)
        return QRect();
    const int w = GetColWidths(ACol);
    const int h = GetRowHeights(ARow);
    if (w <= 0 || h <= 0)
        return QRect();
    const int x = CellStart(true, ACol);
    const int y = CellStart(false, ARow);
    if (x == INT_MIN || y == INT_MIN)
        return QRect();
    const TGridDrawInfo &info = DrawInfo();
    const int right = std::min(x + w, info.Horz.GridExtent);
    const int bottom = std::min(y + h, info.Vert.GridExtent);
    if (right <= x || bottom <= y)
        return QRect();
    return QRect(x, y, right - x, bottom - y);
}

// Finds the cell under a point, each axis for itself: a point below the last row still gets its
// column, with Y = -1. A grid line belongs to the cell before it, so with columns of 50 and a line
// of 1, x = 50 is column 0 and x = 51 is column 1.
TGridCoord TAdvCustomGrid::MouseCoord(int X, int Y) const
{
    const TGridDrawInfo &info = DrawInfo();
    auto calc = [this](const TGridAxisDrawInfo &a, bool horz, int p) {
        auto extent = [&](int i) { return horz ? GetColWidths(i) : GetRowHeights(i); };
        if (p < 0 || p >= a.GridBoundary)
            return -1;
        int pos = 0;
        if (p < a.FixedBoundary) {
            for (int i = 0; i < a.FixedCellCount; ++i) {
                const int span = std::max(0, extent(i) + a.EffectiveLineWidth);
                if (p < pos + span)
                    return i;
                pos += span;
            }
            return -1;
        }
        pos = a.FixedBoundary - a.StartOffset;
        for (int i = a.FirstGridCell; i < a.GridCellCount; ++i) {
            const int span = std::max(0, extent(i) + a.EffectiveLineWidth);
            if (p < pos + span)
                return i;
            pos += span;
            if (pos >= a.GridExtent)
                break;
        }
        return -1;
    };
    TGridCoord c;
    c.X = calc(info.Horz, true, X);
    c.Y = calc(info.Vert, false, Y);
    return c;
}

// Walks back from lastCell while the cells still fit, and returns the first cell to scroll to so
// that lastCell is shown whole. With 200 pixels, cells of 50, a line of 1 and lastCell 9, the sums
// are 50, 101 and 152, and 203 is too much, so the answer is 7. The line of lastCell is left out,
// as DrawInfo does for full visibility. A cell larger than the view gives itself.
int TAdvCustomGrid::CalcMaxCellFrom(bool horz, int lastCell) const
{
    const TGridDrawInfo &info = DrawInfo();
    const TGridAxisDrawInfo &a = horz ? info.Horz : info.Vert;
    auto extent = [&](int i) { return horz ? GetColWidths(i) : GetRowHeights(i); };
    const int available = a.GridExtent - a.FixedBoundary;
    const int fixed = a.FixedCellCount;
    int i = lastCell;
    int total = std::max(0, extent(lastCell));
    while (i - 1 >= fixed) {
        const int span = std::max(0, extent(i - 1) + a.EffectiveLineWidth);
        if (total + span > available)
            break;
        total += span;
        --i;
    }
    // A hidden cell never becomes the first one shown.
    while (i < lastCell && extent(i) + a.EffectiveLineWidth <= 0)
        ++i;
    return std::max(i, fixed);
}

// The furthest the grid scrolls by bar or key: from here the last column and row are in full view.
// A single column gives 0, its scrolling being the pixel offset.
TGridCoord TAdvCustomGrid::CalcMaxTopLeft() const
{
    TGridCoord c;
    c.X = FColCount == 1 ? 0 : CalcMaxCellFrom(true, FColCount - 1);
    c.Y = CalcMaxCellFrom(false, FRowCount - 1);
    return c;
}

int TAdvCustomGrid::GridWidth() const
{
    return DrawInfo().Horz.GridBoundary;
}

int TAdvCustomGrid::GridHeight() const
{
    return DrawInfo().Vert.GridBoundary;
}

// ---------------------------------------------------------------------------------------------
// Sizes and counts

int TAdvCustomGrid::GetColWidths(int index) const
{
    return sizeAt(FColWidths, index, FDefaultColWidth);
}

int TAdvCustomGrid::GetRowHeights(int index) const
{
    return sizeAt(FRowHeights, index, FDefaultRowHeight);
}

void TAdvCustomGrid::EnsureSizeArray(std::vector<int> &sizes, int count, int defaultSize)
{
    // Tested before the resize, so a count that is too large raises the grid's own error and
    // leaves the array as it was.
    if (qint64(count) > MaxSizeArray)
        throw EInvalidGridOperation(QStringLiteral("Grid too large for operation"));
    if (int(sizes.size()) != count)
        sizes.resize(size_t(count), defaultSize);
}

void TAdvCustomGrid::SetColWidths(int index, int value)
{
    if (index < 0 || index >= FColCount)
        gridIndexError();
    // The first single width creates an entry for all columns, filled with the default. It has to
    // come before the comparison, which reads the entry.
    EnsureSizeArray(FColWidths, FColCount, FDefaultColWidth);
    if (assignChanged(FColWidths[size_t(index)], value))
        ColWidthsChanged();
}

void TAdvCustomGrid::SetRowHeights(int index, int value)
{
    if (index < 0 || index >= FRowCount)
        gridIndexError();
    EnsureSizeArray(FRowHeights, FRowCount, FDefaultRowHeight);
    if (assignChanged(FRowHeights[size_t(index)], value))
        RowHeightsChanged();
}

// A column without an entry is a tab stop; the array appears with the first SetTabStops call and
// is filled with 1, so the other columns stay stops.
bool TAdvCustomGrid::GetTabStops(int index) const
{
    if (index < 0 || index >= int(FTabStops.size()))
        return true;
    return FTabStops[size_t(index)] != 0;
}

void TAdvCustomGrid::SetTabStops(int index, bool value)
{
    if (index < 0 || index >= FColCount)
        gridIndexError();
    if (qint64(FColCount) > MaxSizeArray)
        throw EInvalidGridOperation(QStringLiteral("Grid too large for operation"));
    if (int(FTabStops.size()) != FColCount)
        FTabStops.resize(size_t(FColCount), 1);
    FTabStops[size_t(index)] = value ? 1 : 0;
}

void TAdvCustomGrid::SizesChanged()
{
    // The order matters: the scroll range is worked out from the new geometry and may move the
    // first cell, and the editor is placed last, where its cell ended up.
    InvalidateGeometry();
    UpdateScrollRange();
    InvalidateGrid();
    UpdateEdit();
}

void TAdvCustomGrid::ColWidthsChanged()
{
    SizesChanged();
}

void TAdvCustomGrid::RowHeightsChanged()
{
    SizesChanged();
}

void TAdvCustomGrid::SetDefaultColWidth(int value)
{
    // This drops the widths of single columns as well, those of hidden columns included, so such
    // widths have to be set after the default.
    if (resetSizes(FDefaultColWidth, FColWidths, value))
        ColWidthsChanged();
}

void TAdvCustomGrid::SetDefaultRowHeight(int value)
{
    if (resetSizes(FDefaultRowHeight, FRowHeights, value))
        RowHeightsChanged();
}

void TAdvCustomGrid::SetGridLineWidth(int value)
{
    if (value < 0)
        value = 0;
    if (assignChanged(FGridLineWidth, value))
        SizesChanged();
}

void TAdvCustomGrid::SetColCount(int value)
{
    // Counts below 1 become 1 without an error, so the grid keeps at least one cell.
    if (value < 1)
        value = 1;
    if (value == FColCount)
        return;
    // While column items exist they decide the number of columns.
    if (FColumns && FColumns->Count() > 0 && value != FColumns->Count())
        return;
    ChangeSize(value, FRowCount);
}

void TAdvCustomGrid::SetRowCount(int value)
{
    if (value < 1)
        value = 1;
    if (value == FRowCount)
        return;
    ChangeSize(FColCount, value);
}

// Changes both counts and brings all that depends on them back into range: size arrays, fixed
// cells, current cell, selection and scroll position. Arrays that are empty stay empty, as they
// mean defaults. Derived classes hear of it through SizeChanged when the grid is whole again.
void TAdvCustomGrid::ChangeSize(int NewColCount, int NewRowCount)
{
    if (NewColCount < 0 || NewRowCount < 0)
        throw EInvalidGridOperation(QStringLiteral("Too many rows or columns deleted"));
    if (qint64(NewColCount) > MaxSizeArray || qint64(NewRowCount) > MaxSizeArray)
        throw EInvalidGridOperation(QStringLiteral("Grid too large for operation"));
    const int oldCols = FColCount;
    const int oldRows = FRowCount;
    const auto oldColWidths = FColWidths.size();
    const auto oldRowHeights = FRowHeights.size();
    const auto oldTabStops = FTabStops.size();
    // Whatever the editor holds belongs to its cell before the cell may fall away.
    UpdateText();
    try {
        // The arrays are resized before the counts change, so when memory runs out the counts
        // still hold their old values and the arrays get their old lengths back.
        if (!FColWidths.empty())
            FColWidths.resize(size_t(NewColCount), FDefaultColWidth);
        if (!FTabStops.empty())
            FTabStops.resize(size_t(NewColCount), 1);
        if (!FRowHeights.empty())
            FRowHeights.resize(size_t(NewRowCount), FDefaultRowHeight);
    } catch (const std::bad_alloc &) {
        FColWidths.resize(oldColWidths, FDefaultColWidth);
        FRowHeights.resize(oldRowHeights, FDefaultRowHeight);
        FTabStops.resize(oldTabStops, 1);
        throw;
    }
    FColCount = NewColCount;
    FRowCount = NewRowCount;
    // At least one column has to stay outside the fixed ones: with 2 fixed columns, a cut to 2
    // columns leaves 1 fixed.
    if (FFixedCols > FColCount - 1)
        FFixedCols = FColCount - 1;
    if (FFixedRows > FRowCount - 1)
        FFixedRows = FRowCount - 1;
    bool currentMoved = false;
    if (FCurrent.X > FColCount - 1) {
        FCurrent.X = FColCount - 1;
        currentMoved = true;
    }
    if (FCurrent.Y > FRowCount - 1) {
        FCurrent.Y = FRowCount - 1;
        currentMoved = true;
    }
    // A selected range does not outlast a change of size: it shrinks to the current cell, or to
    // the current row in a row-select grid.
    TGridCoord anchor = FCurrent;
    if (FOptions & goRowSelect)
        anchor.X = FColCount - 1;
    FAnchor = anchor;
    // The fixed counts were cut down above for this too: std::clamp needs a lower bound that is
    // not above the upper one.
    FTopLeft.X = std::clamp(FTopLeft.X, FFixedCols, FColCount - 1);
    FTopLeft.Y = std::clamp(FTopLeft.Y, FFixedRows, FRowCount - 1);
    InvalidateGeometry();
    UpdateScrollRange();
    InvalidateGrid();
    // The editor is loaded again only when its cell fell away; its old text was already handed
    // over by UpdateText.
    if (currentMoved)
        InvalidateEditor();
    // Comes last, with the old counts, so an override sees the new grid in order and can tell what
    // was added or removed.
    SizeChanged(oldCols, oldRows);
}

void TAdvCustomGrid::SizeChanged(int, int) {}

// Unlike SetColCount this throws on a bad value instead of correcting it. The view, the current
// cell and the anchor go to the first column after the fixed ones, without SelectCell being asked
// and without a click.
void TAdvCustomGrid::SetFixedCols(int value)
{
    if (value < 0)
        gridIndexError();
    if (value >= FColCount)
        throw EInvalidGridOperation(QStringLiteral("Fixed column count must be less than column count"));
    if (value == FFixedCols)
        return;
    // The text goes back while FInplaceCol still names its cell; InvalidateEditor at the end
    // forgets that cell.
    UpdateText();
    FFixedCols = value;
    FTopLeft.X = value;
    FCurrent.X = value;
    FAnchor.X = (FOptions & goRowSelect) ? FColCount - 1 : value;
    FColOffset = 0;
    InvalidateGeometry();
    UpdateScrollRange();
    InvalidateGrid();
    InvalidateEditor();
}

// The row counterpart of SetFixedCols: the current row is reset with no question to SelectCell, so
// a handler that refuses rows is not consulted here.
void TAdvCustomGrid::SetFixedRows(int value)
{
    if (value < 0)
        gridIndexError();
    if (value >= FRowCount)
        throw EInvalidGridOperation(QStringLiteral("Fixed row count must be less than row count"));
    if (value == FFixedRows)
        return;
    UpdateText();
    FFixedRows = value;
    FTopLeft.Y = value;
    FCurrent.Y = value;
    FAnchor.Y = value;
    InvalidateGeometry();
    UpdateScrollRange();
    InvalidateGrid();
    InvalidateEditor();
}

// ---------------------------------------------------------------------------------------------
// Look

void TAdvCustomGrid::SetOptions(TGridOptions value)
{
    // Row selection and a permanently shown editor exclude each other, and row selection wins.
    // This comes before the comparison, so asking for both twice changes nothing the second time.
    if (value & goRowSelect)
        value &= ~TGridOptions(goAlwaysShowEditor);
    if (value == FOptions)
        return;
    const TGridOptions old = FOptions;
    FOptions = value;
    // Composed text reaches inputMethodEvent only while this attribute is on.
    setAttribute(Qt::WA_InputMethodEnabled, bool(value & goEditing));
    InvalidateGeometry();
    UpdateScrollRange();
    // Only a switch of goAlwaysShowEditor changes FEditorMode here. The last branch puts the
    // editor away but leaves the mode on, so it can come back when editing is allowed again.
    if ((value & goAlwaysShowEditor) && !(old & goAlwaysShowEditor))
        ShowEditor();
    else if (!(value & goAlwaysShowEditor) && (old & goAlwaysShowEditor))
        HideEditor();
    else if (!(value & goEditing) || (value & goRowSelect))
        HideEdit();
    // Moves to the cell it is already on, to have MoveCurrent stretch the selection over the row.
    // No scrolling is asked for.
    if (value & goRowSelect)
        MoveCurrent(FCurrent.X, FCurrent.Y, true, false);
    InvalidateGrid();
}

void TAdvCustomGrid::SetScrollBars(TScrollStyle value)
{
    if (value == FScrollBars)
        return;
    FScrollBars = value;
    const bool h = value == ssHorizontal || value == ssBoth;
    const bool v = value == ssVertical || value == ssBoth;
    // As needed means that a bar goes when its range is empty; UpdateScrollRangeOnce sets such a
    // range when the cells fit.
    setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(v ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    UpdateScrollRange();
}

void TAdvCustomGrid::SetBorderStyle(TBorderStyle value)
{
    if (value == FBorderStyle)
        return;
    FBorderStyle = value;
    setFrameStyle(value == bsSingle ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
}

void TAdvCustomGrid::SetColor(const QColor &value)
{
    if (assignChanged(FColor, value))
        InvalidateGrid();
}

void TAdvCustomGrid::SetFixedColor(const QColor &value)
{
    if (assignChanged(FFixedColor, value))
        InvalidateGrid();
}

void TAdvCustomGrid::SetTitleFont(const QFont &value)
{
    FTitleFont = value;
    InvalidateGrid();
}

void TAdvCustomGrid::SetTitleColor(const QColor &value)
{
    if (assignChanged(FTitleColor, value))
        InvalidateGrid();
}

void TAdvCustomGrid::SetTitle3D(bool value)
{
    if (assignChanged(FTitle3D, value))
        InvalidateGrid();
}

void TAdvCustomGrid::SetLineColor(const QColor &value)
{
    if (assignChanged(FLineColor, value))
        InvalidateGrid();
}

void TAdvCustomGrid::SetColumns(const TGridColumns &value)
{
    FColumns->Assign(value);
}

// ---------------------------------------------------------------------------------------------
// Repainting

void TAdvCustomGrid::InvalidateGrid()
{
    // Queues a paint rather than painting, so several calls within one action end in one repaint.
    viewport()->update();
}

void TAdvCustomGrid::InvalidateCell(int ACol, int ARow)
{
    if (!isVisible())
        return;
    const TGridDrawInfo &info = DrawInfo();
    // Cells out of view cost nothing.
    if (ARow >= FFixedRows && (ARow < info.Vert.FirstGridCell))
        return;
    if (ACol >= FFixedCols && ACol < info.Horz.FirstGridCell)
        return;
    const QRect r = BoxRect(ACol, ARow);
    // BoxRect leaves the grid lines out; the rectangle is widened so that they are drawn again
    // too.
    if (!r.isEmpty())
        viewport()->update(r.adjusted(0, 0, info.Horz.EffectiveLineWidth, info.Vert.EffectiveLineWidth));
}

void TAdvCustomGrid::InvalidateRow(int ARow)
{
    if (!isVisible())
        return;
    // The first column after the fixed ones serves to find where the row lies. When that column is
    // scrolled away, or the row is below the view, the box is empty and the whole grid is
    // repainted; a row above the view costs nothing.
    const QRect r = BoxRect(std::min(FFixedCols, FColCount - 1), ARow);
    if (r.isEmpty() && ARow >= FFixedRows && ARow < FTopLeft.Y)
        return;
    if (r.isEmpty()) {
        InvalidateGrid();
        return;
    }
    viewport()->update(QRect(0, r.top(), viewport()->width(), r.height() + FGridLineWidth));
}

void TAdvCustomGrid::InvalidateCol(int ACol)
{
    if (!isVisible())
        return;
    // The first row after the fixed ones gives the column's place. Scrolled down, that row is out
    // of view and the box empty, so the whole grid is repainted.
    const QRect r = BoxRect(ACol, std::min(FFixedRows, FRowCount - 1));
    if (r.isEmpty()) {
        InvalidateGrid();
        return;
    }
    viewport()->update(QRect(r.left(), 0, r.width() + FGridLineWidth, viewport()->height()));
}

void TAdvCustomGrid::InvalidateRect(const TGridRect &rect)
{
    if (!isVisible())
        return;
    const TGridDrawInfo &info = DrawInfo();
    // The range is cut to the cells in view before boxes are asked for, as BoxRect is empty for a
    // cell out of view. One cell is added at the far end for the partly visible one.
    int top = std::max(rect.Top, info.Vert.FirstGridCell);
    int bottom = std::min(rect.Bottom, info.Vert.LastFullVisibleCell + 1);
    int left = std::max(rect.Left, info.Horz.FirstGridCell);
    int right = std::min(rect.Right, info.Horz.LastFullVisibleCell + 1);
    // A range that reaches into the fixed cells lies in two areas that scroll apart, so one
    // rectangle between its corners would not do.
    if (rect.Top < FFixedRows || rect.Left < FFixedCols) {
        InvalidateGrid();
        return;
    }
    bottom = std::min(bottom, FRowCount - 1);
    right = std::min(right, FColCount - 1);
    if (top > bottom || left > right)
        return;
    QRect a = BoxRect(left, top);
    QRect b = BoxRect(right, bottom);
    if (a.isEmpty() || b.isEmpty()) {
        InvalidateGrid();
        return;
    }
    viewport()->update(a.united(b).adjusted(-1, -1, FGridLineWidth + 1, FGridLineWidth + 1));
}

void TAdvCustomGrid::SelectionMoved(const TGridRect &OldSel)
{
    // Runs after the move, with the selection from before it, and repaints both: the old range has
    // to lose its marking as the new one gains it.
    const TGridRect sel = GetSelection();
    if (sel == OldSel)
        return;
    InvalidateRect(OldSel);
    InvalidateRect(sel);
}

// ---------------------------------------------------------------------------------------------
// Current cell, selection and scrolling

TGridRect TAdvCustomGrid::GetSelection() const
{
    // The selection is not stored; it is the box between the current cell and the anchor,
    // whichever way round they lie. Current (2, 5) with anchor (4, 3) gives columns 2 to 4 and
    // rows 3 to 5.
    TGridRect r;
    r.Left = std::min(FCurrent.X, FAnchor.X);
    r.Right = std::max(FCurrent.X, FAnchor.X);
    r.Top = std::min(FCurrent.Y, FAnchor.Y);
    r.Bottom = std::max(FCurrent.Y, FAnchor.Y);
    return r;
}

// The veto on a move of the current cell, asked by MoveCurrent before it changes anything; here it
// lets each cell through, and TAdvDrawGrid passes the question to the form.
bool TAdvCustomGrid::SelectCell(int, int)
{
    return true;
}

// Moves the current cell and is false, with nothing changed, when SelectCell refuses. An index
// outside the grid throws before SelectCell is asked. With MoveAnchor false the anchor stays and
// the selection stretches, provided goRangeSelect is set. It neither shows the editor nor raises a
// click; FocusCell adds both.
bool TAdvCustomGrid::MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show)
{
    if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount)
        gridIndexError();
    if (!SelectCell(ACol, ARow))
        return false;
    const TGridRect oldSel = GetSelection();
    const TGridCoord oldCurrent = FCurrent;
    FCurrent = {ACol, ARow};
    // FCurrent is already the new cell, yet the editor's text reaches the old one: UpdateText
    // writes to FInplaceCol and FInplaceRow, which still name it.
    if (!(FOptions & goAlwaysShowEditor))
        HideEditor();
    if (MoveAnchor || !(FOptions & goRangeSelect)) {
        FAnchor = FCurrent;
        if (FOptions & goRowSelect)
            FAnchor.X = FColCount - 1;
    }
    // In a row-select grid the current cell sits in the first column after the fixed ones and the
    // anchor in the last, so the selection covers the row. The anchor is taken first, from the
    // unaltered position.
    if (FOptions & goRowSelect)
        FCurrent.X = FFixedCols;
    if (Show)
        ClampInView(FCurrent);
    SelectionMoved(oldSel);
    InvalidateCell(oldCurrent.X, oldCurrent.Y);
    InvalidateCell(FCurrent.X, FCurrent.Y);
    return true;
}

// Stretches the selection to a cell while the current cell stays where it is, as a mouse drag and
// Shift with a click do. Without goRangeSelect there is nothing to stretch, and the current cell
// moves along instead.
void TAdvCustomGrid::MoveAnchor(const TGridCoord &NewAnchor)
{
    if (!(FOptions & goRangeSelect)) {
        MoveCurrent(NewAnchor.X, NewAnchor.Y, true, true);
        return;
    }
    const TGridRect oldSel = GetSelection();
    FAnchor = NewAnchor;
    if (FOptions & goRowSelect)
        FAnchor.X = FColCount - 1;
    ClampInView(NewAnchor);
    SelectionMoved(oldSel);
}

void TAdvCustomGrid::FocusCell(int ACol, int ARow, bool MoveAnchor)
{
    // A move the form refuses changes nothing, and is no click either.
    if (!MoveCurrent(ACol, ARow, MoveAnchor, true))
        return;
    // MoveCurrent has closed the editor unless goAlwaysShowEditor is set, so this normally opens
    // nothing; with that option it carries the editor to the new cell.
    UpdateEdit();
    Click();
}

// Scrolls as little as needed. A cell before the view becomes the first one shown; a cell past the
// last fully visible one becomes the last. With rows 5 to 9 in view and room for five, row 12 sets
// the first row to 8. Fixed cells cause no scrolling on their axis, nor does a single column.
void TAdvCustomGrid::ClampInView(const TGridCoord &coord)
{
    // In a view without size no cell counts as visible, and the grid would scroll for nothing.
    if (!viewport()->width() || !viewport()->height())
        return;
    const TGridDrawInfo &info = DrawInfo();
    TGridCoord tl = FTopLeft;
    if (FColCount > 1 && coord.X >= FFixedCols) {
        if (coord.X < tl.X)
            tl.X = coord.X;
        else if (coord.X > info.Horz.LastFullVisibleCell)
            tl.X = CalcMaxCellFrom(true, coord.X);
    }
    if (coord.Y >= FFixedRows) {
        if (coord.Y < tl.Y)
            tl.Y = coord.Y;
        else if (coord.Y > info.Vert.LastFullVisibleCell)
            tl.Y = CalcMaxCellFrom(false, coord.Y);
    }
    MoveTopLeft(tl.X, tl.Y);
}

// Takes the position as it is given, so callers bring it into range first. The geometry is dropped
// before TopLeftMoved, which reads it for the new position.
void TAdvCustomGrid::MoveTopLeft(int ALeft, int ATop)
{
    if (ALeft == FTopLeft.X && ATop == FTopLeft.Y)
        return;
    const TGridCoord old = FTopLeft;
    FTopLeft = {ALeft, ATop};
    InvalidateGeometry();
    TopLeftMoved(old);
}

void TAdvCustomGrid::TopLeftMoved(const TGridCoord &OldTopLeft)
{
    UpdateScrollPos();
    const TGridDrawInfo &info = DrawInfo();
    // How far the picture moves; a move of more than a screen repaints everything.
    auto shift = [this](bool horz, int from, int to, int limit) {
        auto extent = [&](int i) { return horz ? GetColWidths(i) : GetRowHeights(i); };
        const int lw = horz ? DrawInfo().Horz.EffectiveLineWidth : DrawInfo().Vert.EffectiveLineWidth;
        int sum = 0;
        for (int i = std::min(from, to); i < std::max(from, to); ++i) {
            // From row 2 to row 4 with rows of 20 and a line of 1 the sum is 42, returned as -42,
            // as the picture moves up. A distance beyond the view gives INT_MAX, which ScrollData
            // takes as a full repaint; the early return also spares adding up thousands of rows.
            sum += std::max(0, extent(i) + lw);
            if (sum > limit)
                return INT_MAX;
        }
        return from < to ? -sum : sum;
    };
    int dx = 0;
    int dy = 0;
    if (OldTopLeft.X != FTopLeft.X)
        dx = shift(true, OldTopLeft.X, FTopLeft.X, info.Horz.GridExtent);
    if (OldTopLeft.Y != FTopLeft.Y)
        dy = shift(false, OldTopLeft.Y, FTopLeft.Y, info.Vert.GridExtent);
    // The picture moves first; the editor and the form's handler follow in TopLeftChanged.
    ScrollData(dx, dy);
    TopLeftChanged();
}

void TAdvCustomGrid::ScrollData(int dx, int dy)
{
    if (!isVisible())
        return;
    bool merged = false;
    // Merging columns are looked for only in a grid without goEditing; one such column is enough
    // for a full repaint below instead of a shift.
    if (!(FOptions & goEditing)) {
        for (int i = 0; i < FColumns->Count(); ++i)
            merged = merged || FColumns->GetColumn(i)->Merge();
    }
    // The shift below handles one direction at a time, so a move in both directions repaints
    // everything too.
    if ((dx && dy) || dx == INT_MAX || dy == INT_MAX || merged) {
        InvalidateGrid();
        return;
    }
    const TGridDrawInfo &info = DrawInfo();
    const QRect vp = viewport()->rect();
    if (dy) {
        const QRect area(0, info.Vert.FixedBoundary, vp.width(), vp.height() - info.Vert.FixedBoundary);
        // Moves the pixels already drawn and leaves just the uncovered strip to be painted. The
        // area starts after the fixed rows, so they stand still. Child widgets do not move with a
        // partial shift.
        viewport()->scroll(0, dy, area);
    }
    if (dx) {
        const QRect area(info.Horz.FixedBoundary, 0, vp.width() - info.Horz.FixedBoundary, vp.height());
        viewport()->scroll(dx, 0, area);
        // Titles merged over several columns are worked out again from what is in view.
        viewport()->update(QRect(0, 0, vp.width(), std::max(info.Vert.FixedBoundary, GetRowHeights(0) + 1)));
    }
    // The focus rectangle and the area past the last cell are drawn again in full.
    viewport()->update(QRect(info.Horz.GridBoundary - FGridLineWidth - 1, 0, vp.width(), vp.height()));
    viewport()->update(QRect(0, info.Vert.GridBoundary - FGridLineWidth - 1, vp.width(), vp.height()));
}

void TAdvCustomGrid::TopLeftChanged()
{
    // The editor has to be placed again by hand after a scroll; the rectangle is empty when its
    // cell has left the view.
    if (FEditorMode && FInplaceEdit && FInplaceEdit->IsShowing())
        FInplaceEdit->UpdateLoc(BoxRect(FCurrent.X, FCurrent.Y));
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}

void TAdvCustomGrid::SetCol(int value)
{
    // Setting the column it already has does nothing at all. Another goes the way of a key move:
    // SelectCell may refuse it, the view scrolls to it and a click is raised.
    if (value != FCurrent.X)
        FocusCell(value, FCurrent.Y, true);
}

void TAdvCustomGrid::SetRow(int value)
{
    if (value != FCurrent.Y)
        FocusCell(FCurrent.X, value, true);
}

void TAdvCustomGrid::Click()
{
    if (OnClick)
        OnClick(this);
}

void TAdvCustomGrid::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

// Moves a column so that ToIndex is its final index. Widths, tab stops, the current cell and the
// anchor go along; cell contents are left to the ColumnMoved step.
void TAdvCustomGrid::MoveColumn(int FromIndex, int ToIndex)
{
    if (FromIndex < 0 || ToIndex < 0 || FromIndex >= FColCount || ToIndex >= FColCount)
        gridIndexError();
    if (FromIndex == ToIndex)
        return;
    UpdateText();
    auto moveIn = [&](auto &vec) {
        if (vec.empty())
            return;
        // Taking out before putting in is what makes ToIndex final: moving 0 to 2 in a, b, c, d
        // gives b, c, d and then b, c, a, d.
        auto item = vec[size_t(FromIndex)];
        vec.erase(vec.begin() + FromIndex);
        vec.insert(vec.begin() + ToIndex, item);
    };
    moveIn(FColWidths);
    moveIn(FTabStops);
    // Keeps an index on the column it meant. For a move from 0 to 2, index 0 becomes 2, 1 becomes
    // 0, 2 becomes 1, and 3 stays.
    auto follow = [&](int &v) {
        if (v == FromIndex)
            v = ToIndex;
        else if (FromIndex < ToIndex && v > FromIndex && v <= ToIndex)
            --v;
        else if (FromIndex > ToIndex && v >= ToIndex && v < FromIndex)
            ++v;
    };
    follow(FCurrent.X);
    follow(FAnchor.X);
    if (FInplaceCol >= 0)
        follow(FInplaceCol);
    InvalidateGeometry();
    // Comes before the editor is loaded again, so a handler that moves the cell contents has done
    // so when the editor reads its cell.
    ColumnMoved(FromIndex, ToIndex);
    UpdateScrollRange();
    InvalidateGrid();
    InvalidateEditor();
}

// Does for rows what MoveColumn does for columns, with the heights as the one array to move. An
// empty array means that all heights are the default, so there is nothing to move.
void TAdvCustomGrid::MoveRow(int FromIndex, int ToIndex)
{
    if (FromIndex < 0 || ToIndex < 0 || FromIndex >= FRowCount || ToIndex >= FRowCount)
        gridIndexError();
    if (FromIndex == ToIndex)
        return;
    UpdateText();
    if (!FRowHeights.empty()) {
        int h = FRowHeights[size_t(FromIndex)];
        FRowHeights.erase(FRowHeights.begin() + FromIndex);
        FRowHeights.insert(FRowHeights.begin() + ToIndex, h);
    }
    auto follow = [&](int &v) {
        if (v == FromIndex)
            v = ToIndex;
        else if (FromIndex < ToIndex && v > FromIndex && v <= ToIndex)
            --v;
        else if (FromIndex > ToIndex && v >= ToIndex && v < FromIndex)
            ++v;
    };
    follow(FCurrent.Y);
    follow(FAnchor.Y);
    if (FInplaceRow >= 0)
        follow(FInplaceRow);
    InvalidateGeometry();
    // Tells derived classes and the form before InvalidateEditor reads a cell again, so the rows'
    // contents can be moved in time.
    RowMoved(FromIndex, ToIndex);
    UpdateScrollRange();
    InvalidateGrid();
    InvalidateEditor();
}

void TAdvCustomGrid::ColumnMoved(int FromIndex, int ToIndex)
{
    if (OnColumnMoved)
        OnColumnMoved(this, FromIndex, ToIndex);
}

void TAdvCustomGrid::RowMoved(int FromIndex, int ToIndex)
{
    if (OnRowMoved)
        OnRowMoved(this, FromIndex, ToIndex);
}

void TAdvCustomGrid::DeleteColumn(int ACol)
{
    // The column is moved to the end first because a smaller count drops the last one. A form
    // therefore sees OnColumnMoved, unless the column was the last already.
    MoveColumn(ACol, FColCount - 1);
    SetColCount(FColCount - 1);
}

void TAdvCustomGrid::DeleteRow(int ARow)
{
    // Deleting row 2 of 5 moves it to index 4, lets rows 3 and 4 step up, and then cuts the count
    // to 4. The last remaining row cannot go, as SetRowCount keeps at least 1.
    MoveRow(ARow, FRowCount - 1);
    SetRowCount(FRowCount - 1);
}

// ---------------------------------------------------------------------------------------------
// Scroll bars

void TAdvCustomGrid::UpdateScrollRange()
{
    // Setting a range can show or hide a bar, which resizes the viewport and leads back here
    // through resizeEvent. The inner call leaves a mark instead of nesting, and the outer loop
    // runs again for it.
    if (FInScrollRange) {
        FScrollRangeAgain = true;
        return;
    }
    // A scroll bar that appears or goes resizes the view: the ranges are worked out again
    // for the new size (twice at most; bars settle by then).
    for (int round = 0; round < 3; ++round) {
        FScrollRangeAgain = false;
        FInScrollRange = true;
        UpdateScrollRangeOnce();
        FInScrollRange = false;
        if (!FScrollRangeAgain)
            break;
    }
}

// One pass: pulls the first cell back into range, then sets the ranges, steps and positions of
// both bars. With several columns the bars count positions from 0 to ScrollSteps instead of
// pixels.
void TAdvCustomGrid::UpdateScrollRangeOnce()
{
    InvalidateGeometry();
    const TGridCoord maxTL = CalcMaxTopLeft();
    const TGridCoord old = FTopLeft;
    TGridCoord tl = FTopLeft;
    if (FColCount > 1)
        tl.X = std::clamp(std::min(tl.X, maxTL.X), FFixedCols, FColCount - 1);
    else
        tl.X = 0;
    // The first row moves back when the view has grown or rows were removed, so the last rows fill
    // the room rather than leave a gap. The clamp then keeps it after the fixed rows.
    tl.Y = std::clamp(std::min(tl.Y, maxTL.Y), FFixedRows, FRowCount - 1);

    QScrollBar *hb = horizontalScrollBar();
    QScrollBar *vb = verticalScrollBar();
    const int vpw = viewport()->width();
    if (FColCount == 1) {
        // The single column scrolls by pixels: 500 wide in a view of 300 gives a range of 200. An
        // offset beyond a range that has shrunk is cut back to it.
        const int range = std::max(0, GetColWidths(0) - vpw);
        hb->setRange(0, range);
        hb->setSingleStep(std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('0'))));
        hb->setPageStep(std::max(1, vpw - DrawInfo().Horz.FixedBoundary));
        if (FColOffset > range)
            SetColOffset(range);
    } else {
        const bool scrolls = maxTL.X > FFixedCols;
        // A range of 0 makes the bar disappear when the columns fit.
        hb->setRange(0, scrolls ? ScrollSteps : 0);
        hb->setSingleStep(1);
        const int cells = std::max(1, FColCount - FFixedCols);
        const int visible = std::max(1, cells - (maxTL.X - FFixedCols));
        hb->setPageStep(std::max(1, ScrollSteps * visible / std::max(1, cells - visible)));
        if (FColOffset)
            SetColOffset(0);
    }
    {
        const bool scrolls = maxTL.Y > FFixedRows;
        vb->setRange(0, scrolls ? ScrollSteps : 0);
        vb->setSingleStep(1);
        // In 64 bits, since the number of rows times ScrollSteps can go beyond an int.
        const qint64 cells = std::max(1, FRowCount - FFixedRows);
        const qint64 visible = std::max<qint64>(1, cells - (maxTL.Y - FFixedRows));
        // The knob's length follows the share of rows in view: 100 rows with 20 visible give 127 *
        // 20 / 80 = 31.
        vb->setPageStep(int(std::max<qint64>(1, ScrollSteps * visible / std::max<qint64>(1, cells - visible))));
    }
    if (tl != old) {
        FTopLeft = tl;
        // The figures worked out above were for the old first cell and must go before TopLeftMoved
        // reads them.
        InvalidateGeometry();
        TopLeftMoved(old);
    }
    UpdateScrollPos();
}

void TAdvCustomGrid::UpdateScrollPos()
{
    const TGridCoord maxTL = CalcMaxTopLeft();
    QScrollBar *hb = horizontalScrollBar();
    QScrollBar *vb = verticalScrollBar();
    auto position = [](int first, int fixed, int maxCell) {
        if (maxCell <= fixed)
            return 0;
        // Scales the first cell onto the bar: first 41 with 1 fixed and a limit of 81 gives 40 *
        // 127 / 80 = 63. The product is made in 64 bits, as the row numbers can be large.
        qint64 p = qint64(first - fixed) * ScrollSteps / (maxCell - fixed);
        return int(std::clamp<qint64>(p, 0, ScrollSteps));
    };
    if (FColCount == 1)
        hb->setValue(FColOffset);
    else
        hb->setValue(position(FTopLeft.X, FFixedCols, maxTL.X));
    vb->setValue(position(FTopLeft.Y, FFixedRows, maxTL.Y));
}

// Scrolls the single column to a pixel offset. Negative values become 0; the upper limit is the
// bar's maximum, which ScrollBarAction and UpdateScrollRangeOnce apply before the call.
void TAdvCustomGrid::SetColOffset(int value)
{
    value = std::max(0, value);
    if (value == FColOffset)
        return;
    FColOffset = value;
    InvalidateGeometry();
    InvalidateGrid();
    if (FEditorMode && FInplaceEdit && FInplaceEdit->IsShowing())
        FInplaceEdit->UpdateLoc(BoxRect(FCurrent.X, FCurrent.Y));
}

void TAdvCustomGrid::scrollContentsBy(int, int)
{
    // The grid scrolls by cells itself; the bars only report the user's actions.
}

// Turns an action of a bar into a scroll by whole cells, or by pixels for a single column, and
// then sets the knob to where the grid really went. The bar's own idea of a step does not count
// for cells.
void TAdvCustomGrid::ScrollBarAction(bool horz, int action)
{
    if (action == QAbstractSlider::SliderNoAction)
        return;
    // Working the bar takes the focus to the grid as a click on a cell does, unless the grid or
    // its editor has it already.
    if (focusPolicy() != Qt::NoFocus && isEnabled() && !GroupHasFocus())
        setFocus(Qt::OtherFocusReason);
    QScrollBar *bar = horz ? horizontalScrollBar() : verticalScrollBar();
    if (horz && FColCount == 1) {
        int off = FColOffset;
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: off += bar->singleStep(); break;
        case QAbstractSlider::SliderSingleStepSub: off -= bar->singleStep(); break;
        case QAbstractSlider::SliderPageStepAdd: off += bar->pageStep(); break;
        case QAbstractSlider::SliderPageStepSub: off -= bar->pageStep(); break;
        case QAbstractSlider::SliderToMinimum: off = 0; break;
        case QAbstractSlider::SliderToMaximum: off = bar->maximum(); break;
        case QAbstractSlider::SliderMove:
            // Without thumb tracking the drag is left alone until ScrollBarReleased.
            if (!(FOptions & goThumbTracking))
                return;
            off = bar->sliderPosition();
            break;
        default: return;
        }
        off = std::clamp(off, 0, bar->maximum());
        SetColOffset(off);
        // The bar takes its value from this position once the signal returns, so the write
        // replaces the step the bar would have made.
        bar->setSliderPosition(off);
        return;
    }
    const TGridDrawInfo &info = DrawInfo();
    const TGridAxisDrawInfo &a = horz ? info.Horz : info.Vert;
    const TGridCoord maxTL = CalcMaxTopLeft();
    const int fixed = a.FixedCellCount;
    const int maxCell = horz ? maxTL.X : maxTL.Y;
    const int first = a.FirstGridCell;
    // A page is the number of fully visible cells, and at least 1 so that a cell larger than the
    // view does not stop the paging: with rows 5 to 9 in full view, a page down starts at 10.
    const int page = std::max(1, a.LastFullVisibleCell - first + 1);
    auto extent = [&](int i) { return horz ? GetColWidths(i) : GetRowHeights(i); };
    int n = first;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        n = first + 1;
        // Cells without room are passed over, or a step would seem to do nothing.
        while (n < maxCell && extent(n) + a.EffectiveLineWidth <= 0)
            ++n;
        break;
    case QAbstractSlider::SliderSingleStepSub:
        n = first - 1;
        while (n > fixed && extent(n) + a.EffectiveLineWidth <= 0)
            --n;
        break;
    case QAbstractSlider::SliderPageStepAdd: n = first + page; break;
    case QAbstractSlider::SliderPageStepSub: n = first - page; break;
    case QAbstractSlider::SliderToMinimum: n = fixed; break;
    case QAbstractSlider::SliderToMaximum: n = maxCell; break;
    case QAbstractSlider::SliderMove:
        if (!(FOptions & goThumbTracking))
            return;
        // The reverse of the scaling in UpdateScrollPos: with 1 fixed and a limit of 81, position
        // 64 gives 1 + 64 * 80 / 127 = 41, and the end position 127 gives 81 exactly.
        n = fixed + int(qint64(bar->sliderPosition()) * (maxCell - fixed) / ScrollSteps);
        break;
    default: return;
    }
    n = std::clamp(n, fixed, std::max(fixed, maxCell));
    if (horz)
        MoveTopLeft(n, FTopLeft.Y);
    else
        MoveTopLeft(FTopLeft.X, n);
    // One row down moves the bar by 1 of 127, which may stand for many rows or for part of one;
    // the knob is put where the new first cell belongs.
    if (maxCell > fixed)
        bar->setSliderPosition(int(qint64(n - fixed) * ScrollSteps / (maxCell - fixed)));
}

void TAdvCustomGrid::ScrollBarReleased(bool horz)
{
    // With thumb tracking the drag has been followed all along by ScrollBarAction.
    if (FOptions & goThumbTracking)
        return;
    QScrollBar *bar = horz ? horizontalScrollBar() : verticalScrollBar();
    if (horz && FColCount == 1) {
        SetColOffset(bar->sliderPosition());
        return;
    }
    const TGridCoord maxTL = CalcMaxTopLeft();
    const int fixed = horz ? FFixedCols : FFixedRows;
    const int maxCell = horz ? maxTL.X : maxTL.Y;
    int n = fixed + int(qint64(bar->sliderPosition()) * (maxCell - fixed) / ScrollSteps);
    n = std::clamp(n, fixed, std::max(fixed, maxCell));
    if (horz)
        MoveTopLeft(n, FTopLeft.Y);
    else
        MoveTopLeft(FTopLeft.X, n);
    // The cell number was rounded down, so the knob settles on its place: let go at 70 with 1
    // fixed and a limit of 81, the first row is 45 and the knob moves to 69.
    UpdateScrollPos();
}

// ---------------------------------------------------------------------------------------------
// Keyboard

bool TAdvCustomGrid::CanGridAcceptKey(int, Qt::KeyboardModifiers) const
{
    // Accepts each key; an override that returns false makes KeyDown swallow the key before the
    // grid acts on it.
    return true;
}

bool TAdvCustomGrid::CanEditAcceptKey(QChar) const
{
    return true;
}

bool TAdvCustomGrid::CanEditModify() const
{
    // Set by UpdateEdit when the editor is loaded for a cell, so it speaks of the cell loaded
    // last.
    return FCanEditModify;
}

// Moves an index off a hidden column or row: first on in the direction of the move, then back.
// With columns 3 and 4 hidden, a step from 2 to 3 becomes 5, or 2 when there is no column 5. If
// all are hidden the index stays as it is.
void TAdvCustomGrid::StepVisible(bool horz, int &index, int step, int lowest) const
{
    const int count = horz ? FColCount : FRowCount;
    auto hidden = [&](int i) { return (horz ? GetColWidths(i) : GetRowHeights(i)) <= 0; };
    if (index < lowest || index >= count || !hidden(index))
        return;
    // A hidden column or row is passed over, so the current cell never hides from the user.
    int i = index;
    while (i >= lowest && i < count && hidden(i))
        i += step;
    if (i >= lowest && i < count) {
        index = i;
        return;
    }
    i = index;
    while (i >= lowest && i < count && hidden(i))
        i -= step;
    if (i >= lowest && i < count)
        index = i;
}

// Works out what a key does in three steps: the form's handler, the grid's veto, then a target
// cell that MoveToKeyTarget applies. The key is passed by reference, and 0 means that it is used
// up; the handler can also turn it into another key.
void TAdvCustomGrid::KeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
    if (Key == 0)
        return;
    if (!CanGridAcceptKey(Key, Shift)) {
        Key = 0;
        return;
    }
    const bool ctrl = Shift & Qt::ControlModifier;
    if (!ctrl && Key == Qt::Key_F2) {
        // Opens the editor without the selection that loading makes, unlike a cell opened through
        // ShowEditor.
        SetEditorMode(true);
        return;
    }
    // The target starts as the present position and the key functions change just the part their
    // key moves. They may run past the edges; MoveToKeyTarget brings the result back.
    TKeyTarget target{FCurrent, FTopLeft};
    const bool known = ctrl ? CtrlKeyTarget(Key, target) : PlainKeyTarget(Key, Shift, target);
    if (known)
        MoveToKeyTarget(Key, Shift, target);
}

// Targets for keys held with Ctrl: Up and Down scroll the view without moving the cell, PageUp and
// PageDown go to the first and last row in view. False means a key with no meaning here; true may
// still come without a move, as for Left in a row-select grid.
bool TAdvCustomGrid::CtrlKeyTarget(int Key, TKeyTarget &target) const
{
    const bool rowSelect = FOptions & goRowSelect;
    const TGridDrawInfo &info = DrawInfo();
    // One less than the columns in full view, so that one stays in sight: with 2 to 5 shown, the
    // page is 3 and column 5 becomes the first.
    const int pageWidth = std::max(1, info.Horz.LastFullVisibleCell - FTopLeft.X);
    switch (Key) {
    case Qt::Key_Up: --target.topLeft.Y; return true;
    case Qt::Key_Down: ++target.topLeft.Y; return true;
    case Qt::Key_Left:
        if (!rowSelect) {
            target.current.X -= pageWidth;
            target.topLeft.X -= pageWidth;
        }
        return true;
    case Qt::Key_Right:
        if (!rowSelect) {
            target.current.X += pageWidth;
            target.topLeft.X += pageWidth;
        }
        return true;
    case Qt::Key_PageUp: target.current.Y = FTopLeft.Y; return true;
    case Qt::Key_PageDown: target.current.Y = info.Vert.LastFullVisibleCell; return true;
    case Qt::Key_Home: target.current = {FFixedCols, FFixedRows}; return true;
    case Qt::Key_End: target.current = {FColCount - 1, FRowCount - 1}; return true;
    default: return false;
    }
}

bool TAdvCustomGrid::PlainKeyTarget(int Key, Qt::KeyboardModifiers Shift, TKeyTarget &target) const
{
    const bool rowSelect = FOptions & goRowSelect;
    const TGridDrawInfo &info = DrawInfo();
    // Leaves one row of overlap: with rows 5 to 9 in full view a page is 4 and row 9 comes to the
    // top. Cell and view move by the same amount, so the cell keeps its place on the screen.
    const int pageHeight = std::max(1, info.Vert.LastFullVisibleCell - FTopLeft.Y);
    // In a row-select grid the sideways keys walk the rows.
    int &sideways = rowSelect ? target.current.Y : target.current.X;
    switch (Key) {
    case Qt::Key_Up: --target.current.Y; return true;
    case Qt::Key_Down: ++target.current.Y; return true;
    case Qt::Key_Left: --sideways; return true;
    case Qt::Key_Right: ++sideways; return true;
    case Qt::Key_PageDown:
        target.current.Y += pageHeight;
        target.topLeft.Y += pageHeight;
        return true;
    case Qt::Key_PageUp:
        target.current.Y -= pageHeight;
        target.topLeft.Y -= pageHeight;
        return true;
    case Qt::Key_Home: sideways = rowSelect ? FFixedRows : FFixedCols; return true;
    case Qt::Key_End: sideways = rowSelect ? FRowCount - 1 : FColCount - 1; return true;
    case Qt::Key_Tab:
        // With Alt held, Tab is the grid's key all the same but moves nothing.
        if (!(Shift & Qt::AltModifier))
            target.current = NextTabStop(Shift & Qt::ShiftModifier);
        return true;
    default: return false;
    }
}

// The next cell that Tab stops at. It runs on from the end of a row to the next row and from the
// last row to the first, and back again with Shift. In a grid of 4 columns and 3 rows with one of
// each fixed, Tab on cell (3, 2) leads to (1, 1).
TGridCoord TAdvCustomGrid::NextTabStop(bool back) const
{
    const int cells = FColCount * 2;
    int c = FCurrent.X;
    int r = FCurrent.Y;
    // The count bounds the walk when no column is a visible tab stop; two rows' worth of steps is
    // enough to have met each column.
    for (int guard = 0; guard < cells; ++guard) {
        if (!back) {
            if (++c >= FColCount) {
                c = FFixedCols;
                if (++r >= FRowCount)
                    r = FFixedRows;
            }
        } else {
            if (--c < FFixedCols) {
                c = FColCount - 1;
                if (--r < FFixedRows)
                    r = FRowCount - 1;
            }
        }
        // Passing over columns without width here saves Tab from landing on a hidden cell.
        if (GetTabStops(c) && GetColWidths(c) > 0)
            break;
    }
    return {c, r};
}

// Brings a key's target into range and carries it out: first the scroll, then the cell. Up on the
// first row thus ends as no move, and no click is raised.
void TAdvCustomGrid::MoveToKeyTarget(int Key, Qt::KeyboardModifiers Shift, TKeyTarget target)
{
    TGridCoord &newTopLeft = target.topLeft;
    TGridCoord &newCurrent = target.current;
    const TGridCoord maxTL = CalcMaxTopLeft();
    newTopLeft.X = std::clamp(newTopLeft.X, FFixedCols, std::max(FFixedCols, maxTL.X));
    newTopLeft.Y = std::clamp(newTopLeft.Y, FFixedRows, std::max(FFixedRows, maxTL.Y));
    if (FColCount == 1)
        newTopLeft.X = 0;
    newCurrent.X = std::clamp(newCurrent.X, FFixedCols, FColCount - 1);
    newCurrent.Y = std::clamp(newCurrent.Y, FFixedRows, FRowCount - 1);
    // The direction of the move decides which way a hidden column is passed. An unchanged index is
    // left alone, so a key that goes nowhere does not shift the cell.
    if (newCurrent.X != FCurrent.X)
        StepVisible(true, newCurrent.X, newCurrent.X > FCurrent.X ? 1 : -1, FFixedCols);
    if (newCurrent.Y != FCurrent.Y)
        StepVisible(false, newCurrent.Y, newCurrent.Y > FCurrent.Y ? 1 : -1, FFixedRows);
    // The view moves first, so after a page key the cell is already in sight and FocusCell has no
    // need to scroll it to an edge.
    if (newTopLeft != FTopLeft)
        MoveTopLeft(newTopLeft.X, newTopLeft.Y);
    if (newCurrent != FCurrent) {
        // Tab never stretches a selection; Shift with any other key does.
        const bool extend = (Shift & Qt::ShiftModifier) && Key != Qt::Key_Tab;
        FocusCell(newCurrent.X, newCurrent.Y, !extend);
    }
}

// Handles one character that did not go to the editor as typing. The form's handler sees it first
// and may change it or set it to null, and a null character ends the matter.
void TAdvCustomGrid::KeyPress(QChar &Key)
{
    if (OnKeyPress)
        OnKeyPress(this, Key);
    if (Key == QLatin1Char('\r')) {
        if (!(FOptions & goAlwaysShowEditor)) {
            // Enter turns the editor mode over, and the null character tells keyPressEvent that it
            // has been used.
            if (FEditorMode)
                HideEditor();
            else
                ShowEditor();
            Key = QChar();
        }
        // Enter walks one cell to the right, and forms see it as the Right key.
        int right = Qt::Key_Right;
        // In a row-select grid this steps to the next row, since PlainKeyTarget lets the sideways
        // keys walk rows. At the last column nothing moves, as there is no wrap.
        KeyDown(right, Qt::NoModifier);
    } else if (!Key.isNull()) {
        ApplyColumnLimits();
    }
}

void TAdvCustomGrid::KeyUp(int &Key, Qt::KeyboardModifiers Shift)
{
    if (OnKeyUp)
        OnKeyUp(this, Key, Shift);
}

// Lets a list in a dialog pass Enter on: keyPressEvent asks this for a grid without goEditing. A
// hidden or disabled default button does not count, as it could not act on the key.
bool TAdvCustomGrid::DefaultButtonTakesEnter() const
{
    const QWidget *w = window();
    if (!w)
        return false;
    const auto buttons = w->findChildren<QPushButton *>();
    for (const QPushButton *b : buttons) {
        if (b->isDefault() && b->isVisible() && b->isEnabled())
            return true;
    }
    return false;
}

QString TAdvCustomGrid::KeyText(const QKeyEvent *event)
{
    // Ctrl with a letter is the control character, whatever the platform put in the event.
    QString text = event->text();
    // Ctrl+C gives character 3, whether the event's own text was empty or not, so KeyPress
    // handlers can test for one fixed value.
    if ((event->modifiers() & Qt::ControlModifier) && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
        text = QString(QChar(char16_t(event->key() - Qt::Key_A + 1)));
    return text;
}

// Brings keys to one form for the rest of the grid: Qt reports Shift+Tab as a key of its own,
// which becomes Tab with Shift, and the keypad's Enter becomes Return. The keypad flag is dropped
// from the modifiers.
void TAdvCustomGrid::GridKey(const QKeyEvent *event, int &key, Qt::KeyboardModifiers &shift)
{
    key = event->key();
    shift = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        shift |= Qt::ShiftModifier;
    }
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
}

static bool isGridKey(int key)
{
    // keyPressEvent accepts these even when they move nothing, so an arrow at the edge of the grid
    // does not wander on to the parent.
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_F2:
    case Qt::Key_Return: return true;
    default: return false;
    }
}

// A key passes in two stages, first as a key through KeyDown and then as characters through the
// editor or KeyPress. An event left unaccepted goes on to the parent widget, which is how the
// window gets the keys that the grid has no use for.
void TAdvCustomGrid::keyPressEvent(QKeyEvent *event)
{
    if (event == FPassedOnKey) {
        // The editor already handled this key and leaves it to the window.
        FPassedOnKey = nullptr;
        event->ignore();
        return;
    }
    // Compared by address alone, so a leftover pointer must go: a later event could be created in
    // the same place.
    FPassedOnKey = nullptr;
    int key = 0;
    Qt::KeyboardModifiers shift;
    GridKey(event, key, shift);
    // Tab belongs to the window's focus order unless goTabs is set and rows are not selected
    // whole.
    if (key == Qt::Key_Tab && (!(FOptions & goTabs) || (FOptions & goRowSelect))) {
        event->ignore();
        return;
    }
    if (key == Qt::Key_Return && !(FOptions & goEditing) && DefaultButtonTakesEnter()) {
        event->ignore();
        return;
    }
    // KeyDown may change or clear the key; what follows decides by the key that was pressed.
    const int originalKey = key;
    KeyDown(key, shift);
    // A handler that clears the key marks it as handled, but its characters still run through the
    // loop below.
    bool handled = key == 0 || isGridKey(originalKey);

    const QString text = KeyText(event);
    for (QChar ch : text) {
        // Delete can arrive with the character 0x7F, which is not text to be entered.
        if (originalKey == Qt::Key_Delete || ch == QChar(0x7F))
            break;
        const bool typed = ch == QLatin1Char('\b') || (ch >= QLatin1Char(' ') && ch.isPrint());
        // On an editing grid, printable text and Backspace without Ctrl or Alt open the editor and
        // go to it. Other characters, Enter and control characters among them, go to KeyPress.
        if ((FOptions & goEditing) && typed && !(shift & (Qt::ControlModifier | Qt::AltModifier))) {
            ShowEditorChar(event, ch);
            handled = true;
        } else if (!ch.isNull()) {
            QChar c = ch;
            KeyPress(c);
            // A null character means that KeyPress or the form used it; Enter counts as handled
            // either way.
            if (c.isNull() || ch == QLatin1Char('\r'))
                handled = true;
        }
    }
    if (handled)
        event->accept();
    else
        event->ignore();
}

void TAdvCustomGrid::inputMethodEvent(QInputMethodEvent *event)
{
    // Text composed by an input method on a closed cell opens the editor with it, as a
    // typed character does.
    if (!(FOptions & goEditing) || event->commitString().isEmpty()) {
        event->accept();
        return;
    }
    ShowEditor();
    // ShowEditor may not have opened one, for instance without the focus; the text is then
    // dropped.
    if (FInplaceEdit && FInplaceEdit->isVisible() && FInplaceCol >= 0) {
        // A fresh event carries the finished text alone, without the composing state of the
        // original.
        QInputMethodEvent commit;
        commit.setCommitString(event->commitString());
        QCoreApplication::sendEvent(FInplaceEdit, &commit);
    }
    event->accept();
}

QVariant TAdvCustomGrid::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled: return bool(FOptions & goEditing);
    // Tells the input method where to put its window. BoxRect counts from the viewport's corner
    // while Qt wants the widget's, hence the shift; a cell out of view gives an empty rectangle.
    case Qt::ImCursorRectangle: {
        const QRect r = BoxRect(FCurrent.X, FCurrent.Y);
        return r.isEmpty() ? QRect() : r.translated(viewport()->pos());
    }
    default: return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void TAdvCustomGrid::keyReleaseEvent(QKeyEvent *event)
{
    int key = event->key() == Qt::Key_Enter ? int(Qt::Key_Return) : event->key();
    KeyUp(key, event->modifiers());
    // Left unaccepted whatever the handler did, so the window sees the release too.
    event->ignore();
}

// False keeps the focus here, and Qt then delivers Tab as an ordinary key press, which
// keyPressEvent turns into a walk over the tab stops.
bool TAdvCustomGrid::focusNextPrevChild(bool next)
{
    // With goTabs the grid keeps Tab and Shift+Tab for its own walk.
    if ((FOptions & goTabs) && !(FOptions & goRowSelect) && GroupHasFocus())
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

// ---------------------------------------------------------------------------------------------
// Editor hand-over

bool TAdvCustomGrid::GroupHasFocus() const
{
    // Asks the window for its focus widget, not the application: the answer stays true while
    // another window is active, so the grid does not lose its state over a window switch. Grid,
    // viewport and editor count as one.
    const QWidget *w = window();
    const QWidget *fw = w ? w->focusWidget() : nullptr;
    if (!fw)
        return false;
    return fw == this || fw == viewport() || (FInplaceEdit && fw == FInplaceEdit);
}

// The conditions for an editor on the screen. FEditorMode is the wish for one; the rest says
// whether it can be granted now, and the focus is not needed with goAlwaysShowEditor.
bool TAdvCustomGrid::CanEditShow() const
{
    return (FOptions & goEditing) && !(FOptions & goRowSelect) && FEditorMode && isVisible()
           && ((FOptions & goAlwaysShowEditor) || GroupHasFocus());
}

QString TAdvCustomGrid::GetEditText(int ACol, int ARow)
{
    // This level holds no cell contents: without a handler or an override the editor starts empty.
    QString value;
    if (OnGetEditText)
        OnGetEditText(this, ACol, ARow, value);
    return value;
}

void TAdvCustomGrid::SetEditText(int ACol, int ARow, const QString &Value)
{
    if (OnSetEditText)
        OnSetEditText(this, ACol, ARow, Value);
}

QString TAdvCustomGrid::GetEditMask(int ACol, int ARow)
{
    QString value;
    if (OnGetEditMask)
        OnGetEditMask(this, ACol, ARow, value);
    return value;
}

int TAdvCustomGrid::GetEditLimit()
{
    return 0;
}

void TAdvCustomGrid::SetEditorMode(bool value)
{
    if (!value) {
        HideEditor();
    } else {
        ShowEditor();
        // Loading selects the whole text, so a key typed next would replace it; opened this way,
        // the text is kept and typing adds to it.
        if (FInplaceEdit && FInplaceEdit->IsShowing())
            FInplaceEdit->Deselect();
    }
}

void TAdvCustomGrid::ShowEditor()
{
    // The wish is noted even when UpdateEdit cannot fulfil it yet. showEvent and focusInEvent ask
    // again, so the editor appears as soon as the grid is visible and has the focus.
    FEditorMode = true;
    UpdateEdit();
}

void TAdvCustomGrid::HideEditor()
{
    // Clears the wish as well, unlike HideEdit, after which the next UpdateEdit brings the editor
    // back.
    FEditorMode = false;
    HideEdit();
}

// Opens the editor with the character just typed. It is handed over only when the editor really
// stands on a cell; if it could not be shown, the character is lost.
void TAdvCustomGrid::ShowEditorChar(const QKeyEvent *source, QChar ch)
{
    ShowEditor();
    if (FInplaceEdit && FInplaceEdit->IsShowing() && FInplaceCol >= 0)
        FInplaceEdit->ProcessChar(source, ch);
}

// Brings the editor into line with the current cell: creates it on first use, saves and reloads it
// when the cell has changed, and places it. Called again with nothing changed it only places it,
// so half-typed text is not overwritten.
void TAdvCustomGrid::UpdateEdit()
{
    if (!CanEditShow())
        return;
    bool load = false;
    if (!FInplaceEdit) {
        FInplaceEdit = CreateEditor();
        load = true;
    } else if (FCurrent.X != FInplaceCol || FCurrent.Y != FInplaceRow) {
        // The editor moves on to the new cell; what it held goes back to its old cell first.
        UpdateText();
        load = true;
    }
    if (load) {
        // From here on the editor belongs to this cell, and UpdateText writes to it even after the
        // current cell has moved on.
        FInplaceCol = FCurrent.X;
        FInplaceRow = FCurrent.Y;
        FInplaceEdit->UpdateContents();
        FCanEditModify = FInplaceEdit->maxLength() != -1;
        FInplaceEdit->selectAll();
    }
    // Asked again, because loading may have run the form's handlers, and these can change the
    // options, the focus or the mode.
    if (CanEditShow())
        FInplaceEdit->UpdateLoc(BoxRect(FCurrent.X, FCurrent.Y));
}

void TAdvCustomGrid::HideEdit()
{
    if (!FInplaceEdit)
        return;
    // The text is saved while the cell is still known, and the cell is forgotten before the window
    // is hidden. Hiding can move the focus and lead back here, and that second call then finds
    // nothing to write.
    UpdateText();
    FInplaceCol = -1;
    FInplaceRow = -1;
    FInplaceEdit->HideEditWindow();
}

// Hands the editor's text to its cell through SetEditText, changed or not. A cell of -1 means that
// the editor holds nothing, so repeated calls are harmless.
void TAdvCustomGrid::UpdateText()
{
    if (!FInplaceEdit || FInplaceCol < 0 || FInplaceRow < 0)
        return;
    SetEditText(FInplaceCol, FInplaceRow, FInplaceEdit->text());
    // Stays set once an edit has been made; later unmodified texts do not clear it here.
    if (!FModifed)
        FModifed = FInplaceEdit->isModified();
}

// Has the editor load its cell anew. What it holds is not written back, so callers run UpdateText
// before they change the cells.
void TAdvCustomGrid::InvalidateEditor()
{
    FInplaceCol = -1;
    FInplaceRow = -1;
    UpdateEdit();
}

// Applies a column's text limit and its read-only state to the open editor, looked up anew for a
// typed character, so a change to the column takes effect at the next key.
void TAdvCustomGrid::ApplyColumnLimits()
{
    if (!FInplaceEdit || FInplaceCol < 0)
        return;
    // A grid can have more columns than column items; those without an item have no limits.
    if (FInplaceCol >= FColumns->Count())
        return;
    const TColumn *item = FColumns->GetColumn(FInplaceCol);
    // The item's Width serves as a number of characters here, and 0 or less means the general
    // limit of 32767. With a limit of 10 and a loaded text of 14 the limit becomes 14, since
    // QLineEdit would cut the text otherwise.
    const int width = item->Width();
    int limit = width > 0 ? width : 32767;
    // A text loaded longer than the limit is kept whole; it only cannot grow.
    limit = std::max(limit, int(FInplaceEdit->text().size()));
    if (FInplaceEdit->maxLength() != limit)
        FInplaceEdit->setMaxLength(limit);
    if (FInplaceEdit->isReadOnly() != item->ReadOnly())
        FInplaceEdit->setReadOnly(item->ReadOnly());
}

// ---------------------------------------------------------------------------------------------
// Focus

void TAdvCustomGrid::EnterGroup()
{
    // OnEnter is raised once for the group; moves between the grid and its editor do not repeat
    // it.
    if (FHasGroupFocus)
        return;
    FHasGroupFocus = true;
    if (OnEnter)
        OnEnter(this);
}

void TAdvCustomGrid::LeaveGroup()
{
    if (!FHasGroupFocus)
        return;
    FHasGroupFocus = false;
    // The form's handler runs before the editor is closed, so the last write of the editor's text
    // through SetEditText comes after OnExit.
    if (OnExit)
        OnExit(this);
    if (!(FOptions & goAlwaysShowEditor))
        HideEditor();
}

// Marks the grid as entered and redraws the selection and the current cell, then opens the editor
// if the mode asks for it.
void TAdvCustomGrid::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    EnterGroup();
    InvalidateRect(GetSelection());
    InvalidateCell(FCurrent.X, FCurrent.Y);
    // Focus handed back by the editor while it hides itself does not bring it back.
    if (!(FInplaceEdit && FInplaceEdit->FHiding))
        UpdateEdit();
}

void TAdvCustomGrid::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // A drag in progress ends without effect, since its release may go elsewhere.
    CancelMode();
    InvalidateRect(GetSelection());
    InvalidateCell(FCurrent.X, FCurrent.Y);
    // Another window or a popup menu takes the focus for a while only: the group is not left and
    // the editor stays open.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    QWidget *now = QApplication::focusWidget();
    // The focus went to the grid's own editor, which is no departure.
    if (FInplaceEdit && now == FInplaceEdit)
        return;
    LeaveGroup();
    // LeaveGroup does nothing when the group was already left, so the editor is put away here for
    // that case too.
    if (FInplaceEdit && !(FOptions & goAlwaysShowEditor))
        HideEdit();
}

void TAdvCustomGrid::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    // The view may have its final size only now, and CanEditShow was false while the grid was
    // hidden; both are caught up with here.
    InvalidateGeometry();
    UpdateScrollRange();
    UpdateEdit();
}

void TAdvCustomGrid::hideEvent(QHideEvent *event)
{
    CancelMode();
    QAbstractScrollArea::hideEvent(event);
}

void TAdvCustomGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The cached figures contain the size of the view, so they go before the ranges are worked
    // out; the editor follows because its cell may be cut differently at the edge.
    InvalidateGeometry();
    UpdateScrollRange();
    if (FEditorMode && FInplaceEdit && FInplaceEdit->IsShowing())
        FInplaceEdit->UpdateLoc(BoxRect(FCurrent.X, FCurrent.Y));
}

bool TAdvCustomGrid::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
        // Sizes of cells are not tied to the font here, so dropping the cache and a repaint are
        // enough.
        InvalidateGeometry();
        InvalidateGrid();
        break;
    default: break;
    }
    return QAbstractScrollArea::event(event);
}

// ---------------------------------------------------------------------------------------------
// Mouse

TGridState TAdvCustomGrid::CalcSizingState(int X, int Y, int &Index, int &SizingPos, int &SizingOfs, const TGridDrawInfo &info) const
{
    // Decides whether a point is near enough to a line to grab it. A thin line gets a zone of 7
    // pixels around it: with a width of 1 at 100, the zone is 97 to 103. A line wider than 6 is
    // its own zone.
    auto zoneHit = [](int line, int lw, int p) {
        if (lw > 6)
            return p >= line && p < line + lw;
        const int delta = (7 - lw) / 2;
        const int start = line - delta;
        return p >= start && p < start + std::max(7, lw);
    };
    auto search = [&](const TGridAxisDrawInfo &a, bool horz, int p) {
        auto extent = [&](int i) { return horz ? GetColWidths(i) : GetRowHeights(i); };
        const int lw = a.EffectiveLineWidth;
        int pos = 0;
        for (int i = 0; i < a.FixedCellCount; ++i) {
            const int ext = extent(i);
            // A hidden cell has no line to grab, so it cannot be pulled open by mistake with its
            // neighbour.
            if (ext > 0 && zoneHit(pos + ext, lw, p)) {
                Index = i;
                SizingPos = pos + ext;
                // The gap between the pointer and the line is kept through the drag, so the line
                // does not jump: grabbed at 98 with the line at 100, it is 2.
                SizingOfs = SizingPos - p;
                return true;
            }
            pos += std::max(0, ext + lw);
        }
        pos = a.FixedBoundary - a.StartOffset;
        for (int i = a.FirstGridCell; i < a.GridCellCount && pos < a.GridExtent; ++i) {
            const int ext = extent(i);
            if (ext > 0 && zoneHit(pos + ext, lw, p)) {
                Index = i;
                SizingPos = pos + ext;
                SizingOfs = SizingPos - p;
                return true;
            }
            pos += std::max(0, ext + lw);
        }
        return false;
    };
    // Columns are sized in the fixed rows and rows in the fixed columns. With neither hit the
    // result is gsNormal and the output values stay untouched.
    if ((FOptions & goColSizing) && Y >= 0 && Y < info.Vert.FixedBoundary && search(info.Horz, true, X))
        return gsColSizing;
    if ((FOptions & goRowSizing) && X >= 0 && X < info.Horz.FixedBoundary && search(info.Vert, false, Y))
        return gsRowSizing;
    return gsNormal;
}

// Starts what a press means, in this order: sizing, moving a row, moving a column, then choosing a
// cell. The state it leaves in FGridState is what the move, release and timer events go by.
void TAdvCustomGrid::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    FLastMousePos = p;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The open text is saved before the click can change the cell or the columns. The editor mode
    // stays on, so a later UpdateEdit can bring the editor back.
    HideEdit();
    if (FInplaceEdit)
        FInplaceEdit->FClickTime = now;
    if (focusPolicy() != Qt::NoFocus && !GroupHasFocus())
        setFocus(Qt::MouseFocusReason);
    // The focus can be refused, for example when another field's exit handler takes it back; the
    // press then has no further effect.
    if (!GroupHasFocus() && focusPolicy() != Qt::NoFocus) {
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        const TGridDrawInfo &info = DrawInfo();
        int index = 0;
        int pos = 0;
        int ofs = 0;
        const TGridState st = CalcSizingState(p.x(), p.y(), index, pos, ofs, info);
        if (st != gsNormal) {
            FGridState = st;
            FSizingIndex = index;
            FSizingPos = pos;
            FSizingOfs = ofs;
            InvalidateGrid();
        } else {
            const TGridCoord cell = MouseCoord(p.x(), p.y());
            if ((FOptions & goRowMoving) && cell.X >= 0 && cell.X < FFixedCols && cell.Y >= FFixedRows) {
                FGridState = gsRowMoving;
                FMoveIndex = cell.Y;
                FMovePos = cell.Y;
                // The timer keeps the view scrolling while the pointer rests outside the cells,
                // when no move events come.
                FScrollTimer.start(60, this);
                InvalidateGrid();
            } else if ((FOptions & goColMoving) && cell.Y >= 0 && cell.Y < FFixedRows && cell.X >= FFixedCols) {
                FGridState = gsColMoving;
                FMoveIndex = cell.X;
                FMovePos = cell.X;
                FScrollTimer.start(60, this);
                InvalidateGrid();
            } else if (cell.X >= FFixedCols && cell.Y >= FFixedRows) {
                if (FOptions & goEditing) {
                    // On an editing grid the first click goes to the cell and the second opens its
                    // editor, because MoveCurrent closes the editor unless goAlwaysShowEditor is
                    // set.
                    if (cell == FCurrent) {
                        ShowEditor();
                        Click();
                    } else if (MoveCurrent(cell.X, cell.Y, true, true)) {
                        UpdateEdit();
                        Click();
                    }
                } else {
                    // Without goEditing the press starts a selection; the click follows at the
                    // release, when the range is complete.
                    FGridState = gsSelecting;
                    FScrollTimer.start(60, this);
                    if (event->modifiers() & Qt::ShiftModifier)
                        MoveAnchor(cell);
                    else
                        MoveCurrent(cell.X, cell.Y, true, true);
                }
            }
        }
    }
    // Raised after the grid has acted, so the handler finds the new current cell.
    if (OnMouseDown)
        OnMouseDown(this, event->button(), event->modifiers(), p.x(), p.y());
    event->accept();
}

void TAdvCustomGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    HideEdit();
    if (focusPolicy() != Qt::NoFocus && !GroupHasFocus())
        setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton)
        DblClick();
    // Qt sends a double click in place of the second press, so the form's press handler is called
    // from here as well.
    if (OnMouseDown)
        OnMouseDown(this, event->button(), event->modifiers(), p.x(), p.y());
    event->accept();
}

// Follows the pointer to the row or column where the dragged one would land. Over fixed cells or
// outside the grid the last good target stays.
void TAdvCustomGrid::UpdateMovePos(int X, int Y)
{
    const TGridCoord cell = MouseCoord(X, Y);
    if (FGridState == gsRowMoving && cell.Y >= FFixedRows && cell.Y != FMovePos) {
        FMovePos = cell.Y;
        InvalidateGrid();
    } else if (FGridState == gsColMoving && cell.X >= FFixedCols && cell.X != FMovePos) {
        FMovePos = cell.X;
        InvalidateGrid();
    }
}

void TAdvCustomGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    FLastMousePos = p;
    switch (FGridState) {
    case gsNormal: {
        int index = 0;
        int pos = 0;
        int ofs = 0;
        const TGridState st = CalcSizingState(p.x(), p.y(), index, pos, ofs, DrawInfo());
        const Qt::CursorShape shape = st == gsColSizing ? Qt::SplitHCursor : st == gsRowSizing ? Qt::SplitVCursor : Qt::ArrowCursor;
        // Set only on a change, as this runs for each small move of the pointer.
        if (viewport()->cursor().shape() != shape)
            viewport()->setCursor(shape);
        break;
    }
    case gsSelecting: {
        const TGridCoord cell = MouseCoord(p.x(), p.y());
        // The anchor follows the pointer and the current cell stays where the drag began. Outside
        // the cells the range stays as it was; the timer does the scrolling.
        if (cell.X >= FFixedCols && cell.Y >= FFixedRows)
            MoveAnchor(cell);
        break;
    }
    case gsColSizing:
        // The line keeps its distance to the pointer from the press. Only the marked position
        // changes during the drag; the width is set at the release.
        FSizingPos = p.x() + FSizingOfs;
        InvalidateGrid();
        break;
    case gsRowSizing:
        FSizingPos = p.y() + FSizingOfs;
        InvalidateGrid();
        break;
    case gsRowMoving:
    case gsColMoving: UpdateMovePos(p.x(), p.y()); break;
    }
    if (OnMouseMove)
        OnMouseMove(this, event->modifiers(), p.x(), p.y());
}

void TAdvCustomGrid::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    switch (FGridState) {
    case gsSelecting: {
        const TGridCoord cell = MouseCoord(p.x(), p.y());
        if (cell.X >= FFixedCols && cell.Y >= FFixedRows && event->button() == Qt::LeftButton)
            MoveAnchor(cell);
        FScrollTimer.stop();
        // Ended before the editor and the click, whose handler may open a dialog; a state left on
        // would go on selecting under it.
        FGridState = gsNormal;
        UpdateEdit();
        Click();
        break;
    }
    case gsColSizing:
    case gsRowSizing: {
        const bool horz = FGridState == gsColSizing;
        FGridState = gsNormal;
        const int start = CellStart(horz, FSizingIndex);
        // The cell may be out of view by now, and then there is no start to measure from.
        if (start != INT_MIN) {
            // A column that starts at 51 and was grabbed at 99 with its line at 101 has an offset
            // of 2; let go at 129 it becomes 129 + 2 - 51 = 80.
            const int newSize = (horz ? p.x() : p.y()) + FSizingOfs - start;
            // A drag to the cell's own start or before it is ignored, so a cell cannot be closed
            // to nothing with the mouse.
            if (newSize > 1) {
                if (horz)
                    SetColWidths(FSizingIndex, newSize);
                else
                    SetRowHeights(FSizingIndex, newSize);
            }
        }
        InvalidateGrid();
        break;
    }
    case gsRowMoving:
    case gsColMoving: FinishMoving(p.x(), p.y()); break;
    case gsNormal: break;
    }
    FGridState = gsNormal;
    FScrollTimer.stop();
    if (OnMouseUp)
        OnMouseUp(this, event->button(), event->modifiers(), p.x(), p.y());
}

void TAdvCustomGrid::FinishMoving(int X, int Y)
{
    // Needs the moving state still in place, so it comes before the reset below.
    UpdateMovePos(X, Y);
    const TGridState st = FGridState;
    // Cleared before the row or column moves, because the handlers called on the way may open a
    // window or start something new.
    FGridState = gsNormal;
    FScrollTimer.stop();
    if (FMovePos != FMoveIndex) {
        if (st == gsRowMoving)
            MoveRow(FMoveIndex, FMovePos);
        else
            MoveColumn(FMoveIndex, FMovePos);
    }
    InvalidateGrid();
}

// Gives up a drag without applying it: no row moves and no size changes. A selection stays as far
// as it had got.
void TAdvCustomGrid::CancelMode()
{
    if (FGridState != gsNormal) {
        FGridState = gsNormal;
        InvalidateGrid();
    }
    FScrollTimer.stop();
}

// While a drag is on, scrolls by one cell per tick as long as the pointer is outside the scrolled
// area. The last known position is used, since a resting mouse sends no events.
void TAdvCustomGrid::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != FScrollTimer.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    // A drag that ended some other way stops the timer here at the latest.
    if (FGridState != gsSelecting && FGridState != gsRowMoving && FGridState != gsColMoving) {
        FScrollTimer.stop();
        return;
    }
    const TGridDrawInfo &info = DrawInfo();
    int dx = 0;
    int dy = 0;
    // The fixed cells count as before the area and a partly visible last cell as past it, so the
    // view also scrolls with the pointer still on the grid.
    if (FLastMousePos.x() < info.Horz.FixedBoundary)
        dx = -1;
    else if (FLastMousePos.x() >= info.Horz.FullVisBoundary)
        dx = 1;
    if (FLastMousePos.y() < info.Vert.FixedBoundary)
        dy = -1;
    else if (FLastMousePos.y() >= info.Vert.FullVisBoundary)
        dy = 1;
    // A dragged row travels up and down only, and a dragged column sideways only.
    if (FGridState == gsRowMoving)
        dx = 0;
    if (FGridState == gsColMoving)
        dy = 0;
    if (dx || dy)
        TimedScroll(dx, dy);
}

void TAdvCustomGrid::TimedScroll(int directionX, int directionY)
{
    const TGridCoord maxTL = CalcMaxTopLeft();
    TGridCoord tl = FTopLeft;
    // Held within the limits of the scroll bars, so a long drag stops at the last full view.
    tl.X = std::clamp(tl.X + directionX, FFixedCols, std::max(FFixedCols, maxTL.X));
    tl.Y = std::clamp(tl.Y + directionY, FFixedRows, std::max(FFixedRows, maxTL.Y));
    if (FColCount == 1)
        tl.X = 0;
    MoveTopLeft(tl.X, tl.Y);
    const TGridDrawInfo &info = DrawInfo();
    if (FGridState == gsSelecting) {
        // The range grows to the edge cell that the scroll brought into view, on the axis that
        // scrolled; the other keeps its anchor.
        TGridCoord anchor = FAnchor;
        if (directionX < 0)
            anchor.X = FTopLeft.X;
        else if (directionX > 0)
            anchor.X = std::max(FTopLeft.X, info.Horz.LastFullVisibleCell);
        if (directionY < 0)
            anchor.Y = FTopLeft.Y;
        else if (directionY > 0)
            anchor.Y = std::max(FTopLeft.Y, info.Vert.LastFullVisibleCell);
        anchor.X = std::clamp(anchor.X, FFixedCols, FColCount - 1);
        anchor.Y = std::clamp(anchor.Y, FFixedRows, FRowCount - 1);
        MoveAnchor(anchor);
    } else {
        // The pointer rests while the cells move beneath it, so the target has to be worked out
        // again.
        UpdateMovePos(FLastMousePos.x(), FLastMousePos.y());
    }
}

// The wheel moves the current row, not the view, by one row per event whatever the size of the
// turn. A form can take it over by setting handled. A purely sideways turn is left to the parent.
void TAdvCustomGrid::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        event->ignore();
        return;
    }
    bool handled = false;
    const QPoint pos = event->position().toPoint();
    if (delta < 0) {
        if (OnMouseWheelDown)
            OnMouseWheelDown(this, event->modifiers(), pos, handled);
        // SetRow goes the full way of a move, so SelectCell can refuse the step and a click is
        // raised.
        if (!handled && FCurrent.Y < FRowCount - 1)
            SetRow(FCurrent.Y + 1);
    } else {
        if (OnMouseWheelUp)
            OnMouseWheelUp(this, event->modifiers(), pos, handled);
        if (!handled && FCurrent.Y > FFixedRows)
            SetRow(FCurrent.Y - 1);
    }
    // Accepted at the first and last row too, so a scrolling parent does not start to move there.
    event->accept();
}

void TAdvCustomGrid::contextMenuEvent(QContextMenuEvent *event)
{
    bool handled = false;
    if (OnContextPopup)
        OnContextPopup(this, event->pos(), handled);
    // Without a handler that takes it, the request goes on to the parent, which may have a menu of
    // its own.
    if (handled)
        event->accept();
    else
        event->ignore();
}

// ---------------------------------------------------------------------------------------------
// TAdvDrawGrid

TAdvDrawGrid::TAdvDrawGrid(QWidget *parent) : TAdvCustomGrid(parent) {}

void TAdvDrawGrid::DrawCell(int ACol, int ARow, const QRect &ARect, TGridDrawState AState)
{
    if (OnDrawCell)
        OnDrawCell(this, ACol, ARow, ARect, AState);
}

bool TAdvDrawGrid::SelectCell(int ACol, int ARow)
{
    // Starts as true, so a grid without a handler accepts each cell.
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(this, ACol, ARow, canSelect);
    return canSelect;
}

void TAdvDrawGrid::SetTopRow(int value)
{
    // Limited by the row count and not by the last full view, so a late row can be put on top with
    // room left below it; UpdateScrollRange pulls it back the next time it runs.
    value = std::clamp(value, FFixedRows, FRowCount - 1);
    if (value != FTopLeft.Y)
        MoveTopLeft(FTopLeft.X, value);
}

void TAdvDrawGrid::SetLeftCol(int value)
{
    // A single column has no other first column; it scrolls through its pixel offset.
    if (FColCount == 1)
        return;
    value = std::clamp(value, FFixedCols, FColCount - 1);
    if (value != FTopLeft.X)
        MoveTopLeft(value, FTopLeft.Y);
}

int TAdvDrawGrid::GetVisibleColCount() const
{
    // Counts the scrolled columns in full view: neither the fixed ones nor one cut off at the
    // edge. A column wider than the view gives 0.
    const TGridDrawInfo &info = DrawInfo();
    return std::max(0, info.Horz.LastFullVisibleCell - FTopLeft.X + 1);
}

int TAdvDrawGrid::GetVisibleRowCount() const
{
    const TGridDrawInfo &info = DrawInfo();
    // With first row 5 and last full row 9 this is 5; hidden rows between them are counted too.
    return std::max(0, info.Vert.LastFullVisibleCell - FTopLeft.Y + 1);
}
