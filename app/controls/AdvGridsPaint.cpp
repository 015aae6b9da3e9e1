// Painting of the grid: lines, cells, row colours, merged runs and the title tree.
//
// Only the cells in view are visited: the cost of a paint follows the size of the window,
// never the number of rows.
#include "AdvGrids.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

namespace {

// A silver background would hide silver lines, so the line colour switches to Gray when the grid's
// colour is Silver.
const QColor Silver(0xC0, 0xC0, 0xC0);
const QColor Gray(0x80, 0x80, 0x80);
const QColor Highlight3D(255, 255, 255);
const QColor Shadow3D(160, 160, 160);

// One column or row as laid out for a paint: its index, its first pixel in the viewport and its
// raw size. The size may be 0 or negative for a hidden one, and the loops that draw skip it by
// that.
struct CellSpan {
    int index;
    int start;
    int extent;
};

// Rounds to the nearest integer, halves to even.
int roundEven(double v)
{
    // nearbyint follows the current rounding mode, which is halves to even by default: 12.5 gives
    // 12 and 13.5 gives 14.
    return int(std::nearbyint(v));
}

// A rectangle from left, top to right, bottom (right and bottom not included): the outline
// in the pen, the inside in the brush.
void drawBox(QPainter &p, int l, int t, int r, int b, const QPen &pen, const QColor &fill)
{
    // An empty or inverted rectangle draws nothing, so callers need not check their sums.
    if (r <= l || b <= t)
        return;
    p.fillRect(QRect(l, t, r - l, b - t), fill);
    // A pen of width 0 still gives a line of 1 pixel. The min and max below keep the four strips
    // inside a box thinner than the pen.
    const int w = std::max(1, int(pen.widthF()));
    const QColor c = pen.color();
    // The outline lies inside the rectangle, as the line boxes of the grid do.
    p.fillRect(QRect(l, t, r - l, std::min(w, b - t)), c);
    p.fillRect(QRect(l, std::max(t, b - w), r - l, std::min(w, b - t)), c);
    p.fillRect(QRect(l, t, std::min(w, r - l), b - t), c);
    p.fillRect(QRect(std::max(l, r - w), t, std::min(w, r - l), b - t), c);
}

void drawFocusRect(QPainter &p, const QRect &r)
{
    p.save();
    QPen pen(Qt::black, 1, Qt::DotLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // drawRect with a 1-pixel pen covers one pixel more than the rectangle's width and height, so
    // it is shrunk to stay within the cell.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.restore();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TAdvCustomGrid

int TAdvCustomGrid::VirtualCellStart(bool horz, int index) const
{
    // Gives a cell's start even when it is scrolled out of view, where the result may be negative
    // or past the viewport. Titles that span hidden and shown columns and the marker of a move
    // rely on that.
    const TGridDrawInfo &info = DrawInfo();
    const TGridAxisDrawInfo &a = horz ? info.Horz : info.Vert;
    // A hidden column of width -1 with a 1-pixel line counts 0, and the clamp keeps a negative sum
    // from moving later cells back.
    auto span = [&](int i) { return std::max(0, (horz ? GetColWidths(i) : GetRowHeights(i)) + a.EffectiveLineWidth); };
    int pos = 0;
    if (index < a.FixedCellCount) {
        for (int i = 0; i < index; ++i)
            pos += span(i);
        return pos;
    }
    // The first scrolling cell starts at the fixed boundary, less the part of it already scrolled
    // away; the other cells are counted from there in either direction. With the boundary at 50,
    // no offset, first cell 3 and cells of 40 plus a 1-pixel line, cell 5 starts at 50 + 82 = 132
    // and cell 1 at 50 - 82 = -32.
    pos = a.FixedBoundary - a.StartOffset;
    if (index >= a.FirstGridCell) {
        for (int i = a.FirstGridCell; i < index; ++i)
            pos += span(i);
    } else {
        for (int i = index; i < a.FirstGridCell; ++i)
            pos -= span(i);
    }
    return pos;
}

void TAdvCustomGrid::BeforePaint()
{
    // A grid shown without column items gets one per column.
    if (FColumns->Count() == 0 && FColCount > 0) {
        // The bracket turns the reports of the new items into one. The items never outnumber the
        // columns here, so their constructor does not resize the grid.
        FColumns->BeginUpdate();
        for (int i = 0; i < FColCount; ++i)
            FColumns->Add();
        FColumns->EndUpdate();
    }
}

void TAdvCustomGrid::paintEvent(QPaintEvent *event)
{
    // Qt does not support exceptions leaving an event handler, so standard ones end here with a
    // warning. If the preparation fails, the grid is still painted.
    try {
        BeforePaint();
    } catch (const std::exception &e) {
        qWarning("grid: %s", e.what());
    }
    QPainter painter(viewport());
    // DrawCell takes its painter from FCanvas, which points to a local object and so holds only
    // while Paint runs.
    FCanvas = &painter;
    try {
        Paint(painter, event->rect());
    } catch (const std::exception &e) {
        qWarning("grid paint: %s", e.what());
    }
    // This stands after the catch so that the pointer is cleared after a failed paint too.
    FCanvas = nullptr;
}

void TAdvCustomGrid::Paint(QPainter &painter, const QRect &clip)
{
    const TGridDrawInfo info = DrawInfo();
    // Lines and cells come first; the focus frame, the empty areas and the sizing or moving marker
    // are laid over them.
    DrawLinesAndCells(painter, clip, info);

    const QRect vp = viewport()->rect();
    if ((FOptions & goRowSelect) && FDefaultDrawing && GroupHasFocus()) {
        const TGridRect sel = GetSelection();
        // The selection may reach far beyond the view, so only its rows from the first one shown
        // to the one after the last full row, which may be cut, are looked at.
        const int top = std::max(sel.Top, info.Vert.FirstGridCell);
        const int bottom = std::min(sel.Bottom, std::max(info.Vert.LastFullVisibleCell + 1, top));
        QRect first;
        QRect last;
        for (int r = top; r <= bottom && r < FRowCount; ++r) {
            // One scrolling column is enough to find the row's top and bottom; the frame's left
            // and right come from the grid's boundaries.
            const QRect rc = BoxRect(std::max(FFixedCols, info.Horz.FirstGridCell), r);
            if (rc.isEmpty())
                continue;
            if (first.isEmpty())
                first = rc;
            last = rc;
        }
        if (!first.isEmpty()) {
            // The frame runs over all scrolling columns but leaves out the last grid line: with
            // boundaries at 50 and 300 and a 1-pixel line it is 249 wide. The 1 is added to the
            // height because QRect's bottom is its last pixel.
            QRect focus(info.Horz.FixedBoundary, first.top(),
                        info.Horz.GridBoundary - info.Horz.FixedBoundary - info.Horz.EffectiveLineWidth, last.bottom() - first.top() + 1);
            drawFocusRect(painter, focus);
        }
    }

    // The area past the last column and below the last row.
    if (info.Horz.GridBoundary < vp.width())
        painter.fillRect(QRect(info.Horz.GridBoundary, 0, vp.width() - info.Horz.GridBoundary, vp.height()), FColor);
    if (info.Vert.GridBoundary < vp.height())
        painter.fillRect(QRect(0, info.Vert.GridBoundary, vp.width(), vp.height() - info.Vert.GridBoundary), FColor);

    // Sizing and moving show where the border or the row will go.
    if (FGridState == gsColSizing || FGridState == gsRowSizing) {
        painter.save();
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        if (FGridState == gsColSizing)
            painter.drawLine(FSizingPos, 0, FSizingPos, info.Vert.GridBoundary);
        else
            painter.drawLine(0, FSizingPos, info.Horz.GridBoundary, FSizingPos);
        painter.restore();
    } else if (FGridState == gsRowMoving || FGridState == gsColMoving) {
        const bool rows = FGridState == gsRowMoving;
        int at = VirtualCellStart(!rows, FMovePos);
        // Moving forward, the row or column lands behind the target, so the marker goes to the
        // target's far edge. For a target row at 100 with height 20 the line is at 120 when coming
        // from above and at 100 when coming from below.
        if (FMovePos > FMoveIndex)
            at += std::max(0, (rows ? GetRowHeights(FMovePos) : GetColWidths(FMovePos)));
        painter.save();
        painter.setPen(QPen(Qt::black, 3, Qt::DotLine));
        if (rows)
            painter.drawLine(0, at, info.Horz.GridBoundary, at);
        else
            painter.drawLine(at, 0, at, info.Vert.GridBoundary);
        painter.restore();
    }
}

void TAdvCustomGrid::DrawLinesAndCells(QPainter &p, const QRect &clip, const TGridDrawInfo &info)
{
    // Lists the cells of one axis from the first fixed or first scrolling one until the viewport's
    // extent is passed. Hidden cells are listed too; they keep their raw size and do not advance
    // the position.
    auto collect = [this](const TGridAxisDrawInfo &a, bool horz, bool fixedPart) {
        std::vector<CellSpan> out;
        auto extent = [&](int i) { return horz ? GetColWidths(i) : GetRowHeights(i); };
        if (fixedPart) {
            int pos = 0;
            for (int i = 0; i < a.FixedCellCount && pos < a.GridExtent; ++i) {
                const int ext = extent(i);
                out.push_back({i, pos, ext});
                pos += std::max(0, ext + a.EffectiveLineWidth);
            }
        } else {
            // The first scrolling cell may start before the fixed boundary, by the part that is
            // scrolled away.
            int pos = a.FixedBoundary - a.StartOffset;
            for (int i = a.FirstGridCell; i < a.GridCellCount && pos < a.GridExtent; ++i) {
                const int ext = extent(i);
                out.push_back({i, pos, ext});
                pos += std::max(0, ext + a.EffectiveLineWidth);
            }
        }
        return out;
    };
    const std::vector<CellSpan> fixedCols = collect(info.Horz, true, true);
    const std::vector<CellSpan> scrollCols = collect(info.Horz, true, false);
    const std::vector<CellSpan> fixedRows = collect(info.Vert, false, true);
    const std::vector<CellSpan> scrollRows = collect(info.Vert, false, false);

    // The horizontal axis gives the width of the vertical lines and the vertical axis that of the
    // horizontal ones, which is easy to mix up below.
    const int hLW = info.Horz.EffectiveLineWidth; // vertical lines between columns
    const int vLW = info.Vert.EffectiveLineWidth; // horizontal lines between rows
    const QColor lineColor = FColor == Silver ? Gray : FLineColor;
    // A line that is switched off is still painted, in the background colour. The cells do not
    // cover the gaps between them, so old pixels would otherwise stay there.
    const QColor fixedV = (FOptions & goFixedVertLine) ? QColor(Qt::black) : FFixedColor;
    const QColor fixedH = (FOptions & goFixedHorzLine) ? QColor(Qt::black) : FFixedColor;
    const QColor dataV = (FOptions & goVertLine) ? lineColor : FColor;
    const QColor dataH = (FOptions & goHorzLine) ? lineColor : FColor;

    // Fixed columns wider than the window end at its edge.
    const int xFixedEnd = std::min(info.Horz.FixedBoundary, info.Horz.GridExtent);
    const int yFixedEnd = std::min(info.Vert.FixedBoundary, info.Vert.GridExtent);
    const int xEnd = info.Horz.GridBoundary;
    const int yEnd = info.Vert.GridBoundary;

    // Draws the lines of one of the four areas; x0 to x1 and y0 to y1 bound it, so a line does not
    // run on into the next area, which may have another colour.
    auto lines = [&](const std::vector<CellSpan> &cols, const std::vector<CellSpan> &rows, int x0, int x1, int y0, int y1,
                     const QColor &vColor, const QColor &hColor) {
        if (FGridLineWidth <= 0 || x1 <= x0 || y1 <= y0)
            return;
        if (hLW > 0) {
            for (const CellSpan &c : cols) {
                // A column of width -1 with a 1-pixel line sums to 0 and gets no line, while a
                // column of width 0 still shows its line.
                if (c.extent + hLW <= 0)
                    continue;
                p.fillRect(QRect(c.start + std::max(0, c.extent), y0, hLW, y1 - y0), vColor);
            }
        }
        if (vLW > 0) {
            for (const CellSpan &r : rows) {
                if (r.extent + vLW <= 0)
                    continue;
                p.fillRect(QRect(x0, r.start + std::max(0, r.extent), x1 - x0, vLW), hColor);
            }
        }
    };
    // The areas are the corner, the fixed rows, the fixed columns and the data. Only the last one
    // uses the data line colours.
    lines(fixedCols, fixedRows, 0, xFixedEnd, 0, yFixedEnd, fixedV, fixedH);
    lines(scrollCols, fixedRows, xFixedEnd, xEnd, 0, yFixedEnd, fixedV, fixedH);
    lines(fixedCols, scrollRows, 0, xFixedEnd, yFixedEnd, yEnd, fixedV, fixedH);
    lines(scrollCols, scrollRows, xFixedEnd, xEnd, yFixedEnd, yEnd, dataV, dataH);

    const bool focusedGrid = GroupHasFocus();
    const bool editing = (FOptions & goEditing) && FEditorMode && FInplaceEdit && FInplaceEdit->isVisible();
    const TGridRect sel = GetSelection();
    const QColor textColor = palette().color(QPalette::Text);
    const QColor highlightText = palette().color(QPalette::HighlightedText);
    const QFont gridFont = font();
    const int extentH = info.Horz.GridExtent;
    const int extentV = info.Vert.GridExtent;

    // Paints the cells of one area. A row or column outside the clip is skipped before any text is
    // fetched or measured.
    auto cells = [&](const std::vector<CellSpan> &cols, const std::vector<CellSpan> &rows, bool fixedArea, const QColor &fill) {
        for (const CellSpan &r : rows) {
            if (r.extent <= 0)
                continue;
            // A cell cut by the window's edge gets only its visible height, and DrawCell places
            // its text by that rectangle.
            const int h = std::min(r.extent, extentV - r.start);
            if (h <= 0 || r.start + h <= clip.top() || r.start > clip.bottom())
                continue;
            for (const CellSpan &c : cols) {
                if (c.extent <= 0)
                    continue;
                const int w = std::min(c.extent, extentH - c.start);
                if (w <= 0 || c.start + w <= clip.left() || c.start > clip.right())
                    continue;
                const QRect rect(c.start, r.start, w, h);
                TGridDrawState state;
                bool focused = false;
                bool selected = false;
                if (fixedArea) {
                    // Fixed cells carry no focus or selection, even when the selection's range
                    // covers their index.
                    state = gdFixed;
                } else {
                    focused = focusedGrid && c.index == FCurrent.X && r.index == FCurrent.Y;
                    selected = sel.Contains(c.index, r.index);
                    if (focused)
                        state |= gdFocused;
                    if (selected)
                        state |= gdSelected;
                    // The editor lies over the cell it edits.
                    if (focused && editing)
                        continue;
                }
                if (FDefaultDrawing) {
                    // DrawCell may leave its own font and pen in the painter, so both are set anew
                    // for each cell.
                    if (p.font() != gridFont)
                        p.setFont(gridFont);
                    p.fillRect(rect, fill);
                    const bool highlight = selected && (!focused || (FOptions & (goDrawFocusSelected | goRowSelect)));
                    p.setPen(highlight ? highlightText : textColor);
                }
                DrawCell(c.index, r.index, rect, state);
                // With row selection Paint draws one frame around the whole row instead, and an
                // editor that always shows marks the current cell itself.
                if (FDefaultDrawing && focused && !(FOptions & goRowSelect) && !((FOptions & goEditing) && (FOptions & goAlwaysShowEditor)))
                    drawFocusRect(p, rect);
            }
        }
    };
    cells(fixedCols, fixedRows, true, FFixedColor);
    cells(scrollCols, fixedRows, true, FFixedColor);
    cells(fixedCols, scrollRows, true, FFixedColor);
    cells(scrollCols, scrollRows, false, FColor);
}

// ---------------------------------------------------------------------------------------------
// Title tree

THeadTreeNode::THeadTreeNode(const QString &caption, int width, int height) : LevelCaption(caption), NodeHeight(height), SpanWidth(width) {}

// Only a root frees its tree. A child is deleted by FreeChildren, which has already freed what
// lies below it, so a second pass is not needed.
THeadTreeNode::~THeadTreeNode()
{
    if (!Parent)
        FreeChildren();
}

// Siblings form a ring: the last one points back to the first, and reaching the first again ends
// the walk. The returned list is a copy in the order of insertion, so callers may delete nodes
// while going through it.
QList<THeadTreeNode *> THeadTreeNode::Children() const
{
    QList<THeadTreeNode *> out;
    if (!FirstChild)
        return out;
    THeadTreeNode *n = FirstChild;
    do {
        out.append(n);
        n = n->NextSibling;
    } while (n && n != FirstChild);
    return out;
}

bool THeadTreeNode::Contains(const THeadTreeNode *node) const
{
    // A node contains itself, which lets AddChild take the root as the parent.
    if (node == this)
        return true;
    const auto children = Children();
    for (const THeadTreeNode *c : children) {
        if (c->Contains(node))
            return true;
    }
    return false;
}

THeadTreeNode *THeadTreeNode::AddChild(THeadTreeNode *parent, const QString &caption, int width, int height)
{
    // A null parent or one from another tree is refused, because the new node would hang outside
    // the tree this root frees.
    if (!parent || !Contains(parent))
        throw EInvalidGridOperation(QStringLiteral("Node not in Tree"));
    auto *node = new THeadTreeNode(caption, width, height);
    node->Parent = parent;
    if (!parent->FirstChild) {
        parent->FirstChild = node;
        // An only child points to itself, so the ring is closed from the start.
        node->NextSibling = node;
    } else {
        THeadTreeNode *last = parent->FirstChild;
        // The new node goes in after the last one to keep the columns' order: adding C to the ring
        // A, B, A gives A, B, C, A.
        while (last->NextSibling != parent->FirstChild)
            last = last->NextSibling;
        last->NextSibling = node;
        node->NextSibling = parent->FirstChild;
    }
    return node;
}

void THeadTreeNode::FreeChildren()
{
    const auto children = Children();
    for (THeadTreeNode *c : children) {
        // Grandchildren go first, because the child's own destructor does not free them.
        c->FreeChildren();
        delete c;
    }
    FirstChild = nullptr;
}

// Counts levels from the bottom up, following the first child, and takes each parent's width from
// its children. For the caption "A|B|C", C gets 1, B gets 2 and A gets 3, so maxLevels becomes at
// least 3. A node without children is left as it is.
void THeadTreeNode::ComputeLevels(int &maxLevels)
{
    if (!FirstChild)
        return;
    if (FirstChild->FirstChild)
        FirstChild->ComputeLevels(maxLevels);
    else
        FirstChild->LevelCount = 1;
    int span = 0;
    const auto children = Children();
    for (const THeadTreeNode *c : children)
        span += c->SpanWidth;
    SpanWidth = span;
    LevelCount = FirstChild->LevelCount + 1;
    maxLevels = std::max({maxLevels, LevelCount, FirstChild->LevelCount});
}

// Splits every caption at its bars into a path below this root and returns the number of levels,
// at least 1. The captions "Stock|In" and "Stock|Out" on neighbouring columns give one node Stock
// with the children In and Out.
int THeadTreeNode::BuildFromColumns(TAdvCustomGrid *grid)
{
    // The root may be used again, so nodes of an earlier build are freed first.
    FreeChildren();
    TGridColumns *columns = grid->Columns();
    const int W = grid->GridLineWidth();
    for (int i = 0; i < columns->Count(); ++i) {
        TColumn *item = columns->GetColumn(i);
        QString rest = item->Title()->GetCaption().trimmed();
        THeadTreeNode *current = this;
        int level = 0;
        bool more = true;
        while (more) {
            QString part;
            const int bar = rest.indexOf(QLatin1Char('|'));
            // A part without a bar is the last one. An empty caption also passes here once, so its
            // column still gets a node and a title box.
            if (bar < 0 || rest.trimmed().isEmpty()) {
                part = rest;
                more = false;
            } else {
                part = rest.left(bar);
                rest = rest.mid(bar + 1);
            }
            const QString key = part.trimmed();
            const int width = grid->GetColWidths(i);
            THeadTreeNode *found = nullptr;
            // Empty parts are not shared: neighbouring columns without a caption keep separate
            // boxes.
            if (!key.isEmpty()) {
                // Only neighbouring columns share a title cell.
                const auto children = current->Children();
                for (THeadTreeNode *c : children) {
                    // LastColumn is the last column that joined the node. For column 4 only a node
                    // that reached column 3 matches, so the same title further to the left starts
                    // a new box. Equal captions without bars on neighbouring columns share one box
                    // in the same way.
                    if (c->LevelCaption.trimmed() == key && c->LastColumn == i - 1) {
                        found = c;
                        break;
                    }
                }
            }
            if (found) {
                current = found;
                // The shared box grows by the column and its line; a hidden column of width -1
                // with a 1-pixel line adds 0.
                current->SpanWidth += width + W;
            } else {
                THeadTreeNode *node = AddChild(current, part, width + W, 0);
                current->Level = level;
                // The column's place in the title row, also for a column scrolled out of
                // view, so that a title shared with columns in view still sits right.
                node->LeftX = grid->VirtualCellStart(true, i);
                // The clamp matters without grid lines, where a hidden column would give -1 + 0.
                node->SpanWidth = std::max(0, width + W);
                node->Column = item;
                current = node;
            }
            if (current->Parent != this)
                current->Parent->LastColumn = i;
            ++level;
            // The root stays at level 0, top titles get 1 and their children 2; DrawTitles works
            // out the vertical place from this number.
            current->Level = level;
            current->LastColumn = i;
        }
    }
    int maxLevels = 1;
    const auto tops = Children();
    for (THeadTreeNode *top : tops)
        top->ComputeLevels(maxLevels);
    return std::max(1, maxLevels);
}

// ---------------------------------------------------------------------------------------------
// TAdvStringGrid painting

void TAdvStringGrid::BeforePaint()
{
    // The base adds missing column items first; without them the tree would be empty and the title
    // row only one level high.
    TAdvDrawGrid::BeforePaint();
    // The title row is as high as its levels need, before anything is drawn.
    THeadTreeNode root;
    const int levels = root.BuildFromColumns(this);
    FTitleLevels = levels;
    // Each level takes the font's height and 6 pixels: with a height of 14 and two levels the row
    // is (14 + 6) * 2 = 40 high.
    const int height = (QFontMetrics(FTitleFont).height() + 6) * levels;
    // The height is set only when it differs, so that an ordinary paint does not change the grid's
    // layout.
    if (GetRowHeights(0) != height)
        SetRowHeights(0, height);
}

void TAdvStringGrid::Paint(QPainter &painter, const QRect &clip)
{
    // Merged runs and titles are drawn over the finished cells, so this order must stay.
    TAdvDrawGrid::Paint(painter, clip);
    if (!(FOptions & goEditing))
        DrawMergedRuns(painter, DrawInfo());
    THeadTreeNode root;
    // The nodes hold pixel positions, so the tree is built anew for each paint with the present
    // scrolling and widths. The local root frees it on return.
    FTitleLevels = root.BuildFromColumns(this);
    DrawTitles(painter, root);
}

void TAdvStringGrid::DrawCell(int ACol, int ARow, const QRect &ARect, TGridDrawState AState)
{
    QPainter *p = FCanvas;
    if (p) {
        // The row colour covers the background already filled by the caller. It must come before
        // the text, and fixed cells keep their own colour.
        if (!(AState & gdFixed) && !RowColors.isEmpty()) {
            const auto it = RowColors.constFind(ARow);
            if (it != RowColors.constEnd() && it->isValid())
                p->fillRect(ARect, *it);
        }
        // A grid may have more columns than items; cells of a column without an item show no text.
        if (ACol < FColumns->Count()) {
            const QString text = GetCells(ACol, ARow);
            if (!text.isEmpty()) {
                const TColumn *item = FColumns->GetColumn(ACol);
                const QFont f = item->Font();
                if (p->font() != f)
                    p->setFont(f);
                p->setPen(palette().color(QPalette::Text));
                const QFontMetrics fm = p->fontMetrics();
                const int tw = fm.horizontalAdvance(text);
                const Qt::Alignment a = item->Alignment();
                int x = ARect.left() + 2;
                // Text stands 2 pixels in from its edge. In a cell at 100 with width 60, a text 40
                // wide starts at 102 on the left, at 100 + 60 - 40 - 2 = 118 on the right and at
                // 110 when centred.
                if (a & Qt::AlignRight)
                    x = ARect.left() + ARect.width() - tw - 2;
                else if (a & Qt::AlignHCenter)
                    x = ARect.left() + ARect.width() / 2 - tw / 2;
                const int y = ARect.top() + 2;
                // Clipping is set up only for text that leaves the cell. A right-aligned text 70
                // wide in the cell above would start at 88, so its beginning is cut off.
                if (x >= ARect.left() && x + tw <= ARect.left() + ARect.width()) {
                    p->drawText(x, y + fm.ascent(), text);
                } else {
                    p->save();
                    p->setClipRect(ARect, Qt::IntersectClip);
                    p->drawText(x, y + fm.ascent(), text);
                    p->restore();
                }
            }
        }
    }
    TAdvDrawGrid::DrawCell(ACol, ARow, ARect, AState);
}

void TAdvStringGrid::DrawMergedRuns(QPainter &p, const TGridDrawInfo &info)
{
    const int count = FColumns->Count();
    if (!count)
        return;
    bool any = false;
    // Most of the work below is skipped unless at least one column is merged.
    for (int c = 0; c < count && !any; ++c)
        any = FColumns->GetColumn(c)->Merge();
    if (!any)
        return;
    const int W = FGridLineWidth;
    const QColor lineColor = FColor == Silver ? Gray : FLineColor;
    const QColor pen = FGridLineWidth > 0 ? ((FOptions & goHorzLine) ? lineColor : FColor) : QColor(Qt::black);
    // The rows in view; a run that reaches beyond them is drawn over its part in view.
    const int firstRow = std::max(1, info.Vert.FirstGridCell);
    int lastRow = firstRow - 1;
    for (int r = info.Vert.FirstGridCell; r < FRowCount; ++r) {
        const int start = CellStart(false, r);
        // CellStart marks a cell that is not in view with INT_MIN, so the first such row ends the
        // search.
        if (start == INT_MIN)
            break;
        lastRow = r;
    }
    if (lastRow < firstRow)
        return;
    // Texts are compared without outer blanks, so "A" and "A " belong to one run.
    auto cellText = [this](int c, int r) { return GetCells(c, r).trimmed(); };
    p.save();
    // The frame of a run is drawn a line's width above its first row; the clip keeps it out of the
    // fixed rows.
    p.setClipRect(QRect(0, info.Vert.FixedBoundary, info.Horz.GridExtent, info.Vert.GridExtent - info.Vert.FixedBoundary));
    for (int c = 0; c < count; ++c) {
        const TColumn *item = FColumns->GetColumn(c);
        if (!item->Merge())
            continue;
        const int x = CellStart(true, c);
        const int w = GetColWidths(c);
        if (x == INT_MIN || w <= 0)
            continue;
        int s = firstRow;
        const QString topText = cellText(c, s);
        if (!topText.isEmpty()) {
            // Looks upwards for the true start of the first run. If rows 3 to 6 are equal and row
            // 6 is the first in view, starting at 6 would find a single row and draw no merged
            // cell. Row 0 is left out because it holds the titles.
            while (s - 1 >= 1 && cellText(c, s - 1) == topText)
                --s;
        }
        while (s <= lastRow && s < FRowCount) {
            const QString t = cellText(c, s);
            int e = s;
            // Empty cells do not form a run, so each stays a cell of its own.
            if (!t.isEmpty()) {
                while (e + 1 < FRowCount && cellText(c, e + 1) == t)
                    ++e;
            }
            if (e > s) {
                // A run that starts above the view is drawn from the fixed boundary, and one that
                // ends below it down to the grid's boundary. The text is therefore centred in the
                // visible part.
                const int top = s < info.Vert.FirstGridCell ? info.Vert.FixedBoundary : CellStart(false, s);
                int bottom;
                if (e > lastRow) {
                    bottom = info.Vert.GridBoundary;
                } else {
                    bottom = CellStart(false, e) + std::max(0, GetRowHeights(e));
                }
                // The box reaches over the lines around the run. For a column at 100 with width 60
                // and 1-pixel lines it goes from 99 up to, but not including, 161, which covers
                // the line at 160.
                const int l = x - W;
                const int tp = top - W;
                const int r = x + w + W;
                const int b = bottom + W;
                drawBox(p, l, tp, r, b, QPen(pen, std::max(1, W)), FColor);
                const QFont f = item->Font();
                p.setFont(f);
                p.setPen(palette().color(QPalette::Text));
                p.drawText(QRect(l + 2, tp, r - l - 4, b - tp), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, GetCells(c, s));
            }
            // The next search starts behind the run, so no row is drawn twice.
            s = e + 1;
        }
    }
    p.restore();
}

void TAdvStringGrid::DrawTitles(QPainter &p, THeadTreeNode &root)
{
    const auto tops = root.Children();
    if (tops.isEmpty() || FRowCount < 1)
        return;
    const TGridDrawInfo &info = DrawInfo();
    const int W = FGridLineWidth;
    const int H = GetRowHeights(0);
    // Without a title row in view there is nothing to draw over.
    if (H <= 0 || CellStart(false, 0) == INT_MIN)
        return;
    const QColor lineColor = FColor == Silver ? Gray : FLineColor;
    QColor penColor = FGridLineWidth > 0 ? ((FOptions & goHorzLine) ? lineColor : FColor) : QColor(Qt::black);
    const QPen pen(penColor, std::max(1, W));
    p.save();
    p.setFont(FTitleFont);
    p.setPen(palette().color(QPalette::Text));

    // Running values of the pass, carried from one node to the next.
    int P = 0;
    int prevBoxTop = 0;
    int prevBoxBottom = 0;
    int prevEdgeTop = 0;
    int prevEdgeBottom = 0;
    double s = H;

    // Draws one title box. Its vertical place depends on the node drawn just before: a node on the
    // same level takes over that one's top, another level is worked out anew. The nodes must
    // therefore come in the order of the tree.
    auto drawNode = [&](const THeadTreeNode *node) {
        const int L = node->Level;
        // The edge values place the raised border, the box values the frame. With H = 40 and two
        // levels s is 20: the first top title has its edge from 0 to 20, and its child from 20 to
        // 40.
        int edgeTop = (P == L) ? prevEdgeTop : roundEven((L - 1) * s);
        if (edgeTop > prevEdgeBottom)
            edgeTop -= W;
        if (!(edgeTop > prevEdgeBottom) && P != L)
            edgeTop += 1;
        if (edgeTop > prevEdgeBottom && P != L)
            edgeTop -= 1;
        const int edgeLeft = node->LeftX;
        const int edgeRight = node->LeftX + node->SpanWidth;
        int edgeBottom = roundEven(edgeTop + s);
        int boxTop = (P == L) ? prevBoxTop : roundEven((L - 1) * s);
        int boxBottom;
        if (P == L || boxTop < prevBoxBottom) {
            boxBottom = roundEven(boxTop + s) + W;
        } else {
            // A box that would not overlap the one before is moved up to share its line. For the
            // first title of the row, with s = 20 and 1-pixel lines, this gives a box from -1 to
            // 21.
            boxTop = prevBoxBottom - 1;
            boxBottom = roundEven(s + prevBoxBottom - 1) + W + 1;
        }
        const bool leaf = !node->FirstChild;
        // With "A|B|C" next to "A|D" and H = 60, D is on level 2 of 3, so its box runs from 20 to
        // 60 instead of ending at 40. Top titles are left out, because their parent is the root.
        if (leaf && node->Parent && node->Parent->Parent && L < node->Parent->LevelCount) {
            // A short branch reaches down to the bottom of the title row.
            boxTop = roundEven((L - 1) * s);
            edgeTop = boxTop + 1;
            boxBottom = H;
            edgeBottom = H;
        }
        // The box takes in the lines on both sides: LeftX 50, a span of 61 and 1-pixel lines give
        // 49 to 111, the right end not included.
        const int boxLeft = node->LeftX - W;
        const int boxRight = boxLeft + node->SpanWidth + W;
        // The values are kept before the cut to H and also for titles that are not shown, so that
        // a hidden column does not shift the titles after it.
        prevBoxTop = boxTop;
        prevBoxBottom = boxBottom;
        prevEdgeTop = edgeTop;
        prevEdgeBottom = edgeBottom;
        boxBottom = std::min(boxBottom, H);
        // A title whose columns leave no more than a line's width is not drawn.
        if (node->Column && node->Column->GetVisible() && node->SpanWidth > W) {
            // Titles of scrolling columns stay out of the fixed columns' titles.
            const bool scrolling = node->Column->Index() >= FFixedCols;
            p.save();
            // The clip begins one line's width before the boundary, so that the line between the
            // fixed and the scrolling titles is kept.
            if (scrolling && info.Horz.FixedBoundary > 0)
                p.setClipRect(QRect(info.Horz.FixedBoundary - W, 0, info.Horz.GridExtent - info.Horz.FixedBoundary + W, H + W),
                              Qt::IntersectClip);
            drawBox(p, boxLeft, boxTop, boxRight, boxBottom, pen, FTitleColor);
            // Light lines at the top and left and dark ones at the bottom and right make the title
            // look raised.
            if (FTitle3D) {
                p.setPen(Highlight3D);
                p.drawLine(edgeLeft, edgeTop, edgeRight - 2, edgeTop);
                p.drawLine(edgeLeft, edgeTop, edgeLeft, edgeBottom - 2);
                p.setPen(Shadow3D);
                p.drawLine(edgeLeft, edgeBottom - 1, edgeRight - 1, edgeBottom - 1);
                p.drawLine(edgeRight - 1, edgeTop, edgeRight - 1, edgeBottom - 1);
            }
            p.setPen(palette().color(QPalette::Text));
            p.drawText(QRect(boxLeft + 2, boxTop, boxRight - boxLeft - 4, boxBottom - boxTop),
                       Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, node->LevelCaption);
            p.restore();
        }
        P = L;
    };
    // Visits a node's children in column order, each with its whole subtree before the next
    // sibling, as drawNode's running values need. It is a std::function because the lambda has to
    // call itself.
    std::function<void(const THeadTreeNode *)> subtree = [&](const THeadTreeNode *n) {
        const auto children = n->Children();
        for (const THeadTreeNode *c : children) {
            drawNode(c);
            subtree(c);
        }
    };
    for (const THeadTreeNode *top : tops) {
        // Each top title divides the full height by its own depth: with H = 60, three levels get
        // 20 each, while a title without children fills the row. The test also avoids a division
        // by 0.
        s = double(H) / double(top->LevelCount > 0 ? top->LevelCount : 1);
        drawNode(top);
        subtree(top);
    }
    p.restore();
}
