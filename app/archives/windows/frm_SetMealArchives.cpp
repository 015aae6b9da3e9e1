#include "frm_SetMealArchives.h"

#include "AdvGrids.h"
#include "MsgBox.h"
#include "cls_Lantra.h"
#include "dmd_ArchivesDataModule.h"
#include "frm_MDIMain.h"
#include "frm_NewSetMeal.h"
#include "fun_ArchiveViews.h"
#include "fun_ArchivesShareWindows.h"
#include "fun_DecimalKind.h"
#include "fun_FigureEntry.h"
#include "fun_ErrorDisplay.h"
#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "fun_ShortcutKeys.h"
#include "res_ArchiveImages.h"
#include "var_GlobeUnit.h"

#include <QKeyEvent>
#include <algorithm>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

QPointer<TfrmSetMealArchives> frmSetMealArchives;

namespace {

const int kColumns = 3;
const QColor kInfoBk(255, 255, 225);

} // namespace

TfrmSetMealArchives::TfrmSetMealArchives(QWidget *parent) : TWorkWindow(parent)
{
    setObjectName(QStringLiteral("frmSetMealArchives"));
    setWindowTitle(QStringLiteral("材料套件档案"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    if (g_iClientWidth > 0 && g_iClientHeight > 0)
        setGeometry(0, 0, g_iClientWidth, g_iClientHeight);
    else
        resize(900, 560);
    SetFillsWorkArea(this);
    {
        const QSignalBlocker quiet(trvSetMeal);
        m_root = new QTreeWidgetItem(trvSetMeal, QStringList{QStringLiteral("所有套件")});
        SetTreeNodeImages(m_root, 0, 1);
    }
    Period = g_sCurPeriod;
}

TfrmSetMealArchives::~TfrmSetMealArchives() = default;

void TfrmSetMealArchives::buildControls()
{
    ToolBar = NewArchiveToolBar(this);
    auto expand = [this](QObject *sender) { tbnExpandClick(sender); };
    tbnExpand = AddArchiveToolButton(ToolBar, QStringLiteral("展开"), QStringLiteral("Ctrl+O"), 0, 0, "tbnExpand", expand);
    tbnCollapse = AddArchiveToolButton(ToolBar, QStringLiteral("收缩"), QStringLiteral("Ctrl+E"), 1, 1, "tbnCollapse", expand);
    tbnUp = AddArchiveToolButton(ToolBar, QStringLiteral("向上"), QStringLiteral("PageUp"), 2, 2, "tbnUp", expand);
    tbnDown = AddArchiveToolButton(ToolBar, QStringLiteral("向下"), QStringLiteral("PageDown"), 3, 3, "tbnDown", expand);
    tbnAdd = AddArchiveToolButton(ToolBar, QStringLiteral("增加"), QStringLiteral("Ctrl+I"), 1, 4, "tbnAdd",
                                  [this](QObject *) { tbnAddClick(1); });
    tbnModify = AddArchiveToolButton(ToolBar, QStringLiteral("修改"), QStringLiteral("Ctrl+U"), 2, 11, "tbnModify",
                                     [this](QObject *) { tbnAddClick(2); });
    btnDel = AddArchiveToolButton(ToolBar, QStringLiteral("删除"), QStringLiteral("Ctrl+T"), -1, 5, "btnDel",
                                  [this](QObject *) { N1Click(); });
    tbnSave = AddArchiveToolButton(ToolBar, QStringLiteral("保存"), QStringLiteral("Ctrl+S"), -1, 6, "tbnSave",
                                   [this](QObject *) { tbnSaveClick(); });
    tbnDelete = AddArchiveToolButton(ToolBar, QStringLiteral("删行"), QStringLiteral("Ctrl+D"), -1, 5, "tbnDelete",
                                     [this](QObject *) { tbnDeleteClick(); });
    tbnPreview = AddArchiveToolButton(ToolBar, QStringLiteral("预览"), QStringLiteral("Ctrl+Y"), 6, 8, "tbnPreview", expand);
    tbnPrint = AddArchiveToolButton(ToolBar, QStringLiteral("打印"), QStringLiteral("Ctrl+P"), 7, 9, "tbnPrint", expand);
    tbnExit = AddArchiveToolButton(ToolBar, QStringLiteral("退出"), QStringLiteral("Ctrl+W"), 8, 10, "tbnExit", expand);

    pmnuSetMeal = new QMenu(this);
    trvSetMeal = NewArchiveTree(this, "trvSetMeal", pmnuSetMeal);
    QAction *add = pmnuSetMeal->addAction(QStringLiteral("增加材料套件"));
    QAction *modify = pmnuSetMeal->addAction(QStringLiteral("修改材料套件"));
    QAction *remove = pmnuSetMeal->addAction(QStringLiteral("删除材料套件"));
    connect(add, &QAction::triggered, this, [this] { GuardedCall([this] { tbnAddClick(1); }, this); });
    connect(modify, &QAction::triggered, this, [this] { GuardedCall([this] { tbnAddClick(2); }, this); });
    connect(remove, &QAction::triggered, this, [this] { GuardedCall([this] { N1Click(); }, this); });
    ConnectTreeNodeChoice(this, trvSetMeal, [this](QTreeWidgetItem *node) { trvSetMealChange(node); });

    pnlGrid = new QWidget(this);
    pnlGrid->setObjectName(QStringLiteral("pnlGrid"));
    sgdInput = new TAdvStringGrid(pnlGrid);
    sgdInput->setObjectName(QStringLiteral("sgdInput"));
    SetUpEntryGrid(sgdInput, {QStringLiteral("材料编码"), QStringLiteral("材料名称"), QStringLiteral("数量")}, {130, 164, 127});
    sgdInput->OnMouseDown = [this](QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
        const TGridCoord cell = sgdInput->MouseCoord(x, y);
        GuardedCall([this, cell] { sgdInputMouseDown(cell.X, cell.Y); }, this);
    };
    edtCells = NewCellEditor(sgdInput, "edtCells");
    connect(edtCells, &QLineEdit::textChanged, this, [this] { GuardedCall([this] { edtCellsChange(); }, this); });
    auto *gridLayout = new QVBoxLayout(pnlGrid);
    gridLayout->setContentsMargins(12, 12, 12, 12);
    gridLayout->addWidget(sgdInput, 1, Qt::AlignLeft);

    LayOutTreeWindow(this, ToolBar, trvSetMeal, pnlGrid);
}

// ---------------------------------------------------------------------------------------
// Showing and closing

void TfrmSetMealArchives::FormShow()
{
    CreatePOSDM();
    FLookupData.setConnection(DM ? &DM->g_conn : nullptr);
    FLink = std::make_unique<TLink>();
    FPrint = std::make_unique<TLantra>();
    QTreeWidgetItem *first = nullptr;
    {
        const QSignalBlocker quiet(trvSetMeal);
        for (const TKitHead &kit : KitService::Kits(MainConnection(), Period)) {
            QTreeWidgetItem *node = addKitNode(kit.code, kit.name);
            if (!first)
                first = node;
        }
        m_root->setExpanded(true);
    }
    FRow = 1;
    FCol = 0;
    FVisibleRows = qMax(1, (sgdInput->viewport()->height()) / qMax(1, sgdInput->DefaultRowHeight()));
    SelectTreeNode(trvSetMeal, first ? first : m_root);
    if (!first)
        trvSetMealChange(m_root);
}

void TfrmSetMealArchives::FormClose()
{
    // An open lookup list goes with its lookup; its pick, if one comes, finds no window.
    m_lookupPending = false;
    FLink.reset();
    FPrint.reset();
    LogFunctionExit(MainConnection(), RightCode ? *RightCode : GetRightCodeByName(MainConnection(), windowTitle()));
}

namespace {

// The lines that hold a material or a quantity; the empty rows the grid keeps say nothing.
QList<TKitLine> filledKitLines(const QList<TKitLine> &lines)
{
    QList<TKitLine> filled;
    for (const TKitLine &line : lines)
        if (!line.code.trimmed().isEmpty() || !line.quantity.trimmed().isEmpty())
            filled.append(line);
    return filled;
}

bool sameKitLines(const QList<TKitLine> &a, const QList<TKitLine> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TKitLine &x, const TKitLine &y) {
        return x.code == y.code && x.name == y.name && x.quantity == y.quantity;
    });
}

} // namespace

bool TfrmSetMealArchives::HoldsTypedData() const
{
    // The kit whose lines the grid shows: asked as another node is being chosen, the tree's
    // current node is already the other one.
    if (m_shownKit.isEmpty())
        return false;
    if (!sameKitLines(filledKitLines(GridLines()), m_shownLines))
        return true;
    // A code typed and not yet looked up.
    return edtCells->isVisible() && edtCells->text().trimmed() != sgdInput->Cells(FCol, FRow).trimmed();
}

QList<TFigureEntry> TfrmSetMealArchives::FigureEntries() const
{
    return {{QStringLiteral("数量"), DecimalKind::Quantity, 2, nullptr}};
}

bool TfrmSetMealArchives::LookupOpen() const
{
    return m_lookupPending || (FLink && FLink->ListVisible());
}

// ---------------------------------------------------------------------------------------
// Keys

bool TfrmSetMealArchives::FormKeyDown(QKeyEvent *event)
{
    const TShortcutTable keys = {{Qt::Key_Escape, false, tbnExit}, {Qt::Key_PageUp, false, tbnUp}, {Qt::Key_PageDown, false, tbnDown},
                                 {Qt::Key_O, true, tbnExpand},     {Qt::Key_E, true, tbnCollapse}, {Qt::Key_I, true, tbnAdd},
                                 {Qt::Key_U, true, tbnModify},     {Qt::Key_T, true, btnDel},      {Qt::Key_S, true, tbnSave},
                                 {Qt::Key_D, true, tbnDelete},     {Qt::Key_Y, true, tbnPreview},  {Qt::Key_P, true, tbnPrint},
                                 {Qt::Key_W, true, tbnExit}};
    return RunShortcut(keys, event);
}

bool TfrmSetMealArchives::eventFilter(QObject *watched, QEvent *event)
{
    if (HandleFrameStateChange(watched, event))
        return false;
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    // While the lookup list is up it has the keys.
    if (LookupOpen())
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    bool used = false;
    GuardedCall([&] { used = FormKeyDown(key); }, this);
    if (used)
        return true;
    if (watched != edtCells && watched != sgdInput)
        return QWidget::eventFilter(watched, event);
    if (SelectedKit().isEmpty())
        return true;
    bool moved = false;
    GuardedCall([&] { moved = edtCellsKeyDown(key->key()); }, this);
    if (moved || (watched == edtCells && refusesTyped(key->text())))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool TfrmSetMealArchives::refusesTyped(const QString &typed) const
{
    // Codes and quantities take digits and "."; a quantity also a minus sign.
    if (typed.isEmpty() || !typed[0].isPrint())
        return false;
    for (QChar c : typed) {
        const bool digit = c.isDigit() && c.unicode() < 128;
        if (!digit && c != QLatin1Char('.') && !(FCol == 2 && c == QLatin1Char('-')))
            return true;
    }
    return false;
}

bool TfrmSetMealArchives::edtCellsKeyDown(int key)
{
    const TShortcutTable keys = {{Qt::Key_Return, false, nullptr, [this] { return cellEnterKey(); }},
                                 {Qt::Key_Enter, false, nullptr, [this] { return cellEnterKey(); }},
                                 {Qt::Key_Up, false, nullptr, [this] { return cellRowKey(-1); }},
                                 {Qt::Key_Down, false, nullptr, [this] { return cellRowKey(+1); }},
                                 {Qt::Key_Right, false, nullptr, [this] { return cellRightKey(); }},
                                 {Qt::Key_Left, false, nullptr, [this] { return cellLeftKey(); }}};
    return !SelectedKit().isEmpty() && RunShortcut(keys, key);
}

bool TfrmSetMealArchives::cellEnterKey()
{
    if (FCol == 0)
        lookupMaterial();
    else if (FCol == 1)
        moveTo(2, FRow);
    else
        commitAndGoOn();
    return true;
}

void TfrmSetMealArchives::commitAndGoOn()
{
    if (!CommitCell(2))
        return;
    if (FRow == sgdInput->RowCount() - 1) {
        AppendLine();
        PlaceCellEditor();
    } else {
        moveTo(0, FRow + 1);
    }
}

bool TfrmSetMealArchives::cellRowKey(int step)
{
    const int row = FRow + step;
    if (row < 1 || row > sgdInput->RowCount() - 1)
        return true;
    if (FCol == 2 && !CommitCell(2))
        return true;
    moveTo(FCol, FRow + step);
    return true;
}

bool TfrmSetMealArchives::cellRightKey()
{
    if (ArrowEditsInPlace(edtCells, Qt::Key_Right))
        return true;
    if (FCol < 2)
        moveTo(FCol + 1, FRow);
    else
        CommitCell(2);
    return true;
}

bool TfrmSetMealArchives::cellLeftKey()
{
    if (ArrowEditsInPlace(edtCells, Qt::Key_Left))
        return true;
    if (FCol == 1) {
        moveTo(0, FRow);
    } else if (FCol == 2 && CommitCell(2)) {
        moveTo(1, FRow);
    }
    return true;
}

void TfrmSetMealArchives::edtCellsChange()
{
    if (FCol != 2 || SelectedKit().isEmpty() || !edtCells->isVisible())
        return;
    // The cell follows the typing while it reads as a figure; a text that is no figure is
    // refused only as the cell is left, not at every key on the way.
    const QString text = edtCells->text().trimmed();
    if (text.isEmpty())
        sgdInput->SetCells(2, FRow, QString());
    else if (const std::optional<double> value = ReadTypedFigure(text))
        sgdInput->SetCells(2, FRow, FormatDecimal(DecimalKind::Quantity, RoundTo(*value, DecimalKind::Quantity)));
}

void TfrmSetMealArchives::sgdInputMouseDown(int col, int row)
{
    if (LookupOpen() || SelectedKit().isEmpty())
        return;
    if (FCol == 2 && !CommitCell(2))
        return;
    if (col < 0 || row < 1)
        return;
    moveTo(col, row);
}

// ---------------------------------------------------------------------------------------
// Cells

void TfrmSetMealArchives::moveTo(int col, int row)
{
    FCol = col;
    FRow = row;
    if (FRow < sgdInput->TopRow())
        sgdInput->SetTopRow(FRow);
    else if (FRow >= sgdInput->TopRow() + FVisibleRows)
        sgdInput->SetTopRow(FRow - FVisibleRows + 1);
    PlaceCellEditor();
}

void TfrmSetMealArchives::SetEditorMode()
{
    edtCells->setReadOnly(FCol == 1);
    edtCells->setMaxLength(FCol == 0 ? 20 : 32767);
}

void TfrmSetMealArchives::PlaceCellEditor()
{
    if (FRow >= sgdInput->RowCount())
        FRow = sgdInput->RowCount() - 1;
    if (FRow < 1)
        FRow = 1;
    sgdInput->SetCol(FCol);
    sgdInput->SetRow(FRow);
    SetEditorMode();
    {
        const QSignalBlocker quiet(edtCells);
        edtCells->setText(sgdInput->Cells(FCol, FRow));
    }
    const QRect cell = sgdInput->CellRect(FCol, FRow);
    if (!cell.isEmpty())
        edtCells->setGeometry(cell.left() + 2, cell.top() + 2, cell.width() - 1, cell.height() - 1);
    edtCells->show();
    edtCells->raise();
    edtCells->setFocus();
    // The one editor keeps the focus from cell to cell: the value it comes to is selected here.
    // The name is never typed into: its caret stays at the end, so one arrow passes it.
    if (edtCells->isReadOnly())
        edtCells->setCursorPosition(int(edtCells->text().size()));
    else
        EnterEditorText(edtCells);
}

bool TfrmSetMealArchives::CommitCell(int column)
{
    if (column == 0) {
        lookupMaterial();
        return false;
    }
    if (column == 2) {
        const QString text = edtCells->text().trimmed();
        if (text.isEmpty()) {
            sgdInput->SetCells(2, FRow, QString());
            return true;
        }
        const std::optional<double> value = ReadTypedFigure(text);
        if (!value) {
            RefuseTypedFigure(this, edtCells, QStringLiteral("数量"));
            return false;
        }
        sgdInput->SetCells(2, FRow, FormatDecimal(DecimalKind::Quantity, RoundTo(*value, DecimalKind::Quantity)));
    }
    return true;
}

void TfrmSetMealArchives::lookupMaterial()
{
    if (!FLink || LookupOpen())
        return;
    const QString kit = SelectedKit();
    const int row = FRow;
    const QPoint at = edtCells->mapTo(pnlGrid, QPoint(0, edtCells->height()));
    FLink->LookupMaterial(0, edtCells->text().trimmed(), &FLookupData, pnlGrid, at.x(), at.y(), 200, 200, FMaterial, edtCells, edtCells,
                          kInfoBk);
    auto apply = [this, kit, row] {
        m_lookupPending = false;
        // The pick belongs to the row and kit it was made for.
        if (SelectedKit() != kit || row >= sgdInput->RowCount())
            return;
        FRow = row;
        // Typed over, the list went back to the code cell, which is being typed in again.
        if (FLink && FLink->ListTypedOver())
            return;
        if (FMaterial.f_clbm.isEmpty()) {
            FCol = 0;
        } else {
            sgdInput->SetCells(0, row, FMaterial.f_clbm);
            sgdInput->SetCells(1, row, FMaterial.f_clmc);
            FCol = 2;
        }
        PlaceCellEditor();
    };
    if (!FLink->ListVisible()) {
        apply();
        return;
    }
    m_lookupPending = true;
    FLink->WhenListClosed(this, apply);
}

void TfrmSetMealArchives::AppendLine()
{
    sgdInput->SetRowCount(sgdInput->RowCount() + 1);
    const int row = sgdInput->RowCount() - 1;
    for (int c = 0; c < kColumns; ++c)
        sgdInput->SetCells(c, row, QString());
    if (sgdInput->RowCount() >= FVisibleRows)
        sgdInput->SetTopRow(qMax(1, sgdInput->RowCount() - FVisibleRows + 1));
    FRow = row;
    FCol = 0;
}

void TfrmSetMealArchives::ClearGrid()
{
    sgdInput->SetRowCount(2);
    for (int c = 0; c < kColumns; ++c)
        sgdInput->SetCells(c, 1, QString());
    FRow = 1;
    FCol = 0;
}

QList<TKitLine> TfrmSetMealArchives::GridLines() const
{
    QList<TKitLine> lines;
    for (int r = 1; r < sgdInput->RowCount(); ++r)
        lines.append({sgdInput->Cells(0, r), sgdInput->Cells(1, r), sgdInput->Cells(2, r)});
    return lines;
}

// ---------------------------------------------------------------------------------------
// Tree

QString TfrmSetMealArchives::SelectedKit() const
{
    QTreeWidgetItem *node = trvSetMeal->currentItem();
    return node && node != m_root ? TreeNodeCode(node) : QString();
}

QTreeWidgetItem *TfrmSetMealArchives::addKitNode(const QString &code, const QString &name)
{
    auto *node = new QTreeWidgetItem(m_root, QStringList{code + QLatin1Char(' ') + name});
    SetTreeNodeImages(node, 4, 5);
    return node;
}

void TfrmSetMealArchives::selectKitNode(QTreeWidgetItem *node)
{
    SelectTreeNode(trvSetMeal, node);
}

void TfrmSetMealArchives::trvSetMealChange(QTreeWidgetItem *node)
{
    if (!node)
        return;
    ClearGrid();
    const QString kit = SelectedKit();
    if (!kit.isEmpty()) {
        const QList<TKitLine> lines = KitService::Content(MainConnection(), Period, kit);
        if (!lines.isEmpty()) {
            sgdInput->SetRowCount(int(lines.size()) + 1);
            for (int r = 0; r < lines.size(); ++r) {
                sgdInput->SetCells(0, r + 1, lines[r].code);
                sgdInput->SetCells(1, r + 1, lines[r].name);
                sgdInput->SetCells(2, r + 1, lines[r].quantity);
            }
        }
    }
    FCol = 0;
    FRow = 1;
    m_shownKit = kit;
    m_shownLines = filledKitLines(GridLines());
    PlaceCellEditor();
    if (kit.isEmpty()) {
        const QSignalBlocker quiet(edtCells);
        edtCells->clear();
    }
}

// ---------------------------------------------------------------------------------------
// Tool buttons

void TfrmSetMealArchives::tbnExpandClick(QObject *sender)
{
    if (!sender)
        return;
    const int tag = sender->property("tag").toInt();
    if (RunTreeNodeCommand(trvSetMeal, tag))
        return;
    switch (tag) {
    case 6: PrintKit(0); break;
    case 7: PrintKit(1); break;
    case 8: CloseWorkWindow(this); break;
    default: break;
    }
}

void TfrmSetMealArchives::tbnAddClick(int tag)
{
    QTreeWidgetItem *node = trvSetMeal->currentItem();
    if (tag == 2 && SelectedKit().isEmpty())
        return;
    TfrmNewSetMeal *dialog = NewSetMealDialog();
    dialog->Period = Period;
    dialog->FMode = tag == 2 ? 2 : 1;
    if (tag == 2) {
        const QString caption = node->text(0);
        const int blank = int(caption.indexOf(QLatin1Char(' ')));
        dialog->FKitCode = TreeNodeCode(node);
        dialog->FKitName = blank < 0 ? QString() : caption.mid(blank + 1);
    }
    dialog->FormShow();
    mv::execDialog(dialog);
    if (!dialog->FSaved)
        return;
    const QString caption = dialog->FKitCode + QLatin1Char(' ') + dialog->FKitName;
    if (tag == 2) {
        // The same kit: its name changes, its unsaved lines stay.
        const QSignalBlocker quiet(trvSetMeal);
        node->setText(0, caption);
        return;
    }
    QTreeWidgetItem *added = nullptr;
    {
        const QSignalBlocker quiet(trvSetMeal);
        added = addKitNode(dialog->FKitCode, dialog->FKitName);
    }
    selectKitNode(added);
}

void TfrmSetMealArchives::tbnSaveClick()
{
    const QString kit = SelectedKit();
    if (kit.isEmpty())
        return;
    if (FCol == 2 && !CommitCell(2))
        return;
    const QList<TKitLine> lines = GridLines();
    const QString duplicate = KitService::DuplicateCode(MainConnection(), lines);
    if (!duplicate.isEmpty()) {
        mv::messageBox(QStringLiteral("存在重复的商品编码%1，请检查！").arg(duplicate), QStringLiteral("提示"), mv::MB_OK,
                       mv::MB_ICONINFORMATION, this);
        return;
    }
    if (mv::messageBox(QStringLiteral("确定要保存编码为%1的套件内容吗？").arg(kit), QStringLiteral("提示"), mv::MB_YESNO,
                       mv::MB_ICONQUESTION, this)
        != mv::IDYES)
        return;
    const TServiceResult result = KitService::SaveContent(MainConnection(), Period, kit, lines);
    if (result.status == TServiceResult::Refused) {
        mv::messageBox(result.message, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
        return;
    }
    if (!result.ok()) {
        // The grid keeps what was typed; the stored content is as it was.
        ShowApplicationError(result.message, this);
        return;
    }
    QTreeWidgetItem *node = trvSetMeal->currentItem();
    selectKitNode(m_root);
    selectKitNode(node);
}

void TfrmSetMealArchives::tbnDeleteClick()
{
    if (SelectedKit().isEmpty())
        return;
    if (sgdInput->RowCount() <= 2) {
        for (int c = 0; c < kColumns; ++c)
            sgdInput->SetCells(c, 1, QString());
        FRow = 1;
    } else {
        sgdInput->RemoveRow(FRow);
        if (FRow > 1)
            --FRow;
    }
    PlaceCellEditor();
}

void TfrmSetMealArchives::N1Click()
{
    const QString kit = SelectedKit();
    if (kit.isEmpty())
        return;
    if (mv::messageBox(QStringLiteral("确定要删除编码为%1的套件吗？").arg(kit), QStringLiteral("提示"), mv::MB_YESNO, mv::MB_ICONQUESTION,
                       this)
        != mv::IDYES)
        return;
    const TServiceResult result = KitService::Delete(MainConnection(), Period, kit);
    if (!result.ok()) {
        ShowApplicationError(result.message, this);
        return;
    }
    {
        const QSignalBlocker quiet(trvSetMeal);
        delete trvSetMeal->currentItem();
    }
    selectKitNode(m_root->childCount() > 0 ? m_root->child(0) : m_root);
    trvSetMealChange(trvSetMeal->currentItem());
}

void TfrmSetMealArchives::PrintKit(int mode)
{
    QTreeWidgetItem *node = trvSetMeal->currentItem();
    const QString kit = SelectedKit();
    if (kit.isEmpty())
        return;
    if (FCol == 2 && !CommitCell(2))
        return;
    const QString caption = node->text(0);
    const QString name = caption.mid(caption.indexOf(QLatin1Char(' ')) + 1);
    if (!FPrint)
        FPrint = std::make_unique<TLantra>();
    FPrint->AddHeadLine(QStringLiteral("商品套件"), 1, 1);
    FPrint->AddHeadLine(QStringLiteral("第<当前页号>页，共<总页号>页"), 3, 2);
    FPrint->AddHeadLine(QStringLiteral("套件编码：%1   套件名称：%2").arg(kit, name), 3, 0);
    FPrint->PrintAdvGrid(sgdInput, mode, -1);
}
