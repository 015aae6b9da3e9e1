/*
 * Shows stored bills one at a time on a panel laid out like the printed form, and steps through,
 * finds, deletes and prints them. FormCreate builds the controls, sets period, date range and
 * store filter, and loads the last bill or the single bill of a drill-down. The navigation,
 * search, delete and batch-print handlers pick a number and pass it to LoadBill, which fills head,
 * rows and totals through the kind's virtual methods. BillPeriod and CurrentBillNo say where
 * navigation stands, while ShownPeriod, ShownStamp and the number label belong to the bill on
 * screen, and a delete works from these. Printing takes the head texts from the boxes as they
 * stand.
 */
#include "frm_BillBrowse.h"

#include "AdvGrids.h"
#include "AdvGridsFit.h"
#include "MsgBox.h"
#include "dmd_InputDataModule.h"
#include "frm_MDIMain.h"
#include "frm_ResModule.h"
#include "frm_SearchCondition.h"
#include "fun_BillBatchPrint.h"
#include "fun_BillGrid.h"
#include "fun_FormPieces.h"
#include "fun_BillLines.h"
#include "fun_BillShare.h"
#include "fun_ErrorDisplay.h"
#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "fun_ShortcutKeys.h"
#include "fun_SorrelUnit.h"
#include "var_GlobeUnit.h"
#include "dmd_DataModule.h"

#include <QAction>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QColor kGreen(0, 128, 0);
// A total's label is this much narrower than its column, off the column's right line.
constexpr int kTotalSlack = 2;
// Background of the head box that has the focus; eventFilter sets it back to white when the focus
// leaves.
const QColor kInfoBk(255, 255, 225);

} // namespace

// No controls are built here: buildControls calls ColumnDefs and BoxDefs, which are pure virtual
// until the derived object exists. FormCreate must therefore run on the finished object before any
// other routine touches a control. The window deletes itself on close, so a pointer kept to it
// does not outlive that.
TfrmBillBrowse::TfrmBillBrowse(TBillKind kind, QWidget *parent) : TWorkWindow(parent), m_kind(BrowseKind(kind))
{
    setWindowTitle(m_kind.caption);
    SetKeyHandler([this](QKeyEvent *event) { return FormKeyDown(event); });
    setAttribute(Qt::WA_DeleteOnClose);
}

TfrmBillBrowse::~TfrmBillBrowse() = default;

// Looks up the action that buildControls stored for the button. A null button, or one that is not
// on this bar, has no action and is passed over.
void TfrmBillBrowse::ShowToolButton(QToolButton *button, bool visible)
{
    // A tool bar shows and hides its widgets through their actions.
    if (QAction *action = m_actions.value(button))
        action->setVisible(visible);
}

// Returns the kind's global flag by reference, so FormCreate can both read it and clear it through
// the same call. Any kind not named in the switch shares the profit-and-loss flag.
bool &TfrmBillBrowse::drillFlag() const
{
    switch (m_kind.kind) {
    case bkInStore: return g_bLocateInStore;
    case bkOutStore: return g_bLocateOutStore;
    case bkMove: return g_bLocateMove;
    default: return g_bLocateProfitLoss;
    }
}

// Fills the kind's word into every %1 of the pattern, since arg replaces all places with the same
// number; the message for an empty period in FormCreate uses it twice.
QString TfrmBillBrowse::Say(const QString &pattern) const
{
    return pattern.arg(m_kind.word);
}

// ---------------------------------------------------------------------------------------
// Controls

void TfrmBillBrowse::buildControls()
{
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->setMovable(false);
    // Makes one button, gives it the picture for its caption and remembers its action for
    // ShowToolButton. The action is taken as the last one on the bar, so it must be read right
    // after the button is added. A null handler leaves the click unconnected here; other clicks
    // run inside GuardedCall with this window as parent.
    auto add = [this](const QString &caption, const char *name, const QString &hint, void (TfrmBillBrowse::*handler)()) {
        QToolButton *button = AddToolBarButton(ToolBar, caption, QString::fromLatin1(name), hint);
        button->setIcon(ToolPicture(caption));
        m_actions.insert(button, ToolBar->actions().constLast());
        if (handler)
            connect(button, &QToolButton::clicked, this, [this, handler] { GuardedCall([this, handler] { (this->*handler)(); }, this); });
        return button;
    };
    btnFirst = add(QStringLiteral("首单"), "btnFirst", QStringLiteral("Home"), &TfrmBillBrowse::btnFirstClick);
    btnFront = add(QStringLiteral("前单"), "btnFront", QStringLiteral("PageUp"), &TfrmBillBrowse::btnFrontClick);
    btnNext = add(QStringLiteral("后单"), "btnNext", QStringLiteral("PageDown"), &TfrmBillBrowse::btnNextClick);
    btnEnd = add(QStringLiteral("末单"), "btnEnd", QStringLiteral("End"), &TfrmBillBrowse::btnEndClick);
    btnBillNo = add(QStringLiteral("单号"), "btnBillNo", QStringLiteral("Ctrl+Q"), &TfrmBillBrowse::btnBillNoClick);
    btnDeleteBill = add(QStringLiteral("删单"), "btnDeleteBill", QStringLiteral("Ctrl+D"), &TfrmBillBrowse::btnDeleteBillClick);
    btnConfirm = add(QStringLiteral("审核"), "btnConfirm", QString(), nullptr);
    btnPreview = add(QStringLiteral("预览"), "btnPreview", QStringLiteral("Ctrl+W"), &TfrmBillBrowse::btnPreviewClick);
    btnPrint = add(QStringLiteral("打印"), "btnPrint", QStringLiteral("Ctrl+P"), &TfrmBillBrowse::btnPrintClick);
    // The object name of this button, like that of the close button below, depends on the kind, so
    // a lookup by name has to allow for both forms.
    ToolButton1 = add(QStringLiteral("连打"), m_kind.kind == bkInStore ? "ToolButton2" : "ToolButton1", QString(),
                      &TfrmBillBrowse::ToolButton1Click);
    btnNoTax = add(QStringLiteral("无税"), "btnNoTax", QStringLiteral("Ctrl+R"), nullptr);
    btnYesTax = add(QStringLiteral("含税"), "btnYesTax", QStringLiteral("Ctrl+T"), nullptr);
    btnClose = add(QStringLiteral("退出"), m_kind.kind == bkOutStore ? "btnclose" : "btnClose", QStringLiteral("Ctrl+X"),
                   &TfrmBillBrowse::btnCloseClick);
    // These three start hidden and without a click handler from this class; a kind that uses them
    // has to show them through ShowToolButton.
    for (QToolButton *b : {btnConfirm, btnNoTax, btnYesTax})
        ShowToolButton(b, false);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("pnlBill"));
    m_panel->setAutoFillBackground(true);
    QPalette white = m_panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_panel->setPalette(white);

    labTitle = FormLabel(m_kind.titleLabel, m_panel, 22, true);
    labTitle->setObjectName(QStringLiteral("labTitle"));
    // The labels start empty and carry their member's name as object name; layoutControls builds
    // the names of the date units from it.
    auto named = [this](const char *name, int size = 12, bool bold = false) {
        QLabel *l = FormLabel(QString(), m_panel, size, bold);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    labDjh = named("labDjh", 14, true);
    labnian = named("labnian");
    labyue = named("labyue");
    labri = named("labri");
    labzdr = named("labzdr");
    labslhj = named("labslhj");
    labjehj = named("labjehj");
    labsjsum = named("labsjsum");
    labjshjsmallsum = named("labjshjsmallsum");
    labjshjbigsum = named("labjshjbigsum");
    Labqrbz = named("Labqrbz", 12, true);
    QPalette green = Labqrbz->palette();
    green.setColor(QPalette::WindowText, kGreen);
    Labqrbz->setPalette(green);
    Labqrbz->setVisible(false);
    for (QLabel *l : {labslhj, labjehj, labsjsum, labjshjsmallsum})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_amountCaption = FormLabel(QStringLiteral("合      计"), m_panel);
    m_smallCaption = FormLabel(QStringLiteral("￥："), m_panel);
    m_bigCaption = FormLabel(QStringLiteral("价税合计(大写)"), m_panel);
    m_makerCaption = FormLabel(QStringLiteral("制单人："), m_panel);
    // Tax and the tax-inclusive total exist for in-store bills alone. The labels are still created
    // for the other kinds, so ClearBill can clear them without asking for the kind.
    if (m_kind.kind != bkInStore)
        for (QLabel *l : {labsjsum, labjshjsmallsum, labjshjbigsum, m_smallCaption, m_bigCaption})
            l->setVisible(false);

    // m_boxDefs, m_boxOrder and m_boxLabels run in parallel: index i means the same box in all
    // three, and layoutControls relies on that. Add or leave out a box in all of them together.
    m_boxDefs = BoxDefs();
    for (const TBoxDef &d : m_boxDefs) {
        QLabel *label = FormLabel(d.label, m_panel);
        auto *edit = new QLineEdit(m_panel);
        edit->setObjectName(d.name);
        edit->setFrame(false);
        // Only the in-store window lets its head boxes be typed in (what is typed is
        // printed, never stored), except its department; the others keep theirs read-only
        // but the out-store project.
        const bool editable = m_kind.kind == bkInStore ? d.name != QLatin1String("edtbm") : d.name == QLatin1String("edtssxm");
        edit->setReadOnly(!editable);
        if (d.name == QLatin1String("edtbz"))
            edit->setMaxLength(200);
        m_boxes.insert(d.name, edit);
        m_boxOrder.append(d.name);
        m_boxLabels.append(label);
    }

    sgdinput = new TAdvStringGrid(m_panel);
    sgdinput->setObjectName(QStringLiteral("sgdinput"));
    sgdinput->SetFixedCols(0);
    sgdinput->SetFixedRows(1);
    sgdinput->SetBorderStyle(TAdvCustomGrid::bsNone);
    sgdinput->SetTitle3D(false);
    sgdinput->SetTitleColor(Qt::white);
    sgdinput->SetFixedColor(Qt::white);
    sgdinput->SetLineColor(kGreen);
    sgdinput->SetScrollBars(TAdvCustomGrid::ssNone);
    sgdinput->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine);
    // The columns are built from the kind's list alone, so column index c is position c in
    // ColumnDefs. GridRow, totalsColumns, PositionColumn and BatchColumn all count by that order,
    // from 0.
    sgdinput->Columns()->Clear();
    const QList<TColumnDef> columns = ColumnDefs();
    for (const TColumnDef &c : columns) {
        TColumn *column = sgdinput->Columns()->Add();
        column->Title()->SetCaption(c.title);
        column->SetAlignment(c.align);
        column->SetReadOnly(true);
    }
    sgdinput->SetColCount(int(columns.size()));
    for (int i = 0; i < int(columns.size()); ++i)
        sgdinput->SetColWidths(i, columns[i].width);
    sgdinput->SetRowCount(kBillGridRows);
    sgdinput->SetDefaultRowHeight(20);
    sgdinput->SetRowHeights(0, 18);
    // A column widened for a figure widens the paper form: everything is laid out anew.
    sgdinput->OnFigureWidened = [this](QObject *, int, int) { layoutControls(); };

    // Six green rules: 0 under the title, 1 above the head boxes, 2 and 3 above and below the
    // grid, 4 under the totals, 5 under the tax-inclusive row. layoutControls addresses them by
    // these indexes.
    for (int i = 0; i < 6; ++i)
        m_frame.append(GreenRule(m_panel));

    // Ticks once a second when running, but is not started here; ToolButton1Click hands it to the
    // batch print, and FormClose stops it.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(m_panel, 1);
}

void TfrmBillBrowse::layoutControls()
{
    // Works from top to bottom, each part placed from the y the part before it reached. It runs
    // again whenever the grid reports a widened column, so it must only move things or create what
    // is not there yet. Hidden columns add nothing to the width.
    int gridWidth = 0;
    for (int c = 0; c < sgdinput->ColCount(); ++c)
        if (sgdinput->Columns()->GetColumn(c)->Visible())
            gridWidth += sgdinput->ColWidths(c) + sgdinput->GridLineWidth();
    // The title row and six line rows, each with its grid line, and the grid's own edge.
    int gridHeight = 2;
    // Counts the fixed kBillGridRows and not the grid's present RowCount, so a long bill scrolls
    // within the same height and the form does not grow.
    for (int r = 0; r < kBillGridRows; ++r)
        gridHeight += sgdinput->RowHeights(r) + sgdinput->GridLineWidth();
    const int left = 16;
    const int right = left + gridWidth + 1;
    labTitle->adjustSize();
    labTitle->move(left + (gridWidth - labTitle->width()) / 2, 8);
    m_frame[0]->setGeometry(labTitle->x(), labTitle->y() + labTitle->height() + 2, labTitle->width(), 2);
    int y = labTitle->y() + labTitle->height() + 10;
    // Found by name first and created on the first pass only; without the lookup each new layout
    // would stack another label on the old one. The date units below work the same way.
    QLabel *no = findChild<QLabel *>(QStringLiteral("labNo"));
    if (!no) {
        no = FormLabel(QStringLiteral("№："), m_panel, 14, true);
        no->setObjectName(QStringLiteral("labNo"));
    }
    // Caption and number share the last 150 pixels before the right edge: with a caption 40 wide,
    // the number gets the remaining 110.
    no->move(right - 150, y);
    labDjh->setGeometry(right - 150 + no->width(), y, 150 - no->width(), 20);
    // The date: year, month and day each after its value.
    int x = left + (gridWidth - 150) / 2;
    for (auto [value, unit] : {std::pair{labnian, "年"}, std::pair{labyue, "月"}, std::pair{labri, "日"}}) {
        value->setGeometry(x, y, value == labnian ? 36 : 20, 20);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        const QString name = QStringLiteral("unit_") + value->objectName();
        QLabel *u = m_panel->findChild<QLabel *>(name);
        if (!u) {
            u = FormLabel(QString::fromUtf8(unit), m_panel);
            u->setObjectName(name);
        }
        u->move(value->x() + value->width() + 2, y + 3);
        x = u->x() + u->width() + 6;
    }
    y += 28;
    // Head boxes two to a row (a wide one takes its row), framed by green lines.
    const int top = y;
    // column is 0 when the next narrow box goes left and 1 when it goes right; y moves on by 26
    // only when a row is full. For a narrow, a wide and a narrow box the rows start at top, top +
    // 26 and top + 52, and the grid follows at top + 78.
    const int half = gridWidth / 2;
    int column = 0;
    for (int i = 0; i < m_boxOrder.size(); ++i) {
        QLineEdit *edit = m_boxes.value(m_boxOrder[i]);
        QLabel *label = m_boxLabels[i];
        const bool wide = m_boxDefs[i].wide;
        // A wide box cannot share a row, so a row with only its left half filled is closed first;
        // otherwise the wide box would lie over the narrow one.
        if (wide && column == 1) {
            column = 0;
            y += 26;
        }
        const int bx = left + (column == 1 ? half : 0) + 4;
        const int width = wide ? gridWidth - 8 : half - 8;
        label->move(bx, y + 4);
        edit->setGeometry(bx + label->width() + 4, y + 1, width - label->width() - 4, 22);
        if (wide || column == 1) {
            column = 0;
            y += 26;
        } else {
            column = 1;
        }
    }
    // A last row with one narrow box has not moved y yet; without this step the grid would cover
    // that box.
    if (column == 1)
        y += 26;
    m_frame[1]->setGeometry(left, top - 2, gridWidth + 2, 1);
    sgdinput->setGeometry(left + 1, y, gridWidth, gridHeight);
    m_frame[2]->setGeometry(left, y - 1, gridWidth + 2, 1);
    const int gridBottom = y + gridHeight;
    m_frame[3]->setGeometry(left, gridBottom, gridWidth + 2, 1);
    // Totals under the quantity and amount columns.
    const int totals = gridBottom + 2;
    m_amountCaption->move(left + 8, totals + 3);
    // Left edge of a column on the panel, skipping hidden columns. With widths 60, 80 (hidden) and
    // 100 and a grid line of 1, column 2 starts at left + 1 + 61.
    auto colLeft = [&](int c) {
        int at = left + 1;
        for (int i = 0; i < c; ++i)
            if (sgdinput->Columns()->GetColumn(i)->Visible())
                at += sgdinput->ColWidths(i) + sgdinput->GridLineWidth();
        return at;
    };
    for (const auto &[column, label] : totalsColumns())
        label->setGeometry(colLeft(column), totals, sgdinput->ColWidths(column) - kTotalSlack, 20);
    m_frame[4]->setGeometry(left, totals + 22, gridWidth + 2, 1);
    int bottom = totals + 24;
    // In-store bills get one more row for the tax-inclusive total, in words on the left and in
    // figures on the right. The 26 pixels it adds push the maker line down and make the window
    // taller.
    if (m_kind.kind == bkInStore) {
        m_bigCaption->move(left + 8, bottom + 4);
        labjshjbigsum->setGeometry(m_bigCaption->x() + m_bigCaption->width() + 6, bottom + 1, 300, 20);
        m_smallCaption->move(right - 190, bottom + 4);
        labjshjsmallsum->setGeometry(right - 190 + m_smallCaption->width(), bottom + 1, 180 - m_smallCaption->width(), 20);
        m_frame[5]->setGeometry(left, bottom + 24, gridWidth + 2, 1);
        bottom += 26;
    } else {
        m_frame[5]->setVisible(false);
    }
    Labqrbz->setGeometry(left + 4, bottom + 6, 220, 20);
    m_makerCaption->move(right - 190, bottom + 9);
    labzdr->setGeometry(m_makerCaption->x() + m_makerCaption->width() + 2, bottom + 6, 120, 20);
    // Raised so that the grid and labels placed along these lines do not cover them.
    for (QFrame *f : {m_frame[1], m_frame[2], m_frame[3], m_frame[4]})
        f->raise();
    // Laid out like the printed form: the window keeps its size.
    setFixedSize(right + 16, bottom + 34 + ToolBar->sizeHint().height());
}

QList<QPair<int, QLabel *>> TfrmBillBrowse::totalsColumns() const
{
    // Grid columns of the quantity and amount totals, counted from 0: 5 and 7 for in-store and
    // out-store, 4 and 6 for move, 6 and 8 for profit and loss; in-store adds its tax in 9. They
    // must follow any change to the order of the kind's ColumnDefs.
    const int qty = m_kind.kind == bkInStore ? 5 : m_kind.kind == bkOutStore ? 5 : m_kind.kind == bkMove ? 4 : 6;
    const int amount = m_kind.kind == bkInStore ? 7 : m_kind.kind == bkOutStore ? 7 : m_kind.kind == bkMove ? 6 : 8;
    QList<QPair<int, QLabel *>> totals{{qty, labslhj}, {amount, labjehj}};
    if (m_kind.kind == bkInStore)
        totals.append({9, labsjsum});
    return totals;
}

void TfrmBillBrowse::FitTotals()
{
    // Passes the same slack that layoutControls takes off the label width, so a column judged wide
    // enough here also holds its total there. Call it after the total labels have their texts.
    WidenColumnsToTotals(sgdinput, totalsColumns(), kTotalSlack);
}

void TfrmBillBrowse::sizeRows(int lines)
{
    // Must be read before SetRowCount, because the allowance depends on the old and the new row
    // count together. The result is added to the last column's present width, so a wrong old count
    // would make the column drift from bill to bill.
    const int before = sgdinput->RowCount();
    const int after = GridRowsForLines(lines);
    const int last = sgdinput->ColCount() - 1;
    // From eight rows on the grid scrolls, inside the width its last column gives up.
    sgdinput->SetScrollBars(after > kBillGridRows ? TAdvCustomGrid::ssVertical : TAdvCustomGrid::ssNone);
    sgdinput->SetRowCount(after);
    sgdinput->SetColWidths(last, sgdinput->ColWidths(last) + ScrollBarAllowance(before, after, g_iScrollBarWidth));
}

// ---------------------------------------------------------------------------------------
// Creation and closing

void TfrmBillBrowse::FormCreate()
{
    // Everything below, and every handler, needs the controls, so they are built first. The
    // virtual calls inside reach the kind's own lists because the object is complete by now.
    buildControls();
    m_data = new TDMinput(this, MainConnection());
    // The position column goes first (its width to the name and the size), then the batch.
    if (!g_bUsePosition && PositionColumn() >= 0)
        HideGridColumn(sgdinput, PositionColumn(), 0, 1);
    // A kind without a batch column answers -1, which must not reach HideGridColumn as an index.
    if (!g_bBatch && BatchColumn() >= 0)
        HideGridColumn(sgdinput, BatchColumn(), 0, 1);
    // Comes after the columns are hidden, so the form's width is that of the visible ones; the
    // centring below in turn needs the final window size.
    layoutControls();
    // Centres the window in the client area, with halves rounded away from zero: a client width of
    // 1000 and a window of 701 give 149.5, so x is 150.
    move(int(std::lround((g_iClientWidth - width()) / 2.0)), int(std::lround((g_iClientHeight - height()) / 2.0)));

    DrillDown = drillFlag();
    if (DrillDown) {
        // The flag is read once: a menu opening while this window is open opens normally.
        drillFlag() = false;
        for (QToolButton *b : {btnFirst, btnFront, btnNext, btnEnd, btnBillNo, btnDeleteBill, btnConfirm, ToolButton1, btnNoTax, btnYesTax})
            ShowToolButton(b, false);
        // The drill-down takes its period and number from the globals its opener set. It returns
        // before the date range and store filter are filled, as it shows one fixed bill and needs
        // no search.
        BillPeriod = g_sLocatePeriod;
        CurrentBillNo = g_sLocateBillNo;
        LoadBill(BillPeriod, CurrentBillNo);
        return;
    }
    // The range runs from the period's earliest bill date to today by GetCurrentDateTime, both as
    // yyyymmdd text. Range and store filter must be set before FindLastBill, which searches within
    // them, as the navigation buttons do later.
    BillPeriod = g_sCurPeriod;
    DateBegin = GetEarliestBillDate(MainConnection(), BillPeriod, m_kind.dateColumn, m_kind.suffix);
    DateEnd = GetCurrentDateTime(MainConnection()).toString(QStringLiteral("yyyyMMdd"));
    StoreFilter = GetOperatorStoreRoom(MainConnection(), g_sOperatorCode);
    const QString number = ::FindLastBill(MainConnection(), m_kind.kind, BillPeriod, DateBegin, DateEnd, StoreFilter);
    if (!number.isEmpty()) {
        CurrentBillNo = number;
        LoadBill(BillPeriod, number);
    } else {
        // The window stays open with an empty form, and the search by number can still bring up a
        // bill of another period.
        mv::showInfo(Say(QStringLiteral("本期中没有%1!\n如需查询，请查询其它期的%1")), QStringLiteral("提示"), this);
        ClearBill();
    }
}

void TfrmBillBrowse::FormClose()
{
    // Stopped first so that no further tick comes while the window closes. Needs the timer that
    // FormCreate made.
    Timer1->stop();
    // A drill-down window was opened without an entry in the operation log, so it closes
    // none (it would stamp the exit of the menu window's entry).
    if (!DrillDown)
        LogFunctionExit(MainConnection(), RightCode ? *RightCode : GetRightCodeByName(MainConnection(), windowTitle()));
    if (DrillDown)
        drillFlag() = false;
}

// ---------------------------------------------------------------------------------------
// Loading and showing

bool TfrmBillBrowse::LoadBill(const QString &period, const QString &number)
{
    // The kind's lines are replaced before anything on screen changes. On failure the method
    // leaves at once, and ShownPeriod and ShownStamp still describe the bill on screen. It does
    // not set CurrentBillNo: callers do that after a true result.
    QByteArray stamp;
    if (!LoadLines(period, number, &stamp))
        return false;
    const int lines = LineCount();
    // The grid gets its new row count before ClearBill and the cell loop, so that both cover all
    // the rows of this bill.
    sizeRows(lines);
    // Row colours survive a change of text, so they go back to white before AfterLoad, where a
    // kind puts its marks.
    for (int r = 1; r < sgdinput->RowCount(); ++r)
        sgdinput->SetRowColor(r, Qt::white);
    // Has to come before ShowHead, since it would wipe the boxes that ShowHead fills.
    ClearBill();
    const QString date = ShowHead();
    // Cuts the yyyymmdd text by position: 20240315 gives 2024, 03 and 15.
    labnian->setText(date.mid(0, 4));
    labyue->setText(date.mid(4, 2));
    labri->setText(date.mid(6, 2));
    labDjh->setText(number);
    // Line i goes to grid row i + 1, because row 0 holds the column titles.
    for (int i = 0; i < lines; ++i) {
        const QStringList cells = GridRow(i);
        for (int c = 0; c < cells.size(); ++c)
            sgdinput->SetCells(c, i + 1, cells[c]);
    }
    // Totals follow the cells because SumGridColumn adds up what the grid shows, and FitTotals
    // follows the totals because it measures their texts.
    AfterLoad();
    ShowTotals();
    FitTotals();
    // Recorded only once the bill is fully shown; a delete hands both back, so they must belong to
    // the number in labDjh.
    ShownPeriod = period;
    ShownStamp = stamp;
    return true;
}

void TfrmBillBrowse::ClearBill()
{
    // Empties the screen from row 1 on, keeping the titles. The kind's loaded lines, ShownPeriod,
    // ShownStamp and CurrentBillNo are untouched, which is why btnDeleteBillClick resets lines and
    // stamp separately.
    for (int r = 1; r < sgdinput->RowCount(); ++r)
        for (int c = 0; c < sgdinput->ColCount(); ++c)
            sgdinput->SetCells(c, r, QString());
    for (QLineEdit *edit : std::as_const(m_boxes))
        edit->clear();
    for (QLabel *l : {labDjh, labnian, labyue, labri, labzdr, labslhj, labjehj, labsjsum, labjshjsmallsum, labjshjbigsum})
        l->clear();
    // A confirmation state belongs to a shown bill; a bill loaded next shows its own.
    Labqrbz->setVisible(false);
    if (btnConfirm)
        ShowToolButton(btnConfirm, false);
}

double TfrmBillBrowse::SumGridColumn(int column) const
{
    double sum = 0;
    for (int r = 1; r < sgdinput->RowCount(); ++r) {
        const QString cell = sgdinput->Cells(column, r);
        if (!cell.isEmpty())
            sum += cell.toDouble();
    }
    return sum;
}

TBillHeadTexts TfrmBillBrowse::HeadTexts() const
{
    // A box the kind does not have yields an empty text, so one routine serves all four kinds.
    auto box = [this](const char *name) {
        QLineEdit *e = Box(QString::fromLatin1(name));
        return e ? e->text() : QString();
    };
    // Takes the first name for which the kind has a box, even if that box is empty; the names in a
    // list are the different kinds' boxes for the same item.
    auto first = [&](std::initializer_list<const char *> names) {
        for (const char *n : names)
            if (Box(QString::fromLatin1(n)))
                return box(n);
        return QString();
    };
    TBillHeadTexts h;
    h.number = labDjh->text();
    h.year = labnian->text();
    h.month = labyue->text();
    h.day = labri->text();
    h.department = first({"edtbm", "edtlybm"});
    h.store = box("edtckmc");
    h.clerk = first({"edtywy", "edtcly"});
    h.type = first({"edtrklx", "edtcklx", "edtsylx"});
    h.project = box("edtssxm");
    h.remark = box("edtbz");
    h.targetStore = box("edtyrck");
    h.sourceStore = box("edtycck");
    h.targetPosition = box("edtyrcw");
    h.sourcePosition = box("edtyccw");
    return h;
}

TStringGrid *TfrmBillBrowse::BuildPrintHead() const
{
    // Puts each item of the kind's PrintHead in its own row of a one-column grid. The grid is
    // created without a parent, so it passes to the caller. The items come from the boxes, so text
    // typed into an in-store head box is printed.
    const QStringList items = PrintHead(HeadTexts());
    auto *grid = new TStringGrid;
    grid->SetColCount(1);
    grid->SetRowCount(int(items.size()));
    for (int r = 0; r < int(items.size()); ++r)
        grid->SetCells(0, r, items[r]);
    return grid;
}

TStringGrid *TfrmBillBrowse::BuildPrintLines() const
{
    const TPrintRows rows = PrintLines();
    auto *grid = new TStringGrid;
    // The width comes from the kind's data and not from the rows, so each row of PrintLines must
    // fit into printLineColumns cells. This grid has no parent either.
    grid->SetColCount(m_kind.printLineColumns);
    grid->SetRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < int(rows[r].size()); ++c)
            grid->SetCells(c, r, rows[r][c]);
    return grid;
}

// ---------------------------------------------------------------------------------------
// Navigation and search

void TfrmBillBrowse::btnFirstClick()
{
    // Searches BillPeriod within the date range and store filter. As in the other three navigation
    // handlers, CurrentBillNo moves only after the load succeeded, so a bill that can no longer be
    // loaded does not shift the position.
    const QString first = ::FindFirstBill(MainConnection(), m_kind.kind, BillPeriod, DateBegin, DateEnd, StoreFilter);
    if (first == CurrentBillNo)
        mv::showInfo(Say(QStringLiteral("已是首号%1!")), QStringLiteral("提示"), this);
    else if (first.isEmpty())
        mv::showInfo(Say(QStringLiteral("没有%1!")), QStringLiteral("提示"), this);
    else if (LoadBill(BillPeriod, first))
        CurrentBillNo = first;
}

void TfrmBillBrowse::btnFrontClick()
{
    // Steps from CurrentBillNo, not from the number label; an empty answer means there is no
    // earlier bill within the range and filter.
    const QString prior = ::FindPriorBill(MainConnection(), m_kind.kind, BillPeriod, CurrentBillNo, DateBegin, DateEnd, StoreFilter);
    if (prior.isEmpty())
        mv::showInfo(Say(QStringLiteral("已是最首号%1!")), QStringLiteral("提示"), this);
    else if (LoadBill(BillPeriod, prior))
        CurrentBillNo = prior;
}

void TfrmBillBrowse::btnNextClick()
{
    const QString next = ::FindNextBill(MainConnection(), m_kind.kind, BillPeriod, CurrentBillNo, DateBegin, DateEnd, StoreFilter);
    if (next.isEmpty())
        mv::showInfo(Say(QStringLiteral("已是最末号%1!")), QStringLiteral("提示"), this);
    else if (LoadBill(BillPeriod, next))
        CurrentBillNo = next;
}

void TfrmBillBrowse::btnEndClick()
{
    const QString last = ::FindLastBill(MainConnection(), m_kind.kind, BillPeriod, DateBegin, DateEnd, StoreFilter);
    if (last == CurrentBillNo)
        mv::showInfo(Say(QStringLiteral("已是最末号%1!")), QStringLiteral("提示"), this);
    else if (last.isEmpty())
        mv::showInfo(Say(QStringLiteral("没有%1!")), QStringLiteral("提示"), this);
    else if (LoadBill(BillPeriod, last))
        CurrentBillNo = last;
}

void TfrmBillBrowse::btnBillNoClick()
{
    TBillSearchInput input;
    if (!AskBillSearch(this, labDjh->text(), DateBegin, DateEnd, &input))
        return;
    // The entered range is kept for navigation too, whether or not the number is then found;
    // cancelling the dialog leaves the old range in place.
    DateBegin = input.begin;
    DateEnd = input.end;
    if (!m_boxOrder.isEmpty())
        Box(m_boxOrder.first())->setFocus();
    FindBillInDateRange(input.begin, input.end, input.number);
}

void TfrmBillBrowse::FindBillInDateRange(const QString &begin, const QString &end, const QString &number)
{
    // The bill may lie in another period than the one being browsed, so the result carries its
    // period. Navigation switches to that period only after the bill has loaded.
    const TBillSearchResult r = ::FindBillInDateRange(MainConnection(), {m_kind.suffix, m_kind.dateColumn}, begin, end, number);
    if (r.found) {
        if (LoadBill(r.period, number)) {
            BillPeriod = r.period;
            CurrentBillNo = number;
        }
        return;
    }
    // The result's caption decides the icon: an error caption gets the error icon, any other the
    // information icon. An empty message means nothing is shown.
    if (!r.message.isEmpty())
        mv::messageBox(r.message, r.caption, mv::MB_OK, r.caption == QStringLiteral("错误") ? mv::MB_ICONERROR : mv::MB_ICONINFORMATION,
                       this);
}

// ---------------------------------------------------------------------------------------
// Delete

void TfrmBillBrowse::btnDeleteBillClick()
{
    // Deletes the bill on screen, so the number comes from the label and not from CurrentBillNo.
    // After ClearBill the label is empty and nothing happens.
    const QString number = labDjh->text();
    if (number.isEmpty())
        return;
    // Asked before the question, so the user is not made to confirm a delete that would be
    // refused. The stamp stands for the rows as they were loaded.
    const QString refusal = BillDeleteRefusal(MainConnection(), m_kind.kind, ShownPeriod, number, g_sOperatorCode, ShownStamp);
    if (!refusal.isEmpty()) {
        mv::showInfo(refusal, QStringLiteral("提示"), this);
        return;
    }
    // The second button, No, is the default, so pressing Enter by habit does not delete.
    if (mv::messageBox(QStringLiteral("确认要删除第 ") + number + QStringLiteral(" 号") + m_kind.word + QStringLiteral("吗?"),
                       QStringLiteral("询问"), mv::MB_YESNO | mv::MB_DEFBUTTON2, mv::MB_ICONQUESTION, this)
        != mv::IDYES)
        return;
    // The question can stay open for a while and the data may change meanwhile, so this call hands
    // over the stamp again and its result is checked on its own.
    const TServiceResult deleted = DeleteBill();
    if (!deleted.ok()) {
        // Another desktop's delete, or a database that cannot be written, says what it was.
        mv::messageBox(deleted.message, QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONERROR, this);
        return;
    }
    const QString last = ::FindLastBill(MainConnection(), m_kind.kind, BillPeriod, DateBegin, DateEnd, StoreFilter);
    CurrentBillNo = last;
    // An empty number never reaches LoadBill here; either way of failing ends with an empty form.
    if (last.isEmpty() || !LoadBill(BillPeriod, last)) {
        // Nothing left to show: a load of no number empties the lines, print finds none.
        LoadLines(ShownPeriod, QString());
        ShownStamp.clear();
        ClearBill();
    }
}

TServiceResult TfrmBillBrowse::DeleteBill()
{
    return DeleteBrowsedBill(MainConnection(), m_kind.kind, ShownPeriod, labDjh->text(), g_sOperatorCode, ShownStamp);
}

// ---------------------------------------------------------------------------------------
// Printing

void TfrmBillBrowse::printShown(bool toPrinter)
{
    // Counts the kind's loaded lines, not grid rows, since the grid keeps its empty rows. After a
    // LoadBill that failed the lines are empty, so nothing is printed even though the former bill
    // still stands on screen.
    if (LineCount() == 0) {
        mv::showInfo(toPrinter ? QStringLiteral("没有数据，无法打印！") : QStringLiteral("没有数据，无法预览！"), QStringLiteral("提示"),
                     this);
        return;
    }
    TStringGrid *lines = BuildPrintLines();
    TStringGrid *head = BuildPrintHead();
    PrintBill(toPrinter, head, lines, m_kind.word);
}

void TfrmBillBrowse::btnPreviewClick()
{
    printShown(false);
}

void TfrmBillBrowse::btnPrintClick()
{
    printShown(true);
}

void TfrmBillBrowse::ToolButton1Click()
{
    // The callback loads and shows each number before printing it, because both print grids are
    // built from the bill shown. It reads the current period, g_sCurPeriod, whatever period is
    // being browsed, and answers false without printing when the number does not load.
    RunBillBatchPrint(this, Timer1, m_kind.suffix, [this](const QString &number) {
        if (!LoadBill(g_sCurPeriod, number))
            return false;
        PrintBill(true, BuildPrintHead(), BuildPrintLines(), m_kind.word);
        return true;
    });
}

void TfrmBillBrowse::Timer1Timer()
{
    PressBillPrintConfirm();
}

void TfrmBillBrowse::btnCloseClick()
{
    CloseWorkWindow(this);
}

// ---------------------------------------------------------------------------------------
// Keys and the look of the boxes

bool TfrmBillBrowse::FormKeyDown(QKeyEvent *event)
{
    // Each row gives a key, whether Ctrl goes with it, and the button it stands for. The hints in
    // buildControls show the same keys to the user, so change both together.
    TShortcutTable keys = {{Qt::Key_Escape, false, btnClose},  {Qt::Key_Home, false, btnFirst}, {Qt::Key_PageUp, false, btnFront},
                           {Qt::Key_PageDown, false, btnNext}, {Qt::Key_End, false, btnEnd},    {Qt::Key_Q, true, btnBillNo},
                           {Qt::Key_D, true, btnDeleteBill},   {Qt::Key_W, true, btnPreview},   {Qt::Key_P, true, btnPrint},
                           {Qt::Key_X, true, btnClose}};
    // The kinds' own keys are all Ctrl combinations; the true added here says so.
    for (const auto &k : CtrlKeys())
        keys.append({k.first, true, k.second});
    return RunShortcut(keys, event);
}

bool TfrmBillBrowse::eventFilter(QObject *watched, QEvent *event)
{
    if (HandleFrameStateChange(watched, event))
        return false;
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        // key() gives an empty name for an edit that is not a head box, so other line edits in the
        // window keep their own look.
        if (auto *edit = qobject_cast<QLineEdit *>(watched); edit && m_boxes.key(edit).size() > 0) {
            QPalette p = edit->palette();
            p.setColor(QPalette::Base, event->type() == QEvent::FocusIn ? kInfoBk : QColor(Qt::white));
            edit->setPalette(p);
            // Puts the cursor behind the text without its outer blanks: for "ab" followed by two
            // spaces it stands at 2.
            if (event->type() == QEvent::FocusIn)
                edit->setCursorPosition(int(edit->text().trimmed().size()));
        }
        // False lets the box still handle its own focus event; only the colour and the cursor are
        // changed here.
        return false;
    }
    return TWorkWindow::eventFilter(watched, event);
}
