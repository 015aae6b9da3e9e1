#include "frm_BillEntryWindow.h"

#include "AdvGrids.h"
#include "AdvGridsFit.h"
#include "MsgBox.h"
#include "cls_LinkUnit.h"
#include "dmd_DataModule.h"
#include "frm_MDIMain.h"
#include "frm_InputCalendar.h"
#include "frm_InputSetPiece.h"
#include "frm_ResModule.h"
#include "fun_BillGrid.h"
#include "fun_BillNumber.h"
#include "fun_BillShare.h"
#include "fun_ErrorDisplay.h"
#include "fun_FigureEntry.h"
#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "fun_SearchPublic.h"
#include "fun_StationNumberNotice.h"
#include "var_GlobeUnit.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

const QColor TBillEntryWindow::clInfoBk(255, 255, 225);

namespace {

const int kTitleRowHeight = 18;
const int kRowHeight = 20;

struct TMeans {
    const char *value;
    const char *title;
    const char *caption;
};
const TMeans kMeans[4] = {
    {"bm", "材料名称（编码）", "编码"}, {"mc", "材料名称", "名称"}, {"hh", "材料名称（货号）", "货号"}, {"tm", "材料名称（条码）", "条码"}};

void setBase(QLineEdit *edit, const QColor &colour)
{
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, colour);
    edit->setPalette(p);
}

} // namespace

// The grid as the line rules see it; every change of the row count keeps the allowance.
class TBillEntryWindow::TGridSheet : public TBillSheet {
public:
    explicit TGridSheet(TBillEntryWindow *w) : m_w(w) {}
    int RowCount() const override { return m_w->sgdinput->RowCount(); }
    void SetRowCount(int rows) override { m_w->SetGridRows(rows); }
    QString Cell(int col, int row) const override { return m_w->Cell(col, row); }
    void SetCell(int col, int row, const QString &text) override { m_w->SetCell(col, row, text); }
    void InsertRow(int row) override
    {
        const int before = RowCount();
        m_w->sgdinput->InsertRow(row);
        m_w->applyAllowance(before);
    }
    void RemoveRow(int row) override
    {
        const int before = RowCount();
        if (row == before - 1) {
            // The last row goes with its texts.
            for (int c = 0; c < m_w->sgdinput->ColCount(); ++c)
                m_w->sgdinput->SetCells(c, row, QString());
            m_w->sgdinput->SetRowCount(before - 1);
        } else {
            m_w->sgdinput->RemoveRow(row);
        }
        m_w->applyAllowance(before);
    }

private:
    TBillEntryWindow *m_w;
};

TBillEntryWindow::TBillEntryWindow(QWidget *parent, const QString &caption, const QString &inputMeansName)
    : TWorkWindow(parent), m_inputMeansName(inputMeansName)
{
    setWindowTitle(caption);
    setAttribute(Qt::WA_DeleteOnClose);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    setFont(f);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->setMovable(false);
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    panparent = new QWidget(this);
    panparent->setObjectName(QStringLiteral("panparent"));
    panparent->setAutoFillBackground(true);
    QPalette white = panparent->palette();
    white.setColor(QPalette::Window, Qt::white);
    panparent->setPalette(white);

    sgdinput = new TAdvStringGrid(panparent);
    sgdinput->setObjectName(QStringLiteral("sgdinput"));
    edtCELLS = new QLineEdit(panparent);
    edtCELLS->setObjectName(QStringLiteral("edtCELLS"));
    edtCELLS->setFrame(false);
    edtCELLS->setContextMenuPolicy(Qt::NoContextMenu);
    edtCELLS->hide();
    labHint = new QLabel(panparent);
    labHint->setObjectName(QStringLiteral("labHint"));
    QPalette green = labHint->palette();
    green.setColor(QPalette::WindowText, QColor(0, 128, 0));
    labHint->setPalette(green);
    QFont bold = labHint->font();
    bold.setBold(true);
    labHint->setFont(bold);
    labHint->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(panparent, 1);

    m_sheet = std::make_unique<TGridSheet>(this);
    FLink = std::make_unique<TLink>();
    FLookupData = std::make_unique<TDataSet>(&MainConnection());
}

TBillEntryWindow::~TBillEntryWindow() = default;

// ---------------------------------------------------------------------------------------------
// Set-up

void TBillEntryWindow::SetupGrid(const QList<TColumnDef> &columns)
{
    sgdinput->SetFixedCols(0);
    sgdinput->SetFixedRows(1);
    sgdinput->SetBorderStyle(TAdvCustomGrid::bsNone);
    sgdinput->SetTitle3D(false);
    sgdinput->SetTitleColor(Qt::white);
    sgdinput->SetFixedColor(Qt::white);
    sgdinput->SetLineColor(QColor(0, 128, 0));
    sgdinput->SetScrollBars(TAdvCustomGrid::ssVertical);
    sgdinput->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine);
    sgdinput->setFocusPolicy(Qt::ClickFocus);
    sgdinput->Columns()->Clear();
    for (const TColumnDef &c : columns) {
        TColumn *column = sgdinput->Columns()->Add();
        column->Title()->SetCaption(c.title);
        column->SetAlignment(c.alignment);
    }
    sgdinput->SetColCount(int(columns.size()));
    for (int i = 0; i < columns.size(); ++i)
        sgdinput->SetColWidths(i, columns[i].width);
    sgdinput->SetRowCount(m_baseRows);
    sgdinput->SetDefaultRowHeight(kRowHeight);
    sgdinput->SetRowHeights(0, kTitleRowHeight);
    sgdinput->OnFigureWidened = [this](QObject *, int, int growth) { gridWidened(growth); };
    sgdinput->OnMouseDown = [this](QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
        const TGridCoord cell = sgdinput->MouseCoord(x, y);
        if (cell.X < 0 || cell.Y < 1)
            return;
        GuardedCall(
            [&] {
                if (!takeEditedCell())
                    return;
                FCurCol = cell.X;
                FCurRow = cell.Y;
                PlaceCellEditor();
            },
            this);
    };
}

void TBillEntryWindow::PaintPaperRules(const QWidget *title, const QList<QLineEdit *> &underlined, const QWidget *remark,
                                       const QList<int> &ruleHeights)
{
    QPainter p(panparent);
    p.setPen(QColor(0, 128, 0));
    const int left = sgdinput->x() - 1;
    const int right = sgdinput->x() + sgdinput->width();
    for (int gap : {1, 3})
        p.drawLine(title->x(), title->y() + title->height() + gap, title->x() + title->width(), title->y() + title->height() + gap);
    for (const QLineEdit *e : underlined)
        p.drawLine(e->x(), e->y() + e->height(), e->x() + e->width(), e->y() + e->height());
    const int top = sgdinput->y() - 1;
    const int bottom = remark->y() + remark->height() + 2;
    p.drawRect(left, top, right - left, bottom - top);
    for (int y : ruleHeights)
        p.drawLine(left, y, right, y);
}

void TBillEntryWindow::SizeGridToColumns()
{
    int width = 0, count = 0;
    for (int c = 0; c < sgdinput->ColCount(); ++c) {
        if (!sgdinput->Columns()->GetColumn(c)->Visible())
            continue;
        width += sgdinput->ColWidths(c);
        ++count;
    }
    const int line = qMax(1, sgdinput->GridLineWidth());
    sgdinput->resize(width + line * count + 2, kTitleRowHeight + (m_baseRows - 1) * kRowHeight + m_baseRows * line + 2);
}

void TBillEntryWindow::HideColumn(int column, int takerA, int takerB)
{
    HideGridColumn(sgdinput, column, takerA, takerB);
}

QToolButton *TBillEntryWindow::AddToolButton(const QString &caption, const char *name, const QString &hint,
                                             const std::function<void()> &click, bool separatorAfter)
{
    QToolButton *button = AddToolBarButton(ToolBar, caption, QString::fromLatin1(name), hint);
    button->setIcon(ToolPicture(caption));
    button->setMinimumSize(31, 35);
    m_toolButtons.append(button);
    if (separatorAfter)
        ToolBar->addSeparator();
    if (click)
        connect(button, &QToolButton::clicked, this, [this, click] {
            GuardedCall(
                [this, click] {
                    // A figure typed and not yet confirmed with Enter belongs to the bill the
                    // button saves, prints or checks.
                    if (takeEditedCell())
                        click();
                },
                this);
        });
    return button;
}

QToolButton *TBillEntryWindow::AddInputMeansButton(bool separatorAfter)
{
    btnInput = AddToolButton(
        QString(), "btnInput", QStringLiteral("Ctrl+M"), [this] { btnInputClick(); }, separatorAfter);
    return btnInput;
}

QToolButton *TBillEntryWindow::AddCloseButton(const QString &hint)
{
    // Closing takes nothing into the bill and refuses no text: the close question decides
    // what becomes of the work, a figure not yet put right included.
    btnClose = AddToolButton(QStringLiteral("退出"), "btnClose", hint, nullptr);
    connect(btnClose, &QToolButton::clicked, this, [this] { GuardedCall([this] { btnCloseClick(); }, this); });
    return btnClose;
}

void TBillEntryWindow::SetShortcuts(const TShortcutTable &keys)
{
    m_shortcuts = keys;
    NameShortcutsInToolTips(m_shortcuts, m_toolButtons);
}

void TBillEntryWindow::AddHeadField(const THeadField &field)
{
    m_head.append(field);
}

void TBillEntryWindow::FinishSetup()
{
    // Typing changes nothing in the line (the cell accepts its text as the editor leaves
    // it); only a hint worked out apart from the line may follow the keys.
    connect(edtCELLS, &QLineEdit::textChanged, this, [this] { GuardedCall([this] { UpdateCellHint(); }, this); });
    for (const THeadField &f : m_head)
        setBase(f.edit, Qt::white);
    setBase(edtCELLS, Qt::white);
    ApplyInputMeans();
}

void TBillEntryWindow::PlaceFormInWorkArea(const QSize &size)
{
    // The paper form has nothing to show in a larger window: its grid and head keep their
    // places, so maximising would only add grey around them.
    setFixedSize(size);
    if (g_iClientWidth > 0 && g_iClientHeight > 0)
        move(qMax(0, (g_iClientWidth - size.width()) / 2), qMax(0, (g_iClientHeight - size.height()) / 2));
}

// ---------------------------------------------------------------------------------------------
// Grid and cell editor

TBillSheet &TBillEntryWindow::Sheet()
{
    return *m_sheet;
}

QString TBillEntryWindow::Cell(int col, int row) const
{
    return sgdinput->Cells(col, row);
}

void TBillEntryWindow::SetCell(int col, int row, const QString &text)
{
    if (row >= 0 && row < sgdinput->RowCount())
        sgdinput->SetCells(col, row, text);
}

void TBillEntryWindow::applyAllowance(int before)
{
    const int delta = ScrollBarAllowance(before, sgdinput->RowCount(), g_iScrollBarWidth > 0 ? g_iScrollBarWidth : 16, m_baseRows);
    if (delta == 0)
        return;
    // The scroll bar comes beside the last column, not over it: a narrower last column would
    // cut the amount it shows at its left ("53497941.91" showing "3497941.91"). The bar takes
    // the paper's margin; a form of fixed size without that margin grows by what it lacks.
    sgdinput->resize(sgdinput->width() - delta, sgdinput->height());
    const int need = sgdinput->x() + sgdinput->width() + 1;
    if (minimumWidth() == maximumWidth() && width() < need)
        setFixedSize(need, height());
    if (edtCELLS && edtCELLS->isVisible())
        layCellEditor();
    panparent->update();
}

void TBillEntryWindow::gridWidened(int growth)
{
    sgdinput->resize(sgdinput->width() + growth, sgdinput->height());
    // A paper form of fixed size grows with its grid, keeping its margins beside it.
    const int need = sgdinput->width() + 2 * qMax(0, sgdinput->x());
    if (minimumWidth() == maximumWidth() && width() < need)
        setFixedSize(need, height());
    LayoutAroundGrid();
    if (edtCELLS && edtCELLS->isVisible())
        layCellEditor();
    panparent->update();
}

namespace {
// A total's label is this much narrower than its column, off the column's right line.
constexpr int kTotalSlack = 3;
} // namespace

void TBillEntryWindow::PlaceTotals(int left, int top, const QList<QPair<int, QLabel *>> &totals)
{
    m_totals = totals;
    int colLeft = left + 1;
    for (int c = 0; c < sgdinput->ColCount(); ++c) {
        const int w = sgdinput->Columns()->GetColumn(c)->Visible() ? sgdinput->ColWidths(c) : 0;
        if (w <= 0)
            continue;
        for (const auto &[column, label] : totals)
            if (column == c)
                label->setGeometry(colLeft, top, w - kTotalSlack, 20);
        colLeft += w + 1;
    }
}

void TBillEntryWindow::FitTotals()
{
    WidenColumnsToTotals(sgdinput, m_totals, kTotalSlack);
}

void TBillEntryWindow::layCellEditor()
{
    const QRect cell = sgdinput->CellRect(FCurCol, FCurRow);
    if (!cell.isEmpty()) {
        const QPoint origin = sgdinput->viewport()->mapTo(panparent, QPoint(0, 0));
        edtCELLS->setGeometry(cell.translated(origin).adjusted(1, 1, 0, 0));
    }
}

void TBillEntryWindow::SetGridRows(int rows)
{
    const int before = sgdinput->RowCount();
    rows = qMax(2, rows);
    // Rows that go take their texts along, so they come back empty.
    for (int r = rows; r < before; ++r)
        for (int c = 0; c < sgdinput->ColCount(); ++c)
            sgdinput->SetCells(c, r, QString());
    sgdinput->SetRowCount(rows);
    applyAllowance(before);
    if (FCurRow >= rows)
        FCurRow = rows - 1;
}

void TBillEntryWindow::PlaceCellEditor()
{
    if (FCurRow < 1 || FCurRow >= sgdinput->RowCount() || FCurCol < 0 || FCurCol >= sgdinput->ColCount())
        return;
    SettleCells();
    // The cell comes into view first.
    const int visibleRows = qMax(1, sgdinput->VisibleRowCount());
    if (FCurRow < sgdinput->TopRow())
        sgdinput->SetTopRow(FCurRow);
    else if (FCurRow >= sgdinput->TopRow() + visibleRows)
        sgdinput->SetTopRow(FCurRow - visibleRows + 1);
    if (FCurCol < sgdinput->LeftCol())
        sgdinput->SetLeftCol(FCurCol);
    for (int guard = 0; guard < sgdinput->ColCount() && sgdinput->CellRect(FCurCol, FCurRow).isEmpty() && sgdinput->LeftCol() < FCurCol;
         ++guard)
        sgdinput->SetLeftCol(sgdinput->LeftCol() + 1);
    sgdinput->SetCol(FCurCol);
    sgdinput->SetRow(FCurRow);
    layCellEditor();
    edtCELLS->setAlignment(sgdinput->Columns()->GetColumn(FCurCol)->Alignment() | Qt::AlignVCenter);
    // A column that takes no Chinese text takes none from an input method either.
    edtCELLS->setAttribute(Qt::WA_InputMethodEnabled, CellKeyAllowed(QChar(0x4E00)));
    edtCELLS->show();
    edtCELLS->raise();
    {
        // The editor takes up what the cell shows and changes nothing by it: only what the
        // user then types runs the column's rule.
        const QSignalBlocker block(edtCELLS);
        edtCELLS->setText(Cell(FCurCol, FCurRow));
    }
    m_placedText = edtCELLS->text();
    EnterEditorText(edtCELLS);
    edtCELLS->setFocus();
    UpdateCellHint();
}

void TBillEntryWindow::ClearCellEditor()
{
    {
        const QSignalBlocker block(edtCELLS);
        edtCELLS->clear();
    }
    m_placedText.clear();
}

void TBillEntryWindow::ReloadCellEditor()
{
    {
        const QSignalBlocker block(edtCELLS);
        edtCELLS->setText(Cell(FCurCol, FCurRow));
    }
    m_placedText = edtCELLS->text();
}

void TBillEntryWindow::EnterGrid()
{
    FCurCol = sgdinput->LeftCol();
    while (FCurCol < sgdinput->ColCount() - 1 && !sgdinput->Columns()->GetColumn(FCurCol)->Visible())
        ++FCurCol;
    FCurRow = qMax(1, sgdinput->TopRow());
    PlaceCellEditor();
}

void TBillEntryWindow::AddGridRow()
{
    if (FCurRow == sgdinput->RowCount() - 1)
        SetGridRows(sgdinput->RowCount() + 1);
}

int TBillEntryWindow::ColumnLeftOf(int col) const
{
    for (int c = col - 1; c >= 0; --c)
        if (sgdinput->Columns()->GetColumn(c)->Visible())
            return c;
    return col;
}

int TBillEntryWindow::ColumnRightOf(int col) const
{
    for (int c = col + 1; c < sgdinput->ColCount(); ++c)
        if (sgdinput->Columns()->GetColumn(c)->Visible())
            return c;
    return col;
}

bool TBillEntryWindow::ColumnKeyAllowed(int, QChar) const
{
    return true;
}

TFigureEntry TBillEntryWindow::GridFigure(int column, DecimalKind kind) const
{
    return {sgdinput->Columns()->GetColumn(column)->Title()->Caption(), kind, column, nullptr};
}

std::optional<TFigureEntry> TBillEntryWindow::figureEntryOf(const QLineEdit *edit) const
{
    if (!edit)
        return std::nullopt;
    for (const TFigureEntry &e : FigureEntries())
        if (edit == edtCELLS ? e.column >= 0 && e.column == FCurCol : e.field == edit)
            return e;
    return std::nullopt;
}

bool TBillEntryWindow::refuseNotFigure(QLineEdit *edit)
{
    const std::optional<TFigureEntry> entry = figureEntryOf(edit);
    if (!entry)
        return false;
    const QString text = edit->text().trimmed();
    if (text.isEmpty() || ReadTypedFigure(text))
        return false;
    RefuseTypedFigure(this, edit, entry->title);
    return true;
}

bool TBillEntryWindow::refuseTypedFigures()
{
    auto *field = qobject_cast<QLineEdit *>(focusWidget());
    return field && field != edtCELLS && refuseNotFigure(field);
}

void TBillEntryWindow::acceptAfterLeaving(QLineEdit *edit)
{
    const QPointer<QLineEdit> left(edit);
    QMetaObject::invokeMethod(
        this,
        [this, left] {
            // Taken or refused already by what the click did (a cell of the grid, a tool
            // button), or gone back to: nothing more to do. Nor while the click's own
            // acceptance shows its refusal: the box runs a loop of its own, where this check
            // would take the same cell again and say the same refusal a second time.
            if (!left || IsClosed() || left->hasFocus() || !left->isVisible() || LookupOpen() || m_cellAccepting)
                return;
            GuardedCall(
                [&] {
                    if (left == edtCELLS)
                        takeEditedCell();
                    else
                        refuseNotFigure(left);
                },
                this);
        },
        Qt::QueuedConnection);
}

int TBillEntryWindow::NextTypedColumn(int col) const
{
    for (int c = col + 1; c < sgdinput->ColCount(); ++c) {
        if (!sgdinput->Columns()->GetColumn(c)->Visible() || sgdinput->ColWidths(c) <= 0)
            continue;
        if (ColumnKeyAllowed(c, QLatin1Char('0')) || ColumnKeyAllowed(c, QLatin1Char('a')))
            return c;
    }
    return -1;
}

bool TBillEntryWindow::CellUnchanged() const
{
    return !m_placedText.trimmed().isEmpty() && edtCELLS->text() == m_placedText;
}

bool TBillEntryWindow::LookupOpen() const
{
    return FLink && FLink->ListVisible();
}

void TBillEntryWindow::LookupPositionAt(int row, int positionCol, const QString &store, TcangWeiInfo &info)
{
    int left = sgdinput->x();
    for (int c = sgdinput->LeftCol(); c <= positionCol; ++c)
        if (sgdinput->Columns()->GetColumn(c)->Visible())
            left += sgdinput->ColWidths(c) + 1;
    const int top = sgdinput->y() + (row - sgdinput->TopRow() + 2) * sgdinput->DefaultRowHeight();
    FLink->LookupStorePosition(1, edtCELLS->text().trimmed(), FLookupData.get(), panparent, left, top, 120, 120, info, edtCELLS, edtCELLS,
                               store, clInfoBk);
}

void TBillEntryWindow::LookupMaterialAt(int row, const QString &text, int width, TCailiaoInfo &info)
{
    const QString typed = text.trimmed();
    const quint8 mode = !typed.isEmpty() && HasNonAsciiChar(typed) ? 1 : FInputMeans;
    const int top = sgdinput->y() + (row - sgdinput->TopRow() + 2) * sgdinput->DefaultRowHeight();
    FLink->LookupMaterial(mode, text, FLookupData.get(), panparent, sgdinput->x(), top, width, 120, info, edtCELLS, edtCELLS, clInfoBk);
}

void TBillEntryWindow::AfterLookup(const std::function<void()> &done)
{
    if (!LookupOpen()) {
        GuardedCall(done, this);
        return;
    }
    FLink->WhenListClosed(this, [this, done] {
        // A key typed into the list went on the field or cell the lookup came from: nothing
        // was picked, and the keys typed on after it belong there too.
        if (FLink && FLink->ListTypedOver())
            return;
        GuardedCall(done, this);
    });
}

// ---------------------------------------------------------------------------------------------
// Input means

void TBillEntryWindow::ApplyInputMeans()
{
    if (m_inputMeansName.isEmpty())
        return;
    const QString stored = ReadInputMeans(m_inputMeansName);
    for (int i = 0; i < 4; ++i)
        if (stored == QLatin1String(kMeans[i].value))
            FInputMeans = quint8(i);
    ShowInputMeans();
}

void TBillEntryWindow::ShowInputMeans()
{
    const TMeans &m = kMeans[FInputMeans % 4];
    if (btnInput) {
        btnInput->setText(QString::fromUtf8(m.caption));
        btnInput->setIcon(ToolPicture(btnInput->text()));
    }
    if (sgdinput->ColCount() > 0)
        sgdinput->Columns()->GetColumn(0)->Title()->SetCaption(QString::fromUtf8(m.title));
}

void TBillEntryWindow::btnInputClick()
{
    FInputMeans = quint8((FInputMeans + 1) % 4);
    ShowInputMeans();
    if (m_inputMeansName.isEmpty())
        return;
    // The mode chosen serves this window all the same; the next one would not have it.
    if (const QString failure = WriteInputMeans(m_inputMeansName, QString::fromLatin1(kMeans[FInputMeans].value)); !failure.isEmpty())
        mv::showError(failure, QStringLiteral("错误"), this);
}

void TBillEntryWindow::btnCloseClick()
{
    CloseWorkWindow(this);
}

// ---------------------------------------------------------------------------------------------
// Highlighting, keys, closing

void TBillEntryWindow::HighlightEdit(QLineEdit *previous, QLineEdit *entered)
{
    if (previous)
        setBase(previous, Qt::white);
    // A field that kept its highlight while its lookup list was open loses it now, whichever
    // field the pick moved on to.
    for (const THeadField &f : m_head)
        if (f.edit != entered)
            setBase(f.edit, Qt::white);
    if (entered != edtCELLS)
        setBase(edtCELLS, Qt::white);
    setBase(entered, clInfoBk);
    // What is selected as the field is entered is the application's one rule (the value it
    // holds, entered from the keyboard; the caret where a click put it), and the cell
    // editor's as it is placed: the highlight leaves both alone.
    CommitLookups();
}

void TBillEntryWindow::UnhighlightEdit(QLineEdit *edit)
{
    setBase(edit, LookupOpen() || HeadListOpen() ? clInfoBk : QColor(Qt::white));
}

bool TBillEntryWindow::FormKeyDown(QKeyEvent *event)
{
    if (LookupOpen())
        return false;
    if (event->key() == Qt::Key_Escape && btnClose) {
        btnClose->click();
        return true;
    }
    if (!(event->modifiers() & Qt::ControlModifier))
        return false;
    return RunShortcut(m_shortcuts, event);
}

void TBillEntryWindow::focusTarget(QWidget *target)
{
    if (!target)
        return;
    if (target == sgdinput)
        EnterGrid();
    else
        target->setFocus(Qt::OtherFocusReason);
}

bool TBillEntryWindow::headKey(const THeadField &field, QKeyEvent *event)
{
    // A figure field is left with a figure, or not at all.
    const int k = event->key();
    if ((k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Tab || k == Qt::Key_Backtab)
        && refuseNotFigure(field.edit))
        return true;
    const auto to = [this](QWidget *target) -> std::function<bool()> {
        return [this, target] {
            focusTarget(target);
            return true;
        };
    };
    const std::function<bool()> enter = field.enter ? std::function<bool()>([this, &field] {
        if (!PassHeldField(field))
            field.enter();
        return true;
    })
                                                    : to(field.down);
    const TShortcutTable keys = EnterKeys(enter)
                                + TShortcutTable{
                                    {Qt::Key_Up, false, nullptr, to(field.up)},
                                    {Qt::Key_Down, false, nullptr, to(field.down)},
                                    {Qt::Key_Tab, false, nullptr, [this, &field, event] { return headTab(field, event); }},
                                    {Qt::Key_Backtab, false, nullptr, [this, &field, event] { return headTab(field, event); }}};
    return RunShortcut(keys, event);
}

bool TBillEntryWindow::headTab(const THeadField &field, const QKeyEvent *event)
{
    // Tab goes through the head in its own order (the order of its fields, whatever order the
    // window made its controls in), the fields not shown left out, and from the last one into
    // the grid, which lies between the head and the remark below it; Backtab goes back the same
    // way. The remark, and Backtab from the first field, leave the keys to the window's chain.
    if (field.edit == EditBelowGrid() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const bool forward = event->key() == Qt::Key_Tab;
    const auto at = std::find_if(m_head.cbegin(), m_head.cend(), [&field](const THeadField &f) { return f.edit == field.edit; });
    const auto takes = [this](const THeadField &f) { return f.edit != EditBelowGrid() && !f.edit->isHidden() && f.edit->isEnabled(); };
    if (forward) {
        const auto next = std::find_if(at + 1, m_head.cend(), takes);
        focusTarget(next == m_head.cend() ? static_cast<QWidget *>(sgdinput) : next->edit);
        return true;
    }
    const auto before = std::find_if(std::make_reverse_iterator(at), m_head.crend(), takes);
    if (before == m_head.crend())
        return false;
    focusTarget(before->edit);
    return true;
}

bool TBillEntryWindow::PassHeldField(const THeadField &field)
{
    // What the program put into the field (a pick, a called-up bill's, a bound store room) is
    // its record; anything the user typed since is to be looked up. A name looked up as a
    // code would find nothing ("原料库" as a store room's code) and stop the keys typed on.
    if (field.edit->text().trimmed().isEmpty() || field.edit->isModified())
        return false;
    QWidget *target = field.down;
    for (int guard = 0; guard < m_head.size(); ++guard) {
        const auto fixed = std::find_if(m_head.cbegin(), m_head.cend(),
                                        [target](const THeadField &f) { return f.edit == target && f.edit->isReadOnly() && f.enter; });
        if (fixed == m_head.cend())
            break;
        target = fixed->down;
    }
    focusTarget(target);
    return true;
}

bool TBillEntryWindow::cellEditorKey(QKeyEvent *event)
{
    // Tab and Backtab go on as in any edit once the cell took its text.
    const TShortcutTable keys = EnterKeys([this] {
                                    if (acceptEditedCell())
                                        MoveToNextCell();
                                    return true;
                                })
                                + TShortcutTable{{Qt::Key_Tab, false, nullptr, [this] { return !takeEditedCell(); }},
                                                 {Qt::Key_Backtab, false, nullptr, [this] { return !takeEditedCell(); }},
                                                 {Qt::Key_Space, false, nullptr, [this] { return cellSpaceKey(); }},
                                                 {Qt::Key_Left, false, nullptr, [this] { return cellColumnKey(-1); }},
                                                 {Qt::Key_Right, false, nullptr, [this] { return cellColumnKey(+1); }},
                                                 {Qt::Key_Up, false, nullptr, [this] { return cellRowKey(-1); }},
                                                 {Qt::Key_Down, false, nullptr, [this] { return cellRowKey(+1); }},
                                                 {Qt::Key_Backspace, false, nullptr, [this] { return !CellKeyAllowed(QChar(8)); }},
                                                 {Qt::Key_Delete, false, nullptr, [this] { return !CellKeyAllowed(QChar(8)); }}};
    if (RunShortcut(keys, event))
        return true;
    // Pasted text passes the same filter as typed text.
    const QString typed = event->matches(QKeySequence::Paste) ? QGuiApplication::clipboard()->text() : event->text();
    if (typed.isEmpty() || !typed[0].isPrint())
        return false;
    for (QChar c : typed)
        if (!CellKeyAllowed(c))
            return true;
    return false;
}

bool TBillEntryWindow::cellSpaceKey()
{
    // A cell with a list of its own (units) opens it; elsewhere a space is typed. What Space
    // chose is the user's change of the cell: its rule runs (a unit counts the quantity in
    // the new unit again).
    if (!CellSpace())
        return false;
    ApplyCellEdit();
    PlaceCellEditor();
    return true;
}

bool TBillEntryWindow::cellColumnKey(int step)
{
    // A selected value (as the editor was placed) gives way to editing in place: the arrow
    // takes the caret to that end of the selection. Across only from that end of the text with
    // nothing selected, and not past the grid's edge.
    // A cell that takes no typing (a unit or a direction, chosen with Space) has nothing to
    // edit: the arrow moves across at once, as the user who typed on expects.
    const bool left = step < 0;
    const bool typable = CellKeyAllowed(QChar(8));
    if (typable && ArrowEditsInPlace(edtCELLS, left ? Qt::Key_Left : Qt::Key_Right))
        return true;
    const int size = int(edtCELLS->text().size());
    if ((typable && edtCELLS->cursorPosition() != (left ? 0 : size)) || (left ? FCurCol <= 0 : FCurCol >= sgdinput->ColCount() - 1))
        return false;
    if (!takeEditedCell())
        return true;
    if (const int c = left ? ColumnLeftOf(FCurCol) : ColumnRightOf(FCurCol); c != FCurCol) {
        FCurCol = c;
        PlaceCellEditor();
    }
    return true;
}

bool TBillEntryWindow::acceptEditedCell()
{
    const QScopedValueRollback<bool> accepting(m_cellAccepting, true);
    // What the window put into the editor itself (the cell's text as placed, a bill cleared:
    // ClearCellEditor, ReloadCellEditor) is no change.
    if (!edtCELLS->isVisible())
        return true;
    const QString text = edtCELLS->text();
    const std::optional<TFigureEntry> figure = figureEntryOf(edtCELLS);
    // A figure cell emptied and left gets back what it held, and its line keeps it.
    const TCellText judged = JudgeCellText(edtCELLS, m_placedText, figure.has_value());
    if (judged == TCellText::Placed)
        return true;
    if (judged == TCellText::NoFigure && refuseNotFigure(edtCELLS))
        return false;
    if (figure && !TypedFigureStands()) {
        ReturnToRefusedCell();
        return false;
    }
    ApplyCellEdit();
    UpdateCellHint();
    // The cell holds the figure now: accepting the editor again in place takes nothing twice.
    // Other cells keep the text placed, which tells Enter whether a lookup is due.
    if (figure)
        m_placedText = text;
    return true;
}

bool TBillEntryWindow::takeEditedCell()
{
    const QScopedValueRollback<bool> accepting(m_cellAccepting, true);
    if (!acceptEditedCell() || refuseTypedFigures())
        return false;
    m_editRefused = false;
    CommitEditedCell();
    if (!std::exchange(m_editRefused, false))
        return true;
    ReturnToRefusedCell();
    return false;
}

void TBillEntryWindow::ReturnToRefusedCell()
{
    if (!IsClosed())
        ReturnToRefusedText(edtCELLS);
}

bool TBillEntryWindow::cellRowKey(int step)
{
    // Past the first or last row the focus goes to the head edit above or below the grid.
    if (!takeEditedCell())
        return true;
    const bool up = step < 0;
    if (up ? FCurRow <= 1 : FCurRow >= sgdinput->RowCount() - 1) {
        focusTarget(up ? EditAboveGrid() : EditBelowGrid());
    } else {
        FCurRow += step;
        PlaceCellEditor();
    }
    return true;
}

bool TBillEntryWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (HandleFrameStateChange(watched, event))
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
        focusChanged(watched, static_cast<QFocusEvent *>(event));
        return false;
    }
    if (type != QEvent::KeyPress || LookupOpen())
        return TWorkWindow::eventFilter(watched, event);
    bool used = false;
    if (keyPressed(watched, static_cast<QKeyEvent *>(event), &used))
        return used;
    return TWorkWindow::eventFilter(watched, event);
}

void TBillEntryWindow::focusChanged(QObject *watched, QFocusEvent *event)
{
    const bool in = event->type() == QEvent::FocusIn;
    if (watched == edtCELLS) {
        if (in) {
            HighlightEdit(m_cellPrevious, edtCELLS);
        } else {
            labHint->hide();
            UnhighlightEdit(edtCELLS);
            if (event->reason() == Qt::MouseFocusReason)
                acceptAfterLeaving(edtCELLS);
        }
        return;
    }
    // A mouse press places the editor on the pressed cell itself; taking the focus away
    // here first would make the grid drop the press.
    if (watched == sgdinput && in && !LookupOpen() && !IsClosed() && event->reason() != Qt::MouseFocusReason) {
        // Typing goes through the cell editor only.
        GuardedCall([this] { PlaceCellEditor(); }, this);
        return;
    }
    for (const THeadField &f : m_head)
        if (watched == f.edit) {
            GuardedCall(
                [&] {
                    if (in) {
                        HighlightEdit(f.previous, f.edit);
                    } else {
                        UnhighlightEdit(f.edit);
                        if (event->reason() == Qt::MouseFocusReason)
                            acceptAfterLeaving(f.edit);
                    }
                },
                this);
            return;
        }
}

bool TBillEntryWindow::keyPressed(QObject *watched, QKeyEvent *key, bool *used)
{
    GuardedCall([&] { *used = FormKeyDown(key); }, this);
    if (*used || IsClosed()) {
        *used = true;
        return true;
    }
    if (watched == edtCELLS || watched == sgdinput) {
        GuardedCall([&] { *used = watched == edtCELLS && cellEditorKey(key); }, this);
        return true;
    }
    for (const THeadField &f : m_head)
        if (watched == f.edit) {
            GuardedCall([&] { *used = HeadKeyPress(f.edit, key) || headKey(f, key); }, this);
            return true;
        }
    return false;
}

bool TBillEntryWindow::FormCloseQuery()
{
    if (!BillChanged())
        return true;
    return mv::messageBox(QStringLiteral("当前数据未保存，是否确认退出？"), m_closeCaption, mv::MB_YESNO | mv::MB_DEFBUTTON2,
                          mv::MB_ICONQUESTION, this)
           == mv::IDYES;
}

bool TBillEntryWindow::BillChanged() const
{
    // A figure being typed counts before its cell took it: closing would lose it.
    const bool typing = edtCELLS->isVisible() && edtCELLS->text() != m_placedText;
    return m_loaded.Changed(
        LineCount() > 0, [this] { return shownTexts(); }, typing);
}

void TBillEntryWindow::ForgetTypedHead()
{
    ForgetTyping();
    m_loaded.Drop();
}

void TBillEntryWindow::MarkBillLoaded()
{
    ForgetTyping();
    m_loaded.Take(shownTexts());
}

QStringList TBillEntryWindow::shownTexts() const
{
    // The head's edits, then the grid's cells row by row; the cell editor's text is a cell's.
    QStringList texts = TShownSnapshot::FieldTexts(panparent, {edtCELLS});
    for (int r = 1; r < sgdinput->RowCount(); ++r)
        for (int c = 0; c < sgdinput->ColCount(); ++c)
            texts << Cell(c, r);
    return texts;
}

bool TBillEntryWindow::HoldsTypedData() const
{
    // A called-up bill is asked about by the close question alone, as it differs from what
    // was loaded; a new one also for a head typed before any line.
    return !m_loaded.Taken() && LineCount() == 0 && Typed();
}

void TBillEntryWindow::FormClose()
{
    LogFunctionExit(MainConnection(), RightCode ? *RightCode : GetRightCodeByName(MainConnection(), windowTitle()));
}

// ---------------------------------------------------------------------------------------------
// What the paper forms share

bool TBillEntryWindow::ShowBillDate(const QString &text, QLabel *year, QLabel *month, QLabel *day)
{
    const QString ymd = text.mid(0, 4) + text.mid(5, 2) + text.mid(8, 2);
    if (ymd < ReadPeriodStartDate(MainConnection(), g_sCurPeriod)) {
        mv::messageBox(QStringLiteral("你选择的日期小于业务期的起始日期\r请重新选择日期！"), QStringLiteral("错误"), mv::MB_OK,
                       mv::MB_ICONERROR, this);
        return false;
    }
    year->setText(ymd.mid(0, 4));
    month->setText(ymd.mid(4, 2));
    day->setText(ymd.mid(6, 2));
    for (QLabel *l : {year, month, day})
        l->adjustSize();
    return true;
}

void TBillEntryWindow::PickBillDate(QToolButton *button, QLineEdit *dateEdit)
{
    std::unique_ptr<TfrmInputCalendar> calendar(TfrmInputCalendar::CreateForEdit(this, true, dateEdit));
    calendar->move(button->mapToGlobal(QPoint(0, button->height() + 20)));
    mv::execDialog(calendar.get());
}

bool TBillEntryWindow::StationNumberNotice(int numberKind)
{
    // The counter as the window's proposal left it: looking at it writes nothing.
    if (!StationNumberNoticeDue(StoredNextBillNumber(numberKind).value_or(QStringLiteral("00000001"))))
        return false;
    ShowStationNumberNotice();
    return true;
}

void TBillEntryWindow::ShowStationNumberNotice()
{
    // The head, down to the grid, is what is typed into as the window opens.
    ::ShowStationNumberNotice(this, QRect(panparent->mapTo(this, QPoint(0, 0)), QSize(panparent->width(), sgdinput->y())));
}

bool TBillEntryWindow::NumberKeyRefused(QKeyEvent *event)
{
    const QString typed = event->text();
    if (!typed.isEmpty() && typed[0].isPrint())
        for (QChar c : typed)
            if (c.unicode() >= 128 || !c.isLetterOrNumber())
                return true;
    return false;
}

void TBillEntryWindow::EditLastGridRow()
{
    FCurCol = 0;
    if (LineCount() > m_baseRows - 1)
        sgdinput->SetTopRow(sgdinput->RowCount() - (m_baseRows - 1));
    FCurRow = sgdinput->RowCount() - 1;
    PlaceCellEditor();
}

void TBillEntryWindow::FitGridToLines()
{
    SetGridRows(GridRowsForLines(LineCount(), m_baseRows));
    ClearLineCells();
}

void TBillEntryWindow::ClearLineCells()
{
    for (int r = 1; r < sgdinput->RowCount(); ++r)
        for (int c = 0; c < sgdinput->ColCount(); ++c)
            SetCell(c, r, QString());
}

void TBillEntryWindow::ProposeBillDate(QLineEdit *dateEdit)
{
    const QString start = GetCurPeriodStart(MainConnection()).toString(QStringLiteral("yyyyMMdd"));
    const QString now = GetCurrentDateTime(MainConnection()).toString(QStringLiteral("yyyyMMdd"));
    const QString date = qMax(start, now);
    dateEdit->setText(date.mid(0, 4) + QLatin1Char('.') + date.mid(4, 2) + QLatin1Char('.') + date.mid(6, 2));
}

bool TBillEntryWindow::ConfirmBillSave(QLineEdit *numberEdit, int proposedLength)
{
    if (LineCount() == 0) {
        mv::messageBox(QStringLiteral("没有数据，无法保存！"), QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
        return false;
    }
    numberEdit->setText(PadNumericCode(numberEdit->text().trimmed(), proposedLength));
    // Nothing typed is lost by the answer to the confirmation, so Yes is its default.
    auto ask = [this](const QString &text, int defaultButton) {
        return mv::messageBox(text, QStringLiteral("询问"), mv::MB_YESNO | defaultButton, mv::MB_ICONQUESTION, this) == mv::IDYES;
    };
    if (numberEdit->text().size() > proposedLength && !ask(QStringLiteral("单据号长度大于原来单据号长度，存盘否？"), mv::MB_DEFBUTTON2))
        return false;
    return ask(QStringLiteral("数据是否正确，存盘否？"), mv::MB_DEFBUTTON1);
}

bool TBillEntryWindow::RefuseEmptyPrint(bool toPrinter)
{
    if (LineCount() > 0)
        return false;
    mv::messageBox(toPrinter ? QStringLiteral("没有数据，无法打印！") : QStringLiteral("没有数据，无法预览！"), QStringLiteral("提示"),
                   mv::MB_OK, mv::MB_ICONINFORMATION, this);
    return true;
}

void TBillEntryWindow::RunKitDialog(std::unique_ptr<TDataSet> &kitData, double *kitCount, const std::function<void()> &add)
{
    kitData = std::make_unique<TDataSet>(&MainConnection());
    {
        TfrmInputSetPiece dialog(this, TSetPieceHost{kitData.get(), kitCount});
        const int result = mv::execDialog(&dialog);
        if (!IsClosed() && result == QDialog::Accepted && kitData->active() && !kitData->isEmpty()) {
            try {
                add();
            } catch (const std::exception &) {
                // The lines added so far stay.
            }
        }
    }
    kitData.reset();
}
