/*
 * Builds and drives the trees and grids of the archive windows. A tree is filled piece by piece:
 * ShowTreeLevel puts an empty-text placeholder under a row that has children, and LoadTreeBranch
 * later swaps it for the rows its read callback returns. Where the Connect functions are used, a
 * node chosen or expanded first passes through KeepTypedWork, which may ask the window's close
 * question and have the tree put back. SelectTreeNode avoids that question through a property it
 * sets on the tree for the length of the call. Separate helpers size and fill the entry grids and
 * flat lists.
 */
#include "fun_ArchiveViews.h"

#include "fun_ArchivesShareWindows.h"

#include "AdvGrids.h"
#include "fun_ArchiveImportWindows.h"
#include "fun_ErrorDisplay.h"
#include "MsgBox.h"
#include "frm_WorkWindow.h"
#include "fun_ArchivesShareFunction.h"
#include "res_ArchiveImages.h"

#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// The earlier state is remembered rather than assumed to be on, so a guard inside another one
// leaves updates off until the outer one ends.
TreeDrawingSuspended::TreeDrawingSuspended(QTreeWidget *tree) : m_tree(tree), m_was(tree && tree->updatesEnabled())
{
    if (m_tree)
        m_tree->setUpdatesEnabled(false);
}

TreeDrawingSuspended::~TreeDrawingSuspended()
{
    if (m_tree)
        m_tree->setUpdatesEnabled(m_was);
}

QString TreeNodeCode(const QTreeWidgetItem *node)
{
    return node ? GetDelimitedField(node->text(0), QLatin1Char(' '), 1) : QString();
}

int TreeNodeLevel(const QTreeWidgetItem *node)
{
    // Counts parents, so the root and a null node both give 0, and a grandchild of the root gives
    // 2.
    int level = 0;
    for (const QTreeWidgetItem *p = node ? node->parent() : nullptr; p; p = p->parent())
        ++level;
    return level;
}

namespace {

// Set on a tree while the program itself makes a node current.
const char *const kProgramSelects = "mvProgramSelects";

// The node must not be null. Unlike SelectTreeNode, this leaves the tree unmarked, so a handler of
// the change may still ask about typed work.
void moveToNode(QTreeWidget *tree, QTreeWidgetItem *node)
{
    {
        const QSignalBlocker quiet(tree);
        for (QTreeWidgetItem *p = node->parent(); p; p = p->parent())
            p->setExpanded(true);
    }
    // The blocker's scope has ended by now: currentItemChanged has to go out, since the handlers
    // that show the node hang on it.
    tree->setCurrentItem(node);
    tree->scrollToItem(node);
}

} // namespace

void SelectTreeNode(QTreeWidget *tree, QTreeWidgetItem *node)
{
    if (!node)
        return;
    // The destructor puts the former value back on every way out, even when a handler throws. In a
    // nested call the former value is true, so the inner call does not lift the outer call's mark.
    struct Mark {
        QTreeWidget *tree;
        QVariant was;
        ~Mark() { tree->setProperty(kProgramSelects, was); }
    } mark{tree, tree->property(kProgramSelects)};
    tree->setProperty(kProgramSelects, true);
    moveToNode(tree, node);
}

namespace {

// The window's close question about typed work, for a choice in its tree: true when the work
// is to stay (answered "否").
bool KeepTypedWork(TWorkWindow *window, QTreeWidget *tree)
{
    // The cheap tests come first, so the question appears only for typed work and a choice that
    // SelectTreeNode did not make.
    if (!window || !tree || tree->property(kProgramSelects).toBool() || !window->HoldsTypedData())
        return false;
    const bool drop = window->AgreeToClose();
    // The question was about this choice, not the window's close: a later close asks again.
    window->WithdrawCloseAgreement();
    return !drop;
}

} // namespace

bool KeepNodeOfTypedWork(TWorkWindow *window, QTreeWidget *tree, QTreeWidgetItem *previous)
{
    // Without a previous node, as when the first node becomes current, there is nothing to go back
    // to and no question is asked.
    if (!previous || !KeepTypedWork(window, tree))
        return false;
    {
        // Going back is itself a change of the current node. Unblocked, it would run the change
        // handler again and could ask the question a second time.
        const QSignalBlocker quiet(tree);
        tree->setCurrentItem(previous);
    }
    tree->scrollToItem(previous);
    // A click goes on selecting the node under the pointer after this: the node being edited
    // is selected again once it has.
    QTimer::singleShot(0, tree, [tree] {
        // Runs once control is back in the event loop, and not at all if the tree is gone by then.
        // The node can be current without being selected; making it current once more selects it,
        // with signals blocked as above.
        if (tree->currentItem() && !tree->currentItem()->isSelected()) {
            const QSignalBlocker quiet(tree);
            tree->setCurrentItem(tree->currentItem());
        }
    });
    return true;
}

bool KeepTypedWorkOnExpand(TWorkWindow *window, QTreeWidget *tree, QTreeWidgetItem *node)
{
    if (!node || !KeepTypedWork(window, tree))
        return false;
    // The node is already open when itemExpanded arrives, so refusing means folding it again, here
    // without an itemCollapsed signal.
    const QSignalBlocker quiet(tree);
    node->setExpanded(false);
    return true;
}

void ConnectTreeNodeChoice(TWorkWindow *window, QTreeWidget *tree, const std::function<void(QTreeWidgetItem *)> &change,
                           const std::function<bool()> &heeded)
{
    // The lambda holds copies of change and heeded, so the caller may pass temporaries. With the
    // window as context, the connection ends when the window is destroyed. Qt also reports a
    // current node of null, for instance when the tree is emptied, so change must cope with a null
    // node.
    QObject::connect(tree, &QTreeWidget::currentItemChanged, window, [=](QTreeWidgetItem *node, QTreeWidgetItem *previous) {
        if (!heeded || heeded())
            GuardedCall(
                [=] {
                    if (!KeepNodeOfTypedWork(window, tree, previous))
                        change(node);
                },
                window);
    });
}

void ConnectTreeNodeExpansion(TWorkWindow *window, QTreeWidget *tree, const std::function<void(QTreeWidgetItem *)> &expand,
                              const std::function<bool()> &heeded)
{
    // Qt emits this for expansion by code too, so setExpanded(true) on a folded node reaches
    // expand unless signals are blocked or heeded says no.
    QObject::connect(tree, &QTreeWidget::itemExpanded, window, [=](QTreeWidgetItem *node) {
        if (!heeded || heeded())
            GuardedCall(
                [=] {
                    if (!KeepTypedWorkOnExpand(window, tree, node))
                        expand(node);
                },
                window);
    });
}

QToolBar *NewArchiveToolBar(QWidget *window)
{
    auto *bar = new QToolBar(window);
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setIconSize(QSize(16, 16));
    bar->setMovable(false);
    return bar;
}

QToolButton *AddArchiveToolButton(QToolBar *bar, const QString &caption, const QString &hint, int tag, int image, const char *name,
                                  const std::function<void(QObject *sender)> &click)
{
    QToolButton *button = AddArchiveToolButton(bar, caption, hint, name, image);
    // Kept as a dynamic property, which the click handler can read back from the sender it is
    // given.
    button->setProperty("tag", tag);
    if (click) {
        // Looked up once, when the button is made: a bar moved under another top-level window
        // later would still pass the old one to GuardedCall.
        QWidget *window = bar->window();
        QObject::connect(button, &QToolButton::clicked, button,
                         [button, click, window] { GuardedCall([button, click] { click(button); }, window); });
    }
    return button;
}

void LayOutTreeWindow(QWidget *window, QToolBar *bar, QWidget *tree, QWidget *panel)
{
    auto *splitter = new QSplitter(Qt::Horizontal, window);
    splitter->addWidget(tree);
    splitter->addWidget(panel);
    // With stretch 0 against 1, the panel takes the extra width when the window grows and the tree
    // keeps its own. The sizes below are only the starting split, and neither side can be dragged
    // shut.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 640});
    splitter->setChildrenCollapsible(false);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(splitter, 1);
}

QTreeWidget *NewArchiveTree(QWidget *window, const char *name, QMenu *popup)
{
    auto *tree = new QTreeWidget(window);
    tree->setObjectName(QString::fromLatin1(name));
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setMinimumWidth(220);
    if (popup) {
        tree->setContextMenuPolicy(Qt::CustomContextMenu);
        // The position is in viewport coordinates, which is what itemAt expects and why the
        // viewport does the mapping to the screen. A right click beside the nodes leaves the
        // current node alone and still opens the menu.
        QObject::connect(tree, &QTreeWidget::customContextMenuRequested, popup, [tree, popup](const QPoint &pos) {
            if (QTreeWidgetItem *node = tree->itemAt(pos))
                SelectTreeNode(tree, node);
            popup->popup(tree->viewport()->mapToGlobal(pos));
        });
    }
    return tree;
}

void SetUpEntryGrid(TAdvStringGrid *grid, const QStringList &titles, const QList<int> &widths)
{
    const int columns = int(titles.size());
    grid->SetColCount(columns);
    grid->SetRowCount(2);
    grid->SetFixedCols(0);
    grid->SetFixedRows(1);
    grid->SetDefaultRowHeight(20);
    grid->SetScrollBars(TAdvCustomGrid::ssVertical);
    grid->SetTitle3D(false);
    grid->Columns()->Clear();
    for (const QString &title : titles)
        grid->Columns()->Add()->Title()->SetCaption(title);
    grid->SetColCount(columns);
    int total = 0;
    // Tolerates fewer widths than titles: a column without a width is left as it is and adds
    // nothing to the total.
    for (int i = 0; i < columns && i < widths.size(); ++i) {
        grid->SetColWidths(i, widths[i]);
        total += widths[i];
    }
    // The grid cannot be resized sideways afterwards. Widths of 100 and 200 give 324 pixels.
    grid->setFixedWidth(total + 4 + 20);
}

QLineEdit *NewCellEditor(TAdvStringGrid *grid, const char *name)
{
    // As a child of the viewport, the edit is clipped to the cell area and does not cover the
    // grid's frame or scroll bar.
    auto *edit = new QLineEdit(grid->viewport());
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFrame(false);
    QPalette tip = edit->palette();
    tip.setColor(QPalette::Base, QColor(255, 255, 225));
    edit->setPalette(tip);
    edit->hide();
    return edit;
}

bool RunTreeNodeCommand(QTreeWidget *tree, int tag)
{
    QTreeWidgetItem *current = tree->currentItem();
    switch (tag) {
    case 0:
        // This may emit itemExpanded and so load the branch. With no current node the command does
        // nothing but still counts as handled.
        if (current)
            current->setExpanded(true);
        return true;
    case 1: tree->collapseAll(); return true;
    case 2:
        if (current && current != tree->topLevelItem(0)) {
            // Above and below follow the visible order, so the node found may be a parent, a
            // sibling or a node of another branch.
            if (QTreeWidgetItem *before = tree->itemAbove(current)) {
                before->setExpanded(false);
                // Moved without SelectTreeNode's mark, because this is the user's own step and
                // typed work may have to be asked about.
                moveToNode(tree, before);
            } else {
                moveToNode(tree, tree->topLevelItem(0));
            }
        }
        return true;
    case 3:
        if (current) {
            if (QTreeWidgetItem *after = tree->itemBelow(current)) {
                // Expansion comes before the move because its handler runs inside this call and
                // may fold the node again; the test below relies on that.
                after->setExpanded(true);
                // Its expansion may have been refused for typed work: the node is not chosen.
                if (after->isExpanded())
                    moveToNode(tree, after);
            }
        }
        return true;
    default: return false;
    }
}

QTreeWidgetItem *FindChildByCode(const QTreeWidgetItem *node, const QString &code)
{
    // The loop condition also covers a null node, which gives nullptr. Of several children with
    // the same code, the first wins.
    for (int c = 0; node && c < node->childCount(); ++c)
        if (TreeNodeCode(node->child(c)).compare(code, Qt::CaseInsensitive) == 0)
            return node->child(c);
    return nullptr;
}

bool LocateTreeCode(QTreeWidgetItem *root, const QString &code, int level, const QList<int> &levelLengths, QList<bool> &found,
                    const std::function<void(QTreeWidgetItem *)> &select)
{
    for (bool &f : found)
        f = false;
    QTreeWidgetItem *node = root;
    // Each node is given to select before its children are searched, so a select that loads the
    // branch has them in place in time.
    select(node);
    for (int i = 1; i <= level; ++i) {
        if (i > levelLengths.size())
            return false;
        // The lengths are cumulative and nodes carry their full codes. With lengths 2, 4, 6 and
        // the code 010203 at level 3, the walk looks for 01, then 0102, then 010203. If 0102 is
        // missing, the result is false, found[0] stays set and 01 is the last node selected.
        QTreeWidgetItem *child = FindChildByCode(node, code.left(levelLengths[i - 1]));
        if (!child)
            return false;
        if (i - 1 < found.size())
            found[i - 1] = true;
        select(child);
        node = child;
    }
    return true;
}

bool LoadTreeBranch(QTreeWidget *tree, QTreeWidgetItem *root, QTreeWidgetItem *node,
                    const std::function<TTreeLevel(int level, const QString &parentCode)> &read, const QString &codeLabel, bool withClear)
{
    // Only the root may be read while childless; any other node without children is taken as a
    // leaf. A root whose level came back empty is read again on the next call.
    if (node == root && node->childCount() == 0) {
        ShowTreeLevel(tree, node, read(1, QString()), codeLabel, withClear);
        return true;
    }
    // Empty text marks the placeholder. A real row cannot be mistaken for it, since its text holds
    // at least the blank between code and name.
    if (node->childCount() > 0 && node->child(0)->text(0).isEmpty()) {
        WaitCursor wait;
        {
            const QSignalBlocker quiet(tree);
            // takeChild hands over ownership, hence the delete. Signals are blocked so that
            // removing the placeholder cannot report a change of the current node.
            delete node->takeChild(0);
        }
        // The node's own level plus one is read: for a node 01 at level 1 this is read(2, "01").
        ShowTreeLevel(tree, node, read(TreeNodeLevel(node) + 1, TreeNodeCode(node)), codeLabel, withClear);
        return true;
    }
    return false;
}

void DropTreeNodes(QTreeWidget *tree, QTreeWidgetItem *root)
{
    const QSignalBlocker quiet(tree);
    // The taken children belong to the caller and are deleted with their subtrees, so pointers to
    // them must not be used afterwards. The childless root makes LoadTreeBranch read level 1
    // again.
    qDeleteAll(root->takeChildren());
}

void ShowTreeLevel(QTreeWidget *tree, QTreeWidgetItem *node, const TTreeLevel &level, const QString &codeLabel, bool withClear)
{
    QList<QTreeWidgetItem *> nodes;
    {
        // This scope closes before the message below, so the tree can repaint while the box is
        // open.
        TreeDrawingSuspended suspended(tree);
        // Without withClear the new rows go after the existing children, so calling twice for one
        // level would list it twice.
        if (node && withClear)
            qDeleteAll(node->takeChildren());
        for (const TTreeLevelRow &row : level.rows) {
            auto *item = new QTreeWidgetItem(QStringList{row.code + QLatin1Char(' ') + row.name});
            if (row.hasChildren) {
                SetTreeNodeImages(item, 2, 3);
                // The child makes the tree offer the node for expansion, and its empty text tells
                // LoadTreeBranch that the real rows are still to be read.
                auto *placeholder = new QTreeWidgetItem(item, QStringList{QString()});
                SetTreeNodeImages(placeholder, 5, 4);
            } else {
                SetTreeNodeImages(item, 4, 5);
            }
            nodes.append(item);
        }
        // Rows are collected first and inserted in one call. The node or the tree takes ownership;
        // with neither, they are deleted here.
        if (node)
            node->addChildren(nodes);
        else if (tree)
            tree->addTopLevelItems(nodes);
        else
            qDeleteAll(nodes);
        // The rows are already in place when this emits itemExpanded, so a handler calling
        // LoadTreeBranch finds them and does not read the level twice.
        if (node && tree && tree->topLevelItemCount() > 0 && tree->topLevelItem(0) == node)
            node->setExpanded(true);
    }
    if (!level.misfitCode.isEmpty())
        mv::messageBox(codeLabel + level.misfitCode + QStringLiteral("不符合编码级别定义，请检查！"), QStringLiteral("提示"), mv::MB_OK,
                       mv::MB_ICONINFORMATION);
}

bool ShowFlatRows(TAdvStringGrid *grid, const TFlatRows &rows, int lastColumnWidth)
{
    const int cols = grid->ColCount();
    // Row 0 is a data row here, not a title. Shrinking to it and blanking it clears the former
    // list even when there are no new rows.
    grid->SetRowCount(1);
    for (int c = 0; c < cols; ++c)
        grid->SetCells(c, 0, QString());
    // Undoes an earlier narrowing for the empty list, which returns before SizeFlatGrid. The grid
    // must have at least one column.
    grid->SetColWidths(cols - 1, lastColumnWidth);
    if (rows.isEmpty())
        return false;
    grid->SetRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < cols; ++c)
            grid->SetCells(c, r, rows[r].value(c));
    SizeFlatGrid(grid, int(rows.size()), lastColumnWidth);
    return true;
}

void SizeFlatGrid(TAdvStringGrid *grid, int rows, int lastColumnWidth)
{
    grid->SetRowCount(qMax(1, rows));
    const int cols = grid->ColCount();
    // At least 1, as it divides the height in the next step.
    const int rowHeight = qMax(1, grid->DefaultRowHeight());
    const int visible = grid->viewport()->height() / rowHeight;
    // A viewport 200 high with rows of 20 shows 10: nine rows keep the full width, ten already
    // narrow it. The test for rows above 0 matters when the viewport is lower than one row and
    // visible is 0. The height is read now, so a later resize needs another call.
    grid->SetColWidths(cols - 1, rows >= visible && rows > 0 ? lastColumnWidth - 16 : lastColumnWidth);
}
