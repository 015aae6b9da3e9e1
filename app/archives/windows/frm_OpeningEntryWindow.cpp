#include "frm_OpeningEntryWindow.h"

#include "AdvGrids.h"
#include "AdvGridsFit.h"
#include "MsgBox.h"
#include "cls_Lantra.h"
#include "frm_MDIMain.h"
#include "fun_BillLedger.h"
#include "fun_ErrorDisplay.h"
#include "fun_FigureEntry.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A total's label is this much narrower than its column, off the column's right line.
constexpr int kTotalSlack = 2;
} // namespace

TOpeningEntryWindow::TOpeningEntryWindow(QWidget *parent) : TWorkWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

TOpeningEntryWindow::~TOpeningEntryWindow() = default;

void TOpeningEntryWindow::info(const QString &text)
{
    mv::messageBox(text, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
}

// ---------------------------------------------------------------------------------------
// Building

QToolButton *TOpeningEntryWindow::AddToolButton(const QString &caption, const char *name, const QString &hint)
{
    return AddOpeningToolButton(ToolBar, caption, name, hint);
}

void TOpeningEntryWindow::ConnectGuarded(QToolButton *button, const std::function<void()> &handler)
{
    connect(button, &QToolButton::clicked, this, [this, handler] {
        GuardedCall(
            [this, handler] {
                // What is typed in the cell belongs to what the button acts on; a text the
                // cell refuses stops it.
                if (TakeEditedCell())
                    handler();
            },
            this);
    });
}

void TOpeningEntryWindow::BuildEntry(const TToolBarShape &bar, const TEntryShape &entry)
{
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->setMovable(false);
    btninsert = AddToolButton(QStringLiteral("插行"), "btninsert", QStringLiteral("Ctrl+I"));
    btnsave = AddToolButton(QStringLiteral("保存"), "btnsave", QStringLiteral("Ctrl+S"));
    btndelete = AddToolButton(QStringLiteral("删行"), "btndelete", QStringLiteral("Ctrl+D"));
    ToolBar->addSeparator();
    if (bar.addBeforePreview)
        bar.addBeforePreview();
    btnpreviw = AddToolButton(QStringLiteral("预览"), "btnpreviw", QStringLiteral("Ctrl+V"));
    btnprint = AddToolButton(QStringLiteral("打印"), "btnprint", QStringLiteral("Ctrl+P"));
    if (bar.ruleBeforeUpdate)
        ToolBar->addSeparator();
    btnUpdate = AddToolButton(QStringLiteral("修改"), bar.updateName, QStringLiteral("Ctrl+U"));
    btnDeleteBill = AddToolButton(QStringLiteral("删单"), "btnDeleteBill");
    btnDeleteBill->setEnabled(false);
    if (bar.addAfterDeleteBill)
        bar.addAfterDeleteBill();
    if (bar.ruleBeforeClose)
        ToolBar->addSeparator();
    btnclose = AddToolButton(QStringLiteral("退出"), "btnclose", QStringLiteral("Ctrl+X"));

    ConnectGuarded(btninsert, [this] { btninsertClick(); });
    ConnectGuarded(btnsave, [this] { btnsaveClick(); });
    ConnectGuarded(btndelete, [this] { btndeleteClick(); });
    ConnectGuarded(btnpreviw, [this] { btnpreviwClick(); });
    ConnectGuarded(btnprint, [this] { btnprintClick(); });
    ConnectGuarded(btnUpdate, [this] { btnUpdateClick(); });
    ConnectGuarded(btnDeleteBill, [this] { btnDeleteBillClick(); });
    connect(btnclose, &QToolButton::clicked, this, [this] { CloseWorkWindow(this); });

    m_panel = NewOpeningPanel(this, entry.panelName);

    m_head = BuildOpeningHead(m_panel, entry.headTitle, entry.nameCaption, entry.nameCaptionObject, entry.nameFieldObject);
    labTitle = m_head.title;
    labnian = m_head.year;
    labyue = m_head.month;
    labri = m_head.day;
    btnGjrq = m_head.dateButton;
    edtdate = m_head.hiddenDate;
    edtDjh = m_head.number;
    ConnectGuarded(btnGjrq, [this] { btnGjrqClick(); });
    connect(edtDjh, &QLineEdit::textChanged, this, [this] { edtDjhChange(); });

    sgdinput = new TAdvStringGrid(m_panel);
    StyleOpeningGrid(sgdinput);
    for (const TGridColumn &c : entry.columns) {
        ::TColumn *column = sgdinput->Columns()->Add();
        column->Title()->SetCaption(QString::fromUtf8(c.caption));
        column->SetAlignment(c.align);
    }
    sgdinput->SetColCount(int(entry.columns.size()));
    for (int i = 0; i < int(entry.columns.size()); ++i) {
        sgdinput->SetColWidths(i, entry.columns[i].width);
        if (entry.columns[i].hidden)
            sgdinput->Columns()->GetColumn(i)->SetVisible(false);
    }
    // A column widened for a figure takes its width from the last shown column. The figure is
    // often the one just left (the cell takes it then): the editor only moves with its
    // cell, its text and caret stay the user's, so the next key lands where the last one did.
    sgdinput->OnFigureWidened = [this](QObject *, int, int) {
        LayoutPanel();
        FollowCellEditor();
    };
    sgdinput->OnMouseDown = [this](QObject *, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
        const TGridCoord cell = sgdinput->MouseCoord(x, y);
        GuardedCall(
            [this, cell, button] {
                // A press is one more way of leaving the cell: a text that is no figure keeps
                // the cursor where it is.
                if (RefusesEditedCell())
                    return;
                sgdinputMouseDown(cell.X, cell.Y, button);
            },
            this);
    };

    m_frame = BuildOpeningFrame(m_panel);
    labZdr = m_frame.maker;
    for (const TTotalLabel &total : entry.totals)
        *total.label = AddTotalLabel(total.name, total.column);

    edtCELLS = new QLineEdit(m_panel);
    edtCELLS->setObjectName(QStringLiteral("edtCELLS"));
    edtCELLS->setFrame(false);
    edtCELLS->setGeometry(4, 4, 10, 10);
    if (entry.editorMaxLength > 0)
        edtCELLS->setMaxLength(entry.editorMaxLength);
    edtCELLS->hide();
    connect(edtCELLS, &QLineEdit::textEdited, this, [this] { GuardedCall([this] { edtCELLSChange(); }, this); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(m_panel, 1);

    m_route = {this,
               edtDjh,
               m_head.nameField,
               edtCELLS,
               sgdinput,
               [this] { return Link && Link->ListVisible(); },
               [this](QKeyEvent *e) { return FormKeyDown(e); },
               [this](int k) { return sgdinputKeyDown(k); },
               [this](QChar c) { return edtCELLSKeyPress(c); },
               [this](int k) { NameFieldKeyDown(k); },
               [this] { PlaceCellEditor(); },
               [this] {
                   // A window that is closing takes nothing more in.
                   if (IsClosed())
                       return true;
                   bool leaves = true;
                   GuardedCall(
                       [this, &leaves] {
                           if (RefusesEditedCell()) {
                               leaves = false;
                               return;
                           }
                           CommitTypedCell();
                       },
                       this);
                   return leaves;
               },
               [this] { return IsClosed() || TakeEditedCell(); }};
}

void TOpeningEntryWindow::FitToWorkArea()
{
    if (g_iClientWidth > 0 && g_iClientHeight > 0)
        setGeometry(0, 0, g_iClientWidth, g_iClientHeight);
    else
        resize(960, 600);
}

void TOpeningEntryWindow::ShowDate(const QString &date)
{
    labnian->setText(date.mid(0, 4));
    labyue->setText(date.mid(4, 2));
    labri->setText(date.mid(6, 2));
}

// ---------------------------------------------------------------------------------------
// Layout

QLabel *TOpeningEntryWindow::AddTotalLabel(const char *name, int column)
{
    QLabel *label = OpeningLabel(QString(), m_panel);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_totals.append({label, column});
    LayoutPanel();
    return label;
}

void TOpeningEntryWindow::ClearTotals()
{
    for (const auto &total : m_totals)
        total.first->clear();
}

void TOpeningEntryWindow::FitTotals()
{
    QList<QPair<int, QLabel *>> totals;
    for (const auto &[label, column] : m_totals)
        totals.append({column, label});
    WidenColumnsToTotals(sgdinput, totals, kTotalSlack);
}

void TOpeningEntryWindow::UpdateLastColumnWidth()
{
    // A hidden column has no width.
    int last = -1;
    int used = 0;
    for (int c = 0; c < sgdinput->ColCount(); ++c) {
        if (sgdinput->ColWidths(c) <= 0)
            continue;
        if (last >= 0)
            used += sgdinput->ColWidths(last) + 1;
        last = c;
    }
    const int scroll = sgdinput->RowCount() > 13 ? 18 : 0;
    if (last < 0)
        return;
    // It gives up no width its own figures or its total need.
    int need = qMax(40, FigureWidthOfColumn(sgdinput, last));
    for (const auto &[label, column] : m_totals)
        if (column == last)
            need = qMax(need, TotalWidthNeed(label, kTotalSlack));
    sgdinput->SetColWidths(last, qMax(need, sgdinput->width() - used - 1 - scroll));
}

void TOpeningEntryWindow::LayoutPanel()
{
    const int left = 25;
    const int lineWidth = qMax(300, m_panel->width() - 50);
    const int top = LayOutOpeningHead(m_head, left, lineWidth);
    const int gridBottom = LayOutOpeningFrame(m_frame, sgdinput, left, lineWidth, top, m_panel->height());
    const int totalsHeight = 22;
    UpdateLastColumnWidth();
    for (const auto &total : m_totals) {
        int colLeft = sgdinput->x();
        for (int c = 0; c < total.second; ++c)
            if (sgdinput->ColWidths(c) > 0)
                colLeft += sgdinput->ColWidths(c) + 1;
        total.first->setGeometry(colLeft, gridBottom + 2, sgdinput->ColWidths(total.second) - kTotalSlack, totalsHeight - 3);
    }
}

void TOpeningEntryWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayoutPanel();
    FollowCellEditor();
}

void TOpeningEntryWindow::FollowCellEditor()
{
    if (edtCELLS->isVisible() && CurRow >= 1 && CurRow < sgdinput->RowCount())
        MoveOpeningEditor(sgdinput, edtCELLS, m_panel, CurCol, CurRow);
}

// ---------------------------------------------------------------------------------------
// Showing, keys and closing

void TOpeningEntryWindow::FormActivate()
{
    if (m_activated)
        return;
    m_activated = true;
    if (ProposeBillNumber())
        NameField()->setFocus();
}

bool TOpeningEntryWindow::MayCloseWith(const QString &question)
{
    if (!EntryChanged())
        return true;
    return mv::messageBox(question, QStringLiteral("退出？"), mv::MB_YESNO | mv::MB_DEFBUTTON2, mv::MB_ICONQUESTION, this) == mv::IDYES;
}

bool TOpeningEntryWindow::EntryChanged() const
{
    // A figure being typed counts before its cell took it: closing would lose it.
    const bool typing = edtCELLS->isVisible() && edtCELLS->text() != m_laidText;
    return m_loaded.Changed(
        HasLines(), [this] { return shownTexts(); }, typing);
}

QStringList TOpeningEntryWindow::shownTexts() const
{
    // The hidden date edit is the picker's scratch: the date shown is the labels'.
    QStringList texts = TShownSnapshot::FieldTexts(m_panel, {edtCELLS, edtdate});
    texts << OpeningDate();
    int last = sgdinput->RowCount() - 1;
    const auto rowEmpty = [this](int r) {
        for (int c = 0; c < sgdinput->ColCount(); ++c)
            if (!Cell(c, r).isEmpty())
                return false;
        return true;
    };
    while (last >= 1 && rowEmpty(last))
        --last;
    for (int r = 1; r <= last; ++r)
        for (int c = 0; c < sgdinput->ColCount(); ++c)
            texts << Cell(c, r);
    return texts;
}

void TOpeningEntryWindow::SetCalledUp(bool calledUp)
{
    Editing = calledUp;
    btnDeleteBill->setEnabled(calledUp);
    if (!calledUp) {
        m_loaded.Drop();
        return;
    }
    // What the window shows now is stored; only what is done to it from here on is a change.
    ForgetTyping();
    m_loaded.Take(shownTexts());
}

void TOpeningEntryWindow::FormClose()
{
    Printer.reset();
    Link.reset();
    ScratchSet.reset();
    LogFunctionExit(MainConnection(), RightCode ? *RightCode : GetRightCodeByName(MainConnection(), windowTitle()));
}

bool TOpeningEntryWindow::FormKeyDown(QKeyEvent *event)
{
    return RunOpeningShortcut(event, Link && Link->ListVisible(), btnclose, btndelete, btninsert, btnprint, btnsave, btnUpdate, btnpreviw);
}

bool TOpeningEntryWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (HandleFrameStateChange(watched, event))
        return false;
    // A key, or a press elsewhere than on the grid (which leaves the cell twice itself), is
    // a new way of leaving the cell, told anew.
    if (event->type() == QEvent::KeyPress
        || (event->type() == QEvent::MouseButtonPress && watched != sgdinput && watched != sgdinput->viewport()))
        m_refusalTold = false;
    bool eaten = false;
    if (RouteOpeningEvent(m_route, watched, event, &eaten))
        return eaten;
    return QWidget::eventFilter(watched, event);
}

void TOpeningEntryWindow::edtDjhChange()
{
    BillNo = edtDjh->text().trimmed();
}

void TOpeningEntryWindow::btnGjrqClick()
{
    PickOpeningDate(this, btnGjrq, edtdate, labnian, labyue, labri);
    LayoutPanel();
}

QString TOpeningEntryWindow::OpeningDate() const
{
    return labnian->text() + labyue->text() + labri->text();
}

QString TOpeningEntryWindow::DateToCompact(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QString();
    return text.mid(0, 4) + text.mid(5, 2) + text.mid(8, 2);
}

QString TOpeningEntryWindow::CompactToDotted(const QString &text)
{
    // An empty stored date stays empty instead of showing as "..".
    if (text.trimmed().isEmpty())
        return QString();
    return text.mid(0, 4) + QLatin1Char('.') + text.mid(4, 2) + QLatin1Char('.') + text.mid(6, 2);
}

// ---------------------------------------------------------------------------------------
// Numbers and bills

bool TOpeningEntryWindow::ShowProposedNumber(const QString &number)
{
    if (number.isEmpty()) {
        AskForNumber();
        return false;
    }
    edtDjh->setText(number);
    return true;
}

void TOpeningEntryWindow::AskForNumber()
{
    const QString ask = QStringLiteral("请输入单据号！");
    edtDjh->clear();
    edtDjh->setPlaceholderText(ask);
    edtDjh->setToolTip(ask);
    edtDjh->setFocus();
}

bool TOpeningEntryWindow::CheckNumberTyped()
{
    if (!edtDjh->text().trimmed().isEmpty())
        return true;
    info(QStringLiteral("没有输入单据号，请输入！"));
    edtDjh->setFocus();
    return false;
}

bool TOpeningEntryWindow::DeleteCalledUpBill(const QString &number, const QByteArray &loadedStamp,
                                             const std::function<QByteArray()> &storedStamp, const std::function<TServiceResult()> &remove)
{
    if (!Editing)
        return false;
    // Another desktop's change is told first: there is nothing to ask about the bill shown.
    if (storedStamp() != loadedStamp) {
        info(StaleRecordMessage());
        return false;
    }
    if (mv::messageBox(QStringLiteral("确定要删除单据号为") + number + QStringLiteral("的单据吗？"), QStringLiteral("提示"), mv::MB_YESNO,
                       mv::MB_ICONQUESTION, this)
        != mv::IDYES)
        return false;
    const TServiceResult r = remove();
    if (!r.ok()) {
        info(r.message);
        return false;
    }
    SetCalledUp(false);
    edtCELLS->clear();
    ForgetTyping();
    return true;
}

void TOpeningEntryWindow::PrintEntry(const QString &title, const QString &nameLine, const QString &totalsLine, int printFlag)
{
    if (!Printer)
        Printer = std::make_unique<TLantra>();
    Printer->AddHeadLine(title, 1, 1);
    Printer->AddHeadLine(QStringLiteral("日期:") + labnian->text() + QStringLiteral("年") + labyue->text() + QStringLiteral("月")
                             + labri->text() + QStringLiteral("日"),
                         2, 0);
    Printer->AddHeadLine(nameLine, 3, 0);
    Printer->AddHeadLine(QStringLiteral("单据号：") + BillNo, 3, 1);
    Printer->AddHeadLine(QStringLiteral("第<当前页号>页，共<总页号>页"), 3, 2);
    Printer->AddFootLine(totalsLine, 1, 0);
    Printer->AddFootLine(QStringLiteral("制单人：") + g_sOperatorName, 1, 2);
    Printer->PrintAdvGrid(sgdinput, printFlag, -1);
}

// ---------------------------------------------------------------------------------------
// The grid

std::optional<TFigureEntry> TOpeningEntryWindow::FigureEntryAt(int column) const
{
    for (const TFigureEntry &entry : FigureEntries())
        if (entry.column == column)
            return entry;
    return std::nullopt;
}

bool TOpeningEntryWindow::RefusesEditedCell()
{
    if (!edtCELLS->isVisible())
        return false;
    const std::optional<TFigureEntry> entry = FigureEntryAt(CurCol);
    // The editor is laid on the current cell whenever the user can type; the cell's own text
    // stands in for the laid one otherwise.
    const bool laidHere = m_editorCol == CurCol && m_editorRow == CurRow;
    if (JudgeCellText(edtCELLS, laidHere ? m_laidText : Cell(CurCol, CurRow), entry.has_value()) != TCellText::NoFigure)
        return false;
    // One press on the grid leaves the cell twice (the grid takes the focus as it is pressed,
    // and again as it handles the press): told once.
    if (m_refusalTold) {
        ReturnToRefusedText(edtCELLS);
        return true;
    }
    m_refusalTold = true;
    RefuseTypedFigure(this, edtCELLS, entry->title);
    return true;
}

void TOpeningEntryWindow::LayCellEditor(QWidget *panel)
{
    LayOpeningEditor(sgdinput, edtCELLS, panel, CurCol, CurRow);
    m_editorCol = CurCol;
    m_editorRow = CurRow;
    m_laidText = edtCELLS->text();
}

bool TOpeningEntryWindow::TakeEditedCell()
{
    return !RefusesEditedCell() && CommitTypedCell();
}

bool TOpeningEntryWindow::CellTyped() const
{
    return edtCELLS->isVisible() && m_editorCol == CurCol && m_editorRow == CurRow && edtCELLS->text() != m_laidText;
}

QString TOpeningEntryWindow::Cell(int col, int row) const
{
    return sgdinput->Cells(col, row);
}

bool TOpeningEntryWindow::HasLines() const
{
    for (int r = 1; r < sgdinput->RowCount(); ++r)
        if (IsLine(r))
            return true;
    return false;
}

QPoint TOpeningEntryWindow::ListPositionUnder(int column, int row) const
{
    return sgdinput->viewport()->mapTo(m_panel, sgdinput->CellRect(column, row).bottomLeft() + QPoint(0, 1));
}

void TOpeningEntryWindow::FinishLookup(int row, const std::function<void()> &apply, const std::function<int()> &columnAfter)
{
    if (!Link->ListVisible()) {
        apply();
        return;
    }
    m_lookupPending = true;
    const int column = CurCol;
    // The pick lands in the row it was made for; then Enter's move happens as it would have
    // without the list.
    Link->WhenListClosed(this, [this, row, column, apply, columnAfter] {
        m_lookupPending = false;
        if (row >= sgdinput->RowCount())
            return;
        if (Link && Link->ListTypedOver()) {
            // A key typed into the list went on the cell the lookup came from, where the
            // editor still stands: the cell is being typed in again, and the keys typed on
            // after it go there too.
            CurRow = row;
            CurCol = column;
            return;
        }
        apply();
        CurRow = row;
        CurCol = columnAfter();
        PlaceCellEditor();
    });
}

void TOpeningEntryWindow::ApplyWhenPicked(const std::function<void()> &apply)
{
    if (Link->ListVisible())
        Link->WhenListClosed(this, [this, apply] {
            // Typed over, the head's field is being typed in again: nothing was picked.
            if (!Link || !Link->ListTypedOver())
                apply();
        });
    else
        apply();
}

void TOpeningEntryWindow::ClearRow(int row)
{
    for (int c = 0; c < sgdinput->ColCount(); ++c)
        sgdinput->SetCells(c, row, QString());
}

void TOpeningEntryWindow::ClearGrid()
{
    for (int r = 1; r < sgdinput->RowCount(); ++r)
        ClearRow(r);
    sgdinput->SetRowCount(13);
    sgdinput->SetTopRow(1);
}

void TOpeningEntryWindow::RefillRows()
{
    // The grid keeps its title row and twelve line rows.
    while (sgdinput->RowCount() < 13) {
        sgdinput->SetRowCount(sgdinput->RowCount() + 1);
        ClearRow(sgdinput->RowCount() - 1);
    }
}
