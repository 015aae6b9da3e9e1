// How the archive windows show what the record classes read: one level of a tree-coded
// archive under a tree node, the rows of a flat archive in its string grid.
#pragma once

#include "cls_Documents.h"

#include <QString>

class QTreeWidget;
class QTreeWidgetItem;
class TAdvStringGrid;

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
// then makes the node current and scrolls to it.
void SelectTreeNode(QTreeWidget *tree, QTreeWidgetItem *node);

// Adds the rows of a level under the node, each as "code name": a row with children gets
// images 2/3 and an empty placeholder child (images 5/4), a leaf images 4/5. withClear
// removes the node's children first. When the level holds a code that fits no level of the
// scheme, codeLabel + code + "不符合编码级别定义，请检查！" is shown once; the rows that fit
// are shown all the same. When the node is the tree's top node it is expanded.
void ShowTreeLevel(QTreeWidget *tree, QTreeWidgetItem *node, const TTreeLevel &level, const QString &codeLabel,
                   bool withClear);

// Lists the rows into the grid from row 0. The grid keeps at least one row: no rows leave
// one empty row and give false. lastColumnWidth is the design width of the last column; it
// narrows by 16 pixels when the rows fill the grid, to make room for the vertical scroll
// bar.
bool ShowFlatRows(TAdvStringGrid *grid, const TFlatRows &rows, int lastColumnWidth);
// Sizes the flat grid the way every flat archive window sizes it after listing: the row
// count becomes the number of rows (at least one), and the last column narrows by 16
// pixels for the scroll bar when the rows fill the grid's height.
void SizeFlatGrid(TAdvStringGrid *grid, int rows, int lastColumnWidth);
