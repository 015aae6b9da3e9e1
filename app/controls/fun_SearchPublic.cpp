/*
 * Shared helpers for the search and bill windows: checks that tell the user what is wrong, modal
 * pickers, grid layout and tree lookup. The pickers all run through ShowTreeHelp or ShowListHelp,
 * which take a Kind number and give the caller's own text back when the dialog is not accepted.
 * SaveGridColumnWidths and LoadGridLayout keep grid settings in the registry under column
 * captions, and the loader and PrepareGridFooter find columns again through
 * FindGridColumnByCaption, since an index changes as columns move.
 */
#include "fun_SearchPublic.h"

#include "AdvGrids.h"
#include "DBGridEh.h"
#include "Database.h"
#include "MsgBox.h"
#include "Registry.h"
#include "dmd_DataModule.h"
#include "frm_ListHelpUnit.h"
#include "frm_TreeHelpUnit.h"
#include "fun_PublicUnit.h"
#include "var_GlobeUnit.h"
#include "fun_UnitOfWork.h"

#include <QCoreApplication>
#include <QDate>
#include <QFontMetrics>

#include <algorithm>
#include <memory>

// A second name for the same string, not a copy: setting either one changes what ShowListHelp
// reads for Kind 8.
QString &g_sPickBillTable = g_sBillTableSuffix;

// ---------------------------------------------------------------------------------------------
// Periods and conditions that tell the user

QString GetFirstPeriodStartDate()
{
    try {
        return ReadFirstPeriodStartDate(MainConnection());
    } catch (const mv::DbError &e) {
        // Callers take an empty date for "not known"; the failure itself is told, not hidden.
        mv::messageBox(QStringLiteral("读取最早会计期间的起始日期出错：") + DatabaseFailureReason(e), QStringLiteral("错误"), mv::MB_OK,
                       mv::MB_ICONERROR);
        return QString();
    }
}

// True means a bad range was found and the user has been told; false means the list may be used.
// Checking stops at the first bad range, so one call shows at most one message.
bool CheckCodeRanges(const QString &CodeList)
{
    for (const QString &item : CodeListItems(CodeList)) {
        const int bar = int(item.indexOf(QLatin1Char('|')));
        if (bar < 0)
            continue;
        const QString low = item.left(bar);
        const QString high = item.mid(bar + 1);
        // Codes compare as text, which orders them properly only at equal length, hence both
        // tests. "001|005" passes, "005|001" fails on order, and "001|00101" fails on length.
        if (low > high || low.size() != high.size()) {
            mv::messageBox(QStringLiteral("请正确输入编码并将范围规定在同一级,如（001|005）"), QStringLiteral("提示"), mv::MB_OK,
                           mv::MB_ICONINFORMATION);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Pickers

QString ShowTreeHelp(quint8 Kind, const QString &Text)
{
    // The dialog has no parent, so the unique_ptr alone deletes it; PickedText is copied into the
    // result before that happens.
    std::unique_ptr<TfrmTreeHelp> dlg(TfrmTreeHelp::CreateForKind(nullptr, Kind));
    if (mv::execDialog(dlg.get()) == QDialog::Accepted)
        return dlg->PickedText;
    return Text;
}

QString ShowListHelp(quint8 Kind, const QString &Text, const QString &Filter)
{
    std::unique_ptr<TfrmListHelp> dlg(TfrmListHelp::CreateForKind(nullptr, Filter, Kind));
    switch (Kind) {
    case 1: dlg->setWindowTitle(QStringLiteral("仓库帮助")); break;
    case 3: dlg->setWindowTitle(QStringLiteral("材料员帮助")); break;
    case 4: dlg->setWindowTitle(QStringLiteral("仓位帮助")); break;
    case 8: {
        dlg->setWindowTitle(QStringLiteral("单据号帮助"));
        const QString s = g_sBillTableSuffix.toLower();
        // These widths are only a start: if the list needs 350, the check after the switch raises
        // 310 to 350. That check must therefore stay behind the switch.
        if (s == QLatin1String("_cgddmx") || s == QLatin1String("_clrk") || s == QLatin1String("_jhfp") || s == QLatin1String("_fkmx"))
            dlg->setFixedWidth(310);
        else if (s == QLatin1String("_clkccsh"))
            dlg->setFixedWidth(240);
        break;
    }
    default: break;
    }
    // Never narrower than its list, widened to show long numbers whole.
    if (dlg->width() < dlg->NeededWidth())
        dlg->setFixedWidth(dlg->NeededWidth());
    if (mv::execDialog(dlg.get()) == QDialog::Accepted)
        return dlg->PickedText;
    return Text;
}

QString PickMaterial(const QString &Text)
{
    return ShowTreeHelp(0, Text);
}

QString PickDepartment(const QString &Text)
{
    return ShowTreeHelp(2, Text);
}

QString PickSupplier(const QString &Text)
{
    return ShowTreeHelp(5, Text);
}

QString PickProject(const QString &Text)
{
    return ShowTreeHelp(7, Text);
}

QString PickStoreRoom(const QString &Text)
{
    return ShowListHelp(1, Text, QString());
}

QString PickMaterialMan(const QString &Text)
{
    return ShowListHelp(3, Text, QString());
}

// The store code goes in as the list's Filter; the other list pickers pass an empty one.
QString PickStorePosition(const QString &Text, const QString &StoreCode)
{
    return ShowListHelp(4, Text, StoreCode);
}

QString PickBillNumber(const QString &Text)
{
    return ShowListHelp(8, Text, QString());
}

// ---------------------------------------------------------------------------------------------
// Grids

bool SaveGridColumnWidths(TDBGridEh *Grid, const QString &KeyPath)
{
    // A missing grid takes the same path as a failed write, so the user gets the message and the
    // caller gets false. The registry object is declared outside the block so that its failure
    // text can still be read for the message.
    bool ok = Grid != nullptr;
    mv::Registry reg;
    if (ok) {
        // Every width or none: the next window never takes half of them.
        QList<mv::Registry::NamedValue> widths;
        for (int i = 0; i < Grid->ColumnCount(); ++i)
            widths.append({Grid->Column(i)->Title.Caption, QString(), Grid->Column(i)->Width()});
        ok = reg.openKey(ProgramRegistryKey(KeyPath), true) && reg.writeValues(widths);
    }
    if (!ok) {
        const QString why = reg.failure();
        mv::messageBox(QStringLiteral("保存宽度出错") + (why.isEmpty() ? QString() : QLatin1Char('\n') + why), QStringLiteral("错误"),
                       mv::MB_OK, mv::MB_ICONERROR);
    }
    return ok;
}

// Applies widths, then positions, then visibility. A key that does not open skips only its own
// step, but a value missing inside an opened key ends the whole load, and what was applied up to
// then stays.
void LoadGridLayout(TDBGridEh *Grid, const QString &WidthsKey, const QString &PositionsKey, const QString &VisibleKey)
{
    if (!Grid)
        return;
    mv::Registry reg;
    const int count = Grid->ColumnCount();
    if (reg.openKey(ProgramRegistryKey(WidthsKey), false)) {
        for (int i = 0; i < count; ++i) {
            const QString caption = Grid->Column(i)->Title.Caption;
            const std::optional<int> width = reg.readInteger(caption);
            if (!width)
                return;
            Grid->Column(FindGridColumnByCaption(caption, Grid))->SetWidth(*width);
        }
    }
    if (reg.openKey(ProgramRegistryKey(PositionsKey), false)) {
        // Every saved position is read before anything moves: moving columns while walking
        // them by position would read some twice and others never, and the grid would open
        // in another order than the one saved. The columns then go to their places from the
        // first position on, so a column put in place is never pushed out of it again.
        QList<QPair<int, QString>> places;
        bool complete = true;
        for (int i = 0; i < count; ++i) {
            const QString caption = Grid->Column(i)->Title.Caption;
            const std::optional<int> position = reg.readInteger(caption);
            if (!position || *position < 0 || *position >= count) {
                complete = false;
                break;
            }
            places.append({*position, caption});
        }
        // Columns saved with the same position keep their present order among themselves.
        std::stable_sort(places.begin(), places.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        // With columns A, B, C saved at 2, 0, 1, the sorted moves are B to 0 (B, A, C), C to 1 (B,
        // C, A) and A to 2, which is already right. Each column is looked up by caption anew
        // because every move may shift the indexes.
        for (const auto &[position, caption] : places)
            Grid->MoveColumn(FindGridColumnByCaption(caption, Grid), position);
        // The positions read before the gap have been applied by now; visibility is left as it is.
        if (!complete)
            return;
    }
    if (reg.openKey(ProgramRegistryKey(VisibleKey), false)) {
        for (int i = 0; i < count; ++i) {
            const QString caption = Grid->Column(i)->Title.Caption;
            const std::optional<int> visible = reg.readInteger(caption);
            if (!visible)
                return;
            bool shown = *visible != 0;
            // Without the use of positions this column stays hidden, whatever was saved for it.
            if (!g_bUsePosition && caption == QStringLiteral("仓位编码"))
                shown = false;
            Grid->Column(FindGridColumnByCaption(caption, Grid))->SetVisible(shown);
        }
    }
}

// When several columns share the caption, the last one is returned. The result is 0 when nothing
// matches or there is no grid, so a caller cannot tell that from a match in the first column.
int FindGridColumnByCaption(const QString &Caption, TDBGridEh *Grid)
{
    int found = 0;
    for (int i = 0; Grid && i < Grid->ColumnCount(); ++i)
        if (Grid->Column(i)->Title.Caption == Caption)
            found = i;
    return found;
}

void WidenColumnToCaption(TDBGridEh *Grid, int Index)
{
    TColumnEh *col = Grid ? Grid->Column(Index) : nullptr;
    if (!col)
        return;
    // Adds one step of 12 per call rather than fitting the caption. A caption of length 10 asks
    // for 10 * 6.8 + 13.6 = 81.6, so a column of width 80 becomes 92 and one of 82 stays.
    if (DoubleByteLength(col->Title.Caption) * 6.8 + 13.6 > col->Width())
        col->SetWidth(col->Width() + 12);
}

// Fits each column to its longest text, title included, measured over all records. A grid without
// records keeps its widths.
void AutoSizeGridColumns(TDBGridEh *Grid)
{
    if (!Grid || Grid->RecordCount() == 0)
        return;
    const int c = QFontMetrics(Grid->font()).horizontalAdvance(QLatin1Char('A'));
    for (int col = 0; col < Grid->ColumnCount(); ++col) {
        int longest = DoubleByteLength(Grid->Column(col)->Title.Caption);
        for (int row = 0; row < Grid->RecordCount(); ++row)
            longest = qMax(longest, DoubleByteLength(Grid->DisplayText(row, col)));
        // If "A" is 7 pixels wide and the longest text has length 10, the column gets 7 * 10 + 8 =
        // 78.
        Grid->Column(col)->SetWidth(c * longest + 8);
    }
    if (Grid->DataSet())
        Grid->DataSet()->first();
}

void PrepareGridFooter(TDBGridEh *Grid)
{
    if (!Grid || Grid->ColumnCount() == 0)
        return;
    for (int i = 0; i < Grid->ColumnCount(); ++i) {
        TColumnEh *col = Grid->Column(i);
        // Clears every footer that is not a sum, so a label set by an earlier call does not linger
        // on a column that has since moved.
        if (col->Footer.ValueType != fvtSum) {
            col->Footer.ValueType = fvtNon;
            col->Footer.Value.clear();
        }
    }
    // The label below overwrites whatever footer column 0 has, so a summing first column changes
    // places with the second. Both captions are read before the first move, as the indexes no
    // longer fit after it. A single column has nowhere to go and its sum gives way to the label.
    if (Grid->Column(0)->Footer.ValueType == fvtSum && Grid->ColumnCount() > 1) {
        const QString firstCaption = Grid->Column(0)->Title.Caption;
        const QString secondCaption = Grid->Column(1)->Title.Caption;
        Grid->MoveColumn(FindGridColumnByCaption(firstCaption, Grid), 1);
        Grid->MoveColumn(FindGridColumnByCaption(secondCaption, Grid), 0);
    }
    TColumnEh *first = Grid->Column(0);
    first->Footer.ValueType = fvtStaticText;
    first->Footer.Value = QStringLiteral("合计");
    first->Footer.Alignment = Qt::AlignHCenter;
    Grid->viewport()->update();
}

void ClearAdvGrid(TAdvStringGrid *Grid)
{
    if (!Grid)
        return;
    // Row 0 is emptied too, so headings kept in cells must be set again. Cells are cleared before
    // the row count is set because the two rows that remain would otherwise keep their text.
    for (int r = 0; r < Grid->RowCount(); ++r)
        for (int c = 0; c < Grid->ColCount(); ++c)
            Grid->SetCells(c, r, QString());
    Grid->SetRowCount(2);
}

namespace {

QTreeWidgetItem *nextSibling(QTreeWidget *tree, QTreeWidgetItem *node)
{
    // A top-level item has no parent item, so its siblings are asked of the tree itself.
    QTreeWidgetItem *parent = node->parent();
    if (parent) {
        const int at = parent->indexOfChild(node);
        return at + 1 < parent->childCount() ? parent->child(at + 1) : nullptr;
    }
    const int at = tree->indexOfTopLevelItem(node);
    return at + 1 < tree->topLevelItemCount() ? tree->topLevelItem(at + 1) : nullptr;
}

// The item after the node in the tree's list of all items: its first child, else the next
// sibling of it or of its nearest ancestor that has one.
QTreeWidgetItem *nextInList(QTreeWidget *tree, QTreeWidgetItem *node)
{
    if (node->childCount() > 0)
        return node->child(0);
    for (QTreeWidgetItem *n = node; n; n = n->parent())
        if (QTreeWidgetItem *sibling = nextSibling(tree, n))
            return sibling;
    return nullptr;
}

} // namespace

// Walks down to Code along the nodes whose codes begin it. For "00102" the walk enters "001",
// passes over "00101" to its sibling and stops at "00102". Without a match, the last node visited
// stays current.
void LocateTreeNodeByCode(TTreeNT *Tree, const QString &Code)
{
    if (!Tree || Code.isEmpty())
        return;
    QTreeWidgetItem *node = Tree->topLevelItem(0);
    // The walk starts under the root node "所有…", whose text is no code.
    if (node && TfrmTreeHelp::IsRootText(node->text(0)))
        node = node->childCount() > 0 ? node->child(0) : nullptr;
    while (node) {
        const QString nodeCode = ExtractField(node->text(0), QLatin1Char(' '), 1);
        // Made current before OnClick is called, so the handler finds the tree on this node.
        Tree->setCurrentItem(node);
        if (nodeCode == Code)
            return;
        // The empty test matters: any text starts with an empty one, so a node without a code
        // would count as an ancestor.
        if (!nodeCode.isEmpty() && Code.startsWith(nodeCode)) {
            if (Tree->OnClick)
                Tree->OnClick(Tree);
            // Asked for after OnClick, so children the handler adds to the node are walked as
            // well.
            node = nextInList(Tree, node);
        } else {
            // Nothing under this node can lead to Code, so its whole branch is skipped.
            node = nextSibling(Tree, node);
        }
    }
}
