/*
 * Shows a statistics search's rows in a sortable grid window with a tool bar, remembers the column
 * layout and the last conditions, and paints the box shown while a search runs. A search's rows go
 * from RunSearch to ShowRows, which puts them into the data set rst, sorts them there and then
 * points the grid at it. Title clicks change the same sort field and direction that ShowRows
 * applies again, so an order chosen once carries over to the next search. The derived class
 * supplies the search and print actions and calls SetColumns, as the grid has no columns before
 * that.
 */
#include "frm_StatResult.h"

#include "AdvGridsFit.h"
#include "DBGridEh.h"
#include "MsgBox.h"
#include "frm_ResModule.h"
#include "frm_StatCondition.h"
#include "frm_chooseUnit.h"
#include "fun_ErrorDisplay.h"
#include "fun_SQLPublic.h"
#include "fun_SearchPublic.h"
#include "fun_ShortcutKeys.h"
#include "fun_UnitOfWork.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

// Copies the arguments into a column description. Only a column with a mask kind is right-aligned
// and gets a display format; without one it keeps the left alignment and empty mask of
// TStatColumn. The width stays at the struct's default of 80 until a caller changes it.
TStatColumn StatColumn(const char *field, const char *caption, bool visible, bool title, TStatColumn::Footer footer,
                       std::optional<DecimalKind> maskKind)
{
    TStatColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = QString::fromUtf8(caption);
    c.visible = visible;
    c.titleButton = title;
    c.footer = footer;
    if (maskKind) {
        c.mask = DecimalMask(*maskKind);
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    }
    return c;
}

namespace {
// Twelve frames at 90 ms each make one full circle in about 1.1 seconds.
constexpr int kAnimationFrames = 12;
constexpr int kAnimationTickMs = 90;
} // namespace

TSearchAnimation::TSearchAnimation(QWidget *parent) : QWidget(parent), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("aniSearch"));
    setFixedSize(28, 28);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // The modulo keeps the frame between 0 and 11, so the angle computed in paintEvent runs
        // round without a jump.
        m_frame = (m_frame + 1) % kAnimationFrames;
        update();
    });
    m_timer->start(kAnimationTickMs);
}

bool TSearchAnimation::Running() const
{
    return m_timer->isActive();
}

void TSearchAnimation::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A sheet of paper, and the glass circling over it.
    p.setPen(QPen(palette().color(QPalette::Mid), 1));
    p.setBrush(palette().color(QPalette::Base));
    p.drawRect(QRectF(5.5, 3.5, 14, 18));
    for (int line = 0; line < 4; ++line)
        p.drawLine(QPointF(8, 7.5 + 3.5 * line), QPointF(17, 7.5 + 3.5 * line));
    // Frame 0 puts the glass at (18, 12) and frame 3, a quarter turn on, at (13, 17). The handle
    // ends 8 pixels right of and below the centre, so it reaches at most x 26 and y 25, inside the
    // 28 by 28 widget. A larger circle or handle would be cut off.
    const double angle = 2 * M_PI * m_frame / kAnimationFrames;
    const QPointF centre(13 + 5 * std::cos(angle), 12 + 5 * std::sin(angle));
    p.setPen(QPen(palette().color(QPalette::Text), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 4.5, 4.5);
    // The offset (3.2, 3.2) is about 4.5 from the centre, so the handle starts on the rim of the
    // glass.
    p.drawLine(centre + QPointF(3.2, 3.2), centre + QPointF(8, 8));
}

TfrmSearchWait::TfrmSearchWait(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSearchWait"));
    setFixedSize(270, 41);
    aniSearch = new TSearchAnimation(this);
    aniSearch->move(6, 6);
    lblWait = new QLabel(QStringLiteral("正在查询请稍候........"), this);
    lblWait->setGeometry(40, 12, 220, 18);
    // Subtracting the box's own centre turns the screen's centre into a top left corner: on a 1920
    // by 1080 screen at the origin, (959, 539) less (134, 20) gives (825, 519).
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

TfrmStatResult::TfrmStatResult(const QString &caption, const QString &gridKey, TStatKeys keys, QWidget *parent,
                               const QPair<QString, QString> &extraButton)
    : TWorkWindow(parent), m_caption(caption), m_gridKey(gridKey), m_keys(keys)
{
    // Closing the window also deletes it, so a plain pointer kept elsewhere would dangle; the
    // QPointer in TStatPairWindow becomes null instead.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frm") + gridKey);
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    btnSearch = AddButton(QStringLiteral("查询"), "btnSearch", QStringLiteral("Ctrl+Q"));
    btnChoose = AddButton(QStringLiteral("选项"), "btnChoose", QStringLiteral("Ctrl+C"));
    ToolBar->addSeparator();
    btnPreview = AddButton(QStringLiteral("预览"), "btnPreview", QStringLiteral("Ctrl+V"));
    // Buttons stand in the order they are added, which is why the extra one is made between
    // preview and print. ExtraButton stays null when no name is given, and its click is not
    // connected here, so the code that asks for the button has to do that.
    if (!extraButton.first.isEmpty())
        ExtraButton = AddToolBarButton(ToolBar, extraButton.second, extraButton.first, QString());
    btnPrint = AddButton(QStringLiteral("打印"), "btnPrint", QStringLiteral("Ctrl+P"));
    ToolBar->addSeparator();
    btnExit = AddButton(QStringLiteral("退出"), "btnExit", QStringLiteral("Ctrl+X"));
    layout->addWidget(ToolBar);
    TopPanel = new QVBoxLayout;
    layout->addLayout(TopPanel);
    dbgView = new TDBGridEh(this);
    dbgView->setObjectName(QStringLiteral("dbgView"));
    dbgView->SetFooterRowCount(1);
    dbgView->SetSumListActive(true);
    layout->addWidget(dbgView, 1);
    rst.setConnection(&MainConnection());

    // The lambdas call the virtual handlers at click time, when the derived object is complete, so
    // the derived class's search and print actions are reached.
    connect(btnSearch, &QToolButton::clicked, this, [this] { GuardedCall([this] { btnSearchClick(); }, this); });
    connect(btnChoose, &QToolButton::clicked, this, [this] { btnChooseClick(); });
    connect(btnPreview, &QToolButton::clicked, this, [this] { GuardedCall([this] { btnPreviewClick(); }, this); });
    connect(btnPrint, &QToolButton::clicked, this, [this] { GuardedCall([this] { btnPrintClick(); }, this); });
    connect(btnExit, &QToolButton::clicked, this, [this] { btnExitClick(); });
    connect(dbgView->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { dbgViewTitleBtnClick(c); });

    PlaceStatWindow(this, caption);
}

TfrmStatResult::~TfrmStatResult() = default;

// The three layout paths differ only in their last part. Windows with the same grid key therefore
// share one saved layout, and changing a key leaves the layout saved under the old one behind.
QString TfrmStatResult::WidthsKey() const
{
    return QStringLiteral("Software\\Quarn\\Morvane\\Columns\\") + m_gridKey + QStringLiteral("\\ColWidths");
}
QString TfrmStatResult::IndexKey() const
{
    return QStringLiteral("Software\\Quarn\\Morvane\\Columns\\") + m_gridKey + QStringLiteral("\\ColIndex");
}
QString TfrmStatResult::VisibleKey() const
{
    return QStringLiteral("Software\\Quarn\\Morvane\\Columns\\") + m_gridKey + QStringLiteral("\\ColVisible");
}

QToolButton *TfrmStatResult::AddButton(const QString &caption, const char *name, const QString &hint)
{
    return AddToolBarButton(ToolBar, caption, QString::fromLatin1(name), hint);
}

void TfrmStatResult::SetColumns(const QList<TStatColumn> &columns)
{
    dbgView->ClearColumns();
    // The sortable set is rebuilt with the columns. Field names go in as lower case because title
    // clicks look them up that way.
    m_sortable.clear();
    for (const TStatColumn &c : columns) {
        TColumnEh *col = dbgView->AddColumn(c.field, c.caption, c.width);
        col->SetVisible(c.visible);
        col->DisplayFormat = c.mask;
        col->Alignment = c.alignment;
        col->Title.Alignment = Qt::AlignCenter;
        if (c.footer == TStatColumn::Sum) {
            col->Footer.ValueType = fvtSum;
            col->Footer.Alignment = Qt::AlignRight | Qt::AlignVCenter;
        } else if (c.footer == TStatColumn::Total) {
            col->Footer.ValueType = fvtStaticText;
            col->Footer.Value = QStringLiteral("合    计");
            col->Footer.Alignment = Qt::AlignCenter;
        }
        if (c.titleButton) {
            m_sortable.insert(c.field.toLower());
            m_titleSorting = true;
        }
    }
    // The saved layout is loaded after all columns exist, so that it applies over the default
    // widths, order and visibility set above.
    LoadGridLayout(dbgView, WidthsKey(), IndexKey(), VisibleKey());
    dbgView->LayoutChanged();
}

void TfrmStatResult::btnChooseClick()
{
    // Only order and visibility are handed to the chooser; the widths are saved in FormClose.
    ShowColumnChooser(dbgView, IndexKey(), VisibleKey(), this);
}

void TfrmStatResult::dbgViewTitleBtnClick(int column)
{
    TColumnEh *col = dbgView->Column(column);
    if (!col || !m_sortable.contains(col->FieldName.toLower())) {
        // The header moves its marker on any click by itself; it stays on the sorted column.
        showSortMarker();
        return;
    }
    // A second click on the sorted column turns ascending into descending and a third turns it
    // back. A click on another sortable column starts ascending again.
    if (m_sortField == col->FieldName.toLower())
        m_sortDescending = !m_sortDescending;
    else {
        m_sortField = col->FieldName.toLower();
        m_sortDescending = false;
    }
    sortRows();
    dbgView->DataChanged();
    showSortMarker();
}

void TfrmStatResult::showSortMarker()
{
    // The rows are sorted here, not by the header: it only shows which column and which way.
    QHeaderView *header = dbgView->horizontalHeader();
    // The column is searched by field name on each call, since only the name of the sorted field
    // is kept, not its position. When no column has that field the marker is hidden.
    for (int i = 0; i < dbgView->ColumnCount(); ++i)
        if (!m_sortField.isEmpty() && dbgView->Column(i)->FieldName.toLower() == m_sortField) {
            header->setSortIndicatorShown(true);
            header->setSortIndicator(i, m_sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
            return;
        }
    header->setSortIndicatorShown(false);
}

void TfrmStatResult::sortRows()
{
    // Without a chosen sort field or an active data set the rows stay in the order they came.
    if (m_sortField.isEmpty() || !rst.active())
        return;
    const int f = rst.fieldIndex(m_sortField);
    if (f < 0)
        return;
    QList<QVariantList> rows = rst.rows();
    const bool desc = m_sortDescending;
    // The sort is stable, so rows with equal values keep their previous order: sorting by one
    // title and then another leaves ties ordered by the first. Descending swaps the comparison
    // rather than reversing the list, which keeps this true both ways. Each row needs a value at
    // index f.
    std::stable_sort(rows.begin(), rows.end(), [f, desc](const QVariantList &a, const QVariantList &b) {
        const QVariant &x = a[f];
        const QVariant &y = b[f];
        const QPartialOrdering o = QVariant::compare(x, y);
        return desc ? o == QPartialOrdering::Greater : o == QPartialOrdering::Less;
    });
    // The sorted copy replaces the rows in rst; the field names and command text are passed back
    // in so that they survive.
    rst.assign(rst.fieldNames(), rows, rst.commandText());
}

bool TfrmStatResult::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // A key without Ctrl is left to the control that has the focus.
    if (!(modifiers & Qt::ControlModifier))
        return false;
    const bool eyw = m_keys == TStatKeys::EYW;
    // The table is built per call because three of its keys depend on m_keys: with EYW, Ctrl+E
    // opens the column chooser and Ctrl+C is not in the table, while with CVX it is the reverse.
    const TShortcutTable table = {{Qt::Key_Q, true, btnSearch},
                                  {Qt::Key_P, true, btnPrint},
                                  {eyw ? Qt::Key_E : Qt::Key_C, true, btnChoose},
                                  {eyw ? Qt::Key_Y : Qt::Key_V, true, btnPreview},
                                  {eyw ? Qt::Key_W : Qt::Key_X, true, btnExit}};
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    return RunShortcut(table, &event);
}

void PlaceStatWindow(QWidget *window, const QString &caption)
{
    window->move(0, 0);
    // The size of 900 by 560 is used when either client measure is zero or negative. Each call
    // also logs an entry, so call this once per window.
    if (g_iClientWidth > 0 && g_iClientHeight > 0)
        window->resize(g_iClientWidth, g_iClientHeight);
    else
        window->resize(900, 560);
    LogFunctionEnter(MainConnection(), GetRightCodeByName(MainConnection(), caption));
}

bool RunStatWindowKey(QWidget *window, QEvent *event, const std::function<bool(int, Qt::KeyboardModifiers)> &formKeyDown)
{
    // The cast is unchecked, so callers must pass a key event; eventFilter tests for KeyPress
    // first.
    auto *k = static_cast<QKeyEvent *>(event);
    bool used = false;
    GuardedCall([&] { used = formKeyDown(k->key(), k->modifiers()); }, window);
    return used;
}

bool TfrmStatResult::eventFilter(QObject *watched, QEvent *event)
{
    // Returning false lets a frame state change go on to its own target. For a key press,
    // returning true stops it from reaching the watched control.
    if (HandleFrameStateChange(watched, event))
        return false;
    if (event->type() == QEvent::KeyPress)
        return RunStatWindowKey(this, event, [this](int key, Qt::KeyboardModifiers m) { return FormKeyDown(key, m); });
    return TWorkWindow::eventFilter(watched, event);
}

void TfrmStatResult::ShowRows(const stats::TStatRows &rows)
{
    rst.assign(rows.fields, rows.rows);
    // Sorting comes before the grid is given the data, so the rows appear in the chosen order at
    // once.
    sortRows();
    dbgView->SetDataSet(&rst);
    dbgView->DataChanged();
    // A total is wider than any of its rows: its column grows to show it whole, on screen
    // and so in print, which takes the grid's widths.
    WidenFiguresToTexts(dbgView);
}

bool TfrmStatResult::RunSearch(const std::function<stats::TStatRows()> &search, const std::function<void(const QString &)> &onError,
                               const std::function<bool(const stats::TStatRows &, int)> &keep,
                               const std::function<void(const QString &)> &onFillError)
{
    auto wait = std::make_unique<TfrmSearchWait>(this);
    wait->show();
    // The search may hold the event loop, so the box is painted right away instead of waiting for
    // a paint event.
    wait->repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    stats::TStatRows rows;
    // What the user reads: the database layer's words for a failure it recognises, else the
    // search's own; the driver's text goes to the log only.
    const QString searchFailed = QStringLiteral("查询出错");
    QString error;
    bool failed = false;
    bool fill = false;
    try {
        rows = search();
        // The filter runs inside the try block, so an exception from keep is reported like one
        // from the search.
        if (keep)
            rows.filter(keep);
    } catch (const stats::TStatFillError &e) {
        // This handler stands before the general database one and sets fill as well as failed,
        // which is what later selects onFillError.
        qWarning().noquote() << "statistics work table not filled:" << e.logText();
        error = DatabaseFailureMessage(e, searchFailed);
        failed = fill = true;
    } catch (const mv::DbError &e) {
        qWarning().noquote() << "statistics search failed:" << e.logText();
        error = DatabaseFailureMessage(e, searchFailed);
        failed = true;
    } catch (const std::exception &e) {
        qWarning().noquote() << "statistics search failed:" << QString::fromLocal8Bit(e.what());
        error = searchFailed;
        failed = true;
    }
    // The box and the wait cursor go before any message is shown, so neither covers or outlasts
    // it.
    wait.reset();
    QApplication::restoreOverrideCursor();
    // A failure returns before ShowRows, so rst and the grid keep the previous result. Without
    // onFillError a fill failure goes to onError, which must therefore always be callable.
    if (failed) {
        if (fill && onFillError)
            onFillError(error);
        else
            onError(error);
        return false;
    }
    ShowRows(rows);
    if (rows.rows.isEmpty())
        mv::showInfo(QStringLiteral("没有符合条件的记录"), QStringLiteral("提示"));
    return true;
}

void TfrmStatResult::PrintGrid(int mode, const QList<PrintLine> &heads, const QList<PrintLine> &foots)
{
    for (const PrintLine &l : heads)
        Lantra.AddHeadLine(l.text, l.kind, l.alignment);
    for (const PrintLine &l : foots)
        Lantra.AddFootLine(l.text, l.kind, l.alignment);
    // The footer texts live in a local list passed by address, so it has to outlast the print
    // call. Head and foot lines are added before printing starts.
    const QStringList footer = dbgView->FooterTexts();
    Lantra.PrintDBGridEh(dbgView, mode, &footer);
}

void TfrmStatResult::FormClose()
{
    // The widths are read from the live grid, so this must run while dbgView still exists.
    SaveGridColumnWidths(dbgView, WidthsKey());
    LogFunctionExit(MainConnection(), GetRightCodeByName(MainConnection(), m_caption));
}

void TfrmStatResult::SaveConditions(const TfrmStatCondition &dialog, bool trimTexts)
{
    SavedConditions = dialog.Conditions();
    if (trimTexts)
        for (stats::TStatCondition &c : SavedConditions)
            c.text = c.text.trimmed();
    BeginDate = dialog.BeginDate();
    EndDate = dialog.EndDate();
}

void TfrmStatResult::FillConditions(TfrmStatCondition &dialog) const
{
    dialog.SetConditions(SavedConditions);
    // With no saved begin date the dialog keeps the dates it already shows.
    if (!BeginDate.isEmpty())
        dialog.SetDates(BeginDate, EndDate);
}
