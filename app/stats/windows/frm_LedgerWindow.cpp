/*
 * Frames a ledger's result: the constructor builds the tool bar, the title, the header and an
 * empty grid from the widths it is given, and a derived class adds its own labels, query and
 * printing. A query can run through BuildWithWaitBox, which hands the build a base for its work
 * tables and reports a failed statement as false; ShowGrid then lays out the finished grid. Keys
 * is filled and emptied together with the grid, so the two describe the same rows. Shortcut keys
 * come in through the event filter and end at the tool bar buttons.
 */
#include "frm_LedgerWindow.h"

#include "AdvGrids.h"
#include "AdvGridsFit.h"
#include "MsgBox.h"
#include "frm_ResModule.h"
#include "frm_StatResult.h"
#include "fun_ErrorDisplay.h"
#include "fun_SQLPublic.h"
#include "fun_SearchPublic.h"
#include "fun_ShortcutKeys.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TfrmLedgerWindow::TfrmLedgerWindow(const QString &caption, const QString &title, const QList<int> &widths, const QList<int> &rightAligned,
                                   int rowHeight, QWidget *parent)
    : TWorkWindow(parent), m_caption(caption)
{
    // Closing deletes the window, so a pointer kept elsewhere has to notice that, as a QPointer
    // does.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ToolBar = new QToolBar(this);
    ToolBar->setMovable(false);
    btnSearch = AddToolBarButton(ToolBar, QStringLiteral("查询"), QStringLiteral("btnSearch"), QStringLiteral("Ctrl+Q"));
    ToolBar->addSeparator();
    btnPreview = AddToolBarButton(ToolBar, QStringLiteral("预览"), QStringLiteral("btnPreview"), QStringLiteral("Ctrl+V"));
    btnPrint = AddToolBarButton(ToolBar, QStringLiteral("打印"), QStringLiteral("btnPrint"), QStringLiteral("Ctrl+P"));
    ToolBar->addSeparator();
    // Marks the place for the ledger's own buttons: AddButton inserts in front of this separator,
    // which puts them between the two separators in the order they were added.
    m_exitAction = ToolBar->addSeparator();
    btnExit = AddToolBarButton(ToolBar, QStringLiteral("退出"), QStringLiteral("btnExit"), QStringLiteral("Ctrl+X"));
    layout->addWidget(ToolBar);

    auto *titleLabel = new QLabel(title, this);
    titleLabel->setAlignment(Qt::AlignCenter);
    QFont f = titleLabel->font();
    f.setPointSize(16);
    f.setBold(true);
    titleLabel->setFont(f);
    layout->addWidget(titleLabel);
    HeaderLayout = new QGridLayout;
    layout->addLayout(HeaderLayout);

    asg = new TAdvStringGrid(this);
    asg->setObjectName(QStringLiteral("asg"));
    asg->SetFixedCols(0);
    asg->SetFixedRows(1);
    asg->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goColSizing | goRangeSelect);
    asg->Columns()->Clear();
    for (int i = 0; i < widths.size(); ++i) {
        TColumn *column = asg->Columns()->Add();
        column->SetAlignment(rightAligned.contains(i) ? Qt::AlignRight : Qt::AlignLeft);
        column->SetReadOnly(true);
    }
    asg->SetColCount(int(widths.size()));
    for (int i = 0; i < widths.size(); ++i)
        asg->SetColWidths(i, widths[i]);
    asg->SetRowCount(2);
    asg->SetDefaultRowHeight(rowHeight);
    asg->SetRowHeights(0, 36);
    layout->addWidget(asg, 1);

    connect(btnSearch, &QToolButton::clicked, this, [this] { GuardedCall([this] { btnSearchClick(); }, this); });
    connect(btnPreview, &QToolButton::clicked, this, [this] { GuardedCall([this] { Print(0); }, this); });
    connect(btnPrint, &QToolButton::clicked, this, [this] { GuardedCall([this] { Print(1); }, this); });
    connect(btnExit, &QToolButton::clicked, this, [this] { close(); });

    PlaceStatWindow(this, caption);
}

TfrmLedgerWindow::~TfrmLedgerWindow() = default;

QToolButton *TfrmLedgerWindow::AddButton(const QString &caption, const char *name)
{
    QToolButton *b = AddToolBarButton(ToolBar, caption, QString::fromLatin1(name), QString());
    // Before the separator that stands before 退出.
    QAction *action = ToolBar->actions().last();
    // The new button's action is expected at the end of the bar, behind 退出; it is taken out and
    // inserted again further left, and the button itself stays the same.
    ToolBar->removeAction(action);
    ToolBar->insertAction(m_exitAction, action);
    return b;
}

// column counts pairs of caption and value: column 1 takes the layout's columns 2 and 3.
QLabel *TfrmLedgerWindow::AddHeaderLabel(int row, int column, const QString &caption, const char *name)
{
    HeaderLayout->addWidget(new QLabel(caption, this), row, column * 2, Qt::AlignRight);
    auto *value = new QLabel(this);
    value->setObjectName(QString::fromLatin1(name));
    HeaderLayout->addWidget(value, row, column * 2 + 1);
    return value;
}

bool TfrmLedgerWindow::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (!(modifiers & Qt::ControlModifier))
        return false;
    const TShortcutTable table = {
        {Qt::Key_Q, true, btnSearch}, {Qt::Key_P, true, btnPrint}, {Qt::Key_V, true, btnPreview}, {Qt::Key_X, true, btnExit}};
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    return RunShortcut(table, &event);
}

// A frame state change is handled but not consumed: false lets the event go on to its object. For
// a key press the result of RunStatWindowKey decides, and the base class filter is not asked.
bool TfrmLedgerWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (HandleFrameStateChange(watched, event))
        return false;
    if (event->type() == QEvent::KeyPress)
        return RunStatWindowKey(this, event, [this](int key, Qt::KeyboardModifiers m) { return FormKeyDown(key, m); });
    return TWorkWindow::eventFilter(watched, event);
}

void TfrmLedgerWindow::ClearGrid()
{
    ClearAdvGrid(asg);
    Keys.clear();
}

void TfrmLedgerWindow::ShowGrid(const stats::TLedgerGrid &grid)
{
    ClearGrid();
    for (int c = 0; c < grid.titles.size() && c < asg->ColCount(); ++c) {
        asg->Columns()->GetColumn(c)->Title()->SetCaption(grid.titles[c]);
        asg->SetCells(c, 0, grid.titles[c]);
    }
    // One row more than the data, for the titles, but at least two: 0 and 1 data rows both give 2,
    // and 5 give 6. An empty ledger thus shows one blank line.
    asg->SetRowCount(std::max(2, int(grid.cells.size()) + 1));
    for (int r = 0; r < grid.cells.size(); ++r)
        for (int c = 0; c < grid.cells[r].size() && c < asg->ColCount(); ++c)
            asg->SetCells(c, r + 1, grid.cells[r][c]);
    // Period lines ("第202612期"), summaries and bill numbers show whole.
    WidenColumnsToTexts(asg);
    Keys = grid.keys;
}

// The right code is looked up by the window's caption, so a changed caption also changes what this
// lookup is asked for.
void TfrmLedgerWindow::FormClose()
{
    LogFunctionExit(MainConnection(), GetRightCodeByName(MainConnection(), m_caption));
}

// The base is made from the operator code and the current time to the second, in the form
// "20260305140709". When a statement fails the assignment does not take place, and rows keeps what
// it held.
bool TfrmLedgerWindow::BuildWithWaitBox(const std::function<stats::TStatRows(const QString &)> &build, stats::TStatRows &rows)
{
    return RunWithWaitBox([&] {
        rows = build(stats::MakeWorkBase(g_sOperatorCode, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"))));
    });
}

bool TfrmLedgerWindow::RunWithWaitBox(const std::function<void()> &work)
{
    auto wait = std::make_unique<TfrmSearchWait>(this);
    wait->show();
    // The work runs in this thread and holds up the event loop, so the box is painted now; a
    // queued paint event would come too late.
    wait->repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = true;
    try {
        work();
    } catch (const mv::DbError &) {
        ok = false;
    }
    // The box and the hourglass go before the result is returned, so a message the caller shows
    // next stands alone under a normal cursor.
    wait.reset();
    QApplication::restoreOverrideCursor();
    return ok;
}
