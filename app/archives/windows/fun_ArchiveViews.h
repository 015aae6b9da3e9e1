// How the archive windows show what the record classes read: one level of a tree-coded
// archive under a tree node, the rows of a flat archive in its string grid.
#pragma once

#include "cls_Documents.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QLineEdit;
class QMenu;
class QObject;
class QToolBar;
class QWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TAdvStringGrid;
class TWorkWindow;

// Holds updates of a tree back while it is filled, and lets them go again however the fill
// ends.
class TreeDrawingSuspended {
public:
    explicit TreeDrawingSuspended(QTreeWidget *tree);
    ~TreeDrawingSuspended();
    TreeDrawingSuspended(const TreeDrawingSuspended &) = delete;
    TreeDrawingSuspended &operator=(const TreeDrawingSuspended &) = delete;

private:
    QTreeWidget *m_tree;
    bool m_was;
};

// A tree node's text is its code, a blank and its name: the code.
QString TreeNodeCode(const QTreeWidgetItem *node);
// Depth of a node below the tree's root node (the root's children are level 1).
int TreeNodeLevel(const QTreeWidgetItem *node);
// Opens the node's ancestors without their expansion handler (their children are loaded),
// then makes the node current and scrolls to it. This is the program's choice of a node (after
// a save, a delete, a search): it asks nothing (KeepNodeOfTypedWork).
void SelectTreeNode(QTreeWidget *tree, QTreeWidgetItem *node);
// For the tree's change of its current node, before the other node is shown: when the user
// chose it (a key or a click in the tree, the up and down buttons) while the window holds
// typed work, the window's own close question is asked. "否" puts the node being edited back
// as the current one and gives true: the typed work stays and the other node is not shown.
bool KeepNodeOfTypedWork(TWorkWindow *window, QTreeWidget *tree, QTreeWidgetItem *previous);
// The same for a node the user expands, where the window shows the expanded node afresh:
// "否" folds the node again and gives true, and the handler shows nothing.
bool KeepTypedWorkOnExpand(TWorkWindow *window, QTreeWidget *tree, QTreeWidgetItem *node);
// The tree's choice of another current node runs change(node), guarded, unless the window
// keeps its typed work (KeepNodeOfTypedWork); while heeded, where given, says no (the window
// filling its tree) nothing is asked or run.
void ConnectTreeNodeChoice(TWorkWindow *window, QTreeWidget *tree, const std::function<void(QTreeWidgetItem *)> &change,
                           const std::function<bool()> &heeded = {});
// The same for a node the user expands (KeepTypedWorkOnExpand).
void ConnectTreeNodeExpansion(TWorkWindow *window, QTreeWidget *tree, const std::function<void(QTreeWidgetItem *)> &expand,
                              const std::function<bool()> &heeded = {});

// The tool bar of an archive window: 16-pixel images, fixed in place.
QToolBar *NewArchiveToolBar(QWidget *window);
// A button of the archive windows' tool bars: caption under the image (an index into the
// archive images; -1 none), the key as its hint, the tag its click handler dispatches on,
// never taking the focus. click, when given, runs guarded with the button as sender.
QToolButton *AddArchiveToolButton(QToolBar *bar, const QString &caption, const QString &hint, int tag, int image, const char *name,
                                  const std::function<void(QObject *sender)> &click);

// The archive windows' frame: the tool bar on top, below it the tree on the left and the
// panel on the right, side by side in a splitter.
void LayOutTreeWindow(QWidget *window, QToolBar *bar, QWidget *tree, QWidget *panel);
// The tree of an archive window: one column without header, read-only captions, one node
// selected at a time. popup, when given, opens on a right click after the node under the
// pointer is selected.
QTreeWidget *NewArchiveTree(QWidget *window, const char *name, QMenu *popup);
// An entry grid of the archive windows: a title row, the columns with their titles and
// widths, 20-pixel rows, one empty data row, a vertical scroll bar.
void SetUpEntryGrid(TAdvStringGrid *grid, const QStringList &titles, const QList<int> &widths);
// The floating edit that edits the cells of an entry grid: frameless, on the information
// tip's colour, hidden until it is first placed.
QLineEdit *NewCellEditor(TAdvStringGrid *grid, const char *name);

// The node commands of the tree-coded archive windows by tool-bar tag: 0 expands the
// selected node, 1 collapses the whole tree, 2 collapses the node above the selection and
// selects it (the first node when there is none above), 3 expands the node below the
// selection and selects it. False for any other tag.
bool RunTreeNodeCommand(QTreeWidget *tree, int tag);
// The child of the node whose code is the code (codes compare without regard to case);
// nullptr when there is none.
QTreeWidgetItem *FindChildByCode(const QTreeWidgetItem *node, const QString &code);
// Walks from the root down to the code of the level, one level at a time under the
// cumulative lengths: select gets the root, then each node found on the way. found[i] is set
// for each level i + 1 reached. True when the code's own level was reached.
bool LocateTreeCode(QTreeWidgetItem *root, const QString &code, int level, const QList<int> &levelLengths, QList<bool> &found,
                    const std::function<void(QTreeWidgetItem *)> &select);
// Loads what lies under a node not loaded yet: level 1 under a root without children, or
// the level below a node whose first child is the placeholder (which goes first, under a
// wait cursor). read gives the rows of a level under a parent code. False when nothing was
// to load.
bool LoadTreeBranch(QTreeWidget *tree, QTreeWidgetItem *root, QTreeWidgetItem *node,
                    const std::function<TTreeLevel(int level, const QString &parentCode)> &read, const QString &codeLabel, bool withClear);
// Empties the tree below the root, without the tree's signals.
void DropTreeNodes(QTreeWidget *tree, QTreeWidgetItem *root);

// Adds the rows of a level under the node, each as "code name": a row with children gets
// images 2/3 and an empty placeholder child (images 5/4), a leaf images 4/5. withClear
// removes the node's children first. When the level holds a code that fits no level of the
// scheme, codeLabel + code + "不符合编码级别定义，请检查！" is shown once; the rows that fit
// are shown all the same. When the node is the tree's top node it is expanded.
void ShowTreeLevel(QTreeWidget *tree, QTreeWidgetItem *node, const TTreeLevel &level, const QString &codeLabel, bool withClear);

// Lists the rows into the grid from row 0. The grid keeps at least one row: no rows leave
// one empty row and give false. lastColumnWidth is the design width of the last column; it
// narrows by 16 pixels when the rows fill the grid, to make room for the vertical scroll
// bar.
bool ShowFlatRows(TAdvStringGrid *grid, const TFlatRows &rows, int lastColumnWidth);
// Sizes the flat grid the way every flat archive window sizes it after listing: the row
// count becomes the number of rows (at least one), and the last column narrows by 16
// pixels for the scroll bar when the rows fill the grid's height.
void SizeFlatGrid(TAdvStringGrid *grid, int rows, int lastColumnWidth);
