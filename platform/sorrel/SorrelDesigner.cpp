/*
 * Lets the user edit a bill layout on a drawn page and in a panel of fields, and stores it in the
 * database. The window holds one BillJob; the canvas has a pointer to it and edits the same layout
 * in place, so neither side copies changes to the other. A canvas edit goes through layoutChanged
 * to markModified and showSelection; a field edit goes through applyPaper, applyItem or
 * applyColumn and then redraws the canvas. While code fills the fields, m_filling is set, which
 * stops their handlers from writing half-filled fields into the layout. Edits stay in memory until
 * save writes them.
 */
#include "SorrelDesigner.h"

#include "Database.h"
#include "MsgBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace sorrel {

namespace {

// Rim around the page in widget pixels. toWidget adds it and toPage takes it off, so it does not
// grow with the zoom.
constexpr double kMarginPx = 16;
// Side of the square handles in widget pixels, the same at each zoom.
constexpr double kHandlePx = 7;
// Least side of a cell, label or table and least width set for a column. Dragging a corner past
// the opposite one therefore ends at 2 mm instead of turning the rectangle inside out.
constexpr double kMinSize = 2; // mm

// Rounds to the nearest multiple of kSnap; a value halfway between two goes away from zero.
double snap(double v)
{
    return std::round(v / LayoutCanvas::kSnap) * LayoutCanvas::kSnap;
}

QPointF snap(const QPointF &p)
{
    return QPointF(snap(p.x()), snap(p.y()));
}

// Projects p onto the line through a and b and clamps the foot to the segment, so past an end the
// distance is measured to that end. With a (0,0), b (10,0) and p (13,4), t is 1.3, clamped to 1,
// and the result is 5. A segment without length keeps t at 0, which avoids a division by zero and
// gives the distance to a.
double distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    double t = len2 > 0 ? QPointF::dotProduct(p - a, ab) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF q = a + t * ab;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

// The box rounds what it is given to one decimal, so a value read back can differ from the
// layout's own in the later digits.
QDoubleSpinBox *mmBox(QWidget *parent, double min = 0, double max = 1000)
{
    auto *b = new QDoubleSpinBox(parent);
    b->setRange(min, max);
    b->setDecimals(1);
    b->setSingleStep(0.5);
    b->setSuffix(QStringLiteral(" 毫米"));
    // Makes valueChanged wait until typing is finished; otherwise the 1 and the 15 of a typed 150
    // would be applied on the way.
    b->setKeyboardTracking(false);
    return b;
}

// The show methods use the stored alignment, clamped to 0 to 2, as the row to pick, while the
// apply methods read the row's data. The order of the entries must therefore match the values of
// the constants.
QComboBox *alignBox(QWidget *parent)
{
    auto *b = new QComboBox(parent);
    b->addItem(QStringLiteral("左对齐"), AlignLeft);
    b->addItem(QStringLiteral("居中"), AlignCenter);
    b->addItem(QStringLiteral("右对齐"), AlignRight);
    return b;
}

// Written in the text form FontSpec::parse reads. New cells and labels get it, and so does the
// first column of a table; later columns copy the column before them.
const QString kDefaultFont = QStringLiteral("0,0,宋体,10,0,0,0,");

} // namespace

// ---------------------------------------------------------------------------------------
// Canvas

LayoutCanvas::LayoutCanvas(QWidget *parent) : QWidget(parent)
{
    // Lets the canvas take the keyboard by click or Tab, which keyPressEvent needs for the arrow
    // and Delete keys.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setObjectName(QStringLiteral("LayoutCanvas"));
}

// Keeps the pointer only, so the job must live as long as the canvas uses it; null shows the
// notice that there is no project. The selection and a running drag are dropped because their
// index belongs to the former layout and could lie past the end of the new lists.
void LayoutCanvas::setJob(BillJob *job)
{
    m_job = job;
    m_sel = Selection();
    m_drag = Drag::None;
    layoutEdited();
    updateGeometry();
    emit selectionChanged();
}

// Limits the zoom to 1 to 12 pixels per millimetre. The cached picture is rendered at the zoom, so
// it becomes stale, and adjustSize makes the widget take the new sizeHint.
void LayoutCanvas::setZoom(double pixelsPerMm)
{
    m_zoom = std::clamp(pixelsPerMm, 1.0, 12.0);
    layoutEdited();
    updateGeometry();
    adjustSize();
}

// Paper at the current zoom plus the rim on both sides: 148 by 210 mm at 2 pixels per millimetre
// needs 328 by 452 pixels.
QSize LayoutCanvas::sizeHint() const
{
    if (!m_job)
        return QSize(400, 300);
    const QSizeF paper = paperSize(m_job->layout);
    return QSize(int(paper.width() * m_zoom + 2 * kMarginPx), int(paper.height() * m_zoom + 2 * kMarginPx));
}

// Inverse of toWidget: at zoom 4, widget x 56 is (56 - 16) / 4 = 10 mm.
QPointF LayoutCanvas::toPage(const QPointF &w) const
{
    return QPointF((w.x() - kMarginPx) / m_zoom, (w.y() - kMarginPx) / m_zoom);
}

QPointF LayoutCanvas::toWidget(const QPointF &p) const
{
    return QPointF(p.x() * m_zoom + kMarginPx, p.y() * m_zoom + kMarginPx);
}

// Gives an empty rectangle for a line, for an index outside the list and for a table the layout
// does not have. Callers treat lines apart, by their two end points.
QRectF LayoutCanvas::itemRect(const Selection &s) const
{
    if (!m_job)
        return QRectF();
    const BillLayout &L = m_job->layout;
    switch (s.type) {
    case ItemType::Cell: return s.index >= 0 && s.index < L.cells.size() ? L.cells[s.index].rect : QRectF();
    case ItemType::Label: return s.index >= 0 && s.index < L.labels.size() ? L.labels[s.index].rect : QRectF();
    case ItemType::Table: return L.hasTable() ? L.tableRect : QRectF();
    default: return QRectF();
    }
}

// Unlike itemRect this checks neither the job nor the index, so it may be called only with a valid
// selection in a job that is set. Sides below kMinSize are raised while the top left corner stays
// where the caller put it. A line is ignored here.
void LayoutCanvas::setItemRect(const Selection &s, const QRectF &r)
{
    BillLayout &L = m_job->layout;
    QRectF rect = r;
    rect.setWidth(std::max(kMinSize, rect.width()));
    rect.setHeight(std::max(kMinSize, rect.height()));
    switch (s.type) {
    case ItemType::Cell: L.cells[s.index].rect = rect; break;
    case ItemType::Label: L.labels[s.index].rect = rect; break;
    case ItemType::Table:
        // An unchanged size means a pure move, which shifts the table by the difference; a new
        // size goes through setTableRect. The sides are compared fuzzily because they come from
        // sums of doubles and can differ in the last bits.
        if (qFuzzyCompare(rect.width(), L.tableRect.width()) && qFuzzyCompare(rect.height(), L.tableRect.height()))
            L.moveTable(rect.left() - L.tableRect.left(), rect.top() - L.tableRect.top());
        else
            L.setTableRect(rect);
        break;
    default: break;
    }
}

// Tests in page millimetres and returns type None if nothing is hit. Each list is searched from
// its end, so of two overlapping cells the one added later is picked.
LayoutCanvas::Selection LayoutCanvas::itemAt(const QPointF &w) const
{
    if (!m_job)
        return {};
    const BillLayout &L = m_job->layout;
    const QPointF p = toPage(w);
    // Top-most first: cells, labels, the table, lines, as they are drawn.
    for (int i = int(L.cells.size()) - 1; i >= 0; --i)
        if (L.cells[i].rect.contains(p))
            return {ItemType::Cell, i};
    for (int i = int(L.labels.size()) - 1; i >= 0; --i)
        if (L.labels[i].rect.contains(p))
            return {ItemType::Label, i};
    if (L.hasTable() && L.tableRect.contains(p))
        return {ItemType::Table, 0};
    // Four widget pixels turned into millimetres, so a thin line is as easy to hit at each zoom:
    // at zoom 4 the tolerance is 1 mm.
    const double tolerance = 4 / m_zoom;
    for (int i = int(L.lines.size()) - 1; i >= 0; --i)
        if (distanceToSegment(p, L.lines[i].begin, L.lines[i].end) <= tolerance)
            return {ItemType::Line, i};
    return {};
}

// The index is not checked, so it must be valid in the current layout. The signal goes out even if
// the selection is the same. The page picture stays usable, because paintEvent draws the selection
// marks over it.
void LayoutCanvas::select(const Selection &s)
{
    m_sel = s;
    update();
    emit selectionChanged();
}

// Makes the next paint render the page again, without a signal. The window calls this after its
// own edits; going through changed would send layoutChanged back to it and refill the fields the
// user is working in.
void LayoutCanvas::layoutEdited()
{
    m_stale = true;
    update();
}

// For edits made on the canvas: the signal lets the window mark the layout as modified and refresh
// its fields.
void LayoutCanvas::changed()
{
    layoutEdited();
    emit layoutChanged();
}

QRectF LayoutCanvas::handleRect(const QPointF &w) const
{
    return QRectF(w.x() - kHandlePx / 2, w.y() - kHandlePx / 2, kHandlePx, kHandlePx);
}

void LayoutCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
    if (!m_job) {
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("这种单据还没有打印方案，请新建一个。"));
        return;
    }
    // Rendering happens only after an edit, a new job or a new zoom; a repaint for a changed
    // selection reuses the picture.
    if (m_stale) {
        RenderOptions opt;
        opt.design = true;
        // Without the offsets the picture lies where toWidget puts the items, so marks, handles
        // and hit tests agree with what is drawn.
        opt.offsets = false;
        m_picture = renderPageImage(*m_job, 0, m_zoom, opt);
        m_stale = false;
    }
    p.drawImage(QPointF(kMarginPx, kMarginPx), m_picture);

    if (m_sel.type == ItemType::None)
        return;
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(QColor(220, 40, 40), 1.5);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (m_sel.type == ItemType::Line) {
        // The index is used unchecked, so code that removes an item has to reset the selection
        // before the next paint.
        const LayoutLine &l = m_job->layout.lines[m_sel.index];
        const QPointF a = toWidget(l.begin), b = toWidget(l.end);
        p.drawLine(a, b);
        p.setBrush(QColor(220, 40, 40));
        // A line gets a handle at both ends, as each can be dragged alone; a rectangle has one, at
        // its bottom right corner.
        p.drawRect(handleRect(a));
        p.drawRect(handleRect(b));
        return;
    }
    const QRectF r = itemRect(m_sel);
    const QRectF wr(toWidget(r.topLeft()), toWidget(r.bottomRight()));
    p.drawRect(wr);
    if (m_sel.type == ItemType::Table) {
        // Column edges, so the user sees which column is which.
        pen.setStyle(Qt::DashLine);
        p.setPen(pen);
        for (const LayoutColumn &c : m_job->layout.columns)
            p.drawLine(toWidget(QPointF(c.left, r.top())), toWidget(QPointF(c.left, r.bottom())));
    }
    p.setBrush(QColor(220, 40, 40));
    p.drawRect(handleRect(wr.bottomRight()));
}

void LayoutCanvas::mousePressEvent(QMouseEvent *event)
{
    if (!m_job || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus();
    const QPointF pos = event->position();
    m_drag = Drag::None;
    // The handles of the picked item come before whatever lies under them.
    if (m_sel.type == ItemType::Line) {
        const LayoutLine &l = m_job->layout.lines[m_sel.index];
        if (handleRect(toWidget(l.begin)).contains(pos))
            m_drag = Drag::LineBegin;
        else if (handleRect(toWidget(l.end)).contains(pos))
            m_drag = Drag::LineEnd;
    } else if (m_sel.type != ItemType::None) {
        // The handle is centred on the corner, so part of it lies outside the item and itemAt
        // alone would miss it.
        if (handleRect(toWidget(itemRect(m_sel).bottomRight())).contains(pos))
            m_drag = Drag::Resize;
    }
    // No handle was hit, so the item under the pointer is picked. Pressing the item already picked
    // skips select and leaves the fields as they are; pressing empty paper clears the selection
    // and starts no drag.
    if (m_drag == Drag::None) {
        const Selection hit = itemAt(pos);
        if (!(hit == m_sel))
            select(hit);
        if (hit.type != ItemType::None)
            m_drag = Drag::Move;
    }
    // The state at the press is kept because each move is computed from it, not from the move
    // before, so rounding to the grid does not add up. It is taken after select and so describes
    // the new item. A line has no rectangle, hence its two ends are kept.
    m_pressPage = toPage(pos);
    m_pressWidget = pos;
    m_moved = false;
    m_startRect = itemRect(m_sel);
    if (m_sel.type == ItemType::Line) {
        m_startBegin = m_job->layout.lines[m_sel.index].begin;
        m_startEnd = m_job->layout.lines[m_sel.index].end;
    }
}

void LayoutCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_job || m_drag == Drag::None || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // A click that wobbles a pixel or two changes nothing.
    if (!m_moved && (event->position() - m_pressWidget).manhattanLength() < QApplication::startDragDistance())
        return;
    // From here on the threshold is no longer tested, so the user can drag the item back to within
    // a few pixels of its start.
    m_moved = true;
    const QPointF delta = toPage(event->position()) - m_pressPage;
    if (m_sel.type == ItemType::Line) {
        LayoutLine &l = m_job->layout.lines[m_sel.index];
        if (m_drag == Drag::Move) {
            // Only the begin is snapped and the end follows by the same shift, which keeps length
            // and slope. If the begin goes from (10,20) to (15,20), an end at (50.3,20) goes to
            // (55.3,20).
            const QPointF to = snap(m_startBegin + delta);
            l.end = m_startEnd + (to - m_startBegin);
            l.begin = to;
        } else if (m_drag == Drag::LineBegin) {
            l.begin = snap(m_startBegin + delta);
        } else if (m_drag == Drag::LineEnd) {
            l.end = snap(m_startEnd + delta);
        }
    } else if (m_drag == Drag::Move) {
        QRectF r = m_startRect;
        // Snaps the corner and not the distance moved, so an item that was off the grid lands on
        // it.
        r.moveTopLeft(snap(m_startRect.topLeft() + delta));
        setItemRect(m_sel, r);
    } else if (m_drag == Drag::Resize) {
        QRectF r = m_startRect;
        // The top left corner stays; a width or height dragged too small, or below zero, is raised
        // in setItemRect.
        r.setBottomRight(snap(m_startRect.bottomRight() + delta));
        setItemRect(m_sel, r);
    }
    changed();
}

void LayoutCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    m_drag = Drag::None;
    QWidget::mouseReleaseEvent(event);
}

// Arrows move the picked item by one grid step; with Shift they move only its bottom right corner
// or the line's end. Keys without a use here go to the base class, so the dialog can still act on
// them.
void LayoutCanvas::keyPressEvent(QKeyEvent *event)
{
    if (!m_job || m_sel.type == ItemType::None) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        // Removal is left to the window, which also has to refresh its column list and its
        // modified mark.
        emit deleteRequested();
        return;
    }
    QPointF step;
    switch (event->key()) {
    case Qt::Key_Left: step = QPointF(-kSnap, 0); break;
    case Qt::Key_Right: step = QPointF(kSnap, 0); break;
    case Qt::Key_Up: step = QPointF(0, -kSnap); break;
    case Qt::Key_Down: step = QPointF(0, kSnap); break;
    default: QWidget::keyPressEvent(event); return;
    }
    // The step is added without snapping, so an item lying off the grid keeps its remainder.
    const bool size = event->modifiers() & Qt::ShiftModifier;
    if (m_sel.type == ItemType::Line) {
        LayoutLine &l = m_job->layout.lines[m_sel.index];
        if (!size)
            l.begin += step;
        l.end += step;
    } else {
        QRectF r = itemRect(m_sel);
        if (size)
            r.setBottomRight(r.bottomRight() + step);
        else
            r.translate(step);
        setItemRect(m_sel, r);
    }
    changed();
}

// ---------------------------------------------------------------------------------------
// Design window

SorrelDesigner::SorrelDesigner(mv::Connection &conn, QWidget *parent) : QDialog(parent), m_conn(conn)
{
    ensureFontSubstitutes();
    setWindowTitle(QStringLiteral("打印单据设计"));
    setObjectName(QStringLiteral("SorrelDesigner"));
    // Not caught here: if loading fails with an exception, it leaves the constructor and no window
    // appears.
    m_kinds = loadKinds(m_conn);
    buildUi();
    for (const BillKind &k : m_kinds)
        m_kindBox->addItem(QStringLiteral("%1 %2").arg(k.invKind, k.invName), k.invKind);
    // Without a bill kind there is no layout to load, and showLayout puts the canvas and the
    // buttons into their empty state.
    if (!m_kinds.isEmpty())
        loadKind(0);
    else
        showLayout();
}

SorrelDesigner::~SorrelDesigner() = default;

// Creates and fills the widgets first and connects their signals afterwards, so the starting
// values set here trigger no handler. The boxes for paper, orientation and alignment carry the
// codes kept in the layout as item data, and the apply methods read those instead of the row.
void SorrelDesigner::buildUi()
{
    // Top bar: what is designed.
    m_kindBox = new QComboBox(this);
    m_kindBox->setObjectName(QStringLiteral("kind"));
    m_projectBox = new QComboBox(this);
    m_projectBox->setObjectName(QStringLiteral("project"));
    m_projectBox->setMinimumWidth(160);
    m_newProject = new QPushButton(QStringLiteral("新建方案"), this);
    m_deleteProject = new QPushButton(QStringLiteral("删除方案"), this);
    m_currentProject = new QPushButton(QStringLiteral("设为当前方案"), this);
    m_zoomBox = new QComboBox(this);
    for (int z : {50, 75, 100, 150, 200, 300})
        m_zoomBox->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    // Row 2 is 100 %; it has to move along if the list of zooms changes.
    m_zoomBox->setCurrentIndex(2);

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("单据："), this));
    bar->addWidget(m_kindBox);
    bar->addWidget(new QLabel(QStringLiteral("方案："), this));
    bar->addWidget(m_projectBox);
    bar->addWidget(m_newProject);
    bar->addWidget(m_deleteProject);
    bar->addWidget(m_currentProject);
    bar->addStretch(1);
    bar->addWidget(new QLabel(QStringLiteral("显示比例："), this));
    bar->addWidget(m_zoomBox);

    // Created without a parent, because setWidget below hands it to the scroll area, which then
    // owns it.
    m_canvas = new LayoutCanvas;
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(m_canvas);
    // The canvas sizes itself through adjustSize; a resizable scroll area would stretch it to the
    // viewport.
    scroll->setWidgetResizable(false);
    scroll->setBackgroundRole(QPalette::Dark);

    // Right panel: paper, picked item, line table.
    m_panel = new QWidget;
    auto *panelBox = new QVBoxLayout(m_panel);

    auto *paperGroup = new QGroupBox(QStringLiteral("纸张"), m_panel);
    auto *paperForm = new QFormLayout(paperGroup);
    m_prjName = new QLineEdit(paperGroup);
    // newProject cuts a name to the same 60 characters.
    m_prjName->setMaxLength(60);
    m_paper = new QComboBox(paperGroup);
    m_paper->addItem(QStringLiteral("A4（210×297）"), PaperA4);
    m_paper->addItem(QStringLiteral("A5（148×210）"), PaperA5);
    m_paper->addItem(QStringLiteral("B5（182×257）"), PaperB5);
    m_paper->addItem(QStringLiteral("A3（297×420）"), PaperA3);
    m_paper->addItem(QStringLiteral("Letter"), PaperLetter);
    m_paper->addItem(QStringLiteral("自定义"), PaperCustom);
    m_orientation = new QComboBox(paperGroup);
    m_orientation->addItem(QStringLiteral("纵向"), Portrait);
    m_orientation->addItem(QStringLiteral("横向"), Landscape);
    m_paperW = mmBox(paperGroup, 10, 1000);
    m_paperH = mmBox(paperGroup, 10, 1000);
    m_offTop = mmBox(paperGroup, -100, 100);
    m_offLeft = mmBox(paperGroup, -100, 100);
    m_prjPkg = new QCheckBox(QStringLiteral("套打（只打印标为套打的项目）"), paperGroup);
    paperForm->addRow(QStringLiteral("方案名称："), m_prjName);
    paperForm->addRow(QStringLiteral("纸张："), m_paper);
    paperForm->addRow(QStringLiteral("方向："), m_orientation);
    paperForm->addRow(QStringLiteral("宽："), m_paperW);
    paperForm->addRow(QStringLiteral("高："), m_paperH);
    paperForm->addRow(QStringLiteral("上偏移："), m_offTop);
    paperForm->addRow(QStringLiteral("左偏移："), m_offLeft);
    paperForm->addRow(m_prjPkg);

    auto *itemGroup = new QGroupBox(QStringLiteral("选中的项目"), m_panel);
    auto *itemForm = new QFormLayout(itemGroup);
    m_itemKind = new QLabel(itemGroup);
    m_itemData = new QComboBox(itemGroup);
    m_itemText = new QLineEdit(itemGroup);
    m_itemText->setMaxLength(255);
    // These four boxes have two meanings: position and size for a rectangle, but begin and end
    // point for a line. showSelection changes the captions, and applyItem reads the boxes by the
    // type of the selection.
    m_x = mmBox(itemGroup);
    m_y = mmBox(itemGroup);
    m_w = mmBox(itemGroup);
    m_h = mmBox(itemGroup);
    m_capX = new QLabel(QStringLiteral("左："), itemGroup);
    m_capY = new QLabel(QStringLiteral("上："), itemGroup);
    m_capW = new QLabel(QStringLiteral("宽："), itemGroup);
    m_capH = new QLabel(QStringLiteral("高："), itemGroup);
    m_align = alignBox(itemGroup);
    m_lineWidth = new QSpinBox(itemGroup);
    // The layout keeps line widths as whole tenths of a millimetre, so 5 is 0.5 mm.
    m_lineWidth->setRange(0, 50);
    m_lineWidth->setSuffix(QStringLiteral(" ×0.1毫米"));
    m_rows = new QSpinBox(itemGroup);
    m_rows->setRange(1, 200);
    m_font = new QPushButton(QStringLiteral("字体…"), itemGroup);
    m_itemPkg = new QCheckBox(QStringLiteral("套打时打印"), itemGroup);
    itemForm->addRow(m_itemKind);
    itemForm->addRow(QStringLiteral("数据项："), m_itemData);
    itemForm->addRow(QStringLiteral("文字："), m_itemText);
    itemForm->addRow(m_capX, m_x);
    itemForm->addRow(m_capY, m_y);
    itemForm->addRow(m_capW, m_w);
    itemForm->addRow(m_capH, m_h);
    itemForm->addRow(QStringLiteral("对齐："), m_align);
    itemForm->addRow(QStringLiteral("线宽："), m_lineWidth);
    itemForm->addRow(QStringLiteral("每页行数："), m_rows);
    itemForm->addRow(m_font);
    itemForm->addRow(m_itemPkg);

    auto *addCell = new QPushButton(QStringLiteral("添加数据项"), itemGroup);
    auto *addLabel = new QPushButton(QStringLiteral("添加文字"), itemGroup);
    auto *addLine = new QPushButton(QStringLiteral("添加线条"), itemGroup);
    auto *remove = new QPushButton(QStringLiteral("删除选中"), itemGroup);
    auto *itemButtons = new QGridLayout;
    itemButtons->addWidget(addCell, 0, 0);
    itemButtons->addWidget(addLabel, 0, 1);
    itemButtons->addWidget(addLine, 1, 0);
    itemButtons->addWidget(remove, 1, 1);
    itemForm->addRow(itemButtons);

    auto *colGroup = new QGroupBox(QStringLiteral("表格列"), m_panel);
    auto *colBox = new QVBoxLayout(colGroup);
    m_columns = new QListWidget(colGroup);
    m_columns->setObjectName(QStringLiteral("columns"));
    m_columns->setMinimumHeight(120);
    m_colAdd = new QPushButton(QStringLiteral("添加列"), colGroup);
    m_colRemove = new QPushButton(QStringLiteral("删除列"), colGroup);
    m_colUp = new QPushButton(QStringLiteral("左移"), colGroup);
    m_colDown = new QPushButton(QStringLiteral("右移"), colGroup);
    // Starts at the same minimum that setColumnWidth enforces, so the box cannot show a width that
    // would then be raised.
    m_colWidth = mmBox(colGroup, kMinSize, 500);
    m_colAlign = alignBox(colGroup);
    auto *colButtons = new QGridLayout;
    colButtons->addWidget(m_colAdd, 0, 0);
    colButtons->addWidget(m_colRemove, 0, 1);
    colButtons->addWidget(m_colUp, 1, 0);
    colButtons->addWidget(m_colDown, 1, 1);
    auto *colForm = new QFormLayout;
    colForm->addRow(QStringLiteral("列宽："), m_colWidth);
    colForm->addRow(QStringLiteral("对齐："), m_colAlign);
    colBox->addWidget(m_columns);
    colBox->addLayout(colButtons);
    colBox->addLayout(colForm);

    panelBox->addWidget(paperGroup);
    panelBox->addWidget(itemGroup);
    panelBox->addWidget(colGroup);
    panelBox->addStretch(1);
    auto *panelScroll = new QScrollArea(this);
    panelScroll->setWidget(m_panel);
    panelScroll->setWidgetResizable(true);
    panelScroll->setMinimumWidth(300);
    panelScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *middle = new QHBoxLayout;
    middle->addWidget(scroll, 1);
    middle->addWidget(panelScroll);

    m_status = new QLabel(this);
    m_save = new QPushButton(QStringLiteral("保存"), this);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(m_save);
    bottom->addWidget(close);

    auto *top = new QVBoxLayout(this);
    top->addLayout(bar);
    top->addLayout(middle, 1);
    top->addLayout(bottom);
    resize(1200, 760);

    // If the user cancels or saving fails, the box returns to the kind still loaded. m_filling is
    // set around that step to keep the handler from running for it.
    connect(m_kindBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_filling || index == m_kindIndex)
            return;
        if (!confirmDiscard()) {
            m_filling = true;
            m_kindBox->setCurrentIndex(m_kindIndex);
            m_filling = false;
            return;
        }
        loadKind(index);
    });
    // Does nothing for an empty box or for the project already shown. After a refusal the row is
    // searched by project number, because rows are positions in m_projects and numbers may have
    // gaps.
    connect(m_projectBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_filling || index < 0 || index >= m_projects.size())
            return;
        const int prjNo = m_projects[index].prjNo;
        if (m_hasLayout && prjNo == m_job.layout.prjNo)
            return;
        if (!confirmDiscard()) {
            m_filling = true;
            for (int i = 0; i < m_projects.size(); ++i)
                if (m_hasLayout && m_projects[i].prjNo == m_job.layout.prjNo)
                    m_projectBox->setCurrentIndex(i);
            m_filling = false;
            return;
        }
        loadProject(prjNo);
    });
    // Pixels per millimetre: at 96 dpi 96 / 25.4 is about 3.78, so 200 % gives about 7.56. setZoom
    // caps the result at 12.
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this,
            [this](int) { m_canvas->setZoom(logicalDpiX() / 25.4 * m_zoomBox->currentData().toDouble()); });
    connect(m_newProject, &QPushButton::clicked, this, [this] { newProject(); });
    connect(m_deleteProject, &QPushButton::clicked, this, [this] { deleteShownProject(); });
    connect(m_currentProject, &QPushButton::clicked, this, [this] { makeShownProjectCurrent(); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(close, &QPushButton::clicked, this, &SorrelDesigner::reject);

    connect(m_canvas, &LayoutCanvas::selectionChanged, this, &SorrelDesigner::showSelection);
    // A drag or an arrow key changes the position, so the fields are filled again; m_filling keeps
    // those values from coming back through applyItem.
    connect(m_canvas, &LayoutCanvas::layoutChanged, this, [this] {
        markModified();
        showSelection();
    });
    connect(m_canvas, &LayoutCanvas::deleteRequested, this, &SorrelDesigner::removeSelected);

    // These signals also fire when code sets a value, and applyPaper then returns because
    // m_filling is set. The text fields use textEdited, which reports typing only.
    for (QComboBox *b : {m_paper, m_orientation})
        connect(b, &QComboBox::currentIndexChanged, this, [this] { applyPaper(); });
    for (QDoubleSpinBox *b : {m_paperW, m_paperH, m_offTop, m_offLeft})
        connect(b, &QDoubleSpinBox::valueChanged, this, [this] { applyPaper(); });
    connect(m_prjPkg, &QCheckBox::toggled, this, [this] { applyPaper(); });
    connect(m_prjName, &QLineEdit::textEdited, this, [this] { applyPaper(); });

    connect(m_itemData, &QComboBox::currentIndexChanged, this, [this] { applyItem(); });
    connect(m_itemText, &QLineEdit::textEdited, this, [this] { applyItem(); });
    for (QDoubleSpinBox *b : {m_x, m_y, m_w, m_h})
        connect(b, &QDoubleSpinBox::valueChanged, this, [this] { applyItem(); });
    connect(m_align, &QComboBox::currentIndexChanged, this, [this] { applyItem(); });
    connect(m_lineWidth, &QSpinBox::valueChanged, this, [this] { applyItem(); });
    connect(m_rows, &QSpinBox::valueChanged, this, [this] { applyItem(); });
    connect(m_itemPkg, &QCheckBox::toggled, this, [this] { applyItem(); });
    connect(m_font, &QPushButton::clicked, this, &SorrelDesigner::chooseFont);
    connect(addCell, &QPushButton::clicked, this, &SorrelDesigner::askHeadCell);
    connect(addLabel, &QPushButton::clicked, this, &SorrelDesigner::askLabel);
    connect(addLine, &QPushButton::clicked, this, &SorrelDesigner::addLine);
    connect(remove, &QPushButton::clicked, this, &SorrelDesigner::removeSelected);

    connect(m_columns, &QListWidget::currentRowChanged, this, [this] {
        if (m_filling)
            return;
        // Showing another column's width and alignment is no edit. Without the flag setValue would
        // reach applyColumn and mark the layout as modified.
        m_filling = true;
        const int i = m_columns->currentRow();
        if (m_hasLayout && i >= 0 && i < m_job.layout.columns.size()) {
            m_colWidth->setValue(m_job.layout.columnWidth(i));
            m_colAlign->setCurrentIndex(std::clamp(m_job.layout.columns[i].align, 0, 2));
        }
        m_filling = false;
    });
    connect(m_colWidth, &QDoubleSpinBox::valueChanged, this, [this] { applyColumn(); });
    connect(m_colAlign, &QComboBox::currentIndexChanged, this, [this] { applyColumn(); });
    connect(m_colAdd, &QPushButton::clicked, this, &SorrelDesigner::askColumn);
    // currentRow is -1 when no column is picked; removeColumn and moveColumn check for that
    // themselves.
    connect(m_colRemove, &QPushButton::clicked, this, [this] { removeColumn(m_columns->currentRow()); });
    connect(m_colUp, &QPushButton::clicked, this, [this] { moveColumn(m_columns->currentRow(), -1); });
    connect(m_colDown, &QPushButton::clicked, this, [this] { moveColumn(m_columns->currentRow(), 1); });

    // The zoom box got its value before its signal was connected, so the first zoom is applied
    // here.
    m_canvas->setZoom(logicalDpiX() / 25.4 * m_zoomBox->currentData().toDouble());
}

// Null if no kind is chosen. The pointer leads into m_kinds, so it holds only while that list
// stays unchanged.
const BillKind *SorrelDesigner::kind() const
{
    return m_kindIndex >= 0 && m_kindIndex < m_kinds.size() ? &m_kinds[m_kindIndex] : nullptr;
}

// m_job.layout keeps its former content when no project could be loaded, so m_hasLayout alone
// tells whether it counts.
BillLayout *SorrelDesigner::layout()
{
    return m_hasLayout ? &m_job.layout : nullptr;
}

// Works through the box, so unsaved changes raise the same question as a click would. The handler
// runs inside setCurrentIndex, and m_kindIndex shows afterwards whether the change went through.
// False means the kind is unknown or the change was refused.
bool SorrelDesigner::selectKind(const QString &invKind)
{
    for (int i = 0; i < m_kinds.size(); ++i) {
        if (m_kinds[i].invKind == invKind) {
            if (i == m_kindIndex)
                return true;
            m_kindBox->setCurrentIndex(i);
            return m_kindIndex == i;
        }
    }
    return false;
}

// Like selectKind, goes through the box and its handler. The result is true only if the wanted
// project is the one loaded in the end, so a refusal by the user and a failed load both give
// false.
bool SorrelDesigner::selectProject(int prjNo)
{
    for (int i = 0; i < m_projects.size(); ++i) {
        if (m_projects[i].prjNo == prjNo) {
            if (m_hasLayout && m_job.layout.prjNo == prjNo)
                return true;
            m_projectBox->setCurrentIndex(i);
            return m_hasLayout && m_job.layout.prjNo == prjNo;
        }
    }
    return false;
}

// Uses index unchecked, so it must be a row of m_kinds. It replaces the layout without asking;
// callers settle unsaved changes through confirmDiscard first.
void SorrelDesigner::loadKind(int index)
{
    m_kindIndex = index;
    m_filling = true;
    m_kindBox->setCurrentIndex(index);
    m_filling = false;
    m_job.kind = m_kinds[index];
    // There is no real bill while designing, so the kind's name takes the place of the title.
    m_job.title = m_job.kind.invName;
    // Clearing and refilling would otherwise reach applyItem and write an item number into the
    // picked cell of the layout that is still shown.
    m_itemData->blockSignals(true);
    m_itemData->clear();
    for (int i = 0; i < m_job.kind.headItems.size(); ++i)
        m_itemData->addItem(QStringLiteral("%1 %2").arg(i).arg(m_job.kind.headItems[i]), i);
    m_itemData->blockSignals(false);
    reloadProjects(-1);
}

// A negative number leaves the choice to this method: the first project marked current, else the
// first in the list. Of projects 1, 2 and 4 with 4 marked it loads 4; with no mark it loads 1. If
// the kind has no project, the window goes to its empty state.
void SorrelDesigner::reloadProjects(int selectPrjNo)
{
    m_projects = loadProjects(m_conn, m_job.kind.invKind);
    int chosen = selectPrjNo;
    if (chosen < 0) {
        for (const ProjectInfo &p : m_projects)
            if (p.current && chosen < 0)
                chosen = p.prjNo;
        if (chosen < 0 && !m_projects.isEmpty())
            chosen = m_projects.first().prjNo;
    }
    fillProjectBox(chosen);
    if (chosen >= 0) {
        loadProject(chosen);
    } else {
        m_hasLayout = false;
        m_modified = false;
        showLayout();
    }
}

// clear and addItem change the current row, which without m_filling would start loading projects.
// The rows must stay in the order of m_projects, because the box's handler uses the row as an
// index into that list.
void SorrelDesigner::fillProjectBox(int prjNo)
{
    m_filling = true;
    m_projectBox->clear();
    for (const ProjectInfo &p : m_projects)
        m_projectBox->addItem(QStringLiteral("%1 %2%3").arg(p.prjNo).arg(p.name, p.current ? QStringLiteral("（当前）") : QString()));
    for (int i = 0; i < m_projects.size(); ++i)
        if (m_projects[i].prjNo == prjNo)
            m_projectBox->setCurrentIndex(i);
    m_filling = false;
}

// Replaces the shown layout without asking. The modified flag is cleared because memory and
// database now agree; a project that is not found leaves the window without a layout.
void SorrelDesigner::loadProject(int prjNo)
{
    const std::optional<BillLayout> L = loadLayout(m_conn, m_job.kind.invKind, prjNo);
    m_hasLayout = bool(L);
    if (L)
        m_job.layout = *L;
    m_modified = false;
    m_status->clear();
    showLayout();
}

// Brings the whole window in line after the layout was replaced. setJob has to come first: it
// clears the selection, whose index showSelection would otherwise apply to the new lists.
void SorrelDesigner::showLayout()
{
    m_canvas->setJob(m_hasLayout ? &m_job : nullptr);
    m_canvas->adjustSize();
    m_panel->setEnabled(m_hasLayout);
    m_deleteProject->setEnabled(m_hasLayout);
    m_currentProject->setEnabled(m_hasLayout);
    m_newProject->setEnabled(kind() != nullptr);
    m_save->setEnabled(m_hasLayout);
    showPaper();
    showColumns();
    showSelection();
    refreshTitle();
}

void SorrelDesigner::showPaper()
{
    if (!m_hasLayout)
        return;
    m_filling = true;
    const BillLayout &L = m_job.layout;
    // A size code without a standard size counts as custom, whatever its number, and only then can
    // width and height be typed.
    const bool custom = !standardPaperSize(L.paperSize).isValid();
    m_prjName->setText(L.prjName);
    m_paper->setCurrentIndex(m_paper->findData(custom ? int(PaperCustom) : L.paperSize));
    m_orientation->setCurrentIndex(L.orientation == Landscape ? 1 : 0);
    const QSizeF paper = paperSize(L);
    m_paperW->setValue(paper.width());
    m_paperH->setValue(paper.height());
    m_paperW->setEnabled(custom);
    m_paperH->setEnabled(custom);
    m_offTop->setValue(L.top);
    m_offLeft->setValue(L.left);
    m_prjPkg->setChecked(L.pkg);
    m_filling = false;
}

// Shows the fields that fit the type of the picked item and fills them from the layout. m_filling
// stays set to the end, because filling the boxes one by one would otherwise write the old values
// of the others into the item.
void SorrelDesigner::showSelection()
{
    using T = LayoutCanvas::ItemType;
    const LayoutCanvas::Selection s = m_canvas->selection();
    m_filling = true;
    const bool rectItem = s.type == T::Cell || s.type == T::Label || s.type == T::Table;
    m_itemData->setVisible(s.type == T::Cell);
    m_itemText->setVisible(s.type == T::Label);
    m_align->setVisible(s.type == T::Cell || s.type == T::Label);
    m_lineWidth->setVisible(s.type == T::Line);
    m_rows->setVisible(s.type == T::Table);
    m_font->setVisible(rectItem);
    m_itemPkg->setVisible(s.type != T::None);
    for (QWidget *w :
         {static_cast<QWidget *>(m_x), static_cast<QWidget *>(m_y), static_cast<QWidget *>(m_w), static_cast<QWidget *>(m_h),
          static_cast<QWidget *>(m_capX), static_cast<QWidget *>(m_capY), static_cast<QWidget *>(m_capW), static_cast<QWidget *>(m_capH)})
        w->setVisible(s.type != T::None);
    // The form's own captions follow their fields' visibility.
    if (auto *form = qobject_cast<QFormLayout *>(m_itemData->parentWidget()->layout())) {
        // isVisibleTo tells whether a field would show along with its parent. Plain isVisible is
        // false as long as the window itself is not shown, and the captions would be hidden at the
        // first call.
        for (QWidget *field : {static_cast<QWidget *>(m_itemData), static_cast<QWidget *>(m_itemText), static_cast<QWidget *>(m_align),
                               static_cast<QWidget *>(m_lineWidth), static_cast<QWidget *>(m_rows)})
            if (QWidget *caption = form->labelForField(field))
                caption->setVisible(field->isVisibleTo(m_itemData->parentWidget()));
    }
    if (s.type == T::Line) {
        m_capX->setText(QStringLiteral("起点横："));
        m_capY->setText(QStringLiteral("起点纵："));
        m_capW->setText(QStringLiteral("终点横："));
        m_capH->setText(QStringLiteral("终点纵："));
    } else {
        m_capX->setText(QStringLiteral("左："));
        m_capY->setText(QStringLiteral("上："));
        m_capW->setText(QStringLiteral("宽："));
        m_capH->setText(QStringLiteral("高："));
    }
    // With nothing picked the layout is not read, so it does no harm that m_job may hold none that
    // counts.
    const BillLayout &L = m_job.layout;
    switch (s.type) {
    case T::None: m_itemKind->setText(QStringLiteral("（在纸上点选一个项目）")); break;
    case T::Cell: {
        const LayoutCell &c = L.cells[s.index];
        m_itemKind->setText(QStringLiteral("数据项"));
        m_itemData->setCurrentIndex(m_itemData->findData(c.dataNo));
        // A stored alignment outside 0 to 2 shows as the nearest entry: 5 picks row 2.
        m_align->setCurrentIndex(std::clamp(c.align, 0, 2));
        m_itemPkg->setChecked(c.pkg);
        break;
    }
    case T::Label: {
        const LayoutLabel &l = L.labels[s.index];
        m_itemKind->setText(QStringLiteral("文字"));
        m_itemText->setText(l.text);
        m_align->setCurrentIndex(std::clamp(l.align, 0, 2));
        m_itemPkg->setChecked(l.pkg);
        break;
    }
    case T::Line: {
        const LayoutLine &l = L.lines[s.index];
        m_itemKind->setText(QStringLiteral("线条"));
        m_x->setValue(l.begin.x());
        m_y->setValue(l.begin.y());
        m_w->setValue(l.end.x());
        m_h->setValue(l.end.y());
        m_lineWidth->setValue(l.width);
        m_itemPkg->setChecked(l.pkg);
        break;
    }
    case T::Table:
        m_itemKind->setText(QStringLiteral("明细表格"));
        m_rows->setValue(L.rowsPerPage());
        // The mark is kept per column, but applyItem sets it for all of them, so the first one
        // speaks for the table.
        m_itemPkg->setChecked(!L.columns.isEmpty() && L.columns.first().pkg);
        break;
    }
    if (rectItem) {
        const QRectF r = m_canvas->itemRect(s);
        m_x->setValue(r.left());
        m_y->setValue(r.top());
        m_w->setValue(r.width());
        m_h->setValue(r.height());
    }
    m_filling = false;
}

void SorrelDesigner::showColumns()
{
    m_filling = true;
    // clear loses the current row, so it is kept and fitted to the new length: with row 4 kept and
    // three columns left, row 2 is picked. If no row was picked before, the first one is.
    const int keep = m_columns->currentRow();
    m_columns->clear();
    const bool hasItems = m_hasLayout && !m_job.kind.lineItems.isEmpty();
    if (m_hasLayout) {
        for (const LayoutColumn &c : m_job.layout.columns)
            m_columns->addItem(m_job.kind.lineItem(c.dataNo));
    }
    const int n = m_columns->count();
    const int row = n == 0 ? -1 : std::clamp(keep, 0, n - 1);
    m_columns->setCurrentRow(row);
    // The list's own handler returns while m_filling is set, so width and alignment are filled
    // here.
    if (row >= 0) {
        m_colWidth->setValue(m_job.layout.columnWidth(row));
        m_colAlign->setCurrentIndex(std::clamp(m_job.layout.columns[row].align, 0, 2));
    }
    m_columns->setEnabled(hasItems);
    m_colAdd->setEnabled(hasItems);
    for (QWidget *w : {static_cast<QWidget *>(m_colRemove), static_cast<QWidget *>(m_colUp), static_cast<QWidget *>(m_colDown),
                       static_cast<QWidget *>(m_colWidth), static_cast<QWidget *>(m_colAlign)})
        w->setEnabled(hasItems && row >= 0);
    m_filling = false;
}

void SorrelDesigner::refreshTitle()
{
    QString t = QStringLiteral("打印单据设计");
    if (kind())
        t += QStringLiteral(" - ") + kind()->invName;
    if (m_modified)
        t += QStringLiteral(" *");
    setWindowTitle(t);
}

void SorrelDesigner::markModified()
{
    m_modified = true;
    m_status->setText(QStringLiteral("已修改，尚未保存"));
    refreshTitle();
}

// True means the caller may replace or close the layout: it was unchanged, has been saved, or the
// user gave the changes up. Cancelling and a failed save both return false, so a database error
// does not cost the user the edits.
bool SorrelDesigner::confirmDiscard()
{
    if (!m_modified)
        return true;
    const int answer = mv::messageBox(QStringLiteral("打印格式已修改，是否保存？"), QStringLiteral("询问"), mv::MB_YESNOCANCEL,
                                      mv::MB_ICONQUESTION, this);
    if (answer == mv::IDYES)
        return save();
    if (answer == mv::IDNO) {
        m_modified = false;
        return true;
    }
    return false;
}

// Qt also sends Escape and the close button of the window frame through reject, so the question
// about unsaved changes is asked on each of these ways out.
void SorrelDesigner::reject()
{
    if (!confirmDiscard())
        return;
    QDialog::reject();
}

// Takes over all paper fields, whichever of them changed, then fills them again, because a new
// paper size or direction changes the width and height shown.
void SorrelDesigner::applyPaper()
{
    if (m_filling || !m_hasLayout)
        return;
    BillLayout &L = m_job.layout;
    const int code = m_paper->currentData().toInt();
    const int orientation = m_orientation->currentData().toInt();
    L.prjName = m_prjName->text();
    L.top = m_offTop->value();
    L.left = m_offLeft->value();
    L.pkg = m_prjPkg->isChecked();
    // Custom paper has three cases. Chosen in place of a standard paper, it takes over that
    // paper's size. If the direction changed, the sides are swapped, so 240 by 140 becomes 140 by
    // 240. Otherwise the typed width and height count. The tests compare with the old code and
    // orientation, so both are assigned to the layout only afterwards.
    if (code == PaperCustom) {
        if (standardPaperSize(L.paperSize).isValid()) {
            // Custom paper starts as the paper it replaces.
            const QSizeF s = paperSize(L);
            L.width = s.width();
            L.height = s.height();
        } else if (orientation != L.orientation) {
            // Turning custom paper swaps its sides.
            std::swap(L.width, L.height);
        } else {
            L.width = m_paperW->value();
            L.height = m_paperH->value();
        }
        L.paperSize = PaperCustom;
    } else {
        L.paperSize = code;
    }
    L.orientation = orientation;
    // The resulting size is stored for standard papers too, so width and height in the layout
    // agree with its size code.
    const QSizeF s = paperSize(L);
    L.width = s.width();
    L.height = s.height();
    markModified();
    showPaper();
    // The page must be drawn again, and the canvas must follow the new paper size through its
    // sizeHint.
    m_canvas->layoutEdited();
    m_canvas->adjustSize();
}

// Writes all fields of the picked item, whichever one changed. This works because showSelection
// filled the others from the same item before.
void SorrelDesigner::applyItem()
{
    using T = LayoutCanvas::ItemType;
    if (m_filling || !m_hasLayout)
        return;
    const LayoutCanvas::Selection s = m_canvas->selection();
    BillLayout &L = m_job.layout;
    // Meant for rectangles, whose sides are raised to kMinSize. A line reads the boxes directly,
    // since its end point may have small coordinates.
    const QRectF r(m_x->value(), m_y->value(), std::max(kMinSize, m_w->value()), std::max(kMinSize, m_h->value()));
    switch (s.type) {
    case T::None: return;
    case T::Cell: {
        LayoutCell &c = L.cells[s.index];
        c.dataNo = m_itemData->currentData().toInt();
        c.rect = r;
        c.align = m_align->currentData().toInt();
        c.pkg = m_itemPkg->isChecked();
        break;
    }
    case T::Label: {
        LayoutLabel &l = L.labels[s.index];
        l.text = m_itemText->text();
        l.rect = r;
        l.align = m_align->currentData().toInt();
        l.pkg = m_itemPkg->isChecked();
        break;
    }
    case T::Line: {
        LayoutLine &l = L.lines[s.index];
        l.begin = QPointF(m_x->value(), m_y->value());
        l.end = QPointF(m_w->value(), m_h->value());
        l.width = m_lineWidth->value();
        l.pkg = m_itemPkg->isChecked();
        break;
    }
    case T::Table:
        // Same rule as in setItemRect: an equal size moves the table, another size sets a new
        // rectangle.
        if (qFuzzyCompare(r.width(), L.tableRect.width()) && qFuzzyCompare(r.height(), L.tableRect.height()))
            L.moveTable(r.left() - L.tableRect.left(), r.top() - L.tableRect.top());
        else
            L.setTableRect(r);
        L.tableRows = m_rows->value();
        for (LayoutColumn &c : L.columns)
            c.pkg = m_itemPkg->isChecked();
        break;
    }
    m_canvas->layoutEdited();
    markModified();
    // A new table rectangle may change the column widths, so the width shown for the picked column
    // is read again.
    if (s.type == T::Table)
        showColumns();
}

// Serves the width and the alignment box alike. The alignment is stored first, because
// setColumnWidth then redraws the page and marks the layout as modified for both.
void SorrelDesigner::applyColumn()
{
    if (m_filling || !m_hasLayout)
        return;
    const int i = m_columns->currentRow();
    if (i < 0 || i >= m_job.layout.columns.size())
        return;
    m_job.layout.columns[i].align = m_colAlign->currentData().toInt();
    setColumnWidth(i, m_colWidth->value());
}

void SorrelDesigner::chooseFont()
{
    using T = LayoutCanvas::ItemType;
    if (!m_hasLayout)
        return;
    const LayoutCanvas::Selection s = m_canvas->selection();
    BillLayout &L = m_job.layout;
    // Points at the font text inside the layout, so the lists must not change until the choice has
    // been written back.
    QString *target = nullptr;
    switch (s.type) {
    case T::Cell: target = &L.cells[s.index].font; break;
    case T::Label: target = &L.labels[s.index].font; break;
    case T::Table:
        // The first column's font stands for the whole table; without columns there is nothing to
        // set and the method returns.
        if (!L.columns.isEmpty())
            target = &L.columns.first().font;
        break;
    default: break;
    }
    if (!target)
        return;
    const FontSpec spec = FontSpec::parse(*target);
    QFontDialog dialog(spec.font(), this);
    dialog.setWindowTitle(QStringLiteral("字体"));
    if (mv::execDialog(&dialog) != QDialog::Accepted)
        return;
    // A font dialog returns no colour, so the one from the old font text is carried over.
    const QString chosen = FontSpec::fromFont(dialog.selectedFont(), spec.color).toString();
    if (s.type == T::Table) {
        // One font for the whole table.
        for (LayoutColumn &c : L.columns)
            c.font = chosen;
    } else {
        *target = chosen;
    }
    m_canvas->layoutEdited();
    markModified();
}

void SorrelDesigner::askHeadCell()
{
    if (!m_hasLayout || m_job.kind.headItems.isEmpty())
        return;
    QStringList items;
    // The number in front makes each entry unique, so indexOf finds the right one even if two
    // items share a name. As no item is left out, the row is also the data number.
    for (int i = 0; i < m_job.kind.headItems.size(); ++i)
        items.append(QStringLiteral("%1 %2").arg(i).arg(m_job.kind.headItems[i]));
    bool ok = false;
    const QString chosen = mv::askItem(this, QStringLiteral("添加数据项"), QStringLiteral("数据项："), items, 0, &ok);
    if (!ok || chosen.isEmpty())
        return;
    const int at = items.indexOf(chosen);
    if (at >= 0)
        addHeadCell(at);
}

void SorrelDesigner::askLabel()
{
    if (!m_hasLayout)
        return;
    bool ok = false;
    const QString text = mv::askText(this, QStringLiteral("添加文字"), QStringLiteral("文字："), QString(), &ok);
    if (!ok || text.trimmed().isEmpty())
        return;
    // Cut to the 255 characters that the text field allows as well.
    addLabel(text.left(255));
}

void SorrelDesigner::askColumn()
{
    if (!m_hasLayout)
        return;
    QStringList items;
    // Items already in the table are left out of the list, so a row is no longer the item number,
    // and this list translates it: with items 0 to 3 and item 1 in use, row 1 stands for item 2.
    QList<int> numbers;
    for (int i = 0; i < m_job.kind.lineItems.size(); ++i) {
        bool used = false;
        for (const LayoutColumn &c : m_job.layout.columns)
            used = used || c.dataNo == i;
        if (!used) {
            items.append(QStringLiteral("%1 %2").arg(i).arg(m_job.kind.lineItems[i]));
            numbers.append(i);
        }
    }
    if (items.isEmpty()) {
        mv::showInfo(QStringLiteral("所有的明细数据项都已在表格中。"), QStringLiteral("提示"), this);
        return;
    }
    bool ok = false;
    const QString chosen = mv::askItem(this, QStringLiteral("添加列"), QStringLiteral("数据项："), items, 0, &ok);
    // After a cancel indexOf may still find something or give -1, so both ok and the position are
    // tested.
    const int at = items.indexOf(chosen);
    if (ok && at >= 0)
        addColumn(numbers[at]);
}

void SorrelDesigner::addHeadCell(int dataNo)
{
    if (!m_hasLayout)
        return;
    LayoutCell c;
    c.dataNo = dataNo;
    // New cells start at this same place, so one may cover another that has not been moved yet.
    c.rect = QRectF(10, 10, 40, 6);
    c.font = kDefaultFont;
    m_job.layout.cells.append(c);
    m_canvas->layoutEdited();
    markModified();
    // The index exists only after the append, so selecting comes last; its signal fills the fields
    // for the new cell.
    m_canvas->select({LayoutCanvas::ItemType::Cell, int(m_job.layout.cells.size()) - 1});
}

void SorrelDesigner::addLabel(const QString &text)
{
    if (!m_hasLayout)
        return;
    LayoutLabel l;
    l.text = text;
    // Allows 3.6 mm for each character plus 1 mm, but at least 10 mm: four characters give 15.4
    // mm, and two give 10 instead of 8.2.
    l.rect = QRectF(10, 10, std::max(10.0, 3.6 * text.size() + 1), 6);
    l.font = kDefaultFont;
    m_job.layout.labels.append(l);
    m_canvas->layoutEdited();
    markModified();
    m_canvas->select({LayoutCanvas::ItemType::Label, int(m_job.layout.labels.size()) - 1});
}

void SorrelDesigner::addLine()
{
    if (!m_hasLayout)
        return;
    LayoutLine l;
    l.begin = QPointF(10, 20);
    // Leaves 10 mm free at the right, so on paper 210 mm wide the line runs from 10 to 200. On
    // narrow paper the end stays at 20 or more, so the line keeps some length.
    l.end = QPointF(std::max(20.0, paperSize(m_job.layout).width() - 10), 20);
    m_job.layout.lines.append(l);
    m_canvas->layoutEdited();
    markModified();
    m_canvas->select({LayoutCanvas::ItemType::Line, int(m_job.layout.lines.size()) - 1});
}

void SorrelDesigner::removeSelected()
{
    using T = LayoutCanvas::ItemType;
    if (!m_hasLayout)
        return;
    const LayoutCanvas::Selection s = m_canvas->selection();
    BillLayout &L = m_job.layout;
    switch (s.type) {
    case T::Cell: L.cells.removeAt(s.index); break;
    case T::Label: L.labels.removeAt(s.index); break;
    case T::Line: L.lines.removeAt(s.index); break;
    case T::Table:
        // Removing the table means removing its columns. The old rectangle stays in the layout;
        // addColumn replaces it when a first column is added again.
        L.columns.clear();
        showColumns();
        break;
    default: return;
    }
    // The old index now names another item or none at all, so the selection is dropped before
    // anything is painted or shown by it.
    m_canvas->select({});
    m_canvas->layoutEdited();
    markModified();
}

void SorrelDesigner::addColumn(int dataNo)
{
    if (!m_hasLayout || dataNo < 0 || dataNo >= m_job.kind.lineItems.size())
        return;
    BillLayout &L = m_job.layout;
    // Columns are meant to end 5 mm before the right edge of the paper.
    const double paperRight = paperSize(L).width() - 5;
    // Widths are read before the list changes, adjusted apart from it and written back as a whole,
    // here as well as in removeColumn, moveColumn and setColumnWidth.
    QList<double> widths = L.columnWidths();
    // A table rectangle without area counts as no table: columns left over from it are dropped and
    // a new one is started.
    if (L.columns.isEmpty() || L.tableRect.width() <= 0 || L.tableRect.height() <= 0) {
        // A first column brings the table with it.
        L.columns.clear();
        widths.clear();
        // The table starts 40 mm from the top, or at a third of the page if that is less: on paper
        // 90 mm high it starts at 30.
        const double top = std::min(40.0, paperSize(L).height() / 3);
        L.tableRect = QRectF(10, top, 30, 6.5 * 6);
        L.tableRows = 5;
    }
    LayoutColumn c;
    c.dataNo = dataNo;
    c.align = AlignLeft;
    c.font = L.columns.isEmpty() ? kDefaultFont : L.columns.last().font;
    double width = 20;
    // On paper 210 mm wide the limit is 205. With the table at 10 and columns of 100 and 85, a new
    // one of 20 would end at 215, so the last column is split into 42.5 and 42.5 and the table
    // keeps its width.
    if (L.tableRect.left() + std::accumulate(widths.begin(), widths.end(), 0.0) + width > paperRight && !widths.isEmpty()) {
        // No room to the right: the new column takes half of the last one.
        width = widths.last() / 2;
        widths.last() -= width;
    }
    L.columns.append(c);
    widths.append(width);
    // Called after both lists have grown, so there is one width for each column.
    L.setColumnWidths(widths);
    m_canvas->layoutEdited();
    markModified();
    showColumns();
    // Comes after showColumns, which has cleared m_filling again, so the list's handler fills the
    // width and alignment for the new column.
    m_columns->setCurrentRow(int(L.columns.size()) - 1);
}

void SorrelDesigner::removeColumn(int index)
{
    if (!m_hasLayout || index < 0 || index >= m_job.layout.columns.size())
        return;
    BillLayout &L = m_job.layout;
    QList<double> widths = L.columnWidths();
    // The table keeps its width: the neighbour takes the room.
    if (widths.size() > 1) {
        // The left neighbour takes the room, or the right one if the first column goes: widths 20,
        // 30 and 40 without the middle one become 50 and 40.
        const int neighbour = index > 0 ? index - 1 : 1;
        widths[neighbour] += widths[index];
    }
    widths.removeAt(index);
    L.columns.removeAt(index);
    if (!L.columns.isEmpty())
        L.setColumnWidths(widths);
    // With its last column the table is gone too, so it must not stay selected.
    if (m_canvas->selection().type == LayoutCanvas::ItemType::Table && L.columns.isEmpty())
        m_canvas->select({});
    m_canvas->layoutEdited();
    markModified();
    showColumns();
}

void SorrelDesigner::moveColumn(int index, int delta)
{
    if (!m_hasLayout)
        return;
    BillLayout &L = m_job.layout;
    const int to = index + delta;
    if (index < 0 || index >= L.columns.size() || to < 0 || to >= L.columns.size())
        return;
    QList<double> widths = L.columnWidths();
    L.columns.swapItemsAt(index, to);
    // Both lists are swapped, so a column takes its width along to the new place.
    widths.swapItemsAt(index, to);
    L.setColumnWidths(widths);
    m_canvas->layoutEdited();
    markModified();
    showColumns();
    // showColumns keeps the row number, which now belongs to the other column, so the selection is
    // moved after the column.
    m_columns->setCurrentRow(to);
}

void SorrelDesigner::setColumnWidth(int index, double width)
{
    if (!m_hasLayout || index < 0 || index >= m_job.layout.columns.size())
        return;
    QList<double> widths = m_job.layout.columnWidths();
    widths[index] = std::max(kMinSize, width);
    m_job.layout.setColumnWidths(widths);
    m_canvas->layoutEdited();
    markModified();
    // The table's own width may follow from its columns, so the fields are refreshed in case the
    // table is picked.
    showSelection();
}

// Returns false without a layout or after a database error; the modified flag then stays set, and
// confirmDiscard does not let the layout go.
bool SorrelDesigner::save()
{
    if (!m_hasLayout)
        return false;
    try {
        saveLayout(m_conn, m_job.layout);
    } catch (const mv::DbError &e) {
        mv::showError(QStringLiteral("保存打印格式失败：%1").arg(e.message()), QStringLiteral("错误"), this);
        return false;
    }
    m_modified = false;
    const int prjNo = m_job.layout.prjNo;
    // The name may have changed, so the list is read again. The layout itself is not reloaded,
    // which keeps the item picked on the canvas.
    m_projects = loadProjects(m_conn, m_job.kind.invKind);
    fillProjectBox(prjNo);
    m_status->setText(QStringLiteral("已保存"));
    refreshTitle();
    return true;
}

bool SorrelDesigner::newProject()
{
    // Settled before a number is fetched or a name asked for, because the new project takes the
    // place of the shown one.
    if (!kind() || !confirmDiscard())
        return false;
    const int prjNo = nextProjectNo(m_conn, m_job.kind.invKind);
    bool ok = false;
    const QString name =
        mv::askText(this, QStringLiteral("新建方案"), QStringLiteral("方案名称："), QStringLiteral("方案%1").arg(prjNo), &ok).trimmed();
    if (!ok || name.isEmpty())
        return false;
    BillLayout L;
    if (m_hasLayout) {
        // A new project starts as a copy of the one shown.
        L = m_job.layout;
    } else {
        LayoutLabel title;
        title.text = m_job.kind.invName;
        title.rect = QRectF(10, 8, 190, 10);
        title.align = AlignCenter;
        title.font = QStringLiteral("1,0,宋体,18,0,0,0,");
        L.labels.append(title);
    }
    L.invKind = m_job.kind.invKind;
    L.prjNo = prjNo;
    L.prjName = name.left(60);
    // The first project of a kind becomes its current one, so prints of that kind have a layout to
    // find; later ones have to be chosen with the button.
    L.current = m_projects.isEmpty();
    // Written at once from the local copy. m_job changes only when reloadProjects reads the
    // project back, so a failed save leaves the shown layout as it was.
    try {
        saveLayout(m_conn, L);
    } catch (const mv::DbError &e) {
        mv::showError(QStringLiteral("保存打印格式失败：%1").arg(e.message()), QStringLiteral("错误"), this);
        return false;
    }
    reloadProjects(prjNo);
    return true;
}

bool SorrelDesigner::deleteShownProject()
{
    if (!m_hasLayout)
        return false;
    if (m_projects.size() <= 1) {
        mv::showInfo(QStringLiteral("至少要保留一个打印方案。"), QStringLiteral("提示"), this);
        return false;
    }
    if (!mv::askYesNo(QStringLiteral("确定要删除打印方案“%1”吗？").arg(m_job.layout.prjName), QStringLiteral("询问"), this))
        return false;
    try {
        deleteProject(m_conn, m_job.kind.invKind, m_job.layout.prjNo);
    } catch (const mv::DbError &e) {
        mv::showError(QStringLiteral("删除打印方案失败：%1").arg(e.message()), QStringLiteral("错误"), this);
        return false;
    }
    // Unsaved edits go away with the project, so there is nothing left to ask about, and -1 lets
    // reloadProjects choose which one to show next.
    m_modified = false;
    reloadProjects(-1);
    return true;
}

void SorrelDesigner::makeShownProjectCurrent()
{
    if (!m_hasLayout)
        return;
    try {
        setCurrentProject(m_conn, m_job.kind.invKind, m_job.layout.prjNo);
    } catch (const mv::DbError &e) {
        mv::showError(QStringLiteral("设置当前方案失败：%1").arg(e.message()), QStringLiteral("错误"), this);
        return;
    }
    // The shown layout carries the mark as well, so a later save writes it along with the rest.
    m_job.layout.current = true;
    const bool modified = m_modified;
    const int prjNo = m_job.layout.prjNo;
    // Only the list is read again, to show the new mark. Loading the project here would throw away
    // unsaved edits, and their flag is kept for the same reason.
    m_projects = loadProjects(m_conn, m_job.kind.invKind);
    fillProjectBox(prjNo);
    m_modified = modified;
}

} // namespace sorrel
