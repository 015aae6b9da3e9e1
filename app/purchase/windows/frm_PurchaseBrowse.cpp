/*
 * Runs a read-only browse of one stored purchase bill at a time for the windows derived from it.
 * The browse position is FPeriod, FNumber, the date range and FFilter: StartBrowse sets it, the
 * step, find and delete methods move it, and they hand it to the virtual LoadBill, which does the
 * showing. FStamp belongs to the shown bill and goes back with its deletion. A derived window
 * builds its tool bar and paper with the helpers here before StartBrowse, which goes through the
 * finished tool bar. Keys come in through eventFilter and run from the table given to SetKeys.
 */
#include "frm_PurchaseBrowse.h"

#include "AdvGrids.h"
#include "AdvGridsFit.h"
#include "FixedValues.h"
#include "MsgBox.h"
#include "frm_MDIMain.h"
#include "frm_SearchCondition.h"
#include "fun_BillBatchPrint.h"
#include "fun_BillShare.h"
#include "fun_ErrorDisplay.h"
#include "fun_PublicUnit.h"
#include "fun_PurchaseBills.h"
#include "fun_PurchasePrint.h"
#include "fun_PurchaseStore.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"
#include "dmd_DataModule.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// drillFlag is kept as a reference, because FormClose resets the caller's own variable; that
// variable has to outlive the window. The window deletes itself on closing, so a pointer kept
// elsewhere must be able to notice that, as a QPointer does.
TPurchaseBrowseWindow::TPurchaseBrowseWindow(QWidget *parent, const QString &caption, int kind, bool &drillFlag)
    : TWorkWindow(parent), m_kind(kind), m_drillFlag(drillFlag)
{
    setWindowTitle(caption);
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(ToolBar1);
    // Only set up here, not started: BatchPrint hands the timer to RunBillBatchPrint.
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [] { PressBillPrintConfirm(); });
}

// A button given no click function is shown disabled. Clicks run through GuardedCall, as the key
// handling does, and the button takes no focus, so a click leaves the focus where it was.
QToolButton *TPurchaseBrowseWindow::AddButton(const QString &caption, const char *name, const QString &hint,
                                              const std::function<void()> &click)
{
    auto *b = new QToolButton(ToolBar1);
    b->setText(caption);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    ToolBar1->addWidget(b);
    if (click)
        connect(b, &QToolButton::clicked, this, [this, click] { GuardedCall(click, this); });
    else
        b->setEnabled(false);
    return b;
}

void TPurchaseBrowseWindow::AddSeparator()
{
    ToolBar1->addSeparator();
}

QWidget *TPurchaseBrowseWindow::AddPaperPanel(const char *name, const QString &heading, int headingLeft, const QSize &minimum)
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QString::fromLatin1(name));
    // Without the automatic fill Qt would not paint the panel in the white set in its palette.
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel->setPalette(pal);
    panel->setMinimumSize(minimum);
    // The cast relies on the constructor having set a QVBoxLayout. The stretch of 1 gives the
    // panel the height that the tool bar leaves.
    static_cast<QVBoxLayout *>(layout())->addWidget(panel, 1);
    QLabel *title = PanelLabel(panel, heading, headingLeft, 8, 220);
    QFont big = title->font();
    big.setPointSize(16);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    title->setMinimumHeight(28);
    title->resize(220, 28);
    return panel;
}

QLabel *TPurchaseBrowseWindow::PanelLabel(QWidget *panel, const QString &text, int x, int y, int width)
{
    auto *l = new QLabel(text, panel);
    l->setGeometry(x, y, width, 21);
    return l;
}

TAdvStringGrid *TPurchaseBrowseWindow::AddLineGrid(QWidget *panel, const QList<TGridColumn> &columns, int x, int y)
{
    auto *grid = new TAdvStringGrid(panel);
    grid->setObjectName(QStringLiteral("sgdinput"));
    grid->SetRowCount(7);
    grid->SetFixedCols(0);
    grid->SetFixedRows(1);
    grid->SetDefaultRowHeight(20);
    grid->SetRowHeights(0, 20);
    grid->SetScrollBars(TAdvCustomGrid::ssVertical);
    grid->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine);
    grid->Columns()->Clear();
    int width = 0;
    for (const TGridColumn &c : columns) {
        TColumn *column = grid->Columns()->Add();
        column->Title()->SetCaption(QString::fromUtf8(c.title));
        column->SetAlignment(c.alignment);
        column->SetReadOnly(true);
    }
    // The column count is set before the widths, which are then given column by column while their
    // sum is taken for the grid's own size.
    grid->SetColCount(int(columns.size()));
    for (int i = 0; i < columns.size(); ++i) {
        grid->SetColWidths(i, columns[i].width);
        width += columns[i].width + 1;
    }
    // Each column counts its width plus one pixel of grid line: columns of 100 and 60 give 162,
    // then 2 for the frame and the style's scroll bar width. The height is seven rows of 20 pixels
    // with their lines, 7 * 21 + 2 = 149.
    grid->setGeometry(x, y, width + 2 + grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent), 7 * 21 + 2);
    return grid;
}

namespace {
// A total's label is this much narrower than its column, off the column's right line.
constexpr int kTotalSlack = 3;
} // namespace

// Has to run before FitGridTotals, which works on the grid and totals remembered here. The
// callback holds this window, and each widening the grid reports ends in gridWidened.
void TPurchaseBrowseWindow::FollowGridFigures(TAdvStringGrid *grid, const QList<QPair<int, QLabel *>> &totals)
{
    m_figureGrid = grid;
    m_gridTotals = totals;
    grid->OnFigureWidened = [this](QObject *, int, int growth) { gridWidened(growth); };
}

void TPurchaseBrowseWindow::FitGridTotals()
{
    WidenColumnsToTotals(m_figureGrid, m_gridTotals, kTotalSlack);
}

// growth is the number of pixels the columns gained. The grid is widened by the same amount, then
// every total is laid under its column again, since all columns to the right of the widened one
// have moved.
void TPurchaseBrowseWindow::gridWidened(int growth)
{
    TAdvStringGrid *grid = m_figureGrid;
    grid->resize(grid->width() + growth, grid->height());
    // Starts one pixel inside the grid's frame. With the grid at x 20 and columns of 100 and 60,
    // the first total gets x 21 and width 97, the second x 122 and width 57.
    int colLeft = grid->x() + 1;
    for (int c = 0; c < grid->ColCount(); ++c) {
        for (const auto &[column, label] : m_gridTotals)
            if (column == c)
                label->setGeometry(colLeft, label->y(), grid->ColWidths(c) - kTotalSlack, label->height());
        colLeft += grid->ColWidths(c) + 1;
    }
    QWidget *panel = grid->parentWidget();
    // The grid's x is added a second time as the right margin: a grid at 20 and 600 wide asks for
    // a panel of 640. Panel and window only grow here, never shrink.
    panel->setMinimumWidth(qMax(panel->minimumWidth(), grid->x() + grid->width() + grid->x()));
    if (layout())
        resize(qMax(width(), layout()->minimumSize().width()), height());
}

void TPurchaseBrowseWindow::SetColumnTitle(TAdvStringGrid *grid, int column, const QString &title)
{
    grid->Columns()->GetColumn(column)->Title()->SetCaption(title);
}

// One row is added for the titles: 10 lines give 11 rows, 3 lines still give 7. Clearing starts at
// row 1, so the titles stay.
void TPurchaseBrowseWindow::ClearLineGrid(TAdvStringGrid *grid, int lines)
{
    grid->SetRowCount(qMax(7, lines + 1));
    for (int r = 1; r < grid->RowCount(); ++r)
        for (int c = 0; c < grid->ColCount(); ++c)
            grid->SetCells(c, r, QString());
}

QLineEdit *TPurchaseBrowseWindow::ReadOnlyEdit(QWidget *panel, int x, int y, int width)
{
    auto *e = new QLineEdit(panel);
    e->setGeometry(x, y, width, 21);
    e->setReadOnly(true);
    return e;
}

// Call it once the tool buttons exist. It reads the drill-down flag a single time into FDrillDown;
// later code of this window goes by the member.
void TPurchaseBrowseWindow::StartBrowse(const QString &filter, const QList<QToolButton *> &drillButtons)
{
    FFilter = filter;
    if (m_drillFlag) {
        FDrillDown = true;
        FPeriod = g_sLocatePeriod;
        FNumber = g_sLocateBillNo;
        FDateFrom = QStringLiteral("00000000");
        FDateTo = QStringLiteral(MV_OPEN_END_DATE);
        // A hidden button must not act through its key either, so it is disabled as well.
        for (QAction *a : ToolBar1->actions()) {
            // A separator is no QToolButton, so the cast gives null for it and it is only hidden.
            auto *b = qobject_cast<QToolButton *>(ToolBar1->widgetForAction(a));
            if (b && drillButtons.contains(b))
                continue;
            if (b)
                b->setEnabled(false);
            a->setVisible(false);
        }
    } else {
        const TPurchaseKindInfo &k = PurchaseKindInfo(m_kind);
        FPeriod = g_sCurPeriod;
        // From the menu the browse covers the current period from its earliest bill date up to
        // today, and starts on the highest bill number that passes the filter.
        FDateFrom = GetEarliestBillDate(MainConnection(), FPeriod, k.dateColumn, k.suffix);
        FDateTo = GetCurrentDateTime(MainConnection()).toString(QStringLiteral("yyyyMMdd"));
        FNumber = GetMaxPurchaseBillNumber(MainConnection(), m_kind, FFilter);
    }
    GuardedCall([this] { LoadBill(FPeriod, FNumber, FFilter, FDateTo, FDateFrom); }, this);
}

// An empty result means there is no bill in that direction: the message comes and the position
// stays. Otherwise FNumber moves first, so the next step starts from the found bill.
void TPurchaseBrowseWindow::step(const QString &found, const char *endMessage)
{
    if (found.isEmpty()) {
        mv::showInfo(QString::fromUtf8(endMessage));
        return;
    }
    FNumber = found;
    LoadBill(FPeriod, FNumber, FFilter, FDateTo, FDateFrom);
}

void TPurchaseBrowseWindow::StepFirst()
{
    step(FindFirstPurchaseBill(MainConnection(), m_kind, FPeriod, FDateFrom, FDateTo, FFilter), "已经到达第一张单据！");
}

void TPurchaseBrowseWindow::StepPrior()
{
    step(FindPriorPurchaseBill(MainConnection(), m_kind, FPeriod, FNumber, FDateFrom, FDateTo, FFilter), "已经到达第一张单据！");
}

void TPurchaseBrowseWindow::StepNext()
{
    step(FindNextPurchaseBill(MainConnection(), m_kind, FPeriod, FNumber, FDateFrom, FDateTo, FFilter), "已经到达最末张单据！");
}

void TPurchaseBrowseWindow::StepLast()
{
    step(FindLastPurchaseBill(MainConnection(), m_kind, FPeriod, FDateFrom, FDateTo, FFilter), "已经到达最末张单据！");
}

// The checks run from cheap to costly, and the user is asked only when nothing speaks against the
// deletion. The number comes from the shown bill, not from FNumber, which a search may have moved
// without showing anything.
void TPurchaseBrowseWindow::DeleteShownBill()
{
    if (FPeriod != g_sCurPeriod) {
        mv::showError(OutsidePeriodMessage(), QStringLiteral("删除失败"));
        return;
    }
    const QString number = ShownNumber();
    // Nothing shown (the last bill of the range is gone): nothing to delete.
    if (number.isEmpty())
        return;
    const QString maker = DeleteByMakerOnly() ? g_sOperatorCode : QString();
    // An empty refusal means the deletion may go ahead. The operator's code is passed only by
    // windows where the maker alone may delete.
    if (const QString refusal = PurchaseDeleteRefusal(MainConnection(), m_kind, number, FStamp, maker); !refusal.isEmpty()) {
        mv::showInfo(refusal);
        return;
    }
    if (mv::messageBox(QStringLiteral("是否确认删除该单据?"), QStringLiteral("删除单据"), mv::MB_YESNO | mv::MB_DEFBUTTON2,
                       mv::MB_ICONQUESTION)
        != mv::IDYES)
        return;
    // Stamp and maker are passed again, since time has gone by while the question was open.
    const TServiceResult r = DeletePurchaseBill(MainConnection(), m_kind, number, FStamp, maker);
    if (!r.ok()) {
        // The bill stays shown, and the user learns why.
        if (r.status == TServiceResult::Refused || !r.stepMessage.isEmpty())
            mv::showInfo(r.stepMessage.isEmpty() ? r.message : r.stepMessage);
        else
            mv::showError(r.message);
        return;
    }
    // The deleted number still serves as the starting point for finding its successor. With bills
    // 1, 2 and 3, deleting 2 shows 3; deleting 3 finds no next one and falls back to the last, 2.
    QString shown = FindNextPurchaseBill(MainConnection(), m_kind, FPeriod, number, FDateFrom, FDateTo, FFilter);
    if (shown.isEmpty())
        shown = FindLastPurchaseBill(MainConnection(), m_kind, FPeriod, FDateFrom, FDateTo, FFilter);
    if (shown.isEmpty()) {
        // Lines, number and screen are emptied together, so that a further deletion finds no shown
        // number and stops.
        FLines.Clear();
        FNumber.clear();
        ClearShown();
        mv::showInfo(NothingLeftMessage());
        return;
    }
    FNumber = shown;
    LoadBill(FPeriod, FNumber, FFilter, FDateTo, FDateFrom);
}

QString TPurchaseBrowseWindow::OutsidePeriodMessage() const
{
    return m_kind == pkIndent ? QStringLiteral("正在删除的采购订单不在当前期内，不能对其进行删除操作！")
                              : QStringLiteral("正在删除的进货发票不在当前期内，不能对其进行删除操作！");
}

QString TPurchaseBrowseWindow::NothingLeftMessage() const
{
    return QStringLiteral("当前查询期内已经没有记录！");
}

// Cancelling the dialog changes nothing. Once it is confirmed, FPeriod moves only when a period of
// the range holds the number.
void TPurchaseBrowseWindow::FindBillByNumber()
{
    TBillSearchInput input;
    if (!AskBillSearch(this, FNumber, FDateFrom, FDateTo, &input))
        return;
    // The new range and number are the browse position whatever is found.
    FDateFrom = input.begin;
    FDateTo = input.end;
    FNumber = input.number;
    const QString periods = GetPeriodsInDateRange(MainConnection(), FDateFrom, FDateTo);
    if (periods.isEmpty()) {
        mv::showInfo(QStringLiteral("查询失败！没有符合条件的记录"));
        return;
    }
    // The periods come as one text separated by semicolons and are tried in that order; the search
    // ends at the first hit, even if a later period has the same number.
    for (const QString &period : periods.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (PurchaseBillNumberExists(MainConnection(), m_kind, period, FNumber)) {
            FPeriod = period;
            LoadBill(FPeriod, FNumber, FFilter, FDateTo, FDateFrom);
            if (QWidget *w = FocusAfterFind())
                w->setFocus();
            return;
        }
    }
    mv::showInfo(QStringLiteral("当前查询业务期内没有符合条件的记录！"));
}

// The callback tells the batch run whether the number was printed. PrintShown prints what the
// window shows, so each bill has to be loaded first.
void TPurchaseBrowseWindow::BatchPrint()
{
    RunBillBatchPrint(this, Timer1, PurchaseKindInfo(m_kind).suffix, [this](const QString &number) {
        // A number the load refuses (outside the store-room filter) is passed over rather
        // than printing the bill shown before it again.
        if (!LoadBill(g_sCurPeriod, number, FFilter, QStringLiteral(MV_OPEN_END_DATE), QStringLiteral("00000000")))
            return false;
        PrintShown(true);
        return true;
    });
}

void TPurchaseBrowseWindow::CloseWindow()
{
    CloseWorkWindow(this);
}

bool TPurchaseBrowseWindow::FormKeyDown(QKeyEvent *event)
{
    return RunShortcut(m_keys, event);
}

// Resetting the flag lets the next window of this kind open from the menu as a normal browse; a
// window that did not start as a drill-down leaves it alone.
void TPurchaseBrowseWindow::FormClose()
{
    if (RightCode)
        LogFunctionExit(MainConnection(), *RightCode);
    if (FDrillDown)
        m_drillFlag = false;
}

// Returning true swallows the key, so a shortcut is taken before the watched widget sees it. Keys
// not in the table go on to the base class.
bool TPurchaseBrowseWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (HandleFrameStateChange(watched, event))
        return false;
    if (event->type() == QEvent::KeyPress) {
        bool used = false;
        GuardedCall([&] { used = FormKeyDown(static_cast<QKeyEvent *>(event)); }, this);
        if (used)
            return true;
    }
    return TWorkWindow::eventFilter(watched, event);
}
