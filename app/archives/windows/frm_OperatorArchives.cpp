/*
 * Edits operators in a flat grid whose third column is filled from a pop-up list of store rooms.
 * Text goes from the editor to the grid cell and then to the database only in EnterOperatorCell;
 * leaving a cell by arrow, click or focus change stores nothing here. KnownCodes runs parallel to
 * the grid rows and holds the code each row stands for, which is how a changed code is told from
 * an edit of another column. Rows added or reloaded must therefore keep that list in step with the
 * grid.
 */
#include "frm_OperatorArchives.h"
#include "fun_ArchiveViews.h"

#include "AdvGrids.h"
#include "Database.h"
#include "MsgBox.h"
#include "cls_OperatorArchives.h"
#include "dmd_ArchivesDataModule.h"
#include "frm_MaterialManArchives.h"
#include "fun_ArchivesShareWindows.h"
#include "fun_ErrorDisplay.h"
#include "fun_FlatArchiveRoutines.h"
#include "fun_SQLPublic.h"
#include "fun_ShortcutKeys.h"
#include "fun_FigureEntry.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

QPointer<TfrmOperatorArchives> frmOperatorArchives;

namespace {

TFlatArchiveForm::Spec operatorSpec()
{
    TFlatArchiveForm::Spec s;
    s.caption = QStringLiteral("操作员档案管理");
    s.gridName = QStringLiteral("sgdOperator");
    s.editorName = QStringLiteral("edtOperator");
    s.columns = {{QStringLiteral("操作员编码"), 136, 0}, {QStringLiteral("操作员名称"), 171, 0}, {QStringLiteral("所属仓库名称"), 472, 0}};
    s.hasPrint = false;
    s.shortcuts = false;
    s.codeDigitsOnly = false;
    s.dropApostrophe = false;
    s.duplicateMessage = QStringLiteral("操作员编码：%1已经存在，请检查！");
    return s;
}

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// The list is a child of Panel, the same parent its geometry is worked out for, and stays hidden
// until OpenList. Its keys and loss of focus reach the window through the event filter, while a
// double click comes by signal; both ways of picking end in lsbOperatorDblClick.
TfrmOperatorArchives::TfrmOperatorArchives(QWidget *parent) : TFlatArchiveForm(operatorSpec(), parent)
{
    setObjectName(QStringLiteral("frmOperatorArchives"));
    lsbOperator = new QListWidget(Panel);
    lsbOperator->setObjectName(QStringLiteral("lsbOperator"));
    lsbOperator->hide();
    lsbOperator->installEventFilter(this);
    connect(lsbOperator, &QListWidget::itemDoubleClicked, this, [this] { GuardedCall([this] { lsbOperatorDblClick(); }, this); });
    Grid->OnMouseDown = [this](QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        GuardedCall([this] { sgdOperatorMouseDown(); }, this);
    };
}

void TfrmOperatorArchives::FormClose()
{
    // Nothing typed is saved on the way out.
    LogFunctionExit(MainConnection(), RightCode ? *RightCode : GetRightCodeByName(MainConnection(), windowTitle()));
}

// The row is checked before the cell is read, so a current row beyond the last one counts as
// nothing typed. Text equal to the cell, such as a value typed and then put back, raises no
// question.
bool TfrmOperatorArchives::HoldsTypedData() const
{
    return Editor->isVisible() && CurRow <= LastRow() && Editor->text() != Cell(CurCol, CurRow);
}

void TfrmOperatorArchives::OpenList()
{
    // The store rooms as they are now; without any the list stays closed.
    const QStringList names = StoreRoomNames(MainConnection(), Period);
    if (names.isEmpty())
        return;
    lsbOperator->clear();
    lsbOperator->addItems(names);
    // The first store room is preselected, so Enter picks it without an arrow key.
    lsbOperator->setCurrentRow(0);
    lsbOperator->setGeometry(FlatListPickerRect(Editor->geometry()));
    lsbOperator->show();
    lsbOperator->raise();
    lsbOperator->setFocus();
}

// The base handling runs first because OpenList takes the list's place from the editor's geometry
// as it then stands. While m_busy is set, as throughout EnterOperatorCell, a selection of column 2
// does not open the list.
void TfrmOperatorArchives::GridSelectCell(int col, int row)
{
    TFlatArchiveForm::GridSelectCell(col, row);
    if (!m_busy && col == 2)
        OpenList();
}

void TfrmOperatorArchives::sgdOperatorMouseDown()
{
    CurCol = Grid->Col();
    CurRow = Grid->Row();
    if (CurCol == 2 && !lsbOperator->isVisible())
        OpenList();
}

// The pick goes only into the editor; the cell and the stored operator change when Enter is
// pressed there, so focus returns to the editor. With no current item the text stays as it was.
void TfrmOperatorArchives::lsbOperatorDblClick()
{
    if (QListWidgetItem *item = lsbOperator->currentItem())
        Editor->setText(item->text());
    lsbOperator->hide();
    Editor->setFocus();
}

void TfrmOperatorArchives::lsbOperatorKeyDown(int key)
{
    if (isEnter(key))
        lsbOperatorDblClick();
}

// Enter is consumed after picking, while other keys go on to the list, so its own arrow navigation
// works. Losing focus closes the list without picking, and the event still reaches the widget.
bool TfrmOperatorArchives::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lsbOperator) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (isEnter(key)) {
                GuardedCall([this, key] { lsbOperatorKeyDown(key); }, this);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            lsbOperator->hide();
        }
        return false;
    }
    return TFlatArchiveForm::eventFilter(watched, event);
}

void TfrmOperatorArchives::EditorExit()
{
    Editor->hide();
}

bool TfrmOperatorArchives::GridKeyDown(int key, Qt::KeyboardModifiers)
{
    const TShortcutTable keys = {{Qt::Key_Up, false, nullptr, [this] { return StepRow(-1); }},
                                 {Qt::Key_Down, false, nullptr, [this] { return StepRow(+1); }},
                                 {Qt::Key_Left, false, nullptr, [this] { return StepColumn(-1); }},
                                 {Qt::Key_Right, false, nullptr, [this] { return StepColumn(+1); }},
                                 {Qt::Key_Return, false, nullptr, [this] { return EnterOperatorCell(); }},
                                 {Qt::Key_Enter, false, nullptr, [this] { return EnterOperatorCell(); }}};
    return RunShortcut(keys, key);
}

// Rows count from 0. At the first or last row nothing moves, yet the key still counts as handled.
bool TfrmOperatorArchives::StepRow(int step)
{
    const int row = CurRow + step;
    if (row >= 0 && row <= LastRow())
        MoveTo(CurCol, row);
    return true;
}

bool TfrmOperatorArchives::StepColumn(int step)
{
    if (ArrowEditsInPlace(Editor, step < 0 ? Qt::Key_Left : Qt::Key_Right))
        return true;
    // An arrow leaves the cell only from that end of its text.
    const int caret = Editor->cursorPosition();
    // With "A01" in column 0, Right moves on only when the caret is at 3; at 2 the result is false
    // and the key is left unhandled. Left needs the caret at 0 and a column above 0.
    if (step < 0 ? caret != 0 || CurCol == 0 : caret < Editor->text().size() || CurCol >= LastCol())
        return false;
    MoveTo(CurCol + step, CurRow);
    return true;
}

bool TfrmOperatorArchives::EnterOperatorCell()
{
    // The earlier value of m_busy is put back by the destructor, so each early return below
    // restores it too.
    const bool busy = m_busy;
    m_busy = true;
    struct Restore {
        bool &flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{m_busy, busy};

    const int row = CurRow;
    const QString known = row < KnownCodes.size() ? KnownCodes[row] : QString();
    const QString typed = Editor->text();
    // Only a changed code is looked up: retyping the row's own code must not be reported as a
    // duplicate of itself.
    if (CurCol == 0 && !SameCode(typed, known) && !typed.trimmed().isEmpty()
        && TOperator::CodeExists(MainConnection(), Period, typed.trimmed())) {
        // One code, one operator: another operator's row (the administrator's among them)
        // is never overwritten from here.
        ShowInfo(spec().duplicateMessage.arg(typed.trimmed()));
        Editor->setText(Cell(CurCol, row));
        return true;
    }
    const QString before = Cell(CurCol, row);
    SetCell(CurCol, row, typed);
    const QString code = Cell(0, row).trimmed();
    // Decides between rename and save. If the row is known as "003" and now reads "005", which no
    // row is known by, the record is renamed from "003"; editing the name leaves "003" listed, so
    // the row is saved. A row without a known code is saved as well.
    bool listed = false;
    for (const QString &k : KnownCodes)
        listed = listed || SameCode(k, code);
    if (!listed && !code.isEmpty() && !known.trimmed().isEmpty()) {
        // A changed code: the operator moves to the new code, or stays where it was.
        const TServiceResult result = RowRecord(row)->Rename(known.trimmed());
        if (!result.ok()) {
            // The grid goes back to the old text, and KnownCodes is not touched, so the row still
            // stands for the code it had.
            SetCell(CurCol, row, before);
            Editor->setText(before);
            if (result.status == TServiceResult::Refused)
                ShowInfo(result.message);
            else
                mv::messageBox(result.message, QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONERROR, this);
            return true;
        }
    } else {
        SaveRow(row);
    }
    if (!listed && !code.isEmpty()) {
        // The row now stands for its new code; a later change replaces that one.
        while (KnownCodes.size() <= row)
            KnownCodes.append(QString());
        KnownCodes[row] = code;
    }
    // Enter walks through the columns, then to the start of the next row; from the last cell of
    // the grid it appends a row with a proposed code.
    if (CurCol < LastCol()) {
        MoveTo(CurCol + 1, row);
    } else if (row < LastRow()) {
        MoveTo(0, row + 1);
    } else {
        const QString next = GetNextCode();
        KnownCodes.append(next);
        const int added = AppendGridRow();
        SetCell(0, added, next);
        MoveTo(0, added);
    }
    return true;
}

void TfrmOperatorArchives::tbAddClick()
{
    const QString code = GetNextCode();
    const int row = AppendGridRow();
    SetCell(0, row, code);
    // Keeps index and row equal: with 3 known codes and a new row 5, two empty entries are added
    // and the code lands at index 5.
    while (KnownCodes.size() < row)
        KnownCodes.append(QString());
    if (KnownCodes.size() == row)
        KnownCodes.append(code);
    else
        KnownCodes[row] = code;
    MoveTo(0, row);
}

void TfrmOperatorArchives::tbDeleteClick()
{
    const QString code = Cell(0, CurRow).trimmed();
    if (code.isEmpty() || !DeleteCode(code))
        return;
    // Every cell is blanked first, so a row that the shorter reload does not reach shows nothing
    // old. KnownCodes is rebuilt after the reload because EnterOperatorCell reads it by row.
    for (int r = 0; r <= LastRow(); ++r)
        for (int c = 0; c <= LastCol(); ++c)
            SetCell(c, r, QString());
    FillGrid();
    RebuildKnownCodes();
    ResetToFirstCell();
}

bool TfrmOperatorArchives::FillGrid()
{
    TOperator record(&CreatePOSDM()->POSelect, Period);
    return ShowFlatRows(Grid, record.ListRows(), LastColumnWidth);
}

QString TfrmOperatorArchives::GetNextCode()
{
    TOperator record(&CreatePOSDM()->POSelect, Period);
    return record.GetNextCode();
}

// A row without a code is skipped silently. A refusal is shown as a notice, and any other failure
// as an error box.
void TfrmOperatorArchives::SaveRow(int row)
{
    if (row > LastRow() || Cell(0, row).trimmed().isEmpty())
        return;
    const TServiceResult result = OperatorAdmin::SaveOperator(MainConnection(), Period, RowRecord(row)->Entry());
    if (result.status == TServiceResult::Refused)
        ShowInfo(result.message);
    else if (!result.ok())
        mv::messageBox(result.message, QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONERROR, this);
}

// Reads the grid, not the editor, so a typed value must be in its cell before this is called. The
// grid shows the store room's name but the record takes its code, looked up in the current
// period's table.
std::unique_ptr<TOperator> TfrmOperatorArchives::RowRecord(int row)
{
    auto record = std::make_unique<TOperator>(&CreatePOSDM()->POSelect, Period);
    record->f_czybm = Cell(0, row);
    record->f_czymc = Cell(1, row);
    record->f_ckbm = CodeByName(MainConnection(), mv::periodTable(Period, QStringLiteral("_ckda")), QStringLiteral("f_ckbm"),
                                QStringLiteral("f_ckmc"), Cell(2, row));
    return record;
}

bool TfrmOperatorArchives::DeleteCode(const QString &code)
{
    TOperator record(&CreatePOSDM()->POSelect, Period);
    record.f_czybm = code;
    const TServiceResult result = record.Delete();
    // A failed delete stays silent, as a failed save does; a refused one says why.
    if (result.status == TServiceResult::Refused)
        ShowInfo(result.message);
    return result.ok();
}
