// The second page of the department window, "部门银行": the bank accounts of the selected
// department in an editable grid, edited through one floating edit box. Every confirmed
// cell writes the department's whole account list back.
#include "frm_DepartmentArchives.h"

#include "AdvGrids.h"
#include "MsgBox.h"
#include "fun_ArchiveViews.h"
#include "fun_ArchivesShareWindows.h"
#include "fun_DepartmentBankService.h"
#include "fun_ErrorDisplay.h"
#include "fun_FigureEntry.h"
#include "fun_ShortcutKeys.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Grid columns 0 to 3 hold bank, account, phone and address. The headings, the loading and
// BankGridAccounts rely on the same order, so a new column means changing all of them.
const int kBankColumns = 4;

} // namespace

void TfrmDepartmentArchives::buildBankPage()
{
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    sgdInput = new TAdvStringGrid(TabSheet2);
    sgdInput->setObjectName(QStringLiteral("sgdInput"));
    SetUpEntryGrid(sgdInput, {QStringLiteral("开户行"), QStringLiteral("帐号"), QStringLiteral("电话"), QStringLiteral("地址")},
                   {125, 115, 86, 164});
    sgdInput->setToolTip(QStringLiteral("按DEL键删除银行帐户信息"));
    // The mouse position is turned into a cell before the guarded call, so the handler works with
    // grid coordinates only.
    sgdInput->OnMouseDown = [this](QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
        const TGridCoord cell = sgdInput->MouseCoord(x, y);
        GuardedCall([this, cell] { sgdInputMouseDown(cell.X, cell.Y); }, this);
    };
    edtcells = NewCellEditor(sgdInput, "edtcells");
    auto *page = new QVBoxLayout(TabSheet2);
    page->setContentsMargins(12, 12, 12, 12);
    page->addWidget(sgdInput, 1, Qt::AlignLeft);
    PageControl1->addTab(TabSheet2, QStringLiteral("部门银行"));
}

bool TfrmDepartmentArchives::BankPageShowing() const
{
    return PageControl1->currentWidget() == TabSheet2;
}

void TfrmDepartmentArchives::TabSheet2Show()
{
    const int title = sgdInput->RowHeights(0);
    // Whole rows that fit below the title row, at least 1: a 300-pixel viewport with a 24-pixel
    // title and 24-pixel rows gives 276 / 24 = 11. The inner qMax prevents a division by zero.
    BankVisibleRows = qMax(1, (sgdInput->viewport()->height() - title) / qMax(1, sgdInput->DefaultRowHeight()));
    LoadBankAccounts(SelectedCode());
}

// The grid never goes below two rows, the title and one entry row. Row 1 survives the shrinking,
// so its cells have to be emptied by hand.
void TfrmDepartmentArchives::ClearBankGrid()
{
    sgdInput->SetRowCount(2);
    for (int c = 0; c < kBankColumns; ++c)
        sgdInput->SetCells(c, 1, QString());
    BankCol = 0;
    BankRow = 1;
}

// Replaces the grid's content without saving it, so a pending edit must be committed before the
// call. BankCode is set even when nothing is loaded; an empty code or Adding then makes
// BankTypingAllowed refuse edits.
void TfrmDepartmentArchives::LoadBankAccounts(const QString &departmentCode)
{
    ClearBankGrid();
    BankCode = departmentCode;
    // While a new department is entered the selection is its parent: nothing of the
    // parent's accounts is shown or can be changed from here.
    if (!Adding && !departmentCode.isEmpty()) {
        const QList<TBankAccount> accounts = DepartmentBankService::Accounts(MainConnection(), Period, departmentCode);
        if (!accounts.isEmpty()) {
            // One row more than the accounts, for the title: three accounts give four rows and
            // fill rows 1 to 3.
            sgdInput->SetRowCount(int(accounts.size()) + 1);
            int row = 1;
            for (const TBankAccount &a : accounts) {
                sgdInput->SetCells(0, row, a.bank);
                sgdInput->SetCells(1, row, a.account);
                sgdInput->SetCells(2, row, a.phone);
                sgdInput->SetCells(3, row, a.address);
                ++row;
            }
        }
    }
    BankCol = 0;
    BankRow = 1;
    PlaceCellEditor();
}

// Puts the single edit box over the cell at BankCol and BankRow and refills it from the grid.
// Whatever the box held before is dropped, so callers commit first if it should be kept.
void TfrmDepartmentArchives::PlaceCellEditor()
{
    if (BankRow >= sgdInput->RowCount())
        BankRow = sgdInput->RowCount() - 1;
    sgdInput->SetCol(BankCol);
    sgdInput->SetRow(BankRow);
    const QRect cell = sgdInput->CellRect(BankCol, BankRow);
    edtcells->setText(sgdInput->Cells(BankCol, BankRow));
    edtcells->setMaxLength(BankCol == 3 ? 40 : 20);
    // An empty rectangle gives no place to move to, so the box then keeps its earlier geometry.
    if (!cell.isEmpty())
        edtcells->setGeometry(cell.left() + 2, cell.top() + 2, cell.width() - 1, cell.height() - 1);
    edtcells->show();
    edtcells->raise();
    edtcells->setFocus();
    // The one editor keeps the focus from cell to cell: the value it comes to is selected here.
    EnterEditorText(edtcells);
}

// Every row below the title is taken, blank ones included, so grid row r is always entry r - 1 of
// the list.
QList<TBankAccount> TfrmDepartmentArchives::BankGridAccounts() const
{
    QList<TBankAccount> accounts;
    for (int r = 1; r < sgdInput->RowCount(); ++r)
        accounts.append({sgdInput->Cells(0, r), sgdInput->Cells(1, r), sgdInput->Cells(2, r), sgdInput->Cells(3, r)});
    return accounts;
}

// Only the bank and account columns can make a duplicate. The grid still holds the old value while
// the box is being edited, so the typed text stands in for its own column and the other half comes
// from the grid. Typing an account in row 3, for example, pairs it with the bank in cell (0, 3)
// and passes index 2 as the row's own entry.
bool TfrmDepartmentArchives::BankAccountExists(int row)
{
    const QString typed = edtcells->text().trimmed();
    if (BankCol != 0 && BankCol != 1)
        return false;
    const QString bank = BankCol == 0 ? typed : sgdInput->Cells(0, row);
    const QString account = BankCol == 1 ? typed : sgdInput->Cells(1, row);
    return DepartmentBankService::IsDuplicate(BankGridAccounts(), row - 1, bank, account);
}

void TfrmDepartmentArchives::SaveBankAccounts()
{
    if (!BankTypingAllowed())
        return;
    // On failure the grid keeps what was typed and the stored accounts stay as they were.
    DepartmentBankService::SaveAccounts(MainConnection(), Period, BankCode, BankGridAccounts());
}

// Stores the edit box's text in the grid and then saves the whole list. It works on BankCol and
// BankRow, so it must run before either is changed.
void TfrmDepartmentArchives::CommitCellEditor()
{
    // A hidden, empty box holds no entry; committing it would blank the current cell.
    if (!edtcells->isVisible() && edtcells->text().isEmpty())
        return;
    if (!BankTypingAllowed())
        return;
    // The test comes before SetCells, so a refused value never enters the grid or the saved list,
    // and the cell keeps its previous text.
    if ((BankCol == 0 || BankCol == 1) && BankAccountExists(BankRow)) {
        mv::messageBox(QStringLiteral("存在同一银行相同帐号情况，请检查！"), QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION,
                       this);
        return;
    }
    sgdInput->SetCells(BankCol, BankRow, edtcells->text().trimmed());
    SaveBankAccounts();
}

// Moves the position to the new row but not the edit box; the caller follows with PlaceCellEditor.
void TfrmDepartmentArchives::AppendBankRow()
{
    sgdInput->SetRowCount(sgdInput->RowCount() + 1);
    BankRow = sgdInput->RowCount() - 1;
    BankCol = 0;
    for (int c = 0; c < kBankColumns; ++c)
        sgdInput->SetCells(c, BankRow, QString());
}

void TfrmDepartmentArchives::DeleteBankRow()
{
    // The last entry row is emptied instead of removed, so the edit box always has a row to stand
    // on.
    if (sgdInput->RowCount() <= 2) {
        for (int c = 0; c < kBankColumns; ++c)
            sgdInput->SetCells(c, 1, QString());
        BankRow = 1;
        return;
    }
    sgdInput->RemoveRow(BankRow);
    // The position goes to the row above: deleting row 3 leads to row 2. After deleting row 1 it
    // stays at 1, which now shows the former row 2.
    if (BankRow > 1)
        --BankRow;
}

// BankCode is empty when the root or nothing is selected. During Adding the selected node is the
// new department's parent, whose accounts must not be changed.
bool TfrmDepartmentArchives::BankTypingAllowed() const
{
    return !BankCode.isEmpty() && !Adding;
}

void TfrmDepartmentArchives::edtcellsKeyDown(int key)
{
    const TShortcutTable keys = {{Qt::Key_Return, false, nullptr, [this] { return BankEnterKey(); }},
                                 {Qt::Key_Enter, false, nullptr, [this] { return BankEnterKey(); }},
                                 {Qt::Key_Delete, false, nullptr, [this] { return BankDeleteKey(); }},
                                 {Qt::Key_Left, false, nullptr, [this] { return BankColumnKey(-1); }},
                                 {Qt::Key_Right, false, nullptr, [this] { return BankColumnKey(+1); }},
                                 {Qt::Key_Up, false, nullptr, [this] { return BankRowKey(-1); }},
                                 {Qt::Key_Down, false, nullptr, [this] { return BankRowKey(+1); }}};
    RunShortcut(keys, key);
}

// Stores the cell and goes on to the next one, left to right and then down. A duplicate stops it
// with the box and its text left in place for correction.
bool TfrmDepartmentArchives::BankEnterKey()
{
    if (!BankTypingAllowed())
        return true;
    if ((BankCol == 0 || BankCol == 1) && BankAccountExists(BankRow)) {
        mv::messageBox(QStringLiteral("存在同一银行相同帐号情况，请检查！"), QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION,
                       this);
        return true;
    }
    sgdInput->SetCells(BankCol, BankRow, edtcells->text().trimmed());
    SaveBankAccounts();
    // With three rows (title and two accounts), Enter in column 3 of row 1 goes to column 0 of row
    // 2; in column 3 of row 2 it appends row 3 and goes there. The save above has already run, so
    // it does not include the appended blank row.
    if (BankCol < kBankColumns - 1) {
        ++BankCol;
    } else if (BankRow == sgdInput->RowCount() - 1) {
        AppendBankRow();
    } else {
        BankCol = 0;
        ++BankRow;
    }
    PlaceCellEditor();
    return true;
}

bool TfrmDepartmentArchives::BankDeleteKey()
{
    if (BankCode.isEmpty() || Adding)
        return true;
    // The account is identified by the bank and number in the grid, not by text still being typed.
    // The grid row goes only after the stored deletion succeeds, so on an error the two still
    // agree.
    const TServiceResult deleted = DepartmentBankService::DeleteAccount(MainConnection(), Period, BankCode, sgdInput->Cells(0, BankRow),
                                                                        sgdInput->Cells(1, BankRow));
    if (!deleted.ok()) {
        ShowApplicationError(deleted.message, this);
        return true;
    }
    DeleteBankRow();
    PlaceCellEditor();
    return true;
}

bool TfrmDepartmentArchives::BankColumnKey(int step)
{
    // Across only from that end of the text.
    const int caret = edtcells->cursorPosition();
    // With "12345" in the box, Left changes cell only at caret 0 and Right only at caret 5.
    if (BankCode.isEmpty() || (step < 0 ? caret != 0 : caret < edtcells->text().size()))
        return true;
    // At the outer columns the bound keeps the same column, but the cell is still committed and
    // the box reloaded.
    MoveBankCell(qBound(0, BankCol + step, kBankColumns - 1), BankRow);
    return true;
}

bool TfrmDepartmentArchives::BankRowKey(int step)
{
    const int row = BankRow + step;
    // Rows 1 to RowCount - 1 are valid. Up on the first or Down on the last does nothing, not even
    // a commit.
    if (!BankCode.isEmpty() && row >= 1 && row <= sgdInput->RowCount() - 1)
        MoveBankCell(BankCol, row);
    return true;
}

void TfrmDepartmentArchives::MoveBankCell(int col, int row)
{
    // The commit writes to the old BankCol and BankRow, so it has to come before they change.
    CommitCellEditor();
    BankCol = col;
    BankRow = row;
    PlaceCellEditor();
}

void TfrmDepartmentArchives::sgdInputMouseDown(int col, int row)
{
    // Any click in the grid commits the current cell, even one on the title row or outside the
    // cells, which then moves nothing.
    CommitCellEditor();
    if (col < 0 || row < 1)
        return;
    BankCol = col;
    BankRow = row;
    PlaceCellEditor();
}

bool TfrmDepartmentArchives::bankKey(QKeyEvent *event)
{
    if (ArrowEditsInPlace(edtcells, event->key()))
        return true;
    // The caret is read before any key routine runs, because moving to another cell refills the
    // box and would change the answer to whether Left or Right was used.
    const int caret = edtcells->cursorPosition();
    // The editor's keys, guarded; each is used up where it moves the cell (across only from
    // that end of the text), whatever its routine then found to do.
    const auto run = [this](int key, bool used) -> std::function<bool()> {
        return [this, key, used] {
            GuardedCall([this, key] { edtcellsKeyDown(key); }, this);
            return used;
        };
    };
    const TShortcutTable keys = {{Qt::Key_Return, false, nullptr, run(Qt::Key_Return, true)},
                                 {Qt::Key_Enter, false, nullptr, run(Qt::Key_Enter, true)},
                                 {Qt::Key_Delete, false, nullptr, run(Qt::Key_Delete, true)},
                                 {Qt::Key_Up, false, nullptr, run(Qt::Key_Up, true)},
                                 {Qt::Key_Down, false, nullptr, run(Qt::Key_Down, true)},
                                 {Qt::Key_Left, false, nullptr, run(Qt::Key_Left, caret == 0)},
                                 {Qt::Key_Right, false, nullptr, run(Qt::Key_Right, caret >= edtcells->text().size())}};
    // Left or Right inside the text carries used = false and has no printable text, so the final
    // test is false as well and the edit box moves its own caret.
    if (RunShortcut(keys, event->key()))
        return true;
    // Nothing is typed while no department is selected or a new one is being entered.
    return !event->text().isEmpty() && event->text()[0].isPrint() && !BankTypingAllowed();
}
