/*
 * Keeps the positions of one store room at a time on top of the flat archive window. Choosing a
 * store room in the combo box empties the grid and the known codes and reloads both, and the
 * chosen code then goes along with saves, deletions and in-use tests. KnownCodes runs parallel to
 * the grid rows and is what a typed name is compared with. A typed name passes CheckCodeCell,
 * which refuses it, takes it as new, or records the name it replaces. FormShow has to fill the
 * combo box first, since without a chosen store room nothing is listed or saved.
 */
#include "frm_StoreRoomPositionArchives.h"
#include "fun_ArchiveViews.h"

#include "AdvGrids.h"
#include "Database.h"
#include "MsgBox.h"
#include "cls_Lantra.h"
#include "cls_StoreRoomPositionArchives.h"
#include "dmd_ArchivesDataModule.h"
#include "fun_ArchivesShareWindows.h"
#include "fun_ErrorDisplay.h"
#include "fun_FlatArchiveRoutines.h"
#include "fun_FlatArchiveService.h"
#include "var_GlobeUnit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolBar>

QPointer<TfrmStoreRoomPositionArchives> frmStoreRoomPositionArchives;

namespace {

TFlatArchiveForm::Spec positionSpec()
{
    TFlatArchiveForm::Spec s;
    s.caption = QStringLiteral("仓位档案管理");
    s.gridName = QStringLiteral("sgdStoreRoomPosition");
    s.editorName = QStringLiteral("edtStoreRoomPosition");
    s.columns = {{QStringLiteral("仓位名称"), 211, 20}, {QStringLiteral("备    注"), 351, 20}};
    s.hasRefresh = true;
    s.hasImport = true;
    // A position is identified by a freely typed name, so the code column is neither limited to
    // digits nor padded.
    s.codeDigitsOnly = false;
    s.padCode = false;
    s.typeKeys = true;
    s.fillsWorkArea = false;
    s.label = QStringLiteral("仓位名称：");
    s.deleteQuestion = QStringLiteral("是否删除选定的仓位？");
    s.duplicateMessage = StoreRoomPositionService::DuplicateRefusal(QStringLiteral("%1"));
    s.replaceQuestion = QStringLiteral("是否覆盖仓位名称：%1？");
    s.printTitle = QStringLiteral("仓位档案");
    s.printPageLine = true;
    // One heading more than the grid has: the printout names the store room, which on screen is
    // shown by the combo box.
    s.printCaptions = {QStringLiteral("仓库名称"), QStringLiteral("仓位名称"), QStringLiteral("备注")};
    return s;
}

} // namespace

TfrmStoreRoomPositionArchives::TfrmStoreRoomPositionArchives(QWidget *parent) : TFlatArchiveForm(positionSpec(), parent)
{
    setObjectName(QStringLiteral("frmStoreRoomPositionArchives"));
    ww = new QWidget(Panel);
    ww->setObjectName(QStringLiteral("ww"));
    Label1 = new QLabel(QStringLiteral("选择仓库  "), ww);
    CmbStoreRoomPosition = new QComboBox(ww);
    CmbStoreRoomPosition->setObjectName(QStringLiteral("CmbStoreRoomPosition"));
    CmbStoreRoomPosition->setMinimumWidth(200);
    auto *row = new QHBoxLayout(ww);
    row->setContentsMargins(8, 4, 8, 4);
    row->addWidget(Label1);
    row->addWidget(CmbStoreRoomPosition);
    row->addStretch();
    // Height kept at the top of the panel for the store-room strip; LayoutPanel gives ww exactly
    // this height.
    m_panelTop = 34;
    // This signal also fires when the index is changed by code, which FormShow relies on to load
    // the first store room.
    connect(CmbStoreRoomPosition, &QComboBox::currentIndexChanged, this,
            [this] { GuardedCall([this] { CmbStoreRoomPositionChange(); }, this); });
    // A fixed window of its own size, centred in the work area.
    const QSize client(568, 343 + ToolBar->sizeHint().height());
    setFixedSize(client);
    // Without a known work area the window is not moved. A work area 1000 wide puts the 568 wide
    // window at x = 216; one 500 wide would give -34, which qMax raises to 0 so that the left edge
    // stays in view.
    if (g_iClientWidth > 0 && g_iClientHeight > 0)
        move(qMax(0, (g_iClientWidth - width()) / 2), qMax(0, (g_iClientHeight - height()) / 2));
}

void TfrmStoreRoomPositionArchives::LayoutPanel()
{
    // The strip is not managed by a layout of the panel, so its width has to be set again whenever
    // the panel is laid out.
    ww->setGeometry(0, 0, Panel->width(), m_panelTop);
    TFlatArchiveForm::LayoutPanel();
}

QString TfrmStoreRoomPositionArchives::StoreCode() const
{
    // The empty result is the signal that adding, saving, printing and loading test for before
    // they go on.
    if (CmbStoreRoomPosition->currentIndex() < 0)
        return QString();
    return CmbStoreRoomPosition->currentData().toString();
}

// The base version is not called, so the period, the print bridge and the layout are set up here.
// Period must be set before the store rooms are read, because the choices are those of that
// period.
void TfrmStoreRoomPositionArchives::FormShow()
{
    CreatePOSDM();
    Period = g_sCurPeriod;
    PrintBridge = std::make_unique<TLantra>();
    LayoutPanel();
    // Counts rows of 20 pixels and rounds down: a viewport 270 pixels high gives 13.
    VisibleRows = Grid->viewport()->height() / 20;
    const QList<std::pair<QString, QString>> rooms = StoreRoomChoices(MainConnection(), Period);
    {
        // Qt selects the first item added to an empty combo box and signals it; unblocked, that
        // would load the grid while the list is still being filled.
        const QSignalBlocker quiet(CmbStoreRoomPosition);
        CmbStoreRoomPosition->clear();
        // Each name keeps its store room's code: two store rooms may share a name, and one
        // renamed meanwhile on another desktop is still the one chosen here.
        for (const auto &[code, name] : rooms)
            CmbStoreRoomPosition->addItem(name, code);
        // Back to no choice, so that setting index 0 below is a real change and sends the signal
        // that loads the grid. Left at 0, that call would do nothing.
        CmbStoreRoomPosition->setCurrentIndex(-1);
    }
    if (rooms.isEmpty())
        return;
    CmbStoreRoomPosition->setCurrentIndex(0);
}

void TfrmStoreRoomPositionArchives::CmbStoreRoomPositionChange()
{
    // The old store room's names must go before the new ones are loaded, or they would count as
    // duplicates in a store room that does not have them.
    KnownCodes.clear();
    for (int r = 0; r <= LastRow(); ++r)
        for (int c = 0; c <= LastCol(); ++c)
            SetCell(c, r, QString());
    Grid->SetRowCount(1);
    // With no choice the grid stays at its single blank row and KnownCodes stays empty.
    if (!StoreCode().isEmpty()) {
        FillGrid();
        RebuildKnownCodes();
        ResetToFirstCell();
    }
    // Proposal and added-row mark belong to the previous choice; clearing the mark lets Add append
    // a row again.
    ForgetProposal();
    m_addedForChoice = false;
}

bool TfrmStoreRoomPositionArchives::FillGrid()
{
    TStoreRoomPosition record(&CreatePOSDM()->POSelect, Period);
    return ShowFlatRows(Grid, record.ListRows(StoreCode()), LastColumnWidth);
}

void TfrmStoreRoomPositionArchives::SaveRow(int row)
{
    SaveRowReplacing(row, QString());
}

bool TfrmStoreRoomPositionArchives::SaveRowReplacing(int row, const QString &replaced)
{
    // A row without a name counts as done, so the blank row waiting for its name raises no
    // message.
    if (row > LastRow() || Cell(0, row).trimmed().isEmpty())
        return true;
    const QString store = StoreCode();
    if (store.isEmpty()) {
        // No store room to keep the position under: nothing is stored, and the user is told.
        ShowInfo(QStringLiteral("先选择仓库！"));
        KeepTypedRow(row, replaced);
        return false;
    }
    const TFlatRowSave how = RowSave(row, replaced);
    const TServiceResult result = StoreRoomPositionService::Save(MainConnection(), Period, store, Cell(0, row), Cell(1, row), how);
    if (!ShowRowSave(row, how, result)) {
        // The service's refusals are told apart by their text, so the expected one is built again
        // for the same store room and compared. After other refusals the typed row is not kept.
        if (result.message == StoreRoomPositionService::StoreRoomGoneRefusal(store))
            KeepTypedRow(row, replaced);
        return false;
    }
    return true;
}

void TfrmStoreRoomPositionArchives::KeepTypedRow(int row, const QString &replaced)
{
    // The refusal is the store room's, not the row's: what was typed stays in its cell (the
    // commit puts back the cell's text from before, which is now the typed one), to be saved
    // once a store room is there to take it. A renamed position goes back to its stored name,
    // so that the rename is not later taken for a new position.
    if (replaced.isEmpty() && EditRow == row)
        PreviousCellText = Cell(EditCol, EditRow);
}

// Decides whether the typed name may stand: false means refused, or nothing typed at all. The
// order matters: duplicates first, then an unchanged name, then a new row, and last a rename,
// which needs the in-use tests and the user's consent.
bool TfrmStoreRoomPositionArchives::CheckCodeCell()
{
    const int row = EditRow;
    const QString position = Cell(0, row).trimmed();
    if (position.isEmpty() && Editor->text().trimmed().isEmpty())
        return false;
    if (KnownCodes.isEmpty()) {
        KnownCodes.append(position);
        return true;
    }
    if (EditCol == 0) {
        for (int i = 0; i < KnownCodes.size(); ++i) {
            // The row's own entry is skipped. With A and B known, typing A in row 1 meets entry 0
            // and is refused, while typing B again meets nothing and is let through below as
            // unchanged.
            if (i != row && !KnownCodes[i].trimmed().isEmpty() && SameCode(KnownCodes[i], position)) {
                ShowInfo(spec().duplicateMessage.arg(position));
                RestoreEditedCell();
                return false;
            }
        }
    }
    // A row just appended may lie beyond the end of the list; it then has no old name and is
    // treated as new.
    const QString old = row < KnownCodes.size() ? KnownCodes[row].trimmed() : QString();
    if (EditCol != 0 || SameCode(old, position))
        return true;
    if (PreviousCellText.trimmed().isEmpty() || old.isEmpty()) {
        // A new row: its position joins the list.
        while (KnownCodes.size() <= row)
            KnownCodes.append(QString());
        KnownCodes[row] = position;
        ReplacedCode.clear();
        return true;
    }
    // A new name that has movements already is refused; so is renaming a position whose
    // movements would lose their position.
    for (const QString &name : {position, old}) {
        if (ChangeRefusedBeforeAsking(name, old, position)) {
            RestoreEditedCell();
            return false;
        }
    }
    if (!AskYesNo(spec().replaceQuestion.arg(old))) {
        RestoreEditedCell();
        return false;
    }
    // Changed only after the refusals and the question are past, so a rename that is turned down
    // leaves the list and ReplacedCode as they were.
    ReplacedCode = old;
    KnownCodes[row] = position;
    return true;
}

bool TfrmStoreRoomPositionArchives::CodeInUse(const QString &code, int mode)
{
    return ShowRefusal(StoreRoomPositionService::InUseRefusal(MainConnection(), Period, StoreCode(), code, mode));
}

bool TfrmStoreRoomPositionArchives::DeleteCode(const QString &code)
{
    // The store room's code goes along because a position name identifies a row only together with
    // it.
    return StoreRoomPositionService::Delete(MainConnection(), Period, StoreCode(), code).ok();
}

bool TfrmStoreRoomPositionArchives::DeleteAskedCode(const QString &code)
{
    return ShowServiceResult(StoreRoomPositionService::Delete(MainConnection(), Period, StoreCode(), code));
}

void TfrmStoreRoomPositionArchives::MoveAfterEnter()
{
    // Enter walks through the name, the remark, then the next row's name; on the last cell it
    // appends a row.
    if (CurCol < LastCol()) {
        MoveTo(CurCol + 1, CurRow);
        return;
    }
    if (CurRow < LastRow()) {
        MoveTo(0, CurRow + 1);
        return;
    }
    // Positions are named, not numbered: the new row waits for its name.
    const int row = AppendGridRow();
    MoveTo(0, row);
}

void TfrmStoreRoomPositionArchives::EditorExit()
{
    if (m_busy || EditRow > LastRow())
        return;
    if (EditCol == 0) {
        // A refused name keeps the editor on its cell instead of letting the focus change leave it
        // behind.
        if (!CommitCodeCell())
            LayEditor(EditCol, EditRow);
        return;
    }
    // A remark goes into the grid only; this path saves nothing.
    SetCell(EditCol, EditRow, Editor->text());
}

void TfrmStoreRoomPositionArchives::tbAddClick()
{
    if (StoreCode().isEmpty()) {
        mv::messageBox(QStringLiteral("先选择仓库！"), QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
        CmbStoreRoomPosition->setFocus();
        return;
    }
    // The commit works on the edit position, as CheckCodeCell does with EditRow, so it must point
    // at the current cell before anything is committed.
    EditCol = CurCol;
    EditRow = CurRow;
    TypedText = Editor->text().trimmed();
    if (CurCol == 0) {
        if (!CommitCodeCell())
            return;
    } else {
        SetCell(EditCol, EditRow, TypedText);
        SaveRow(CurRow);
    }
    // A further press for the same store room still commits the current cell, but appends no
    // second row until another choice clears the mark.
    if (m_addedForChoice)
        return;
    m_addedForChoice = true;
    const int row = AppendGridRow();
    MoveTo(0, row);
}

std::unique_ptr<TFlatDocuments> TfrmStoreRoomPositionArchives::PrintRecord() const
{
    // Built without the chosen store room's code, unlike the grid, which hands it to ListRows.
    return std::make_unique<TStoreRoomPosition>(&CreatePOSDM()->POSelect, Period);
}

void TfrmStoreRoomPositionArchives::PrintArchive(int mode)
{
    if (StoreCode().isEmpty()) {
        ShowInfo(QStringLiteral("请先选择一个仓库！"));
        CmbStoreRoomPosition->setFocus();
        return;
    }
    TFlatArchiveForm::PrintArchive(mode);
}

TArchiveImportSpec TfrmStoreRoomPositionArchives::ImportSpec() const
{
    TArchiveImportSpec s;
    s.titles = {QStringLiteral("仓库编码"), QStringLiteral("仓位编码"), QStringLiteral("备注")};
    s.table = mv::periodTable(Period, QStringLiteral("_cwda"));
    s.columns = {{QStringLiteral("f_ckbm"), 1, TArchiveImportColumn::Text, 12, {}},
                 {QStringLiteral("f_cwbm"), 2, TArchiveImportColumn::Text, 20, {}},
                 {QStringLiteral("f_bz"), 3, TArchiveImportColumn::Text, 200, {}}};
    // The pair is the key: position A in store room 01 and position A in store room 02 are two
    // different rows. The code comes from the sheet, not from the combo box.
    s.keyColumns = {0, 1};
    s.check = [](int row, const QStringList &cells) {
        QStringList lines;
        if (cells[0].isEmpty())
            lines << QStringLiteral("第%1行仓库编码不能为空").arg(row);
        if (cells[1].isEmpty())
            lines << QStringLiteral("第%1行仓位编码不能为空").arg(row);
        return lines;
    };
    return s;
}
