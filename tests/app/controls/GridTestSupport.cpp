/*
 * Sets up grids in test windows, sends keys to whichever widget has the focus, and judges from
 * painted pixels whether figures are cut off. A cell's figure is tested in two ways: its measured
 * width against the room it has, and the ink found in a grabbed picture against the ink of the
 * same text drawn alone with space to spare. The checks return lists of faults as text, so an
 * empty result means none was found. The key helpers need a focused widget, so the window has to
 * be shown and activated before they are called.
 */
#include "GridTestSupport.h"

#include "AdvGridsFit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QTest>

#include <algorithm>

namespace gridtest {

// The window is the grid's Qt parent and deletes it, so the plain grid pointer is good only as
// long as the window lives.
GridWindow::GridWindow(QSize size) : window(std::make_unique<QWidget>())
{
    window->resize(size);
    grid = new TAdvStringGrid(window.get());
    grid->setGeometry(QRect(QPoint(0, 0), size));
}

// The focus may pass from the grid to its in-place editor, so either one holding it counts as
// success. When the window never becomes active the grid is not given the focus at all.
bool GridWindow::showActive()
{
    window->show();
    QApplication::setActiveWindow(window.get());
    if (!QTest::qWaitForWindowActive(window.get()))
        return false;
    grid->setFocus();
    QApplication::processEvents();
    return grid->hasFocus() || QApplication::focusWidget() == grid->InplaceEditor();
}

void setupEntryGrid(TAdvStringGrid *grid, const QStringList &captions, int rowCount, TGridOptions extraOptions)
{
    grid->SetRowCount(rowCount);
    grid->SetFixedCols(0);
    grid->SetDefaultRowHeight(20);
    grid->SetTitleColor(Qt::white);
    grid->SetTitle3D(false);
    grid->SetLineColor(QColor(0, 128, 0));
    grid->Columns()->Clear();
    for (const QString &caption : captions)
        grid->Columns()->Add()->Title()->SetCaption(caption);
    grid->SetColCount(int(captions.size()));
    for (int i = 0; i < grid->ColCount(); ++i)
        grid->SetColWidths(i, 80);
    // Added to the options the grid already has, so a caller can switch options on here but not
    // off.
    grid->SetOptions(grid->Options() | extraOptions);
}

void setupLedgerGrid(TAdvStringGrid *grid)
{
    const QStringList captions = {QStringLiteral("年|月"),     QStringLiteral("年|日"),     QStringLiteral("凭证号"),
                                  QStringLiteral("摘要"),      QStringLiteral("增加|数量"), QStringLiteral("增加|单价"),
                                  QStringLiteral("增加|金额"), QStringLiteral("减少|数量"), QStringLiteral("减少|金额"),
                                  QStringLiteral("结余|数量"), QStringLiteral("结余|金额")};
    setupEntryGrid(grid, captions, 12, goEditing | goAlwaysShowEditor);
    // One width for each of the eleven captions; the loop below runs to the grid's column count,
    // so a caption added above needs a width here too.
    const int widths[] = {34, 34, 64, 130, 64, 64, 76, 64, 76, 64, 76};
    for (int i = 0; i < grid->ColCount(); ++i) {
        grid->SetColWidths(i, widths[i]);
        if (i >= 4)
            grid->Columns()->GetColumn(i)->SetAlignment(Qt::AlignRight);
        else if (i < 2)
            grid->Columns()->GetColumn(i)->SetAlignment(Qt::AlignHCenter);
    }
    grid->Columns()->GetColumn(3)->SetWidth(40);
    for (int c : {0, 1, 2, 9, 10})
        grid->Columns()->GetColumn(c)->SetReadOnly(true);
    const QStringList rows[] = {
        {QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("上期结转"), QString(), QString(), QString(), QString(),
         QString(), QStringLiteral("120.00"), QStringLiteral("3,600.00")},
        {QStringLiteral("01"), QStringLiteral("05"), QStringLiteral("RK0001"), QStringLiteral("采购入库 钢板"), QStringLiteral("50.00"),
         QStringLiteral("30.00"), QStringLiteral("1,500.00"), QString(), QString(), QStringLiteral("170.00"), QStringLiteral("5,100.00")},
        {QStringLiteral("01"), QStringLiteral("09"), QStringLiteral("CK0003"), QStringLiteral("生产领用"), QString(), QString(), QString(),
         QStringLiteral("40.00"), QStringLiteral("1,200.00"), QStringLiteral("130.00"), QStringLiteral("3,900.00")},
        {QStringLiteral("01"), QStringLiteral("31"), QString(), QStringLiteral("本月合计"), QStringLiteral("50.00"), QString(),
         QStringLiteral("1,500.00"), QStringLiteral("40.00"), QStringLiteral("1,200.00"), QStringLiteral("130.00"),
         QStringLiteral("3,900.00")}};
    // Row 0 holds the titles, so the data starts at row 1: the four lines fill rows 1 to 4 and the
    // rest stay blank.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            grid->SetCells(c, r + 1, rows[r].at(c));
    grid->SetRowColor(1, QColor(0xE8, 0xF4, 0xFF));
    grid->SetRowColor(4, QColor(0xFF, 0xF2, 0xCC));
}

void press(int key, Qt::KeyboardModifiers modifiers)
{
    QWidget *w = QApplication::focusWidget();
    if (!w)
        return;
    QTest::keyClick(w, Qt::Key(key), modifiers);
}

void type(const QString &text)
{
    // The focus is looked up again for each character, because a key can move it, for instance
    // into an editor it opens. If the focus is lost midway, the rest of the text is dropped.
    for (QChar ch : text) {
        QWidget *w = QApplication::focusWidget();
        if (!w)
            return;
        if (ch.unicode() < 0x80) {
            QTest::keyClick(w, char(ch.unicode()));
        } else {
            // Characters beyond the keyboard's letters arrive as text, as an input method
            // gives them.
            QKeyEvent down(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w, &down);
            QKeyEvent up(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w, &up);
        }
    }
}

// Pending events run first so that the picture shows their effects. It covers the viewport alone,
// while ledgerSnapshot grabs the whole window.
QImage shot(TAdvCustomGrid *grid)
{
    QApplication::processEvents();
    return grid->viewport()->grab().toImage();
}

QImage ledgerSnapshot()
{
    GridWindow w(QSize(800, 240));
    QFont font(QStringLiteral("WenQuanYi Zen Hei"));
    font.setPixelSize(12);
    w.grid->setFont(font);
    w.grid->SetTitleFont(font);
    setupLedgerGrid(w.grid);
    // Without a window manager the window may never count as active; the picture is the same.
    w.showActive();
    // An amount being typed on the second line.
    w.grid->SetRow(2);
    w.grid->SetCol(4);
    w.grid->InplaceEditor()->setStyleSheet(QStringLiteral("background: #FFFFE1;"));
    press(Qt::Key_F2);
    type(QStringLiteral("5"));
    QTest::qWait(50);
    return w.window->grab().toImage();
}

namespace {

// Judges by the brightest channel: the line colour (0, 128, 0) reaches 128 and is no ink, black
// gives 0 and is. The pale edge pixels of smoothed letters do not count either.
bool isInk(QRgb pixel)
{
    // Text is black; the grid's green lines and grey or white grounds are no ink.
    return std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) < 110;
}

} // namespace

// Counts from the first pixel column with ink to the last, gaps included: ink in columns 5 to 12
// gives 8. The area is clipped to the image, and an area without ink gives 0.
int inkWidth(const QImage &image, const QRect &area)
{
    const QRect a = area.intersected(image.rect());
    int first = -1, last = -1;
    for (int x = a.left(); x <= a.right(); ++x)
        for (int y = a.top(); y <= a.bottom(); ++y)
            if (isInk(image.pixel(x, y))) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

// The reference for a text drawn whole: margins of 20 pixels at the sides and 10 above and below
// keep glyphs that overhang their advance from being clipped. It is counted by inkWidth like the
// grabbed cells, so the two widths compare directly.
int textInkWidth(const QString &text, const QFont &font)
{
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + 40, metrics.height() + 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(20, 10 + metrics.ascent(), text);
    p.end();
    return inkWidth(image, image.rect());
}

QStringList cutFigures(TAdvStringGrid *grid)
{
    const QImage image = grid->viewport()->grab().toImage();
    QStringList cut;
    for (int r = grid->FixedRows(); r < grid->RowCount(); ++r)
        for (int c = 0; c < grid->ColCount(); ++c) {
            const QString text = grid->Cells(c, r);
            const QRect cell = grid->CellRect(c, r);
            if (text.isEmpty() || cell.isEmpty() || !IsFigureText(text))
                continue;
            const QFont font = grid->Columns()->GetColumn(c)->Font();
            // The narrower of the visible rectangle and the column's set width decides, so a
            // figure in a partly visible cell can count as cut.
            const bool measured = QFontMetrics(font).horizontalAdvance(text) + kCellTextMargins
                                  > std::min(cell.width(), grid->ColWidths(c));
            // The cell is taken in by a pixel on every side to keep its borders out of the count.
            // One pixel of difference is allowed: of 40 pixels of ink, 39 pass and 38 are a cut.
            const bool drawn = inkWidth(image, cell.adjusted(1, 1, -1, -1)) < textInkWidth(text, font) - 1;
            if (measured || drawn)
                cut << QStringLiteral("%1,%2:%3").arg(c).arg(r).arg(text);
        }
    return cut;
}

// An empty label gives no fault here; figureFaults reports the missing total itself.
QString cutTotal(QLabel *label, TAdvStringGrid *grid, int column)
{
    const QString text = label->text();
    if (text.isEmpty())
        return QString();
    QStringList faults;
    if (label->fontMetrics().horizontalAdvance(text) > label->width())
        faults << QStringLiteral("wider than its label");
    if (inkWidth(label->grab().toImage(), label->rect()) < textInkWidth(text, label->font()) - 1)
        faults << QStringLiteral("drawn cut");
    const QRect cell = grid->CellRect(column, 0);
    // In the window's coordinates: the label may stand on a panel beside the grid, not inside it.
    const QWidget *top = grid->window();
    const QPoint left = grid->viewport()->mapTo(top, cell.topLeft());
    const QPoint at = label->mapTo(top, QPoint(0, 0));
    // Two pixels of play on either side: for a column 80 wide starting at 100, the label may start
    // at 98 and its last pixel may lie at 181.
    if (at.x() < left.x() - 2 || at.x() + label->width() - 1 > left.x() + cell.width() + 1)
        faults << QStringLiteral("beyond its column");
    return faults.isEmpty() ? QString() : text + QStringLiteral(": ") + faults.join(QStringLiteral(", "));
}

QStringList figureFaults(QWidget *form, TAdvStringGrid *grid, const QList<QPair<int, QLabel *>> &totals)
{
    QStringList faults = cutFigures(grid);
    for (const auto &[column, label] : totals) {
        if (label->text().isEmpty())
            faults << QStringLiteral("no total over column %1").arg(column);
        else if (const QString cut = cutTotal(label, grid, column); !cut.isEmpty())
            faults << cut;
    }
    for (int c = 0; c < grid->ColCount(); ++c)
        if (grid->Columns()->GetColumn(c)->Visible() && grid->ColWidths(c) > 0) {
            const QRect title = grid->CellRect(c, 0);
            // The right edge of a QRect is its last pixel inside, so in a viewport 800 wide a
            // title may reach 799.
            if (title.isEmpty() || title.right() >= grid->viewport()->width())
                faults << QStringLiteral("column %1 beyond the grid's edge").arg(c);
        }
    // This is the first pixel past the grid, so a grid ending exactly at the form's width passes.
    // The form must be an ancestor of the grid for the mapping to hold.
    const int right = grid->mapTo(form, QPoint(grid->width(), 0)).x();
    if (right > form->width())
        faults << QStringLiteral("the grid ends at %1, beyond the form's %2").arg(right).arg(form->width());
    return faults;
}

QStringList cutDataFigures(TDBGridEh *grid)
{
    const QImage image = grid->viewport()->grab().toImage();
    const QFontMetrics metrics(grid->font());
    QStringList cut;
    for (int c = 0; c < grid->ColumnCount(); ++c) {
        const TColumnEh *column = grid->Column(c);
        // A visible column is checked if it has a footer value or a display format; unlike
        // cutFigures, the text itself is not asked whether it is a figure.
        if (!column->Visible() || (column->Footer.ValueType == fvtNon && column->DisplayFormat.isEmpty()))
            continue;
        const QString footer = grid->FooterText(c);
        // The footer draws 3 pixels in from either edge.
        if (!footer.isEmpty() && metrics.horizontalAdvance(footer) + 6 > column->Width())
            cut << QStringLiteral("%1,footer:%2").arg(c).arg(footer);
        for (int r = 0; r < grid->RecordCount(); ++r) {
            const QString text = grid->DisplayText(r, c);
            const QRect cell = grid->visualRect(grid->model()->index(r, c));
            if (text.isEmpty())
                continue;
            // The view draws a cell's text 3 pixels in from either edge; a cell it shows only
            // in part (scrolled to the edge) is measured, not looked at.
            const bool measured = metrics.horizontalAdvance(text) + 6 > column->Width();
            const bool drawn = image.rect().contains(cell)
                               && inkWidth(image, cell.adjusted(1, 1, -1, -1)) < textInkWidth(text, grid->font()) - 1;
            if (measured || drawn)
                cut << QStringLiteral("%1,%2:%3").arg(c).arg(r).arg(text);
        }
    }
    return cut;
}

} // namespace gridtest
