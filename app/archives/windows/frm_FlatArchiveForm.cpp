#include "frm_FlatArchiveForm.h"
#include "fun_ShortcutKeys.h"
#include "fun_ArchiveViews.h"

#include "AdvGrids.h"
#include "Database.h"
#include "MsgBox.h"
#include "cls_FlatDocuments.h"
#include "cls_Lantra.h"
#include "dmd_ArchivesDataModule.h"
#include "frm_MDIMain.h"
#include "fun_ArchivesShareWindows.h"
#include "fun_ErrorDisplay.h"
#include "fun_FlatArchiveRoutines.h"
#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "frm_ResModule.h"
#include "res_ArchiveImages.h"
#include "var_GlobeUnit.h"
#include "fun_FigureEntry.h"
#include "fun_UnitOfWork.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool isNavigationKey(int key)
{
    return isEnter(key) || key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
}

// The plain string grid of the flat archives: every row holds data, row 0 included; the
// titles stand in their own boxes in a band above the rows, inside the grid's frame.
class TFlatGrid : public TAdvStringGrid {
public:
    using TAdvStringGrid::TAdvStringGrid;
    void SetTitleBand(int height) { setViewportMargins(0, height, 0, 0); }

protected:
    void BeforePaint() override { TAdvDrawGrid::BeforePaint(); }
    void Paint(QPainter &painter, const QRect &clip) override { TAdvDrawGrid::Paint(painter, clip); }
};

// The height of the title band.
constexpr int kTitleHeight = 22;

} // namespace

TFlatArchiveForm::TFlatArchiveForm(const Spec &spec, QWidget *parent) : TWorkWindow(parent), m_spec(spec)
{
    setWindowTitle(spec.caption);
    setAttribute(Qt::WA_DeleteOnClose);
    SetKeepsWorkAreaSize(spec.fillsWorkArea);

    ToolBar = NewArchiveToolBar(this);
    const bool keys = spec.shortcuts;
    tbAdd = addButton(QStringLiteral("增加"), keys ? QStringLiteral("Ctrl+I") : QString(), 4, "tbAdd");
    tbDelete = addButton(QStringLiteral("删除"), keys ? QStringLiteral("Ctrl+D") : QString(), 5, "tbDelete");
    if (spec.hasPrint) {
        tbPreview = addButton(QStringLiteral("预览"), keys ? QStringLiteral("Ctrl+Y") : QString(), 8, "tbPreview");
        tbPrint = addButton(QStringLiteral("打印"), keys ? QStringLiteral("Ctrl+P") : QString(), 9, "tbPrint");
    }
    if (spec.hasRefresh)
        btnRefresh = addButton(QStringLiteral("刷新"), QString(), 7, "btnRefresh");
    if (spec.hasImport) {
        btn_dr = addButton(QStringLiteral("导入"), QString(), -1, "btn_dr");
        btn_dr->setIcon(ToolPicture(btn_dr->text()));
    }
    tbExit = addButton(QStringLiteral("退出"), keys ? QStringLiteral("Ctrl+W") : QString(), 10, "tbExit");

    Panel = new QWidget(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setAutoFillBackground(true);
    for (int i = 0; i < spec.columns.size(); ++i) {
        auto *title = new QLineEdit(spec.columns[i].title);
        title->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        title->setReadOnly(true);
        title->setAlignment(Qt::AlignCenter);
        title->setFocusPolicy(Qt::ClickFocus);
        title->setStyleSheet(QStringLiteral("QLineEdit { background: palette(button); border: 1px solid palette(mid); }"));
        TitleBoxes.append(title);
    }
    auto *grid = new TFlatGrid(Panel);
    grid->SetTitleBand(kTitleHeight);
    Grid = grid;
    Grid->setObjectName(spec.gridName);
    for (QLineEdit *title : TitleBoxes)
        title->setParent(Grid);
    Grid->SetColCount(int(spec.columns.size()));
    Grid->SetRowCount(1);
    Grid->SetFixedCols(0);
    Grid->SetFixedRows(0);
    Grid->SetDefaultRowHeight(20);
    Grid->SetScrollBars(TAdvCustomGrid::ssVertical);
    Grid->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine);
    for (int i = 0; i < spec.columns.size(); ++i)
        Grid->SetColWidths(i, spec.columns[i].width);
    Editor = new QLineEdit(Panel);
    Editor->setObjectName(spec.editorName);
    Editor->setFrame(false);
    Editor->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(Panel, 1);

    Grid->OnSelectCell = [this](QObject *, int col, int row, bool &) { GuardedCall([this, col, row] { GridSelectCell(col, row); }, this); };
    Grid->OnMouseDown = [this](QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        CurCol = Grid->Col();
        CurRow = Grid->Row();
    };
    for (QLineEdit *title : TitleBoxes)
        title->installEventFilter(this);
    connect(tbAdd, &QToolButton::clicked, this, [this] { GuardedCall([this] { tbAddClick(); }, this); });
    connect(tbDelete, &QToolButton::clicked, this, [this] { GuardedCall([this] { tbDeleteClick(); }, this); });
    if (tbPreview) {
        connect(tbPreview, &QToolButton::clicked, this, [this] { GuardedCall([this] { PrintArchive(0); }, this); });
        connect(tbPrint, &QToolButton::clicked, this, [this] { GuardedCall([this] { PrintArchive(1); }, this); });
    }
    if (btnRefresh)
        connect(btnRefresh, &QToolButton::clicked, this, [this] { GuardedCall([this] { btnRefreshClick(); }, this); });
    if (btn_dr)
        connect(btn_dr, &QToolButton::clicked, this, [this] { GuardedCall([this] { btn_drClick(); }, this); });
    connect(tbExit, &QToolButton::clicked, this, [this] { CloseWorkWindow(this); });

    adoDS.setConnection(DM ? &DM->g_conn : nullptr);
    FormCreate();
}

TFlatArchiveForm::~TFlatArchiveForm() = default;

QToolButton *TFlatArchiveForm::addButton(const QString &caption, const QString &hint, int image, const char *name)
{
    return AddArchiveToolButton(ToolBar, caption, hint, name, image);
}

// ---------------------------------------------------------------------------------------
// Creation, showing, closing

void TFlatArchiveForm::FormCreate()
{
    LastColumnWidth = m_spec.columns.isEmpty() ? 0 : m_spec.columns.last().width;
    if (m_spec.fillsWorkArea) {
        if (g_iClientWidth > 0 && g_iClientHeight > 0)
            setGeometry(0, 0, g_iClientWidth, g_iClientHeight);
        else
            resize(900, 560);
        SetFillsWorkArea(this);
    }
}

void TFlatArchiveForm::LayoutPanel()
{
    // A window of its own fixed size keeps only a thin margin around its grid.
    const int margin = m_spec.fillsWorkArea ? 8 : 2;
    const int top = m_panelTop + (m_spec.fillsWorkArea ? 8 : 4);
    // The titles stand over their columns in the band above the rows, inside the frame.
    const int frame = Grid->frameWidth();
    int x = frame;
    int total = 0;
    for (int i = 0; i < TitleBoxes.size(); ++i) {
        const int w = Grid->GetColWidths(i) + 1;
        TitleBoxes[i]->setGeometry(x, frame, w, kTitleHeight);
        TitleBoxes[i]->show();
        x += w;
        total += w;
    }
    const int height = qMax(60 + kTitleHeight, Panel->height() - top - margin);
    Grid->setGeometry(margin, top, qMin(total + 2 * frame + 18, qMax(60, Panel->width() - 2 * margin)), height);
    VisibleRows = Grid->viewport()->height() / 20;
}

void TFlatArchiveForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayoutPanel();
    if (Editor->isVisible())
        LayEditor(CurCol, CurRow);
}

void TFlatArchiveForm::FormShow()
{
    CreatePOSDM();
    Period = g_sCurPeriod;
    PrintBridge = std::make_unique<TLantra>();
    LayoutPanel();
    FillGrid();
    CurCol = CurRow = EditCol = EditRow = 0;
    TypedText.clear();
    ResetToFirstCell();
    VisibleRows = Grid->viewport()->height() / 20;
    RebuildKnownCodes();
}

bool TFlatArchiveForm::CommitOnClose()
{
    if (EditRow > LastRow())
        return true;
    // What the editor holds goes into its cell; a code the checks refuse is not saved.
    const QString text = m_spec.trimOnClose ? Editor->text().trimmed() : Editor->text();
    const bool busy = std::exchange(m_busy, true);
    bool passed = true;
    if (EditCol == 0) {
        PreviousCellText = Cell(EditCol, EditRow);
        SetCell(EditCol, EditRow, text);
        passed = CheckCodeCell();
    } else {
        SetCell(EditCol, EditRow, text);
    }
    // A confirmed change of code also takes the old code's row away, in the same unit.
    const bool saved = passed ? SaveCodeRow(CurRow) : SaveRowReplacing(CurRow, QString());
    m_busy = busy;
    const QString code = Cell(0, CurRow).trimmed();
    return saved || IsStoredCode(code);
}

bool TFlatArchiveForm::FormCloseQuery()
{
    if (!m_spec.closeKeepsRefusedRow || CommitOnClose())
        return true;
    // The refusal was told; the row it names is on screen alone. Leaving drops it, so the
    // window asks as any window holding what was typed and not saved, and stays by default.
    return mv::messageBox(QStringLiteral("“%1”中的数据尚未保存，是否确认关闭？").arg(windowTitle()), QStringLiteral("询问"),
                          mv::MB_YESNO | mv::MB_DEFBUTTON2, mv::MB_ICONQUESTION, this)
           == mv::IDYES;
}

void TFlatArchiveForm::FormClose()
{
    PrintBridge.reset();
    // A window that keeps a refused row saved it as its close was asked for.
    if (!m_spec.closeKeepsRefusedRow)
        CommitOnClose();
    LogFunctionExit(MainConnection(), RightCode ? *RightCode : GetRightCodeByName(MainConnection(), windowTitle()));
}

void TFlatArchiveForm::closeEvent(QCloseEvent *event)
{
    // While the close handler commits the edited cell, the focus changes commit nothing.
    const bool busy = m_busy;
    if (!IsClosed())
        m_busy = true;
    TWorkWindow::closeEvent(event);
    // A close the window refused: it works on.
    if (!IsClosed())
        m_busy = busy;
}

// ---------------------------------------------------------------------------------------
// Cells

QString TFlatArchiveForm::Cell(int col, int row) const
{
    return Grid->Cells(col, row);
}

void TFlatArchiveForm::SetCell(int col, int row, const QString &text)
{
    if (row >= Grid->RowCount())
        return;
    Grid->SetCells(col, row, text);
}

int TFlatArchiveForm::LastRow() const
{
    return Grid->RowCount() - 1;
}

bool TFlatArchiveForm::SameCode(const QString &a, const QString &b)
{
    auto key = [](const QString &code) {
        qsizetype end = code.size();
        while (end > 0 && code[end - 1] == QLatin1Char(' '))
            --end;
        return code.left(end).toUpper();
    };
    return key(a) == key(b);
}

void TFlatArchiveForm::RebuildKnownCodes()
{
    KnownCodes.clear();
    StoredCodes.clear();
    m_proposedRow = -1;
    if (Cell(0, 0).trimmed().isEmpty())
        return;
    for (int r = 0; r <= LastRow(); ++r)
        KnownCodes.append(Cell(0, r));
    StoredCodes = KnownCodes;
}

bool TFlatArchiveForm::ProposalWaits() const
{
    if (m_proposedRow < 0 || m_proposedRow > LastRow())
        return false;
    return !IsStoredCode(Cell(0, m_proposedRow).trimmed());
}

bool TFlatArchiveForm::IsStoredCode(const QString &code) const
{
    return std::any_of(StoredCodes.begin(), StoredCodes.end(), [&](const QString &s) { return SameCode(s, code); });
}

TFlatRowSave TFlatArchiveForm::RowSave(int row, const QString &replaced) const
{
    // A replaced code the window never stored (a proposed code typed over) leaves nothing to
    // delete: whatever stands under it now is another desktop's.
    if (!replaced.isEmpty() && IsStoredCode(replaced))
        return {true, replaced};
    return {!IsStoredCode(Cell(0, row).trimmed()), QString()};
}

bool TFlatArchiveForm::ShowRowSave(int row, const TFlatRowSave &how, const TServiceResult &result)
{
    if (!ShowServiceResult(result))
        return false;
    if (!how.replaces.isEmpty())
        StoredCodes.removeIf([&](const QString &s) { return SameCode(s, how.replaces); });
    if (how.adding)
        StoredCodes.append(Cell(0, row).trimmed());
    return true;
}

void TFlatArchiveForm::SetEditorLimit()
{
    const int limit = CurCol >= 0 && CurCol < ColumnCount() ? m_spec.columns[CurCol].editLimit : 0;
    Editor->setMaxLength(limit > 0 ? limit : 32767);
}

void TFlatArchiveForm::LayEditor(int col, int row)
{
    ShowCellEditor(Grid, Editor, col, row);
    // The cell's bottom grid line stays visible under the editor.
    Editor->setGeometry(Editor->geometry().adjusted(0, 0, 0, -1));
}

void TFlatArchiveForm::ShowEditor()
{
    if (CurRow > LastRow() || CurCol > LastCol())
        return;
    // The limit first: a new limit sets the text again, which would drop the selection.
    SetEditorLimit();
    LayEditor(CurCol, CurRow);
}

void TFlatArchiveForm::MoveTo(int col, int row)
{
    row = qBound(0, row, LastRow());
    col = qBound(0, col, LastCol());
    CurCol = col;
    CurRow = row;
    EditCol = col;
    EditRow = row;
    {
        // The grid follows without running the selection handler a second time.
        const bool busy = m_busy;
        m_busy = true;
        Grid->SetCol(col);
        Grid->SetRow(row);
        m_busy = busy;
    }
    ShowEditor();
    CellEntered();
}

void TFlatArchiveForm::ResetToFirstCell()
{
    MoveTo(0, 0);
}

int TFlatArchiveForm::AppendGridRow()
{
    int row;
    if (Grid->RowCount() == 1 && Cell(0, 0).trimmed().isEmpty()) {
        row = 0;
    } else {
        Grid->SetRowCount(Grid->RowCount() + 1);
        row = LastRow();
        for (int c = 0; c <= LastCol(); ++c)
            SetCell(c, row, QString());
        // Room for the vertical scroll bar once the rows fill the grid.
        if (Grid->RowCount() == VisibleRows)
            Grid->SetColWidths(LastCol(), LastColumnWidth - 16);
    }
    return row;
}

void TFlatArchiveForm::RestoreEditedCell()
{
    SetCell(EditCol, EditRow, PreviousCellText);
    Editor->setText(PreviousCellText);
}

void TFlatArchiveForm::ShowInfo(const QString &text)
{
    mv::messageBox(text, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
}

bool TFlatArchiveForm::AskYesNo(const QString &text)
{
    return mv::messageBox(text, QStringLiteral("提示"), mv::MB_YESNO, mv::MB_ICONQUESTION, this) == mv::IDYES;
}

// ---------------------------------------------------------------------------------------
// Checks and commits

bool TFlatArchiveForm::CheckCodeCell()
{
    m_typedOnPastNo = false;
    const int row = EditRow;
    if (Cell(0, row).trimmed().isEmpty())
        return false;
    // A stored code shorter than four digits (an import keeps codes as the sheet has them)
    // that the user only passes over is no change; padding it would read as a new code and
    // refuse every key that leaves the cell.
    const bool passedOver = row < KnownCodes.size() && SameCode(KnownCodes[row], Editor->text().trimmed());
    if (EditCol == 0 && m_spec.padCode && !passedOver) {
        const QString padded = PadWithZeros(4, Editor->text().trimmed());
        Editor->setText(padded);
        SetCell(0, row, padded);
    }
    const QString code = Cell(0, row).trimmed();
    if (KnownCodes.isEmpty()) {
        KnownCodes.append(code);
        return true;
    }
    for (int i = 0; i < KnownCodes.size(); ++i) {
        if (i != row && SameCode(KnownCodes[i], code)) {
            ShowInfo(m_spec.duplicateMessage.arg(KnownCodes[i].trimmed()));
            RestoreEditedCell();
            return false;
        }
    }
    if (row >= KnownCodes.size()) {
        // A row the list does not know yet: its code is new.
        while (KnownCodes.size() < row)
            KnownCodes.append(QString());
        KnownCodes.append(code);
        ReplacedCode.clear();
        return true;
    }
    const QString old = KnownCodes[row].trimmed();
    if (SameCode(old, code)) {
        ReplacedCode.clear();
        return true;
    }
    if (old.isEmpty()) {
        KnownCodes[row] = code;
        ReplacedCode.clear();
        return true;
    }
    if (ChangeRefusedBeforeAsking(old, old, code)) {
        RestoreEditedCell();
        return false;
    }
    if (!AskYesNo(m_spec.replaceQuestion.arg(old))) {
        RestoreEditedCell();
        m_typedOnPastNo = mv::QuestionKeptText();
        return false;
    }
    ReplacedCode = old;
    KnownCodes[row] = code;
    return true;
}

bool TFlatArchiveForm::GoesOn(bool committed)
{
    return std::exchange(m_typedOnPastNo, false) || committed;
}

bool TFlatArchiveForm::CommitCodeCell()
{
    // An empty code cell left empty holds nothing to commit; it never keeps the user there.
    if (Cell(EditCol, EditRow).trimmed().isEmpty() && Editor->text().trimmed().isEmpty())
        return true;
    const bool busy = m_busy;
    m_busy = true;
    PreviousCellText = Cell(EditCol, EditRow);
    SetCell(EditCol, EditRow, Editor->text());
    const bool passed = CheckCodeCell() && SaveCodeRow(EditRow);
    m_busy = busy;
    return passed;
}

bool TFlatArchiveForm::ChangeRefusedBeforeAsking(const QString &code, const QString &old, const QString &changedTo)
{
    try {
        return CodeInUse(code, 1);
    } catch (const mv::DbError &e) {
        // The database could not say whether the code has business: the change is not made,
        // and the message says which change, as a change the save refuses does.
        ShowRefusal(ChangeFailedPrefix(m_spec.label, old, changedTo) + DatabaseFailureReason(e));
        return true;
    }
}

bool TFlatArchiveForm::SaveCodeRow(int row)
{
    // The old code goes with the save that writes the new one, or stays with it refused.
    const QString replaced = std::exchange(ReplacedCode, QString());
    const bool stored = IsStoredCode(Cell(0, row).trimmed());
    if (SaveRowReplacing(row, replaced))
        return true;
    // A stored row whose save was refused shows what is stored again: the cell typed over
    // goes back. A new row keeps what was typed in it, to be saved under a code of its own.
    if (EditCol != 0 && EditRow == row && stored) {
        RestoreEditedCell();
        return false;
    }
    if (EditCol == 0 && EditRow == row) {
        RestoreEditedCell();
        // The row stands for the code it shows again: the old one, or none for a new row.
        if (row < KnownCodes.size())
            KnownCodes[row] = PreviousCellText.trimmed();
    } else if (!replaced.isEmpty() && row < KnownCodes.size()) {
        KnownCodes[row] = replaced;
    }
    return false;
}

bool TFlatArchiveForm::SaveRowReplacing(int row, const QString &)
{
    SaveRow(row);
    return true;
}

bool TFlatArchiveForm::EnterCommit()
{
    PreviousCellText = Cell(CurCol, CurRow);
    SetCell(CurCol, CurRow, Editor->text());
    return CheckCodeCell() && SaveCodeRow(CurRow);
}

void TFlatArchiveForm::MoveAfterEnter()
{
    if (CurCol < LastCol()) {
        MoveTo(CurCol + 1, CurRow);
        return;
    }
    if (CurRow < LastRow()) {
        MoveTo(0, CurRow + 1);
        return;
    }
    // The last row is the proposed one, not saved yet: it is still the row to fill in.
    if (ProposalWaits())
        return;
    ProposeRow();
}

void TFlatArchiveForm::ProposeRow()
{
    const QString code = GetNextCode();
    KnownCodes.append(code);
    const int row = AppendGridRow();
    m_proposedRow = row;
    SetCell(0, row, code);
    MoveTo(0, row);
    Editor->setText(code);
    // The proposed code is selected: a code typed replaces it.
    Editor->selectAll();
}

// ---------------------------------------------------------------------------------------
// Keys

bool TFlatArchiveForm::GridKeyDown(int key, Qt::KeyboardModifiers)
{
    if (!isNavigationKey(key))
        return false;
    EditCol = CurCol;
    EditRow = CurRow;
    TypedText = Editor->text().trimmed();
    m_typedOnPastNo = false;
    const bool busy = m_busy;
    m_busy = true;
    struct Restore {
        bool &flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{m_busy, busy};
    const TShortcutTable keys = {
        {Qt::Key_Return, false, nullptr, [this] { return EnterKey(); }}, {Qt::Key_Enter, false, nullptr, [this] { return EnterKey(); }},
        {Qt::Key_Up, false, nullptr, [this] { return RowKey(-1); }},     {Qt::Key_Down, false, nullptr, [this] { return RowKey(+1); }},
        {Qt::Key_Right, false, nullptr, [this] { return RightKey(); }},  {Qt::Key_Left, false, nullptr, [this] { return LeftKey(); }}};
    return RunShortcut(keys, key);
}

bool TFlatArchiveForm::EnterKey()
{
    if (GoesOn(EnterCommit()))
        MoveAfterEnter();
    return true;
}

bool TFlatArchiveForm::RowKey(int step)
{
    if ((step < 0 && CurRow == 0) || (step > 0 && CurRow >= LastRow()))
        return true;
    if (CurCol == 0) {
        if (!GoesOn(CommitCodeCell()))
            return true;
    } else {
        PreviousCellText = Cell(EditCol, EditRow);
        SetCell(EditCol, EditRow, TypedText);
        SaveCodeRow(CurRow);
    }
    MoveTo(CurCol, CurRow + step);
    return true;
}

bool TFlatArchiveForm::RightKey()
{
    if (ArrowEditsInPlace(Editor, Qt::Key_Right))
        return true;
    const bool atEnd = Editor->cursorPosition() >= Editor->text().size();
    if (!m_spec.typeKeys || atEnd) {
        if (CurCol == 0) {
            if (!GoesOn(CommitCodeCell()))
                return true;
        } else if (CurCol < LastCol()) {
            SetCell(EditCol, EditRow, TypedText);
        }
    }
    if (atEnd && CurCol < LastCol()) {
        MoveTo(CurCol + 1, CurRow);
        return true;
    }
    return false;
}

bool TFlatArchiveForm::LeftKey()
{
    if (ArrowEditsInPlace(Editor, Qt::Key_Left))
        return true;
    const bool atStart = Editor->cursorPosition() == 0;
    if (CurCol != 0 && (!m_spec.typeKeys || atStart))
        SetCell(EditCol, EditRow, TypedText);
    if (atStart && CurCol > 0) {
        MoveTo(CurCol - 1, CurRow);
        return true;
    }
    return false;
}

bool TFlatArchiveForm::EditorKeyPress(QChar key)
{
    if (m_spec.dropApostrophe && key == QLatin1Char('\''))
        return false;
    if (CurCol == 0 && m_spec.codeDigitsOnly)
        return (key >= QLatin1Char('0') && key <= QLatin1Char('9')) || key == QChar(8);
    return true;
}

void TFlatArchiveForm::GridSelectCell(int col, int row)
{
    if (m_busy)
        return;
    CurCol = col;
    CurRow = row;
    EditCol = col;
    EditRow = row;
    // The grid moves its current cell after this handler: the editor follows at once.
    SetEditorLimit();
    LayEditor(col, row);
}

void TFlatArchiveForm::TitleClick()
{
    ShowEditor();
}

void TFlatArchiveForm::EditorExit()
{
    if (m_busy || IsClosed())
        return;
    if (EditRow > LastRow())
        return;
    if (EditCol == 0) {
        if (!CommitCodeCell()) {
            LayEditor(EditCol, EditRow);
            return;
        }
    } else {
        SetCell(EditCol, EditRow, Editor->text());
    }
    Editor->hide();
    if (m_spec.exitSavesRow)
        SaveRow(EditRow);
}

bool TFlatArchiveForm::FormKeyDown(QKeyEvent *event)
{
    if (!m_spec.shortcuts)
        return false;
    const TShortcutTable keys = {{Qt::Key_Escape, false, tbExit}, {Qt::Key_I, true, tbAdd},   {Qt::Key_D, true, tbDelete},
                                 {Qt::Key_Y, true, tbPreview},    {Qt::Key_P, true, tbPrint}, {Qt::Key_W, true, tbExit}};
    return RunShortcut(keys, event);
}

bool TFlatArchiveForm::eventFilter(QObject *watched, QEvent *event)
{
    if (HandleFrameStateChange(watched, event))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (!TitleBoxes.contains(qobject_cast<QLineEdit *>(watched)))
            break;
        GuardedCall([this] { TitleClick(); }, this);
        return true;
    case QEvent::FocusOut:
        if (watched != Editor)
            break;
        EditorLeft(static_cast<QFocusEvent *>(event)->reason());
        return false;
    case QEvent::KeyPress:
        if (KeyPressed(watched, static_cast<QKeyEvent *>(event)))
            return true;
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void TFlatArchiveForm::EditorLeft(Qt::FocusReason reason)
{
    // A box, a menu or another window takes the focus only for a while: the cell is not left.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !QApplication::activeModalWidget())
        GuardedCall([this] { EditorExit(); }, this);
}

bool TFlatArchiveForm::KeyPressed(QObject *watched, QKeyEvent *key)
{
    bool used = false;
    GuardedCall([&] { used = FormKeyDown(key); }, this);
    if (used)
        return true;
    if (watched != Editor && watched != Grid)
        return false;
    if (isNavigationKey(key->key())) {
        GuardedCall([&] { used = GridKeyDown(key->key(), key->modifiers()); }, this);
        return used || watched == Grid;
    }
    return watched == Editor && EditorRefuses(key);
}

bool TFlatArchiveForm::EditorRefuses(const QKeyEvent *key)
{
    if (key->text().isEmpty())
        return false;
    const QChar ch = key->key() == Qt::Key_Backspace ? QChar(8) : key->text().at(0);
    if (!ch.isPrint() && ch != QChar(8))
        return false;
    bool pass = true;
    GuardedCall([&] { pass = EditorKeyPress(ch); }, this);
    return !pass;
}

// ---------------------------------------------------------------------------------------
// Tool buttons

void TFlatArchiveForm::tbAddClick()
{
    EditCol = CurCol;
    EditRow = CurRow;
    TypedText = Editor->text().trimmed();
    m_typedOnPastNo = false;
    if (CurCol == 0) {
        if (!GoesOn(CommitCodeCell()))
            return;
    } else {
        PreviousCellText = Cell(EditCol, EditRow);
        SetCell(EditCol, EditRow, TypedText);
        SaveCodeRow(CurRow);
    }
    // One row proposed at a time: while the last proposal waits for its save, Add adds
    // nothing. Once it is saved, under whatever code, Add proposes again, even the code it
    // proposed last. The keys typed next go to the waiting row, never on into the row the
    // user was in.
    if (ProposalWaits()) {
        if (CurRow != m_proposedRow)
            MoveTo(0, m_proposedRow);
        if (CurCol == 0)
            Editor->selectAll();
        return;
    }
    ProposeRow();
}

void TFlatArchiveForm::tbDeleteClick()
{
    const QString code = Cell(0, CurRow).trimmed();
    if (code.isEmpty())
        return;
    if (!AskYesNo(m_spec.deleteQuestion))
        return;
    if (!DeleteAskedCode(code))
        return;
    for (int r = 0; r <= LastRow(); ++r)
        for (int c = 0; c <= LastCol(); ++c)
            SetCell(c, r, QString());
    FillGrid();
    RebuildKnownCodes();
    ResetToFirstCell();
}

bool TFlatArchiveForm::DeleteAskedCode(const QString &code)
{
    return !CodeInUse(code, 0) && DeleteCode(code);
}

bool TFlatArchiveForm::ShowServiceResult(const TServiceResult &result)
{
    if (!result.ok())
        ShowRefusal(result.message);
    return result.ok();
}

bool TFlatArchiveForm::ShowRefusal(const QString &refusal)
{
    if (refusal.isEmpty())
        return false;
    ShowInfo(refusal);
    return true;
}

void TFlatArchiveForm::PrintArchive(int mode)
{
    const std::unique_ptr<TFlatDocuments> record = PrintRecord();
    TDataSet *q = CreatePOSDM()->POSUpdate;
    if (!record || !record->OpenPrintRows(q))
        return;
    if (!PrintBridge)
        PrintBridge = std::make_unique<TLantra>();
    PrintBridge->AddHeadLine(m_spec.printTitle, 1, 1);
    if (m_spec.printPageLine)
        PrintBridge->AddHeadLine(QStringLiteral("第<当前页号>页，共<总页号>页"), 3, 2);
    PrintBridge->PrintQuery(*q, m_spec.printCaptions, mode);
    CloseQuery(q);
}

void TFlatArchiveForm::btnRefreshClick()
{
    FillGrid();
    CurCol = CurRow = EditCol = EditRow = 0;
    TypedText.clear();
    ResetToFirstCell();
    VisibleRows = Grid->viewport()->height() / 20;
    RebuildKnownCodes();
}

TArchiveImportSpec TFlatArchiveForm::ImportSpec() const
{
    return {};
}

void TFlatArchiveForm::btn_drClick()
{
    if (RunArchiveImport(this, QStringLiteral("xlsx选择"), ImportSpec()))
        btnRefreshClick();
}

// ---------------------------------------------------------------------------------------
// The type windows

TFlatArchiveForm::Spec TTypeArchiveForm::TypeSpec(const QString &word, const QString &namePart, const QList<int> &widths)
{
    const QString code = word + QStringLiteral("类型编码");
    const QString name = word + QStringLiteral("类型名称");
    Spec s;
    s.caption = word + QStringLiteral("类型维护");
    s.gridName = QStringLiteral("sgd") + namePart;
    s.editorName = QStringLiteral("edt") + namePart;
    s.columns = {{code, widths.value(0), 4}, {name, widths.value(1), 50}, {QStringLiteral("备    注"), widths.value(2), 40}};
    s.typeKeys = true;
    s.exitSavesRow = true;
    s.closeKeepsRefusedRow = true;
    s.label = code + QStringLiteral("：");
    s.deleteQuestion = QStringLiteral("是否删除选定的") + word + QStringLiteral("类型？");
    s.duplicateMessage = code + QStringLiteral("：%1已存在，请检查！");
    s.replaceQuestion = QStringLiteral("是否覆盖") + code + QStringLiteral("：%1？");
    s.printTitle = word + QStringLiteral("类型档案");
    s.printCaptions = {code, name, QStringLiteral("备注")};
    return s;
}

TTypeArchiveForm::TTypeArchiveForm(const Spec &spec, TypeArchiveService::TTypeKind kind, QWidget *parent)
    : TFlatArchiveForm(spec, parent), m_kind(kind)
{
}

bool TTypeArchiveForm::FillGrid()
{
    return ShowFlatRows(Grid, NewRecord()->ListRows(), LastColumnWidth);
}

QString TTypeArchiveForm::GetNextCode()
{
    return NewRecord()->GetNextCode();
}

void TTypeArchiveForm::SaveRow(int row)
{
    SaveRowReplacing(row, QString());
}

bool TTypeArchiveForm::SaveRowReplacing(int row, const QString &replaced)
{
    // A row without its name is not finished: nothing is written yet.
    if (row > LastRow() || Cell(0, row).trimmed().isEmpty() || Cell(1, row).trimmed().isEmpty())
        return true;
    const TFlatRowSave how = RowSave(row, replaced);
    return ShowRowSave(row, how, TypeArchiveService::Save(MainConnection(), Period, m_kind, Cell(0, row), Cell(1, row), Cell(2, row), how));
}

bool TTypeArchiveForm::CodeInUse(const QString &code, int mode)
{
    return ShowRefusal(TypeArchiveService::InUseRefusal(MainConnection(), Period, m_kind, code, mode));
}

bool TTypeArchiveForm::DeleteCode(const QString &code)
{
    return ShowServiceResult(TypeArchiveService::Delete(MainConnection(), Period, m_kind, code));
}

bool TTypeArchiveForm::DeleteAskedCode(const QString &code)
{
    // The service refuses a number in use itself, under its unit of work.
    return DeleteCode(code);
}

std::unique_ptr<TFlatDocuments> TTypeArchiveForm::PrintRecord() const
{
    return NewRecord();
}
